// Quotas and assortments apart from the tables: rounding and chain
// conversion of quota CSVs, the shares of an assortment's quota, finding
// assortments among part numbers, and recombining a usage CSV.
#include <catch.hpp>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "app/show/parts/vey_show_quotas.h"
#include "k/files/k_file.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A CSV value of text rows.
U_val csvOf(std::initializer_list<std::vector<const char16_t*>> rows) {
  // Fields go in as text, numbers included, so the code under test has to parse "2.5" or "abc"
  // itself. Rows may differ in length, which lets a case leave a column out.
  U_val csv = U_val::newArray();
  for (const auto& row : rows) {
    U_val r = U_val::newArray();
    for (const char16_t* field : row) r.getArrayZ()->push(U_val::newText(field));
    csv.getArrayZ()->push(r);
  }
  return csv;
}

// Parts rows holding just their part numbers.
U_val partRows(std::initializer_list<const char16_t*> numbers) {
  // The part number is stored as an interned symbol, the form that the lookups by part number
  // further down also use.
  U_val rows = U_val::newArray();
  for (const char16_t* n : numbers)
    rows.getArrayZ()->push(U_val::newMap(S::partNumber.get(), U_val(U::internSymbol(n))));
  return rows;
}

// Returns the printed form of the result, so one string comparison checks the grouping, the order
// of the constituents and whether each one is a symbol or a text. The local rows stay alive for
// the whole call, since only their inner array is passed on.
std::string assortmentsOf(std::initializer_list<const char16_t*> numbers) {
  U_val rows = partRows(numbers);
  return stringified(Vey_quotas::newAssortments(rows.getArrayZ()));
}

}  // namespace

TEST_CASE("Assortment shares: even split, the last takes the remainder, 64-bit arithmetic", "[show][quotas]") {
  // The results fit differences of rounded-down running totals: 10*1/3 = 3, 10*2/3 = 6 and 10*3/3
  // = 10 give 3, 3, 4. With quota 2 the totals are 0, 1, 2 and the shares 0, 1, 1; plain division
  // would give 0, 0, 2 and put everything on the last constituent.
  CHECK(Vey_quotas::assortmentShares(10, 3) == (std::vector<int64_t>{3, 3, 4}));
  CHECK(Vey_quotas::assortmentShares(2, 3) == (std::vector<int64_t>{0, 1, 1}));
  CHECK(Vey_quotas::assortmentShares(5, 1) == (std::vector<int64_t>{5}));
  // No constituents gives an empty list, so a count of zero must never reach a division.
  CHECK(Vey_quotas::assortmentShares(5, 0).empty());
  // j * q would overflow 32 bits here.
  std::vector<int64_t> big = Vey_quotas::assortmentShares(INT32_MAX, 1000);
  // Must hold before the loop and before big[0] is read, hence REQUIRE and not CHECK.
  REQUIRE(big.size() == 1000);
  // The sum is kept in 64 bits so that shares which add up to too much show as a wrong total and
  // do not overflow the test's own counter.
  int64_t total = 0;
  for (int64_t s : big) {
    CHECK(s >= 0);
    total += s;
  }
  CHECK(total == INT32_MAX);
  // The first share is the quota divided by the count and rounded down, here 2147483.
  CHECK(big[0] == INT32_MAX / 1000);
}

// Status 0 writes the quota and status 1 leaves the output as it was. The upper limit applies
// after rounding: 2147483647 still fits, while 2147483647.5 would round up to 2147483648 and is
// refused. NaN is refused too, although it compares as neither too small nor too large.
TEST_CASE("Rounded quotas: halves up, unfitting counts refused", "[show][quotas]") {
  struct Case {
    double quantity;
    int status;
    int32_t quota;
  };
  for (Case c : {Case{2.5, 0, 3}, Case{2.49, 0, 2}, Case{0, 0, 0}, Case{2147483647.0, 0, INT32_MAX},
                 Case{2147483647.5, 1, -7}, Case{1e300, 1, -7}, Case{std::nan(""), 1, -7}}) {
    // No case yields -7, so finding it afterwards proves that a refused quantity wrote nothing.
    int32_t quota = -7;
    CHECK(Vey_quotas::roundedQuota(&quota, c.quantity) == c.status);
    CHECK(quota == c.quota);
  }
}

TEST_CASE("Chain quantities convert only when the CSV counts differently from the user", "[show][quotas]") {
  // Equal flags convert and unequal flags do not. Both true multiplies by the devices per chain, 1
  // * 25 = 25; both false divides, 50 / 25 = 2.
  CHECK(Vey_quotas::convertChainQuantity(1, 25, true, true) == 25);
  CHECK(Vey_quotas::convertChainQuantity(50, 25, false, false) == 2);
  // With unequal flags the two sides count alike, so 3 stays 3 whatever the chain length.
  CHECK(Vey_quotas::convertChainQuantity(3, 25, true, false) == 3);
  CHECK(Vey_quotas::convertChainQuantity(3, 25, false, true) == 3);
  // A device count of 0 means no conversion. Multiplying would turn the quantity 3 into 0, and the
  // opposite direction would divide by zero.
  CHECK(Vey_quotas::convertChainQuantity(3, 0, true, true) == 3);
}

TEST_CASE("Reading a quota CSV", "[show][quotas]") {
  // Only CH2 has a device count, so the other part numbers in the CSV keep the quantity they are
  // listed with.
  U_val devices = U_val::newMap(U::internSymbol(u"CH2"), U_val(2.0));
  // Catch runs the test case anew for each section, so both sections start with an empty list.
  std::vector<Vey_quotas::QuotaEntry> entries;

  SECTION("rows in order; one-unit chains multiplied for a per-device user; unreadable rows skipped") {
    // The columns are found by header name, here in second and third place. Skipped are the
    // negative quantity, the one that is no number, the empty part number, the row too short to
    // hold one, and two quantities beyond 32 bits, the second only after rounding. LAST stands
    // behind them all to show that reading goes on after a bad row.
    U_val csv = csvOf({{u"x", u"quantity", u"partNumber"},
                       {u"", u"1", u"CH2"},
                       {u"", u"2.5", u" P 1 "},
                       {u"", u"-1", u"NEG"},
                       {u"", u"abc", u"BAD"},
                       {u"", u"3", u""},
                       {u"", u"9"},
                       {u"", u"3000000000", u"HUGE"},
                       {u"", u"2147483647.5", u"HUGER"},
                       {u"", u"4", u"LAST"}});
    REQUIRE(Vey_quotas::readQuotaCsv(&entries, csv.getArrayZ(), devices.getMapZ(), true, true) == 0);
    REQUIRE(entries.size() == 3);
    CHECK(entries[0].partNumber == U::internSymbol(u"CH2"));
    // One chain of two devices: 1 * 2 = 2.
    CHECK(entries[0].quota == 2);
    // Blanks around a part number are trimmed and the one inside is kept. Its quantity 2.5 rounds
    // up to 3.
    CHECK(entries[1].partNumber == U::internSymbol(u"P 1"));
    CHECK(entries[1].quota == 3);
    CHECK(entries[2].partNumber == U::internSymbol(u"LAST"));
    CHECK(entries[2].quota == 4);
  }
  SECTION("failures read nothing") {
    // An entry from before the calls shows whether a failing read clears or extends the caller's
    // list.
    entries.push_back({U::internSymbol(u"KEEP"), 1});
    U_val empty = U_val::newArray();
    // Header names must match in case: "Quantity" is not taken for "quantity".
    U_val noQuantity = csvOf({{u"partNumber", u"Quantity"}, {u"A", u"1"}});
    U_val notArray = csvOf({{u"partNumber", u"quantity"}, {u"A", u"1"}});
    // A row that is no array fails the whole CSV, unlike an unreadable field, which costs just its
    // row. The good row A before it must not reach the entries either.
    notArray.getArrayZ()->push(U_val(3.0));
    for (U_val* csv : {&empty, &noQuantity, &notArray})
      CHECK(Vey_quotas::readQuotaCsv(&entries, csv->getArrayZ(), devices.getMapZ(), false, true) == 1);
    REQUIRE(entries.size() == 1);
    CHECK(entries[0].partNumber == U::internSymbol(u"KEEP"));
  }
}

TEST_CASE("Finding assortments", "[show][quotas]") {
  // The constituents come out in order of their suffix, not of the rows, and X is left out because
  // nothing is numbered under it.
  CHECK(assortmentsOf({u"ABC", u"ABC-02", u"X", u"ABC-01"}) == R"([[ABC [#<"ABC-01"> #<"ABC-02">]]])");
  // Numbered parts alone make no assortment, as there is no row ABC to hold the quota.
  CHECK(assortmentsOf({u"ABC-01", u"ABC-03"}) == "[]");
  // The suffixes must run without a gap; 1 and 3 without 2 are refused as a whole, not cut down to
  // the first.
  CHECK(assortmentsOf({u"ABC", u"ABC-1", u"ABC-3"}) == "[]");
  // Numbering may start at 0 as well as at 1, and the suffix may have a single digit.
  CHECK(assortmentsOf({u"ABC", u"ABC-0", u"ABC-1"}) == R"([[ABC [#<"ABC-0"> #<"ABC-1">]]])");
  // A suffix that is no number is ignored and does not spoil the run 1, 2. "-1" has nothing before
  // the dash and so belongs to no assortment.
  CHECK(assortmentsOf({u"ABC", u"ABC-1", u"ABC-2", u"ABC-x", u"-1"}) == R"([[ABC [#<"ABC-1"> #<"ABC-2">]]])");
}

TEST_CASE("Recombining a usage CSV into assortments", "[show][quotas]") {
  U_val rows = partRows({u"ABC", u"ABC-01", u"ABC-02"});
  U_val assortments = Vey_quotas::newAssortments(rows.getArrayZ());

  SECTION("constituents removed, the sum appended") {
    // ABC has no row of its own here, so its two constituent rows go and a new row with 4 + 6 = 10
    // is added at the end. That leaves the header, Z and ABC.
    U_val csv = csvOf({{u"partNumber", u"quantity"}, {u"ABC-01", u"4"}, {u"Z", u"1"}, {u"ABC-02", u"6"}});
    REQUIRE(Vey_quotas::recombineAssortmentQuantities(csv.getArrayZ(), assortments.getArrayZ()) == 0);
    REQUIRE(csv.getArrayZ()->length() == 3);
    CHECK(u8(csv.getArrayZ()->arrayAtIndexZ(1)->wcsAtIndexZ(0)) == "Z");
    U_array* last = csv.getArrayZ()->arrayAtIndexZ(2);
    CHECK(u8(last->wcsAtIndexZ(0)) == "ABC");
    // The expected text is produced by the same ~p format as a number value, so the check does not
    // depend on how a whole double is printed.
    CHECK(u8(last->wcsAtIndexZ(1)) == takeText(U::format(u"~p", U_val(10.0))));
  }
  SECTION("an own row takes the sum, nothing appended; quantity may be the first column") {
    // The existing ABC row keeps its own use and gains that of its constituents: 1 + 4 + 6 = 11.
    // The header and that row remain.
    U_val csv = csvOf({{u"quantity", u"partNumber"}, {u"4", u"ABC-01"}, {u"1", u"ABC"}, {u"6", u"ABC-02"}});
    REQUIRE(Vey_quotas::recombineAssortmentQuantities(csv.getArrayZ(), assortments.getArrayZ()) == 0);
    REQUIRE(csv.getArrayZ()->length() == 2);
    CHECK(u8(csv.getArrayZ()->arrayAtIndexZ(1)->wcsAtIndexZ(0)) == takeText(U::format(u"~p", U_val(11.0))));
  }
  SECTION("a header without quantity changes nothing") {
    // Here quantity is the third column, behind another one, and the call returns 1. The two names
    // side by side pass in either order, as the sections above show.
    U_val csv = csvOf({{u"partNumber", u"x", u"quantity"}, {u"ABC-01", u"4", u"4"}});
    CHECK(Vey_quotas::recombineAssortmentQuantities(csv.getArrayZ(), assortments.getArrayZ()) == 1);
    CHECK(csv.getArrayZ()->length() == 2);
  }
}

namespace {

using Vey_tables::KindParts;
using Vey_tables::KindScript;

// Adds parts rows {partNumber quota? numDevices? available?} (a negative
// number leaves the key out).
void addParts(ShowFixture& f, std::initializer_list<std::tuple<const char16_t*, double, double, double>> parts) {
  // Zero counts as a value and is stored; just a negative number means that the key is absent. The
  // REQUIRE at the end stops the calling test case if the store refuses the rows.
  U_val rows = U_val::newArray();
  for (auto [number, quota, devices, available] : parts) {
    U_val row = U_val::newMap(S::partNumber.get(), U_val(U::internSymbol(number)));
    if (quota >= 0) row.getMapZ()->setAtKey(S::quota.get(), U_val(quota));
    if (devices >= 0) row.getMapZ()->setAtKey(S::numDevices.get(), U_val(devices));
    if (available >= 0) row.getMapZ()->setAtKey(S::available.get(), U_val(available));
    rows.getArrayZ()->push(row);
  }
  REQUIRE(f.store(KindParts)->addRows(nullptr, rows.getArrayZ()) == Ok);
}

// Returns -1 both for a part without a row and for a row without a quota, so a check for 0 also
// proves that the row exists and has its quota set. The row is looked up on each call, which keeps
// the result right after an edit.
double quotaOf(ShowFixture& f, const char16_t* number) {
  U_map* row = f.show->tables().partNumbersMap()->mapAtKey(U::internSymbol(number));
  double q = -1;
  if (row) row->doubleAtKeyPermissive(S::quota.get(), &q);
  return q;
}

// The same lookup for the available quantity, where -1 means no row or no such key.
double availableOf(ShowFixture& c, const char16_t* number) {
  U_map* row = c.show->tables().partNumbersMap()->mapAtKey(U::internSymbol(number));
  double a = -1;
  if (row) row->doubleAtKeyPermissive(S::available.get(), &a);
  return a;
}

// An undefined message gives an empty string, which no message expected below equals.
std::string messageText(const U_val& message) {
  return message.isUndefined() ? "" : u8(message.getArrayZ()->stringBuffer());
}

}  // namespace

TEST_CASE("The show's quotas and assortments against a parts collection", "[show][quotas]") {
  ShowFixture f;
  ShowFixture collection;
  // The collection is the parts table of a second show. Assortments and device counts are read
  // from there, while the quotas are written to the rows of f.
  f.app.partsCollection = collection.show->tables().session(KindParts)->table();
  addParts(collection, {{u"ABC", -1, -1, -1},
                        {u"ABC-01", -1, -1, -1},
                        {u"ABC-02", -1, -1, -1},
                        {u"ABC-03", -1, -1, -1},
                        {u"CH", -1, 2, -1},
                        {u"X", -1, 0, -1}});

  SECTION("assortments and device counts of the collection; none without one") {
    CHECK(stringified(f.show->parts().findAssortments(0)) == R"([[ABC [#<"ABC-01"> #<"ABC-02"> #<"ABC-03">]]])");
    // X has a device count of 0 and is left out, as are the parts with no count, so the map holds
    // CH alone.
    CHECK(stringified(f.show->parts().numDevicesByPartNumber(0)) ==
          stringified(U_val::newMap(U::internSymbol(u"CH"), U_val(2.0))));
    f.app.partsCollection = nullptr;
    CHECK(f.show->parts().findAssortments(0).isUndefined());
    U_val message;
    // Without a collection the call fails before it writes a message.
    CHECK(f.show->parts().redistributeAssortmentQuotas(false, &message, 0) == 1);
    CHECK(message.isUndefined());
  }
  SECTION("a quota CSV with redistribution: one undo step, unlisted parts 0, shares 3 3 4") {
    // OLD is missing from the CSV and must drop to 0. ABC-02 starts with 1 to show that its old
    // quota is not added to its share.
    addParts(f, {{u"OLD", 5, -1, -1}, {u"ABC-02", 1, -1, -1}});
    // With this setting the one CH chain of the CSV is multiplied by its two devices and ends as a
    // quota of 2.
    f.app.perUserSettings["interpretChainQuantitiesAsPerShell"] = U_val(true);
    U_val csv = csvOf({{u"partNumber", u"quantity"}, {u"ABC", u"10"}, {u"CH", u"1"}, {u"P", u"2.5"}});
    const int steps = f.store(KindParts)->numUndoSteps();
    REQUIRE(f.show->parts().applyQuotasCsv(csv.getArrayZ(), true, true, 0) == 0);
    // Setting the quotas and redistributing them must be undone together; two steps would let one
    // undo stop halfway.
    CHECK(f.store(KindParts)->numUndoSteps() == steps + 1);
    CHECK(quotaOf(f, u"OLD") == 0);
    // The quota of ABC moves to its constituents: 10 becomes 0 here and 3, 3, 4 below. ABC-01 and
    // ABC-03 had no row in the show and get one.
    CHECK(quotaOf(f, u"ABC") == 0);
    CHECK(quotaOf(f, u"ABC-01") == 3);
    CHECK(quotaOf(f, u"ABC-02") == 0 + 3);
    CHECK(quotaOf(f, u"ABC-03") == 4);
    CHECK(quotaOf(f, u"CH") == 2);
    CHECK(quotaOf(f, u"P") == 3);
  }
  SECTION("redistribution: preflight changes nothing; the messages") {
    addParts(f, {{u"ABC", 2, -1, -1}});
    U_val message;
    const std::string before = f.rowsText(KindParts);
    // The first argument asks for a preflight: the message is filled in, but the rows stay as they
    // were.
    REQUIRE(f.show->parts().redistributeAssortmentQuotas(true, &message, 0) == 0);
    CHECK(f.rowsText(KindParts) == before);
    CHECK(messageText(message) ==
          "||This function looks for effects representing assortments, and redistributes quotas to their "
          "constituents.  An assortment with part number XYZ should have constituents with part numbers XYZ-01, "
          "XYZ-02, etc.\nNumber of assortments: {{1}}\nPart numbers: {{ABC}}.");
    REQUIRE(f.show->parts().redistributeAssortmentQuotas(false, &message, 0) == 0);
    CHECK(messageText(message) == "||Summary\nNumber of assortments: {{1}}\nPart numbers: {{ABC}}.");
    CHECK(quotaOf(f, u"ABC") == 0);
    // A quota of 2 over three constituents splits into 0, 1, 1. The 0 is stored, since a missing
    // row would read as -1.
    CHECK(quotaOf(f, u"ABC-01") == 0);
    CHECK(quotaOf(f, u"ABC-02") == 1);
    CHECK(quotaOf(f, u"ABC-03") == 1);
    // The run before left ABC at 0, so there is nothing to redistribute and the call returns 1.
    CHECK(f.show->parts().redistributeAssortmentQuotas(false, &message, 0) == 1);
  }
  SECTION("a CSV that fails changes nothing") {
    addParts(f, {{u"OLD", 5, -1, -1}});
    const std::string before = f.rowsText(KindParts);
    U_val csv = csvOf({{u"partNumber", u"qty"}, {u"A", u"1"}});
    // The header has no quantity column. The read has to fail before unlisted parts are set to 0,
    // or OLD would lose its 5.
    CHECK(f.show->parts().applyQuotasCsv(csv.getArrayZ(), true, false, 0) == 1);
    CHECK(f.rowsText(KindParts) == before);
  }
}

TEST_CASE("Subtracting the show's use from a collection's available quantities", "[show][quotas]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  ShowFixture collection{ShowFixture::RealSessions{}};
  f.app.partsCollection = collection.show->tables().session(KindParts)->table();
  // S has no available quantity, so it matches by part number but has nothing to subtract from.
  addParts(collection, {{u"CH", -1, 2, 10}, {u"S", -1, -1, -1}});
  REQUIRE(f.addRows(KindScript,
                    u"[{[partNumber CH]} {[partNumber CH]} {[partNumber CH]} {[partNumber S]} "
                    u"{[partNumber NONE]}]") == Ok);
  U_val message;
  f.show->parts().subtractUsedFromAvailable(&message, 0, true);
  // With true as the last argument nothing is subtracted. The figures in the message count
  // distinct part numbers, not script rows: five rows use three numbers, of which CH and S match
  // and NONE does not.
  CHECK(availableOf(collection, u"CH") == 10);
  CHECK(messageText(message) ==
        "||This function subtracts the quantities of effects used in the show from the available quantities in the "
        "My effects or effects file window, for simple inventory management.\nNumber of matching part numbers: "
        "{{2}}\nNumber of non-matching part numbers: {{1}}\nTotal part numbers used in show: {{3}}\n");
  f.show->parts().subtractUsedFromAvailable(&message, 0, false);
  // Three CH rows lower the quantity from 10 to 9 and not to 7, because with two devices per chain
  // the three uses are not three chains.
  CHECK(availableOf(collection, u"CH") == 9);
  // S gets no available quantity of its own, yet the number in the message includes it among the
  // two matching parts.
  CHECK(availableOf(collection, u"S") == -1);
  CHECK(messageText(message) == "||Success!\nNumber of effect quantities updated: {{2}}");
}

TEST_CASE("Hostile quota files read the rows they can, or nothing", "[show][quotas]") {
  const std::string good = "partNumber,quantity,description\nA,3,red\nB,2.5,blue\nC,7,green\nD,1,gold\n";
  // Each ASCII character followed by a zero byte is UTF-16 in little endian order, which the
  // decoder has to recognise without a byte order mark.
  std::string utf16;  // little endian without a mark
  for (char c : good) {
    utf16 += c;
    utf16 += '\0';
  }
  std::string controls;
  for (int i = 1; i < 32; ++i) controls += char(i);
  // The data row has two fields against more than 100,000 in the header, and it must still be
  // read.
  std::string wideHeader = "partNumber,quantity";
  for (int i = 0; i < 100000; ++i) wideHeader += ",c" + std::to_string(i);
  wideHeader += "\nA,3\n";
  std::string manyRows = "partNumber,quantity\n";
  for (int i = 0; i < 1000000; ++i) manyRows += "P" + std::to_string(i) + ",1\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    size_t entries;
  };
  // The cuts fall at fixed places in the 70 bytes: 17 end inside the header word "quantity", 35
  // end after "A,3", and 52 end after the C of the third row, which then has no quantity. The PNG
  // and zip cases pass their length because the literals contain zero bytes, at which a plain C
  // string would end.
  const Case cases[] = {
      {"the whole file", good, 0, 4},
      {"empty", "", 1, 0},
      {"a quarter", good.substr(0, good.size() / 4), 1, 0},
      {"a half", good.substr(0, good.size() / 2), 0, 1},
      {"three quarters", good.substr(0, good.size() * 3 / 4), 0, 2},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, 0},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0quotas.csv", 20), 1, 0},
      {"UTF-16 without a mark", utf16, 0, 4},
      {"only control characters", controls, 1, 0},
      {"a header of 100,000 columns", wideHeader, 0, 1},
      // A part number that long is no name.
      {"a line of 100 MB", "partNumber,quantity\n" + std::string(100 * 1024 * 1024, 'P') + ",1\nA,2\n", 0, 1},
      {"a million rows", manyRows, 0, 1000000},
      {"a quantity of 10^400 and one that is no number", "partNumber,quantity\nA,1e400\nB,{[a 1]}\nC,1\n", 0, 1},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                             c.bytes.size(), 0, nullptr, nullptr, nullptr);
    // The decoder may return null, so an empty text takes its place. The buffer is freed once the
    // CSV has been built from it.
    U_val csv(false, K_file::newCsvFromText(text ? text : u"", K_file::CsvDetect, true));
    delete[] text;
    REQUIRE(csv.isArray());
    std::vector<Vey_quotas::QuotaEntry> entries{{U::internSymbol(u"KEPT"), 1}};
    // A null device map is allowed and means that no chain is converted.
    CHECK(Vey_quotas::readQuotaCsv(&entries, csv.getArrayZ(), nullptr, false, false) == c.status);
    // Success replaces what the list held, so KEPT is gone and just the rows read are counted.
    // Failure leaves KEPT as the one entry.
    CHECK(entries.size() == (c.status ? 1 : c.entries));
    // Counting first makes this one assertion per case, where a check on each entry would make a
    // million of them for the longest file.
    size_t negative = 0;
    for (const Vey_quotas::QuotaEntry& e : entries) negative += e.quota < 0;
    CHECK(negative == 0);
  }
}
