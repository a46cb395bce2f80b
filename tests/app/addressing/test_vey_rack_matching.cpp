// Matching events to racks and tubes: each scenario is a table entry of
// rack parts, events and the racks the matching opens.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/addressing/vey_rack_matching.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_racks;

namespace {

std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return ascii(buffer);
}

struct Rack {
  const char16_t* partNumber;
  const char16_t* vdl;  // escaped for the value reader
  int tubes;
  double sizeMm = 75;
  const char16_t* rackType = nullptr;
};

constexpr double kNone = 1e9;  // no pan and tilt

struct Event {
  const char16_t* part;
  int time;
  double pan = kNone, tilt = kNone;
  const char16_t* rackType = nullptr;
};

std::u16string rackText(const Rack& r, int sid) {
  std::u16string text = u"{[partNumber " + std::u16string(r.partNumber) + u"] [partType rack] [vdl \"" + r.vdl +
                        u"\"] [numTubes " + number(r.tubes) + u"] [sid " + number(sid) + u"]";
  if (r.sizeMm > 0) text += u" [size " + number(r.sizeMm * 1000) + u".2]";
  if (r.rackType) text += u" [rackType " + std::u16string(r.rackType) + u"]";
  return text + u"}";
}

std::u16string eventText(const Event& e, int sid) {
  std::u16string text = u"{[partNumber " + std::u16string(e.part) + u"] [position pos1] [actionTime " + number(e.time) +
                        u"] [sid " + number(sid) + u"]";
  if (e.pan != kNone) text += u" [pan " + number(e.pan) + u"] [tilt " + number(e.tilt) + u"]";
  if (e.rackType) text += u" [rackType " + std::u16string(e.rackType) + u"]";
  return text + u"}";
}

// p110 a 75 mm single shot, p100 a 75 mm shell, p101 a shell without size,
// p102 a 50 mm comet, p120 a 75 mm cake.
U_val effectParts() {
  return U::read(
      u"{[p110 {[partNumber p110] [partType single_shot] [size 75000.2] [description \"violet comet\"]}]"
      u" [p100 {[partNumber p100] [partType shell] [size 75000.2] [description \"red peony\"]}]"
      u" [p101 {[partNumber p101] [partType shell]}]"
      u" [p102 {[partNumber p102] [partType comet] [size 50000.2]}]"
      u" [p120 {[partNumber p120] [partType cake] [size 75000.2]}]}");
}

const std::vector<Event> kStandard = {
    {u"p110", 1000, 0, 0}, {u"p110", 1010, 0, 30}, {u"p110", 1020, 0, 30}, {u"p110", 1020, 0, -30}, {u"p100", 1030}};

struct Case {
  const char* name;
  std::vector<Rack> racks;
  std::vector<Event> events;
  int newRacks;
  int unmatched;
  std::vector<const char16_t*> angles;  // nullptr: no rackAngle
  std::vector<const char16_t*> parts;   // empty: not checked
};

struct Outcome {
  U_val racks;
  int32_t unmatched = -1;
  U_val unmatchedRows;
};

Outcome match(const std::vector<Rack>& racks, const std::vector<Event>& events) {
  std::u16string rackList = u"[", eventList = u"[";
  int sid = 1;
  for (const Rack& r : racks) rackList += rackText(r, sid++) + u" ";
  for (const Event& e : events) eventList += eventText(e, sid++) + u" ";
  U_val rackParts = U::read((rackList + u"]").c_str());
  U_val eventRows = U::read((eventList + u"]").c_str());
  U_val parts = effectParts();
  Outcome out;
  out.unmatchedRows = U_val::newArray();
  out.racks = U_val(false, newMatchedRacks(eventRows.getArrayZ(), rackParts.getArrayZ(), &out.unmatched,
                                           parts.getMapZ(), out.unmatchedRows.getArrayZ()));
  return out;
}

}  // namespace

TEST_CASE("matching events to racks", "[addressing][racks]") {
  const Rack r50{u"r50", u"rack", 3, 50};
  const Rack r103{u"r103", u"single_shot adjustable_tube_angle", 4};
  const Rack r104banana{u"r104", u"single_shot adjustable_row_angle", 3, 75, u"banana"};
  const Rack r105banana{u"r105", u"single_shot -30 0 30", 3, 75, u"banana"};
  const Rack r106{u"r106", u"single_shot fixed_angle rack 0 0 0", 3};
  const Rack r107{u"r107", u"single_shot rack 0 30 -30 (2)", 4};
  const Rack fan35{u"r105",
                   u"single_shot -10 (7 x 75mm -15 -10 -5 0 5 10 15) -5 (7 x 75mm -15 -10 -5 0 5 10 15)  0 (7 x 75mm "
                   u"-15 -10 -5 0 5 10 15)  5 (7 x 75mm -15 -10 -5 0 5 10 15)  10 (7 x 75mm -15 -10 -5 0 5 10 15)",
                   35};
  const std::vector<Event> anglesAtPan90 = {{u"p110", 1000, 0, 0},
                                            {u"p110", 1010, 90, 30},
                                            {u"p110", 1020, 90, 30},
                                            {u"p110", 1020, 90, -30},
                                            {u"p100", 1030}};
  const std::vector<Case> cases = {
      {"rows that roll as one",
       {{u"r105", u"single_shot adjustable_row_angle (2) 0 (2) (2)", 6}},
       kStandard,
       1,
       1,
       {u"[90 0 0]"},
       {u"r105"}},
      {"three one-tube rows",
       {{u"r105", u"single_shot adjustable_row_angle (1 x 3\\\") 0 (1 x 3\\\" 0) (1 x 3\\\" -30)", 3}},
       {{u"p110", 1010, 0, 30}, {u"p110", 1020, 0, 30}, {u"p110", 1020, 0, -30}, {u"p110", 1020, 0, -30}},
       3,
       0,
       {nullptr, nullptr, u"[90 0 0]"},
       {u"r105", u"r105", u"r105"}},
      {"rows fanned away from every event",
       {{u"r105", u"single_shot adjustable_row_angle (2 x 75mm -15 -30) 0 (2 x 75mm -15 -30) (2 x 75mm -15 -30)", 6}},
       kStandard,
       1,
       4,
       {nullptr},
       {u"r105"}},
      {"posts of four",
       {{u"rposts4", u"single_shot adjustable_posts_of_four", 8}},
       kStandard,
       2,
       1,
       {nullptr, nullptr},
       {}},
      {"posts of two", {{u"rposts2", u"single_shot adjustable_posts_of_two", 6}}, kStandard, 1, 1, {nullptr}, {}},
      {"pitchable posts", {{u"pposts", u"single_shot pitchable_posts", 8}}, kStandard, 1, 1, {nullptr}, {}},
      {"pitchable posts turned for events at pan 90",
       {{u"pposts", u"single_shot pitchable_posts", 8}},
       anglesAtPan90,
       1,
       1,
       {u"[90 0 0]"},
       {}},
      {"rack types and fixed angles leave the adjustable rack",
       {r50, r103, r104banana, r105banana, r106},
       kStandard,
       1,
       1,
       {nullptr},
       {u"r103"}},
      {"a fanned rack comes before adjustable tubes",
       {r50, r103, r104banana, r105banana, r106, r107},
       kStandard,
       1,
       1,
       {u"[90 0 0]"},
       {u"r107"}},
      {"racks without rack types",
       {r50,
        {u"r103", u"single_shot adjustable_tube_angle", 3},
        {u"r104", u"single_shot adjustable_row_angle", 3},
        {u"r105", u"single_shot -30 0 30", 3},
        r106},
       kStandard,
       2,
       1,
       {nullptr, nullptr},
       {}},
      {"a shell without size",
       {{u"r100", u"rack", 3}},
       {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {u"p101", 1040}},
       2,
       1,
       {nullptr, nullptr},
       {u"r100", u"r100"}},
      {"a 50 mm comet without a 50 mm rack",
       {{u"r100", u"rack", 3}},
       {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {u"p102", 1040}},
       2,
       1,
       {nullptr, nullptr},
       {}},
      {"a 50 mm comet with a 50 mm rack",
       {{u"r100", u"rack", 3}, r50},
       {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {u"p102", 1040}},
       3,
       0,
       {nullptr, nullptr, nullptr},
       {}},
      {"cake racks come first",
       {{u"r103", u"cake adjustable_tube_angle (4) (4) (4) (4)", 16}, {u"r104", u"", 3}},
       {{u"p100", 1010, 0, 0}, {u"p120", 1020, 0, 0}, {u"p120", 1030, 180, 0}},
       2,
       0,
       {nullptr, nullptr},
       {u"r103", u"r104"}},
      {"a rack of 35 fanned tubes",
       {fan35},
       {{u"p110", 1000, -147, 18},
        {u"p110", 1010, -162, 15.8},
        {u"p110", 1020, 180, 15},
        {u"p110", 1030, -135.4, 14.1},
        {u"p110", 1040, -153.7, 11.2},
        {u"p110", 1050, 0, -10}},
       1,
       0,
       {nullptr},
       {u"r105"}},
      {"apple racks",
       {{u"r50", u"rack", 3, 50, u"apple"},
        {u"r100", u"-30 0 30", 3, 75, u"apple"},
        {u"r101", u"rack 0 0 0", 3, 75, u"apple"}},
       {{u"p100", 1000, 0, 0, u"apple"},
        {u"p100", 1010, 0, 30, u"apple"},
        {u"p100", 1020, 0, 30, u"apple"},
        {u"p100", 1020, 0, -30, u"apple"},
        {u"p100", 1030}},
       3,
       1,
       {nullptr, u"[90 0 30]", u"[90 0 -30]"},
       {}},
      {"racks rolled and turned for events at pan 90",
       {r50, {u"r100", u"-30 0 30", 3}, {u"r101", u"rack 0 0 0", 3}},
       {{u"p100", 1000, 0, 0},
        {u"p100", 1010, 90, -30},
        {u"p100", 1020, 90, -30},
        {u"p100", 1020, 90, 30},
        {u"p100", 1030}},
       3,
       0,
       {u"[0 0 30]", nullptr, u"[0 0 -30]"},
       {}},
      {"racks rolled for events at pan 90 without the level rack",
       {r50, {u"r100", u"-30 0 30", 3}},
       {{u"p100", 1000, 0, 0},
        {u"p100", 1010, 90, -30},
        {u"p100", 1020, 90, -30},
        {u"p100", 1020, 90, 30},
        {u"p100", 1030}},
       2,
       0,
       {},
       {}},
      {"plain racks tilted and a banana event",
       {r50, {u"r100", u"rack", 3}},
       {{u"p100", 1000, 0, 30},
        {u"p100", 1010, 0, 30},
        {u"p100", 1020, 0, 45},
        {u"p100", 1020, 0, 45, u"banana"},
        {u"p100", 1030}},
       3,
       1,
       {},
       {}},
      {"plain racks rolled",
       {r50, {u"r100", u"rack", 3}},
       {{u"p100", 1000, 90, -30}, {u"p100", 1010, 90, -30}, {u"p100", 1020, 90, -45}, {u"p100", 1030}},
       3,
       0,
       {},
       {}},
      {"an event whose part is missing",
       {{u"r100", u"rack", 3}},
       {{u"p999", 1000}, {u"p999", 1010, 0, 30}},
       0,
       2,
       {},
       {}},
      {"a cake rack opened for a vertical event keeps its heading",
       {{u"c75", u"cake", 1}},
       {{u"p120", 1000, 30, 0}},
       1,
       0,
       {u"[30 0 0]"},
       {u"c75"}},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      Outcome out = match(c.racks, c.events);
      U_array* racks = out.racks.getArrayZ();
      REQUIRE(racks);
      CHECK(racks->length() == uint32_t(c.newRacks));
      CHECK(out.unmatched == c.unmatched);
      CHECK(out.unmatchedRows.length() == uint32_t(c.unmatched));
      for (size_t i = 0; i < c.angles.size() && i < racks->length(); ++i) {
        U_val angle = racks->valAtIndex(uint32_t(i)).getMapZ()->valAtKey(S::rackAngle.get());
        INFO("rack " << i << ": " << angle.toStdString());
        if (c.angles[i]) CHECK(angle == U::read(c.angles[i]));
        else CHECK(angle.isUndefined());
      }
      for (size_t i = 0; i < c.parts.size() && i < racks->length(); ++i)
        CHECK(racks->valAtIndex(uint32_t(i)).getMapZ()->symbolAtKey(S::partNumber.get()) ==
              U::internSymbol(c.parts[i]));
    }
  }
}

TEST_CASE("matched racks carry their position, size and coordinates", "[addressing][racks]") {
  Outcome out = match({{u"r100", u"rack", 3}}, {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}});
  REQUIRE(out.racks.length() == 2);
  for (uint32_t i = 0; i < 2; ++i) {
    U_map* rack = out.racks.getArrayZ()->valAtIndex(i).getMapZ();
    CHECK(rack->symbolAtKey(S::position.get()) == U::internSymbol(u"pos1"));
    CHECK(rack->valAtKey(S::numTubes.get()) == U_val(3));
    CHECK(rack->valAtKey(S::size.get()).doublePermissiveZ() == Approx(0.075));
    CHECK(rack->valAtKey(S::coordinates.get()).isArray());
  }
  // Two 0.125 m racks side by side, 0.05 apart, centred on the position.
  CHECK(out.racks.getArrayZ()->valAtIndex(0).getMapZ()->valAtKey(S::coordinates.get()) == U::read(u"[-0.09 0 0]"));
  CHECK(out.racks.getArrayZ()->valAtIndex(1).getMapZ()->valAtKey(S::coordinates.get()) == U::read(u"[0.09 0 0]"));
}

TEST_CASE("rows of a limited length", "[addressing][racks]") {
  // 300 mm a row holds four 75 mm shells; the fifth goes into the next row,
  // or opens a second rack when there is none.
  const std::vector<Event> shells = {
      {u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {u"p100", 1040}};
  CHECK(match({{u"rlen", u"rack row_mm300 (10) (10)", 20}}, shells).racks.length() == 1);
  CHECK(match({{u"rlen", u"rack row_mm300 (10)", 10}}, shells).racks.length() == 2);
  CHECK(match({{u"rlen", u"rack (10)", 10}}, shells).racks.length() == 1);
  const char16_t* text = u"rack row_mm 300 (10) (10)";
  RowUsage usage;
  CHECK(fitsInRowLength(text, usage, 1, 0, 0.075));
  for (int i = 0; i < 4; ++i) addToRowLength(text, &usage, 1, 0, 0.075);
  CHECK(usage[1][0] == 300);
  CHECK_FALSE(fitsInRowLength(text, usage, 1, 3, 0.001));
  CHECK(fitsInRowLength(text, usage, 1, 10, 0.075));
  CHECK(fitsInRowLength(u"rack (10) (10)", usage, 1, 3, 0.075));
}

TEST_CASE("the trial order of rack parts", "[addressing][racks]") {
  U_val racks = U::read(
      u"[{[partNumber a7] [vdl \"single_shot adjustable_tube_angle\"]}"
      u" {[partNumber a6] [vdl \"single_shot adjustable_posts_of_two\"]}"
      u" {[partNumber a5] [vdl \"single_shot pitchable_posts\"]}"
      u" {[partNumber a4] [vdl \"single_shot adjustable_row_angle\"]}"
      u" {[partNumber a3] [vdl \"rack -30 0 30\"]}"
      u" {[partNumber a2] [vdl \"rack (2) (2)\"]}"
      u" {[partNumber b1] [vdl \"rack\"] [sid 2]} {[partNumber b1] [vdl \"rack\"] [sid 1]}"
      u" {[partNumber a1] [vdl \"rack\"]}]");
  sortRacksForMatching(racks.getArrayZ());
  std::u16string order;
  for (uint32_t i = 0; i < racks.length(); ++i) {
    U_map* rack = racks.getArrayZ()->valAtIndex(i).getMapZ();
    order += std::u16string(rack->symbolAtKey(S::partNumber.get())->name_) + u" ";
    if (i == 1) CHECK(rack->valAtKey(S::sid.get()) == U_val(1));
  }
  CHECK(std::string(order.begin(), order.end()) == "a1 b1 b1 a2 a3 a4 a5 a6 a7 ");

  U_val parts = U::read(
      u"{[p1 {[partNumber p1] [partType shell]}] [r1 {[partNumber r1] [partType rack]}]"
      u" [r2 {[partNumber r2] [partType rack]}]}");
  U_val rackParts(false, newRackPartsOf(parts.getMapZ()));
  REQUIRE(rackParts.length() == 2);
  CHECK(rackParts.getArrayZ()->valAtIndex(0).getMapZ()->symbolAtKey(S::partNumber.get()) == U::internSymbol(u"r1"));
}

TEST_CASE("untrusted tube counts open no racks", "[addressing][racks]") {
  Outcome out = match({{u"huge", u"rack", 1000000000}, {u"rows", u"rack (2000000000)", 3}}, {{u"p100", 1000}});
  CHECK(out.racks.length() == 0);
  CHECK(out.unmatched == 1);
}
