// Property fields and editable values on a show of real sessions: the texts
// the rows share, the component fields of coordinates and angles, the
// labels, the edits read back by their columns as one undo step with the
// unique key guarded, references renamed, and the application's order of
// calls after a refused rename.
#include <catch.hpp>

#include <string>
#include <vector>

#include "session/property_test_support.h"
#include "u/base/u_log.h"

namespace {

// A and B differ in their names alone. C has another x and another pitch and no module type, while
// y, z, heading and roll are the same in all three. Which rows a test selects thus decides whether
// a value is shared.
const char16_t* kThreePositions =
    u"[{[position A] [coordinates [1 2 3]] [angle [10 20 0]] [moduleType m1]}"
    u" {[position B] [coordinates [1 2 3]] [angle [10 20 0]] [moduleType m1]}"
    u" {[position C] [coordinates [2 2 3]] [angle [10 25 0]]}]";

// The word symbol in front keeps an error symbol apart from a text with the same letters. A value
// that is neither symbol nor text reads as a question mark.
std::string textOf(const U_val& v) {
  if (v.isSymbol()) return "symbol " + nameOf(v.getSymbolZ());
  const char16_t* t = v.getWcsPermissive();
  return t ? u8(t) : "?";
}

// Builds a request in the order the session reads it: the row's sid, the property key, then the
// options. A sid of -1 asks about the selection.
U_val request(int32_t sid, const char16_t* key, std::initializer_list<U_symbol*> options = {}) {
  U_val r = U_val::newArray({U_val(sid), U_val(U::internSymbol(key))});
  for (U_symbol* o : options) r.push(U_val(o));
  return r;
}

}  // namespace

TEST_CASE("The component fields show what the rows share", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.positions();
  f.add(s, kThreePositions);
  f.select(s, {0, 1, 2});
  SECTION("coordinates split into x, y and z, the differing x empty or undefined") {
    U_val empty = U_val::newArray(), marked = U_val::newArray();
    // The fifth argument chooses what a differing value shows: true gives the empty text, false
    // the text undefined. The two arrays differ in it, so x (1, 1 and 2) comes out both ways while
    // y and z show their shared value.
    REQUIRE(s->properties().appendPropertyField(empty.getArrayZ(), S::coordinates.get(), -1, 1, true, false) == Ok);
    REQUIRE(s->properties().appendPropertyField(marked.getArrayZ(), S::coordinates.get(), -1, 2, false, true) == Ok);
    CHECK(stringified(empty) ==
          "[[x \"||X (right)\" #[\"\"] :width 14] [y \"||Y (up)\" #[\"2.0\"] :sameLine :width 14] "
          "[z \"||Z (back)\" #[\"3.0\"] :sameLine :width 14]]");
    // Kind 2 indents x; readOnly is for plain fields only.
    CHECK(stringified(marked) ==
          "[[x \"||X (right)\" #[\"undefined\"] :width 14 :indent] [y \"||Y (up)\" #[\"2.0\"] :sameLine :width 14] "
          "[z \"||Z (back)\" #[\"3.0\"] :sameLine :width 14]]");
    // The width of a component is an integer.
    CHECK(empty.getArrayZ()->arrayAtIndexZ(0)->valAtIndex(4).isInt());
  }
  SECTION("an angle splits into heading, pitch and roll") {
    U_val fields = U_val::newArray();
    // The pitches are 20, 20 and 25, so only p is undefined. Kind 4 indents the first of the three
    // fields; the other two follow on the same line and take no indent.
    REQUIRE(s->properties().appendPropertyField(fields.getArrayZ(), S::angle.get(), -1, 4, false, false) == Ok);
    CHECK(
        stringified(fields) ==
        "[[h \"||H (heading)\" #[\"10.0\"] :width 14 :indent] [p \"||P (pitch)\" #[\"undefined\"] :sameLine :width 14] "
        "[r \"||R (roll)\" #[\"0.0\"] :sameLine :width 14]]");
  }
  SECTION("a plain field with its label override, read-only and indented") {
    U_val fields = U_val::newArray();
    REQUIRE(s->properties().appendPropertyField(fields.getArrayZ(), S::position.get(), -1, 6, false, true) == Ok);
    // Kind 6 above indents a plain field and kind 5 does not. C has no module type while the
    // others have m1; that counts as differing, and the flag turns it into the empty text.
    REQUIRE(s->properties().appendPropertyField(fields.getArrayZ(), S::moduleType.get(), -1, 5, true, false) == Ok);
    CHECK(stringified(fields) ==
          "[[position \"||Position Name\" #[\"undefined\"] :readOnly :indent] "
          "[moduleType \"||Module Or Slat Type\" #[\"\"]]]");
  }
  SECTION("a key that is no column appends nothing") {
    U_val fields = U_val::newArray();
    // The answer 1 comes with an untouched array, so no half-built field is left in the list.
    CHECK(s->properties().appendPropertyField(fields.getArrayZ(), S::pan.get(), -1, 5, false, false) == 1);
    CHECK(fields.getArrayZ()->length() == 0);
  }
}

TEST_CASE("Editable texts of one row, of a selection and of requests that fail", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.positions();
  f.add(s, kThreePositions);
  struct Case {
    const char* name;
    std::vector<uint32_t> selected;
    int row;  // -1: the selection; 57 and up: a sid no row has
    const char16_t* key;
    std::vector<const char16_t*> options;
    const char* expected;
  };
  // Three answers must stay apart: the empty text for a value the row does not have, the text
  // undefined for rows that differ, and the symbol error for a request that finds no row or no
  // column.
  const Case cases[] = {
      {"one row answers its text", {}, 2, u"position", {}, "C"},
      {"one row's undefined value answers the empty text", {}, 2, u"moduleType", {}, ""},
      {"a selection shares its text", {0, 1}, -1, u"moduleType", {}, "m1"},
      {"a selection of one row", {2}, -1, u"moduleType", {}, ""},
      {"differing rows without the option", {0, 2}, -1, u"position", {}, "undefined"},
      {"differing rows with the option", {0, 2}, -1, u"position", {u":emptyStringForNonConsensusValues"}, ""},
      {"a component of the selection", {0, 1}, -1, u"x", {u":deconstructCoordinates"}, "1.0"},
      {"a component key without its option is no column", {0}, -1, u"x", {}, "symbol error"},
      {"nothing selected", {}, -1, u"position", {}, "symbol error"},
      {"no row with the sid", {0}, 57, u"position", {}, "symbol error"},
      {"a key that is no column", {0}, -1, u"pan", {}, "symbol error"},
  };
  for (const Case& c : cases) {
    INFO(c.name);

    // The selection of the case before would otherwise be added to this one and change what the
    // rows share.
    f.store(s)->unselectAllRows();
    for (uint32_t i : c.selected) f.store(s)->selectRow(f.row(s, i));
    // The row number has three readings: below 0 it asks for the selection, from 57 on it is
    // passed as a sid itself, and in between it is an index whose sid is looked up.
    int32_t sid = c.row < 0 ? -1 : c.row >= 57 ? c.row : f.sid(s, uint32_t(c.row));
    U_val r = request(sid, c.key);
    for (const char16_t* o : c.options) r.push(U_val(U::internSymbol(o)));
    CHECK(textOf(s->properties().propertyValueEditableText(r.getArrayZ())) == c.expected);
  }
  // A missing key, and a sid that is not an integer counts as the selection.
  f.select(s, {0, 1});
  CHECK(textOf(s->properties().propertyValueEditableText(U_val::newArray({U_val(-1)}).getArrayZ())) == "symbol error");
  U_val byName = U_val::newArray({U_val(u"first"), U_val(S::moduleType.get())});
  CHECK(textOf(s->properties().propertyValueEditableText(byName.getArrayZ())) == "m1");
}

// The table derives an event's burn time from its part when the event has
// none of its own, on its copies of the stored rows: a field shows the
// selection as the table shows it, while the stored row keeps no value.
TEST_CASE("A field shows a selected event's derived burn time as the table does", "[session][properties]") {
  PropertyShow f;
  f.add(f.parts(), u"[{[partNumber p1] [partType shell] [duration 3500]}]");
  Vey_editSession* s = f.script();
  // The first event has no duration and takes the 3500 of its part, shown as 3.5; the second keeps
  // its own 600, shown as 0.6. Selected together they differ, although only one of them stores a
  // value.
  f.add(s, u"[{[actionTime 1000] [partNumber p1]} {[actionTime 2000] [partNumber p1] [duration 600]}]");
  struct Case {
    const char* name;
    std::vector<uint32_t> selected;
    int row;  // -1: the selection
    const char* expected;
  };
  const Case cases[] = {
      {"the event without its own burn time, selected", {0}, -1, "3.5"},
      {"the same event by its sid", {}, 0, "3.5"},
      {"the event with its own burn time", {1}, -1, "0.6"},
      {"both, which differ", {0, 1}, -1, "undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    f.store(s)->unselectAllRows();
    for (uint32_t i : c.selected) f.store(s)->selectRow(f.row(s, i));
    const int32_t sid = c.row < 0 ? -1 : f.sid(s, uint32_t(c.row));
    CHECK(textOf(s->properties().propertyValueEditableText(request(sid, u"duration").getArrayZ())) == c.expected);
  }
  CHECK(f.row(s, 0)->valAtKey(S::duration.get()).isUndefined());
}

TEST_CASE("A coordinates text of two numbers shows whole as the z component", "[session][properties]") {
  PropertyShow f;
  // The show's coordinates text through an override that writes two numbers.
  U_symbol* twoNumbers = U::internSymbol(u"twoNumbersCoordinates");
  // Stands in for the formatting of coordinates and writes the same text whatever it is given,
  // with two blanks between the numbers.
  f.evaluator.defineFunctionWithConfig(
      twoNumbers, [](U_array*, const U_val&, U_evaluator* ev) { ev->setValue(U_val::newText(u"4  5")); }, true,
      U_val(twoNumbers));
  f.show->formatOverrides()->setAtKey(S::editableTextCoordinates.get(), U_val(twoNumbers));
  // The override is put in before this refresh and before the positions session formats anything.
  REQUIRE(f.show->refreshScriptContexts(false, false) == Ok);
  Vey_editSession* s = f.positions();
  f.add(s, u"[{[position A] [coordinates [4 5 6]]}]");
  int32_t sid = f.sid(s, 0);
  auto component = [&](const char16_t* key) {
    return textOf(
        s->properties().propertyValueEditableText(request(sid, key, {S::kw_deconstructCoordinates.get()}).getArrayZ()));
  };
  // Proves that the override is in use. Without it the component checks would split an ordinary
  // text of three numbers.
  REQUIRE(textOf(s->properties().propertyValueEditableText(request(sid, u"coordinates").getArrayZ())) == "4  5");
  // A run of blanks is one separator.
  CHECK(component(u"x") == "4");
  CHECK(component(u"y") == "5");
  // With only two pieces there is no third one for z, and the whole text is answered, both blanks
  // included.
  CHECK(component(u"z") == "4  5");
}

TEST_CASE("The addressing blueprint's editable text is traced", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.positions();
  f.add(s, u"[{[position A] [addressingBlueprint b1]} {[position B] [addressingBlueprint b2]}]");
  f.select(s, {0, 1});
  std::vector<std::string> lines;
  // The sink keeps only the pieces that hold the trace word, so other log output does not get into
  // the comparison. It refers to the local list above and must be taken off before that list goes
  // away.
  U::setLogSink([&](const char* bytes, int count) {
    std::string piece(bytes, size_t(count));
    if (piece.find("PARANORMAL") != std::string::npos) lines.push_back(piece);
  });
  U_val answer = s->properties().propertyValueEditableText(request(-1, u"addressingBlueprint").getArrayZ());
  // The second request differs only in its key and must leave nothing in the list. Its answer is
  // of no interest here.
  s->properties().propertyValueEditableText(request(-1, u"position").getArrayZ());
  U::setLogSink(nullptr);
  CHECK(textOf(answer) == "undefined");
  std::string all;
  for (const std::string& l : lines) all += l;
  INFO(all);
  // The parts are looked for in the joined text, so it does not matter how the log is cut into
  // pieces.
  for (const char* part : {"PARANORMAL START propertyValueEditableText for: ", "PARANORMAL len: 2",
                           "PARANORMAL calling editableTextFromCellValue: ", "PARANORMAL editableText result is: ",
                           "PARANORMAL assigning singleValue: ", "PARANORMAL mismatch: b1, b2 from "})
    CHECK(all.find(part) != std::string::npos);
  // Only the addressing blueprint is traced, and a mismatch ends the walk.
  CHECK(all.find("position") == std::string::npos);
  CHECK(all.find("returning") == std::string::npos);
}

TEST_CASE("Edits are read by their columns and set as one undo step", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.positions();
  f.add(s, kThreePositions);
  K_rowStoreApi* store = f.store(s);
  const int32_t sid = f.sid(s, 0);
  SECTION("renaming to a name another position has changes nothing at that key, the other pairs apply") {
    const int steps = store->numUndoSteps();
    // Collects the keys whose new value was refused. The call itself still answers Ok, so this
    // list is how a caller learns of a name clash.
    U_val refused = U_val::newArray();
    U_val edits = U::read(u"[[position \"B\"] [moduleType \"m7\"] [positionNotes \"north\"]]");
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, edits.getArrayZ(), refused.getArrayZ()) == Ok);
    CHECK(nameOf(f.row(s, 0)->symbolAtKey(S::position.get())) == "A");
    CHECK(nameOf(f.row(s, 0)->symbolAtKey(S::moduleType.get())) == "m7");
    CHECK(stringified(refused) == "[position]");
    // Two values were set and one was refused, and that makes a single undo step.
    CHECK(store->numUndoSteps() == steps + 1);
    // The edited row ends selected.
    CHECK(K_rowStoreApi::isPlainRowSelected(f.row(s, 0)));
    // Its own name again is no clash.
    refused = U_val::newArray();
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, U::read(u"[[position A]]").getArrayZ(),
                                                        refused.getArrayZ()) == Ok);
    CHECK(refused.getArrayZ()->length() == 0);
  }
  SECTION("texts that do not read, malformed pairs and unknown keys are dropped") {
    const int steps = store->numUndoSteps();
    // Five pairs or entries fall away: the coordinates text does not parse, 7 is no pair,
    // moduleType is given as a text and not a symbol, universe has a bare number as its value, and
    // noSuchKey is no column. The size, section and position around them are still set.
    U_val edits = U::read(
        u"[[coordinates \"not numbers\"] [size \"3\"] 7 [\"moduleType\" \"x\"] [universe 5] [noSuchKey \"1\"]"
        u" [section u2] [position \"D\"]]");
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, edits.getArrayZ()) == Ok);
    CHECK(store->numUndoSteps() == steps + 1);
    U_map* row = f.row(s, 0);
    CHECK(stringified(row->valAtKey(S::coordinates.get())) == "[1 2 3]");
    CHECK(nameOf(row->symbolAtKey(S::moduleType.get())) == "m1");
    CHECK(row->valAtKey(S::universe.get()).isUndefined());
    CHECK(nameOf(row->symbolAtKey(S::section.get())) == "u2");
    CHECK(nameOf(row->symbolAtKey(S::position.get())) == "D");
    CHECK(row->valAtKey(S::size.get()).isDefined());
  }
  SECTION("a later pair of the same key wins; nothing to set records nothing") {
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, U::read(u"[[section a] [section b]]").getArrayZ()) == Ok);
    CHECK(nameOf(f.row(s, 0)->symbolAtKey(S::section.get())) == "b");
    // Counted after the first edit, so the check below sees only whether the edit with the unknown
    // key recorded a step.
    const int steps = store->numUndoSteps();
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, U::read(u"[[noSuchKey \"1\"]]").getArrayZ()) == Ok);
    CHECK(store->numUndoSteps() == steps);
  }
  SECTION("no edits or no row") {
    // Missing edits and a sid that no row has both answer 1, unlike edits that all fall away,
    // which answer Ok.
    CHECK(s->properties().setPropertyOfSelectedPosition(sid, nullptr) == 1);
    CHECK(s->properties().setPropertyOfSelectedPosition(57, U::read(u"[[section a]]").getArrayZ()) == 1);
  }
}

TEST_CASE("Replacing values at a key renames references in one undo step", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.script();
  f.add(s,
        u"[{[actionTime 1000] [position A]} {[actionTime 2000] [position B]} {[actionTime 3000] [position E]}"
        u" {[actionTime 4000] [position A]}]");
  const int steps = f.store(s)->numUndoSteps();
  // Old and new values are paired by place. A becomes C, B has no partner in the shorter list and
  // becomes undefined, and E is not listed and stays. Both rows with A change in the same step.
  CHECK(s->properties().replaceValuesAtKey(U::read(u"[A B]").getArrayZ(), U::read(u"[C]").getArrayZ(),
                                           S::position.get()) == Ok);
  CHECK(f.store(s)->numUndoSteps() == steps + 1);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < 4; ++i) names.push_back(stringified(f.row(s, i)->valAtKey(S::position.get())));
  CHECK((names == std::vector<std::string>{"C", "undefined", "E", "C"}));
  // Here no row ends up selected, while setting a property selects the row it edited.
  CHECK(selectedStoredRows(f.store(s)).empty());
}

TEST_CASE("A refused rename leaves every reference where it was", "[session][properties]") {
  PropertyShow f;
  f.add(f.positions(), u"[{[position A]} {[position B]}]");
  f.add(f.script(),
        u"[{[actionTime 1000] [position A]} {[actionTime 2000] [position A]} {[actionTime 3000] [position B]}]");
  f.add(f.layout(), u"[{[position A] [rack 1]}]");
  SetPropertiesDouble app{f};
  f.select(f.positions(), {0});
  // The clash with B is not reported through the answer, which is ok all the same. What matters is
  // that script and layout are left alone: had they been renamed first, they would point to B
  // while the position is still called A.
  CHECK(app.setProperties(S::kw_position.get(), U::read(u"[[position \"B\"]]").getArrayZ()) == S::ok.get());
  for (uint32_t i : {0u, 1u}) CHECK(nameOf(f.row(f.script(), i)->symbolAtKey(S::position.get())) == "A");
  CHECK(nameOf(f.row(f.layout(), 0)->symbolAtKey(S::position.get())) == "A");
  CHECK(nameOf(f.row(f.positions(), 0)->symbolAtKey(S::position.get())) == "A");
  // A rename that takes moves the references along, in one undo step.
  const int steps = f.store(f.script())->numUndoSteps();
  CHECK(app.setProperties(S::kw_position.get(), U::read(u"[[position \"F\"]]").getArrayZ()) == S::ok.get());
  CHECK(f.store(f.script())->numUndoSteps() == steps + 1);
  for (uint32_t i : {0u, 1u}) CHECK(nameOf(f.row(f.script(), i)->symbolAtKey(S::position.get())) == "F");
  CHECK(nameOf(f.row(f.script(), 2)->symbolAtKey(S::position.get())) == "B");
  CHECK(nameOf(f.row(f.layout(), 0)->symbolAtKey(S::position.get())) == "F");
}

TEST_CASE("Component answers left blank keep the row's value", "[session][properties]") {
  PropertyShow f;
  Vey_editSession* s = f.positions();
  f.add(s, kThreePositions);
  f.select(s, {0, 2});
  SetPropertiesDouble app{f};
  // A blank x and the text undefined in z, which is what a field shows for differing values, both
  // count as not answered. Only y is set.
  CHECK(app.setProperties(S::kw_position.get(), U::read(u"[[x \"\"] [y \"7\"] [z \"undefined\"]]").getArrayZ()) ==
        S::ok.get());
  CHECK(stringified(f.row(s, 0)->valAtKey(S::coordinates.get())) == "[1.0 7.0 3.0]");
  // Each selected row keeps its own x: A goes from 1 2 3 to 1 7 3 and C from 2 2 3 to 2 7 3.
  // Setting one shared coordinate on both would have lost that difference.
  CHECK(stringified(f.row(s, 2)->valAtKey(S::coordinates.get())) == "[2.0 7.0 3.0]");
  CHECK(stringified(f.row(s, 1)->valAtKey(S::coordinates.get())) == "[1 2 3]");
  // The application's face of the editable texts.
  CHECK(textOf(app.propertyValueEditableText(U::read(u"[:position -1 y :deconstructCoordinates]").getArrayZ())) ==
        "7.0");
  CHECK(textOf(app.propertyValueEditableText(U::read(u"[:timeline -1 y]").getArrayZ())) == "symbol error");
}

TEST_CASE("The last field takes a width", "[session][properties]") {
  U_val fields = U_val::newArray();
  // An empty list has no last field to take the width, so the answer is 1.
  CHECK(Vey_sessionProperties::setLastFieldWidth(fields.getArrayZ(), 10) == 1);
  fields.push(U::read(u"[pan \"||Pan\" \"\"]"));
  CHECK(Vey_sessionProperties::setLastFieldWidth(fields.getArrayZ(), 10) == Ok);
  CHECK(stringified(fields) == "[[pan \"||Pan\" \"\" :width 10.0]]");
  // The width given here is stored as a double and prints as 10.0, while the component fields
  // carry an integer width.
  CHECK(fields.getArrayZ()->arrayAtIndexZ(0)->valAtIndex(4).isDouble());
}
