// The order chooser's rows: the header, the window of sorted passing orders,
// sorting by code unit, the filter's cases, orders without an id, a repeated
// callback, a new filter or chooser, no show or no list; and the chooser's
// callback of kind 1 reaching the application's order rows.
#include <catch.hpp>

#include <string>
#include <vector>

#include "account_app.h"
#include "app/account/vey_order_rows.h"
#include "app/popups/vey_transient_windows.h"
#include "k/text/k_translate.h"
#include "u/script/u_task.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Six orders with ids and one without, in no particular order.
U_val sampleOrders() {
  return U::read(
      u"[{[orderId SO_9] [customer \"Acme FIREWORKS Ltd\"] [saleOrderDate \"2024-03-01\"] [location \"Yard\"] "
      u"[status open]} "
      u"{[orderId SO_10] [customer \"Blue Sky Shows\"] [saleOrderDate \"2024-01-15\"] [location \"Depot 2\"] "
      u"[status shipped]} "
      u"{[orderId SO_3] [customer \"Night Light\"] [location 12] [status \"open\"]} "
      u"{[customer \"No id Corp\"] [saleOrderDate \"2024-02-02\"]} "
      u"{[orderId SO_12] [customer \"Sky Blue Events\"] [saleOrderDate \"2023-12-24\"]} "
      u"{[orderId SO_1] [customer \"Harbour Town\"]} "
      u"{[orderId SO_7] [customer \"Blue  Sky Two\"] [status open]}]");
}

std::string ids(const U_val& v) { return stringified(v); }

// Rows of texts as "cell|cell|...", the rows joined by "; ".
std::string rowsText(const U_val& rows) {
  std::string out;
  for (uint32_t r = 0; rows.isArray() && r < rows.getArrayZ()->length(); ++r) {
    U_val row = rows.getArrayZ()->valAtIndex(r);
    out += r ? "; " : "";
    for (uint32_t c = 0; row.isArray() && c < row.getArrayZ()->length(); ++c)
      out += (c ? "|" : "") + row.getArrayZ()->valAtIndex(c).toStdString();
  }
  return out;
}

const char* kHeader = "||Order ID|||Customer|||Order Date|||Location|||Status";

// The callback map of a chooser showing rows from scroll, rowCount lines
// high, with the filter.
U_val callback(int32_t scroll, int32_t rowCount, const char16_t* filter = u"") {
  return U_val::newMap({U_val(S::command.get()), U_val(S::testAndUpdateFormattedRows.get()), U_val(S::scrollPosY.get()),
                        U_val(scroll), U_val(S::rectY.get()), U_val(rowCount), U_val(S::customFilterString.get()),
                        U_val::newText(filter)});
}

}  // namespace

TEST_CASE("The order rows: header, window, sorting and the row counter", "[orders]") {
  U_val orders = sampleOrders();
  int32_t counter = -1;
  U_val rows, rowIds;
  Vey_orderRows::formattedOrderRows(orders.getArrayZ(), 2, 5, u"", &counter, &rows, &rowIds);
  CHECK(counter == 6);
  // By code unit: SO_10 and SO_12 before SO_3, SO_9 last.
  CHECK(ids(rowIds) == "[SO_1 SO_10 SO_12 SO_3 SO_7 SO_9]");
  CHECK(rowsText(rows) ==
        "SO_12|Sky Blue Events|2023-12-24||; SO_3|Night Light|||; SO_7|Blue  Sky Two|||open; "
        "SO_9|Acme FIREWORKS Ltd|2024-03-01|Yard|open");
  // Only the header's line: nothing.
  Vey_orderRows::formattedOrderRows(orders.getArrayZ(), 0, 1, u"", &counter, &rows, &rowIds);
  CHECK(counter == 0);
  CHECK(stringified(rows) == "[]");
  CHECK(stringified(rowIds) == "[]");

  U_val header = U_val::newArray();
  Vey_orderRows::appendHeaderRow(header.getArrayZ(), nullptr);
  CHECK(rowsText(header) == kHeader);
  U_val phrases = U::read(u"{[\"||Order ID\" \"Auftrag\"]}");
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  U_val translated = U_val::newArray();
  Vey_orderRows::appendHeaderRow(translated.getArrayZ(), table.getMapZ());
  CHECK(rowsText(translated) == "Auftrag|Customer|Order Date|Location|Status");
}

TEST_CASE("The order filter", "[orders]") {
  struct Case {
    const char16_t* filter;
    const char* passing;
  };
  const Case cases[] = {
      {u"", "[SO_9 SO_10 SO_3 SO_12 SO_1 SO_7]"},
      {u"   ", "[SO_9 SO_10 SO_3 SO_12 SO_1 SO_7]"},
      {u" \t\n", "[SO_9 SO_10 SO_3 SO_12 SO_1 SO_7]"},
      // Both sides lower-cased.
      {u"fireworks", "[SO_9]"},
      {u"FireWorks", "[SO_9]"},
      // Two words only where they stand together, with the same blank.
      {u"blue sky", "[SO_10]"},
      {u"sky blue", "[SO_12]"},
      {u"blue  sky", "[SO_7]"},
      // Across two values only through the separator.
      {u"shows 2024", "[]"},
      {u"shows##2024", "[SO_10]"},
      // Values of any kind take part in their display form.
      {u"12", "[SO_3 SO_12]"},
      // The order without an id matches but never passes.
      {u"no id", "[]"},
  };
  U_val orders = sampleOrders();
  for (const Case& c : cases) {
    INFO(U_val(c.filter).toStdString());
    U_val passing, passingIds;
    Vey_orderRows::filterOrders(orders.getArrayZ(), c.filter, &passing, &passingIds);
    CHECK(ids(passingIds) == c.passing);
    CHECK(passing.getArrayZ()->length() == passingIds.getArrayZ()->length());
  }
}

TEST_CASE("Only the first 2000 units of an order's values are searched", "[orders]") {
  const std::u16string filler(2100, u'x');
  U_val orders = U_val::newArray({U_val::newMap({U_val(S::orderId.get()), U::read(u"SO_5"), U_val(S::customer.get()),
                                                 U_val::newText(u"Early Words"), U_val(S::csvData.get()),
                                                 U_val::newText((filler + u" late words").c_str())})});
  for (auto [filter, passing] : {std::pair{u"early words", "[SO_5]"}, std::pair{u"late words", "[]"}}) {
    U_val out, outIds;
    Vey_orderRows::filterOrders(orders.getArrayZ(), filter, &out, &outIds);
    CHECK(ids(outIds) == passing);
  }
}

TEST_CASE("The order chooser's rows are rebuilt only when asked for other rows", "[orders]") {
  Vey_orderChooserRows source;
  source.setOrderList(sampleOrders());
  int chooser = 0, otherChooser = 0;
  U_val data = callback(2, 5);
  source.update(data.getMapZ(), &chooser, true, nullptr);
  CHECK(stringified(data.getMapZ()->valAtKey(S::assembledRowIds.get())) == "[SO_1 SO_10 SO_12 SO_3 SO_7 SO_9]");
  CHECK(data.getMapZ()->valAtKey(S::numAssembledRows.get()) == U_val(6));
  CHECK(data.getMapZ()->valAtKey(S::generation.get()) == U_val(0));
  U_val rows = data.getMapZ()->valAtKey(S::formattedRows.get());
  REQUIRE(rows.isArray());
  CHECK(rows.getArrayZ()->length() == 5);
  CHECK(rowsText(U_val::newArray({rows.getArrayZ()->valAtIndex(0)})) == kHeader);

  // The same request again leaves the map as it is.
  data.setAtKey(U_val(S::formattedRows.get()), U_val(S::banana.get()));
  source.update(data.getMapZ(), &chooser, true, nullptr);
  CHECK(data.getMapZ()->valAtKey(S::formattedRows.get()) == U_val(S::banana.get()));
  // A new filter rebuilds.
  data.setAtKey(U_val(S::customFilterString.get()), U_val::newText(u"sky"));
  source.update(data.getMapZ(), &chooser, true, nullptr);
  CHECK(stringified(data.getMapZ()->valAtKey(S::assembledRowIds.get())) == "[SO_10 SO_12 SO_7]");
  CHECK(data.getMapZ()->valAtKey(S::numAssembledRows.get()) == U_val(3));
  // So does another chooser asking the same.
  data.setAtKey(U_val(S::formattedRows.get()), U_val(S::banana.get()));
  source.update(data.getMapZ(), &otherChooser, true, nullptr);
  CHECK(data.getMapZ()->valAtKey(S::formattedRows.get()).isArray());

  // Only the header line: the header and no orders.
  U_val small = callback(0, 1);
  source.update(small.getMapZ(), &chooser, true, nullptr);
  CHECK(rowsText(small.getMapZ()->valAtKey(S::formattedRows.get())) == kHeader);
  CHECK(stringified(small.getMapZ()->valAtKey(S::assembledRowIds.get())) == "[]");
  CHECK(small.getMapZ()->valAtKey(S::numAssembledRows.get()) == U_val(0));
  // A real scroll position is truncated.
  U_val real = callback(0, 3);
  real.setAtKey(U_val(S::scrollPosY.get()), U_val(1.9));
  source.update(real.getMapZ(), &chooser, true, nullptr);
  CHECK(rowsText(real.getMapZ()->valAtKey(S::formattedRows.get())) ==
        kHeader + std::string("; SO_10|Blue Sky Shows|2024-01-15|Depot 2|shipped; SO_12|Sky Blue Events|2023-12-24||"));

  // No show open, or no list: the map stays as it came.
  for (bool showOpen : {false, true}) {
    Vey_orderChooserRows none;
    if (showOpen) none.setOrderList(U_val(7));
    else none.setOrderList(sampleOrders());
    U_val untouched = callback(0, 5);
    none.update(untouched.getMapZ(), &chooser, showOpen, nullptr);
    CHECK(stringified(untouched) == stringified(callback(0, 5)));
  }
}

TEST_CASE("The chooser's callback of kind 1 reaches the application's order rows", "[orders]") {
  AccountApp a;
  a.app->jobs()->takeOrderListFromReply(U::read(u"{[toUpdate [{[orderId B]} {[orderId A]}]]}"), S::toUpdate.get());
  U_val data = callback(0, 5);
  // No show yet: no rows.
  a.app->transients()->chooserCommand(Vey_transientWindows::kOrderRowSourceId, data.getMapZ());
  CHECK_FALSE(data.getMapZ()->containsKey(S::formattedRows.get()));
  U_val noArgs = U_val::newArray();
  REQUIRE(a.app->shows()->newShow(noArgs.getArrayZ()) != 0);
  a.app->transients()->chooserCommand(Vey_transientWindows::kOrderRowSourceId, data.getMapZ());
  CHECK(stringified(data.getMapZ()->valAtKey(S::assembledRowIds.get())) == "[A B]");
}
