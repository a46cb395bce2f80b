// The general time reader (clock forms, hour and minute units, seconds), the
// seconds reader, reading by time-format code, and seconds printed with a
// fixed number of decimals.
#include <cmath>

#include "k/text/k_time_text.h"
#include "u/text/u_char.h"
#include "u/text/u_short_text.h"
#include "u/text/u_string.h"

namespace K_string {

namespace {

constexpr size_t kWorkUnits = 32;  // what a reader looks at, terminator included

// Copies at most kWorkUnits - 1 units of [text, stop) (stop null: to the
// end), mapping from to to; answers the length.
size_t copyMapping(char16_t (&copy)[kWorkUnits], const char16_t* text, const char16_t* stop, char16_t from,
                   char16_t to) {
  size_t n = 0;
  for (; n + 1 < kWorkUnits && text[n] && (!stop || text + n < stop); ++n) copy[n] = text[n] == from ? to : text[n];
  copy[n] = 0;
  return n;
}

// Beyond every time; small enough that hours of it still fit 64 bits.
constexpr int64_t kBeyondTimes = int64_t(1) << 40;

// Seconds as whole milliseconds of their magnitude, rounded half up and held
// at kBeyondTimes, so that a time too large for the int range is seen as such
// instead of wrapping.
int64_t msOfSeconds(double seconds) {
  const double ms = std::floor(std::fabs(seconds) * 1000 + 0.5);
  return ms < double(kBeyondTimes) ? static_cast<int64_t>(ms) : kBeyondTimes;
}

// A time of the int range; a larger one fails rather than turning into a
// large negative time.
int asTime(int32_t* out, int64_t ms) {
  if (ms > INT32_MAX) return 1;
  *out = static_cast<int32_t>(ms);
  return Ok;
}

// The seconds reader on [text, stop): the scaled, rounded magnitude.
int secondsPartAsMs(int64_t* ms, const char16_t* text, const char16_t* stop) {
  text = U_string::skipWhitespace(text);
  if (stop && text > stop) text = stop;
  char16_t copy[kWorkUnits];
  copyMapping(copy, text, stop, u',', u'.');
  const char16_t* end = nullptr;
  const double x = U_char::fastWcstod(copy, &end);
  if (end == copy) return 1;
  *ms = msOfSeconds(x);
  return Ok;
}

const char16_t* findFirst(const char16_t* p, char16_t c) {
  for (; *p; ++p)
    if (*p == c) return p;
  return nullptr;
}

const char16_t* findLast(const char16_t* p, char16_t c) {
  const char16_t* last = nullptr;
  for (; *p; ++p)
    if (*p == c) last = p;
  return last;
}

// The unit letter of a text: the lower-case one, else the upper-case one.
char16_t unitLetter(const char16_t* text, char16_t lower, char16_t upper) {
  return findFirst(text, lower) ? lower : findFirst(text, upper) ? upper : 0;
}

// "<minutes>m<seconds>" within a text that holds the letter.
int minutesAndSeconds(int64_t* ms, const char16_t* text, char16_t letter) {
  int64_t minutes = 0, seconds = 0;
  if (secondsPartAsMs(&minutes, text, findFirst(text, letter)) != Ok) return 1;
  secondsPartAsMs(&seconds, findLast(text, letter) + 1, nullptr);
  *ms = minutes * 60 + seconds;
  return Ok;
}

int unitForm(int64_t* ms, const char16_t* text) {
  if (char16_t h = unitLetter(text, u'h', u'H')) {
    int64_t hours = 0, rest = 0;
    if (secondsPartAsMs(&hours, text, findFirst(text, h)) != Ok) return 1;
    const char16_t* after = findLast(text, h) + 1;
    if (char16_t m = unitLetter(after, u'm', u'M')) {
      if (minutesAndSeconds(&rest, after, m) != Ok) return 1;
    } else {
      secondsPartAsMs(&rest, after, nullptr);
    }
    *ms = hours * 3600 + rest;
    return Ok;
  }
  if (char16_t m = unitLetter(text, u'm', u'M')) return minutesAndSeconds(ms, text, m);
  return secondsPartAsMs(ms, text, nullptr);
}

// Fields separated by ':', '.' or ','; the last one whole seconds or a fraction.
int64_t clockForm(const char16_t* text) {
  char16_t copy[kWorkUnits];
  size_t n = 0, lastSeparator = 0, separators = 0;
  for (; n + 1 < kWorkUnits && text[n]; ++n) {
    const char16_t c = text[n];
    copy[n] = c == u',' || c == u'.' ? u':' : c;
    if (copy[n] == u':') ++separators, lastSeparator = n;
  }
  copy[n] = 0;
  const bool fraction = separators >= 3 || text[lastSeparator] != u':';
  double c = 0, e = 0;
  for (size_t pos = 0; pos <= lastSeparator;) {
    const char16_t* end = nullptr;
    double x = U_char::fastWcstod(copy + pos, &end);
    if (end == copy + pos) x = 0;
    if (end == copy + lastSeparator) {
      e = x;
      break;
    }
    c = c * 60 + x;
    pos = static_cast<size_t>(end - copy) + 1;
  }
  double seconds = 0;
  if (fraction) {
    copy[lastSeparator] = u'.';
    seconds = c * 60 + e + U_char::fastWcstod(copy + lastSeparator, nullptr);
  } else {
    seconds = c * 3600 + e * 60 + U_char::fastWcstod(copy + lastSeparator + 1, nullptr);
  }
  return msOfSeconds(seconds);
}

bool isClockForm(const char16_t* text) {
  size_t points = 0, commas = 0;
  for (size_t n = 0; n + 1 < kWorkUnits && text[n]; ++n) {
    if (text[n] == u':') return true;
    points += text[n] == u'.';
    commas += text[n] == u',';
  }
  return points > 1 || commas > 1;
}

}  // namespace

int readMsTimeFormatGeneral(int32_t* ms, const char16_t* text) {
  if (!text || findFirst(text, u';')) return 1;
  text = U_string::skipWhitespace(text);
  if (isClockForm(text)) return asTime(ms, clockForm(text));
  char16_t copy[kWorkUnits];
  copyMapping(copy, text, nullptr, 0, 0);
  int64_t result = 0;
  if (unitForm(&result, copy) != Ok) return 1;
  return asTime(ms, result);
}

int readMsGeneral(int32_t* ms, const char16_t* text) { return readMsTimeFormatGeneral(ms, text); }

int readMsGeneralStrict(int32_t* ms, const char16_t* text) { return readMsTimeFormatGeneral(ms, text) == Ok ? Ok : 1; }

int readSecondsAsMs(int32_t* ms, const char16_t* text) {
  if (!text) return 1;
  int64_t result = 0;
  if (secondsPartAsMs(&result, text, nullptr) != Ok) return 1;
  return asTime(ms, result);
}

int readTime(int32_t* ms, const char16_t* text, int timeFormat) {
  switch (timeFormat) {
    case TimeFormatGeneral:
    case TimeFormatSeconds: return readMsTimeFormatGeneral(ms, text);
    case TimeFormat30Fps: return readSmpte30Fps(ms, text);
    case TimeFormat2997FpsDropFrame: return readSmpte2997FpsDropFrame(ms, text);
    case TimeFormat25Fps: return readSmpte25Fps(ms, text);
    case TimeFormat24Fps: return readSmpte24Fps(ms, text);
    default: return 1;
  }
}

U_array* newFormatMsSfNDigits(int64_t ms, char16_t mark, int decimals) {
  const uint64_t t = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  const double real = static_cast<double>(t);
  U_shortText text;
  if (ms < 0) text.append(u'-');
  if (decimals <= 0) {
    text.appendDigits(static_cast<uint64_t>(std::floor(real * 0.001 + 0.5)), 1);
    text.append(mark);
  } else if (decimals < 3) {
    const uint64_t scale = decimals == 1 ? 10 : 100;
    const auto d = static_cast<uint64_t>(std::floor(real * (decimals == 1 ? 0.01 : 0.1) + 0.5));
    text.appendDigits(d / scale, 1);
    text.append(mark);
    text.appendDigits(d % scale, decimals);
  } else {
    text.appendDigits(t / 1000, 1);
    text.append(mark);
    text.appendDigits(t % 1000, 3);
    for (int i = 3; i < decimals; ++i) text.append(u'0');
  }
  return text.newArray();
}

}  // namespace K_string
