// The rack creation form through the application object: the form's fields
// from the user's last description or the selected rack, with part numbers
// new over every collection and the collections offered for adding, and the
// rack parts the submitted form's rows make.
#include <string>

#include "collections_fixture.h"

namespace {

using namespace collectionsTest;

// A field is an array whose item 0 is its key symbol. An error answer is no array, so the loop
// never starts and the caller gets null, just as for a key no field has. The first field with the
// key wins.
U_array* fieldOf(const U_val& fields, const char16_t* key) {
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* f = fields.getArrayZ()->arrayAtIndexZ(i);
    if (f && f->symbolAtIndexZ(0) == sym(key)) return f;
  }
  return nullptr;
}

// What follows the keyword in the field; undefined without it.
U_val option(U_array* f, const U_symbolConstant& k) {
  // Items 0 and 2 are the key and the value, as fieldOf and valueText read them, so the search for
  // keywords starts behind them at 3. A keyword that stands last has nothing after it and counts
  // as a flag that is true.
  for (uint32_t i = 3; f && i < f->length(); ++i)
    if (f->valAtIndex(i).isSymbol() && f->symbolAtIndexZ(i) == k.get())
      return i + 1 < f->length() ? f->valAtIndex(i + 1) : U_val(true);
  return U_val();
}

// Takes a symbol's name or a string's characters, so a check need not know which of the two the
// form chose for a value.
std::string textOf(const U_val& v) {
  if (v.isSymbol()) return u8(v.getSymbolZ()->name_);
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : "";
}

// The marker "<missing>" keeps a field that is absent apart from one whose text is empty.
std::string valueText(const U_val& fields, const char16_t* key) {
  U_array* f = fieldOf(fields, key);
  return f ? textOf(f->valAtIndex(2)) : "<missing>";
}

// Answers -1 when the field, the keyword or an integer after it is missing, so a real count of 0
// still differs from no count.
int selectedCount(const U_val& fields, const char16_t* key) {
  U_val v = option(fieldOf(fields, key), S::kw_selectorValue);
  return v.isInt() ? v.getIntZ() : -1;
}

struct RackFormFixture : CollectionsFixture {
  U_val objectFormFields(const char16_t* rest) {
    U_val args = U::read(rest);
    return base.api<K_objectFormFieldsApi>(u"objectFormFieldsApi")->objectFormFieldsForScript(args.getArrayZ());
  }
  // Written through the collections object, while savedDescription reads it back through the
  // application's face, so the two need to meet at the same setting.
  void saveDescription(const char16_t* text) {
    app->collections()->storePerUserSetting(S::defaultCreateRackFormDescription.get(), U_val::newText(text));
  }
  std::string savedDescription() {
    return textOf(app->face().perUserSettingValue(S::defaultCreateRackFormDescription.get()));
  }
};

// Callers use this right after addPart and rely on a new part being appended at the end. Null
// means the collection has no rows, hence the REQUIRE before each use.
U_map* lastRow(Vey_auxParts* collection) {
  U_array* rows = rowsOf(collection->editSession());
  return rows->length() > 0 ? rows->mapAtIndexZ(rows->length() - 1) : nullptr;
}

}  // namespace

TEST_CASE("objectFormFields: the rack creation form of a new rack", "[collections][rackForm]") {
  RackFormFixture f;
  // The effect and rack forms belong to a show's editing.
  REQUIRE(isOk(f.selectParts(3)));
  // Collection 3 is already selected here, so the two errors come from the lack of a show and not
  // from the lack of a selection.
  CHECK(isError(f.objectFormFields(u"[:vdlRack]")));
  CHECK(isError(f.objectFormFields(u"[:vdlEffect]")));
  f.newShow();
  REQUIRE(isOk(f.selectParts(3)));
  SECTION("rows from the user's last description") {
    // Each parenthesis is one row: "(3 x 50mm 5 10 15)" gives numTubes1 3, tubeSize1 50mm and the
    // angles 5, 10, 15. Two of them make numRows 2.
    f.saveDescription(u"50mm (3 x 50mm 5 10 15) (4 x 50mm 0 0 0 0)");
    U_val fields = f.objectFormFields(u"[:vdlRack]");
    REQUIRE(fields.isArray());
    CHECK(selectedCount(fields, u"numRows") == 2);
    CHECK(selectedCount(fields, u"numTubes1") == 3);
    CHECK(selectedCount(fields, u"numTubes2") == 4);
    CHECK(valueText(fields, u"tubeSize1") == "50mm");
    CHECK(valueText(fields, u"tubeFanAngles1") == "5, 10, 15");
    CHECK(valueText(fields, u"tubeFanAngles2") == "0, 0, 0, 0");
  }
  SECTION("a part number no collection and not the show's own parts hold") {
    // The three numbers follow each other, one in each kind of place: the user's collection, an
    // effects file and the show's own parts. The answer 10003 is past all of them.
    f.put(f.mine(), u"10000", u"red peony");
    const int32_t file = f.newFile(false);
    f.put(f.byId(file), u"10001", u"green peony");
    Vey_show* show = f.newShow();
    f.putOwn(show, u"10002", u"blue peony");
    REQUIRE(isOk(f.selectParts(3)));
    U_val fields = f.objectFormFields(u"[:vdlRack]");
    CHECK(valueText(fields, u"partNumber") == "10003");
  }
  SECTION("the collections offered for adding leave out the generic effects") {
    f.newShow();
    REQUIRE(isOk(f.selectParts(3)));
    U_val choices = option(fieldOf(f.objectFormFields(u"[:vdlRack]"), u"collection"), S::kw_selectorValues);
    REQUIRE(choices.isArray());
    std::string ids;
    // Joining the ids into one text checks their order as well as which ones are offered.
    for (uint32_t i = 0; i < choices.getArrayZ()->length(); ++i)
      ids += std::to_string(choices.getArrayZ()->arrayAtIndexZ(i)->valAtIndex(0).getIntZ()) + " ";
    CHECK(ids == "3 2 ");
  }
}

TEST_CASE("objectFormFields: editing the selected rack and other kinds", "[collections][rackForm]") {
  RackFormFixture f;
  f.newShow();
  REQUIRE(isOk(f.selectParts(3)));
  SECTION("without a selected rack the edit form answers error") {
    CHECK(isError(f.objectFormFields(u"[:vdlRack :edit]")));
  }
  SECTION("the one selected rack fills the form and keeps its number") {
    // The part number is given here, so the edit form further down must show R3 and not a newly
    // made number.
    REQUIRE(
        isOk(f.addPart(u"[:formValues [[numRows 1] [row1 true] [numTubes1 3] [tubeSize1 \"50mm\"] "
                       u"[partNumber R3] [collection 3]]]")));
    U_map* rack = lastRow(f.mine());
    REQUIRE(rack);
    // The form edits the selected row, so the new rack has to be selected by its sid before the
    // fields are asked for.
    REQUIRE(f.registry->selectActivePartsRowBySid(rack->valAtKey(S::sid.get()).getIntZ()) == Ok);
    U_val fields = f.objectFormFields(u"[:vdlRack :edit]");
    REQUIRE(fields.isArray());
    CHECK(valueText(fields, u"partNumber") == "R3");
    CHECK(selectedCount(fields, u"numRows") == 1);
    CHECK(selectedCount(fields, u"numTubes1") == 3);
    CHECK(valueText(fields, u"tubeSize1") == "50mm");
  }
  SECTION("the effect creation form comes from the same sources") {
    U_val fields = f.objectFormFields(u"[:vdlEffect]");
    REQUIRE(fields.isArray());
    // Having description but no numRows tells the effect form from the rack form, which has the
    // row count.
    CHECK(fieldOf(fields, u"description") != nullptr);
    CHECK(fieldOf(fields, u"numRows") == nullptr);
  }
  SECTION("a kind without a form answers error") {
    CHECK(isError(f.objectFormFields(u"[]")));
    CHECK(isError(f.objectFormFields(u"[:camera]")));
    CHECK(isError(f.objectFormFields(u"[\"vdlRack\"]")));
  }
}

TEST_CASE("addPart: a rack from the rack form's rows", "[collections][rackForm]") {
  RackFormFixture f;
  REQUIRE(isOk(f.selectParts(3)));
  // Rows of 3 and 4 tubes, both 50mm, share their size: it is saved once in front, as "50mm (3)
  // (4)", and the rack has 3 + 4 = 7 tubes. With any_size each row is spelled out, and row 2,
  // given no angles, gets one 0 per tube. A tube count of 0 becomes 1 tube.
  struct Case {
    const char16_t* rows;
    const char* saved;
    int numTubes;
    const char* vdl;
    double sizeMicrons;  // negative: no size
  } cases[] = {
      {u"[numRows 1] [row1 true] [numTubes1 3] [tubeSize1 \"50mm\"]", "50mm 3 tubes", 3, "", 50000},
      {u"[numRows 2] [row1 true] [numTubes1 3] [tubeSize1 \"50mm\"] [row2 true] [numTubes2 4] [tubeSize2 \"50mm\"]",
       "50mm (3) (4)", 7, "(3) (4)", 50000},
      {u"[numRows 2] [fitsAnySize1 true] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] [fitsAnySize2 true] "
       u"[numTubes2 4]",
       "(3 x any_size 5 10 15) (4 x any_size 0 0 0 0)", 7, "(3 x any_size 5 10 15) (4 x any_size 0 0 0 0)", -1},
      {u"[numRows 1] [numTubes1 0]", "1 tube", 1, "", -1},
  };
  // The cases add to the same collection one after the other, so lastRow must be read anew after
  // each addPart.
  for (const Case& c : cases) {
    INFO(u8(c.rows));
    std::u16string args = u"[:formValues [" + std::u16string(c.rows) + u" [collection 3]]]";
    REQUIRE(isOk(f.addPart(args.c_str())));
    CHECK(f.savedDescription() == c.saved);
    U_map* row = lastRow(f.mine());
    REQUIRE(row);
    CHECK(row->symbolAtKey(S::partType.get()) == S::rack.get());
    CHECK(row->valAtKey(S::numTubes.get()).getIntZ() == c.numTubes);
    U_symbol* vdl = row->symbolAtKey(S::vdl.get());
    CHECK((vdl ? u8(vdl->name_) : std::string("<none>")) == c.vdl);
    double size = 0;
    if (c.sizeMicrons >= 0) {
      REQUIRE(row->valAtKey(S::size.get()).doublePermissive(&size) == Ok);
      // Sizes are stored in microns, 50mm being 50000, and are compared as whole numbers so a
      // fraction left by the conversion does not matter.
      CHECK(int64_t(size) == int64_t(c.sizeMicrons));
    }
  }
}
