// Show arithmetic: rail numbers and pin keys, chains of event rows, firing
// times, part types, part rows and prices, rack angle capacities, tube
// address lists, angle values, free numbers and cell values.
#include <catch.hpp>

#include <set>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
// A temporary from U::read lives until the end of the full expression. Its map can therefore be
// used inside the same call, as in the firstFreeIndex checks, but the pointer must not be kept
// longer.
U_map* row(const U_val& v) { return v.getMapZ(); }

}  // namespace

TEST_CASE("rail numbers and pin keys", "[addressing][arithmetic]") {
  // The rail number is module * 100 + slat: 12 * 100 + 3 = 1203. Dividing by 100 gives back 12,
  // and the remainder is slat 3.
  CHECK(railNumberFromModuleAndSlat(12, 3) == 1203);
  CHECK(moduleOfRailNumber(1203) == 12);
  CHECK(slatOfRailNumber(1203) == 3);
  // The rail fills the upper 32 bits and the pin the lower 32. The 1 is widened to 64 bits first,
  // since shifting a 32-bit int by 32 is undefined.
  CHECK(railPinKey(1203, 7) == 1203 * (uint64_t(1) << 32) + 7);

  // Pins past 1999 on slatted rails and modules past 10,737 keep keys of
  // their own.
  std::set<uint64_t> keys;
  for (uint32_t rail : {100u, 101u, 1073700u, 1073800u, 4294967199u})
    for (uint32_t pin : {0u, 1u, 1999u, 2000u, 2001u, 4294967295u}) keys.insert(railPinKey(rail, pin));
  // Five rails times six pins make 30 pairs. A set drops duplicates, so any two pairs sharing a
  // key would make it smaller.
  CHECK(keys.size() == 30);
  CHECK(railPinKey(100, 2000) != railPinKey(101, 0));
}

TEST_CASE("chains of event rows: leaders, followers and offsets", "[addressing][arithmetic]") {
  // Chain 5: sids 9 and 4 at 2000 ms (4 leads), 7 at 2500; chain 6 alone;
  // an unchained row and a row without sid.
  U_val rows = U::read(
      u"[{[sid 9] [chainRef 5] [actionTime 2000]} {[sid 4] [chainRef 5] [actionTime 2000]}"
      u" {[sid 7] [chainRef 5] [actionTime 2500]} {[sid 1] [chainRef 6] [actionTime 100]}"
      u" {[sid 2] [actionTime 50]} {[chainRef 5] [actionTime 0]}]");
  U_array* list = rows.getArrayZ();

  // This map is created here, filled by the call and released by hand below. The results of the
  // new... functions further down are put into a U_val instead and get no release call.
  U_map* leaders = new U_map();
  firstRowOfEachChain(list, leaders);
  REQUIRE(leaders->mapAtKey(5));
  // The row without sid is the earliest of chain 5, at time 0, yet it does not lead. Rows 9 and 4
  // tie at 2000, and the lower sid wins.
  CHECK(leaders->mapAtKey(5)->valAtKey(S::sid.get()) == U_val(4));
  CHECK(leaders->mapAtKey(6)->valAtKey(S::sid.get()) == U_val(1));
  CHECK(leaders->count_ == 2);
  U_map::release(leaders);

  U_val leaderOf(false, newChainLeaderSidMap(list));
  // A leader maps to itself. The unchained row 2 has no entry, and neither has the row without
  // sid.
  CHECK(leaderOf == U::read(u"{[9 4] [4 4] [7 4] [1 1]}"));

  U_array* firsts = nullptr;
  U_array* followers = nullptr;
  // The six rows split into four firsts and two followers, both in list order: 4 comes before 1
  // although it fires later. Unchained rows count as firsts, and so does the row without sid, even
  // though it names chain 5.
  splitChainLeadersAndFollowers(list, &firsts, &followers);
  U_val firstsValue(false, firsts), followersValue(false, followers);
  REQUIRE(firsts->length() == 4);
  CHECK(firsts->valAtIndex(0).getMapZ()->valAtKey(S::sid.get()) == U_val(4));
  CHECK(firsts->valAtIndex(1).getMapZ()->valAtKey(S::sid.get()) == U_val(1));
  CHECK(firsts->valAtIndex(2).getMapZ()->valAtKey(S::sid.get()) == U_val(2));
  CHECK_FALSE(firsts->valAtIndex(3).getMapZ()->containsKey(S::sid.get()));
  REQUIRE(followers->length() == 2);
  CHECK(followers->valAtIndex(0).getMapZ()->valAtKey(S::sid.get()) == U_val(9));
  CHECK(followers->valAtIndex(1).getMapZ()->valAtKey(S::sid.get()) == U_val(7));

  U_val offsets(false, newChainOffsetsMap(list));
  // An offset is the action time minus that of the chain's leader: 2500 - 2000 = 500 for sid 7,
  // and 0 for sid 9, which shares the leader's time.
  CHECK(offsets == U::read(u"{[9 0] [4 0] [7 500] [1 0]}"));

  U_val byChain(false, newChainRowsMap(list));
  // Unlike the leader and offset maps, this one keeps the row without sid, so chain 5 has four
  // rows.
  CHECK(byChain.getMapZ()->arrayAtKey(5)->length() == 4);
  CHECK(byChain.getMapZ()->arrayAtKey(6)->length() == 1);

  // Both rows are at 2000, so the sids decide, 9 after 4. In the next check the times 50 and 0
  // decide, and the missing sid does not matter.
  CHECK(compareByActionTimeThenSid(list->valAtIndex(0).getMapZ(), list->valAtIndex(1).getMapZ()) == 1);
  CHECK(compareByActionTimeThenSid(list->valAtIndex(4).getMapZ(), list->valAtIndex(5).getMapZ()) == 1);
  CHECK(compareByActionTimeThenSid(list->valAtIndex(0).getMapZ(), list->valAtIndex(0).getMapZ()) == 0);
}

TEST_CASE("firing times and durations", "[addressing][arithmetic]") {
  U_val r = U::read(u"{[actionTime 5000] [externalDelay 500]}");
  int32_t t = -1;
  REQUIRE(fireTimeFromActionTime(&t, row(r), 1000, false) == Ok);
  // 5000 - 1000 - 500 = 3500. With the last argument true the external delay is left out, which
  // gives 4000.
  CHECK(t == 3500);
  REQUIRE(fireTimeFromActionTime(&t, row(r), 1000, true) == Ok);
  CHECK(t == 4000);
  REQUIRE(fireTimeFromActionTime(&t, row(r), 6000, false) == Ok);
  // 5000 - 6000 - 500 would be -1500; the result stops at 0 and the call still succeeds.
  CHECK(t == 0);
  REQUIRE(fireTimeFromActionTime(&t, row(r), 4500, false) == Ok);
  CHECK(t == 0);  // the sum reaches the action time
  t = -1;
  U_val none = U::read(u"{[externalDelay 500]}");
  // Without an action time the call returns 1 and leaves the output at the -1 set before.
  CHECK(fireTimeFromActionTime(&t, row(none), 0, false) == 1);
  CHECK(t == -1);

  struct Case {
    U_val value;
    int unit;
    int status;
    int32_t ms;
  };
  // Units 1 to 4 multiply by 1000, 100, 10 and 1; 0 and 5 are refused. Results are rounded: 1.2345
  // gives 1234.5 and so 1235, 0.0004 gives 0.4 and so 0. Negative values and text fail, and so
  // does 1e10, whose 1e13 ms do not fit into 32 bits.
  const Case cases[] = {
      {U_val(1), 1, Ok, 1000},   {U_val(1), 2, Ok, 100},       {U_val(1), 3, Ok, 10},  {U_val(1), 4, Ok, 1},
      {U_val(1), 0, 1, 0},       {U_val(1), 5, 1, 0},          {U_val(-1), 1, 1, 0},   {U_val(1.2345), 1, Ok, 1235},
      {U_val(0.0004), 1, Ok, 0}, {U::read(u"\"1\""), 1, 1, 0}, {U_val(1e10), 1, 1, 0},
  };
  for (const Case& c : cases) {
    INFO(c.value << " unit " << c.unit);
    int32_t ms = -7;
    REQUIRE(msFromDurationAndDurationTimeUnit(&ms, c.value, c.unit) == c.status);
    // On failure the output must still hold -7, a value that no successful case gives.
    CHECK(ms == (c.status == Ok ? c.ms : -7));
  }
}

TEST_CASE("part-type classes and categories", "[addressing][arithmetic]") {
  const char16_t* effects[] = {u"cake",  u"candle", u"shell", u"ground", u"other_effect",
                               u"flame", u"rocket", u"mine",  u"comet",  u"single_shot"};
  for (const char16_t* e : effects) {
    INFO(u8(e));
    CHECK(isPartType(sym(e)));
    CHECK(isKnownPartType(sym(e)));
  }
  CHECK_FALSE(isPartType(sym(u"rack")));
  CHECK(isKnownPartType(sym(u"rack")));
  // Known types are a wider set than part types: rack and not_an_effect belong to it as well, an
  // unlisted name or null does not.
  CHECK(isKnownPartType(sym(u"not_an_effect")));
  CHECK_FALSE(isKnownPartType(sym(u"banana")));
  CHECK_FALSE(isKnownPartType(nullptr));

  CHECK(isAimablePartType(sym(u"shell")));
  CHECK(isAimablePartType(sym(u"candle")));
  CHECK_FALSE(isAimablePartType(sym(u"cake")));
  CHECK_FALSE(isAimablePartType(sym(u"flame")));
  CHECK(isCakeOrCandle(sym(u"candle")));
  CHECK_FALSE(isCakeOrCandle(sym(u"shell")));
  CHECK(isRackPartType(sym(u"rack")));
  CHECK(isOtherFlameOrNonEffect(sym(u"flame")));
  CHECK_FALSE(isOtherFlameOrNonEffect(sym(u"rocket")));

  CHECK_FALSE(isNonEffectOrChained(sym(u"shell"), U_val(0)));
  CHECK(isNonEffectOrChained(sym(u"shell"), U_val(3)));
  CHECK(isNonEffectOrChained(sym(u"shell"), U_val(-2.5)));
  // The chain reference counts as if its fraction were dropped: 0.5 becomes 0 and is unchained,
  // while -2.5 becomes -2 and is chained.
  CHECK_FALSE(isNonEffectOrChained(sym(u"shell"), U_val(0.5)));
  CHECK_FALSE(isNonEffectOrChained(sym(u"shell"), U_val()));
  CHECK(isNonEffectOrChained(sym(u"not_an_effect"), U_val()));
  // The type alone decides here, as the chain reference is 0. other_effect counts as a non-effect
  // in this predicate although isPartType accepts it.
  CHECK(isNonEffectOrChained(sym(u"other_effect"), U_val(0)));

  struct Category {
    const char16_t* type;
    const char16_t* category;
  };
  // Single shots share the category of candles. A rocket has none of its own and falls to Other,
  // as a null type does.
  const Category categories[] = {{u"shell", u"Shells"},        {u"cake", u"Cakes"}, {u"candle", u"Candles"},
                                 {u"single_shot", u"Candles"}, {u"mine", u"Mines"}, {u"comet", u"Comets"},
                                 {u"rocket", u"Other"}};
  for (const Category& c : categories) CHECK(categoryFromPartType(sym(c.type)) == sym(c.category));
  CHECK(categoryFromPartType(nullptr) == sym(u"Other"));
}

TEST_CASE("part rows, prices and racks' angle capacities", "[addressing][arithmetic]") {
  U_val parts = U::read(
      u"[{[partNumber P1] [stdPrice 12] [numDevices 3]} {[partNumber R1] [vdl \"rack (3) (3)\"]}"
      u" {[partNumber R2] [vdl \"adjustable_tube_angle\"]} {[name nothing]}]");
  U_val byNumber(false, newPartsByPartNumberMap(parts.getArrayZ()));
  // The fourth row has no part number and is left out of the map.
  REQUIRE(byNumber.getMapZ()->count_ == 3);

  U_map* part = nullptr;
  U_val event = U::read(u"{[partNumber P1]}");
  REQUIRE(partRowOfRow(&part, row(event), byNumber.getMapZ()) == Ok);
  double price = 0;
  REQUIRE(unitPriceOfPart(&price, part, false) == Ok);
  // The standard price covers all devices of the part: 12 / 3 = 4 for one. With true the undivided
  // 12 is returned.
  CHECK(price == 4);
  REQUIRE(unitPriceOfPart(&price, part, true) == Ok);
  CHECK(price == 12);
  U_val noPrice = U::read(u"{[numDevices 3]}");
  price = -1;
  CHECK(unitPriceOfPart(&price, row(noPrice), false) == 1);
  CHECK(price == -1);
  U_val missing = U::read(u"{[partNumber P9]}");
  U_val noNumber = U::read(u"{[sid 3]}");
  part = nullptr;
  // A number missing from the map, a row without a number and a null row end alike: status 1,
  // output untouched.
  CHECK(partRowOfRow(&part, row(missing), byNumber.getMapZ()) == 1);
  CHECK(partRowOfRow(&part, row(noNumber), byNumber.getMapZ()) == 1);
  CHECK(partRowOfRow(&part, nullptr, byNumber.getMapZ()) == 1);
  CHECK(part == nullptr);

  // Racks 1 and 2 level on R1 (spins 0 and 90 in cluster 1), rack 3 turned
  // about its spin only (cluster 1 gets a third angle), rack 4 adjustable
  // (cluster 2), rack 5 tilted (cluster 3), rack 6 unclustered.
  U_val racks = U::read(
      u"[{[rack 1] [partNumber R1] [rackAngle [0 0 0]]} {[rack 2] [partNumber R1] [rackAngle [0 0 89.6]]}"
      u" {[rack 3] [partNumber R1] [rackAngle [0 0 45]]} {[rack 4] [partNumber R2]}"
      u" {[rack 5] [partNumber R1] [rackAngle [0 10 0]]} {[rack 6] [partNumber R1]} {[partNumber R1]}]");
  U_val clusters = U::read(u"{[1 1] [2 1] [3 1] [4 2] [5 3] [6 0]}");
  U_val capacities(false, newRackTubeAnglesMap(racks.getArrayZ(), clusters.getMapZ(), byNumber.getMapZ()));
  U_map* capacity = capacities.getMapZ();
  // Rack 6 has cluster 0 and the last row has no rack number, so neither adds an entry.
  CHECK(capacity->count_ == 3);
  // Cluster 1 holds three different spins: 0, 89.6 and 45. One adjustable or tilted rack is enough
  // to turn a cluster's capacity into -1.
  CHECK(capacity->valAtKey(1) == U_val(3));
  CHECK(capacity->valAtKey(2) == U_val(-1));
  CHECK(capacity->valAtKey(3) == U_val(-1));

  U_val signs(false, newRackKindSignMap(racks.getArrayZ(), byNumber.getMapZ()));
  // The sign follows the rack part, not the rack's position: the tilted rack 5 stays 1 and just
  // the adjustable rack 4 gets -1. Unclustered racks are included.
  CHECK(signs == U::read(u"{[1 1] [2 1] [3 1] [4 -1] [5 1] [6 1]}"));
}

TEST_CASE("tube address lists and slant graphics", "[addressing][arithmetic]") {
  U_val tubes = U::read(
      u"[{[railAddress \"1\"] [pinAddress \"5\"]} {[railAddress \"1\"] [pinAddress \"6\"]} undefined"
      u" {[railAddress \"2\"] [pinAddress \"1\"]} multipleDevices {[railAddress \"2\"]} {[pinAddress \"9\"]}]");
  // The rail is written when it changes, so the second tube adds just 6. An undefined entry gives
  // *, multipleDevices gives +, a missing pin gives ^, and a tube without a rail gives its pin
  // alone.
  CHECK(u8(formatTubeAddressList(tubes.getArrayZ()).getWcsPermissive()) == "1:5,6,*,2:1,+,^,9");
  CHECK(u8(formatTubeAddressList(nullptr).getWcsPermissive()) == "");

  struct Case {
    const char16_t* text;
    int status;
    double angle;
  };
  // Other characters before the sign are skipped, as in xR. An upright stroke comes before a
  // slash, so I/ gives 0. Without any sign the status is 1 and the angle keeps its 7.
  const Case cases[] = {
      {u"  / ", Ok, 30}, {u"xR", Ok, 30}, {u"l", Ok, -30}, {u"\\", Ok, -30},
      {u"|", Ok, 0},     {u"I/", Ok, 0},  {u"abc", 1, 7},  {u"", 1, 7},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    double angle = 7;
    CHECK(angleFromSlantGraphic(&angle, c.text, 30) == c.status);
    CHECK(angle == c.angle);
  }
}

TEST_CASE("points, triples and rotations", "[addressing][arithmetic]") {
  CHECK(newArrayFromXyz(1, 2.5, -3) == U::read(u"[1.0 2.5 -3.0]"));
  CHECK(newArrayFromPoint(U_dvec3{4, 5, 6}) == U::read(u"[4.0 5.0 6.0]"));

  double a = 9, b = 9, c = 9;
  // Elements after the third are ignored.
  CHECK(tripleFromVal(U::read(u"[1 2.5 3 4]"), &a, &b, &c) == Ok);
  CHECK((a == 1 && b == 2.5 && c == 3));
  CHECK(tripleFromVal(U::read(u"[7 8]"), &a, &b, &c) == 1);
  CHECK(tripleFromVal(U::read(u"[7 x 8]"), &a, &b, &c) == 1);
  CHECK(tripleFromVal(U::read(u"\"abcd\""), &a, &b, &c) == 1);
  // None of the failed calls wrote anything, not even for [7 x 8], whose first element is a
  // readable number. The outputs are set together or not at all.
  CHECK((a == 1 && b == 2.5 && c == 3));

  U_dvec3 point{1, 2, 3};
  CHECK(Vey_functions::pointFromVal(&point, U::read(u"[7 8]")) == 1);
  CHECK((point.x == 1 && point.y == 2 && point.z == 3));

  double pts[3] = {9, 9, 9};
  panTiltSpinTripleFromRow(row(U::read(u"{[pan 10] [spin 30]}")), pts);
  // The missing tilt is written as 0 and does not keep the old 9.
  CHECK((pts[0] == 10 && pts[1] == 0 && pts[2] == 30));

  U_fori q;
  REQUIRE(quaternionFromVal(&q, U::read(u"[30 0 0]")) == Ok);
  CHECK(newAnglesArrayFromQuaternion(q, true) == U::read(u"[30.0 0.0 0.0]"));
  U_fori untouched = q;
  CHECK(quaternionFromVal(&untouched, U::read(u"[30 0]")) == 1);
  CHECK(untouched == q);

  // Straight up stays up under a heading; a pitch of 20 tilts it by 20.
  double pan = 9, tilt = 9;
  panTiltFromHprVal(U::read(u"[45 0 0]"), &pan, &tilt);
  // Approx compares relative to the expected value, which leaves no room around 0, so an absolute
  // margin is needed.
  CHECK(tilt == Approx(0).margin(1e-4));
  panTiltFromHprVal(U::read(u"[0 20 0]"), &pan, &tilt);
  CHECK(tilt == Approx(20).margin(1e-3));
  panTiltFromHprVal(U::read(u"nothing"), &pan, &tilt);
  // Unlike the readers above, this function overwrites its outputs on unreadable input: both 9s
  // become 0.
  CHECK((pan == 0 && tilt == 0));
}

TEST_CASE("first free numbers and unique names", "[addressing][arithmetic]") {
  U_val empty = U_val::newMap();
  CHECK(firstFreeIndex(empty.getMapZ()) == 1);
  // A key whose value is false counts as free, so 3 is the answer. The next check shows that the
  // lowest gap is taken, not the number after the highest.
  CHECK(firstFreeIndex(row(U::read(u"{[1 true] [2 true] [3 false]}"))) == 3);
  CHECK(firstFreeIndex(row(U::read(u"{[2 true]}"))) == 1);

  U_val used = U::read(u"{[rack7 true] [rack1 true] [free false]}");
  // The trailing number is cut off and counting starts again at 1: rack1 is taken, so rack7
  // becomes rack2 and not rack8. A name that is still free comes back unchanged.
  CHECK(uniqueNumberedSymbol(used.getMapZ(), sym(u"rack7")) == sym(u"rack2"));
  CHECK(uniqueNumberedSymbol(used.getMapZ(), sym(u"free")) == sym(u"free"));
  CHECK(uniqueNumberedSymbol(used.getMapZ(), sym(u"other")) == sym(u"other"));
  U_val plain = U::read(u"{[gate true] [gate1 true]}");
  CHECK(uniqueNumberedSymbol(plain.getMapZ(), sym(u"gate")) == sym(u"gate2"));
}

TEST_CASE("import encodings and cell values", "[addressing][arithmetic]") {
  // Indices 3 to 6 map to index - 2, giving 1 to 4. The others tried, -1 included, give 0.
  const int expected[] = {0, 0, 0, 1, 2, 3, 4, 0, 0};
  for (int i = 0; i < 9; ++i) CHECK(encodingFromFilterIndex(i) == expected[i]);
  CHECK(encodingFromFilterIndex(-1) == 0);

  // The class is stored as a map with the class name as a key set to true, not as text.
  CHECK(newClassedCellValue(sym(u"div"), sym(u"redAlert")) == U::read(u"[div [class {[redAlert true]}]]"));
  CHECK(newStyledCellValue(sym(u"color"), U_val(3)) == U::read(u"[style {[color 3]}]"));
}
