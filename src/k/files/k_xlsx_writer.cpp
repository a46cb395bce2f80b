// Writing a table as an XLSX workbook through libxlsxwriter: one worksheet,
// the text cells of the rows, optional background colours per cell. The
// library writes the whole file when the workbook closes, so it writes under
// the temporary name and the result takes the target's name only when every
// step worked: a failed export never costs the previous file.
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
};

bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->kind() == U_array::KindText); }

// The format a cell asks for: a colour when its map carries backgroundColor.
int cellFormat(MyWorkbook* book, const U_val& formats, uint32_t row, uint32_t column, lxw_format** out) {
  *out = nullptr;
  int colour = 0;
  U_val cell = U_val::access(U_val(), formats, int(row), int(column));
  if (!cell.isMap()) return Ok;
  if (U_val::access(U_val(), cell, S::backgroundColor.get()).intPermissive(&colour) != Ok) return Ok;
  *out = book->backgroundFormat(colour);
  return *out ? Ok : 1;
}

int writeRows(MyWorkbook* book, U_array* rows, const U_val& formats) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val row = rows->elementAsValue(i);
    if (!row.isArray() || row.getArrayZ()->kind() == U_array::KindText) continue;
    U_array* cells = row.getArrayZ();
    for (uint32_t j = 0; j < cells->length(); ++j) {
      U_val cell = cells->elementAsValue(j);
      if (!isText(cell)) continue;
      lxw_format* format = nullptr;
      if (cellFormat(book, formats, i, j, &format) != Ok) return 1;
      if (book->writeText(i, j, cell.getWcsPermissive(), format) != Ok) return 1;
    }
  }
  return Ok;
}

}  // namespace

int K_xlsx::writeXlsxFile(K_platformApi* platform, const char16_t* path, U_array* rows, U_map* options) {
  if (!path || !path[0]) return 1;
  std::string target = K_safeSave::systemPathname(platform, path);
  std::string temporary = K_safeSave::temporaryPathname(platform, path);
  if (K_safeSave::prepareTemporary(temporary, target) != Ok) return 1;
  U_val formats;
  if (options) formats = U_val::access(U_val(), U_val(options), S::cellFormatArray.get());
  int status = 1;
  {
    MyWorkbook book(temporary);
    if (book.addWorksheet() == Ok && writeRows(&book, rows, formats) == Ok) status = book.close();
  }
  if (status == Ok) status = K_safeSave::syncFile(temporary);
  if (status == Ok) status = K_safeSave::commit(temporary, target);
  if (status != Ok) Os::removeFile(temporary);
  return status;
}
