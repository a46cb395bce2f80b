// Property panels on a show of real sessions: the fields of each panel in
// order, the totals of what positions and models fire, the firing-system and
// module-type selectors, read-only names of a multiple selection, hidden
// columns, and the error answer without a represented selection.
#include <catch.hpp>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "session/property_test_support.h"

namespace {

// The printed value with its text arrays written as plain texts.
std::string printed(const U_val& v) {
  // The pattern matches #[ followed by one quoted text and ], and $1 keeps just the quoted part,
  // so #["||Rails"] becomes "||Rails". The \\. branch steps over escaped characters, so an escaped
  // quote inside the text does not end the match. An array holding more than one text does not
  // match and stays as printed. Being static, the regex is compiled once.
  static const std::regex textArray("#\\[(\"(?:[^\"\\\\]|\\\\.)*\")\\]");
  // Goes through stringified(), so symbols, numbers and options keep their normal printed form and
  // the expected strings below can be written as whole fields.
  return std::regex_replace(stringified(v), textArray, "$1");
}

// The attribute of every field, in order ("dummyAttribute" for read-only
// lines and subtitles).
std::vector<std::string> keysOf(const U_val& panel) {
  std::vector<std::string> keys;
  // A panel that is not an array, such as the error answer, gives an empty list here instead of a
  // null access.
  U_array* fields = panel.isArray() ? panel.getArrayZ() : nullptr;
  for (uint32_t i = 0; fields && i < fields->length(); ++i)
    keys.push_back(nameOf(fields->arrayAtIndexZ(i)->symbolAtIndexZ(0)));
  return keys;
}

// The first field with the label (printed), or "".
std::string fieldLabelled(const U_val& panel, const char* label) {
  U_array* fields = panel.isArray() ? panel.getArrayZ() : nullptr;
  // The read-only totals all share the key dummyAttribute, so the label at index 1 is what tells
  // them apart. The scan stops at the first match.
  for (uint32_t i = 0; fields && i < fields->length(); ++i) {
    // The label may not be a text, in which case the pointer is null and the field is skipped. The
    // comparison uses the raw label with its || prefix, as in "||Rails".
    const char16_t* l = fields->arrayAtIndexZ(i)->valAtIndex(1).getWcsPermissive();
    if (l && u8(l) == label) return printed(fields->valAtIndex(i));
  }
  return "";
}

// The first field of the attribute, or null.
U_array* fieldOf(const U_val& panel, const char* key) {
  // The result points at a field inside the panel and is not released by the callers, so the panel
  // has to outlive its use. A temporary panel is fine within a single CHECK expression.
  U_array* fields = panel.isArray() ? panel.getArrayZ() : nullptr;
  for (uint32_t i = 0; fields && i < fields->length(); ++i)
    if (nameOf(fields->arrayAtIndexZ(i)->symbolAtIndexZ(0)) == key) return fields->arrayAtIndexZ(i);
  return nullptr;
}

// A field is laid out as attribute, label, value, then options, so options start at index 3. The
// bound keeps a match in the first three places from being taken for an option. A null field
// answers false.
bool hasOption(U_array* field, U_symbol* option) { return field && field->indexOf(U_val(option)) >= 3; }

// The value after an option of the field, printed.
std::string optionValue(U_array* field, U_symbol* option) {
  // An option with a value is followed directly by it: in [size "..." "" :width 8.0], :width is at
  // 3 and its value at 4. A missing field or option gives "".
  int at = field ? field->indexOf(U_val(option)) : -1;
  return at >= 3 ? stringified(field->valAtIndex(uint32_t(at + 1))) : "";
}

// The values of a selector's choices, in order.
std::string choiceValues(U_array* field) {
  // The array after :selectorValues holds one array per choice, whose first entry is the value.
  // Joining with single spaces gives strings like m18 m32 #<""> #<"undefined">, so one comparison
  // covers both content and order.
  int at = field ? field->indexOf(U_val(S::kw_selectorValues.get())) : -1;
  if (at < 0) return "";
  std::string out;
  U_array* choices = field->arrayAtIndexZ(uint32_t(at + 1));
  for (uint32_t i = 0; choices && i < choices->length(); ++i)
    out += (out.empty() ? "" : " ") + stringified(choices->arrayAtIndexZ(i)->valAtIndex(0));
  return out;
}

// Must run before a panel is built, since the selector checks rely on these lists. Both orders are
// deliberately visible in the expected choices: cobra before fireone, m18 before m32.
void catalogue(PropertyShow& f) {
  RecordingAddresser& a = f.app.addresser_;
  a.controllerOrder = {"cobra", "fireone"};
  a.moduleOrder = {"m18", "m32", "fo64"};
  // Links each module type to one controller. From this m32 leads to cobra, whose modules are m18
  // and m32, while fo64 belongs to fireone and is left out of that list.
  a.moduleControllers = {{"m18", S::cobra.get()}, {"m32", S::cobra.get()}, {"fo64", U::internSymbol(u"fireone")}};
}

// P1 carries a delay and a device count, while P2 has neither, so the totals can be checked both
// with and without part data.
const char16_t* kParts = u"[{[partNumber P1] [internalDelay 500] [numDevices 2]} {[partNumber P2]}]";

}  // namespace

TEST_CASE("Property panels, case by case", "[session][properties][panels]") {
  // One row of the table below. The texts are read into table rows, selected holds indexes into
  // positions, and check receives the finished panel together with the show it came from.
  struct Case {
    const char* name;
    const char16_t* positions;
    const char16_t* events;
    std::vector<uint32_t> selected;
    // Null adds no setting at all, which differs from naming a controller that is not in the
    // catalogue. Both cases appear below.
    const char16_t* customController;
    std::function<void(PropertyShow&, const U_val& panel)> check;
  };
  const Case cases[] = {
      {"rails sort as numbers, a pin counts once per rail",
       u"[{[position P]} {[position Q]}]",
       u"[{[actionTime 1000] [position P] [railAddress \"2\"] [pinAddress \"1\"]}"
       u" {[actionTime 2000] [position P] [railAddress \"10\"] [pinAddress \"1\"]}"
       u" {[actionTime 3000] [position P] [railAddress \"1\"] [pinAddress \"1\"]}"
       u" {[actionTime 4000] [position Q] [railAddress \"7\"] [pinAddress \"1\"]}]",
       {0},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // Sorted as texts the rails would come out as 1, 10, 2. Rail 7 is missing because it
         // belongs to Q and only P is selected. The word gesamt comes from the translation of
         // ||total set in the loop, while the label stays untranslated.
         CHECK(fieldLabelled(panel, "||Rails") ==
               "[dummyAttribute \"||Rails\" \"(3 gesamt) 1, 2, 10\" :readOnly :width 60.0 :indent]");
         CHECK(fieldLabelled(panel, "||Events") ==
               "[dummyAttribute \"||Events\" \"3\" :readOnly :width 7.0 :sameLine]");
         // All three events use pin address 1, but on rails 2, 10 and 1, so they are three
         // different pins.
         CHECK(fieldLabelled(panel, "||Pins") == "[dummyAttribute \"||Pins\" \"3\" :readOnly :width 7.0 :sameLine]");
         // The events fire at 1000, 2000 and 3000, three separate times and so three cues.
         CHECK(fieldLabelled(panel, "||Cues") == "[dummyAttribute \"||Cues\" \"3\" :readOnly :width 7.0 :indent]");
       }},
      {"a fourth event on a rail and pin already counted adds an event, no pin",
       u"[{[position P]}]",
       u"[{[actionTime 1000] [position P] [railAddress \"2\"] [pinAddress \"1\"]}"
       u" {[actionTime 2000] [position P] [railAddress \"10\"] [pinAddress \"1\"]}"
       u" {[actionTime 3000] [position P] [railAddress \"1\"] [pinAddress \"1\"]}"
       u" {[actionTime 5000] [position P] [railAddress \"1\"] [pinAddress \"1\"]}]",
       {0},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // The search text includes the quotes, so a 4 inside a longer number or a width cannot
         // satisfy it.
         CHECK(fieldLabelled(panel, "||Events").find("\"4\"") != std::string::npos);
         // The event at 5000 repeats rail 1, pin 1 from the event at 3000, so the pins stay at 3
         // while the events rise to 4.
         CHECK(fieldLabelled(panel, "||Pins").find("\"3\"") != std::string::npos);
       }},
      {"events fired at one ignition time are one cue; devices come from the parts",
       u"[{[position P]}]",
       u"[{[actionTime 1500] [position P] [partNumber P1]} {[actionTime 1000] [position P] [partNumber P2]}"
       u" {[actionTime 1000] [position P]}]",
       {0},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // P1 has an internal delay of 500, so its event at 1500 ignites at 1500 - 500 = 1000, the
         // same time as the other two events.
         CHECK(fieldLabelled(panel, "||Cues").find("\"1\"") != std::string::npos);
         // P1 gives 2 devices. The P2 event and the event without a part add 1 between them, which
         // makes 3.
         CHECK(fieldLabelled(panel, "||Devices").find("\"3\"") != std::string::npos);
         // None of these events has a rail address, and the line then shows None rather than an
         // empty list.
         CHECK(fieldLabelled(panel, "||Rails").find("\"None\"") != std::string::npos);
       }},
      {"positions of different module types select undefined in both selectors",
       u"[{[position P] [moduleType m18]} {[position Q] [moduleType fo64]}]",
       u"[]",
       {0, 1},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // m18 belongs to cobra and fo64 to fireone, so the two rows agree neither on a module
         // type nor on a controller.
         CHECK(optionValue(fieldOf(panel, "moduleType"), S::kw_selectorValue.get()) == "#<\"undefined\">");
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_selectorValue.get()) == "#<\"undefined\">");
         CHECK(printed(fieldOf(panel, "moduleType")->valAtIndex(2)) == "#<\"undefined\">");
         // With no single controller there is no module list to offer, which leaves the two fixed
         // choices, empty and undefined.
         CHECK(choiceValues(fieldOf(panel, "moduleType")) == "#<\"\"> #<\"undefined\">");
       }},
      {"a catalogue module type selects its controller and offers that controller's modules",
       u"[{[position P] [moduleType m32]}]",
       u"[]",
       {0},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // The position row stores just the module type. The controller is derived from it through
         // the catalogue.
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_selectorValue.get()) == "cobra");
         CHECK(choiceValues(fieldOf(panel, "controllerType")) == "cobra fireone #<\"\"> #<\"undefined\">");
         CHECK(optionValue(fieldOf(panel, "moduleType"), S::kw_selectorValue.get()) == "m32");
         // fo64 is absent because it belongs to fireone. The fixed choices follow the catalogue
         // entries.
         CHECK(choiceValues(fieldOf(panel, "moduleType")) == "m18 m32 #<\"\"> #<\"undefined\">");
         CHECK(optionValue(fieldOf(panel, "moduleType"), S::kw_class.get()) == "moduleType");
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_width.get()) == "20");
       }},
      {"a custom module without a custom controller offers only the fixed module choices",
       u"[{[position P] [moduleType custom_module]}]",
       u"[]",
       {0},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // The selected value is kept even though it is not among the offered choices, so the
         // row's module type still shows.
         CHECK(optionValue(fieldOf(panel, "moduleType"), S::kw_selectorValue.get()) == "custom_module");
         CHECK(choiceValues(fieldOf(panel, "moduleType")) == "#<\"\"> #<\"undefined\">");
         // custom_module has no controller in the catalogue and this case adds no setting, so
         // nothing can supply one.
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_selectorValue.get()) == "#<\"undefined\">");
         CHECK(choiceValues(fieldOf(panel, "controllerType")) == "cobra fireone #<\"\"> #<\"undefined\">");
       }},
      {"a custom module with a catalogue controller selects it",
       u"[{[position P] [moduleType custom_module]}]",
       u"[]",
       {0},
       u"cobra",
       [](PropertyShow&, const U_val& panel) {
         // Here the controller comes from the per-show setting customModuleControllerType, and
         // cobra's modules are offered as if a catalogue module had chosen it.
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_selectorValue.get()) == "cobra");
         CHECK(choiceValues(fieldOf(panel, "moduleType")) == "m18 m32 #<\"\"> #<\"undefined\">");
         CHECK(optionValue(fieldOf(panel, "moduleType"), S::kw_selectorValue.get()) == "custom_module");
       }},
      {"a custom controller the catalogue lacks counts as none",
       u"[{[position P] [moduleType custom_module]}]",
       u"[]",
       {0},
       u"nosuch",
       [](PropertyShow&, const U_val& panel) {
         // nosuch is not in the controller list, so the result equals that of the case without a
         // setting.
         CHECK(optionValue(fieldOf(panel, "controllerType"), S::kw_selectorValue.get()) == "#<\"undefined\">");
         CHECK(choiceValues(fieldOf(panel, "moduleType")) == "#<\"\"> #<\"undefined\">");
       }},
      {"several selected: the name is read-only",
       u"[{[position P]} {[position Q]}]",
       u"[]",
       {0, 1},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         // The name differs per position, and with two rows selected the field turns read-only.
         // The next case selects one row and checks the opposite.
         CHECK(hasOption(fieldOf(panel, "position"), S::kw_readOnly.get()));
         CHECK(fieldLabelled(panel, "||Count") == "[dummyAttribute \"||Count\" \"2\" :readOnly :width 7.0 :indent]");
       }},
      {"one selected: the name is editable, and the layout rows count as racks",
       u"[{[position P]} {[position Q]}]",
       u"[]",
       {1},
       nullptr,
       [](PropertyShow&, const U_val& panel) {
         CHECK_FALSE(hasOption(fieldOf(panel, "position"), S::kw_readOnly.get()));
         // Row 1 is Q, which has layout rows for racks 1 and 2. Rack 3 belongs to P and is not
         // counted.
         CHECK(fieldLabelled(panel, "||Racks").find("\"2\"") != std::string::npos);
       }},
  };
  // Each case builds its own PropertyShow, so rows, settings and selection do not carry over. INFO
  // adds the case name to a failure report.
  for (const Case& c : cases) {
    INFO(c.name);
    PropertyShow f;
    catalogue(f);
    // Set here so that the rails line proves it translates its total word. The models test leaves
    // it out and expects "total".
    f.app.translations[u"||total"] = u"gesamt";
    f.add(f.parts(), kParts);
    f.add(f.positions(), c.positions);
    f.add(f.script(), c.events);
    f.add(f.layout(), u"[{[position Q] [rack 1]} {[position Q] [rack 2]} {[position P] [rack 3]}]");
    if (c.customController)
      f.add(f.session(S::perShowSettings.get()),
            (u"[{[settingName customModuleControllerType] [settingValue " + std::u16string(c.customController) + u"]}]")
                .c_str());
    // Clears whatever selection adding the rows may have left, so the panel represents exactly the
    // rows in c.selected.
    f.store(f.positions())->unselectAllRows();
    for (uint32_t i : c.selected) f.store(f.positions())->selectRow(f.row(f.positions(), i));
    // The argument -1 asks for the panel of the selected rows, while a row's sid asks for that one
    // row.
    c.check(f, f.positions()->properties().positionsSelectedPanel(-1));
  }
}

TEST_CASE("The positions panel lists its fields in order", "[session][properties][panels]") {
  PropertyShow f;
  catalogue(f);
  // Two blueprints of different types: the selector is expected to offer byRail, of type
  // addressing, and not r1, of type report.
  f.add(f.blueprints(), u"[{[type addressing] [blueprint byRail]} {[type report] [blueprint r1]}]");
  f.add(f.positions(), u"[{[position P] [moduleType m18] [addressingBlueprint byRail]}]");
  f.select(f.positions(), {0});
  U_val panel = f.positions()->properties().positionsSelectedPanel(-1);
  // Order matters as much as content here. The seven entries after customPositionField are the
  // read-only totals. The extra parentheses keep the commas of the braced list inside one macro
  // argument, and Catch sees a single bool.
  CHECK((keysOf(panel) == std::vector<std::string>{"dummyAttribute",
                                                   "dummyAttribute",
                                                   "position",
                                                   "dummyAttribute",
                                                   "size",
                                                   "modelRef",
                                                   "x",
                                                   "y",
                                                   "z",
                                                   "h",
                                                   "p",
                                                   "r",
                                                   "controllerType",
                                                   "moduleType",
                                                   "universe",
                                                   "section",
                                                   "startModule",
                                                   "dmxChannelBase",
                                                   "addressingBlueprint",
                                                   "positionNotes",
                                                   "customPositionField",
                                                   "dummyAttribute",
                                                   "dummyAttribute",
                                                   "dummyAttribute",
                                                   "dummyAttribute",
                                                   "dummyAttribute",
                                                   "dummyAttribute",
                                                   "dummyAttribute"}));
  CHECK(printed(fieldOf(panel, "modelRef")) == "[modelRef \"||Model Attached To\" \"\" :sameLine :width 14.0]");
  CHECK(printed(fieldOf(panel, "universe")) == "[universe \"||Universe\" \"\" :width 8.0 :indent]");
  // x and h each start an indented group, x y z and h p r.
  CHECK(hasOption(fieldOf(panel, "x"), S::kw_indent.get()));
  CHECK(hasOption(fieldOf(panel, "h"), S::kw_indent.get()));
  U_array* blueprint = fieldOf(panel, "addressingBlueprint");
  CHECK(choiceValues(blueprint) == "byRail #<\"\"> #<\"undefined\">");
  CHECK(optionValue(blueprint, S::kw_selectorValue.get()) == "byRail");
  // Without a represented selection there is no panel.
  f.store(f.positions())->unselectAllRows();
  // With nothing selected the answer is the symbol error, not an empty array, so callers have to
  // tell the two apart.
  CHECK(stringified(f.positions()->properties().positionsSelectedPanel(-1)) == "error");
  // The row still exists, but it is no longer selected, so giving its sid does not produce a panel
  // either.
  CHECK(stringified(f.positions()->properties().positionsSelectedPanel(f.sid(f.positions(), 0))) == "error");
}

TEST_CASE("The events panel lists its fields and drops hidden delays", "[session][properties][panels]") {
  PropertyShow f;
  // Two rows share pan 10 and the third has none, which makes pan a mixed value. Part number is
  // missing in all three, so it is a uniform empty value.
  f.add(f.script(), u"[{[actionTime 1000] [pan 10]} {[actionTime 1000] [pan 10]} {[actionTime 2000]}]");
  f.select(f.script(), {0, 1, 2});
  U_val panel = f.script()->properties().eventsSelectedPanel(-1);
  const std::vector<std::string> all{"dummyAttribute", "actionTime",  "partNumber", "position", "pan",   "tilt",
                                     "spin",           "railAddress", "pinAddress", "rack",     "tube",  "duration",
                                     "externalDelay",  "track",       "lockout",    "chainRef", "group", "scriptNotes"};
  CHECK(keysOf(panel) == all);
  CHECK(printed(fieldOf(panel, "dummyAttribute")) ==
        "[dummyAttribute \"||Events Selected\" \"3\" :readOnly :width 10.0]");
  CHECK(printed(fieldOf(panel, "partNumber")) == "[partNumber \"||Effect Part Number\" \"\" :sameLine]");
  CHECK(printed(fieldOf(panel, "spin")) == "[spin \"||Spin\" \"\" :width 10.0 :sameLine :extraSpaceAfter]");
  // Rows that disagree show undefined, whereas partNumber above shows an empty text because no row
  // has one.
  CHECK(printed(fieldOf(panel, "pan")) == "[pan \"||Pan\" \"undefined\" :width 10.0 :sameLine]");
  REQUIRE(f.script()->table()->hideColumnWithKey(S::externalDelay.get()) == Ok);
  std::vector<std::string> without = all;
  // Index 12 is externalDelay. If a field is added before it in the list, this index must move
  // too. The remaining fields must keep their order.
  without.erase(without.begin() + 12);
  CHECK(keysOf(f.script()->properties().eventsSelectedPanel(-1)) == without);
  // One row by its sid shows that row.
  CHECK(printed(fieldOf(f.script()->properties().eventsSelectedPanel(f.sid(f.script(), 0)), "pan")) ==
        "[pan \"||Pan\" \"10\" :width 10.0 :sameLine]");
}

TEST_CASE("The models and songs panels", "[session][properties][panels]") {
  PropertyShow f;
  f.add(f.models(), u"[{[modelRef 1] [modelName barge] [coordinates [0 0 0]]} {[modelRef 2] [modelName pier]}]");
  // P and Q stand on model 1 and R on no model, so R's event and rack below serve to show what a
  // model must leave out.
  f.add(f.positions(), u"[{[position P] [modelRef 1]} {[position Q] [modelRef 1]} {[position R]}]");
  f.add(f.script(),
        u"[{[actionTime 1000] [position P] [railAddress \"1\"] [pinAddress \"1\"]}"
        u" {[actionTime 2000] [position Q] [railAddress \"1\"] [pinAddress \"2\"]}"
        u" {[actionTime 3000] [position R] [railAddress \"9\"] [pinAddress \"1\"]}]");
  f.add(f.layout(), u"[{[position P] [rack 1]} {[position R] [rack 2]}]");
  f.select(f.models(), {0});
  U_val one = f.models()->properties().modelsSelectedPanel(-1);
  CHECK(
      (keysOf(one) == std::vector<std::string>{"dummyAttribute", "modelRef", "modelName", "x", "y", "z", "h", "p", "r",
                                               "dummyAttribute", "dummyAttribute", "dummyAttribute", "dummyAttribute",
                                               "dummyAttribute", "dummyAttribute", "dummyAttribute"}));
  CHECK_FALSE(hasOption(fieldOf(one, "modelRef"), S::kw_readOnly.get()));
  CHECK(hasOption(fieldOf(one, "r"), S::kw_extraSpaceAfter.get()));
  // The totals run from the model through its positions P and Q to their events and layout rows.
  CHECK(fieldLabelled(one, "||Positions").find("\"2\"") != std::string::npos);
  // P has rack 1 and Q has none. Rack 2 belongs to R and is not counted.
  CHECK(fieldLabelled(one, "||Racks").find("\"1\"") != std::string::npos);
  // P and Q both fire on rail 1, which is listed once. Rail 9 is R's. Unlike in the positions
  // panel, this line has no :indent.
  CHECK(fieldLabelled(one, "||Rails") == "[dummyAttribute \"||Rails\" \"(1 total) 1\" :readOnly :width 60.0]");
  // Rail 1 pin 1 and rail 1 pin 2 are two pins, though they lie on one rail.
  CHECK(fieldLabelled(one, "||Pins").find("\"2\"") != std::string::npos);
  f.select(f.models(), {0, 1});
  // As with position names, the reference is editable for one selected model and read-only for
  // two.
  CHECK(hasOption(fieldOf(f.models()->properties().modelsSelectedPanel(-1), "modelRef"), S::kw_readOnly.get()));

  f.add(f.songs(), u"[{[songRef 1] [songName intro] [volume 7]}]");
  f.select(f.songs(), {0});
  U_val songs = f.songs()->properties().songsSelectedPanel(-1);
  CHECK((keysOf(songs) == std::vector<std::string>{"dummyAttribute", "songName", "duration", "songRef", "volume",
                                                   "startTime", "cropStart", "cropEnd", "fadeInDuration",
                                                   "fadeOutDuration", "outputChannel", "songNotes"}));
  // Read-only even with one song selected, unlike the names of positions.
  CHECK(printed(fieldOf(songs, "songName")) == "[songName \"||Song Name\" \"intro\" :readOnly :width 60.0]");
  CHECK(printed(fieldOf(songs, "songRef")) ==
        "[songRef \"||Song Reference\" \"1\" :readOnly :width 10.0 :sameLine :extraSpaceAfter]");
  // A panel of another table's session answers error.
  CHECK(stringified(f.songs()->properties().eventsSelectedPanel(-1)) == "error");
}

TEST_CASE("Without a rail column the panels have no totals", "[session][properties][panels]") {
  PropertyShow f;
  // The script table's template without its railAddress column.
  U_map* t = newTableTemplateForKind(Vey_tables::KindScript);
  // Where the template holds one of these forms as text, it is read into a value and stored back
  // under the same key. Entries that are not text stay untouched.
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm})
    if (const char16_t* text = t->wcsAtKey(key->get())) t->setAtKey(key->get(), U::read(text));
  U_array* columns = t->arrayAtKey(S::tableColumns.get());
  REQUIRE(columns);
  // Builds a filtered copy instead of removing entries from the array being walked. The other
  // columns keep their order.
  U_val kept = U_val::newArray();
  for (uint32_t i = 0; i < columns->length(); ++i)
    if (columns->mapAtIndexZ(i)->symbolAtKey(S::propertyKey.get()) != S::railAddress.get())
      kept.push(columns->valAtIndex(i));
  t->setAtKey(S::tableColumns.get(), kept);
  // The changed template goes in while the script table still has no rows, and the events are
  // added afterwards.
  f.script()->table()->setTableTemplate(t);
  // Gives up this test's reference, so t must not be used after this point.
  U_map::release(t);
  uint32_t column = 0;
  // Confirms the starting condition: 1 is the expected answer for a key whose column was taken
  // out. REQUIRE stops the test here if that does not hold.
  REQUIRE(f.script()->table()->columnIndexOfKey(S::railAddress.get(), &column) == 1);

  f.add(f.models(), u"[{[modelRef 1] [modelName barge]}]");
  f.add(f.positions(), u"[{[position P] [modelRef 1]}]");
  // The event belongs to P, so there is content to count and the missing totals come from the
  // missing column, not from an empty show.
  f.add(f.script(), u"[{[actionTime 1000] [position P]}]");
  // Each panel looks at its own table's selection, so positions and models both need one.
  f.select(f.positions(), {0});
  f.select(f.models(), {0});
  // Covers both ways of asking, by selection and by the sid of the selected row.
  for (int32_t sid : {-1, f.sid(f.positions(), 0)}) {
    U_val panel = f.positions()->properties().positionsSelectedPanel(sid);
    // The panel itself must still be built. Without this check an error answer would lead to a
    // null array in the next line.
    REQUIRE(panel.isArray());
    CHECK(nameOf(panel.getArrayZ()->arrayAtIndexZ(panel.getArrayZ()->length() - 1)->symbolAtIndexZ(0)) ==
          "customPositionField");
    Vey_sessionProperties::ContentCounts counts;
    // The count reports the failure through its return value 1, while the panel just ends before
    // its totals.
    CHECK(f.positions()->properties().positionContentCounts(f.sid(f.positions(), 0), &counts) == 1);
  }
  U_val models = f.models()->properties().modelsSelectedPanel(-1);
  REQUIRE(models.isArray());
  // r is the last field ahead of the totals in the full models panel, so ending there means none
  // of them was added.
  CHECK(nameOf(models.getArrayZ()->arrayAtIndexZ(models.getArrayZ()->length() - 1)->symbolAtIndexZ(0)) == "r");
}
