// Flights and chains of copies on a show of real sessions: the number of
// copies, their time and angle steps, new chains, the selection left, fans
// within each flight, one undo step, and the user's clipboard left alone.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "session/timing_test_support.h"
#include "test_support.h"
#include "u/value/u_intern.h"

namespace {

constexpr int kScript = Vey_tables::KindScript;

// Ends the test case if the text is not an array. The result must outlive any use of the pointer
// that getArrayZ gives.
U_val args(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isArray());
  return v;
}

std::string clipboardText(K_platformApi* platform) {
  char16_t* text = platform->newClipboardWcs();
  std::string out = text ? u8(text) : "<none>";
  delete[] text;
  return out;
}

// Two events at P1 and P2, selected; a third row, unselected, holds chain 1.
struct FlightsShow : TimingShow {
  // Only P2 has a pan, so angle steps can be checked both on a set value and on a missing one.
  // Chain 1 on the third row makes the first free chain number 2.
  FlightsShow()
      : TimingShow(
            u"[{[position P1] [actionTime 1000] [partNumber a]} {[position P2] [actionTime 2000] [pan 30.0]"
            u" [partNumber b]} {[position P3] [actionTime 5000] [chainRef 1]}]") {
    selectOnly({0, 1});
  }
  // The parsed options are a temporary that lives until the call returns.
  int run(const char16_t* options) { return script()->choreography().duplicateIntoFlights(args(options).getArrayZ()); }
  // The key's values of the rows at the position, in the order they were
  // added.
  std::string at(const char* position, const char* key) {
    // The store's row order need not be the order of adding, so each value is paired with its
    // row's sid and the pairs are sorted. An original therefore comes before its copies, and the
    // nth value belongs to copy n - 1.
    std::string out;
    std::vector<std::pair<int32_t, std::string>> values;
    U_array* rows = store(kScript)->rows();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (nameOf(row->symbolAtKey(S::position.get())) != position) continue;
      values.push_back({storedRowSid(store(kScript), i), stringified(row->valAtKey(U::internSymbolFromChars(key)))});
    }
    std::sort(values.begin(), values.end());
    for (const auto& [sid, v] : values) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  // The selected rows' positions and times, in the order they were added.
  std::string selection() {
    // Sorted by sid as in at(), so the text also shows in which order the copies were made.
    std::vector<std::pair<int32_t, std::string>> values;
    U_array* rows = store(kScript)->rows();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (!K_rowStoreApi::isPlainRowSelected(row)) continue;
      values.push_back({storedRowSid(store(kScript), i), nameOf(row->symbolAtKey(S::position.get())) + "@" +
                                                             stringified(row->valAtKey(S::actionTime.get()))});
    }
    std::sort(values.begin(), values.end());
    std::string out;
    for (const auto& [sid, v] : values) out += (out.empty() ? "" : " ") + v;
    return out;
  }
};

}  // namespace

// The count is of devices, so each selected event gets one copy fewer: with 4 devices, two events
// give 2 * 3 new rows beside the 3 old ones, 9 in all. Copy k is moved by k steps. The time step
// is in seconds and the stored time in milliseconds: 0.1 turns 1000 into 1100 and 1200, while
// 0.0004 is 0.4 ms and rounds to nothing. A missing tilt counts as 0, hence undefined, -2.5, -5.0.
TEST_CASE("Flights: copies with steps of time and angles", "[session][flights]") {
  struct Case {
    const char* what;
    const char16_t* options;
    uint32_t rows;
    std::string p1Times, p2Pans, p1Tilts;
  };
  const Case cases[] = {
      {"one copy without a count", u"[]", 5, "1000 1000", "30.0 30.0", "undefined undefined"},
      {"four devices make three copies", u"[:devicesPerFlightOrChain 4]", 9, "1000 1000 1000 1000",
       "30.0 30.0 30.0 30.0", "undefined undefined undefined undefined"},
      {"time and pan steps add up copy by copy", u"[:devicesPerFlightOrChain 3 :timeInterval 0.1 :pan 5]", 7,
       "1000 1100 1200", "30.0 35.0 40.0", "undefined undefined undefined"},
      {"tilt and spin steps", u"[:devicesPerFlightOrChain 3 :tilt -2.5 :spin 90]", 7, "1000 1000 1000",
       "30.0 30.0 30.0", "undefined -2.5 -5.0"},
      {"a time step rounds to whole milliseconds", u"[:timeInterval 0.0004]", 5, "1000 1000", "30.0 30.0",
       "undefined undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    FlightsShow f;
    // Building the show may leave undo steps of its own, so only the difference is checked.
    const int steps = f.steps();
    REQUIRE(f.run(c.options) == Ok);
    CHECK(f.count(kScript) == c.rows);
    CHECK(f.steps() == steps + 1);
    CHECK(f.at("P1", "actionTime") == c.p1Times);
    CHECK(f.at("P2", "pan") == c.p2Pans);
    CHECK(f.at("P1", "tilt") == c.p1Tilts);
    // Copies keep the part and draw new random seeds.
    CHECK(f.at("P1", "partNumber").find("undefined") == std::string::npos);
    // The unselected row must neither move nor be copied.
    CHECK(f.at("P3", "actionTime") == "5000");
    // A single undo has to take back all copies and steps together.
    REQUIRE(f.undo() == Ok);
    CHECK(f.count(kScript) == 3);
    CHECK(f.times() == "1000 2000 5000");
  }
  FlightsShow f;
  REQUIRE(f.run(u"[:devicesPerFlightOrChain 250]") == Ok);
  // The number of copies is capped at 100 for each event; 250 devices would otherwise give 249.
  CHECK(f.count(kScript) == 3 + 2 * 100);
}

// With :intoChain the originals join the new chains too, so each event and its copies share one
// number. A copy at a later time thereby still belongs with its original.
TEST_CASE("Flights: into new chains, undone in one step", "[session][flights]") {
  FlightsShow f;
  const int steps = f.steps();
  REQUIRE(f.run(u"[:devicesPerFlightOrChain 3 :intoChain :timeInterval 0.5]") == Ok);
  CHECK(f.steps() == steps + 1);
  // Chain 1 is taken: the first event and its copies share 2, the second 3.
  CHECK(f.at("P1", "chainRef") == "2 2 2");
  CHECK(f.at("P2", "chainRef") == "3 3 3");
  CHECK(f.at("P3", "chainRef") == "1");
  CHECK(f.at("P2", "actionTime") == "2000 2500 3000");
  // All copies of the first event are added before those of the second, and originals and copies
  // are left selected together.
  CHECK(f.selection() == "P1@1000 P2@2000 P1@1500 P1@2000 P2@2500 P2@3000");
  REQUIRE(f.undo() == Ok);
  CHECK(f.count(kScript) == 3);
  // The undo must also take the chain numbers off the originals, which were edited and not added.
  CHECK(f.chains() == "undefined undefined 1");
}

// Here :intoChain is not given, yet the copies of a chained event do not join its chain 4, which
// would lengthen it. They get the free number 1, although 4 is in use, so new numbers do not
// simply follow the highest one. The original and its unselected partner stay in chain 4.
TEST_CASE("Flights: a chained event's copies share one new chain of their own", "[session][flights]") {
  TimingShow f(u"[{[position P1] [actionTime 0] [chainRef 4]} {[position P1] [actionTime 100] [chainRef 4]}]");
  f.selectOnly({0});
  REQUIRE(f.script()->choreography().duplicateIntoFlights(args(u"[:devicesPerFlightOrChain 3]").getArrayZ()) == Ok);
  CHECK(f.chains() == "4 4 1 1");
}

// The second show runs without the option and keeps the originals selected. Its copies have the
// originals' times because no time step is given.
TEST_CASE("Flights: only the copies stay selected when asked", "[session][flights]") {
  FlightsShow f;
  REQUIRE(f.run(u"[:devicesPerFlightOrChain 3 :timeInterval 0.1 :leaveOnlyTheCopiesSelected]") == Ok);
  CHECK(f.selection() == "P1@1100 P1@1200 P2@2100 P2@2200");
  FlightsShow g;
  REQUIRE(g.run(u"[:devicesPerFlightOrChain 2]") == Ok);
  CHECK(g.selection() == "P1@1000 P2@2000 P1@1000 P2@2000");
}

// Events are fanned together when they share position and time, or a chain. With a step of 0.2 the
// copies stand at 1000, 1200 and 1400: in one chain they are still fanned, without one each stands
// alone. Copying then still succeeds and leaves pan and tilt unset.
TEST_CASE("Flights: each flight is fanned among itself", "[session][flights]") {
  struct Case {
    const char* what;
    const char16_t* options;
    std::string p1Tilts, p1Pans;
  };
  const Case cases[] = {
      {"a flight of three", u"[:devicesPerFlightOrChain 3 :angleInterval 10]", "-10.0 undefined 10.0",
       "90.0 90.0 90.0"},
      {"a chain of three", u"[:devicesPerFlightOrChain 3 :angleInterval 10 :intoChain :timeInterval 0.2]",
       "-10.0 undefined 10.0", "90.0 90.0 90.0"},
      {"copies at other times are no flight", u"[:devicesPerFlightOrChain 3 :angleInterval 10 :timeInterval 0.2]",
       "undefined undefined undefined", "undefined undefined undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    FlightsShow f;
    const int steps = f.steps();
    REQUIRE(f.run(c.options) == Ok);
    // Copying and fanning are two edits of the rows but must make one undo step.
    CHECK(f.steps() == steps + 1);
    CHECK(f.at("P1", "tilt") == c.p1Tilts);
    CHECK(f.at("P1", "pan") == c.p1Pans);
    REQUIRE(f.undo() == Ok);
    CHECK(f.count(kScript) == 3);
    // In the fanned cases P2's own pan of 30 was replaced by 90, so its return shows that the undo
    // covers the fan as well as the copies.
    CHECK(f.at("P2", "pan") == "30.0");
  }
}

TEST_CASE("Flights: the user's clipboard is left alone", "[session][flights]") {
  FlightsShow f;
  K_platformApi* platform = f.app.platform();
  // Set before the run, so that there is a text which the copying could overwrite.
  platform->setClipboardText(u"the user's text");
  REQUIRE(f.run(u"[:devicesPerFlightOrChain 3 :intoChain]") == Ok);
  CHECK(clipboardText(platform) == "the user's text");
}

// A count of 0 or 1 leaves no copy to make and is refused with 1, unlike a missing count, which
// means one copy. A refusal must add neither rows nor undo steps.
TEST_CASE("Flights: refusals and values that are not finite", "[session][flights]") {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    const char16_t* options;
  };
  const Case cases[] = {
      {"one device", u"[:devicesPerFlightOrChain 1]"},
      {"no devices", u"[:devicesPerFlightOrChain 0]"},
      {"a negative time step", u"[:timeInterval -0.1]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    FlightsShow f;
    const int steps = f.steps();
    CHECK(f.run(c.options) == 1);
    CHECK(f.steps() == steps);
    CHECK(f.count(kScript) == 3);
  }
  FlightsShow f;
  const int steps = f.steps();
  // This overload takes the number of copies, not of devices, as its first argument, so 0 is
  // refused here.
  CHECK(f.script()->choreography().duplicateIntoFlights(0, false, 0, 0, 0, 0, 0, false, false) == 1);
  // One copy would be a valid request, but the session of the positions has no events to copy.
  CHECK(f.session(Vey_tables::KindPositions)
            ->choreography()
            .duplicateIntoFlights(1, false, 0, 0, 0, 0, 0, false, false) == 1);
  f.store(kScript)->unselectAllRows();
  CHECK(f.run(u"[]") == 1);
  CHECK(f.steps() == steps);
  // Steps and options that are not finite count as none.
  f.selectOnly({0});
  // Two copies beside the original make three rows at 1000. Had a step of NaN or infinity been
  // added, the time or the pan would show it.
  REQUIRE(f.script()->choreography().duplicateIntoFlights(2, false, nan, inf, nan, -inf, nan, true, false) == Ok);
  CHECK(f.at("P1", "actionTime") == "1000 1000 1000");
  CHECK(f.at("P1", "pan") == "undefined undefined undefined");
  U_val options = args(u"[:devicesPerFlightOrChain 0 :timeInterval 0 :pan 0]");
  // Indexes 1, 3 and 5 are the values after the three keys. A NaN count is taken as missing and
  // gives one copy, whereas the 0 it replaces would be refused.
  for (uint32_t at : {1u, 3u, 5u}) options.getArrayZ()->setAtIndex(at, U_val(nan));
  f.selectOnly({0});
  REQUIRE(f.script()->choreography().duplicateIntoFlights(options.getArrayZ()) == Ok);
  // Three rows stood at P1 after the call before, and one copy makes four.
  CHECK(f.at("P1", "actionTime") == "1000 1000 1000 1000");
}

// Works on a text table like that of copied cells: a header row of column keys, then one row for
// each event, edited in place. The arguments after the table are the chain flag, the chain number
// and the steps of time, pan, tilt and spin.
TEST_CASE("Flights: offsetting copied cells", "[session][flights]") {
  TimingShow f(u"[{[actionTime 0]}]");
  Vey_editSession* script = f.script();
  K_table* view = script->table();
  // The cell read back through its column.
  auto value = [&](const U_val& table, uint32_t row, const char* key) {
    // The column is looked up twice, since its place in the view need not be its place in the
    // copied table. Reading the text through the view's column compares values, whatever way the
    // offset cell was spelled.
    uint32_t column = 0;
    REQUIRE(view->columnIndexOfKey(U::internSymbolFromChars(key), &column) == Ok);
    U_array* header = table[0].getArrayZ();
    for (uint32_t c = 0; c < header->length(); ++c)
      if (u8(header->valAtIndex(c).getWcsPermissive()) == key)
        return view->cellValueFromText(nullptr, column, table[int(row)][int(c)].getWcsPermissive(),
                                       S::kw_defaultIfInvalid.get());
    FAIL("no column " << key);
    return U_val();
  };
  U_val table = textTable(u"chainRef\tactionTime\tpan\ttilt\tspin\n\t1\t\t10.5\t\n7\tnot a time\t3\t\t\n");
  REQUIRE(script->choreography().offsetCopiedEventRows(table.getArrayZ(), true, 9, 0.25, 0, -1.5, 2) == Ok);
  CHECK(stringified(value(table, 1, "chainRef")) == "9");
  CHECK(stringified(value(table, 2, "chainRef")) == "9");
  // Cell times are in seconds: "1" is 1000 ms, and the step of 0.25 adds 250.
  CHECK(stringified(value(table, 1, "actionTime")) == "1250");
  CHECK(stringified(value(table, 2, "actionTime")) == "250");  // not a time: the step alone
  CHECK(value(table, 1, "tilt").doublePermissiveZ() == Approx(9));
  // An empty cell counts as 0, so the step alone remains.
  CHECK(value(table, 2, "tilt").doublePermissiveZ() == Approx(-1.5));
  CHECK(value(table, 2, "spin").doublePermissiveZ() == Approx(2));
  CHECK(value(table, 2, "pan").doublePermissiveZ() == Approx(3));  // a zero step leaves the cell
  // A negative time step moves no time; without the chain flag the chain
  // cell stays.
  REQUIRE(script->choreography().offsetCopiedEventRows(table.getArrayZ(), false, 3, -1, 0, 0, 0) == Ok);
  CHECK(stringified(value(table, 1, "actionTime")) == "1250");
  CHECK(stringified(value(table, 1, "chainRef")) == "9");

  // Refused: a column missing, or no event row.
  for (const char16_t* text :
       {u"actionTime\tpan\ttilt\tspin\n1000\t\t\t\n", u"chainRef\tactionTime\tpan\ttilt\tspin\n"}) {
    U_val refused = textTable(text);
    // The table is compared as a whole, because a refusal must come before the first cell is
    // changed.
    const std::string before = stringified(refused);
    CHECK(script->choreography().offsetCopiedEventRows(refused.getArrayZ(), true, 1, 1, 1, 1, 1) == 1);
    CHECK(stringified(refused) == before);
  }
  CHECK(script->choreography().offsetCopiedEventRows(nullptr, true, 1, 1, 1, 1, 1) == 1);
}
