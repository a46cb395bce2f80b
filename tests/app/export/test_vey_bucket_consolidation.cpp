// Bucket consolidation: one value per bucket for a script line, cut and
// quoted as a firing system wants it, and the shared text and number rules.
#include <catch.hpp>

#include <vector>

#include "app/export/vey_bucket_consolidation.h"
#include "app/export/vey_pin_buckets.h"
#include "bucket_fixture.h"
#include "u/text/u_string.h"

using namespace Vey_bucketConsolidation;

namespace {

// Buckets of the rows given, one row list per bucket.
U_val bucketsOfRows(const std::vector<std::vector<U_val>>& rowLists) {
  // The rows go into the event list in the order given, which matters to the functions that take
  // the first row's value. An empty row list still makes a bucket, so a test can see what is
  // written when there is nothing to read.
  U_val buckets = U_val::newArray();
  for (const auto& rows : rowLists) {
    U_val bucket = Vey_pinBuckets::newPinBucket();
    for (const U_val& row : rows) bucket.getMapZ()->arrayAtKey(S::bucketEvents.get())->push(row);
    // The first row also stands for the whole bucket, under the key the track tests pass on.
    if (!rows.empty()) bucket.setAtKey(S::bucketEventForBucketEventTime.get(), rows[0]);
    buckets.push(bucket);
  }
  return buckets;
}

// One bucket whose array at the key holds the values.
U_val bucketWith(U_symbol* key, std::initializer_list<U_val> values) {
  U_val bucket = Vey_pinBuckets::newPinBucket();
  for (const U_val& v : values) bucket.getMapZ()->arrayAtKey(key)->push(v);
  return U_val::newArray({bucket});
}

// Needs at least one bucket. The map is the bucket itself and no copy: the delay test writes its
// times through it and then consolidates the same list.
U_map* first(const U_val& buckets) { return buckets.getArrayZ()->mapAtIndexZ(0); }

std::string symbolText(U_map* bucket, U_symbol* key) {
  U_symbol* s = bucket->symbolAtKey(key);
  return s ? u8(s->name_) : "<none>";
}

// An undefined value makes a row that lacks the key, as opposed to one holding an empty text.
U_val rowWith(U_symbol* key, const U_val& value) {
  U_val row = U_val::newMap();
  if (!value.isUndefined()) row.setAtKey(key, value);
  return row;
}

}  // namespace

TEST_CASE("Texts are cut by UTF-8 bytes or UTF-16 units without splitting a character", "[export][consolidate]") {
  struct Case {
    std::u16string text;
    int32_t limit;
    int mode;
    std::u16string expected;
  };
  // The accented e takes two UTF-8 bytes, so a limit of 1 drops it whole. The euro sign takes
  // three: with the a before it, it needs 1 + 3 = 4 bytes. The emoji is two UTF-16 units but four
  // UTF-8 bytes, hence its loss at 1 unit and at 3 bytes. A limit beyond the length leaves the
  // text whole, and a negative one leaves nothing.
  const Case cases[] = {
      {u"\u00e9", 1, LimitUtf8Bytes, u""},       {u"\u00e9", 2, LimitUtf8Bytes, u"\u00e9"},
      {u"a\u20acb", 3, LimitUtf8Bytes, u"a"},    {u"a\u20acb", 4, LimitUtf8Bytes, u"a\u20ac"},
      {u"\U0001F600x", 1, LimitUtf16Units, u""}, {u"\U0001F600x", 2, LimitUtf16Units, u"\U0001F600"},
      {u"\U0001F600x", 3, LimitUtf8Bytes, u""},  {u"abc", 2, LimitCodeUnits, u"ab"},
      {u"abc", 9, LimitUtf16Units, u"abc"},      {u"abc", -1, LimitUtf8Bytes, u""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " at " << c.limit << " mode " << c.mode);
    CHECK(cutText(c.text, c.limit, c.mode) == c.expected);
  }
  // With true as the last argument an empty text is quoted as one blank, with false the quotes
  // touch. A quote of 0 means no quotes.
  CHECK(u8(quotedText(u"", u'\'', true)) == "' '");
  CHECK(u8(quotedText(u"", u'\'', false)) == "''");
  CHECK(u8(quotedText(u"x", 0, true)) == "x");
  // The outer spaces go in either mode, so CleanNothing still trims; it keeps the comma that
  // CleanSeparators takes out.
  CHECK(u8(cleanedText(u" a,b;'c\"\\\t ", CleanSeparators)) == "abc");
  CHECK(u8(cleanedText(u" a,b ", CleanNothing)) == "a,b");
}

TEST_CASE("Sizes are written in hundredths of an inch, na for none", "[export][consolidate]") {
  struct Case {
    std::vector<U_val> sizes;
    int aggregate;
    const char* expected;
  };
  // Sizes are in microns, 25400 to the inch: 76200 / 25400 = 3 and 63500 / 25400 = 2.5. The pair 0
  // and 76200 tells the aggregates apart: the largest finds 3 in either order, while the first
  // stops at the 0 and gives na. A negative size counts as none, like 0 and an empty list.
  const Case cases[] = {
      {{U_val(76200), U_val(0)}, AggregateLargest, "3"},
      {{U_val(0), U_val(76200)}, AggregateLargest, "3"},
      {{U_val(0), U_val(76200)}, AggregateFirst, "na"},
      {{U_val(0)}, AggregateLargest, "na"},
      {{}, AggregateLargest, "na"},
      {{U_val(50800)}, AggregateLargest, "2"},
      {{U_val(63500.0)}, AggregateLargest, "2.5"},
      {{U_val(-5)}, AggregateLargest, "na"},
  };
  for (const Case& c : cases) {
    U_val bucket = Vey_pinBuckets::newPinBucket();
    for (const U_val& s : c.sizes) bucket.getMapZ()->arrayAtKey(S::bucketSizes.get())->push(s);
    U_val buckets = U_val::newArray({bucket});
    consolidateSize(buckets.getArrayZ(), c.aggregate, SizeInches, 40, LimitCodeUnits, 0, false);
    CHECK(symbolText(first(buckets), S::consolidatedSize.get()) == c.expected);
  }
  U_val quoted = bucketWith(S::bucketSizes.get(), {U_val(76200)});
  consolidateSize(quoted.getArrayZ(), AggregateFirst, SizeInches, 40, LimitCodeUnits, u'\'', true);
  CHECK(symbolText(first(quoted), S::consolidatedSize.get()) == "'3'");
  // As typed: the unit the user typed it in (the fraction of the microns).
  struct Typed {
    double size;
    char16_t quote;
    const char* expected;
  };
  // For 50000.2 the fraction picks the unit and is not printed: 50000 microns are 50 mm. A size of
  // 0 is an empty text in this form and not na. The blank that stands in for it needs a quote
  // around it: without one the result stays empty although true is passed.
  for (Typed t : {Typed{76200, 0, "3\""}, Typed{50000.2, 0, "50mm"}, Typed{0, 0, ""}, Typed{0, u'\'', "' '"}}) {
    U_val typed = bucketWith(S::bucketSizes.get(), {U_val(t.size)});
    consolidateSize(typed.getArrayZ(), AggregateFirst, SizeAsTyped, 40, LimitCodeUnits, t.quote, true);
    INFO(t.size);
    CHECK(symbolText(first(typed), S::consolidatedSize.get()) == t.expected);
  }
  // With an aggregate of 3 the 76200 does not reach the result: it is an empty text in quotes,
  // neither 3 nor na.
  U_val otherForm = bucketWith(S::bucketSizes.get(), {U_val(76200)});
  consolidateSize(otherForm.getArrayZ(), 3, SizeInches, 40, LimitCodeUnits, u'\'', false);
  CHECK(symbolText(first(otherForm), S::consolidatedSize.get()) == "''");
}

TEST_CASE("Pin and slat names are whole numbers in decimal, other texts as they are", "[export][consolidate]") {
  struct Case {
    std::vector<U_val> addresses;
    const char* pin;
    const char* slat;
  };
  // The same addresses serve as pin and as rail addresses. For pins the number 7 in front is
  // passed over and the text 0001 becomes 1, while 2-05 is no whole number and stays as it is. The
  // slat is what follows the dash if that is a whole number: 2-05 gives 5, but 2-B and an address
  // without a dash give an empty text.
  const Case cases[] = {
      {{U_val(7), U_val::newText(u"0001"), U_val::newText(u"7")}, "1", "<none>"},
      {{U_val::newText(u" 0001 ")}, "1", ""},
      {{U_val::newText(u"A")}, "A", ""},
      {{U_val::newText(u"2-05")}, "2-05", "5"},
      {{U_val::newText(u"2-B")}, "2-B", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    U_val bucket = Vey_pinBuckets::newPinBucket();
    for (const U_val& a : c.addresses) {
      bucket.getMapZ()->arrayAtKey(S::bucketPinAddresses.get())->push(a);
      bucket.getMapZ()->arrayAtKey(S::bucketRailAddresses.get())->push(a);
    }
    U_val buckets = U_val::newArray({bucket});
    consolidatePinName(buckets.getArrayZ(), AggregateFirst, kWholeNumberForm, 0, false, false);
    consolidateSlatName(buckets.getArrayZ(), AggregateFirst, kWholeNumberForm, 0, false);
    CHECK(symbolText(first(buckets), S::consolidatedPinName.get()) == c.pin);
    if (std::string(c.slat) != "<none>") CHECK(symbolText(first(buckets), S::consolidatedSlatName.get()) == c.slat);
  }
  // The last argument of consolidatePinName picks the adjusted addresses. The bucket is given its
  // address under that key alone, so the 15 must come from there.
  U_val adjusted = bucketWith(S::bucketAdjustedPinAddresses.get(), {U_val::newText(u"15")});
  consolidatePinName(adjusted.getArrayZ(), AggregateFirst, kWholeNumberForm, 0, false, true);
  CHECK(symbolText(first(adjusted), S::consolidatedPinName.get()) == "15");
  U_val noTypes = bucketWith(S::bucketModuleTypes.get(), {});
  consolidateModuleType(noTypes.getArrayZ(), AggregateFirst);
  CHECK(symbolText(first(noTypes), S::consolidatedModuleType.get()) == "xxx");
}

TEST_CASE("Texts of the rows are cleaned, joined when distinct, cut and quoted", "[export][consolidate]") {
  U_symbol* notes = S::notes.get();
  // In the first bucket both texts are cleaned to ab and written once, and the blank one adds
  // nothing. The row of the second bucket lacks the key. The third mixes a symbol and a text,
  // which are both accepted and joined by a space.
  U_val buckets = bucketsOfRows({
      {rowWith(notes, U_val::newText(u"a,b")), rowWith(notes, U_val::newText(u"a,b")),
       rowWith(notes, U_val::newText(u"  "))},
      {rowWith(notes, U_val())},
      {rowWith(notes, U_val(sym(u"x"))), rowWith(notes, U_val::newText(u"y\u00e9"))},
  });
  // The result goes under the note key of the buckets, and the later calls on this list overwrite
  // it, so each check must stand before the next call.
  consolidateTextKey(buckets.getArrayZ(), notes, sym(u"note"), AggregateDistinct, CleanSeparators, 60, LimitUtf16Units,
                     u'\'', true);
  U_array* list = buckets.getArrayZ();
  CHECK(text(list->mapAtIndexZ(0)->valAtKey(sym(u"note"))) == "'ab'");
  CHECK(text(list->mapAtIndexZ(1)->valAtKey(sym(u"note"))) == "' '");
  CHECK(text(list->mapAtIndexZ(2)->valAtKey(sym(u"note"))) == "'x y\u00e9'");
  // Cut to 4 UTF-8 bytes: "x y" and no half of the last character.
  consolidateTextKey(list, notes, sym(u"note"), AggregateDistinct, CleanSeparators, 4, LimitUtf8Bytes, 0, false);
  // The x, the space and the y take 3 bytes; the accented e would bring them to 5.
  CHECK(text(list->mapAtIndexZ(2)->valAtKey(sym(u"note"))) == "x y");
  // A form the function does not take gives the default.
  consolidateTextKey(list, notes, sym(u"note"), AggregateFirst, CleanSeparators, 60, LimitUtf16Units, u'"', false);
  // The default is a pair of apostrophes although the call asks for double quotes, so the quote
  // argument plays no part in it.
  CHECK(text(list->mapAtIndexZ(0)->valAtKey(sym(u"note"))) == "''");

  // The symbol version does take AggregateFirst, but it reads symbols and not texts: the third
  // bucket starts with the symbol x, while the first starts with the text a,b and gets an empty
  // name.
  consolidateSymbolKey(list, notes, sym(u"noteSymbol"), AggregateFirst, CleanNothing, 60, LimitUtf16Units, 0, false);
  CHECK(symbolText(list->mapAtIndexZ(2), sym(u"noteSymbol")) == "x");
  CHECK(symbolText(list->mapAtIndexZ(0), sym(u"noteSymbol")) == "");
}

TEST_CASE("Tilts become slant marks, or the first row's whole tilt", "[export][consolidate]") {
  U_symbol* tilt = S::tilt.get();
  // The marks follow the order of the rows, and equal marks are all kept, unlike the distinct
  // texts above. A tilt of 0.4 is close enough to 0 to be drawn upright.
  U_val buckets = bucketsOfRows({
      {rowWith(tilt, U_val(0)), rowWith(tilt, U_val(30)), rowWith(tilt, U_val(-30)), rowWith(tilt, U_val(0.4))},
      {},
  });
  consolidateAngles(buckets.getArrayZ(), AngleMarks, sym(u"angle"), 999, LimitUtf16Units, 0, false, false);
  CHECK(text(first(buckets)->valAtKey(sym(u"angle"))) == "|/\\|");
  CHECK(text(buckets.getArrayZ()->mapAtIndexZ(1)->valAtKey(sym(u"angle"))) == "");

  struct Case {
    double tilt;
    bool skipZero;
    const char* expected;
  };
  // The tilt is rounded, 29.6 to 30, and keeps its sign. 0.3 counts as 0, which skipZero turns
  // into an empty text and so into the quoted blank; without skipZero the 0 is written.
  for (Case c : {Case{29.6, true, "'30'"}, Case{0.3, true, "' '"}, Case{0.3, false, "'0'"}, Case{-12, true, "'-12'"}}) {
    U_val one = bucketsOfRows({{rowWith(tilt, U_val(c.tilt))}});
    consolidateAngles(one.getArrayZ(), AngleTilt, sym(u"angle"), 10, LimitUtf16Units, u'\'', true, c.skipZero);
    INFO(c.tilt);
    CHECK(text(first(one)->valAtKey(sym(u"angle"))) == c.expected);
  }
}

TEST_CASE("Tracks out of range or not numbers take the first free track and are reported", "[export][consolidate]") {
  BucketFixture f;
  f.part(u"a");
  U_map* three = f.row(1, 1000, u"pyromac_32ch", u"1", u"1", u"a");
  // This is the one valid track of the three rows. The lowest free one is then 1, and the other
  // two buckets share it: a fallback is not used up by the first bucket that takes it.
  three->setAtKey(S::track.get(), U_val(sym(u"3")));
  U_map* letter = f.row(2, 2000, u"pyromac_32ch", u"1", u"2", u"a");
  letter->setAtKey(S::track.get(), U_val(sym(u"x")));
  f.row(3, 3000, u"pyromac_32ch", u"1", u"3", u"a");
  struct Case {
    int32_t mode;
    bool report;
    std::vector<std::string> problems;
  };
  // The row without a track is moved silently. The x is reported, with the time of its row, if
  // reporting is on and the mode is export or unaligned times. The tracks come out the same in all
  // four cases.
  for (Case c : {Case{ExportModeExport, true, {"||t=2000 (2) Invalid track"}}, Case{ExportModeExport, false, {}},
                 Case{ExportModeEventTimeConflicts, true, {}},
                 Case{ExportModeUnalignedTimes, true, {"||t=2000 (2) Invalid track"}}}) {
    // The buckets are built anew for each case, because the track names are written into them, and
    // in export mode throughout, so that the case's mode reaches consolidateTrackName alone.
    U_val buckets = Vey_pinBuckets::bucketEventsByPin(f.newRun(&f.show, ExportModeExport), f.rows(), nullptr, false,
                                                      false, Vey_pinBuckets::ByPin, nullptr);
    U_val problems = U_val::newArray();
    consolidateTrackName(&f.show, buckets.getArrayZ(), 1, 18, c.report, problems.getArrayZ(), c.mode,
                         S::bucketEventForBucketEventTime.get());
    std::vector<int32_t> tracks;
    for (uint32_t i = 0; i < buckets.length(); ++i) {
      int32_t t = -1;
      buckets.getArrayZ()->mapAtIndexZ(i)->intAtKeyPermissive(S::consolidatedTrackName.get(), &t);
      tracks.push_back(t);
    }
    INFO("mode " << c.mode);
    CHECK((tracks == std::vector<int32_t>{3, 1, 1}));
    CHECK(texts(problems) == c.problems);
  }

  // Every track used but the last: the last one is the fallback.
  U_val full = bucketsOfRows({{rowWith(S::track.get(), U_val(sym(u"0")))},
                              {rowWith(S::track.get(), U_val(sym(u"1")))},
                              {rowWith(S::track.get(), U_val())}});
  // The fallback can be a track in use: the third row gets 1, which the second row already holds.
  // With reporting off, the show and the problem list may be null.
  consolidateTrackName(nullptr, full.getArrayZ(), 0, 2, false, nullptr, ExportModeExport,
                       S::bucketEventForBucketEventTime.get());
  int32_t fallback = -1;
  full.getArrayZ()->mapAtIndexZ(2)->intAtKeyPermissive(S::consolidatedTrackName.get(), &fallback);
  CHECK(fallback == 1);

  U_val checked =
      bucketsOfRows({{rowWith(S::track.get(), U_val(sym(u"4.32")))}, {rowWith(S::track.get(), U_val(sym(u"5.1")))}});
  U_val problems = U_val::newArray();
  // These tracks are names with a dot and are compared as symbols. 4.32 is kept, while 5.1 is
  // refused and replaced by the 1.1 passed in. The message opens with Show=NULL because no show is
  // given.
  consolidateCheckedTrackName(nullptr, checked.getArrayZ(), sym(u"1.1"), 1, true, problems.getArrayZ(),
                              ExportModeExport, S::bucketEventForBucketEventTime.get());
  CHECK(symbolText(checked.getArrayZ()->mapAtIndexZ(0), S::consolidatedTrackName.get()) == "4.32");
  CHECK(symbolText(checked.getArrayZ()->mapAtIndexZ(1), S::consolidatedTrackName.get()) == "1.1");
  CHECK(texts(problems) == std::vector<std::string>{"Show=NULL (test case) ||Invalid track"});
}

TEST_CASE("Lockout names become bits shared by all buckets, at most 31 of them", "[export][consolidate]") {
  U_symbol* lockout = S::lockout.get();
  // Names are split at spaces, and the leading and doubled spaces of the second bucket make no
  // empty names. B is in both buckets and must keep a single bit.
  U_val buckets = bucketsOfRows(
      {{rowWith(lockout, U_val(sym(u"A B")))}, {rowWith(lockout, U_val(sym(u" B  C"))), rowWith(lockout, U_val())}});
  U_val bits = U_val::newMap();
  consolidateLockout(nullptr, buckets.getArrayZ(), kLockoutSetKind, kLockoutSetForm, 0, 0, U_val(), bits.getMapZ(),
                     nullptr);
  CHECK(bits.getMapZ()->valAtKey(sym(u"A")).getIntZ() == 1);
  CHECK(bits.getMapZ()->valAtKey(sym(u"B")).getIntZ() == 2);
  CHECK(bits.getMapZ()->valAtKey(sym(u"C")).getIntZ() == 4);
  auto mask = [&](uint32_t i) {
    return lockoutBitsOfBucket(buckets.getArrayZ()->mapAtIndexZ(i)->mapAtKey(S::consolidatedLockout.get()),
                               bits.getMapZ());
  };
  // Bits are given out in order of first appearance, A 1, B 2 and C 4. Bucket 0 has A and B, 1 + 2
  // = 3; bucket 1 has B and C, 2 + 4 = 6, and its row without a lockout adds nothing.
  CHECK(mask(0) == 3);
  CHECK(mask(1) == 6);

  // 33 names: the last two get no bit and are reported.
  BucketFixture f;
  f.part(u"a");
  std::u16string names;
  for (int i = 0; i < 33; ++i)
    names += (i ? u" " : u"") + std::u16string(u"n") + U_string::fromUtf8String(std::to_string(i));
  U_map* many = f.row(5, 1500, u"pyromac_32ch", u"1", u"1", u"a");
  many->setAtKey(lockout, U_val(sym(names.c_str())));
  U_val manyBuckets = bucketsOfRows({{U_val(true, many)}});
  U_val manyBits = U_val::newMap();
  U_val problems = U_val::newArray();
  consolidateLockout(&f.show, manyBuckets.getArrayZ(), kLockoutSetKind, kLockoutSetForm, 0, 0, U_val(),
                     manyBits.getMapZ(), problems.getArrayZ());
  // n0 takes bit 0, so n30 takes bit 30, the highest below the sign bit of a 32-bit int. n31 and
  // n32 read as 0 and add nothing to the mask, which is 2^31 - 1 with all 31 bits set. One message
  // covers both names.
  CHECK(manyBits.getMapZ()->valAtKey(sym(u"n30")).getIntZ() == 1 << 30);
  CHECK(manyBits.getMapZ()->valAtKey(sym(u"n31")).getIntZ() == 0);
  CHECK(manyBits.getMapZ()->valAtKey(sym(u"n32")).getIntZ() == 0);
  CHECK(lockoutBitsOfBucket(first(manyBuckets)->mapAtKey(S::consolidatedLockout.get()), manyBits.getMapZ()) ==
        INT32_MAX);
  CHECK(texts(problems) == std::vector<std::string>{"||t=1500 (2) Too many hazard words"});
}

TEST_CASE("Row and part numbers, pulse durations and delays of a bucket", "[export][consolidate]") {
  BucketFixture f;
  f.part(u"shell", 0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
  U_map* flame = f.part(u"flame");
  flame->setAtKey(S::partType.get(), U_val(S::flame.get()));
  flame->setAtKey(S::duration.get(), U_val(700));
  flame->setAtKey(S::size.get(), U_val(2.5));
  U_map* shellRow = f.row(1, 1000, u"pyromac_32ch", u"1", u"1", u"shell");
  shellRow->setAtKey(S::duration.get(), U_val(300));
  U_map* flameRow = f.row(2, 1000, u"pyromac_32ch", u"1", u"1", u"flame");
  flameRow->setAtKey(S::numDevices.get(), U_val(4.7));
  U_val buckets = bucketsOfRows({{U_val(true, shellRow), U_val(true, flameRow)}, {}});
  U_array* list = buckets.getArrayZ();

  // The flame row comes second, yet its 4.7 is found, and it is cut to 4 and not rounded to 5. The
  // bucket without rows gets the default, -1.
  consolidateIntKey(list, S::numDevices.get(), sym(u"devices"), AggregateFirst, -1);
  CHECK(list->mapAtIndexZ(0)->valAtKey(sym(u"devices")).getIntZ() == 4);
  CHECK(list->mapAtIndexZ(1)->valAtKey(sym(u"devices")).getIntZ() == -1);

  consolidatePartValue(list, S::size.get(), sym(u"partSize"), AggregateFirstPart, f.parts(), U_val(9));
  // The first row's part decides, and it has no size.
  CHECK(list->mapAtIndexZ(0)->valAtKey(sym(u"partSize")).getIntZ() == 9);

  // The 700 of the flame's part wins over the 300 on the shell row in front of it. A bucket
  // without rows is left without the key, so whoever reads it must allow for that;
  // consolidateIntKey writes its default instead.
  consolidatePulseDuration(list, AggregateFirst, f.parts());
  CHECK(list->mapAtIndexZ(0)->valAtKey(S::consolidatedPulseDurationMs.get()).getIntZ() == 700);
  CHECK(!list->mapAtIndexZ(1)->containsKey(S::consolidatedPulseDurationMs.get()));

  struct Case {
    int32_t actionCount, eventCount;
    const char* expected;
  };
  // The delay is action minus event: 250 - 100 = 150, written with its last two digits after the
  // comma. A difference of zero or less gives the text passed for that case, here a dash.
  for (Case c : {Case{250, 100, "1,50"}, Case{100, 100, "-"}, Case{100, 250, "-"}}) {
    U_val one = bucketsOfRows({{}});
    first(one)->setAtKey(S::bucketActionTime.get(), U_val(c.actionCount));
    first(one)->setAtKey(S::bucketEventTime.get(), U_val(c.eventCount));
    consolidateDelay(one.getArrayZ(), 1, 0, u"-", 6);
    CHECK(text(first(one)->valAtKey(S::consolidatedDelay.get())) == c.expected);
  }
}

TEST_CASE("Positions, relative times and the small text rules", "[export][consolidate]") {
  U_val buckets =
      U_val::newArray({Vey_pinBuckets::newPinBucket(), Vey_pinBuckets::newPinBucket(), Vey_pinBuckets::newPinBucket()});
  U_array* list = buckets.getArrayZ();
  list->mapAtIndexZ(0)->arrayAtKey(S::bucketUniquePositions.get())->push(U_val(sym(u"P,1")));
  list->mapAtIndexZ(0)->arrayAtKey(S::bucketUniquePositions.get())->push(U_val(sym(u"P2")));
  list->mapAtIndexZ(1)->arrayAtKey(S::bucketUniquePositions.get())->push(U_val(sym(u"P2")));
  CHECK(uniquePositionCount(list) == 2);
  consolidatePositionName(list, AggregateDistinct, CleanSeparators, 60, LimitUtf16Units, u'"', false);
  CHECK(symbolText(list->mapAtIndexZ(0), S::consolidatedPositionName.get()) == "\"P1 P2\"");
  CHECK(symbolText(list->mapAtIndexZ(2), S::consolidatedPositionName.get()) == "\"\"");

  const int32_t times[] = {500, 400, 900};
  for (uint32_t i = 0; i < 3; ++i) list->mapAtIndexZ(i)->setAtKey(S::bucketEventTime.get(), U_val(times[i]));
  // Times count from the first bucket in the list, not from the earliest one: 400 - 500 = -100 is
  // held at 0, and 900 - 500 = 400. The values are replaced under the same key.
  relativeToFirstBucket(list, S::bucketEventTime.get());
  std::vector<int32_t> relative;
  for (uint32_t i = 0; i < 3; ++i)
    relative.push_back(list->mapAtIndexZ(i)->valAtKey(S::bucketEventTime.get()).getIntZ());
  CHECK((relative == std::vector<int32_t>{0, 0, 400}));

  CHECK(symbolBeforeDash(u"12-A") == sym(u"12"));
  CHECK(symbolBeforeDash(u"12") == sym(u"12"));
  struct Case {
    const char16_t* text;
    int32_t modulus;
    int result;
    const char* expected;
  };
  // The result is 0 on success and 1 on failure. Two digits are the limit: 7 is padded to 07 and
  // 99 fits, but 123 fails unless a modulus brings it down, 123 mod 100 = 23. A modulus of -1
  // means none.
  const Case cases[] = {{u"7", -1, 0, "'07'"}, {u"123", -1, 1, "-"}, {u"123", 100, 0, "'23'"},
                        {u"-5", -1, 1, "-"},   {u"x", -1, 1, "-"},   {u"99", -1, 0, "'99'"}};
  for (const Case& c : cases) {
    // Preset to a dash, to show that a failure leaves the output symbol as it was.
    U_symbol* out = sym(u"-");
    INFO(u8(c.text));
    CHECK(zeroPaddedNumber(&out, c.text, c.modulus, u'\'') == c.result);
    CHECK(u8(out->name_) == c.expected);
  }
  U_symbol* plain = nullptr;
  REQUIRE(zeroPaddedNumber(&plain, u"5", -1, 0) == 0);
  CHECK(u8(plain->name_) == "05");

  // A quote inside a field is doubled, so that a reader does not take it for the end of the field.
  U_val fields = U_val::newArray({U_val::newText(u"a;b"), U_val::newText(u"say \"hi\""), U_val(3)});
  CHECK((texts(quotedCsvFields(fields.getArrayZ(), u";")) ==
         std::vector<std::string>{"\"a;b\"", "\"say \"\"hi\"\"\"", ""}));
}
