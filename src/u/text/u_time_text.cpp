// Millisecond and frame counts as clock texts, their splits into fields, and
// the digit-only time style read back.
#include "u/text/u_time_text.h"

#include "u/text/u_char.h"
#include "u/text/u_short_text.h"

namespace U_string {

namespace {

constexpr uint64_t kMsPerHour = 3600000;
constexpr uint64_t kMsPerMinute = 60000;
constexpr uint64_t kMsPerSecond = 1000;

// Which fields a pattern's ~d directives take, in order.
enum class Fields {
  HoursMinutesSecondsMillis,
  HoursMinutesSecondsHundredths,  // rounded half up to hundredths
  HoursMinutesSecondsTenths,      // rounded half up to tenths
  MinutesSecondsMillis,           // minutes within the hour
  MinutesSecondsHundredths,       // minutes within the hour, rounded
  Millis,                         // the whole count
  SecondsHundredths,              // whole seconds of the rounded count
};

struct Style {
  const char16_t* pattern;  // "~" and N zeros and "d": the next field, at least N digits
  Fields fields;
};

// The exporters' styles, numbered from 1.
constexpr Style kStyles[] = {
    {u"~00d:~00d:~00d:~00d", Fields::HoursMinutesSecondsHundredths},
    {u"~00d:~00d:~00d,~000d", Fields::HoursMinutesSecondsMillis},
    {u"~0d:~00d:~00d.~00d", Fields::HoursMinutesSecondsHundredths},
    {u"~0d:~00d:~00d.~000d", Fields::HoursMinutesSecondsMillis},
    {u"~00d:~00d:~00d.~000d", Fields::HoursMinutesSecondsMillis},
    {u"~00d:~00d.~000d", Fields::MinutesSecondsMillis},
    {u"~00d:~00d.~00d", Fields::MinutesSecondsHundredths},
    {u"~00d,~00d,~00d.~00d", Fields::HoursMinutesSecondsHundredths},
    {u"~00d.~00d.~00d,~00d", Fields::HoursMinutesSecondsHundredths},
    {u"~d", Fields::Millis},
    {u"~d.~00d", Fields::SecondsHundredths},
};
constexpr int kNumStyles = int(sizeof(kStyles) / sizeof(kStyles[0]));

constexpr Style kHundredths = {u"~00d:~00d:~00d.~00d", Fields::HoursMinutesSecondsHundredths};
constexpr Style kTenths = {u"~00d:~00d:~00d.~0d", Fields::HoursMinutesSecondsTenths};
constexpr Style kDigitsOnly = {u"~00d~00d~00d~00d", Fields::HoursMinutesSecondsHundredths};
// The three millisecond styles: below one hour, and from one hour on.
constexpr Style kPointMillis[] = {{u"~00d:~00d.~000d", Fields::MinutesSecondsMillis},
                                  {u"~00d:~00d:~00d.~000d", Fields::HoursMinutesSecondsMillis}};
constexpr Style kColonMillis[] = {{u"~00d:~00d:~000d", Fields::MinutesSecondsMillis},
                                  {u"~00d:~00d:~00d:~000d", Fields::HoursMinutesSecondsMillis}};
constexpr Style kDotMillis[] = {{u"~00d.~00d.~000d", Fields::MinutesSecondsMillis},
                                {u"~00d.~00d.~00d.~000d", Fields::HoursMinutesSecondsMillis}};

// The magnitude of a signed count (exact for the most negative one too).
uint64_t magnitude(int64_t count, bool* negative) {
  if (negative) *negative = count < 0;
  return count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
}

// Fields of a magnitude m in units of 1/perSecond s, rounded half up from ms.
int roundedFields(uint64_t m, uint64_t unitMs, uint64_t perSecond, uint64_t out[4]) {
  uint64_t units = (m + unitMs / 2) / unitMs;
  out[0] = (m + unitMs / 2) / kMsPerHour;
  out[1] = units % (perSecond * 3600) / (perSecond * 60);
  out[2] = units % (perSecond * 60) / perSecond;
  out[3] = units % perSecond;
  return 4;
}

int fieldsOf(Fields fields, uint64_t m, uint64_t out[4]) {
  switch (fields) {
    case Fields::HoursMinutesSecondsMillis:
      out[0] = m / kMsPerHour;
      out[1] = m % kMsPerHour / kMsPerMinute;
      out[2] = m % kMsPerMinute / kMsPerSecond;
      out[3] = m % kMsPerSecond;
      return 4;
    case Fields::HoursMinutesSecondsHundredths: return roundedFields(m, 10, 100, out);
    case Fields::HoursMinutesSecondsTenths: return roundedFields(m, 100, 10, out);
    case Fields::MinutesSecondsMillis:
      fieldsOf(Fields::HoursMinutesSecondsMillis, m, out);
      out[0] = out[1], out[1] = out[2], out[2] = out[3];
      return 3;
    case Fields::MinutesSecondsHundredths:
      roundedFields(m, 10, 100, out);
      out[0] = out[1], out[1] = out[2], out[2] = out[3];
      return 3;
    case Fields::Millis: out[0] = m; return 1;
    case Fields::SecondsHundredths: {
      uint64_t hundredths = (m + 5) / 10;
      out[0] = hundredths / 100;
      out[1] = hundredths % 100;
      return 2;
    }
  }
  return 0;
}

// Expands the pattern with the fields, after a '-' for a negative count.
void expand(U_shortText* text, const Style& style, uint64_t m, bool negative) {
  uint64_t fields[4];
  int numFields = fieldsOf(style.fields, m, fields);
  int next = 0;
  if (negative) text->append(u'-');
  for (const char16_t* p = style.pattern; *p; ++p) {
    if (*p != u'~') {
      text->append(*p);
      continue;
    }
    int zeros = 0;
    while (*++p == u'0') ++zeros;
    U_VERIFY(*p == u'd' && next < numFields);
    text->appendDigits(fields[next++], zeros);
  }
}

U_shortText styled(const Style& style, int64_t ms, bool* negative) {
  bool isNegative = false;
  uint64_t m = magnitude(ms, &isNegative);
  if (negative) *negative = isNegative;
  U_shortText text;
  expand(&text, style, m, isNegative);
  return text;
}

// The style of a pair that fits the count: below one hour, or from it on.
const Style& byHour(const Style pair[2], int64_t ms) { return magnitude(ms, nullptr) < kMsPerHour ? pair[0] : pair[1]; }

// The weight of the digit at a place counted from the right, in hundredths
// of a second, and whether only 0-5 may stand there.
uint64_t placeWeight(size_t place, bool* belowSix) {
  static constexpr uint64_t kWeights[] = {1, 10, 100, 1000, 6000, 60000, 360000};
  *belowSix = place == 3 || place == 5;
  if (place < 7) return kWeights[place];
  uint64_t w = 3600000;
  for (size_t i = 7; i < place && w <= UINT32_MAX; ++i) w *= 10;
  return w;
}

}  // namespace

U_array* newFormatMsByStyle(int64_t ms, int style, bool* negative) {
  if (style < 1 || style > kNumStyles) return nullptr;
  return styled(kStyles[style - 1], ms, negative).newArray();
}

U_array* newFormatMsHHMMSSHundredths(int64_t ms, bool* negative) {
  return styled(kHundredths, ms, negative).newArray();
}
U_array* newFormatMsHHMMSSTenths(int64_t ms, bool* negative) { return styled(kTenths, ms, negative).newArray(); }
U_array* newFormatMsHHMMSSDD(int64_t ms, bool* negative) { return styled(kDigitsOnly, ms, negative).newArray(); }

U_array* newFormatMsVariableHHMMSSDD(int64_t ms, bool* negative) {
  bool isNegative = false;
  U_shortText digits;
  expand(&digits, kDigitsOnly, magnitude(ms, &isNegative), false);
  if (negative) *negative = isNegative;
  const char16_t* p = digits.wcs();
  while (p[0] == u'0' && p[1] != 0) ++p;
  U_shortText text;
  if (isNegative) text.append(u'-');
  text.append(p);
  return text.newArray();
}

U_array* newFormatMsPointMillis(int64_t ms, bool* negative) {
  return styled(byHour(kPointMillis, ms), ms, negative).newArray();
}

int formatMsPointMillisIntoBuffer(char16_t* buffer, size_t capacity, int64_t ms, bool* negative) {
  return styled(byHour(kPointMillis, ms), ms, negative).copyIntoBuffer(buffer, capacity);
}

U_array* newFormatMsColonMillis(int64_t ms, bool* negative) {
  return styled(byHour(kColonMillis, ms), ms, negative).newArray();
}

U_array* newFormatMsDotMillis(int64_t ms, bool* negative) {
  return styled(byHour(kDotMillis, ms), ms, negative).newArray();
}

int formatFrames30HHMMSSFF(char16_t* buffer, size_t capacity, int64_t frames, bool* negative) {
  uint64_t hours = 0;
  uint32_t minutes = 0, seconds = 0, frame = 0;
  bool isNegative = false;
  splitTicks(frames, 30, &hours, &minutes, &seconds, &frame, &isNegative);
  if (negative) *negative = isNegative;
  U_shortText text;
  if (isNegative) text.append(u'-');
  text.appendDigits(hours, 2);
  for (uint32_t field : {minutes, seconds, frame}) {
    text.append(u':');
    text.appendDigits(field, 2);
  }
  return text.copyIntoBuffer(buffer, capacity);
}

int msFromVariableHHMMSSDD(uint32_t* ms, const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  uint64_t hundredths = 0;
  for (size_t place = 0; place < n; ++place) {
    char16_t c = text[n - 1 - place];
    bool belowSix = false;
    uint64_t weight = placeWeight(place, &belowSix);
    if (!U_char::isDigit(c) || (belowSix && c > u'5')) return 1;
    if (c == u'0') continue;
    // A non-zero digit this far left is a time no 32-bit count can hold.
    if (weight > UINT32_MAX) return 1;
    hundredths += weight * uint64_t(c - u'0');
    if (hundredths * 10 > UINT32_MAX) return 1;
  }
  *ms = static_cast<uint32_t>(hundredths * 10);
  return Ok;
}

void splitMs(int64_t ms, uint64_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* milliseconds,
             bool* negative) {
  uint64_t fields[4];
  fieldsOf(Fields::HoursMinutesSecondsMillis, magnitude(ms, negative), fields);
  *hours = fields[0];
  *minutes = static_cast<uint32_t>(fields[1]);
  *seconds = static_cast<uint32_t>(fields[2]);
  *milliseconds = static_cast<uint32_t>(fields[3]);
}

int splitTicks(int64_t ticks, uint32_t rate, uint64_t* hours, uint32_t* minutes, uint32_t* seconds,
               uint32_t* ticksInSecond, bool* negative) {
  if (rate == 0) return 1;
  const uint64_t t = magnitude(ticks, negative), perSecond = rate;
  *ticksInSecond = static_cast<uint32_t>(t % perSecond);
  *seconds = static_cast<uint32_t>(t % (perSecond * 60) / perSecond);
  *minutes = static_cast<uint32_t>(t % (perSecond * 3600) / (perSecond * 60));
  *hours = t / (perSecond * 3600);
  return Ok;
}

int splitDropFrameTimecode(int64_t frames, uint64_t* hours, uint32_t* minutes, uint32_t* seconds,
                           uint32_t* framesInSecond, bool* negative) {
  constexpr uint64_t kPerHour = 107892, kPerTenMinutes = 17982;
  constexpr uint64_t kFirstMinute = 1800, kOtherMinute = 1798, kSkipped = 2;
  const uint64_t f = magnitude(frames, negative);
  const uint64_t r = f % kPerTenMinutes;
  const uint64_t tens = f / kPerTenMinutes % 6 * 10;
  *hours = f / kPerHour;
  if (r < kFirstMinute) {
    // The first minute of every ten keeps all its frame numbers.
    *minutes = static_cast<uint32_t>(tens);
    *seconds = static_cast<uint32_t>(r / 30);
    *framesInSecond = static_cast<uint32_t>(r % 30);
    return Ok;
  }
  *minutes = static_cast<uint32_t>(tens + (r - kFirstMinute) / kOtherMinute + 1);
  const uint64_t q = (r - kFirstMinute) % kOtherMinute;
  if (q < 30 - kSkipped) {
    *seconds = 0;
    *framesInSecond = static_cast<uint32_t>(q + kSkipped);
  } else {
    *seconds = static_cast<uint32_t>((q - (30 - kSkipped)) / 30 + 1);
    *framesInSecond = static_cast<uint32_t>((q - (30 - kSkipped)) % 30);
  }
  return Ok;
}

}  // namespace U_string
