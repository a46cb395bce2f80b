// Turning the exporters' SQL value tuples into rows of values for the
// bridge, which binds them as statement parameters: the values travel as
// data and never as SQL text.
#include <string>

#include "u/script/u_procbridge.h"
#include "u/text/u_reader.h"

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

class TupleReader {
 public:
  TupleReader(const char16_t* text, size_t length) : text_(text), end_(text + length) {}

  // The tuple's values as a new array, or undefined.
  U_val row() {
    skipSpaces();
    if (!take(u'(')) return U_val();
    U_val values = U_val::newArray();
    for (;;) {
      U_val v;
      if (!value(&v)) return U_val();
      values.push(v);
      skipSpaces();
      if (take(u')')) break;
      if (!take(u',')) return U_val();
    }
    skipSpaces();
    return text_ == end_ ? values : U_val();
  }

 private:
  bool value(U_val* out) {
    skipSpaces();
    if (take(u'\'')) return quoted(out);
    const char16_t* start = text_;
    while (text_ < end_ && *text_ != u',' && *text_ != u')' && !isSpace(*text_)) ++text_;
    std::u16string word(start, text_);
    if (word == u"NULL" || word == u"null") {
      *out = U_val();
      return true;
    }
    if (word.empty() ||
        !(word[0] == u'-' || word[0] == u'+' || word[0] == u'.' || (word[0] >= u'0' && word[0] <= u'9')))
      return false;
    U_val number = U::read(word.c_str());
    if (!number.isNumber()) return false;
    *out = number;
    return true;
  }

  bool quoted(U_val* out) {
    std::u16string s;
    for (;;) {
      if (text_ == end_) return false;
      char16_t c = *text_++;
      if (c == u'\'') {
        if (text_ < end_ && *text_ == u'\'') {
          s.push_back(*text_++);
          continue;
        }
        break;
      }
      s.push_back(c);
    }
    *out = U_val::newText(s.c_str(), int(s.size()));
    return true;
  }

  void skipSpaces() {
    while (text_ < end_ && isSpace(*text_)) ++text_;
  }
  bool take(char16_t c) {
    if (text_ == end_ || *text_ != c) return false;
    ++text_;
    return true;
  }

  const char16_t* text_;
  const char16_t* end_;
};

bool isBlank(const char16_t* from, const char16_t* to) {
  for (; from < to; ++from)
    if (!isSpace(*from)) return false;
  return true;
}

}  // namespace

U_val U::newMdbInsertRowsArgument(const char16_t* databasePath, const char16_t* statement, const char16_t* rowsText) {
  if (!databasePath || !statement || !rowsText) return U_val();
  U_val rows = U_val::newArray();
  const char16_t* line = rowsText;
  while (*line) {
    const char16_t* end = line;
    while (*end && *end != u'\n') ++end;
    if (!isBlank(line, end)) {
      U_val row = TupleReader(line, size_t(end - line)).row();
      if (row.isUndefined()) return U_val();
      rows.push(row);
    }
    line = *end ? end + 1 : end;
  }
  return U_val::newArray({U_val::newText(databasePath), U_val::newText(statement), rows});
}
