// Galaxis show files into table text: the block reader, the records with
// their module types, coordinates and hazard letters, the position blocks
// and their reports, and files of version 2.4.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_galaxis_import.h"
#include "galaxis_files.h"
#include "test_support.h"
#include "u/self_test_table.h"

using namespace Vey_functions;

namespace {

std::vector<std::u16string> split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::u16string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The lines of the table text, each cut into its fields.
std::vector<std::vector<std::u16string>> rowsOf(const std::u16string& table) {
  std::vector<std::vector<std::u16string>> rows;
  for (const std::u16string& line : split(table, u'\n')) rows.push_back(split(line, u'\t'));
  return rows;
}

GalaxisFile sampleFile() {
  GalaxisFile file;
  file.cues.push_back(GalaxisFile::cue(1, u"Front", u"3"));
  file.cues.push_back(GalaxisFile::cue(2, u"Back", u"7"));
  file.cues.push_back(GalaxisFile::cue(3, u"Nowhere", u"x"));
  file.cues.push_back(GalaxisFile::cue(4, u" ", u"4"));
  file.cues[0][23] = u"tab\there";
  GalaxisPosition front{u"Front", {3, 4}, {6, 9}, 45, 1234, -15, 20005};
  GalaxisPosition back{u"Back", {7, 0, 8}, {12, 0, 99}, 0, 0, 0, 0};
  file.positions = {front, back};
  file.hazards.assign(8, u"");
  file.hazards[3] = u"c zone";
  file.hazards[4] = u"Q";
  file.hazards[7] = u"p";
  file.tail = u"abc";
  return file;
}

}  // namespace

TEST_CASE("Built-in self-test of the Galaxis block reader", "[selfTests]") {
  static const SelfTestEntry kTests[] = {{u"Vey_functions::testReadFieldsAndExtend()", &testReadFieldsAndExtend}};
  checkSelfTests(kTests);
}

TEST_CASE("reading fields in groups beyond the self-test's table", "[addressing][galaxis]") {
  // Input that ends inside a group fails and leaves the output alone.
  std::u16string out = u"before";
  int32_t count = -1;
  CHECK(readFieldsAndExtend(&out, &count, u'\n', 4, u"\n\n", 1, 3, false, nullptr) == 1);
  CHECK(count == -1);
  CHECK(u8(out) == "before");
  // What follows the groups is not read.
  out.clear();
  REQUIRE(readFieldsAndExtend(&out, &count, u'\n', 4, u"hello\n\n\nrest", 1, 3, true, nullptr) == 0);
  CHECK(count == 1);
  CHECK(u8(out) == "hello\n\n\n\n");
  // Without an empty token a "0" counts as a value.
  out.clear();
  REQUIRE(readFieldsAndExtend(&out, &count, u'\n', 4, u"0\n0\nhello\n\n0\n0\n", 2, 3, true, nullptr) == 0);
  CHECK(count == 3);
  CHECK(u8(out) == "0\n0\n\n\nhello\n\n\n\n0\n0\n\n\n");
  // Other delimiters, and groups wider than the output.
  out.clear();
  REQUIRE(readFieldsAndExtend(&out, &count, u';', 1, u"a;b;;;", 2, 2, false, nullptr) == 0);
  CHECK(count == 1);
  CHECK(u8(out) == "a;b;;;");
}

TEST_CASE("Galaxis records with module types, coordinates and hazards", "[addressing][galaxis]") {
  auto rows = rowsOf(importGalaxisPositions(sampleFile().text(), false));
  // The header, four records, and the empty text after the last line feed.
  REQUIRE(rows.size() == 6);
  for (size_t r = 0; r < 5; ++r) CHECK(rows[r].size() == 70);
  CHECK(u8(rows[0][0]) == "Event Time Count");
  CHECK(u8(rows[0][12]) == "Description");
  CHECK(u8(rows[0][42]) == "Part Number");
  CHECK(u8(rows[0][50]) == "internal_module_type");
  CHECK(u8(rows[0][52]) == "internal_hazard");
  CHECK(u8(rows[0][69]) == "69");
  CHECK(u8(rows[0][7]) == "7");

  // Device 3 at Front: type 6; Front at (1.23, -0.01, 20.01) m; zone "c zone".
  CHECK(u8(rows[1][0]) == "1");
  CHECK(u8(rows[1][23]) == "tab here");
  CHECK(u8(rows[1][50]) == "galaxis_10ch_v2p6");
  CHECK(u8(rows[1][51]) == "1.23 -0.01 20.01");
  CHECK(u8(rows[1][52]) == "C");
  // Device 7 at Back: type 12; zone "p"; device 8's type 99 is no module.
  CHECK(u8(rows[2][50]) == "galaxis_5ch_v2p6");
  CHECK(u8(rows[2][51]) == "0.0 0.0 0.0");
  CHECK(u8(rows[2][52]) == "P");
  // No device number and an unknown position: empty fields.
  CHECK(u8(rows[3][50]).empty());
  CHECK(u8(rows[3][51]).empty());
  CHECK(u8(rows[3][52]).empty());
  // Device 4 (type 9, a flame module) with zone "Q", outside A to P: "A".
  CHECK(u8(rows[4][50]) == "galaxis_flame_v2p6");
  CHECK(u8(rows[4][51]).empty());
  CHECK(u8(rows[4][52]) == "A");
  CHECK(rows[5].size() == 1);
}

TEST_CASE("Galaxis position mode: records unchanged and the block reports", "[addressing][galaxis]") {
  GalaxisFile file = sampleFile();
  auto rows = rowsOf(importGalaxisPositions(file.text(), true));
  CHECK(u8(rows[0][0]) == "Cue");
  CHECK(u8(rows[0][50]) == "50");
  CHECK(u8(rows[1][22]) == "Front");
  CHECK(u8(rows[1][50]).empty());
  // After the records: an empty line, then the blocks with their reports.
  std::vector<std::string> reports;
  for (size_t r = 5; r < rows.size(); ++r)
    if (rows[r].size() == 70 && !rows[r][0].empty() && rows[r][0].find(u':') != std::u16string::npos)
      reports.push_back(u8(rows[r][0]));
  const std::vector<std::string> expected = {
      "Position rows: 2",
      "Device IDs at position rows: 2",
      "Device names at position rows: 2",
      "Hazard zone per device rows: 8",
      "Position rotation angle rows: 2",
      "Position X rows: 2",
      "Position Y rows: 2",
      "Position Z rows: 2",
      "Remaining characters in file: 3",
  };
  CHECK(reports == expected);
  CHECK(rows[5].size() == 1);
  CHECK(u8(rows[6][0]) == "Front");
  CHECK(u8(rows[8][0]) == "Position rows: 2");
}

TEST_CASE("Galaxis files before version 2.6 and cut-off files", "[addressing][galaxis]") {
  for (const char16_t* version : {u"V2.4", u"2.6", u"v2.5"}) {
    INFO(u8(version));
    GalaxisFile file = sampleFile();
    file.versionLine = version;
    auto rows = rowsOf(importGalaxisPositions(file.text(), false));
    REQUIRE(rows.size() == 6);
    CHECK(u8(rows[1][50]).empty());
    CHECK(u8(rows[1][51]).empty());
    CHECK(u8(rows[1][52]) == "A");
    CHECK(u8(rows[3][52]).empty());
  }
  // A file that ends inside the position blocks keeps what was read.
  GalaxisFile file = sampleFile();
  std::u16string text = file.text();
  text.resize(text.size() - 4000);
  auto rows = rowsOf(importGalaxisPositions(text, false));
  CHECK(u8(rows[1][50]) == "galaxis_10ch_v2p6");
  CHECK(u8(rows[1][51]).empty());
  CHECK(u8(rows[1][52]) == "C");
  // Nothing but a header, or nothing at all.
  CHECK(rowsOf(importGalaxisPositions(u"V2.6\na\nb\n", false)).size() == 2);
  CHECK(rowsOf(importGalaxisPositions(u"", true)).size() == 2);
}
