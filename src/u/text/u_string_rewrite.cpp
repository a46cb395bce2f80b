// Texts rewritten into new text arrays: spreadsheet-cell quoting, XML
// entities, the older parenthesised form of show files turned into the
// bracketed text form, spaces between numbers and their units, and a join
// that stops after a number of elements.
#include <string_view>

#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_string_edit_support.h"
#include "u/text/u_writer.h"
#include "u/value/u_val.h"

namespace U_string {

using edit::inSet;
using edit::viewOf;

namespace {

void appendView(U_array* out, std::u16string_view units) { out->appendWcs(units.data(), uint32_t(units.size())); }

// The older form wrote pointers as #0x and hexadecimal digits: the number of
// units of such a literal at t[at], or 0.
size_t hexPointerLength(std::u16string_view t, size_t at) {
  if (t.substr(at, 3) != u"#0x") return 0;
  size_t end = at + 3;
  while (end < t.size() && U_char::isHexDigit(t[end])) ++end;
  return end > at + 3 ? end - at : 0;
}

// Whether a unit text of units begins at t[at]; empty unit texts are ignored.
bool unitTextAt(std::u16string_view t, size_t at, const U_array* units) {
  if (!units) return false;
  for (uint32_t i = 0; i < units->length(); ++i) {
    const char16_t* unit = units->wcsAtIndexZ(i);
    std::u16string_view u = viewOf(unit);
    if (!u.empty() && t.substr(at, u.size()) == u) return true;
  }
  return false;
}

}  // namespace

U_array* newExcelStyleQuotedStringTypeArray(const char16_t* text, const char16_t* special) {
  U_array* result = U_array::newEmptyString();
  std::u16string_view t = viewOf(text);
  bool quote = false;
  for (char16_t c : t) quote = quote || c == u'"' || inSet(special, c);
  if (!quote) {
    appendView(result, t);
    return result;
  }
  result->appendWcs(u"\"");
  for (char16_t c : t) {
    if (c == u'"') result->appendWcs(u"\"\"");
    else result->appendWcs(&c, 1);
  }
  result->appendWcs(u"\"");
  return result;
}

U_array* newXmlEscaped(const char16_t* text) {
  U_array* result = U_array::newEmptyString();
  for (char16_t c : viewOf(text)) {
    switch (c) {
      case u'&': result->appendWcs(u"&amp;"); break;
      case u'<': result->appendWcs(u"&lt;"); break;
      case u'>': result->appendWcs(u"&gt;"); break;
      case u'\'': result->appendWcs(u"&#39;"); break;
      case u'"': result->appendWcs(u"&quot;"); break;
      default: result->appendWcs(&c, 1);
    }
  }
  return result;
}

U_array* newSexprStringFromPowderString(const char16_t* text) {
  U_array* result = U_array::newEmptyString();
  std::u16string_view t = viewOf(text);
  bool quoted = false;
  size_t backslashes = 0;  // in a row, right before the current unit
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    if (quoted) {
      result->appendWcs(&c, 1);
      if (c == u'"' && backslashes % 2 == 0) quoted = false;
      backslashes = c == u'\\' ? backslashes + 1 : 0;
      continue;
    }
    if (size_t n = hexPointerLength(t, i)) {
      result->appendWcs(u"#<");
      appendView(result, t.substr(i + 1, n - 1));
      result->appendWcs(u">");
      i += n - 1;
    } else if (c == u'(') {
      result->appendWcs(u"[");
    } else if (c == u')') {
      result->appendWcs(u"]");
    } else if (c != u'#') {
      result->appendWcs(&c, 1);
      quoted = c == u'"';
      backslashes = 0;
    }
  }
  return result;
}

// A word that begins with a number (sign, point and exponent letters allowed
// among its digits) gets one space before its first other unit.
U_array* newInsertSpacesAfterNumbersExcept(const char16_t* text, const U_array* units) {
  U_array* result = U_array::newEmptyString();
  std::u16string_view t = viewOf(text);
  bool wordStart = true, digitSeen = false;
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    if (U_char::isDigit(c)) {
      digitSeen = true;
    } else if (U_char::isWhitespace(c)) {
      wordStart = true;
      digitSeen = false;
    } else if (c != u'-' && c != u'.' && c != u'E' && c != u'e') {
      if (wordStart && digitSeen && !unitTextAt(t, i, units)) result->appendWcs(u" ");
      wordStart = false;
    }
    result->appendWcs(&c, 1);
  }
  return result;
}

U_array* newInsertSpacesAfterNumbers(const char16_t* text) { return newInsertSpacesAfterNumbersExcept(text, nullptr); }

U_array* newTruncatedJoin(U_array* array, uint32_t maximum) {
  if (!array) return U_array::newEmptyString();
  uint32_t count = array->length();
  if (count <= maximum) return U::join(array, u", ");
  U_array first;
  for (uint32_t i = 0; i < maximum; ++i) first.push(array->valAtIndex(i));
  U_array* result = U::join(&first, u", ");
  U_array* more = U::format(u", ... (~p)", int(count));
  result->appendWcs(more->stringBuffer(), more->stringLength());
  U_array::release(more);
  return result;
}

}  // namespace U_string
