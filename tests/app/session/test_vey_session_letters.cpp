// Letters in the sky and vertical letter patterns on a show of real
// sessions: which events write which letter, the dots' aims, notes and
// times, the pattern's templates and row delays, refusals and one undo step.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/addressing/vey_letter_patterns.h"
#include "session/timing_test_support.h"
#include "test_support.h"
#include "u/value/u_intern.h"

namespace {

constexpr int kScript = Vey_tables::KindScript;

// REQUIRE ends the test when the option text does not read as an array, so a typo in a case cannot
// pass for a refusal. Callers take getArrayZ() inside the same full expression, which keeps the
// temporary value alive until the call returns.
U_val args(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isArray());
  return v;
}

// The shots of the text's letters at the default breadth and height.
U_val shotsOf(const char16_t* text, double breadth = 20, double height = 30) {
  // The three flags are capitals, horizontal flip and vertical flip, all off here. The result has
  // one entry per drawn letter, and each entry lists its dots as triples with the pitch at index 1
  // and the roll at index 2, in degrees.
  return U_val(false, Vey_functions::newLetterShotDirections(text, breadth, height, false, false, false, nullptr));
}
// Only entry 0 is counted, so callers pass one letter at a time.
uint32_t shotCount(const char16_t* letter) { return shotsOf(letter)[0].length(); }

// The stored rows in the order they were added (by sid).
std::vector<U_map*> rowsBySid(TimingShow& f) {
  // Pairs sort by sid first, so the result does not depend on the order in which the store holds
  // its rows. The pointers still belong to the store, and tests compare them to tell an edited row
  // from a new one.
  std::vector<std::pair<int32_t, U_map*>> rows;
  for (uint32_t i = 0; i < f.count(kScript); ++i)
    rows.push_back({storedRowSid(f.store(kScript), i), storedRow(f.store(kScript), i)});
  std::sort(rows.begin(), rows.end());
  std::vector<U_map*> out;
  for (auto& [sid, row] : rows) out.push_back(row);
  return out;
}

std::string noteOf(U_map* row) {
  const char16_t* text = row->valAtKey(S::scriptNotes.get()).getWcsPermissive();
  return text ? u8(text) : "";
}
// A missing value reads as 0, so a test that must tell "none" from a stored zero also checks
// isUndefined().
double number(U_map* row, U_symbol* key) { return row->valAtKey(key).doublePermissiveZ(); }
int64_t timeOfRow(U_map* row) { return int64_t(number(row, S::actionTime.get())); }
std::string positionOf(U_map* row) { return nameOf(row->symbolAtKey(S::position.get())); }

// n events at positions P1, P2 ... one second apart, all selected.
std::u16string events(int n) {
  // events(2) gives P1 at 1000 with part p1 and P2 at 2000 with part p2. Pan, spin and seed are
  // the same in every row, so a later difference in them comes from the call under test. The
  // selection itself is made by each test through selectAll().
  std::u16string rows = u"[";
  for (int i = 0; i < n; ++i) {
    std::string t = "{[position P" + std::to_string(i + 1) + "] [actionTime " + std::to_string(1000 * (i + 1)) +
                    "] [pan 45.0] [spin 7.0] [partNumber p" + std::to_string(i + 1) + "] [randomSeed 5]} ";
    // The text is plain ASCII, so widening it character by character gives valid UTF-16.
    rows += std::u16string(t.begin(), t.end());
  }
  return rows + u"]";
}

}  // namespace

TEST_CASE("Letters: shot angles of a text", "[session][letters]") {
  U_val labels(false, new U_array);
  U_val shots(false, Vey_functions::newLetterShotDirections(u"a b", 20, 30, true, false, false, labels.getArrayZ()));
  // The blank gets neither a shot entry nor a label: index 1 is already the B, raised from lower
  // case by the capitals flag.
  REQUIRE(shots.length() == 2);
  CHECK(u8(labels[1].getWcsPermissive()) == "B");
  // Every shot is (0, (r - 3) x 30 / 6, (c - 2) x -20 / 4) of a dot in row r
  // (0 to 7) and column c (0 to 4), visited row by row.
  U_val a = shots[0];
  // This starts below every valid dot, so the first comparison passes. Pairs compare by row and
  // then column, so the strict increase proves both the visiting order and that no dot occurs
  // twice.
  std::pair<long, long> last{-1, -1};
  for (uint32_t s = 0; s < a.length(); ++s) {
    U_val shot = a[int(s)];
    CHECK(shot[0].doublePermissiveZ() == 0);
    // Inverts the formula above, where both steps are 5 degrees. Pitch 20 and roll -10 give row 20
    // / 5 + 3 = 7 and column 2 + 10 / 5 = 4.
    const double r = shot[1].doublePermissiveZ() / 5 + 3, c = 2 - shot[2].doublePermissiveZ() / 5;
    // Checked before rounding, because lround would hide a dot that lies between two rows.
    CHECK(r == Approx(std::round(r)));
    CHECK(c == Approx(std::round(c)));
    const std::pair<long, long> dot{std::lround(r), std::lround(c)};
    CHECK(dot.first >= 0);
    CHECK(dot.first <= 7);
    CHECK(dot.second >= 0);
    CHECK(dot.second <= 4);
    CHECK(dot > last);
    last = dot;
  }
  // The horizontal flip mirrors the rolls, the vertical flip the pitches.
  U_val flipped(false, Vey_functions::newLetterShotDirections(u"A", 20, 30, false, true, true, nullptr));
  std::set<std::pair<long, long>> plain, turned;
  for (uint32_t s = 0; s < a.length(); ++s) {
    plain.insert({std::lround(a[int(s)][1].doublePermissiveZ()), std::lround(a[int(s)][2].doublePermissiveZ())});
    // Rows 0 to 7 have no middle row: the flip sends row r to 7 - r, so pitches add up to 5 rather
    // than 0. Row 0 at -15 becomes row 7 at 20, and 5 - 20 is -15 again. Columns mirror about
    // column 2, so the roll only changes sign.
    turned.insert({5 - std::lround(flipped[0][int(s)][1].doublePermissiveZ()),
                   -std::lround(flipped[0][int(s)][2].doublePermissiveZ())});
  }
  CHECK(plain == turned);
}

TEST_CASE("Letters: each event writes one letter, every dot an event", "[session][letters]") {
  struct Case {
    const char* what;
    int events;
    const char16_t* text;
    std::vector<std::string> letters;  // the letters drawn, by event
  };
  const Case cases[] = {
      {"three events and two letters: the third goes", 3, u"AB", {"A", "B"}},
      {"one event draws only the first letter", 1, u"AB", {"A"}},
      {"blanks are skipped", 2, u" A B", {"A", "B"}},
      {"lower case stays without capitals", 1, u"b", {"b"}},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(events(c.events).c_str());
    f.selectAll();
    // Taken before the call, so that the rows can be matched by pointer afterwards.
    const std::vector<U_map*> before = rowsBySid(f);
    const int steps = f.steps();
    REQUIRE(f.script()->choreography().makeLettersOrPattern(
                args((u"[:letters \"" + std::u16string(c.text) + u"\"]").c_str()).getArrayZ()) == Ok);
    CHECK(f.steps() == steps + 1);
    size_t expected = 0;
    for (const std::string& l : c.letters) expected += shotCount(std::u16string(l.begin(), l.end()).c_str());
    CHECK(f.count(kScript) == expected);
    // Event i keeps its sid and becomes shot 1 of letter i; its copies
    // follow it, at its position and time.
    const std::vector<U_map*> after = rowsBySid(f);
    // The reused events have the lowest sids and come first, so copies start right after them.
    // With A of n dots and B, indexes 0 and 1 hold "A 1/n" and the first shot of B, the copies of
    // A begin at index 2 and those of B at 2 + (n - 1).
    size_t next = c.letters.size();
    for (size_t i = 0; i < c.letters.size(); ++i) {
      const std::string& l = c.letters[i];
      const uint32_t n = shotCount(std::u16string(l.begin(), l.end()).c_str());
      REQUIRE(after[i] == before[i]);
      CHECK(noteOf(after[i]) == l + " 1/" + std::to_string(n));
      for (uint32_t s = 2; s <= n; ++s, ++next) {
        REQUIRE(next < after.size());
        CHECK(noteOf(after[next]) == l + " " + std::to_string(s) + "/" + std::to_string(n));
        CHECK(positionOf(after[next]) == "P" + std::to_string(i + 1));
        // The second letter is also at 1000, although its event stood at 2000: without a time
        // interval every letter starts at the time of the first event.
        CHECK(timeOfRow(after[next]) == 1000);
      }
    }
    // No row is left over, so the events beyond the last letter are really gone.
    CHECK(next == after.size());
    REQUIRE(f.undo() == Ok);
    CHECK(f.count(kScript) == uint32_t(c.events));
    // The undone rows must have no note at all, which bySid prints as "undefined" for each row,
    // separated by spaces.
    std::string none, times;
    for (int i = 0; i < c.events; ++i) {
      none += i ? " undefined" : "undefined";
      times += (i ? " " : "") + std::to_string(1000 * (i + 1));
    }
    CHECK(f.bySid("scriptNotes") == none);
    CHECK(f.times() == times);
  }
}

TEST_CASE("Letters: a letter of seven shots aims each copy at its dot", "[session][letters]") {
  // The first capital whose glyph has seven dots.
  std::u16string letter;
  // The glyph is searched for rather than named, so the test does not depend on one letter's
  // drawing. The second loop runs only if no capital has seven dots.
  for (char16_t ch = u'A'; ch <= u'Z' && letter.empty(); ++ch)
    if (shotCount(std::u16string(1, ch).c_str()) == 7) letter = std::u16string(1, ch);
  for (char16_t ch = u'!'; ch <= u'~' && letter.empty(); ++ch)
    if (shotCount(std::u16string(1, ch).c_str()) == 7) letter = std::u16string(1, ch);
  REQUIRE(!letter.empty());
  const std::string l = u8(letter);
  INFO("the letter " << l);
  TimingShow f(events(1).c_str());
  f.selectAll();
  REQUIRE(f.script()->choreography().makeLettersOrPattern(
              args((u"[:letters \"" + letter + u"\" :breadthAngle 16 :heightAngle 24]").c_str()).getArrayZ()) == Ok);
  const std::vector<U_map*> rows = rowsBySid(f);
  REQUIRE(rows.size() == 7);
  // The same angles as in the options, different from the defaults, so the check fails if the call
  // ignores them. The dot grid is then 24 / 6 = 4 degrees by 16 / 4 = 4 degrees.
  U_val shots = shotsOf(letter.c_str(), 16, 24)[0];
  std::set<int32_t> seeds;
  for (uint32_t s = 0; s < 7; ++s) {
    INFO("shot " << s + 1);
    U_map* row = rows[s];
    CHECK(noteOf(row) == l + " " + std::to_string(s + 1) + "/7");
    // Straight up turned by the dot's pitch and roll: the tilt is the angle
    // between them; spin is cleared, and zero angles are stored as none.
    const double pitch = shots[int(s)][1].doublePermissiveZ() * M_PI / 180;
    const double roll = shots[int(s)][2].doublePermissiveZ() * M_PI / 180;
    // With pitch 4 and roll 0 the tilt is 4. With both at 0 the cosine product is exactly 1 and
    // the tilt exactly 0, which makes the plain comparison with 0 below valid.
    const double tilt = std::acos(std::cos(pitch) * std::cos(roll)) * 180 / M_PI;
    // The margin is needed because Approx is relative by default and allows no error around an
    // expected 0.
    CHECK(number(row, S::tilt.get()) == Approx(tilt).margin(1e-9));
    if (tilt == 0) CHECK(row->valAtKey(S::tilt.get()).isUndefined());
    // The source event has spin 7, so an undefined value shows that it was removed.
    CHECK(row->valAtKey(S::spin.get()).isUndefined());
    CHECK(timeOfRow(row) == 1000);
    CHECK(nameOf(row->symbolAtKey(S::partNumber.get())) == "p1");
    seeds.insert(int32_t(number(row, S::randomSeed.get())));
  }
  // Each copy draws a new random seed.
  CHECK(seeds.size() == 7);
}

TEST_CASE("Letters: the time interval starts each letter later", "[session][letters]") {
  struct Case {
    const char16_t* options;
    // Expected start of each letter in milliseconds, while the option is in seconds. For -0.6 the
    // third letter would be at 1000 - 1200 = -200 and is held at 0.
    std::vector<int64_t> starts;
  };
  const Case cases[] = {
      {u"[:letters \"III\" :timeInterval 1.5]", {1000, 2500, 4000}},
      {u"[:letters \"III\"]", {1000, 1000, 1000}},
      // A time never goes below 0.
      {u"[:letters \"III\" :timeInterval -0.6]", {1000, 400, 0}},
  };
  for (const Case& c : cases) {
    INFO(u8(c.options));
    TimingShow f(events(3).c_str());
    f.selectAll();
    REQUIRE(f.script()->choreography().makeLettersOrPattern(args(c.options).getArrayZ()) == Ok);
    // Times are collected per position, and each set must end up with one member: all dots of a
    // letter share its start.
    std::map<std::string, std::set<int64_t>> times;
    for (U_map* row : rowsBySid(f)) times[positionOf(row)].insert(timeOfRow(row));
    for (size_t i = 0; i < 3; ++i) CHECK(times["P" + std::to_string(i + 1)] == std::set<int64_t>{c.starts[i]});
  }
}

TEST_CASE("Letters: the pattern form over five positions", "[session][letters]") {
  // Dot rows become delays: Y x level + M x level (level + 1) / 2.
  struct Case {
    const char* what;
    const char16_t* options;
    int64_t rowDelay, increase, period;
  };
  const Case cases[] = {
      {"100 ms rows growing by 20", u"[:letters \"HI\" :timeInterval 0.5 :timeInterval2 0.1 :timeInterval3 0.02]", 100,
       20, 21 * 20 + 6 * 100 + 500},
      {"a negative row delay is its size",
       u"[:letters \"HI\" :timeInterval 0.5 :timeInterval2 -0.1 :timeInterval3 0.02]", 100, 20,
       21 * 20 + 6 * 100 + 500},
      {"rows alone", u"[:letters \"HI\" :timeInterval3 0.01]", 0, 10, 21 * 10},
  };
  // Written out by hand as a check on the formula used in the loop: level 3 is 3 x 100 + 20 x 6 =
  // 420.
  const int64_t table[] = {0, 120, 260, 420};  // levels 0 to 3 at 100 and 20 ms
  for (const Case& c : cases) {
    INFO(c.what);
    // Six events for five columns: P6 is selected and removed with the others, but no dot is
    // copied from it.
    TimingShow f(events(6).c_str());
    f.selectAll();
    const int steps = f.steps();
    REQUIRE(f.script()->choreography().makeLettersOrPattern(args(c.options).getArrayZ()) == Ok);
    CHECK(f.steps() == steps + 1);
    U_val shots = shotsOf(u"HI");
    // The six selected events are gone; every dot is a copy of the event
    // of its column, in position order.
    const std::vector<U_map*> rows = rowsBySid(f);
    REQUIRE(rows.size() == shots[0].length() + shots[1].length());
    std::set<int64_t> levelsSeen;
    // Runs on across both letters, since the copies are added letter by letter in shot order.
    size_t k = 0;
    for (uint32_t j = 0; j < 2; ++j) {
      const std::string label = j == 0 ? "H" : "I";
      for (uint32_t s = 0; s < shots[int(j)].length(); ++s, ++k) {
        U_map* row = rows[k];
        const long level = std::lround(shots[int(j)][int(s)][1].doublePermissiveZ() / 5 + 3);
        const long column = std::lround(2 - shots[int(j)][int(s)][2].doublePermissiveZ() / 5);
        INFO("letter " << j << " shot " << s << " level " << level << " column " << column);
        CHECK(positionOf(row) == "P" + std::to_string(column + 1));
        CHECK(nameOf(row->symbolAtKey(S::partNumber.get())) == "p" + std::to_string(column + 1));
        const int64_t delay = c.rowDelay * level + c.increase * level * (level + 1) / 2;
        // The base is the earliest event's time for every column. A dot from P5 does not start
        // from that event's own 5000.
        CHECK(timeOfRow(row) == 1000 + j * c.period + delay);
        if (c.rowDelay == 100 && level <= 3) CHECK(delay == table[level]);
        CHECK(noteOf(row) == label + " " + std::to_string(s + 1) + "/" + std::to_string(shots[int(j)].length()));
        CHECK(number(row, S::pan.get()) == 45);  // the template's aim stays
        levelsSeen.insert(level);
      }
    }
    // Makes sure that each level in the table occurred, so the table check cannot pass by being
    // skipped.
    CHECK(levelsSeen.count(0) + levelsSeen.count(1) + levelsSeen.count(2) + levelsSeen.count(3) == 4);
    REQUIRE(f.undo() == Ok);
    CHECK(f.times() == "1000 2000 3000 4000 5000 6000");
  }
}

TEST_CASE("Letters: refusals change nothing", "[session][letters]") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int events;
    bool select;
    const char16_t* options;
  };
  // Four events are one short of the five columns. In the last case the second letter would start
  // 3000000000 ms after the first, above the 32-bit limit of 2147483647.
  const Case cases[] = {
      {"no text", 3, true, u"[:timeInterval 1]"},
      {"a text that is a number", 3, true, u"[:letters 12]"},
      {"nothing selected", 3, false, u"[:letters \"A\"]"},
      {"no drawable letter", 3, true, u"[:letters \"  \"]"},
      {"a pattern over four events", 4, true, u"[:letters \"A\" :timeInterval2 0.1]"},
      {"a time past the 32-bit range", 2, true, u"[:letters \"AB\" :timeInterval 3000000]"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(events(c.events).c_str());
    if (c.select) f.selectAll();
    const int steps = f.steps();
    const std::string times = f.times(), pans = f.bySid("pan");
    CHECK(f.script()->choreography().makeLettersOrPattern(args(c.options).getArrayZ()) == 1);
    // A refused call must not leave an empty undo step either.
    CHECK(f.steps() == steps);
    CHECK(f.times() == times);
    CHECK(f.bySid("pan") == pans);
    // Every letter note has the form "A 1/n", so a slash would reveal a note that was written.
    CHECK(f.bySid("scriptNotes").find('/') == std::string::npos);
  }
  TimingShow f(events(2).c_str());
  f.selectAll();
  CHECK(f.script()->choreography().makeLettersOrPattern(nullptr) == 1);
  CHECK(f.session(Vey_tables::KindPositions)
            ->choreography()
            .makeLettersOrPattern(args(u"[:letters \"A\"]").getArrayZ()) == 1);
  // Angles and intervals that are not finite keep their defaults.
  U_val options = args(u"[:letters \"II\" :breadthAngle 0 :heightAngle 0 :timeInterval 0]");
  for (uint32_t at : {3u, 5u, 7u}) options.getArrayZ()->setAtIndex(at, U_val(nan));
  REQUIRE(f.script()->choreography().makeLettersOrPattern(options.getArrayZ()) == Ok);
  // The reference show uses the same letters without those options. Equal tilts prove the default
  // angles, and equal times the default interval.
  TimingShow g(events(2).c_str());
  g.selectAll();
  REQUIRE(g.script()->choreography().makeLettersOrPattern(args(u"[:letters \"II\"]").getArrayZ()) == Ok);
  CHECK(f.bySid("tilt") == g.bySid("tilt"));
  CHECK(f.times() == g.times());
}

TEST_CASE("Letters: snapping to the timeline stays one undo step", "[session][letters]") {
  TimingShow f(events(3).c_str());
  // Ten frames per second give a grid of 100 ms. The starts 1000, 1333 and 1666 therefore land on
  // 1000, 1300 and 1700.
  f.setting(u"timelineSnapToFps", u"10");
  f.selectAll();
  const int steps = f.steps();
  REQUIRE(f.script()->choreography().makeLettersOrPattern(
              args(u"[:letters \"III\" :timeInterval 0.333 :alignToSnapToFps]").getArrayZ()) == Ok);
  std::set<int64_t> times;
  for (U_map* row : rowsBySid(f)) times.insert(timeOfRow(row));
  CHECK((times == std::set<int64_t>{1000, 1300, 1700}));
  // Letters and snapping must share one step, since the single undo below has to bring back the
  // unsnapped original times.
  CHECK(f.steps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.times() == "1000 2000 3000");
}

TEST_CASE("Letters: the position order chooses which event writes which letter", "[session][letters]") {
  struct Case {
    const char16_t* options;
    std::string p1, p2;  // the notes of each event's own row
  };
  const Case cases[] = {
      {u"[:letters \"AB\"]", "A 1/", "B 1/"},
      {u"[:letters \"AB\" :positionOrderMap {[P1 2] [P2 1]}]", "B 1/", "A 1/"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.options));
    TimingShow f(events(2).c_str());
    f.selectAll();
    // Each event's own row stays in place and takes shot 1 of its letter, so these pointers show
    // which event wrote which letter.
    const std::vector<U_map*> before = rowsBySid(f);
    REQUIRE(f.script()->choreography().makeLettersOrPattern(args(c.options).getArrayZ()) == Ok);
    // Four characters keep the letter and shot number and drop the total, which depends on the
    // glyph.
    CHECK(noteOf(before[0]).substr(0, 4) == c.p1);
    CHECK(noteOf(before[1]).substr(0, 4) == c.p2);
  }
}

TEST_CASE("Letters: a copy of an event is deep, without a sid, with a new seed", "[session][letters]") {
  // The nested group array is there to tell a deep copy from a shallow one.
  TimingShow f(u"[{[actionTime 5] [randomSeed 5] [group [a b]] [chainRef 2]}]");
  U_map* row = storedRow(f.store(kScript), 0);
  REQUIRE(row->valAtKey(S::sid.get()).isInt());
  U_val copy = f.script()->choreography().newEventCopy(row);
  REQUIRE(copy.isMap());
  CHECK(copy.getMapZ() != row);
  CHECK(copy.getMapZ()->valAtKey(S::sid.get()).isUndefined());
  CHECK(copy.getMapZ()->valAtKey(S::randomSeed.get()) != row->valAtKey(S::randomSeed.get()));
  // Two copies of one row must also differ from each other, so the new seed cannot be a fixed
  // function of the old one.
  CHECK(f.script()->choreography().newEventCopy(row).getMapZ()->valAtKey(S::randomSeed.get()) !=
        copy.getMapZ()->valAtKey(S::randomSeed.get()));
  CHECK(stringified(copy.getMapZ()->valAtKey(S::chainRef.get())) == "2");
  // The group path is a copy of its own.
  U_array* path = copy.getMapZ()->arrayAtKey(S::n_group.get());
  REQUIRE(path);
  // Different arrays with equal content: a shared one would let an edit of the copy change the
  // source event.
  CHECK(path != row->arrayAtKey(S::n_group.get()));
  CHECK(stringified(copy.getMapZ()->valAtKey(S::n_group.get())) == "[a b]");
  CHECK(f.script()->choreography().newEventCopy(nullptr).isUndefined());
}
