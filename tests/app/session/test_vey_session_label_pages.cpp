// Label pages: the sheet plans a blueprint's measurements give, the sheet's
// markup read back as the document reads it, the computed label styles and
// colours, and real label PDFs read back through poppler (pdfinfo,
// pdftotext, pdftoppm).
#include <catch.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "k/table/k_table.h"
#include "session/print_test_support.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"

using Vey_tables::KindScript;

namespace {

// Interning gives one symbol for each name, so the checks can compare symbols by identity instead
// of by spelling.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// In points (72 to 25.4 mm) the labels are 189 by 72, the side margin is 12, and the space above
// and below is 38 and 34. Ten rows therefore fill a Letter page exactly: 38 + 720 + 34 = 792. The
// pixel positions and gaps checked further down rest on these numbers.
const char16_t* kSheet =
    u"[3 10 66.675 25.4 4.2333 13.4055 11.9944 2.0 2.0 2.0 0.6 0.6 0.12 0.25 0.5 0.25 0.1 0.1 0.2]";

// n script events at P1 (the first half) and P2, addresses 1-1 ... 1-n.
void addEvents(PrintShow& f, int n, bool twoPositions = false) {
  // Row i gets part number Shell(i) and address 1-(i+1), so Shell30 is the event at 1-31. Times
  // rise by 500 from 1000 and never tie, which gives the rows one clear order.
  std::u16string rows = u"[";
  for (int i = 0; i < n; ++i) {
    // The half is a whole-number division: with n = 5 the first two events are at P1 and the other
    // three at P2.
    const char16_t* position = twoPositions && i >= n / 2 ? u"P2" : u"P1";
    // Only event 4 is tilted, so a test that looks for the tilt colour needs at least five events.
    rows += u"{[position " + std::u16string(position) + u"] [actionTime " + wide(std::to_string(1000 + i * 500)) +
            u"] [partNumber Shell" + wide(std::to_string(i)) + u"] [railAddress \"1\"] [pinAddress \"" +
            wide(std::to_string(i + 1)) + u"\"] [tilt " + (i == 4 ? u"15" : u"0") + u"]}";
  }
  f.add(KindScript, (rows + u"]").c_str());
}

// A mistyped blueprint stops the test here. Passed on, it could be taken for one without entries
// and be planned with the default measurements.
U_val blueprintOf(const std::u16string& text) {
  U_val b = U::read(text.c_str());
  REQUIRE(b.isMap());
  return b;
}

// Plans from the rows the session's table holds at the time of the call, so events have to be
// added first. The defaults of 1 and 1 are portrait and Letter.
Vey_editSession::LabelSheetPlan planOf(Vey_editSession* s, const std::u16string& blueprint, int32_t orientation = 1,
                                       int32_t sizeKind = 1) {
  U_val b = blueprintOf(blueprint);
  U_val pageBreak = b.getMapZ()->valAtKey(S::pageBreak.get());
  // The planner takes the break keys as an argument of their own; a blueprint without them gives
  // an empty array, which means no breaks.
  if (!pageBreak.isArray()) pageBreak = U_val::newArray();
  Vey_editSession::LabelSheetPlan plan;
  REQUIRE(s->printing().planLabelPages(orientation, sizeKind, pageBreak.getArrayZ(), b.getMapZ(), &plan) == Ok);
  return plan;
}

}  // namespace

TEST_CASE("Label sheet plans", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);

  SECTION("the stock sheet on Letter portrait: 30 labels, a column gap and the header above") {
    addEvents(f, 31);
    auto plan = planOf(s, u"{[labelMeasurements " + std::u16string(kSheet) + u"]}");
    CHECK(plan.columns * plan.rows == 30);
    // Three labels of 189 points and two side margins of 12 leave 612 - 567 - 24 = 21 points,
    // shared by the two gaps between columns.
    CHECK(plan.gapX == Approx(10.5).margin(0.01));
    CHECK(plan.gapY == 0);
    CHECK(plan.headerAbove);
    CHECK(plan.headerHeight == Approx(13.4055 * 72 / 25.4));
    // The planned side is the 12 point margin less one column gap, 1.5 points.
    CHECK(plan.side == Approx(4.2333 * 72 / 25.4 - 10.5).margin(0.01));
    CHECK(plan.pageCount == 2);
    // 31 events are one more than a sheet holds, so the second sheet has a single label and starts
    // at row 30.
    CHECK((plan.labelCounts == std::vector<int32_t>{30, 1}));
    CHECK((plan.firstRows == std::vector<int32_t>{0, 30}));
  }
  SECTION("a changing break key starts a new sheet before it is full") {
    addEvents(f, 6, true);
    auto plan = planOf(s, u"{[labelMeasurements " + std::u16string(kSheet) + u"] [pageBreak [[position] []]]}");
    // The position changes at row 3, so each sheet stops at 3 labels although it has room for 30.
    CHECK((plan.labelCounts == std::vector<int32_t>{3, 3}));
    CHECK((plan.firstRows == std::vector<int32_t>{0, 3}));
  }
  SECTION("label-size pages: one label a page whatever the breaks") {
    addEvents(f, 5, true);
    auto plan = planOf(s,
                       u"{[labelMeasurements [1 1 89.0 28.0 0 0 0 6 6 6]] [pageBreak [[position] []]]"
                       u" [pageSize useLabelSize]}",
                       2, 3);
    CHECK(plan.labelSize);
    CHECK(plan.pageCount == 5);
    CHECK((plan.labelCounts == std::vector<int32_t>(5, 1)));
    CHECK((plan.firstRows == std::vector<int32_t>{0, 1, 2, 3, 4}));
    // The page takes the label's own size, 89 by 28 mm or about 252.28 by 79.37 points, and leaves
    // no room for a gap or a header.
    CHECK(plan.pageWidth == Approx(89.0 * 72 / 25.4));
    CHECK(plan.pageHeight == Approx(28.0 * 72 / 25.4));
    CHECK(plan.gapX == 0);
    CHECK(plan.headerHeight == 0);
  }
  SECTION("a table without rows is one page without labels") {
    auto plan = planOf(s, u"{}");
    // The plan keeps one page with a count of 0, so an empty table doesn't give a plan of no
    // pages.
    CHECK(plan.pageCount == 1);
    CHECK((plan.labelCounts == std::vector<int32_t>{0}));
  }
  SECTION("no free space above or below: a header of height 0") {
    auto plan = planOf(s, u"{[labelMeasurements [3 10 66.675 25.4 4.2333 0 0]]}");
    CHECK(plan.headerHeight == 0);
    // With 0 on both sides the header is not reported as above; only the stock sheet, with 38
    // points over 34, has it there.
    CHECK_FALSE(plan.headerAbove);
  }
}

TEST_CASE("Label measurements and design as the print reads them", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  struct Case {
    const char16_t* measurements;
    int index;
    double expected;
  };
  // The first entry is held within 1 to 10 and the second to 50 at most, a width below 1 becomes
  // 1, and a fraction of a row is rounded: 2.5 gives 3.
  const Case cases[] = {
      {u"[0]", 0, 1}, {u"[12]", 0, 10}, {u"[3 10 0.5]", 2, 1}, {u"[3 60]", 1, 50}, {u"[3 2.5]", 1, 3},
  };
  for (const Case& c : cases) {
    INFO(u8(c.measurements));
    U_val b = blueprintOf(u"{[labelMeasurements " + std::u16string(c.measurements) + u"]}");
    // Compared exactly, since each expected result is a whole number that a double holds without
    // error.
    CHECK(s->printing().labelMeasurements(b.getMapZ())[size_t(c.index)] == c.expected);
  }
  SECTION("without the array: 3 x 10 labels of 50 x 25 mm, margins of 10 mm") {
    U_val b = blueprintOf(u"{}");
    const auto m = s->printing().labelMeasurements(b.getMapZ());
    const double expected[] = {3, 10, 50, 25, 10, 10, 10, 0, 0, 0, 0.5, 0.5, 0.5, 0.25, 0.5, 0.25, 0.1, 0.1, 0.1, 0.5};
    for (size_t i = 0; i < 20; ++i) CHECK(m[i] == expected[i]);
    // Entries past the listed defaults can be read as well and are 0.
    CHECK(m[21] == 0);
  }
  SECTION("NaN and infinite entries take the defaults") {
    U_val defaults = blueprintOf(u"{[labelMeasurements []]}");
    const auto wanted = s->printing().labelMeasurements(defaults.getMapZ());
    // Built from values because the entries have to be real NaN and infinity. Infinity stands in
    // the row count, where holding it to the limit would give 50; the default is 10, so the two
    // outcomes can be told apart.
    U_val b = U_val::newMap(
        {S::labelMeasurements.get(),
         U_val::newArray({U_val(std::nan("")), U_val(std::numeric_limits<double>::infinity()), U_val(std::nan(""))})});
    const auto m = s->printing().labelMeasurements(b.getMapZ());
    // A NaN that got through would fail here, as NaN equals nothing, not even itself.
    for (size_t i = 0; i < 3; ++i) CHECK(m[i] == wanted[i]);
  }
  SECTION("styles and fields ignore letter case; unknown ones fall back") {
    U_val b = blueprintOf(u"{[labelDesign [partnumber boldblacktextonwhite nosuchfield nosuchstyle]]}");
    // Eight slots: four lines of a label with two fields each. The design lists a field and then
    // its style for each slot.
    std::array<U_symbol*, 8> fields{}, styles{};
    s->printing().labelDesign(b.getMapZ(), &fields, &styles);
    // The result is the symbol in its proper spelling, not the one typed in the blueprint, so
    // later comparisons by identity work.
    CHECK(fields[0] == S::partNumber.get());
    CHECK(styles[0] == sym(u"boldBlackTextOnWhite"));
    CHECK(fields[1] == S::blank.get());
    CHECK(styles[1] == sym(u"blackTextOnWhite"));
    // Slots the design doesn't mention are blank too, just as an unknown field name is.
    CHECK(fields[7] == S::blank.get());
  }
}

namespace {

// The sheet's table read back: [table [style {..}] [tr td td td] ...].
struct Sheet {
  // The helpers below return pointers taken from this tree, so the Sheet has to stay alive as long
  // as they are in use.
  U_val read;
  // Reading the text again is itself a check: markup with unbalanced brackets or quotes would not
  // come back as the expected array.
  explicit Sheet(const std::u16string& text) : read(U::read(text.c_str())) { REQUIRE(read.isArray()); }
  // Rows start at index 2, after the tag and the table's style.
  U_array* row(int r) const { return read.getArrayZ()->arrayAtIndexZ(uint32_t(2 + r)); }
  // A row has no style of its own, so its cells start at index 1, right after the tag.
  U_array* cell(int r, int c) const { return row(r)->arrayAtIndexZ(uint32_t(1 + c)); }
  // The label box of a filled cell; null for an empty one.
  U_array* label(int r, int c) const {
    U_array* td = cell(r, c);
    U_array* box = td ? td->arrayAtIndexZ(2) : nullptr;
    // Strings are arrays here as well, so an empty cell that holds text in the box's place must
    // not pass for a label.
    return box && box->isString() ? nullptr : box;
  }
  // An element's style is at index 1, as [style {..}] with the map at index 1 of that. Null goes
  // in and comes out as null, so lookups can be chained.
  static U_map* style(U_array* element) {
    U_array* style = element ? element->arrayAtIndexZ(1) : nullptr;
    return style ? style->mapAtIndexZ(1) : nullptr;
  }
  // A field's span holds its class, then its style.
  static U_map* fieldStyle(U_array* span) {
    U_array* style = span ? span->arrayAtIndexZ(2) : nullptr;
    return style ? style->mapAtIndexZ(1) : nullptr;
  }
  // Line k (0 to 3) of a label and its field (0 left, 1 right).
  static U_array* line(U_array* box, int k) { return box->arrayAtIndexZ(uint32_t(2 + k)); }
  // A line is built the same way: tag, style, left field, right field, four entries in all.
  static U_array* field(U_array* box, int k, int side) { return line(box, k)->arrayAtIndexZ(uint32_t(2 + side)); }
  static double height(U_array* element) {
    // Starts at -1, which no expected height equals, so a height that is never filled in can't
    // pass. The element itself must have a style.
    double d = -1;
    style(element)->valAtKey(sym(u"height")).doublePermissive(&d);
    return d;
  }
  static std::u16string text(U_array* span) {
    // The text follows the span's tag, class and style. Anything but text comes back as a marker
    // that no test expects, which also reads well in a failure message.
    U_val t = span->valAtIndex(3);
    return isTextValue(t) ? t.getWcsPermissive() : u"<none>";
  }
};

}  // namespace

TEST_CASE("Label sheet markup", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  addEvents(f, 3);

  SECTION("three labels fill the first column down, or the first row across") {
    // Both directions run on the same three events, so only the format entry can move the labels.
    for (bool across : {false, true}) {
      INFO(across);
      auto plan = planOf(s, u"{[labelMeasurements " + std::u16string(kSheet) + u"] [labelDesign [partNumber]]" +
                                (across ? u" [format sortByRows]" : u"") + u"}");
      Sheet sheet(s->printing().labelSheetText(plan, 0, 3));
      // Tag, style and ten rows: the sheet writes all its rows even when three labels are all it
      // has.
      REQUIRE(sheet.read.getArrayZ()->length() == 12);
      for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c) {
          // Across, the labels take the three cells of row 0; down, they take column 0 of rows 0
          // to 2.
          const bool filled = across ? r == 0 : c == 0 && r < 3;
          CHECK((sheet.label(r, c) != nullptr) == filled);
          // Empty cells keep the full label height of 72 points. If they shrank, the labels after
          // them would move off the printed stock.
          if (!filled) CHECK(Sheet::height(sheet.cell(r, c)) == Approx(72));
        }
      CHECK(u8(Sheet::text(Sheet::field(sheet.label(0, 0), 0, 0))) == "Shell0");
      // Shell1 pins the order as well as the cells: it is right of Shell0 when filling across and
      // below it when filling down.
      const int r1 = across ? 0 : 1, c1 = across ? 1 : 0;
      CHECK(u8(Sheet::text(Sheet::field(sheet.label(r1, c1), 0, 0))) == "Shell1");
    }
  }
  SECTION("line shares, splits and alignment") {
    struct Case {
      const char16_t* heights;
      double h[4];
    };
    // The blueprint gives shares for three lines and the fourth takes what is left. 0.2 three
    // times leaves 0.4; with 0.6 and 0.6 the second is cut to 0.4 and the third gets nothing, so
    // the shares never add up to more than 1.
    const Case cases[] = {{u"0.25 0.5 0.25", {0.25, 0.5, 0.25, 0}},
                          {u"0.6 0.6 0.2", {0.6, 0.4, 0, 0}},
                          {u"0.2 0.2 0.2", {0.2, 0.2, 0.2, 0.4}}};
    for (const Case& c : cases) {
      INFO(u8(c.heights));
      // The paddings are 0 and the height is 25.4 mm, so a line's height is simply its share of 72
      // points: 0.4 gives 28.8.
      auto plan = planOf(s, u"{[labelMeasurements [3 10 50 25.4 10 10 10 0 0 0 0.6 0.12 0.5 " +
                                std::u16string(c.heights) + u"]] [labelDesign [partNumber]]}");
      Sheet sheet(s->printing().labelSheetText(plan, 0, 3));
      U_array* box = sheet.label(0, 0);
      REQUIRE(box);
      // The absolute margin is needed where 0 is expected, because a tolerance relative to 0 is 0.
      for (int k = 0; k < 4; ++k) CHECK(Sheet::height(Sheet::line(box, k)) == Approx(72 * c.h[k]).margin(1e-9));
      const U_val right = sym(u"right");
      // The right field of the first line, split at 0.6, is aligned right; that of the second
      // line, split at 0.12, carries no alignment at all.
      CHECK(Sheet::fieldStyle(Sheet::field(box, 0, 1))->valAtKey(sym(u"textAlign")) == right);
      CHECK(Sheet::fieldStyle(Sheet::field(box, 1, 1))->valAtKey(sym(u"textAlign")).isUndefined());
    }
  }
  SECTION("a field text of quotes, brackets and a backslash prints as itself and adds no node") {
    // A show of its own, so that this one row is the whole table and lands in the first cell.
    PrintShow g;
    Vey_editSession* t = g.session(KindScript);
    // Written without escapes, the quote would end the string early and the brackets would open
    // and close nodes, among them a further cell from [td x].
    const std::u16string nasty = u"a\"b]c[d\\e] [td x]";
    // The row is made from values rather than read from text, so the characters reach the table
    // exactly as written here.
    U_val rows = U_val::newArray(
        {U_val::newMap({S::position.get(), U_val(sym(u"P1")), S::railAddress.get(), U_val::newText(nasty.c_str())})});
    REQUIRE(t->addRows(rows.getArrayZ(), false) == Ok);
    auto plan = planOf(t, u"{[labelMeasurements " + std::u16string(kSheet) + u"] [labelDesign [railAddress]]}");
    Sheet sheet(t->printing().labelSheetText(plan, 0, 1));
    CHECK(sheet.read.getArrayZ()->length() == 12);
    U_array* box = sheet.label(0, 0);
    REQUIRE(box);
    // The lengths of table, box, line and row are those of a harmless text, so nothing in the
    // field was read as markup.
    CHECK(box->length() == 6);
    CHECK(Sheet::line(box, 0)->length() == 4);
    CHECK(u8(Sheet::text(Sheet::field(box, 0, 0))) == u8(nasty));
    CHECK(sheet.row(0)->length() == 4);
  }
}

TEST_CASE("Label styles, field texts and colours", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);

  SECTION("a chain counts once on its address") {
    // The three rows of chain 5 count as one and the unchained row at 1-4 as another, which makes
    // 2. The blank address gets no entry.
    U_val rows = U::read(
        u"[{[fullAddress \"1-4\"] [chainRef 5]} {[fullAddress \"1-4\"] [chainRef 5]} {[fullAddress \"1-4\"] [chainRef "
        u"5]}"
        u" {[fullAddress \"1-4\"]} {[fullAddress \"1-5\"]} {[fullAddress \" \"]}]");
    std::map<std::u16string, int32_t> counts;
    // The counts come first and are handed to each style lookup, which sees one row at a time and
    // could not tell a shared address by itself.
    Vey_sessionPrinting::countRowsPerAddress(&counts, rows.getArrayZ());
    CHECK((counts == std::map<std::u16string, int32_t>{{u"1-4", 2}, {u"1-5", 1}}));
    U_map* chained = rows.getArrayZ()->mapAtIndexZ(0);
    U_map* alone = rows.getArrayZ()->mapAtIndexZ(4);
    CHECK(s->printing().labelStyleClass(sym(u"countBasedColors"), chained, counts) == sym(u"whiteTextOnBlack"));
    // The unchained row gets the same style as the chained ones: the count belongs to the address,
    // not to the row.
    CHECK(s->printing().labelStyleClass(sym(u"countBasedColors"), rows.getArrayZ()->mapAtIndexZ(3), counts) ==
          sym(u"whiteTextOnBlack"));
    CHECK(s->printing().labelStyleClass(sym(u"countBasedColorsBold"), alone, counts) == sym(u"boldBlackTextOnWhite"));
    CHECK(s->printing().labelStyleClass(sym(u"countBasedColorsWithOutline"), chained, counts) ==
          sym(u"blackOutlineOnWhite"));
  }
  SECTION("styles by tilt and by caliber") {
    struct Case {
      const char16_t* row;
      const char16_t* style;
      const char16_t* expected;
    };
    // A tilt above 0 picks dark red, one below 0 dark green, and 0 or no tilt white. A missing or
    // unknown part falls back to colour index 0. A style that names its colour outright stays as
    // it is, whatever the tilt.
    const Case cases[] = {
        {u"{[tilt 15]}", u"angleBasedColors", u"blackTextOnDarkRed"},
        {u"{[tilt -10]}", u"angleBasedColors", u"blackTextOnDarkGreen"},
        {u"{[tilt 0]}", u"angleBasedColors", u"blackTextOnWhite"},
        {u"{}", u"angleBasedColorsWithOutline", u"blackOutlineOnWhite"},
        {u"{[tilt 3]}", u"angleTextColors", u"darkRedTextOnWhite"},
        {u"{[tilt -3]}", u"angleBasedColorsWithOutline", u"blackOutlineOnDarkGreen"},
        {u"{[partNumber nosuchpart]}", u"sizeBasedColors", u"blackTextOnStandardColorIndex0"},
        {u"{}", u"sizeBasedColorsWithOutline", u"blackOutlineOnStandardColorIndex0"},
        {u"{[tilt 15]}", u"blackTextOnBlue", u"blackTextOnBlue"},
    };
    // Left empty, because none of these styles looks at how often an address occurs.
    std::map<std::u16string, int32_t> counts;
    for (const Case& c : cases) {
      INFO(u8(c.row) << " " << u8(c.style));
      U_val row = U::read(c.row);
      CHECK(s->printing().labelStyleClass(sym(c.style), row.getMapZ(), counts) == sym(c.expected));
    }
  }
  SECTION("field texts: full addresses and angle graphics") {
    struct Case {
      U_val in;
      const char16_t* field;
      const char16_t* out;
    };
    // Leading zeros go from the last part only if it is all digits, and one digit always stays: 07
    // becomes 7 and 00 becomes 0, but 0x is kept. For angle graphics, blank text or a plain number
    // gives the upright mark with 0 degrees.
    const Case cases[] = {
        {U_val::newText(u"1-2-07"), u"fullAddress", u"1-2-7"},
        {U_val::newText(u"1-0"), u"fullAddress", u"1-0"},
        {U_val::newText(u"1-007"), u"fullAddress", u"1-7"},
        {U_val::newText(u"1-0x"), u"fullAddress", u"1-0x"},
        {U_val::newText(u"1-00"), u"fullAddress", u"1-0"},
        {U_val::newText(u" "), u"angleGraphics", u"| 0\u00b0"},
        {U_val(3), u"angleGraphics", u"| 0\u00b0"},
        {U_val::newText(u"|/ 15 deg"), u"angleGraphics", u"|/"},
        {U_val::newText(u"| 0"), u"angleGraphics", u"| 0"},
    };
    for (const Case& c : cases) {
      // The adjustment changes the value in place, so it works on a copy of the constant case.
      U_val v = c.in;
      Vey_sessionPrinting::adjustLabelFieldText(&v, sym(c.field));
      CHECK(u8(v.getWcsPermissive()) == u8(c.out));
    }
  }
  SECTION("label colours and the outline width from the show's settings") {
    struct Case {
      U_val setting;
      const char16_t* expected;
    };
    // Three or six hex digits are taken as they are, in either case. Four digits, other letters or
    // a number in place of text give the caller's fallback.
    const Case colours[] = {{U_val::newText(u"xyz"), u"d63"},
                            {U_val::newText(u"abcd"), u"d63"},
                            {U_val::newText(u"a1b"), u"a1b"},
                            {U_val::newText(u"A1B2C3"), u"A1B2C3"},
                            {U_val(12), u"d63"}};
    for (const Case& c : colours) {
      REQUIRE(f.show->settings().setPerShowSetting(sym(u"labelsRedRgbString"), c.setting) == Ok);
      CHECK(u8(s->printing().labelColor(sym(u"labelsRedRgbString"), u"d63")) == u8(c.expected));
    }
    // These two come before any border size is set, when the width depends on the argument: 0.8
    // for 72 and 1 for 200.
    CHECK(s->printing().labelOutlineWidth(72) == Approx(0.8));
    CHECK(s->printing().labelOutlineWidth(200) == 1);
    const struct {
      U_val setting;
      // A border size of 0.5 is used as given; too large, negative and non-finite ones all end at
      // 2.
      double width;
    } outlines[] = {{U_val(12), 2},
                    {U_val(-1), 2},
                    {U_val(0.5), 0.5},
                    {U_val(std::nan("")), 2},
                    {U_val(std::numeric_limits<double>::infinity()), 2}};
    for (const auto& c : outlines) {
      REQUIRE(f.show->settings().setPerShowSetting(sym(u"labelsBorderSize"), c.setting) == Ok);
      CHECK(s->printing().labelOutlineWidth(72) == c.width);
    }
  }
  SECTION("every rule reads, the dark red ones hold the show's colour") {
    REQUIRE(f.show->settings().setPerShowSetting(sym(u"labelsDarkRedRgbString"), U_val::newText(u"a00")) == Ok);
    auto plan = planOf(s, u"{[labelMeasurements " + std::u16string(kSheet) + u"]}");
    U_val rules(false, s->printing().newLabelPageStyleRules(plan));
    // 3 header rules, then 8 + 8 + 7 + 5 + 6 + 2 + 3 + 10 + 5 + 5 label rules.
    CHECK(rules.getArrayZ()->length() == 62);
    // The rules are turned into one text, so a colour can be looked for without knowing which rule
    // holds it.
    const std::string all = u8(U_val(false, U::format(u"~s", rules)).getWcsPermissive());
    CHECK(contains(all, "blackTextOnDarkRed"));
    CHECK(contains(all, "\"a00\""));
    CHECK(contains(all, "FCEBCB"));
  }
}

TEST_CASE("Real label PDFs", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  // One event more than a sheet holds, to get a second page.
  addEvents(f, 31);
  const std::string pdf = f.path("labels.pdf");
  U_val blueprint = blueprintOf(u"{[labelMeasurements " + std::u16string(kSheet) +
                                u"] [labelDesign [fullAddress angleBasedColors partNumber blackTextOnWhite]]}");
  // Has to exist before the print starts, or the log line checked below would be missed.
  LogCapture logged;
  REQUIRE(s->printing().printLabelPages(wide(pdf).c_str(), blueprint.getMapZ()) == Ok);
  CHECK((f.platform->opened == std::vector<std::string>{pdf}));
  CHECK(contains(logged.text(), "calling newPdfDocumentBinary()"));
  const std::string info = runTool("pdfinfo '" + pdf + "'");
  CHECK(contains(info, "Pages:           2"));
  CHECK(contains(info, "612 x 792"));
  const std::string text = runTool("pdftotext -raw '" + pdf + "' -");
  for (int i = 1; i <= 31; ++i) CHECK(contains(text, "1-" + std::to_string(i)));
  CHECK(contains(text, "1 / 2"));
  // The 31st event is alone on the second sheet, so its part number must come from page 2.
  CHECK(contains(runTool("pdftotext -f 2 -l 2 -raw '" + pdf + "' -"), "Shell30"));

  // The folder is made first because the picture is written straight into it.
  std::filesystem::create_directories("test-output");
  // With -singlefile the name gets .png and no page number, which is the name checked next.
  runTool("pdftoppm -r 72 -f 1 -l 1 -singlefile -png '" + pdf + "' test-output/session_print_label_page");
  CHECK(std::filesystem::exists("test-output/session_print_label_page.png"));
  Rgb page = renderColourPage(pdf, 1);
  // Both sizes must hold before pixels are read: at 612 by 792 one pixel is one point, and the
  // positions below count on that.
  REQUIRE(page.width == 612);
  REQUIRE(page.height == 792);
  // Event 4 (tilt 15) is the fifth label down the first column: its first
  // field's box starts after the header (T), four labels of 72 points, the
  // label's top padding and the line's inset.
  const double side = 4.2333 * 72 / 25.4 - 10.5, top = 13.4055 * 72 / 25.4;
  // In numbers, x is 1.5 + 4 + 10, cut to 15, and y is 38 + 288 + 2 + 8.5, cut to 336. The 8.5 is
  // half the first line: a quarter of the 68 points left between the paddings.
  const int x = int(side + 2 * 2.0 + 10), y = int(top + 4 * 72 + 2.0 + 0.25 * 68 * 0.5);
  const uint8_t* pixel = page.at(x, y);
  INFO(int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " at " << x << "," << y);
  // No colour is set for this show, so the default dark red is expected; the 8 steps allow for
  // small differences in rendering.
  CHECK(std::abs(int(pixel[0]) - 0xbb) <= 8);
  CHECK(std::abs(int(pixel[1]) - 0x11) <= 8);
  CHECK(std::abs(int(pixel[2]) - 0x11) <= 8);
  // Its neighbour above (tilt 0) is white there.
  const uint8_t* above = page.at(x, y - 72);
  CHECK(int(above[0]) + above[1] + above[2] > 3 * 240);
}

TEST_CASE("A label page's title tells its break values and the sort", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  // Three events at each position, so the second sheet begins with Shell3.
  addEvents(f, 6, true);
  REQUIRE(f.show->settings().setPerShowSetting(S::showName.get(), U_val::newText(u"Harbour Finale")) == Ok);
  const std::string pdf = f.path("breaks.pdf");
  U_val blueprint = blueprintOf(u"{[labelMeasurements " + std::u16string(kSheet) +
                                u"] [pageBreak [[position] []]] [labelDesign [partNumber blackTextOnWhite]]}");
  REQUIRE(s->printing().printLabelPages(wide(pdf).c_str(), blueprint.getMapZ()) == Ok);
  CHECK(contains(runTool("pdfinfo '" + pdf + "'"), "Pages:           2"));
  const std::string second = runTool("pdftotext -f 2 -l 2 -raw '" + pdf + "' -");
  CHECK(contains(second, "Harbour Finale (On this page: Position P2)"));
  CHECK(contains(second, "2 / 2"));
  CHECK(contains(second, "Shell3"));
  // Shell2 is the last event at P1; finding it here would mean the break came too late.
  CHECK_FALSE(contains(second, "Shell2"));
}

TEST_CASE("A label print says when its page breaks cost sheets", "[session][print][labels]") {
  PrintShow f;
  Vey_editSession* s = f.session(KindScript);
  // Six labels on two positions: one sheet of 30 would hold them all.
  addEvents(f, 6, true);
  const std::string pdf = f.path("note.pdf");
  struct Case {
    const char* name;
    const char16_t* pageBreak;
    // The note compares the sheets printed with the sheets needed without breaks, 2 against 1 in
    // the first case. Where the numbers are equal there is no note, even if a break key is set:
    // each event has rail address 1, so that key never starts a new sheet.
    const char* note;  // empty: nothing to say
  } cases[] = {
      {"a break at each position: two sheets, not one", u"[[position] []]",
       "This template starts a new sheet of labels at each change of: Position. Sheets printed: 2; without those page "
       "breaks: 1."},
      {"no breaks", u"[[] []]", ""},
      {"a break key that never changes", u"[[railAddress] []]", ""},
  };
  // The cases share one session and the noisy one comes first, so the later ones also show that an
  // old note is cleared.
  for (const Case& c : cases) {
    INFO(c.name);
    U_val blueprint = blueprintOf(u"{[labelMeasurements " + std::u16string(kSheet) + u"] [pageBreak " + c.pageBreak +
                                  u"] [labelDesign [partNumber blackTextOnWhite]]}");
    REQUIRE(s->printing().printLabelPages(wide(pdf).c_str(), blueprint.getMapZ()) == Ok);
    CHECK(U_string::toUtf8String(s->printing().labelSheetNote().c_str()) == c.note);
  }
  // A print that does not happen leaves no note of an earlier one.
  U_val breaks = blueprintOf(u"{[labelMeasurements " + std::u16string(kSheet) + u"] [pageBreak [[position] []]]}");
  REQUIRE(s->printing().printLabelPages(wide(pdf).c_str(), breaks.getMapZ()) == Ok);
  // Makes sure there is a note to lose; without it the last check would prove nothing.
  CHECK_FALSE(s->printing().labelSheetNote().empty());
  CHECK(s->printing().printLabelPages(wide(pdf).c_str(), nullptr) == 1);
  CHECK(s->printing().labelSheetNote().empty());
}

TEST_CASE("Label pages of the label's size, and failures", "[session][print][labels]") {
  for (bool rotated : {false, true}) {
    INFO(rotated);
    PrintShow f;
    Vey_editSession* s = f.session(KindScript);
    addEvents(f, 5, true);
    const std::string pdf = f.path("roll.pdf");
    U_val blueprint = blueprintOf(std::u16string(u"{[pageSize ") +
                                  (rotated ? u"useLabelSizeRotated90DegreesClockwise" : u"useLabelSize") +
                                  u"] [labelMeasurements [1 1 89.0 28.0 0 0 0 6 6 6]] [pageBreak [[position] []]]"
                                  u" [labelDesign [fullAddress blackTextOnWhite]]}");
    REQUIRE(s->printing().printLabelPages(wide(pdf).c_str(), blueprint.getMapZ()) == Ok);
    // The page range makes pdfinfo list the size and rotation of each page.
    const std::string info = runTool("pdfinfo -f 1 -l 5 '" + pdf + "'");
    CHECK(contains(info, "Pages:           5"));
    // The size is the same in both runs: the rotated variant keeps the page at 89 by 28 mm and
    // only sets its rotation to 270.
    CHECK(contains(info, "252.283 x 79.37"));
    CHECK(contains(info, rotated ? "rot:   270" : "rot:   0\n"));
    // The fifth event on the fifth page shows that the pages follow the table's order.
    CHECK(contains(runTool("pdftotext -f 5 -l 5 -raw '" + pdf + "' -"), "1-5"));
  }
  SECTION("no blueprint is 1 and nothing; a failed page writes nothing") {
    PrintShow f;
    Vey_editSession* s = f.session(KindScript);
    addEvents(f, 3);
    const std::string pdf = f.path("failed.pdf");
    CHECK(s->printing().printLabelPages(wide(pdf).c_str(), nullptr) == 1);
    CHECK_FALSE(std::filesystem::exists(pdf));
    // Makes the very first page fail, before anything could have been drawn.
    f.platform->failPageAt = 1;
    U_val blueprint = blueprintOf(u"{}");
    LogCapture logged;
    CHECK(s->printing().printLabelPages(wide(pdf).c_str(), blueprint.getMapZ()) == 1);
    CHECK(contains(logged.text(), "error from beginPdfPage()"));
    CHECK_FALSE(std::filesystem::exists(pdf));
    CHECK(f.platform->opened.empty());
    // The table must have the session as its handler again even after a failed print, or the
    // session would no longer hear of the table's changes.
    CHECK(s->table()->callbackHandler() == s);
  }
}
