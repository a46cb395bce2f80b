// The firing table and the cue table: their headers, ignition times and
// device delays, address parts, cue buckets, quantities, timecode fields and
// the round trip through the CSV writer.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// Copies the CSV value into plain nested vectors so that Catch can compare whole tables with ==
// and print them on failure. Rows keep their own length here and are not padded, which is what
// lets the tests check the width of a row.
Table tableOf(const U_val& csv) {
  Table out;
  for (uint32_t r = 0; r < csv.length(); ++r) {
    U_val row = csv[U_val(int(r))];
    std::vector<std::string> cells;
    for (uint32_t c = 0; c < row.length(); ++c) cells.push_back(row[U_val(int(c))].toStdString());
    out.push_back(cells);
  }
  return out;
}

// REQUIRE ends the test case when the export fails, so tableOf is not run on a value that was left
// unfilled.
Table firing(ShowFixture& f) {
  U_val csv;
  REQUIRE(f.show->firingTable(&csv) == Ok);
  return tableOf(csv);
}

// chainsAsOne is passed straight through. It decides whether a chain counts as one item or as its
// separate rows in the quantity and price columns.
Table cues(ShowFixture& f, bool chainsAsOne) {
  U_val csv;
  REQUIRE(f.show->cueTable(&csv, chainsAsOne) == Ok);
  return tableOf(csv);
}

// Column index by header text.
size_t col(const Table& t, const std::string& header) {
  // Row 0 must be the header row. On an empty table at(0) throws, which fails the test instead of
  // reading out of bounds.
  for (size_t i = 0; i < t.at(0).size(); ++i)
    if (t[0][i] == header) return i;
  // FAIL throws, so the return below is not reached at run time. A misspelt header therefore stops
  // the test and does not silently select column 0.
  FAIL("no column " << header);
  return 0;
}

}  // namespace

// Four script rows cover three kinds: two members of chain 4, listed with the later one first, a
// row without a part, and a row whose module type has an address template. Later checks index the
// table by this input order.
TEST_CASE("firing table: header, chains, partless rows and addresses", "[exports]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindParts,
            u"[{[partNumber P2] [internalDelay 2000] [duration 1500] [partType "
            u"shell] [numDevices 3] [stdPrice 9]}]");
  f.addRows(Vey_tables::KindScript,
            u"[{[actionTime 12000] [partNumber P2] [chainRef 4]} {[actionTime "
            u"10000] [partNumber P2] [chainRef 4]}"
            u" {[actionTime 500] [duration 2500] [railAddress \"7\"] "
            u"[pinAddress \"3\"]}"
            u" {[actionTime 900] [moduleType hexSlat] [railAddress \"3-A\"] "
            u"[pinAddress \"b\"]}]");
  // The template is what splits the rail address \"3-A\" into a module part and a slat part. The
  // row above it in the data has no module type, so its rail address \"7\" stays whole and its
  // slat stays empty.
  f.app.addresser_.moduleTemplates["hexSlat"] = u"#99-$FF-#32";
  Table t = firing(f);
  const std::vector<std::string> header = {"FIRING_HEADER_ROW",
                                           "Time Cue Number",
                                           "Ignition Event Time",
                                           "Number Of Devices",
                                           "Duration",
                                           "Coordinates",
                                           "Chain Identifier",
                                           "Lockout Identifier",
                                           "Device Delay",
                                           "Prefire Delay",
                                           "Effect Name",
                                           "Caliber",
                                           "Category",
                                           "Angles",
                                           "Position Name",
                                           "Animation Description",
                                           "Module Description",
                                           "Module Address",
                                           "Slat Address",
                                           "Pin Address",
                                           "Firing Notes",
                                           "Product ID",
                                           "Manufacturer Product ID",
                                           "Animation ID",
                                           "Location Primary",
                                           "Location Secondary",
                                           "Price Per Device",
                                           "Mortar Caliber",
                                           "Track Identifier"};
  // One header row plus four script rows. This has to be a REQUIRE because the checks below index
  // up to t[4].
  REQUIRE(t.size() == 5);
  CHECK(t[0] == header);
  for (const auto& row : t) CHECK(row.size() == 29);
  // Row-store order: the chain's rows first.
  CHECK(t[1][0] == "FIRING_DATA_ROW");
  // Both chain members carry one ignition time, taken from the earliest member: action time 10000
  // ms less the part's internal delay of 2000 ms gives 8.0 s.
  CHECK(t[1][col(t, "Ignition Event Time")] == t[2][col(t, "Ignition Event Time")]);
  CHECK(t[1][col(t, "Ignition Event Time")] == "8.0");
  CHECK(t[2][col(t, "Device Delay")] == "0.0");
  // The first row acts at 12000 ms, 2000 ms after the chain's earliest member, so its delay is 2.0
  // s while the earliest member has 0.0. Input order does not matter for this.
  CHECK(t[1][col(t, "Device Delay")] == "2.0");
  CHECK(t[1][col(t, "Chain Identifier")] == "4");
  CHECK(t[1][col(t, "Category")] == "Shells");
  CHECK(t[1][col(t, "Number Of Devices")] == "1");
  // The part's price of 9 covers 3 devices, so one device costs 3.0. The row itself still reports
  // a single device.
  CHECK(t[1][col(t, "Price Per Device")] == "3.0");

  // Without a part there is no delay to subtract, so action time 500 ms is also the ignition time,
  // 0.5 s. Duration comes from the row's own 2500 ms. Price and chain are empty text, whereas the
  // device count is an explicit 0.
  const auto& partless = t[3];
  CHECK(partless[col(t, "Number Of Devices")] == "0");
  CHECK(partless[col(t, "Prefire Delay")] == "0.0");
  CHECK(partless[col(t, "Duration")] == "2.5");
  CHECK(partless[col(t, "Category")] == "Other");
  CHECK(partless[col(t, "Ignition Event Time")] == "0.5");
  CHECK(partless[col(t, "Module Address")] == "7");
  CHECK(partless[col(t, "Slat Address")] == "");
  CHECK(partless[col(t, "Pin Address")] == "3");
  CHECK(partless[col(t, "Price Per Device")] == "");
  CHECK(partless[col(t, "Chain Identifier")] == "");

  const auto& hex = t[4];
  CHECK(hex[col(t, "Module Address")] == "3");
  // The slat keeps the \"$\" that precedes its field in the template, while the module number is
  // written without the \"#\" of its own field.
  CHECK(hex[col(t, "Slat Address")] == "$A");
  CHECK(hex[col(t, "Pin Address")] == "b");
}

// The seconds prefix appears when the part is a cake or candle and its vdl text can be read as an
// effect. The other parts each break one of these conditions, so their text must come out
// unchanged or empty.
TEST_CASE(
    "firing table: a cake's or candle's animation description carries "
    "its duration",
    "[exports]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Which descriptions read as effect descriptions is the parser's call:
  // the real one reads the cake and the candle, not the gibberish.
  f.addRows(Vey_tables::KindParts,
            u"[{[partNumber K1] [partType cake] [duration 12345] [vdl \"25 "
            u"shot red cake\"]}"
            u" {[partNumber K2] [partType candle] [duration 8000] [vdl \"10 "
            u"shot candle\"]}"
            u" {[partNumber K3] [partType cake] [duration 5000] [vdl \"gibberish\"]}"
            u" {[partNumber S1] [partType shell] [duration 3000] [vdl \"red "
            u"peony\"]}"
            u" {[partNumber K4] [partType cake] [duration 5000]}"
            u" {[partNumber K5] [partType cake] [duration 2000] [vdl \"25 "
            u"shot red cake\"]}]");
  // The last row is a chain member: its own duration is the effective one.
  f.addRows(Vey_tables::KindScript,
            u"[{[actionTime 1000] [partNumber K1]} {[actionTime 2000] "
            u"[partNumber K2]}"
            u" {[actionTime 3000] [partNumber K3]} {[actionTime 4000] "
            u"[partNumber S1]}"
            u" {[actionTime 5000] [partNumber K4]} {[actionTime 6000] "
            u"[partNumber K5] [chainRef 3] [duration 1500]}]");
  f.app.log.clear();
  Table t = firing(f);
  // Six script rows and the header. Row n of the table belongs to the nth script row, which the
  // checks below rely on.
  REQUIRE(t.size() == 7);
  const size_t c = col(t, "Animation Description");
  // 12345 ms is 12.345 s, which becomes 12.35 with two decimals; truncation would give 12.34.
  CHECK(t[1][c] == "12.35s 25 shot red cake");  // rounded half up
  CHECK(t[2][c] == "8s 10 shot candle");        // a whole number of seconds
  CHECK(t[3][c] == "gibberish");                // does not read
  CHECK(t[4][c] == "red peony");                // not a cake or candle
  CHECK(t[5][c] == "");                         // no description
  // The part says 2000 ms but the chained row says 1500 ms, and the row wins: 1.5s. The trailing
  // zero of 1.50 is dropped.
  CHECK(t[6][c] == "1.5s 25 shot red cake");
  // The decimal-mark preference changes nothing of these texts.
  f.app.decimalComma = true;
  // Comparing the complete table, not just one column, also shows that the other cells ignore the
  // preference.
  CHECK(firing(f) == t);
}

// Seven script rows fall into three cues: a chain of four, two rows at position A with equal time
// and address, and one row at position B. Only the position and the lockout set the last row apart
// from the pair, so position must be part of what separates cues.
TEST_CASE("cue table: buckets, quantities and fields", "[exports]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindParts,
            u"[{[partNumber C] [internalDelay 150000] [duration 2500] "
            u"[partType cake] [numDevices 4] [stdPrice 10]"
            u" [size 30000] [description \"Cake\"] [manufacturer \"Maker\"]}"
            u" {[partNumber S] [internalDelay 500] [partType shell] [stdPrice "
            u"3] [duration 2500]}]");
  f.addRows(Vey_tables::KindScript,
            u"[{[actionTime 3723500] [partNumber S] [position A] [railAddress "
            u"\"1\"] [pinAddress \"2\"]}"
            u" {[actionTime 3723500] [partNumber S] [position A] [railAddress "
            u"\"1\"] [pinAddress \"2\"]"
            u" [lockout \"12\"]}"
            u" {[actionTime 3723500] [partNumber S] [position B] [railAddress "
            u"\"1\"] [pinAddress \"2\"]"
            u" [lockout \"123\"]}"
            u" {[actionTime 1000] [partNumber C] [chainRef 1] [lockout "
            u"\"A1\"]} {[actionTime 1100] [partNumber C] [chainRef 1]}"
            u" {[actionTime 1200] [partNumber C] [chainRef 1]} {[actionTime "
            u"1300] [partNumber C] [chainRef 1]}]");
  // The same data is exported in both counting modes. The number of cues stays at three; for the
  // chain only quantity and price differ.
  for (bool asOne : {true, false}) {
    Table t = cues(f, asOne);
    REQUIRE(t.size() == 4);
    CHECK(t[0].size() == 28);
    CHECK(t[0][0] == "CUE");
    CHECK(t[0][27] == "TILT");
    // The chain comes first in time.
    const auto& chain = t[1];
    // Cue numbers start at 0, so the third cue further down is number 2.
    CHECK(chain[col(t, "CUE")] == "0");
    CHECK(chain[col(t, "QTY")] == (asOne ? "1" : "4"));
    // The part's internal delay of 150000 is too large for this field and is held at 99999.
    CHECK(chain[col(t, "PFT")] == "99999");
    // The part size of 30000 is written divided by 1000.
    CHECK(chain[col(t, "CAL")] == "30");
    // Lockout \"A1\" is not two digits, so the field stays empty. The three-digit \"123\" of the
    // last cue is dropped in the same way.
    CHECK(chain[col(t, "CGHZ")] == "");
    // A chain lasts from its first row to its last: 300 ms, 9 frames.
    CHECK(chain[col(t, "DUR")] == "0009");
    CHECK(chain[col(t, "TYPE")] == "cake");
    CHECK(chain[col(t, "Effect Description")] == "Cake");
    CHECK(chain[col(t, "MFG")] == "Maker");
    // Four times the price per device (10 / 4 when chains count as one).
    CHECK(chain[col(t, "PRICE1")] == (asOne ? "10.0" : "40.0"));
    const auto& pair = t[2];
    // The two rows merge although only one of them has a lockout. The merged cue then leaves the
    // lockout field empty, as checked below.
    CHECK(pair[col(t, "QTY")] == "2");
    CHECK(pair[col(t, "POS")] == "A");
    // These four columns are hours, minutes, seconds and frames. 3723500 ms is 1 h 2 min 3.5 s,
    // and half a second is 15 frames at 30 per second. The part's 500 ms delay is not subtracted
    // here; doing so would give 00 frames.
    CHECK((std::vector<std::string>{pair[1], pair[2], pair[3], pair[4]} ==
           std::vector<std::string>{"01", "02", "03", "15"}));
    // Seconds and frames are run together: 2500 ms is 02 seconds and 15 frames.
    CHECK(pair[col(t, "DUR")] == "0215");
    CHECK(pair[col(t, "MODULE")] == "1");
    CHECK(pair[col(t, "PIN")] == "2");
    CHECK(pair[col(t, "CGHZ")] == "");
    CHECK(t[3][col(t, "QTY")] == "1");
    CHECK(t[3][col(t, "POS")] == "B");
    CHECK(t[3][col(t, "CGHZ")] == "");
    CHECK(t[3][col(t, "CUE")] == "2");
  }
  // A separate fixture gives a cue made of one row with a valid lockout, so the value is not lost
  // through merging as it is for the pair above.
  SECTION("two digits of lockout are written") {
    ShowFixture g{ShowFixture::RealSessions{}};
    g.addRows(Vey_tables::KindScript, u"[{[actionTime 5] [lockout \"12\"]}]");
    Table t = cues(g, true);
    CHECK(t[1][col(t, "CGHZ")] == "12");
  }
}

// The address joins a one-character rail and a two-digit hexadecimal pin and writes it in upper
// case, so \"1\" and \"2f\" give \"12F\". A two-character rail or a pin that is not hexadecimal
// leaves the address empty, yet the row is still exported.
TEST_CASE("cue table: the pyrodigital address", "[exports]") {
  struct Case {
    const char16_t* rail;
    const char16_t* pin;
    std::string addr;
  };
  for (Case c : {Case{u"1", u"2f", "12F"}, Case{u"12", u"34", ""}, Case{u"1", u"zz", ""}}) {
    ShowFixture f{ShowFixture::RealSessions{}};
    // Links the module type used in the rows to its controller. The CONTROL column shows the
    // controller's name, not the module type \"pd\".
    f.app.addresser_.moduleControllers["pd"] = S::pyrodigital.get();
    std::u16string rows = u"[{[actionTime 5] [moduleType pd] [railAddress \"" + std::u16string(c.rail) +
                          u"\"] [pinAddress \"" + c.pin + u"\"]}]";
    f.addRows(Vey_tables::KindScript, rows.c_str());
    Table t = cues(f, true);
    CHECK(t[1][col(t, "ADDR")] == c.addr);
    CHECK(t[1][col(t, "CONTROL")] == "pyrodigital");
    // The module column stays empty for this controller even when no combined address could be
    // formed.
    CHECK(t[1][col(t, "MODULE")] == "");
  }
}

// The description holds a comma and quotation marks, and the notes hold a semicolon, so cells
// survive the trip only if the writer quotes and escapes them and the reader undoes exactly that.
TEST_CASE("exports written as UTF-8 CSV read back with the same cells", "[exports]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindParts,
            u"[{[partNumber P] [internalDelay 100] "
            u"[description \"Gold, \\\"willow\\\"\"]}]");
  f.addRows(Vey_tables::KindScript, u"[{[actionTime 1000] [partNumber P] [scriptNotes \"a;b\"]}]");
  for (int which = 0; which < 2; ++which) {
    U_val csv;
    REQUIRE((which == 0 ? f.show->firingTable(&csv) : f.show->cueTable(&csv, true)) == Ok);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    REQUIRE(K_file::newCsvBytes(&bytes, &size, csv.getArrayZ(), S::csv.get(), U_string::EncodingUtf8, false, 3, false,
                                u'?') == Ok);
    // Guards the byte reads on the next line, which look for a UTF-8 byte order mark that must not
    // be written.
    REQUIRE(size > 3);
    CHECK_FALSE((bytes[0] == 0xEF && bytes[1] == 0xBB));
    char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, size, 1, nullptr, nullptr, nullptr);
    // The byte array belongs to the caller and can go once it has been decoded, because the text
    // is a separate allocation.
    delete[] bytes;
    U_val back(false, K_file::newCsvFromText(text, K_file::CsvComma, true));
    // The text is freed before the comparison, so the parsed table must hold its own copies of the
    // cells.
    delete[] text;
    CHECK(tableOf(back) == tableOf(csv));
  }
}
