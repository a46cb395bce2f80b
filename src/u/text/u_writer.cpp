// The text form writer: display and readable forms of every value kind, the
// pretty layout, cycle marks, object handles and the abbreviated quote,
// backquote and value-access forms; the print flags and front ends.
#include "u/text/u_writer.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

#include "u/text/u_lexer.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Read by log calls on any thread, written by the print built-ins.
std::atomic<bool> gPretty{false};
std::atomic<bool> gAbbreviate{true};
std::atomic<bool> gHandles{true};

// The heads of the forms the reader expands from quote, backquote and value
// access. They are compared by name so that printing interns nothing (a log
// line may be printed on any thread).
constexpr const char16_t* kValueAt = u"U_valueAt";
constexpr const char16_t* kVaQuote = u"U_vaQuote";
constexpr const char16_t* kQuote = u"U_quote";
constexpr const char16_t* kBackquote = u"U_backquote";
constexpr const char16_t* kBqQuote = u"U_bqQuote";
constexpr const char16_t* kBqArray = u"U_bqArray";
constexpr const char16_t* kBqArrayEval = u"U_bqArrayEval";
constexpr const char16_t* kBqMapEval = u"U_bqMapEval";
constexpr const char16_t* kBqArrayEvalAndConcat = u"U_bqArrayEvalAndConcat";
constexpr const char16_t* kBqMapEvalAndConcat = u"U_bqMapEvalAndConcat";

bool isSymbolNamed(const U_val& v, const char16_t* name) {
  return v.isSymbol() && v.u_.sym && U_char::sameWcs(v.u_.sym->name_, name);
}

// Element i read in place when stored as a value; typed slots (which hold no
// references) are converted into the scratch value.
const U_val& elementAt(const U_array* a, uint32_t i, U_val* scratch) {
  if (a->kind() == U_array::KindValues) return a->valueSlots()[a->slotOf(i)];
  *scratch = a->elementAsValue(i);
  return *scratch;
}

// An array of values of at least two elements headed by a symbol: the shape
// of every abbreviated form.
U_array* headedArray(U_array* a) {
  if (a->kind() != U_array::KindValues || a->length() < 2) return nullptr;
  return a->valueSlots()[a->slotOf(0)].isSymbol() ? a : nullptr;
}
U_array* headedArray(const U_val& v) { return v.isArray() ? headedArray(v.u_.array) : nullptr; }

const U_val& head(const U_array* a) { return a->valueSlots()[a->slotOf(0)]; }
const U_val& second(const U_array* a) { return a->valueSlots()[a->slotOf(1)]; }
const U_val& at(const U_array* a, uint32_t i) { return a->valueSlots()[a->slotOf(i)]; }

// [name x] with exactly two elements.
const U_val* pairArgument(const U_val& v, const char16_t* name) {
  U_array* a = headedArray(v);
  if (!a || a->length() != 2 || !isSymbolNamed(head(a), name)) return nullptr;
  return &second(a);
}

bool isBackquoteHead(const U_val& h) {
  return isSymbolNamed(h, kBqArrayEval) || isSymbolNamed(h, kBqMapEval) || isSymbolNamed(h, kBqArrayEvalAndConcat) ||
         isSymbolNamed(h, kBqMapEvalAndConcat);
}

bool isBackquoteForm(const U_val& v) {
  U_array* a = headedArray(v);
  return a && isBackquoteHead(head(a));
}

bool readsAsOtherThanSymbol(const char16_t* n);

// Whether x in an abbreviated x.key prints as something the reader applies
// the accessor to: a bare symbol (other than the four read from their own
// tokens), an array or a map. Numbers, texts, marked symbols, text and byte
// arrays take no accessors, so x.key would not read back.
bool takesAccessors(const U_val& v) {
  if (v.isMap()) return true;
  if (v.isArray()) return v.u_.array->kind() != U_array::KindText && v.u_.array->kind() != U_array::KindBytes;
  if (!v.isSymbol() || !v.u_.sym) return false;
  const char16_t* n = v.u_.sym->name_;
  bool ownToken = n[0] && !n[1] && (n[0] == u'(' || n[0] == u')' || n[0] == u'<' || n[0] == u'>');
  return U_lexer::isSymbolText(n) && !readsAsOtherThanSymbol(n) && !ownToken;
}

// 'x or `x (at any depth of quoting) around a number.
bool endsWithQuotedNumber(const U_val& v) {
  // A loop, not a recursion, and bounded: a quote form may quote itself.
  const U_val* at = &v;
  for (int32_t n = 0; n < U_writer::kMaxNesting; ++n) {
    const U_val* operand = pairArgument(*at, kQuote);
    if (!operand) operand = pairArgument(*at, kBackquote);
    if (!operand) return false;
    if (operand->isNumber()) return true;
    at = operand;
  }
  return false;
}

// [U_valueAt subject key] that prints as subject.key.
bool isValueAt(const U_array* a) {
  return a->length() == 3 && isSymbolNamed(head(a), kValueAt) && takesAccessors(second(a));
}

// [U_bqArrayEval [U_bqQuote U_valueAt] subject key]: value access inside a
// backquote, with a subject that takes the accessor when printed.
bool isBackquoteValueAt(const U_array* a) {
  if (a->length() != 4 || !isSymbolNamed(head(a), kBqArrayEval)) return false;
  const U_val* q = pairArgument(second(a), kBqQuote);
  if (!q || !isSymbolNamed(*q, kValueAt)) return false;
  const U_val& subject = at(a, 2);
  if (const U_val* quoted = pairArgument(subject, kBqQuote)) return takesAccessors(*quoted);
  return isBackquoteForm(subject);
}

// Names that pass the bare-symbol test yet read back as something else: the
// reader's constants, and the punctuation it gives meaning to (quote,
// backquote, the marks inside a backquote, the accessor point).
bool readsAsOtherThanSymbol(const char16_t* n) {
  // A bracket or brace alone opens or closes an array or a map.
  static constexpr const char16_t* kNames[] = {u"true", u"false", u"undefined", u"'", u"`", u",",
                                               u"@",    u".",     u"[",         u"]", u"{", u"}"};
  for (const char16_t* name : kNames)
    if (U_char::sameWcs(n, name)) return true;
  return false;
}

// What a backquote form shows for one of its elements: the value to print and
// the marker written before it.
const U_val& backquoteShown(const U_val& e, bool concat, const char16_t** prefix) {
  *prefix = u"";
  if (!concat) {
    if (const U_val* v = pairArgument(e, kBqQuote)) return *v;
    if (isBackquoteForm(e)) return e;
    *prefix = u",";
    return e;
  }
  if (const U_val* inner = pairArgument(e, kBqArray)) {
    if (const U_val* v = pairArgument(*inner, kBqQuote)) return *v;
    if (isBackquoteForm(*inner)) return *inner;
    *prefix = u",";
    return *inner;
  }
  *prefix = u",@";
  return e;
}

// Restores the display form when a form's parts have been printed.
class DisplayOff {
 public:
  explicit DisplayOff(U_writer* w) : w_(w), saved_(w->displayForm_) { w->displayForm_ = false; }
  ~DisplayOff() { w_->displayForm_ = saved_; }

 private:
  U_writer* w_;
  bool saved_;
};

}  // namespace

// ---- Text pieces -------------------------------------------------------------------

void U_writer::appendUnitsTo(U_array* out, const char16_t* units, size_t count) {
  if (out->length() == 0 || out->kind() != KindText) out->setEmptyString();
  if (count > 0x7FFFFFFF) U_PANIC(u"U_writer: text longer than 2^31 units");
  out->U_array::appendWcs(units, static_cast<uint32_t>(count));
}

void U_writer::appendAsciiTo(U_array* out, const char* ascii) {
  char16_t wide[64];
  size_t n = 0;
  for (; *ascii; ++ascii) {
    wide[n++] = static_cast<unsigned char>(*ascii);
    if (n == 64) {
      appendUnitsTo(out, wide, n);
      n = 0;
    }
  }
  appendUnitsTo(out, wide, n);
}

void U_writer::appendEscapedTo(U_array* out, const char16_t* units, size_t count) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  size_t plain = 0;  // start of the run not yet appended
  for (size_t i = 0; i < count; ++i) {
    char16_t c = units[i];
    char16_t esc[6] = {u'\\', 0, 0, 0, 0, 0};
    size_t n = 2;
    switch (c) {
      case u'"': esc[1] = u'"'; break;
      case u'\\': esc[1] = u'\\'; break;
      case u'\n': esc[1] = u'n'; break;
      case u'\t': esc[1] = u't'; break;
      case u'\r': esc[1] = u'r'; break;
      default:
        if (c >= 0x20 && c != 0x7F) continue;
        esc[1] = u'u';
        for (int k = 0; k < 4; ++k) esc[2 + k] = hex[(c >> (12 - 4 * k)) & 0xF];
        n = 6;
    }
    appendUnitsTo(out, units + plain, i - plain);
    appendUnitsTo(out, esc, n);
    plain = i + 1;
  }
  appendUnitsTo(out, units + plain, count - plain);
}

void U_writer::appendRealTo(U_array* out, double d) {
  if (std::isnan(d)) return appendAsciiTo(out, "nan");
  if (std::isinf(d)) return appendAsciiTo(out, d < 0 ? "-inf" : "inf");
  char16_t printed[32];
  char16_t tidy[32];
  size_t length = 0;
  U_string::formatDouble15g(printed, 32, d);
  if (U_string::tidyNumberText(tidy, 32, &length, printed) == Ok) return appendUnitsTo(out, tidy, length);
  size_t n = 0;
  while (printed[n]) ++n;
  appendUnitsTo(out, printed, n);
}

// ---- The writer ------------------------------------------------------------------

U_writer::U_writer(bool displayForm, bool abbreviate, bool handles, bool pretty, bool noCycleMap)
    : displayForm_(displayForm), abbreviate_(abbreviate), handles_(handles), pretty_(pretty), noCycleMap_(noCycleMap) {
  setEmptyString();
}

void U_writer::reset() {
  setEmptyString();
  depth_ = 0;
  backquoteDepth_ = 0;
  nesting_ = 0;
  cycleMap_.clear();
  onPath_.clear();
}

void U_writer::appendWcs(const char16_t* wcs) { appendWcsTo(this, wcs); }

void U_writer::appendWcsTo(U_array* out, const char16_t* wcs) {
  if (!wcs) return appendAsciiTo(out, "#<NULLSTRING>");
  size_t n = 0;
  while (wcs[n]) ++n;
  appendUnitsTo(out, wcs, n);
}

// The digits are counted, then written from the right, two at a time,
// straight into units. The count comes from the magnitude's bit width:
// bits * 1233 / 4096 is log10(2^bits) rounded down, which is the number of
// digits or one fewer; a comparison with that power of ten settles it.
size_t U_writer::intUnits(int32_t i, char16_t (&units)[kIntUnits]) {
  size_t n = intUnitCount(i);
  writeIntUnits(i, n, units);
  units[n] = 0;
  return n;
}

bool U_writer::appendDisplayLeafTo(U_array* out, const U_val& v) {
  switch (v.tag()) {
    case U_val::TagInt: {
      char16_t units[kIntUnits];
      appendUnitsTo(out, units, intUnits(v.u_.i, units));
      return true;
    }
    case U_val::TagDouble: appendRealTo(out, v.u_.d); return true;
    case U_val::TagBool: appendAsciiTo(out, v.u_.b ? "true" : "false"); return true;
    case U_val::TagUndefined: appendAsciiTo(out, "undefined"); return true;
    case U_val::TagSymbol:
      if (!v.u_.sym) appendAsciiTo(out, "#<NULLSYMBOL>");
      else appendWcsTo(out, v.u_.sym->name_);
      return true;
    case U_val::TagWcs: appendWcsTo(out, v.u_.wcs); return true;
    case U_val::TagArray:
      if (!v.u_.array || v.u_.array->kind() != KindText) return false;
      appendUnitsTo(out, v.u_.array->stringBuffer(), v.u_.array->length() - 1);
      return true;
    default: return false;
  }
}

U_array* U_writer::newText() {
  U_array* out = new U_array;
  copyText(out);
  return out;
}

void U_writer::copyText(U_array* out) {
  out->setEmptyString();
  appendUnitsTo(out, stringBuffer(), length() - 1);
}

void U_writer::breakLine() {
  if (!pretty_) return;
  appendAscii("\n");
  for (int32_t i = 0; i < depth_; ++i) appendAscii(" ");
}

// Numbers an array or map on its first print; prints "#<@n>" and answers
// false when it was printed before. Without a cycle map only a value that
// contains itself is stopped, with "#<CYCLE>".
bool U_writer::enter(const void* identity) {
  if (noCycleMap_) {
    for (const void* p : onPath_) {
      if (p == identity) {
        appendAscii("#<CYCLE>");
        return false;
      }
    }
    onPath_.push_back(identity);
    return true;
  }
  auto found = cycleMap_.find(identity);
  if (found != cycleMap_.end()) {
    char buf[24] = "#<@";
    char* end = std::to_chars(buf + 3, buf + sizeof buf - 2, found->second).ptr;
    end[0] = '>';
    end[1] = 0;
    appendAscii(buf);
    return false;
  }
  cycleMap_.emplace(identity, static_cast<int32_t>(cycleMap_.size()));
  return true;
}

void U_writer::leave(const void* identity) {
  if (noCycleMap_ && !onPath_.empty() && onPath_.back() == identity) onPath_.pop_back();
}

void U_writer::print(const U_val& v) {
  char buf[32];
  switch (v.tag()) {
    case U_val::TagInt: {
      *std::to_chars(buf, buf + sizeof buf - 1, v.u_.i).ptr = 0;
      return appendAscii(buf);
    }
    case U_val::TagDouble: return appendRealTo(this, v.u_.d);
    case U_val::TagBool: return appendAscii(v.u_.b ? "true" : "false");
    case U_val::TagSymbol: return printSymbol(v.u_.sym);
    case U_val::TagWcs: return printWcs(v.u_.wcs);
    case U_val::TagMap:
    case U_val::TagArray: {
      if (nesting_ >= kMaxNesting) return appendAscii("#<DEEPER THAN 1000>");
      ++nesting_;
      if (v.isMap()) printMap(v.u_.map);
      else printArray(v.u_.array);
      --nesting_;
      return;
    }
    case U_val::TagPointer: return printPointer(v.u_.ptr);
    case U_val::TagSharedPtr: return printSharedPtr(v.u_.box);
    default: return appendAscii("undefined");
  }
}

namespace {

// Lower-case hexadecimal digits of an address, no leading zeros.
std::string hexAddress(const void* p) {
  char buf[24];
  auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, address, 16).ptr);
}

}  // namespace

void U_writer::printPointer(void* p) { appendAscii(("#<0x" + hexAddress(p) + ">").c_str()); }

void U_writer::printSharedPtr(const U_sharedPtrBox* box) {
  std::string text = std::string("#{shared_ptr<") + box->type->name() + "> 0x" + hexAddress(box->object.get()) + "}";
  appendAscii(text.c_str());
}

void U_writer::printWcs(const char16_t* wcs) {
  if (!wcs) return appendAscii("#<NULLSTRING>");
  size_t n = 0;
  while (wcs[n]) ++n;
  if (displayForm_) return appendUnits(wcs, n);
  appendAscii("\"");
  appendEscapedTo(this, wcs, n);
  appendAscii("\"");
}

void U_writer::printSymbol(const U_symbol* s) {
  if (!s) return appendAscii("#<NULLSYMBOL>");
  if (displayForm_ || (U_lexer::isSymbolText(s->name_) && !readsAsOtherThanSymbol(s->name_)))
    return appendWcs(s->name_);
  size_t n = 0;
  while (s->name_[n]) ++n;
  appendAscii("#<\"");
  appendEscapedTo(this, s->name_, n);
  appendAscii("\">");
}

// ---- Arrays -------------------------------------------------------------------------

void U_writer::printArray(U_array* a) {
  if (!a) return appendAscii("#<NULLARRAY>");
  // The empty text is printed whole wherever it stands, never numbered: it
  // holds nothing and closes no cycle, and the blank cells of a table read
  // from a file all share one, which must read back as blanks.
  if (a->kind() == KindText && a->stringLength() == 0) return printTextArray(a);
  if (!enter(a)) return;
  if (a->kind() == KindText) {
    printTextArray(a);
  } else if (a->kind() == KindBytes) {
    printByteArray(a);
  } else if (!(abbreviate_ && headedArray(a) && printAbbreviated(a))) {
    printPlainArray(a);
  }
  leave(a);
}

// Chunks of at most 80 units keep long texts readable in files.
void U_writer::printTextArray(U_array* a) {
  const char16_t* text = a->stringBuffer();
  size_t n = a->length() - 1;
  if (displayForm_) return appendUnits(text, n);
  appendAscii("#[");
  size_t at = 0;
  do {
    size_t chunk = n - at < 80 ? n - at : 80;
    if (at > 0) appendAscii(" ");
    appendAscii("\"");
    appendEscapedTo(this, text + at, chunk);
    appendAscii("\"");
    at += chunk;
  } while (at < n);
  appendAscii("]");
}

void U_writer::printByteArray(U_array* a) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  appendAscii("#[");
  uint32_t n = a->length();
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b = a->byteSlots()[a->slotOf(i)];
    char16_t digits[3] = {hex[b >> 4], hex[b & 0xF], u' '};
    bool space = (i + 1) % 32 == 0 && i + 1 < n;
    appendUnits(digits, space ? 3 : 2);
  }
  appendAscii("]");
}

void U_writer::printPlainArray(U_array* a) {
  DisplayOff off(this);
  appendAscii("[");
  ++depth_;
  uint32_t n = a->length();
  U_val scratch;
  for (uint32_t i = 0; i < n; ++i) {
    const U_val& e = elementAt(a, i, &scratch);
    if (i >= 10 && i % 10 == 0) {
      breakLine();
    } else if (i > 0 && isComplex(e)) {
      breakLine();
    }
    print(e);
    if (i + 1 < n) appendAscii(" ");
  }
  --depth_;
  appendAscii("]");
}

// ---- Abbreviated forms ------------------------------------------------------------

bool U_writer::printAbbreviated(U_array* a) {
  const U_val& h = head(a);
  uint32_t n = a->length();
  if (isValueAt(a)) {
    printValueAt(a);
  } else if (n == 2 && isSymbolNamed(h, kQuote)) {
    if (!quoteReadsBack(second(a))) return false;
    DisplayOff off(this);
    appendAscii("'");
    print(second(a));
  } else if (n == 2 && isSymbolNamed(h, kBackquote)) {
    if (!backquoteReadsBack(second(a))) return false;
    DisplayOff off(this);
    appendAscii("`");
    print(second(a));
  } else if (isBackquoteValueAt(a)) {
    printBackquoteValueAt(a);
  } else if (isSymbolNamed(h, kBqArrayEval) || isSymbolNamed(h, kBqMapEval)) {
    printBackquoteForm(a, false, isSymbolNamed(h, kBqMapEval));
  } else if (isSymbolNamed(h, kBqArrayEvalAndConcat) || isSymbolNamed(h, kBqMapEvalAndConcat)) {
    printBackquoteForm(a, true, isSymbolNamed(h, kBqMapEvalAndConcat));
  } else {
    return false;
  }
  return true;
}

// 'x reads back unless x prints as an accessor form: the reader applies a
// point after the operand to the quote form.
bool U_writer::quoteReadsBack(const U_val& operand) {
  U_array* a = headedArray(operand);
  return !(a && isValueAt(a));
}

// `x reads back as [U_backquote x] only where a backquote may stand (not
// among backquoted elements), when x does not print as an accessor form, and
// when x does not open with a bracket or brace, which the reader would expand.
bool U_writer::backquoteReadsBack(const U_val& operand) {
  if (backquoteDepth_ > 0 || !quoteReadsBack(operand)) return false;
  if (operand.isMap()) return handles_ && handleName(operand.u_.map);
  if (!operand.isArray() || operand.u_.array->kind() == KindText || operand.u_.array->kind() == KindBytes) return true;
  U_array* a = headedArray(operand);
  if (!abbreviate_ || !a) return false;
  const U_val& h = head(a);
  uint32_t n = a->length();
  if (n == 2 && isSymbolNamed(h, kQuote)) return quoteReadsBack(second(a));
  if (n == 2 && isSymbolNamed(h, kBackquote)) return backquoteReadsBack(second(a));
  return isBackquoteValueAt(a) || isBackquoteHead(h);
}

// subject.key, subject.[key]
void U_writer::printValueAt(U_array* a) {
  DisplayOff off(this);
  print(second(a));
  // After a quoted number ('5) the point would read as its decimal point.
  appendAscii(endsWithQuotedNumber(second(a)) ? " ." : ".");
  const U_val& key = at(a, 2);
  U_array* k = headedArray(key);
  if (k && isSymbolNamed(head(k), kVaQuote)) return print(second(k));
  appendAscii("[");
  print(key);
  appendAscii("]");
}

// `subject.key inside a backquote. Subjects and keys of other shapes than
// the reader makes print as evaluated elements (",x").
void U_writer::printBackquoteValueAt(U_array* a) {
  DisplayOff off(this);
  if (backquoteDepth_ == 0) appendAscii("`");
  ++backquoteDepth_;
  printBackquoteElement(at(a, 2), false);
  appendAscii(".");
  const U_val& key = at(a, 3);
  U_array* k = headedArray(key);
  if (const U_val* quoted = pairArgument(key, kBqQuote)) {
    appendAscii("[");
    print(*quoted);
    appendAscii("]");
  } else if (k && k->length() == 3 && isSymbolNamed(head(k), kBqArrayEval) && pairArgument(second(k), kBqQuote) &&
             isSymbolNamed(*pairArgument(second(k), kBqQuote), kVaQuote)) {
    printBackquoteElement(at(k, 2), false);
  } else {
    appendAscii("[");
    printBackquoteElement(key, false);
    appendAscii("]");
  }
  --backquoteDepth_;
}

void U_writer::printBackquoteElement(const U_val& e, bool concat) {
  const char16_t* prefix;
  const U_val& shown = backquoteShown(e, concat, &prefix);
  appendWcs(prefix);
  print(shown);
}

void U_writer::printBackquoteForm(U_array* a, bool concat, bool isMap) {
  DisplayOff off(this);
  if (backquoteDepth_ == 0) appendAscii("`");
  appendAscii(isMap ? "{" : "[");
  ++depth_;
  ++backquoteDepth_;
  uint32_t n = a->length();
  for (uint32_t i = 1; i < n; ++i) {
    uint32_t count = i - 1;
    const U_val& e = at(a, i);
    const char16_t* prefix;
    const U_val& shown = backquoteShown(e, concat, &prefix);
    if (count > 0) appendAscii(" ");
    if (count >= 10 && count % 10 == 0) {
      breakLine();
    } else if (count > 0 && isComplex(shown)) {
      breakLine();
    }
    appendWcs(prefix);
    print(shown);
  }
  --backquoteDepth_;
  --depth_;
  appendAscii(isMap ? "}" : "]");
}

// ---- Maps ---------------------------------------------------------------------------

void U_writer::printMap(U_map* m) {
  if (!m) return appendAscii("#<NULLMAP>");
  if (!enter(m)) return;
  if (!(handles_ && printHandle(m))) printMapEntries(m);
  leave(m);
}

// #{type 0x0600}: a native object by its name and address, in whole bytes.
bool U_writer::printHandle(U_map* m) {
  const U_symbol* name = handleName(m);
  if (!name) return false;
  appendAscii("#{");
  printSymbol(name);
  appendAscii(" 0x");
  char16_t digits[32];
  uint64_t address = reinterpret_cast<uintptr_t>(handlePointer(m));
  if (U_string::formatHex(digits, 32, address, 2, 2) == Ok) appendWcs(digits);
  appendAscii("}");
  return true;
}

void U_writer::printMapEntries(U_map* m) {
  DisplayOff off(this);
  appendAscii("{");
  ++depth_;
  bool first = true;
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) {
    if (!first) {
      appendAscii(" ");
      breakLine();
    }
    first = false;
    appendAscii("[");
    print(it.getKey());
    appendAscii(" ");
    print(it.getValue());
    appendAscii("]");
  }
  --depth_;
  appendAscii("}");
}

namespace {

const U_val* valueAtSymbolNamed(U_map* m, const char16_t* name) {
  U_symbol* key = m->findSymbolKeyByName(name);
  if (!key) return nullptr;
  const U_mapSlot* slot = m->findSlot(U_mapKey(key));
  return slot ? &slot->value : nullptr;
}

}  // namespace

// Looked up by name, so that printing interns nothing.
const U_symbol* U_writer::handleName(U_map* m) {
  const U_val* v = valueAtSymbolNamed(m, S::u_name.name());
  if (!v || !v->isSymbol()) v = valueAtSymbolNamed(m, S::u_objectType.name());
  return v && v->isSymbol() ? v->u_.sym : nullptr;
}

void* U_writer::handlePointer(U_map* m) {
  const U_val* v = valueAtSymbolNamed(m, S::u_objectPointer.name());
  return v && v->isPointer() ? v->u_.ptr : nullptr;
}

// ---- Complexity -------------------------------------------------------------------

bool U_writer::isComplex(const U_val& v, int nesting) {
  // A quote form that quotes itself must not send this search round forever.
  if (nesting > 64) return false;
  if (v.isMap()) {
    U_map* m = v.u_.map;
    if (!noCycleMap_ && cycleMap_.count(m)) return false;
    if (handles_ && handleName(m)) return false;
    return m->length() > 1;
  }
  if (!v.isArray()) return false;
  U_array* a = v.u_.array;
  if (!noCycleMap_ && cycleMap_.count(a)) return false;
  if (a->kind() == KindText || a->kind() == KindBytes) return false;
  if (abbreviate_ && headedArray(v)) {
    const U_val& h = head(a);
    uint32_t n = a->length();
    if (isValueAt(a)) return false;
    if (n == 2 && isSymbolNamed(h, kQuote) && quoteReadsBack(second(a))) return isComplex(second(a), nesting + 1);
    if (n == 2 && isSymbolNamed(h, kBackquote) && backquoteReadsBack(second(a)))
      return isComplex(second(a), nesting + 1);
    if (isBackquoteValueAt(a)) return false;
    if (isBackquoteHead(h)) return n - 1 > 1;
  }
  return a->length() > 1;
}

// ---- Hexadecimal digits -------------------------------------------------------------

int U_string::formatHex(char16_t* out, size_t capacity, uint64_t value, int minDigits, int groupSize) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  if (groupSize <= 0) groupSize = 1;
  char16_t digits[31];
  int n = 0;
  do {
    for (int g = 0; g < groupSize; ++g) {
      if (n == 31) return 1;
      digits[n++] = hex[value & 0xF];
      value >>= 4;
    }
  } while (value != 0 || n < minDigits);
  if (!out || size_t(n) + 1 > capacity) return 1;
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
  return Ok;
}

// ---- Print flags and front ends ------------------------------------------------

bool U::printPretty() { return gPretty.load(std::memory_order_relaxed); }
bool U::printAbbreviate() { return gAbbreviate.load(std::memory_order_relaxed); }
bool U::printHandles() { return gHandles.load(std::memory_order_relaxed); }
void U::setPrintPretty(uint8_t flag) { gPretty.store(flag != 0, std::memory_order_relaxed); }
void U::setPrintAbbreviate(uint8_t flag) { gAbbreviate.store(flag != 0, std::memory_order_relaxed); }
void U::setPrintHandles(uint8_t flag) { gHandles.store(flag != 0, std::memory_order_relaxed); }

U_array* U::newPrintifiedText(const U_val& v) {
  U_writer w(true, printAbbreviate(), printHandles(), printPretty());
  w.print(v);
  return w.newText();
}

U_array* U::newStringifiedText(const U_val& v) {
  U_writer w(false, printAbbreviate(), false, printPretty());
  w.print(v);
  return w.newText();
}

U_array* U::join(U_array* array, const char16_t* separator) {
  U_writer out(true, false, false, false, true);
  uint32_t n = array ? array->length() : 0;
  U_val scratch;
  for (uint32_t i = 0; i < n; ++i) {
    U_writer w(true, printAbbreviate(), printHandles(), printPretty());
    w.print(elementAt(array, i, &scratch));
    U_writer::appendUnitsTo(&out, w.stringBuffer(), w.length() - 1);
    if (i + 1 < n) out.appendWcs(separator);
  }
  return out.newText();
}

namespace {

// Sets the three print flags for one call and puts the old ones back, also
// when an exception passes.
class PrintFlags {
 public:
  PrintFlags(bool abbreviate, bool handles, bool pretty)
      : abbreviate_(U::printAbbreviate()), handles_(U::printHandles()), pretty_(U::printPretty()) {
    U::setPrintAbbreviate(abbreviate);
    U::setPrintHandles(handles);
    U::setPrintPretty(pretty);
  }
  ~PrintFlags() {
    U::setPrintAbbreviate(abbreviate_);
    U::setPrintHandles(handles_);
    U::setPrintPretty(pretty_);
  }

 private:
  bool abbreviate_, handles_, pretty_;
};

U_val textValue(U_array* text) { return U_val(false, text); }

}  // namespace

U_val U::mprint(const U_val& v) {
  PrintFlags flags(true, false, true);
  return textValue(newPrintifiedText(v));
}

U_val U::pprint(const U_val& v) {
  PrintFlags flags(true, true, true);
  return textValue(newPrintifiedText(v));
}

U_val U::qprint(const U_val& v) {
  PrintFlags flags(false, true, true);
  return textValue(newPrintifiedText(v));
}

U_val U::sprint(const U_val& v) {
  PrintFlags flags(true, false, false);
  return textValue(newStringifiedText(v));
}

int U_string::newStandardEncodedTextFromVal(uint8_t** bytes, size_t* size, const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  int status = newUtf8EncodedTextFromInternalWchars(bytes, size, text->stringBuffer(), text->length() - 1, false,
                                                    U_char::LineEndingsNull);
  U_array::release(text);
  return status;
}

const char16_t* U::internStringified(const U_val& value) {
  U_array* text = newStringifiedText(value);
  const char16_t* interned = U::internString(text->stringBuffer());
  U_array::release(text);
  return interned;
}
