// K_filter: splitting quoted text, spacing operators, lexing and
// classifying words, quoting, splitting the sort and edit-group parts, and
// parsing clauses and terms. Every pass is a loop over the text or the
// tokens: no recursion, so any length of phrase parses in linear time.
#include <cstring>
#include <string>
#include <vector>

#include "k/table/k_filter.h"
#include "k/table/k_filter_internal.h"
#include "k/text/k_number_text.h"
#include "k/text/k_translate.h"
#include "u/text/u_writer.h"

using namespace K_filterInternal;

namespace K_filterInternal {

// The table is built once, on the first call, and shared by later ones. Operators are recognised
// by comparing symbol pointers with these entries, which relies on equal text interning to the
// same pointer. The initialisers are positional, so their order must match the order of the fields
// in Symbols.
const Symbols& sym() {
  static const Symbols s = {
      U::internSymbol(u"="),     U::internSymbol(u"!="),        U::internSymbol(u"<"),   U::internSymbol(u">"),
      U::internSymbol(u"<="),    U::internSymbol(u">="),        U::internSymbol(u"+="),  U::internSymbol(u"-="),
      U::internSymbol(u"||"),    U::internSymbol(u"("),         U::internSymbol(u")"),   U::internSymbol(u"-"),
      U::internSymbol(u"sort"),  U::internSymbol(u"editGroup"), U::internSymbol(u"all"), U::internSymbol(u"error"),
      U::internSymbol(u"group"),
  };
  return s;
}

int columnIndexOf(U_array* columns, U_symbol* s) {
  if (!columns || !s) return -1;
  uint32_t n = columns->length();
  for (uint32_t i = 0; i < n; ++i)
    if (columns->symbolAtIndexZ(i) == s) return int(i);
  return -1;
}

}  // namespace K_filterInternal

namespace {

bool isWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The terminator counts as an end, so parseUnknowns also closes a word that runs to the end of the
// text. "-" does not count, so "well-known" stays one word, while a single "/" does split one.
bool isWordEnd(char16_t c) {
  return c == 0 || isWhite(c) || c == u'!' || c == u'(' || c == u')' || c == u'+' || c == u'/' || c == u'<' ||
         c == u'=' || c == u'>' || c == u'|';
}
bool inSet(char16_t c, const char16_t* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// Pieces being built: the current piece and the list.
struct PieceBuilder {
  U_array* pieces;
  std::u16string current;
  // Adds two entries, the text and then its type, 1 for unquoted and 2 for quoted. Readers step
  // through the list by twos, so both pushes must stay together and in this order.
  void close(int type) {
    pieces->push(newTextValN(current.data(), uint32_t(current.size())));
    pieces->push(U_val(type));
    current.clear();
  }
};

// Where the first double quote at or after i that no odd run of backslashes
// precedes stands, or npos.
size_t findClosingQuote(const char16_t* t, size_t n, size_t i) {
  // Counts the backslashes directly before the current character. In a\"b" the quote at index 2
  // follows one backslash and is passed over, the count returns to 0, and the answer is index 4.
  size_t slashes = 0;
  for (; i < n; ++i) {
    if (t[i] == u'\\') {
      ++slashes;
      continue;
    }
    if (t[i] == u'"' && slashes % 2 == 0) return i;
    slashes = 0;
  }
  return std::u16string::npos;
}

// Keyword at a token's start: the word, then optional white space and "(".
bool keywordAt(const char16_t* t, const char16_t* word, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (t[i] != word[i]) return false;
  const char16_t* p = t + n;
  while (isWhite(*p)) ++p;
  return *p == u'(';
}

// The interned symbol of a token's display text (a word's text or a symbol's name).
U_symbol* tokenSymbol(const U_val& token) {
  if (token.isSymbol()) return token.getSymbolZ();
  const char16_t* t = textOf(token);
  return t ? U::internSymbol(t) : nullptr;
}

bool isTermOperator(const U_val& v) {
  if (!v.isSymbol()) return false;
  const Symbols& s = sym();
  U_symbol* x = v.getSymbolZ();
  return x == s.open || x == s.bars || x == s.lt || x == s.gt || x == s.le || x == s.ge || x == s.eq || x == s.ne ||
         x == s.plusEq || x == s.minusEq;
}

bool isOperatorName(const U_val& v) {
  if (!v.isSymbol()) return false;
  uint32_t length = 0;
  U_symbol* found = nullptr;
  return K_filter::matchOperatorAt(v.getSymbolZ()->name_, &length, &found, false) == Ok;
}

}  // namespace

namespace K_filter {

int parseQuotedStringsAndReplaceCommas(U_array* pieces, const char16_t* text, bool keepEscapes) {
  if (!pieces || !text) return Ok;
  size_t n = std::char_traits<char16_t>::length(text);
  PieceBuilder b{pieces, {}};
  bool inQuotes = false;
  size_t i = 0;
  while (i < n) {
    char16_t c = text[i];
    if (c == u'\\') {
      size_t k = 0;
      while (i + k < n && text[i + k] == u'\\') ++k;
      char16_t next = i + k < n ? text[i + k] : 0;
      bool odd = k % 2 == 1;
      size_t written;
      // Outside quotes an odd run loses one backslash unless a quote follows. Inside quotes, with
      // keepEscapes off, each pair becomes one: three backslashes and a quote give 3 / 2 = 1
      // backslash, and the quote is then added as a character. After an even run the quote is left
      // to the next turn of the loop, where it closes the piece.
      if (!inQuotes || keepEscapes) written = (odd && next != u'"') ? k - 1 : k;
      else written = k / 2;
      b.current.append(written, u'\\');
      i += k;
      if (odd && next == u'"') {
        // An escaped quote stays a character.
        b.current.push_back(u'"');
        ++i;
      }
      continue;
    }
    if (c == u'"') {
      if (inQuotes) {
        // Closes even an empty piece, so "" yields a quoted empty text; unquoted pieces are closed
        // only when they hold something.
        b.close(2);
        inQuotes = false;
        ++i;
        continue;
      }
      char16_t prev = i ? text[i - 1] : 0;
      bool opens = false;
      // A quote opens only at a word's edge, and only if its closing quote is followed by an edge
      // too. In 5" pipe the character before it is "5", so the quote stays an ordinary character.
      if (prev == 0 || inSet(prev, u" ()+,-<=>|")) {
        size_t closing = findClosingQuote(text, n, i + 1);
        if (closing != std::u16string::npos) {
          char16_t after = closing + 1 < n ? text[closing + 1] : 0;
          opens = after == 0 || inSet(after, u" !+,-/<=>|");
        }
      }
      if (opens) {
        if (!b.current.empty()) b.close(1);
        inQuotes = true;
      } else {
        if (keepEscapes) b.current.push_back(u'\\');
        b.current.push_back(u'"');
      }
      ++i;
      continue;
    }
    if (c == u',' && !inQuotes) {
      char16_t prev = i ? text[i - 1] : 0;
      char16_t next = i + 1 < n ? text[i + 1] : 0;
      // A comma between two digits belongs to a number, so "1,000" keeps it, while "a,b" becomes
      // "a b".
      b.current.push_back(isDigit(prev) && isDigit(next) ? u',' : u' ');
      ++i;
      continue;
    }
    b.current.push_back(c);
    ++i;
  }
  // An unclosed quote cannot happen (a quote opens only before its closing
  // one); the rest is unquoted.
  if (!b.current.empty()) b.close(inQuotes ? 2 : 1);
  return Ok;
}

// prev holds the last character written, which keeps a space that is already there from being
// doubled: "a+=b" becomes "a += b", and "a += b" comes out unchanged.
int newAddSpacesAroundOperators(U_array** out, const char16_t* text) {
  if (!text) text = u"";
  size_t n = std::char_traits<char16_t>::length(text);
  std::u16string r;
  r.reserve(n + n / 2 + 1);
  char16_t prev = 0;
  bool inParens = false;
  auto spaceBefore = [&]() {
    if (!r.empty() && prev != u' ') r.push_back(u' ');
  };
  // Writes the sign of len units at i, spaced before and after.
  auto spaced = [&](size_t i, size_t len, bool before) {
    if (before) spaceBefore();
    r.append(text + i, len);
    char16_t next = i + len < n ? text[i + len] : 0;
    if (next != 0 && next != u' ') {
      r.push_back(u' ');
      prev = u' ';
    } else {
      prev = text[i + len - 1];
    }
  };
  size_t i = 0;
  while (i < n) {
    char16_t c = text[i];
    char16_t next = i + 1 < n ? text[i + 1] : 0;
    if (c == u'(' || c == u')') {
      inParens = c == u'(';
      spaced(i, 1, true);
      i += 1;
    } else if (next == u'=' && (c == u'!' || c == u'+' || c == u'-' || c == u'<' || c == u'>')) {
      // Two-character signs are tried before single ones; otherwise "<=" would be torn into "< =".
      spaced(i, 2, true);
      i += 2;
    } else if (c == u'+' || c == u'<' || c == u'=' || c == u'>') {
      spaced(i, 1, true);
      i += 1;
    } else if ((c == u'/' && next == u'/') || (c == u'|' && next == u'|')) {
      spaced(i, 2, true);
      i += 2;
    } else if (c == u'-' && inParens && (prev == u' ' || prev == u'(') && !isDigit(next) && next != u',' &&
               next != u'.') {
      // Only a dash that begins a word in parentheses gets here, and the space before it is
      // already written. "sort(-age)" becomes "sort ( - age )", while in "(-5)" the dash stays
      // with its number.
      spaced(i, 1, false);
      i += 1;
    } else {
      r.push_back(c);
      prev = c;
      i += 1;
    }
  }
  handOut(out, U_array::newStringFromWcsN(r.data(), uint32_t(r.size())));
  return Ok;
}

// Returns Ok if an operator starts at t; otherwise returns 1 and writes neither output. Keywords
// are compared in lower case, so the text has to be lowercased beforehand. Either output may be
// null.
int matchOperatorAt(const char16_t* t, uint32_t* length, U_symbol** symbol, bool dashIsOperator) {
  if (!t || !*t) return 1;
  const Symbols& s = sym();
  uint32_t len = 0;
  U_symbol* found = nullptr;
  char16_t c = t[0], d = t[1];
  if (c == u's' && keywordAt(t, u"sort", 4)) {
    len = 4;
    found = s.sort;
  } else if (c == u'e' && keywordAt(t, u"editgroup", 9)) {
    len = 9;
    found = s.editGroup;
  } else if (d == u'=' && (c == u'!' || c == u'-' || c == u'<' || c == u'>' || c == u'+')) {
    len = 2;
    found = c == u'!' ? s.ne : c == u'-' ? s.minusEq : c == u'<' ? s.le : c == u'>' ? s.ge : s.plusEq;
  } else if (c == u'|' && d == u'|') {
    len = 2;
    found = s.bars;
  } else if (c == u'(' || c == u')' || c == u'<' || c == u'=' || c == u'>') {
    len = 1;
    found = c == u'(' ? s.open : c == u')' ? s.close : c == u'<' ? s.lt : c == u'=' ? s.eq : s.gt;
  } else if (c == u'-' && dashIsOperator && !isDigit(d) && d != u',' && d != u'.') {
    // The caller decides whether a dash may be an operator at all. Before a digit, comma or point
    // it is not one, so "-5" and "-.5" remain words.
    len = 1;
    found = s.dash;
  }
  if (!found) return 1;
  if (length) *length = len;
  if (symbol) *symbol = found;
  return Ok;
}

// Pushes each token followed by its type: 2 for a plain word, 3 for an operator, 4 for a column. A
// lone "+" or "/" matches no operator but ends a word, so it separates words and leaves no token.
int parseUnknowns(U_array* tokens, const char16_t* text, U_array* columns) {
  if (!text || !tokens) return 1;
  const Symbols& s = sym();
  bool dashIsOperator = false;
  U_symbol* lastToken = nullptr;
  std::u16string word;
  bool inWord = false;
  auto appendOperator = [&](U_symbol* op) {
    // The dash is an operator only between "sort(" and the next ")". A word resets lastToken, so
    // the "(" must follow the keyword directly.
    if (op == s.open) dashIsOperator = lastToken == s.sort;
    else if (op == s.close) dashIsOperator = false;
    tokens->push(U_val(op));
    tokens->push(U_val(3));
    lastToken = op;
  };
  // At a position outside a word: an operator, a skipped character, or a
  // new word. Answers how far to move.
  auto outside = [&](const char16_t* p) -> size_t {
    uint32_t len = 0;
    U_symbol* op = nullptr;
    if (matchOperatorAt(p, &len, &op, dashIsOperator) == Ok) {
      appendOperator(op);
      return len;
    }
    if (isWordEnd(*p)) return 1;
    inWord = true;
    word.assign(1, *p);
    return 1;
  };
  const char16_t* p = text;
  while (true) {
    char16_t c = *p;
    if (!inWord) {
      if (c == 0) break;
      if (isWhite(c)) {
        ++p;
        continue;
      }
      p += outside(p);
      continue;
    }
    if (!isWordEnd(c)) {
      word.push_back(c);
      ++p;
      continue;
    }
    inWord = false;
    U_symbol* w = U::internSymbol(word.c_str());
    if (columnIndexOf(columns, w) >= 0) {
      tokens->push(U_val(w));
      tokens->push(U_val(4));
    } else {
      tokens->push(newTextValN(word.data(), uint32_t(word.size())));
      tokens->push(U_val(2));
    }
    lastToken = nullptr;
    if (c == 0) break;
    if (isWhite(c)) {
      ++p;
      continue;
    }
    p += outside(p);
  }
  return Ok;
}

// Quotes are resolved first so that a quoted piece skips spacing, translation and operator
// matching: "a = b" in quotes stays one word, and a quoted column name gets type 2, not 4.
// Lowercasing precedes everything and covers quoted text too, because matchOperatorAt expects
// lower-case keywords.
int newLexTokensAndTypesFromFilterPhrase(U_array** out, const char16_t* phrase, U_map* translationTable,
                                         U_array* columns) {
  U_array* tokens = newList();
  U_array* lower = new U_array(phrase ? phrase : u"");
  lower->stringToLowerCaseUnicode();
  U_array* pieces = newList();
  parseQuotedStringsAndReplaceCommas(pieces, lower->stringBuffer(), false);
  releaseZ(lower);
  for (uint32_t i = 0; i + 1 < pieces->length(); i += 2) {
    U_val piece = pieces->valAtIndex(i);
    if (pieces->intAtIndex(i + 1) == 2) {
      tokens->push(piece);
      tokens->push(U_val(2));
      continue;
    }
    U_array* spaced = nullptr;
    newAddSpacesAroundOperators(&spaced, textOf(piece));
    if (translationTable) {
      U_array* translated = K_translate::translatePhrase(spaced->stringBuffer(), translationTable);
      if (translated) {
        releaseZ(spaced);
        spaced = translated;
      }
    }
    parseUnknowns(tokens, spaced->stringBuffer(), columns);
    releaseZ(spaced);
  }
  releaseZ(pieces);
  handOut(out, tokens);
  return Ok;
}

// Tests the same preceding characters as the opening rule in parseQuotedStringsAndReplaceCommas.
// The two sets must agree, or a word written bare could open a quote when read back. A backslash
// needs quoting because a bare run can lose one in reading.
bool needsQuoting(const char16_t* word) {
  if (!word) return false;
  char16_t prev = 0;
  for (const char16_t* p = word; *p; ++p) {
    if (*p == u'\\') return true;
    if (*p == u'"' && (prev == 0 || inSet(prev, u" ()+,-<=>|"))) return true;
    prev = *p;
  }
  return false;
}

int appendFilterWord(U_array* text, const char16_t* word, bool forceQuote) {
  if (!text) return Ok;
  if (!word) word = u"";
  bool quote = forceQuote || !*word || needsQuoting(word);
  if (!quote) {
    for (const char16_t* p = word; *p && !quote; ++p) {
      char16_t c = *p;
      if (c == u' ' || c == u'<' || c == u'>' || c == u'=' || c == u'(' || c == u')' || c == u'+') quote = true;
      // A lone '|' is read back as the start of an "or" and splits the word.
      else if (c == u'|' || (c == u'/' && p[1] == u'/')) quote = true;
    }
  }
  if (!quote && std::char_traits<char16_t>::find(word, std::char_traits<char16_t>::length(word), u',')) {
    double ignored = 0;
    quote = K_string::readDoubleStrict(&ignored, word) != Ok;
  }
  if (!quote) {
    text->appendWcs(word);
    return Ok;
  }
  U_array* quoted = U::newStringifiedText(U_val(word));
  text->appendWcs(quoted->stringBuffer());
  releaseZ(quoted);
  return Ok;
}

// Sends the text through the writer and back through the reader, so that the symbol has the form
// the lexer gives the same word. Empty text is written as a quoted empty word and comes back as
// the empty symbol.
U_symbol* lexTokenSymbolFromEditableText(const char16_t* text) {
  U_array* word = U_array::newEmptyString();
  appendFilterWord(word, text ? text : u"", false);
  word->stringToLowerCaseUnicode();
  U_array* pieces = newList();
  parseQuotedStringsAndReplaceCommas(pieces, word->stringBuffer(), false);
  U_symbol* result = pieces->length() ? U::internSymbol(textOf(pieces->valAtIndex(0))) : U::internSymbol(u"");
  releaseZ(pieces);
  releaseZ(word);
  return result;
}

bool isNonDashNonLeftParenthesisRowFilterOperator(U_symbol* x) {
  const Symbols& s = sym();
  return x && (x == s.bars || x == s.lt || x == s.gt || x == s.le || x == s.ge || x == s.eq || x == s.ne ||
               x == s.plusEq || x == s.minusEq);
}

// The types are used here and not passed on: filterTokens holds bare tokens. Keys and reversals
// grow together, so an index means the same key in both. "sort(-age name)" gives the keys age and
// name with the reversals true and false.
int splitFilterTokens(U_array** editGroup, U_array** sortKeys, U_array** sortReversals, U_array** filterTokens,
                      U_array* tokens) {
  const Symbols& s = sym();
  U_array* group = newList();
  U_array* keys = newList();
  U_array* reversals = newList();
  U_array* filter = newList();
  enum { Filter, Sort, Group } state = Filter;
  bool pendingReversal = false;
  uint32_t n = tokens ? tokens->length() : 0;
  for (uint32_t i = 0; i + 1 < n; i += 2) {
    U_val token = tokens->valAtIndex(i);
    int type = tokens->intAtIndex(i + 1);
    if (state == Filter) {
      // The symbol alone is not enough: a column that happens to be called sort has type 4 and
      // must not start a sort part.
      if (type == 3 && sameSymbol(token, s.sort)) state = Sort, pendingReversal = false;
      else if (type == 3 && sameSymbol(token, s.editGroup)) state = Group;
      else filter->push(token);
    } else if (state == Sort) {
      if (type == 3 && sameSymbol(token, s.close)) state = Filter;
      else if (type == 3 && sameSymbol(token, s.dash)) pendingReversal = !pendingReversal;
      else if (type == 4 && token.isSymbol()) {
        keys->push(token);
        reversals->push(U_val(pendingReversal));
        // Each dash flips the flag, so two cancel out. Clearing it here keeps a reversal from
        // reaching the next key.
        pendingReversal = false;
      }
    } else {
      if (type == 3 && sameSymbol(token, s.close)) state = Filter;
      else if (type == 2 && textOf(token)) group->push(U_val(U::internSymbol(textOf(token))));
      else if (type == 4 && token.isSymbol()) {
        U_array* lower = new U_array(token.getSymbolZ()->name_);
        lower->stringToLowerCaseUnicode();
        group->push(U_val(U::internSymbol(lower->stringBuffer())));
        releaseZ(lower);
      }
    }
  }
  handOut(editGroup, group);
  handOut(sortKeys, keys);
  handOut(sortReversals, reversals);
  handOut(filterTokens, filter);
  return Ok;
}

// Expects a column, an operator and at least one value, and rewrites the list in place. The checks
// that return 1 all come before the first write, so a refused list is unchanged. Each value
// becomes an item that pairs display text with a value.
int termFromTokens(U_array* tokens, U_array* columns, K_filterValueReader* reader) {
  const Symbols& s = sym();
  if (!tokens) return 1;
  uint32_t n = tokens->length();
  if (n < 3) return 1;
  U_val column = tokens->valAtIndex(0), op = tokens->valAtIndex(1);
  if (!column.isSymbol() || !op.isSymbol()) return 1;
  int index = columnIndexOf(columns, column.getSymbolZ());
  if (index < 0) return 1;
  for (uint32_t k = 2; k < n; ++k)
    if (!textOf(tokens->valAtIndex(k))) return 1;
  bool textSearch = op.getSymbolZ() == s.plusEq || op.getSymbolZ() == s.minusEq;
  // The values are typed together or not at all: in "age ( 3 x )", if x reads as neither number
  // nor boolean, 3 becomes a text item as well. "+=" and "-=" bypass the reader and keep their
  // text.
  if (reader && !textSearch) {
    std::vector<U_val> values;
    for (uint32_t k = 2; k < n; ++k) {
      U_val v = reader->cellValueFromText(uint32_t(index), textOf(tokens->valAtIndex(k)), true);
      if (v.isInt()) v = U_val(double(v.getIntZ()));
      if (!v.isDouble() && !v.isBool()) break;
      values.push_back(v);
    }
    if (values.size() == n - 2) {
      for (uint32_t k = 2; k < n; ++k)
        tokens->setAtIndex(k, newItem(reader->formattedCellValue(uint32_t(index), values[k - 2]), values[k - 2]));
      // The column stays a symbol in a term of typed values; only a term of text items gets the
      // column's index at position 0. Code that reads terms has to accept both forms.
      return Ok;
    }
  }
  for (uint32_t k = 2; k < n; ++k) {
    U_val token = tokens->valAtIndex(k);
    if (token.isSymbol()) tokens->setAtIndex(k, newItem(newTextVal(token.getSymbolZ()->name_), token));
    else tokens->setAtIndex(k, newItem(token, U_val(U::internSymbol(textOf(token)))));
  }
  tokens->setAtIndex(0, U_val(index));
  return Ok;
}

// Looks one token ahead to tell a term from a lone word. Lone words enter the clause as symbols
// and terms as lists. A term on an unknown column is skipped whole, so that its values don't turn
// into lone words.
U_array* newTermsFromRowFilterClause(U_array* clauseTokens, U_array* columns, K_filterValueReader* reader) {
  const Symbols& s = sym();
  U_array* clause = newList();
  uint32_t n = clauseTokens ? clauseTokens->length() : 0;
  auto pattern = [&](uint32_t i) {
    U_symbol* p = tokenSymbol(clauseTokens->valAtIndex(i));
    if (p) clause->push(U_val(p));
  };
  // The first ")" at or after from, or n.
  auto closing = [&](uint32_t from) {
    for (uint32_t j = from; j < n; ++j)
      if (sameSymbol(clauseTokens->valAtIndex(j), s.close)) return j;
    return n;
  };
  auto term = [&](uint32_t from, uint32_t to) {
    U_array* t = clauseTokens->newSlice(from, to);
    if (termFromTokens(t, columns, reader) == Ok) clause->push(U_val(false, t));
    else releaseZ(t);
  };
  uint32_t i = 0;
  while (i < n) {
    uint32_t remaining = n - i;
    if (remaining >= 3) {
      U_val next = clauseTokens->valAtIndex(i + 1);
      if (!isTermOperator(next)) {
        pattern(i);
        i += 1;
        continue;
      }
      U_val first = clauseTokens->valAtIndex(i);
      bool isColumn = first.isSymbol() && columnIndexOf(columns, first.getSymbolZ()) >= 0;
      bool list = sameSymbol(next, s.open);
      if (!isColumn) {
        if (list) {
          // For an unknown name in "foo ( a b ) bar" the step goes past the ")" and leaves only
          // "bar". Without a ")" closing gives n, and the rest of the clause is skipped.
          uint32_t j = closing(i + 2);
          i = j < n ? j + 1 : n;
        } else {
          i += 3;
        }
        continue;
      }
      if (list) {
        uint32_t j = closing(i + 2);
        if (j == i + 2) {
          i += 3;
          continue;
        }
        term(i, j);
        i = j < n ? j + 1 : n;
      } else {
        term(i, i + 3);
        i += 3;
      }
    } else if (remaining == 2) {
      // Two tokens can't form a term, so "age =" is dropped, whereas "red car" yields red now and
      // car on the next turn.
      if (isOperatorName(clauseTokens->valAtIndex(i + 1))) {
        i += 2;
      } else {
        pattern(i);
        i += 1;
      }
    } else {
      if (!isOperatorName(clauseTokens->valAtIndex(i))) pattern(i);
      i += 1;
    }
  }
  return clause;
}

// A term of three elements holds a single item, so a column is removed only when "all" is its one
// value; "( all x )" stays. Kept elements move down in place, and the clause may end up empty.
int removeVacuousClauseTerms(U_array* clause) {
  if (!clause) return Ok;
  const Symbols& s = sym();
  uint32_t kept = 0, n = clause->length();
  for (uint32_t i = 0; i < n; ++i) {
    U_val e = clause->valAtIndex(i);
    U_array* t = listOf(e);
    bool vacuous = false;
    if (t && t->length() == 3 && sameSymbol(t->valAtIndex(1), s.open)) {
      U_array* item = listOf(t->valAtIndex(2));
      vacuous = item && item->length() >= 2 && sameSymbol(item->valAtIndex(1), s.all);
    }
    if (!vacuous) {
      if (kept != i) clause->setAtIndex(kept, e);
      ++kept;
    }
  }
  clause->setLength(kept);
  return Ok;
}

// Lexes the phrase, splits off the sort and edit-group parts, then builds one clause per stretch
// between "||". For "age>3 || name=bo sort(-age)" with both columns known, the filter gets two
// clauses, sortKeys gets age and sortReversals gets true. A null or empty phrase gives four empty
// lists.
int formattedRowFilter(U_array** rowFilter, U_array** editGroup, U_array** sortKeys, U_array** sortReversals,
                       const char16_t* phrase, U_array* columns, U_map* translationTable, K_filterValueReader* reader,
                       bool removeVacuous) {
  const Symbols& s = sym();
  U_array* filter = newList();
  if (!phrase || !*phrase) {
    handOut(rowFilter, filter);
    handOut(editGroup, newList());
    handOut(sortKeys, newList());
    handOut(sortReversals, newList());
    return Ok;
  }
  U_array* tokens = nullptr;
  newLexTokensAndTypesFromFilterPhrase(&tokens, phrase, translationTable, columns);
  U_array *group = nullptr, *keys = nullptr, *reversals = nullptr, *filterTokens = nullptr;
  splitFilterTokens(&group, &keys, &reversals, &filterTokens, tokens);
  releaseZ(tokens);
  uint32_t n = filterTokens->length();
  uint32_t start = 0;
  // The extra turn at i == n closes the last clause, which has no "||" after it. Empty stretches,
  // as in "a || || b", build empty clauses that are released below.
  for (uint32_t i = 0; i <= n; ++i) {
    if (i < n && !sameSymbol(filterTokens->valAtIndex(i), s.bars)) continue;
    U_array* clauseTokens = filterTokens->newSlice(start, i);
    U_array* clause = newTermsFromRowFilterClause(clauseTokens, columns, reader);
    releaseZ(clauseTokens);
    if (removeVacuous) removeVacuousClauseTerms(clause);
    if (clause->length()) filter->push(U_val(false, clause));
    else releaseZ(clause);
    start = i + 1;
  }
  releaseZ(filterTokens);
  if (group->length()) {
    // The edit group travels as the last two elements, a symbol and a list, where
    // newReconstructedFilterPhraseFromParts looks for it. The list is a clone because group itself
    // goes out through editGroup.
    filter->push(U_val(s.editGroup));
    filter->push(U_val(false, group->newClone()));
  }
  handOut(rowFilter, filter);
  handOut(editGroup, group);
  handOut(sortKeys, keys);
  handOut(sortReversals, reversals);
  return Ok;
}

}  // namespace K_filter
