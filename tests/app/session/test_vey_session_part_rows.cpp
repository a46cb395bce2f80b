// Parts rows on a show of real sessions: fresh part numbers, adding and
// updating parts without the computed columns, merging incoming parts,
// quota lists and replacing parts from a file, and the part maps that come
// from effects files and the network malformed.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindParts;
using Vey_tables::KindScript;

namespace {

struct PartsShow : RealShow {
  Vey_editSession* parts() { return session(KindParts); }
  // A value written in the value text form.
  static U_val value(const char16_t* text) {
    U_val v = U::read(text);
    REQUIRE(v.isDefined());
    return v;
  }
  U_map* stored(const char* number) {
    U_map* row = nullptr;
    store(KindParts)->findRowByKey(U_val(U::internSymbolFromChars(number)), &row);
    return row;
  }
  // Parts of the blank-separated numbers (symbols, as the tables hold
  // them), unselected.
  void addNumbered(const std::string& numbers) {
    U_val rows = U_val::newArray();
    std::string word;
    for (char c : numbers + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        rows.getArrayZ()->push(U_val::newMap(S::partNumber.get(), U_val(U::internSymbolFromChars(word.c_str()))));
        word.clear();
      }
    }
    REQUIRE(parts()->addRows(rows.getArrayZ(), false) == Ok);
  }
  std::string at(const char* number, const char* key) {
    U_map* row = stored(number);
    if (!row) return "<no row>";
    U_val v = row->valAtKey(U::internSymbolFromChars(key));
    return v.isSymbol() ? nameOf(v.getSymbolZ()) : stringified(v);
  }
};

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

}  // namespace

TEST_CASE("New part numbers count from 10000 past the stored and the avoided", "[session][parts]") {
  PartsShow f;
  CHECK(nameOf(f.parts()->parts().newUniquePartNumber(nullptr)) == "10000");
  f.addNumbered("10000 10002");
  CHECK(nameOf(f.parts()->parts().newUniquePartNumber(nullptr)) == "10001");
  U_val avoid = U_val::newMap(sym("10001"), U_val(true));
  CHECK(nameOf(f.parts()->parts().newUniquePartNumber(avoid.getMapZ())) == "10003");
  // An entry that is not true avoids nothing.
  U_val notAvoided = U_val::newMap(sym("10001"), U_val(false));
  CHECK(nameOf(f.parts()->parts().newUniquePartNumber(notAvoided.getMapZ())) == "10001");

  REQUIRE(f.parts()->parts().addDefaultParts(2) == Ok);
  CHECK(f.column(KindParts, "partNumber") == "10000 10002 10001 10003");
  CHECK(f.column(KindParts, "numDevices") == "undefined undefined 1 1");
  CHECK(f.selected(KindParts) == "2 3");
}

TEST_CASE("Adding a part copies its own columns, quota only when asked", "[session][parts]") {
  struct Case {
    bool skipQuota;
    const char* quota;
  };
  for (const Case& c : {Case{true, "undefined"}, Case{false, "5"}}) {
    INFO("skipQuota " << c.skipQuota);
    PartsShow f;
    U_val part = PartsShow::value(u"{[partNumber A] [quota 5] [used 3] [color red]}");
    REQUIRE(f.parts()->parts().addPartWithOptions(part.getMapZ(), c.skipQuota, false, false) == Ok);
    CHECK(f.at("A", "color") == "red");
    CHECK(f.at("A", "quota") == c.quota);
    CHECK(f.at("A", "used") == "undefined");
    // The basic keys every part has.
    CHECK(f.at("A", "numDevices") == "1");
    CHECK(f.at("A", "internalDelay") == "0");
    CHECK(f.at("A", "duration") == "0");
    CHECK(f.selected(KindParts) == "0");
  }
}

TEST_CASE("A part without a number takes the next free one; a stored number is updated", "[session][parts]") {
  PartsShow f;
  U_val first = PartsShow::value(u"{[color red]}");
  REQUIRE(f.parts()->parts().addPartWithOptions(first.getMapZ(), true, false, false) == Ok);
  U_val second = PartsShow::value(u"{[color blue]}");
  REQUIRE(f.parts()->parts().addPartWithOptions(second.getMapZ(), true, false, false) == Ok);
  CHECK(f.column(KindParts, "partNumber") == "10000 10001");
  // The caller's map is left as it was.
  CHECK_FALSE(first.getMapZ()->containsKey(S::partNumber.get()));

  // Through the show's interface: the number held is updated, the show's
  // quota kept.
  f.store(KindParts)->setRowProps(f.stored("10000"), U_val::newMap(S::quota.get(), U_val(4)).getMapZ(), false);
  U_val update = PartsShow::value(u"{[color green] [quota 9] [used 2]}");
  update.getMapZ()->setAtKey(S::partNumber.get(), U_val(sym("10000")));
  REQUIRE(f.parts()->addPart(update.getMapZ(), false, true) == Ok);
  CHECK(f.count(KindParts) == 2);
  CHECK(f.at("10000", "color") == "green");
  CHECK(f.at("10000", "quota") == "4");
  CHECK(f.at("10000", "used") == "undefined");
  CHECK(f.selected(KindParts) == "0");
}

TEST_CASE("Part maps from files and the network that are not fit to store", "[session][parts]") {
  PartsShow f;
  const char16_t* refused[] = {u"{[partNumber \"A1\"] [color red]}", u"{[partNumber 12] [color red]}",
                               u"{[color red]}"};
  for (const char16_t* text : refused) {
    U_val part = PartsShow::value(text);
    CHECK(f.parts()->parts().addPartRow(part.getMapZ(), true) == 1);
  }
  CHECK(f.count(KindParts) == 0);
  // The same number twice: the second is refused and the first stays.
  U_val a = PartsShow::value(u"{[partNumber A] [color red]}");
  REQUIRE(f.parts()->parts().addPartRow(a.getMapZ(), true) == Ok);
  U_val again = PartsShow::value(u"{[partNumber A] [color blue]}");
  CHECK(f.parts()->parts().addPartRow(again.getMapZ(), true) == 1);
  CHECK(f.at("A", "color") == "red");
  // Only the template's columns are stored, however many keys come.
  U_val crowded = PartsShow::value(u"{[partNumber B] [color red]}");
  for (int i = 0; i < 10000; ++i)
    crowded.getMapZ()->setAtKey(sym(("unknownKey" + std::to_string(i)).c_str()), U_val(i));
  REQUIRE(f.parts()->parts().addPartRow(crowded.getMapZ(), true) == Ok);
  U_map* b = f.stored("B");
  REQUIRE(b);
  CHECK_FALSE(b->containsKey(sym("unknownKey0")));
  CHECK_FALSE(b->containsKey(sym("unknownKey9999")));
  CHECK(b->length() < 20);
  // Not a parts table.
  CHECK(f.session(KindScript)->parts().addPartWithOptions(a.getMapZ(), true, false, false) == 1);
  CHECK(f.session(KindScript)->parts().updatePartRow(a.getMapZ(), true) == 1);
}

TEST_CASE("The values by which an incoming part changes a stored row", "[session][parts]") {
  U_val textA = U_val::newText(u"peony"), textB = U_val::newText(u"peony"), other = U_val::newText(u"peon");
  U_val arrayA = U_val::newArray({U_val(1)}), arrayB = U_val::newArray({U_val(1)});
  U_val mapA = U_val::newMap(), mapB = U_val::newMap();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    U_val a, b;
    bool equal;
  };
  const Case cases[] = {
      {U_val(3), U_val(3.0), true},
      {U_val(3), U_val(3.5), false},
      {U_val(true), U_val(true), true},
      {U_val(true), U_val(false), false},
      {textA, textB, true},
      {textA, other, false},
      {U_val(u"peony"), U_val(u"peony"), true},
      {U_val(sym("red")), U_val(sym("red")), true},
      {U_val(sym("red")), U_val(sym("blue")), false},
      {arrayA, arrayA, true},
      {arrayA, arrayB, false},
      {mapA, mapA, true},
      {mapA, mapB, false},
      {U_val(), U_val(), true},
      {U_val(), U_val(0), false},
      {U_val(1), U_val(true), false},
      {U_val(sym("peony")), textA, false},
      {U_val(nan), U_val(nan), false},
  };
  int i = 0;
  for (const Case& c : cases) {
    INFO("case " << i++);
    CHECK(partValuesEqual(c.a, c.b) == c.equal);
    CHECK(partValuesEqual(c.b, c.a) == c.equal);
  }
}

TEST_CASE("Updating rows from incoming parts", "[session][parts]") {
  PartsShow f;
  f.add(KindParts,
        u"[{[partNumber A] [color red] [description \"3 in peony\"] [quota 4]} {[partNumber B] [color "
        u"blue] [description \"comet\"]}]");
  const int steps = f.undoSteps();
  SECTION("a part read anew with the same values changes nothing") {
    U_val parts = U_val::newMap();
    parts.getMapZ()->setAtKey(sym("A"), PartsShow::value(u"{[partNumber A] [color red] [description \"3 in peony\"]}"));
    int32_t count = -1;
    U_val numbers = U_val::newArray();
    REQUIRE(f.parts()->parts().updatePartRowsFromMap(parts.getMapZ(), &count, numbers.getArrayZ(), nullptr, nullptr,
                                                     false, false) == Ok);
    CHECK(count == 0);
    CHECK(numbers.getArrayZ()->length() == 0);
    CHECK(f.undoSteps() == steps);
  }
  SECTION("a missing colour is cleared, the quota kept, the row reported") {
    U_val parts = U_val::newMap();
    parts.getMapZ()->setAtKey(sym("A"), PartsShow::value(u"{[partNumber A] [description \"3 in peony\"]}"));
    parts.getMapZ()->setAtKey(sym("Z"), PartsShow::value(u"{[partNumber Z]}"));
    int32_t count = -1;
    U_val numbers = U_val::newArray(), applied = U_val::newMap(), seen = U_val::newMap();
    REQUIRE(f.parts()->parts().updatePartRowsFromMap(parts.getMapZ(), &count, numbers.getArrayZ(), applied.getMapZ(),
                                                     seen.getMapZ(), false, false) == Ok);
    CHECK(count == 1);
    CHECK(stringified(numbers) == "[A]");
    CHECK(f.at("A", "color") == "undefined");
    CHECK(f.at("A", "quota") == "4");
    CHECK(f.at("B", "color") == "blue");
    CHECK(applied.getMapZ()->containsKey(sym("A")));
    CHECK(seen.getMapZ()->containsKey(sym("A")));
    CHECK(f.count(KindParts) == 2);
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.at("A", "color") == "red");
  }
  SECTION("collecting only reports and changes nothing") {
    U_val parts = U_val::newMap();
    parts.getMapZ()->setAtKey(sym("B"), PartsShow::value(u"{[partNumber B] [color green]}"));
    int32_t count = -1;
    REQUIRE(f.parts()->parts().updatePartRowsFromMap(parts.getMapZ(), &count, nullptr, nullptr, nullptr, false, true) ==
            Ok);
    CHECK(count == 1);
    CHECK(f.at("B", "color") == "blue");
  }
  SECTION("merging updates the stored and adds the missing as one step") {
    U_val parts = U_val::newMap();
    parts.getMapZ()->setAtKey(sym("B"), PartsShow::value(u"{[partNumber B] [color green] [description \"comet\"]}"));
    parts.getMapZ()->setAtKey(sym("C"), PartsShow::value(u"{[partNumber C] [color gold] [quota 3]}"));
    parts.getMapZ()->setAtKey(sym("D"), U_val(7));
    int32_t added = -1, changed = -1;
    REQUIRE(f.parts()->parts().mergeParts(parts.getMapZ(), &added, &changed, false) == Ok);
    CHECK(added == 1);
    CHECK(changed == 1);
    CHECK(f.at("B", "color") == "green");
    CHECK(f.at("C", "color") == "gold");
    CHECK(f.at("C", "quota") == "undefined");
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.count(KindParts) == 2);
    CHECK(f.at("B", "color") == "blue");
  }
}

TEST_CASE("Applying a quota list", "[session][parts]") {
  PartsShow f;
  f.add(KindParts, u"[{[partNumber A] [quota 1]} {[partNumber B]} {[partNumber C] [quota 4]} {[partNumber D]}]");
  const int steps = f.undoSteps();
  auto numbers = [](const char16_t* text) { return PartsShow::value(text); };
  SECTION("others are cleared, unknown parts added, as one step") {
    U_val list = numbers(u"[A B E]");
    U_val rows = U_val::newArray({U_val(f.stored("A")), U_val(f.stored("B")), U_val()});
    U_val quotas = U_val::newArray({U_val(3), U_val(-2), U_val(7)});
    REQUIRE(f.parts()->applyQuotas(list.getArrayZ(), rows.getArrayZ(), quotas.getArrayZ(), false) == Ok);
    CHECK(f.column(KindParts, "partNumber") == "A B C D E");
    CHECK(f.column(KindParts, "quota") == "3 0 0 undefined 7");
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.column(KindParts, "quota") == "1 undefined 4 undefined");
  }
  SECTION("keeping the other quotas") {
    U_val list = numbers(u"[A]");
    U_val rows = U_val::newArray({U_val(f.stored("A"))});
    U_val quotas = U_val::newArray({U_val(2)});
    REQUIRE(f.parts()->applyQuotas(list.getArrayZ(), rows.getArrayZ(), quotas.getArrayZ(), true) == Ok);
    CHECK(f.column(KindParts, "quota") == "2 undefined 4 undefined");
  }
  SECTION("quotas that are no numbers count as 0") {
    U_val list = numbers(u"[A C D]");
    U_val rows = U_val::newArray({U_val(f.stored("A")), U_val(f.stored("C")), U_val(f.stored("D"))});
    U_val quotas =
        U_val::newArray({U_val::newText(u"5"), U_val(std::numeric_limits<double>::quiet_NaN()), U_val(2.75)});
    REQUIRE(f.parts()->applyQuotas(list.getArrayZ(), rows.getArrayZ(), quotas.getArrayZ(), true) == Ok);
    CHECK(f.column(KindParts, "quota") == "0 undefined 0 2");
  }
  SECTION("arrays of different lengths change nothing") {
    U_val list = numbers(u"[A B]");
    U_val rows = U_val::newArray({U_val(f.stored("A")), U_val(f.stored("B"))});
    U_val quotas = U_val::newArray({U_val(3)});
    CHECK(f.parts()->applyQuotas(list.getArrayZ(), rows.getArrayZ(), quotas.getArrayZ(), false) == 1);
    CHECK(f.column(KindParts, "quota") == "1 undefined 4 undefined");
    CHECK(f.undoSteps() == steps);
    CHECK(f.session(KindScript)->applyQuotas(list.getArrayZ(), rows.getArrayZ(), rows.getArrayZ(), false) == 1);
  }
}

TEST_CASE("Replacing parts from a file and the rows with values in a set", "[session][parts]") {
  PartsShow f;
  f.add(KindParts, u"[{[partNumber A] [color red]} {[partNumber B] [color blue]}]");
  const int steps = f.undoSteps();
  U_val set = U_val::newMap({sym("A"), U_val(true), sym("B"), U_val(false)});
  CHECK(f.parts()->parts().countRowsWithValuesIn(S::partNumber.get(), set.getMapZ()) == 1);

  U_val table = textTable(u"partNumber\tcolor\nA\tgold\n");
  REQUIRE(f.parts()->parts().replacePartsFromTextTable(table.getArrayZ()) == Ok);
  CHECK(f.count(KindParts) == 2);
  CHECK(f.at("A", "color") == "gold");
  CHECK(f.at("B", "color") == "blue");
  CHECK(f.undoSteps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.at("A", "color") == "red");

  U_val header = textTable(u"partNumber\tcolor\n");
  CHECK(f.parts()->parts().replacePartsFromTextTable(header.getArrayZ()) == 1);
  U_val noNumbers = textTable(u"color\nred\n");
  CHECK(f.parts()->parts().replacePartsFromTextTable(noNumbers.getArrayZ()) == 1);

  REQUIRE(f.parts()->parts().deleteRowsWithValuesIn(S::partNumber.get(), set.getMapZ()) == Ok);
  CHECK(f.column(KindParts, "partNumber") == "B");
}

TEST_CASE("The selected events without a part", "[session][parts]") {
  PartsShow f;
  f.add(KindScript,
        u"[{[actionTime 100]} {[actionTime 250.7] [partNumber A]} {[actionTime 300.9]} "
        u"{[partNumber B]} {[actionTime 400]}]");
  f.select(KindScript, {0, 1, 2, 3});
  U_val times = U_val::newArray(), rows = U_val::newArray();
  REQUIRE(f.session(KindScript)->parts().selectedEventsWithoutPart(times.getArrayZ(), rows.getArrayZ()) == Ok);
  CHECK(stringified(times) == "[100 300]");
  CHECK(rows.getArrayZ()->length() == 2);
  CHECK(f.parts()->parts().selectedEventsWithoutPart(times.getArrayZ(), rows.getArrayZ()) == 1);
}
