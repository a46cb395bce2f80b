// The reader's core: one value from its first token, arrays, maps, byte and
// text arrays, angle-bracket forms and quote forms; reading one value or all
// of them. Backquote, accessor and map-building forms are in
// u_reader_forms.cpp.
#include "u/text/u_reader.h"
#include "u/value/u_object_api.h"

#include "u/text/u_reader_support.h"
#include "u/value/u_intern.h"

using namespace U_readerSupport;

U_reader::U_reader(const char16_t* text, Trust trust) : lexer_(text), peekLexer_(text), trusted_(trust) {}

void U_reader::setText(const char16_t* text) {
  lexer_.pos_ = text ? text : u"";
  lexer_.mode_ = U_lexer::ModeNormal;
  hasError_ = false;
  backquoteDepth_ = 0;
  depth_ = 0;
  allowAccessors_ = true;
  missingCloser_ = nullptr;
  endedEarly_ = false;
}

void U_reader::readValue(U_val* out) {
  if (parseToken(out) != StatusValue) *out = U_val();
}

// Values are collected apart so that a failure late in the text appends
// nothing.
int U_reader::readAll(U_array* out) {
  if (hasError_) return 1;
  U_array collected;
  while (!lexer_.atEnd()) {
    U_val v;
    if (parseToken(&v) != StatusValue) return 1;
    appendByKind(&collected, v);
  }
  for (uint32_t i = 0; i < collected.length(); ++i) appendByKind(out, collected.elementAsValue(i));
  return Ok;
}

U_reader::Status U_reader::fail() {
  hasError_ = true;
  return StatusFailed;
}

U_reader::Status U_reader::failWaitingFor(const char16_t* closer) {
  // The innermost construct notes first; the ones around it keep its closer.
  if (endedEarly_ && !missingCloser_) missingCloser_ = closer;
  return fail();
}

// A value of this height, read inside depth_ open reads, would nest deeper
// than the limit: fail. Otherwise it becomes the height of the last value.
bool U_reader::fits(int32_t height) {
  if (depth_ + height > kMaxNesting) {
    fail();
    return false;
  }
  height_ = height;
  return true;
}

U_reader::Status U_reader::parseToken(U_val* out) {
  *out = U_val();
  if (hasError_) return StatusFailed;
  U_val tokenValue;
  int token = lexer_.nextToken(tokenValue);
  return parseValue(token, tokenValue, out);
}

U_reader::Status U_reader::parseValue(int token, const U_val& tokenValue, U_val* out) {
  const U_readerSymbols& s = U::readerSymbols();
  *out = U_val();
  height_ = 0;
  switch (token) {
    case U_lexer::TokenCloseBracket: return StatusCloseBracket;
    case U_lexer::TokenCloseBrace: return StatusCloseBrace;
    case U_lexer::TokenInt:
    case U_lexer::TokenReal:
    case U_lexer::TokenString: *out = tokenValue; return StatusValue;
    case U_lexer::TokenSymbol: return parseSymbol(tokenValue.u_.sym, out);
    case U_lexer::TokenOpenParen: *out = U_val(s.openParen); return StatusValue;
    case U_lexer::TokenCloseParen: *out = U_val(s.closeParen); return StatusValue;
    case U_lexer::TokenLess: *out = U_val(s.lessThan); return StatusValue;
    case U_lexer::TokenGreater: *out = U_val(s.greaterThan); return StatusValue;
    case U_lexer::TokenOpenBracket: return parseArray(StatusCloseBracket, false, out);
    case U_lexer::TokenOpenBrace:
      // Inside a backquote a map stays an array until the expansion.
      return backquoteDepth_ > 0 ? parseArray(StatusCloseBrace, true, out) : parseMap(out);
    case U_lexer::TokenHashBracket: return parseBinary(out);
    case U_lexer::TokenHashAngle: return parseAngleBrackets(out);
    case U_lexer::TokenEnd: endedEarly_ = true; return fail();
    default: return fail();  // an error token or a chunk out of place
  }
}

U_reader::Status U_reader::parseSymbol(U_symbol* symbol, U_val* out) {
  const U_readerSymbols& s = U::readerSymbols();
  if (symbol == s.undefinedWord) return StatusValue;
  if (symbol == s.trueWord || symbol == s.falseWord) {
    *out = U_val(symbol == s.trueWord);
    return StatusValue;
  }
  if (symbol == s.quote) return parseQuote(out);
  if (symbol == s.backquote) return parseBackquote(out);
  *out = U_val(symbol);
  return allowAccessors_ ? parsePostfix(out) : StatusValue;
}

// After [ (or {, inside a backquote, with the map marker in front).
U_reader::Status U_reader::parseArray(Status closer, bool mapMarker, U_val* out) {
  U_val result(false, new U_array);
  U_array* a = result.u_.array;
  if (mapMarker) a->setAtIndex(0, U_val(U::readerSymbols().bqMapUnexpanded));
  int32_t inner = 0;
  {
    Nest nest(this);
    if (!nest.ok()) return fail();
    for (;;) {
      U_val e;
      Status st;
      {
        Restore<bool> accessors(allowAccessors_, true);
        st = parseToken(&e);
      }
      if (st == closer) break;
      if (st != StatusValue) return failWaitingFor(closer == StatusCloseBrace ? u"}" : u"]");
      appendByKind(a, e);
      inner = std::max(inner, height_);
    }
  }
  if (!fits(inner + 1)) return StatusFailed;
  *out = std::move(result);
  return allowAccessors_ ? parsePostfix(out) : StatusValue;
}

namespace {

bool carriesReservedKey(const U_map* m) {
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next())
    if (U::isReservedObjectKey(it.getKey())) return true;
  return false;
}

}  // namespace

U_reader::Status U_reader::parseMap(U_val* out) {
  MapHolder holder{new U_map};
  int32_t inner = 0;
  {
    Nest nest(this);
    if (!nest.ok()) return fail();
    Restore<bool> accessors(allowAccessors_, true);
    for (;;) {
      Status item = parseMapItem();
      if (item == StatusCloseBrace) break;
      if (item != StatusValue || parseMapPair(holder.map, &inner) != StatusValue) return failWaitingFor(u"}");
    }
  }
  if (!fits(inner + 1)) return StatusFailed;
  // Only trusted internal round trips may name a native object's keys; text
  // from outside (settings, shows, the network, the console) cannot.
  if (!trusted_ && carriesReservedKey(holder.map)) return fail();
  reattachObjectMap(&holder.map);
  *out = U_val(false, holder.take());
  return allowAccessors_ ? parsePostfix(out) : StatusValue;
}

U_reader::Status U_reader::parseMapItem() {
  if (hasError_) return StatusFailed;
  U_val ignored;
  int token = lexer_.nextToken(ignored);
  if (token == U_lexer::TokenCloseBrace) return StatusCloseBrace;
  if (token == U_lexer::TokenOpenBracket) return StatusValue;
  if (token == U_lexer::TokenEnd) endedEarly_ = true;
  return fail();
}

// After the [ of a pair: key, value, ]. A key written twice keeps the last
// value.
U_reader::Status U_reader::parseMapPair(U_map* map, int32_t* height) {
  U_val key;
  U_val value;
  if (parseToken(&key) != StatusValue || !U_map::isValidKey(key)) return failWaitingFor(u"]");
  if (parseToken(&value) != StatusValue) return failWaitingFor(u"]");
  *height = std::max(*height, height_);
  U_val ignored;
  const int closer = lexer_.nextToken(ignored);
  if (closer == U_lexer::TokenEnd) endedEarly_ = true;
  if (closer != U_lexer::TokenCloseBracket) return failWaitingFor(u"]");
  // Keys must outlive the text; interning keeps one stable copy.
  if (key.isWcs()) key = U_val(U::internString(key.u_.wcs));
  if (map->setAtKey(key, value) != Ok) return fail();
  return StatusValue;
}

// After #[: hexadecimal chunks, text chunks, or ] at once. The lexer's mode
// keeps the chunks of one kind, so a chunk of the other kind is an error token.
U_reader::Status U_reader::parseBinary(U_val* out) {
  U_val ignored;
  int first = lexer_.nextToken(ignored);
  U_val result(false, new U_array);
  U_array* a = result.u_.array;
  if (first != U_lexer::TokenCloseBracket) {
    if (first != U_lexer::TokenHexChunk && first != U_lexer::TokenTextChunk) return fail();
    for (int token = first; token != U_lexer::TokenCloseBracket;) {
      if (token != first) return fail();
      token = lexer_.nextToken(ignored);
    }
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    const char16_t* text = nullptr;
    uint32_t length = 0;
    if (first == U_lexer::TokenHexChunk && lexer_.byteBuffer(&bytes, &count) == Ok) {
      a->setBytes(bytes, count);
    } else {
      a->setEmptyString();
      if (first == U_lexer::TokenTextChunk && lexer_.textBuffer(&text, &length) == Ok) a->appendWcs(text);
    }
  }
  if (!fits(1)) return StatusFailed;
  *out = std::move(result);
  return StatusValue;
}

// After #<: a pointer or a quoted symbol name, then >.
U_reader::Status U_reader::parseAngleBrackets(U_val* out) {
  U_val token;
  U_val result;
  int kind = lexer_.nextToken(token);
  if (kind == U_lexer::TokenPointer && trusted_) {
    result = token;
  } else if (kind == U_lexer::TokenString) {
    result = U_val(U::internSymbol(token.u_.wcs));
  } else {
    return fail();
  }
  if (lexer_.nextToken(token) != U_lexer::TokenGreater) return fail();
  *out = result;
  height_ = 0;
  return StatusValue;
}

// After ': the operand is read without accessors, so that 'x.a applies the
// accessor to the quote form.
U_reader::Status U_reader::parseQuote(U_val* out) {
  U_val operand;
  Status st;
  {
    Nest nest(this);
    if (!nest.ok()) return fail();
    Restore<bool> accessors(allowAccessors_, false);
    st = parseToken(&operand);
  }
  if (st != StatusValue) return fail();
  if (!fits(height_ + 1)) return StatusFailed;
  *out = newArray({U_val(U::readerSymbols().quoteHead), operand});
  return allowAccessors_ ? parsePostfix(out) : StatusValue;
}
