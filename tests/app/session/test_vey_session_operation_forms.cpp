// The forms of the operation dialogs of a script session: the fan and wave
// forms, the show information and addressing forms with the real firing
// catalogue's choices, and the forms of the duplicating, letter, timing and
// sequence operations with their preconditions.
#include <catch.hpp>

#include <string>
#include <vector>

#include "session/form_test_support.h"

using namespace form_test;
using Vey_tables::KindBlueprints;
using Vey_tables::KindParts;

// A field is an array: its key at index 0, its label at index 1 and its value at index 2, with the
// options read through option(). The checks in these tests index fields that way, so a change to
// that order breaks nearly all of them.
TEST_CASE("A fan form proposes a total angle for the selected events", "[session][operationForms][fanForms]") {
  FormShow f;
  f.addTimedEvents(7);
  // The first flag picks the sideways fan types and the second asks for the wave form instead of
  // the fan form, as the later calls with (true, false) and (false, true) show.
  U_val fields = f.script()->choreography().makeIntoFanFormFields(false, false);
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "totalAngle angleInterval anglePattern sortBy shiftBy grouping");
  // The two angles describe the same fan: 7 events leave 6 gaps, and 6 gaps of 5 make the total of
  // 30.
  CHECK(textOf(fieldOf(fields, "totalAngle")->valAtIndex(2)) == "30");
  CHECK(textOf(fieldOf(fields, "angleInterval")->valAtIndex(2)) == "5");
  CHECK(textOf(fieldOf(fields, "shiftBy")->valAtIndex(2)) == "0");
  CHECK(fieldOf(fields, "grouping")->valAtIndex(2) == U_val(false));
  // Widths, classes and the fields that continue a line.
  const struct {
    // A width of 0 in this table stands for a field that must have no width option at all, as for
    // the grouping checkbox.
    const char* key;
    double width;
    bool sameLine;
  } layout[] = {{"totalAngle", 6, false}, {"angleInterval", 6, true}, {"anglePattern", 20, false},
                {"sortBy", 20, false},    {"shiftBy", 6, true},       {"grouping", 0, false}};
  for (const auto& e : layout) {
    INFO(e.key);
    U_array* field = fieldOf(fields, e.key);
    CHECK(option(field, S::kw_class) == U_val(sym(e.key)));
    // What counts is whether the option is present, not what value it holds; a field that starts a
    // line must lack it altogether.
    CHECK(option(field, S::kw_sameLine).isDefined() == e.sameLine);
    U_val width = option(field, S::kw_width);
    // The width may be held as a double or as an int, and either is accepted. The outer
    // parentheses are needed because Catch cannot take apart an expression with || in it; a
    // failure therefore reports a plain false, and the INFO above tells which field it was.
    CHECK((e.width ? width == U_val(e.width) || width == U_val(int(e.width)) : width.isUndefined()));
  }
  CHECK(option(fieldOf(fields, "grouping"), S::kw_isCheckbox).isDefined());
  CHECK(option(fieldOf(fields, "anglePattern"), S::kw_menuItemHeightRemp) == U_val(2.5));
  CHECK(option(fieldOf(fields, "anglePattern"), S::kw_selectorValue) == U_val(sym("leftToRight")));
  // Comparing the whole text pins the order of the choices as well as their symbols and labels, so
  // adding or moving a choice means changing this string.
  CHECK(stringified(option(fieldOf(fields, "sortBy"), S::kw_selectorValues)) ==
        "[[alphabeticalOrder #[\"||Alphabetical order\"]] [leftToRight #[\"||Left to right on screen\"]] "
        "[clockwise #[\"||Clockwise\"]] [selectionOrder #[\"||Selection order\"]]]");
  // The fan types, normal and sideways.
  U_val normal = option(fieldOf(fields, "anglePattern"), S::kw_selectorValues);
  REQUIRE(normal.isArray());
  CHECK(normal.getArrayZ()->length() == 6);
  CHECK(textOf(normal.getArrayZ()->arrayAtIndexZ(1)->valAtIndex(1)) == "||Pointing inward");
  // The form is a temporary that lives until the end of this statement, so the field pointer into
  // it is used at once and not kept.
  U_val sideways = option(fieldOf(f.script()->choreography().makeIntoFanFormFields(true, false), "anglePattern"),
                          S::kw_selectorValues);
  REQUIRE(sideways.isArray());
  CHECK(textOf(sideways.getArrayZ()->arrayAtIndexZ(5)->valAtIndex(1)) == "||Spreading up to back");
  CHECK(U_val::equalDeep(sideways, Vey_sessionChoreography::anglePatternOptions(true)));
}

TEST_CASE("A fan needs two groups of selected events", "[session][operationForms][fanForms]") {
  // Both selections come down to a single group: the first is one event, the second three events
  // alike in position, time and pan. Counting events alone would let the second one through.
  const char16_t* refused[] = {
      u"[{[position P] [actionTime 1000]}]",
      u"[{[position P] [actionTime 1000] [pan 10.0]} {[position P] [actionTime 1000] [pan 10.0]} "
      u"{[position P] [actionTime 1000] [pan 10.0]}]",
  };
  for (const char16_t* rows : refused) {
    // A new show for each selection keeps the events of one case from joining those of the next
    // and forming a second group.
    FormShow f;
    f.addSelected(rows);
    CHECK(isError(f.script()->choreography().makeIntoFanFormFields(false, false)));
    CHECK(isError(f.script()->choreography().makeIntoFanFormFields(false, true)));
  }
  FormShow f;
  // An empty selection has no groups and is refused in the same way as a selection with one.
  CHECK(isError(f.script()->choreography().makeIntoFanFormFields(false, false)));
}

// The numbers of a case fit together as cycles x samples per cycle + leftover = events: 13 = 3 x 4
// + 1 and 20 = 2 x 8 + 4. The interval is the total angle of 45 divided by half the samples of a
// cycle, since a triangle rises in one half and falls in the other: 45 / 2 = 22.5 with four
// samples, 45 / 4 = 11.25 with eight.
TEST_CASE("A wave form proposes cycles and shows the samples", "[session][operationForms][fanForms]") {
  struct Case {
    int n;
    const char *cycles, *perCycle, *leftover, *interval;
  } cases[] = {
      {10, "2", "4", "2", "22.5"},
      {13, "3", "4", "1", "22.5"},
      {20, "2", "8", "4", "11.25"},
      {16, "2", "8", "0", "11.25"},
  };
  for (const Case& c : cases) {
    INFO(c.n << " events");
    FormShow f;
    f.addTimedEvents(c.n);
    U_val fields = f.script()->choreography().makeIntoFanFormFields(false, true);
    REQUIRE(fields.isArray());
    // The last four fields share the key dummyAttribute, so a key cannot tell them apart. That is
    // why the checks below look them up by their class.
    CHECK(keysOf(fields) ==
          "numCycles totalAngle anglePattern sortBy shiftBy grouping dummyAttribute dummyAttribute dummyAttribute "
          "dummyAttribute");
    CHECK(textOf(fieldOf(fields, "numCycles")->valAtIndex(2)) == c.cycles);
    CHECK(textOf(fieldOf(fields, "totalAngle")->valAtIndex(2)) == "45");
    CHECK(option(fieldOf(fields, "anglePattern"), S::kw_selectorValue) == U_val(sym("triangle")));
    CHECK(textOf(fieldOfClass(fields, "totalSamples")->valAtIndex(2)) == std::to_string(c.n));
    CHECK(textOf(fieldOfClass(fields, "samplesPerCycle")->valAtIndex(2)) == c.perCycle);
    CHECK(textOf(fieldOfClass(fields, "leftoverSamples")->valAtIndex(2)) == c.leftover);
    CHECK(textOf(fieldOfClass(fields, "waveAngleInterval")->valAtIndex(2)) == c.interval);
    CHECK(option(fieldOfClass(fields, "waveAngleInterval"), S::kw_width) == U_val(12.0));
    CHECK(option(fieldOfClass(fields, "leftoverSamples"), S::kw_sameLine).isDefined());
    CHECK(option(fieldOfClass(fields, "totalSamples"), S::kw_readOnly).isDefined());
  }
  FormShow few;
  few.addTimedEvents(7);
  // Seven events are refused for a wave but still make a fan, so the wave form has a minimum of
  // its own. The cases above accept ten; the counts between are not covered here.
  CHECK(isError(few.script()->choreography().makeIntoFanFormFields(false, true)));
  CHECK(few.script()->choreography().makeIntoFanFormFields(false, false).isArray());
}

TEST_CASE("The flights-into-fans form needs a selected event", "[session][operationForms][fanForms]") {
  FormShow f;
  CHECK(isError(f.script()->choreography().makeFlightsIntoFansFormFields()));
  // One event is enough here, unlike in the fan form, which needs two groups.
  f.addTimedEvents(1);
  U_val fields = f.script()->choreography().makeFlightsIntoFansFormFields();
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "angleInterval anglePattern sideways");
  CHECK(textOf(fieldOf(fields, "angleInterval")->valAtIndex(2)) == "5");
  // The same key has a class in the fan form but none here, so code that finds fields by class
  // will not find this one.
  CHECK(option(fieldOf(fields, "angleInterval"), S::kw_class).isUndefined());
  CHECK(textOf(fieldOf(fields, "sideways")->valAtIndex(1)) == "||Forward-Backward");
  CHECK(option(fieldOf(fields, "sideways"), S::kw_class) == U_val(sym("sideways")));
}

TEST_CASE("The firing-order codes and choices", "[session][operationForms]") {
  const struct {
    const char* order;
    int code;
  } codes[] = {{"firstToLast", 1}, {"lastToFirst", 2}, {"centerToOutside", 3}, {"outsideToCenter", 4}, {"random", 0}};
  // Random shares the code 0 with a null order, so 0 cannot tell the two apart. The choices
  // checked below offer the four orders with codes 1 to 4 and leave random out.
  for (const auto& c : codes) CHECK(Vey_sessionChoreography::firingOrderCode(sym(c.order)) == c.code);
  CHECK(Vey_sessionChoreography::firingOrderCode(nullptr) == 0);
  CHECK(stringified(Vey_sessionChoreography::firingOrderOptions()) ==
        "[[firstToLast #[\"||First to last\"]] [lastToFirst #[\"||Last to first\"]] [centerToOutside #[\"||Center "
        "to outside\"]] [outsideToCenter #[\"||Outside to center\"]]]");
}

TEST_CASE("The firing system form offers the catalogue's controllers", "[session][operationForms][showForms]") {
  FormShow f;
  // The expected choices come from the same catalogue the form uses, so a longer catalogue does
  // not break these comparisons. The proposed names apex and apex_m32 are fixed text, however, and
  // do depend on its contents.
  U_val controllers = f.catalogue.controllerChoices();
  U_val fields = f.form("firingSystemAndModuleType");
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "controllerType moduleType");
  U_array* controller = fieldOf(fields, "controllerType");
  U_array* module = fieldOf(fields, "moduleType");
  CHECK(textOf(controller->valAtIndex(2)) == "apex");
  CHECK(option(controller, S::kw_selectorValue) == U_val(sym("apex")));
  CHECK(U_val::equalDeep(option(controller, S::kw_selectorValues), controllers));
  CHECK(option(controller, S::kw_extraSpaceAfter).isDefined());
  CHECK(option(controller, S::kw_width) == U_val(30.0));
  CHECK(textOf(module->valAtIndex(2)) == "apex_m32");
  CHECK(U_val::equalDeep(option(module, S::kw_selectorValues), f.catalogue.moduleTypeChoices(sym("apex"))));
  CHECK(option(module, S::kw_class) == U_val(sym("moduleType")));

  // A default module type of another controller.
  f.setting("defaultModuleType", u"cobra_6m_100ths");
  // The setting names a module type and no controller; the form works out cobra from it and then
  // offers the module types of cobra. The controller and module pointers above belong to the first
  // form, so the fields are looked up again from here on.
  fields = f.form("firingSystemAndModuleType");
  CHECK(textOf(fieldOf(fields, "controllerType")->valAtIndex(2)) == "cobra");
  CHECK(textOf(fieldOf(fields, "moduleType")->valAtIndex(2)) == "cobra_6m_100ths");
  CHECK(option(fieldOf(fields, "moduleType"), S::kw_selectorValue) == U_val(sym("cobra_6m_100ths")));
  CHECK(U_val::equalDeep(option(fieldOf(fields, "moduleType"), S::kw_selectorValues),
                         f.catalogue.moduleTypeChoices(sym("cobra"))));

  // A default module type of a controller no exporter writes for, which
  // the list does not offer: the form starts on the first controller.
  FormShow pyromate;
  pyromate.setting("defaultModuleType", u"pyromate_m16");
  fields = pyromate.form("firingSystemAndModuleType");
  CHECK(textOf(fieldOf(fields, "controllerType")->valAtIndex(2)) == "apex");
  // Both fields fall back together, so that the module type shown still belongs to the controller
  // shown.
  CHECK(textOf(fieldOf(fields, "moduleType")->valAtIndex(2)) == "apex_m32");
}

TEST_CASE("The show information form", "[session][operationForms][showForms]") {
  const char* keys[] = {"showName",
                        "showDate",
                        "showLocation",
                        "showOptionalFieldName1",
                        "showOptionalFieldValue1",
                        "showOptionalFieldName2",
                        "showOptionalFieldValue2"};
  FormShow f;
  U_val fields = f.form("showInformation");
  REQUIRE(fields.isArray());
  // The seven keys above are followed by two more fields, the first of which is the controllerType
  // checked at index 7 below.
  REQUIRE(fields.getArrayZ()->length() == 9);
  for (uint32_t i = 0; i < 7; ++i) {
    INFO(keys[i]);
    U_array* field = fields.getArrayZ()->arrayAtIndexZ(i);
    CHECK(nameOf(field->symbolAtIndexZ(0)) == keys[i]);
    // A value that has not been set is still an array, not undefined, and reads as empty text.
    CHECK(field->valAtIndex(2).isArray());
    CHECK(textOf(field->valAtIndex(2)) == "");
    CHECK(option(field, S::kw_class) == U_val(sym(keys[i])));
  }
  CHECK(option(fieldOf(fields, "showName"), S::kw_width) == U_val(40.0));
  CHECK(option(fieldOf(fields, "showOptionalFieldName2"), S::kw_width) == U_val(10.0));
  CHECK(option(fieldOf(fields, "showOptionalFieldValue2"), S::kw_extraSpaceAfter).isDefined());
  CHECK(option(fieldOf(fields, "showOptionalFieldValue1"), S::kw_sameLine).isDefined());
  CHECK_FALSE(option(fieldOf(fields, "showDate"), S::kw_sameLine).isDefined());
  CHECK(textOf(fieldOf(fields, "showOptionalFieldValue1")->valAtIndex(1)) == "||Value");
  CHECK(textOf(fields.getArrayZ()->arrayAtIndexZ(7)->valAtIndex(0)) == "controllerType");

  // The inner quotes make the value a string. The date is set to a bare number, which is not text,
  // so its field stays empty instead of showing 42.
  f.setting("showName", u"\"Finale\"");
  f.setting("showDate", u"42");
  fields = f.form("showInformation");
  CHECK(textOf(fieldOf(fields, "showName")->valAtIndex(2)) == "Finale");
  CHECK(textOf(fieldOf(fields, "showDate")->valAtIndex(2)) == "");
}

TEST_CASE("The custom module form", "[session][operationForms][showForms]") {
  FormShow f;
  U_val fields = f.form("customModule");
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "customModuleControllerType customModuleRailAddressTemplate customModuleTimeUnit");
  U_array* controller = fieldOf(fields, "customModuleControllerType");
  CHECK(textOf(controller->valAtIndex(2)) == "apex");
  // Here the class differs from the key: the field is stored under the custom module's own name
  // but has the class controllerType. The time unit field below likewise has the shorter class
  // timeUnit.
  CHECK(option(controller, S::kw_class) == U_val(sym("controllerType")));
  CHECK(textOf(fieldOf(fields, "customModuleRailAddressTemplate")->valAtIndex(2)) == "#999-#32");
  CHECK(option(fieldOf(fields, "customModuleTimeUnit"), S::kw_class) == U_val(sym("timeUnit")));
  CHECK(U_val::equalDeep(option(fieldOf(fields, "customModuleTimeUnit"), S::kw_selectorValues),
                         f.catalogue.timeUnitChoices(sym("apex"))));

  f.setting("customModuleControllerType", u"cobra");
  f.setting("customModuleRailAddressTemplate", u"\"Z-#10\"");
  f.setting("customModuleTimeUnit", u"timeUnit10ths");
  // The form is built again to pick up the three settings. The time units offered must now be
  // those of cobra, not those of the first controller as above.
  fields = f.form("customModule");
  CHECK(textOf(fieldOf(fields, "customModuleControllerType")->valAtIndex(2)) == "cobra");
  CHECK(textOf(fieldOf(fields, "customModuleRailAddressTemplate")->valAtIndex(2)) == "Z-#10");
  CHECK(textOf(fieldOf(fields, "customModuleTimeUnit")->valAtIndex(2)) == "timeUnit10ths");
  U_val units = option(fieldOf(fields, "customModuleTimeUnit"), S::kw_selectorValues);
  CHECK(U_val::equalDeep(units, f.catalogue.timeUnitChoices(sym("cobra"))));

  // A controller the catalogue does not offer falls back to the first.
  FormShow unknown;
  unknown.setting("customModuleControllerType", u"noSuchSystem");
  CHECK(textOf(fieldOf(unknown.form("customModule"), "customModuleControllerType")->valAtIndex(2)) == "apex");
}

TEST_CASE("The fill-down start address form", "[session][operationForms][showForms]") {
  FormShow f;
  U_val fields = f.form("fillDownStartAddress");
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "fillDownStartRailAddress fillDownStartPinAddress addressingFillDownBackfillingAllowed");
  CHECK(textOf(fieldOf(fields, "fillDownStartRailAddress")->valAtIndex(2)) == "0");
  CHECK(option(fieldOf(fields, "fillDownStartPinAddress"), S::kw_extraSpaceAfter).isDefined());
  U_array* backfill = fieldOf(fields, "addressingFillDownBackfillingAllowed");
  // The checkbox value is a boolean, so it is compared as a value and not through textOf like the
  // address above it.
  CHECK(backfill->valAtIndex(2) == U_val(false));
  CHECK(option(backfill, S::kw_footnoteRow).isDefined());
  CHECK(option(backfill, S::kw_labelFollowsField).isDefined());
  f.setting("addressingFillDownBackfillingAllowed", u"true");
  CHECK(fieldOf(f.form("fillDownStartAddress"), "addressingFillDownBackfillingAllowed")->valAtIndex(2) == U_val(true));
}

TEST_CASE("The blueprint choice forms list the addressing blueprints", "[session][operationForms][showForms]") {
  FormShow f;
  // With no blueprint to offer, the form answers an error and not an empty list of choices.
  CHECK(isError(f.form("csvExportBlueprint")));
  CHECK(isError(f.form("addressingBlueprint")));
  // The report blueprint stands between the two addressing ones, so the choices show that the list
  // is filtered by type and keeps the order of the rows.
  f.add(KindBlueprints,
        u"[{[blueprint A1] [type addressing]} {[blueprint R1] [type report]} {[blueprint A2] [type addressing]}]");
  U_val fields = f.form("csvExportBlueprint");
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "csvExportBlueprint");
  U_array* field = fieldOf(fields, "csvExportBlueprint");
  CHECK(textOf(field->valAtIndex(1)) == "||CSV export blueprint");
  CHECK(textOf(field->valAtIndex(2)) == "A1");
  CHECK(stringified(option(field, S::kw_selectorValues)) == "[[A1 #[\"A1\"]] [A2 #[\"A2\"]]]");
  CHECK(option(field, S::kw_class) == U_val(sym("csvExportBlueprint")));
  f.setting("csvExportBlueprint", u"A2");
  // R1 exists but is a report blueprint, so as the default it is passed over and the addressing
  // form below starts on A1. The form for the CSV export follows its own setting and shows A2.
  f.setting("defaultAddressingBlueprint", u"R1");
  CHECK(textOf(fieldOf(f.form("csvExportBlueprint"), "csvExportBlueprint")->valAtIndex(2)) == "A2");
  U_val addressing = f.form("addressingBlueprint");
  CHECK(textOf(fieldOf(addressing, "addressingBlueprint")->valAtIndex(1)) == "||Addressing Blueprint");
  CHECK(textOf(fieldOf(addressing, "addressingBlueprint")->valAtIndex(2)) == "A1");
}

TEST_CASE("Unknown keywords and sessions without a show answer error", "[session][operationForms]") {
  FormShow f;
  CHECK(isError(f.form("noSuchForm")));
  U_val out;
  // A null array and an empty one both lack a keyword, and both must be refused without being
  // read.
  CHECK(isError(f.script()->forms().operationFormFields(&out, nullptr)));
  U_val empty = U_val::newArray();
  CHECK(isError(f.script()->forms().operationFormFields(&out, empty.getArrayZ())));
  // The error is handed back twice, as the result and in out, so a caller that looks at the value
  // alone still sees it.
  CHECK(isError(out));
}

TEST_CASE("The duplicating forms and their defaults", "[session][operationForms]") {
  FormShow f;
  // This form needs selected events, unlike the duplicating forms below, which open in the same
  // show with nothing selected. It is accepted further down once two events have been added.
  CHECK(isError(f.form("makeFlightsIntoChains")));
  const struct {
    const char* keyword;
    const char* keys;
    std::vector<const char*> values;
  } cases[] = {
      {"duplicateIntoPairs", "angleInterval", {"5"}},
      {"duplicateIntoFlights", "devicesPerFlightOrChain angleInterval", {"5", "5"}},
      {"duplicateWithOffsets", "timeInterval pan tilt spin", {"0.1", "0", "0", "0"}},
      {"duplicateIntoChains", "devicesPerFlightOrChain timeInterval", {"5", "0.1"}},
  };
  for (const auto& c : cases) {
    INFO(c.keyword);
    U_val fields = f.form(c.keyword);
    REQUIRE(fields.isArray());
    CHECK(keysOf(fields) == c.keys);
    // The loop runs over the expected values; it is the comparison of the keys just above that
    // catches a surplus or missing field.
    for (uint32_t i = 0; i < c.values.size(); ++i) {
      U_array* field = fields.getArrayZ()->arrayAtIndexZ(i);
      CHECK(textOf(field->valAtIndex(2)) == c.values[i]);
      CHECK(option(field, S::kw_width) == U_val(6.0));
    }
  }
  CHECK(textOf(fieldOf(f.form("duplicateIntoChains"), "devicesPerFlightOrChain")->valAtIndex(1)) ==
        "||Devices per chain");
  // The user's own defaults.
  f.app.operationDefaults = {12.5, -10, 7, 0.5, 0.25, 7};
  U_val offsets = f.form("duplicateWithOffsets");
  CHECK(textOf(fieldOf(offsets, "timeInterval")->valAtIndex(2)) == "0.25");
  CHECK(textOf(fieldOf(offsets, "pan")->valAtIndex(2)) == "-10");
  CHECK(textOf(fieldOf(offsets, "tilt")->valAtIndex(2)) == "7");
  CHECK(textOf(fieldOf(offsets, "spin")->valAtIndex(2)) == "0.5");
  U_val flights = f.form("duplicateIntoFlights");
  CHECK(textOf(fieldOf(flights, "devicesPerFlightOrChain")->valAtIndex(2)) == "7");
  CHECK(textOf(fieldOf(flights, "angleInterval")->valAtIndex(2)) == "12.5");
  f.addTimedEvents(2);
  U_val chains = f.form("makeFlightsIntoChains");
  REQUIRE(chains.isArray());
  CHECK(keysOf(chains) == "timeInterval");
  // The user's time interval of 0.25 does not reach this form, which still proposes 0.1;
  // duplicateWithOffsets above does take it.
  CHECK(textOf(fieldOf(chains, "timeInterval")->valAtIndex(2)) == "0.1");
}

TEST_CASE("The letters forms and the selections they refuse", "[session][operationForms][letters]") {
  SECTION("vertical letters need five events at five positions") {
    const struct {
      const char16_t* positions;
      bool refused;
    } cases[] = {{u"ABCD", true}, {u"ABCDB", true}, {u"ABCDE", false}};
    // ABCD has too few events. ABCDB has five events but four different positions, which shows
    // that positions are counted and not just events. ABCDE has five of both.
    for (const auto& c : cases) {
      FormShow f;
      std::u16string rows = u"[";
      for (const char16_t* p = c.positions; *p; ++p) rows += u"{[position " + std::u16string(1, *p) + u"]} ";
      f.addSelected(rows + u"]");
      // The argument asks for vertical letters. With false the rule of five does not apply, so the
      // same selections are all accepted.
      CHECK(f.script()->forms().selectionUnsuitableForLetters(true) == c.refused);
      CHECK_FALSE(f.script()->forms().selectionUnsuitableForLetters(false));
      U_val fields = f.form("makeIntoVerticalLetters");
      CHECK(isError(fields) == c.refused);
      // A refused selection gives an error in place of the fields, so there is nothing to look up
      // in it.
      if (c.refused) continue;
      CHECK(keysOf(fields) == "letters timeInterval timeInterval2 timeInterval3 sortBy shiftBy allCaps dummyAttribute");
      CHECK(option(fieldOf(fields, "allCaps"), S::kw_extraSpaceAfter).isDefined());
      CHECK(textOf(fieldOf(fields, "timeInterval2")->valAtIndex(2)) == "0.1");
      CHECK(textOf(fieldOf(fields, "timeInterval3")->valAtIndex(2)) == "0.0");
      CHECK(option(fieldOf(fields, "timeInterval3"), S::kw_sameLine).isDefined());
      // fieldOfClass answers null for a class that is not there. The vertical form has no counts
      // of required and selected events, unlike the other letters form below.
      CHECK_FALSE(fieldOfClass(fields, "required"));
      CHECK_FALSE(fieldOfClass(fields, "selected"));
    }
  }
  SECTION("letters refuse shells and cakes") {
    FormShow f;
    f.add(KindParts,
          u"[{[partNumber S1] [partType shell]} {[partNumber C1] [partType cake]} "
          u"{[partNumber M1] [partType mine]}]");
    const struct {
      const char16_t* rows;
      // One shell beside a mine is enough to refuse the selection. An event without a part and one
      // whose part X9 is not in the table do not count against it.
      bool refused;
    } cases[] = {
        {u"[{[position A] [partNumber M1]} {[position B] [partNumber S1]}]", true},
        {u"[{[position A] [partNumber C1]}]", true},
        {u"[{[position A] [partNumber M1]} {[position B]} {[position C] [partNumber X9]}]", false},
    };
    for (const auto& c : cases) {
      f.add(Vey_tables::KindScript, c.rows);
      // Only the rows just added are selected.
      K_rowStoreApi* s = f.store(Vey_tables::KindScript);
      // The cases share one show, so the rows of earlier cases stay in the store. Unless the
      // selection is emptied first, the shell selected in the first case could still count in the
      // third.
      s->unselectAllRows();
      U_val added = U::read(c.rows);
      const uint32_t n = added.getArrayZ()->length(), all = s->rows()->length();
      // New rows go to the end of the store, so the last n are those of this case: after the first
      // case's 2 rows and the second's 1, the third selects indexes 3 to 5.
      for (uint32_t i = all - n; i < all; ++i) s->selectRow(s->rows()->mapAtIndexZ(i));
      CHECK(f.script()->forms().selectionUnsuitableForLetters(false) == c.refused);
      CHECK(isError(f.form("makeIntoLetters")) == c.refused);
    }
  }
  SECTION("the letters form shows the selected events") {
    FormShow f;
    CHECK(isError(f.form("makeIntoLetters")));
    f.addTimedEvents(3);
    U_val fields = f.form("makeIntoLetters");
    REQUIRE(fields.isArray());
    CHECK(keysOf(fields) ==
          "letters timeInterval breadthAngle heightAngle sortBy shiftBy allCaps flipHorizontal flipVertical "
          "dummyAttribute dummyAttribute dummyAttribute");
    CHECK(textOf(fieldOf(fields, "timeInterval")->valAtIndex(2)) == "1.0");
    CHECK(textOf(fieldOf(fields, "breadthAngle")->valAtIndex(2)) == "20.0");
    CHECK(textOf(fieldOf(fields, "heightAngle")->valAtIndex(2)) == "30.0");
    CHECK(fieldOf(fields, "allCaps")->valAtIndex(2) == U_val(true));
    CHECK(option(fieldOf(fields, "flipVertical"), S::kw_extraSpaceAfter).isDefined());
    // The sorting field has no choice selected beforehand, whereas the pattern of the sequence
    // form starts on firstToLast.
    CHECK(option(fieldOf(fields, "sortBy"), S::kw_selectorValue).isUndefined());
    CHECK(option(fieldOf(fields, "letters"), S::kw_class) == U_val(sym("letters")));
    CHECK(textOf(fieldOfClass(fields, "required")->valAtIndex(2)) == "0");
    CHECK(textOf(fieldOfClass(fields, "selected")->valAtIndex(2)) == "3");
    CHECK(option(fieldOfClass(fields, "selected"), S::kw_sameLine).isDefined());
    CHECK(textOf(fieldOfClass(fields, "recognized")->valAtIndex(1)) == "||Letters will appear as");
  }
}

TEST_CASE("The spreading forms show the span and the interval", "[session][operationForms][timing]") {
  FormShow f;
  CHECK(isError(f.form("evenly")));
  // The action times are thousandths of a second: from 1000 to 3000 is a duration of 2.0 seconds,
  // and five events leave four gaps of 0.5.
  f.addSelected(
      u"[{[position A] [actionTime 1000]} {[position B] [actionTime 1500]} {[position C] [actionTime 2000]} "
      u"{[position D] [actionTime 2500]} {[position E] [actionTime 3000]}]");
  const struct {
    // A null characteristic marks a form that must not have that field, and it also changes the
    // list of keys expected below.
    const char *keyword, *intervalLabel, *characteristic;
  } cases[] = {{"evenly", "||Time interval", nullptr},
               {"accelerating", "||Average time interval", "||Acceleration rate"},
               {"withEaseInOut", "||Average time interval", "||Ease in/out rate"}};
  for (const auto& c : cases) {
    INFO(c.keyword);
    U_val fields = f.form(c.keyword);
    REQUIRE(fields.isArray());
    CHECK(keysOf(fields) ==
          (c.characteristic ? "duration timeInterval characteristic grouping" : "duration timeInterval grouping"));
    // Seconds as the system writes them.
    CHECK(textOf(fieldOf(fields, "duration")->valAtIndex(2)) == "2.0");
    CHECK(textOf(fieldOf(fields, "timeInterval")->valAtIndex(1)) == c.intervalLabel);
    CHECK(textOf(fieldOf(fields, "timeInterval")->valAtIndex(2)) == "0.5");
    CHECK(option(fieldOf(fields, "timeInterval"), S::kw_sameLine).isDefined());
    if (c.characteristic) {
      CHECK(textOf(fieldOf(fields, "characteristic")->valAtIndex(1)) == c.characteristic);
      CHECK(textOf(fieldOf(fields, "characteristic")->valAtIndex(2)) == "10");
    }
  }
  // One time only: no interval.
  FormShow once;
  // Both events share one time, so the span is zero and there is no gap to divide it by. The form
  // must still open and show 0.0.
  once.addSelected(u"[{[position A] [actionTime 1000]} {[position B] [actionTime 1000]}]");
  CHECK(textOf(fieldOf(once.form("evenly"), "timeInterval")->valAtIndex(2)) == "0.0");
}

TEST_CASE("The sequence forms propose a duration", "[session][operationForms][timing]") {
  FormShow f;
  CHECK(isError(f.form("makeIntoSequence")));
  f.addTimedEvents(1);
  // A single event has no gap to spread, so it is refused just like an empty selection.
  CHECK(isError(f.form("makeIntoSequence")));
  FormShow four;
  four.addTimedEvents(4);
  U_val fields = four.form("makeIntoSequence");
  REQUIRE(fields.isArray());
  CHECK(keysOf(fields) == "duration timeInterval sortBy shiftBy pattern grouping");
  // The duration follows from the interval: four events leave three gaps of 0.1, which makes 0.3.
  CHECK(textOf(fieldOf(fields, "duration")->valAtIndex(2)) == "0.3");
  CHECK(textOf(fieldOf(fields, "timeInterval")->valAtIndex(2)) == "0.1");
  CHECK(option(fieldOf(fields, "timeInterval"), S::kw_sameLine).isDefined());
  CHECK(option(fieldOf(fields, "pattern"), S::kw_selectorValue) == U_val(sym("firstToLast")));
  CHECK(U_val::equalDeep(option(fieldOf(fields, "pattern"), S::kw_selectorValues),
                         Vey_sessionChoreography::firingOrderOptions()));
  U_val flights = four.form("makeFlightsIntoSequences");
  REQUIRE(flights.isArray());
  CHECK(keysOf(flights) == "timeInterval pattern");
  // With no duration before it, the interval is the first field of this form and must start its
  // own line.
  CHECK_FALSE(option(fieldOf(flights, "timeInterval"), S::kw_sameLine).isDefined());
}
