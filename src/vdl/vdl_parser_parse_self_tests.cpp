// Built-in self-tests of whole parses on the shipped vocabulary: cakes laid
// out by rows and firing patterns, instance counts, colour expansion of
// cakes, and the fan angles of a piece's tubes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/timing/vdl_timing.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"

using Vdl_selfTest::withShippedParser;
using Vdl_value::at;

namespace {

// Three rows of three tubes make the 9 shots: label a stands on two tubes of row 1 and all of row
// 2, label b on the middle tube of row 1 and all of row 3. Both testCakeRows and testShotAngles
// parse this text, so a change to it changes the expected lists of both.
const char16_t* kRowCake = u"400mm 9 shot 80s red + blue cake 3 rows row 1 aba/FNT row 2 aaa/FNR row 3 bbb/CTO";

U_val parsed(Vdl_parser& parser, const std::u16string& description) {
  return parser.parse(U_val::newText(description.c_str()), U_val());
}

// The caliber of the first launch definition of effect definition index.
double firstLaunchCaliber(const U_val& parse, uint32_t index) {
  // Every way of finding no caliber ends in -1: no definitions array, an index past its end, no
  // launch definitions, or a caliber that is not a number. As -1 is far from any caliber expected
  // here, the caller's check then fails instead of reading a missing element.
  U_val defs = at(parse, S::effectDefs.get());
  if (!defs.isArray() || index >= defs.length()) return -1;
  // An effect definition is not asked for its caliber directly; the launch definitions are built
  // afresh from its shot description, and the first one is read.
  U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(at(defs[int(index)], S::shot_desc.get()));
  if (launchDefs.length() == 0) return -1;
  return Vdl_value::numberOr(at(launchDefs[0], S::spawn_info.get(), S::caliber.get()), -1);
}

// A parse without a definitions array counts as -1, which keeps it apart from one with an empty
// array, which counts as 0.
int checkDefCount(const U_val& parse, uint32_t expected, const char16_t* label) {
  U_val defs = at(parse, S::effectDefs.get());
  return U_selfTest::expectInt(defs.isArray() ? int(defs.length()) : -1, expected, label);
}

}  // namespace

int Vdl_parser::testCakes() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    failures += U_selfTest::expect(at(parsed(parser, u"red cake"), S::effectInstanceSequences.get()).isArray(),
                                   u"red cake has instance sequences");
    U_val two = parsed(parser, u"2 shot red cake");
    // A sequence of six fields is a run: start time, angle, definition index, time step, angle
    // step and count. Here definition 0 fires twice at angle 0, at 0 and at 1.
    failures += testStringifiedRound2(at(two, S::effectInstanceSequences.get()), u"[[0.0 0.0 0 1.0 0.0 2]]");
    failures += checkDefCount(two, 1, u"definitions of 2 shot red cake");
    // The description names no size, so this pins the caliber that the parse supplies by itself.
    failures += U_selfTest::expectNear(firstLaunchCaliber(two, 0), 0.0762, 0.0001, u"caliber of 2 shot red cake");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testCakes);

int Vdl_parser::testCakeRows() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // One share is 80 / 5 = 16, so row 2 fires at 16, 32 and 48, and row 3 at 64 and 80.
    // Definition 0 is label a and definition 1 is label b; b's first run joins the middle tube of
    // row 1, at 0, to the centre of row 3, at 64.
    U_val cake = parsed(parser, kRowCake);
    // Five equal shares of the 80 s: two firing gaps in row 2, one ring gap
    // in row 3 and the delays of rows 2 and 3.
    failures += testStringifiedRound2(at(cake, S::effectInstanceSequences.get()),
                                      u"[[0.0 30.0 0 0.0 -60.0 2] [16.0 30.0 0 16.0 -30.0 3] [0.0 0.0 1 64.0 0.0 2] "
                                      u"[80.0 30.0 1 0.0 -60.0 2]]");
    // Definitions follow the labels and not the rows, so nine tubes in three rows need just two.
    failures += checkDefCount(cake, 2, u"definitions of the row cake");
    failures += U_selfTest::expectNear(firstLaunchCaliber(cake, 1), 0.4, 0.01, u"caliber of the row cake's blue");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testCakeRows);

int Vdl_parser::testNumInstances() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // Bare "cake" and "candle" pin the counts used when the text gives none: 10 and 1.
    const std::pair<const char16_t*, int> cases[] = {
        {u"cake 100 shot", 100},
        {u"candle 100 shot", 100},
        {u"peony single shot", 1},
        {u"cake", 10},
        {u"candle", 1},
        // "single shot" counts as "1 shot" does, in every language that has
        // the words, even beside a cake word.
        {u"single_shot peony", 1},
        {u"cake single shot", 1},
        {u"gateau tir unique", 1},
        {u"torta tiro unico", 1},
        {u"bolo disparo unico", 1},
        {u"batterie einzelschuss", 1},
    };
    for (const auto& [description, count] : cases)
      failures += U_selfTest::expectInt(Vdl_timing::numInstances(parsed(parser, description)), count, description);
    const std::pair<const char16_t*, int> loops[] = {
        {u"red + blue + green cake %d shot row 1 a row 2 b row 3 c", 100},
        {u"red + blue + green cake %d shot row 1 a/FNT row 2 aba/CTO row 3 abc/FNR", 200},
        {u"red + blue + green cake %d shot 3 rows row 1 a/FNT row 2 aba/CTO row 3 abc/FNR", 100},
    };
    for (const auto& [pattern, limit] : loops) {
      // Steps of 7 from 2 give counts that mostly do not divide by the three rows, and 2 is even
      // fewer than the rows. The parse must still fire exactly n shots.
      for (int n = 2; n < limit; n += 7) {
        std::u16string description = pattern;
        const std::u16string count = U_string::fromUtf8String(std::to_string(n));
        // The pattern is no format string: the two characters of the placeholder are cut out and
        // the digits put in. A pattern without the placeholder would make replace throw, since
        // find then returns npos.
        description.replace(description.find(u"%d"), 2, count);
        failures +=
            U_selfTest::expectInt(Vdl_timing::numInstances(parsed(parser, description)), n, description.c_str());
      }
    }
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNumInstances);

int Vdl_parser::testDemuxColors() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // Only the cake is split into one definition per colour, whether its colours are joined by an
    // ampersand or just stand side by side. Without a cake word the same kind of list stays one
    // shot with its ampersand.
    struct Case {
      const char16_t* description;
      const char16_t* tokens;  // of every effect definition's shot, in order
    } cases[] = {
        {u"red & white green pink & blue & peony cake",
         u"[[red peony] [white peony] [green peony] [pink peony] [blue peony]]"},
        {u"red & white blue mixed peony", u"[[red & white blue mixed peony]]"},
        {u"red & white blue peony", u"[[red & white blue peony]]"},
    };
    for (const Case& c : cases) {
      U_val defs = at(parsed(parser, c.description), S::effectDefs.get());
      U_val tokens = U_val::newArray();
      // With no definitions array the list stays empty, which matches none of the expected texts.
      for (uint32_t i = 0; defs.isArray() && i < defs.length(); ++i)
        tokens.push(at(defs[int(i)], S::shot_desc.get(), S::tokens.get()));
      failures += testStringified(tokens, c.tokens);
    }
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testDemuxColors);

// Every tube of the row cake as (time, angle), from its instance sequences:
// row 1 fans out at once, row 2 sweeps from left to right, row 3 fires its
// centre and then both sides.
int Vdl_parser::testShotAngles() {
  return withShippedParser([](Vdl_parser& parser) {
    U_val sequences = at(parsed(parser, kRowCake), S::effectInstanceSequences.get());
    std::vector<std::pair<double, double>> firings;
    for (uint32_t i = 0; sequences.isArray() && i < sequences.length(); ++i) {
      U_array* row = sequences[int(i)].getArrayZ();
      const double time = row->doubleAtIndex(0), angle = row->doubleAtIndex(1);
      // A sequence of three fields is a single shot, so its steps are 0 and its count 1. A run is
      // unrolled: [16 30 0 16 -30 3] gives (16, 30), (32, 0) and (48, -30).
      const bool run = row->length() == 6;
      const double timeStep = run ? row->doubleAtIndex(3) : 0, angleStep = run ? row->doubleAtIndex(4) : 0;
      const int count = run ? row->intAtIndex(5) : 1;
      for (int k = 0; k < count; ++k) firings.emplace_back(time + k * timeStep, angle + k * angleStep);
    }
    // The sequences are grouped by definition, not by time, so the firings must be sorted. Shots
    // at one time, as at 0 and 80, go from the largest angle down; without this second key their
    // order would be left open, as std::sort is not stable.
    std::sort(firings.begin(), firings.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    U_val shown = U_val::newArray();
    for (const auto& [time, angle] : firings) shown.push(U_val::newArray({U_val(time), U_val(angle)}));
    return testStringifiedRound2(shown,
                                 u"[[0.0 30.0] [0.0 0.0] [0.0 -30.0] [16.0 30.0] [32.0 0.0] [48.0 -30.0] [64.0 0.0] "
                                 u"[80.0 30.0] [80.0 -30.0]]");
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testShotAngles);
