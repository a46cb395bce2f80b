// Access databases as the show-file readers reach them: the tables a
// firing-system database may hold, and one table read as rows of texts. The
// desktop platform's calls through the bridge program fill the table when the
// program loads; without them no database can be read.
#pragma once

#include <cstdint>
#include <functional>

class K_platformApi;
class U_array;

struct K_accessDatabases {
  // Ok with *out a new reference to the list of table descriptions
  // ({[name "tb_Layout"]}, ...); the database is not opened.
  std::function<int(const char16_t* databasePath, void* ignored, U_array** out)> newTableList;
  // Ok with *out a new reference to the table as rows of texts, the row of
  // column labels first; 1 with *out untouched when there is no table.
  std::function<int(K_platformApi* platform, const char16_t* databasePath, const char16_t* tableName,
                    const char16_t* nullText, int32_t bufferLength, U_array** out)>
      readTable;

  static K_accessDatabases& installed();
};
