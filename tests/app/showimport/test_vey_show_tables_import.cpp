// Cue tables of other programs made into show tables with the shipped
// vocabulary: times, chains and devices, angles, module types and
// addresses, merged parts, laid-out positions, the tags of the output, and
// cells that ask for too many rows.
#include <catch.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/showimport/vey_show_tables_import.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "vdl/vdl_builder.h"

using namespace Vey_showImport;

namespace {

// Converts small cue tables written as text and checks the cells of the show tables that come out.
// A case sets up a ShippedBuilder, passes its text through convert(), and wraps the result in
// Tables, which files the rows by table and maps column names to cell text. The checks then mostly
// compare whole columns in output order, so they cover the number and order of rows as well as the
// values. Catch runs a test case again for each of its sections, so a section starts with a new
// builder and platform.
struct ShippedBuilder {
  K_platformApi* platform = newWin32Platform();
  Vdl_builder builder;
  ShippedBuilder() {
    REQUIRE(platform);
    REQUIRE(builder.init(platform) == 0);
  }
  ~ShippedBuilder() { K_platformApi::releasePlatform(&platform); }
  // A copy would hold the same platform pointer, and both destructors would release it, so copying
  // is barred.
  ShippedBuilder(const ShippedBuilder&) = delete;
  ShippedBuilder& operator=(const ShippedBuilder&) = delete;
};

// Its answers can be told apart from those without a host: the default position is "Standard"
// instead of "||Default", and "known_fm" is the one module type name it accepts.
class FakeHost : public Vey_showImportHost {
 public:
  std::u16string defaultPositionName() override { return u"Standard"; }
  bool isModuleTypeName(const char16_t* text) override { return std::u16string(text) == u"known_fm"; }
};

using Row = std::map<std::string, std::string>;

// The output split by its tags: each table's rows as key -> cell maps.
struct Tables {
  U_val out;
  std::vector<std::string> tags;  // the first cell of every row, in order
  std::map<std::string, std::vector<Row>> rows;
  std::map<std::string, std::vector<std::string>> headers;
  size_t width = 0;
  // Set once a row's length differs from that of the first row. The constructor just records it,
  // so a case that cares about equal widths must check it.
  bool ragged = false;

  // The value must be an array, so a refused conversion ends the test here instead of looking like
  // empty tables.
  explicit Tables(const U_val& value) : out(value) {
    REQUIRE(out.isArray());
    // Points into the headers map. std::map keeps its elements in place when others are added, so
    // the pointer stays valid as further headers arrive.
    std::vector<std::string>* header = nullptr;
    std::string table;
    for (uint32_t r = 0; r < out.length(); ++r) {
      U_val row = out[int(r)];
      if (r == 0) width = row.length();
      if (row.length() != width) ragged = true;
      std::vector<std::string> cells;
      for (uint32_t c = 0; c < row.length(); ++c) {
        // A cell without a text buffer gets a marker that no expected value equals, and no string
        // is built from a null pointer.
        const char16_t* t = row[int(c)].stringOrArrayStringBuffer();
        cells.push_back(t ? u8(t) : "<not text>");
      }
      // Output rows must have at least one cell, because the first is read as the tag.
      tags.push_back(cells[0]);
      const std::string& tag = cells[0];
      if (tag.size() > 8 && tag.ends_with("Header")) {
        // The 8 counts the two leading # signs and the six letters of "Header". "##partsHeader"
        // has 13 characters, so 5 are taken from index 2, which gives "parts".
        table = tag.substr(2, tag.size() - 8);
        headers[table] = std::vector<std::string>(cells.begin() + 1, cells.end());
        header = &headers[table];
      } else {
        // A data row before the first header has no column names to go with and ends the test.
        REQUIRE(header);
        Row mapped;
        // Header cells were stored without the tag, so column c of the header belongs to cell c +
        // 1 of the row. Columns with an empty heading are left out, and of two columns with the
        // same name the later one wins.
        for (size_t c = 0; c < header->size() && c + 1 < cells.size(); ++c)
          if (!(*header)[c].empty()) mapped[(*header)[c]] = cells[c + 1];
        // Rows are filed under the latest header, not by their own tag. A misplaced row would show
        // up in the wrong table here; the tags list keeps the order as it came.
        rows[table].push_back(mapped);
      }
    }
  }
  // The lookup with [] adds an empty list for a table that has no rows, so such a table reads as
  // empty instead of failing. It is also why these methods cannot be const.
  const std::vector<Row>& script() { return rows["script"]; }
  const std::vector<Row>& parts() { return rows["parts"]; }
  const std::vector<Row>& positions() { return rows["positions"]; }
  std::vector<std::string> column(const std::string& table, const std::string& key) {
    std::vector<std::string> cells;
    for (const Row& row : rows[table]) cells.push_back(row.count(key) ? row.at(key) : "<none>");
    return cells;
  }
};

// Parses the text anew on each call, so no two conversions share an input table. Without further
// arguments it uses the default options and no host.
U_val convert(Vdl_builder& builder, const char16_t* table, ShowImportOptions options = {},
              Vey_showImportHost* host = nullptr) {
  return newShowTablesFromImportCsv(host, builder, U::read(table), options);
}

using Cells = std::vector<std::string>;

}  // namespace

TEST_CASE("show import of the program's generic table", "[showImport]") {
  ShippedBuilder shipped;
  Tables t(convert(shipped.builder,
                   u"[[\"partNumber\" \"description\" \"size\" \"internalDelay\" \"duration\" \"actionTime\"]"
                   u" [\"123\" \"Stable Smiley\" \"3\\\"\" \"2.85\" \"1.53\" \"10.0\"]"
                   u" [\"123\" \"Stable Smiley\" \"3\\\"\" \"2.85\" \"1.53\" \"14.68\"]"
                   u" [\"123\" \"Stable Smiley\" \"3\\\"\" \"2.85\" \"1.53\" \"75.76\"]"
                   u" [\"123\" \"Stable Smiley\" \"3\\\"\" \"2.85\" \"1.53\" \"85.05\"]]"));
  CHECK_FALSE(t.ragged);
  REQUIRE(t.parts().size() == 1);
  CHECK(t.parts()[0].at("partNumber") == "123");
  // The four cues agree in all but their action time, so they share one parts row and refer to it
  // by the same number.
  CHECK((t.column("script", "partNumber") == Cells{"123", "123", "123", "123"}));
  CHECK((t.column("script", "actionTime") == Cells{"10.0", "14.68", "75.76", "85.05"}));
  // The table has no pan column, so 90.0 is what the import fills in.
  CHECK((t.column("script", "pan") == Cells{"90.0", "90.0", "90.0", "90.0"}));
  // No position given: the default one, laid out by the 3-inch caliber.
  CHECK((t.column("script", "position") == Cells{"||Default", "||Default", "||Default", "||Default"}));
  REQUIRE(t.positions().size() == 1);
  CHECK(t.positions()[0].at("coordinates") == "0.0 0.0 -38.0");
  // Tags in order: parts, positions, script.
  CHECK((t.tags == Cells{"##partsHeader", "##partsRow", "##positionsHeader", "##positionsRow", "##scriptHeader",
                         "##scriptRow", "##scriptRow", "##scriptRow", "##scriptRow"}));
}

TEST_CASE("show import keeps the caller's table and refuses empty ones", "[showImport]") {
  ShippedBuilder shipped;
  U_val table = U::read(u"[[\"description\" \"numDevices\"] [\"3 (2) Red Peony\" \"2\"]]");
  const std::string before = stringified(table);
  // The input is turned to text before and after this call, so a cell changed, added or removed in
  // place would show as a difference.
  U_val out = newShowTablesFromImportCsv(nullptr, shipped.builder, table, {});
  CHECK(out.isArray());
  CHECK(stringified(table) == before);
  // Three inputs give an undefined result instead of an array: a table without rows, one with an
  // empty header row, and an undefined value.
  CHECK_FALSE(convert(shipped.builder, u"[]").isDefined());
  CHECK_FALSE(convert(shipped.builder, u"[[]]").isDefined());
  CHECK_FALSE(newShowTablesFromImportCsv(nullptr, shipped.builder, U_val(), {}).isDefined());
  // A header alone gives the three headers and the default position only.
  Tables headerOnly(convert(shipped.builder, u"[[\"description\"]]"));
  // Tables has already required an array at this point, so a table with a header but no cues is
  // accepted, not refused.
  CHECK(headerOnly.script().empty());
  CHECK(headerOnly.parts().empty());
}

TEST_CASE("show import expands devices into chains", "[showImport]") {
  ShippedBuilder shipped;
  SECTION("a composite of three devices is one chain of one part") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"numDevices\"]"
                     u" [\"Red Peony + Blue Peony + Green Peony\" \"3\"]]"));
    // The device count equals the three names joined by plus signs. The cue becomes three script
    // rows of one device each, held together by chain 1 and sharing one part number.
    CHECK((t.column("script", "chainRef") == Cells{"1", "1", "1"}));
    CHECK((t.column("script", "numDevices") == Cells{"1", "1", "1"}));
    REQUIRE(t.parts().size() == 1);
    CHECK(t.parts()[0].at("duration") == "0.0");
    CHECK(t.parts()[0].at("partNumber") == "P10000");
    CHECK((t.column("script", "partNumber") == Cells{"P10000", "P10000", "P10000"}));
  }
  SECTION("the file's chains count first") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"numDevices\" \"chainRef\"]"
                     u" [\"Red Peony\" \"1\" \"#7\"]"
                     u" [\"Red Peony + Blue Peony\" \"2\" \"\"]]"));
    // The file's own "#7" is kept as written, and its number is still read: the new chain gets 7 +
    // 1 = 8 and so cannot clash with it.
    CHECK((t.column("script", "chainRef") == Cells{"#7", "8", "8"}));
  }
  SECTION("a quantity of chains copies the chain") {
    ShowImportOptions options;
    options.chainQuantityMeaning = 1;
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"numDevices\" \"chainRef\"]"
                     u" [\"Red Peony\" \"1\" \"2\"]"
                     u" [\"Red Peony + Blue Peony + Green Peony chain\" \"2\" \"\"]]",
                     options));
    // The file's chain 2 comes first. The quantity of 2 then makes two copies of a three-device
    // chain, six rows in all, numbered 3 and 4 as separate chains.
    CHECK((t.column("script", "chainRef") == Cells{"2", "3", "3", "3", "4", "4", "4"}));
  }
  SECTION("the implied-chain policy by the number of devices") {
    struct Case {
      int32_t policy;
      const char* chain;
    };
    // The cue has three plain devices and no chain reference. Policies 1 and 2 join them in a new
    // chain, while 0 and 3 leave the cell empty; all four still give three rows.
    for (const Case& c : {Case{0, ""}, Case{1, "1"}, Case{2, "1"}, Case{3, ""}}) {
      INFO(c.policy);
      ShowImportOptions options;
      options.impliedChainPolicy = c.policy;
      Tables t(convert(shipped.builder, u"[[\"description\" \"numDevices\"] [\"Red Peony\" \"3\"]]", options));
      CHECK((t.column("script", "chainRef") == Cells{c.chain, c.chain, c.chain}));
    }
  }
  SECTION("chain copies are delayed over the row's duration") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"numDevices\" \"duration\" \"eventTime\"]"
                     u" [\"Red Peony + Blue Peony + Green Peony\" \"3\" \"4.0\" \"10\"]]"));
    // Three devices have two gaps, so the step is 4.0 / (3 - 1) = 2.0 and the delays are 0, 2.0
    // and 4.0. The zero is written as an empty cell.
    CHECK((t.column("script", "externalDelay") == Cells{"", "2.0", "4.0"}));
  }
}

TEST_CASE("show import merges identical parts and numbers the others", "[showImport]") {
  ShippedBuilder shipped;
  Tables t(convert(shipped.builder,
                   u"[[\"partNumber\" \"description\" \"internalDelay\" \"actionTime\"]"
                   u" [\"X\" \"Red Peony\" \"2.0\" \"1\"]"
                   u" [\"X\" \"Red Peony\" \"2.0\" \"2\"]"
                   u" [\"X\" \"Red Peony\" \"3.0\" \"3\"]"
                   u" [\"A1\" \"Red Peony\" \"2.0\" \"4\"]"
                   u" [\"A1\" \"Red Peony\" \"3.0\" \"5\"]]"));
  // The internal delay is part of what makes two parts the same, so the cues with 3.0 get parts of
  // their own. "X" is extended to "X10000", but "A1" to "A1-1".
  CHECK((t.column("parts", "partNumber") == Cells{"X", "X10000", "A1", "A1-1"}));
  // Script rows must carry the new number, not the one in the file, or the third cue would refer
  // to the part with the 2.0 delay.
  CHECK((t.column("script", "partNumber") == Cells{"X", "X", "X10000", "A1", "A1-1"}));
}

TEST_CASE("show import times", "[showImport]") {
  ShippedBuilder shipped;
  struct Case {
    const char16_t* table;
    const char* actionTime;
    const char* prefire;
    const char* delay;
  };
  // Some of the sums: "1:05.5" is 60 + 5.5 = 65.5. With event time 8, action time 8.5 and delay 1,
  // the prefire would be 8.5 - 8 - 1 = -0.5 and is held at 0.0. Ten SMPTE seconds are 300 frames,
  // and 300 / 29.97 is about 10.01 seconds.
  const Case kCases[] = {
      // An action time alone keeps the prefire.
      {u"[[\"actionTime\" \"internalDelay\"] [\"1:05.5\" \"2.5\"]]", "65.5", "2.5", ""},
      // Event time, device delay and prefire add up.
      {u"[[\"eventTime\" \"externalDelay\" \"internalDelay\"] [\"5\" \"1.0\" \"1.5\"]]", "7.5", "1.5", "1.0"},
      // Both times: the prefire is what lies between them.
      {u"[[\"eventTime\" \"actionTime\"] [\"8\" \"10\"]]", "10.0", "2.0", ""},
      {u"[[\"eventTime\" \"actionTime\" \"externalDelay\"] [\"8\" \"8.5\" \"1\"]]", "8.5", "0.0", "1"},
      // Milliseconds columns.
      {u"[[\"scriptTimeMs\" \"delayTimeMs\"] [\"12345\" \"250\"]]", "12.345", "0.25", ""},
      // SMPTE at 29.97 drop frame.
      {u"[[\"hh\" \"mm\" \"ss\" \"ff\"] [\"0\" \"0\" \"10\" \"0\"]]", "10.01", "0.0", ""},
      // Nothing readable: ten seconds.
      {u"[[\"actionTime\" \"eventTime\"] [\"soon\" \"later\"]]", "10.0", "0.0", ""},
      // A zero device delay is emptied.
      {u"[[\"eventTime\" \"externalDelay\"] [\"3\" \"0\"]]", "3.0", "0.0", ""},
  };
  for (const Case& c : kCases) {
    INFO(u8(c.table));
    Tables t(convert(shipped.builder, c.table));
    // None of these cues has a description, yet each must give its one script row, because empty
    // cues are kept by default.
    REQUIRE(t.script().size() == 1);
    const Row& row = t.script()[0];
    CHECK(row.at("actionTime") == c.actionTime);
    CHECK(t.column("script", "externalDelay")[0] == c.delay);
    // The prefire is no script column: it goes with the part.
    CHECK(t.column("parts", "internalDelay")[0] == c.prefire);
  }
}

TEST_CASE("show import angles", "[showImport]") {
  ShippedBuilder shipped;
  struct Case {
    const char16_t* tilt;
    const char16_t* partType;
    int32_t convention;
    const char* expectedTilt;
    const char* expectedPan;
  };
  // An upright angle is written as an empty tilt, whether it comes from "|", from no cell at all
  // or from 90 under convention 4, where 90 is subtracted: 110 - 90 = 20. The pan depends on the
  // part type: a shell without a tilt still gets 90.0, while a cake without one gets no pan
  // either. A comma is read as a decimal point.
  const Case kCases[] = {
      {u"L", u"shell", 3, "-30.0", "90.0"},
      {u"/", u"shell", 3, "30.0", "90.0"},
      {u"|", u"shell", 3, "", "90.0"},
      {u"L", u"cake", 3, "-30.0", "90.0"},
      {u"", u"cake", 3, "", ""},
      {u"", u"shell", 3, "", "90.0"},
      {u"20", u"shell", 3, "20.0", "90.0"},
      {u"-12,5", u"shell", 3, "-12.5", "90.0"},
      // Convention 4 measures from the left: 70 leans 20 to the left.
      {u"70", u"shell", 4, "-20.0", "90.0"},
      {u"110", u"shell", 4, "20.0", "90.0"},
      {u"90", u"shell", 4, "", "90.0"},
  };
  for (const Case& c : kCases) {
    INFO(u8(c.tilt) << " " << u8(c.partType) << " " << c.convention);
    ShowImportOptions options;
    options.angleConvention = c.convention;
    // The cells are pasted between quotes without any escaping, so a case must not contain a quote
    // character.
    std::u16string table = u"[[\"description\" \"partType\" \"tilt\"] [\"Red Peony\" \"" + std::u16string(c.partType) +
                           u"\" \"" + c.tilt + u"\"]]";
    Tables t(convert(shipped.builder, table.c_str(), options));
    REQUIRE(t.script().size() == 1);
    CHECK(t.script()[0].at("tilt") == c.expectedTilt);
    CHECK(t.script()[0].at("pan") == c.expectedPan);
  }
  SECTION("the file's pan, unless it is ignored") {
    ShowImportOptions options;
    Tables kept(convert(shipped.builder, u"[[\"description\" \"pan\"] [\"Red Peony\" \"45\"]]", options));
    CHECK(kept.script()[0].at("pan") == "45.0");
    options.ignorePan = true;
    Tables ignored(convert(shipped.builder, u"[[\"description\" \"pan\"] [\"Red Peony\" \"45\"]]", options));
    // An ignored pan gives the same 90.0 as a table that has no pan column.
    CHECK(ignored.script()[0].at("pan") == "90.0");
  }
  SECTION("three numbers are a fan of three angles") {
    Tables t(convert(shipped.builder, u"[[\"description\" \"tilt\"] [\"Red Peony\" \"0 5 -10\"]]"));
    // There is no device count here, so the three numbers alone decide that there are three rows.
    // The first angle, 0, comes out empty.
    CHECK((t.column("script", "tilt") == Cells{"", "5.0", "-10.0"}));
  }
  SECTION("a fan of dashed angles is one row per angle, without a chain") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"numDevices\" \"tilt\"]"
                     u" [\"Red Peony\" \"1\" \"30-15-0-15-30\"]]"));
    // Five angles outweigh the device count of 1. The dashes separate the numbers and are not read
    // as minus signs, and the middle angle, 0, is written as an empty cell.
    REQUIRE(t.script().size() == 5);
    CHECK((t.column("script", "chainRef") == Cells{"", "", "", "", ""}));
    CHECK(t.column("script", "tilt")[2] == "");
    CHECK((t.column("script", "numDevices") == Cells{"1", "1", "1", "1", "1"}));
  }
}

TEST_CASE("show import module types and addresses", "[showImport]") {
  ShippedBuilder shipped;
  FakeHost host;
  struct Case {
    int32_t fileKind;
    int32_t timeBase;
    Vey_showImportHost* host;
    const char16_t* moduleType;
    const char* expected;
  };
  // File kind 8 sets the module type whatever the cell says, and kind 7 picks it by the time base.
  // For kind 1 the cell is kept if the host knows the name; an unknown name, or no host to ask,
  // leaves it empty.
  const Case kCases[] = {
      {8, 2, nullptr, u"whatever", "fireone_fm"},
      {7, 2, nullptr, u"", "pyrodigital_fm_2997fps"},
      {7, 1, nullptr, u"", "pyrodigital_fm_30fps"},
      {7, 3, nullptr, u"", "pyrodigital_fm_25fps"},
      {7, 4, nullptr, u"", "pyrodigital_fm_24fps"},
      {1, 2, &host, u"known_fm", "known_fm"},
      {1, 2, &host, u"unknown_fm", ""},
      {1, 2, nullptr, u"known_fm", ""},
  };
  for (const Case& c : kCases) {
    INFO(c.fileKind << " " << c.timeBase << " " << u8(c.moduleType));
    ShowImportOptions options;
    options.fileKind = c.fileKind;
    options.timeBase = c.timeBase;
    std::u16string table =
        u"[[\"description\" \"moduleType\"] [\"Red Peony\" \"" + std::u16string(c.moduleType) + u"\"]]";
    Tables t(convert(shipped.builder, table.c_str(), options, c.host));
    CHECK((t.column("script", "moduleType") == Cells{c.expected}));
  }
  SECTION("addr gives rail and pin: hexadecimal, decimal for scx") {
    ShowImportOptions options;
    Tables hex(convert(shipped.builder, u"[[\"description\" \"addr\"] [\"Red Peony\" \"1A3\"]]", options));
    // The last digit is the pin and the digits before it are the rail, so "1A3" splits into "1A"
    // and "3".
    CHECK((hex.column("script", "railAddress") == Cells{"1A"}));
    CHECK((hex.column("script", "pinAddress") == Cells{"3"}));
    options.fileKind = 7;
    Tables dec(convert(shipped.builder, u"[[\"description\" \"addr\"] [\"Red Peony\" \"35\"]]", options));
    // Decimal 35 is hexadecimal 23, which splits into rail 2 and pin 3; the rail is padded to two
    // digits.
    CHECK((dec.column("script", "railAddress") == Cells{"02"}));
    CHECK((dec.column("script", "pinAddress") == Cells{"3"}));
  }
  SECTION("module and slat cells win over addr, without dollars") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"Module Address\" \"Slat Address\" \"pinAddress\" \"addr\"]"
                     u" [\"Red Peony\" \"$4\" \"B\" \"$7\" \"1A3\"]"
                     u" [\"Red Peony\" \"\" \"C\" \"8\" \"\"]]"));
    // Module and slat are joined by a dash once the dollar sign is gone, so "$4" and "B" give
    // "4-B". With an empty module the slat stands alone, without a dash. The first row's addr
    // would have given "1A" and "3".
    CHECK((t.column("script", "railAddress") == Cells{"4-B", "C"}));
    CHECK((t.column("script", "pinAddress") == Cells{"7", "8"}));
  }
  SECTION("zero module cells give way to addr") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"Module Address\" \"pinAddress\" \"addr\"]"
                     u" [\"Red Peony\" \"0\" \"0\" \"1A3\"]]"));
    // A module or pin cell of "0" counts as not given, although it is not empty, so both values
    // come from addr.
    CHECK((t.column("script", "railAddress") == Cells{"1A"}));
    CHECK((t.column("script", "pinAddress") == Cells{"3"}));
  }
}

TEST_CASE("show import positions", "[showImport]") {
  ShippedBuilder shipped;
  SECTION("names without coordinates are spread by side and number") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"size\" \"position\"]"
                     u" [\"Red Peony\" \"3\\\"\" \"R2\"]"
                     u" [\"Red Peony\" \"3\\\"\" \"Pos-01\"]"
                     u" [\"Red Peony\" \"3\\\"\" \"L1\"]"
                     u" [\"Red Peony\" \"3\\\"\" \"L1\"]]"));
    // Positions are listed in the order in which the cues first name them, and the second "L1"
    // adds no row.
    CHECK((t.column("positions", "position") == Cells{"R2", "Pos-01", "L1"}));
    // The layout goes by side and not by row order: L1 at the left end, Pos-01 in the middle and
    // R2 at the right end of a 110 m line, which is -55, 0 and 55.
    CHECK((t.column("positions", "coordinates") == Cells{"55.0 0.0 -38.0", "0.0 0.0 -38.0", "-55.0 0.0 -38.0"}));
  }
  SECTION("the file's coordinates are kept") {
    Tables t(convert(shipped.builder,
                     u"[[\"description\" \"position\" \"coordinates\"]"
                     u" [\"Red Peony\" \"A\" \"1 2 3\"]]"));
    // The text is passed on as it stands, not rewritten as "1.0 2.0 3.0".
    CHECK((t.column("positions", "coordinates") == Cells{"1 2 3"}));
  }
  SECTION("an empty cell is the default position, translated with an application") {
    FakeHost host;
    Tables t(convert(shipped.builder, u"[[\"description\" \"position\"] [\"Red Peony\" \"\"]]", {}, &host));
    // The host's name must appear in both tables, since the script refers to a position by its
    // name.
    CHECK((t.column("script", "position") == Cells{"Standard"}));
    CHECK((t.column("positions", "position") == Cells{"Standard"}));
  }
  SECTION("empty cues are removed when asked") {
    // The first cue has an action time but neither description nor position, and that time does
    // not save it from being removed as empty.
    const char16_t* table =
        u"[[\"description\" \"position\" \"actionTime\"] [\"\" \"\" \"1\"] [\"Red Peony\" \"\" \"2\"]]";
    Tables kept(convert(shipped.builder, table));
    CHECK(kept.script().size() == 2);
    ShowImportOptions options;
    options.ignoreEmptyCues = true;
    Tables removed(convert(shipped.builder, table, options));
    CHECK((removed.column("script", "actionTime") == Cells{"2.0"}));
  }
}

TEST_CASE("show import cuts cells that ask for too many rows", "[showImport]") {
  ShippedBuilder shipped;
  SECTION("a number of devices") {
    Tables t(convert(shipped.builder, u"[[\"description\" \"numDevices\"] [\"Red Peony\" \"2000000000\"]]"));
    // The cue is cut to exactly the limit; it is neither dropped nor does it make the conversion
    // fail.
    CHECK(t.script().size() == size_t(kMaxDevicesOfOneRow));
  }
  SECTION("a quantity of chains") {
    ShowImportOptions options;
    options.chainQuantityMeaning = 1;
    Tables t(
        convert(shipped.builder, u"[[\"description\" \"numDevices\"] [\"Red Peony chain\" \"2000000000\"]]", options));
    // Each copy is a chain of its own devices.
    std::set<std::string> chains;
    // Chains are counted by their distinct references and not by rows, because the limit under
    // test is the number of copies.
    for (const std::string& chain : t.column("script", "chainRef")) chains.insert(chain);
    CHECK(chains.size() == size_t(kMaxDevicesOfOneRow));
  }
  SECTION("a fan of dashed angles") {
    std::u16string angles;
    // Builds 100000 angles that alternate between 20 and 10. The dash goes between them and not
    // before the first, where it could be taken for a minus sign.
    for (int i = 0; i < 100000; ++i) angles += (i ? u"-" : u"") + std::u16string(i % 2 ? u"10" : u"20");
    std::u16string table = u"[[\"description\" \"tilt\"] [\"Red Peony\" \"" + angles + u"\"]]";
    Tables t(convert(shipped.builder, table.c_str()));
    // This holds as long as the limit is no greater than the 100000 angles built above; a higher
    // limit would need a longer cell.
    CHECK(t.script().size() == size_t(kMaxDevicesOfOneRow));
  }
}
