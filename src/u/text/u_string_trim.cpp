// Whitespace at the ends of texts (tab, line feed and space only: a carriage
// return is kept), into a caller's buffer or in place, and the small tests of
// a text's make-up that go with it.
#include <cstring>

#include "u/text/u_string.h"
#include "u/text/u_string_edit_support.h"

namespace U_string {

using edit::lengthOf;

namespace {

// Half-open, so end - start is the number of units kept and equal ends mean nothing is left.
struct Span {
  size_t start;
  size_t end;  // one past the last unit kept
};

// The end is cut first and bounds the start, so a text of whitespace alone gives an empty span and
// never a negative length.
Span spanOf(const char16_t* text, bool dropStart, bool dropEnd) {
  Span s{0, lengthOf(text)};
  if (dropEnd)
    while (s.end > 0 && U_char::isWhitespace(text[s.end - 1])) --s.end;
  if (dropStart)
    while (s.start < s.end && U_char::isWhitespace(text[s.start])) ++s.start;
  return s;
}

// Answers 1 and leaves out untouched when the result and its terminator don't fit: " ab " trimmed
// at both ends needs a capacity of 3.
int copySpan(char16_t* out, size_t capacity, const char16_t* text, bool dropStart, bool dropEnd) {
  if (!out || capacity == 0) return 1;
  Span s = spanOf(text, dropStart, dropEnd);
  size_t n = s.end - s.start;
  if (n >= capacity) return 1;
  // memmove and not memcpy, so out may overlap text.
  if (n) std::memmove(out, text + s.start, n * sizeof(char16_t));
  out[n] = 0;
  return Ok;
}

// The result is never longer than the text, so no capacity is needed, but text must be writable.
int trimSpanInPlace(char16_t* text, bool dropStart, bool dropEnd) {
  if (!text) return Ok;
  Span s = spanOf(text, dropStart, dropEnd);
  size_t n = s.end - s.start;
  if (s.start) std::memmove(text, text + s.start, n * sizeof(char16_t));
  text[n] = 0;
  return Ok;
}

}  // namespace

int trim(char16_t* out, size_t capacity, const char16_t* text) { return copySpan(out, capacity, text, true, true); }
int trimStart(char16_t* out, size_t capacity, const char16_t* text) {
  return copySpan(out, capacity, text, true, false);
}
int trimEnd(char16_t* out, size_t capacity, const char16_t* text) { return copySpan(out, capacity, text, false, true); }

int trimInPlace(char16_t* text) { return trimSpanInPlace(text, true, true); }
int trimStartInPlace(char16_t* text) { return trimSpanInPlace(text, true, false); }
int trimEndInPlace(char16_t* text) { return trimSpanInPlace(text, false, true); }

// The result points into text, or at a static empty text for null, so callers can read it without
// a check.
const char16_t* skipWhitespace(const char16_t* text) {
  if (!text) return u"";
  while (U_char::isWhitespace(*text)) ++text;
  return text;
}

// True for null and empty texts too, whereas hasOuterWhitespace is false for an empty one.
bool isAllWhitespace(const char16_t* text) { return *skipWhitespace(text) == 0; }

bool hasOuterWhitespace(const char16_t* text) {
  size_t n = lengthOf(text);
  return n > 0 && (U_char::isWhitespace(text[0]) || U_char::isWhitespace(text[n - 1]));
}

// Looks at no more than n units and stops early at the terminator. With nothing to look at, the
// answer is true.
bool isAllDigits(const char16_t* text, size_t n) {
  for (size_t i = 0; text && i < n && text[i]; ++i)
    if (!U_char::isDigit(text[i])) return false;
  return true;
}

// The write position never passes the read position, so one pass in place is enough. Spaces and
// carriage returns stay.
int removeTabsAndNewlines(char16_t* text) {
  if (!text) return Ok;
  char16_t* to = text;
  for (const char16_t* p = text; *p; ++p)
    if (*p != u'\t' && *p != u'\n') *to++ = *p;
  *to = 0;
  return Ok;
}

}  // namespace U_string
