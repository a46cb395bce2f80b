// The export manager: units by universe and controller, the choice of
// exporter and extension, the units' pathnames and dialog filter, the export's
// statuses and messages.
#include <catch.hpp>

#include <algorithm>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Slots in the manager's exporter table. The fixture installs its fakes at these indices and a
// later test expects exporterIndexForEvents to return kCsv, so the values must agree with the
// manager's own numbering.
constexpr int kApex = 1, kFireOne = 5, kCsv = 13, kGalaxis = 14;

// One manager with recording doubles around it and a scratch folder of its own. platform is
// declared ahead of manager so that it is already constructed when the manager receives its
// address. The out values problems, summary and status live here, so they carry over from one run
// to the next within a test.
struct ManagerFixture {
  std::string dir = newScratchFolder();
  RecordingPlatform platform;
  Vey_exporter manager{&platform, std::make_unique<FakeCatalogue>()};
  FakeShow show;
  FakeExporter apex, csv, galaxis;
  U_val problems, summary;
  int32_t status = 0;

  // Three slots get fakes; the others stay as the manager set them up, so a test that uses another
  // controller does not go through a FakeExporter.
  ManagerFixture() {
    platform.appDirectory = wide(dir);
    manager.setExporter(kApex, &apex);
    manager.setExporter(kCsv, &csv);
    manager.setExporter(kGalaxis, &galaxis);
  }
  // Returns the manager's result, which is separate from status: 0 means the run came to an end,
  // and status then tells how it ended. An empty name is passed on as an empty path, the way the
  // check runs below call it before a file name exists.
  int run(const std::string& name, bool checkOnly = false, int32_t mode = ExportModeExport) {
    std::u16string path = name.empty() ? u"" : wide(dir + "/" + name);
    return manager.exportScript(&show, path.c_str(), &problems, &summary, &status, checkOnly, mode);
  }
};

}  // namespace

TEST_CASE("A show without module types has nothing to export", "[export][manager]") {
  // Events that have no address are left out; when they are all the show
  // has, the message says so and what to do.
  const struct {
    U_val rows;
    const char* message;
  } cases[] = {
      {U_val::newArray(), "||No events to export."},
      {newRows({spec(1).pin(u"")}),
       "||No events to export: the show's one event has no address: address the show first."},
      {newRows({spec(1).pin(u""), spec(2).pin(u"  ")}),
       "||No events to export: none of the {{2}} events has an address: address the show first."},
  };
  // The cases go from no rows to one row to two. A pin of two spaces has to count as no address,
  // or the last message would not speak of 2 events. Each case gets a new fixture, so no message
  // or file is left from the one before.
  for (const auto& c : cases) {
    INFO(c.message);
    ManagerFixture f;
    f.show.rows = c.rows;
    REQUIRE(f.run("show.sho") == 0);
    // Nothing to export is a refusal and not a breakdown: the call returns 0 and the refusal shows
    // in the status.
    CHECK(f.status == 3);
    CHECK(texts(f.problems) == std::vector<std::string>{c.message});
    CHECK(texts(f.summary).empty());
    CHECK(folderFiles(f.dir).empty());
  }
}

TEST_CASE("Each universe becomes a file named with its number", "[export][manager]") {
  ManagerFixture f;
  // Sid 1 comes first in the show but belongs to universe 2. That calls[0] below holds sid 2 shows
  // that the units do not follow the order of the rows.
  f.show.rows =
      newRows({spec(1).at(2000).type(u"apex_m144").universe(2), spec(2).at(1000).type(u"apex_m144").universe(1),
               spec(3).at(3000).type(u"apex_m144").universe(2)});
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 1);
  CHECK(texts(f.summary) == std::vector<std::string>{"||Universes: {{2}}"});
  REQUIRE(f.apex.calls.size() == 2);
  CHECK(f.apex.calls[0].path == f.dir + "/show_1.sho");
  CHECK(f.apex.calls[0].sids == std::vector<int>{2});
  CHECK(f.apex.calls[1].path == f.dir + "/show_2.sho");
  CHECK((f.apex.calls[1].sids == std::vector<int>{1, 3}));
  // The index counts from 0 while the file name counts from 1: the second of two units has
  // universeIndex 1 and is written to show_2.
  CHECK(f.apex.calls[1].universeIndex == 1);
  CHECK(f.apex.calls[1].groupCount == 2);
  CHECK((folderFiles(f.dir) == std::vector<std::string>{"show_1.sho", "show_2.sho"}));
}

TEST_CASE("Two controllers in one universe are two units with their own exporters", "[export][manager]") {
  ManagerFixture f;
  // No universe is set here, so the controller alone separates the rows. Sids 1 and 3 must land in
  // one Apex unit although a Galaxis row stands between them.
  f.show.rows = newRows(
      {spec(1).type(u"apex_m144"), spec(2).at(5).type(u"galaxis_100ch_v2p6"), spec(3).at(9).type(u"apex_m144")});
  REQUIRE(f.run("show.sho") == 0);
  REQUIRE(f.apex.calls.size() == 1);
  REQUIRE(f.galaxis.calls.size() == 1);
  CHECK((f.apex.calls[0].sids == std::vector<int>{1, 3}));
  CHECK(f.apex.calls[0].path == f.dir + "/show_1.sho");
  // The Galaxis unit gets its controller's extension gs2 although the run asked for show.sho,
  // while the Apex unit keeps sho. The number goes on counting across controllers.
  CHECK(f.galaxis.calls[0].path == f.dir + "/show_2.gs2");
  // The summary counts units, not the universes of the show: one universe with two controllers
  // gives 2.
  CHECK(texts(f.summary) == std::vector<std::string>{"||Universes: {{2}}"});
}

TEST_CASE("A unit without an exporter stops the export before anything is written", "[export][manager]") {
  ManagerFixture f;
  SECTION("an unknown explicit module type decides the first pass") {
    // Universe 1 could be exported by itself. The unknown type in universe 2 must still be found
    // before the Apex exporter is called, which the checks after the sections confirm.
    f.show.rows = newRows({spec(1).type(u"apex_m144").universe(1), spec(2).type(u"no_such_module").universe(2)});
    REQUIRE(f.run("show.sho") == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid default module type."});
  }
  SECTION("a custom module without a custom controller names its row") {
    // Here the message starts with the row's time, 1500, whereas the unknown type above is
    // reported without a row.
    f.show.rows = newRows({spec(1).at(1500).type(u"custom_module")});
    REQUIRE(f.run("show.sho") == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=1500 Invalid module type."});
  }
  // Catch runs the test body anew for each section, so these checks follow both refusals, each on
  // its own fixture.
  CHECK(f.status == 3);
  CHECK(f.apex.calls.empty());
  CHECK(folderFiles(f.dir).empty());
}

TEST_CASE("An Access-database script is refused before a file name is asked", "[export][manager][access]") {
  // The export command's first step is the check run of mode 1: where no
  // Access file can be written, it names the controller among the show's
  // problems, and the command asks for no file name.
  const struct {
    const char16_t* moduleType;
    const char* message;
  } cases[] = {
      {u"fireone_fm", "||{{FireOne}} scripts are Access database files, which cannot be written on this system."},
      {u"fireone_fm_semi_auto",
       "||{{FireOne}} scripts are Access database files, which cannot be written on this system."},
      {u"pyroseeking_32c",
       "||{{Pyroseeking}} scripts are Access database files, which cannot be written on this system."},
  };
  for (const auto& c : cases) {
    // The refusal must not depend on the check run having come first: a direct export with a file
    // name is refused in the same way.
    for (bool checkOnly : {true, false}) {
      INFO(c.message << (checkOnly ? " (check run)" : " (export)"));
      ManagerFixture f;
      f.platform.accessWritable = false;
      // Two rows of the same controller, so that a message given per row would show up twice.
      f.show.rows = newRows({spec(1).type(c.moduleType), spec(2).at(5).type(c.moduleType).pin(u"2")});
      REQUIRE(f.run("show.fir", checkOnly) == 0);
      CHECK(f.status == ExportStatusFailed);
      const std::vector<std::string> problems = texts(f.problems);
      // The message is counted instead of comparing the whole list, so other problems may stand
      // beside it, but it must appear exactly once for the two rows.
      CHECK(std::count(problems.begin(), problems.end(), c.message) == 1);
      CHECK(texts(f.summary).empty());
      CHECK(f.platform.inserts.empty());
      CHECK(folderFiles(f.dir).empty());
    }
  }
  SECTION("the pre-export checks and a system that writes Access files go on") {
    ManagerFixture f;
    f.show.rows = newRows({spec(1).type(u"pyroseeking_32c")});
    // In the address check the missing Access support is no reason to fail. The same show passes
    // the default mode once the platform can write such files. Both checks ask merely that the
    // status is not failed, which leaves room for other messages.
    f.platform.accessWritable = false;
    REQUIRE(f.run("", true, ExportModeInvalidAddresses) == 0);
    CHECK(f.status != ExportStatusFailed);
    f.platform.accessWritable = true;
    REQUIRE(f.run("", true) == 0);
    CHECK(f.status != ExportStatusFailed);
  }
}

TEST_CASE("Custom modules export through the show's custom controller", "[export][manager]") {
  ManagerFixture f;
  f.show.settings.customModuleControllerType = S::csv.get();
  f.show.rows = newRows({spec(1).type(u"custom_module")});
  U_symbol* controller = nullptr;
  U_symbol* moduleType = nullptr;
  // semiAuto and offending start with values that the call must replace. Had they started as false
  // and undefined, the checks below would pass even if the call never set them.
  bool semiAuto = true;
  U_val offending(1);
  CHECK(f.manager.exporterIndexForEvents(f.show.rows.getArrayZ(), nullptr, S::csv.get(), &controller, &semiAuto,
                                         &offending, &moduleType) == kCsv);
  CHECK(controller == S::csv.get());
  CHECK(moduleType == S::custom_module.get());
  CHECK_FALSE(semiAuto);
  CHECK(offending.isUndefined());
  REQUIRE(f.run("show.csv") == 0);
  CHECK(f.status == 1);
  REQUIRE(f.csv.calls.size() == 1);
  // A single unit keeps the chosen file name, without a number.
  CHECK(f.csv.calls[0].path == f.dir + "/show.csv");
}

TEST_CASE("Rows without a module type are counted in every check run", "[export][manager]") {
  ManagerFixture f;
  // Sids 2 and 3 have neither type nor address. They are reported in one message that carries the
  // time of the first, 200, and the count 2.
  f.show.rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(200).pin(u""), spec(3).at(300).pin(u"")});
  for (int32_t mode : {1, 4, 6}) {
    INFO("mode " << mode);
    REQUIRE(f.run("", true, mode) == 0);
    CHECK(f.status == 2);
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=200 (2) Missing module type (usually an empty cue)."});
  }
  // The same rows do not hold up a real export: they are left out without a message, and the Apex
  // row is written.
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 1);
  CHECK(texts(f.problems).empty());
  SECTION("the default module type takes rows with a pin address") {
    f.show.settings.defaultModuleType = sym(u"apex_m144");
    // With a default type set, sid 2, which has a pin but no type, and sid 3, which sets neither
    // here, both join the Apex row: rowCount is 3.
    f.show.rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(200).pin(u"4"), spec(3).at(300)});
    REQUIRE(f.run("", true, 1) == 0);
    CHECK(f.status == 1);
    // The runs above in this test have already called the fake, so the latest call is the one to
    // look at.
    CHECK(f.apex.calls.back().rowCount == 3);
  }
}

TEST_CASE("An exporter that cannot run ends the export with result 1", "[export][manager]") {
  ManagerFixture f;
  // The exporter's own code is not passed on: its result 2 comes back from the manager as 1.
  f.apex.result = 2;
  f.show.rows = newRows({spec(1).type(u"apex_m144")});
  // An arbitrary value that must survive the call: when the result is not 0, status and problems
  // are left as they were.
  f.status = 55;
  CHECK(f.run("show.sho") == 1);
  CHECK(f.status == 55);
  CHECK(f.problems.isUndefined());
  SECTION("so does an index no exporter serves") {
    // Emptying the slot gives a controller that still has an index but no exporter behind it.
    f.manager.setExporter(Vey_exporter::indexOfController(S::pyroleda.get()), nullptr);
    f.show.rows = newRows({spec(1).type(u"pyroleda_f3")});
    CHECK(f.run("show.shw") == 1);
  }
}

TEST_CASE("A failed unit makes the export fail and no unit is written", "[export][manager]") {
  ManagerFixture f;
  // Unlike a nonzero result, this is a failure reported through the status, so the manager still
  // returns 0 and hands on the exporter's messages.
  f.apex.status = ExportStatusFailed;
  f.apex.problems = {u"||Invalid address"};
  // The failing Apex unit comes first. The Galaxis unit is still run after it, so files can be
  // written only after the units have been made.
  f.show.rows = newRows({spec(1).type(u"apex_m144"), spec(2).type(u"galaxis_100ch_v2p6")});
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 3);
  CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid address"});
  // The Galaxis universe was made, not written beside the refused one.
  CHECK(f.galaxis.calls.size() == 1);
  CHECK(folderFiles(f.dir).empty());
}

TEST_CASE("Units' pathnames and extensions", "[export][manager]") {
  ManagerFixture f;
  // The arguments are the path, the unit's index from 0 and the number of units. Index 1 of 3 puts
  // _2 before the extension, a single unit leaves the path alone, and a path without an extension
  // gets the number at its end.
  CHECK(text(f.manager.universePathname(u"c:\\shows\\demo.gs2", 1, 3)) == "c:\\shows\\demo_2.gs2");
  CHECK(text(f.manager.universePathname(u"c:\\shows\\demo.gs2", 0, 1)) == "c:\\shows\\demo.gs2");
  CHECK(text(f.manager.universePathname(u"/shows/demo", 2, 3)) == "/shows/demo_3");

  struct Case {
    const char16_t* moduleType;
    bool customSemiAuto;
    const char* extension;
  };
  f.show.settings.customModuleControllerType = S::fireone.get();
  // For FireOne types the type itself decides between fir and sem; for custom_module the
  // customSemiAuto argument does. The two Pyroleda types show that one controller can have
  // different extensions.
  for (Case c : {Case{u"fireone_fm", false, "fir"}, Case{u"fireone_fm_semi_auto", false, "sem"},
                 Case{u"pyroleda_sq3", false, "csv"}, Case{u"pyroleda_f3", false, "shw"},
                 Case{u"custom_module", true, "sem"}, Case{u"custom_module", false, "fir"}}) {
    U_symbol* extension = nullptr;
    REQUIRE(f.manager.exportFileExtension(&extension, sym(c.moduleType), S::fireone.get(), c.customSemiAuto) == 0);
    CHECK(u8(extension->name_) == c.extension);
  }
  // On an unknown type the call returns 1 and must not touch the caller's symbol.
  U_symbol* untouched = S::txt.get();
  CHECK(f.manager.exportFileExtension(&untouched, sym(u"no_such_module"), nullptr, false) == 1);
  CHECK(untouched == S::txt.get());
}

TEST_CASE("The save dialog's filter lists the show's controllers", "[export][manager]") {
  ManagerFixture f;
  U_val filter, extension;
  // Also fills extension, so each check of extension belongs to the filterOf call just before it.
  auto filterOf = [&](std::initializer_list<RowSpec> rows) {
    f.show.rows = newRows(rows);
    REQUIRE(f.manager.exportFileFilter(&f.show, &filter, &extension) == 0);
    return text(filter);
  };
  CHECK(filterOf({spec(1).type(u"galaxis_100ch_v2p6")}) == "Galaxis\\*.gs2\\\\");
  CHECK(text(extension) == "gs2");
  // The filter offers both FireOne extensions, while the proposed one follows the rows'
  // semi-automatic type.
  CHECK(filterOf({spec(1).type(u"fireone_fm_semi_auto")}) == "FireOne\\*.fir;*.sem\\\\");
  CHECK(text(extension) == "sem");
  // A show without any module type falls back to Csv.
  CHECK(filterOf({spec(1).pin(u"")}) == "Csv\\*.csv\\\\");
  CHECK(text(extension) == "csv");
  CHECK(filterOf({spec(1).type(u"apex_m144").universe(1), spec(2).type(u"pyroleda_sq3").universe(2)}) ==
        "Apex\\*.csv\\Pyroleda\\*.csv\\\\");
  CHECK(text(extension) == "csv");
}

TEST_CASE("Rows are split by the controllers of their module types", "[export][manager]") {
  ManagerFixture f;
  // The second universe repeats a controller of the first. Sids 3 and 5 must stay apart, since
  // groups never reach across universes, and sid 2, which has no type, forms a group of its own.
  U_val universe =
      newRows({spec(1).type(u"apex_m144"), spec(2).pin(u""), spec(3).type(u"csv_32ch"), spec(4).type(u"apex_m144")});
  U_val universes = U_val::newArray({universe, newRows({spec(5).type(u"csv_32ch")})});
  U_val groups = f.manager.splitGroupsByController(nullptr, universes.getArrayZ(), nullptr);
  std::vector<std::vector<int>> sids;
  for (uint32_t g = 0; g < groups.length(); ++g) {
    sids.emplace_back();
    U_val group = groups[U_val(int(g))];
    for (uint32_t i = 0; i < group.length(); ++i)
      sids.back().push_back(group[U_val(int(i))][U_val(S::sid.get())].getIntZ());
  }
  CHECK((sids == std::vector<std::vector<int>>{{1, 4}, {2}, {3}, {5}}));
}

TEST_CASE("The firing-system lists offer exactly the controllers an exporter writes for", "[export][manager]") {
  Vey_firingCatalogue catalogue;
  U_val offered = catalogue.controllerChoices();
  // The first element of each choice is the controller's symbol.
  auto isOffered = [&](U_symbol* controller) {
    for (uint32_t i = 0; i < offered.length(); ++i)
      if (offered.at(int(i)).at(0).getSymbolZ() == controller) return true;
    return false;
  };
  int written = 0;
  for (U_mapIterator it = catalogue.controllers()->begin(); !it.atEnd(); it.next()) {
    U_symbol* controller = it.getKey().getSymbolZ();
    INFO(u8(controller->name_));
    // Index 0 means that no exporter serves the controller.
    const bool hasExporter = Vey_exporter::indexOfController(controller) != 0;
    CHECK(isOffered(controller) == hasExporter);
    written += hasExporter ? 1 : 0;
  }
  // Covers the other direction: an exporter whose controller is not in the catalogue would leave
  // the count short.
  CHECK(written == Vey_exporter::kNumExporters);
}
