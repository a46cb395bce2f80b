// The platform's side of the Access calls: each runs one function of the
// bridge program (U::runProcbridge), which reads Access databases through
// ODBC and refuses inserts on Linux. K_win32Platform::mdbInsertRows, defined
// beside these, inserts rows for the script exporters; the show-file reader
// lists the tables a firing-system database may hold and reads each, through
// K_accessDatabases.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;

// Always Ok: *out becomes a new reference to the fixed list of table
// descriptions ({[name "tb_Layout"]}, then FireData, ScriptData, Shells,
// Effects, Events). The database is not opened: the caller tries each.
int newMdbTableList(const char16_t* databasePath, void* ignored, U_array** out);

// Ok with *out a new reference to the table as rows of texts, the row of
// column labels first; 1 with *out untouched when the bridge gives no table
// (none of that name, the bridge missing or failing). The null text stands
// for empty fields; bufferLength is the longest text read at once (the
// bridge uses at least 512). The platform is not needed on Linux: the bridge
// is started by the launcher.
int readMdbTable(K_platformApi* platform, const char16_t* databasePath, const char16_t* tableName,
                 const char16_t* nullText, int32_t bufferLength, U_array** out);
