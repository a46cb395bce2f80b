// The rail panel's model: which rows make rails, the pins' counters, the
// cells of the four numbering orders, the layout's rows and the centres of
// pins; and the built-in self-test of the layout.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "layout_test_support.h"
#include "u/array/u_array.h"
#include "u/self_test_table.h"

using namespace layout_test;

namespace {

// Rows at the position apple read with the default module type
// cobra_18m_100ths (18 pins, 6 x 3, its own template "99-#18").
struct RailScene {
  // The reading keeps a pointer to this member, so a copied or moved scene would still point at
  // the catalogue of the scene it came from. Build each scene in place.
  Vey_firingCatalogue catalogue;
  Vey_railReading reading;
  // Each compute fills this same object. A reference or rail pointer taken from an earlier call
  // therefore shows the later result, and a value to be compared across two calls has to be copied
  // out first.
  std::unique_ptr<Vey_railMetrics> m = std::make_unique<Vey_railMetrics>();
  U_val rows = U_val::newArray();
  U_val racks;  // undefined: every rack counts as placed
  RailScene() {
    reading.catalogue = &catalogue;
    reading.defaultModuleType = sym(u"cobra_18m_100ths");
    // Rows with the module type custom_module are measured by this template; rows without a module
    // type go by the default type instead.
    reading.customTemplate = u"#99-#32";
  }
  // Wraps the fields in a row at position apple and parses the text. Rows pile up in the array
  // until a test replaces it, so each compute sees every row added so far.
  void row(const std::u16string& fields) { rows.push(U::read((u"{[position apple] " + fields + u"}").c_str())); }
  // The 80 is the largest height of a row of rails in pixels and the 10 is the unit at scale 1.
  // The false keeps the script rows in; the test that leaves them out has to make the call itself.
  const Vey_railMetrics& compute(double w = 500, double h = 150) {
    Vey_siteLayoutGui::computeRailMetrics(m.get(), w, h, 80, 10, rows.getArrayZ(), false, sym(u"apple"), reading,
                                          racks.isMap() ? racks.getMapZ() : nullptr);
    return *m;
  }
  // A rail number is module x 100 + slat: the rail text "7" is rail 700.
  const Vey_layoutRail* rail(int32_t module) const { return m->railOfNumber(module * 100); }
};

// Decimal digits are plain ASCII, so widening them one by one gives valid UTF-16.
std::u16string railText(int n) {
  const std::string digits = std::to_string(n);
  return u"[railAddress \"" + std::u16string(digits.begin(), digits.end()) + u"\"]";
}

}  // namespace

TEST_CASE("The rail panel's layout self-test passes under its registered name", "[layout][rails][selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"Vey_layoutGui::testRailMetrics()", &Vey_siteLayoutGui::testRailMetrics},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Which script rows make rails", "[layout][rails]") {
  RailScene scene;
  SECTION("rails come from the rows at the position with a pin address") {
    // Only this first row qualifies. The others fail one condition each: a blank pin address, no
    // pin address, another position, a rail address that is no number, and a pin beyond the
    // module.
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"]");
    scene.row(u"[railAddress \"2\"] [pinAddress \" \"]");
    scene.row(u"[railAddress \"3\"]");
    scene.rows.push(U::read(u"{[position pear] [railAddress \"4\"] [pinAddress \"1\"]}"));
    scene.row(u"[railAddress \"error\"] [pinAddress \"1\"]");
    scene.row(u"[railAddress \"5\"] [pinAddress \"19\"]");  // past the 18 pins
    const Vey_railMetrics& m = scene.compute();
    REQUIRE(m.count_ == 1);
    // The text "1" is module 1, slat 0, hence 1 x 100 + 0 = 100, while the label keeps the text as
    // written.
    CHECK(m.rails_[0].railNumber_ == 100);
    CHECK(u8(m.rails_[0].label_) == "1");
    CHECK(m.rails_[0].columns_ == 6);
    CHECK(m.rails_[0].rows_ == 3);
    CHECK(m.rails_[0].pinCount_ == 18);
    CHECK(m.rails_[0].numbering_ == sym(u"lrtb"));
  }
  SECTION("a row of an existing rail adds to it; a module type of its own makes its own grid") {
    scene.row(u"[railAddress \"7\"] [pinAddress \"1\"]");
    scene.row(u"[railAddress \"7\"] [pinAddress \"2\"]");
    // "#99-#8" counts modules from 1: the text 20 is module 19.
    scene.row(u"[railAddress \"20\"] [pinAddress \"1\"] [moduleType csv_8ch]");
    const Vey_railMetrics& m = scene.compute();
    REQUIRE(m.count_ == 2);
    REQUIRE(scene.rail(7));
    // Pin texts count from 1 and the arrays from 0, so the text "2" of the second row lands at
    // index 1.
    CHECK(u8(scene.rail(7)->pinLabels_[1]) == "2");
    REQUIRE(scene.rail(19));
    CHECK(scene.rail(19)->columns_ == 1);
    CHECK(scene.rail(19)->rows_ == 8);
    CHECK(scene.rail(19)->numbering_ == sym(u"tblr"));
  }
  SECTION("the fifty-first rail number gets no rail and changes nothing else") {
    // The texts 0 to 49 make fifty different rails, which is as many as the metrics hold.
    for (int i = 0; i < 50; ++i) scene.row(railText(i) + u" [pinAddress \"1\"]");
    scene.compute();
    REQUIRE(scene.rail(0));
    // Copied by value, because the next compute writes over the metrics this rail lives in.
    const uint32_t devicesBefore = scene.rail(0)->devices_[0];
    scene.row(railText(50) + u" [pinAddress \"1\"]");
    // The second row uses pin 2, which no other rail uses. If rows of the refused rail were booked
    // on rail 0, its device count at index 1 would no longer be 0.
    scene.row(railText(50) + u" [pinAddress \"2\"]");
    const Vey_railMetrics& m = scene.compute();
    CHECK(m.count_ == 50);
    CHECK_FALSE(scene.rail(50));
    CHECK(scene.rail(0)->devices_[0] == devicesBefore);
    CHECK(scene.rail(0)->devices_[1] == 0);
  }
  SECTION("a module type of more than 128 pins makes no rail") {
    // The second part of the template gives the pins per module, here 200 against the limit of
    // 128.
    scene.reading.customTemplate = u"#99-#200";
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"] [moduleType custom_module]");
    CHECK(scene.compute().count_ == 0);
  }
  SECTION("no rows, or the rows left out") {
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"]");
    // The row above would make a rail, so the empty result comes from the true flag alone. The
    // metrics are zeroed, size included.
    Vey_siteLayoutGui::computeRailMetrics(scene.m.get(), 500, 150, 80, 10, scene.rows.getArrayZ(), true, sym(u"apple"),
                                          scene.reading, nullptr);
    CHECK(scene.m->count_ == 0);
    CHECK(scene.m->width_ == 0);
    CHECK(scene.m->height_ == 0);
  }
}

TEST_CASE("A pin counts its racked rows and its devices", "[layout][rails]") {
  RailScene scene;
  // A pin is unracked when its devices outnumber its racked rows: a row without a device count
  // adds one device, so two devices in one racked row give 2 against 1. A rack without a tube does
  // not make a row racked. A negative count has the outcome of a single device. The 256 rows would
  // bring an 8-bit counter back to 0 and make the pin look racked.
  struct Case {
    const char* name;
    std::u16string rows;  // each row's fields after the rail and pin
    int copies;
    bool unracked;
  } cases[] = {
      {"one racked row, one device", u"[rack 1] [tube 0]", 1, false},
      {"two devices in one racked row", u"[rack 1] [tube 0] [numDevices 2]", 1, true},
      {"a rack without a tube", u"[rack 1]", 1, true},
      {"no rack", u"", 1, true},
      {"a row without devices", u"[numDevices 0]", 1, false},
      {"a negative device count in no rack", u"[numDevices -3]", 1, true},
      {"a negative device count in a rack", u"[rack 1] [tube 0] [numDevices -3]", 1, false},
      {"256 unracked rows", u"", 256, true},
      {"300 racked rows", u"[rack 1] [tube 0]", 300, false},
  };
  SECTION("the counters of the rows on one pin") {
    for (const Case& c : cases) {
      INFO(c.name);
      // Starts from no rows, or the copies of the earlier cases would add to this one's counters.
      scene.rows = U_val::newArray();
      for (int i = 0; i < c.copies; ++i) scene.row(u"[railAddress \"1\"] [pinAddress \"4\"] " + c.rows);
      scene.compute();
      REQUIRE(scene.rail(1));
      CHECK(scene.rail(1)->pinUnracked(3) == c.unracked);
      CHECK(u8(scene.rail(1)->pinLabels_[3]) == "4");
    }
  }
  SECTION("a racked row and an unracked one on the same pin") {
    scene.row(u"[railAddress \"1\"] [pinAddress \"4\"] [rack 1] [tube 0]");
    scene.row(u"[railAddress \"1\"] [pinAddress \"4\"]");
    scene.compute();
    REQUIRE(scene.rail(1));
    // Both rows add a device but only the first adds a racked row, which leaves 1 against 2.
    CHECK(scene.rail(1)->rackedRows_[3] == 1);
    CHECK(scene.rail(1)->devices_[3] == 2);
  }
  SECTION("with a racks map only its racks count") {
    // The map names rack 2 only, so the row in rack 3 counts as unracked although it has both a
    // rack and a tube.
    scene.racks = U::read(u"{[2 true]}");
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"] [rack 2] [tube 0]");
    scene.row(u"[railAddress \"1\"] [pinAddress \"2\"] [rack 3] [tube 0]");
    scene.compute();
    REQUIRE(scene.rail(1));
    CHECK_FALSE(scene.rail(1)->pinUnracked(0));
    CHECK(scene.rail(1)->pinUnracked(1));
  }
}

TEST_CASE("One rail's pins: its labels, its uses and its cells", "[layout][rails]") {
  Vey_layoutRail rail;
  SECTION("a rail holds at most 128 pins and cells") {
    // The arguments begin with columns, rows and pins. 8 x 16 is exactly 128 cells; 9 x 15 is 135
    // and fails even with 100 pins, so cells and pins are limited separately. A grid without
    // columns is refused too.
    CHECK(rail.init(8, 16, 128, sym(u"lrtb"), 1, u"1", nullptr) == 0);
    CHECK(rail.init(8, 16, 129, sym(u"lrtb"), 1, u"1", nullptr) == 1);
    CHECK(rail.init(9, 15, 100, sym(u"lrtb"), 1, u"1", nullptr) == 1);
    CHECK(rail.init(0, 4, 0, sym(u"lrtb"), 1, u"1", nullptr) == 1);
  }
  SECTION("cells past the pins read x; uses past the pins are refused") {
    // Eight cells for six pins: indices 0 to 5 are pins with labels still empty, 6 and 7 are the
    // spare cells.
    REQUIRE(rail.init(4, 2, 6, sym(u"lrtb"), 1, u"1", nullptr) == 0);
    CHECK(u8(rail.pinLabels_[5]).empty());
    CHECK(u8(rail.pinLabels_[6]) == "x");
    CHECK(u8(rail.pinLabels_[7]) == "x");
    CHECK(rail.addPinUse(6, u"7", 1, 0, nullptr) == 1);
    CHECK(rail.addPinUse(-1, u"0", 1, 0, nullptr) == 1);
    CHECK(rail.addPinUse(5, u"6", 1, 0, nullptr) == 0);
    CHECK(rail.devices_[5] == 1);
  }
  SECTION("labels are cut at a whole character") {
    // A 9-unit rail label would end inside the surrogate pair at units 9
    // and 10; so would a 3-unit pin label.
    const std::u16string longRail = u"ABCDEFGH\U0001F525";
    REQUIRE(rail.init(4, 2, 8, sym(u"lrtb"), 1, longRail.c_str(), nullptr) == 0);
    CHECK(u8(rail.label_) == "ABCDEFGH");
    rail.addPinUse(0, u"12\U0001F525", 1, 0, nullptr);
    CHECK(u8(rail.pinLabels_[0]) == "12");
    // Without a pair at the cut, all three units are kept.
    rail.addPinUse(1, u"12345", 1, 0, nullptr);
    CHECK(u8(rail.pinLabels_[1]) == "123");
  }
  SECTION("the four numbering orders") {
    // The grid is 8 columns by 4 rows, and row 0 is the top. For lrbt, pin 11 is 8 + 3: column 3
    // of the second row from the bottom, row 2. For btlr, pin 5 is 4 + 1: column 1, one up from
    // the bottom, again row 2.
    struct Case {
      const char16_t* numbering;
      int32_t pin, column, row;
    } cases[] = {
        {u"lrtb", 0, 0, 0}, {u"lrtb", 9, 1, 1}, {u"lrbt", 0, 0, 3}, {u"lrbt", 8, 0, 2}, {u"lrbt", 11, 3, 2},
        {u"tblr", 0, 0, 0}, {u"tblr", 5, 1, 1}, {u"btlr", 0, 0, 3}, {u"btlr", 5, 1, 2}, {u"btlr", 31, 7, 0},
    };
    for (const Case& c : cases) {
      INFO(u8(c.numbering) << " pin " << c.pin);
      REQUIRE(rail.init(8, 4, 32, sym(c.numbering), 1, u"1", nullptr) == 0);
      // No layout has run on this rail, so its place is set by hand. Different x and y offsets
      // make swapped axes show up.
      rail.x_ = 100;
      rail.y_ = 50;
      rail.pitch_ = 10;
      double x = 0, y = 0;
      int32_t index = -1;
      REQUIRE(rail.pinCell(c.pin, &x, &y, &index) == 0);
      CHECK(x == 100 + 10 * c.column);
      CHECK(y == 50 + 10 * c.row);
      // The index counts cells row by row from the top left whatever the numbering: btlr pin 5
      // sits at 2 x 8 + 1 = 17.
      CHECK(index == c.row * 8 + c.column);
    }
    // init accepts an unknown numbering; it is pinCell that fails, leaving the caller's values as
    // they were.
    REQUIRE(rail.init(8, 4, 32, sym(u"spiral"), 1, u"1", nullptr) == 0);
    double x = -1, y = -1;
    int32_t index = -1;
    CHECK(rail.pinCell(0, &x, &y, &index) == 1);
    CHECK(x == -1);
    CHECK(index == -1);
  }
}

TEST_CASE("The panel's layout and the centres of pins", "[layout][rails]") {
  RailScene scene;
  SECTION("rails are ordered by their labels; equal labels keep their order") {
    for (const char16_t* rail : {u"5", u"3", u"1", u"4", u"2"})
      scene.row(u"[railAddress \"" + std::u16string(rail) + u"\"] [pinAddress \"1\"]");
    // A module type that counts modules from 1: its "1" is rail 0, made
    // before the other "1".
    scene.rows.getArrayZ()->insertAtIndex(
        0, U::read(u"{[position apple] [railAddress \"1\"] [pinAddress \"1\"] [moduleType csv_8ch]}"));
    const Vey_railMetrics& m = scene.compute(2000, 150);
    REQUIRE(m.count_ == 6);
    // Rails 0 and 100 both carry the label "1", so their order rests on which was made first.
    const int32_t expected[] = {0, 100, 200, 300, 400, 500};
    for (int i = 0; i < 6; ++i) {
      INFO("slot " << i);
      CHECK(m.rails_[i].railNumber_ == expected[i]);
    }
    CHECK(m.rails_[0].moduleType_ == sym(u"csv_8ch"));
    CHECK(m.rails_[2].x_ < m.rails_[3].x_);
    CHECK(m.rails_[2].y_ == m.rails_[3].y_);
  }
  SECTION("a tall panel is held to the largest row height") {
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"]");
    const Vey_railMetrics& m = scene.compute(500, 1000);
    // 3 rows of pins and the label make 46 units, held to 80 pixels: the
    // unit stays 10 at scale 1.
    CHECK(m.rails_[0].pitch_ == Approx(10));
    CHECK(m.height_ == Approx(46));
    // Six columns at pitch 10 take 60 of the 64.
    CHECK(m.width_ == Approx(64));
  }
  SECTION("pin centres, by rail number and by a row's texts") {
    scene.row(u"[railAddress \"1\"] [pinAddress \"1\"]");
    scene.row(u"[railAddress \"2\"] [pinAddress \"1\"]");
    const Vey_railMetrics& m = scene.compute();
    REQUIRE(scene.rail(2));
    const Vey_layoutRail& two = *scene.rail(2);
    double x = 0, y = 0;
    // Pin 8 (the text "9") is column 2 of the second row.
    REQUIRE(m.pinCentre(200, 8, 10, 20, &x, &y) == 0);
    // The half added to the column and row moves from the cell's corner to its centre; 10 and 20
    // are the panel's origin.
    CHECK(x == Approx(10 + two.x_ + 2.5 * two.pitch_));
    CHECK(y == Approx(20 + two.y_ + 1.5 * two.pitch_));
    CHECK(m.pinCentre(900, 0, 10, 20, &x, &y) == 1);
    double rx = 0, ry = 0;
    REQUIRE(m.pinCentreForRow(600, scene.reading, u"2", u"9", &rx, &ry) == 0);
    CHECK(rx == Approx(x));
    // Here the origin is worked out from the view height of 600: the panel ends 16 above the
    // bottom. The left origin is again 10, since rx equals the x above.
    CHECK(ry == Approx(600 - 16 - m.height_ + two.y_ + 1.5 * two.pitch_));
    // Three ways to fail: no such rail, a pin text that is no number, and a pin past the 18 of the
    // module.
    CHECK(m.pinCentreForRow(600, scene.reading, u"9", u"1", &rx, &ry) == 1);
    CHECK(m.pinCentreForRow(600, scene.reading, u"2", u"?", &rx, &ry) == 1);
    CHECK(m.pinCentreForRow(600, scene.reading, u"2", u"19", &rx, &ry) == 1);
  }
}
