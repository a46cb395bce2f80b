// One label sheet: the table whose cells are the labels (four lines of a
// left and a right field each), the texts the fields show, the styles that
// follow an event's tilt, its effect's caliber or how many events share its
// firing address, and the style rules of every label class in the show's
// label colours.
//
// Field texts come from show files: they enter the sheet's KML text only as
// quoted texts with their quotes and backslashes escaped (~v), so no text can
// add a node to the sheet or end it early.
#include "app/session/printing/vey_session_printing.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "app/addressing/vey_caliber_colors.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Callers test this before getWcsPermissive, so a symbol, a number or an empty value counts as no
// text: an address of that kind is not counted and a cell of that kind prints blank.
bool isTextValue(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// Interning gives one symbol per name, which is why styles and fields can be compared by pointer
// with the result.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Takes over the array: the characters are copied out before the release, so the caller must not
// touch the array afterwards. A null array or one without a buffer gives an empty text.
std::u16string textOf(U_array* text) {
  std::u16string out = text && text->stringBuffer() ? text->stringBuffer() : u"";
  U_array::release(text);
  return out;
}

// Bare digits without a number sign: "d63" and "DD6633" pass, "#d63" fails on its length of four.
bool isHexColor(const std::u16string& text) {
  if (text.size() != 3 && text.size() != 6) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

// The lightest shade of each of the ten caliber classes.
constexpr const char16_t* kStandardColors[10] = {u"B7C4FB", u"FEAAB0", u"E9DFFC", u"F5E825", u"BDEEF3",
                                                 u"FFC389", u"F2FEAA", u"FED2E2", u"F3FEE1", u"FCEBCB"};

// What a line of a label is: its height, text size, inset and the widths
// of its two fields.
struct LabelLine {
  // The inset is a length, not the fraction it came from. The text size is what remains of the
  // height after one inset above and one below.
  double height = 0, textSize = 0, inset = 0, left = 0, right = 0, split = 0.5;
};

// Turns the plan's measurements into the geometry of the four lines, and hands back the width
// inside the side paddings, which the first line's div needs too. The paddings are subtracted
// here, so labelSheetText has to add them again as margins.
std::array<LabelLine, 4> labelLines(const Vey_sessionPrinting::LabelSheetPlan& plan, double* innerWidth) {
  const std::array<double, 22>& m = plan.measurements;
  const double ps = m[7], pt = m[8], pb = m[9];
  // Paddings larger than the label give a height or width of zero instead of a negative length in
  // the markup.
  const double hi = std::max(0.0, plan.labelHeight - pt - pb);
  const double wi = std::max(0.0, plan.labelWidth - 2 * ps);
  *innerWidth = wi;
  double f[4];
  // The first three lines take their fraction of the height in turn, each limited to what the ones
  // before it left, and the fourth gets the remainder. Fractions 0.5, 0.4 and 0.3 become 0.5, 0.4
  // and about 0.1, with nothing for the fourth line, so the heights cannot add up to more than the
  // label.
  f[0] = std::clamp(m[13], 0.0, 1.0);
  f[1] = std::max(0.0, std::min(m[14], 1 - f[0]));
  f[2] = std::max(0.0, std::min(m[15], 1 - f[0] - f[1]));
  f[3] = std::max(0.0, 1 - f[0] - f[1] - f[2]);
  // The fourth line's split and inset sit apart from the other three, at 19 and 21, so these lists
  // cannot become a loop over consecutive indexes.
  const double splits[4] = {m[10], m[11], m[12], m[19]};
  const double insets[4] = {m[16], m[17], m[18], m[21]};
  std::array<LabelLine, 4> lines;
  for (int k = 0; k < 4; ++k) {
    LabelLine& line = lines[size_t(k)];
    line.height = hi * f[k];
    line.textSize = line.height * (1 - 2 * insets[k]);
    line.inset = insets[k] * line.height;
    line.split = splits[k];
    // The two widths add up to the inner width, so both inline blocks fit side by side on one
    // line.
    line.left = splits[k] * wi;
    line.right = (1 - splits[k]) * wi;
  }
  return lines;
}

}  // namespace

// ---- Field texts and styles -------------------------------------------------------------------

void Vey_sessionPrinting::countRowsPerAddress(std::map<std::u16string, int32_t>* out, U_array* rows) {
  // The map is keyed by the address exactly as the row holds it, before adjustLabelFieldText
  // shortens it for display: "1-05" and "1-5" are two keys. labelStyleClass looks up the same raw
  // text, and the two must stay alike.
  out->clear();
  // Address and chain reference together form the key, so a chain that runs over two addresses
  // counts once at each of them.
  std::set<std::pair<std::u16string, int32_t>> chainsSeen;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_val address = row->valAtKey(S::fullAddress.get());
    if (!isTextValue(address)) continue;
    std::u16string text = address.getWcsPermissive();
    if (text.find_first_not_of(u" \t") == std::u16string::npos) continue;
    U_val chain = row->valAtKey(sym(u"chainRef"));
    // Reference 0, also used when the value is missing or not an integer, means no chain, and such
    // rows count one by one. Two rows without a chain and three rows of chain 7 at one address
    // give 3.
    const int32_t ref = chain.isInt() ? chain.getIntZ() : 0;
    if (ref != 0 && !chainsSeen.insert({text, ref}).second) continue;
    ++(*out)[text];
  }
}

// Changes the printed text of two fields and leaves other fields as they are. The row itself is
// not touched, so counting and styling still see the full address.
void Vey_sessionPrinting::adjustLabelFieldText(U_val* text, U_symbol* field) {
  if (!text) return;
  if (field == S::fullAddress.get()) {
    if (!isTextValue(*text)) return;
    std::u16string t = text->getWcsPermissive();
    // The last dash decides, so "2-A-05" becomes "2-A-5". A tail of one character, one that does
    // not start with 0, or one with a non-digit such as "0A" stays as it was.
    const size_t dash = t.rfind(u'-');
    if (dash == std::u16string::npos) return;
    const std::u16string tail = t.substr(dash + 1);
    if (tail.size() < 2 || tail[0] != u'0') return;
    for (char16_t c : tail)
      if (c < u'0' || c > u'9') return;
    // The integer written without its leading zeros.
    const size_t digit = tail.find_first_not_of(u'0');
    // A tail of zeros keeps one: "1-00" becomes "1-0". Working on the characters instead of a
    // parsed number means that a long tail cannot overflow.
    const std::u16string number = digit == std::u16string::npos ? u"0" : tail.substr(digit);
    *text = U_val::newText((t.substr(0, dash + 1) + number).c_str());
    return;
  }
  if (field == sym(u"angleGraphics")) {
    std::u16string t = isTextValue(*text) ? text->getWcsPermissive() : u"";
    // A missing or blank angle is printed as the zero angle, so the label does not leave the field
    // empty.
    if (t.find_first_not_of(u" \t\r\n") == std::u16string::npos) {
      *text = U_val::newText(u"| 0\u00b0");
      return;
    }
    // Keeps what stands before the first space when that is at least two characters: "ab 30"
    // becomes "ab". In a text such as the zero angle above, the space is at index 1, so the number
    // stays beside its single character.
    const size_t space = t.find(u' ');
    if (space != std::u16string::npos && space >= 2) *text = U_val::newText(t.substr(0, space).c_str());
  }
}

// Turns a style of the label design into the class name a span carries. The computed styles pick a
// class from the row; other styles are taken as class names themselves. The names returned must
// match the rules newLabelPageStyleRules writes, so rename them in both places.
U_symbol* Vey_sessionPrinting::labelStyleClass(U_symbol* style, U_map* row,
                                               const std::map<std::u16string, int32_t>& counts) {
  // An assembled row is replaced by its first original row when it has one, and tilt, part and
  // address are then read from that row.
  if (U_map* original = row ? K_rowStoreApi::firstOriginalRow(row) : nullptr) row = original;
  auto is = [style](const char16_t* name) { return style == sym(name); };
  // A missing, non-numeric or non-finite value reads as 0, which for the tilt selects the middle
  // row of the table below.
  auto number = [row](U_symbol* key) {
    double d = 0;
    U_val v = row ? row->valAtKey(key) : U_val();
    if (v.isNumber()) v.doublePermissive(&d);
    return std::isfinite(d) ? d : 0.0;
  };
  // The style picks the column of byTilt and the sign of the tilt picks the row. A tilt of -10
  // with angleTextColors gives darkGreenTextOnWhite.
  const int angle = is(u"angleBasedColors")              ? 0
                    : is(u"angleBasedColorsWithOutline") ? 1
                    : is(u"angleTextColors")             ? 2
                                                         : -1;
  if (angle >= 0) {
    static const char16_t* const byTilt[3][3] = {
        {u"blackTextOnDarkRed", u"blackOutlineOnDarkRed", u"darkRedTextOnWhite"},
        {u"blackTextOnWhite", u"blackOutlineOnWhite", u"blackTextOnWhite"},
        {u"blackTextOnDarkGreen", u"blackOutlineOnDarkGreen", u"darkGreenTextOnWhite"}};
    const double tilt = number(S::tilt.get());
    return sym(byTilt[tilt > 0 ? 0 : tilt == 0 ? 1 : 2][angle]);
  }
  if (is(u"sizeBasedColors") || is(u"sizeBasedColorsWithOutline")) {
    // Class 0 stands whenever the size cannot be found: no show, no row, no part for the row, or a
    // size that is not a finite number.
    int n = 0;
    U_map* part = nullptr;
    if (s_.show() && row && s_.show()->parts().partRowOfRow(row, &part) == Ok && part) {
      U_val size = part->valAtKey(S::size.get());
      double microns = 0;
      // The size is scaled before it is classed: 75000 goes in as 0.075.
      if (size.isNumber() && size.doublePermissive(&microns) == Ok && std::isfinite(microns))
        n = Vey_functions::caliberClassIndex(microns / 1e6);
    }
    // The index becomes a single digit in the class name and there are rules for 0 to 9 only; a 10
    // would produce a colon instead of a digit.
    if (n < 0 || n > 9) n = 0;
    const std::u16string prefix =
        is(u"sizeBasedColors") ? u"blackTextOnStandardColorIndex" : u"blackOutlineOnStandardColorIndex";
    return sym((prefix + char16_t(u'0' + n)).c_str());
  }
  const int count = is(u"countBasedColors")              ? 0
                    : is(u"countBasedColorsWithOutline") ? 1
                    : is(u"countBasedColorsBold")        ? 2
                                                         : -1;
  // The style picks the column and sharing the address picks the row. With
  // countBasedColorsWithOutline, an address counted 3 times gives blackOutlineOnWhite and one
  // counted once gives blackTextOnWhite. An address not in the map has count 0 and is styled like
  // a single one.
  if (count >= 0) {
    int32_t n = 0;
    U_val address = row ? row->valAtKey(S::fullAddress.get()) : U_val();
    if (isTextValue(address)) {
      auto found = counts.find(address.getWcsPermissive());
      if (found != counts.end()) n = found->second;
    }
    static const char16_t* const byCount[2][3] = {
        {u"blackTextOnWhite", u"blackTextOnWhite", u"boldBlackTextOnWhite"},
        {u"whiteTextOnBlack", u"blackOutlineOnWhite", u"boldWhiteTextOnBlack"}};
    return sym(byCount[n >= 2 ? 1 : 0][count]);
  }
  return style ? style : sym(u"blackTextOnWhite");
}

// ---- The sheet --------------------------------------------------------------------------------

std::u16string Vey_sessionPrinting::labelSheetText(const LabelSheetPlan& plan, int32_t firstRow, int32_t labelCount) {
  // Writes the grid row by row as nested nodes, opening and closing brackets in separate steps. A
  // change to one piece of markup must keep the brackets balanced with the pieces that close it
  // further down.
  const std::array<double, 22>& m = plan.measurements;
  const double ps = m[7], pt = m[8], pb = m[9];
  const int32_t c = plan.columns, r = plan.rows;
  double wi = 0;
  const std::array<LabelLine, 4> lines = labelLines(plan, &wi);
  const double lw = plan.labelWidth, lh = plan.labelHeight;
  // The white border serves as the sheet's margins, in the order top, right, bottom, left. On the
  // side where the header panel lies the border is 0, and the gaps between labels come from the
  // border spacing.
  std::u16string out = textOf(U::format(
      u"[table [style {[width ~p][boxSizing borderBox][paddingSize 0] [marginSize 0] [backgroundColor \"fff\"]"
      u" [borderSize [~p ~p ~p ~p]] [borderColor \"fff\"] [borderCollapse false] [borderSpacing [~p ~p]]}]",
      std::max(0.0, plan.pageWidth), plan.headerAbove ? 0.0 : plan.top, plan.side, plan.headerAbove ? plan.bottom : 0.0,
      plan.side, plan.gapX, plan.gapY));
  // Without a table the rows are null, so the cells below come out empty and the table is not
  // asked for any cell value.
  U_array* rows = s_.table() ? s_.table()->assembledRows() : nullptr;
  std::map<std::u16string, int32_t> counts;
  // Counted over the whole print's rows, not this sheet's, so that two labels sharing an address
  // are styled as shared even when they land on different sheets.
  countRowsPerAddress(&counts, rows);
  // Has the full label size, so that unused positions keep the columns and rows of the stock in
  // place.
  const std::u16string emptyCell = textOf(
      U::format(u"[td [style {[width ~p][height ~p][paddingSize 0][marginSize 0][backgroundColor \"fff\"][borderSize 0]"
                u"[innerBorderSize 0]}] \"\"]",
                lw, lh));
  for (int32_t sr = 0; sr < r; ++sr) {
    out += u"[tr ";
    for (int32_t sc = 0; sc < c; ++sc) {
      // Position of the cell in the filling order. With 3 columns and 10 rows, the cell at row 2,
      // column 1 (from 0) is label 7 when filling across and label 12 when filling down.
      const int32_t n = plan.acrossRows ? c * sr + sc : r * sc + sr;
      // The count is checked before the row is fetched: a partly filled sheet must not run on into
      // rows that belong to the next one.
      U_map* row = n < labelCount && rows ? rows->mapAtIndexZ(uint32_t(firstRow + n)) : nullptr;
      if (!row) {
        out += emptyCell;
        continue;
      }
      U_val texts[8];
      U_symbol* classes[8];
      for (int k = 0; k < 8; ++k) {
        U_symbol* field = plan.fields[size_t(k)];
        // An unset or blank field still yields an empty text and a class, because its span must
        // take up its width for the other field of the line to stay in place.
        U_val text = U_val::newText(u"");
        if (field && field != S::blank.get()) {
          U_val cell = s_.table()->formattedCellValueForKey(row, field, firstRow + n, true);
          text = isTextValue(cell) ? U_val::newText(cell.getWcsPermissive()) : U_val::newText(u"");
          adjustLabelFieldText(&text, field);
        }
        texts[k] = text;
        classes[k] = labelStyleClass(plan.styles[size_t(k)], row, counts);
      }
      // On a sheet without a top or bottom margin, the outer rows move their content away from the
      // paper's edge. With paddings of 4 above and 3 below, the margins are 7 in the first row, 4
      // in the middle ones and 0 in the last, which leaves its 7 points underneath. The content
      // still fits, being 7 points lower than the label.
      const double topMargin = sr == 0       ? (r >= 2 && plan.top == 0 ? pt + pb : pt)
                               : sr == r - 1 ? (r >= 2 && plan.bottom == 0 ? 0 : pt)
                                             : pt;
      // The same shift sideways: with a side padding of 5 and no side margin, the first column
      // starts at 10, the middle ones at 5 and the last at 0. A single column keeps its 5.
      const double leftMargin = sc == 0       ? (c >= 2 && plan.side == 0 ? 2 * ps : ps)
                                : sc == c - 1 ? (c >= 2 && plan.side == 0 ? 0 : ps)
                                              : ps;
      out +=
          textOf(U::format(u"[td [style {[width ~p][height ~p][paddingSize 0][marginSize 0][backgroundColor "
                           u"\"fff\"][borderColor \"f00\"]"
                           u" [borderSize 0]}]",
                           lw, lh));
      for (int k = 0; k < 4; ++k) {
        const LabelLine& line = lines[size_t(k)];
        // The first line also opens the span that encloses the four lines, and it alone carries
        // the top margin, since the later lines stack below it.
        if (k == 0)
          out += textOf(U::format(
              u"[span [style {[display inlineBlock][width ~p][height ~p][innerBorderColor \"aaa\"][innerBorderSize 0]"
              u"[backgroundColor \"fff\"]}] [div [style {[width ~p][height ~p][boxSizing borderBox][paddingSize 0]"
              u" [borderSize 0][marginSize [~p 0 0 ~p]][textOverflow clip] [inlineBlockOverflow clip]}]",
              lw, lh, wi, line.height, topMargin, leftMargin));
        else
          out += textOf(
              U::format(u"[div [style {[width ~p][height ~p][boxSizing borderBox][paddingSize 0]"
                        u" [borderSize 0][marginSize [0 0 0 ~p]][textOverflow clip] [inlineBlockOverflow clip]}]",
                        wi, line.height, leftMargin));
        // Line k shows fields 2k and 2k + 1, so fields 0 and 1 share the first line and 6 and 7
        // the last. The arguments must follow the order of the placeholders.
        out += textOf(U::format(
            u"[span [class {[~p true]}] [style {[width ~p][height ~p][boxSizing borderBox][paddingSize [~p 0 0 ~p]]"
            u"[textOverflow clip][display inlineBlock][verticalAlign top] [lineHeightRem ~p] [fontSize ~p] }] \"~v\"]",
            classes[2 * k], line.left, line.height, line.inset, line.inset, line.textSize, line.textSize,
            texts[2 * k]));
        // The right field is aligned right when the left one has at least half the width (split
        // 0.7), and starts at its left edge otherwise (split 0.3). The alignment goes in through
        // ~p because it is markup and must not be quoted. The last bracket closes the line's div.
        out += textOf(U::format(
            u"[span [class {[~p true]}] [style {~p[width ~p][height ~p][boxSizing borderBox][paddingSize [~p ~p 0 ~p]]"
            u"[textOverflow clip][display inlineBlock][verticalAlign top] [lineHeightRem ~p] [fontSize ~p] }] \"~v\"]]",
            classes[2 * k + 1], line.split >= 0.5 ? u"[textAlign right]" : u"", line.right, line.height, line.inset,
            line.inset, line.inset, line.textSize, line.textSize, texts[2 * k + 1]));
      }
      // Closes the span opened with the first line, then the cell.
      out += u"]]";
    }
    out += u"]";
  }
  out += u"]";
  return out;
}

// The page index is not used: the first row and the count already determine the sheet. Without a
// document there is nothing to own the node, and the result is null.
U_map* Vey_sessionPrinting::labelSheetMarkup(K_domApi* document, const LabelSheetPlan& plan, int32_t, int32_t firstRow,
                                             int32_t labelCount) {
  if (!document) return nullptr;
  return document->newNodeFromKmlText(labelSheetText(plan, firstRow, labelCount).c_str());
}

// ---- Colours and rules ------------------------------------------------------------------------

std::u16string Vey_sessionPrinting::labelColor(U_symbol* setting, const char16_t* fallback) {
  // The fallback is used without a show, when the setting cannot be read, and when its text is not
  // plain hex digits.
  U_val v;
  if (s_.show() && s_.show()->settings().perShowSettingValue(setting, &v) == Ok && isTextValue(v) &&
      isHexColor(v.getWcsPermissive()))
    return v.getWcsPermissive();
  return fallback;
}

double Vey_sessionPrinting::labelOutlineWidth(double labelHeight) {
  U_val v;
  // The default grows with the label up to 1 point: 0.4 for a height of 36, 0.8 for 72, and 1 from
  // 90 upwards.
  double width = std::min(1.0, 0.8 * labelHeight / 72);
  if (s_.show() && s_.show()->settings().perShowSettingValue(sym(u"labelsBorderSize"), &v) == Ok && v.isNumber()) {
    v.doublePermissive(&width);
    // NaN and the infinities would be formatted into every outline rule.
    if (!std::isfinite(width)) return 2;
  }
  // A width outside 0 to 10 is replaced by 2, not moved to the nearest limit: 12 gives 2. Zero is
  // accepted and means no visible outline.
  return width < 0 || width > 10 ? 2 : width;
}

// Formats the rules as text in groups, then reads the groups back and joins them into one flat
// list.
U_array* Vey_sessionPrinting::newLabelPageStyleRules(const LabelSheetPlan& plan) {
  const double h = plan.headerHeight;
  // Padding, text and remainder add up to the header height: 20 gives 2, 10 and 8. The text stops
  // growing at 10 points and the padding at 7.2, so a higher panel only gains empty space.
  const double pad = std::min(0.1 * h, 7.2), font = std::min(0.8 * h, 10.0), rest = h - pad - font;
  // The measurement is converted from millimetres to points, while the gap and the padding are
  // already in points: 5 mm with a gap of 9 and a padding of 4 gives about 18.2.
  const double side = std::max(plan.gapX, plan.measurements[4] * 72.0 / 25.4) + plan.measurements[7];
  // The remainder goes to the side away from the labels, so the header text sits close to the
  // sheet whether the panel is above or below it.
  const double top = plan.headerAbove ? rest : pad, bottom = plan.headerAbove ? pad : rest;
  const U_val red = U_val::newText(labelColor(sym(u"labelsRedRgbString"), u"d63").c_str());
  const U_val green = U_val::newText(labelColor(sym(u"labelsGreenRgbString"), u"6d3").c_str());
  const U_val yellow = U_val::newText(labelColor(sym(u"labelsYellowRgbString"), u"cc2").c_str());
  const U_val blue = U_val::newText(labelColor(sym(u"labelsBlueRgbString"), u"7df").c_str());
  const U_val darkGreen = U_val::newText(labelColor(sym(u"labelsDarkGreenRgbString"), u"1b1").c_str());
  const U_val darkRed = U_val::newText(labelColor(sym(u"labelsDarkRedRgbString"), u"b11").c_str());
  const U_val darkBlue = U_val::newText(labelColor(sym(u"labelsDarkBlueRgbString"), u"01d").c_str());
  // One width for the whole page, repeated in the argument lists below wherever an outline rule
  // has its size placeholder.
  const double o = labelOutlineWidth(plan.labelHeight);
  // clang-format off
  std::u16string texts[] = {
    textOf(U::format(u"[[div [topPanel] {[boxSizing borderBox][fontColor \"aaa\"][marginSize 0][paddingSize 0][borderSize 0][height ~p][widthFraction 1]}]"
                     u"[span [name] {[display inlineBlock][boxSizing borderBox][height ~p][widthDifferenceRemp 10][textOverflow clip][verticalAlign top][lineHeight ~p][fontSize ~p][paddingSize [~p ~p ~p ~p]]}]]",
                     h, h, font, font, top, side, bottom, side)),
    textOf(U::format(u"[[span [pageNumber] {[display inlineBlock][boxSizing borderBox][height ~p][widthRemp 10][textAlign right][textOverflow clip][verticalAlign top][lineHeight ~p][fontSize ~p][paddingSize [~p ~p ~p ~p]]}]]",
                     h, font, font, top, side, bottom, side)),
    textOf(U::format(u"[[span [blackTextOnWhite] {[fontColor \"000\"]}][span [redTextOnWhite] {[fontColor \"~v\"]}][span [blueTextOnWhite] {[fontColor \"~v\"]}][span [greenTextOnWhite] {[fontColor \"~v\"]}]"
                     u"[span [boldBlackTextOnWhite] {[fontWeight bold][fontColor \"000\"]}][span [boldRedTextOnWhite] {[fontWeight bold][fontColor \"~v\"]}][span [boldBlueTextOnWhite] {[fontWeight bold][fontColor \"~v\"]}][span [boldGreenTextOnWhite] {[fontWeight bold][fontColor \"~v\"]}]]",
                     red, blue, green, red, blue, green)),
    textOf(U::format(u"[[span [whiteTextOnBlack] {[fontColor \"fff\"][backgroundColor \"000\"]}][span [boldWhiteTextOnBlack] {[fontWeight bold][fontColor \"fff\"][backgroundColor \"000\"]}]"
                     u"[span [yellowTextOnBlack] {[fontColor \"~v\"][backgroundColor \"000\"]}][span [boldYellowTextOnBlack] {[fontWeight bold][fontColor \"~v\"][backgroundColor \"000\"]}]"
                     u"[span [blackTextOnRed] {[fontColor \"000\"][backgroundColor \"~v\"]}][span [boldBlackTextOnRed] {[fontWeight bold][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackTextOnBlue] {[fontColor \"000\"][backgroundColor \"~v\"]}][span [boldBlackTextOnBlue] {[fontWeight bold][fontColor \"000\"][backgroundColor \"~v\"]}]]",
                     yellow, yellow, red, red, blue, blue)),
    textOf(U::format(u"[[span [blackTextOnGreen] {[fontColor \"000\"][backgroundColor \"~v\"]}][span [boldBlackTextOnGreen] {[fontWeight bold][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackTextOnYellow] {[fontColor \"000\"][backgroundColor \"~v\"]}][span [boldBlackTextOnYellow] {[fontWeight bold][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnRed] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [boldBlackOutlineOnRed] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnBlue] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]]",
                     green, green, yellow, yellow, o, red, o, red, o, blue)),
    textOf(U::format(u"[[span [boldBlackOutlineOnBlue] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnGreen] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [boldBlackOutlineOnGreen] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnYellow] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [boldBlackOutlineOnYellow] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"~v\"]}]]",
                     o, blue, o, green, o, green, o, yellow, o, yellow)),
    textOf(U::format(u"[[span [blackTextOnDarkGreen] {[fontColor \"000\"][backgroundColor \"~v\"]}][span [blackTextOnDarkBlue] {[fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnDarkGreen] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [boldBlackOutlineOnDarkBlue] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [darkGreenTextOnWhite] {[fontColor \"~v\"]}][span [darkBlueTextOnWhite] {[fontColor \"~v\"]}]]",
                     darkGreen, darkBlue, o, darkGreen, o, darkBlue, darkGreen, darkBlue)),
    textOf(U::format(u"[[span [boldBlackOutlineOnWhite] {[fontWeight bold][innerBorderSize ~p][innerBorderColor \"000\"][fontColor \"000\"][backgroundColor \"fff\"]}]"
                     u"[span [blackOutlineOnWhite] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"fff\"]}]]",
                     o, o)),
    textOf(U::format(u"[[span [blackTextOnDarkRed] {[fontColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [blackOutlineOnDarkRed] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"][backgroundColor \"~v\"]}]"
                     u"[span [darkRedTextOnWhite] {[fontColor \"~v\"]}]]",
                     darkRed, o, darkRed, darkRed)),
  };
  // clang-format on
  // Each group one list of rules, as the groups above.
  std::u16string standard = u"[", outlinedLow = u"[", outlinedHigh = u"[";
  // One plain and one outlined rule for each caliber class. The digit in the name is the index
  // labelStyleClass appends, so the order of kStandardColors decides which class gets which
  // colour.
  for (int n = 0; n < 10; ++n) {
    const std::u16string digit(1, char16_t(u'0' + n));
    standard +=
        textOf(U::format(u"[span [blackTextOnStandardColorIndex~p] {[fontColor \"000\"][backgroundColor \"~p\"]}]",
                         digit.c_str(), kStandardColors[n]));
    (n < 5 ? outlinedLow : outlinedHigh) += textOf(U::format(
        u"[span [blackOutlineOnStandardColorIndex~p] {[fontColor \"000\"][innerBorderSize ~p][innerBorderColor \"000\"]"
        u"[backgroundColor \"~p\"]}]",
        digit.c_str(), o, kStandardColors[n]));
  }
  U_array* rules = new U_array;
  auto append = [rules](const std::u16string& text) {
    // The elements of the group are pushed singly, which removes the outer list. A text that does
    // not read as an array adds no rules and reports nothing.
    U_val read = U::read(text.c_str());
    for (uint32_t i = 0; read.isArray() && i < read.getArrayZ()->length(); ++i)
      rules->push(read.getArrayZ()->valAtIndex(i));
  };
  for (const std::u16string& text : texts) append(text);
  // The three lists were started with their opening bracket and get the closing one here; without
  // it they could not be read as arrays.
  append(standard + u"]");
  append(outlinedLow + u"]");
  append(outlinedHigh + u"]");
  return rules;
}
