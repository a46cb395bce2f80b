// One ODBC connection for one operation: environment, connection and
// statement handles (ODBC 3), opened in order with the operation's progress
// lines 1 to 5 and always released in reverse order. SQLWCHAR is 16 bits
// here, so the system's char16_t texts go to the wide calls as they are.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls take UTF-16 units");

namespace U_procbridge {

// The longest connection string, its terminator not counted.
constexpr size_t kMaxConnectionChars = 511;

inline bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }
inline SQLWCHAR* sqlText(char16_t* units) { return reinterpret_cast<SQLWCHAR*>(units); }

// 0 and the connection string for the database file, or 1 after logging
// why (prefixed by the operation's name): the path must hold no ';', '{',
// '}' or control character (it would change what the string says), must
// end in .mdb or .accdb (any case; the mdbtools driver) or .sqlite (the
// SQLite driver), must name an existing regular file (so that no driver
// creates a database), and the string must fit kMaxConnectionChars.
int connectionStringFor(const char16_t* operation, const std::u16string& databasePath, std::u16string* out);

class U_odbcConnection {
 public:
  explicit U_odbcConnection(const char16_t* operation) : operation_(operation) {}
  ~U_odbcConnection();
  U_odbcConnection(const U_odbcConnection&) = delete;
  U_odbcConnection& operator=(const U_odbcConnection&) = delete;

  // 0 with a statement handle ready, or 1; the last progress line logged
  // names the step that failed.
  int open(const std::u16string& connectionString);
  SQLHSTMT statement() const { return statement_; }
  // The driver's diagnostic records of the statement, one log line each.
  void logStatementDiagnostics() const;

 private:
  void progress(int step) const;
  void logDiagnostics(SQLSMALLINT type, SQLHANDLE handle) const;

  const char16_t* operation_;
  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  bool connected_ = false;
};

}  // namespace U_procbridge
