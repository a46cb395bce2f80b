// Whole-show addressing runs over a fake show: groups and their order, the
// steps' starting addresses, what a run writes, and the summary texts.
#include <catch.hpp>

#include <string>
#include <vector>

#include "addressing_fake_show.h"
#include "addressing_test_support.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/addressing/vey_addressing_rules.h"
#include "app/addressing/vey_addressing_run.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "test_support.h"

using namespace Vey_addressing;

namespace {

// Interned symbols of equal spelling are one object, so the tests can compare them by pointer, as
// the parsed key's universe, section and module type are below.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Joins one field of every script row with commas, in script order, so a single comparison covers
// the whole show. A row that was never given the field appears as "undefined", which is how
// untouched rows are told from rows marked "error".
std::string column(FakeAddressingShow& show, U_symbol* key) {
  std::string out;
  for (uint32_t i = 0; i < show.script.length(); ++i) out += (i ? "," : "") + cell(show.scriptRow(i)->valAtKey(key));
  return out;
}

// Joins the group keys in the order the run will take them. The separator depends on the text so
// far being non-empty, which holds after the first key because a key contains its "##" marks even
// when parts are blank.
std::string order(const Run& run) {
  std::string out;
  for (U_symbol* key : run.groupOrder()) out += (out.empty() ? "" : " | ") + u8(key->name_);
  return out;
}

// Each call of run() does one piece of work and returns 0 while more remains. Any other result
// ends the loop, so a run that has nothing to do stops after one call.
void runAll(Run& run) {
  while (run.run() == 0) {}
}

// A show of shells (s75) with the default module type fireone_fm.
struct ShowFixture {
  // The run is given the address of this show and the catalogue beside it, so the fixture has to
  // outlive every run made from it. The tests declare it first, and locals are destroyed in
  // reverse order.
  FakeAddressingShow show;
  Vey_firingCatalogue catalogue;
  ShowFixture() {
    show.parts = U::read(u"{[s75 {[partType shell] [size 75000.2]}]}");
    // Positions that name no module type fall back to this one, which is why most expected keys
    // end in fireone_fm and have fireone as their controller.
    show.settings.setAtKey(S::defaultModuleType.get(), U_val(S::fireone_fm.get()));
  }
  // Groups can be read from the new run before run() is called, so script, positions, blueprints
  // and settings must be in place before this call. A test that changes them makes another run.
  std::unique_ptr<Run> make(const RunOptions& options = RunOptions()) {
    return newAddressingRun(catalogue, &show, options);
  }
};

}  // namespace

TEST_CASE("A run's groups and their order", "[addressing]") {
  ShowFixture f;
  SECTION("a show without script rows gives no groups and is finished") {
    // With no groups the run is finished from the start: the first run() already returns 1, and
    // the summary is the error symbol instead of a text.
    auto run = f.make();
    CHECK(run->groupOrder().empty());
    CHECK(run->isFinished());
    CHECK(run->run() == 1);
    CHECK(run->summary().toSymbol() == S::error.get());
  }
  // Catch executes the test case again from its top for each section, so every section below
  // starts from these rows and may replace them without affecting the others.
  f.show.setScript(
      u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1300] [position posb] [partNumber s75]}]");
  // The table lists posb before posa, the reverse of the script, so the sorted orders checked
  // below cannot both come from either list.
  f.show.positions = U::read(u"[{[position posb]} {[position posa]}]");
  SECTION("positions of equal attributes form one group") {
    auto run = f.make();
    // The parts are universe, controller, section, position, start module, blueprint and module
    // type. Here universe, section, start module and blueprint are blank, and "~" fills the
    // position's place because the group spans both positions.
    CHECK(order(*run) == "##fireone####~######fireone_fm");
  }
  SECTION("a blueprint sorting by position and changing modules by it splits them, in position order") {
    // The split needs both fields: the sort brings each position's events together, and the change
    // of position then forces a new module. The section after this one keeps the sort alone and
    // gets one group.
    f.show.blueprints =
        U::read(u"[{[blueprint bp] [sort \"position\"] [railModuleIncrementsOnChangeOf \"position\"]}]");
    f.show.settings.setAtKey(S::defaultAddressingBlueprint.get(), U_val(sym(u"bp")));
    auto run = f.make();
    CHECK(order(*run) == "##fireone####posa####bp##fireone_fm | ##fireone####posb####bp##fireone_fm");
    // The leading minus reverses the sort, so posb's group now comes first.
    f.show.blueprints =
        U::read(u"[{[blueprint bp] [sort \"-position\"] [railModuleIncrementsOnChangeOf \"position\"]}]");
    run = f.make();
    CHECK(order(*run) == "##fireone####posb####bp##fireone_fm | ##fireone####posa####bp##fireone_fm");
  }
  SECTION("sorting by position alone keeps one group") {
    f.show.blueprints = U::read(u"[{[blueprint bp] [sort \"position\"]}]");
    f.show.settings.setAtKey(S::defaultAddressingBlueprint.get(), U_val(sym(u"bp")));
    auto run = f.make();
    CHECK(order(*run) == "##fireone####~####bp##fireone_fm");
  }
  SECTION("universe A comes before universe B") {
    // The universes run against both the script order and the position names, so only ordering by
    // universe can put posb's group first.
    f.show.positions = U::read(u"[{[position posa] [universe B]} {[position posb] [universe A]}]");
    auto run = f.make();
    CHECK(order(*run) == "A##fireone####~######fireone_fm | B##fireone####~######fireone_fm");
  }
  SECTION("a group at P1 and P3 comes before one at P2") {
    // Both the script and the position table begin with p2, yet its group must come second. p1 and
    // p3 share section S1 and so merge into one group, shown with "~".
    f.show.setScript(
        u"[{[eventTime 1300] [position p2] [partNumber s75]} {[eventTime 1300] [position p1] [partNumber s75]}"
        u" {[eventTime 1300] [position p3] [partNumber s75]}]");
    f.show.positions =
        U::read(u"[{[position p2] [section S2]} {[position p3] [section S1]} {[position p1] [section S1]}]");
    auto run = f.make();
    CHECK(order(*run) == "##fireone##S1##~######fireone_fm | ##fireone##S2##~######fireone_fm");
  }
  SECTION("script rows without a position form the default group") {
    // This row has no entry in the position table to take attributes from, so its key is built
    // from the defaults. It must still be addressed, not skipped.
    f.show.setScript(u"[{[eventTime 1300] [partNumber s75]}]");
    auto run = f.make();
    CHECK(order(*run) == "##fireone####~######fireone_fm");
    runAll(*run);
    CHECK(column(f.show, S::railAddress.get()) == "01");
  }
}

TEST_CASE("Steps continue on fresh modules and start where start modules say", "[addressing]") {
  ShowFixture f;
  SECTION("a second group of one universe and controller starts on the next module") {
    // The sections differ, which makes two groups, while universe and controller are the same. The
    // second group therefore may not reuse module 01: it goes on to 02 and its pins begin again at
    // 01.
    f.show.setScript(
        u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1310] [position posb] [partNumber s75]}]");
    f.show.positions = U::read(u"[{[position posa] [section S1]} {[position posb] [section S2]}]");
    auto run = f.make();
    REQUIRE(run->groupOrder().size() == 2);
    runAll(*run);
    CHECK(column(f.show, S::railAddress.get()) == "01,02");
    CHECK(column(f.show, S::pinAddress.get()) == "01,01");
    CHECK(column(f.show, S::section.get()) == "S1,S2");
    // The addresses of both groups reach the show in one write and one undo step, not one per
    // group, so a single undo takes back the whole run.
    CHECK(f.show.writes == 1);
    CHECK(f.show.undoSteps == 1);
  }
  SECTION("a start module starts at pin 0 and stops before the next higher one") {
    // Five events at posa start on module 03, one at posb starts on 05, and one at posc has no
    // start module.
    f.show.setScript(
        u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1310] [position posa] [partNumber s75]}"
        u" {[eventTime 1320] [position posa] [partNumber s75]} {[eventTime 1330] [position posa] [partNumber s75]}"
        u" {[eventTime 1340] [position posa] [partNumber s75]} {[eventTime 1300] [position posb] [partNumber s75]}"
        u" {[eventTime 1300] [position posc] [partNumber s75]}]");
    f.show.positions = U::read(
        u"[{[position posa] [startModule \"03\"] [section S1]} {[position posb] [startModule \"05\"] [section S2]}"
        u" {[position posc] [section S3]}]");
    RunOptions options;
    // With two pins on each rail, posa's five events need three modules, 03, 04 and 05, and so run
    // into the module where posb starts.
    options.phrase = u" // module( 2 )";  // two pins a rail
    auto run = f.make(options);
    runAll(*run);
    // Posa fills 03 and 04 with two events each. Its fifth would need 05, which is posb's start,
    // so it gets "error" in both columns and counts as one wiring error. Posc has no start module
    // and takes 01.
    CHECK(column(f.show, S::railAddress.get()) == "03,03,04,04,error,05,01");
    CHECK(column(f.show, S::pinAddress.get()) == "01,02,01,02,error,01,01");
    CHECK(run->wiringErrors() == 1);
  }
}

TEST_CASE("What a run leaves alone", "[addressing]") {
  ShowFixture f;
  f.show.positions = U::read(u"[{[position posa]} {[position posb]}]");
  SECTION("rows outside the filter keep their pins taken") {
    // The posb row already holds rail 01, pin 01. The phrase "posa" filters it out of the run, but
    // its pin still counts as occupied, so the posa row gets pin 02 of the same module.
    f.show.setScript(
        u"[{[eventTime 1300] [position posb] [partNumber s75] [moduleType fireone_fm] [railAddress \"01\"]"
        u" [pinAddress \"01\"]} {[eventTime 1300] [position posa] [partNumber s75]}]");
    RunOptions options;
    options.phrase = u"posa";
    auto run = f.make(options);
    // The row left out has to be known to the run as an other row, or its pin could not be
    // reserved; the rest of the section depends on this.
    REQUIRE(run->otherRows()->length() == 1);
    runAll(*run);
    CHECK(column(f.show, S::railAddress.get()) == "01,01");
    CHECK(column(f.show, S::pinAddress.get()) == "01,02");
  }
  SECTION("a show changed since the run was made is not written") {
    f.show.setScript(u"[{[eventTime 1300] [position posa] [partNumber s75]}]");
    auto run = f.make();
    // The counter moves after the run is made and before it is executed, as an edit in between
    // would do. The run must still come to an end, report the change and write nothing, which
    // leaves the rail address undefined.
    ++f.show.scriptChanges;
    runAll(*run);
    CHECK(run->showChanged());
    CHECK(f.show.writes == 0);
    CHECK(column(f.show, S::railAddress.get()) == "undefined");
  }
  SECTION("a locked address of a numbered section reserves its pin") {
    // The first row is locked at rail 203, pin 01. In section "#2" module 03 is written 203, so
    // the position's start module 03 leads the second row to the same module, where the next free
    // pin is 02.
    f.show.setScript(
        u"[{[eventTime 1200] [position posb] [partNumber s75] [addressFlags 1] [moduleType cobra_18m_10ths]"
        u" [railAddress \"203\"] [pinAddress \"01\"]} {[eventTime 1300] [position posa] [partNumber s75]}]");
    f.show.scriptRow(0)->setAtKey(S::section.get(), U_val(sym(u"#2")));
    f.show.positions = U::read(u"[{[position posa] [moduleType cobra_18m_10ths] [startModule \"03\"]}]");
    // Row and position must carry the same section; otherwise start module 03 would not be written
    // 203 and the two rows would not compete for a pin.
    f.show.positions.getArrayZ()->valAtIndex(0).setAtKey(S::section.get(), U_val(sym(u"#2")));
    auto run = f.make();
    runAll(*run);
    CHECK(column(f.show, S::railAddress.get()) == "203,203");
    CHECK(column(f.show, S::pinAddress.get()) == "01,02");
  }
}

TEST_CASE("The summary of a run", "[addressing]") {
  // The summary is built from totals filled in by hand, without running any addressing, so the
  // numbers need not agree with each other. They differ so that a swapped line would show.
  FakeAddressingShow show;
  // Stands in for the template check: a module type for which this returns false is marked
  // "(Invalid)" in the text.
  auto usable = [](U_symbol* moduleType) { return moduleType != sym(u"strange_module"); };
  Run::Totals t;
  // One universe gives no universes line, even when it is the empty one. Where it is listed, the
  // empty universe reads "(leer)".
  t.universes = {S::tx_empty.get()};
  t.sections = {sym(u"Main")};
  t.modulesPerModuleType = {{sym(u"apex_m32"), 3}, {sym(u"cobra_18m_10ths"), 1}};
  t.usedModules = 4;
  t.usedPins = 20;
  t.unusedPins = 94;
  t.ematches = 21;
  t.wiringErrors = 2;
  t.rackingErrors = 1;
  // These lines end each full text compared below. Lines on blueprints, universes and sections go
  // in front of them, and the positions with errors come after.
  const std::string tail =
      "Module types: {{apex_m32 (3), cobra_18m_10ths (1)}}\nUsed modules: {{4}}\nUsed pins: {{20}}; unused pins: "
      "{{94}}\nEmatches: {{21}}\nWiring errors: {{2}}\nRacking errors: {{1}}";
  SECTION("one universe and one section: no universes line, no blueprint line") {
    CHECK(cell(Run::newSummary(&show, t, usable)) == "||Summary of addressing\n" + tail);
  }
  SECTION("two sections") {
    // A second section brings the line in, with the names in the order they were added, not
    // sorted.
    t.sections.push_back(sym(u"East"));
    CHECK(cell(Run::newSummary(&show, t, usable)) == "||Summary of addressing\nSections: {{2 (Main, East)}}\n" + tail);
  }
  SECTION("two universes put both counts on one line") {
    // Once there are two universes, the section count is printed as well, although a single
    // section alone would have no line.
    t.universes.push_back(sym(u"U2"));
    CHECK(cell(Run::newSummary(&show, t, usable)) ==
          "||Summary of addressing\nUniverses: {{2 ((leer), U2)}}; sections: {{1 (Main)}}\n" + tail);
  }
  SECTION("one blueprint by name, two by count") {
    t.blueprints = {sym(u"bp")};
    CHECK(cell(Run::newSummary(&show, t, usable)) == "||Summary of addressing\nBlueprint: {{bp}}\n" + tail);
    t.blueprints.push_back(sym(u"bq"));
    CHECK(cell(Run::newSummary(&show, t, usable)) == "||Summary of addressing\nBlueprints used: {{2}}\n" + tail);
  }
  SECTION("positions with errors: four by name, five counted and cut") {
    // The names are added out of order and come out sorted. Up to four are all listed without a
    // count.
    t.troublePositions = {sym(u"D"), sym(u"B"), sym(u"A"), sym(u"C")};
    CHECK(cell(Run::newSummary(&show, t, usable)) ==
          "||Summary of addressing\n" + tail + "\nPositions with errors: {{A, B, C, D}}");
    // The fifth name brings the count "(5)" in front, and the list stops after four names with
    // "...".
    t.troublePositions.push_back(sym(u"E"));
    CHECK(cell(Run::newSummary(&show, t, usable)) ==
          "||Summary of addressing\n" + tail + "\nPositions with errors: {{(5) A, B, C, D, ...}}");
  }
  SECTION("a module type without a usable template is marked") {
    t.modulesPerModuleType = {{sym(u"strange_module"), 2}};
    std::string summary = cell(Run::newSummary(&show, t, usable));
    CHECK(summary.find("Module types: {{(Invalid) strange_module (2)}}") != std::string::npos);
  }
  SECTION("with the catalogue, module types are named as its lists name them, with their controller") {
    Vey_firingCatalogue catalogue;
    // The catalogue replaces symbols by readable names. The type that is not usable keeps its
    // symbol and its "(Invalid)" mark, and the order of the totals is kept.
    t.modulesPerModuleType = {{sym(u"cobra_18m_100ths"), 2},
                              {sym(u"rjequipamentos_mdrx8"), 1},
                              {sym(u"strange_module"), 1},
                              {S::custom_module.get(), 1}};
    const std::string summary = cell(Run::newSummary(&show, t, usable, &catalogue));
    CHECK(summary.find("Module types: {{Cobra 18M (100ths) (2), RJ Equipamentos RJ Equip MDRX8 (1), (Invalid) "
                       "strange_module (1), Custom Module (1)}}") != std::string::npos);
  }
  SECTION("counted names") {
    // An empty list gives a bare "0" without brackets, unlike a list holding the empty symbol,
    // which counts as one name.
    CHECK(u8(countedNamesText(&show, {})) == "0");
    CHECK(u8(countedNamesText(&show, {S::tx_empty.get()})) == "1 ((leer))");
    CHECK(u8(countedNamesText(&show, {sym(u"Main"), sym(u"East")})) == "2 (Main, East)");
  }
}

TEST_CASE("Group keys, the selection and the progress text", "[addressing]") {
  SECTION("a key has seven parts; the position is replaced or left out") {
    GroupAttributes g;
    g.universe = sym(u"U1");
    g.controller = S::fireone.get();
    g.section = sym(u"S1");
    g.position = sym(u"posa");
    g.startModule = U_val::newText(u"03");
    g.blueprint = sym(u"bp");
    g.moduleType = S::fireone_fm.get();
    U_symbol* key = addressingGroupKey(g);
    CHECK(u8(key->name_) == "U1##fireone##S1##posa##03##bp##fireone_fm");
    // Only the position is exchanged for "~"; the other six parts stay as they were, so keys that
    // differ in position alone become equal.
    CHECK(u8(addressingGroupKeyWithoutPosition(key)->name_) == "U1##fireone##S1##~##03##bp##fireone_fm");
    GroupAttributes back;
    REQUIRE(parseAddressingGroupKey(key, &back) == 0);
    CHECK(back.universe == g.universe);
    CHECK(back.section == g.section);
    // The start module is a text value, not a symbol, so it is compared by its text.
    CHECK(cell(back.startModule) == "03");
    CHECK(back.moduleType == g.moduleType);
    // A name with three parts instead of seven is refused with 1.
    CHECK(parseAddressingGroupKey(sym(u"a##b##c"), &back) == 1);
    // Null universe and controller are allowed here and become fixed words, which keeps them apart
    // from blank names.
    CHECK(u8(universeControllerKey(nullptr, nullptr)->name_) == "nullUniverse##nullControllerType");
  }
  ShowFixture f;
  f.show.setScript(
      u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1310] [position posa] [partNumber s75]}"
      u" {[eventTime 1320] [position posb] [partNumber s75]} {[eventTime 1330] [position posa] [partNumber s75]}]");
  f.show.positions = U::read(u"[{[position posa]} {[position posb]}]");
  SECTION("one selected row addresses it and every later row that passes the filter") {
    RunOptions options;
    options.phrase = u"posa";
    // Row 1 lies before the selected row and row 3 is at posb, so rows 2 and 4 are addressed and
    // get pins 01 and 02. The other two remain undefined.
    options.firstSelectedSid = 2;
    auto run = f.make(options);
    // The script gives no sid, so this confirms the numbering 1 to 4 that the selected sid above
    // relies on.
    CHECK(column(f.show, S::sid.get()) == "1,2,3,4");
    CHECK(run->rows()->length() == 2);
    CHECK(run->otherRows()->length() == 2);
    runAll(*run);
    CHECK(column(f.show, S::pinAddress.get()) == "undefined,01,undefined,02");
  }
  SECTION("the progress names the next group's positions") {
    // Five positions of equal attributes fall into one group, and the progress text names four of
    // them before "...".
    f.show.setScript(
        u"[{[eventTime 1300] [position pa] [partNumber s75]} {[eventTime 1300] [position pb] [partNumber s75]}"
        u" {[eventTime 1300] [position pc] [partNumber s75]} {[eventTime 1300] [position pd] [partNumber s75]}"
        u" {[eventTime 1300] [position pe] [partNumber s75]}]");
    f.show.positions = U::read(u"[{[position pa]} {[position pb]} {[position pc]} {[position pd]} {[position pe]}]");
    auto run = f.make();
    // Starting from -1 shows that progress() itself sets the 0. It returns 0 while a group is
    // waiting, and 1 with fraction 1 and an empty text once the run is finished.
    double fraction = -1;
    std::u16string text;
    CHECK(run->progress(&fraction, &text) == 0);
    CHECK(fraction == 0.0);
    CHECK(u8(text) == "pa, pb, pc, pd...");
    runAll(*run);
    CHECK(run->progress(&fraction, &text) == 1);
    CHECK(fraction == 1.0);
    CHECK(text.empty());
  }
}

TEST_CASE("Events that carry a rack and a tube go into that tube", "[addressing]") {
  U_val parts =
      U::read(u"{[s75 {[partType shell] [size 75000.2]}] [r1 {[partType rack] [numTubes 3] [size 75000.2]}]}");
  U_val racks = U::read(u"[{[rack 1] [partNumber r1] [position posa] [rackAngle [0 0 0]] [rackType tall]}]");
  U_val tubes(false, Vey_racks::newRackInfoFromRows(racks.getArrayZ(), parts.getMapZ()));
  // The parameters hold a pointer to this record, so every call below sees the tubes that earlier
  // calls took. The order of the calls is part of the test.
  RackUsage usage;
  AddressingParams p;
  p.parts = parts.getMapZ();
  p.rackTubes = tubes.getMapZ();
  p.rackUsage = &usage;
  U_map* rack = racks.getArrayZ()->valAtIndex(0).getMapZ();
  U_val event = U::read(u"{[sid 1] [partNumber s75] [rackType tall]}");
  U_val other = U::read(u"{[sid 2] [partNumber s75] [rackType tall]}");
  U_val otherType = U::read(u"{[sid 3] [partNumber s75]}");
  // The last argument true makes this a trial: it reports that tube 1 would accept the event but
  // leaves the occupancy empty, so the real placement on the next step can succeed.
  CHECK(placeInRackTube(&p, 1, 1, event.getMapZ(), rack, u"", 3, -1, true) == 0);
  CHECK(usage.occupancy.empty());
  CHECK(placeInRackTube(&p, 1, 1, event.getMapZ(), rack, u"", 3, -1, false) == 0);
  // Event 1 now holds tube 1, so event 2 is refused there and then accepted in tube 2.
  CHECK(placeInRackTube(&p, 1, 1, other.getMapZ(), rack, u"", 3, -1, false) == 1);
  CHECK(placeInRackTube(&p, 1, 2, other.getMapZ(), rack, u"", 3, -1, false) == 0);
  CHECK(placeInRackTube(&p, 1, 0, otherType.getMapZ(), rack, u"", 3, -1, false) == 1);
  // The rack has three tubes, so tube 5 does not exist and the result is 1.
  CHECK(placeInRackTube(&p, 1, 5, other.getMapZ(), rack, u"", 3, -1, false) == 1);
}

TEST_CASE("A numbered section's modules end where the next section's begin", "[addressing]") {
  // A custom module on Cobra, whose sections are 100 modules apart: module
  // 99 of section "#1" is written "199"; a module 100 would read as the
  // first module of section "#2".
  ShowFixture f;
  // A custom module takes its controller and its rail address template from settings, so both must
  // be set along with the type.
  f.show.settings.setAtKey(S::defaultModuleType.get(), U_val(S::custom_module.get()));
  f.show.settings.setAtKey(S::customModuleControllerType.get(), U_val(S::cobra.get()));
  f.show.settings.setAtKey(S::customModuleRailAddressTemplate.get(), U_val::newText(u"999-#18"));
  f.show.setScript(
      u"[{[eventTime 1300] [position posa] [partNumber s75]} {[eventTime 1310] [position posa] [partNumber s75]}]");
  f.show.positions = U::read(u"[{[position posa] [startModule \"99\"]}]");
  f.show.positions.getArrayZ()->valAtIndex(0).setAtKey(S::section.get(), U_val(sym(u"#1")));
  RunOptions options;
  // One pin a rail makes the second event need a module after 99. That would cross into section
  // "#2", so it gets "error" for rail and pin while the first keeps 199, pin 01.
  options.phrase = u" // module( 1 )";  // one pin a rail
  auto run = f.make(options);
  runAll(*run);
  CHECK(column(f.show, S::railAddress.get()) == "199,error");
  CHECK(column(f.show, S::pinAddress.get()) == "01,error");
}

TEST_CASE("Nine events of one position get the addresses their firing system's script takes", "[addressing]") {
  // Fire Pioneer's script writes module x 100 + pin, so its module has no
  // pin 0 though its template "#99-32" reads one; RJ Equipamentos' "#1"
  // module field numbers modules freely, so a ninth event on an eight-pin
  // module goes on to the next module instead of finding no address.
  struct Case {
    const char16_t* moduleType;
    const char* rails;
    const char* pins;
    const char* usage;  // the summary's line of pins
  };
  // Unused pins are counted over the modules touched. Nine events on one 32-pin module leave 23;
  // on eight-pin modules they need two, so 16 - 9 = 7 remain; on 18 pins 9 remain. The first pin
  // is 00 for one type and 01 for the others.
  const Case cases[] = {
      {u"firepioneer_32ch_csv", "01,01,01,01,01,01,01,01,01", "01,02,03,04,05,06,07,08,09",
       "Used pins: {{9}}; unused pins: {{23}}"},
      {u"rjequipamentos_mdrx8", "1,1,1,1,1,1,1,1,2", "1,2,3,4,5,6,7,8,1", "Used pins: {{9}}; unused pins: {{7}}"},
      {u"pyroseeking_32c", "01,01,01,01,01,01,01,01,01", "00,01,02,03,04,05,06,07,08",
       "Used pins: {{9}}; unused pins: {{23}}"},
      {u"cobra_18m_100ths", "00,00,00,00,00,00,00,00,00", "01,02,03,04,05,06,07,08,09",
       "Used pins: {{9}}; unused pins: {{9}}"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.moduleType));
    // A new fixture for each module type keeps settings and addresses of the previous case out of
    // this one.
    ShowFixture f;
    f.show.settings.setAtKey(S::defaultModuleType.get(), U_val(sym(c.moduleType)));
    std::u16string script = u"[";
    for (int i = 0; i < 9; ++i) {
      // The times run from 1000 to 1800 in steps of 100, giving nine distinct events in script
      // order. The digits are plain ASCII, so copying them one by one into UTF-16 is exact.
      const std::string time = std::to_string(1000 + 100 * i);
      script += u"{[eventTime " + std::u16string(time.begin(), time.end()) + u"] [position posa] [partNumber s75]}";
    }
    f.show.setScript((script + u"]").c_str());
    f.show.positions = U::read(u"[{[position posa]}]");
    auto run = f.make();
    runAll(*run);
    CHECK(column(f.show, S::railAddress.get()) == c.rails);
    CHECK(column(f.show, S::pinAddress.get()) == c.pins);
    CHECK(cell(run->summary()).find(c.usage) != std::string::npos);
  }
}
