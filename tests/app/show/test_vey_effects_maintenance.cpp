// The show's own effects kept tidy: quotas cleared, unused effects removed,
// the metrics counts and part-number lookups.
#include <catch.hpp>

#include <string>

#include "app/show/parts/vey_part_columns.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindParts;
using Vey_tables::KindScript;

// A is quota-only besides its basic fields, B the same, C carries a
// description, D has a duration only besides its quota.
const char16_t kParts[] =
    u"[{[partNumber A] [internalDelay 100] [duration 2000] [numDevices 1] [quota 5]}"
    u" {[partNumber B] [internalDelay 100] [duration 2000] [numDevices 1] [quota 3]}"
    u" {[partNumber C] [description \"3in red peony\"] [quota 2]}"
    u" {[partNumber D] [duration 1500] [quota 4]}"
    u" {[partNumber E] [description \"cake\"]}]";

// Five effects and two events. One event uses B and the other uses Z, which has no effect row, so
// A, C, D and E are unused and an event with an unknown part number is covered as well.
struct Fixture : ShowFixture {
  Fixture() {
    REQUIRE(addRows(KindParts, kParts) == Ok);
    // B is used once.
    REQUIRE(addRows(KindScript, u"[{[eventTime 1000] [partNumber B]} {[eventTime 2000] [partNumber Z]}]") == Ok);
    // Starts with nothing selected, so that a later count of selected rows reflects only the call
    // under test.
    show->tables().session(KindParts)->unselectAll();
  }
  std::string parts() { return rowsText(KindParts); }
};

}  // namespace

TEST_CASE("Computed and basic parts columns", "[show][maintenance]") {
  // Quota counts as computed here although the tests also store it in rows; it is not a basic
  // field, as the checks further down show.
  for (const char16_t* key : {u"sid", u"k_originals", u"icon", u"insertButton", u"used", u"quota", u"qoh", u"available",
                              u"remainingQuota", u"remainingQoh", u"remainingAvailable"})
    CHECK(isComputedPartsColumn(U::internSymbol(key)));
  CHECK_FALSE(isComputedPartsColumn(S::description.get()));
  CHECK_FALSE(isComputedPartsColumn(S::partNumber.get()));
  // Holding only these four fields, with or without a quota, does not count as real content when
  // clearQuotas decides which rows to remove.
  for (const char16_t* key : {u"partNumber", u"internalDelay", u"duration", u"numDevices"})
    CHECK(isBasicPartField(U::internSymbol(key)));
  CHECK_FALSE(isBasicPartField(S::quota.get()));
  CHECK_FALSE(isBasicPartField(S::description.get()));
}

TEST_CASE("clearQuotas: unused quota-only rows removed, the rest lose their quota, one step", "[show][maintenance]") {
  SECTION("with the flag") {
    Fixture f;
    // The counts are taken after the fixture has added its rows, so the checks below measure only
    // what clearQuotas adds.
    const int steps = f.store(KindParts)->numUndoSteps();
    const int scopes = f.app.log.count("scope+ parts");
    REQUIRE(f.show->parts().clearQuotas(true) == Ok);
    // A and D go: unused and holding nothing but basic fields and a quota;
    // B is used, C has a description; E had no quota and is untouched.
    CHECK(f.parts() ==
          "[{[duration 2000] [internalDelay 100] [numDevices 1] [partNumber B]} "
          "{[description \"3in red peony\"] [partNumber C]} {[description \"cake\"] [partNumber E]}]");
    // Removing A and D and clearing the quotas of B and C share one undo step, so a single undo
    // covers the whole operation.
    CHECK(f.store(KindParts)->numUndoSteps() == steps + 1);
    CHECK(f.app.log.count("scope+ parts") == scopes + 1);
    // The cleared rows are not selected by the clearing.
    CHECK(f.store(KindParts)->numSelectedRows() == 0);
  }
  SECTION("without the flag nothing is removed") {
    Fixture f;
    const int steps = f.store(KindParts)->numUndoSteps();
    // A and D now stay and merely lose their quota. It is still one undo step, because four rows
    // changed.
    f.show->parts().clearQuotas(false);
    CHECK(f.parts() ==
          "[{[duration 2000] [internalDelay 100] [numDevices 1] [partNumber A]} "
          "{[duration 2000] [internalDelay 100] [numDevices 1] [partNumber B]} "
          "{[description \"3in red peony\"] [partNumber C]} {[duration 1500] [partNumber D]} "
          "{[description \"cake\"] [partNumber E]}]");
    CHECK(f.store(KindParts)->numUndoSteps() == steps + 1);
  }
  SECTION("no quota anywhere changes nothing") {
    ShowFixture f;
    // A is unused and has only basic fields, yet it must stay: a row without a quota is not a
    // candidate even with the flag set.
    REQUIRE(f.addRows(KindParts, u"[{[partNumber A] [duration 1000]}]") == Ok);
    const int steps = f.store(KindParts)->numUndoSteps();
    f.show->parts().clearQuotas(true);
    // An unchanged count shows that no empty undo step is left behind when there is nothing to
    // clear.
    CHECK(f.store(KindParts)->numUndoSteps() == steps);
    CHECK(f.rowsText(KindParts) == "[{[duration 1000] [partNumber A]}]");
  }
}

TEST_CASE("deleteUnreferencedEffects removes only what no event uses", "[show][maintenance]") {
  SECTION("every effect used: nothing removed") {
    ShowFixture f{ShowFixture::RealSessions{}};
    REQUIRE(f.addRows(KindParts, u"[{[partNumber A]} {[partNumber B]}]") == Ok);
    // A is used twice and the events are in another order than the effects, so neither repeats nor
    // order may affect what counts as used.
    REQUIRE(f.addRows(KindScript, u"[{[partNumber B]} {[partNumber A]} {[partNumber A]}]") == Ok);
    const int steps = f.store(KindParts)->numUndoSteps();
    f.show->parts().deleteUnreferencedEffects();
    CHECK(f.rowsText(KindParts) == "[{[partNumber A]} {[partNumber B]}]");
    CHECK(f.store(KindParts)->numUndoSteps() == steps);
  }
  SECTION("the unused ones go in one removal") {
    Fixture f;
    const int steps = f.store(KindParts)->numUndoSteps();
    f.show->parts().deleteUnreferencedEffects();
    // C and E go in spite of their descriptions, because here only use by an event matters. B
    // keeps its quota of 3.
    CHECK(f.parts() == "[{[duration 2000] [internalDelay 100] [numDevices 1] [partNumber B] [quota 3]}]");
    CHECK(f.store(KindParts)->numUndoSteps() == steps + 1);
  }
}

TEST_CASE("showMetrics counts events, effects and what the effects hold", "[show][maintenance]") {
  SECTION("a fixture of every kind of row") {
    Fixture f;
    // The app double reports this number as given; it comes back as numMatchingEffects and is not
    // derived from the rows.
    f.app.matchingEffects = 4;
    // The two events give numDevices 1: B adds one and the unknown Z adds none. The four quotas
    // are those of A, B, C and D, and the four unreferenced effects are A, C, D and E.
    U_val m = f.show->parts().showMetrics();
    // D (duration and quota) counts as data here, unlike for clearQuotas.
    CHECK(stringified(m) ==
          "{[numDevices 1] [numEvents 2] [numEffects 5] [numMatchingEffects 4] [numUnreferencedEffects 4] "
          "[numBlankEffects 0] [numQuotaOnlyEffects 0] [numQuotas 4]}");
    CHECK(f.app.log.count("app updatePerShowEffects true") == 1);
  }
  SECTION("device counts: each event once, none for a part without devices") {
    struct Case {
      const char16_t* devices;
      int expected;
    };
    // Three events use the part. Any tested value but 0 gives 3, one per event: 2 does not double
    // the count, and a negative, text or undefined value does not cancel it. Only 0 removes the
    // events from the count.
    const Case cases[] = {{u"2", 3}, {u"1", 3}, {u"0", 0}, {u"-1", 3}, {u"\"x\"", 3}, {u"undefined", 3}};
    for (const Case& c : cases) {
      ShowFixture f{ShowFixture::RealSessions{}};
      std::u16string parts = u"[{[partNumber A] [numDevices ";
      parts += c.devices;
      parts += u"]}]";
      REQUIRE(f.addRows(KindParts, parts.c_str()) == Ok);
      REQUIRE(f.addRows(KindScript, u"[{[partNumber A]} {[partNumber A]} {[partNumber A]}]") == Ok);
      INFO(u8(c.devices));
      // Starts at a value that no case expects, so a key that is missing or cannot be read fails
      // the check instead of passing by chance.
      int32_t devices = -1;
      f.show->parts().showMetrics().getMapZ()->intAtKeyPermissive(S::numDevices.get(), &devices);
      CHECK(devices == c.expected);
    }
  }
  SECTION("blank and quota-only rows") {
    ShowFixture f{ShowFixture::RealSessions{}};
    // A is blank, B has only a quota, and C has a size besides its quota. Thus one row is blank,
    // one is quota-only, and two have quotas.
    REQUIRE(f.addRows(KindParts,
                      u"[{[partNumber A]} {[partNumber B] [quota 2]} {[partNumber C] [quota 1] [size 3]}]") == Ok);
    U_val m = f.show->parts().showMetrics();
    CHECK(stringified(m) ==
          "{[numDevices 0] [numEvents 0] [numEffects 3] [numMatchingEffects 0] [numUnreferencedEffects 3] "
          "[numBlankEffects 1] [numQuotaOnlyEffects 1] [numQuotas 2]}");
  }
}

TEST_CASE("lookupPartNumber: the show's own effects or the active collection", "[show][maintenance]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindParts, u"[{[partNumber A] [description \"own\"]}]") == Ok);
  // A second fixture merely supplies a parts table to act as the collection. Both hold an A with
  // different descriptions, which tells the tests who answered.
  ShowFixture collection{ShowFixture::RealSessions{}};
  REQUIRE(collection.addRows(KindParts, u"[{[partNumber A] [description \"collection\"]} {[partNumber B]}]") == Ok);
  f.app.partsCollection = collection.show->tables().session(KindParts)->table();
  U_map* row = nullptr;
  int source = 0;
  // Captures row by reference and so reads the latest result. It dereferences row without a check,
  // which is why the lookups before it are required to succeed.
  auto description = [&] { return u8(row->valAtKey(S::description.get()).getWcsPermissive()); };

  // The show's own effects are the active collection: they answer first.
  REQUIRE(f.show->parts().lookupPartNumber(U::internSymbol(u"A"), &row, &source) == Ok);
  CHECK(description() == "own");
  CHECK(source == 2);
  // Another collection is active: it answers, and the show's own when it
  // lacks the part.
  f.app.activePartsId = 5;
  REQUIRE(f.show->parts().lookupPartNumber(U::internSymbol(u"A"), &row, &source) == Ok);
  CHECK(description() == "collection");
  CHECK(source == 5);
  // The rows to remove are held in a cloned array, separate from the store's own list, which
  // shrinks during the removal.
  U_val all(false, collection.store(KindParts)->rows()->newClone());
  collection.store(KindParts)->removeRows(all.getArrayZ());
  REQUIRE(f.show->parts().lookupPartNumber(U::internSymbol(u"A"), &row, &source) == Ok);
  CHECK(description() == "own");
  CHECK(source == 2);
  // A show that is not the active one asks only the collection.
  f.app.activeShow_ = nullptr;
  CHECK(f.show->parts().lookupPartNumber(U::internSymbol(u"A"), &row, &source) == 1);
}
