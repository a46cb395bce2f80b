// The built-in blueprints of a new show, the default blueprints applied to
// its tables, and the readers of label measurements and label design.
#include <catch.hpp>

#include <algorithm>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/show/vey_blueprint_data.h"
#include "app/show/vey_label_layout.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Strings = std::vector<std::string>;

using Vey_tables::KindBlueprints;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindScript;

// The i-th name is compared with the i-th row by sid, so a built-in that is added, dropped or
// moved in the blueprint data needs the same change here. Index 20, cue_list, is also used
// directly in the first test.
const std::vector<std::string> kBuiltInOrder = {
    "basic_script_fields",
    "all_fields",
    "avery_5260_25mm_x_67mm",
    "avery_5267_13mm_x_44mm",
    "austab_a4_cl33_25mm_x_70mm",
    "label_power_a4_lp33_25mm_x_70mm",
    "avery_a4_dps_30_100_30mm_x_70mm",
    "avery_a4_l7158_27mm_x_64mm",
    "avery_a4_l4737_30mm_x_64mm",
    "avery_a4_l7160_38mm_x_64mm",
    "avery_5195_17mm_x_44mm",
    "dymo_30252_roll_28mm_x_89mm",
    "dymo_30252_roll_rotated_28mm_x_89mm",
    "dymo_30336_roll_25mm_x_54mm",
    "dymo_30336_roll_rotated_25mm_x_54mm",
    "setup_by_module",
    "rack_layout_diagrams",
    "site_layout_diagram",
    "single_shot_setup_by_module_with_pan_tilt_angles",
    "single_shot_setup_by_module_with_pitch_roll_angles",
    "cue_list",
    "setup_by_position",
    "setup_by_position_corvel_business_format",
    "setup_by_part_number",
    "chain_specifications",
    "angle_counts_per_module",
    "angle_counts_per_position",
    "rack_list_by_rack_cluster",
    "rack_list_by_rack_type",
    "product_list_by_storage_location_with_addresses",
    "product_list_by_storage_location_with_positions",
    "product_list_by_storage_location",
    "product_list_by_position",
    "product_list_by_category_with_details",
    "product_summary_per_position",
    "modules_per_position",
    "all_effects",
    "all_effects_used",
    "all_effects_having_quota",
    "all_effects_used_or_having_quota",
    "quota_positive",
    "quota_negative",
    "quota_not_zero",
    "available_positive",
    "available_negative",
    "available_less_than_10",
    "available_10_or_more",
    "available_not_zero",
};

// The blueprints rows in store order.
// The blueprint rows in the order they were added (by sid: the table's
// extension form sorts the store's rows by type and name).
std::vector<U_map*> blueprintRows(ShowFixture& f) {
  // A null rows() ends the loop at once and gives an empty result. The pointers are the store's
  // own rows, not copies, so a test can compare them by identity with what a name lookup returns.
  std::vector<U_map*> out;
  U_array* rows = f.store(KindBlueprints)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) out.push_back(rows->mapAtIndexZ(i));
  // std::sort promises nothing about equal keys, so the order is definite only while the sids are
  // distinct.
  std::sort(out.begin(), out.end(), [](U_map* a, U_map* b) {
    return a->valAtKey(S::sid.get()).getIntZ() < b->valAtKey(S::sid.get()).getIntZ();
  });
  return out;
}

// Keys come out in the row's iteration order and are not sorted here, so comparing the result with
// a list checks the order of the fields as well as their presence.
std::vector<std::string> keysOf(U_map* row) {
  std::vector<std::string> keys;
  for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
    U_symbol* key = it.getKey().getSymbolZ();
    // These three keys describe a row's place and state in a table, not the blueprint's content.
    // They are skipped so that the expected lists hold only what a blueprint sets.
    if (key != S::sid.get() && key != S::k_localSelected.get() && key != S::k_sortIndex.get())
      keys.push_back(nameOf(key));
  }
  return keys;
}

// A linear search by exact name that gives null for an unknown one. The row is not copied: it
// belongs to the array from initialBlueprints(), which has to outlive this call because callers go
// on using the pointer.
U_map* builtIn(const char* name) {
  U_array* rows = Vey_blueprintData::initialBlueprints();
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::blueprint.get())) == name) return rows->mapAtIndexZ(i);
  return nullptr;
}

// Gives the value in its written form: symbols appear bare, while strings keep their quotes and
// escapes. That is why the expected filters below carry an inner pair of quotes.
std::string field(U_map* row, const U_symbolConstant& key) { return stringified(row->valAtKey(key.get())); }

// A show with the initial settings and the built-in blueprints.
void newShow(ShowFixture& f) {
  // applyDefaultBlueprints needs both halves: the settings hold the names of the default
  // blueprints, and the rows are what those names are looked up in.
  REQUIRE(f.show->settings().writeInitialPerShowSettings(false, -1) == Ok);
  REQUIRE(f.show->parts().addInitialBlueprints() == Ok);
}

// The name must exist, or the test stops here before a null row reaches the store. removeRows
// takes an array, so the single row is wrapped in one, and its result is the number of rows
// removed.
void removeBlueprint(ShowFixture& f, const char16_t* name) {
  U_map* row = f.show->tables().blueprintNamed(U::internSymbol(name));
  REQUIRE(row);
  U_val rows = U_val::newArray({U_val(row)});
  REQUIRE(f.store(KindBlueprints)->removeRows(rows.getArrayZ()) == 1);
}

// Joins two kinds of log line, those for the show's tables and those the app double writes. The
// app lines are appended last whenever they were logged, so the result does not show how the two
// kinds interleaved.
std::vector<std::string> applications(ShowFixture& f) {
  std::vector<std::string> out = f.app.log.withPrefix("applyBlueprint ");
  for (const std::string& line : f.app.log.withPrefix("app applyBlueprint")) out.push_back(line);
  return out;
}

}  // namespace

TEST_CASE("Built-in blueprints: 48 rows in one addition, in order, none selected", "[show][blueprints]") {
  ShowFixture f;
  // Cleared so that the addRows check below sees only what addInitialBlueprints logs, not what
  // building the fixture may have logged.
  f.app.log.clear();
  REQUIRE(f.show->parts().addInitialBlueprints() == Ok);
  // One log line with the count 48 shows a single call for the whole set; adding row by row would
  // leave 48 lines.
  CHECK(f.app.log.withPrefix("addRows ") == Strings({"addRows blueprints 48"}));
  std::vector<U_map*> rows = blueprintRows(f);
  // Stops the test on a different count, since the loop indexes kBuiltInOrder by row number and
  // rows[20] is read after it.
  REQUIRE(rows.size() == kBuiltInOrder.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    CHECK(nameOf(rows[i]->symbolAtKey(S::blueprint.get())) == kBuiltInOrder[i]);
    CHECK_FALSE(rows[i]->boolAtKey(S::k_localSelected.get()));
  }
  CHECK(f.store(KindBlueprints)->numSelectedRows() == 0);
  // The show's map finds each by name; the rows are the show's own copies.
  CHECK(f.show->tables().blueprintNamed(U::internSymbol(u"cue_list")) == rows[20]);
  // A different pointer means that changing the show's row cannot alter the shared built-in one.
  CHECK(rows[0] != builtIn("basic_script_fields"));
}

TEST_CASE("Built-in blueprints: fields and their order", "[show][blueprints]") {
  U_map* basic = builtIn("basic_script_fields");
  REQUIRE(basic);
  CHECK(keysOf(basic) ==
        Strings({"blueprint", "type", "filter", "hiddenColumns", "columnWidths", "columnOrder", "blueprintNotes"}));
  CHECK(field(basic, S::type) == "script_layout");
  CHECK(field(basic, S::filter) == "\"size( all ) + position( all )\"");
  // Lists are compared as text, so a changed number, a changed order or a different number format
  // fails the check.
  CHECK(field(basic, S::hiddenColumns) ==
        "[2 7 8 10 12 13 14 15 18 19 20 21 23 24 25 26 27 29 30 31 33 34 37 38 39 42 43 44 45]");
  CHECK(field(basic, S::columnWidths) ==
        "[1 1.3686 1 0.9751 1.3437 0.5683 1.4257 1 1 1.1926 1 1.0025 1 1 1 1 1.0025 1.0025 1 1 1 1 1.2881 1 1 1 1 1 1 "
        "1 1 1 1.3411 1 1 1.0294 1 1 1 1 0.8212 1.1673]");
  // A permutation of 0 to 41: 10 is moved between 36 and 37, and 5 goes to the end. Its 42 entries
  // match the 42 column widths above, so a change to one list should keep the lengths equal.
  CHECK(field(basic, S::columnOrder) ==
        "[0 1 2 3 4 6 7 8 9 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 10 37 38 "
        "39 40 41 5]");
  CHECK(field(basic, S::blueprintNotes) == "\"Example for scripting.\"");

  // Each kind keeps its fields in the blueprints table's order, the ones a
  // blueprint leaves unset left out.
  CHECK(keysOf(builtIn("avery_5260_25mm_x_67mm")) ==
        Strings({"blueprint", "type", "filter", "sort", "consolidation", "pageBreak", "pageTitle", "labelMeasurements",
                 "labelDesign"}));
  // The only difference from the list above is pageSize, which must sit between pageBreak and
  // pageTitle.
  CHECK(keysOf(builtIn("austab_a4_cl33_25mm_x_70mm")) ==
        Strings({"blueprint", "type", "filter", "sort", "consolidation", "pageBreak", "pageSize", "pageTitle",
                 "labelMeasurements", "labelDesign"}));
  CHECK(keysOf(builtIn("site_layout_diagram")) ==
        Strings({"blueprint", "type", "filter", "pageSize", "format", "pageOrientation", "pageTitle"}));
  CHECK(keysOf(builtIn("setup_by_module")) ==
        Strings({"blueprint", "type", "filter", "sort", "consolidation", "pageBreak", "emToPoints", "paddingRem",
                 "pageSize", "pageOrientation", "pageTitle", "hiddenColumns", "columnWidths", "columnOrder"}));
  // Unlike setup_by_module, cue_list sets no pageBreak, and the key is then absent rather than
  // present with an empty value.
  CHECK(keysOf(builtIn("cue_list")) ==
        Strings({"blueprint", "type", "filter", "sort", "consolidation", "emToPoints", "paddingRem", "pageSize",
                 "pageOrientation", "pageTitle", "hiddenColumns", "columnWidths", "columnOrder"}));
  CHECK(keysOf(builtIn("quota_negative")) == Strings({"blueprint", "type", "filter", "hiddenColumns"}));

  U_map* module = builtIn("setup_by_module");
  CHECK(field(module, S::consolidation) ==
        "[false false [universe fullAddress railAddress pinAddress partNumber position]]");
  CHECK(field(module, S::pageBreak) == "[[universe railAddress] [universe railAddress]]");
  // Checks the stored type, not the amount: a whole number stored as an integer would fail here.
  CHECK(module->valAtKey(S::emToPoints.get()).isDouble());
  // Interned symbols with the same text are the same pointer, so == is enough. The leading bars
  // are part of the stored title.
  CHECK(module->symbolAtKey(S::pageTitle.get()) == U::internSymbol(u"||Setup By Module"));
  // The same filter is checked twice: here in written form, with its inner quotes escaped, and on
  // the next line as the raw characters chain != "".
  CHECK(field(builtIn("chain_specifications"), S::filter) == "\"chain != \\\"\\\"\"");
  CHECK(u8(builtIn("chain_specifications")->valAtKey(S::filter.get()).getWcsPermissive()) == "chain != \"\"");
  CHECK(field(builtIn("dymo_30336_roll_rotated_25mm_x_54mm"), S::pageSize) == "useLabelSizeRotated90DegreesClockwise");
  CHECK(field(builtIn("all_effects_used_or_having_quota"), S::filter) == "\"quota > 0 || used > 0\"");

  // Every blueprint's type names its table first.
  int labels = 0, reports = 0, diagrams = 0, effectLists = 0;
  U_array* rows = Vey_blueprintData::initialBlueprints();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    std::string type = nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::type.get()));
    // Adding a bool adds 0 or 1, so each line counts the rows of its group. Three different type
    // names count as reports.
    labels += type == "script_labels";
    reports += type == "script_report" || type == "layout_report" || type == "parts_report";
    diagrams += type == "layout_diagram";
    effectLists += type == "parts_layout";
  }
  // The four groups add up to 46 of the 48 rows; basic_script_fields, a script_layout, is one of
  // the two outside them. The extra parentheses are needed because Catch cannot take apart an
  // expression joined by &&, so a failure does not show the single counts.
  CHECK((labels == 13 && reports == 19 && diagrams == 2 && effectLists == 12));
}

TEST_CASE("Default blueprints applied to a new show's tables, quietly", "[show][blueprints]") {
  SECTION("the initial settings name basic_script_fields and all_effects") {
    ShowFixture f;
    newShow(f);
    // newShow has its own log lines, so the log is emptied right before the call under test. The
    // other sections do the same before each application.
    f.app.log.clear();
    REQUIRE(f.show->parts().applyDefaultBlueprints() == Ok);
    // The parts default shows up twice, once for the show's own parts table and once for the
    // effect collections, while the script default has a single line.
    CHECK(applications(f) ==
          Strings({"applyBlueprint script basic_script_fields quiet", "applyBlueprint parts all_effects quiet",
                   "app applyBlueprintToEffectCollections all_effects quiet"}));
  }
  SECTION("a default that names a vanished blueprint falls back, then to no change") {
    ShowFixture f;
    newShow(f);
    // Both settings get names other than the initial ones, so the fallback tested further down
    // cannot be mistaken for the setting still being followed.
    REQUIRE(f.show->settings().setPerShowSetting(S::defaultScriptBlueprint.get(),
                                                 U_val(U::internSymbol(u"cue_list"))) == Ok);
    REQUIRE(f.show->settings().setPerShowSetting(S::defaultPartsBlueprint.get(),
                                                 U_val(U::internSymbol(u"quota_negative"))) == Ok);
    f.app.log.clear();
    f.show->parts().applyDefaultBlueprints();
    CHECK(applications(f) ==
          Strings({"applyBlueprint script cue_list quiet", "applyBlueprint parts quota_negative quiet",
                   "app applyBlueprintToEffectCollections quota_negative quiet"}));
    // The settings keep naming the removed rows. The lookup then fails, and basic_script_fields
    // and all_effects are applied in their place.
    removeBlueprint(f, u"cue_list");
    removeBlueprint(f, u"quota_negative");
    f.app.log.clear();
    f.show->parts().applyDefaultBlueprints();
    CHECK(applications(f) ==
          Strings({"applyBlueprint script basic_script_fields quiet", "applyBlueprint parts all_effects quiet",
                   "app applyBlueprintToEffectCollections all_effects quiet"}));
    // Now the fallback rows are gone too, so neither the named blueprint nor its substitute can be
    // found and nothing is logged.
    removeBlueprint(f, u"basic_script_fields");
    removeBlueprint(f, u"all_effects");
    f.app.log.clear();
    f.show->parts().applyDefaultBlueprints();
    CHECK(applications(f).empty());
  }
  // A missing setting differs from a setting whose blueprint is missing: only the latter falls
  // back. The fallback rows are still in the table here, so their absence cannot be the reason
  // that nothing is applied.
  SECTION("without the settings nothing is applied, no fallback either") {
    ShowFixture f;
    newShow(f);
    REQUIRE(f.removePerShowSetting(S::defaultScriptBlueprint.get()) == Ok);
    f.app.log.clear();
    f.show->parts().applyDefaultBlueprints();
    // The two defaults are independent: without the script setting, the parts default is still
    // applied in both places.
    CHECK(applications(f) == Strings({"applyBlueprint parts all_effects quiet",
                                      "app applyBlueprintToEffectCollections all_effects quiet"}));
    REQUIRE(f.removePerShowSetting(S::defaultPartsBlueprint.get()) == Ok);
    f.app.log.clear();
    f.show->parts().applyDefaultBlueprints();
    CHECK(applications(f).empty());
  }
}

TEST_CASE("Blueprints are found by name ignoring letter case", "[show][blueprints]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  newShow(f);
  // The exact lookup supplies the expected row, so the checks below compare identity and not just
  // equal names.
  U_map* cueList = f.show->tables().blueprintNamed(U::internSymbol(u"cue_list"));
  REQUIRE(cueList);
  CHECK(f.show->parts().findBlueprintByName(u"CUE_LIST") == cueList);
  CHECK(f.show->parts().findBlueprintByName(u"cue_list") == cueList);
  // A name that is only a prefix must not match, and neither must an empty one.
  CHECK(f.show->parts().findBlueprintByName(u"cue_lis") == nullptr);
  CHECK(f.show->parts().findBlueprintByName(u"") == nullptr);
}

TEST_CASE("Label measurements: defaults, whole numbers, bounds and bad numbers", "[show][blueprints][labels]") {
  const std::vector<Vey_blueprintData::LabelMeasurement>& table = Vey_blueprintData::labelMeasurements();
  // Required and not just checked, because the lines below index up to 21 and the default test
  // walks the whole table against values.
  REQUIRE(table.size() == 22);
  CHECK(nameOf(table[0].key) == "numberOfColumns");
  CHECK(nameOf(table[14].key) == "centerHeightFraction");
  CHECK(nameOf(table[21].key) == "extraPadding");

  SECTION("a built-in label blueprint's 19 numbers leave the extra row at its defaults") {
    // The list fills values 0 to 18 by position. Values 19, 20 and 21 have no entry in it and come
    // from the table's defaults: 0.5, 0 and 0.1.
    Vey_labelMeasurements m =
        readLabelMeasurements(builtIn("avery_5260_25mm_x_67mm")->arrayAtKey(S::labelMeasurements.get()));
    CHECK(m.numberOfColumns() == 3);
    CHECK(m.numberOfRows() == 10);
    CHECK(m.values[2] == 66.675);
    CHECK(m.values[3] == 25.4);
    CHECK(m.values[18] == 0.2);
    CHECK(m.values[19] == 0.5);
    CHECK(m.values[20] == 0);
    CHECK(m.values[21] == 0.1);
  }
  SECTION("nothing gives every default") {
    // A null list is valid input and reads like an empty one: the result is the defaults of the
    // table.
    Vey_labelMeasurements m = readLabelMeasurements(nullptr);
    for (size_t i = 0; i < table.size(); ++i) CHECK(m.values[i] == table[i].defaultValue);
    CHECK(m.values[14] == 0.5);
    CHECK(m.values[13] == 0.25);
  }
  SECTION("clamped, rounded, and what is no finite number takes the default") {
    struct Case {
      const char16_t* text;
      int index;
      double expected;
    };
    // Each row gives a list, the position to look at and the value expected there. At position 0,
    // 60 is clamped to 10, 2.5 rounds up to 3, and the string "4" is not parsed but replaced by
    // the default 1. Position 4 keeps 2.5, so only some positions are rounded.
    const Case cases[] = {
        {u"[0]", 0, 1},       {u"[60]", 0, 10},         {u"[2.6]", 0, 3},        {u"[2.5]", 0, 3},
        {u"[1 60]", 1, 50},   {u"[1 -4]", 1, 1},        {u"[abc]", 0, 1},        {u"[\"4\"]", 0, 1},
        {u"[1 1 0.5]", 2, 1}, {u"[1 1 5000]", 2, 1000}, {u"[1 1 1 1 -3]", 4, 0}, {u"[1 1 1 1 2.5]", 4, 2.5},
    };
    for (const Case& c : cases) {
      U_val read = U::read(c.text);
      Vey_labelMeasurements m = readLabelMeasurements(read.getArrayZ());
      INFO(u8(c.text));
      CHECK(m.values[size_t(c.index)] == c.expected);
    }
    // Infinity is not clamped like a large finite number: 5000 at position 2 becomes 1000, but
    // infinity there takes the default 50.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
      // The bad value stands at positions 0, 1, 2 and 14, with eleven ones between, so it reaches
      // two whole-number entries and two fractional ones.
      U_val list = U_val::newArray({U_val(bad), U_val(bad), U_val(bad), U_val(1.0), U_val(1.0), U_val(1.0), U_val(1.0),
                                    U_val(1.0), U_val(1.0), U_val(1.0), U_val(1.0), U_val(1.0), U_val(1.0), U_val(1.0),
                                    U_val(bad)});
      Vey_labelMeasurements m = readLabelMeasurements(list.getArrayZ());
      CHECK(m.numberOfColumns() == 1);
      CHECK(m.numberOfRows() == 1);
      CHECK(m.values[2] == 50);
      CHECK(m.values[14] == 0.5);
      for (double v : m.values) CHECK(std::isfinite(v));
    }
  }
}

TEST_CASE("Label design: names matched ignoring case, unknown ones blank", "[show][blueprints][labels]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_editSessionApi* script = f.show->tables().session(KindScript);
  // The script session is passed along with the list; the test for unknown names below reuses it
  // with a hand-written one.
  Vey_labelDesign d = readLabelDesign(script, builtIn("avery_5260_25mm_x_67mm")->arrayAtKey(S::labelDesign.get()));
  std::vector<std::string> properties, styles;
  for (int i = 0; i < kNumLabelFields; ++i) {
    properties.push_back(nameOf(d.properties[size_t(i)]));
    styles.push_back(nameOf(d.styles[size_t(i)]));
  }
  CHECK(properties ==
        Strings({"partNumber", "position", "fullAddress", "angleGraphics", "size", "description", "blank", "blank"}));
  CHECK(styles == Strings({"boldBlackTextOnWhite", "blackTextOnYellow", "countBasedColorsBold", "angleTextColors",
                           "sizeBasedColorsWithOutline", "blackTextOnBlue", "blackTextOnWhite", "blackTextOnWhite"}));

  // The list is read in pairs, property then style, so field i uses entries 2i and 2i+1. Here
  // field 0 has two unknown names, field 1 two known names in capitals, and field 2 a number and a
  // string.
  U_val odd = U::read(u"[noSuchColumn noSuchStyle BLANK REDTEXTONWHITE 7 \"size\"]");
  d = readLabelDesign(script, odd.getArrayZ());
  CHECK(nameOf(d.properties[0]) == "blank");
  CHECK(nameOf(d.styles[0]) == "blackTextOnWhite");
  CHECK(nameOf(d.properties[1]) == "blank");
  // A match yields the style's own spelling and not the one in the list, so later code can compare
  // symbols directly.
  CHECK(nameOf(d.styles[1]) == "redTextOnWhite");
  // Only symbols name fields and styles.
  CHECK(nameOf(d.properties[2]) == "blank");
  CHECK(nameOf(d.styles[2]) == "blackTextOnWhite");
}

TEST_CASE("Label styles: 33 in the form's order with their texts", "[show][blueprints][labels]") {
  U_array* styles = Vey_blueprintData::labelStyles();
  REQUIRE(styles->length() == 33);
  // An entry is a pair of the style's symbol and its display text. Checking positions 0, 20, 27
  // and 32 catches a style inserted or dropped between them, since that shifts the later ones.
  CHECK(stringified(U_val(styles->arrayAtIndexZ(0))) == "[blackTextOnWhite \"||Black text on white\"]");
  CHECK(stringified(U_val(styles->arrayAtIndexZ(20))) == "[angleBasedColors \"||Fancy angle colors\"]");
  CHECK(stringified(U_val(styles->arrayAtIndexZ(27))) == "[countBasedColorsBold \"||Fancy count colors bold\"]");
  CHECK(stringified(U_val(styles->arrayAtIndexZ(32))) == "[blackOutlineOnYellow \"||Black outline on yellow\"]");
}
