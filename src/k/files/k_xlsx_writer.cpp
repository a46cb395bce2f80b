// Writing a table as an XLSX workbook through libxlsxwriter: one worksheet,
// the text cells of the rows (or the numbers they read as), optional
// background colours per cell. The library writes the whole file when the
// workbook closes, so it writes under the temporary name and the result
// takes the target's name only when every step worked: a failed export
// never costs the previous file.
#include <xlsxwriter.h>

#include <map>
#include <string>

#include "k/files/k_xlsx_writer.h"

#include "k/files/k_safe_save.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

class MyWorkbook {
 public:
  explicit MyWorkbook(const std::string& path) : workbook_(workbook_new(path.c_str())) {}
  MyWorkbook(const MyWorkbook&) = delete;
  MyWorkbook& operator=(const MyWorkbook&) = delete;
  // A workbook that was never closed is dropped without writing.
  ~MyWorkbook() {
    if (workbook_) lxw_workbook_free(workbook_);
  }

  bool ok() const { return workbook_ && worksheet_; }
  int addWorksheet() {
    if (workbook_) worksheet_ = workbook_add_worksheet(workbook_, nullptr);
    return ok() ? Ok : 1;
  }
  // The format of a background colour, made once per colour; null on failure.
  lxw_format* backgroundFormat(int colour) {
    auto it = formats_.find(colour);
    if (it != formats_.end()) return it->second;
    lxw_format* format = workbook_add_format(workbook_);
    if (!format) return nullptr;
    format_set_bg_color(format, lxw_color_t(colour) & 0xFFFFFF);
    return formats_[colour] = format;
  }
  // The format of a number format text over an optional colour, made once
  // per pair; null for neither.
  lxw_format* numberFormat(const std::string& shown, int colour, bool coloured) {
    if (shown.empty() && !coloured) return nullptr;
    const std::string key = shown + (coloured ? "#" + std::to_string(colour) : std::string());
    auto it = numberFormats_.find(key);
    if (it != numberFormats_.end()) return it->second;
    lxw_format* format = workbook_add_format(workbook_);
    if (!format) return nullptr;
    if (!shown.empty()) format_set_num_format(format, shown.c_str());
    if (coloured) format_set_bg_color(format, lxw_color_t(colour) & 0xFFFFFF);
    return numberFormats_[key] = format;
  }
  int writeNumber(uint32_t row, uint32_t column, double value, lxw_format* format) {
    if (row >= LXW_ROW_MAX || column >= LXW_COL_MAX) return 1;
    return worksheet_write_number(worksheet_, row, lxw_col_t(column), value, format) == LXW_NO_ERROR ? Ok : 1;
  }
  int writeText(uint32_t row, uint32_t column, const char16_t* text, lxw_format* format) {
    if (row >= LXW_ROW_MAX || column >= LXW_COL_MAX) return 1;
    std::string utf8 = U_string::toUtf8String(text);
    return worksheet_write_string(worksheet_, row, lxw_col_t(column), utf8.c_str(), format) == LXW_NO_ERROR ? Ok : 1;
  }
  // Writes the file; the library frees the workbook either way.
  int close() {
    lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    if (error != LXW_NO_ERROR) U_LOG(u"writeXlsxFile: ~p", U_val::newTextFromUtf8(lxw_strerror(error)));
    return error == LXW_NO_ERROR ? Ok : 1;
  }

 private:
  lxw_workbook* workbook_;
  lxw_worksheet* worksheet_ = nullptr;
  std::map<int, lxw_format*> formats_;
  std::map<std::string, lxw_format*> numberFormats_;
};

bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->kind() == U_array::KindText); }

// The colour a cell's map asks for; false when none.
bool cellColour(const U_val& formats, uint32_t row, uint32_t column, int* colour) {
  U_val cell = U_val::access(U_val(), formats, int(row), int(column));
  return cell.isMap() && U_val::access(U_val(), cell, S::backgroundColor.get()).intPermissive(colour) == Ok;
}

// The format a cell asks for: a colour when its map carries backgroundColor.
int cellFormat(MyWorkbook* book, const U_val& formats, uint32_t row, uint32_t column, lxw_format** out) {
  *out = nullptr;
  int colour = 0;
  if (!cellColour(formats, row, column, &colour)) return Ok;
  *out = book->backgroundFormat(colour);
  return *out ? Ok : 1;
}

// A cell written as the number its text reads as; false when it reads as
// none (or a format cannot be made: it is then written as text).
bool writtenAsNumber(MyWorkbook* book, const U_val& formats, uint32_t row, uint32_t column, const char16_t* text,
                     int* status) {
  double value = 0;
  std::string shown;
  if (!K_xlsx::readCellNumber(text, &value, &shown)) return false;
  int colour = 0;
  const bool coloured = cellColour(formats, row, column, &colour);
  lxw_format* format = book->numberFormat(shown, colour, coloured);
  if (!format && (coloured || !shown.empty())) return false;
  *status = book->writeNumber(row, column, value, format);
  return true;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Digits from *at; their count.
size_t readDigits(const std::u16string& text, size_t* at, double* value) {
  const size_t from = *at;
  while (*at < text.size() && isDigit(text[*at])) *value = *value * 10 + (text[(*at)++] - u'0');
  return *at - from;
}

// The fraction after a '.' at *at, when there is one with digits; its digit
// count, 0 when none.
size_t readFraction(const std::u16string& text, size_t* at, double* value) {
  if (*at + 1 >= text.size() || text[*at] != u'.' || !isDigit(text[*at + 1])) return 0;
  ++*at;
  double scale = 1;
  const size_t from = *at;
  while (*at < text.size() && isDigit(text[*at])) {
    scale /= 10;
    *value += (text[(*at)++] - u'0') * scale;
  }
  return *at - from;
}

std::string decimalFormat(size_t decimals) { return decimals ? "0." + std::string(decimals, '0') : "0"; }

// [-][h:]mm:ss[.fff] as seconds.
bool readTimeText(const std::u16string& text, double* seconds, std::string* shown) {
  size_t at = text.size() > 0 && text[0] == u'-' ? 1 : 0;
  const bool negative = at == 1;
  double parts[3] = {0, 0, 0};
  size_t count = 0;
  for (;;) {
    double part = 0;
    const size_t digits = readDigits(text, &at, &part);
    if (digits == 0 || digits > 3 || count == 3) return false;
    if (count > 0 && digits != 2) return false;
    parts[count++] = part;
    if (at < text.size() && text[at] == u':') {
      ++at;
      continue;
    }
    break;
  }
  if (count < 2) return false;
  double fraction = 0;
  const size_t decimals = readFraction(text, &at, &fraction);
  if (at != text.size() || parts[count - 1] >= 60 || (count == 3 && parts[1] >= 60)) return false;
  double total = count == 3 ? parts[0] * 3600 + parts[1] * 60 + parts[2] : parts[0] * 60 + parts[1];
  total += fraction;
  *seconds = negative ? -total : total;
  *shown = decimalFormat(decimals);
  return true;
}

int writeRows(MyWorkbook* book, U_array* rows, const U_val& formats, bool textsAsNumbers) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val row = rows->elementAsValue(i);
    if (!row.isArray() || row.getArrayZ()->kind() == U_array::KindText) continue;
    U_array* cells = row.getArrayZ();
    for (uint32_t j = 0; j < cells->length(); ++j) {
      U_val cell = cells->elementAsValue(j);
      if (!isText(cell)) continue;
      int status = Ok;
      if (textsAsNumbers && i > 0 && writtenAsNumber(book, formats, i, j, cell.getWcsPermissive(), &status)) {
        if (status != Ok) return 1;
        continue;
      }
      lxw_format* format = nullptr;
      if (cellFormat(book, formats, i, j, &format) != Ok) return 1;
      if (book->writeText(i, j, cell.getWcsPermissive(), format) != Ok) return 1;
    }
  }
  return Ok;
}

}  // namespace

bool K_xlsx::readCellNumber(const std::u16string& text, double* value, std::string* numberFormat) {
  if (text.empty() || text.size() > 40) return false;
  if (text.find(u':') != std::u16string::npos) return readTimeText(text, value, numberFormat);
  size_t at = text[0] == u'-' ? 1 : 0;
  const size_t start = at;
  double number = 0;
  const size_t digits = readDigits(text, &at, &number);
  if (digits == 0 || digits > 15) return false;
  const size_t decimals = readFraction(text, &at, &number);
  // "007" names something; "0.5" and "0" count.
  if (digits > 1 && text[start] == u'0' && decimals == 0) return false;
  // A short unit of letters, a quote mark (inches, feet) or a percent sign,
  // shown as a literal after the number.
  std::string unit;
  for (size_t i = at; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && c != u'"' && c != u'\'' && c != u'%') return false;
    unit += '\\';
    unit += char(c);
  }
  if (text.size() - at > 3) return false;
  *value = start == 1 ? -number : number;
  *numberFormat = unit.empty() && decimals == 0 ? std::string() : decimalFormat(decimals) + unit;
  return true;
}

int K_xlsx::writeXlsxFile(K_platformApi* platform, const char16_t* path, U_array* rows, U_map* options,
                          bool textsAsNumbers) {
  if (!path || !path[0]) return 1;
  std::string target = K_safeSave::systemPathname(platform, path);
  std::string temporary = K_safeSave::temporaryPathname(platform, path);
  if (K_safeSave::prepareTemporary(temporary, target) != Ok) return 1;
  U_val formats;
  if (options) formats = U_val::access(U_val(), U_val(options), S::cellFormatArray.get());
  int status = 1;
  {
    MyWorkbook book(temporary);
    if (book.addWorksheet() == Ok && writeRows(&book, rows, formats, textsAsNumbers) == Ok) status = book.close();
  }
  if (status == Ok) status = K_safeSave::syncFile(temporary);
  if (status == Ok) status = K_safeSave::commit(temporary, target);
  if (status != Ok) Os::removeFile(temporary);
  return status;
}
