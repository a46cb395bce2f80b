// Adding racks: racks in use and the events that need racks, the summary of
// what would be added, the explanations of why events found no rack, mortar
// racks and size fits. Texts go through the recording application's
// translation, which drops the "||" of phrases it has no entry for.
#include <catch.hpp>

#include <string>

#include "app/addressing/racks/vey_add_racks.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_racks;

namespace {

// The text starts with a closing bracket because the leftover count comes just before it. An
// expected summary is written as "   (4" + kLeftoverTail, so the count stays visible in each case
// while the fixed wording is kept in one place.
const std::string kLeftoverTail =
    ") Leftover devices without racks\nAlternatively, you can cancel and create different racks to choose from, or "
    "try 'Racks > Add racks, limited to selected racks...'";

// Parses both texts, runs the product's summary over them and hands the answer back as a plain
// string. The parsed values stay in named locals so that the array and map pointers taken from
// them remain usable during the call. The unmatched count is passed straight through; it is not
// worked out from the racks, so a case can pair any count with any rack list.
std::string summary(Vey_appApi* app, const char16_t* newRacks, int32_t unmatched, bool limited, const char16_t* parts) {
  U_val racks = U::read(newRacks), partsMap = U::read(parts);
  return takeText(addRacksSummary(app, racks.getArrayZ(), unmatched, limited, partsMap.getMapZ()));
}

// Runs the explanation over events and candidate racks given as value texts. The part map is
// always empty here, so whatever the explanation needs to know of a rack (size, tubes,
// description, rack type) has to stand in the candidate row itself.
std::string explain(Vey_appApi* app, const char16_t* rows, const char16_t* candidates) {
  U_val unmatched = U::read(rows), racks = U::read(candidates), parts = U::read(u"{}");
  return takeText(explainRackMismatches(app, parts.getMapZ(), unmatched.getArrayZ(), racks.getArrayZ()));
}

// n rows of the part type and extra keys at one position.
std::u16string rowsOf(int n, const std::u16string& keys) {
  // With n = 2 and keys "[tilt 5]" this gives "[{[position P] [tilt 5]}{[position P] [tilt 5]}]".
  // As all the rows share position P, a heading counts n devices but lists P once.
  std::u16string out = u"[";
  for (int i = 0; i < n; ++i) out += u"{[position P] " + keys + u"}";
  return out + u"]";
}

}  // namespace

TEST_CASE("racks in use and the events that need racks", "[addressing][addRacks]") {
  // Only P carries the selection mark, so every "selected" result below must leave out whatever
  // stands at Q.
  U_val positions = U::read(u"{[P {[position P] [k_localSelected true]}] [Q {[position Q]}]}");
  // The third layout row has a position but no rack. It must add no key to the map of racks in
  // use.
  U_val layout = U::read(u"[{[rack 1] [position P]} {[rack 2] [position Q]} {[position P]}]");
  U_val inUse = U_val::newMap();
  markRacksInUse(layout.getArrayZ(), false, positions.getMapZ(), inUse.getMapZ());
  CHECK(stringified(inUse) == "{[1 true] [2 true]}");
  U_val selectedOnly = U_val::newMap();
  // With the flag set, only racks at selected positions count: rack 1 stands at P and stays, rack
  // 2 stands at Q and drops out. A fresh map is used because the function adds to the map it is
  // given.
  markRacksInUse(layout.getArrayZ(), true, positions.getMapZ(), selectedOnly.getMapZ());
  CHECK(stringified(selectedOnly) == "{[1 true]}");

  // The five events cover the combinations that matter: a and b name racks the layout has, c and e
  // name none, and d names rack 9, which the layout does not have. a, d and e are at the selected
  // position P, b and c at Q.
  U_val events = U::read(
      u"[{[id a] [rack 1] [position P]} {[id b] [rack 2] [position Q]} {[id c] [position Q]}"
      u" {[id d] [rack 9] [position P]} {[id e] [position P]}]");
  // Runs the choice with the two flags and joins the ids of the chosen rows, so that one short
  // string checks both which rows were taken and their order. "all" also takes rows that already
  // have a rack; "selected" keeps only rows at selected positions.
  auto chosen = [&](bool all, bool selected) {
    U_val out = U_val::newArray();
    rowsNeedingRacks(all, selected, events.getArrayZ(), positions.getMapZ(), layout.getArrayZ(), out.getArrayZ());
    std::string ids;
    for (uint32_t i = 0; i < out.getArrayZ()->length(); ++i)
      ids += stringified(out.getArrayZ()->mapAtIndexZ(i)->valAtKey(S::id.get()));
    return ids;
  };
  // d is among the rows in need although it names a rack: rack 9 is not in the layout, so the
  // event counts as having none.
  CHECK(chosen(false, false) == "cde");
  CHECK(chosen(true, false) == "abcde");
  // The two conditions combine: of c, d and e, which need racks, only d and e are at P.
  CHECK(chosen(false, true) == "de");
  // "all" brings a back in, but b stays out because the selection still applies to rows that have
  // racks.
  CHECK(chosen(true, true) == "ade");
}

TEST_CASE("the summary of racks to add", "[addressing][addRacks]") {
  RecordingApp app;
  // The three parts differ in what they lack: R1 has size and description, R2 has no size and R3
  // no description. The sizes also cover both ways of writing them, since 76200.1 is shown as 3"
  // and 75000.2 as 75mm.
  const char16_t* parts =
      u"{[R1 {[size 76200.1] [description \"three inch\"]}] [R2 {[description \"no size\"]}]"
      u" [R3 {[size 75000.2]}]}";
  // A leftover count of zero is still printed, as "(0)", so the line is there whether or not
  // devices were left over.
  SECTION("two racks of one part, none left over") {
    CHECK(summary(&app, u"[{[partNumber R1]} {[partNumber R1]}]", 0, false, parts) ==
          "Choosing from all racks in the Effects window, this operation will add:\n"
          "   (2) R1 3\" three inch\n"
          "   (0" +
              kLeftoverTail);
  }
  SECTION("groups in order of first appearance; a part without size in three fields") {
    // The second R1 comes after R2 yet is counted in the first line, so equal parts are gathered
    // over the whole list and not only when adjacent. R3 has no description, and the space that
    // would precede it stays after "75mm". The limited flag changes only the opening line.
    CHECK(summary(&app, u"[{[partNumber R1]} {[partNumber R2]} {[partNumber R1]} {[partNumber R3]}]", 4, true, parts) ==
          "Choosing from only the selected racks in the Effects window, this operation will add:\n"
          "   (2) R1 3\" three inch\n"
          "   (1) R2 no size\n"
          "   (1) R3 75mm \n"
          "   (4" +
              kLeftoverTail);
  }
  // An empty rack list replaces the whole heading, and no part lines follow it.
  SECTION("nothing to add still ends with the leftover and closing lines") {
    CHECK(summary(&app, u"[]", 3, false, parts) ==
          "None of the racks in the Effects window match the devices.  No racks will be added.\n"
          "   (3" +
              kLeftoverTail);
  }
  SECTION("the phrases are translated") {
    // The key must be the complete phrase, with its "||" and its line break, or the lookup finds
    // nothing. The expected text shows that the sentence after it is a phrase of its own: it stays
    // in English when only this one has an entry.
    app.translations[u"||) Leftover devices without racks\n"] = u") Reste\n";
    CHECK(summary(&app, u"[]", 0, false, parts).find("   (0) Reste\nAlternatively") != std::string::npos);
  }
}

TEST_CASE("explanations of events without racks", "[addressing][addRacks]") {
  RecordingApp app;
  // The three racks have tubes, because a rack with none fits no size and would change the
  // explanation. They differ in size and in whether the description names a mortar or a
  // single-shot rack, which is what the cases below turn on.
  const std::u16string mortar75 = u"{[partNumber M] [size 75000.2] [numTubes 4] [description \"mortar rack\"]}";
  const std::u16string single50 = u"{[partNumber S] [size 50000.2] [numTubes 8] [description \"single_shot rack\"]}";
  const std::u16string single75 = u"{[partNumber S] [size 75000.2] [numTubes 8] [description \"single_shot rack\"]}";

  SECTION("the heading lists three positions in order, then ...") {
    // Six events stand at five different positions, A twice. The count in the heading is of
    // events, so it says 6, while the positions are listed once each, sorted, and cut after the
    // third.
    std::string text = explain(&app,
                               u"[{[position E] [size 75000.2] [partType shell] [tilt 5]}"
                               u" {[position B] [size 75000.2] [partType shell]}"
                               u" {[position D] [size 75000.2] [partType shell]}"
                               u" {[position A] [size 75000.2] [partType shell]}"
                               u" {[position C] [size 75000.2] [partType shell]}"
                               u" {[position A] [size 75000.2] [partType shell]}]",
                               (u"[" + mortar75 + u"]").c_str());
    // Searching backwards from index 0 matches only at the very start, so this pins the heading
    // and leaves the explanations after it open.
    CHECK(text.rfind("75mm (6 devices at positions: A, B, C, ...)\n", 0) == 0);
  }
  SECTION("a missing Type wins over every other explanation") {
    // A part type of ":hint" is treated as no type at all. The rack list is empty too, so the "no
    // racks compatible" explanation would also apply; the expected text shows that it is not given
    // beside the missing Type.
    std::string text = explain(&app, rowsOf(2, u"[size 50000.2] [partType :hint]").c_str(), u"[]");
    CHECK(text ==
          "50mm (2 devices at positions: P)\n"
          "- Some events are missing the Type field.\n"
          "- Look at the Type column in the Effects window or unhide the Type column in the Script window.\n");
  }
  SECTION("no rack of the size") {
    std::string text =
        explain(&app, rowsOf(1, u"[size 100000.2] [partType shell]").c_str(), (u"[" + mortar75 + u"]").c_str());
    CHECK(text == "100mm (1 devices at positions: P)\n- No racks compatible with this size.\n");
  }
  SECTION("small shells finding only single-shot racks") {
    // A 50mm shell that finds only single-shot racks is taken to be possibly a single-shot with
    // the wrong Type, so the advice offers two ways out: change the Type or add a mortar rack.
    std::string text =
        explain(&app, rowsOf(3, u"[size 50000.2] [partType shell]").c_str(), (u"[" + single50 + u"]").c_str());
    CHECK(text ==
          "50mm (3 devices at positions: P)\n"
          "- Are these single-shots?  Can't match single-shot racks because Type is not 'single_shot'.\n"
          "- Change the Type in the Effects window to 'single_shot' or add a mortar rack for this size.\n");
    // The same mismatch at 75mm gives the plain mortar advice without the question. The size alone
    // makes the difference, as the events and racks are otherwise alike.
    std::string larger =
        explain(&app, rowsOf(3, u"[size 75000.2] [partType shell]").c_str(), (u"[" + single75 + u"]").c_str());
    CHECK(larger ==
          "75mm (3 devices at positions: P)\n"
          "- Some events require mortar racks based on their Type (shell, comet, etc.).\n"
          "- Add a mortar rack for this size.\n");
  }
  SECTION("candle, single-shot and cake racks needed") {
    // These three checks look for one line each, the one that depends on the event's type, and
    // leave the rest of the text open.
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType candle]").c_str(), (u"[" + mortar75 + u"]").c_str())
              .find("- Some events require candle racks based on their Type (candle).\n") != std::string::npos);
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType single_shot]").c_str(), (u"[" + mortar75 + u"]").c_str())
              .find("- Add a single-shot rack for this size.\n") != std::string::npos);
    // The type here is ground, not cake, and it still asks for a cake rack.
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType ground]").c_str(), (u"[" + mortar75 + u"]").c_str())
              .find("- Add a cake rack for this size.\n") != std::string::npos);
  }
  SECTION("rack types of events and racks") {
    // The event's type and size fit the rack, so the rack type is the only thing left that can
    // keep them apart.
    const char16_t* bananas = u"[{[position P] [size 75000.2] [partType shell] [rackType banana]}]";
    const std::u16string apple =
        u"[{[partNumber M] [size 75000.2] [numTubes 4] [description \"mortar rack\"] [rackType apple]}]";
    CHECK(explain(&app, bananas, apple.c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- The events specify one Rack Type, but the racks specify a different Rack Type.\n"
          "- Unhide the Rack Type column in the Script window and Effects window to compare.\n");
    // A blank rack type on the rack is no wildcard for an event that asks for one: the two do not
    // match, and the wording says that the racks are blank rather than different.
    CHECK(explain(&app, bananas, (u"[" + mortar75 + u"]").c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- The events specify a Rack Type, but the racks have a blank Rack Type.\n"
          "- Unhide the Rack Type column in the Script window and Effects window to compare.\n");
    // The reverse case: the event has no rack type, but each candidate rack does. As this holds
    // for all of the racks, the line is given as a fact, without "(possible explanation)".
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType shell]").c_str(), apple.c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- The events don't specify a Rack Type, but all the racks do.\n"
          "- Unhide the Rack Type column in the Script window and Effects window to compare.\n");
  }
  SECTION("possible explanations, or none") {
    // This rack suits the event in size and type, and its description marks it as fixed_angle, so
    // a tilt of 10 is all that stands out.
    const std::u16string fixed = u"[{[partNumber F] [size 75000.2] [numTubes 4] [description \"mortar fixed_angle\"]}]";
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType shell] [tilt 10]").c_str(), fixed.c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- Some events are angled, and may not match the fixed angle racks (possible explanation).\n");
    // The same tilted event against a rack without the fixed_angle word gets the more general line
    // about tube angles, so the rack's description chooses between the two wordings.
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType shell] [tilt 10]").c_str(),
                  (u"[" + mortar75 + u"]").c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- Some events are angled, so tube angles may not match (possible explanation).\n");
    // Mixed rack types among the racks: (b) and (e) both apply.
    const std::u16string mixed =
        u"[{[partNumber M] [size 75000.2] [numTubes 4] [description \"mortar\"] [rackType "
        u"apple]} " +
        mortar75 + u"]";
    // One rack is of type apple and the other has none, so neither firm statement is true of all
    // the racks. Both weaker ones apply instead, and each brings its own "Unhide" line, which is
    // why that line is expected twice.
    CHECK(explain(&app, u"[{[position P] [size 75000.2] [partType shell] [rackType banana]}]", mixed.c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- Some events specify a Rack Type, and some racks don't (possible explanation).\n"
          "- Unhide the Rack Type column in the Script window and Effects window to compare.\n"
          "- Some events specify one Rack Type, and racks specify another (possible explanation).\n"
          "- Unhide the Rack Type column in the Script window and Effects window to compare.\n");
    // Nothing about these events or racks stands out: no tilt, no rack types, a fitting type and
    // size. This is the fallback when no other explanation applies; it gives the number of racks
    // of the size, here 2, in double braces.
    CHECK(explain(&app, rowsOf(1, u"[size 75000.2] [partType shell]").c_str(),
                  (u"[" + mortar75 + u" " + mortar75 + u"]").c_str()) ==
          "75mm (1 devices at positions: P)\n"
          "- None of the {{2}} racks compatible with size match the angle, Rack Type, and Type.\n");
  }
  SECTION("sizes form groups in order of first appearance; rows without size their own") {
    // P and R share 75mm and form one group although the row at Q stands between them. The row at
    // Q has no size, so its heading starts with an empty size, which leaves a space before the
    // bracket.
    std::string text = explain(&app,
                               u"[{[position P] [size 75000.2] [partType shell]} {[position Q] [partType shell]}"
                               u" {[position R] [size 75000.2] [partType shell]}]",
                               u"[]");
    CHECK(text ==
          "75mm (2 devices at positions: P, R)\n- No racks compatible with this size.\n"
          " (1 devices at positions: Q)\n- No racks compatible with this size.\n");
  }
}

TEST_CASE("mortar racks and size fits", "[addressing][addRacks]") {
  struct Case {
    const char16_t* part;
    bool mortar;
  };
  // A rack counts as a mortar rack unless its text says otherwise: an empty part gives true, while
  // words for cakes, flames or rockets give false.
  const Case kinds[] = {
      {u"{[description \"rack of 10\"]}", true},
      {u"{[description \"cake_or_ground rack\"]}", false},
      {u"{[description \"flame bar\"]}", false},
      {u"{[vdl \"rocket rail\"]}", false},  // the rack description text when there is no description
      {u"{}", true},
  };
  for (const Case& c : kinds) {
    INFO(u8(c.part));
    // The value read here is a temporary that lasts until the end of the whole check, so the map
    // pointer taken from it can be used throughout the call.
    CHECK(isMortarRackDescription(U::read(c.part).getMapZ()) == c.mortar);
  }

  // The two sizes are in different units: a part holds 75000.2 where the size asked for is 0.075,
  // a factor of a million between them.
  struct Fit {
    const char16_t* part;
    double size;
    bool fits;
  };
  // The tolerance is pinned from both sides: 0.078 is 4% above 0.075 and fits, 0.08 is nearly 7%
  // above and does not. In the last two entries the row groups give the rack the sizes 50mm and
  // 75mm, so 0.075 fits the second group and 0.1 fits neither.
  const Fit fits[] = {
      {u"{[size 75000.2] [numTubes 4]}", 0.075, true},
      {u"{[size 75000.2] [numTubes 4]}", 0.078, true},   // within 5%
      {u"{[size 75000.2] [numTubes 4]}", 0.08, false},   // beyond
      {u"{[size 75000.2] [numTubes 4]}", 0, false},      // a sized rack takes no size 0
      {u"{[size 75000.2] [numTubes 0]}", 0.075, false},  // no tubes
      {u"{[numTubes 4] [description \"any_size\"]}", 0.3, true},
      {u"{[numTubes 4] [description \"rack\"]}", 0.3, true},  // no size at all: any
      // A rack without its own size takes the sizes of its row groups.
      {u"{[numTubes 5] [description \"rack 0 (2 x 50mm) 0 (3 x 75mm)\"]}", 0.075, true},
      {u"{[numTubes 5] [description \"rack 0 (2 x 50mm) 0 (3 x 75mm)\"]}", 0.1, false},
  };
  for (const Fit& f : fits) {
    INFO(u8(f.part) << " " << f.size);
    CHECK(rackFitsSize(U::read(f.part).getMapZ(), f.size) == f.fits);
  }
}
