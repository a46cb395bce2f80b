// Rack descriptions: keyword tests and the row-group reader. The readers
// scan the text one character at a time and keep nothing between calls; a
// question about one tube rescans the description from its start.
#include "app/addressing/racks/vey_rack_description.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "u/value/u_intern_shortcuts.h"
#include "u/value/u_symbols.h"

namespace Vey_rackDescriptions {

namespace {

using View = std::u16string_view;

// A plain substring test, sensitive to case. Null text holds nothing, and a short word is also
// found inside a longer one: "cake" in "cake_or_ground".
bool holds(const char16_t* text, View word) { return text && View(text).find(word) != View::npos; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Where a number of a row-group description starts: a digit after a blank,
// a ')' or the start of the text, or a '-' directly before a digit.
bool numberStartsAt(const char16_t* text, int i) {
  // A minus counts whatever stands before it. Looking one character ahead stays within the text
  // because of its terminator.
  if (text[i] == u'-') return isDigit(text[i + 1]);
  if (!isDigit(text[i])) return false;
  // The character before the digit keeps numbers inside words from being read as angles, such as
  // the 350 of "row_mm350".
  return i == 0 || isWhite(text[i - 1]) || text[i - 1] == u')';
}
// The same for whole angle lists, where a ')' does not start one.
bool listNumberStartsAt(const char16_t* text, int i) {
  if (text[i] == u'-') return isDigit(text[i + 1]);
  return isDigit(text[i]) && (i == 0 || isWhite(text[i - 1]));
}
// An optional '-' and digits from *i on.
double readWhole(const char16_t* text, int* i) {
  bool negative = text[*i] == u'-';
  if (negative) ++*i;
  // Summing in a double keeps a long run of digits from overflowing an integer. Without any digit
  // the result is 0.
  double v = 0;
  for (; isDigit(text[*i]); ++*i) v = v * 10 + (text[*i] - u'0');
  return negative ? -v : v;
}
// Digits with ',' and '.' as decimal marks; the digits after the last mark
// are the fraction ("3,5" 3.5, ",5" 0.5, "3." 3).
double readSize(const char16_t* text, int* i) {
  // The first pass finds the end and the last mark, and the second adds up the digits. Earlier
  // marks are dropped as separators: "1,000.5" is 1000.5, but "1,000" has a single mark and is 1.
  int lastMark = -1, stop = *i;
  for (; isDigit(text[stop]) || text[stop] == u',' || text[stop] == u'.'; ++stop)
    if (!isDigit(text[stop])) lastMark = stop;
  double whole = 0, fraction = 0, scale = 1;
  for (int k = *i; k < stop; ++k) {
    if (!isDigit(text[k])) continue;
    if (lastMark >= 0 && k > lastMark) {
      scale /= 10;
      fraction += (text[k] - u'0') * scale;
    } else {
      whole = whole * 10 + (text[k] - u'0');
    }
  }
  *i = stop;
  return whole + fraction;
}
bool sizeStartsAt(const char16_t* text, int i) {
  // A mark starts a size only when a digit follows, so a lone comma or full stop between the count
  // and the size is passed over.
  return isDigit(text[i]) || ((text[i] == u',' || text[i] == u'.') && isDigit(text[i + 1]));
}

// Walks the first kMaxRowGroups row groups with their first angles.
template <class Visit>
void forEachRowGroup(const char16_t* text, Visit visit) {
  double angles[kMaxTubeAngles];
  RowGroupInfo info;
  int position = 0;
  for (uint32_t index = 0; index < uint32_t(kMaxRowGroups); ++index) {
    // The returned position is where the next group is read from. The angles array is reused for
    // each group, so a visitor may read only as many entries as the group's angleCount and the
    // array's length allow.
    position = nextRowInfo(text, position, &info, angles, kMaxTubeAngles);
    if (position < 0 || !visit(index, info, static_cast<const double*>(angles))) return;
  }
}

// The group holding the tube: Ok with its index and record, else 1.
int groupOfTube(const char16_t* text, uint32_t tube, uint32_t* outIndex, RowGroupInfo* outInfo) {
  // The sum is 64 bits wide because one count alone can be as large as UINT32_MAX.
  uint64_t running = 0;
  int status = 1;
  forEachRowGroup(text, [&](uint32_t index, const RowGroupInfo& info, const double*) {
    running += info.count;
    // Tubes are numbered from 0 across all groups. With groups of 5 and 3, tube 4 is in group 0,
    // while tube 5 passes the first total of 5 and is found in group 1, where the total is 8.
    if (running <= tube) return true;
    *outIndex = index;
    *outInfo = info;
    status = Ok;
    return false;
  });
  return status;
}

}  // namespace

// ---- Part types ------------------------------------------------------------------

U_symbol* rackPartTypeFromDescription(const char16_t* text) {
  // Order matters: "cake_or_ground" also holds "cake" and "ground".
  static const U_symbolConstant* const kinds[] = {
      &S::single_shot, &S::cake_or_ground, &S::shell_or_comet_or_mine, &S::cake,  &S::candle, &S::ground, &S::mine,
      &S::comet,       &S::shell,          &S::other_effect,           &S::flame, &S::rocket};
  for (const U_symbolConstant* kind : kinds)
    if (holds(text, kind->name())) return kind->get();
  // Null text, or text with none of the words, is taken as a mortar rack.
  return S::shell_or_comet_or_mine.get();
}

bool partTypeFitsRackPartType(U_symbol* effectPartType, U_symbol* rackPartType) {
  // An effect without a type fits nothing, not even a rack type that is null as well.
  if (!effectPartType) return false;
  if (rackPartType == S::cake_or_ground.get())
    return effectPartType == S::cake.get() || effectPartType == S::ground.get();
  if (rackPartType == S::shell_or_comet_or_mine.get())
    return effectPartType == S::shell.get() || effectPartType == S::comet.get() || effectPartType == S::mine.get();
  return effectPartType == rackPartType;
}

bool isEffectPartType(U_symbol* partType) {
  return partType && partType != S::not_an_effect.get() && partType != S::rack.get();
}

bool isFiredEffectPartType(U_symbol* partType) {
  return isEffectPartType(partType) && partType != S::flame.get() && partType != S::other_effect.get();
}

bool isNotCakeRackPartType(U_symbol* rackPartType) {
  // A null type also answers true.
  return rackPartType != S::cake.get() && rackPartType != S::cake_or_ground.get();
}

// ---- Angle groups ------------------------------------------------------------------

bool angleGroupKindFromDescription(const char16_t* text, int* outKind) {
  *outKind = holds(text, u"adjustable_row_angle")   ? 1
             : holds(text, u"adjustable_posts_of_") ? 3
             : holds(text, u"pitchable_posts")      ? 2
                                                    : 0;
  // The kind is written in both cases, 0 when none of the words is there. With several words the
  // first test decides, so an adjustable row angle wins over any posts.
  return *outKind != 0;
}

int tubesPerPost(const char16_t* text) {
  if (holds(text, u"pitchable_posts")) return 1;
  if (!text) return -1;
  constexpr View prefix = u"adjustable_posts_of_";
  size_t at = View(text).find(prefix);
  if (at == View::npos) return -1;
  // The letter after the prefix decides: "adjustable_posts_of_two" gives 2 and
  // "adjustable_posts_of_four" gives 4. If the text ends at the prefix, the terminator is read and
  // the answer is -1.
  char16_t c = text[at + prefix.size()];
  return c == u't' ? 2 : c == u'f' ? 4 : -1;
}

// ---- Row groups ------------------------------------------------------------------------

int nextRowInfo(const char16_t* text, int position, RowGroupInfo* out, double* angles, int capacity) {
  *out = RowGroupInfo();
  // A position equal to the length is allowed, since the previous group may have ended there. The
  // scan then finds the terminator and returns -1.
  if (!text || position < 0 || size_t(position) > View(text).size()) return -1;
  int i = position;
  while (text[i] && text[i] != u'(' && !numberStartsAt(text, i)) ++i;
  if (!text[i]) return -1;
  RowGroupInfo info;
  // A number before the parenthesis is the row's angle. In "-10(5x3in 0 10)" the row angle is -10,
  // the count 5, the size 3 inches or 0.0762 m, and the tube angles 0 and 10.
  if (text[i] != u'(') {
    info.rowAngle = readWhole(text, &i);
    while (text[i] && text[i] != u'(' && !isDigit(text[i]) && !(text[i] == u'-' && isDigit(text[i + 1]))) ++i;
    if (text[i] != u'(') {
      // A bare number: a row of one tube.
      info.count = 1;
      *out = info;
      // The position is left on the next number, or at the end of the text, so in "0 10(5)" the 0
      // is a row of its own and the next call reads 10 as the angle of the five tubes.
      return i;
    }
  }
  ++i;  // past the '('
  while (text[i] && text[i] != u')' && !isDigit(text[i])) ++i;
  // Empty parentheses skip this block and give a group without tubes or size.
  if (text[i] != u')' && text[i]) {
    double count = readWhole(text, &i);
    // The count is capped before the conversion, because converting a double beyond the range of
    // uint32_t is undefined.
    info.count = count > double(UINT32_MAX) ? UINT32_MAX : uint32_t(count);
    // 'x', '*' and blanks between the count and the size are passed over.
    constexpr View anySize = u"any_size";
    while (text[i] && text[i] != u')' && !sizeStartsAt(text, i) && View(text + i).substr(0, anySize.size()) != anySize)
      ++i;
    if (text[i] && text[i] != u')') {
      if (!sizeStartsAt(text, i)) {
        // The word has to be stepped over as a whole so that the angle loop starts after it. The
        // size field keeps its default, and sizeKind 1 tells this apart from a written size.
        i += int(anySize.size());
        info.hasSize = true;
        info.sizeKind = 1;
      } else {
        double size = readSize(text, &i);
        while (isWhite(text[i])) ++i;
        const char16_t c = text[i];
        // The mark after the number decides the unit, and without one the value does: "3" is read
        // as inches, 0.0762 m, and "75" as millimetres, 0.075 m. An "m" forces millimetres, so
        // "10mm" is 0.01 m.
        bool inches = c == u'"' || c == u'\'' || c == u'\u201D' ? true : c == u'm' ? false : size < 12;
        info.size = size * (inches ? 0.0254 : 0.001);
        info.unit = inches ? 1 : 2;
        info.hasSize = true;
        info.sizeKind = 2;
      }
      // The tube angles, up to the ')'.
      while (text[i] && text[i] != u')') {
        // This passes over the unit's letters and any digits attached to them, so only separate
        // numbers become angles.
        if (!numberStartsAt(text, i)) {
          ++i;
          continue;
        }
        double angle = readWhole(text, &i);
        // Angles past the capacity are counted but not stored, so angleCount can exceed what the
        // array holds. The signed comparison makes a negative capacity store nothing.
        if (int64_t(info.angleCount) < capacity && angles) angles[info.angleCount] = angle;
        ++info.angleCount;
      }
    }
  }
  if (text[i] == u')') ++i;
  *out = info;
  // At least one character has been consumed by now, so callers that feed the position back always
  // move on and come to the end.
  return i;
}

uint32_t readAngleList(const char16_t* text, double* angles, int capacity, uint32_t* outStored) {
  uint32_t count = 0;
  for (int i = 0; text && text[i];) {
    if (!listNumberStartsAt(text, i)) {
      ++i;
      continue;
    }
    double angle = readWhole(text, &i);
    if (int64_t(count) < capacity && angles) angles[count] = angle;
    ++count;
  }
  // The return value counts every number in the text, while this one is limited to what the array
  // can hold.
  if (outStored) *outStored = capacity < 0 ? 0 : std::min(count, uint32_t(capacity));
  return count;
}

int rowInfoAt(uint32_t n, const char16_t* text, RowGroupInfo* out, double* angles, int capacity) {
  if (!hasRowGroups(text)) {
    RowGroupInfo row;
    row.angleCount = readAngleList(text, angles, capacity, nullptr);
    // Without parentheses the whole text is one list of angles, one tube for each.
    row.count = row.angleCount;
    if (n >= row.angleCount) return 1;
    *out = row;
    return Ok;
  }
  int position = 0;
  for (uint32_t index = 0; index < uint32_t(kMaxRowGroups); ++index) {
    RowGroupInfo info;
    // Each pass overwrites the angles. They belong to group n only when the answer is Ok, and
    // after a failure they hold leftovers of earlier groups.
    position = nextRowInfo(text, position, &info, angles, capacity);
    if (position < 0) return 1;
    if (index == n) {
      *out = info;
      return Ok;
    }
  }
  return 1;
}

int tubeSize(uint32_t tube, const char16_t* text, double* inOutSize) {
  if (!hasRowGroups(text)) {
    if (!holds(text, u"any_size")) return 1;
    *inOutSize = 0;
    return Ok;
  }
  uint32_t index = 0;
  RowGroupInfo info;
  // On failure the caller's size is left untouched, and rackFitsSize relies on that to keep the
  // part's own size.
  if (groupOfTube(text, tube, &index, &info) != Ok || !info.hasSize) return 1;
  *inOutSize = info.size;
  return Ok;
}

int rowIndexOfTube(const char16_t* text, uint32_t tube, uint32_t* outRow) {
  // Without groups there is a single row, so every tube is in row 0 and its number is not checked.
  if (!hasRowGroups(text)) {
    *outRow = 0;
    return Ok;
  }
  RowGroupInfo info;
  return groupOfTube(text, tube, outRow, &info);
}

void rowCounts(const char16_t* text, uint32_t* outRows, uint32_t* outFirstRowTubes) {
  uint32_t rows = 0, first = 0;
  if (hasRowGroups(text)) {
    forEachRowGroup(text, [&](uint32_t, const RowGroupInfo& info, const double*) {
      ++rows;
      // Groups without tubes are passed over here, though they still count as rows. Both results
      // are at least 1, which tubeFitsSequentialOrder needs because it divides by the first row's
      // tubes.
      if (!first) first = info.count;
      return true;
    });
  }
  *outRows = rows ? rows : 1;
  *outFirstRowTubes = first ? first : 1;
}

bool hasRowGroups(const char16_t* text) { return holds(text, u"("); }

bool hasNonZeroTubeAngles(const char16_t* text, bool* outNoRowGroups) {
  const bool groups = hasRowGroups(text);
  if (outNoRowGroups) *outNoRowGroups = !groups;
  if (!text || !*text) return false;
  if (!groups) {
    double angles[kMaxTubeAngles];
    uint32_t stored = 0;
    readAngleList(text, angles, kMaxTubeAngles, &stored);
    for (uint32_t k = 0; k < stored; ++k)
      if (angles[k] != 0) return true;
    return false;
  }
  bool found = false;
  forEachRowGroup(text, [&](uint32_t, const RowGroupInfo& info, const double* angles) {
    // Only angles that belong to a tube count. In "(2x3in 0 0 10)" the third angle has no tube and
    // is ignored. The last bound keeps the loop inside the array.
    uint32_t kept = std::min({info.count, info.angleCount, uint32_t(kMaxTubeAngles)});
    // Despite the name, a non-zero row angle is enough as well. The walk stops at the first one
    // found.
    found = info.rowAngle != 0;
    for (uint32_t k = 0; k < kept && !found; ++k) found = angles[k] != 0;
    return !found;
  });
  return found;
}

bool allRowAnglesZero(const char16_t* text) {
  if (!text || !*text) return false;
  // Text without groups has no row angles, so it passes even if its tube angles are not zero.
  if (!hasRowGroups(text)) return true;
  bool zero = true;
  forEachRowGroup(text, [&](uint32_t, const RowGroupInfo& info, const double*) {
    zero = info.rowAngle == 0;
    // Returning the result ends the walk at the first tilted row.
    return zero;
  });
  return zero;
}

const char16_t* descriptionOfPart(U_map* part) {
  const char16_t* text = part ? U_val(part->valAtKey(S::vdl.get())).getWcsPermissive() : nullptr;
  // Never null, so the callers can search the text directly.
  return text ? text : u"";
}

bool hasAdjustableAngles(U_map* rackPart) {
  // The text lives in the part's map (a symbol's name or the stored text).
  const char16_t* text = descriptionOfPart(rackPart);
  if (holds(text, u"adjustable_posts") || holds(text, u"pitchable_posts") || holds(text, u"adjustable_row_angle") ||
      holds(text, u"adjustable_tube_angle"))
    return true;
  // A rack with none of the adjustable words still counts when an angle in its description is not
  // zero.
  return hasNonZeroTubeAngles(text, nullptr);
}

// ---- Pin order and row length ---------------------------------------------------------------

U_symbol* rackPinOrderFromDescription(const char16_t* text) {
  if (holds(text, u"sequential_by_rows")) return S::sequentialByRows.get();
  if (holds(text, u"sequential_across_rows")) return S::sequentialAcrossRows.get();
  if (holds(text, u"sequential_for_each_row")) return S::sequentialForEachRow.get();
  // Text that says only "sequential" also ends here, and tubeFitsSequentialOrder likewise accepts
  // any tube for it.
  return S::anyOrder.get();
}

bool tubeFitsSequentialOrder(const char16_t* text, uint32_t, int32_t position, uint32_t tube) {
  // A position of -1 means that none is set, so any tube will do.
  if (position == -1 || !isSequential(text)) return true;
  const int64_t p = position, c = tube;
  uint32_t rows = 1, firstRow = 1;
  rowCounts(text, &rows, &firstRow);
  // The arithmetic takes every row to be as long as the first one.
  const int64_t r = rows, d = firstRow;
  if (holds(text, u"sequential_by_rows")) return c == p;
  // The pins run down the rows first. With 3 rows of 5, tube 6 is in row 1, column 1, so its
  // position is 1 + 1 * 3 = 4. By rows it would be 6, and counted within its own row 1.
  if (holds(text, u"sequential_across_rows")) return c / d + (c % d) * r == p;
  if (holds(text, u"sequential_for_each_row")) return c % d == p;
  return true;
}

U_symbol* rowLengthFromDescription(const char16_t* text) {
  if (!text) return S::rowLengthNull.get();
  constexpr View key = u"row_mm";
  size_t at = View(text).find(key);
  if (at == View::npos) return S::rowLengthNull.get();
  int i = int(at + key.size());
  while (isWhite(text[i])) ++i;
  if (!isDigit(text[i])) return S::rowLengthNull.get();
  double mm = readWhole(text, &i);
  // Only steps of 25 from 200 to 600 are known lengths: 350 becomes row_mm350, while 360 gives the
  // null length.
  if (mm < 200 || mm > 600 || std::fmod(mm, 25) != 0) return S::rowLengthNull.get();
  return U::internSymbolFormat(u"row_mm~p", U_val(int(mm)));
}

// This looks for the word only, so it can be true where rowLengthFromDescription finds no valid
// length.
bool hasRowLength(const char16_t* text) { return holds(text, u"row_mm"); }
bool isSequential(const char16_t* text) { return holds(text, u"sequential"); }

bool isSequentialOrRowLength(U_map* rackPart, bool askSequential, bool askRowLength) {
  const char16_t* text = descriptionOfPart(rackPart);
  return (askSequential && isSequential(text)) || (askRowLength && hasRowLength(text));
}

// ---- Rack structures ------------------------------------------------------------------------------

namespace {

// The rack creation form's eleven structures, by index.
// clang-format off
constexpr RackStructureFlags kStructures[] = {
    //  single  cakeGr candle  tube   row    two    four   pitch
    {false, false, false, false, false, false, false, false},  // 0 a mortar rack
    {true,  false, false, false, false, false, false, false},  // 1
    {true,  false, false, true,  false, false, false, false},  // 2
    {true,  false, false, false, true,  false, false, false},  // 3
    {false, true,  false, false, false, false, false, false},  // 4
    {false, true,  false, true,  false, false, false, false},  // 5
    {false, false, true,  false, false, false, false, false},  // 6
    {false, false, true,  true,  false, false, false, false},  // 7
    {true,  false, false, false, false, true,  false, false},  // 8
    {true,  false, false, false, false, false, true,  false},  // 9
    {true,  false, false, false, false, false, false, true },  // 10
};
// clang-format on

}  // namespace

int rackStructureFlagsFromIndex(uint32_t index, RackStructureFlags* out) {
  if (index >= std::size(kStructures)) return 1;
  *out = kStructures[index];
  return Ok;
}

uint32_t rackStructureIndexFromFlags(const RackStructureFlags& f) {
  // The posts come before the single-shot test because structures 8 to 10 have that flag set too
  // and would otherwise be taken for 1. Each row of the table leads back to its own index, so the
  // two functions must be changed together with it.
  if (f.adjustablePostsOfTwo) return 8;
  if (f.adjustablePostsOfFour) return 9;
  if (f.pitchablePosts) return 10;
  if (f.cakeOrGround) return f.adjustableTubeAngle ? 5 : 4;
  if (f.candle) return f.adjustableTubeAngle ? 7 : 6;
  if (!f.singleShot) return 0;
  // The row angle is tested before the tube angle, so a single-shot rack with both flags gives 3.
  if (f.adjustableRowAngle) return 3;
  if (f.adjustableTubeAngle) return 2;
  return 1;
}

// ---- Sizes ------------------------------------------------------------------------------------------

bool sizesCompatible(double a, double b) {
  // The two sizes are not interchangeable. A zero second size accepts everything, while a zero
  // first size fits only a zero second one.
  if (b == 0) return true;
  if (a == 0) return false;
  const double smaller = std::min(a, b);
  // This also keeps the division below away from zero.
  if (smaller < 0.000001) return true;
  // The difference may be 5 percent of the smaller size. For 0.075 and 0.078 it is 0.04, which
  // fits, and for 0.075 and 0.080 about 0.067, which does not.
  return std::fabs(a - b) / smaller <= 0.05;
}

}  // namespace Vey_rackDescriptions
