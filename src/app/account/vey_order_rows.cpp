// Filtering, sorting and windowing the order list for the order chooser.
#include "app/account/vey_order_rows.h"

#include <vector>

#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_key_sort.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a wide text or a text array; null for anything else.
const char16_t* textOf(const U_val& v) {
  if (v.isWcs()) return v.getWcsPermissive();
  if (v.isArray() && v.getArrayZ()->isString()) return v.getArrayZ()->stringBuffer();
  return nullptr;
}

// At most kMaxFilterUnits units of the text, lower-cased.
std::u16string loweredPrefix(const char16_t* text, size_t length) {
  std::u16string units(text, std::min<size_t>(length, Vey_orderRows::kMaxFilterUnits));
  U_string::toLowerCaseUnicodeInPlace(units.data());
  return units;
}

bool isBlank(const std::u16string& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') return false;
  return true;
}

// The display forms of the order's values in insertion order, joined by
// "##", lower-cased and cut to kMaxFilterUnits.
std::u16string joinedValues(const U_map* order) {
  U_array values;
  for (U_mapIterator it = order->begin(); !it.atEnd(); it.next()) values.setAtIndex(values.length(), it.getValue());
  U_val joined(false, values.newJoinPrintify(u"##"));
  return loweredPrefix(joined.getArrayZ()->stringBuffer(), joined.getArrayZ()->stringLength());
}

U_val textCell(const U_val& v) { return U_val::newText(textOf(v) ? textOf(v) : u""); }

U_val symbolCell(const U_val& v) { return U_val::newText(v.isSymbol() ? v.getSymbolZ()->name_ : u""); }

U_val orderRow(U_map* order) {
  return U_val::newArray({symbolCell(order->valAtKey(S::orderId.get())), textCell(order->valAtKey(S::customer.get())),
                          textCell(order->valAtKey(S::saleOrderDate.get())),
                          textCell(order->valAtKey(S::location.get())), symbolCell(order->valAtKey(S::status.get()))});
}

}  // namespace

void Vey_orderRows::appendHeaderRow(U_array* rows, U_map* translationTable) {
  U_val header = U_val::newArray();
  for (const char16_t* title : {u"||Order ID", u"||Customer", u"||Order Date", u"||Location", u"||Status"})
    header.push(U_val::newText(translationTable ? K_translate::translate(title, translationTable) : title));
  rows->push(header);
}

void Vey_orderRows::filterOrders(const U_array* list, const char16_t* filter, U_val* orders, U_val* ids) {
  *orders = U_val::newArray();
  *ids = U_val::newArray();
  const char16_t* given = filter ? filter : u"";
  const std::u16string lowered = loweredPrefix(given, std::char_traits<char16_t>::length(given));
  const bool passAll = isBlank(lowered);
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_val element = list->valAtIndex(i);
    if (!element.isMap()) continue;
    U_map* order = element.getMapZ();
    if (!order->containsKey(S::orderId.get())) continue;
    if (!passAll && joinedValues(order).find(lowered) == std::u16string::npos) continue;
    orders->push(element);
    ids->push(order->valAtKey(S::orderId.get()));
  }
}

void Vey_orderRows::formattedOrderRows(const U_array* list, int32_t scroll, int32_t rowCount, const char16_t* filter,
                                       int32_t* counter, U_val* rows, U_val* ids) {
  *rows = U_val::newArray();
  *ids = U_val::newArray();
  *counter = 0;
  const int64_t end = int64_t(scroll) + int64_t(rowCount) - 1;
  if (end <= 0) return;
  U_val passing, passingIds;
  filterOrders(list, filter, &passing, &passingIds);
  const uint32_t count = passing.getArrayZ()->length();
  std::vector<int32_t> places(count);
  std::vector<const char16_t*> keys(count);
  for (uint32_t i = 0; i < count; ++i) {
    places[i] = int32_t(i);
    U_val id = passingIds.getArrayZ()->valAtIndex(i);
    keys[i] = id.isSymbol() ? id.getSymbolZ()->name_ : u"";
  }
  if (count > 0) U::sortIntsByWcsKeys(places.data(), keys.data(), count);
  for (int32_t place : places) {
    if (*counter >= scroll && *counter < end) rows->push(orderRow(passing.getArrayZ()->mapAtIndexZ(uint32_t(place))));
    ids->push(passingIds.getArrayZ()->valAtIndex(uint32_t(place)));
    ++*counter;
  }
}

void Vey_orderChooserRows::setOrderList(const U_val& list) {
  orderList_ = list;
  generation_ = 0;
}

void Vey_orderChooserRows::update(U_map* data, const void* openChooser, bool showOpen, U_map* translationTable) {
  int32_t generation = -1, scroll = 0, rowCount = 0;
  data->intAtKeyPermissive(S::generation.get(), &generation);
  data->intAtKeyPermissive(S::scrollPosY.get(), &scroll);
  data->intAtKeyPermissive(S::rectY.get(), &rowCount);
  const char16_t* filterText = textOf(data->valAtKey(S::customFilterString.get()));
  const std::u16string filter = filterText ? filterText : u"";
  if (openChooser != chooser_) {
    chooser_ = openChooser;
    scrollPos_ = 0;
    rowCount_ = 0;
    filter_.clear();
  } else if (openChooser && generation == generation_ && scroll == scrollPos_ && rowCount == rowCount_ &&
             filter == filter_) {
    return;
  }
  if (!showOpen || !orderList_.isArray()) return;
  scrollPos_ = scroll;
  rowCount_ = rowCount;
  filter_ = filter;
  U_val rows = U_val::newArray();
  if (rowCount > 0) Vey_orderRows::appendHeaderRow(rows.getArrayZ(), translationTable);
  int32_t counter = 0;
  U_val dataRows, ids;
  Vey_orderRows::formattedOrderRows(orderList_.getArrayZ(), scroll, rowCount, filter.c_str(), &counter, &dataRows,
                                    &ids);
  rows.extend(dataRows);
  data->setAtKey(S::formattedRows.get(), rows);
  data->setAtKey(S::assembledRowIds.get(), ids);
  data->setAtKey(S::generation.get(), U_val(generation_));
  data->setAtKey(S::numAssembledRows.get(), U_val(counter));
}
