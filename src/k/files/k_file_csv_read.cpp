// Reading CSV texts: choosing each line's separator, splitting it into fields
// (tab-separated lines at every tab, comma- and semicolon-separated lines with
// a small quote scanner), and cutting a text into rectangular rows. A row
// takes its slots once, for all its fields, and blank cells share one empty
// text, so that a small file of separators stays small in memory. A load
// that reads a large text's cells once takes them as views into one copy of
// its fields (K_file::CsvViews) rather than as a text each.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "k/files/k_file.h"
#include "u/base/u_log.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace {

bool isBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (!K_file::isCsvSpace(c)) return false;
  return true;
}

// Quotes are always resolved in these lines. Text between a closing quote
// and the next separator is dropped, and so is text before an opening quote
// inside a field; *lostText tells whether any of it was more than white
// space. An unterminated quote runs to the end. Each field goes to emit as
// it is found, so a line of millions of fields is never held twice.
template <class Emit>
void scanQuoted(std::u16string_view line, char16_t separator, Emit&& emit, bool* lostText = nullptr) {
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
        emit(current);
        current.clear();
      } else {
        current.push_back(c);
      }
    } else if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
      current.push_back(u'"');
      ++i;
    } else if (c == u'"') {
      emit(current);
      current.clear();
      inside = false;
      size_t next = line.find(separator, i + 1);
      lost = lost || !isBlank(line.substr(i + 1, next == std::u16string_view::npos ? line.npos : next - i - 1));
      if (next == std::u16string_view::npos) {
        if (lostText) *lostText = lost;
        return;
      }
      i = next;  // the loop steps past the separator
    } else {
      current.push_back(c);
    }
  }
  emit(current);
  if (lostText) *lostText = lost;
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
  auto ignore = [](const std::u16string&) {};
  scanQuoted(line, chosen, ignore, &lostChosen);
  if (!lostChosen) return chosen;
  scanQuoted(line, other, ignore, &lostOther);
  return lostOther ? chosen : other;
}

char16_t separatorOf(std::u16string_view line, int kind) {
  auto hasTab = [line]() { return line.find(u'\t') != std::u16string_view::npos; };
  switch (kind) {
    case K_file::CsvSemicolon: return u';';
    case K_file::CsvTab: return u'\t';
    case K_file::CsvDetect: return hasTab() ? u'\t' : semicolonOrComma(line);
    case K_file::CsvTabOrComma: return hasTab() ? u'\t' : u',';
    default: return u',';
  }
}

// Tabs and line feeds go; spaces, tabs and line feeds at both ends too.
std::u16string cleaned(std::u16string_view field) {
  std::u16string out;
  out.reserve(field.size());
  for (char16_t c : field)
    if (c != u'\t' && c != u'\n') out.push_back(c);
  return std::u16string(K_file::trimmedOfCsvSpace(out));
}

// A field of a tab-separated line: as cleaned gives it, but a view into the
// line when there is nothing inside to take out. A line cut at line feeds
// holds none, and its fields need no look for one.
std::u16string_view cleanedTabField(std::u16string_view field, bool lineFeeds, std::u16string* scratch) {
  if (lineFeeds && field.find(u'\n') != std::u16string_view::npos) {
    *scratch = cleaned(field);
    return *scratch;
  }
  return K_file::trimmedOfCsvSpace(field);
}

// The inside of "...": a quote is kept and swallows the unit after it, so a
// doubled quote reads as one.
std::u16string unquoted(std::u16string_view field) {
  std::u16string out;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    out.push_back(field[i]);
    if (field[i] == u'"') ++i;
  }
  return out;
}

// Each field of the line to emit (as a view that lasts for the call), in
// order, cut at the separator separatorOf chose.
template <class Emit>
void splitLine(std::u16string_view line, char16_t separator, bool stripQuotes, bool lineFeeds, Emit&& emit) {
  if (separator != u'\t') {
    scanQuoted(line, separator, [&emit](const std::u16string& f) { emit(cleaned(f)); });
    return;
  }
  std::u16string scratch;
  for (size_t start = 0;;) {
    size_t tab = line.find(u'\t', start);
    std::u16string_view field = cleanedTabField(
        line.substr(start, tab == std::u16string_view::npos ? line.npos : tab - start), lineFeeds, &scratch);
    if (stripQuotes && field.size() >= 2 && field.front() == u'"' && field.back() == u'"') {
      scratch = unquoted(field);
      field = scratch;
    }
    emit(field);
    if (tab == std::u16string_view::npos) return;
    start = tab + 1;
  }
}

size_t fieldCount(std::u16string_view line, char16_t separator) {
  if (separator == u'\t') return size_t(std::count(line.begin(), line.end(), u'\t')) + 1;
  size_t n = 0;
  scanQuoted(line, separator, [&n](const std::u16string&) { ++n; });
  return n;
}

// The reference a holder keeps, handed to the caller.
U_array* handedOver(const U_val& holder) {
  U_array* array = holder.getArrayZ();
  array->retain();
  return array;
}

// The blank cells of one read: they all share one empty text, so that a
// line of millions of separators costs a value slot per cell rather than a
// text each. A fresh text is started long before its count could overflow.
class BlankCells {
 public:
  U_val next() {
    if (++handedOut_ > kMostShared) {
      blank_ = U_val(false, U_array::newEmptyString());
      handedOut_ = 1;
    }
    return blank_;
  }

 private:
  static constexpr uint32_t kMostShared = uint32_t(1) << 30;
  U_val blank_{false, U_array::newEmptyString()};
  uint32_t handedOut_ = 0;
};

// A row of the line's fields, its slots taken at once for all of them, each
// field the value cellOf makes of it (lineFeeds: the line was not cut at
// them). Should the budget stop it, the holder drops what was made.
template <class CellOf>
U_array* newRow(std::u16string_view line, int kind, bool stripQuotes, bool lineFeeds, CellOf&& cellOf) {
  const char16_t separator = separatorOf(line, kind);
  U_val row(false, U_array::newValuesWithRoom(uint32_t(fieldCount(line, separator))));
  U_array* cells = row.getArrayZ();
  splitLine(line, separator, stripQuotes, lineFeeds,
            [cells, &cellOf](std::u16string_view f) { cells->push(cellOf(f)); });
  return handedOver(row);
}

// The cells of newCsvFromText: a text each, the blank ones sharing one.
struct OwnedCells {
  BlankCells blanks;
  U_val operator()(std::u16string_view f) {
    return f.empty() ? blanks.next() : U_val(false, U_array::newStringFromWcsN(f.data(), uint32_t(f.size())));
  }
  U_val blank() { return blanks.next(); }
};

// The cells of K_file::CsvViews: each field's units copied into the
// storage, ended by a 0, and the cell a borrowed text of them. The storage
// is sized by the caller to hold every field of the text and never moves; a
// field that found no room would get a text of its own.
struct BorrowedCells {
  char16_t* next;
  char16_t* end;
  U_val operator()(std::u16string_view f) {
    if (f.empty()) return blank();
    if (size_t(end - next) < f.size() + 1)
      return U_val(false, U_array::newStringFromWcsN(f.data(), uint32_t(f.size())));
    char16_t* at = next;
    std::copy(f.begin(), f.end(), at);
    at[f.size()] = 0;
    next += f.size() + 1;
    return U_val(static_cast<const char16_t*>(at));
  }
  static U_val blank() { return U_val(u""); }
};

// The lines of a text one after another, without a list of them all.
class Lines {
 public:
  explicit Lines(const char16_t* text) : all_(text ? std::u16string_view(text) : std::u16string_view()) {}
  // The next line; false after the last.
  bool next(std::u16string_view* line) {
    if (done_) return false;
    size_t lf = all_.find(u'\n', start_);
    if (lf == std::u16string_view::npos) {
      *line = all_.substr(start_);
      done_ = true;
    } else {
      *line = all_.substr(start_, lf - start_);
      start_ = lf + 1;
    }
    return true;
  }
  // True when the line just answered is the last and empty.
  bool atEmptyEnd(std::u16string_view line) const { return done_ && line.empty(); }

 private:
  std::u16string_view all_;
  size_t start_ = 0;
  bool done_ = false;
};

}  // namespace

const char16_t* K_file::fieldText(const U_val& value) {
  if (value.isWcs()) return value.u_.wcs ? value.u_.wcs : u"";
  if (value.isArray() && value.getArrayZ()->isString()) return value.getArrayZ()->stringBuffer();
  return nullptr;
}

const char16_t* K_file::fieldTextAt(const U_array* row, uint32_t index) {
  if (const char16_t* wcs = row->rawWcsAtIndexZ(index)) return wcs;
  if (U_array* text = row->arrayAtIndexZ(index)) return text->isString() ? text->stringBuffer() : nullptr;
  return fieldText(row->valAtIndex(index));
}

U_array* K_file::newSplitCsvFields(const char16_t* line, int delimiterKind, bool stripQuotes) {
  U_readBudgetScope budget;
  try {
    OwnedCells cells;
    return newRow(line ? std::u16string_view(line) : std::u16string_view(), delimiterKind, stripQuotes, true, cells);
  } catch (const U_readBudgetExceeded&) {
    return nullptr;
  }
}

namespace {

// The rows of a text cut at line feeds, every row padded to the widest with
// cells' blank, each field the value cells makes of it.
template <class Cells>
U_array* newRowsOfText(const char16_t* text, int delimiterKind, bool stripQuotes, Cells& cells) {
  U_val csv(false, new U_array());
  U_array* rows = csv.getArrayZ();
  size_t width = 0;
  Lines lines(text);
  std::u16string_view line;
  for (size_t i = 0; lines.next(&line); ++i) {
    if (lines.atEmptyEnd(line)) break;
    if (i > 0 && i % 1000 == 0) U_LOG(u"newCsvFromText(): row ~p", static_cast<int>(i));
    U_array* row = newRow(line, delimiterKind, stripQuotes, false, cells);
    rows->push(U_val(false, row));
    width = std::max<size_t>(width, row->length());
  }
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* row = rows->valAtIndex(r).getArrayZ();
    if (row->physicalLength() < width) row->reserve(uint32_t(width));
    while (row->length() < width) row->push(cells.blank());
  }
  return handedOver(csv);
}

}  // namespace

U_array* K_file::newCsvFromText(const char16_t* text, int delimiterKind, bool stripQuotes) {
  U_readBudgetScope budget;
  try {
    // The cells are counted against the budget as they are made.
    OwnedCells cells;
    return newRowsOfText(text, delimiterKind, stripQuotes, cells);
  } catch (const U_readBudgetExceeded&) {
    return nullptr;
  }
}

K_file::CsvViews::CsvViews(const char16_t* text, int delimiterKind, bool stripQuotes) {
  // Every field's units and its ending 0 fit in the text's units plus one
  // unit per separator or line feed, and one more for the last field.
  std::u16string_view all = text ? std::u16string_view(text) : std::u16string_view();
  size_t room = all.size() + 2;
  for (char16_t c : all) room += c == u'\t' || c == u'\n' || c == u',' || c == u';';
  U_readBudgetScope budget;
  try {
    units_ = std::make_unique<char16_t[]>(room);
    BorrowedCells cells{units_.get(), units_.get() + room};
    rows_ = U_val(false, newRowsOfText(text, delimiterKind, stripQuotes, cells));
  } catch (const U_readBudgetExceeded&) {
    rows_ = U_val();
    units_.reset();
  }
}

K_file::CsvViews::~CsvViews() {
  // Rows still held elsewhere take their own copies of the texts before the
  // units they point into go.
  U_array* rows = rows_.getArrayZ();
  if (!rows) return;
  if (rows->refCount() > 1) {
    ownCsvTexts(rows);
    return;
  }
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    if (row && row->refCount() > 1) {
      U_val one = U_val::newArray({U_val(row)});
      ownCsvTexts(one.getArrayZ());
    }
  }
}

bool K_file::countMultiFieldLines(const char16_t* text, int delimiterKind) {
  size_t lines = 0, multi = 0, trailingEmpty = 0;
  Lines all(text);
  std::u16string_view line;
  while (all.next(&line)) {
    ++lines;
    trailingEmpty = line.empty() ? trailingEmpty + 1 : 0;
    if (fieldCount(line, separatorOf(line, delimiterKind)) > 1) ++multi;
  }
  lines -= trailingEmpty;
  if (lines < 2) return false;
  return multi * 2 >= lines;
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
