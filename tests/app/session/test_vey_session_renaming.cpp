// Renaming the selected positions (one name or a numbered series) with the
// events and layout items following, numbered names, free numbers and free
// spots for new rows, on a show of real sessions.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct RenameShow : RealShow {
  Vey_editSession* positions() { return session(KindPositions); }
  // Positions named by the blank-separated names, unselected.
  void addPositions(const std::string& names) {
    std::u16string rows = u"[";
    std::string word;
    for (char c : names + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        rows += u"{[position " + std::u16string(word.begin(), word.end()) + u"]}";
        word.clear();
      }
    }
    add(KindPositions, (rows + u"]").c_str());
  }
};

}  // namespace

TEST_CASE("Renaming three positions follows the old names' order", "[session][renaming]") {
  RenameShow f;
  f.addPositions("c b a");
  f.add(KindScript, u"[{[actionTime 0] [position a]} {[actionTime 1] [position c]} {[actionTime 2] [position x]}]");
  f.add(KindLayout, u"[{[rack 1] [position b]}]");
  f.select(KindPositions, {0, 1, 2});
  const int steps = f.undoSteps();
  REQUIRE(f.positions()->rowNaming().renamePosition(u"Shell") == Ok);
  // The table keeps its rows by name; the events show which old name
  // took which new one.
  CHECK(f.tableColumn(KindPositions, "position") == "Shell-01 Shell-02 Shell-03");
  CHECK(f.column(KindScript, "position") == "Shell-01 Shell-03 x");
  CHECK(f.column(KindLayout, "position") == "Shell-02");
  CHECK(f.undoSteps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.tableColumn(KindPositions, "position") == "a b c");
  CHECK(f.column(KindScript, "position") == "a c x");
  CHECK(f.column(KindLayout, "position") == "b");
}

TEST_CASE("Typed names and the series they give", "[session][renaming]") {
  struct Case {
    const char* existing;  // in the table's order, by name
    const char* selected;
    const char16_t* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"p1 p2 p3", "p1 p2 p3", u"A7", "A7 A8 A9"},
      {"p1 p2 p3", "p1 p2 p3", u"12", "12 13 14"},
      {"p1 p2 p3", "p1 p2 p3", u"Row_", "Row_01 Row_02 Row_03"},
      {"p1 p2 p3", "p1 p2 p3", u"  \t", "1 2 3"},
      {"A8 p1 p2 p3", "p1 p2 p3", u"A7", "A8 A7 A9 A10"},
      {"Main p1", "p1", u"Main", "Main Main1"},
      {"Main other", "Main", u"Main", "Main other"},
      {"p1 p2", "p1 p2", u"Top.", "Top.01 Top.02"},
      {"p1 p2", "p1 p2", u"B99999", "B10000 B10001"},
  };
  for (const Case& c : cases) {
    INFO(c.existing << " / " << c.expected);
    RenameShow f;
    f.addPositions(c.existing);
    K_rowStoreApi* store = f.store(KindPositions);
    REQUIRE(f.column(KindPositions, "position") == c.existing);
    store->unselectAllRows();
    const std::string chosen = std::string(" ") + c.selected + " ";
    for (uint32_t i = 0; i < store->rows()->length(); ++i)
      if (chosen.find(" " + nameOf(storedRow(store, i)->valAtKey(S::position.get()).getSymbolZ()) + " ") !=
          std::string::npos)
        store->selectRow(storedRow(store, i));
    REQUIRE(f.positions()->rowNaming().renamePosition(c.typed) == Ok);
    CHECK(f.column(KindPositions, "position") == c.expected);
  }
}

TEST_CASE("A name with a space before its digits keeps the digits' width", "[session][renaming]") {
  RenameShow f;
  f.add(KindPositions, u"[{[position p1]} {[position p2]} {[position p3]}]");
  f.select(KindPositions, {0, 1, 2});
  REQUIRE(f.positions()->rowNaming().renamePosition(u"A 007") == Ok);
  U_array* rows = f.store(KindPositions)->rows();
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < rows->length(); ++i)
    names.emplace_back(rows->mapAtIndexZ(i)->valAtKey(S::position.get()).getWcsPermissive());
  CHECK((names == std::vector<std::u16string>{u"A 007", u"A 008", u"A 009"}));
}

TEST_CASE("A hundred and fifty positions take three digits", "[session][renaming]") {
  RenameShow f;
  std::string names;
  for (int i = 0; i < 150; ++i) names += "q" + std::to_string(1000 + i) + " ";
  f.addPositions(names);
  f.store(KindPositions)->selectAllRows();
  REQUIRE(f.positions()->rowNaming().renamePosition(u"P") == Ok);
  const std::string column = f.column(KindPositions, "position");
  CHECK(column.rfind("P-001 P-002 ", 0) == 0);
  CHECK(column.size() >= 5);
  CHECK(column.substr(column.size() - 5) == "P-150");
}

TEST_CASE("Renames that do not apply change nothing", "[session][renaming]") {
  RenameShow f;
  f.addPositions("a b");
  const int steps = f.undoSteps();
  CHECK(f.positions()->rowNaming().renamePosition(u"x") == 1);
  f.select(KindPositions, {0});
  CHECK(f.positions()->rowNaming().renamePosition(u" \n ") == 1);
  CHECK(f.session(KindScript)->rowNaming().renamePosition(u"x") == 1);
  CHECK(f.undoSteps() == steps);
  CHECK(f.column(KindPositions, "position") == "a b");
}

TEST_CASE("Numbered names, widths and free numbers", "[session][renaming]") {
  RenameShow f;
  U_val named = U_val::newArray();
  for (const char16_t* n : {u"Pos-01", u"Pos-02", u"Pos"})
    named.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(U::internSymbol(n))));
  REQUIRE(f.positions()->addRows(named.getArrayZ(), false) == Ok);
  Vey_editSession* p = f.positions();
  U_val assigned = U_val::newArray({U_val::newMap(S::position.get(), U_val(U::internSymbol(u"Pos-03")))});
  CHECK(nameOf(Vey_rowNaming::uniqueNumberedName(u"Pos-", true, assigned.getArrayZ(), 1, 2, p, S::position.get())) ==
        "Pos-04");
  CHECK(nameOf(Vey_rowNaming::uniqueNumberedName(u"Pos", false, nullptr, 1, 0, p, S::position.get())) == "Pos1");
  CHECK(nameOf(Vey_rowNaming::uniqueNumberedName(u"New", false, nullptr, 1, 0, p, S::position.get())) == "New");
  for (auto [n, w] : std::vector<std::pair<int, int>>{{1, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {50000, 4}})
    CHECK(Vey_rowNaming::numberWidthForCount(n) == w);

  SECTION("a prefix too long for the buffer is cut at a whole character") {
    std::u16string longPrefix(60, u'x');
    longPrefix[46] = 0xD83D;  // a surrogate pair across the cut
    longPrefix[47] = 0xDE00;
    U_symbol* name = Vey_rowNaming::uniqueNumberedName(longPrefix.c_str(), true, nullptr, 1, 2, p, S::position.get());
    REQUIRE(name);
    const std::u16string text(name->name_);
    CHECK(text.size() <= 49);
    CHECK((text.substr(text.size() - 2) == u"01"));
    CHECK((text.find(char16_t(0xD83D)) == std::u16string::npos));
  }
  SECTION("a series with no name left that fits gives up and changes nothing") {
    const std::u16string stem(47, u'x');
    U_val rows = U_val::newArray({U_val::newMap(S::position.get(), U_val(U::internSymbol((stem + u"99").c_str())))});
    REQUIRE(p->addRows(rows.getArrayZ(), false) == Ok);
    CHECK(Vey_rowNaming::uniqueNumberedName(stem.c_str(), true, nullptr, 99, 2, p, S::position.get()) == nullptr);
    const std::string before = f.column(KindPositions, "position");
    f.select(KindPositions, {0, 1});
    const int steps = f.undoSteps();
    CHECK(p->rowNaming().renamePosition((stem + u"99").c_str()) == 1);
    CHECK(f.column(KindPositions, "position") == before);
    CHECK(f.undoSteps() == steps);
  }
  SECTION("a long rename ends") {
    f.select(KindPositions, {0, 1});
    REQUIRE(p->rowNaming().renamePosition(std::u16string(80, u'y').c_str()) == Ok);
    for (uint32_t i = 0; i < 2; ++i)
      CHECK(
          std::u16string(storedRow(f.store(KindPositions), i)->valAtKey(S::position.get()).getWcsPermissive()).size() <=
          49);
  }

  f.add(KindModels, u"[{[modelRef 1]} {[modelRef 3]}]");
  U_val models = U::read(u"[{[modelRef 2]} {[modelRef 4.7]}]");
  CHECK(Vey_rowNaming::firstFreeNumber(models.getArrayZ(), f.store(KindModels), S::modelRef.get()) == 5);
  CHECK(Vey_rowNaming::firstFreeNumber(nullptr, f.store(KindModels), S::modelRef.get()) == 2);
  U_val row = p->rowNaming().newModelRow(models.getArrayZ(), U::internSymbol(u"barge"), U_dvec3{1, 2, 3});
  CHECK(U_val::equalDeep(row, U::read(u"{[modelRef 5] [coordinates [1.0 2.0 3.0]] [modelName barge]}")));
  f.add(KindLayout, u"[{[rack 1]} {[rack 2]}]");
  U_val rack = p->rowNaming().newRackNumberRow(U::read(u"[{[rack 3]}]").getArrayZ());
  CHECK(U_val::equalDeep(rack, U::read(u"{[rack 4]}")));
  U_val given = U::read(u"{[rack 1] [label \"L\"]}");
  CHECK(U_val::equalDeep(p->rowNaming().withFreeRackNumber(given.getMapZ(), nullptr),
                         U::read(u"{[rack 3] [label \"L\"]}")));
  CHECK(U_val::equalDeep(given, U::read(u"{[rack 1] [label \"L\"]}")));
  CHECK(U_val::equalDeep(Vey_rowNaming::valuesAtKey(U::read(u"[{[rack 1]} 7 {}]").getArrayZ(), S::rack.get()),
                         U::read(u"[1 undefined undefined]")));
}

TEST_CASE("Free spots for new positions", "[session][renaming]") {
  RenameShow f;
  Vey_editSession* p = f.positions();
  f.add(KindPositions, u"[{[position a] [coordinates [100.0 0.0 50.0]]}]");
  const U_dvec3 centre{100, 0, 50};
  struct Case {
    bool smallSite, behind, avoidTaken;
    double x, z;
  };
  const Case cases[] = {
      {false, false, true, 120, 50}, {true, false, true, 104, 50}, {false, false, false, 100, 50},
      {false, true, true, 120, 42},  {true, true, true, 100, 47},
  };
  for (const Case& c : cases) {
    INFO(c.smallSite << c.behind << c.avoidTaken);
    const U_dvec3 spot = p->rowNaming().findFreeSpotNear(centre, nullptr, c.smallSite, nullptr, c.behind, c.avoidTaken);
    CHECK(spot.x == Approx(c.x));
    CHECK(spot.z == Approx(c.z));
  }
  // Then left of the centre, then two to the right.
  U_val assigned = U::read(u"[{[coordinates [120.0 0.0 50.0]]}]");
  CHECK(p->rowNaming().findFreeSpotNear(centre, assigned.getArrayZ(), false, nullptr, false, true).x == Approx(80));
  U_val more = U::read(u"[{[coordinates [120.0 0.0 50.0]]} {[coordinates [81.0 0.0 52.0]]}]");
  CHECK(p->rowNaming().findFreeSpotNear(centre, more.getArrayZ(), false, nullptr, false, true).x == Approx(140));

  U_val models = U_val::newArray();
  U_val row = p->rowNaming().newPositionRow(nullptr, centre, false, models.getArrayZ(), 2, false, true);
  REQUIRE(row.isMap());
  CHECK(nameOf(row.getMapZ()->valAtKey(S::position.get()).getSymbolZ()) == "Pos-01");
  CHECK(row.getMapZ()->valAtKey(S::size.get()) == U_val(3.0));
  CHECK(U_val::equalDeep(row.getMapZ()->valAtKey(S::coordinates.get()), U::read(u"[120.0 0.0 50.0]")));
  U_val plain = p->rowNaming().newPositionRow(nullptr, centre, false, nullptr, 2, false, true);
  CHECK(U_val::equalDeep(plain.getMapZ()->valAtKey(S::coordinates.get()), U::read(u"[100.0 0.0 50.0]")));
}
