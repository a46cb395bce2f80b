// The bridge's two operations. Each takes the request's argument array,
// logs its arguments and its progress, and returns 0 on success or 1.
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace U_procbridge {

// The longest table name read.
constexpr size_t kMaxTableNameChars = 256;

// [database path, table name, null text, field width] -> the table's rows
// of texts in *out, the column labels first. A NULL field and the fields of
// a record after one that cannot be read give the null text; a field longer
// than the width (at least 512, at most kMaxFieldWidth characters) is cut to
// the width less one.
int newMdbTableCsv_impl(const U_val& args, U_val* out);
// [database path, statement with one "%ls", rows] where rows are arrays of
// texts, numbers and undefined, or a rows text with one parenthesised tuple
// a line. Writing Access databases is not possible here: a well-formed
// argument fails with its own log line, and no file is opened.
int mdbInsertRows_impl(const U_val& args);

// The select statement for every column and record of the table, the name
// written as a quoted identifier ("" for a " inside); 1 for a name longer
// than kMaxTableNameChars.
int selectStatementFor(const std::u16string& table, std::u16string* out);

}  // namespace U_procbridge
