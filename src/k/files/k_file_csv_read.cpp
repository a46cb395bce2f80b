// Reading CSV texts: choosing each line's separator, splitting it into fields
// (tab-separated lines at every tab, comma- and semicolon-separated lines with
// a small quote scanner), and cutting a text into rectangular rows.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "k/files/k_file.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

using Fields = std::vector<std::u16string>;

bool isBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (!K_file::isCsvSpace(c)) return false;
  return true;
}

// Quotes are always resolved in these lines. Text between a closing quote
// and the next separator is dropped, and so is text before an opening quote
// inside a field; *lostText tells whether any of it was more than white
// space. An unterminated quote runs to the end.
Fields scanQuoted(std::u16string_view line, char16_t separator, bool* lostText = nullptr) {
  Fields fields;
  std::u16string current;
  bool inside = false;
  bool lost = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char16_t c = line[i];
    if (!inside) {
      if (c == u'"') {
        lost = lost || !isBlank(current);
        current.clear();
        inside = true;
      } else if (c == separator) {
        fields.push_back(current);
        current.clear();
      } else {
        current.push_back(c);
      }
    } else if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
      current.push_back(u'"');
      ++i;
    } else if (c == u'"') {
      fields.push_back(current);
      current.clear();
      inside = false;
      size_t next = line.find(separator, i + 1);
      lost = lost || !isBlank(line.substr(i + 1, next == std::u16string_view::npos ? line.npos : next - i - 1));
      if (next == std::u16string_view::npos) {
        if (lostText) *lostText = lost;
        return fields;
      }
      i = next;  // the loop steps past the separator
    } else {
      current.push_back(c);
    }
  }
  fields.push_back(current);
  if (lostText) *lostText = lost;
  return fields;
}

// Semicolon when the line holds at least as many semicolons as commas, all
// of them counted, quoted ones too. When that choice would drop text next to
// a quote (`x,"a;b"` read at semicolons loses the x) and the other separator
// drops none, the other one is taken: a quoted cell then begins right after
// a separator, as it should.
char16_t semicolonOrComma(std::u16string_view line) {
  size_t semicolons = 0, commas = 0;
  for (char16_t c : line) {
    semicolons += c == u';';
    commas += c == u',';
  }
  const char16_t chosen = semicolons >= commas ? u';' : u',';
  if (line.find(u'"') == std::u16string_view::npos) return chosen;
  const char16_t other = chosen == u';' ? u',' : u';';
  bool lostChosen = false, lostOther = false;
  scanQuoted(line, chosen, &lostChosen);
  if (!lostChosen) return chosen;
  scanQuoted(line, other, &lostOther);
  return lostOther ? chosen : other;
}

char16_t separatorOf(std::u16string_view line, int kind) {
  bool hasTab = line.find(u'\t') != std::u16string_view::npos;
  switch (kind) {
    case K_file::CsvSemicolon: return u';';
    case K_file::CsvTab: return u'\t';
    case K_file::CsvDetect: return hasTab ? u'\t' : semicolonOrComma(line);
    case K_file::CsvTabOrComma: return hasTab ? u'\t' : u',';
    default: return u',';
  }
}

// Tabs and line feeds go; spaces, tabs and line feeds at both ends too.
std::u16string cleaned(std::u16string_view field) {
  std::u16string out;
  out.reserve(field.size());
  for (char16_t c : field)
    if (c != u'\t' && c != u'\n') out.push_back(c);
  size_t begin = 0, end = out.size();
  while (begin < end && K_file::isCsvSpace(out[begin])) ++begin;
  while (end > begin && K_file::isCsvSpace(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

// The inside of "...": a quote is kept and swallows the unit after it, so a
// doubled quote reads as one.
std::u16string unquoted(const std::u16string& field) {
  std::u16string out;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    out.push_back(field[i]);
    if (field[i] == u'"') ++i;
  }
  return out;
}

Fields splitAtTabs(std::u16string_view line, bool stripQuotes) {
  Fields fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find(u'\t', start);
    std::u16string field = cleaned(line.substr(start, tab == std::u16string_view::npos ? line.npos : tab - start));
    if (stripQuotes && field.size() >= 2 && field.front() == u'"' && field.back() == u'"') field = unquoted(field);
    fields.push_back(std::move(field));
    if (tab == std::u16string_view::npos) return fields;
    start = tab + 1;
  }
}

Fields splitLine(std::u16string_view line, int kind, bool stripQuotes) {
  char16_t separator = separatorOf(line, kind);
  if (separator == u'\t') return splitAtTabs(line, stripQuotes);
  Fields fields = scanQuoted(line, separator);
  for (std::u16string& f : fields) f = cleaned(f);
  return fields;
}

U_array* newRow(const Fields& fields, size_t width) {
  U_array* row = new U_array();
  row->reserve(static_cast<uint32_t>(width));
  for (const std::u16string& f : fields) row->push(U_val(false, U_array::newStringFromWcs(f.c_str())));
  for (size_t i = fields.size(); i < width; ++i) row->push(U_val(false, U_array::newEmptyString()));
  return row;
}

std::vector<std::u16string_view> linesOf(const char16_t* text) {
  std::vector<std::u16string_view> lines;
  std::u16string_view all = text ? std::u16string_view(text) : std::u16string_view();
  size_t start = 0;
  for (;;) {
    size_t lf = all.find(u'\n', start);
    if (lf == std::u16string_view::npos) {
      lines.push_back(all.substr(start));
      return lines;
    }
    lines.push_back(all.substr(start, lf - start));
    start = lf + 1;
  }
}

}  // namespace

const char16_t* K_file::fieldText(const U_val& value) {
  if (value.isWcs()) return value.u_.wcs ? value.u_.wcs : u"";
  if (value.isArray() && value.getArrayZ()->isString()) return value.getArrayZ()->stringBuffer();
  return nullptr;
}

U_array* K_file::newSplitCsvFields(const char16_t* line, int delimiterKind, bool stripQuotes) {
  return newRow(splitLine(line ? std::u16string_view(line) : std::u16string_view(), delimiterKind, stripQuotes), 0);
}

U_array* K_file::newCsvFromText(const char16_t* text, int delimiterKind, bool stripQuotes) {
  U_array* csv = new U_array();
  std::vector<std::u16string_view> lines = linesOf(text);
  if (lines.back().empty()) lines.pop_back();
  size_t width = 0;
  for (std::u16string_view line : lines) width = std::max(width, splitLine(line, delimiterKind, false).size());
  csv->reserve(static_cast<uint32_t>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && i % 1000 == 0) U_LOG(u"newCsvFromText(): row ~p", static_cast<int>(i));
    csv->push(U_val(false, newRow(splitLine(lines[i], delimiterKind, stripQuotes), width)));
  }
  return csv;
}

bool K_file::countMultiFieldLines(const char16_t* text, int delimiterKind) {
  std::vector<std::u16string_view> lines = linesOf(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() < 2) return false;
  size_t multi = 0;
  for (std::u16string_view line : lines)
    if (splitLine(line, delimiterKind, false).size() > 1) ++multi;
  return multi * 2 >= lines.size();
}

int K_file::readEncodingKind(const U_symbol* symbol) {
  if (!symbol) return 0;
  if (symbol == S::utf8.get()) return 1;
  if (symbol == S::utf16.get()) return 2;
  if (symbol == S::ascii.get()) return 3;
  if (symbol == S::codePage1252.get()) return 4;
  return 0;
}

int K_file::isValidEncodingKind(int n) { return n >= 1 && n <= 4 ? n : 0; }
