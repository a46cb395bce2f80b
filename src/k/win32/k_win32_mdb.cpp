// The Access calls through the bridge program.
#include "k/win32/k_win32_mdb.h"

#include "k/platform/desktop/k_access_databases.h"
#include "k/win32/k_win32_platform.h"
#include "u/script/u_procbridge.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// The tables the supported firing systems' Access files may hold, in the
// order the reader tries them.
constexpr const char16_t* kMdbTableList =
    u"[{[name \"tb_Layout\"]}{[name \"FireData\"]}{[name \"ScriptData\"]}{[name \"Shells\"]}{[name \"Effects\"]}"
    u"{[name \"Events\"]}]";

U_val text(const char16_t* s) { return U_val::newText(s ? s : u""); }

}  // namespace

int K_win32Platform::mdbInsertRows(const char16_t* databasePathname, const char16_t* sqlInsertFormat,
                                   const char16_t* rowsText) {
  U_val argument = U_val::newArray({text(databasePathname), text(sqlInsertFormat), text(rowsText)});
  U_val answer = U::runProcbridge(S::mdbInsertRows.get(), argument);
  return answer.isSymbol() && answer.toSymbol() == S::ok.get() ? 0 : 1;
}

int newMdbTableList(const char16_t*, void*, U_array** out) {
  U_val list = U::read(kMdbTableList);
  U_array* array = list.getArrayZ();
  array->retain();
  *out = array;
  return 0;
}

int readMdbTable(K_platformApi*, const char16_t* databasePath, const char16_t* tableName, const char16_t* nullText,
                 int32_t bufferLength, U_array** out) {
  U_val argument =
      U_val::newArray({text(databasePath), text(tableName), text(nullText), U_val(static_cast<int>(bufferLength))});
  U_val answer = U::runProcbridge(S::newMdbTableCsv.get(), argument);
  if (!answer.isArray()) return 1;
  U_array* table = answer.getArrayZ();
  table->retain();
  *out = table;
  return 0;
}

namespace {

// Filled before main, so that the show-file readers of every program linking
// the desktop platform find them.
const bool kReadersInstalled = [] {
  K_accessDatabases& databases = K_accessDatabases::installed();
  databases.newTableList = newMdbTableList;
  databases.readTable = readMdbTable;
  return true;
}();

}  // namespace
