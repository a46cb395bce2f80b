// The firing-system catalogue: its contents and order, lookups, choice
// lists, pin grids and capacities, assigned addresses, and the answers that
// read a show's settings and blueprints without a show (with a show in
// tests/app/show/test_vey_show_adapters.cpp).
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/addressing/vey_firing_catalogue.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Null stands for "no argument", so the case tables below can leave out a type, controller or
// section with nullptr. Interning gives equal names the same pointer, which is why the checks can
// compare symbols with ==.
U_symbol* sym(const char16_t* name) { return name ? U::internSymbol(name) : nullptr; }
// A null symbol reads as "<null>", so a failed lookup cannot be mistaken for an empty name in a
// comparison or a failure message.
std::string symText(U_symbol* s) { return s ? u8(U_val(s).getWcsPermissive()) : "<null>"; }
std::string text(const U_val& v) { return v.isDefined() ? u8(v.getWcsPermissive()) : "<undefined>"; }

// The keys of a choice list, in order.
std::vector<std::string> choiceKeys(const U_val& choices) {
  // A choice is itself a list with its key at index 0 and its label at index 1. The keys are
  // gathered without sorting, so comparing the result also checks the order.
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < choices.length(); ++i) keys.push_back(symText(choices.at(int(i)).at(0).getSymbolZ()));
  return keys;
}

}  // namespace

// The counts are exact, so adding a table entry means changing them here and in the tests that
// count the same entries. One new module type, for example, moves 123 here, 123 in the full choice
// list and 122 in the hex map.
TEST_CASE("the catalogue holds its controllers and module types in table order", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  CHECK(catalogue.controllers()->count_ == 24);
  CHECK(catalogue.moduleTypes()->count_ == 123);

  // The lists offer every controller but Pyromate, which no exporter writes
  // for; its record and module types stay.
  std::vector<std::string> controllers = choiceKeys(catalogue.controllerChoices());
  REQUIRE(controllers.size() == 23);
  CHECK(std::find(controllers.begin(), controllers.end(), "pyromate") == controllers.end());
  // The record must stay reachable by key although the list leaves it out, because the loop below
  // looks up the controller of the module types in this same map.
  CHECK(catalogue.controllers()->mapAtKey(sym(u"pyromate")));
  CHECK(choiceKeys(catalogue.moduleTypeChoices(sym(u"pyromate"))).size() == 4);
  CHECK(controllers.front() == "apex");
  // Key and label may differ: the entry at index 6 is stored as "parente" but shown as
  // "Firemaster". Lookups take the key.
  CHECK(controllers[6] == "parente");
  CHECK(controllers.back() == "starfire");
  CHECK(text(catalogue.controllerChoices().at(6).at(1)) == "Firemaster");

  // Every module type but custom_module names a controller of the catalogue,
  // a template and a grid.
  for (U_mapIterator it = catalogue.moduleTypes()->begin(); !it.atEnd(); it.next()) {
    U_map* info = nullptr;
    // REQUIRE ends the test on failure, which matters because info is read through on the
    // following lines.
    REQUIRE(it.getMapValue(&info) == Ok);
    U_symbol* key = it.getKey().getSymbolZ();
    INFO(symText(key));
    CHECK(info->wcsAtKey(S::capitalName.get()));
    // This entry holds its capitalName, checked just above, and nothing else. It therefore has no
    // controller, template or direction to check, and its callers must supply the controller and
    // may supply a template.
    if (key == S::custom_module.get()) {
      CHECK(info->count_ == 1);
      continue;
    }
    CHECK(catalogue.controllers()->mapAtKey(info->symbolAtKey(S::controllerType.get())));
    CHECK(info->wcsAtKey(S::rat.get()));
    // This asks for the presence of the field, whatever its value.
    CHECK(info->containsKey(S::railNumberingDirection.get()));
  }

  // The quirks kept as stored.
  U_map* starfireSemi = catalogue.moduleTypeInfoFromName(u"starfire_fm_semi_auto");
  REQUIRE(starfireSemi);
  // containsKey shows that the field is absent, which a check for false would not tell apart from
  // a stored false. The FireOne type on the next line does store it, so the flag cannot be derived
  // from the "semi_auto" in a key.
  CHECK_FALSE(starfireSemi->containsKey(S::isSemiAuto.get()));
  CHECK(catalogue.moduleTypeInfoFromName(u"fireone_fm_semi_auto")->boolAtKey(S::isSemiAuto.get()));
  // A last field without "#" counts from 0, so "32" spans the 33 numbers 0 to 32 and "31" spans
  // 32. The two templates look alike but differ in capacity.
  CHECK(u8(catalogue.railAddressTemplateOfModuleType(sym(u"firepioneer_32ch_csv"))) == "#99-32");
  CHECK(u8(catalogue.railAddressTemplateOfModuleType(sym(u"pyroseeking_32c"))) == "#99-31");
  CHECK(catalogue.moduleTypeInfoFromName(u"Apex_m32") == nullptr);  // keys are case-sensitive
  // A leading part of a key such as apex_m32 is no match either; the whole key must be given.
  CHECK(catalogue.moduleTypeInfoFromName(u"apex_m3") == nullptr);
}

TEST_CASE("the Galaxis module types are made from their bases", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  std::vector<std::string> keys = choiceKeys(catalogue.moduleTypeChoices(sym(u"galaxis")));
  // 28 Galaxis types and the closing custom_module. The positions checked fit seven bases, first
  // plain and then with steppers, for V2.6 and then again for V2.4: flame is base 6, so it stands
  // at 6, and its last form at 14 + 7 + 6 = 27.
  REQUIRE(keys.size() == 29);
  CHECK(keys[0] == "galaxis_100ch_v2p6");
  CHECK(keys[6] == "galaxis_flame_v2p6");
  CHECK(keys[11] == "galaxis_10x10ch_steppers_v2p6");
  CHECK(keys[14] == "galaxis_100ch");
  CHECK(keys[27] == "galaxis_flame_steppers");
  CHECK(keys[28] == "custom_module");
  CHECK(text(catalogue.moduleTypeChoices(sym(u"galaxis")).at(28).at(1)) == "Custom Module");

  U_map* flame = catalogue.moduleTypeInfoFromName(u"galaxis_flame_v2p6");
  REQUIRE(flame);
  CHECK(u8(flame->wcsAtKey(S::capitalName.get())) == "G-Flame Unit V2.6");
  // A key without "_v2p6" means version 2.4, and the label and the gs2Version number must both say
  // so. The template's J is the tenth letter, so ten slats of ten pins make the 100 outputs of the
  // 10x10 matrix.
  U_map* matrix = catalogue.moduleTypeInfoFromName(u"galaxis_10x10ch_steppers");
  REQUIRE(matrix);
  CHECK(u8(matrix->wcsAtKey(S::capitalName.get())) == "Split Matrix 10x10 Output w/Steppers V2.4");
  CHECK(u8(matrix->wcsAtKey(S::rat.get())) == "#99-J-#10");
  CHECK(matrix->valAtKey(U::internSymbol(u"gs2Version")) == U_val(2.4));
  CHECK(matrix->valAtKey(U::internSymbol(u"galaxisDeviceNameInt")) == U_val(8));

  // The Galaxis block stands between the FireTek and Piroshow types.
  std::vector<std::string> all = choiceKeys(catalogue.moduleTypeChoices(nullptr));
  REQUIRE(all.size() == 123);
  auto at = std::find(all.begin(), all.end(), "firetek_dmx_device");
  // Offsets 1 to 28 hold the Galaxis types and offset 29 the first Piroshow type, so the list must
  // reach past 29 before at[29] is read.
  REQUIRE(at + 30 < all.end());
  CHECK(at[1] == "galaxis_100ch_v2p6");
  CHECK(at[29] == "piroshow_30ch");
  CHECK(all.back() == "custom_module");
}

TEST_CASE("controllers, time units and files of module types", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  CHECK(catalogue.controllerTypeOfModuleType(sym(u"apex_m144"), nullptr) == sym(u"apex"));
  CHECK(catalogue.controllerTypeOfModuleType(sym(u"firemaster_24ch"), nullptr) == sym(u"parente"));
  // The second argument is the default controller, and it counts for custom_module alone. An
  // unknown or null type gives null even when a default is passed, as the next two checks show.
  CHECK(catalogue.controllerTypeOfModuleType(S::custom_module.get(), sym(u"cobra")) == sym(u"cobra"));
  CHECK(catalogue.controllerTypeOfModuleType(sym(u"no_such_type"), sym(u"cobra")) == nullptr);
  CHECK(catalogue.controllerTypeOfModuleType(nullptr, sym(u"cobra")) == nullptr);

  CHECK(catalogue.defaultTimeUnitOfController(sym(u"cobra")) == U_val(sym(u"timeUnit10ths")));
  CHECK(catalogue.defaultTimeUnitOfController(sym(u"fireone")) == U_val(sym(u"timeUnit100ths")));
  CHECK(catalogue.defaultTimeUnitOfController(sym(u"pyrodigital")) == U_val(sym(u"timeUnit2997Fps")));
  // A known controller without a unit of its own answers just like an unknown or null one:
  // undefined, not an error.
  CHECK(catalogue.defaultTimeUnitOfController(sym(u"apex")).isUndefined());
  CHECK(catalogue.defaultTimeUnitOfController(sym(u"nobody")).isUndefined());
  CHECK(catalogue.defaultTimeUnitOfController(nullptr).isUndefined());

  CHECK(u8(catalogue.railAddressTemplateOfController(sym(u"firetek"))) == "#99-#4-#12");
  CHECK(u8(catalogue.railAddressTemplateOfController(sym(u"galaxis"))) == "#99-#100");
  // An unknown controller gives a null template. There is no general fallback here, unlike
  // railAddressTemplate with its allowDefault argument.
  CHECK(catalogue.railAddressTemplateOfController(sym(u"nobody")) == nullptr);

  struct TimeUnits {
    const char16_t* controller;
    std::vector<std::string> units;
    std::vector<std::string> labels;
  };
  // The first choice is not the default unit. Cobra lists 100ths first but defaults to 10ths, and
  // Pyrodigital's default of 29.97 fps comes last. Controllers without a list of their own, and a
  // null controller, get the single system default entry.
  const TimeUnits cases[] = {
      {u"cobra", {"timeUnit100ths", "timeUnit10ths"}, {"||100ths", "||10ths"}},
      {u"pirotex", {"timeUnit100ths"}, {"||100ths"}},
      {u"pyrodigital",
       {"timeUnit30Fps", "timeUnit24Fps", "timeUnit25Fps", "timeUnit2997Fps"},
       {"||30 fps", "||24 fps", "||25 fps", "||29.97 fps"}},
      {u"rjequipamentos", {"timeUnitFiringSystemDefault"}, {"||Firing system default"}},
      {u"apex", {"timeUnitFiringSystemDefault"}, {"||Firing system default"}},
      {nullptr, {"timeUnitFiringSystemDefault"}, {"||Firing system default"}},
  };
  for (const TimeUnits& c : cases) {
    INFO(symText(sym(c.controller)));
    U_val choices = catalogue.timeUnitChoices(sym(c.controller));
    CHECK(choiceKeys(choices) == c.units);
    std::vector<std::string> labels;
    // Labels are compared as stored, with their leading "||".
    for (uint32_t i = 0; i < choices.length(); ++i) labels.push_back(text(choices.at(int(i)).at(1)));
    CHECK(labels == c.labels);
  }

  U_val name, fully, semi;
  REQUIRE(catalogue.controllerFileInfo(sym(u"fireone"), &name, &fully, &semi) == Ok);
  CHECK(text(name) == "FireOne");
  CHECK(text(fully) == "fir");
  CHECK(text(semi) == "sem");
  REQUIRE(catalogue.controllerFileInfo(sym(u"apex"), &name, &fully, &semi) == Ok);
  CHECK(text(fully) == "sho");
  // The variables are reused from the FireOne call, which left "sem" in semi. The call must
  // therefore set the output back to undefined when a controller has no such extension.
  CHECK(semi.isUndefined());
  CHECK(catalogue.controllerFileInfo(sym(u"nobody"), &name, &fully, &semi) == 1);

  // The 7 is a marker value. In contrast to controllerFileInfo, this call leaves its output alone
  // when the type has no extension and still returns Ok, so a caller can put its fallback in
  // beforehand. An unknown type returns 1.
  U_val extension = U_val(7);
  CHECK(catalogue.filenameExtensionOfModuleType(sym(u"ptx_16ch_30ms"), &extension) == Ok);
  CHECK(extension == U_val(7));  // no extension of its own: untouched
  CHECK(catalogue.filenameExtensionOfModuleType(sym(u"ptx2_dmx_60ms"), &extension) == Ok);
  CHECK(text(extension) == "ptx2");
  CHECK(catalogue.filenameExtensionOfModuleType(sym(u"nothing"), &extension) == 1);

  // The codes do not follow the order of the choice list: 1 is 30 fps, 2 is 29.97, 3 is 25 and 4
  // is 24. A code outside these gives null.
  CHECK(catalogue.pyrodigitalModuleTypeFromFrameRateCode(1) == sym(u"pyrodigital_fm_30fps"));
  CHECK(catalogue.pyrodigitalModuleTypeFromFrameRateCode(2) == sym(u"pyrodigital_fm_2997fps"));
  CHECK(catalogue.pyrodigitalModuleTypeFromFrameRateCode(3) == sym(u"pyrodigital_fm_25fps"));
  CHECK(catalogue.pyrodigitalModuleTypeFromFrameRateCode(4) == sym(u"pyrodigital_fm_24fps"));
  CHECK(catalogue.pyrodigitalModuleTypeFromFrameRateCode(5) == nullptr);

  // The caller owns the new map and must release it, as done at the end of this test.
  U_map* hex = catalogue.newHexTemplateModuleTypeMap();
  CHECK(hex->count_ == 122);  // all but custom_module
  CHECK(hex->boolAtKey(sym(u"pyrodigital_fm_30fps15ch")));
  CHECK_FALSE(hex->boolAtKey(sym(u"apex_m32")));
  U_map::release(hex);
}

TEST_CASE("templates of module types and their defaults", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  struct Case {
    const char16_t* custom;
    const char16_t* defaultType;
    const char16_t* moduleType;
    bool allowDefault;
    const char* expected;
  };
  // The cases fix the order of choice. A catalogue type uses its own template and ignores the
  // custom one, as cobra_6m_100ths does in the last row. custom_module takes the custom template,
  // then "Z-#50" if defaults are allowed. An unknown type takes the template of the default type,
  // then "#9999-#32", again only if allowed. What remains is null.
  const Case cases[] = {
      {nullptr, nullptr, u"custom_module", true, "Z-#50"},
      {nullptr, nullptr, u"custom_module", false, "<null>"},
      {u"#9-#8", nullptr, u"custom_module", false, "#9-#8"},
      {nullptr, u"apex_m144", u"not_in_catalogue", true, "#99-L-#12"},
      {nullptr, nullptr, u"not_in_catalogue", true, "#9999-#32"},
      {nullptr, u"apex_m144", u"not_in_catalogue", false, "<null>"},
      {nullptr, u"apex_m144", nullptr, true, "#99-L-#12"},
      {nullptr, nullptr, nullptr, false, "<null>"},
      {u"#9-#8", u"apex_m144", u"cobra_6m_100ths", false, "99-#6"},
  };
  for (const Case& c : cases) {
    INFO(symText(sym(c.moduleType)) << " default " << symText(sym(c.defaultType)) << " allow " << c.allowDefault);
    CHECK(u8(catalogue.railAddressTemplate(c.custom, sym(c.defaultType), sym(c.moduleType), c.allowDefault)) ==
          c.expected);
  }

  struct Hex {
    const char16_t* moduleType;
    const char16_t* custom;
    bool module, slat, pin;
  };
  // A "$" marks a field as hexadecimal. In "$F-$3-1" the module and slat fields carry it and the
  // pin field does not, so the answer is true, true, false.
  const Hex hexCases[] = {
      {u"pyrodigital_fm_30fps15ch", nullptr, true, false, true},
      {u"apex_m32", nullptr, false, false, false},
      {u"custom_module", u"$F-$3-1", true, true, false},
  };
  for (const Hex& c : hexCases) {
    // The arguments run type, default type, custom template here, but custom template, default
    // type, type in railAddressTemplate. Two of them are symbols of the same type, so a swap of
    // those would compile.
    Vey_functions::Vey_hexParts h = catalogue.railAddressTemplateHexParts(sym(c.moduleType), nullptr, c.custom);
    CHECK(h.module == c.module);
    CHECK(h.slat == c.slat);
    CHECK(h.pin == c.pin);
  }
}

TEST_CASE("pin grids of rails", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  struct Case {
    const char16_t* rat;
    const char16_t* moduleType;
    const char16_t* controller;
    int32_t columns, rows, pins;
    const char16_t* direction;
  };
  // The grid and the pin count are separate answers and need not multiply out: fireone_fm30 has 30
  // pins on a grid of 8 x 4 = 32 places. For a custom type the controller can decide the grid, as
  // with 28 pins under FireOne, which become 32.
  const Case cases[] = {
      {u"99-#18", u"cobra_18m_100ths", nullptr, 6, 3, 18, u"lrtb"},
      {u"#99-#32", u"fireone_fm", nullptr, 8, 4, 32, u"lrtb"},
      {u"#99-#30", u"fireone_fm30", nullptr, 8, 4, 30, u"lrtb"},
      // Four slats do not match the base class: the grid of the pin count.
      {u"#99-D-#8", u"custom_module", u"fireone", 1, 8, 8, u"tblr"},
      // Smaller than the standard module: drawn as one.
      {u"#99-#28", u"custom_module", u"fireone", 8, 4, 32, u"lrtb"},
      {u"#99-#4", u"custom_module", u"fireone", 8, 4, 32, u"lrtb"},
      {u"#99-#34", u"custom_module", u"fireone", 1, 34, 34, u"tblr"},
      {u"#99-#36", u"custom_module", u"fireone", 6, 6, 36, u"lrtb"},
      {u"#99-#42", u"custom_module", u"fireone", 14, 3, 42, u"lrtb"},
      {u"#99-#42", u"custom_module", nullptr, 14, 3, 42, u"lrtb"},
      // Pins come from the template given, the grid from the module type.
      {u"#99-#10", u"apex_m32", nullptr, 8, 4, 10, u"lrtb"},
      {u"#99-#20", u"unknown_type", nullptr, 5, 4, 20, u"lrtb"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.rat) << " " << symText(sym(c.moduleType)) << " " << symText(sym(c.controller)));
    Vey_pinGrid grid;
    int32_t pins = 0;
    REQUIRE(catalogue.railNumPinColumnsAndRailNumPinRowsAndRailNumPinsFromRatAndModuleType(
                &grid, &pins, c.rat, sym(c.moduleType), sym(c.controller)) == Ok);
    CHECK(grid.columns == c.columns);
    CHECK(grid.rows == c.rows);
    CHECK(pins == c.pins);
    CHECK(grid.direction == sym(c.direction));
  }

  struct CountCase {
    uint32_t pins;
    int32_t columns, rows;
    const char16_t* direction;
  };
  // Columns times rows gives the pin count in each row here, and a single column goes with "tblr",
  // several columns with "lrtb". A count that could be divided may still get one column, as 12 and
  // 50 do. Zero pins give one column with no rows.
  const CountCase counts[] = {
      {12, 1, 12, u"tblr"}, {32, 8, 4, u"lrtb"},    {100, 10, 10, u"lrtb"}, {18, 6, 3, u"lrtb"},
      {20, 5, 4, u"lrtb"},  {50, 1, 50, u"tblr"},   {30, 10, 3, u"lrtb"},   {0, 1, 0, u"tblr"},
      {16, 4, 4, u"lrtb"},  {110, 11, 10, u"lrtb"}, {17, 1, 17, u"tblr"},
  };
  for (const CountCase& c : counts) {
    INFO(c.pins << " pins");
    Vey_pinGrid g = pinGridFromPinCount(c.pins);
    CHECK(g.columns == c.columns);
    CHECK(g.rows == c.rows);
    CHECK(g.direction == sym(c.direction));
  }
}

TEST_CASE("capacities of templates", "[addressing][catalogue]") {
  struct Case {
    const char16_t* rat;
    int32_t perModule, perRail, slats;
  };
  // A "#" field counts from 1, so "#32" holds 32; a plain number counts from 0, so "99" holds 100
  // and "$F" holds 16. A letter stands for its place in the alphabet. Pins per module are slats
  // times pins per slat: "#99-M-#12" gives 13 x 12 = 156. Without a slat field the slat count is
  // -1, and a template that cannot be used, such as one with four fields, gives -1 throughout.
  const Case cases[] = {
      {u"#99-#32", 32, 32, -1}, {u"99-#18", 18, 18, -1},     {u"#999-P", 16, 16, -1},        {u"#$FF-$F", 16, 16, -1},
      {u"#$FF-$E", 15, 15, -1}, {u"#99-31", 32, 32, -1},     {u"#99-#50-#32", 1600, 32, 50}, {u"#9999-#32", 32, 32, -1},
      {u"1-2-3-4", -1, -1, -1}, {u"#99-L-#12", 144, 12, 12}, {u"#99-M-#12", 156, 12, 13},    {u"#99-#4-#12", 48, 12, 4},
      {u"#32", 32, 32, -1},     {u"#99-#", -1, -1, -1},      {u"#99-32", 33, 33, -1},
  };
  for (const Case& c : cases) {
    INFO(u8(c.rat));
    CHECK(Vey_firingCatalogue::numPinsPerModuleFromRat(c.rat) == c.perModule);
    CHECK(Vey_firingCatalogue::numPinsPerRailFromRat(c.rat) == c.perRail);
    CHECK(Vey_firingCatalogue::numSlatsPerModuleFromRat(c.rat) == c.slats);
  }
  // Field indexes start at 0 from the left. An index past the last field or below 0 gives -1 and
  // is not an error of its own.
  CHECK(Vey_firingCatalogue::ratFieldCapacity(u"#99-#32", 2) == -1);
  CHECK(Vey_firingCatalogue::ratFieldCapacity(u"99-#18", 0) == 100);
  CHECK(Vey_firingCatalogue::ratFieldCapacity(u"99-#18", -1) == -1);

  int32_t pin = 7;
  // A rail number holds the module times 100 plus the slat, both from 0, so 1203 is module index
  // 12, slat index 3. Going to the next module clears the slat and pin, giving rail 1300 and pin
  // 0, not 1204.
  uint32_t rail = 1203;
  CHECK(Vey_firingCatalogue::advanceRailToNextModule(&pin, &rail, u"#99-#4-#12") == Ok);
  CHECK(rail == 1300);
  CHECK(pin == 0);
  pin = 7;
  // "#32" has no module field, so there is no next module to go to. The call returns 1 and must
  // leave both values as they were.
  CHECK(Vey_firingCatalogue::advanceRailToNextModule(&pin, &rail, u"#32") == 1);
  CHECK(rail == 1300);
  CHECK(pin == 7);
}

TEST_CASE("the modules and pins the addressing may give under a template", "[addressing][catalogue]") {
  // A module field bounds the modules unless it holds one module: RJ
  // Equipamentos' "#1" shapes the text of freely numbered modules.
  struct Limit {
    const char16_t* rat;
    int32_t modules;
  };
  // The limit is the capacity of the module field: 99 for "#99", 100 for "99", 255 for "#$FF" and
  // 12 for "L". A result of -1 means no bound, which covers a one-module field, a template with no
  // module field, and empty or null text.
  const Limit limits[] = {{u"#99-#32", 99}, {u"99-#18", 100}, {u"#999-P", 999}, {u"#$FF-$F", 255}, {u"#99-L-#12", 99},
                          {u"L-32", 12},    {u"#1-#8", -1},   {u"#1-#24", -1},  {u"#32", -1},      {u"", -1}};
  for (const Limit& c : limits) {
    INFO(u8(c.rat));
    CHECK(Vey_firingCatalogue::moduleLimitFromRat(c.rat) == c.modules);
  }

  // Only Fire Pioneer's module names its pins from 1 under a field that
  // counts from 0: its "32" is the highest of its 32 pins.
  Vey_firingCatalogue catalogue;
  std::vector<std::string> fromOne;
  for (U_mapIterator it = catalogue.moduleTypes()->begin(); !it.atEnd(); it.next()) {
    U_symbol* type = it.getKey().getSymbolZ();
    // Each type is asked with its own template, and the whole list of exceptions is compared
    // below. A new type that names its pins from 1 under such a field would fail here by name.
    if (catalogue.lowestPinOfModuleType(type, catalogue.railAddressTemplateOfModuleType(type)) != 0)
      fromOne.push_back(symText(type));
  }
  CHECK(fromOne == std::vector<std::string>{"firepioneer_32ch_csv"});
  // The answer depends on type and template together. The same type under "#99-#32" starts at 0,
  // as does another type under a similar template, and a null or unknown argument also gives 0.
  CHECK(catalogue.lowestPinOfModuleType(sym(u"pyroseeking_32c"), u"#99-31") == 0);
  CHECK(catalogue.lowestPinOfModuleType(sym(u"firepioneer_32ch_csv"), u"#99-#32") == 0);
  CHECK(catalogue.lowestPinOfModuleType(sym(u"no_such_module"), u"#99-32") == 0);
  CHECK(catalogue.lowestPinOfModuleType(nullptr, u"#99-32") == 0);
  CHECK(catalogue.lowestPinOfModuleType(sym(u"firepioneer_32ch_csv"), nullptr) == 0);
  CHECK(Vey_firingCatalogue::moduleLimitFromRat(nullptr) == -1);
}

TEST_CASE("reading addresses under module types, and pin keys", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  uint32_t rail = 1;
  int32_t pin = 1;
  const char16_t* t = nullptr;
  // Text is read into numbers from 0: "13-B" is module index 12 and slat index 1, so rail 1201,
  // and pin "12" becomes 11. The last argument receives the template that was used.
  REQUIRE(catalogue.readRailAndPinAddress(nullptr, nullptr, sym(u"apex_m144"), u"13-B", u"12", &rail, &pin, &t) == Ok);
  CHECK(rail == 1201);
  CHECK(pin == 11);
  CHECK(u8(t) == "#99-L-#12");
  // Pin 13 of a 12-pin slat does not exist.
  CHECK(catalogue.readRailAndPinAddress(nullptr, nullptr, sym(u"apex_m144"), u"13-B", u"13", &rail, &pin, &t) == 1);
  // Without a type, a custom template or a default type there is no template to read by, so the
  // call fails.
  CHECK(catalogue.readRailAndPinAddress(nullptr, nullptr, nullptr, u"1", u"1", &rail, &pin, &t) == 1);
  // A one-field custom template has no rail part: any rail text is rail 0.
  REQUIRE(catalogue.readRailAndPinAddress(u"#16", nullptr, S::custom_module.get(), u"whatever", u"16", &rail, &pin,
                                          nullptr) == Ok);
  CHECK(rail == 0);
  CHECK(pin == 15);
  // With no custom template, custom_module is read under the fallback "Z-#50". "C" is the third
  // letter, so module index 2 and rail 200.
  REQUIRE(catalogue.readRailAndPinAddress(nullptr, nullptr, S::custom_module.get(), u"C", u"50", &rail, &pin, &t) ==
          Ok);
  CHECK(rail == 200);
  CHECK(u8(t) == "Z-#50");

  U_symbol* key = nullptr;
  // The key joins the numbers that were read, not the texts: "04" is rail 300 and "05" is pin 4,
  // giving "300##4". That is why differently padded texts of one pin meet in one key.
  REQUIRE(catalogue.pinKeyOfAddress(&key, nullptr, nullptr, sym(u"apex_m32"), u"04", u"05") == Ok);
  CHECK(key == sym(u"300##4"));
  // Two texts of one pin share the key; another pin has its own.
  U_symbol* same = nullptr;
  REQUIRE(catalogue.pinKeyOfAddress(&same, nullptr, nullptr, sym(u"apex_m32"), u"4 ", u"5") == Ok);
  CHECK(same == key);
  // This type's pin field counts from 0, so the text "32" stays 32 in the key, where a "#" field
  // would give 31.
  REQUIRE(catalogue.pinKeyOfAddress(&same, nullptr, nullptr, sym(u"firepioneer_32ch_csv"), u"04", u"32") == Ok);
  CHECK(same == sym(u"300##32"));
  // A non-null marker makes any write visible. Pin 33 is beyond "#99-#32", so the call returns 1
  // and the output must keep its old value.
  U_symbol* untouched = S::error.get();
  CHECK(catalogue.pinKeyOfAddress(&untouched, nullptr, nullptr, sym(u"apex_m32"), u"04", u"33") == 1);
  CHECK(untouched == S::error.get());
}

TEST_CASE("assigned addresses and rails after modules", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  struct Case {
    const char16_t* section;
    const char16_t* moduleType;
    const char16_t* defaultController;
    const char16_t* templateText;
    uint32_t rail;
    int32_t pin;
    const char* railText;
    const char* pinText;
  };
  // For Pyrodigital and Cobra a section of "#" and a digit puts that digit before the module text,
  // so "#2" with "03" gives "203". Rail 300 is module index 3, written "04" under "#99" but "03"
  // under "99". Section "A", no section, or an Apex module adds nothing. custom_module follows the
  // default controller, but an unknown type does not.
  const Case cases[] = {
      {u"#1", u"pyrodigital_fm_30fps", nullptr, u"#$FF-$F", 300, 4, "104", "4"},
      {u"A", u"pyrodigital_fm_30fps", nullptr, u"#$FF-$F", 300, 4, "04", "4"},
      {nullptr, u"pyrodigital_fm_30fps", nullptr, u"#$FF-$F", 300, 4, "04", "4"},
      {u"#2", u"cobra_18m_10ths", nullptr, u"99-#18", 300, 0, "203", "01"},
      {u"#12", u"cobra_18m_10ths", nullptr, u"99-#18", 300, 0, "103", "01"},  // one digit counts
      {u"#2", u"apex_m32", nullptr, u"#99-#32", 300, 0, "04", "01"},
      {u"#2", u"custom_module", u"cobra", u"99-#18", 300, 0, "203", "01"},
      {u"#2", u"unknown_type", u"cobra", u"99-#18", 300, 0, "03", "01"},
  };
  for (const Case& c : cases) {
    INFO(symText(sym(c.moduleType)) << " in " << symText(sym(c.section)));
    // The strings start with text in them so that a call which appended, or left one unset, would
    // fail the comparison.
    std::u16string railText = u"x", pinText = u"y";
    catalogue.formatAssignedAddress(sym(c.section), sym(c.moduleType), sym(c.defaultController), c.templateText, c.rail,
                                    c.pin, &railText, &pinText);
    CHECK(u8(railText) == c.railText);
    CHECK(u8(pinText) == c.pinText);
  }

  // An unknown module type still gets an answer: one module after "3" is "04", written with two
  // digits.
  CHECK(text(catalogue.railAddressAfterModules(nullptr, u"3", 1, u"unknown")) == "04");
}

TEST_CASE("blueprints without a show", "[addressing][catalogue]") {
  Vey_firingCatalogue catalogue;
  // Null settings count as having no blueprints, giving false and an undefined list, so callers
  // need no null test before these two questions.
  CHECK_FALSE(blueprintExists(nullptr, sym(u"day")));
  CHECK(catalogue.addressingBlueprintChoices(nullptr).isUndefined());
}

TEST_CASE("every catalogue shares the one reading of the texts", "[addressing][catalogue]") {
  Vey_firingCatalogue first;
  U_map* controllers = first.controllers();
  // The count is taken while the first catalogue is alive and used as a baseline, so the checks do
  // not depend on how many other holders there are.
  const int32_t references = controllers->refCount_;
  {
    // The inner block ends the second catalogue's life before the last check. While it lives it
    // adds one reference to the shared map, and its destructor must give that one back. The
    // controllers() call adds none, or the count would not return to the baseline.
    Vey_firingCatalogue second;
    CHECK(second.controllers() == controllers);
    CHECK(second.moduleTypes() == first.moduleTypes());
    CHECK(controllers->refCount_ == references + 1);
  }
  CHECK(controllers->refCount_ == references);
}
