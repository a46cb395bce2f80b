// Parts files imported without a job: file kinds by extension, a CSV file
// read, prepared and completed, and the files refused with their messages.
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_parts_import_file.h"
#include "import_table_support.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
#include "vdl/vdl_builder.h"

using namespace Vey_partsImport;
using import_test::cellsOf;
using import_test::columnCells;

namespace {

// The environment variable must be set: the REQUIRE ends the test before a null pointer could
// reach the std::string constructor, which does not accept one.
std::string userFile(const char* name) {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  REQUIRE(base);
  return std::string(base) + "/" + name;
}

// Each byte becomes one UTF-16 unit, which gives the right text for ASCII paths only.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

TEST_CASE("Import file kinds come from the extension", "[parts_import_file]") {
  struct Case {
    const char16_t* path;
    int32_t kind;
  };
  // Case does not matter (b.CSV is 1, j.Sem is 9). Only the last path component counts, so
  // dir.csv/file has no extension and gives 0, the answer for unknown kinds too.
  const Case cases[] = {
      {u"a.txt", 1},  {u"b.CSV", 1},       {u"c.gs2", 2},        {u"d.hbs", 3}, {u"e.fdb", 4},
      {u"f.efx", 5},  {u"g.mdb", 6},       {u"h.scx", 7},        {u"i.fir", 8}, {u"j.Sem", 9},
      {u"x.xlsx", 0}, {u"noextension", 0}, {u"dir.csv/file", 0}, {u"", 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.path));
    CHECK(importFileKind(c.path) == c.kind);
  }
  CHECK(importFileKind(nullptr) == 0);
}

TEST_CASE("A parts file is read, prepared and completed, or refused with a message", "[parts_import_file]") {
  K_platformApi* platform = newWin32Platform();
  REQUIRE(platform);
  {
    Vdl_builder builder;
    REQUIRE(builder.init(platform) == 0);
    const std::string parts = userFile("parts.csv");
    // The durations read as two digits of seconds and two of thirtieths: 0105 is 1 + 5/30, cut to
    // 1.166, and 1015 is 10 + 15/30, or 10.5. The file has no type column, so the part types
    // checked below come from the import itself.
    writeText(parts, "Item code,DUR,Effect Name\nA1,0105,red peony\nA1,1015,blue peony\n");
    std::u16string error;
    U_val table = importPartsFileNow(nullptr, builder, platform, wide(parts).c_str(), 0, PartsImportOptions(), &error);
    REQUIRE(table.isArray());
    CHECK(error.empty());
    CHECK(columnCells(table, importColumnOfKey(table.getArrayZ(), u"duration")) == cellsOf({"1.166", "10.5"}));
    // Every row is completed, the repeated part number too.
    CHECK(columnCells(table, importColumnOfKey(table.getArrayZ(), u"partType")) == cellsOf({"shell", "shell"}));

    const std::string empty = userFile("empty.csv");
    writeText(empty, "");
    // Past the limit (a sparse file: nothing is written or read).
    const std::string large = userFile("large.csv");
    writeText(large, "Part Number\n");
    // The file must already exist, as resize_file throws otherwise. One byte over the limit is
    // enough to be refused.
    std::filesystem::resize_file(large, std::uintmax_t(kImportFileSizeLimit) + 1);
    struct Refused {
      std::string path;
      const char* message;
    };
    const Refused refused[] = {
        {userFile("missing.csv"), "||File not found."},
        {empty, "||Unable to read file.  Is it open in another application?"},
        {large, "||File is too large to import."},
    };
    for (const Refused& r : refused) {
      INFO(r.path);
      // Emptied so that a message left by the previous file cannot pass for this one's.
      error.clear();
      CHECK(importPartsFileNow(nullptr, builder, platform, wide(r.path).c_str(), 0, PartsImportOptions(), &error)
                .isUndefined());
      CHECK(u8(error) == r.message);
    }
  }
  // Done after the loop, since the last refusal needs the file in place.
  std::filesystem::remove(userFile("large.csv"));
  K_platformApi::releasePlatform(&platform);
}
