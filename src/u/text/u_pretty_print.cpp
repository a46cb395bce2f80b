// The pretty printer of parenthesised text: tokens cut line by line, and the
// choice of where an overlong line breaks.
#include "u/text/u_pretty_print.h"

#include <algorithm>
#include <cstdint>

#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

struct Token {
  const char16_t* start = nullptr;
  int length = 0;
  int spaces = 0;
};

// Only a value array of whole triples holds tokens.
uint32_t numTokens(const U_array& tokens) {
  return tokens.kind() == U_array::KindValues && tokens.hasStorage() ? tokens.length() / 3 : 0;
}

// A triple that is not a pointer and two integers reads as an empty token.
Token tokenAt(const U_array& tokens, uint32_t i) {
  Token t;
  U_val start = tokens.elementAsValue(3 * i), length = tokens.elementAsValue(3 * i + 1),
        spaces = tokens.elementAsValue(3 * i + 2);
  if (start.isPointer() && start.u_.ptr && length.isInt() && length.u_.i > 0) {
    t.start = static_cast<const char16_t*>(start.u_.ptr);
    t.length = length.u_.i;
  }
  if (spaces.isInt() && spaces.u_.i > 0) t.spaces = spaces.u_.i;
  return t;
}

void pushToken(U_array* tokens, const char16_t* start, int length) {
  uint32_t at = tokens->length();
  tokens->setAtIndex(at, U_val(const_cast<void*>(static_cast<const void*>(start))));
  tokens->setAtIndex(at + 1, U_val(length));
  tokens->setAtIndex(at + 2, U_val(0));
}

bool isToken(const Token& t, char16_t c) { return t.length == 1 && t.start[0] == c; }

// A parenthesis alone; a quoted text through its closing quote (one after an
// odd number of backslashes does not close it; an unclosed one runs to the
// end); or an atom up to a quote, a parenthesis, whitespace or the end.
size_t tokenLength(const char16_t* p) {
  if (*p == u'(' || *p == u')') return 1;
  size_t n = 1;
  if (*p == u'"') {
    for (bool escaped = false; p[n]; ++n) {
      if (escaped) {
        escaped = false;
      } else if (p[n] == u'\\') {
        escaped = true;
      } else if (p[n] == u'"') {
        return n + 1;
      }
    }
    return n;
  }
  while (p[n] && p[n] != u'"' && p[n] != u'(' && p[n] != u')' && !U_char::isWhitespace(p[n])) ++n;
  return n;
}

// How a line's tokens change the depth: n is the opened minus the closed
// parentheses; o counts the parentheses still open at the line's end that
// were opened after its last unmatched closing one.
struct Depth {
  int64_t n = 0;
  int64_t o = 0;
};

Depth depthOf(const U_array& tokens) {
  Depth d;
  for (uint32_t i = 0; i < numTokens(tokens); ++i) {
    Token t = tokenAt(tokens, i);
    if (isToken(t, u'(')) {
      ++d.n, ++d.o;
    } else if (isToken(t, u')')) {
      --d.n;
      d.o = d.n < 0 ? 0 : d.o - 1;
    }
  }
  return d;
}

struct LineCut {
  uint32_t kept;
  int64_t depthChange;
};

// The depth change as token i is dropped from the end of the line.
void undo(const Token& t, int64_t* n) {
  if (isToken(t, u')')) ++*n;
  if (isToken(t, u'(')) --*n;
}

// Where an overlong line of k > 1 tokens breaks: first at a token that closes
// what the line opened and is neither a keyword, an opening parenthesis, nor
// followed by a closing one; failing that, before the trailing opening
// parentheses and the tokens that closing ones follow; failing that, before
// the closing tail; and at worst before the last token.
LineCut cutLine(const U_array& tokens, Depth d) {
  const uint32_t k = numTokens(tokens);
  const int64_t s = d.n;
  int64_t e = 0;
  auto followedByClose = [&](uint32_t i) { return isToken(tokenAt(tokens, i + 1), u')'); };
  for (uint32_t i = k; i-- > 0;) {
    Token t = tokenAt(tokens, i);
    const bool last = i == k - 1;
    if (!last && d.o <= 0 && !(t.length > 0 && t.start[0] == u':') && !isToken(t, u'(') && !followedByClose(i))
      return {i + 1, d.n};
    const int64_t step = isToken(t, u')') ? 1 : isToken(t, u'(') ? -1 : 0;
    d.n += step;
    d.o += step;
    // What the last token alone did to the depth, for the cut of last resort.
    if (last) e = -step;
  }
  int64_t n = s;
  for (uint32_t i = k; i-- > 0;) {
    Token t = tokenAt(tokens, i);
    if (i != k - 1 && !isToken(t, u'(') && !followedByClose(i)) return {i + 1, n};
    undo(t, &n);
  }
  n = s;
  for (uint32_t i = k; i-- > 0;) {
    if (i != k - 1 && !followedByClose(i)) return {i + 1, n};
    undo(tokenAt(tokens, i), &n);
  }
  return {k - 1, s - e};
}

}  // namespace

namespace U_string {

const char16_t* tokenizeLispLine(U_array* tokens, const char16_t* text, int availableWidth) {
  if (!text) return text;
  const char16_t* end = text;
  int64_t used = 0;
  while (used <= availableWidth) {
    const char16_t* p = skipWhitespace(end);
    if (!*p) break;
    const uint32_t n = numTokens(*tokens);
    if (n > 0 && *p != u')') {
      Token previous = tokenAt(*tokens, n - 1);
      if (!isToken(previous, u'(')) {
        tokens->setAtIndex(3 * (n - 1) + 2, U_val(previous.spaces + 1));
        ++used;
      }
    }
    const size_t length = std::min<size_t>(tokenLength(p), INT32_MAX);
    pushToken(tokens, p, static_cast<int>(length));
    used += static_cast<int64_t>(length);
    end = p + length;
  }
  return end;
}

int64_t lispTokensWidth(const U_array& tokens) {
  int64_t width = 0;
  for (uint32_t i = 0; i < numTokens(tokens); ++i) {
    Token t = tokenAt(tokens, i);
    width += t.length + t.spaces;
  }
  return width;
}

U_array* prettyPrintLisp(const char16_t* text, int lineWidth, int maxIndentWidth, const char16_t* indentText,
                         int indentWidth) {
  U_array* out = new U_array;
  out->setEmptyString();
  if (!text) return out;
  const int64_t maxIndent = std::max(0, maxIndentWidth), unit = std::max(0, indentWidth);
  int64_t level = 0;
  const char16_t* p = skipWhitespace(text);
  while (*p) {
    const int64_t columns = std::min(maxIndent, unit * level);
    const int width = columns < lineWidth ? static_cast<int>(lineWidth - columns) : 0;
    U_array tokens;
    const char16_t* end = tokenizeLispLine(&tokens, p, width);
    const uint32_t k = numTokens(tokens);
    const Depth depth = depthOf(tokens);
    LineCut cut{k, depth.n};
    if (k > 1 && lispTokensWidth(tokens) > width) cut = cutLine(tokens, depth);
    appendIndent(out, static_cast<int>(level), maxIndentWidth, indentText, indentWidth);
    level = std::clamp<int64_t>(level + cut.depthChange, 0, INT32_MAX);
    p = cut.kept < k ? tokenAt(tokens, cut.kept).start : end;
    tokens.setLength(3 * cut.kept);
    appendLispTokens(out, tokens);
    p = skipWhitespace(p);
    if (*p) out->appendWchar(u'\n');
  }
  return out;
}

}  // namespace U_string

void U_string::appendIndent(U_array* text, int level, int maxIndentWidth, const char16_t* indentText, int indentWidth) {
  if (!indentText || !*indentText) return;
  int64_t times = std::max(0, level);
  if (indentWidth > 0) times = std::min<int64_t>(times, std::max(0, maxIndentWidth) / indentWidth);
  for (int64_t i = 0; i < times; ++i) text->appendWcs(indentText);
}

void U_string::appendLispTokens(U_array* text, const U_array& tokens) {
  const uint32_t n = numTokens(tokens);
  if (text->length() == 0) text->setEmptyString();
  for (uint32_t i = 0; i < n; ++i) {
    Token t = tokenAt(tokens, i);
    for (int j = 0; j < t.length; ++j) text->appendWchar(t.start[j]);
    if (t.spaces != 0 && i + 1 < n) text->appendWchar(u' ');
  }
}
