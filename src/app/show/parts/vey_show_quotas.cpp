/*
 * Turns CSV rows and part rows into whole quotas and assortments, and folds the usage of
 * constituents back into their assortment. Quota reading passes each readable quantity through the
 * chain conversion and then the rounding, in that order, so a fraction made by dividing is rounded
 * once at the end. The assortment finder yields pairs of a part and its constituents, the shape
 * the recombining step takes as its second argument. No state is kept between calls, but
 * recombining edits the CSV array it is given in place.
 */
#include "app/show/parts/vey_show_quotas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_quotas {

namespace {

// The column of a header field named exactly so; -1 when absent.
int columnOf(U_array* header, const char16_t* name) {
  // The first match wins when a name occurs twice, and a null header falls through to -1.
  for (uint32_t i = 0; header && i < header->length(); ++i) {
    const char16_t* field = header->wcsAtIndexZ(i);
    if (field && std::u16string_view(field) == name) return static_cast<int>(i);
  }
  return -1;
}

const char16_t* fieldText(U_array* row, int column) {
  // A row shorter than the header gives null instead of a read past its end. The test for a
  // negative column must come before the cast to unsigned.
  if (column < 0 || static_cast<uint32_t>(column) >= row->length()) return nullptr;
  return row->wcsAtIndexZ(static_cast<uint32_t>(column));
}

}  // namespace

int roundedQuota(int32_t* out, double quantity) {
  // Adding a half and flooring sends halves up on both sides of zero: 2.5 gives 3 and -2.5 gives
  // -2.
  double rounded = std::floor(quantity + 0.5);
  // The range is tested while the value is still a real, because converting one that does not fit
  // to int32_t is undefined.
  if (!std::isfinite(rounded) || rounded < std::numeric_limits<int32_t>::min() ||
      rounded > std::numeric_limits<int32_t>::max())
    return 1;
  *out = static_cast<int32_t>(rounded);
  return Ok;
}

double convertChainQuantity(double quantity, double numDevices, bool csvCountsChainsAsOneUnit, bool userCountsDevices) {
  // Equal flags mean that the two countings differ. With 10 devices to a chain, both true turns 3
  // chains into 30 devices, and both false turns 30 devices into 3 chains. The negated test also
  // catches NaN and keeps a count of 0 from dividing.
  if (userCountsDevices != csvCountsChainsAsOneUnit || !(numDevices > 0)) return quantity;
  return userCountsDevices ? quantity * numDevices : quantity / numDevices;
}

int readQuotaCsv(std::vector<QuotaEntry>* out, U_array* csv, U_map* numDevices, bool csvCountsChainsAsOneUnit,
                 bool userCountsDevices) {
  if (!csv || csv->length() == 0) return 1;
  U_array* header = csv->arrayAtIndexZ(0);
  int partColumn = columnOf(header, u"partNumber");
  int quantityColumn = columnOf(header, u"quantity");
  if (partColumn < 0 || quantityColumn < 0) return 1;
  // Gathered locally and moved out at the end, so a failure halfway leaves the caller's vector as
  // it was.
  std::vector<QuotaEntry> entries;
  bool loggedUnfitting = false;
  for (uint32_t i = 1; i < csv->length(); ++i) {
    U_array* row = csv->arrayAtIndexZ(i);
    if (!row) return 1;
    const char16_t* partText = fieldText(row, partColumn);
    const char16_t* quantityText = fieldText(row, quantityColumn);
    U_symbol* partNumber = nullptr;
    double quantity = 0;
    // The negated form of the last test skips NaN along with negative quantities.
    if (!partText || !quantityText || K_string::readStandardNameSymbol(partText, &partNumber) != Ok ||
        K_string::readDoubleStrict(&quantity, quantityText) != Ok || !(quantity >= 0))
      continue;
    // Starts at 0, which convertChainQuantity takes as no device count, so with a null map the
    // quantities stay unconverted.
    double devices = 0;
    if (numDevices) numDevices->doubleAtKeyPermissive(partNumber, &devices);
    int32_t quota = 0;
    if (roundedQuota(&quota, convertChainQuantity(quantity, devices, csvCountsChainsAsOneUnit, userCountsDevices)) !=
        Ok) {
      if (!loggedUnfitting)
        U_LOG(u"Quota CSV: skipping the quantity ~p of ~p, too large for a quota", quantity, partNumber);
      loggedUnfitting = true;
      continue;
    }
    // A part listed in two rows gives two entries; nothing is merged here.
    entries.push_back({partNumber, quota});
  }
  *out = std::move(entries);
  return Ok;
}

std::vector<int64_t> assortmentShares(int64_t quota, int32_t k) {
  std::vector<int64_t> shares;
  if (k < 1) return shares;
  int64_t previous = 0;
  for (int32_t j = 1; j <= k; ++j) {
    // j * quota stays within 64 bits for any 32-bit quota and count.
    int64_t d = j < k ? (static_cast<int64_t>(j) * quota) / k : quota;
    // Differences of running floors add up to the quota exactly: 10 among 3 gives D = 3, 6, 10 and
    // so the shares 3, 3, 4.
    shares.push_back(d - previous);
    previous = d;
  }
  return shares;
}

U_val newAssortments(U_array* partRows) {
  struct Prefix {
    std::vector<std::u16string> constituents;
    bool has0 = false, has1 = false, has2 = false;
  };
  std::map<std::u16string, Prefix> prefixes;
  for (uint32_t i = 0; partRows && i < partRows->length(); ++i) {
    U_map* row = partRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number) continue;
    std::u16string text(number->name_);
    // The last hyphen splits the number, so A-B-1 belongs to A-B. A text that has its only hyphen
    // at the front has no prefix and is passed over.
    size_t e = text.rfind(u'-');
    if (e == std::u16string::npos || e < 1) continue;
    int32_t n = 0;
    if (K_string::readIntStrict(&n, text.c_str() + e + 1) != Ok) continue;
    Prefix& prefix = prefixes[text.substr(0, e)];
    // Any whole-number suffix makes a constituent, XYZ-7 included, but only 0, 1 and 2 set the
    // flags that decide whether XYZ is an assortment.
    prefix.constituents.push_back(text);
    prefix.has0 = prefix.has0 || n == 0;
    prefix.has1 = prefix.has1 || n == 1;
    prefix.has2 = prefix.has2 || n == 2;
  }
  U_val out = U_val::newArray();
  // A second pass is needed because constituents may stand before or after the row of their
  // assortment.
  for (uint32_t i = 0; partRows && i < partRows->length(); ++i) {
    U_map* row = partRows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number) continue;
    auto found = prefixes.find(number->name_);
    if (found == prefixes.end() || !found->second.has1 || !(found->second.has0 || found->second.has2)) continue;
    std::vector<std::u16string> sorted = found->second.constituents;
    // Text order is not number order: XYZ-10 comes before XYZ-2.
    std::sort(sorted.begin(), sorted.end());
    U_val constituents = U_val::newArray();
    for (const std::u16string& c : sorted) constituents.getArrayZ()->pushSymbol(U::internSymbol(c.c_str()));
    out.getArrayZ()->push(U_val::newArray({U_val(number), constituents}));
  }
  return out;
}

int recombineAssortmentQuantities(U_array* csv, U_array* assortments) {
  if (!csv || csv->length() == 0 || !assortments) return 1;
  U_array* header = csv->arrayAtIndexZ(0);
  int quantityColumn = -1;
  for (int c = 0; c < 2 && quantityColumn < 0; ++c) {
    const char16_t* field = header ? fieldText(header, c) : nullptr;
    if (field && std::u16string_view(field) == u"quantity") quantityColumn = c;
  }
  if (quantityColumn < 0) return 1;
  // The part column is simply the other one of the first two fields; its header name is not
  // checked.
  int partColumn = 1 - quantityColumn;
  std::map<std::u16string, std::u16string> assortmentOf;
  for (uint32_t i = 0; i < assortments->length(); ++i) {
    U_array* pair = assortments->arrayAtIndexZ(i);
    U_symbol* assortment = pair ? pair->symbolAtIndexZ(0) : nullptr;
    U_array* constituents = pair ? pair->arrayAtIndexZ(1) : nullptr;
    // emplace keeps the first entry, so a constituent listed under two assortments counts toward
    // the earlier one.
    for (uint32_t j = 0; assortment && constituents && j < constituents->length(); ++j)
      if (U_symbol* c = constituents->symbolAtIndexZ(j)) assortmentOf.emplace(c->name_, assortment->name_);
  }
  std::vector<std::u16string> order;
  std::map<std::u16string, double> sums;
  // The index moves on only past rows that stay, since a removal brings the next row to the same
  // index.
  for (uint32_t i = 1; i < csv->length();) {
    U_array* row = csv->arrayAtIndexZ(i);
    const char16_t* part = row ? fieldText(row, partColumn) : nullptr;
    auto found = part ? assortmentOf.find(part) : assortmentOf.end();
    if (found == assortmentOf.end()) {
      ++i;
      continue;
    }
    // Must be tested before sums is indexed below, which creates the entry; otherwise no
    // assortment would reach the order list.
    if (!sums.count(found->second)) order.push_back(found->second);
    double quantity = 0;
    const char16_t* quantityText = fieldText(row, quantityColumn);
    double& sum = sums[found->second];
    // A constituent with an unreadable quantity adds nothing, yet its row is still removed.
    if (quantityText && K_string::readDoubleStrict(&quantity, quantityText) == Ok) sum += quantity;
    csv->removeAtIndex(i);
  }
  for (const std::u16string& assortment : order) {
    double sum = sums[assortment];
    U_array* own = nullptr;
    for (uint32_t i = 1; i < csv->length() && !own; ++i) {
      U_array* row = csv->arrayAtIndexZ(i);
      const char16_t* part = row ? fieldText(row, partColumn) : nullptr;
      if (part && assortment == part) own = row;
    }
    if (own) {
      double quantity = 0;
      const char16_t* quantityText = fieldText(own, quantityColumn);
      if (quantityText && K_string::readDoubleStrict(&quantity, quantityText) == Ok) sum += quantity;
      // The assortment's own quantity is part of the sum: XYZ with 2, XYZ-1 with 3 and XYZ-0 with
      // 1 leave one XYZ row with 6.
      own->setAtIndex(static_cast<uint32_t>(quantityColumn), U_val(false, U::format(u"~p", U_val(sum))));
    } else {
      U_val row = U_val::newArray({U_val(), U_val()});
      row.getArrayZ()->setAtIndex(static_cast<uint32_t>(partColumn), U_val::newText(assortment.c_str()));
      row.getArrayZ()->setAtIndex(static_cast<uint32_t>(quantityColumn), U_val(false, U::format(u"~p", U_val(sum))));
      csv->push(row);
    }
  }
  return Ok;
}

}  // namespace Vey_quotas
