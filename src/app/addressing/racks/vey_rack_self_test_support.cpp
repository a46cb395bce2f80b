// The rack self-tests' case tables and their checkers.
#include "app/addressing/racks/vey_rack_self_test_support.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/racks/vey_rack_matching.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_rackSelfTests {

using namespace Vey_racks;
using namespace Vey_rackDescriptions;
using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNear;

namespace {

// Degrees times kDeg gives radians, and radians over kDeg gives degrees. The tables below state
// angles in degrees while the geometry functions take and return radians, so each call converts at
// its edge.
constexpr double kDeg = std::numbers::pi / 180;

// Fifteen significant digits keep whole numbers free of a decimal point (1000 gives "1000") and
// hide binary noise (15.8 stays "15.8"). The longest result, with sign, point and exponent, stays
// well under 32 characters, and since it is plain ASCII, widening it char by char is enough.
std::u16string number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string label(const char16_t* name, const char16_t* what) { return std::u16string(name) + u": " + what; }

// The vdl goes between double quotes as it stands, so an inch mark inside it must come already
// escaped, as in the case with three one-tube rows. An unescaped one would end the string early.
std::u16string rackText(const RackPart& r, int sid) {
  std::u16string text = u"{[partNumber " + std::u16string(r.partNumber) + u"] [partType rack] [vdl \"" + r.vdl +
                        u"\"] [numTubes " + number(r.tubes) + u"] [sid " + number(sid) + u"]";
  // A size of 75 is written as 75000.2, the same form the parts of effectParts use. A sizeMm of
  // zero or less leaves the key out, which makes a rack part without a stated size.
  if (r.sizeMm > 0) text += u" [size " + number(r.sizeMm * 1000) + u".2]";
  if (r.rackType) text += u" [rackType " + std::u16string(r.rackType) + u"]";
  return text + u"}";
}

// Every event stands at pos1, so a rack opened for one event can offer its free tubes to the later
// ones. The rack counts in the tables depend on that sharing.
std::u16string eventText(const EventRow& e, int sid) {
  std::u16string text = u"{[partNumber " + std::u16string(e.part) + u"] [position pos1] [actionTime " + number(e.time) +
                        u"] [sid " + number(sid) + u"]";
  // The pan alone decides whether both angles are written: an event with kNoAngle as pan gets no
  // tilt either, whatever its tilt field holds.
  if (e.pan != kNoAngle) text += u" [pan " + number(e.pan) + u"] [tilt " + number(e.tilt) + u"]";
  if (e.rackType) text += u" [rackType " + std::u16string(e.rackType) + u"]";
  return text + u"}";
}

bool near(const U_dvec3& a, const U_dvec3& b) { return (a - b).length() < 0.01; }

std::u16string vectorText(const U_dvec3& v) { return number(v.x) + u" " + number(v.y) + u" " + number(v.z); }

// Returns what expect returns, which callers add to their failure count. The message is built on
// each call, passing or not, and shows both vectors.
int expectDirection(const U_dvec3& was, const U_dvec3& expected, const std::u16string& what) {
  return expect(near(was, expected),
                (what + u": (" + vectorText(was) + u"), expected (" + vectorText(expected) + u")").c_str());
}

// The racks of the trial-order tables.
const RackPart kR50{u"r50", u"rack", 3, 50};
// Four tubes are just enough for the four p110 events of standardEvents, so a single rack of this
// part can hold them all.
const RackPart kR103{u"r103", u"single_shot adjustable_tube_angle", 4};
// The banana rack type keeps this part and r105 away from events that state no rack type. The size
// is spelled out since the rack type follows it in the initializer.
const RackPart kR104Banana{u"r104", u"single_shot adjustable_row_angle", 3, 75, u"banana"};
const RackPart kR105Banana{u"r105", u"single_shot -30 0 30", 3, 75, u"banana"};
const RackPart kR106{u"r106", u"single_shot fixed_angle rack 0 0 0", 3};
// An angle belongs to the group after it and stands for one tube when no group follows. This text
// therefore gives one tube at 0, one at 30 and two at -30, four in all like numTubes.
const RackPart kR107{u"r107", u"single_shot rack 0 30 -30 (2)", 4};

// Four 75 mm shells and one more event.
std::vector<EventRow> shellsAnd(const char16_t* last) {
  // Four shells are one more than a three-tube rack holds, so they open two racks and leave two
  // tubes free. The rack count then tells what became of the last event: it stays 2 when the event
  // is unmatched and becomes 3 when the event needs a rack of its own.
  return {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}, {last, 1040}};
}

// The standard events with the angled ones at pan 90.
std::vector<EventRow> anglesAtPan90() {
  return {{u"p110", 1000, 0, 0},
          {u"p110", 1010, 90, 30},
          {u"p110", 1020, 90, 30},
          {u"p110", 1020, 90, -30},
          {u"p100", 1030}};
}

// These are all shells, so racks described as plain "rack" can take them. The tilts have the
// opposite signs to those of anglesAtPan90.
std::vector<EventRow> shellsRolledAtPan90() {
  return {{u"p100", 1000, 0, 0},
          {u"p100", 1010, 90, -30},
          {u"p100", 1020, 90, -30},
          {u"p100", 1020, 90, 30},
          {u"p100", 1030}};
}

}  // namespace

// ---- Matching events to racks ----------------------------------------------------------------

U_val effectParts() {
  // The parts differ in what matching looks at: p101 has no size, p102 is smaller than the others
  // and p120 is a cake. The key p999 must stay absent, since a case in basicsCases relies on an
  // event whose part can't be found.
  return U::read(
      u"{[p110 {[partNumber p110] [partType single_shot] [size 75000.2] [description \"violet comet\"]}]"
      u" [p100 {[partNumber p100] [partType shell] [size 75000.2] [description \"red peony\"]}]"
      u" [p101 {[partNumber p101] [partType shell]}]"
      u" [p102 {[partNumber p102] [partType comet] [size 50000.2]}]"
      u" [p120 {[partNumber p120] [partType cake] [size 75000.2]}]}");
}

// Four p110 events at tilts 0, 30, 30 and -30, then a p100 shell without angles. Against
// single_shot racks the shell finds no tube, which is why so many cases below expect one unmatched
// event. Changing this list changes the expected numbers of every case that uses it.
const std::vector<EventRow>& standardEvents() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The case tables below work the same way.
  static const std::vector<EventRow> events = {
      {u"p110", 1000, 0, 0}, {u"p110", 1010, 0, 30}, {u"p110", 1020, 0, 30}, {u"p110", 1020, 0, -30}, {u"p100", 1030}};
  return events;
}

// Builds the racks and events as text and reads them back, so each run gets fresh rows and no case
// can affect the next.
MatchingOutcome matchEvents(const std::vector<RackPart>& racks, const std::vector<EventRow>& events) {
  std::u16string rackList = u"[", eventList = u"[";
  // One counter runs through both lists, so no rack shares a sid with an event: two racks get 1
  // and 2 and the first event gets 3. Racks with equal part numbers are tried by sid, hence in the
  // order the case lists them.
  int sid = 1;
  for (const RackPart& r : racks) rackList += rackText(r, sid++) + u" ";
  for (const EventRow& e : events) eventList += eventText(e, sid++) + u" ";
  U_val rackParts = U::read((rackList + u"]").c_str());
  U_val eventRows = U::read((eventList + u"]").c_str());
  U_val parts = effectParts();
  MatchingOutcome out;
  // This must be an array before the call, because newMatchedRacks appends the unmatched rows to
  // it.
  out.unmatchedRows = U_val::newArray();
  // Events come before racks here, the reverse of this function's own parameters. Both are U_array
  // pointers, so a swap would still compile.
  out.racks = U_val(false, newMatchedRacks(eventRows.getArrayZ(), rackParts.getArrayZ(), &out.unmatched,
                                           parts.getMapZ(), out.unmatchedRows.getArrayZ()));
  return out;
}

// Compares the rack count, the unmatched count and, as far as the case lists them, the angle and
// part of each new rack. The expected lists follow the layout order of the new racks, which need
// not be the order in which the events fire.
int checkMatchingCase(const MatchingCase& c) {
  MatchingOutcome out = matchEvents(c.racks, c.events);
  U_array* racks = out.racks.isArray() ? out.racks.getArrayZ() : nullptr;
  // The checks that follow dereference racks, so a result that is no array ends the case here with
  // one failure.
  if (expect(racks != nullptr, label(c.name, u"an array of new racks").c_str())) return 1;
  int failures = expectInt(racks->length(), c.newRacks, label(c.name, u"new racks").c_str());
  failures += expectInt(out.unmatched, c.unmatched, label(c.name, u"unmatched").c_str());
  // The counter and the list are reported separately by newMatchedRacks; both must give the same
  // number.
  failures += expectInt(out.unmatchedRows.length(), c.unmatched, label(c.name, u"unmatched rows").c_str());
  // An empty or short angles list leaves the remaining racks unchecked. The second bound keeps the
  // loop inside the result when too few racks came back, which the count check above has already
  // reported.
  for (size_t i = 0; i < c.angles.size() && i < racks->length(); ++i) {
    U_val angle = racks->valAtIndex(uint32_t(i)).getMapZ()->valAtKey(S::rackAngle.get());
    std::u16string what = label(c.name, u"rackAngle of rack ") + number(double(i));
    // A null entry demands that rackAngle is undefined, so a rack that carries an explicit zero
    // angle would fail it. Any other entry is read as a value and compared whole.
    if (c.angles[i]) failures += expect(angle == U::read(c.angles[i]), (what + u": " + c.angles[i]).c_str());
    else failures += expect(angle.isUndefined(), (what + u": undefined").c_str());
  }
  for (size_t i = 0; i < c.parts.size() && i < racks->length(); ++i) {
    U_symbol* part = racks->valAtIndex(uint32_t(i)).getMapZ()->symbolAtKey(S::partNumber.get());
    // Interned symbols of equal text are one object, so comparing the pointers compares the part
    // numbers.
    failures += expect(part == U::internSymbol(c.parts[i]),
                       (label(c.name, u"part of rack ") + number(double(i)) + u": " + c.parts[i]).c_str());
  }
  return failures;
}

// Adds up the failures and goes on after a failing case, so one run reports them all.
int checkMatchingCases(const std::vector<MatchingCase>& cases) {
  int failures = 0;
  for (const MatchingCase& c : cases) failures += checkMatchingCase(c);
  return failures;
}

// The shell cases come in steps. The sizeless p101 stays unmatched beside two r100 racks; so does
// the 50 mm p102, although two 75 mm tubes are still free. Adding r50 gives p102 a third rack and
// leaves nothing unmatched.
const std::vector<MatchingCase>& basicsCases() {
  static const std::vector<MatchingCase> cases = {
      {u"a shell without size",
       {{u"r100", u"rack", 3}},
       shellsAnd(u"p101"),
       2,
       1,
       {nullptr, nullptr},
       {u"r100", u"r100"}},
      {u"a 50 mm comet without a 50 mm rack",
       {{u"r100", u"rack", 3}},
       shellsAnd(u"p102"),
       2,
       1,
       {nullptr, nullptr},
       {}},
      {u"a 50 mm comet with a 50 mm rack",
       {{u"r100", u"rack", 3}, kR50},
       shellsAnd(u"p102"),
       3,
       0,
       {nullptr, nullptr, nullptr},
       {u"r100", u"r100", u"r50"}},
      {u"an event whose part is missing",
       {{u"r100", u"rack", 3}},
       {{u"p999", 1000}, {u"p999", 1010, 0, 30}},
       0,
       2,
       {},
       {}},
      // A billion tubes, or a row group of two billion, opens nothing.
      {u"untrusted tube counts open no racks",
       {{u"huge", u"rack", 1000000000}, {u"rows", u"rack (2000000000)", 3}},
       {{u"p100", 1000}},
       0,
       1,
       {},
       {}},
  };
  return cases;
}

// Every part but r103 is ruled out: r50 by its size, r104 and r105 by their rack type and r106 by
// its fixed angles. The four p110 events fill the four tubes of r103, and the p100 shell is left
// over.
const std::vector<MatchingCase>& incompatibleTubesCases() {
  static const std::vector<MatchingCase> cases = {
      {u"rack types and fixed angles leave the adjustable rack",
       {kR50, kR103, kR104Banana, kR105Banana, kR106},
       standardEvents(),
       1,
       1,
       {nullptr},
       {u"r103"}},
  };
  return cases;
}

// Here r103 has three tubes, so four p110 events need a second rack. In the second case the two
// shells at tilt 30 can share a rack, while the one at 45 and the one without angles need one
// each, giving three. The banana event is unmatched because no rack part has its type.
const std::vector<MatchingCase>& incompatibleTubes2Cases() {
  static const std::vector<MatchingCase> cases = {
      {u"racks without rack types",
       {kR50,
        {u"r103", u"single_shot adjustable_tube_angle", 3},
        {u"r104", u"single_shot adjustable_row_angle", 3},
        {u"r105", u"single_shot -30 0 30", 3},
        kR106},
       standardEvents(),
       2,
       1,
       {nullptr, nullptr},
       {}},
      {u"plain racks tilted and a banana event",
       {kR50, {u"r100", u"rack", 3}},
       {{u"p100", 1000, 0, 30},
        {u"p100", 1010, 0, 30},
        {u"p100", 1020, 0, 45},
        {u"p100", 1020, 0, 45, u"banana"},
        {u"p100", 1030}},
       3,
       1,
       {},
       {}},
  };
  return cases;
}

// The first four events state the apple type and use three racks: a level one, one at 30 shared by
// the two events of tilt 30, and one at -30. The last event states no type, so the apple racks
// refuse it. The parts list is empty and therefore not checked.
const std::vector<MatchingCase>& tiltingRacksCases() {
  static const std::vector<MatchingCase> cases = {
      {u"apple racks",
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
  };
  return cases;
}

// In the first case the level rack is second in the list although a vertical event fires first,
// which shows the layout order. In the last case two shells at -30 share a rack, and the shell at
// -45 and the one without angles take one each: three racks for four events.
const std::vector<MatchingCase>& rotatingAndTiltingRacksCases() {
  static const std::vector<MatchingCase> cases = {
      {u"racks rolled and turned for events at pan 90",
       {kR50, {u"r100", u"-30 0 30", 3}, {u"r101", u"rack 0 0 0", 3}},
       shellsRolledAtPan90(),
       3,
       0,
       {u"[0 0 30]", nullptr, u"[0 0 -30]"},
       {}},
      {u"racks rolled for events at pan 90 without the level rack",
       {kR50, {u"r100", u"-30 0 30", 3}},
       shellsRolledAtPan90(),
       2,
       0,
       {},
       {}},
      {u"plain racks rolled",
       {kR50, {u"r100", u"rack", 3}},
       {{u"p100", 1000, 90, -30}, {u"p100", 1010, 90, -30}, {u"p100", 1020, 90, -45}, {u"p100", 1030}},
       3,
       0,
       {},
       {}},
  };
  return cases;
}

// By part number r103 would come before r107, but fanned racks are tried before adjustable tubes,
// so r107 must win. Its two tubes at -30, one at 30 and one at 0 hold all four p110 events once
// the rack is turned by 90.
const std::vector<MatchingCase>& fanRacksAfterRotatedStraightRacksCases() {
  static const std::vector<MatchingCase> cases = {
      {u"a fanned rack comes before adjustable tubes",
       {kR50, kR103, kR104Banana, kR105Banana, kR106, kR107},
       standardEvents(),
       1,
       1,
       {u"[90 0 0]"},
       {u"r107"}},
  };
  return cases;
}

// Three rows of two tubes meet three directions: one event at 0, two at 30 and one at -30. Each
// row rolls as a whole, so each direction takes a row and one rack is enough.
const std::vector<MatchingCase>& adjustableAngleRowRacksCases() {
  static const std::vector<MatchingCase> cases = {
      {u"rows that roll as one",
       {{u"r105", u"single_shot adjustable_row_angle (2) 0 (2) (2)", 6}},
       standardEvents(),
       1,
       1,
       {u"[90 0 0]"},
       {u"r105"}},
  };
  return cases;
}

// Six tubes make three posts, one for each of the three tilts 0, 30 and -30, so a single rack
// holds the p110 events.
const std::vector<MatchingCase>& adjustablePostsOfTwoCases() {
  static const std::vector<MatchingCase> cases = {
      {u"posts of two",
       {{u"rposts2", u"single_shot adjustable_posts_of_two", 6}},
       standardEvents(),
       1,
       1,
       {nullptr},
       {}},
  };
  return cases;
}

// Eight tubes make only two posts of four. The three tilts need three posts, so a second rack
// opens even though the first still has free tubes.
const std::vector<MatchingCase>& adjustablePostsOfFourCases() {
  static const std::vector<MatchingCase> cases = {
      {u"posts of four",
       {{u"rposts4", u"single_shot adjustable_posts_of_four", 8}},
       standardEvents(),
       2,
       1,
       {nullptr, nullptr},
       {}},
  };
  return cases;
}

const std::vector<MatchingCase>& pitchablePostsCases() {
  static const std::vector<MatchingCase> cases = {
      {u"pitchable posts", {{u"pposts", u"single_shot pitchable_posts", 8}}, standardEvents(), 1, 1, {nullptr}, {}},
  };
  return cases;
}

// The same rack part as in pitchablePostsCases, but the tilted events now have pan 90 and the
// expected rackAngle becomes [90 0 0] instead of undefined.
const std::vector<MatchingCase>& pitchablePostsOnRotatedRackCases() {
  static const std::vector<MatchingCase> cases = {
      {u"pitchable posts turned for events at pan 90",
       {{u"pposts", u"single_shot pitchable_posts", 8}},
       anglesAtPan90(),
       1,
       1,
       {u"[90 0 0]"},
       {}},
  };
  return cases;
}

// Five events with four unmatched means that the one rack takes just the event it was opened for.
// Its free tubes suit none of the others, and no other event can open a rack of its own.
const std::vector<MatchingCase>& adjustableAngleRowRacksWithFannedTubesCases() {
  static const std::vector<MatchingCase> cases = {
      {u"rows fanned away from every event",
       {{u"r105", u"single_shot adjustable_row_angle (2 x 75mm -15 -30) 0 (2 x 75mm -15 -30) (2 x 75mm -15 -30)", 6}},
       standardEvents(),
       1,
       4,
       {nullptr},
       {u"r105"}},
  };
  return cases;
}

// All tubes state 3 inches, 76.2 mm, and still take the 75 mm p110. The inch marks are escaped
// twice, once for C++ and once for the quoted string that rackText writes.
const std::vector<MatchingCase>& adjustableAngleRowRacksWithFannedTubes2Cases() {
  static const std::vector<MatchingCase> cases = {
      {u"three one-tube rows",
       {{u"r105", u"single_shot adjustable_row_angle (1 x 3\\\") 0 (1 x 3\\\" 0) (1 x 3\\\" -30)", 3}},
       {{u"p110", 1010, 0, 30}, {u"p110", 1020, 0, 30}, {u"p110", 1020, 0, -30}, {u"p110", 1020, 0, -30}},
       3,
       0,
       {nullptr, nullptr, u"[90 0 0]"},
       {u"r105", u"r105", u"r105"}},
  };
  return cases;
}

// Five rows of seven tubes give 35 tubes. A row angle of 10 and a tube angle of 15 lean at right
// angles to each other, so the tube stands acos(cos 10 * cos 15), about 18 degrees, from vertical,
// which is the first event's tilt. Likewise 5 with 15 gives 15.8 and 10 with 10 gives 14.1. One
// unturned rack must serve all six events.
const std::vector<MatchingCase>& evolved1Cases() {
  static const std::vector<MatchingCase> cases = {
      {u"a rack of 35 fanned tubes",
       {{u"r105",
         u"single_shot -10 (7 x 75mm -15 -10 -5 0 5 10 15) -5 (7 x 75mm -15 -10 -5 0 5 10 15)  0 (7 x 75mm "
         u"-15 -10 -5 0 5 10 15)  5 (7 x 75mm -15 -10 -5 0 5 10 15)  10 (7 x 75mm -15 -10 -5 0 5 10 15)",
         35}},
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
  };
  return cases;
}

// In the first case the shell fires before the cakes, yet the cake rack must head the list. Both
// cakes share it, although their pans are 0 and 180. In the second case a tilt of 0 makes the pan
// irrelevant to the firing direction, but the rack must still be turned by 30.
const std::vector<MatchingCase>& cakesCases() {
  static const std::vector<MatchingCase> cases = {
      {u"cake racks come first",
       {{u"r103", u"cake adjustable_tube_angle (4) (4) (4) (4)", 16}, {u"r104", u"", 3}},
       {{u"p100", 1010, 0, 0}, {u"p120", 1020, 0, 0}, {u"p120", 1030, 180, 0}},
       2,
       0,
       {nullptr, nullptr},
       {u"r103", u"r104"}},
      {u"a cake rack opened for a vertical event keeps its heading",
       {{u"c75", u"cake", 1}},
       {{u"p120", 1000, 30, 0}},
       1,
       0,
       {u"[30 0 0]"},
       {u"c75"}},
  };
  return cases;
}

// ---- Row groups ---------------------------------------------------------------------------

namespace {

struct Group {
  uint32_t count;
  double rowAngle;
  double size;  // metres
  // Needed beside size because any_size is a stated size with the value 0. A group that states
  // nothing has size 0 as well, but hasSize false.
  bool hasSize;
  // Empty when the group lists no tube angles. It can be longer than count, since a text may list
  // more angles than tubes.
  std::vector<double> angles;
};

struct RowGroupCase {
  const char16_t* text;
  std::vector<Group> groups;
};

// Walks the text the way a caller does: each nextRowInfo call starts at the position the last one
// returned, until a negative position marks the end.
int checkRowGroups(const RowGroupCase& c) {
  double angles[kMaxTubeAngles];
  RowGroupInfo info;
  int failures = 0;
  size_t n = 0;
  // The bound lets the loop make one call more than there are expected groups. That extra call
  // must report the end; without it, surplus groups would go unnoticed.
  for (int position = 0; n <= c.groups.size(); ++n) {
    position = nextRowInfo(c.text, position, &info, angles, kMaxTubeAngles);
    std::u16string what = label(c.text, u"group ") + number(double(n));
    if (position < 0) {
      // At the end the record must be cleared, so that nothing from the previous group is left in
      // it.
      failures += expect(info.count == 0 && info.size == 0 && info.rowAngle == 0 && !info.hasSize,
                         (what + u": the end record is empty").c_str());
      break;
    }
    if (n == c.groups.size()) {
      failures += expect(false, (what + u": one group more than expected").c_str());
      break;
    }
    const Group& g = c.groups[n];
    failures += expectInt(info.count, g.count, (what + u": count").c_str());
    failures += testReal(info.rowAngle, g.rowAngle, (what + u": row angle").c_str());
    // Inch sizes are products such as 3 * 0.0254, which need not equal the written 0.0762 to the
    // last bit, hence the small tolerance.
    failures += expectNear(info.size, g.size, 1e-12, (what + u": size").c_str());
    failures += expect(info.hasSize == g.hasSize, (what + u": has a size").c_str());
    failures += expectInt(info.angleCount, int64_t(g.angles.size()), (what + u": angles").c_str());
    for (size_t k = 0; k < g.angles.size() && k < size_t(kMaxTubeAngles); ++k)
      failures += testReal(angles[k], g.angles[k], (what + u": angle " + number(double(k))).c_str());
  }
  // Catches a text that ends too early: n then stops below the expected number. After a surplus
  // group n equals that number, so the mistake isn't counted twice.
  return failures + expectInt(int64_t(n), int64_t(c.groups.size()), label(c.text, u"groups").c_str());
}

}  // namespace

int checkRowGroupCases() {
  const std::vector<double> fan = {-25, -15, 0, 15, 25};
  // An angle holds for the next group and isn't carried further: in "15 (2 x 4\" -10 10 20) (6)"
  // the last group is back at 0. An angle followed by another angle is a row of one tube. Commas
  // work as decimal points, so ",5\"" is 0.0127 m, and a bare 11 is read as inches, 0.2794 m,
  // while a bare 12 is 0.012 m. Words alone give no groups.
  const RowGroupCase cases[] = {
      {u"my-rack -60 -60 -30 0 30 60 60",
       {{1, -60, 0, false, {}},
        {1, -60, 0, false, {}},
        {1, -30, 0, false, {}},
        {1, 0, 0, false, {}},
        {1, 30, 0, false, {}},
        {1, 60, 0, false, {}},
        {1, 60, 0, false, {}}}},
      {u"rack -30 (6) -15 (5) 0 (6) 15 30 (5) banana",
       {{6, -30, 0, false, {}},
        {5, -15, 0, false, {}},
        {6, 0, 0, false, {}},
        {1, 15, 0, false, {}},
        {5, 30, 0, false, {}}}},
      {u"rack -30 ( 6 x 3\") -15(4 x 75mm ) 0 ( 5 x 04.5 \") 0 (7) 15 (    6    *    .5000 ) 30 ( 5 x 50 mm)",
       {{6, -30, 0.0762, true, {}},
        {4, -15, 0.075, true, {}},
        {5, 0, 0.1143, true, {}},
        {7, 0, 0, false, {}},
        {6, 15, 0.0127, true, {}},
        {5, 30, 0.05, true, {}}}},
      {u"rack -30 ( 5 x 3.\" -25 -15 0 15 25) -15 ( 6 x 3,5\" ) 0 ( 5 4\" ) 15 ( 6 x ,5\" ) 30 ( 5 x 14,    '' "
       u"-25 -15 0 15 25 )",
       {{5, -30, 0.0762, true, fan},
        {6, -15, 0.0889, true, {}},
        {5, 0, 0.1016, true, {}},
        {6, 15, 0.0127, true, {}},
        {5, 30, 0.3556, true, fan}}},
      // More angles than tubes is allowed.
      {u"adjustable_row_angle rack (3 x 2\") 0 (4) 15 (2 x 4\" -10 10 20) (6)",
       {{3, 0, 0.0508, true, {}}, {4, 0, 0, false, {}}, {2, 15, 0.1016, true, {-10, 10, 20}}, {6, 0, 0, false, {}}}},
      {u"single_shot rack 23 30 (2) -30", {{1, 23, 0, false, {}}, {2, 30, 0, false, {}}, {1, -30, 0, false, {}}}},
      {u"rack -30 ( 5 x any_size -25 -15 0 15 25) -15 ( 6 x any_size )",
       {{5, -30, 0, true, fan}, {6, -15, 0, true, {}}}},
      // The right double quotation mark is an inch mark; 12 and more without
      // a unit are millimetres; an empty group counts no tubes.
      {u"(2 x 3\u201D) (2 x 12) (2 x 11) () (3 x 1.1.5\")",
       {{2, 0, 0.0762, true, {}},
        {2, 0, 0.012, true, {}},
        {2, 0, 0.2794, true, {}},
        {0, 0, 0, false, {}},
        {3, 0, 11.5 * 0.0254, true, {}}}},
      {u"", {}},
      {u"fixed_angle cake rack", {}},
  };
  int failures = 0;
  for (const RowGroupCase& c : cases) failures += checkRowGroups(c);
  return failures;
}

// ---- Footprints ------------------------------------------------------------------------------

int checkRackDimensionCases() {
  struct Case {
    const char16_t* part;
    double width, length;
  };
  // 75 mm racks: a tube's pitch is 0.125 m; 30 mm tubes pitch 0.08 m.
  const Case cases[] = {
      {u"{[vdl \"rack\"] [numTubes 3] [size 75000.2]}", 0.125, 0.375},
      {u"{[vdl \"rack 10 20 30\"] [numTubes 3] [size 75000.2]}", 0.125, 0.375},
      {u"{[vdl \"rack 10 (4) 20 (4) 30 (8)\"] [numTubes 16] [size 75000.2]}", 0.375, 1.0},
      // The stated 20 tubes count, not numTubes.
      {u"{[vdl \"rack 10 (4) 20 (20 x 30mm) 30 (4)\"] [numTubes 12] [size 75000.2]}", 0.33, 1.6},
      // Without a size the tubes are taken as 50 mm ones; cake racks pitch
      // every tube as a 0.25 m one.
      {u"{[vdl \"rack\"] [numTubes 4]}", 0.1, 0.4},
      {u"{[vdl \"cake (2) (2)\"] [numTubes 4] [size 75000.2]}", 0.6, 0.6},
      // Empty rows fall back on the tube count over the rows.
      {u"{[vdl \"rack (0) (0)\"] [numTubes 5] [size 75000.2]}", 0.25, 0.375},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val part = U::read(c.part);
    double width = 0, length = 0;
    // Without an Ok status the two outputs mean nothing, so the size checks are skipped.
    if (expectInt(rackDimensions(part.getMapZ(), &width, &length), Ok, label(c.part, u"dimensions").c_str())) {
      ++failures;
      continue;
    }
    failures += expectNear(width, c.width, 1e-9, label(c.part, u"width").c_str());
    failures += expectNear(length, c.length, 1e-9, label(c.part, u"length").c_str());
  }
  double width = 0, length = 0;
  failures += expectInt(rackDimensions(nullptr, &width, &length), 1, u"no part: no dimensions");

  // A billion tubes in numTubes or in a row group: nothing is sized from it.
  const char16_t* untrusted[] = {
      u"{[vdl \"rack\"] [numTubes 1000000000] [size 75000.2]}",
      u"{[vdl \"rack (1000000000 x 75mm)\"] [numTubes 3] [size 75000.2]}",
      u"{[vdl \"rack (2) (10001)\"] [numTubes 3] [size 75000.2]}",
  };
  for (const char16_t* text : untrusted) {
    U_val part = U::read(text);
    failures += expectInt(rackDimensions(part.getMapZ(), &width, &length), 1, label(text, u"untrusted count").c_str());
  }
  RackLayout layout;
  // A refused layout is still well formed: it keeps one row, with no tubes and no length, so code
  // that reads the row count doesn't meet zero.
  rackLayoutFromDescription(&layout, 1000000000, u"rack (1000000000)", 75000.2);
  failures += expectInt(layout.rows, 1, u"untrusted layout: rows");
  failures += expectInt(totalTubesOfLayout(layout), 0, u"untrusted layout: tubes");
  failures += testReal(layout.length, 0, u"untrusted layout: length");
  // These two lines pin the limit: 10000 tubes are still accepted and 10001 are not.
  failures += expect(hasUsableTubeCounts(10000, u"(10000)"), u"10000 tubes are usable");
  failures += expect(!hasUsableTubeCounts(10001, u""), u"10001 tubes are not");
  return failures;
}

// The steps build on one another, so their order matters. After [1, 6) is reserved, a gap of 1
// still fits at 0 but one of 2 moves to 6; the overlapping [3, 8) pushes it to 8. Later a gap of 2
// fits exactly between 13 and 15, while one of 3 must go to 23. Reserving the same stretch twice
// is allowed.
int checkGapFinderSteps() {
  // Reserve start and length, or find a gap of that length: the status and
  // the start found (-1 when none is).
  struct Step {
    bool reserve;
    // For a reservation a is the start and b the length. For a search a is the length wanted and b
    // is unused.
    double a, b;
    int status;
    double start;
  };
  // The last step shows that the space is bounded: with everything below 50 taken, a gap of 451
  // would reach 501, and the search fails.
  const Step steps[] = {
      {false, 1, 0, Ok, 0},   {true, 1, 5, Ok, 0},   {false, 1, 0, Ok, 0},  {false, 2, 0, Ok, 6},
      {true, 3, 5, Ok, 0},    {false, 2, 0, Ok, 8},  {true, 18, 5, Ok, 0},  {false, 2, 0, Ok, 8},
      {true, 8, 5, Ok, 0},    {false, 2, 0, Ok, 13}, {true, 15, 5, Ok, 0},  {false, 2, 0, Ok, 13},
      {false, 3, 0, Ok, 23},  {true, 0, 1, Ok, 0},   {true, 0, 1, Ok, 0},   {true, 30, 5, Ok, 0},
      {false, 10, 0, Ok, 35}, {true, 0, 50, Ok, 0},  {false, 1, 0, Ok, 50}, {false, 451, 0, 1, -1},
  };
  GapFinder finder;
  int failures = 0;
  int index = 0;
  for (const Step& s : steps) {
    std::u16string what = u"gap finder step " + number(index++);
    if (s.reserve) {
      failures += expectInt(finder.reserve(s.a, s.b), s.status, (what + u": reserve " + number(s.a)).c_str());
      continue;
    }
    // Set to -1 so that a failed search, which the table expects to leave the start at -1, can be
    // told from a gap found at 0.
    double start = -1;
    failures += expectInt(finder.findGap(s.a, &start), s.status, (what + u": a gap of " + number(s.a)).c_str());
    failures += testReal(start, s.start, (what + u": start").c_str());
  }
  return failures;
}

// ---- Rows, fans and part types ------------------------------------------------------------------

int checkTubesInRowsCases() {
  // Tubes are numbered through the rows: 0 and 1 lie in the first row, 2 to 4 in the second and 5
  // in the third. Tube 6 is past the end, and both functions must refuse it.
  const char16_t* rack = u"rack -30 ( 2 x 3\") -15 (3) 0 ( 1 x any_size )";
  struct Case {
    uint32_t tube;
    int sizeStatus;
    double size;
    int rowStatus;
    uint32_t row;
  };
  // A row without a stated size gives status 1 and leaves the rack's 0.05 in place. A row of
  // any_size gives Ok and the size 0, so the status, not the size, tells the two apart.
  const Case cases[] = {
      {0, Ok, 0.0762, Ok, 0}, {1, Ok, 0.0762, Ok, 0}, {2, 1, 0.05, Ok, 1},
      {4, 1, 0.05, Ok, 1},    {5, Ok, 0, Ok, 2},      {6, 1, 0.05, 1, 99},
  };
  int failures = 0;
  for (const Case& c : cases) {
    std::u16string what = u"tube " + number(c.tube);
    double size = 0.05;  // the rack's own size
    failures += expectInt(tubeSize(c.tube, rack, &size), c.sizeStatus, (what + u": size status").c_str());
    failures += expectNear(size, c.size, 1e-12, (what + u": size").c_str());
    // No row has index 99, so the value shows that a refused tube leaves the output untouched.
    uint32_t row = 99;
    failures += expectInt(rowIndexOfTube(rack, c.tube, &row), c.rowStatus, (what + u": row status").c_str());
    failures += expectInt(row, c.row, (what + u": row").c_str());
  }
  return failures;
}

int checkFanAndPartTypeCases() {
  struct Fan {
    const char16_t* text;
    bool nonZero;
    bool noRowGroups;
    bool allRowsZero;
  };
  // A row angle counts as a non-zero angle just as a tube angle does, as "(3) 15 (3)" shows,
  // whereas allRowAnglesZero ignores the tube angles. The empty text is a special case: its rows
  // don't count as level, but those of the bare word "cake" do.
  const Fan fans[] = {
      {u"", false, true, false},
      {u"cake", false, true, true},
      {u"cake 0 0 0", false, true, true},
      {u"cake -10 0 10", true, true, true},
      {u"(3) (3)", false, false, true},
      {u"(3) 15 (3)", true, false, false},
      {u"(3 x 3\" 0 5 0)", true, false, true},
      // Only the first min(count, angles) angles count.
      {u"(2 x 3\" 0 0 7)", false, false, true},
      // The eleventh group is not looked at.
      {u"rack (1 x 3\") (1) (1) (1) (1) (1) (1) (1) (1) (1) 40 (2 x 5\" 30 30)", false, false, true},
  };
  int failures = 0;
  for (const Fan& c : fans) {
    // Starts as the opposite of the expected value, so a call that doesn't write its output fails
    // the check.
    bool noRowGroups = !c.noRowGroups;
    failures +=
        expect(hasNonZeroTubeAngles(c.text, &noRowGroups) == c.nonZero, label(c.text, u"non-zero angles").c_str());
    failures += expect(noRowGroups == c.noRowGroups, label(c.text, u"no row groups").c_str());
    failures += expect(allRowAnglesZero(c.text) == c.allRowsZero, label(c.text, u"all rows level").c_str());
  }

  struct PartType {
    const char16_t* text;
    const char16_t* rackType;
  };
  // The compound name must win over the word inside it, so "cake_or_ground rack" doesn't become a
  // cake type, and single_shot wins over cake. A text without a known word falls back on the
  // shell, comet and mine type.
  const PartType types[] = {
      {u"cake_or_ground rack", u"cake_or_ground"},
      {u"single_shot cake", u"single_shot"},
      {u"a candle rack", u"candle"},
      {u"mortar rack", u"shell_or_comet_or_mine"},
      {u"comet and flame", u"comet"},
      {u"", u"shell_or_comet_or_mine"},
      {u"Cake", u"shell_or_comet_or_mine"},  // case-sensitive
  };
  for (const PartType& c : types)
    failures += expect(rackPartTypeFromDescription(c.text) == U::internSymbol(c.rackType),
                       (label(c.text, u"part type ") + c.rackType).c_str());
  struct Fit {
    const char16_t* effect;
    const char16_t* rack;
    bool fits;
  };
  // A compound rack type accepts the effect types it names: mine fits shell_or_comet_or_mine, cake
  // does not. A simple type such as rocket accepts its own name.
  const Fit fits[] = {
      {u"ground", u"cake_or_ground", true},
      {u"candle", u"cake_or_ground", false},
      {u"mine", u"shell_or_comet_or_mine", true},
      {u"cake", u"shell_or_comet_or_mine", false},
      {u"rocket", u"rocket", true},
      {u"rocket", u"flame", false},
  };
  for (const Fit& f : fits)
    failures += expect(partTypeFitsRackPartType(U::internSymbol(f.effect), U::internSymbol(f.rack)) == f.fits,
                       (std::u16string(f.effect) + u" in " + f.rack).c_str());
  return failures;
}

// ---- Tube geometry ------------------------------------------------------------------------------

int checkAngleGroupAdjustmentCases() {
  struct Case {
    U_dvec3 from;
    double pitch, roll;
    U_dvec3 to;
  };
  // A pitch of 90 alone takes (-1, 0, 0) to (0, 0, 1), so this pitch is not a plain turn about x,
  // which would leave that vector where it is. With a roll of 90 added, the same vector still ends
  // at (0, 0, 1).
  const Case cases[] = {
      {{0, 1, 0}, 0, 0, {0, 1, 0}},    {{-1, 0, 0}, 90, 0, {0, 0, 1}},  {{0, 0, 1}, 90, 0, {0, -1, 0}},
      {{-1, 0, 0}, 0, 90, {0, -1, 0}}, {{-1, 0, 0}, 90, 90, {0, 0, 1}},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // The adjustment changes the direction in place, so it works on a copy and the message can
    // still show the starting vector.
    U_dvec3 d = c.from;
    std::u16string what = u"(" + vectorText(c.from) + u") by " + number(c.pitch) + u", " + number(c.roll);
    failures += expectInt(applyAngleGroupAdjustment(&d, c.pitch * kDeg, c.roll * kDeg), Ok, what.c_str());
    failures += expectDirection(d, c.to, what);
  }
  return failures;
}

namespace {

struct Turn {
  U_dvec3 from, to;
  int status;
  // Read only when status is Ok; the refused cases hold a plain 0 here.
  double degrees;
};

// The solver's turn (about x for a pitch, z for a roll) takes from to to.
int checkTurns(bool pitch, const std::vector<Turn>& cases) {
  int failures = 0;
  for (const Turn& c : cases) {
    // A value no solver would return, so the check below can see that a refusal leaves the output
    // alone.
    double angle = 12345;
    int status = pitch ? postMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(c.from, c.to, &angle)
                       : postMultipliedRollRadiansThatMakesDirectionsNearlyEqual(c.from, c.to, &angle);
    std::u16string what = std::u16string(pitch ? u"pitch" : u"roll") + u" from (" + vectorText(c.from) + u") to (" +
                          vectorText(c.to) + u")";
    if (expectInt(status, c.status, what.c_str())) {
      ++failures;
      continue;
    }
    if (status != Ok) {
      failures += testReal(angle, 12345, (what + u": the angle is untouched").c_str());
      continue;
    }
    failures += expectNear(angle / kDeg, c.degrees, 0.01, (what + u": degrees").c_str());
    // Applies the solved angle with a separate rotation, so a wrong sign or axis shows even if the
    // table's degrees had the same mistake.
    U_dvec3 turned = rotateAboutAxis(c.from, pitch ? U_dvec3{1, 0, 0} : U_dvec3{0, 0, 1}, angle);
    failures += expectDirection(turned, c.to, what + u": turned");
  }
  return failures;
}

}  // namespace

int checkPitchCases() {
  // A positive pitch takes +y towards +z. Turning about x can't change the x component, so going
  // from x = 0.5 to x = 0.4 has no solution and must return 1.
  return checkTurns(true, {
                              {{0, 1, 0}, {0, 0, 1}, Ok, 90},
                              {{0, 1, 0}, {0, 0, -1}, Ok, -90},
                              {{0.5, 1, 0}, {0.5, 0, 1}, Ok, 90},
                              {{0.5, 1, 0}, {0.4, 0, 1}, 1, 0},
                          });
}

int checkRollCases() {
  // A positive roll takes +y towards -x and keeps z, so z = 0.5 can't become 0.4. The last pair
  // lies on either side of the half-turn seam, 0.0002 radians apart: the answer must be -0.0115
  // degrees, not nearly 360. An answer of 0 would also fail, as the tolerance is 0.01.
  return checkTurns(false, {
                               {{0, 1, 0}, {-1, 0, 0}, Ok, 90},
                               {{0, 1, 0}, {1, 0, 0}, Ok, -90},
                               {{0, 1, 0.5}, {-1, 0, 0.5}, Ok, 90},
                               {{0, 1, 0.5}, {-1, 0, 0.4}, 1, 0},
                               // Differences are taken into (-180, 180].
                               {{-1, -0.0001, 0}, {-1, 0.0001, 0}, Ok, -0.0115},
                           });
}

int checkPreMultipliedPitchCases() {
  struct Case {
    U_dvec3 tube;
    double heading;  // degrees
    U_dvec3 wanted;
    double degrees;
  };
  const Case cases[] = {
      {{-1, 0, 0}, 0, {0, 0, 1}, 90},
      // A tube already pointing where wanted needs no pitch, whatever the heading.
      {{0.3, 0.9, 0.3}, 0, {0.3, 0.9, 0.3}, 0},
      {{0.3, 0.9, 0.3}, 15, {0.3, 0.9, 0.3}, 0},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // Starts at 1 rather than 0, because two of the cases expect 0 and would pass even if the
    // function wrote nothing.
    double angle = 1;
    std::u16string what = u"pre-multiplied pitch of (" + vectorText(c.tube) + u") at heading " + number(c.heading);
    failures +=
        expectInt(preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&angle, c.tube, c.heading * kDeg, c.wanted),
                  Ok, what.c_str());
    failures += expectNear(angle / kDeg, c.degrees, 0.01, (what + u": degrees").c_str());
  }
  // A wanted direction no pitch reaches.
  double angle = 7;
  // No pitch at heading 0 brings the upright tube to +x, so the function must return 1 and, as the
  // next check shows, leave the 7 in place.
  failures += expectInt(preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&angle, {0, 1, 0}, 0, {1, 0, 0}), 1,
                        u"pre-multiplied pitch towards +x");
  failures += testReal(angle, 7, u"pre-multiplied pitch towards +x: the angle is untouched");
  return failures;
}

// Takes the parts first and the rows second, the reverse of newRackInfoFromRows. Both arguments
// are text, so a swapped call compiles and goes wrong only when run.
U_val rackInfoOf(const char16_t* parts, const char16_t* layout) {
  U_val partsMap = U::read(parts);
  U_val rows = U::read(layout);
  return U_val(false, newRackInfoFromRows(rows.getArrayZ(), partsMap.getMapZ()));
}

}  // namespace Vey_rackSelfTests
