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

// The general build: appends to a text that grows as needed and renders
// every directive. How many arguments were consumed.
[[gnu::noinline]] int expandIntoText(const char16_t* format, const U_array& args, uint32_t start, U_array* text) {
  const uint32_t n = args.length();
  const bool values = args.kind() == U_array::KindValues;
  uint32_t k = start;
  uint32_t backslashes = 0;
  size_t i = 0;
  U_val scratch;
  while (format[i]) {
    char16_t c = format[i];
    if (c == u'\\') {
      if (backslashes % 2 == 1) U_writer::appendUnitsTo(text, u"\\", 1);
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
        render(text, format[j], values ? args.valueSlots()[args.slotOf(k)] : scratch, zeros);
        ++k;
        i = j + 1;
      } else {
        // The letter (or whatever stands there) is scanned again as itself.
        U_writer::appendUnitsTo(text, u"~", 1);
        i = j;
      }
      continue;
    }
    // A run of plain characters goes in at once.
    size_t j = i + 1;
    while (isPlainUnit(format[j])) ++j;
    U_writer::appendUnitsTo(text, format + i, j - i);
    backslashes = 0;
    i = j;
  }
  return static_cast<int>(k - start);
}

// The short build. Most results are short and made of plain units, ints,
// texts, symbols, truth values and undefined: they are written in one pass
// into units on the stack, ints digit by digit and names straight from where
// they lie, then copied once into a text of exactly their length. Anything
// else (another directive or value, a result longer than the room) makes it
// give up, and the general build does the whole expansion again.
constexpr size_t kQuickRoom = 256;

// Whether n more units fit between w and end.
bool fits(const char16_t* w, const char16_t* end, size_t n) { return n <= size_t(end - w); }

// The display form of i, padded on the left with zeros up to width units
// (the minus sign counted among the units, as the general build pads):
// where the result then ends, or null when it does not fit.
[[gnu::always_inline]] inline char16_t* putInt(char16_t* w, char16_t* end, int32_t i, size_t width) {
  size_t n = U_writer::intUnitCount(i);
  size_t pad = width > n ? width - n : 0;
  if (!fits(w, end, pad + n)) return nullptr;
  for (; pad > 0; --pad) *w++ = u'0';
  U_writer::writeIntUnits(i, n, w);
  return w + n;
}

// Units up to a 0.
char16_t* putWcs(char16_t* w, char16_t* end, const char16_t* s) {
  for (; *s; ++s) {
    if (w == end) return nullptr;
    *w++ = *s;
  }
  return w;
}

char16_t* putAscii(char16_t* w, char16_t* end, const char* ascii, size_t n) {
  if (!fits(w, end, n)) return nullptr;
  for (size_t k = 0; k < n; ++k) w[k] = static_cast<unsigned char>(ascii[k]);
  return w + n;
}

// The text of a text array.
char16_t* putText(char16_t* w, char16_t* end, U_array* text) {
  // A text whose ring starts at slot 0 is read where it lies.
  const char16_t* s = text->firstSlot() == 0 ? text->textSlots() : text->stringBuffer();
  size_t n = size_t(text->length()) - 1;
  if (!s || !fits(w, end, n)) return nullptr;
  std::memcpy(w, s, n * sizeof(char16_t));
  return w + n;
}

// The display form (~p) of the other values the short build knows: wide
// texts, truth values and undefined. Rarer in formats than ints, symbols and
// text arrays, they are kept out of the main loop's way.
[[gnu::noinline]] char16_t* putOtherDisplay(char16_t* w, char16_t* end, const U_val& a) {
  switch (a.tag_) {
    case U_val::TagWcs: return a.u_.wcs ? putWcs(w, end, a.u_.wcs) : nullptr;
    case U_val::TagBool: return a.u_.b ? putAscii(w, end, "true", 4) : putAscii(w, end, "false", 5);
    case U_val::TagUndefined: return putAscii(w, end, "undefined", 9);
    default: return nullptr;
  }
}

// A new text (count 1) of the n units (a 0 among them kept): a new text's
// units start at slot 0, so they go in with one copy.
[[gnu::always_inline]] inline U_array* newTextOf(const char16_t* units, uint32_t n) {
  U_array* text = U_array::newEmptyStringWithRoom(n);
  char16_t* slots = text->textSlots();
  std::memcpy(slots, units, size_t(n) * sizeof(char16_t));
  slots[n] = 0;
  text->commitLength(n + 1);
  return text;
}

// Expands format with the count values at argv into a new text (count 1) in
// *out: how many values were consumed, or -1, *out untouched, on giving up.
int quickFormat(const char16_t* format, const U_val* argv, uint32_t count, U_array** out) {
  char16_t units[kQuickRoom];
  char16_t* w = units;
  char16_t* const end = units + kQuickRoom;
  uint32_t k = 0;
  const char16_t* f = format;
  for (;;) {
    char16_t c = *f;
    if (c != u'~' && c != u'\\' && c != 0) {
      if (w == end) return -1;
      *w++ = c;
      ++f;
      continue;
    }
    if (c == 0) break;
    if (c == u'\\') [[unlikely]] {
      // A pair of backslashes is one backslash; a lone one makes a tilde
      // after it plain and vanishes before anything else.
      char16_t next = f[1];
      if (next == u'\\' || next == u'~') {
        if (w == end) return -1;
        *w++ = next;
        f += 2;
      } else {
        ++f;
      }
      continue;
    }
    // A tilde, its zeros and its letter.
    const char16_t* d = f + 1;
    while (*d == u'0') ++d;
    char16_t letter = *d;
    if (k < count) {
      size_t width = 0;
      if (letter == u'd') {
        width = size_t(d - f - 1);
      } else if (letter != u'p') {
        if (isDirectiveLetter(letter)) return -1;
        goto plainTilde;
      }
      // ~d takes ints only; ~p the values the short build knows.
      const U_val& a = argv[k];
      if (a.tag_ == U_val::TagInt) w = putInt(w, end, a.u_.i, width);
      else if (letter == u'd') return -1;
      else if (a.tag_ == U_val::TagSymbol && a.u_.sym) w = putWcs(w, end, a.u_.sym->name_);
      else if (a.tag_ == U_val::TagArray && a.u_.array->kind() == U_array::KindText) w = putText(w, end, a.u_.array);
      else w = putOtherDisplay(w, end, a);
      if (!w) return -1;
      ++k;
      f = d + 1;
      continue;
    }
  plainTilde:
    // Not a directive: the tilde stays, its zeros go, and the unit after
    // them is scanned again as itself.
    if (w == end) return -1;
    *w++ = u'~';
    f = d;
  }
  *out = newTextOf(units, static_cast<uint32_t>(w - units));
  return static_cast<int>(k);
}

// The values of args from index start on, where value storage holds them
// one after another; null for other storage, or a ring that wraps.
const U_val* valuesFrom(const U_array& args, uint32_t start) {
  if (args.kind() != U_array::KindValues || args.firstSlot() + args.length() > args.physicalLength()) return nullptr;
  return args.valueSlots() + args.firstSlot() + start;
}

// The general build of the whole expansion into a new text (count 1). It
// starts from a guess of a dozen units per directive and grows by steps; a
// result left with more room than a text made for its units is moved into
// one, so that a table of labels keeps no room that nothing appends to.
int formatGenerally(const char16_t* format, const U_array& args, uint32_t start, U_array** out) {
  U_array* text = U_array::newEmptyStringWithRoom(expectedUnits(format));
  *out = text;
  int consumed = expandIntoText(format, args, start, text);
  const uint32_t n = text->length() - 1;
  if (text->kind() == U_array::KindText && text->physicalLength() > U_array::newStringRoom(n)) {
    *out = newTextOf(text->stringBuffer(), n);
    U_array::release(text);
  }
  return consumed;
}

}  // namespace

int U::formatEngine(const char16_t* format, const U_array& args, uint32_t start, U_array** out) {
  if (!format) {
    *out = U_array::newEmptyStringWithRoom(0);
    return 0;
  }
  const uint32_t count = args.length() > start ? args.length() - start : 0;
  const U_val* argv = count > 0 ? valuesFrom(args, start) : nullptr;
  if (argv || count == 0) {
    int consumed = quickFormat(format, argv, count, out);
    if (consumed >= 0) return consumed;
  }
  return formatGenerally(format, args, start, out);
}

int U::formatEngineGeneral(const char16_t* format, const U_array& args, uint32_t start, U_array** out) {
  if (!format) {
    *out = U_array::newEmptyStringWithRoom(0);
    return 0;
  }
  return formatGenerally(format, args, start, out);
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

namespace {

// The units of a format given as a wide text or a text array; null for any
// other value.
const char16_t* formatUnits(const U_val& v) {
  if (v.isWcs()) return v.u_.wcs;
  if (v.isArray() && v.u_.array->kind() == U_array::KindText) return v.u_.array->stringBuffer();
  return nullptr;
}

}  // namespace

void U::formatArgs(U_val* out, const U_array& args) {
  // An argument list in value storage, all in one stretch of slots, is read
  // in place and goes to the short build at once.
  if (const U_val* argv = args.length() > 0 ? valuesFrom(args, 0) : nullptr) {
    const char16_t* format = formatUnits(argv[0]);
    if (!format) {
      *out = S::error;
      return;
    }
    U_array* text = nullptr;
    if (quickFormat(format, argv + 1, args.length() - 1, &text) < 0) formatGenerally(format, args, 1, &text);
    *out = U_val(false, text);
    return;
  }
  U_val first = args.length() > 0 ? args.elementAsValue(0) : U_val();
  const char16_t* format = formatUnits(first);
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
