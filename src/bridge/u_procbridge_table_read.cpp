// Reading one table through ODBC into rows of texts. The statement and every
// label and field go through one buffer of the field width (at least 512
// characters); the statement itself is built without a fixed size.
#include <vector>

#include "bridge/u_procbridge_args.h"
#include "bridge/u_procbridge_odbc.h"
#include "bridge/u_procbridge_operations.h"
#include "u/base/u_log.h"

namespace {

// Labels share the buffer with the fields, so a width of 0 or 80 still gets 512 characters of
// room.
constexpr int kMinBufferChars = 512;
// SQLColAttributeW takes its buffer's size in bytes as a 16-bit count.
constexpr size_t kMaxLabelBytes = 32766;

U_val textOfBuffer(const std::vector<char16_t>& buffer) {
  // Stops at the first NUL and never reads the last unit, so a buffer of 512 gives at most 511
  // characters even when it is full.
  size_t n = 0;
  while (n + 1 < buffer.size() && buffer[n]) ++n;
  return U_val::newText(buffer.data(), int(n));
}

struct ReadArguments {
  std::u16string databasePath;
  std::u16string table;
  std::u16string nullText;
  int width = 0;
};

// False when the arguments are no array or when one of the three texts does not read. The width is
// stored first and never makes the call fail: readRows raises a small one to the minimum.
bool readArguments(const U_val& args, ReadArguments* out) {
  if (!args.isArray()) return false;
  out->width = U_procbridge::fieldWidth(U_val::access(U_val(), args, 3));
  return U_procbridge::textArgument(U_val::access(U_val(), args, 0), &out->databasePath) &&
         U_procbridge::textArgument(U_val::access(U_val(), args, 1), &out->table) &&
         U_procbridge::textArgument(U_val::access(U_val(), args, 2), &out->nullText);
}

// Rows of texts from the executed statement.
int readRows(SQLHSTMT statement, const ReadArguments& args, U_val* table) {
  SQLSMALLINT columns = 0;
  if (!U_procbridge::succeeded(SQLNumResultCols(statement, &columns))) return 1;
  U_LOG(u"newMdbTableCsv_impl() 7");
  std::vector<char16_t> buffer(size_t(args.width > kMinBufferChars ? args.width : kMinBufferChars));
  size_t bufferBytes = buffer.size() * sizeof(char16_t);
  U_val labels = U_val::newArray();
  for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
    // Emptied before each call, so that a column whose label is not written gives an empty text
    // and not the label before it.
    buffer[0] = 0;
    SQLSMALLINT length = 0;
    // A buffer of 512 characters is 1024 bytes and passes whole; one of 20000 is 40000 bytes, more
    // than the 16-bit type holds, so only 32766 of them are offered.
    SQLSMALLINT labelBytes = SQLSMALLINT(bufferBytes < kMaxLabelBytes ? bufferBytes : kMaxLabelBytes);
    if (!U_procbridge::succeeded(
            SQLColAttributeW(statement, column, SQL_DESC_LABEL, buffer.data(), labelBytes, &length, nullptr)))
      return 1;
    labels.push(textOfBuffer(buffer));
  }
  // Pushed before the first fetch, so a table without records still gives its row of labels.
  table->push(labels);
  U_LOG(u"newMdbTableCsv_impl() 8");
  while (U_procbridge::succeeded(SQLFetch(statement))) {
    U_val row = U_val::newArray();
    SQLSMALLINT read = 0;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
      buffer[0] = 0;
      SQLLEN indicator = 0;
      // A field too long for the buffer comes back as success with info, which counts as success
      // here, so its cut text is kept. A real failure ends the record's reading at this column.
      if (!U_procbridge::succeeded(
              SQLGetData(statement, column, SQL_C_WCHAR, buffer.data(), SQLLEN(bufferBytes), &indicator)))
        break;
      // Each field a text of its own: a shared one would print as a reference.
      row.push(indicator == SQL_NULL_DATA ? U_val::newText(args.nullText.c_str()) : textOfBuffer(buffer));
      ++read;
    }
    // A record whose first field cannot be read adds no row at all.
    if (read == 0) continue;
    // Keeps each row as long as the labels: with five columns and a failure at the third, read is
    // 2 and columns three to five get the null text.
    for (SQLSMALLINT column = read; column < columns; ++column) row.push(U_val::newText(args.nullText.c_str()));
    table->push(row);
  }
  return 0;
}

}  // namespace

// A name a"b becomes SELECT * FROM "a""b", so a quote inside the name cannot end the identifier. A
// name of 256 characters passes; at 257 the result is 1 and *out stays as it was.
int U_procbridge::selectStatementFor(const std::u16string& table, std::u16string* out) {
  if (table.size() > kMaxTableNameChars) return 1;
  std::u16string statement = u"SELECT * FROM \"";
  for (char16_t c : table) {
    if (c == u'"') statement += u'"';
    statement += c;
  }
  *out = statement + u"\"";
  return 0;
}

int U_procbridge::newMdbTableCsv_impl(const U_val& args, U_val* out) {
  U_LOG(u"newMdbTableCsv_impl() args ~p", args);
  ReadArguments arguments;
  if (!readArguments(args, &arguments)) {
    U_LOG(u"newMdbTableCsv_impl() arguments are not [database path, table, null text, width]");
    return 1;
  }
  std::u16string statement;
  if (selectStatementFor(arguments.table, &statement) != 0) {
    U_LOG(u"newMdbTableCsv_impl() table name is longer than ~p characters", U_val(int(kMaxTableNameChars)));
    return 1;
  }
  std::u16string connectionString;
  if (connectionStringFor(u"newMdbTableCsv_impl", arguments.databasePath, &connectionString) != 0) return 1;

  // Made only after the arguments, name and path have passed. Its destructor releases the handles
  // on every return below, so the statement must not be used beyond this function.
  U_odbcConnection odbc(u"newMdbTableCsv_impl");
  if (odbc.open(connectionString) != 0) return 1;
  if (!succeeded(SQLExecDirectW(odbc.statement(), sqlText(statement.data()), SQL_NTS))) {
    odbc.logStatementDiagnostics();
    return 1;
  }
  U_LOG(u"newMdbTableCsv_impl() 6");
  // Filled apart from *out, which therefore changes only when the whole read succeeds.
  U_val table = U_val::newArray();
  if (readRows(odbc.statement(), arguments, &table) != 0) return 1;
  *out = table;
  return 0;
}
