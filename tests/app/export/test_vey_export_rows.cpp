// The rows of an export: the module type of a row and of a group of rows,
// the conflicts between module-type groups, and the messages about a row.
#include <catch.hpp>

#include "app/export/vey_export_rows.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Interning gives one symbol per name, so the tests can compare types by pointer.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("Module types of rows and their conflicts", "[export][rows]") {
  U_symbol* fallback = sym(u"csv_32ch");
  U_val rows =
      newRows({spec(1).type(u"custom_module"), spec(2).pin(u" "), spec(3).pin(u"4"), spec(4).type(u"apex_m144")});
  U_array* list = rows.getArrayZ();
  // A blank pin means no module type, even though a fallback is given. Row 3 has a pin but no type
  // of its own and gets the fallback.
  CHECK(Vey_exportRows::moduleTypeOfRow(list->mapAtIndexZ(1), fallback) == nullptr);
  CHECK(Vey_exportRows::moduleTypeOfRow(list->mapAtIndexZ(2), fallback) == fallback);
  CHECK(Vey_exportRows::firstModuleTypeOfRows(list, fallback) == fallback);
  // Without a fallback row 3 has no type either, so the search goes on to row 4. The custom_module
  // of row 1 is passed over in both calls.
  CHECK(Vey_exportRows::firstModuleTypeOfRows(list, nullptr) == sym(u"apex_m144"));

  U_val groups = U_val::newArray({U_val::newArray({U_val(sym(u"csv_32ch"))}),
                                  U_val::newArray({U_val(sym(u"apex_m144")), U_val(sym(u"csv_32ch"))})});
  int32_t count = -1;
  U_val first;
  REQUIRE(Vey_exportRows::moduleTypeGroupConflicts(&count, &first, list, groups.getArrayZ(), fallback) == 0);
  // Row 3 sets group 0 as the reference; row 3 in group 1 and row 4 in group 1 conflict.
  CHECK(count == 2);
  CHECK(first[U_val(S::sid.get())].getIntZ() == 3);
  REQUIRE(Vey_exportRows::countIncompatibleModuleTypes(&count, &first, list, groups.getArrayZ(), fallback) == 0);
  // Row 3 is not counted here, since its csv_32ch is also in the reference group; apex_m144 in row
  // 4 is not.
  CHECK(count == 1);
  CHECK(first[U_val(S::sid.get())].getIntZ() == 4);
}

TEST_CASE("Row messages carry the row's time and count", "[export][message]") {
  // Without a show the time and the count 3 are left out.
  CHECK(text(Vey_exportRows::eventMessage(nullptr, u"||Empty event", 3, nullptr)) ==
        "Show=NULL (test case) ||Empty event");
  FakeShow show;
  show.rows = newRows({spec(4).at(60000)});
  U_map* row = show.rows.getArrayZ()->mapAtIndexZ(0);
  CHECK(text(Vey_exportRows::eventMessage(&show, u"||Invalid address", 3, row)) == "||t=60000 (3) Invalid address");
  // A count of -1 drops the number in parentheses, and a text without leading bars gets none.
  CHECK(text(Vey_exportRows::eventMessage(&show, u"Plain", -1, row)) == "t=60000 Plain");
  // Row 99 is not among the show's rows, so no time is found for it.
  U_val stranger = newRow(spec(99));
  CHECK(text(Vey_exportRows::eventMessage(&show, u"||Gone", 1, stranger.getMapZ())) == "||||(no time) (1) Gone");
  U_val noSid = U_val::newMap();
  // A row without a sid cannot be looked up, and the given text is replaced altogether.
  CHECK(text(Vey_exportRows::eventMessage(&show, u"||Gone", 1, noSid.getMapZ())) == "||Internal error");
}
