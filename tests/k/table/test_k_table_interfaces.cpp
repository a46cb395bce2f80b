// The table's capability interfaces: the query answers each of its 56
// symbols with its own sub-object, in a fixed order, and nothing else; the
// model interfaces as scripts call them through the built-ins; the life of
// the table behind its object maps.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// An evaluator with the built-ins, t a table of three rows (two selected)
// recording the events it sends.
struct Scripts : K_callbackHandlerApi {
  // Handed back with release() in the destructor, not deleted. The pointer t below counts no
  // reference; it stays good because value holds the table.
  U_evaluator* ev = new U_evaluator();
  U_val value = K_table::newTableValue();
  K_table* t = nullptr;
  int events = 0;

  // The handler goes in last, so events from loading the template and the rows are not counted.
  // Scripts reach the table as the variable t, the tests through the pointer taken from its map.
  Scripts() {
    installPlatformScriptFunctions(ev);
    ev->setVariable(U::internSymbol(u"t"), value, false);
    void* object = nullptr;
    REQUIRE(U_map::getObjectPointerOfType(value.getMapZ(), S::table.get(), &object) == Ok);
    t = static_cast<K_table*>(object);
    U_val tmpl = U::read(u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b]}]]}");
    t->setTableTemplate(tmpl.getMapZ());
    U_val rows = U::read(u"[{[a \"x1\"] [b 1]} {[a \"x2\"] [b 2]} {[a \"y3\"] [b 3]}]");
    t->rowStore()->addRows(nullptr, rows.getArrayZ());
    t->rowStore()->unselectAllRows();
    t->setAssemblyCallbackHandler(this);
  }
  ~Scripts() override {
    // The member value is destroyed after this body, so the table can still be alive while the
    // fixture goes; without this line it would keep a pointer to a dead handler.
    t->setAssemblyCallbackHandler(nullptr);
    ev->release();
  }
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  int handleCallback(U_val* out, int32_t, U_symbol*, const U_val&) override {
    *out = U_val();
    ++events;
    return Ok;
  }
  std::string run(const char16_t* text) {
    U_val out;
    U_val error;
    ev->evaluateReportingError(&out, U::read(text), &error);
    // The mark ! sets a script that failed to evaluate apart from a call that answers the symbol
    // error: the second comes back as plain "error", which several checks expect.
    if (!error.isUndefined()) return "!" + U_string::toUtf8String(error.getWcsPermissive());
    return stringified(out);
  }
};

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("table interfaces: each symbol answers its own sub-object, in the query order", "[table]") {
  K_table* t = new K_table();
  // clang-format off
  const std::vector<std::u16string> order = {
      u"handleDomEvent", u"handleDomEventOptionalArgs", u"numSelectedRows", u"buttonDownDataRow",
      u"buttonDownWhitespace", u"moveSelectedRow", u"escape", u"editableText", u"formattedText", u"formatTable",
      u"initialEditCellText", u"setInitialEditCellText", u"cursorPositionDataRow", u"cursorPositionWhitespace",
      u"buttonStateUpDataRow", u"buttonStateUpWhitespace", u"copy", u"cut", u"del", u"selectAll", u"unselectAll",
      u"setBox", u"pasteBox", u"clearBox", u"unhideColumns", u"hideColumn", u"undo", u"redo",
      u"setEditCellAssembledPosX", u"setEditCellAssembledPosY", u"editCellAssembledPosX", u"editCellAssembledPosY",
      u"editCellActive", u"setEditCellActive", u"commitEditCellText", u"csvFromFormattedAssembledRows",
      u"setScrollRangeExtensionY", u"scrollPosSuggestedMaxX", u"scrollPosSuggestedMaxY", u"scrollPosX", u"scrollPosY",
      u"setScrollPosX", u"setScrollPosY", u"setTableRectX", u"setTableRectY", u"tableRectX", u"tableRectY",
      u"setTableId", u"setTranslationTable", u"setTableTemplate", u"setTableBindings", u"tableBindings",
      u"setTableFilterPhrase", u"setFilterPhraseToTableTemplateInitialFilterPhrase", u"tableFilterPhrase",
      u"tableFilter"};
  // clang-format on
  REQUIRE(order.size() == 56);
  const std::vector<U_symbol*>& symbols = K_tableInterfaces::interfaceQueryOrder();
  REQUIRE(symbols.size() == order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    INFO(u8(order[i].c_str()));
    // The list leaves out the suffix, so copy is looked up as copyApi. The bare name copy is
    // another symbol, and the last loop expects no answer for it.
    CHECK(symbols[i] == sym((order[i] + u"Api").c_str()));
  }
  // Each symbol gives the sub-object of its own interface.
  int checked = 0;
// The answer is a void*, which a caller casts back to the interface it asked for, so it must be
// the address of exactly that base. The inner cast moves the pointer to the base, the outer one
// drops the type. The rank ties the macro's list to the query order as well.
#define K_CHECK_INTERFACE(verb, rank) \
  CHECK(t->interfaces().queryInterface(sym(u## #verb u"Api"), nullptr, nullptr) == \
        static_cast<void*>(static_cast<K_##verb##Api*>(&t->interfaces()))); \
  CHECK(symbols[rank] == sym(u## #verb u"Api")); \
  ++checked;
  // The counter shows that the list macro covers all 56 interfaces, so an entry left out of it
  // fails here.
  K_TABLE_INTERFACES(K_CHECK_INTERFACE)
#undef K_CHECK_INTERFACE
  CHECK(checked == 56);
  // No other symbol answers.
  for (const char16_t* other : {u"saveShowApi", u"activeShowIdApi", u"pasteApi", u"handleDomEventLayoutApi",
                                u"uiSoundPlayerApi", u"addRowsApi", u"copy", u"table", u"tableApi"})
    CHECK(t->interfaces().queryInterface(sym(other), nullptr, nullptr) == nullptr);
  t->release();
}

TEST_CASE("table interfaces: the model operations as scripts call them", "[table]") {
  Scripts s;
  SECTION("numSelectedRows counts the rows the filter hides") {
    s.t->selectAll();
    // All three rows were selected while shown; the phrase leaves only y3 in the assembled rows,
    // and the count is still 3, not 1. unselectAll reaches the hidden rows too, so the count then
    // falls to 0.
    REQUIRE(s.t->setFilterPhrase(u"y3") == Ok);
    CHECK(s.t->assembledRows()->length() == 1);
    CHECK(s.run(u"[numSelectedRows t]") == "3");
    CHECK(s.run(u"[unselectAll t]") == "ok");
    CHECK(s.run(u"[numSelectedRows t]") == "0");
  }
  SECTION("hideColumn with an unknown key answers error and sends nothing") {
    s.t->numColumns();
    s.events = 0;
    CHECK(s.run(u"[hideColumn t 'colour]") == "error");
    CHECK(s.events == 0);
    CHECK(s.run(u"[hideColumn t 'b]") == "ok");
    s.t->updateFormattedRows();
    CHECK(s.t->numDisplayColumns() == 1);
    CHECK(s.run(u"[unhideColumns t]") == "ok");
    CHECK(s.t->numDisplayColumns() == 2);
  }
  SECTION("setScrollPosY takes -1 as the last place") {
    // The height includes the header: of 2 rows one is left for data, so with three data rows the
    // last scroll place is 3 - 1 = 2. Both -1 and the too large 99 end there.
    CHECK(s.run(u"[setTableRectY t 2]") == "ok");
    CHECK(s.run(u"[tableRectY t]") == "2");
    CHECK(s.run(u"[scrollPosSuggestedMaxY t]") == "2");
    CHECK(s.run(u"[setScrollPosY t -1]") == "ok");
    CHECK(s.run(u"[scrollPosY t]") == "2");
    CHECK(s.run(u"[setScrollPosY t 1]") == "ok");
    CHECK(s.run(u"[scrollPosY t]") == "1");
    CHECK(s.run(u"[setScrollPosY t 99]") == "ok");
    CHECK(s.run(u"[scrollPosY t]") == "2");
  }
  SECTION("undo on an empty stack puts error into the evaluator") {
    // A second table with no edits behind it, so it has nothing to undo or redo. The redo of t
    // fails for its own reason: nothing has been undone on it yet.
    s.ev->setVariable(sym(u"fresh"), K_table::newTableValue(), false);
    CHECK(s.run(u"[undo fresh]") == "error");
    CHECK(s.run(u"[redo fresh]") == "error");
    CHECK(s.run(u"[redo t]") == "error");
    CHECK(s.run(u"[setBox t 0 0 0 0]") == "ok");
    CHECK(s.run(u"[commitEditCellText t \"ignored\"]") == "error");
    // A box alone is not enough for a commit: the call above answers error, and the edit cell has
    // to be active first. From here x1 becomes z1, undo brings x1 back and redo z1.
    s.t->cellEdit().set(true, 0, 0);
    CHECK(s.run(u"[commitEditCellText t \"z1\"]") == "ok");
    CHECK(s.run(u"[undo t]") == "ok");
    CHECK(s.run(u"[editableText t 0 0]") == "#[\"x1\"]");
    CHECK(s.run(u"[redo t]") == "ok");
    CHECK(s.run(u"[editableText t 0 0]") == "#[\"z1\"]");
  }
  SECTION("the box, the edit cell and the filter phrase") {
    // Column and row of one corner, then of the other: the box runs from column 0, row 1 to column
    // 1, row 2. The current and the last indicated row both follow the second corner, hence 2.
    CHECK(s.run(u"[setBox t 0 1 1 2]") == "ok");
    CHECK(s.t->hasBox());
    CHECK(s.t->currentRow() == 2);
    CHECK(s.t->lastIndicatedAssembledRow() == 2);
    CHECK(s.run(u"[clearBox t]") == "ok");
    CHECK_FALSE(s.t->hasBox());
    CHECK(s.run(u"[setEditCellAssembledPosX t 1]") == "1");
    CHECK(s.run(u"[setEditCellAssembledPosY t 2]") == "2");
    CHECK(s.run(u"[setEditCellActive t true]") == "true");
    CHECK(s.run(u"[editCellActive t]") == "true");
    CHECK(s.run(u"[editCellAssembledPosX t]") == "1");
    CHECK(s.run(u"[editCellAssembledPosY t]") == "2");
    CHECK(s.run(u"[setInitialEditCellText t \"typed\"]") == "ok");
    CHECK(s.run(u"[initialEditCellText t]") == "#[\"typed\"]");
    CHECK(s.run(u"[setTableFilterPhrase t \"x\"]") == "ok");
    CHECK(s.run(u"[tableFilterPhrase t]") == "#[\"x\"]");
    CHECK(s.t->assembledRows()->length() == 2);
    CHECK(s.run(u"[tableFilter t]") == "[[x]]");
    CHECK(s.run(u"[setTableId t 7]") == "ok");
    CHECK(s.t->tableId() == 7);
    CHECK(s.run(u"[escape t]") == "ok");
    CHECK(s.run(u"[moveSelectedRow t 1 false]") == "ok");
  }
}

TEST_CASE("table interfaces: the last value holding a table destroys it", "[table]") {
  U_val value = K_table::newTableValue();
  void* object = nullptr;
  REQUIRE(U_map::getObjectPointerOfType(value.getMapZ(), S::table.get(), &object) == Ok);
  // A bare pointer that holds no reference. It is compared before the release below and not used
  // after it, when the table is gone.
  auto* t = static_cast<K_table*>(object);
  // The table's own object map, held here to see it let go.
  U_val own(t->scriptObject());
  U_val extra = t->newScriptObject();
  // The table's own map holds no reference: two maps, two references.
  extra = U_val();
  REQUIRE(U_map::getObjectPointerOfType(own.getMapZ(), S::table.get(), &object) == Ok);
  CHECK(object == t);
  value.getMapZ()->releaseObject();
  // Gone: its own map no longer points at it, nor does the value's.
  REQUIRE(U_map::getObjectPointerOfType(own.getMapZ(), S::table.get(), &object) == Ok);
  // The lookup still answers Ok after the table has gone, with a null object: a caller has to test
  // the pointer, not only the code.
  CHECK(object == nullptr);
  REQUIRE(U_map::getObjectPointerOfType(value.getMapZ(), S::table.get(), &object) == Ok);
  CHECK(object == nullptr);
}
