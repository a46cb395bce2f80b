// The text-form lexer: character classes, scanners and the token machine.
// Every scan stops at the terminating 0 before looking further, so a lexer
// never reads past the end of its text.
#include "u/text/u_lexer.h"

#include <cmath>
#include <string>

#include "u/text/u_char.h"
#include "u/value/u_intern.h"

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kLf = u'\n';
constexpr char16_t kCr = u'\r';
constexpr int kMaxBangs = 8;

// The two-unit operators, whatever follows them.
constexpr const char16_t* kTwoUnitOperators[] = {u"!=", u"!!", u"-=", u"||", u"+=", u"<=", u">="};

using U_char::isDigit;
using U_char::isHexDigit;
using U_char::isWhitespace;

uint32_t hexValue(char16_t c) {
  if (isDigit(c)) return c - u'0';
  return (c >= u'a' ? c - u'a' : c - u'A') + 10;
}

// Surrogates and everything above U+007F are ordinary characters.
bool isControl(char16_t c) { return c < 32 || c == 127; }
bool isForbiddenWordStart(char16_t c) {
  return c == u'\\' || isWhitespace(c) || c == 0 || c == u'"' || c == u'#' || c == u';';
}

// Scans answer int counts; a token longer than that is refused.
constexpr ptrdiff_t kMaxTokenUnits = 0x7fffffff;
int unitCount(const char16_t* from, const char16_t* to) {
  ptrdiff_t n = to - from;
  return n > kMaxTokenUnits ? 0 : static_cast<int>(n);
}

bool startsWithTwoUnitOperator(const char16_t* text) {
  for (const char16_t* op : kTwoUnitOperators)
    if (text[0] == op[0] && text[1] == op[1]) return true;
  return false;
}

int leadingBangs(const char16_t* text) {
  int n = 0;
  while (text[n] == u'!') ++n;
  return n;
}

const char16_t* skipDigits(const char16_t* p) {
  while (isDigit(*p)) ++p;
  return p;
}

// Collects decoded units and appends them to a text array at once, so that
// a long text of many short runs between escapes is not grown run by run.
class TextSink {
 public:
  explicit TextSink(U_array* out) : out_(out) {}
  void put(char16_t c) { units_.push_back(c); }
  void flush() {
    if (!units_.empty()) out_->appendWcs(units_.data(), uint32_t(units_.size()));
    units_.clear();
  }
  // Units that need no look one by one.
  void putUnits(const char16_t* units, uint32_t n) { units_.append(units, n); }

 private:
  U_array* out_;
  std::u16string units_;
};

// The escape after a backslash: 0 to drop it (a continued line), -1 when it
// is not an escape.
int escapedUnit(char16_t c) {
  switch (c) {
    case u'"': return u'"';
    case u'\\': return u'\\';
    case u'n': return kLf;
    case u'r': return kCr;
    case u't': return kTab;
    case kLf: return 0;
    default: return -1;
  }
}

// \uXXXX: the code unit of four hexadecimal digits (either case), the way
// the writer spells control characters; -1 for anything else, and for 0,
// which would end the text.
int escapedHexUnit(const char16_t* digits) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (!isHexDigit(digits[i])) return -1;
    v = v * 16u + hexValue(digits[i]);
  }
  return v == 0 ? -1 : static_cast<int>(v);
}

// A word: no digit, control character or forbidden start first, then every
// unit up to a symbol break; a control character, backslash or '-' inside
// spoils it.
int wordLength(const char16_t* text) {
  char16_t first = text[0];
  if (isControl(first) || isDigit(first) || isForbiddenWordStart(first)) return 0;
  const char16_t* p = text + 1;
  for (; !U_lexer::isSymbolBreak(*p); ++p)
    if (isControl(*p) || *p == u'\\' || *p == u'-') return 0;
  return unitCount(text, p);
}

int symbolLength(const char16_t* text) {
  int bangs = leadingBangs(text);
  if (bangs >= 3) return bangs < kMaxBangs ? bangs : kMaxBangs;
  if (startsWithTwoUnitOperator(text)) return 2;
  if (U_lexer::isOperatorChar(text[0])) return 1;
  if (text[0] == u'-' && U_lexer::isSymbolBreak(text[1])) return 1;
  return wordLength(text);
}

}  // namespace

// ---- Character classes -------------------------------------------------------

bool U_lexer::isDelimiter(char16_t c) {
  switch (c) {
    case 0:
    case kTab:
    case kLf:
    case u' ':
    case u'"':
    case u'#':
    case u'(':
    case u')':
    case u';':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'~':
    case u'!':
    case u'$':
    case u'%':
    case u'&':
    case u'\'':
    case u'*':
    case u'+':
    case u',':
    case u'/':
    case u'=':
    case u'?':
    case u'@':
    case u'^':
    case u'|':
    case u'`': return true;
    default: return false;
  }
}

bool U_lexer::isSymbolBreak(char16_t c) { return c == u'.' || isDelimiter(c); }

bool U_lexer::isOperatorChar(char16_t c) {
  switch (c) {
    case u'!':
    case u'$':
    case u'%':
    case u'&':
    case u'\'':
    case u'*':
    case u'+':
    case u',':
    case u'.':
    case u'/':
    case u'=':
    case u'?':
    case u'@':
    case u'^':
    case u'~':
    case u'|':
    case u'`':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'<':
    case u'>': return true;
    default: return false;
  }
}

// Stricter than lexSymbol, which takes "-x" as one symbol: a name the writer
// prints bare must not start with '-', lest it look like a number's sign.
bool U_lexer::isSymbolText(const char16_t* text) {
  if (!text) return false;
  int bangs = leadingBangs(text);
  if (bangs >= 3) return bangs <= kMaxBangs && text[bangs] == 0;
  if (startsWithTwoUnitOperator(text)) return text[2] == 0;
  if (isOperatorChar(text[0]) || text[0] == u'-') return text[1] == 0;
  if (isControl(text[0]) || isDigit(text[0]) || isForbiddenWordStart(text[0])) return false;
  for (const char16_t* p = text + 1; *p; ++p)
    if (isControl(*p) || isForbiddenWordStart(*p) || isSymbolBreak(*p) || *p == u'-') return false;
  return true;
}

// ---- Scanners ----------------------------------------------------------------

namespace {

// A run of digits in base 10 or 16, '-' before it allowed, that ends at a
// delimiter: the units it takes (0 when it is no such run). Accumulated in
// Unsigned, so a literal too large for it wraps modulo its range instead of
// overflowing; a negative one is the wrapped negation. *overflow (when
// given) tells whether the magnitude went past Unsigned's range.
template <class Unsigned>
int lexWrappingInteger(const char16_t* text, Unsigned base, Unsigned* out, bool* overflow = nullptr) {
  const bool negative = text[0] == u'-';
  const char16_t* digits = text + (negative ? 1 : 0);
  const char16_t* p = digits;
  Unsigned v = 0;
  bool over = false;
  for (; base == 16 ? isHexDigit(*p) : isDigit(*p); ++p) {
    Unsigned next = v * base + hexValue(*p);
    if (v > (Unsigned(~Unsigned(0)) - hexValue(*p)) / base) over = true;
    v = next;
  }
  if (p == digits || !U_lexer::isDelimiter(*p)) return 0;
  *out = negative ? Unsigned(0) - v : v;
  if (overflow) *overflow = over;
  return unitCount(text, p);
}

}  // namespace

// A decimal integer outside 32 bits is no int: the reader takes it as a real
// (lexWideInteger) rather than wrapping it into a different number.
int U_lexer::lexInt(const char16_t* text, int32_t* out) {
  uint32_t v = 0;
  bool overflow = false;
  int n = lexWrappingInteger<uint32_t>(text, 10, &v, &overflow);
  if (!n) return 0;
  bool negative = text[0] == u'-';
  uint32_t magnitude = negative ? 0u - v : v;
  if (overflow || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return 0;
  *out = static_cast<int32_t>(v);
  return n;
}

int U_lexer::lexWideInteger(const char16_t* text, double* out) {
  uint32_t v = 0;
  int n = lexWrappingInteger<uint32_t>(text, 10, &v);
  if (n) *out = U_char::wholeWcstod(text, size_t(n));
  return n;
}

int U_lexer::lexDouble(const char16_t* text, double* out) {
  const char16_t* p = text + (text[0] == u'-' ? 1 : 0);
  const char16_t* intEnd = skipDigits(p);
  bool intDigits = intEnd != p;
  if (*intEnd != u'.') return 0;
  const char16_t* fraction = intEnd + 1;
  p = skipDigits(fraction);
  bool fractionDigits = p != fraction;
  if (!intDigits && !fractionDigits) return 0;
  if ((*p == u'e' || *p == u'E') && fractionDigits) {
    const char16_t* exponent = p + 1;
    if (*exponent == u'+' || *exponent == u'-') ++exponent;
    p = skipDigits(exponent);
    if (p == exponent) return 0;
  }
  if (!isDelimiter(*p)) return 0;
  int n = unitCount(text, p);
  // The whole token converts, however many digits it has.
  if (n) *out = U_char::wholeWcstod(text, size_t(n));
  return n;
}

int U_lexer::lexHex(const char16_t* text, int64_t* out) {
  uint64_t v = 0;
  int n = lexWrappingInteger<uint64_t>(text, 16, &v);
  if (n) *out = static_cast<int64_t>(v);
  return n;
}

int U_lexer::lexHexInt(const char16_t* text, int32_t* out) {
  int64_t v = 0;
  int n = lexHex(text, &v);
  if (n) *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
  return n;
}

int U_lexer::lexString(const char16_t* text, U_array* out) {
  out->setEmptyString();
  TextSink sink(out);
  const char16_t* p = text;
  for (;;) {
    char16_t c = *p;
    if (c == u'"') break;
    if (c == u'\\' && p[1] == u'u') {
      int unit = escapedHexUnit(p + 2);
      if (unit < 0) return -1;
      sink.put(static_cast<char16_t>(unit));
      p += 6;
      continue;
    }
    if (c == u'\\') {
      int e = escapedUnit(p[1]);
      if (e < 0) return -1;
      if (e > 0) sink.put(static_cast<char16_t>(e));
      p += 2;
      continue;
    }
    if (isControl(c)) return -1;  // the terminating 0 included: unterminated
    // A long text is mostly plain units: they go over in runs.
    const char16_t* run = p;
    while (*p != u'"' && *p != u'\\' && !isControl(*p)) ++p;
    sink.putUnits(run, uint32_t(p - run));
  }
  sink.flush();
  return p - text > kMaxTokenUnits ? -1 : static_cast<int>(p - text);
}

int U_lexer::lexSymbol(const char16_t* text, U_array* out) {
  out->setEmptyString();
  int n = symbolLength(text);
  if (n > 0) out->appendWcs(text, uint32_t(n));
  return n;
}

void U_lexer::lexHexBytes(int count) {
  const char16_t* p = pos_;
  for (int i = 0; i + 1 < count; i += 2, p += 2) {
    if (!isHexDigit(p[0]) || !isHexDigit(p[1])) return;
    bytes_.setByteAtIndex(bytes_.length(), static_cast<uint8_t>(hexValue(p[0]) * 16 + hexValue(p[1])));
  }
}

const char16_t* U_lexer::skipSpaceAndComments(const char16_t* text) {
  for (;;) {
    while (isWhitespace(*text)) ++text;
    if (text[0] != u'/' || text[1] != u'/') return text;
    text += 2;
    while (*text && *text != kLf) ++text;
  }
}

bool U_lexer::atEnd() const { return *skipSpaceAndComments(pos_) == 0; }

bool U_lexer::accessorMayFollow(const char16_t* text) { return *skipSpaceAndComments(text) == u'.'; }

// ---- Collected chunks --------------------------------------------------------

int U_lexer::byteBuffer(const uint8_t** bytes, uint32_t* count) {
  if (bytes_.kind() != U_array::KindBytes || bytes_.length() == 0) return 1;
  if (bytes_.slotOf(0) != 0) bytes_.reserve(bytes_.physicalLength());
  *bytes = bytes_.byteSlots();
  *count = bytes_.length();
  return Ok;
}

int U_lexer::textBuffer(const char16_t** text, uint32_t* length) {
  if (!text_.isString() || text_.length() <= 1) return 1;
  *text = text_.stringBuffer();
  *length = text_.length() - 1;
  return Ok;
}

// ---- Tokens ------------------------------------------------------------------

U_lexer::U_lexer(const char16_t* text) : pos_(text ? text : u"") {}

int U_lexer::nextToken(U_val& value) {
  switch (mode_) {
    case ModeNormal: return nextNormal(value);
    case ModeHexBytes: return nextHexChunk();
    case ModeTextChunks: return nextTextChunk();
    case ModePointer: return nextPointer(value);
    default: return TokenError;
  }
}

// Only the digits themselves: a sign after "0x" is refused.
int U_lexer::nextPointer(U_val& value) {
  const char16_t* p = pos_;
  if (p[0] != u'0' || p[1] != u'x' || !isHexDigit(p[2])) return TokenError;
  int64_t v = 0;
  int n = lexHex(p + 2, &v);
  if (n == 0) return TokenError;
  value = U_val(reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
  pos_ = p + 2 + n;
  mode_ = ModeNormal;
  return TokenPointer;
}

// A chunk is an even run of digits; a sign, which would turn its first pair
// into a negated digit, is refused.
int U_lexer::nextHexChunk() {
  const char16_t* p = skipSpaceAndComments(pos_);
  pos_ = p;
  if (*p == u']') {
    pos_ = p + 1;
    mode_ = ModeNormal;
    return TokenCloseBracket;
  }
  int64_t ignored = 0;
  int n = isHexDigit(*p) ? lexHex(p, &ignored) : 0;
  if (n == 0 || n % 2 != 0) return TokenError;
  lexHexBytes(n);
  pos_ = p + n;
  return TokenHexChunk;
}

int U_lexer::nextTextChunk() {
  const char16_t* p = skipSpaceAndComments(pos_);
  pos_ = p;
  if (*p == u']') {
    pos_ = p + 1;
    mode_ = ModeNormal;
    return TokenCloseBracket;
  }
  if (*p != u'"') return TokenError;
  U_array chunk;
  int n = lexString(p + 1, &chunk);
  if (n < 0) return TokenError;
  text_.appendWcs(chunk.stringBuffer());
  pos_ = p + n + 2;
  return TokenTextChunk;
}

int U_lexer::nextNormal(U_val& value) {
  const char16_t* p = skipSpaceAndComments(pos_);
  pos_ = p;
  switch (*p) {
    case u'(': pos_ = p + 1; return TokenOpenParen;
    case u')': pos_ = p + 1; return TokenCloseParen;
    case u'{': pos_ = p + 1; return TokenOpenBrace;
    case u'}': pos_ = p + 1; return TokenCloseBrace;
    case u'[': pos_ = p + 1; return TokenOpenBracket;
    case u']': pos_ = p + 1; return TokenCloseBracket;
    case u'<':
      if (p[1] == u'=') break;
      pos_ = p + 1;
      return TokenLess;
    case u'>':
      if (p[1] == u'=') break;
      pos_ = p + 1;
      return TokenGreater;
    case u'#':
      if (p[1] == u'<' || p[1] == u'[') return openHash(p[1] == u'<' ? TokenHashAngle : TokenHashBracket);
      return TokenError;
    case u'"': return nextString(value);
    case 0: return TokenEnd;
    default: break;
  }
  return nextWord(value);
}

// After "#<" a quote means a marked symbol follows as an ordinary string;
// after "#[" it means text chunks rather than hexadecimal ones.
int U_lexer::openHash(int kind) {
  const char16_t* p = skipSpaceAndComments(pos_ + 2);
  pos_ = p;
  bool quote = *p == u'"';
  if (kind == TokenHashAngle) {
    mode_ = quote ? ModeNormal : ModePointer;
  } else if (quote) {
    mode_ = ModeTextChunks;
    text_.setEmptyString();
  } else {
    mode_ = ModeHexBytes;
    bytes_.setLength(0);
  }
  return kind;
}

// The value is an interned copy: it outlives the source text.
int U_lexer::nextString(U_val& value) {
  int n = lexString(pos_ + 1, &text_);
  if (n < 0) return TokenError;
  value = U_val(U::internString(text_.stringBuffer()));
  pos_ += n + 2;
  return TokenString;
}

int U_lexer::nextWord(U_val& value) {
  int32_t i = 0;
  if (int n = lexInt(pos_, &i)) {
    value = U_val(static_cast<int>(i));
    pos_ += n;
    return TokenInt;
  }
  // A number too large for a real (1.0e400, four hundred digits) does not
  // read: taking it for inf would run a different script than the one written.
  double d = 0;
  int units = lexWideInteger(pos_, &d);
  if (!units) units = lexDouble(pos_, &d);
  if (units) {
    if (!std::isfinite(d)) return TokenError;
    value = U_val(d);
    pos_ += units;
    return TokenReal;
  }
  if (int n = lexSymbol(pos_, &text_)) {
    value = U_val(U::internSymbol(text_.stringBuffer()));
    pos_ += n;
    return TokenSymbol;
  }
  return TokenError;
}
