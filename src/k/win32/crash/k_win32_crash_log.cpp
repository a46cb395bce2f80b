// The crash log file over the os layer's descriptor calls.
#include "k/win32/crash/k_win32_crash_log.h"

#include <cstring>

#include "k/platform/k_platform_api.h"
#include "k/session/k_session_log.h"
#include "os/os_files.h"
#include "os/os_io.h"

namespace {

// Empty means that no folder has been set; crashLogPathname then fails and the log cannot be
// opened.
char gFolder[3072] = "";
// Below 0 while the log is closed: crashLogWrite opens it on demand and crashLogClose puts it back
// to -1.
int gFd = -1;

// The session id is ASCII hexadecimal digits (or the placeholder); any other
// unit is written as UTF-8 all the same.
bool appendUtf8(const char16_t* text, char* out, size_t capacity, size_t* at) {
  for (const char16_t* c = text; *c; ++c) {
    uint32_t unit = *c;
    // A high surrogate joins with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. Reading c[1] stays inside the string, as it is at worst the terminating
    // zero.
    if (unit >= 0xD800 && unit <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(c[1]) - 0xDC00);
      ++c;
    }
    char bytes[4];
    size_t n = 0;
    if (unit < 0x80) {
      bytes[n++] = char(unit);
    } else if (unit < 0x800) {
      bytes[n++] = char(0xC0 | (unit >> 6));
      bytes[n++] = char(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
      bytes[n++] = char(0xE0 | (unit >> 12));
      bytes[n++] = char(0x80 | ((unit >> 6) & 0x3F));
      bytes[n++] = char(0x80 | (unit & 0x3F));
    } else {
      bytes[n++] = char(0xF0 | (unit >> 18));
      bytes[n++] = char(0x80 | ((unit >> 12) & 0x3F));
      bytes[n++] = char(0x80 | ((unit >> 6) & 0x3F));
      bytes[n++] = char(0x80 | (unit & 0x3F));
    }
    // Equality is refused too, which keeps one byte for the terminator that crashLogPathname adds.
    // A character goes in whole or not at all.
    if (*at + n >= capacity) return false;
    std::memcpy(out + *at, bytes, n);
    *at += n;
  }
  return true;
}

bool appendText(const char* text, char* out, size_t capacity, size_t* at) {
  size_t n = std::strlen(text);
  if (*at + n >= capacity) return false;
  std::memcpy(out + *at, text, n);
  *at += n;
  return true;
}

}  // namespace

K_crashText& K_crashText::text(const char* s) {
  // A null string adds nothing. The buffer has one byte beyond kCapacity, so the terminator has
  // room even after a cut.
  for (; s && *s && size_ < kCapacity; ++s) buffer_[size_++] = *s;
  buffer_[size_] = 0;
  return *this;
}

K_crashText& K_crashText::character(char c) {
  char both[2] = {c, 0};
  return text(both);
}

K_crashText& K_crashText::hex(uint64_t value, int minimumDigits) {
  char digits[17];
  int n = 0;
  // Digits come out lowest first and are turned round below. The body runs at least once, so 0
  // still gives a digit; 0x2f with minimumDigits 4 collects f, 2, 0, 0 and becomes 002f.
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < minimumDigits && n < 16) digits[n++] = '0';
  char out[17];
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
  return text(out);
}

K_crashText& K_crashText::dec(int64_t value) {
  char digits[21];
  int n = 0;
  // In unsigned arithmetic: the most negative value has no positive twin.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char out[22];
  int k = 0;
  if (value < 0) out[k++] = '-';
  for (int i = n - 1; i >= 0; --i) out[k++] = digits[i];
  out[k] = 0;
  return text(out);
}

K_crashText& K_crashText::rightAligned(const char* s, int width) {
  int length = s ? int(std::strlen(s)) : 0;
  // A text longer than width makes the count negative, and spaces then adds none.
  spaces(width - length);
  return text(s);
}

K_crashText& K_crashText::spaces(int count) {
  for (int i = 0; i < count && size_ < kCapacity; ++i) buffer_[size_++] = ' ';
  buffer_[size_] = 0;
  return *this;
}

bool setCrashLogFolder(const char* folder) {
  // The refusal comes before the copy, so a folder set earlier stays in force.
  if (!folder || std::strlen(folder) >= sizeof gFolder) return false;
  std::strcpy(gFolder, folder);
  return true;
}

bool crashLogPathname(char* out, size_t capacity) {
  if (!gFolder[0]) return false;
  size_t at = 0;
  bool fits = appendText(gFolder, out, capacity, &at) && appendText("/crashlog.", out, capacity, &at) &&
              appendUtf8(K_sessionId::crashLogSessionId(), out, capacity, &at) &&
              appendText(".txt", out, capacity, &at);
  // On failure out becomes the empty string, not a pathname cut in the middle.
  out[fits ? at : 0] = 0;
  return fits;
}

size_t crashLogWrite(const char* bytes, size_t length) {
  // After a failed open gFd is -1 again, so the next write makes a new attempt.
  if (gFd < 0) {
    char path[4096];
    if (!crashLogPathname(path, sizeof path) || Os::createOrTruncate(path, 0600, &gFd) != 0) {
      gFd = -1;
      return 0;
    }
  }
  Os::writeAll(gFd, bytes, length);
  Os::writeAll(2, bytes, length);
  return length;
}

size_t crashLogPrint(const char* text) { return crashLogWrite(text, std::strlen(text)); }

size_t crashLogPrint(const K_crashText& text) { return crashLogWrite(text.data(), text.size()); }

void crashLogClose() {
  if (gFd < 0) return;
  Os::closeFd(gFd);
  gFd = -1;
}

void formatCrashTime(int64_t seconds, int64_t offsetSeconds, char out[32]) {
  static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int64_t local = seconds + offsetSeconds;
  // Integer division rounds toward zero, so negative times are shifted first to round down: -1
  // gives day -1 and inDay 86399, which is 23:59:59 on 31 December 1969.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t inDay = local - days * 86400;
  // Days to a civil date (Howard Hinnant's algorithm): eras of 400 years
  // that begin on March 1st.
  int64_t z = days + 719468;
  // Day 8581 (30 June 1993) gives z 728049, era 4 and dayOfEra 143661.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;
  // Leap days are taken out before the division by 365: 143661 - 98 + 3 - 0 = 143566 gives year
  // 393. The last term counts only on day 146096, the final one of the era, which would otherwise
  // land in year 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March, where five months in a row have 153 days: dayOfYear 121 gives index
  // 3, then day 30 and month 6.
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February belong to the counted year that began the March before, so their civil
  // year is one higher.
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Day 0 was a Thursday, hence the order of kDays. Adding 7 keeps the index within 0 to 6 for
  // days before 1970.
  int64_t weekday = ((days % 7) + 7) % 7;
  K_crashText line;
  line.text(kDays[weekday]).character(' ').text(kMonths[month - 1]).character(' ');
  if (day < 10) line.character(' ');
  line.dec(day).character(' ');
  int64_t hour = inDay / 3600, minute = inDay / 60 % 60, second = inDay % 60;
  line.dec(hour / 10).dec(hour % 10).character(':').dec(minute / 10).dec(minute % 10).character(':');
  line.dec(second / 10).dec(second % 10).character(' ').dec(year).character('\n');
  // A four-digit year makes a line of 25 bytes; a longer one is cut to 31 so that the terminator
  // fits in out.
  size_t n = line.size() < 31 ? line.size() : 31;
  std::memcpy(out, line.data(), n);
  out[n] = 0;
}
