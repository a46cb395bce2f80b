// XLSX export: the workbook is a zip the system's unzip lists, text cells keep
// non-Latin letters, and a failed export answers failure and keeps the
// previous file; with texts as numbers the cells count as numbers.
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

// Only standard output comes back, so callers add 2>&1 to get the tool's own complaints into the
// text as well. The command's exit status is dropped: the tests judge by the text alone, and a
// pipe that cannot be opened gives an empty string.
std::string run(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Mixes Latin and Cyrillic letters, the latter as escapes so that the test does not depend on the
// encoding of the source file.
const char16_t kCyrillic[] = u"Latin \u0420\u0443\u0441\u0441\u043a\u0438\u0439 \u0442\u0435\u043a\u0441\u0442";

// Parsed anew on each call, so a test may change cells without touching another's table. Table row
// 0 holds the titles; the number 100 and the empty text are there as special cases.
U_val rows() { return U::read(u"[[\"Name\" \"Cost\"] [\"Gas\" 100] [\"\" \"x\"]]"); }

}  // namespace

TEST_CASE("A workbook is written that unzip lists, with its texts intact", "[file][xlsx]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string path = dir + "/table.xlsx";
  U_val table = rows();
  // Replaces the empty text in the third row, which is cell A3 of the sheet.
  table.getArrayZ()->elementAsValue(2).getArrayZ()->setWcsAtIndex(0, kCyrillic);
  // One format per cell, row by row. Colours are plain RGB integers: 16711680 is 0xFF0000, which
  // the styles hold as FFFF0000 with a full alpha byte in front. The 3 stands where a map is
  // expected and must not make the export fail.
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
  // Sheet references count from 1, so table row 1, column 1 is B2 (the 100) and column 0 is A2
  // ("Gas").
  CHECK(sheet.find("B2") == std::string::npos);
  CHECK(sheet.find("A2") != std::string::npos);
  // The colours of written cells; a number cell is not written, nor its colour.
  std::string styles = run("unzip -p '" + path + "' xl/styles.xml 2>&1");
  CHECK(styles.find("FFFF0000") != std::string::npos);
  CHECK(styles.find("FF0000FF") != std::string::npos);
  CHECK(styles.find("FF00FF00") == std::string::npos);
  // The export goes through a sibling file with _tmp~ before the extension; after success nothing
  // may be left under that name.
  CHECK_FALSE(fileText(dir + "/table_tmp~.xlsx").size());
}

TEST_CASE("A failed export answers failure and keeps the previous file", "[file][xlsx]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string path = dir + "/table.xlsx";
  // The unnamed stream closes at the end of this statement, so the old contents are on disk before
  // the export starts.
  std::ofstream(path) << "previous";
  U_val table = rows();

  SECTION("a text too long for a cell") {
    // A cell holds at most 32767 characters in the xlsx format, so 40000 is past the limit.
    std::u16string huge(40000, u'a');
    table.getArrayZ()->elementAsValue(1).getArrayZ()->setWcsAtIndex(0, huge.c_str());
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr) == 1);
  }
  SECTION("the temporary name is taken by a folder") {
    // A folder under the temporary name keeps the writer from creating its file there.
    REQUIRE(mkdir((dir + "/table_tmp~.xlsx").c_str(), 0777) == 0);
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr) == 1);
  }
  SECTION("the folder does not exist") {
    CHECK(K_xlsx::writeXlsxFile(&platform, wide(dir + "/missing/t.xlsx").c_str(), table.getArrayZ(), nullptr) == 1);
  }
  // Runs after each section, since the test case starts again from the top, with a new folder and
  // table, for every one of them.
  CHECK(fileText(path) == "previous");
}

TEST_CASE("A table's texts read as the numbers a spreadsheet counts with", "[file][xlsx]") {
  const struct {
    const char16_t* text;
    bool number;
    // Times count in seconds: "1:02:03.5" is 3600 + 120 + 3.5 = 3723.5. A unit or percent sign
    // does not scale the number, so "12.5%" is 12.5.
    double value;
    // Keeps the look of the text: as many decimals as were written, and each suffix character
    // escaped by a backslash so that it shows literally. A plain whole number needs no format,
    // while a time in whole seconds gets "0".
    const char* format;
  } cases[] = {
      {u"3.6", true, 3.6, "0.0"},
      {u"-12", true, -12, ""},
      {u"0", true, 0, ""},
      {u"0.25", true, 0.25, "0.00"},
      {u"75mm", true, 75, "0\\m\\m"},
      {u"3\"", true, 3, "0\\\""},
      {u"12.5%", true, 12.5, "0.0\\%"},
      {u"00:01.400", true, 1.4, "0.000"},
      {u"01:05", true, 65, "0"},
      {u"1:02:03.5", true, 3723.5, "0.0"},
      {u"-00:02.000", true, -2, "0.000"},
      // Names and other texts stay texts.
      {u"007", false, 0, ""},
      {u"PX101", false, 0, ""},
      {u"2~_red_peony", false, 0, ""},
      {u"10 m", false, 0, ""},
      {u"1.5e3", false, 0, ""},
      {u"3inch", false, 0, ""},
      {u"12:75", false, 0, ""},
      {u"1:2", false, 0, ""},
      {u"", false, 0, ""},
      {u"-", false, 0, ""},
      {u".5", false, 0, ""},
  };
  for (const auto& c : cases) {
    INFO(U_val(c.text).toStdString());
    // Neither this value nor "unset" is expected by a case, so an output that is left unwritten
    // shows up as a failure.
    double value = -99;
    std::string format = "unset";
    CHECK(K_xlsx::readCellNumber(c.text, &value, &format) == c.number);
    // For a refused text the outputs are not compared; the table's 0 and "" are mere fillers
    // there.
    if (!c.number) continue;
    CHECK(value == Approx(c.value));
    CHECK(format == c.format);
  }
}

TEST_CASE("With texts as numbers, the cells below the titles are numbers shown as before", "[file][xlsx]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string path = dir + "/numbers.xlsx";
  // The title "1" and the part number "007" are the traps: the first looks like a number but is a
  // title, the second would lose its zeros.
  U_val table = U::read(u"[[\"Event Time\" \"Size\" \"Part Number\" \"1\"] [\"00:01.400\" \"75mm\" \"007\" \"4\"]]");
  REQUIRE(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr, true) == 0);
  std::string sheet = run("unzip -p '" + path + "' xl/worksheets/sheet1.xml 2>&1");
  INFO(sheet);
  // Titles, "1" included, and the name stay shared strings (t="s"); the
  // rest hold their values.
  CHECK(sheet.find("<c r=\"D1\" t=\"s\"") != std::string::npos);
  CHECK(sheet.find("<c r=\"C2\" t=\"s\"") != std::string::npos);
  CHECK(sheet.find("<v>1.4</v>") != std::string::npos);
  CHECK(sheet.find("<v>75</v>") != std::string::npos);
  // No style attribute stands between the reference and the value, because a plain whole number
  // has an empty format.
  CHECK(sheet.find("<c r=\"D2\"><v>4</v>") != std::string::npos);
  std::string styles = run("unzip -p '" + path + "' xl/styles.xml 2>&1");
  CHECK(styles.find("formatCode=\"0.000\"") != std::string::npos);
  CHECK(styles.find("formatCode=\"0\\m\\m\"") != std::string::npos);
  // Without the flag every cell is text, as before.
  REQUIRE(K_xlsx::writeXlsxFile(&platform, wide(path).c_str(), table.getArrayZ(), nullptr) == 0);
  sheet = run("unzip -p '" + path + "' xl/worksheets/sheet1.xml 2>&1");
  CHECK(sheet.find("<v>1.4</v>") == std::string::npos);
  // The second export replaced the file of the first, so the same cell A2 that held 1.4 is now a
  // shared string.
  CHECK(sheet.find("<c r=\"A2\" t=\"s\"") != std::string::npos);
}
