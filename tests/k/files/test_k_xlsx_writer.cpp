// XLSX export: the workbook is a zip the system's unzip lists, text cells keep
// non-Latin letters, and a failed export answers failure and keeps the
// previous file.
#include <catch.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "k/files/k_xlsx_writer.h"
#include "k/platform/k_platform_api.h"
#include "k_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

const char16_t kCyrillic[] = u"Latin \u0420\u0443\u0441\u0441\u043a\u0438\u0439 \u0442\u0435\u043a\u0441\u0442";

U_val rows() { return U::read(u"[[\"Name\" \"Cost\"] [\"Gas\" 100] [\"\" \"x\"]]"); }

}  // namespace

TEST_CASE("A workbook is written that unzip lists, with its texts intact", "[file][xlsx]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string path = dir + "/table.xlsx";
  U_val table = rows();
  table.getArrayZ()->elementAsValue(2).getArrayZ()->setWcsAtIndex(0, kCyrillic);
  U_val options = U::read(
      u"{[cellFormatArray [[{[backgroundColor 16711680]} {}] [3 {[backgroundColor 65280]}] [{} {[backgroundColor "
      u"255]}]]]}");
  REQUIRE(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), options.getMapZ()) == 0);

  std::string listing = run("unzip -l '" + path + "' 2>&1");
  INFO(listing);
  CHECK(listing.find("xl/workbook.xml") != std::string::npos);
  CHECK(listing.find("xl/worksheets/sheet1.xml") != std::string::npos);
  std::string strings = run("unzip -p '" + path + "' xl/sharedStrings.xml 2>&1");
  CHECK(strings.find(U_val(kCyrillic).toStdString()) != std::string::npos);
  CHECK(strings.find("Name") != std::string::npos);
  // The number 100 is not a text: it is left out.
  std::string sheet = run("unzip -p '" + path + "' xl/worksheets/sheet1.xml 2>&1");
  CHECK(sheet.find("B2") == std::string::npos);
  CHECK(sheet.find("A2") != std::string::npos);
  // The colours of written cells; a number cell is not written, nor its colour.
  std::string styles = run("unzip -p '" + path + "' xl/styles.xml 2>&1");
  CHECK(styles.find("FFFF0000") != std::string::npos);
  CHECK(styles.find("FF0000FF") != std::string::npos);
  CHECK(styles.find("FF00FF00") == std::string::npos);
  CHECK_FALSE(fileText(dir + "/table_tmp~.xlsx").size());
}

TEST_CASE("A failed export answers failure and keeps the previous file", "[file][xlsx]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string path = dir + "/table.xlsx";
  std::ofstream(path) << "previous";
  U_val table = rows();

  SECTION("a text too long for a cell") {
    std::u16string huge(40000, u'a');
    table.getArrayZ()->elementAsValue(1).getArrayZ()->setWcsAtIndex(0, huge.c_str());
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr) == 1);
  }
  SECTION("the temporary name is taken by a folder") {
    REQUIRE(mkdir((dir + "/table_tmp~.xlsx").c_str(), 0777) == 0);
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr) == 1);
  }
  SECTION("the folder does not exist") {
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(dir + "/missing/t.xlsx").c_str(), table.getArrayZ(), nullptr) == 1);
  }
  CHECK(fileText(path) == "previous");
}
