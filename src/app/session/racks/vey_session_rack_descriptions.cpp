// Rack descriptions as the rack creation form writes and reads them: the
// text built from the form's values (the common size, the count or the row
// groups, the structure words), the normalising that puts a missing size
// and count in front, the split into size, count and rest, the form's row
// keys, and the small text edit that replaces a text's first or second
// number. The row groups themselves are read by the rack functions of the
// addressing layer; nothing here parses them again.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/racks/vey_rack_form_values.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"

namespace {

using namespace Vey_rackForm;

// Plain ASCII digits only; other Unicode digits are part of words.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Each word after a single space unless the text is empty.
void appendWord(std::u16string* text, std::u16string_view word) {
  // Lets a caller pass u"" for a word that does not apply without leaving a stray space.
  if (word.empty()) return;
  if (!text->empty()) *text += u' ';
  *text += word;
}

// Only texts are read as numbers and lengths; other values leave the default.
const char16_t* textOfValue(const U_val& v) { return v.stringOrArrayStringBuffer(); }

// The adjustment word of the structure, the first that applies.
const char16_t* adjustmentWord(const Vey_rackDescriptions::RackStructureFlags& f) {
  // The order is the precedence: a structure with several of these flags set still gets a single
  // word.
  if (f.adjustablePostsOfTwo) return u"adjustable_posts_of_two";
  if (f.adjustablePostsOfFour) return u"adjustable_posts_of_four";
  if (f.pitchablePosts) return u"pitchable_posts";
  if (f.adjustableTubeAngle) return u"adjustable_tube_angle";
  if (f.adjustableRowAngle) return u"adjustable_row_angle";
  return nullptr;
}

// Symbols are interned, so comparing pointers compares names. anyOrder and any symbol not listed
// give null, and the description then says nothing about the order.
const char16_t* pinOrderWord(U_symbol* order) {
  if (order == S::sequentialByRows.get()) return u"sequential_by_rows";
  if (order == S::sequentialAcrossRows.get()) return u"sequential_across_rows";
  if (order == S::sequentialForEachRow.get()) return u"sequential_for_each_row";
  return nullptr;
}

// The initial values are those of a row the form says nothing about. The negative size also makes
// rows without a size compare equal to each other.
struct FormRow {
  int32_t tilt = 0;
  double size = -1;  // typed microns; negative: none
  uint32_t numTubes = 1;
  double angles[kMaxRowTubes] = {};
  size_t numAngles = 0;
};

// Reads one row and reports through the two flags whether it has a tilt or a fan angle. The flags
// are only ever raised, so the caller starts them at false and collects the answer over all rows.
FormRow formRow(U_array* values, uint32_t i, bool* anyTilt, bool* anyAngle) {
  FormRow row;
  double tilt = 0;
  const char16_t* tiltText = textOfValue(formValue(values, Vey_rackFormDescriptions::rowTiltKey(i)));
  // The rounded tilt decides whether the row is tilted: "0.4" becomes 0 and does not raise the
  // flag. Unreadable text leaves the tilt at 0.
  if (tiltText && K_string::readDoubleStrict(&tilt, tiltText) == Ok) row.tilt = roundedHalfUp(tilt);
  *anyTilt = *anyTilt || row.tilt != 0;
  // Only a true bool drops the row's size, whatever tubeSize holds.
  U_val anySize = formValue(values, Vey_rackFormDescriptions::fitsAnySizeKey(i));
  if (!(anySize.isBool() && anySize.getBoolZ()))
    row.size = sizeFromText(textOfValue(formValue(values, Vey_rackFormDescriptions::tubeSizeKey(i))));
  // The count has to be settled before the angles are read, because it limits how many are taken:
  // "1,2,3,4" for 2 tubes keeps 1 and 2.
  U_val count = formValue(values, Vey_rackFormDescriptions::numTubesKey(i));
  // The cast turns a negative count into a huge unsigned one, so -3 ends up at the upper limit of
  // 40, while 0 becomes 1.
  if (count.isInt()) row.numTubes = clampedTubeCount(uint32_t(count.getIntZ()));
  bool cutShort = false;
  const char16_t* angles = textOfValue(formValue(values, Vey_rackFormDescriptions::tubeFanAnglesKey(i)));
  // One unreadable entry discards the whole list: "5,x" leaves the row without angles, not with a
  // single 5.
  if (!angles || K_string::readCommaSeparatedDoubles(row.angles, row.numTubes, &row.numAngles, &cutShort, angles) != Ok)
    row.numAngles = 0;
  for (size_t k = 0; k < row.numAngles; ++k) *anyAngle = *anyAngle || roundedHalfUp(row.angles[k]) != 0;
  return row;
}

// The table of one row field's symbols, interned on first use.
U_symbol* internedRowSymbol(U_symbol* (&table)[kMaxRows], const char16_t* stem, uint32_t row) {
  // The null for a row out of range is harmless to formValue, which answers undefined for a null
  // key.
  if (row >= uint32_t(kMaxRows)) return nullptr;
  // The first entry marks the whole table as filled. The symbols count from 1, so row 0 of the
  // stem row~p is row1.
  if (!table[0])
    for (int i = 0; i < kMaxRows; ++i) table[i] = U::internSymbolFormat(stem, U_val(i + 1));
  return table[row];
}

}  // namespace

namespace Vey_rackForm {

U_val formValue(U_array* values, U_symbol* key) {
  // The null tests stand in the loop condition ahead of length(), so a missing array or key falls
  // through to undefined.
  for (uint32_t i = 0; values && key && i < values->length(); ++i) {
    U_array* pair = values->arrayAtIndexZ(i);
    // Elements that are no pair are skipped, and with a repeated key the first pair wins.
    if (pair && pair->length() >= 2 && pair->symbolAtIndexZ(0) == key) return pair->valAtIndex(1);
  }
  return U_val();
}

int32_t roundedHalfUp(double x) {
  const double r = std::floor(x + 0.5);
  // Written as a negated comparison because every comparison with NaN is false; NaN therefore
  // lands here and gives INT32_MIN.
  if (!(r > -2147483648.0)) return x > 0 ? INT32_MAX : INT32_MIN;  // NaN and the far negative side
  // The bounds are tested before the cast, since converting a double outside the int range is
  // undefined behaviour.
  if (r > 2147483647.0) return INT32_MAX;
  return int32_t(r);
}

uint32_t clampedTubeCount(uint32_t count) { return count == 0 ? 1 : std::min(count, uint32_t(kMaxRowTubes)); }

double sizeFromText(const char16_t* text) {
  double size = -1;
  // !(size >= 0) turns away NaN along with negative lengths; a length of 0 is accepted.
  if (!text || K_string::readDistance(&size, text) != Ok || !(size >= 0) || !std::isfinite(size)) return -1;
  return size;
}

std::u16string typedText(double typedMicrons) {
  U_array* made = K_string::newFormatTypedMicrons(typedMicrons);
  // Copies the characters out before the array is released on the next line.
  std::u16string out = made && made->stringBuffer() ? made->stringBuffer() : u"";
  if (made) U_array::release(made);
  return out;
}

double defaultTubeSize() {
  static const double size = K_string::typedMicronsFromMeters(3 * 0.0254, K_string::UnitInches);
  return size;
}

bool isBlank(const char16_t* text) {
  // A null text never enters the loop and counts as blank. A carriage return is not in the list
  // and counts as content.
  for (; text && *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\n') return false;
  return true;
}

// Accepts a symbol only if reading its name as a row length gives the same symbol back, so a
// length word put into a description can be read again.
bool isRowLengthSymbol(U_symbol* length) {
  return length && length != S::rowLengthNull.get() &&
         Vey_rackDescriptions::rowLengthFromDescription(length->name_) == length;
}

}  // namespace Vey_rackForm

// Each of these functions needs a table of its own. internedRowSymbol fills a table just once, so
// two fields sharing one would both get the symbols of whichever was asked for first.
U_symbol* Vey_rackFormDescriptions::rackRowLabel(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"||Row ~p", row);
}
U_symbol* Vey_rackFormDescriptions::rackRowKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"row~p", row);
}
U_symbol* Vey_rackFormDescriptions::numTubesKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"numTubes~p", row);
}
U_symbol* Vey_rackFormDescriptions::tubeSizeKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"tubeSize~p", row);
}
U_symbol* Vey_rackFormDescriptions::fitsAnySizeKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"fitsAnySize~p", row);
}
U_symbol* Vey_rackFormDescriptions::rowTiltKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"rowTilt~p", row);
}
U_symbol* Vey_rackFormDescriptions::tubeFanAnglesKey(uint32_t row) {
  static U_symbol* table[kMaxRows] = {};
  return internedRowSymbol(table, u"tubeFanAngles~p", row);
}

// Collects the structure words, then reads all rows, and only then chooses between the short form
// ("3 tubes") and one group per row, since a single tilt, angle or differing size changes how
// every group is written.
U_array* Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionFromFormValuesZ(U_array* values) {
  U_val v = formValue(values, S::rackStructure.get());
  Vey_rackDescriptions::RackStructureFlags flags;
  // Without a usable index the flags stay as constructed.
  if (v.isInt() && v.getIntZ() >= 0) Vey_rackDescriptions::rackStructureFlagsFromIndex(uint32_t(v.getIntZ()), &flags);
  v = formValue(values, S::numRows.get());
  // The same cast as for tube counts: -1 becomes huge and is cut to 10, which also keeps the index
  // inside rows. 0 is kept and yields the structure words alone.
  const uint32_t numRows = v.isInt() ? std::min(uint32_t(v.getIntZ()), uint32_t(kMaxRows)) : 1;
  v = formValue(values, S::canBeRotated.get());
  const bool canBeRotated = v.isBool() ? v.getBoolZ() : true;
  v = formValue(values, S::rackPinOrder.get());
  U_symbol* pinOrder = v.isSymbol() ? v.getSymbolZ() : S::anyOrder.get();
  v = formValue(values, S::rackRowLength.get());
  U_symbol* rowLength = v.isSymbol() ? v.getSymbolZ() : S::rowLengthNull.get();

  std::u16string words;
  appendWord(&words, flags.singleShot     ? u"single_shot"
                     : flags.cakeOrGround ? u"cake_or_ground"
                     : flags.candle       ? u"candle"
                                          : u"");
  if (!canBeRotated) appendWord(&words, u"fixed_angle");
  if (const char16_t* order = pinOrderWord(pinOrder)) appendWord(&words, order);
  if (isRowLengthSymbol(rowLength)) appendWord(&words, rowLength->name_);
  if (const char16_t* adjustment = adjustmentWord(flags)) appendWord(&words, adjustment);

  bool anyTilt = false, anyAngle = false, sameSize = true;
  FormRow rows[kMaxRows];
  for (uint32_t i = 0; i < numRows; ++i) {
    rows[i] = formRow(values, i, &anyTilt, &anyAngle);
    // Sizes are compared with row 0 exactly. Rows that all lack a size count as the same size,
    // which the last step tells apart by the sign.
    sameSize = sameSize && rows[i].size == rows[0].size;
  }
  std::u16string text = words;
  if (numRows == 1 && !anyTilt && !anyAngle) {
    U_val count(false, U::format(rows[0].numTubes == 1 ? u"~p tube" : u"~p tubes", U_val(int32_t(rows[0].numTubes))));
    // In the short form the count goes ahead of the words, because
    // numTubesAndSizeFromRackDescription looks for it at the front once the size is removed. With
    // groups the words come first.
    text = count.stringOrArrayStringBuffer();
    appendWord(&text, words);
  } else {
    // Angles bring the size into each group even when all sizes agree, giving "50mm (3 x 50mm 5 10
    // 15) (4 x 50mm 0 0 0 0)".
    const bool showSizes = !sameSize || anyAngle;
    for (uint32_t i = 0; i < numRows; ++i) {
      const FormRow& row = rows[i];
      std::u16string group;
      // Once one row is tilted, every group gets its tilt, including a 0: tilts of 10 and 0 give
      // "10 (3) 0 (4)".
      if (anyTilt) group = U_val(false, U::format(u"~p ", U_val(row.tilt))).stringOrArrayStringBuffer();
      group += u"(" +
               std::u16string(U_val(false, U::format(u"~p", U_val(int32_t(row.numTubes)))).stringOrArrayStringBuffer());
      if (showSizes) group += u" x " + (row.size >= 0 ? typedText(row.size) : std::u16string(u"any_size"));
      if (anyAngle)
        for (uint32_t k = 0; k < row.numTubes; ++k) {
          // Writes one angle per tube and fills up with 0, so 2 tubes with "-7.5" read "-7 0".
          const int32_t angle = k < row.numAngles ? roundedHalfUp(row.angles[k]) : 0;
          group += u" " + std::u16string(U_val(false, U::format(u"~p", U_val(angle))).stringOrArrayStringBuffer());
        }
      appendWord(&text, group + u")");
    }
  }
  // Only a size shared by all rows goes in front; with no rows or no named size the text stays as
  // it is.
  if (numRows > 0 && sameSize && rows[0].size >= 0) text = typedText(rows[0].size) + u" " + text;
  return U_array::newStringFromWcs(text.c_str());
}

// Works on its own copy of the description and strips it from the front, size first and then
// count, so "100mm 17 tubes" leaves an empty rest. Each output may be null when the caller has no
// use for it.
int Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(const char16_t* description, U_symbol** outRest,
                                                                 U_val* outNumTubes, U_val* outSize) {
  U_val rest = U_val::newText(description ? description : u"");
  U_val written(false, Vdl_shots::newExtractedFixedSizeFromFront(rest));
  int32_t count = 0;
  // A failed extraction is set back to 0 so that the count of the row groups can take over below.
  if (Vdl_shots::extractedQualifiedUintFromFront(&count, rest.getArrayZ(), u"tube", u"tubes") != Ok) count = 0;
  std::u16string restText = rest.stringOrArrayStringBuffer() ? rest.stringOrArrayStringBuffer() : u"";
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  while (!restText.empty() && blank(restText.back())) restText.pop_back();
  size_t start = 0;
  while (start < restText.size() && blank(restText[start])) ++start;
  restText.erase(0, start);
  Vey_racks::RackLayout layout;
  U_val common = U_val::newText(u"");
  Vey_racks::rackLayoutFromDescription(&layout, 0, restText.c_str(), defaultTubeSize(), &common);
  // Capped at INT32_MAX so that the cast to a signed count cannot turn negative.
  if (count <= 0) count = int32_t(std::min(Vey_racks::totalTubesOfLayout(layout), uint32_t(INT32_MAX)));
  if (count > 0 && outNumTubes) *outNumTubes = U_val(count);
  double size = -1;
  // A size written in front wins over the one the groups share. If neither exists the text is
  // empty and outSize keeps its value.
  const char16_t* sizeText =
      written.isArray() ? written.stringOrArrayStringBuffer() : common.stringOrArrayStringBuffer();
  if (sizeText && *sizeText && K_string::readDistance(&size, sizeText) == Ok && outSize) *outSize = U_val(size);
  if (outRest) *outRest = U::internSymbol(restText.c_str());
  return Ok;
}

U_array* Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionInternal(const char16_t* description,
                                                                                const U_val& numTubes,
                                                                                int32_t defaultNumTubes) {
  // Must come first: a blank text has no count, so it would otherwise turn into "5 tubes".
  if (isBlank(description)) return U_array::newStringFromWcs(u"");
  U_val count, size;
  numTubesAndSizeFromRackDescription(description, nullptr, &count, &size);
  U_val copy = U_val::newText(description);
  // Cuts only the size from this second copy; a written count stays in the text. For "100mm 17
  // tubes" the rest keeps its 17 tubes, and the size put back in front does not appear twice.
  U_val written(false, Vdl_shots::newExtractedFixedSizeFromFront(copy));
  std::u16string text = copy.stringOrArrayStringBuffer() ? copy.stringOrArrayStringBuffer() : u"";
  if (count.isUndefined()) {
    int32_t n = defaultNumTubes;
    // An integer is taken as it is, a finite real is truncated and clamped before the cast, and
    // anything else leaves the default.
    if (numTubes.isInt()) n = numTubes.getIntZ();
    else if (numTubes.isDouble() && std::isfinite(numTubes.getDoubleZ()))
      n = int32_t(std::clamp(std::trunc(numTubes.getDoubleZ()), -2147483648.0, 2147483647.0));
    // The format ends in a space to part the count from what follows; if nothing does, the
    // trimming at the end removes it.
    text = std::u16string(U_val(false, U::format(u"~p tubes ", U_val(n))).stringOrArrayStringBuffer()) + text;
  }
  if (size.isNumber()) text = typedText(numberValue(size)) + u" " + text;
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n')) text.pop_back();
  return U_array::newStringFromWcs(text.c_str());
}

// Without a part the count is undefined, so the default applies.
U_array* Vey_rackFormDescriptions::newMinimallyAugmentedRackDescription(const char16_t* description, U_map* part) {
  return newMinimallyAugmentedRackDescriptionInternal(description, part ? part->valAtKey(S::numTubes.get()) : U_val(),
                                                      5);
}

// Locates up to two numbers, then builds the new text around the one asked for and writes it back
// into the same array.
int Vey_rackFormDescriptions::setMaxConstraint(U_array* text, int32_t which, int32_t value) {
  if (which < 0 || which > 1 || !text || !text->isString()) return 1;
  const std::u16string s = text->stringBuffer() ? text->stringBuffer() : u"";
  auto white = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  // The first two numbers: tokens that begin with a digit or a '-' and a
  // digit; the digits end them, and what follows in their token is a word.
  size_t begin[2] = {}, end[2] = {};
  int found = 0;
  for (size_t i = 0; i < s.size() && found < 2;) {
    if (white(s[i])) {
      ++i;
      continue;
    }
    // A dash opens a number only with a digit right behind it; "-foo" is skipped as a word.
    if (isDigit(s[i]) || (s[i] == u'-' && i + 1 < s.size() && isDigit(s[i + 1]))) {
      begin[found] = i++;
      while (i < s.size() && isDigit(s[i])) ++i;
      // The end lies right after the digits, so in "12x 7" the x survives a replacement of the 12.
      end[found++] = i;
    }
    while (i < s.size() && !white(s[i])) ++i;
  }
  const std::u16string number = U_val(false, U::format(u"~p", U_val(value))).stringOrArrayStringBuffer();
  // Avoids a double space: "-foo -23 " already ends in one.
  const bool needsSpace = !s.empty() && !white(s.back());
  std::u16string result;
  if (found > which) {
    result = s.substr(0, begin[which]) + number + s.substr(end[which]);
  } else if (which == 1 && found == 1) {
    result = s + (needsSpace ? u" " : u"") + number;
  } else {
    // For a second number in a text without any, -1 fills the first place; otherwise the value
    // would be read as the first number next time.
    result = s + (needsSpace ? u" " : u"") + (which == 1 ? u"-1 " : u"") + number;
  }
  text->setWcs(result.c_str());
  return Ok;
}
