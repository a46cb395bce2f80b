// Inserting rows into an Access file, which no library on this system can
// write. The argument is still checked, so that a caller's malformed request
// is told apart in the log from the missing writer; no file is opened, and
// no row text is ever made into SQL.
#include "bridge/u_procbridge_args.h"
#include "bridge/u_procbridge_operations.h"
#include "u/base/u_log.h"
#include "u/script/u_procbridge.h"

namespace {

bool isRowValue(const U_val& value) {
  std::u16string text;
  return value.isInt() || value.isDouble() || value.isUndefined() || U_procbridge::textArgument(value, &text);
}

bool isRows(const U_val& rows) {
  if (!rows.isArray() || rows.getArrayZ()->isString()) return false;
  for (uint32_t i = 0; i < rows.length(); ++i) {
    U_val row = rows[int(i)];
    if (!row.isArray() || row.getArrayZ()->isString() || row.length() == 0) return false;
    for (uint32_t j = 0; j < row.length(); ++j)
      if (!isRowValue(row[int(j)])) return false;
  }
  return true;
}

// Exactly one "%ls", where the row's values would go.
bool hasOneMarker(const std::u16string& statement) {
  size_t first = statement.find(u"%ls");
  return first != std::u16string::npos && statement.find(u"%ls", first + 1) == std::u16string::npos;
}

bool isInsertArgument(const U_val& args) {
  if (!args.isArray() || args.length() != 3) return false;
  std::u16string path, statement, rowsText;
  if (!U_procbridge::textArgument(args[0], &path) || !U_procbridge::textArgument(args[1], &statement) ||
      !hasOneMarker(statement))
    return false;
  U_val rows = args[2];
  // The rows as a text, one tuple a line, read by the launcher's own grammar.
  if (U_procbridge::textArgument(rows, &rowsText)) {
    U_val parsed = U::newMdbInsertRowsArgument(path.c_str(), statement.c_str(), rowsText.c_str());
    if (parsed.isUndefined()) return false;
    rows = parsed[2];
  }
  return isRows(rows);
}

}  // namespace

int U_procbridge::mdbInsertRows_impl(const U_val& args) {
  U_LOG(u"mdbInsertRows_impl() args ~p", args);
  if (!isInsertArgument(args)) {
    U_LOG(u"mdbInsertRows_impl() arguments are not [database path, statement with one %ls, rows]");
    return 1;
  }
  U_LOG(u"mdbInsertRows_impl() writing Access databases is not supported on this system");
  return 1;
}
