// The whole parse: the entry's input measurements and piece_info, shot parts
// and their launch groups, chains, the piece timing, the item info, and the
// effect editor's nodes and checked overrides.
#include <cmath>
#include <string>

#include "u/text/u_base64.h"
#include "u/text/u_string.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/timing/vdl_timing.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

namespace {

using Vdl_value::at;

// An input left out is an undefined value, not an empty map. The first test below holds the parser
// to treating the two alike, so either may stand for "nothing measured".
U_val parseOf(Vdl_parser& parser, const char16_t* description, const U_val& input = U_val()) {
  return parser.parse(U_val::newText(description), input);
}

// Reads the value notation, in which the spelling decides the kind: 1 is an integer, 1.0 a real,
// big a symbol, "10" a string and [1 2] a list. Tests of the kind checks depend on these
// spellings.
U_val input(const char16_t* text) { return U::read(text); }

U_val pieceInfo(const U_val& parse) { return at(parse, S::piece_info.get()); }

// The path is effectDefs, then the entry numbered def, then its shot_desc. The result is a handle
// on the record inside the parse, so a test sees nodes and values that a later step writes there.
U_val shotDesc(const U_val& parse, int def = 0) {
  return at(parse, S::effectDefs.get())[def][U_val(S::shot_desc.get())];
}

U_val firstPart(const U_val& parse) { return at(shotDesc(parse), S::shot_part_descs.get())[0]; }

// The keys of a map in order, as a list.
std::string keysOf(const U_val& map) {
  U_val keys = U_val::newArray();
  // The value passed in must be a map, since its map pointer is used without a test. Keys come in
  // the map's own order, which the callers compare as text.
  for (U_mapIterator it = map.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push(it.getKey());
  return shown(keys);
}

// Reals rounded to two decimals, inside lists too.
std::string rounded(const U_val& v) {
  if (!v.isArray()) {
    // Rounding changes the value it is called on, so a single value is copied first. A list takes
    // the other path, where newRounded builds a new list and the one inside the parse keeps its
    // full precision.
    U_val copy = v;
    copy.round(2);
    return shown(copy);
  }
  return shown(U_val(false, v.getArrayZ()->newRounded(2)));
}

// The blob of an override list's text form.
std::u16string blobOf(const char* overrides) {
  const std::string text(overrides);
  // Base64 turns each 3 bytes into 4 characters and pads the rest with "=". For example, [[e2
  // launchSpeed 30.0]] is 23 bytes, so it gives 32 characters that end in one "=", and the braces
  // make 34.
  return U_string::fromUtf8String("{" + U::base64(reinterpret_cast<const uint8_t*>(text.data()), text.size()) + "}");
}

// The node of the first launch definition of the first shot.
U_val firstLaunchDef(const U_val& parse) { return Vdl_launchDefs::newLaunchDefsFromShotDesc(shotDesc(parse))[0]; }

}  // namespace

TEST_CASE("input measurements are completed, widened and checked", "[vdl_parse]") {
  // Catch runs the test case from the top for each SECTION, so every section gets a parser of its
  // own and nothing parsed in one can reach another.
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("no measurements and an empty map give the same parse") {
    U_val none = parseOf(parser, u"red peony");
    U_val empty = parseOf(parser, u"red peony", U_val::newMap());
    CHECK(U_val::compareWithFlags(none, empty, 3) == 0);
    // input_params records what the parser was given, not what it worked out. A measurement not
    // given therefore stays here as a key with an undefined value, even when piece_info holds a
    // default for it.
    U_val params = at(pieceInfo(none), S::input_params.get());
    CHECK(keysOf(params) == "[base_vdl blob_text duration caliber prefire height numDevices]");
    CHECK(shown(params) ==
          "{[base_vdl #[\"red peony\"]] [blob_text undefined] [duration undefined] "
          "[caliber undefined] [prefire undefined] [height undefined] [numDevices undefined]}");
  }

  SECTION("the caller's map is copied, not changed") {
    U_val given = input(u"{[caliber 0.1]}");
    parseOf(parser, u"red peony", given);
    // The parser adds the missing keys and base_vdl to its map of measurements. Doing so in the
    // caller's map would carry the text of one entry into the next one that reuses the map.
    CHECK(shown(given) == "{[caliber 0.1]}");
  }

  SECTION("a stated duration over 120 s is the nominal duration; the launch steps see 120 s") {
    U_val parse = parseOf(parser, u"red peony", input(u"{[duration 200.0]}"));
    // The limit applies to the value handed down to the shot part, not to the piece: 200.0 stays
    // 200.0 in nominalDuration while the part works with 120.0.
    CHECK(shown(at(pieceInfo(parse), S::nominalDuration.get())) == "200.0");
    CHECK(shown(at(firstPart(parse), S::duration.get())) == "120.0");
  }

  SECTION("integer measurements are taken as reals, other kinds as not given") {
    U_val parse = parseOf(parser, u"red peony", input(u"{[caliber 1] [duration 100] [prefire 2] [height 50]}"));
    U_val params = at(pieceInfo(parse), S::input_params.get());
    // The caller's keys keep their order at the front and the missing ones are appended. With
    // nothing given, the same map starts with base_vdl instead, so comparisons of the text must
    // allow for the order.
    CHECK(rounded(params) ==
          "{[caliber 1.0] [duration 100.0] [prefire 2.0] [height 50.0] [base_vdl #[\"red peony\"]] "
          "[blob_text undefined] [numDevices undefined]}");
    CHECK(shown(at(pieceInfo(parse), S::nominalDuration.get())) == "100.0");
    CHECK(shown(at(firstPart(parse), S::caliber.get())) == "1.0");

    // A symbol, a string and a list each stand where a number belongs. The string "10" is not
    // converted, and the caliber falls back to 0.0762, the same value that a text of unknown words
    // gets.
    U_val odd = parseOf(parser, u"red peony", input(u"{[caliber big] [duration \"10\"] [height [1 2]]}"));
    CHECK(shown(at(pieceInfo(odd), S::caliber.get())) == "0.0762");
    CHECK(at(pieceInfo(odd), S::input_params.get(), S::duration.get()).isUndefined());
    CHECK(at(pieceInfo(odd), S::input_params.get(), S::height.get()).isUndefined());
  }

  SECTION("words outside the vocabulary still give a complete map") {
    U_val parse = parseOf(parser, u"qwerty zxcvb");
    // Later steps read all three keys without asking whether any word was understood, so a text
    // that means nothing still needs one definition and one instance.
    CHECK(keysOf(parse) == "[effectInstanceSequences effectDefs piece_info]");
    CHECK(at(parse, S::effectDefs.get()).length() == 1);
    CHECK(shown(at(pieceInfo(parse), S::caliber.get())) == "0.0762");
    CHECK(Vdl_timing::numInstances(parse) == 1);
  }

  SECTION("a shell without launch definitions keeps its prefire and no negative duration") {
    U_val parse = parseOf(parser, u"shell");
    CHECK(shown(at(pieceInfo(parse), S::piece_category.get())) == "shell");
    CHECK(Vdl_launchDefs::newLaunchDefsFromShotDesc(shotDesc(parse)).length() == 0);
    CHECK(shown(at(pieceInfo(parse), S::prefire.get())) == "0.0");
    CHECK(shown(at(pieceInfo(parse), S::duration.get())) == "0.0");
    // With no launch definition there is no end time to measure from. Taking the prefire off a
    // length of 0 would give 0 - 1.5 = -1.5, so the duration is held at 0.0 while the stated
    // prefire is kept.
    U_val stated = parseOf(parser, u"shell", input(u"{[prefire 1.5]}"));
    CHECK(shown(at(pieceInfo(stated), S::prefire.get())) == "1.5");
    CHECK(shown(at(pieceInfo(stated), S::duration.get())) == "0.0");
  }

  SECTION("any description value is taken by its display text") {
    // The description here is a symbol rather than a text value, and the parse records it as the
    // text "peony".
    U_val parse = parser.parse(U_val(U::internSymbol(u"peony")), U_val());
    CHECK(shown(at(pieceInfo(parse), S::input_params.get(), S::base_vdl.get())) == "#[\"peony\"]");
  }
}

TEST_CASE("a chain fires its devices in turn through its shots", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("ten devices over three shots") {
    U_val parse = parseOf(parser, u"red + blue + green chain", input(u"{[numDevices 10] [duration 9.0]}"));
    // Each row is launch time, angle, definition index, time step, angle step and count. Ten
    // devices have nine gaps, so 9.0 s gives 1.0 s between devices. A shot's turn comes round
    // every third device, hence the step of 3.0. As 10 = 3 * 3 + 1, the first shot fires 4 times
    // and the others 3, and the last device fires at 0.0 + 3 * 3.0 = 9.0.
    CHECK(rounded(at(parse, S::effectInstanceSequences.get())) ==
          "[[0.0 0.0 0 3.0 0.0 4] [1.0 0.0 1 3.0 0.0 3] [2.0 0.0 2 3.0 0.0 3]]");
    CHECK(Vdl_timing::numInstances(parse) == 10);
    CHECK(shown(at(parse, S::numDevices.get())) == "10");
    CHECK(rounded(at(pieceInfo(parse), S::duration.get())) == "9.0");
  }

  // The count is cut to a whole number and held between 1 and 1000: 7.9 gives 7, -1 and 0 give 1,
  // and 5000 gives 1000. The word seven is a symbol, so the chain keeps the 3 shots it has without
  // a stated count.
  SECTION("the device count is clamped; a non-number is ignored") {
    const struct {
      const char16_t* devices;
      int shots;
    } cases[] = {{u"7", 7}, {u"7.9", 7}, {u"-1", 1}, {u"0", 1}, {u"5000", 1000}, {u"seven", 3}};
    for (const auto& c : cases) {
      INFO(u8(c.devices));
      // The case text is pasted into the notation before it is read, so each one arrives as the
      // kind it is spelled as: integer, real or symbol.
      U_val parse =
          parseOf(parser, u"red chain", input((u"{[numDevices " + std::u16string(c.devices) + u"]}").c_str()));
      CHECK(at(pieceInfo(parse), S::numShots.get()).getIntZ() == c.shots);
      // The number of shots and the instances summed over the sequences are worked out in
      // different places and must agree, or the chain would fire more or fewer devices than it
      // reports.
      CHECK(Vdl_timing::numInstances(parse) == c.shots);
    }
  }

  SECTION("a piece that is no chain ignores the device count") {
    U_val parse = parseOf(parser, u"red peony", input(u"{[numDevices 7]}"));
    CHECK(at(pieceInfo(parse), S::numShots.get()).getIntZ() == 1);
  }
}

TEST_CASE("the chain body", "[vdl_parse]") {
  // The chain body is built here without a parser. The shots need only be distinct maps, because
  // the checks look at the sequences and at how many shots are taken over.
  U_val shots = U::read(u"[{[tokens [a]]} {[tokens [b]]} {[tokens [c]]} {[tokens [d]]} {[tokens [e]]}]");
  SECTION("two devices use the first two shots") {
    // Two devices have one gap, so the step between them is 4.0 / 1 = 4.0 and the step of each row
    // is 2 * 4.0 = 8.0. The three shots that never fire are left out of effectDefs.
    U_val body = Vdl_timing::newChainParse(shots, input(u"{[numShots 2] [duration 4.0] [height 10.0]}"));
    CHECK(shown(at(body, S::effectInstanceSequences.get())) == "[[0.0 0.0 0 8.0 0.0 1] [4.0 0.0 1 8.0 0.0 1]]");
    CHECK(at(body, S::effectDefs.get()).length() == 2);
  }
  SECTION("no devices give empty lists") {
    // No devices means no gap to divide the duration by, and the body must still hold both lists,
    // empty, for the code that walks them.
    U_val body = Vdl_timing::newChainParse(shots, input(u"{[numShots 0] [duration 4.0]}"));
    CHECK(shown(at(body, S::effectInstanceSequences.get())) == "[]");
    CHECK(shown(at(body, S::effectDefs.get())) == "[]");
  }
  SECTION("one device is a single shot") {
    // One device has no gap either, so dividing by the number of gaps would divide by zero. The
    // row stops after the definition index, and readers take the missing steps as 0 and the
    // missing count as 1.
    U_val body = Vdl_timing::newChainParse(shots, input(u"{[numShots 1] [duration 4.0]}"));
    CHECK(shown(at(body, S::effectInstanceSequences.get())) == "[[0.0 0.0 0]]");
  }
}

TEST_CASE("shot parts: repeated shells and their launch groups", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val parse = parseOf(parser, u"red peony four times", input(u"{[caliber 0.1]}"));
  U_val part = firstPart(parse);
  CHECK(shown(at(part, S::shot_category.get())) == "shell");
  // The words "four times" are used up as the count, so they do not appear among the part's
  // tokens.
  CHECK(at(part, S::num_instances.get()).getIntZ() == 4);
  CHECK(rounded(at(part, S::caliber.get())) == "0.05");
  CHECK(shown(at(part, S::tokens.get())) == "[red peony]");
  U_val groups = U_val::newArray();
  U_val launchDescs = at(part, S::launch_descs.get());
  for (uint32_t i = 0; i < launchDescs.length(); ++i) groups.push(at(launchDescs[int(i)], S::random_group_id.get()));
  // Each repeat has its own launch description with its own group number, counted from 1. The item
  // info turns the group into a distance between random seeds, so a shared number would give the
  // four shells the same seeds.
  CHECK(shown(groups) == "[1 2 3 4]");
}

TEST_CASE("the piece timing", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("a shell's prefire is its lift time, its duration measured from there") {
    U_val parse = parseOf(parser, u"red peony");
    U_val info = pieceInfo(parse);
    U_val spawn = at(firstLaunchDef(parse), S::spawn_info.get());
    // Times in the spawn info count from the launch, while the piece duration counts from the
    // break. If the lift were 2.5 and the end time 5.5, the prefire would be 2.5 and the duration
    // 3.0.
    const double lift = at(spawn, S::launchDuration.get()).getDoubleZ();
    CHECK(at(info, S::prefire.get()).getDoubleZ() == Approx(lift));
    CHECK(at(spawn, S::prefire.get()).getDoubleZ() == Approx(lift));
    const double end = at(spawn, S::endTime.get()).getDoubleZ();
    CHECK(end > lift);
    CHECK(at(info, S::duration.get()).getDoubleZ() == Approx(end - lift));
    CHECK(at(info, S::timelineDuration.get()).getDoubleZ() == Approx(end - lift));
    // With no duration stated, the nominal duration is the computed one. A stated duration would
    // appear here instead, as in the test of the 200 s input.
    CHECK(at(info, S::nominalDuration.get()).getDoubleZ() == Approx(end - lift));
    CHECK(at(info, S::height.get()).getDoubleZ() > 0);
  }

  SECTION("shells climb to their break in seconds, at speeds a mortar gives, longer for bigger shells") {
    // The firing script fires each cue its prefire ahead of the break, so a
    // lift of a few milliseconds (drag far too strong) would make every
    // shell of a real show break seconds late.
    struct Case {
      const char16_t* description;
      double minLift, maxLift;
    };
    // The rows must stay in order of rising caliber, because the loop requires each lift to be
    // longer than the one before it.
    const Case cases[] = {
        {u"2.5\" red peony", 1.5, 4.0},
        {u"3\" red peony", 2.0, 4.5},
        {u"6\" red peony", 3.0, 7.0},
    };
    // Starting from 0 lets the first case pass the comparison, as its lift is already held to be
    // at least 1.5 s.
    double previous = 0;
    for (const Case& c : cases) {
      U_val spawn = at(firstLaunchDef(parseOf(parser, c.description)), S::spawn_info.get());
      const double lift = at(spawn, S::launchDuration.get()).getDoubleZ();
      const double speed = at(spawn, S::launchSpeed.get()).getDoubleZ();
      // Copying character by character into narrow text works only while the descriptions are
      // plain ASCII.
      INFO(std::string(c.description, c.description + std::char_traits<char16_t>::length(c.description)).c_str()
           << " lift " << lift << " s, speed " << speed << " m/s");
      CHECK(lift >= c.minLift);
      CHECK(lift <= c.maxLift);
      CHECK(speed > 30.0);
      CHECK(speed < 400.0);
      CHECK(lift > previous);
      previous = lift;
    }
  }

  SECTION("a stated prefire of 0 stays 0") {
    // Without a stated prefire this shell would take its lift time. A test for "zero" in place of
    // "not given" would therefore replace the stated 0.0.
    U_val info = pieceInfo(parseOf(parser, u"red peony", input(u"{[prefire 0.0]}")));
    CHECK(shown(at(info, S::prefire.get())) == "0.0");
  }

  SECTION("a break whose children make only smoke adds nothing to the chain") {
    U_val sparks = U::read(u"{[t StarRecord] [particle_infos [{[t SparkProps]}]] [break_infos undefined]}");
    U_val smoke = U::read(u"{[t StarRecord] [particle_infos [{[t SmokeProps]}]] [break_infos undefined]}");
    U_val star = U_val::newMap(
        S::break_infos.get(),
        U_val::newArray({U_val::newMap({S::break_props.get(), U::read(u"{[childDurationGaussian [2.0 0.1]]}"),
                                        S::break_star_records.get(), U_val::newArray({smoke, sparks})})}));
    // One child that makes sparks is enough for the break to count, even when a child with smoke
    // alone stands before it.
    CHECK(Vdl_timing::breakChainDuration(star) == Approx(2.0));
    // The break record is reached through a handle, so the children are replaced inside star
    // itself and the next call sees the change.
    at(star, S::break_infos.get())[0].setAtKey(U_val(S::break_star_records.get()), U_val::newArray({smoke}));
    CHECK(Vdl_timing::breakChainDuration(star) == 0.0);
  }
}

TEST_CASE("equal inputs give equal parse maps whatever was parsed before", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  const char16_t* descriptions[] = {u"red peony", u"400mm 9 shot 80s red + blue cake 3 rows row 1 aba/FNT",
                                    u"red + blue + green chain", u"green mine"};
  for (const char16_t* d : descriptions) {
    INFO(u8(d));
    U_val first = parseOf(parser, d);
    // The loop parses all four descriptions again on the same parser, this one included. A counter
    // or cached record that survived a parse would show up in the comparison below.
    for (const char16_t* other : descriptions) parseOf(parser, other);
    // Building the item info from the first parse must leave that map as it was, or it would no
    // longer equal a new parse.
    Vdl_parse::newItemInfo(first);
    CHECK(U_val::compareWithFlags(first, parseOf(parser, d), 3) == 0);
  }
}

TEST_CASE("the item info lists launch definitions and their instances", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("each launch definition of a two-shot cake fires twice") {
    // The two shots are the same, so they share one definition and one sequence row with a count
    // of 2. The list of instances has an entry for each launch definition, not for each shot.
    U_val parse = parseOf(parser, u"2 shot red cake");
    U_val info = Vdl_parse::newItemInfo(parse);
    CHECK(shown(at(info, S::t.get())) == "ItemInfo");
    CHECK(shown(at(info, S::itemDefProps.get())) == "{}");
    U_val launchDefs = Vdl_launchDefs::newLaunchDefsFromShotDesc(shotDesc(parse));
    U_val infos = at(info, S::launchDefInfos.get());
    U_val instances = at(info, S::launchInstances.get());
    REQUIRE(launchDefs.length() > 0);
    REQUIRE(infos.length() == launchDefs.length());
    REQUIRE(instances.length() == launchDefs.length());
    for (uint32_t i = 0; i < instances.length(); ++i) {
      // Comparing pointers shows that the item info holds the very records of the parse and not
      // copies, so a change made through one is seen through the other.
      CHECK(infos[int(i)].getMapZ() == launchDefs[int(i)].getMapZ());
      U_val instance = instances[int(i)];
      CHECK(shown(at(instance, S::launchTime.get())) == "0.0");
      CHECK(shown(at(instance, S::launchTimeDelta.get())) == "1.0");
      CHECK(shown(at(instance, S::launchAngle.get())) == "0.0");
      CHECK(shown(at(instance, S::launchAngleDelta.get())) == "0.0");
      CHECK(shown(at(instance, S::numInstances.get())) == "2");
      CHECK(at(instance, S::launchDefIndex.get()).getIntZ() == int(i));
    }
  }

  SECTION("seed offsets keep groups and rows apart") {
    // The group is pasted in as text, so an empty string makes a launch definition without a
    // randomGroupId. Such a definition counts as group 0.
    auto launchDef = [](const char16_t* group) {
      return U::read((u"{[spawn_info {" + std::u16string(group) + u"}]}").c_str());
    };
    // Builds only the levels that lead from a definition down to its launches: shot_desc,
    // shot_part_descs, launch_descs, launch_defs.
    auto shot = [](std::initializer_list<U_val> defs) {
      U_val launchDescs = U_val::newArray({U_val::newMap(S::launch_defs.get(), U_val::newArray(defs))});
      return U_val::newMap(S::shot_desc.get(),
                           U_val::newMap(S::shot_part_descs.get(),
                                         U_val::newArray({U_val::newMap(S::launch_descs.get(), launchDescs)})));
    };
    // The launches are numbered across all definitions: the first shot holds 0 and 1, the second
    // 2, 3 and 4. A group written as the real 2.0 counts as group 2.
    U_val defs = U_val::newArray({shot({launchDef(u"[randomGroupId 0]"), launchDef(u"[randomGroupId 1]")}),
                                  shot({launchDef(u""), launchDef(u""), launchDef(u"[randomGroupId 2.0]")})});
    U_val parse = U_val::newMap({S::effectDefs.get(), defs, S::effectInstanceSequences.get(),
                                 U::read(u"[[0.0 0.0 0 1.0 0.0 3] [5.0 10.0 1 2.0] [0 0 7 0 0 4] [1 2 1]]")});
    U_val instances = at(Vdl_parse::newItemInfo(parse), S::launchInstances.get());
    U_val offsets = U_val::newArray(), indices = U_val::newArray();
    for (uint32_t i = 0; i < instances.length(); ++i) {
      offsets.push(at(instances[int(i)], S::randomSeedOffset.get()));
      indices.push(at(instances[int(i)], S::launchDefIndex.get()));
    }
    // Row 1: groups 0 and 1 of 3 instances; base 6. Row 2 (four elements:
    // one instance, no angle step): groups 0, 0, 2; base 9. Row 3 names no
    // definition and moves the base by 4; row 4 starts at 13.
    CHECK(shown(offsets) == "[0 3 6 6 8 13 13 15]");
    // Rows 2 and 4 name the same definition, so launches 2, 3 and 4 are listed twice, with
    // different seed offsets. Row 3 leaves no entry.
    CHECK(shown(indices) == "[0 1 2 3 4 2 3 4]");
    CHECK(shown(at(instances[2], S::launchTimeDelta.get())) == "2.0");
    CHECK(shown(at(instances[2], S::launchAngleDelta.get())) == "0.0");
    CHECK(shown(at(instances[2], S::numInstances.get())) == "1");
  }

  SECTION("without instance sequences nothing is listed") {
    U_val parse = parseOf(parser, u"red peony");
    // The definitions are still in the parse, but launches are listed only through the rows that
    // fire them, so both lists end up empty.
    parse.getMapZ()->clearAtKey(U_val(S::effectInstanceSequences.get()), true);
    U_val info = Vdl_parse::newItemInfo(parse);
    CHECK(at(info, S::launchDefInfos.get()).length() == 0);
    CHECK(at(info, S::launchInstances.get()).length() == 0);
  }
}

TEST_CASE("effect blobs are cut out and their overrides applied", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;

  SECTION("a launch speed set through the blob") {
    const std::u16string blob = blobOf("[[e2 launchSpeed 30.0]]");
    CHECK(u8(blob.c_str()) == "{W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=}");
    U_val plain = parseOf(parser, u"red peony");
    U_val parse = parseOf(parser, (u"red peony " + blob).c_str());
    U_val params = at(pieceInfo(parse), S::input_params.get());
    // Cutting the blob out leaves "red peony " with a space at the end, which is trimmed from the
    // recorded text.
    CHECK(shown(at(params, S::base_vdl.get())) == "#[\"red peony\"]");
    CHECK(u8(at(params, S::blob_text.get()).stringOrArrayStringBuffer()) == u8(blob.c_str()));
    U_val launchDef = firstLaunchDef(parse);
    U_val node = at(launchDef, S::effect_editor_node.get());
    CHECK(shown(at(node, S::node_id.get())) == "e2");
    // An override goes into the record that is used for the launch and into panel_current.
    // panel_from_vdl keeps the parsed value, so that the two can be compared.
    CHECK(shown(at(launchDef, S::spawn_info.get(), S::launchSpeed.get())) == "30.0");
    CHECK(shown(at(node, S::panel_current.get(), S::launchSpeed.get())) == "30.0");
    U_val parsedSpeed = at(firstLaunchDef(plain), S::spawn_info.get(), S::launchSpeed.get());
    CHECK(shown(at(node, S::panel_from_vdl.get(), S::launchSpeed.get())) == shown(parsedSpeed));
    // If the parsed speed happened to be 30.0, the checks above would pass without any override
    // being applied.
    CHECK(shown(parsedSpeed) != "30.0");
  }

  SECTION("of two blobs the second counts; a brace left open ends the search") {
    const std::u16string text =
        blobOf("[[e2 launchSpeed 1.0]]") + u" red " + blobOf("[[e2 launchSpeed 2.0]]") + u" peony";
    U_val parse = parseOf(parser, text.c_str());
    CHECK(shown(at(firstLaunchDef(parse), S::spawn_info.get(), S::launchSpeed.get())) == "2.0");
    // Both blobs are cut out, though only the second takes effect. The space at the front is
    // trimmed, while the spaces on either side of the second blob stay and make the double space.
    CHECK(shown(at(pieceInfo(parse), S::input_params.get(), S::base_vdl.get())) == "#[\"red  peony\"]");
    U_val open = parseOf(parser, u"red peony {W1tlMiBsYXVuY2hTcGVlZCAzMC4wXV0=");
    // Without a closing brace there is no blob at all, so none is recorded.
    CHECK(at(pieceInfo(open), S::input_params.get(), S::blob_text.get()).isUndefined());
  }

  SECTION("a blob that does not decode or read gives no overrides") {
    U_val plain = parseOf(parser, u"red peony");
    for (const char16_t* blob : {u"{!!!}", u"{W1t=lMi}", u"{}", u"{e30=}"}) {
      INFO(u8(blob));
      U_val parse = parseOf(parser, (u"red peony " + std::u16string(blob)).c_str());
      // Only the definitions are compared, because the input recorded in piece_info may differ by
      // the blob text.
      CHECK(shown(at(parse, S::effectDefs.get())) == shown(at(plain, S::effectDefs.get())));
    }
  }
}

TEST_CASE("effect editor nodes are numbered in walk order", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // A shell with one launch, a spark tip and one break into spark stars.
  U_val parse = U::read(
      u"{[effectDefs [{[shot_desc {[tokens [red peony]] [shot_part_descs [{[launch_descs [{[launch_defs ["
      u"{[spawn_info {[launchSpeed 40.0]}] [launch_star_record {[t StarRecord] "
      u"[particle_infos [{[t SparkProps] [intensity 1.0]}]] [emitter_infos []] "
      u"[break_infos [{[break_props {[numChildren 12]}] [break_star_records [{[t StarRecord] "
      u"[particle_infos [{[t SparkProps] [intensity 2.0]}]] [emitter_infos []] [break_infos "
      u"[]]}]]}]]}]}]]}]]}]]}]}]]}");
  // Writes the nodes into the records of the given parse. The undefined last argument stands for
  // no overrides.
  Vdl_parse::addEffectEditorNodes(parser.vocabulary(), parse, U_val());
  U_val shot = shotDesc(parse);
  CHECK(shown(at(shot, S::effect_editor_node.get())) ==
        "{[node_id e1] [name #[\"shot_desc: red peony\"]] [panel_from_vdl {}] [panel_current {}]}");
  U_val launchDef = firstLaunchDef(parse);
  U_val star = at(launchDef, S::launch_star_record.get());
  U_val breakRecord = at(star, S::break_infos.get())[0];
  U_val child = at(breakRecord, S::break_star_records.get())[0];
  // The walk numbers a record before what it holds, and a star's particles before its breaks. That
  // is why the spark tip is e4 and the break e5. Blobs name nodes by these numbers, so a change in
  // the order would send stored overrides to other records.
  const struct {
    U_val record;
    const char* id;
    const char* name;
  } nodes[] = {
      {launchDef, "e2", "launch"},  {star, "e3", "particle"},  {at(star, S::particle_infos.get())[0], "e4", "spark"},
      {breakRecord, "e5", "break"}, {child, "e6", "particle"}, {at(child, S::particle_infos.get())[0], "e7", "spark"},
  };
  for (const auto& n : nodes) {
    INFO(n.id);
    U_val node = at(n.record, S::effect_editor_node.get());
    CHECK(shown(at(node, S::node_id.get())) == n.id);
    CHECK(u8(at(node, S::name.get()).stringOrArrayStringBuffer()) == n.name);
  }
  // A panel key the record lacks is in the panel, undefined.
  U_val launchNode = at(launchDef, S::effect_editor_node.get());
  CHECK(shown(at(launchNode, S::panel_from_vdl.get(), S::launchSpeed.get())) == "40.0");
  CHECK(at(launchNode, S::panel_from_vdl.get(), S::windFriction.get()).isUndefined());

  // Without overrides both panels hold the same values, as separate maps.
  CHECK(shown(at(launchNode, S::panel_from_vdl.get())) == shown(at(launchNode, S::panel_current.get())));
  // If both panels were one map, an override written to panel_current would also change the values
  // kept as parsed.
  CHECK(at(launchNode, S::panel_from_vdl.get()).getMapZ() != at(launchNode, S::panel_current.get()).getMapZ());
  U_val starNode = at(star, S::effect_editor_node.get());
  CHECK(at(starNode, S::panel_from_vdl.get()).getMapZ() != at(starNode, S::panel_current.get()).getMapZ());

  // Numbering starts again on every parse.
  Vdl_parse::addEffectEditorNodes(parser.vocabulary(), parse, U_val());
  // The seven nodes of the first call are replaced. A count that ran on would make this child e13.
  CHECK(shown(at(child, S::effect_editor_node.get(), S::node_id.get())) == "e6");
}

TEST_CASE("overrides are merged only where they fit the record", "[vdl_parse]") {
  // In the parsed "red peony", e2 is the launch, e4 the emitter on its star, e6 the spark it
  // emits, e7 the break and e9 the spark of the break's child. The blobs below use these numbers,
  // so they change if the parse adds or drops a record.
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  auto withOverrides = [&](const char* rows) { return parseOf(parser, (u"red peony " + blobOf(rows)).c_str()); };
  U_val plain = parseOf(parser, u"red peony");
  auto spawnOf = [](const U_val& parse) { return at(firstLaunchDef(parse), S::spawn_info.get()); };
  auto breakPropsOf = [](const U_val& parse) {
    return at(firstLaunchDef(parse), S::launch_star_record.get(), S::break_infos.get())[0][U_val(S::break_props.get())];
  };
  auto childSparkOf = [](const U_val& parse) {
    U_val child = at(firstLaunchDef(parse), S::launch_star_record.get(),
                     S::break_infos.get())[0][U_val(S::break_star_records.get())][0];
    return at(child, S::particle_infos.get())[0];
  };

  SECTION("the later row wins; integers and reals alike") {
    U_val parse = withOverrides("[[e2 launchSpeed 10.0] [e2 launchSpeed 20]]");
    // The integer 20 ends up as 20.0, because the record holds a real under this key.
    CHECK(shown(at(spawnOf(parse), S::launchSpeed.get())) == "20.0");
  }

  SECTION("a key off the panel that the record holds merges") {
    U_val parse = withOverrides("[[e9 blurIntensity 0.25]]");
    CHECK(shown(at(childSparkOf(parse), S::blurIntensity.get())) == "0.25");
    U_val node = at(childSparkOf(parse), S::effect_editor_node.get());
    // The record decides whether a key may merge, and the panel only what is displayed. The value
    // reaches the record and the panel gains no new key.
    CHECK_FALSE(at(node, S::panel_current.get()).getMapZ()->containsKey(S::blurIntensity.get()));
  }

  SECTION("a Gaussian takes two numbers; numChildren a count up to 10000") {
    U_val parse = withOverrides("[[e7 childDurationGaussian [3.0 0.5]] [e7 numChildren 12]]");
    CHECK(shown(at(breakPropsOf(parse), S::childDurationGaussian.get())) == "[3.0 0.5]");
    CHECK(shown(at(breakPropsOf(parse), S::numChildren.get())) == "12");
  }

  SECTION("rows of the wrong kind, unknown keys and t are dropped") {
    // Each text breaks one rule: a value of another kind than the record's, a list of the wrong
    // length, a count outside the range or not whole, a name outside its set, a node or key that
    // does not exist, or a list that is not made of rows. The key t is refused because it says
    // which type the record is.
    const char* rows[] = {
        "[[e2 height \"high\"]]",
        "[[e2 launchDuration [1 2]]]",
        "[[e2 noSuchKey 1.0]]",
        "[[e6 t FlameProps]]",
        "[[e7 childDurationGaussian [3.0]]]",
        "[[e7 childDurationGaussian [3.0 x]]]",
        "[[e7 childDurationGaussian 3.0]]",
        "[[e7 numChildren 20000]]",
        "[[e7 numChildren -1]]",
        "[[e7 numChildren 2.5]]",
        "[[e7 breakShape 3]]",
        "[[e6 color [1.0 0.0]]]",
        "[[e6 animation noSuchCurve]]",
        "[[e4 emitStyle sideways]]",
        "[[e4 emitRateAnimation constant]]",
        "[[e99 launchSpeed 1.0]]",
        "[[e2 launchSpeed]]",
        "[e2 launchSpeed 1.0]",
        "[[e2 launchSpeed undefined]]",
        "{[e2 1]}",
    };
    for (const char* r : rows) {
      INFO(r);
      U_val parse = withOverrides(r);
      // The nodes sit inside the definitions, so equal text also shows that panel_current did not
      // take the refused value.
      CHECK(shown(at(parse, S::effectDefs.get())) == shown(at(plain, S::effectDefs.get())));
    }
  }

  SECTION("renderer names come from their sets") {
    U_val parse =
        withOverrides("[[e6 animation constant] [e4 emitStyle uniform] [e4 emitRateAnimation C_EmitCurve_Taper1]]");
    U_val emitter = at(firstLaunchDef(parse), S::launch_star_record.get(), S::emitter_infos.get())[0];
    U_val spark = at(emitter, S::emit_star_record.get(), S::particle_infos.get())[0];
    CHECK(shown(at(spark, S::animation.get())) == "constant");
    CHECK(shown(at(emitter, S::emit_props.get(), S::emitStyle.get())) == "uniform");
    // Each key has its own set of names: constant is accepted for animation, yet the section above
    // expects it to be refused for emitRateAnimation.
    CHECK(shown(at(emitter, S::emit_props.get(), S::emitRateAnimation.get())) == "C_EmitCurve_Taper1");
  }
}

TEST_CASE("the overrides of a node", "[vdl_parse]") {
  // The second value for a replaces the first, and a row without a value gives undefined. The row
  // with no key, the bare 7 and the row whose id is a string instead of a symbol are passed over.
  U_val rows = U::read(u"[[e1 a 1] [e2 a 2] [e1 a 3] [e1 b] [e1] 7 [\"e1\" c 4]]");
  CHECK(shown(Vdl_parse::overridesForNode(rows, U_val(U::internSymbol(u"e1")))) == "{[a 3] [b undefined]}");
  CHECK(shown(Vdl_parse::overridesForNode(U_val(), U_val(U::internSymbol(u"e1")))) == "{}");
}

TEST_CASE("a mine part comes first and scales the height of the part after it", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // A lambda, because the same description is parsed twice, before and after the vocabulary
  // changes. It holds the parser by reference and so picks up the new properties.
  auto partsOf = [&]() {
    U_val parts = at(shotDesc(parseOf(parser, u"red peony wi green mine")), S::shot_part_descs.get());
    U_val shownParts = U_val::newArray();
    for (uint32_t i = 0; i < parts.length(); ++i)
      shownParts.push(U_val::newArray({at(parts[int(i)], S::shot_category.get()),
                                       at(parts[int(i)], S::tokens_height.get()), at(parts[int(i)], S::height.get())}));
    return rounded(shownParts);
  };
  // The text names the shell first, yet the mine leads the list. The shell's own height of 91.44
  // is raised about 3.05 times to 278.71, while the mine stays at its 30.0.
  CHECK(partsOf() == "[[mine 30.0 30.0] [shell 91.44 278.71]]");

  // A mine height of 0 leaves the later part's height as it is.
  U_val vocabulary = U_val(true, parser.vocabulary().vdlProps()).clone(2);
  U_val mine = at(vocabulary, S::SYSTEM_default.get(), S::mine.get());
  // mine is a handle on a map within vocabulary, so setting the key here changes what is passed to
  // the parser on the next line.
  mine.setAtKey(U_val(S::effectHeight.get()), U_val(0.0));
  parser.setVdlProps(vocabulary.getMapZ());
  // Scaling by a height of 0 would bring the shell's break down to the ground, so the factor is
  // skipped and 91.44 stays.
  CHECK(partsOf() == "[[mine 0.0 0.0] [shell 91.44 91.44]]");
}

TEST_CASE("sphere breaks are numbered from 0 in each parse", "[vdl_parse]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  auto firstTweak = [](const U_val& parse) {
    U_val star = at(firstLaunchDef(parse), S::launch_star_record.get());
    return shown(at(star, S::break_infos.get())[0][U_val(S::break_props.get())][U_val(S::breakRandomTweak.get())]);
  };
  U_val first = parseOf(parser, u"red peony");
  U_val second = parseOf(parser, u"red peony");
  CHECK(firstTweak(first) == "0");
  // A count kept in the parser from one call to the next would start the second parse at a higher
  // number, and equal descriptions would no longer give equal maps.
  CHECK(firstTweak(second) == "0");
  CHECK(shown(first) == shown(second));
  // The item info reads the records as the parse left them.
  std::string before = shown(first);
  Vdl_parse::newItemInfo(first);
  CHECK(shown(first) == before);
}

TEST_CASE("a multi-shot body of no shots still takes its nodes and timing", "[vdl_parse]") {
  uint32_t tweak = 0;
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val info = input(u"{[caliber 0.1] [duration 10.0] [prefire undefined] [piece_category cake]}");
  U_val shots = U_val::newArray({U::read(u"{[tokens [red]] [shot_category rising] [shot_part_descs []]}")});
  // The starting values are ones the call must overwrite: if it returned early without setting
  // them, -1 and true would still be there and the checks on lift would fail.
  Vdl_rows::MultiShotLift lift{-1, true};
  Vdl_rows::MultiShotPiece piece{.info = info,
                                 .tokens = U::read(u"[cake]"),
                                 .shotDescs = shots,
                                 .labels = U::read(u"[a]"),
                                 .fanSpread = 60.0,
                                 .numShots = 0,
                                 .numRows = 1};
  U_val body = Vdl_rows::newMultiShotParse(parser.vocabulary(), tweak, piece, &lift);
  // The body has no effectDefs and no effectInstanceSequences here, so the two steps that follow
  // must cope with both lists being absent.
  CHECK(shown(body) == "{[numShots 0] [numRows 1]}");
  CHECK(lift.liftTime == 0.0);
  CHECK_FALSE(lift.spread);
  // This has to come before the timing step, which writes its results into the piece_info of the
  // body. The map is shared with info, so the last checks can read them there.
  body.setAtKey(U_val(S::piece_info.get()), info);
  Vdl_parse::addEffectEditorNodes(parser.vocabulary(), body, U_val());
  Vdl_timing::computePieceTiming(body, lift.liftTime, lift.spread, false);
  // Nothing fires, so the duration of 10.0 that info started with is replaced by 0.0 and is not
  // carried over as the nominal one either.
  CHECK(shown(at(info, S::duration.get())) == "0.0");
  CHECK(shown(at(info, S::nominalDuration.get())) == "0.0");
}
