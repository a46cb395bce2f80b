// The report, label and diagram forms started from blueprints or defaults,
// the sort phrase of their answers, page-break headings and sort
// descriptions.
#include <catch.hpp>

#include <string>
#include <vector>

#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Strings = std::vector<std::string>;
using Vey_tables::KindBlueprints;
using Vey_tables::KindLayout;
using Vey_tables::KindScript;

// Interning gives one pointer per name, which is what lets rowOf compare keys with == instead of
// by text.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Scans the rows from the top and returns the first whose element 0 is the key, or nullptr if
// there is none. The tests use the null result as an answer too, to check that a form leaves a row
// out.
U_array* rowOf(const U_val& form, const std::u16string& key) {
  U_array* rows = form.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (rows->arrayAtIndexZ(i)->symbolAtIndexZ(0) == sym(key.c_str())) return rows->arrayAtIndexZ(i);
  return nullptr;
}

// A row holds key, label, initial value and then options, so the value is element 2. Symbols give
// their name, strings their text and other values their printed form, so numbers and flags are
// compared as text such as "12.0" or "false". A missing row yields a text naming the key, which
// makes a CHECK fail readably instead of reading through a null row.
std::string initial(const U_val& form, const std::u16string& key) {
  U_array* row = rowOf(form, key);
  if (!row) return "(no row " + u8(key) + ")";
  U_val v = row->valAtIndex(2);
  return v.isSymbol() ? nameOf(v.getSymbolZ()) : v.getWcsPermissive() ? u8(v.getWcsPermissive()) : stringified(v);
}

// The initials of the keys prefix + first ... prefix + first + count - 1.
Strings numbered(const U_val& form, const std::u16string& prefix, int first, int count) {
  Strings out;
  for (int i = first; i < first + count; ++i) {
    std::u16string key = prefix;
    // The digits from std::to_string are ASCII, so each char widens to char16_t unchanged.
    for (char c : std::to_string(i)) key += char16_t(c);
    out.push_back(initial(form, key));
  }
  return out;
}

// The keys of the form's rows in order (subtitles as their text).
Strings rowKeys(const U_val& form) {
  Strings out;
  U_array* rows = form.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_array* row = rows->arrayAtIndexZ(i);
    U_symbol* key = row->symbolAtIndexZ(0);
    // Subtitle rows share the key dummyAttribute, which would not tell them apart, so the label in
    // element 1 stands in for it.
    out.push_back(key == S::dummyAttribute.get() ? u8(row->valAtIndex(1).getWcsPermissive()) : nameOf(key));
  }
  return out;
}

// Joins what follows the initial value, each item with a trailing space, which is why the expected
// texts below end in a blank. An absent row gives an empty string, just like a row without
// options.
std::string optionsOf(const U_val& form, const std::u16string& key) {
  U_array* row = rowOf(form, key);
  std::string out;
  for (uint32_t i = 3; row && i < row->length(); ++i) {
    U_val v = row->valAtIndex(i);
    // A list whose first element is itself an array is taken as a menu's choices and cut down to a
    // marker, so the expected texts do not depend on what the menu offers.
    out += (v.isArray() && v.getArrayZ()->length() && v.getArrayZ()->arrayAtIndexZ(0) ? "[choices]" : stringified(v)) +
           " ";
  }
  return out;
}

// Writes the per-show settings and the starting blueprints that the forms take their values from.
// REQUIRE ends the test case on a failure, since later checks would then compare against data that
// was not set up.
void newShow(ShowFixture& f) {
  REQUIRE(f.show->settings().writeInitialPerShowSettings(false, -1) == Ok);
  REQUIRE(f.show->parts().addInitialBlueprints() == Ok);
}

// Sort keys count from 1, while the consolidation and page-break keys count from 0, hence the
// different first index passed to numbered.
const std::u16string kSort = u"reportsAndLabelsDefaultSortBy";

}  // namespace

TEST_CASE("The report form of setup_by_module", "[show][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  U_val form = f.show->reportFormFields(u"setup_by_module", S::script.get());
  CHECK(initial(form, u"name") == "setup_by_module");
  CHECK(initial(form, u"pageTitle") == "||Setup By Module");
  // Seven fields fill the eight slots; the spare one holds the symbol blank instead of being left
  // out of the form.
  CHECK(numbered(form, kSort, 1, 8) == Strings({"universe", "railAddress", "pinAddress", "partNumber", "position",
                                                "actionTime", "angleComposite", "blank"}));
  // This list is separate from the sort list: it has fullAddress, which the sort lacks, and stops
  // at position, leaving two of its eight slots blank.
  CHECK(numbered(form, u"consolidationField", 0, 8) ==
        Strings({"universe", "fullAddress", "railAddress", "pinAddress", "partNumber", "position", "blank", "blank"}));
  CHECK(numbered(form, u"pageBreak", 0, 4) == Strings({"universe", "railAddress", "blank", "blank"}));
  CHECK(numbered(form, u"pageBreakTitle", 0, 4) == Strings({"universe", "railAddress", "blank", "blank"}));
  CHECK(initial(form, u"pageSize") == "letter");
  CHECK(initial(form, u"pageOrientation") == "landscape");
  // This size and the padding below come from the blueprint: a form without one has 10.0 and 0.3,
  // as the next test case shows.
  CHECK(initial(form, u"emToPoints") == "12.0");
  CHECK(initial(form, u"paddingRem") == "0.5");
  CHECK(initial(form, u"consolidateChains") == "false");
  CHECK(initial(form, u"consolidateGroups") == "false");

  // Pins the order of the whole form, subtitles included, so a row that is added, dropped or moved
  // shows up here even when the checks by key still pass.
  CHECK(rowKeys(form) == Strings({"name",
                                  "pageTitle",
                                  "||1. How would you like the rows sorted?",
                                  "reportsAndLabelsDefaultSortBy1",
                                  "reportsAndLabelsDefaultSortBy2",
                                  "reportsAndLabelsDefaultSortBy3",
                                  "reportsAndLabelsDefaultSortBy4",
                                  "reportsAndLabelsDefaultSortBy5",
                                  "reportsAndLabelsDefaultSortBy6",
                                  "reportsAndLabelsDefaultSortBy7",
                                  "reportsAndLabelsDefaultSortBy8",
                                  "||2. Combine consecutive rows that have the same:",
                                  "consolidationField0",
                                  "consolidationField1",
                                  "consolidationField2",
                                  "consolidationField3",
                                  "consolidationField4",
                                  "consolidationField5",
                                  "consolidationField6",
                                  "consolidationField7",
                                  "consolidateChains",
                                  "consolidateGroups",
                                  "||3. Add page break when consecutive rows have different:",
                                  "pageBreak0",
                                  "pageBreak1",
                                  "pageBreak2",
                                  "pageBreak3",
                                  "||4. Page break subtitle includes:",
                                  "pageBreakTitle0",
                                  "pageBreakTitle1",
                                  "pageBreakTitle2",
                                  "pageBreakTitle3",
                                  "||5. Page format:",
                                  "pageSize",
                                  "pageOrientation",
                                  "emToPoints",
                                  "paddingRem"}));
  // Options form one flat run in which some keywords take a value (:width 16.0) and others stand
  // alone (:sameLine). The comparison is of the whole text, so their order counts too.
  CHECK(optionsOf(form, u"pageTitle") == ":width 16.0 :class pageTitle :sameLine ");
  // Here and for pageBreak1 the search asks for one layout keyword and leaves the other options
  // open.
  CHECK(optionsOf(form, u"reportsAndLabelsDefaultSortBy5").find(":indent") != std::string::npos);
  CHECK(optionsOf(form, u"pageBreak1").find(":sameLine") != std::string::npos);
  // For a menu, :selectorValue repeats the row's initial value, here letter, so the two have to
  // change together.
  CHECK(optionsOf(form, u"pageSize") ==
        ":width 11.0 :menuItemHeightRemp 2.5 :selectorValues [choices] :selectorValue letter :class pageSize :indent ");
  CHECK(optionsOf(form, u"emToPoints") == ":width 5.0 :sameLine :class emToPoints ");
  CHECK(optionsOf(form, u"consolidateChains") == ":isCheckbox :class consolidateChains :indent ");
  // The labels between slots follow the meaning of their section: rows combine when the first
  // field and the next are the same, but a page breaks when one field or another differs.
  CHECK(u8(rowOf(form, u"consolidationField1")->valAtIndex(1).getWcsPermissive()) == "||and");
  CHECK(u8(rowOf(form, u"pageBreak1")->valAtIndex(1).getWcsPermissive()) == "||or");
}

TEST_CASE("Report forms without a blueprint, other tables, skipped fields", "[show][forms]") {
  ShowFixture f;
  newShow(f);
  SECTION("no blueprint: the per-show sort defaults and the form's own defaults") {
    // The cast gives both list elements the type const char16_t*; a bare nullptr beside a string
    // literal would leave the list without a common type to deduce. A null name and an unknown
    // name must give the same form.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"no_such_blueprint"}) {
      U_val form = f.show->reportFormFields(name, nullptr);
      // These two fields come from the settings that newShow wrote, not from a blueprint. The
      // consolidation slots have no such source and stay blank.
      CHECK(numbered(form, kSort, 1, 3) == Strings({"railAddress", "pinAddress", "blank"}));
      CHECK(numbered(form, u"consolidationField", 0, 8) == Strings(8, "blank"));
      CHECK(initial(form, u"pageTitle") == "");
      CHECK(initial(form, u"pageOrientation") == "landscape");
      CHECK(initial(form, u"emToPoints") == "10.0");
      CHECK(initial(form, u"paddingRem") == "0.3");
    }
  }
  SECTION("keys that are not columns are skipped and the rest move up") {
    // The blueprint mixes usable and unusable entries: nope and noSuch are no columns at all, and
    // rackAngle is not one for the script table, though the layout form further down sorts by it.
    REQUIRE(f.addRows(KindBlueprints,
                      u"[{[blueprint mine] [type script_report] [consolidation [true false [nope universe "
                      u"rackAngle section]]] [pageBreak [[nope position] [noSuch]]] [pageSize useLabelSize] "
                      u"[pageOrientation sideways] [emToPoints \"big\"]}]") == Ok);
    U_val form = f.show->reportFormFields(u"mine", S::script.get());
    // Of nope, universe, rackAngle and section, two survive and close the gaps, so section lands
    // in slot 1 and not in slot 3.
    CHECK(numbered(form, u"consolidationField", 0, 3) == Strings({"universe", "section", "blank"}));
    // The blueprint's flags are true, then false, and consolidateGroups reads true, so a mix-up of
    // the two flags would show here.
    CHECK(initial(form, u"consolidateGroups") == "true");
    CHECK(numbered(form, u"pageBreak", 0, 2) == Strings({"position", "blank"}));
    // The one title key, noSuch, is skipped, which leaves the slot blank; the valid page-break
    // field position is not copied over.
    CHECK(numbered(form, u"pageBreakTitle", 0, 1) == Strings({"blank"}));
    CHECK(initial(form, u"pageSize") == "useLabelSize");
    // An orientation that is not known and a text where a number belongs both give way to the
    // form's defaults, the same landscape and 10.0 as without a blueprint.
    CHECK(initial(form, u"pageOrientation") == "landscape");
    CHECK(initial(form, u"emToPoints") == "10.0");
    // A phrase that does not read leaves the per-show sort defaults.
    REQUIRE(f.addRows(KindBlueprints, u"[{[blueprint unreadable] [sort \"size\"] [readTableBlueprintFails true]}]") ==
            Ok);
    // The blueprint asks for size, yet the slots hold the same pair as a form with no blueprint.
    CHECK(numbered(f.show->reportFormFields(u"unreadable", nullptr), kSort, 1, 2) ==
          Strings({"railAddress", "pinAddress"}));
  }
  SECTION("the chains and groups boxes only for the script table") {
    U_val layout = f.show->reportFormFields(u"rack_list_by_rack_type", S::layout.get());
    CHECK(rowOf(layout, u"consolidateChains") == nullptr);
    CHECK(rowOf(layout, u"consolidateGroups") == nullptr);
    CHECK(numbered(layout, kSort, 1, 5) == Strings({"position", "rackType", "partNumber", "rackAngle", "blank"}));
    // For this blueprint too the combining fields are their own list: size is in it and rackAngle
    // is not, the reverse of the sort above.
    CHECK(numbered(layout, u"consolidationField", 0, 5) ==
          Strings({"position", "partNumber", "size", "rackType", "blank"}));
    // With no blueprint named, the table alone decides whether the boxes appear. The label form
    // test below passes a null table and still finds consolidateChains, so null does not act like
    // layout.
    CHECK(rowOf(f.show->labelFormFields(nullptr, S::layout.get()), u"consolidateChains") == nullptr);
    CHECK(rowOf(f.show->labelFormFields(nullptr, S::script.get()), u"consolidateChains") != nullptr);
    // A table without report forms gives an undefined value, not a form with no rows.
    CHECK(f.show->reportFormFields(nullptr, S::design.get()).isUndefined());
  }
}

TEST_CASE("The label form", "[show][forms][labels]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  SECTION("avery_5260_25mm_x_67mm") {
    U_val form = f.show->labelFormFields(u"avery_5260_25mm_x_67mm", nullptr);
    CHECK(initial(form, u"numberOfColumns") == "3");
    CHECK(initial(form, u"numberOfRows") == "10");
    // The sizes are the title's inches in millimetres: 2-5/8 in is 2.625 * 25.4 = 66.675, and 1 in
    // is 25.4. The 25mm and 67mm in the blueprint's name are rounded.
    CHECK(initial(form, u"labelWidth") == "66.675");
    CHECK(initial(form, u"labelHeight") == "25.4");
    CHECK(initial(form, u"extraLeftRightSplit") == "0.5");
    CHECK(initial(form, u"extraHeightFraction") == "0.0");
    CHECK(initial(form, u"extraPadding") == "0.1");
    CHECK(initial(form, u"centerHeightFraction") == "0.5");
    CHECK(initial(form, u"pageSize") == "letter");
    CHECK(initial(form, u"pageTitle") == "||Avery 5260 1in x 2-5/8in");
    CHECK(initial(form, u"consolidateChains") == "true");
    CHECK(initial(form, u"sortByRows") == "false");
    // Builds the 16 keys from four rows, two sides and two parts, for example
    // topLeftLabelFieldProperty and then topLeftLabelFieldStyle, so the expected list reads as
    // pairs of field and style.
    Strings fields;
    for (const char16_t* row : {u"top", u"center", u"bottom", u"extra"})
      for (const char16_t* side : {u"Left", u"Right"})
        for (const char16_t* part : {u"LabelFieldProperty", u"LabelFieldStyle"})
          fields.push_back(initial(form, std::u16string(row) + side + part));
    // The two extra cells have no field but still carry a style, blackTextOnWhite, so a blank
    // field does not blank its style.
    CHECK(fields ==
          Strings({"partNumber", "boldBlackTextOnWhite", "position", "blackTextOnYellow", "fullAddress",
                   "countBasedColorsBold", "angleGraphics", "angleTextColors", "size", "sizeBasedColorsWithOutline",
                   "description", "blackTextOnBlue", "blank", "blackTextOnWhite", "blank", "blackTextOnWhite"}));
    CHECK(numbered(form, u"pageBreak", 0, 2) == Strings({"railAddress", "blank"}));
    // The label form has fewer combining slots than the report form, which runs to
    // consolidationField7, and it has no page-break title rows.
    CHECK(rowOf(form, u"consolidationField4") == nullptr);
    CHECK(rowOf(form, u"pageBreakTitle0") == nullptr);
    // The page title has no class; the measurements print in display form.
    CHECK(optionsOf(form, u"pageTitle") == ":width 16.0 :sameLine ");
    CHECK(optionsOf(form, u"pageMarginSides") == ":width 5.0 :indent :class pageMarginSides ");
    CHECK(optionsOf(form, u"topLeftLabelFieldStyle") ==
          ":width 16.0 :menuItemHeightRemp 2.5 :selectorValues [choices] :selectorValue boldBlackTextOnWhite "
          ":class topLeftLabelFieldStyle :sameLine ");
  }
  SECTION("without a blueprint, and with short measurements") {
    U_val form = f.show->labelFormFields(nullptr, nullptr);
    CHECK(initial(form, u"numberOfColumns") == "3");
    CHECK(initial(form, u"numberOfRows") == "3");
    CHECK(initial(form, u"labelWidth") == "50.0");
    CHECK(initial(form, u"labelMarginTop") == "2.0");
    // Compare this 0.25 and the top margin of 2.0 with the short blueprint below, which ends up
    // with other values for both.
    CHECK(initial(form, u"centerHeightFraction") == "0.25");
    CHECK(initial(form, u"extraHeightFraction") == "0.0");
    CHECK(initial(form, u"topLeftLabelFieldProperty") == "blank");
    CHECK(initial(form, u"bottomRightLabelFieldStyle") == "blackTextOnWhite");
    // Gives four measurements, of which the second, 4, is the number of rows. Values past the end
    // do not fall back to the form without a blueprint: the top margin becomes 0.0 instead of 2.0,
    // and the centre fraction 0.5 instead of 0.25.
    REQUIRE(f.addRows(KindBlueprints,
                      u"[{[blueprint short] [type script_labels] [format sortByRows] "
                      u"[labelMeasurements [2 4 60 20]]}]") == Ok);
    U_val shortForm = f.show->labelFormFields(u"short", nullptr);
    CHECK(initial(shortForm, u"centerHeightFraction") == "0.5");
    CHECK(initial(shortForm, u"labelMarginTop") == "0.0");
    CHECK(initial(shortForm, u"numberOfRows") == "4");
    // The word sortByRows in the blueprint's format ticks the box; the avery blueprint above
    // leaves it false.
    CHECK(initial(shortForm, u"sortByRows") == "true");
  }
}

TEST_CASE("The diagram form", "[show][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  U_val site = f.show->diagramFormFields(u"site_layout_diagram", S::layout.get());
  CHECK(initial(site, u"diagramType") == "siteLayout");
  CHECK(initial(site, u"pageOrientation") == "portrait");
  CHECK(initial(site, u"pageTitle") == "||Site Layout");
  CHECK(initial(site, u"positionNameFilter") == "");
  // The blueprint names neither a diagram type nor an orientation, so the checks below see the
  // defaults rackLayout and landscape, where site_layout_diagram had siteLayout and portrait.
  REQUIRE(f.addRows(KindBlueprints, u"[{[blueprint east] [type layout_diagram] [filter \"east\"]}]") == Ok);
  U_val east = f.show->diagramFormFields(u"east", S::layout.get());
  CHECK(initial(east, u"diagramType") == "rackLayout");
  CHECK(initial(east, u"positionNameFilter") == "east");
  CHECK(initial(east, u"pageOrientation") == "landscape");
  CHECK(rowKeys(east) == Strings({"name", "pageTitle", "||Diagram:", "diagramType", "positionNameFilter",
                                  "||Page format:", "pageSize", "pageOrientation"}));
}

// No newShow here: the phrase is built from the answers passed in, without blueprints or per-show
// settings being written first.
TEST_CASE("Sort phrase of report answers", "[show][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  auto phrase = [&](const char16_t* text) {
    U_val a = U::read(text);
    return u8(f.show->reportsSortPhrase(a.getArrayZ()));
  };
  // With nothing chosen the phrase is empty, not a sort( ) with no fields.
  CHECK(phrase(u"[[reportsAndLabelsDefaultSortBy1 blank] [reportsAndLabelsDefaultSortBy8 blank]]") == "");
  CHECK(phrase(u"[]") == "");
  // A blank slot is passed over and does not end the list, so the fourth answer still counts after
  // the blank third. A reverse choice becomes a minus sign in front of its field.
  CHECK(phrase(u"[[reportsAndLabelsDefaultSortBy1 railAddress] [reportsAndLabelsDefaultSortBy2 pinAddress] "
               u"[reportsAndLabelsDefaultSortBy3 blank] [reportsAndLabelsDefaultSortBy4 reverseSizeComposite]]") ==
        "sort( railAddress pinAddress - size )");
}

TEST_CASE("Page-break headings and sort descriptions", "[show][forms]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  Vey_editSessionApi* script = f.show->tables().editSessionOfTable(S::script.get());
  REQUIRE(script == f.show->tables().session(KindScript));
  // A table symbol without an edit session gives nullptr, whereas script and parts give the very
  // session that their kind does.
  CHECK(f.show->tables().editSessionOfTable(S::design.get()) == nullptr);
  CHECK(f.show->tables().editSessionOfTable(S::parts.get()) == f.show->tables().session(Vey_tables::KindParts));

  U_map* module = f.show->tables().blueprintNamed(sym(u"setup_by_module"));
  // The row has an empty railAddress, and the next one lacks universe altogether. Both print as
  // ---, so a heading keeps its place for each field of the blueprint's page-break title.
  U_val row = U::read(u"{[universe U2] [railAddress \"\"]}");
  CHECK(u8(f.show->pageBreakHeading(module, script, row.getMapZ(), 0)) == "Universe U2, Rail ---");
  U_val addressed = U::read(u"{[railAddress \"07\"]}");
  CHECK(u8(f.show->pageBreakHeading(module, script, addressed.getMapZ(), 0)) == "Universe ---, Rail 07");
  // The cue_list blueprint yields an empty heading, and so does a null blueprint in the check that
  // follows.
  CHECK(u8(f.show->pageBreakHeading(f.show->tables().blueprintNamed(sym(u"cue_list")), script, row.getMapZ(), 0)) ==
        "");
  CHECK(u8(f.show->pageBreakHeading(nullptr, script, row.getMapZ(), 0)) == "");
  // Set after the English checks, which would otherwise fail. The same blueprint and row now read
  // Schiene, so labels are looked up on each call; Universe has no entry and stays as it is.
  f.app.translations[u"Rail"] = u"Schiene";
  CHECK(u8(f.show->pageBreakHeading(module, script, addressed.getMapZ(), 0)) == "Universe ---, Schiene 07");

  // The description stops after four fields although this blueprint sorts by seven. It also says
  // Rail while the Schiene translation is still in place, unlike the heading above.
  CHECK(u8(f.show->sortDescription(module, script)) == "Universe > Rail > Pin > Part Number");
  CHECK(u8(f.show->sortDescription(f.show->tables().blueprintNamed(sym(u"cue_list")), script)) ==
        "Event Time > Size > Part Number");
  // The all_fields blueprint gives an empty description.
  CHECK(u8(f.show->sortDescription(f.show->tables().blueprintNamed(sym(u"all_fields")), script)) == "");
}
