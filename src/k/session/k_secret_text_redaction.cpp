// Secrets in free text: one pass over the text that finds key words followed
// by a separator and a value, and replaces the value when the key is secret;
// in the same pass the secrets that need no key: the user-info of a URL, the
// body of a PEM private key and access key ids of the AWS form.
// Everything else is copied unchanged, so a text without secrets comes back
// equal to itself.
#include "k/session/k_secret_redaction.h"

namespace {

bool isKeyChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool isAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

bool isUpperOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

bool holdsAt(const std::u16string& text, size_t at, const char16_t* part) {
  for (size_t i = 0; part[i]; ++i)
    if (at + i >= text.size() || text[at + i] != part[i]) return false;
  return true;
}

// A percent escape (%XX) starts at "at".
bool percentEscapeAt(const std::u16string& text, size_t at) {
  return at + 2 < text.size() && text[at] == u'%' && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
}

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

// Where a value quoted with escaped quotes (\"v\", a text printed inside
// another) that opens at "at" ends: at its closing \", else at the end of
// the line.
size_t endOfEscapedQuoted(const std::u16string& text, size_t at) {
  for (size_t i = at + 2; i < text.size(); ++i) {
    if (isLineEnd(text[i])) return i;
    if (holdsAt(text, i, u"\\\"")) return i;
  }
  return text.size();
}

// How a key and its value are joined: blanks before a quoted value, blanks
// before a word (Word), ':', '=', or the "=" of a form written URL-encoded
// inside another ("%3D").
enum class Separator { Blanks, Word, Colon, Equals, EncodedEquals };

// Keys of several words, lower case, a blank where blanks stand.
const char16_t* const kPhraseKeys[] = {u"mot de passe"};

char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The end of a key of several words that starts at "at", or "at" when none
// does.
size_t endOfPhraseKey(const std::u16string& text, size_t at) {
  for (const char16_t* phrase : kPhraseKeys) {
    size_t i = at;
    const char16_t* p = phrase;
    while (*p && i < text.size()) {
      if (*p == u' ') {
        if (!isBlank(text[i])) break;
        i = skipBlanks(text, i);
      } else if (lowered(text[i]) == *p) {
        ++i;
      } else {
        break;
      }
      ++p;
    }
    if (!*p && (i >= text.size() || !isKeyChar(text[i]))) return i;
  }
  return at;
}

// A word after a secret key and blanks is its value only when it looks like
// one: prose ("password is not logged", "tokens_issued 3") must stay. It
// does when it has four characters or more and holds a digit or a sign, or
// when the key is no word of prose (auth_token, apiKey: a separator or a
// capital inside).
bool wordLooksSecret(const std::u16string& text, size_t begin, size_t end, const std::u16string& key) {
  if (end - begin < 4) return false;
  // A key and its value of their own (session=..., a: b), read in their
  // turn; trailing '=' are a token's padding.
  for (size_t i = begin; i < end; ++i)
    if ((text[i] == u'=' || text[i] == u':') && text.find_first_not_of(u'=', i + 1) < end) return false;
  for (size_t i = begin; i < end; ++i) {
    char16_t c = text[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80)) return true;
  }
  for (size_t i = 1; i < key.size(); ++i)
    if (key[i] == u'_' || key[i] == u'-' || (key[i] >= u'A' && key[i] <= u'Z')) return true;
  return false;
}

bool endsUnquotedValue(const std::u16string& text, size_t at, Separator separator) {
  char16_t c = text[at];
  if (isLineEnd(c) || c == u',' || c == u';' || c == u')' || c == u']' || c == u'}') return true;
  if (separator == Separator::Colon) return false;
  if (isBlank(c) || c == u'&' || c == u'\'' || c == u'"') return true;
  // The encoded "&" that starts the next field.
  return separator == Separator::EncodedEquals && holdsAt(text, at, u"%26");
}

// The key that starts at "at": [begin, end) of its name and where what
// follows it starts; false when none starts there. A word starts after a
// character that is no key character, or right after a percent escape.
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
  if (!isKeyChar(text[at])) return false;
  if (at > 0 && isKeyChar(text[at - 1]) && !(at >= 3 && percentEscapeAt(text, at - 3))) return false;
  size_t i = at;
  while (i < text.size() && isKeyChar(text[i])) ++i;
  if (size_t phraseEnd = endOfPhraseKey(text, at); phraseEnd != at) i = phraseEnd;
  *begin = at;
  *end = i;
  *after = i;
  // A key in escaped quotes (\"password\": a text printed inside another)
  // ends past its closing escape.
  if (at >= 2 && holdsAt(text, at - 2, u"\\\"") && holdsAt(text, i, u"\\\"")) *after = i + 2;
  return true;
}

// "://" at "at": the end of the user-info that follows (just before its
// "@"), or "at" when the address has none.
size_t endOfUserInfo(const std::u16string& text, size_t at) {
  if (!holdsAt(text, at, u"://")) return at;
  size_t i = at + 3;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'@') return i > at + 3 ? i : at;
    if (c == u'/' || c == u'?' || c == u'#' || isBlank(c) || isLineEnd(c) || c == u'"' || c == u'\'' || c == u'<' ||
        c == u'>' || c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u'(' || c == u')')
      return at;
    ++i;
  }
  return at;
}

// An access key id of the AWS form at "at": AKIA or ASIA and 16 upper-case
// letters or digits, as a word of its own.
bool accessKeyIdAt(const std::u16string& text, size_t at) {
  if (!(holdsAt(text, at, u"AKIA") || holdsAt(text, at, u"ASIA"))) return false;
  if (at > 0 && isAlnum(text[at - 1])) return false;
  if (at + 20 > text.size()) return false;
  for (size_t i = at + 4; i < at + 20; ++i)
    if (!isUpperOrDigit(text[i])) return false;
  return at + 20 == text.size() || !isAlnum(text[at + 20]);
}

// "-----BEGIN ... PRIVATE KEY-----" at "at": where its body starts (past the
// line's closing dashes), or "at" when no private key begins there.
size_t privateKeyBodyAt(const std::u16string& text, size_t at) {
  if (!holdsAt(text, at, u"-----BEGIN ")) return at;
  size_t close = text.find(u"-----", at + 11);
  if (close == std::u16string::npos) return at;
  for (size_t i = at + 11; i < close; ++i)
    if (isLineEnd(text[i])) return at;
  static const std::u16string kLabelEnd = u"PRIVATE KEY";
  if (close - (at + 11) < kLabelEnd.size() || text.compare(close - kLabelEnd.size(), kLabelEnd.size(), kLabelEnd) != 0)
    return at;
  return close + 5;
}

}  // namespace

std::u16string K_secretRedaction::redactedText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t copied = 0;
  auto replace = [&](size_t begin, size_t end, const std::u16string& with) {
    out.append(text, copied, begin - copied);
    out.append(with);
    copied = end;
  };
  size_t at = 0;
  while (at < text.size()) {
    // A private key's body goes whole, up to its END line (or the end of a
    // log cut inside it).
    if (size_t body = privateKeyBodyAt(text, at); body != at) {
      size_t end = text.find(u"-----END ", body);
      if (end == std::u16string::npos) end = text.size();
      if (end > body) replace(body, end, u"\n" + std::u16string(kRedacted) + u"\n");
      at = end > body ? end : body;
      continue;
    }
    if (size_t userInfoEnd = endOfUserInfo(text, at); userInfoEnd != at) {
      replace(at + 3, userInfoEnd, kRedacted);
      at = userInfoEnd;
      continue;
    }
    if (accessKeyIdAt(text, at)) {
      replace(at, at + 20, kRedacted);
      at += 20;
      continue;
    }
    // An escape's digits are never a key's start ("%26sid").
    if (percentEscapeAt(text, at)) {
      at += 3;
      continue;
    }
    size_t begin = 0, end = 0, after = 0;
    if (!keyAt(text, at, &begin, &end, &after)) {
      ++at;
      continue;
    }
    // What is in a quoted word that is no key is read as well.
    const size_t next = text[at] == u'"' ? at + 1 : after;
    size_t i = skipBlanks(text, after);
    Separator separator = Separator::Blanks;
    if (i < text.size() && text[i] == u':') {
      separator = Separator::Colon;
      i = skipBlanks(text, i + 1);
    } else if (i < text.size() && text[i] == u'=') {
      separator = Separator::Equals;
      i = skipBlanks(text, i + 1);
    } else if (i == after && (holdsAt(text, i, u"%3D") || holdsAt(text, i, u"%3d"))) {
      separator = Separator::EncodedEquals;
      i += 3;
    } else if (i == after || i >= text.size() || isLineEnd(text[i])) {
      at = next;
      continue;
    } else if (text[i] != u'"' && !holdsAt(text, i, u"\\\"")) {
      separator = Separator::Word;
    }
    size_t valueBegin = i, valueEnd = i;
    std::u16string key = text.substr(begin, end - begin);
    if (separator != Separator::EncodedEquals && holdsAt(text, i, u"\\\"")) {
      valueBegin = i + 2;
      valueEnd = endOfEscapedQuoted(text, i);
    } else if (separator == Separator::Word) {
      while (valueEnd < text.size() && !endsUnquotedValue(text, valueEnd, separator)) ++valueEnd;
      if (!wordLooksSecret(text, valueBegin, valueEnd, key)) valueEnd = valueBegin;
    } else if (separator != Separator::EncodedEquals && i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
      size_t close = endOfQuoted(text, i);
      valueBegin = i + 1;
      valueEnd = close > valueBegin && text[close - 1] == text[i] && close - 1 > i ? close - 1 : close;
    } else {
      while (valueEnd < text.size() && !endsUnquotedValue(text, valueEnd, separator)) ++valueEnd;
      // Trailing blanks are not the value's.
      while (valueEnd > valueBegin && isBlank(text[valueEnd - 1])) --valueEnd;
    }
    const bool field = separator == Separator::Equals || separator == Separator::EncodedEquals;
    if (valueEnd > valueBegin && (isSecretKey(key.c_str()) || (field && isSecretParameter(key.c_str())))) {
      replace(valueBegin, valueEnd, kRedacted);
      at = valueEnd;
      continue;
    }
    // A value that is no secret may hold one (an address, a nested form).
    at = next;
  }
  out.append(text, copied, std::u16string::npos);
  return out;
}
