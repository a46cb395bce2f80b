// The connection string and the handles of one ODBC connection.
#include "bridge/u_procbridge_odbc.h"

#include <vector>

#include "bridge/u_procbridge_args.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

// Characters that would end or open a connection-string value, and the
// controls, which no file name of ours holds.
bool breaksConnectionString(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u';' || c == u'{' || c == u'}';
}

// Only A to Z change, whatever the locale, which is enough for the extensions compared below.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The extension after the name's last '.', in lower case ("" when none).
std::u16string extensionOf(const std::u16string& path) {
  size_t slash = path.rfind(u'/');
  size_t dot = path.rfind(u'.');
  // A dot before the last slash belongs to a folder: "/data.v2/plant" has no extension, while
  // "/data.v2/plant.MDB" gives ".mdb".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return std::u16string();
  std::u16string extension = path.substr(dot);
  for (char16_t& c : extension) c = lowerAscii(c);
  return extension;
}

int refuse(const char16_t* operation, const char16_t* why) {
  U_LOG(u"~p() ~p", U_val(operation), U_val(why));
  return 1;
}

}  // namespace

// The path goes into the string unquoted, so its characters are checked before anything is built.
// Each refusal logs its reason and returns 1; *out is written only at the end, after all checks
// have passed.
int U_procbridge::connectionStringFor(const char16_t* operation, const std::u16string& databasePath,
                                      std::u16string* out) {
  for (char16_t c : databasePath)
    if (breaksConnectionString(c))
      return refuse(operation, u"database path holds ';', '{', '}' or a control character");
  std::string utf8;
  if (!utf8Path(databasePath, &utf8)) return refuse(operation, u"database path is not valid text");
  std::u16string extension = extensionOf(databasePath);
  std::u16string connection;
  if (extension == u".mdb" || extension == u".accdb") {
    connection = U_string::fromUtf8String(CORVEL_ODBC_MDB_DRIVER);
    connection = u"DRIVER=" + connection + u";DBQ=" + databasePath;
  } else if (extension == u".sqlite") {
    connection = U_string::fromUtf8String(CORVEL_ODBC_SQLITE_DRIVER);
    connection = u"DRIVER=" + connection + u";Database=" + databasePath;
  } else {
    return refuse(operation, u"database path does not end in .mdb, .accdb or .sqlite");
  }
  // The limit covers the whole string, driver name and keywords included, not just the path.
  if (connection.size() > kMaxConnectionChars)
    return refuse(operation, u"database path is too long for the connection string");
  // SQLite by default creates a missing database when it opens one, so existence is checked here,
  // with the UTF-8 form the file system takes.
  Os::FileInfo info;
  if (Os::stat(utf8, &info) != 0 || !info.isRegular)
    return refuse(operation, u"database path does not name an existing file");
  *out = std::move(connection);
  return 0;
}

// Handles go in the reverse order of open(): ODBC wants the statement gone before its connection,
// and the connection closed before its handle is freed. Each test stands alone because open() can
// stop after any step.
U_procbridge::U_odbcConnection::~U_odbcConnection() {
  if (statement_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement_);
  if (connected_) SQLDisconnect(connection_);
  if (connection_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  if (environment_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void U_procbridge::U_odbcConnection::progress(int step) const { U_LOG(u"~p() ~p", U_val(operation_), U_val(step)); }

// A failed step just returns 1 and leaves what was made so far to the destructor. The last
// progress number in the log tells how far it got: ending at 3 means the driver refused the
// connection.
int U_procbridge::U_odbcConnection::open(const std::u16string& connectionString) {
  progress(1);
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
    // The handle is set back to null after a failed allocation so that the destructor does not
    // free it.
    environment_ = SQL_NULL_HENV;
    return 1;
  }
  // ODBC requires the version to be set before a connection handle is allocated from the
  // environment.
  if (!succeeded(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
    return 1;
  progress(2);
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    connection_ = SQL_NULL_HDBC;
    return 1;
  }
  progress(3);
  std::u16string in = connectionString;
  // The driver writes its completed connection string here, and nothing reads it.
  // SQL_DRIVER_NOPROMPT makes missing details an error instead of a dialog.
  std::vector<char16_t> unused(256);
  SQLSMALLINT unusedLength = 0;
  if (!succeeded(SQLDriverConnectW(connection_, nullptr, sqlText(in.data()), SQL_NTS, sqlText(unused.data()),
                                   SQLSMALLINT(unused.size()), &unusedLength, SQL_DRIVER_NOPROMPT))) {
    logDiagnostics(SQL_HANDLE_DBC, connection_);
    return 1;
  }
  connected_ = true;
  progress(4);
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_))) {
    statement_ = SQL_NULL_HSTMT;
    return 1;
  }
  progress(5);
  return 0;
}

void U_procbridge::U_odbcConnection::logStatementDiagnostics() const { logDiagnostics(SQL_HANDLE_STMT, statement_); }

void U_procbridge::U_odbcConnection::logDiagnostics(SQLSMALLINT type, SQLHANDLE handle) const {
  // The message buffer's length goes to the call in characters.
  std::vector<char16_t> message(1024);
  // An SQLSTATE is five characters and a terminating 0.
  char16_t state[6] = {};
  // Diagnostic records count from 1. The loop ends at the first call that does not succeed,
  // normally when no record is left, and after 99 at the latest.
  for (SQLSMALLINT record = 1; record < 100; ++record) {
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    message[0] = 0;
    SQLRETURN r = SQLGetDiagRecW(type, handle, record, sqlText(state), &nativeError, sqlText(message.data()),
                                 SQLSMALLINT(message.size()), &length);
    if (!succeeded(r)) break;
    // The last unit is forced to 0 so that logging stops inside the buffer.
    message.back() = 0;
    U_LOG(u"~p() driver says ~p ~p", U_val(operation_), U_val(state), U_val(message.data()));
  }
}
