// The ~ format engine and its entry points: format-and-arguments calls,
// fixed buffers, the script built-in, log calls and narrow printf.
#include "u/text/u_format.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "u/math/u_math_scalar.h"
#include "u/text/u_c_locale.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

bool isDirectiveLetter(char16_t c) {
  return c == u'p' || c == u's' || c == u'v' || c == u'd' || c == u'f' || c == u'x';
}

void appendPrinted(U_array* out, U_array* text) {
  U_writer::appendUnitsTo(out, text->stringBuffer(), text->length() - 1);
  U_array::release(text);
}

void appendZeros(U_array* out, size_t count) {
  static const char16_t zeros[] = u"0000000000000000";
  for (; count > 16; count -= 16) U_writer::appendUnitsTo(out, zeros, 16);
  U_writer::appendUnitsTo(out, zeros, count);
}

// The display form, padded on the left with zeros up to width units.
void renderPadded(U_array* out, const U_val& a, int width) {
  if (a.isInt()) {
    char16_t units[U_writer::kIntUnits];
    size_t n = U_writer::intUnits(a.u_.i, units);
    if (n < size_t(width)) appendZeros(out, width - n);
    return U_writer::appendUnitsTo(out, units, n);
  }
  U_array* text = U::newPrintifiedText(a);
  size_t n = text->length() - 1;
  if (n < size_t(width)) appendZeros(out, width - n);
  appendPrinted(out, text);
}

// Rounded half up to the decimals, then at least that many digits after the
// point: the zeros go between the digits and an exponent, never after it.
void renderReal(U_array* out, const U_val& a, int decimals) {
  double d = -1.0;
  a.doublePermissive(&d);
  if (decimals > 0) d = U_math::roundToDecimals(d, static_cast<unsigned>(decimals));
  U_array text;
  U_writer::appendRealTo(&text, d);
  const char16_t* s = text.stringBuffer();
  size_t n = text.length() - 1;
  size_t point = 0;
  while (point < n && s[point] != u'.') ++point;
  size_t exponent = point;
  while (exponent < n && s[exponent] != u'e' && s[exponent] != u'E') ++exponent;
  U_writer::appendUnitsTo(out, s, exponent);
  if (point < exponent && exponent - point - 1 < size_t(decimals)) appendZeros(out, decimals - (exponent - point - 1));
  U_writer::appendUnitsTo(out, s + exponent, n - exponent);
}

void renderHex(U_array* out, const U_val& a, int width) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  int i = -1;
  a.intPermissive(&i);
  uint32_t bits = static_cast<uint32_t>(i);
  char16_t digits[8];
  int n = 0;
  do {
    digits[7 - n++] = hex[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  if (n < width) appendZeros(out, width - n);
  U_writer::appendUnitsTo(out, digits + 8 - n, n);
}

// A text's characters as they stand inside double quotes; other values in
// display form.
void renderQuotedInside(U_array* out, const U_val& a) {
  if (a.isWcs() || (a.isArray() && a.u_.array->kind() == U_array::KindText)) {
    const char16_t* s = a.isWcs() ? a.u_.wcs : a.u_.array->stringBuffer();
    size_t n = 0;
    if (a.isArray()) {
      n = a.u_.array->length() - 1;
    } else if (s) {
      while (s[n]) ++n;
    }
    if (s) return U_writer::appendEscapedTo(out, s, n);
  }
  appendPrinted(out, U::newPrintifiedText(a));
}

void render(U_array* out, char16_t letter, const U_val& a, int zeros) {
  switch (letter) {
    case u'p':
      if (U_writer::appendDisplayLeafTo(out, a)) return;
      return appendPrinted(out, U::newPrintifiedText(a));
    case u's': return appendPrinted(out, U::newStringifiedText(a));
    case u'v': return renderQuotedInside(out, a);
    case u'd': return renderPadded(out, a, zeros);
    case u'f': return renderReal(out, a, zeros);
    default: return renderHex(out, a, zeros);
  }
}

}  // namespace

namespace {

// Room for the format's own units and a few per directive: most results fit
// without the text growing while it is built.
uint32_t expectedUnits(const char16_t* format) {
  if (!format) return 0;
  uint64_t units = 0;
  for (const char16_t* p = format; *p && units < (uint64_t(1) << 20); ++p) units += *p == u'~' ? 12 : 1;
  return static_cast<uint32_t>(units);
}

// Whether a unit of the format continues a run of plain characters: not its
// end, a backslash or a tilde.
bool isPlainUnit(char16_t unit) { return unit && unit != u'\\' && unit != u'~'; }

// The end of the run of plain characters that starts at format[i].
size_t runEnd(const char16_t* format, size_t i) {
  size_t j = i + 1;
  while (isPlainUnit(format[j])) ++j;
  return j;
}

// Appends to the text being built; every rendering is possible.
struct TextOut {
  U_array* text;
  bool put(const char16_t* units, size_t count) {
    U_writer::appendUnitsTo(text, units, count);
    return true;
  }
  // Appends the run of plain characters at format[i]: where it ends.
  size_t putRun(const char16_t* format, size_t i) {
    size_t j = runEnd(format, i);
    put(format + i, j - i);
    return j;
  }
  bool render(char16_t letter, const U_val& a, int zeros) {
    ::render(text, letter, a, zeros);
    return true;
  }
};

// Builds a short result on the stack, so that its text is made once at its
// final size. It knows the display form of ints, texts, symbols, truth values
// and undefined, and zero-padded ints; anything else, or a result longer than
// its room, makes it give up and leaves the work to TextOut.
struct QuickOut {
  static constexpr size_t kRoom = 256;
  char16_t units[kRoom];
  size_t length = 0;

  bool put(const char16_t* s, size_t count) {
    if (count > kRoom - length) return false;
    for (size_t k = 0; k < count; ++k) units[length + k] = s[k];
    length += count;
    return true;
  }
  bool putAscii(const char* ascii) {
    for (; *ascii; ++ascii) {
      if (length == kRoom) return false;
      units[length++] = static_cast<unsigned char>(*ascii);
    }
    return true;
  }
  bool putWcs(const char16_t* wcs) {
    for (; *wcs; ++wcs) {
      if (length == kRoom) return false;
      units[length++] = *wcs;
    }
    return true;
  }
  // The run of plain characters at format[i], copied as it is scanned:
  // where it ends, or 0 when it does not fit.
  size_t putRun(const char16_t* format, size_t i) {
    size_t j = i;
    do {
      if (length == kRoom) return 0;
      units[length++] = format[j++];
    } while (isPlainUnit(format[j]));
    return j;
  }
  bool putInt(int32_t i, int width) {
    char16_t digits[U_writer::kIntUnits];
    size_t n = U_writer::intUnits(i, digits);
    if (n < size_t(width)) {
      if (size_t(width) - n > kRoom - length) return false;
      for (size_t k = n; k < size_t(width); ++k) units[length++] = u'0';
    }
    return put(digits, n);
  }
  bool render(char16_t letter, const U_val& a, int zeros) {
    if (letter == u'd') return a.isInt() && putInt(a.u_.i, zeros);
    if (letter != u'p') return false;
    switch (a.tag()) {
      case U_val::TagInt: return putInt(a.u_.i, 0);
      case U_val::TagBool: return putAscii(a.u_.b ? "true" : "false");
      case U_val::TagUndefined: return putAscii("undefined");
      case U_val::TagSymbol: return a.u_.sym ? putWcs(a.u_.sym->name_) : putAscii("#<NULLSYMBOL>");
      case U_val::TagWcs: return a.u_.wcs ? putWcs(a.u_.wcs) : putAscii("#<NULLSTRING>");
      case U_val::TagArray:
        if (!a.u_.array || a.u_.array->kind() != U_array::KindText) return false;
        return put(a.u_.array->stringBuffer(), a.u_.array->length() - 1);
      default: return false;
    }
  }
};

// Expands format with args from index start on into out: how many arguments
// were consumed, or -1 when out gave up.
template <class Out>
int expand(const char16_t* format, const U_array& args, uint32_t start, Out& out) {
  const uint32_t n = args.length();
  const bool values = args.kind() == U_array::KindValues;
  uint32_t k = start;
  uint32_t backslashes = 0;
  size_t i = 0;
  U_val scratch;
  while (format[i]) {
    char16_t c = format[i];
    if (c == u'\\') {
      if (backslashes % 2 == 1 && !out.put(u"\\", 1)) return -1;
      ++backslashes;
      ++i;
      continue;
    }
    if (c == u'~' && backslashes % 2 == 0) {
      backslashes = 0;
      size_t j = i + 1;
      int zeros = 0;
      while (format[j] == u'0') ++zeros, ++j;
      if (isDirectiveLetter(format[j]) && k < n) {
        // Value storage is read in place; other kinds give a value to read.
        if (!values) scratch = args.elementAsValue(k);
        if (!out.render(format[j], values ? args.valueSlots()[args.slotOf(k)] : scratch, zeros)) return -1;
        ++k;
        i = j + 1;
      } else {
        // The letter (or whatever stands there) is scanned again as itself.
        if (!out.put(u"~", 1)) return -1;
        i = j;
      }
      continue;
    }
    // A run of plain characters goes in at once.
    size_t j = out.putRun(format, i);
    if (j == 0) return -1;
    backslashes = 0;
    i = j;
  }
  return static_cast<int>(k - start);
}

}  // namespace

int U::formatEngine(const char16_t* format, const U_array& args, uint32_t start, U_array** out) {
  if (format) {
    QuickOut quick;
    int consumed = expand(format, args, start, quick);
    if (consumed >= 0) {
      // A new text's units start at slot 0: the result goes in with one copy.
      auto n = static_cast<uint32_t>(quick.length);
      U_array* text = U_array::newEmptyStringWithRoom(n);
      char16_t* units = text->textSlots();
      std::memcpy(units, quick.units, size_t(n) * sizeof(char16_t));
      units[n] = 0;
      text->commitLength(n + 1);
      *out = text;
      return consumed;
    }
  }
  U_array* text = U_array::newEmptyStringWithRoom(expectedUnits(format));
  *out = text;
  if (!format) return 0;
  TextOut whole{text};
  return expand(format, args, start, whole);
}

U_array* U::formatArray(const char16_t* format, const U_array& args) {
  U_array* text = nullptr;
  formatEngine(format, args, 0, &text);
  return text;
}

U_array* U::format(const char16_t* format) {
  U_array* text = new U_array;
  text->setEmptyString();
  if (format) text->appendWcs(format);
  return text;
}

int U::formatIntoBufferArray(char16_t* buffer, size_t capacity, const char16_t* format, const U_array& args) {
  U_array* text = formatArray(format, args);
  const char16_t* s = text->stringBuffer();
  int length = static_cast<int>(text->length() - 1);
  int result = length;
  if (!buffer || capacity == 0) {
    result = ~length;
  } else if (size_t(length) < capacity) {
    std::memcpy(buffer, s, (size_t(length) + 1) * sizeof(char16_t));
  } else {
    std::memcpy(buffer, s, (capacity - 1) * sizeof(char16_t));
    buffer[capacity - 1] = 0;
    result = ~length;
  }
  U_array::release(text);
  return result;
}

void U_val::newFormatted(U_val* out, const char16_t* format) { *out = U_val(false, U::formatArray(format, U_array())); }

void U::formatArgs(U_val* out, const U_array& args) {
  // An argument list in value storage is read in place.
  U_val copy;
  const U_val& first = args.length() == 0                   ? copy
                       : args.kind() == U_array::KindValues ? args.valueSlots()[args.slotOf(0)]
                                                            : (copy = args.elementAsValue(0));
  const char16_t* format = nullptr;
  if (first.isWcs()) format = first.u_.wcs;
  if (first.isArray() && first.u_.array->kind() == U_array::KindText) format = first.u_.array->stringBuffer();
  if (!format) {
    *out = S::error;
    return;
  }
  U_array* text = nullptr;
  formatEngine(format, args, 1, &text);
  *out = U_val(false, text);
}

int U::formatLogParts(const U_array& parts, U_array** out) {
  *out = nullptr;
  if (parts.length() == 0) return 1;
  U_val first = parts.elementAsValue(0);
  if (!first.isWcs() || !first.u_.wcs) return 1;
  U_array* text = nullptr;
  if (formatEngine(first.u_.wcs, parts, 1, &text) > 0) {
    *out = text;
    return Ok;
  }
  U_array::release(text);
  return 1;
}

namespace {

int formatWithC(char* buffer, size_t size, const char* format, va_list args) {
  locale_t saved = uselocale(U::cLocale());
  int n = std::vsnprintf(buffer, size, format, args);
  uselocale(saved);
  return n;
}

// A format printf refuses is reported, never fatal: the caller carries on
// with an empty text.
void logFailedPrintf(const char* format) {
  auto bytes = reinterpret_cast<const uint8_t*>(format);
  char16_t* wide = U_string::newInternalWcsFromUtf8EncodedText(bytes, std::strlen(format));
  U_LOG(u"U::formatStdString: printf could not format ~s", U_val(static_cast<const char16_t*>(wide)));
  U_string::releaseWcs(&wide);
}

}  // namespace

// Short texts are formatted on the stack; a longer one is formatted again
// into a string of exactly its length.
void U::formatStdString(std::string* out, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = formatWithC(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    out->clear();
    logFailedPrintf(format);
  } else if (size_t(n) < sizeof buffer) {
    out->assign(buffer, size_t(n));
  } else {
    out->assign(size_t(n), '\0');
    formatWithC(out->data(), size_t(n) + 1, format, again);
  }
  va_end(again);
}
