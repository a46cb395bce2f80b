// Breaking the assortments of a usage table apart.
#include "app/props/vey_usage_csv.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace Vey_usageCsv {

namespace {

// Null stands for a missing row, a row too short for the column, or a value without text, so
// callers need one test for all three.
const char16_t* fieldText(U_array* row, uint32_t column) {
  return row && column < row->length() ? row->valAtIndex(column).getWcsPermissive() : nullptr;
}

U_val quantityText(double quantity) {
  // Whole quantities print as plain digits, 12 rather than a decimal form. The bound keeps the
  // cast within int64_t and sends infinity to the general format below.
  if (std::floor(quantity) == quantity && std::fabs(quantity) < 1e15) {
    const std::string digits = std::to_string(int64_t(quantity));
    return U_val::newText(std::u16string(digits.begin(), digits.end()).c_str());
  }
  return U_val::newFormatted(u"~p", U_val(quantity));
}

}  // namespace

U_val breakApartAssortments(U_array* usage, U_array* assortments) {
  if (!usage) return U_val::newArray();
  U_array* header = usage->arrayAtIndexZ(0);
  const char16_t* first = fieldText(header, 0);
  const char16_t* second = fieldText(header, 1);
  if (!first || !second || std::u16string_view(first) != u"partNumber" || std::u16string_view(second) != u"quantity")
    return U_val(usage).clone(2);
  std::map<std::u16string, std::vector<std::u16string>> constituentsOf;
  for (uint32_t i = 0; assortments && i < assortments->length(); ++i) {
    U_array* pair = assortments->arrayAtIndexZ(i);
    U_symbol* assortment = pair ? pair->symbolAtIndexZ(0) : nullptr;
    U_array* constituents = pair ? pair->arrayAtIndexZ(1) : nullptr;
    if (!assortment || !constituents) continue;
    // A second pair for the same assortment adds to the list already there. An assortment whose
    // list stays empty is later counted as an ordinary part.
    std::vector<std::u16string>& list = constituentsOf[assortment->name_];
    for (uint32_t j = 0; j < constituents->length(); ++j)
      if (U_symbol* c = constituents->symbolAtIndexZ(j)) list.push_back(c->name_);
  }
  // Rows in their order: a part's own, or the place its first share came.
  struct Row {
    std::u16string part;
    double quantity = 0;
    // Undefined marks a counted row; any other value is written out in place of part and quantity.
    U_val other;  // a row kept as it was
  };
  std::vector<Row> rows;
  std::map<std::u16string, size_t> indexOf;
  // Merges by exact part text. The map holds positions in rows, not pointers, because rows may
  // move its elements as it grows.
  auto add = [&](const std::u16string& part, double quantity) {
    auto found = indexOf.find(part);
    if (found != indexOf.end()) {
      rows[found->second].quantity += quantity;
      return;
    }
    indexOf.emplace(part, rows.size());
    rows.push_back(Row{part, quantity, U_val()});
  };
  for (uint32_t i = 1; i < usage->length(); ++i) {
    U_array* row = usage->arrayAtIndexZ(i);
    const char16_t* part = fieldText(row, 0);
    const char16_t* count = fieldText(row, 1);
    double quantity = 0;
    if (!part || !count || K_string::readDoubleStrict(&quantity, count) != Ok) {
      // The row keeps its place but gets no entry in indexOf, so no later quantity is added to it.
      rows.push_back(Row{std::u16string(), 0, usage->valAtIndex(i).clone(2)});
      continue;
    }
    auto assortment = constituentsOf.find(part);
    if (assortment == constituentsOf.end() || assortment->second.empty()) {
      add(part, quantity);
      continue;
    }
    // Constituents are not looked up as assortments themselves, so only one level is broken apart.
    // One listed twice counts twice: 3 of an assortment holding P, P and Q add 6 to P and 3 to Q,
    // and a P row already at 2 becomes 8.
    for (const std::u16string& constituent : assortment->second) add(constituent, quantity);
  }
  U_val out = U_val::newArray({U_val::newArray({U_val::newText(u"partNumber"), U_val::newText(u"quantity")})});
  for (const Row& row : rows) {
    if (!row.other.isUndefined()) out.push(row.other);
    else out.push(U_val::newArray({U_val::newText(row.part.c_str()), quantityText(row.quantity)}));
  }
  return out;
}

}  // namespace Vey_usageCsv
