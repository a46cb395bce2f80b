// Angle texts: graphics of stored angles, angle notations read from imported
// lists and files, degree labels and orientations written into rows.
#include "app/addressing/vey_angle_texts.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "k/text/k_number_text.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

constexpr char16_t kDegree = u'\u00b0';
// Texts shorter than this are read through a copy with dashes turned into
// blanks; longer ones as they are.
constexpr size_t kDashCopyLimit = 200;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t rounded(double x) { return K_string::roundHalfUp(x); }
// Both tests are needed: NaN compares unequal to 0, so the first one alone would take it for a
// real angle. Negative zero counts as zero.
bool isZeroOrNaN(double x) { return !(x != 0) || std::isnan(x); }
bool isBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A null text comes back as null, so callers that need a text must check first.
const char16_t* skipBlanks(const char16_t* text) {
  while (text && isBlankChar(*text)) ++text;
  return text;
}

// Gives for example "/ 20°". The formatted digits are a separate array, released once they have
// been copied into the string.
U_val graphicText(char16_t marker, int32_t number) {
  std::u16string s(1, marker);
  s += u' ';
  U_array* digits = U::format(u"~p", number);
  s += digits->stringBuffer();
  U_array::release(digits);
  s += kDegree;
  return U_val::newText(s.c_str());
}

// The text after leading blanks, with dashes turned into blanks when it is
// short enough to copy.
std::u16string dashFreeCopy(const char16_t* text) {
  // The leading blanks must go first, because the dash conversion refuses a text with any
  // character other than digits and dashes. The text must not be null: countAngles returns before
  // this and newAngleStringFromNthAngle passes an empty text instead.
  std::u16string copy(skipBlanks(text));
  // The result is ignored on purpose, as a refused text stays as it was. "-20" has a single run of
  // digits, so its dash survives as a minus sign.
  if (copy.size() < kDashCopyLimit) convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(copy.data());
  return copy;
}

// (-180, 180]
double wrapHalfOpenAbove(double angle) {
  // -180 and 180 are the same direction; only the upper one is given back, so equal directions
  // compare equal.
  double a = U_math::wrapDegrees180(angle);
  return a == -180.0 ? 180.0 : a;
}

}  // namespace

int angleFromGalaxisAngle(double* out, const char16_t* text) {
  if (!text) return 1;
  std::u16string_view s(text);
  size_t d = s.find(u'd');
  // Without a "d" the whole text has to be a number.
  if (d == std::u16string_view::npos) return K_string::readDoubleStrict(out, text);
  if (d >= 50) return 1;
  // Only a capital F directly after the "d" negates: ".05dF" gives -0.05, while "20d" and "20dB"
  // give 20. Whatever follows that letter is not looked at.
  double sign = d + 1 < s.size() && s[d + 1] == u'F' ? -1.0 : 1.0;
  std::u16string before(s.substr(0, d));
  // Read into a local first, so that a failure leaves the caller's value untouched.
  double value = 0;
  if (K_string::readDoubleStrict(&value, before.c_str()) != Ok) return 1;
  *out = value * sign;
  return Ok;
}

U_val angleGraphicsFromStandardAngleRoll(double angle, int format, bool blankWhenZero) {
  if (std::isnan(angle)) angle = 0;
  // The stored angle picks the marker and decides about blanking, and only the number goes through
  // the display format; a format that does not show upright as 0 would otherwise give wrong
  // markers. As halves go up, 0.5 leans but -0.5 counts as upright.
  int32_t r = rounded(angle);
  int32_t n = rounded(U_string::convertAngleFromFormat(angle, format));
  if (r == 0 && blankWhenZero) return U_val();
  return graphicText(r > 0 ? u'\\' : r == 0 ? u'|' : u'/', n);
}

U_val angleGraphicsHprFromStandardAngle(const U_val& value, int format, bool blankWhenZero) {
  double p = 0, t = 0, s = 0;
  if (tripleFromVal(value, &p, &t, &s) != Ok) return angleGraphicsFromStandardAngleRoll(0, format, blankWhenZero);
  // These tests are for exact zero, not for rounding to zero. A pan of 0.2 alone still shows as "H
  // 0°", even when blankWhenZero is set.
  const bool hasPan = !isZeroOrNaN(p), hasTilt = !isZeroOrNaN(t), hasSpin = !isZeroOrNaN(s);
  // Headings are shown from 0 up to 360, so a pan of -60 reads "H 300°".
  if (hasPan && !hasTilt && !hasSpin) return graphicText(u'H', rounded(U_math::wrapDegrees360(p)));
  if (!hasPan && !hasTilt) return angleGraphicsFromStandardAngleRoll(hasSpin ? s : 0, format, blankWhenZero);
  if (!hasPan && !hasSpin) {
    U_val g = angleGraphicsFromStandardAngleRoll(t, format, blankWhenZero);
    // Blanked by the roll graphic; there is no marker to replace.
    if (!g.isDefined()) return g;
    std::u16string text(g.getWcsPermissive());
    if (text[0] == u'\\') text[0] = u'F';
    if (text[0] == u'/') text[0] = u'B';
    return U_val::newText(text.c_str());
  }
  return U_val(false, U::format(u"~p ~p ~p", rounded(U_math::wrapDegrees360(hasPan ? p : 0)),
                                rounded(U_string::convertAngleFromFormat(hasTilt ? t : 0, format)),
                                rounded(U_string::convertAngleFromFormat(hasSpin ? s : 0, format))));
}

int convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(char16_t* text) {
  if (!text || !*text) return 1;
  // The whole text is checked and its digit runs counted before anything is written, so a refused
  // text is never half converted. "80-90-100" has three runs and passes.
  int runs = 0;
  bool inRun = false;
  for (const char16_t* p = text; *p; ++p) {
    bool digit = *p >= u'0' && *p <= u'9';
    if (!digit && *p != u'-') return 1;
    if (digit && !inRun) ++runs;
    inRun = digit;
  }
  if (runs < 2) return 1;
  for (char16_t* p = text; *p; ++p)
    if (*p == u'-') *p = u' ';
  return Ok;
}

int countAngles(const char16_t* text) {
  if (!text) return 0;
  std::u16string copy = dashFreeCopy(text);
  int count = 0;
  const char16_t* p = copy.c_str();
  double value = 0;
  const char16_t* end = nullptr;
  // Each read goes on from where the last number ended, so "80-90-100", once its dashes are
  // blanks, counts 3.
  while (K_string::readFirstNumber(&value, &end, p) == Ok) {
    ++count;
    p = end;
  }
  return count;
}

U_array* newAngleStringFromNthAngle(int index, int count, const char16_t* text) {
  std::u16string copy = dashFreeCopy(text ? text : u"");
  const char16_t* start = copy.c_str();
  double value = 0;
  const char16_t* end = nullptr;
  if (K_string::readFirstNumber(&value, &end, start) == Ok) {
    const char16_t* p = end;
    // Steps on to the wanted number, but an index past the end keeps the last one: for "10 20 30",
    // index 5 gives 30. The locals inside the loop keep a failed read from spoiling the value and
    // its end.
    for (int i = 0; i < index; ++i) {
      double next = 0;
      const char16_t* nextEnd = nullptr;
      if (K_string::readFirstNumber(&next, &nextEnd, p) != Ok) break;
      value = next;
      end = p = nextEnd;
    }
    // A letter right after a number affects that number alone, whereas one at the start of the
    // text affects each of them: index 1 of "L 10 20 30" gives "-20.0".
    const bool leftAfter = *end == u'l' || *end == u'L';
    const bool leftFirst = *start == u'l' || *start == u'L';
    const bool forwardAfter = end[0] == u'd' && end[1] == u'F';
    const bool negative = leftAfter || leftFirst || forwardAfter;
    return U::format(u"~p", negative ? -value : value);
  }
  const int half = count / 2;
  char16_t first = *start >= u'A' && *start <= u'Z' ? char16_t(*start + 32) : *start;
  // A fan that turns over in the middle: of 5 items, 0 and 1 get a backslash, 2 gets "|", and 3
  // and 4 get "/". The "v" form has no upright middle, so 4 items split two and two.
  if (first == u'w') return U::format(index < half ? u"\\" : index > half ? u"/" : u"|");
  if (first == u'v') return U::format(index < half ? u"\\" : u"/");
  std::vector<char16_t> graphics;
  for (const char16_t* p = start; *p; ++p) {
    if (*p == u' ' || *p == u'\t') continue;
    // The first character that is not a graphic ends the list; what was gathered before it still
    // counts.
    if (std::u16string_view(u"ILR\\lr|/").find(*p) == std::u16string_view::npos) break;
    graphics.push_back(*p);
  }
  if (graphics.empty()) return U_array::newEmptyString();
  // The list is not empty here, so size() - 1 cannot wrap. An index past the end repeats the last
  // graphic, and a negative one takes the first.
  size_t at = std::min(graphics.size() - 1, size_t(index < 0 ? 0 : index));
  const char16_t one[2] = {graphics[at], 0};
  return U_array::newStringFromWcs(one);
}

int formatAngleDegrees(char16_t* buffer, size_t capacity, U_map* row, bool pan, int format, bool skipZeroTilt) {
  double v = 0;
  if (row) row->doubleAtKeyPermissive(pan ? S::pan.get() : S::tilt.get(), &v);
  if (!pan) {
    double t = -v;
    // Tested on the stored angle before the format is applied, since upright need not be 0 in the
    // display format.
    if (skipZeroTilt && rounded(t) == 0) return 1;
    v = U_string::convertAngleFromFormat(t, format);
  }
  // Comes after the zero test, so a caller can pass no buffer just to ask whether there is
  // anything to show.
  if (!buffer || capacity == 0) return Ok;
  U::formatIntoBuffer(buffer, capacity, u"~p\u00b0", rounded(v));
  size_t n = std::u16string_view(buffer).size();
  if (n > 0 && buffer[n - 1] >= 0xd800 && buffer[n - 1] <= 0xdbff) buffer[--n] = 0;
  // Trimmed in a separate string, because source and target are the same buffer. The result is no
  // longer than what was there, so it fits with its terminator.
  std::u16string trimmed(U_string::skipWhitespace(buffer));
  while (!trimmed.empty() && isBlankChar(trimmed.back())) trimmed.pop_back();
  std::copy(trimmed.c_str(), trimmed.c_str() + trimmed.size() + 1, buffer);
  return Ok;
}

void setPanTiltSpinInRow(const U_dvec3& point, U_map* row) {
  if (!row) return;
  auto component = [](double x) { return isZeroOrNaN(x) ? U_val() : U_val(x); };
  row->setAtKey(S::pan.get(), component(point.x));
  row->setAtKey(S::tilt.get(), component(point.y));
  row->setAtKey(S::spin.get(), component(point.z));
}

double standardFromRight0Up90(double angle) { return wrapHalfOpenAbove(angle - 90); }
// The stored left, 90, gives 180 and the stored right, -90, gives 0. Upside down, 180, becomes 270
// and wraps to -90.
double right0Up90FromStandard(double angle) { return wrapHalfOpenAbove(angle + 90); }

}  // namespace Vey_functions
