// The rack creation form of a parts session (from the user's last
// description, from the one selected rack, from descriptions too long or
// malformed) and the rack dialog built from it, whose events keep its rows,
// check boxes and sizes in step.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "session/real_show_fixture.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindParts;

namespace {

// Interning gives the one symbol for a name, so the result can be compared by pointer with the
// keys in the form's fields.
U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// Lets a check compare symbols, strings and numbers as text. Symbols are tried first; a value
// without a string buffer, such as the number 3, is written out by stringified.
std::string textOf(const U_val& v) {
  if (v.isSymbol()) return nameOf(v.getSymbolZ());
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : stringified(v);
}

// A field is an array with its key at 0, label at 1, value at 2 and keyword options from 3 on.
// Gives the first field with the key, or null when there is none or when the form was refused and
// is no array. The option function accepts that null.
U_array* fieldOf(const U_val& fields, U_symbol* key) {
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* f = fields.getArrayZ()->arrayAtIndexZ(i);
    if (f && f->symbolAtIndexZ(0) == key) return f;
  }
  return nullptr;
}

// What follows the keyword in the field; undefined without it.
U_val option(U_array* f, const U_symbolConstant& k) {
  // The search starts behind key, label and value. A keyword that ends the field has nothing after
  // it and counts as true.
  for (uint32_t i = 3; f && i < f->length(); ++i)
    if (f->symbolAtIndexZ(i) == k.get()) return i + 1 < f->length() ? f->valAtIndex(i + 1) : U_val(true);
  return U_val();
}

struct RackFormShow : RealShow {
  Vey_editSession* parts() { return session(KindParts); }
  // REQUIREs the status Ok even for a form that is refused: a refusal is not a failed status but
  // the symbol error in the result.
  U_val form(bool edit, U_map* inUse = nullptr) {
    Vey_sessionForms::EffectFormSources sources;
    sources.partNumbersInUse = inUse;
    sources.partsTable = parts()->table();
    sources.collectionOptions = U::read(u"[[3 \"||My effects\"] [2 \"||Per-show effects\"]]");
    U_val out;
    REQUIRE(parts()->racks().rackCreationFormFields(&out, edit, sources) == Ok);
    return out;
  }
  U_val formOf(const std::u16string& description) {
    // The form for a new rack starts from this user setting, so it has to be set before
    // form(false) runs. Editing takes the selected rack instead.
    app.perUserSettings["defaultCreateRackFormDescription"] = U_val::newText(description.c_str());
    return form(false);
  }
};

// What the form shows of one row.
struct ShownRow {
  bool checked;
  // The number chosen in the tube count selector, which is held in an option of the field and not
  // in its value.
  int tubes;
  bool fitsAnySize;
  const char* size;
  const char* tilt;
  const char* angles;
};

void checkRow(const U_val& fields, uint32_t i, const ShownRow& expected) {
  INFO("row " << i + 1);
  // REQUIRE ends the test when a field is missing, before the null could be used.
  auto value = [&](U_symbol* key) {
    U_array* f = fieldOf(fields, key);
    REQUIRE(f);
    return f->valAtIndex(2);
  };
  U_val tubes = option(fieldOf(fields, Vey_rackFormDescriptions::numTubesKey(i)), S::kw_selectorValue);
  CHECK(value(Vey_rackFormDescriptions::rackRowKey(i)) == U_val(expected.checked));
  CHECK(tubes == U_val(expected.tubes));
  CHECK(value(Vey_rackFormDescriptions::fitsAnySizeKey(i)) == U_val(expected.fitsAnySize));
  CHECK(textOf(value(Vey_rackFormDescriptions::tubeSizeKey(i))) == expected.size);
  CHECK(textOf(value(Vey_rackFormDescriptions::rowTiltKey(i))) == expected.tilt);
  CHECK(textOf(value(Vey_rackFormDescriptions::tubeFanAnglesKey(i))) == expected.angles);
}

// Gives -1 when the field, its selection or a whole number is missing, which no case expects, so a
// check against it fails without a crash.
int selected(const U_val& fields, U_symbol* key) {
  U_val v = option(fieldOf(fields, key), S::kw_selectorValue);
  return v.isInt() ? v.getIntZ() : -1;
}

// A row that is not in use still has its selector at 1 tube, and its "Fits any size" is unchecked,
// unlike a row in use that takes any size.
const ShownRow kUnusedRow = {false, 1, false, "", "", ""};

}  // namespace

TEST_CASE("The form lists its fields in order with their options", "[session][rackForm]") {
  RackFormShow f;
  // With 10000 taken, the form has to propose the next number, 10001, which is checked further
  // down.
  U_val inUse = U_val::newMap(sym("10000"), U_val(true));
  U_val fields = f.form(false, inUse.getMapZ());
  REQUIRE(fields.isArray());
  U_array* all = fields.getArrayZ();
  // Nine general fields, then six for each of the ten rows. All ten rows are present whatever the
  // number in use, so the dialog can add rows without being built again.
  REQUIRE(all->length() == 9 + 60);
  // Both headings have the key dummyAttribute. fieldOf would find just the first, so the second is
  // reached by its index, 8.
  const char* const basics[] = {"dummyAttribute", "rackStructure", "numRows",    "canBeRotated",  "rackPinOrder",
                                "rackRowLength",  "partNumber",    "collection", "dummyAttribute"};
  for (uint32_t i = 0; i < 9; ++i) CHECK(nameOf(all->arrayAtIndexZ(i)->symbolAtIndexZ(0)) == basics[i]);
  CHECK(textOf(all->arrayAtIndexZ(0)->valAtIndex(1)) == "||Basic specifications");
  CHECK(textOf(all->arrayAtIndexZ(8)->valAtIndex(1)) == "||Row specifications");
  CHECK(all->arrayAtIndexZ(8)->symbolAtIndexZ(2) == S::kw_subtitle.get());
  const char* const rowKeys[] = {"row", "numTubes", "fitsAnySize", "tubeSize", "rowTilt", "tubeFanAngles"};
  // Row n starts at 9 + n * 6. For n = 2 and k = 3 that is index 24, the field tubeSize3.
  for (uint32_t n = 0; n < 10; ++n)
    for (uint32_t k = 0; k < 6; ++k)
      CHECK(nameOf(all->arrayAtIndexZ(9 + n * 6 + k)->symbolAtIndexZ(0)) == rowKeys[k] + std::to_string(n + 1));

  // Label, width, class and layout of each field.
  struct Field {
    const char* key;
    const char* label;
    // Zero stands for a field that must have no width option at all, as with the check boxes.
    double width;  // 0: none
    bool classed;
    bool sameLine;
  } expected[] = {
      {"rackStructure", "||Rack structure", 35, true, false},
      {"numRows", "||Number of rows", 7, true, true},
      {"canBeRotated", "||Can be rotated", 0, true, true},
      {"rackPinOrder", "||Pre-wired pins", 23, true, false},
      {"rackRowLength", "||Max. usable length per row", 13, true, true},
      {"partNumber", "||Part Number", 20, false, false},
      {"collection", "||Add to this collection", 20, true, true},
      {"row3", "||Row 3", 0, true, false},
      {"numTubes3", "||Number of tubes", 7, true, true},
      {"fitsAnySize3", "||Fits any size", 0, true, true},
      {"tubeSize3", "||Fits this size", 7, true, true},
      {"rowTilt3", "||Row tilt", 7, true, true},
      {"tubeFanAngles3", "||Tube fan angles", 20, true, true},
  };
  for (const Field& e : expected) {
    INFO(e.key);
    U_array* field = fieldOf(fields, sym(e.key));
    REQUIRE(field);
    CHECK(textOf(field->valAtIndex(1)) == e.label);
    U_val width = option(field, S::kw_width);
    CHECK((e.width ? width.isNumber() && numberValue(width) == e.width : width.isUndefined()));
    // The class equals the key. The dialog's event handling finds and recognises its nodes by
    // these classes, so a field without its class would be out of its reach.
    CHECK(option(field, S::kw_class) == (e.classed ? U_val(sym(e.key)) : U_val()));
    CHECK(option(field, S::kw_sameLine).isDefined() == e.sameLine);
    // A field either continues the line or starts an indented one, so exactly one of the two
    // options is present.
    CHECK(option(field, S::kw_indent).isDefined() == !e.sameLine);
    // Searching for "row3" at position 0 matches the row's own box but not rowTilt3, which differs
    // at its fourth letter.
    const bool checkbox = std::string(e.key).find("row3") == 0 || e.key == std::string("canBeRotated") ||
                          e.key == std::string("fitsAnySize3");
    CHECK(option(field, S::kw_isCheckbox).isDefined() == checkbox);
  }
  CHECK(textOf(fieldOf(fields, S::partNumber.get())->valAtIndex(2)) == "10001");
  // The first of the collections passed in is the one preselected, and the list itself goes into
  // the field unchanged.
  CHECK(option(fieldOf(fields, S::collection.get()), S::kw_selectorValue) == U_val(3));
  CHECK(stringified(option(fieldOf(fields, S::collection.get()), S::kw_selectorValues)) ==
        "[[3 \"||My effects\"] [2 \"||Per-show effects\"]]");
  CHECK(option(fieldOf(fields, S::numRows.get()), S::kw_menuItemHeightRemp) == U_val(2.5));

  // The structures in the form's order, the row lengths, the counts.
  U_val structures = option(fieldOf(fields, S::rackStructure.get()), S::kw_selectorValues);
  REQUIRE(structures.isArray());
  // The codes are not positions in the menu: the entry at index 4 has code 10. Code that turns a
  // selection into a structure must use the code, or single-shot racks would be taken for other
  // types.
  std::string codes;
  for (uint32_t i = 0; i < structures.getArrayZ()->length(); ++i)
    codes += stringified(structures.getArrayZ()->arrayAtIndexZ(i)->valAtIndex(0)) + " ";
  CHECK(codes == "0 1 2 3 10 8 9 4 5 6 7 ");
  CHECK(textOf(structures.getArrayZ()->arrayAtIndexZ(4)->valAtIndex(1)) ==
        "||Single-shot rack, pitch adjustable tube angles");
  U_val lengths = option(fieldOf(fields, S::rackRowLength.get()), S::kw_selectorValues);
  // "No limit" comes first and has a symbol of its own, so having no limit is a choice like the
  // others and not a missing value.
  REQUIRE(lengths.getArrayZ()->length() == 18);
  CHECK(stringified(lengths.getArrayZ()->valAtIndex(0)) == "[rowLengthNull #[\"||No limit\"]]");
  CHECK(stringified(lengths.getArrayZ()->valAtIndex(17)) == "[row_mm600 #[\"600 mm\"]]");
  CHECK(stringified(option(fieldOf(fields, S::rackPinOrder.get()), S::kw_selectorValues)) ==
        "[[anyOrder #[\"||None\"]] [sequentialByRows #[\"||Sequential by rows\"]] [sequentialAcrossRows "
        "#[\"||Sequential across rows\"]] [sequentialForEachRow #[\"||Sequential for each row\"]]]");
  // Forty tubes and ten rows are the largest choices on offer. Larger numbers in a description
  // have to be cut to them, or the selector would have no entry to show.
  CHECK(option(fieldOf(fields, S::numTubes7.get()), S::kw_selectorValues).getArrayZ()->length() == 40);
  CHECK(option(fieldOf(fields, S::numRows.get()), S::kw_selectorValues).getArrayZ()->length() == 10);
}

TEST_CASE("A new rack's form shows the description it was last made from", "[session][rackForm]") {
  std::u16string megabyte = u"100mm single_shot ";
  while (megabyte.size() < 1000000) megabyte += u"(3 x 50mm 1 2 3) ";
  std::u16string manyAngles = u"rack (60 x 50mm";
  for (int i = 0; i < 100; ++i) manyAngles += u" 5";
  manyAngles += u")";
  // Declared before the table and kept to the end of the test, since a row of the table holds a
  // pointer into it. Forty fives, because the hundred angles of manyAngles are cut to forty.
  std::string fortyFives;
  for (int i = 0; i < 40; ++i) fortyFives += i ? ", 5" : "5";
  // A size in front goes to each row whose group has none, and a number before a group is its
  // tilt: "50mm 10 (3) -5 (4)" is 3 tubes at 10 and 4 at -5, both 50mm. Words match in any case.
  // Limits cut and don't refuse: 60 tubes show as 40, the thousands of groups as ten rows, and an
  // angle of 400 digits as 2147483647, the largest int.
  struct Case {
    std::u16string description;
    int numRows, structure;
    bool canBeRotated;
    const char* pinOrder;
    const char* rowLength;
    std::vector<ShownRow> rows;  // the others unused
  } cases[] = {
      {u"", 1, 0, true, "anyOrder", "rowLengthNull", {{true, 5, true, "", "", ""}}},
      {u"50mm 3 tubes", 1, 0, true, "anyOrder", "rowLengthNull", {{true, 3, false, "50mm", "", ""}}},
      {u"50mm (3 x 50mm 5 10 15) (4 x 50mm 0 0 0 0)",
       2,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 3, false, "50mm", "", "5, 10, 15"}, {true, 4, false, "50mm", "", "0, 0, 0, 0"}}},
      {u"(3 x any_size 5 10 15) (4 x any_size 0 0 0 0)",
       2,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 3, true, "", "", "5, 10, 15"}, {true, 4, true, "", "", "0, 0, 0, 0"}}},
      {u"(3 x 50mm 5 10 15) (4 x 3\" 0 0 0 0)",
       2,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 3, false, "50mm", "", "5, 10, 15"}, {true, 4, false, "3\"", "", "0, 0, 0, 0"}}},
      {u"50mm 10 (3) -5 (4)",
       2,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 3, false, "50mm", "10", ""}, {true, 4, false, "50mm", "-5", ""}}},
      {u"single_shot fixed_angle sequential_by_rows row_mm350 adjustable_row_angle (2) (2)",
       2,
       3,
       false,
       "sequentialByRows",
       "row_mm350",
       {{true, 2, true, "", "", ""}, {true, 2, true, "", "", ""}}},
      {u"SINGLE_SHOT Candle Pitchable_Posts (2)",
       1,
       10,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 2, true, "", "", ""}}},
      {u"cake_or_ground adjustable_tube_angle 3 tubes sequential_for_each_row",
       1,
       5,
       true,
       "sequentialForEachRow",
       "rowLengthNull",
       {{true, 3, true, "", "", ""}}},
      {u"candle 12 tubes", 1, 6, true, "anyOrder", "rowLengthNull", {{true, 12, true, "", "", ""}}},
      {u"75mm 60 tubes", 1, 0, true, "anyOrder", "rowLengthNull", {{true, 40, false, "75mm", "", ""}}},
      // From outside: far too long, unclosed, too many angles, too many digits.
      {megabyte, 10, 1, true, "anyOrder", "rowLengthNull",
       std::vector<ShownRow>(10, ShownRow{true, 3, false, "50mm", "", "1, 2, 3"})},
      {u"75mm " + std::u16string(10000, u'('),
       1,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 5, false, "75mm", "", ""}}},
      {u"3\" rack (4 x 3\" 10 20", 1, 0, true, "anyOrder", "rowLengthNull", {{true, 4, false, "3\"", "", "10, 20"}}},
      {manyAngles, 1, 0, true, "anyOrder", "rowLengthNull", {{true, 40, false, "50mm", "", fortyFives.c_str()}}},
      {u"rack (" + std::u16string(400, u'9') + u" x 50mm " + std::u16string(400, u'7') + u")",
       1,
       0,
       true,
       "anyOrder",
       "rowLengthNull",
       {{true, 40, false, "50mm", "", "2147483647"}}},
  };
  for (const Case& c : cases) {
    INFO(u8(c.description.substr(0, 80)));
    // A new show for each case, so the description set by one case can't reach the next.
    RackFormShow f;
    // For the empty case the setting is left unset and not set to an empty text. The form then
    // shows its defaults, one row of 5 tubes of any size.
    U_val fields = c.description.empty() ? f.form(false) : f.formOf(c.description);
    REQUIRE(fields.isArray());
    CHECK(selected(fields, S::numRows.get()) == c.numRows);
    CHECK(selected(fields, S::rackStructure.get()) == c.structure);
    // The value of this field says only whether a structure other than 0 is chosen; the code
    // itself is in the selector. The pin order, checked below, holds its symbol in both places.
    CHECK(fieldOf(fields, S::rackStructure.get())->valAtIndex(2) == U_val(c.structure != 0));
    CHECK(fieldOf(fields, S::canBeRotated.get())->valAtIndex(2) == U_val(c.canBeRotated));
    CHECK(textOf(option(fieldOf(fields, S::rackPinOrder.get()), S::kw_selectorValue)) == c.pinOrder);
    CHECK(textOf(fieldOf(fields, S::rackPinOrder.get())->valAtIndex(2)) == c.pinOrder);
    CHECK(textOf(option(fieldOf(fields, S::rackRowLength.get()), S::kw_selectorValue)) == c.rowLength);
    // Rows past the expected ones are checked too, so nothing may be left in a row that isn't
    // used.
    for (uint32_t i = 0; i < 10; ++i) checkRow(fields, i, i < c.rows.size() ? c.rows[i] : kUnusedRow);
  }
}

TEST_CASE("Building the form's values again gives the description back", "[session][rackForm]") {
  // Just texts that are already in normal form and within the limits can come back letter for
  // letter. "75mm 60 tubes" could not, as the form shows 40.
  const char16_t* const descriptions[] = {
      u"50mm 3 tubes",
      u"50mm (3) (4)",
      u"50mm (3 x 50mm 5 10 15) (4 x 50mm 0 0 0 0)",
      u"(3 x 50mm 5 10 15) (4 x 40mm 0 0 0 0)",
      u"(3 x any_size 5 10 15) (4 x any_size 0 0 0 0)",
      u"50mm 10 (3) -5 (4)",
      u"2\" single_shot fixed_angle sequential_across_rows row_mm300 adjustable_row_angle (5 x 2\" 0 0 0 0 0) "
      u"(5 x 2\" -20 -10 0 10 20)",
      u"4 tubes cake_or_ground sequential_by_rows adjustable_tube_angle",
      u"single_shot adjustable_posts_of_four (4) (4) (4)",
  };
  for (const char16_t* description : descriptions) {
    INFO(u8(description));
    RackFormShow f;
    U_val fields = f.formOf(description);
    REQUIRE(fields.isArray());
    // The values the dialog submits: each field's key and value, selectors
    // by their selected value.
    U_val values = U_val::newArray();
    for (uint32_t i = 0; i < fields.getArrayZ()->length(); ++i) {
      U_array* field = fields.getArrayZ()->arrayAtIndexZ(i);
      // The selection has to win over the value. For rackStructure the value is only true or
      // false, so using it would lose a code such as 3 or 9.
      U_val chosen = option(field, S::kw_selectorValue);
      // The two headings are passed along like the other fields, so the builder has to ignore keys
      // it has no use for.
      values.getArrayZ()->push(
          U_val::newArray({field->valAtIndex(0), chosen.isDefined() ? chosen : field->valAtIndex(2)}));
    }
    U_val again(false,
                Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionFromFormValuesZ(values.getArrayZ()));
    CHECK(u8(again.stringOrArrayStringBuffer()) == u8(description));
  }
}

TEST_CASE("Editing needs exactly one selected rack", "[session][rackForm]") {
  RackFormShow f;
  // R1 has its size outside its description and R2 its tube count, so the form must fill both from
  // the part's row. P1 is not a rack.
  f.add(KindParts,
        u"[{[partNumber R1] [partType rack] [size 50000.2] [vdl #<\"(3) (4)\">] [numTubes 7]} "
        u"{[partNumber R2] [partType rack] [vdl single_shot] [numTubes 12]} "
        u"{[partNumber P1] [partType shell] [vdl peony]}]");
  // Nothing selected, two racks, and one part that is no rack.
  const std::initializer_list<uint32_t> refused[] = {{}, {0, 1}, {2}};
  for (auto selection : refused) {
    f.select(KindParts, selection);
    CHECK(f.form(true) == U_val(S::error.get()));
  }
  f.select(KindParts, {0});
  U_val fields = f.form(true);
  REQUIRE(fields.isArray());
  // One field fewer than for a new rack: the choice of a collection is left out when a rack is
  // edited.
  CHECK(fields.getArrayZ()->length() == 8 + 60);
  CHECK_FALSE(fieldOf(fields, S::collection.get()));
  CHECK(textOf(fieldOf(fields, S::partNumber.get())->valAtIndex(2)) == "R1");
  CHECK(selected(fields, S::numRows.get()) == 2);
  // The group (3) has no size, so 50mm comes from the part's own size, 50000.2.
  checkRow(fields, 0, {true, 3, false, "50mm", "", ""});
  checkRow(fields, 1, {true, 4, false, "50mm", "", ""});
  checkRow(fields, 2, kUnusedRow);

  f.select(KindParts, {1});
  fields = f.form(true);
  REQUIRE(fields.isArray());
  CHECK(textOf(fieldOf(fields, S::partNumber.get())->valAtIndex(2)) == "R2");
  CHECK(selected(fields, S::rackStructure.get()) == 1);
  // The 12 tubes come from numTubes, as "single_shot" has no count. With no size in the text or
  // the part, the row fits any size.
  checkRow(fields, 0, {true, 12, true, "", "", ""});

  // R2 is still selected, but without a parts table there is nothing to look it up in, so the
  // answer is the same as for a wrong selection.
  Vey_sessionForms::EffectFormSources noTable;
  U_val out;
  REQUIRE(f.parts()->racks().rackCreationFormFields(&out, true, noTable) == Ok);
  CHECK(out == U_val(S::error.get()));
}

namespace {

// The dialog the dialog layer builds from the form, and its events.
struct RackDialog {
  // Has to stay before dom: members are built in the order they are declared, and dom is built
  // from this show's platform.
  RackFormShow f;
  K_domApi dom;
  explicit RackDialog(const char16_t* description) : dom(f.app.platform()) {
    U_val fields = f.formOf(description);
    U_val options = U_val::newArray({U_val::newText(u"||Rack"), U_val(S::kw_formFields.get()), fields});
    // The form's fields pass through the real dialog layer, so the tests depend on the classes and
    // attributes it gives the nodes and not on a hand-made copy of them.
    U_val kml = K_dialog::newDialogKml(&f.evaluator, options.getArrayZ());
    U_map* root = dom.newNodeFromKml(kml, false);
    REQUIRE(root);
    dom.setDocument(root, true);
    // Gives up the local hold on the tree once it has become the document. From here on nodes are
    // reached through dom.
    K_domApi::releaseNode(&root);
  }
  // Ends the test when no node has the class, so the other helpers need no null check.
  U_map* node(U_symbol* cls) {
    U_map* found = dom.findNodeWithClass(nullptr, cls);
    REQUIRE(found);
    return found;
  }
  // Only delivers the event. It does not toggle a box or type a text as a real page would, so a
  // test has to set classes and values first when the handler is meant to see them changed.
  void click(U_symbol* cls) {
    U_val event = U_val::newMap(S::deepestHandlerNode.get(), U_val(node(cls)));
    REQUIRE(f.parts()->racks().handleRackDialogEvent(&dom, event.getMapZ()) == Ok);
  }
  U_val attribute(U_symbol* cls, const U_symbolConstant& name) {
    U_val v;
    nodeAttribute(node(cls), name.get(), &v);
    return v;
  }
  std::string text(U_symbol* cls, const U_symbolConstant& name) { return textOf(attribute(cls, name)); }
  bool checked(U_symbol* cls) {
    U_map* n = node(cls);
    // The state of a box is held in two classes, and exactly one of them may be present. Setting
    // one without removing the other fails here.
    CHECK(nodeHasClass(n, S::checked.get()) != nodeHasClass(n, S::unchecked.get()));
    return nodeHasClass(n, S::checked.get());
  }
  // One character a row, so "xx........" means that rows 1 and 2 are in use.
  std::string checkedRows() {
    std::string rows;
    for (uint32_t i = 0; i < 10; ++i) rows += checked(Vey_rackFormDescriptions::rackRowKey(i)) ? "x" : ".";
    return rows;
  }
  // The number the user sees is a text node inside the selector, separate from its value
  // attribute. Both have to change together, so the tests check both.
  std::string shownRows() {
    U_map* text = dom.findTextNode(node(S::numRows.get()));
    return text ? textOf(text->valAtKey(S::data.get())) : "";
  }
};

}  // namespace

TEST_CASE("Clicking a row's box makes it the last row", "[session][rackForm][rackDialog]") {
  RackDialog d(u"(3) (4)");
  CHECK(d.checkedRows() == "xx........");
  CHECK(d.attribute(S::numRows.get(), S::value) == U_val(2));
  std::string log;
  // The sink writes into the local log, so it must be taken out again before that string goes out
  // of scope.
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  d.click(S::row4.get());
  U::setLogSink(U_logSink());
  CHECK(log.find("setRackDialogNumRows") != std::string::npos);
  // Row 4 was clicked with two rows in use, so row 3 is added along with it: rows in use run from
  // 1 without gaps.
  CHECK(d.attribute(S::numRows.get(), S::value) == U_val(4));
  CHECK(d.shownRows() == "4");
  CHECK(d.checkedRows() == "xxxx......");
  CHECK(d.f.parts()->dialogInteractionCount() == 1);
}

TEST_CASE("Fewer rows reset the rows given up", "[session][rackForm][rackDialog]") {
  // Each row has its own tilt, size and angles, so a reset that hits the wrong row or skips a
  // field shows up. Row 4 is the one with any size.
  RackDialog d(u"10 (3 x 50mm 1 2 3) 5 (4 x 40mm 1 2 3 4) -5 (2 x 30mm 7 8) 0 (2 x any_size 1 1)");
  CHECK(d.checkedRows() == "xxxx......");
  CHECK(d.checked(S::fitsAnySize4.get()));
  CHECK(d.text(S::rowTilt3.get(), S::value) == "-5");
  // Row 2 is already checked. The click does not uncheck it but makes it the last row, which gives
  // up rows 3 and 4.
  d.click(S::row2.get());
  CHECK(d.attribute(S::numRows.get(), S::value) == U_val(2));
  CHECK(d.checkedRows() == "xx........");
  // The last row that stays must keep what was entered in it.
  CHECK(d.text(S::tubeSize2.get(), S::value) == "40mm");
  CHECK(d.text(S::tubeFanAngles2.get(), S::value) == "1, 2, 3, 4");
  // Index 2 is row 3, the first one given up. The backup value has to be emptied with the value,
  // or the old text would live on in it.
  for (uint32_t i = 2; i < 10; ++i) {
    INFO("row " << i + 1);
    CHECK(d.attribute(Vey_rackFormDescriptions::numTubesKey(i), S::value) == U_val(1));
    CHECK_FALSE(d.checked(Vey_rackFormDescriptions::fitsAnySizeKey(i)));
    for (U_symbol* key : {Vey_rackFormDescriptions::tubeSizeKey(i), Vey_rackFormDescriptions::rowTiltKey(i),
                          Vey_rackFormDescriptions::tubeFanAnglesKey(i)}) {
      CHECK(d.text(key, S::value) == "");
      CHECK(d.text(key, S::backupValue) == "");
    }
  }
  // The selector itself: its value is the count.
  d.dom.setAttribute(d.node(S::numRows.get()), S::value.get(), U_val(3));
  // An event on the selector takes the count from its value, so the value had to be set first.
  // Boxes and shown number then follow it to 3.
  d.click(S::numRows.get());
  CHECK(d.checkedRows() == "xxx.......");
  CHECK(d.shownRows() == "3");
  CHECK(d.f.parts()->dialogInteractionCount() == 2);
}

TEST_CASE("Typing into a row beyond the last one adds the rows up to it", "[session][rackForm][rackDialog]") {
  RackDialog d(u"(3) (4)");
  // Row 6 is marked as fitting any size by hand, so the test can show that typing a size takes the
  // mark away again.
  d.dom.addClass(d.node(S::fitsAnySize6.get()), S::checked.get());
  d.dom.removeClass(d.node(S::fitsAnySize6.get()), S::unchecked.get());
  d.dom.setAttribute(d.node(S::tubeSize6.get()), S::value.get(), U_val::newText(u"2\""));
  d.click(S::tubeSize6.get());
  // Row 6 lies beyond the two rows in use, so rows 3 to 6 are added. The size just typed has to
  // survive this.
  CHECK(d.attribute(S::numRows.get(), S::value) == U_val(6));
  CHECK(d.checkedRows() == "xxxxxx....");
  CHECK_FALSE(d.checked(S::fitsAnySize6.get()));
  CHECK(d.text(S::tubeSize6.get(), S::value) == "2\"");
  // Tube count, tilt and angles of a row within the rows only count.
  d.click(S::rowTilt3.get());
  d.click(S::tubeFanAngles5.get());
  d.click(S::numTubes1.get());
  CHECK(d.checkedRows() == "xxxxxx....");
  // One event for the size and three for the fields after it; events that change nothing are
  // counted as well.
  CHECK(d.f.parts()->dialogInteractionCount() == 4);
}

TEST_CASE("Checking Fits any size clears the row's size", "[session][rackForm][rackDialog]") {
  RackDialog d(u"50mm 3 tubes");
  CHECK(d.text(S::tubeSize1.get(), S::value) == "50mm");
  CHECK_FALSE(d.checked(S::fitsAnySize1.get()));
  // Still unchecked: the size stays.
  d.click(S::fitsAnySize1.get());
  CHECK(d.text(S::tubeSize1.get(), S::value) == "50mm");
  // The handler looks at the box as it stands after the click, so the classes are switched before
  // the event is sent.
  d.dom.addClass(d.node(S::fitsAnySize1.get()), S::checked.get());
  d.dom.removeClass(d.node(S::fitsAnySize1.get()), S::unchecked.get());
  d.click(S::fitsAnySize1.get());
  CHECK(d.text(S::tubeSize1.get(), S::value) == "");
  CHECK(d.text(S::tubeSize1.get(), S::backupValue) == "");
  // A change to a field of row 1 leaves the number of rows as it was.
  CHECK(d.checkedRows() == "x.........");
}

TEST_CASE("Events on other nodes or without a target only count", "[session][rackForm][rackDialog]") {
  RackDialog d(u"(3) (4)");
  U_val noTarget = U_val::newMap();
  REQUIRE(d.f.parts()->racks().handleRackDialogEvent(&d.dom, noTarget.getMapZ()) == Ok);
  // A null event is accepted like one without a target node. Together with the two clicks below,
  // that makes the count of 4.
  REQUIRE(d.f.parts()->racks().handleRackDialogEvent(&d.dom, nullptr) == Ok);
  d.click(S::canBeRotated.get());
  d.click(S::rackStructure.get());
  CHECK(d.checkedRows() == "xx........");
  CHECK(d.attribute(S::numRows.get(), S::value) == U_val(2));
  CHECK(d.f.parts()->dialogInteractionCount() == 4);
  // A document without the dialog's nodes changes nothing and fails nothing.
  K_domApi empty(d.f.app.platform());
  REQUIRE(d.f.parts()->racks().setRackDialogNumRows(&empty, 3) == Ok);
  // A null document is accepted too, and gives Ok.
  REQUIRE(d.f.parts()->racks().setRackDialogNumRows(nullptr, 3) == Ok);
}

TEST_CASE("The rack dialog's events arrive through the dialog handler of the session",
          "[session][rackForm][rackDialog]") {
  RackDialog d(u"(3) (4)");
  // The keyword after the event names the dialog and decides which handling the event gets.
  auto dispatch = [&](const U_val& event, const U_symbolConstant& dialog) {
    U_val args = U_val::newArray({event, U_val(dialog.get())});
    return d.f.parts()->handleDomEventOptionalArgs(args.getArrayZ());
  };
  U_val onRow5 = U_val::newMap(S::deepestHandlerNode.get(), U_val(d.node(S::row5.get())));
  // Another dialog's handling leaves the rack rows alone and counts nothing.
  CHECK(dispatch(onRow5, S::kw_vdlEffectDialog) == U_val(true));
  CHECK(d.checkedRows() == "xx........");
  CHECK(d.f.parts()->dialogInteractionCount() == 0);
  // The same event as before, now under the rack dialog's keyword, raises the rows from 2 to 5.
  CHECK(dispatch(onRow5, S::kw_vdlRackDialog) == U_val(true));
  CHECK(d.checkedRows() == "xxxxx.....");
  CHECK(d.f.parts()->dialogInteractionCount() == 1);
  // A node of another document reaches that one; no node: nothing is done.
  RackFormShow other;
  K_domApi elsewhere(other.app.platform());
  // Has the class of row 1 but belongs to a document that has none of the dialog's other nodes.
  U_map* loose = elsewhere.newNodeFromKmlText(u"[div [class {[row1 true]}]]");
  REQUIRE(loose);
  U_val onLoose = U_val::newMap(S::deepestHandlerNode.get(), U_val(loose));
  CHECK(dispatch(onLoose, S::kw_vdlRackDialog) == U_val(true));
  // Had the event reached this dialog, a click on row 1 would have cut it to "x.........".
  CHECK(d.checkedRows() == "xxxxx.....");
  CHECK(d.f.parts()->dialogInteractionCount() == 2);
  // An event without a node, or one that is no map at all, is answered with true and ends before
  // the counting. This differs from calling handleRackDialogEvent directly, which counts an event
  // without a target.
  CHECK(dispatch(U_val::newMap(), S::kw_vdlRackDialog) == U_val(true));
  CHECK(dispatch(U_val(3), S::kw_vdlRackDialog) == U_val(true));
  CHECK(d.f.parts()->dialogInteractionCount() == 2);
  K_domApi::releaseNode(&loose);
}

TEST_CASE("A node's row field is its first row class", "[session][rackForm][rackDialog]") {
  RackFormShow f;
  K_domApi dom(f.app.platform());
  // With two row classes, the order in which they are written does not decide. Both cases fit the
  // lower row first and then the lower kind: rowTilt1 with tubeSize1 gives kind 4, not 6, and
  // tubeFanAngles2 with row3 gives index 1, although a row's box is kind 1.
  struct Case {
    const char16_t* classes;
    // Status 1 means that the node has no row class. This holds for row11, past the ten rows, for
    // numRows, which belongs to no single row, and for a class that is present but set to false.
    int status;
    uint32_t row;
    // 1 is the row's box, 2 the tube count, 3 "Fits any size", 4 the size, 5 the fan angles and 6
    // the tilt.
    int kind;
  } cases[] = {
      {u"[row1 true]", Ok, 0, 1},
      {u"[numTubes3 true]", Ok, 2, 2},
      {u"[fitsAnySize10 true]", Ok, 9, 3},
      {u"[tubeSize5 true]", Ok, 4, 4},
      {u"[tubeFanAngles2 true]", Ok, 1, 5},
      {u"[rowTilt7 true]", Ok, 6, 6},
      {u"[rowTilt1 true] [tubeSize1 true]", Ok, 0, 4},
      {u"[tubeFanAngles2 true] [row3 true]", Ok, 1, 5},
      {u"[row11 true]", 1, 0, 0},
      {u"[numRows true]", 1, 0, 0},
      {u"[row2 false]", 1, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.classes));
    U_map* node = dom.newNodeFromKmlText((u"[div [class {" + std::u16string(c.classes) + u"}]]").c_str());
    REQUIRE(node);
    uint32_t row = 0;
    int kind = 0;
    CHECK(Vey_sessionRacks::rackDialogFieldOfNode(node, &row, &kind) == c.status);
    // Row and kind are compared only on success; after status 1 they have no meaning.
    if (c.status == Ok) {
      CHECK(row == c.row);
      CHECK(kind == c.kind);
    }
    K_domApi::releaseNode(&node);
  }
  uint32_t row = 0;
  int kind = 0;
  // A null node is answered like a node without a row class.
  CHECK(Vey_sessionRacks::rackDialogFieldOfNode(nullptr, &row, &kind) == 1);
}
