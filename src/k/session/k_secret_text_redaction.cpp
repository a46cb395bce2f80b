// Secrets in free text: one pass over the text that finds key words followed
// by a separator and a value, and replaces the value when the key is secret.
// Everything else is copied unchanged, so a text without secrets comes back
// equal to itself.
#include "k/session/k_secret_redaction.h"

namespace {

bool isKeyChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

// Past the blanks from at.
size_t skipBlanks(const std::u16string& text, size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// Where a quoted value that opens at "at" ends: just past its closing quote,
// else at the end of the line.
size_t endOfQuoted(const std::u16string& text, size_t at) {
  char16_t quote = text[at];
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (isLineEnd(text[i])) return i;
    if (text[i] == u'\\' && i + 1 < text.size() && !isLineEnd(text[i + 1])) {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return text.size();
}

bool endsUnquotedValue(char16_t c, char16_t separator) {
  if (isLineEnd(c) || c == u',' || c == u';' || c == u')' || c == u']' || c == u'}') return true;
  return separator == u'=' && (isBlank(c) || c == u'&' || c == u'\'' || c == u'"');
}

// The key that starts at "at": [begin, end) of its name and where what
// follows it starts; false when none starts there.
bool keyAt(const std::u16string& text, size_t at, size_t* begin, size_t* end, size_t* after) {
  if (text[at] == u'"') {
    size_t i = at + 1;
    while (i < text.size() && isKeyChar(text[i])) ++i;
    if (i == at + 1 || i >= text.size() || text[i] != u'"') return false;
    *begin = at + 1;
    *end = i;
    *after = i + 1;
    return true;
  }
  if (!isKeyChar(text[at]) || (at > 0 && isKeyChar(text[at - 1]))) return false;
  size_t i = at;
  while (i < text.size() && isKeyChar(text[i])) ++i;
  *begin = at;
  *end = i;
  *after = i;
  return true;
}

}  // namespace

std::u16string K_secretRedaction::redactedText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t copied = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t begin = 0, end = 0, after = 0;
    if (!keyAt(text, at, &begin, &end, &after)) {
      ++at;
      continue;
    }
    // The separator: ':' or '=' (blanks around it allowed), or blanks and a
    // quoted value.
    size_t i = skipBlanks(text, after);
    char16_t separator = 0;
    if (i < text.size() && (text[i] == u':' || text[i] == u'=')) {
      separator = text[i];
      i = skipBlanks(text, i + 1);
    } else if (i == after || i >= text.size() || text[i] != u'"') {
      at = after;
      continue;
    }
    size_t valueBegin = i, valueEnd = i;
    if (i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
      size_t close = endOfQuoted(text, i);
      valueBegin = i + 1;
      valueEnd = close > valueBegin && text[close - 1] == text[i] && close - 1 > i ? close - 1 : close;
    } else {
      while (valueEnd < text.size() && !endsUnquotedValue(text[valueEnd], separator)) ++valueEnd;
      // Trailing blanks are not the value's.
      while (valueEnd > valueBegin && isBlank(text[valueEnd - 1])) --valueEnd;
    }
    std::u16string key = text.substr(begin, end - begin);
    if (valueEnd > valueBegin && isSecretKey(key.c_str())) {
      out.append(text, copied, valueBegin - copied);
      out.append(kRedacted);
      copied = valueEnd;
    }
    at = valueEnd > after ? valueEnd : after;
  }
  out.append(text, copied, std::u16string::npos);
  return out;
}
