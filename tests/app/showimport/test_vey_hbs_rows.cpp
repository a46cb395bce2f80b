// The hbs show files as script rows: prefire notes, the default shell
// prefire, chains and their timing, angles, positions, forged parent
// indexes, and hostile files through the import reader.
#include <zlib.h>

#include <catch.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "app/partsimport/vey_import_parts_job.h"
#include "app/showimport/hbs/vey_hbs_rows.h"
#include "k/k_test_support.h"
#include "test_support.h"
#include "u/self_test_table.h"
#include "u/text/u_reader.h"

using namespace Vey_showImport;

namespace {

// A text cell comes back without quotes, another value in its written form, so the number 6.6 and
// the text "6.6" compare alike.
std::string cell(const U_val& rows, int r, int c) {
  U_val v = rows[r][c];
  const char16_t* t = v.stringOrArrayStringBuffer();
  return t ? u8(t) : stringified(v);
}

std::vector<std::string> rowCells(const U_val& rows, int r) {
  std::vector<std::string> cells;
  for (uint32_t c = 0; c < rows[r].length(); ++c) cells.push_back(cell(rows, r, int(c)));
  return cells;
}

U_val convert(const char16_t* tree) { return newShowRowsFromScriptCsv(U::read(tree)); }

// A launches list of the given groups inside a script.
std::u16string scriptOf(const std::u16string& groups, const std::u16string& positions = u"") {
  // Puts the positions into the appData node and the groups into the launches node. Both arguments
  // are script text, and their brackets must balance or the tree changes shape.
  return u"[script [appData [launchPositions " + positions + u"]] [launches " + groups + u"]]";
}

}  // namespace

// A note is cut when a number stands before "pft", with the "s" optional and case ignored, and
// text comes before that number: "abc 2.3 PFT" becomes "abc", while "2.3s pft" alone stays.
// Brackets go with the note if they held nothing else; "(10 Rows, Z-Shape, 2.3 PFT)" keeps them
// and loses the comma.
TEST_CASE("prefire notes cut from names", "[showImport][hbs]") {
  struct Case {
    std::u16string text;
    int result;
    std::string after;
  };
  const Case kCases[] = {
      {u"abc (2.3s pft)", 0, "abc"},
      {u"abc 2.3s pft", 0, "abc"},
      {u"abc  2.3s pft", 0, "abc"},
      {u"abc (2.3 pft)", 0, "abc"},
      {u"abc 2.3 PFT", 0, "abc"},
      {u"abc  2.3s PFT   )", 0, "abc   )"},
      {u"30s 100 Shot Strobing Yellow Pearl Cake (10 Rows, Z-Shape, 2.3 PFT)", 0,
       "30s 100 Shot Strobing Yellow Pearl Cake (10 Rows, Z-Shape)"},
      {u"30s 100 Shot Strobing Yellow Pearl Cake (10 Rows, Z-Shape 2.3 PFT  )", 0,
       "30s 100 Shot Strobing Yellow Pearl Cake (10 Rows, Z-Shape  )"},
      {u"10 Shot 5s Gold Chrys Cake [Angle, 3.4s PFT]", 0, "10 Shot 5s Gold Chrys Cake [Angle]"},
      {u"pft", 1, "pft"},
      {u"", 1, ""},
      {u"abc s pft", 1, "abc s pft"},
      {u"1s x pft", 1, "1s x pft"},
      {u"(1 x pft)", 1, "(1 x pft)"},
      {u"2.3s pft", 1, "2.3s pft"},
      {u"red peony", 1, "red peony"},
  };
  for (const Case& c : kCases) {
    std::u16string text = c.text;
    INFO(u8(c.text));
    // 0 means a note was cut, 1 that the text was left as it was; a null pointer also answers 1.
    CHECK(removePftNote(&text) == c.result);
    CHECK(u8(text) == c.after);
  }
  CHECK(removePftNote(nullptr) == 1);
}

// Calibers are in metres: 0.0889 is 3.5 inches, halfway between 2.8 s at 3 inches and 3.2 s at 4,
// so 3.0 s. Results are rounded to 0.05 s, and sizes off either end of the table take that end's
// value, 1.8 or 7.75. Cakes and candles get 0.
TEST_CASE("default prefire of a shell by caliber", "[showImport][hbs]") {
  struct Case {
    const char16_t* caliber;
    const char16_t* partType;
    double seconds;
  };
  const Case kCases[] = {
      {u"\"0.076 3\\\"\"", u"shell", 2.8},  // 2.992 inches, 2.797 s
      {u"0.0762", u"shell", 2.8},
      {u"0", u"shell", 2.8},              // missing: 3 inches
      {u"\"abc 3\\\"\"", u"shell", 2.8},  // unreadable metres: 3 inches
      {u"0.1016", u"shell", 3.2},
      {u"0.0889", u"shell", 3.0},   // between 3 and 4 inches
      {u"0.02794", u"shell", 2.1},  // 1.1 inches, 2.09 s to the nearest 0.05
      {u"0.001", u"shell", 1.8},    // below the table
      {u"1.0", u"shell", 7.75},     // above it
      {u"0.0762", u"cake", 0.0},
      {u"0.0762", u"candle", 0.0},
  };
  for (const Case& c : kCases) {
    INFO(u8(c.caliber) << " " << u8(c.partType));
    // Starts at -1, which is no expected result, so a call that leaves the value alone fails even
    // where 0 is expected.
    double seconds = -1;
    defaultShellPrefire(&seconds, U::read(c.caliber), U::read(c.partType).getSymbolZ());
    CHECK(seconds == Approx(c.seconds).epsilon(1e-12));
  }
  // An undefined tree gives undefined, whereas the arrays without usable launches in the next test
  // still give a header row.
  CHECK(newShowRowsFromScriptCsv(U_val()).isUndefined());
}

TEST_CASE("hbs trees without the expected rows give the header alone", "[showImport][hbs]") {
  const std::vector<std::string> header = {"Ignition Event Time",
                                           "Device Delay",
                                           "Prefire Delay",
                                           "Effect Name",
                                           "Caliber",
                                           "Chain Identifier",
                                           "Category",
                                           "Angles",
                                           "Position Name",
                                           "Animation Description",
                                           "Product ID",
                                           "Manufacturer Product ID",
                                           "Coordinates"};
  // The trees stop at different steps: an empty array, no launches node, no groups, a wrong root
  // word, and a time that is not a number.
  for (const char16_t* tree : {u"[]", u"[script]", u"[script [launches]]", u"[other [launches [10 [x]]]]",
                               u"[script [launches [\"no time\" [sobInstance]]]]"}) {
    INFO(u8(tree));
    U_val rows = convert(tree);
    REQUIRE(rows.isArray());
    CHECK(rows.length() == 1);
    CHECK(rowCells(rows, 0) == header);
  }
}

TEST_CASE("chains, cakes, shells and positions of an hbs show", "[showImport][hbs]") {
  const std::u16string positions = u"[\"Pos A\" 1 [0.0 0.0 -91.44]] [\"bad\" 2 [1 2]] [\"no id\" x [1 2 3]]";
  // Items are counted from 0 across both groups: 0 to 3 in the first, 4 to 7 in the second. Parent
  // 0 is thus the first Banana, even from the second group, and parent 5 is "Three". Times divide
  // by 1800: 11880 gives 6.6 and 13680 gives 7.6.
  const std::u16string groups =
      u"[11880"
      u" [sobInstance [launchPosId 1] [isFieldChain true] [childSobInstanceRefList 1 2]"
      u"  [variation [:name \"Banana\"] [:prefire 3.4] [:category shells]]]"
      u" [sobInstance [launchPosId 1] [isFieldChain true] [parentSobInstanceRef 0]"
      u"  [variation [:name \"Banana (chained)  Banana\"] [:category shells] [:productIdentifier \"B1\"]"
      u"   [:vendorIdentifier \"V-1\"]]]"
      u" [sobInstance [launchPosId 2] [isFieldChain true] [parentSobInstanceRef 0]"
      u"  [variation [:name \"Banana\"] [:category shells]]]"
      u" [sobInstance [variation [:name \"Gold Cake\"] [:category cakes] [:prefire 3.4]"
      u"  [:vdl \"10 Shot 5s Gold Chrys Cake [Angle, 3.4s PFT]\"]]]]"
      u"[13680"
      u" [sobInstance [launchPosId 1] [isFieldChain true] [parentSobInstanceRef 0]"
      u"  [variation [:name \"Banana\"] [:category shells]]]"
      u" [sobInstance [variation [:name \"Three\"] [:caliber \"0.076 3\\\"\"] [:category shells]]]"
      u" [sobInstance [parentSobInstanceRef 5] [variation [:name \"hidden\"]]]"
      u" [sobInstance [variation [:name \"Metric\"] [:caliber 0.0752]]]]";
  U_val rows = convert(scriptOf(groups, positions).c_str());
  REQUIRE(rows.isArray());
  // Eight items give six rows and the header. The first Banana, which lists children, and its
  // three members make three rows between them; "hidden" has a parent without being a chain member
  // and gets none.
  REQUIRE(rows.length() == 7);
  using Cells = std::vector<std::string>;
  // The name is reduced to what follows "(chained)", the prefire 3.4 comes from the chain's head
  // because the member has none, and the third coordinate moves by 80, from -91.44 to -11.44.
  CHECK((rowCells(rows, 1) ==
         Cells{"6.6", "0.0", "3.4", "Banana", "", "1", "shells", "", "Pos A", "", "B1", "V-1", "0.0 0.0 -11.44"}));
  // A position without three coordinates is not recorded.
  CHECK((rowCells(rows, 2) == Cells{"6.6", "0.0", "3.4", "Banana", "", "1", "shells", "", "", "", "", "", ""}));
  // The cake's prefire cell is 0.0 although the item gives 3.4, and the matching note is cut from
  // its description as in the prefire note cases.
  CHECK((rowCells(rows, 3) == Cells{"6.6", "0.0", "0.0", "Gold Cake", "", "", "cakes", "", "",
                                    "10 Shot 5s Gold Chrys Cake [Angle]", "", "", ""}));
  // A member from a later group keeps the head's 6.6 as its ignition time and takes the difference
  // as device delay: (13680 - 11880) / 1800 = 1.0.
  CHECK((rowCells(rows, 4) ==
         Cells{"6.6", "1.0", "3.4", "Banana", "", "1", "shells", "", "Pos A", "", "", "", "0.0 0.0 -11.44"}));
  // The inch text after the metres is shown as the caliber; the next item has 0.0752 alone and
  // shows as 75mm. Neither gives a prefire, so both get the default of a shell, 2.8 s, the second
  // even without a category.
  CHECK((rowCells(rows, 5) == Cells{"7.6", "0.0", "2.8", "Three", "3\"", "", "shells", "", "", "", "", "", ""}));
  CHECK((rowCells(rows, 6) == Cells{"7.6", "0.0", "2.8", "Metric", "75mm", "", "", "", "", "", "", "", ""}));
}

// The tilt is the angle of the first two components, measured from the second axis: [1 0] gives 90
// and [-1 1] gives -45. [0 1] and [0 0] leave the cell empty. The third component of a velocity
// does not count: [1 0 5] still gives 90.
TEST_CASE("tilts from fountain angles and launch velocities", "[showImport][hbs]") {
  struct Case {
    const char16_t* vectors;
    const char* tilt;
  };
  const Case kCases[] = {
      {u"[:fountainAngle [1 0]]", "90.0"},
      {u"[:fountainAngle [-1 0]]", "-90.0"},
      {u"[:fountainAngle [-1 1]]", "-45.0"},
      {u"[:fountainAngle [0 1]]", ""},
      {u"[:fountainAngle [0 0]]", ""},
      {u"[:fountainAngle -1 1]", "-45.0"},
      {u"[:launchVelocity [1 0 5]]", "90.0"},
      // A velocity without an angle keeps the fountain's; one with an angle
      // replaces it.
      {u"[:fountainAngle [1 0]] [:launchVelocity [0 0 9]]", "90.0"},
      {u"[:fountainAngle [1 0]] [:launchVelocity [-1 0 9]]", "-90.0"},
      {u"[:fountainAngle [x 0]]", ""},
  };
  for (const Case& c : kCases) {
    INFO(u8(c.vectors));
    U_val rows = convert(scriptOf(u"[0 [sobInstance " + std::u16string(c.vectors) + u"]]").c_str());
    REQUIRE(rows.length() == 2);
    CHECK(cell(rows, 1, 7) == c.tilt);
  }
}

TEST_CASE("forged parent indexes count as no parent", "[showImport][hbs]") {
  // Item 1 names itself, 2 a later item, 3 one past the end, 4 a negative
  // index, 5 a fraction: each imports as an item of its own, and a chain
  // member among them heads its own chain.
  const std::u16string groups =
      u"[1800 [sobInstance [variation [:name \"first\"]]]"
      u" [sobInstance [parentSobInstanceRef 1] [variation [:name \"self\"]]]"
      u" [sobInstance [parentSobInstanceRef 4] [variation [:name \"later\"]]]]"
      u"[3600 [sobInstance [parentSobInstanceRef 1000000000000] [variation [:name \"past\"]]]"
      u" [sobInstance [parentSobInstanceRef -1] [isFieldChain true] [variation [:name \"negative\"]]]"
      u" [sobInstance [parentSobInstanceRef 0.5] [variation [:name \"fraction\"]]]]";
  U_val rows = convert(scriptOf(groups).c_str());
  REQUIRE(rows.length() == 7);
  const char* names[] = {"first", "self", "later", "past", "negative", "fraction"};
  // Row r holds item r - 1. The full list of names shows that no item was dropped, as "hidden" is
  // in the chain test for having a real parent.
  for (int r = 1; r <= 6; ++r) CHECK(cell(rows, r, 3) == names[r - 1]);
  // Row 5 is "negative": without a usable parent it starts chain 1 and keeps its own group's time,
  // 3600 / 1800 = 2.0.
  CHECK(cell(rows, 5, 5) == "1");
  CHECK(cell(rows, 5, 0) == "2.0");
}

namespace {

// The bytes of a gzip member holding count copies of the chunk.
std::string gzipOf(const std::string& chunk, int count) {
  z_stream z{};
  // Window bits 31 are zlib's 15 plus 16, which asks for a gzip header and trailer instead of
  // zlib's own.
  REQUIRE(deflateInit2(&z, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out;
  char buffer[1 << 16];
  // Runs count + 1 times: the extra pass has no input and passes Z_FINISH, which writes out what
  // deflate still holds and the trailer.
  for (int i = 0; i <= count; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = i < count ? uInt(chunk.size()) : 0;
    const int flush = i < count ? Z_NO_FLUSH : Z_FINISH;
    // A full buffer can mean that more output is waiting, so deflate is called again until it
    // leaves room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

TEST_CASE("hbs files through the import reader, hostile ones refused", "[showImport][hbs]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  Vey_hbsImportSources sources;
  auto read = [&](const std::string& name, const std::string& bytes, Vey_functions::ImportResult* result) {
    writeFile(dir + "/" + name, bytes);
    return Vey_functions::readImportFile(&platform, sources, wide(dir + "/" + name).c_str(), 0,
                                         Vey_functions::ImportShowRows, nullptr, false, result);
  };
  const std::string show =
      "(script (launches (1800 (sobInstance (variation (:name \"Red\") (:category shells) (:prefire 2))))))";
  {
    Vey_functions::ImportResult result;
    REQUIRE(read("plain.hbs", show, &result) == 0);
    REQUIRE(result.rows.length() == 2);
    CHECK(rowCells(result.rows, 1)[0] == "1.0");
    CHECK(rowCells(result.rows, 1)[3] == "Red");
    Vey_functions::ImportResult zipped;
    REQUIRE(read("zipped.hbs", gzipOf(show, 1), &zipped) == 0);
    CHECK(stringified(zipped.rows) == stringified(result.rows));
  }
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  std::string truncated = gzipOf(show, 1);
  truncated.resize(truncated.size() / 2);
  struct Hostile {
    const char* name;
    std::string bytes;
  };
  const Hostile kHostile[] = {
      {"truncated.hbs", truncated},
      {"png.hbs", gzipOf(png, 1)},
      {"empty.hbs", ""},
      {"deep.hbs", std::string(200000, '(') + std::string(200000, ')')},
      // 65 MB of blanks inflates past what an hbs show may hold.
      {"huge.hbs", gzipOf(std::string(1 << 20, ' '), 65)},
  };
  for (const Hostile& h : kHostile) {
    INFO(h.name);
    Vey_functions::ImportResult result;
    // The five causes give one answer: code 1, the same message and undefined rows, so a caller
    // gets no partial rows from a damaged file.
    CHECK(read(h.name, h.bytes, &result) == 1);
    CHECK(u8(result.error) == "||Corrupted file.");
    CHECK(result.rows.isUndefined());
  }
}

TEST_CASE("Built-in self-tests of the hbs show conversion", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"Vey_partsImporter::testNewDoItYourselfCsvFromCorvelBusinessSexpr()",
       &Vey_partsImport::Vey_partsImporter::testNewDoItYourselfCsvFromCorvelBusinessSexpr},
      {u"Vey_partsImporter::testRemoveCakeAndCandlePrefireFromDescription()",
       &Vey_partsImport::Vey_partsImporter::testRemoveCakeAndCandlePrefireFromDescription},
  };
  checkSelfTests(kTests);
}
