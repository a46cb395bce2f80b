// The exporters' shared helpers: SMPTE time codes at the four time bases, the
// time-unit codes, texts cleaned for scripts and SQL, leading counts, the
// checksum byte, DMX codes, track syntax and the counters over buckets and
// rows.
#include <catch.hpp>

#include "app/export/vey_export_helpers.h"
#include "app/export/vey_exporter.h"
#include "app/show/vey_show_functions.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_exportHelpers;
using Vey_showFunctions::framesToSmpte;
using Vey_showFunctions::msToSmpte;
using Vey_showFunctions::smpteToFrames;

namespace {

// Comparison covers all four fields, so a test can match a whole time code at once.
struct Smpte {
  uint32_t h = 0, m = 0, s = 0, f = 0;
  bool operator==(const Smpte&) const = default;
};

// Turns a frame count into a time code and stops the test if the conversion reports an error. Base
// 1 is 30 frames per second, 2 is drop-frame, 3 is 25 and 4 is 24.
Smpte smpte(int base, int64_t frames) {
  Smpte out;
  REQUIRE(framesToSmpte(&out.h, &out.m, &out.s, &out.f, base, frames) == 0);
  return out;
}

}  // namespace

// Minute 0 holds 1800 frames and each minute that skips two numbers holds 1798. Ten minutes are
// therefore 1800 + 9 * 1798 = 17982 frames and an hour is 107892.
TEST_CASE("Drop-frame time codes skip frames 0 and 1 at each minute but the tenth", "[export][smpte]") {
  CHECK((smpte(2, 0) == Smpte{0, 0, 0, 0}));
  CHECK((smpte(2, 1799) == Smpte{0, 0, 59, 29}));
  CHECK((smpte(2, 1800) == Smpte{0, 1, 0, 2}));
  CHECK((smpte(2, 1827) == Smpte{0, 1, 0, 29}));
  // The first second of a skipping minute runs from frame 2 to 29, which is 28 frames, so second 1
  // starts at 1800 + 28.
  CHECK((smpte(2, 1828) == Smpte{0, 1, 1, 0}));
  CHECK((smpte(2, 3598) == Smpte{0, 2, 0, 2}));
  // One hour is 107892 frames and eight minutes are 1800 + 7 * 1798 = 14386, together 122278.
  CHECK((smpte(2, 122278) == Smpte{1, 8, 0, 2}));
  CHECK((smpte(2, 124076) == Smpte{1, 9, 0, 2}));
  // Two minutes of 1798 frames after 01:08 comes minute 10, which skips nothing and so starts at
  // frame 0.
  CHECK((smpte(2, 125874) == Smpte{1, 10, 0, 0}));
}

TEST_CASE("Every frame count up to 23399 comes back from its time code", "[export][smpte]") {
  for (int base = 1; base <= 4; ++base) {
    // 23400 frames are 13 minutes at 30 per second, which takes the drop-frame base past the tenth
    // minute at frame 17982.
    for (int64_t n = 0; n < 23400; ++n) {
      Smpte code = smpte(base, n);
      int64_t back = -1;
      // Strict reading makes this fail as well if the first conversion ever yields a drop-frame
      // number that does not exist.
      REQUIRE(smpteToFrames(&back, code.h, code.m, code.s, code.f, base, true) == 0);
      if (back != n) FAIL("base " << base << " frame " << n << " came back as " << back);
    }
  }
}

TEST_CASE("Whole-rate time codes split hours, minutes, seconds and frames", "[export][smpte]") {
  struct Case {
    int base, fps;
    // Seventy minutes of frames: 4200 s * 30 = 126000, * 25 = 105000 and * 24 = 100800.
    int64_t hourTen;  // the first frame of 01:10:00
  };
  for (Case c : {Case{1, 30, 126000}, Case{3, 25, 105000}, Case{4, 24, 100800}}) {
    // The step 7 shares no factor with 30, 25 or 24, so one minute of steps reaches every frame
    // number within a second.
    for (int64_t n = c.hourTen; n < c.hourTen + 60 * c.fps; n += 7) {
      INFO("base " << c.base << " frame " << n);
      CHECK((smpte(c.base, n) == Smpte{1, 10, uint32_t((n - c.hourTen) / c.fps), uint32_t((n - c.hourTen) % c.fps)}));
    }
  }
  uint32_t h = 9, m = 9, s = 9, f = 9;
  // Base 5 is refused and the hour keeps its preset 9, so a failed call leaves it as it was.
  CHECK(framesToSmpte(&h, &m, &s, &f, 5, 100) == 1);
  CHECK(h == 9);
  int64_t frames = 0;
  CHECK(smpteToFrames(&frames, 0, 0, 0, 0, 7, false) == 1);
}

TEST_CASE("Drop-frame numbers that do not exist fail only when strict", "[export][smpte]") {
  int64_t frames = -1;
  CHECK(smpteToFrames(&frames, 0, 1, 0, 0, 2, true) == 1);
  CHECK(smpteToFrames(&frames, 0, 1, 0, 1, 2, true) == 1);
  REQUIRE(smpteToFrames(&frames, 0, 1, 0, 1, 2, false) == 0);
  // The lenient reading moves the skipped number 1 up to the first number that exists in that
  // minute, 2, which is frame 1800.
  CHECK(frames == 1800);
  REQUIRE(smpteToFrames(&frames, 0, 10, 0, 0, 2, true) == 0);
  // Minute 10 does have a frame 0, so the strict reading accepts it: 1800 + 9 * 1798 = 17982.
  CHECK(frames == 17982);
}

// The limits lie just above half a frame, as rounding to the nearest frame allows: a frame at 25
// per second lasts 40 ms, so the error is at most 20 and the limit is 21.
TEST_CASE("Milliseconds through a time code and back stay within a frame", "[export][smpte]") {
  struct Case {
    int base;
    int64_t limit;
  };
  for (Case c : {Case{1, 17}, Case{2, 17}, Case{3, 21}, Case{4, 22}}) {
    // The odd step makes the times fall at changing places within a frame, and the range runs past
    // one hour.
    for (int32_t ms = 0; ms < 4000000; ms += 997) {
      Smpte code;
      REQUIRE(msToSmpte(&code.h, &code.m, &code.s, &code.f, c.base, ms) == 0);
      int64_t frames = 0, back = 0;
      REQUIRE(smpteToFrames(&frames, code.h, code.m, code.s, code.f, c.base, true) == 0);
      REQUIRE(Vey_showFunctions::timeUnitCountToMs(&back, int32_t(frames), c.base) == 0);
      INFO("base " << c.base << " ms " << ms);
      CHECK(std::abs(back - ms) <= c.limit);
      Smpte again;
      // The time that came back must give the same code again, so repeated conversion does not
      // drift.
      REQUIRE(msToSmpte(&again.h, &again.m, &again.s, &again.f, c.base, int32_t(back)) == 0);
      CHECK(again == code);
    }
  }
}

TEST_CASE("Time units convert milliseconds both ways", "[export][time]") {
  // Units 1 to 4 are the time bases, 5 is tenths, 6 is hundredths and 7 is milliseconds. Counts
  // round to the nearest, halves upward: 1050 ms is 10.5 tenths and becomes 11, which comes back
  // as 1100 ms. At 29.97 frames per second 1000 ms is 30 frames, and those last 1001 ms.
  struct Case {
    int unit;
    int32_t ms;
    int64_t count, back;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1000, 30, 1000}, {1, 1017, 31, 1033}, {2, 1000, 30, 1001}, {3, 1019, 25, 1000}, {3, 1020, 26, 1040},
      {4, 1000, 24, 1000}, {5, 1049, 10, 1000}, {5, 1050, 11, 1100}, {6, 1004, 100, 1000}, {6, 1005, 101, 1010},
      {7, 1234, 1234, 1234},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("unit " << c.unit << " ms " << c.ms);
    int64_t count = -1, back = -1;
    REQUIRE(Vey_showFunctions::msToTimeUnitCount(&count, c.ms, c.unit) == 0);
    CHECK(count == c.count);
    REQUIRE(Vey_showFunctions::timeUnitCountToMs(&back, int32_t(count), c.unit) == 0);
    CHECK(back == c.back);
  }
  // Codes 0 and 8 lie just outside the range 1 to 7. Both calls return 1 and leave the output
  // alone.
  int64_t untouched = 7;
  CHECK(Vey_showFunctions::msToTimeUnitCount(&untouched, 1000, 0) == 1);
  CHECK(Vey_showFunctions::timeUnitCountToMs(&untouched, 10, 8) == 1);
  CHECK(untouched == 7);

  CHECK(timeUnitCodeFromResolution(1000) == 7);
  CHECK(timeUnitCodeFromResolution(29.97) == 2);
  CHECK(timeUnitCodeFromResolution(100) == 6);
  // A rate close to a known one is not rounded to it: 29.97 is code 2, but 29.96 has no code and
  // gives 0.
  CHECK(timeUnitCodeFromResolution(29.96) == 0);
  CHECK(timeUnitCodeOfSymbol(S::timeUnit10ths.get()) == 5);
  CHECK(timeUnitCodeOfSymbol(U::internSymbol(u"timeUnitMs")) == 7);
  // The firing system default names no unit of its own. It gives 0, as null does, and the
  // conversions above refuse 0, so a caller has to settle the unit first.
  CHECK(timeUnitCodeOfSymbol(S::timeUnitFiringSystemDefault.get()) == 0);
  CHECK(timeUnitCodeOfSymbol(nullptr) == 0);
}

TEST_CASE("Texts are cleaned for scripts and SQL literals", "[export][text]") {
  // Quotes, commas, semicolons, tabs, line feeds and backslashes drop out without a replacement,
  // while the space stays.
  CHECK(text(newScriptSafeString(u"a'b,c;d\te\nf\"g\\h i")) == "abcdefgh i");
  CHECK(text(newMdbSafeString(u"fox", 99)) == "'fox'");
  CHECK(text(newMdbSafeString(u"", 99)) == "' '");
  // When cleaning leaves nothing, one space stands in, so the literal still has content between
  // its quotes.
  CHECK(text(newMdbSafeString(u"'\n\t\",\\", 99)) == "' '");
  // The limit applies after cleaning and leaves out the enclosing quotes: the removed characters
  // use up none of the 2, so "fo" remains.
  CHECK(text(newMdbSafeString(u"'\n\t\",\\fox", 2)) == "'fo'");
  CHECK(text(newMdbSafeString(u"", 0)) == "''");
  // Semicolons stay: the literal is a bound value, never spliced into SQL.
  CHECK(text(newMdbSafeString(u"'); DELETE FROM FireData; --", 99)) == "'); DELETE FROM FireData; --'");
}

// A count is a number with or without parentheses, and several in a row all go, as in "3 (2) Red".
// An unclosed parenthesis or a count further into the text stays.
TEST_CASE("A leading count is removed from a description", "[export][text]") {
  struct Case {
    const char16_t* in;
    const char* out;
  };
  for (Case c : {Case{u"", ""}, Case{u"(2) Red Peony", "Red Peony"}, Case{u"3 (2) Red", "Red"},
                 Case{u"( Red Peony", "( Red Peony"}, Case{u"Red (2) Peony", "Red (2) Peony"},
                 Case{u" ( 12 )  Gold  ", "Gold"}}) {
    U_val t = U_val::newText(c.in);
    // The text is changed in place, so the same value is read again below.
    REQUIRE(removeCount(t.getArrayZ()) == 0);
    CHECK(text(t) == c.out);
  }
  U_val notText = U_val::newArray({U_val(1)});
  // An array that is not text is refused with 1.
  CHECK(removeCount(notText.getArrayZ()) == 1);
}

TEST_CASE("Elements are copied as display texts without tabs and line feeds", "[export][text]") {
  U_val elements = U_val::newArray({U_val(12), U_val(U::internSymbol(u"sym")), U_val::newText(u"a\tb\nc")});
  // A number becomes its digits and a symbol its name. Tabs and line feeds are taken out, not
  // turned into spaces, so "a\tb\nc" becomes "abc".
  U_val copies = newCopiedElements(elements.getArrayZ());
  REQUIRE(copies.length() == 3);
  CHECK(text(copies[U_val(0)]) == "12");
  CHECK(text(copies[U_val(1)]) == "sym");
  CHECK(text(copies[U_val(2)]) == "abc");
}

TEST_CASE("The checksum byte is the complement of the byte sum", "[export][codes]") {
  // Gives -1 on failure, which no checksum can equal because a byte lies between 0 and 255.
  auto checksum = [](const char16_t* t) {
    uint8_t out = 0;
    int status = hexChecksumByte(&out, t, uint32_t(std::u16string(t).size()));
    return status == 0 ? int(out) : -1;
  };
  CHECK(checksum(u"0000000000180300A1000100") == 0x42);
  CHECK(checksum(u"00") == 0xFF);
  CHECK(checksum(u"") == 0xFF);
  // FF + FF is 1FE, of which the low byte FE counts; its complement is 01.
  CHECK(checksum(u"FFFF") == 0x01);
  // Digits are read in pairs and must be upper case, so a single digit, a lower-case a and a G all
  // fail.
  CHECK(checksum(u"0") == -1);
  CHECK(checksum(u"0a") == -1);
  CHECK(checksum(u"0G") == -1);
}

TEST_CASE("Track syntax is group 1-4, a point and channel 1-32", "[export][codes]") {
  CHECK_FALSE(isValidTrackSyntax(u"", 1));
  CHECK(isValidTrackSyntax(u"1.1", 1));
  CHECK(isValidTrackSyntax(u"4.32", 1));
  CHECK(isValidTrackSyntax(u"4.32  ", 1));
  CHECK_FALSE(isValidTrackSyntax(u"5.32", 1));
  CHECK_FALSE(isValidTrackSyntax(u"1.33", 1));
  CHECK_FALSE(isValidTrackSyntax(u"532", 1));
  CHECK_FALSE(isValidTrackSyntax(u"1.1", 2));
  // A group number far too long for an integer must be turned down, not wrap round into the range
  // 1 to 4.
  CHECK_FALSE(isValidTrackSyntax((std::u16string(93, u'1') + u".1").c_str(), 1));
}

// The step follows the time at the end of the type's name, 3 for 30ms and 6 for 60ms. A type
// without one gives 0, as null does.
TEST_CASE("PTX module types step 3 or 6 frames", "[export][codes]") {
  CHECK(ptxModuleFrameStep(U::internSymbol(u"ptx_16ch_30ms")) == 3);
  CHECK(ptxModuleFrameStep(U::internSymbol(u"ptx2_dmx_30ms")) == 3);
  CHECK(ptxModuleFrameStep(U::internSymbol(u"ptx2_16ch_60ms")) == 6);
  CHECK(ptxModuleFrameStep(U::internSymbol(u"ptx2_16ch")) == 0);
  CHECK(ptxModuleFrameStep(nullptr) == 0);
}

TEST_CASE("DMX codes come from the part's category and field and the position's channel base", "[export][codes]") {
  U_val parts = U_val::newMap();
  U_val part = U_val::newMap();
  part.setAtKey(S::category.get(), U::internSymbol(u"strobe"));
  part.setAtKey(S::customPartField.get(), U_val::newText(u"7"));
  parts.setAtKey(U::internSymbol(u"p1"), part);
  // This part has no category, so its codes use the word category_field in that place.
  U_val named = U_val::newMap();
  named.setAtKey(S::customPartField.get(), U::internSymbol(u"flash"));
  parts.setAtKey(U::internSymbol(u"p2"), named);
  for (const auto& [number, field] : {std::pair{u"p3", U_val(U::internSymbol(u"31"))}, std::pair{u"p4", U_val(31)}}) {
    U_val numbered = U_val::newMap();
    numbered.setAtKey(S::customPartField.get(), field);
    parts.setAtKey(U::internSymbol(number), numbered);
  }
  U_val positions = U_val::newMap();
  U_val position = U_val::newMap();
  position.setAtKey(S::dmxChannelBase.get(), U_val(12));
  positions.setAtKey(U::internSymbol(u"A"), position);

  // A null argument leaves the key out of the row, which tests the defaults: channel base 1
  // without a position and program PRG01 without a part.
  auto codes = [&](const char16_t* partNumber, const char16_t* positionName) {
    U_val row = U_val::newMap();
    if (partNumber) row.setAtKey(S::partNumber.get(), U::internSymbol(partNumber));
    if (positionName) row.setAtKey(S::position.get(), U::internSymbol(positionName));
    U_symbol *program = nullptr, *channel = nullptr, *channelAt = nullptr;
    REQUIRE(dmxCodesOfRow(&program, &channel, &channelAt, parts.getMapZ(), positions.getMapZ(), row.getMapZ()) == 0);
    return u8(program->name_) + "|" + u8(channel->name_) + "|" + u8(channelAt->name_);
  };
  // A numeric field is padded to two digits after PRG, so 7 gives PRG07, while a name such as
  // flash is used as it stands. The base 12 comes from position A.
  CHECK(codes(u"p1", u"A") == "strobe 12:PRG07|strobe 12|strobe@12");
  CHECK(codes(u"p2", nullptr) == "category_field 1:flash|category_field 1|category_field@1");
  CHECK(codes(nullptr, nullptr) == "category_field 1:PRG01|category_field 1|category_field@1");
  // The field as the parts table stores it (a symbol) and as a number.
  CHECK(codes(u"p3", nullptr) == "category_field 1:PRG31|category_field 1|category_field@1");
  CHECK(codes(u"p4", nullptr) == "category_field 1:PRG31|category_field 1|category_field@1");
}

TEST_CASE("Counters and numbers over buckets and rows", "[export][buckets]") {
  U_symbol* key = U::internSymbol(u"k");
  U_symbol* second = U::internSymbol(u"k2");
  U_symbol* out = U::internSymbol(u"n");
  // An undefined argument leaves the key out, so a row can lack either value.
  auto row = [&](U_val value, U_val secondValue) {
    U_val m = U_val::newMap();
    if (value.isDefined()) m.setAtKey(key, value);
    if (secondValue.isDefined()) m.setAtKey(second, secondValue);
    return m;
  };
  U_symbol* a = U::internSymbol(u"a");
  U_symbol* b = U::internSymbol(u"b");
  U_val rows = U_val::newArray(
      {row(a, U_val()), row(b, U::internSymbol(u"x")), row(a, U::internSymbol(u"y")), row(U_val(), U_val())});

  U_val firstIndex = newFirstIndexMap(rows.getArrayZ(), key);
  // The first row of each value counts: a stays at 0 although row 2 has it again, and the last
  // row, without the key, adds nothing.
  CHECK(stringified(firstIndex) == "{[a 0] [b 1]}");
  U_val firstValue = newFirstValueMap(rows.getArrayZ(), key, second);
  CHECK(firstValue.getMapZ()->length() == 2);
  // The first row with a has no second value, so a stays undefined; the y of its later row is not
  // used to fill the gap.
  CHECK(firstValue[U_val(a)].isUndefined());
  CHECK(firstValue[U_val(b)].getSymbolZ() == U::internSymbol(u"x"));

  REQUIRE(numberDistinctValues(rows.getArrayZ(), key, out) == 0);
  std::vector<int> numbers;
  for (uint32_t i = 0; i < rows.length(); ++i) numbers.push_back(rows[U_val(int(i))][U_val(out)].getIntZ());
  // The number steps up whenever the value differs from the row before. The second a gets 2 and
  // not 0, so equal values share a number when their rows are adjacent, as in the list below.
  CHECK((numbers == std::vector<int>{0, 1, 2, 3}));
  U_val same = U_val::newArray({row(a, U_val()), row(a, U_val()), row(b, U_val())});
  numberDistinctValues(same.getArrayZ(), key, out);
  CHECK(same[U_val(1)][U_val(out)].getIntZ() == 0);
  CHECK(same[U_val(2)][U_val(out)].getIntZ() == 1);

  U_val buckets = U_val::newArray();
  for (const char16_t* signature : {u"s1", u"s2", u"s1", static_cast<const char16_t*>(nullptr)}) {
    U_val bucket = U_val::newMap();
    if (signature) bucket.setAtKey(S::bucketNonDmxAddressSignature.get(), U::internSymbol(signature));
    buckets.push(bucket);
  }
  // The repeated s1 counts once and the bucket without a signature not at all.
  CHECK(countNonDmxSignatures(buckets.getArrayZ()) == 2);

  U_symbol* sub = U::internSymbol(u"sub");
  U_val subRows = U_val::newArray();
  for (const char16_t* name : {u"p", u"q", u"p", u" "}) {
    U_val inner = U_val::newMap(key, U::internSymbol(name));
    subRows.push(U_val::newMap(sub, inner));
  }
  // The key is read from the map under sub. The second p and the blank name add nothing, which
  // leaves p and q.
  CHECK(countDistinctSymbols(subRows.getArrayZ(), key, sub) == 2);
}

TEST_CASE("Values by position gather each position's distinct values in order", "[export][buckets]") {
  U_symbol* key = U::internSymbol(u"k");
  auto bucket = [&](U_val value, std::initializer_list<const char16_t*> positions) {
    U_val events = U_val::newArray();
    for (const char16_t* p : positions) events.push(U_val::newMap(S::position.get(), U::internSymbol(p)));
    U_val b = U_val::newMap(S::bucketEvents.get(), events);
    if (value.isDefined()) b.setAtKey(key, value);
    return b;
  };
  U_val buckets = U_val::newArray({bucket(U_val(3), {u"B", u"A"}), bucket(U_val(1), {u"B"}), bucket(U_val(3), {u"B"}),
                                   bucket(U_val(), {u"C"}), bucket(U_val(2.5), {u"C"})});
  // Position B meets 3, 1 and 3 and keeps each value once, in ascending order. C has no entry,
  // because one of its buckets lacks the value and the other holds 2.5, which is not an integer.
  CHECK(stringified(newPositionKeyValues(buckets.getArrayZ(), key)) == "{[A [3]] [B [1 3]]}");
}

TEST_CASE("Buckets grouped by track take their delay from the group's origin", "[export][buckets]") {
  U_symbol* source = U::internSymbol(u"src");
  U_symbol* origin = U::internSymbol(u"orig");
  auto bucket = [&](const char16_t* track, int sourceValue, int originValue) {
    U_val b = U_val::newMap(S::consolidatedTrackName.get(), U::internSymbol(track));
    b.setAtKey(source, U_val(sourceValue));
    b.setAtKey(origin, U_val(originValue));
    return b;
  };
  U_val buckets =
      U_val::newArray({bucket(u"2", 500, 400), bucket(u"1", 300, 250), bucket(u"2", 350, 900), bucket(u"1", 700, 0)});
  // With both flags off the buckets are still grouped, but the delay checked here is 0 and not a
  // difference of times.
  U_val plain = groupBucketsByTrack(buckets.getArrayZ(), false, false, source, origin);
  REQUIRE(plain.length() == 2);
  CHECK(plain[U_val(0)][U_val(0)][U_val(S::bucketTrackDelayTime.get())].getIntZ() == 0);

  // The groups now come in track order: track 1 is group 0 although a bucket of track 2 stands
  // first in the input.
  U_val ordered = groupBucketsByTrack(buckets.getArrayZ(), true, true, source, origin);
  REQUIRE(ordered.length() == 2);
  auto delays = [&](int group) {
    std::vector<int> out;
    U_val g = ordered[U_val(group)];
    for (uint32_t i = 0; i < g.length(); ++i)
      out.push_back(g[U_val(int(i))][U_val(S::bucketTrackDelayTime.get())].getIntZ());
    return out;
  };
  // Track 1: origin 250 (the first bucket's), delays 300-250 and 700-250.
  CHECK((delays(0) == std::vector<int>{50, 450}));
  // Track 2: origin 400 lowered to the smaller delay 350.
  CHECK((delays(1) == std::vector<int>{150, 0}));
}

TEST_CASE("Time codes come back as milliseconds, every millisecond onto its own time code", "[export][smpte]") {
  using Vey_showFunctions::smpteToMs;
  int64_t ms = -1, frames = -1;
  REQUIRE(smpteToMs(&ms, 0, 1, 0, 2, 2, true) == 0);
  // 1800 frames at 30000/1001 per second last 60060 ms, so the drop-frame code 00:01:00 frame 2
  // lies 60 ms past the full minute.
  CHECK(ms == 60060);
  REQUIRE(smpteToFrames(&frames, 0, 1, 0, 2, 2, true) == 0);
  CHECK(frames == 1800);
  REQUIRE(smpteToFrames(&frames, 0, 1, 1, 0, 2, true) == 0);
  CHECK(frames == 1828);
  REQUIRE(smpteToFrames(&frames, 1, 10, 59, 29, 1, true) == 0);
  CHECK(frames == 127799);
  REQUIRE(smpteToMs(&ms, 1, 10, 59, 29, 1, true) == 0);
  // 127799 frames / 30 are 4259966.67 ms, rounded to the nearest.
  CHECK(ms == 4259967);
  ms = -1;
  // Code 5 is a time unit but not a time base, so it is refused here, and the output keeps its -1.
  CHECK(smpteToMs(&ms, 0, 0, 1, 0, 5, true) == 1);
  CHECK(smpteToMs(&ms, 0, 1, 0, 1, 2, true) == 1);
  CHECK(ms == -1);

  struct Case {
    int base;
    int32_t lastMs;
    int64_t limit;
  };
  // The drop-frame range ends just below two minutes, which takes it across the numbers skipped at
  // minute 1.
  for (Case c : {Case{2, 119999, 17}, Case{1, 99999, 17}, Case{3, 99999, 21}, Case{4, 99999, 22}}) {
    int32_t failures = 0;
    for (int32_t t = 0; t <= c.lastMs; ++t) {
      Smpte code, again;
      int64_t back = -1;
      // The chain stops at the first step that fails, so later steps do not work on values that
      // were not set.
      bool ok = msToSmpte(&code.h, &code.m, &code.s, &code.f, c.base, t) == 0 &&
                smpteToMs(&back, code.h, code.m, code.s, code.f, c.base, true) == 0 && std::abs(back - t) <= c.limit &&
                msToSmpte(&again.h, &again.m, &again.s, &again.f, c.base, int32_t(back)) == 0 && again == code;
      // Only the first failure is printed; the rest are counted, so a broken base does not flood
      // the log.
      if (!ok && failures++ == 0) FAIL_CHECK("base " << c.base << " ms " << t << " came back as " << back);
    }
    INFO("base " << c.base);
    CHECK(failures == 0);
  }
}
