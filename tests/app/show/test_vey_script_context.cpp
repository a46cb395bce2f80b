// The script context the tables take as their bindings: the functions the
// evaluator binds (chosen by the time format and the overrides), the shared
// maps and consolidation boxes, the consolidation rules per table, and the
// sessions that receive a rebuilt context.
#include <catch.hpp>

#include <string>

#include "show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Every bound name shares this one body. The tests read only the config attached to each function,
// so what a call yields does not matter here.
void nothing(U_array*, const U_val&, U_evaluator* ev) { ev->setValue(U_val()); }

// An application evaluator binding each name to a function whose config is
// its name.
struct BoundFixture {
  // Declared before f because the app inside f keeps a plain pointer to it, so the evaluator has
  // to outlive the fixture.
  U_evaluator evaluator;
  std::unique_ptr<ShowFixture> f;
  explicit BoundFixture(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
      U_symbol* symbol = U::internSymbol(name);
      // The name's own symbol goes in as the config, which is what boundName reads back to tell
      // the otherwise identical functions apart.
      evaluator.defineFunctionWithConfig(symbol, nothing, true, U_val(symbol));
    }
    f = std::make_unique<ShowFixture>();
    // The app gets the evaluator only after the ShowFixture is built, so the context handed out
    // during construction knows none of these names. A test has to call refreshScriptContexts
    // before it looks up a bound name.
    f->app.evaluator_ = &evaluator;
  }
  // Ends the show and its app while the evaluator they point to still exists.
  ~BoundFixture() { f.reset(); }
  // The context the script table holds now.
  U_map* context() { return f->app.session(Vey_tables::KindScript)->bindings.getMapZ(); }
};

// The function name a context entry carries (its config), or "undefined".
std::string boundName(U_map* context, const char16_t* key) {
  // A key that is absent and a key whose value is not a function map both come out as "undefined",
  // so a test that needs to tell them apart must also ask containsKey.
  U_val v = context->valAtKey(U::internSymbol(key));
  if (!v.isMap()) return "undefined";
  return nameOf(v.getMapZ()->symbolAtKey(ES::U_funcConfig.get()));
}

}  // namespace

TEST_CASE("script context: time format 25 fps chooses the 25 fps functions", "[show][context]") {
  BoundFixture b({u"formatMsOptionalHHColonMMColonSSPeriodDDD",
                  u"formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder",
                  u"readEventTimeMsHHpMMpSSpFFF"});
  ShowFixture& f = *b.f;
  // The first argument limits the refresh to the parts table, the second asks for the tables to be
  // invalidated afterwards.
  REQUIRE(f.show->refreshScriptContexts(false, false) == Ok);
  CHECK(boundName(b.context(), u"formatEffectTime") == "formatMsOptionalHHColonMMColonSSPeriodDDD");
  CHECK(boundName(b.context(), u"readEffectTime") == "readMsHHpMMpSSpFFF");

  // Changing the setting does not replace the context the tables hold; the new functions show up
  // only after the refresh below.
  REQUIRE(f.show->settings().setPerShowSetting(S::timeFormat.get(), U_val(S::timeFormat25Fps.get())) == Ok);
  // Cleared after the setting change, since a change in the per-show settings table logs
  // invalidate lines of its own that would mix with those of the refresh.
  f.app.log.clear();
  REQUIRE(f.show->refreshScriptContexts(false, true) == Ok);
  CHECK(boundName(b.context(), u"formatEffectTime") ==
        "formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder");
  CHECK(boundName(b.context(), u"readEffectTime") == "readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder");
  // Event times keep the millisecond reader even at 25 fps; the setting switches the effect time
  // functions only among those checked here.
  CHECK(boundName(b.context(), u"readEventTimeDefault") == "readEventTimeMsHHpMMpSSpFFF");
  // Names the evaluator does not bind are undefined.
  CHECK(boundName(b.context(), u"formatAngleDefault") == "undefined");
  // The key is stored even without a function behind it, which boundName alone cannot show.
  CHECK(b.context()->containsKey(U::internSymbol(u"formatAngleDefault")));
  // The table rebuild after a context with refreshTables.
  CHECK((f.app.log.withPrefix("invalidate ") == std::vector<std::string>{"invalidate script 0", "invalidate layout 0",
                                                                         "invalidate models 0", "invalidate camera 0",
                                                                         "invalidate positions 0"}));
}

TEST_CASE("script context: format overrides bound to functions only", "[show][context]") {
  BoundFixture b({u"formatStandardAngleUp0Left90Round2", u"myAngle", u"readStandardAngleUp0Left90"});
  ShowFixture& f = *b.f;
  // A symbol that is bound, but to a number, so it tests that being bound is not enough for an
  // override to count.
  b.evaluator.setVariable(U::internSymbol(u"aNumber"), U_val(7), false);
  REQUIRE(f.show->formatOverrides()->length() == 0);

  // Overrides are keyed by the plain name, formatAngle, while the context offers the chosen
  // function as formatAngleDefault.
  f.show->formatOverrides()->setAtKey(S::formatAngle.get(), U_val(U::internSymbol(u"myAngle")));
  f.show->formatOverrides()->setAtKey(S::readAngle.get(), U_val(U::internSymbol(u"aNumber")));
  f.show->refreshScriptContexts(false, false);
  CHECK(boundName(b.context(), u"formatAngleDefault") == "myAngle");
  // The override names the variable 7, not a function, so the standard reader stays in place.
  CHECK(boundName(b.context(), u"readAngleDefault") == "readStandardAngleUp0Left90");

  f.show->formatOverrides()->setAtKey(S::formatAngle.get(), U_val(U::internSymbol(u"aNumber")));
  f.show->refreshScriptContexts(false, false);
  // The rejected override falls back to the standard function, not to myAngle, which the previous
  // refresh had put in this slot.
  CHECK(boundName(b.context(), u"formatAngleDefault") == "formatStandardAngleUp0Left90Round2");
  // A name with no binding at all is turned down in the same way as one bound to a number.
  f.show->formatOverrides()->setAtKey(S::formatAngle.get(), U_val(U::internSymbol(u"unbound")));
  f.show->refreshScriptContexts(false, false);
  CHECK(boundName(b.context(), u"formatAngleDefault") == "formatStandardAngleUp0Left90Round2");
}

TEST_CASE("script context: shared maps, boxes and keys in order", "[show][context]") {
  BoundFixture b({u"formatInsertButtonSpecial", u"consolidate"});
  ShowFixture& f = *b.f;
  // Set before the refresh, which derives moduleTypeToIsHex from these templates. They differ only
  // in the leading $, and the one that has it comes out true in the check below.
  f.app.addresser_.moduleTemplates = {{"hexModule", u"$#99-#32"}, {"plainModule", u"#99-#32"}};
  f.show->refreshScriptContexts(false, false);
  U_map* context = b.context();
  // Every table took the one context, in the table order of a new show.
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) CHECK(f.app.session(kind)->bindings.getMapZ() == context);
  // The context key drops the "Special" that the evaluator's name carries.
  CHECK(boundName(context, u"formatInsertButton") == "formatInsertButtonSpecial");
  CHECK(boundName(context, u"consolidate") == "consolidate");
  // This and the following checks compare pointers, not contents: scripts must see the very boxes,
  // rows and maps that the sessions and stores work on, since a copy would go stale.
  CHECK(context->arrayAtKey(S::scriptConsolidationParms_.get()) ==
        f.app.session(Vey_tables::KindScript)->consolidationBox());
  CHECK(context->arrayAtKey(S::perShowSettingsConsolidationParms_.get()) ==
        f.app.session(Vey_tables::KindPerShowSettings)->consolidationBox());
  CHECK(context->arrayAtKey(S::scriptBasisRows_.get()) == f.store(Vey_tables::KindScript)->rows());
  CHECK(context->mapAtKey(S::intrinsicPropertiesPartsMap_.get()) == f.store(Vey_tables::KindParts)->keyIndex());
  // Both parts maps are the same key index under two names.
  CHECK(context->mapAtKey(S::quotaPartsMap_.get()) == f.store(Vey_tables::KindParts)->keyIndex());
  CHECK(context->mapAtKey(S::positionPropertiesMap_.get()) == f.store(Vey_tables::KindPositions)->keyIndex());
  CHECK(context->mapAtKey(S::perShowSettingsMap_.get()) == f.store(Vey_tables::KindPerShowSettings)->keyIndex());
  CHECK(context->mapAtKey(S::perUserSettings_.get()) == f.app.perUserSettingsMap());
  CHECK(context->mapAtKey(S::corvelApp_.get()) == f.app.scriptObjectMap());
  CHECK(context->arrayAtKey(S::positionGroupInfo_.get()) == f.show->positionGroupInfo());
  CHECK(stringified(U_val(context->mapAtKey(S::moduleTypeToIsHex_.get()))) == "{[hexModule true] [plainModule false]}");
  CHECK(f.show->moduleTypeToIsHex() == context->mapAtKey(S::moduleTypeToIsHex_.get()));
  // The stored order: the function pair, the boxes, then the script rules.
  U_mapIterator it = context->begin();
  CHECK(it.getKey() == U_val(S::consolidateScriptRows.get()));
  it.next();
  CHECK(it.getKey() == U_val(S::consolidateNonScriptRows.get()));
  it.next();
  CHECK(it.getKey() == U_val(S::scriptConsolidationParms_.get()));
}

TEST_CASE("consolidation rules per table", "[show][context]") {
  CHECK(stringified(Vey_show::consolidationActions(S::perShowSettings.get())) ==
        "{[k_originals concatOrAddRows] [settingName firstRow] [settingValue firstRow]}");
  // A table without rules of its own still gets the k_originals entry.
  CHECK(stringified(Vey_show::consolidationActions(U::internSymbol(u"elsewhere"))) ==
        "{[k_originals concatOrAddRows]}");
  struct Case {
    const U_symbolConstant* table;
    const char16_t* column;
    const char* rule;
    // The number of entries in the table's whole rule map, so adding or dropping any column rule
    // fails the case even if the sampled column is unchanged.
    uint32_t keys;
  };
  const Case cases[] = {
      {&S::script, u"position", "groupifyRowsOptionalSymbol", 41},
      {&S::script, u"railAddress", "rangifyRowsStringy", 41},
      {&S::script, u"group", "intersectOptionalSymbolArrayFirstElement", 41},
      {&S::script, u"addressFlags", "intersectOptionalBits", 41},
      {&S::parts, u"quota", "sumRows", 33},
      {&S::layout, u"rackAngle", "mixRowsArray1", 21},
      {&S::positions, u"startModule", "mixRowsStringy", 15},
      {&S::models, u"modelNotes", "unionRowsOptionalSymbol", 6},
      {&S::songs, u"outputChannel", "firstRow", 12},
      {&S::blueprints, u"type", "mixRows", 13},
      {&S::camera, u"options", "firstRow", 6},
  };
  for (const Case& c : cases) {
    U_val actions = Vey_show::consolidationActions(c.table->get());
    // All cases share the two checks below, so a failure has to name its table and column.
    INFO(nameOf(c.table->get()) << " " << u8(c.column));
    CHECK(nameOf(actions.getMapZ()->symbolAtKey(U::internSymbol(c.column))) == c.rule);
    CHECK(actions.getMapZ()->length() == c.keys);
  }
}

TEST_CASE("refreshing only the parts table's context", "[show][context]") {
  BoundFixture b({u"formatQuota"});
  ShowFixture& f = *b.f;
  // No refresh has run yet, so this is the context from the show's construction. The script table
  // goes on holding it through the parts refresh, which keeps the pointer comparisons below
  // meaningful.
  U_map* before = b.context();
  f.app.log.clear();
  REQUIRE(f.show->refreshScriptContexts(true, true) == Ok);
  CHECK(b.context() == before);
  CHECK(f.app.session(Vey_tables::KindParts)->bindings.getMapZ() != before);
  CHECK(f.app.log.withPrefix("bind ") == std::vector<std::string>{"bind parts"});
  // The second argument was true, yet nothing is invalidated: a refresh of the parts table alone
  // leaves that step out.
  CHECK(f.app.log.withPrefix("invalidate ").empty());
  // A whole refresh hands the tables one context again, script first.
  f.app.log.clear();
  REQUIRE(f.show->refreshScriptContexts(false, false) == Ok);
  CHECK((f.app.log.withPrefix("bind ") ==
         std::vector<std::string>{"bind script", "bind layout", "bind positions", "bind models", "bind songs",
                                  "bind blueprints", "bind perShowSettings", "bind camera", "bind parts"}));
  // The separate context of the parts table is gone again, replaced by the shared one.
  CHECK(f.app.session(Vey_tables::KindParts)->bindings.getMapZ() == b.context());
}
