// The firing systems' worked scripts as one suite, in test/export/scripts/ of
// the application folder (the exporters' self-tests read them too).
// <name>.case holds one export in value text (the exporter's controller, the
// output path, the offset, the expected status, the files the export run
// writes, the rows and the parts map) and <name>.golden the text the
// exporter must hand back (UTF-8, lines joined by LF, a final LF only where
// the script has one). Each case runs once as a direct exporter call and once
// through the manager's export run into a scratch folder that already holds a
// file at every target, whose files must then hold the golden text encoded as
// the controller's encoding kind writes it. Addresses and tracks a controller
// cannot fire, put into the scripts, refuse them and keep the files there.
#include <catch.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exporter_fixture.h"
#include "golden_support.h"
#include "k/k_test_support.h"
#include "u/text/u_reader.h"

namespace {

// The suite's cases, by firing system.
// clang-format off
const char* const kCases[] = {
    "parente-1",
    "pirotex-1", "pirotex-2", "pirotex-3",
    "pyrosoft-1",
    "pyrodigital-1", "pyrodigital-2", "pyrodigital-3", "pyrodigital-4", "pyrodigital-5", "pyrodigital-6",
    "pyroleda-1", "pyroleda-2",
    "pyromac-1", "pyromac-2", "pyromac-3",
    "pyroneo-1",
    "pyroseeking-1",
    "pyrotronix-1", "pyrotronix-2", "pyrotronix-3", "pyrotronix-4", "pyrotronix-5",
    "rjequipamentos-1",
    "rfremotech-1",
    "starfire-1", "starfire-2",
};
// clang-format on

std::string scriptFile(const std::string& name) { return fileText(sourceTreeFile("test/export/scripts/" + name)); }

// A quoted value of these keys names a symbol: the show holds symbols there.
void quotedAsSymbols(U_map* map, std::initializer_list<U_symbol*> keys) {
  for (U_symbol* key : keys) {
    const U_val value = map->valAtKey(key);
    if (const char16_t* symbolName = value.isDefined() ? value.stringOrArrayStringBuffer() : nullptr)
      map->setAtKey(key, U_val(sym(symbolName)));
  }
}

// One case read into a fixture: the show holds its rows and its parts.
struct WorkedScript {
  U_val spec;
  std::string golden;
  std::unique_ptr<ExporterFixture> fixture;

  explicit WorkedScript(const std::string& name)
      : spec(U::read(scriptFile(name + ".case").c_str())), golden(scriptFile(name + ".golden")) {
    REQUIRE(spec.isMap());
    U_map* map = spec.getMapZ();
    U_symbol* controller = map->symbolAtKey(sym(u"exporter"));
    REQUIRE(controller);
    fixture = std::make_unique<ExporterFixture>(controller);
    U_val parts = map->valAtKey(sym(u"parts"));
    REQUIRE(parts.isMap());
    U_val rows = map->valAtKey(sym(u"rows"));
    REQUIRE(rows.isArray());
    // Rows without a sid get increasing ones in row order, above the sids
    // before them and clear of those the case gives: the export run, which
    // orders rows of one time and position by sid, keeps the case's order.
    std::set<int32_t> given;
    for (uint32_t i = 0; i < rows.length(); ++i)
      if (U_map* row = rows.getArrayZ()->mapAtIndexZ(i); row && row->containsKey(S::sid.get()))
        given.insert(row->valAtKey(S::sid.get()).getIntZ());
    int32_t nextSid = 1;
    for (uint32_t i = 0; i < rows.length(); ++i) {
      U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
      REQUIRE(row);
      if (row->containsKey(S::sid.get())) {
        nextSid = std::max(nextSid, row->valAtKey(S::sid.get()).getIntZ() + 1);
      } else {
        while (given.count(nextSid)) ++nextSid;
        row->setAtKey(S::sid.get(), U_val(nextSid++));
      }
      quotedAsSymbols(row, {S::lockout.get(), S::track.get()});
      if (U_map* part = parts.getMapZ()->mapAtKey(row->valAtKey(S::partNumber.get())))
        quotedAsSymbols(part, {S::manufacturer.get(), S::category.get()});
      fixture->show.rows.push(U_val(true, row));
    }
    fixture->show.parts = parts;
    fixture->offsetMs = map->valAtKey(sym(u"offsetMs")).getIntZ();
    // The export run reads the offset from the show.
    fixture->show.settings.offsetMs = fixture->offsetMs;
  }
  std::u16string path() const { return spec.getMapZ()->valAtKey(sym(u"path")).stringOrArrayStringBuffer(); }
  int32_t status() const { return spec.getMapZ()->valAtKey(sym(u"status")).getIntZ(); }
  int kind() const { return Vey_exporter::encodingKindOfIndex(Vey_exporter::indexOfController(fixture->controller)); }
  // The files the export run writes, named as in the case's folder.
  std::vector<std::string> files() const {
    U_val list = spec.getMapZ()->valAtKey(sym(u"files"));
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.length(); ++i) out.push_back(u8(list[U_val(int(i))].stringOrArrayStringBuffer()));
    return out;
  }
  // The name the save dialog suggests for the show: the file name of the
  // case's path with the extension of the export's file filter.
  std::string dialogFile() {
    U_val filter, extension;
    REQUIRE(fixture->manager.exportFileFilter(&fixture->show, &filter, &extension) == 0);
    std::string file = u8(path());
    file = file.substr(file.rfind('\\') + 1);
    return file.substr(0, file.rfind('.') + 1) + text(extension);
  }
};

// A scratch folder where the user saves the export under the name the save
// dialog suggests, and where "previous" is already at that name and at
// every file the export run writes.
struct TargetFolder {
  std::string dir = newScratchFolder();
  std::string file;
  std::vector<std::string> names;

  explicit TargetFolder(WorkedScript& w) : file(w.dialogFile()), names(w.files()) {
    names.push_back(file);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) writeText(dir + "/" + name, "previous");
  }
  std::u16string path() const { return wide(dir + "/" + file); }
  // After a refused or failed run: no file more, none changed.
  void checkUntouched() const {
    CHECK(folderFiles(dir) == names);
    for (const std::string& name : names) {
      INFO("file " << name);
      CHECK(fileText(dir + "/" + name) == "previous");
    }
  }
};

// Every occurrence of the text replaced.
void replaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); !from.empty() && at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

TEST_CASE("Each worked script is the text and status of one exporter call", "[export][worked]") {
  for (const char* name : kCases) {
    INFO("case " << name);
    WorkedScript w(name);
    ExporterFixture& f = *w.fixture;
    const std::u16string path = w.path();
    Vey_exportRun run = f.newRun();
    run.offsetMs = f.offsetMs;
    run.path = path;
    REQUIRE(runExporter(f.exporter(), run, &f.problems, &f.summary, &f.fileText, &f.status, &f.endMarker) == 0);
    REQUIRE(f.fileText.isDefined());
    CHECK_SAME_BYTES(u8(f.fileText.stringOrArrayStringBuffer()), w.golden);
    CHECK(f.status == w.status());
    // A clean run reports nothing; rounded or separated times say so.
    CHECK(f.messages().empty() == (w.status() == ExportStatusDone));
  }
}

TEST_CASE("The case folder holds the suite's cases and nothing else", "[export][worked]") {
  std::vector<std::string> expected;
  for (const char* name : kCases) {
    expected.push_back(std::string(name) + ".case");
    expected.push_back(std::string(name) + ".golden");
  }
  std::sort(expected.begin(), expected.end());
  CHECK(folderFiles(sourceTreeFile("test/export/scripts")) == expected);
}

namespace {

// The files an export of the golden text writes: one per "#{<suffix>}#"
// section (named <stem><suffix><extension>), else one file.
std::vector<std::pair<std::string, std::string>> goldenSections(const std::string& golden, const std::string& file) {
  const std::string open = "#{";
  if (golden.rfind(open, 0) != 0) return {{file, golden}};
  const size_t dot = file.rfind('.');
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t start = 0; start < golden.size();) {
    const size_t close = golden.find("}#", start);
    REQUIRE(close != std::string::npos);
    const size_t next = golden.find(open, close);
    const std::string suffix = golden.substr(start + 2, close - start - 2);
    out.push_back({file.substr(0, dot) + suffix + file.substr(dot),
                   golden.substr(close + 2, (next == std::string::npos ? golden.size() : next) - close - 2)});
    start = next == std::string::npos ? golden.size() : next;
  }
  return out;
}

}  // namespace

TEST_CASE("Each worked script reaches its files through the export run", "[export][worked]") {
  for (const char* name : kCases) {
    INFO("case " << name);
    WorkedScript w(name);
    ExporterFixture& f = *w.fixture;
    const TargetFolder folder(w);
    const std::vector<std::string> files = w.files();
    REQUIRE(!files.empty());
    INFO("saved as " << folder.file);
    REQUIRE(f.manager.exportScript(&f.show, folder.path().c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    if (w.kind() == 5) {
      // The test platform writes no Access database: the run fails and
      // leaves every file that was there.
      CHECK(f.status == ExportStatusFailed);
      CHECK(!f.messages().empty());
      folder.checkUntouched();
      continue;
    }
    // An export run that wrote its files is done (status 1), even when the
    // exporter rounded or separated times: those come back as messages.
    CHECK(f.status == ExportStatusDone);
    CHECK(f.messages().empty() == (w.status() == ExportStatusDone));
    CHECK(folderFiles(folder.dir) == folder.names);
    // A script that names its own file, or its path without the extension,
    // names the one it was written to.
    std::string expected = w.golden;
    const std::string casePath = u8(w.path()), caseFile = casePath.substr(casePath.rfind('\\') + 1);
    replaceAll(&expected, casePath.substr(0, casePath.rfind('.')),
               folder.dir + "/" + folder.file.substr(0, folder.file.rfind('.')));
    replaceAll(&expected, caseFile, folder.file);
    const auto sections = goldenSections(expected, folder.file);
    REQUIRE(sections.size() == files.size());
    for (size_t i = 0; i < sections.size(); ++i) {
      const auto& [sectionFile, text] = sections[i];
      INFO("file " << files[i]);
      CHECK(sectionFile == files[i]);
      const std::u16string wideText = wide(text);
      std::vector<uint8_t> bytes;
      REQUIRE(Vey_exporter::encodeScriptText(&bytes, nullptr, wideText.c_str(), wideText.size(), w.kind()) == 0);
      CHECK_SAME_BYTES(fileText(folder.dir + "/" + files[i]), std::string(bytes.begin(), bytes.end()));
    }
    // The name saved under, when the run writes part files instead, is
    // left alone.
    if (std::find(files.begin(), files.end(), folder.file) == files.end())
      CHECK(fileText(folder.dir + "/" + folder.file) == "previous");
  }
}

TEST_CASE("An address or track a controller cannot fire refuses the worked script and keeps the files",
          "[export][worked]") {
  struct Refusal {
    const char* name;
    uint32_t row;  // the row given the address or track, from 0
    const char16_t* key;
    const char16_t* value;
    // A custom module of the controller with this template, for an address
    // the module types' own templates do not read.
    const char16_t* customTemplate;
    const char* message;  // as the export run reports it
  };
  // clang-format off
  const Refusal refusals[] = {
      {"pyrodigital-1", 0, u"pinAddress", u"1F", u"$FF-$1F", "||t=800 (1) Invalid address"},
      {"pyromac-1", 0, u"railAddress", u"121", nullptr,
       "||t=4000 (position pos11, part p10000, rail 121, pin 1) Invalid address"},
      {"pyroseeking-1", 0, u"railAddress", u"120", nullptr, "||t=4000 (1) Invalid address"},
      {"rfremotech-1", 0, u"pinAddress", u"33", u"#999-#9999-#99", "||t=4000 (1) Invalid address"},
      {"starfire-2", 3, u"track", u"1500", nullptr, "||t=4110 (1) Invalid track"},
  };
  // clang-format on
  for (const Refusal& r : refusals) {
    INFO("case " << r.name << ", " << u8(r.key) << " " << u8(r.value));
    WorkedScript w(r.name);
    ExporterFixture& f = *w.fixture;
    REQUIRE(r.row < f.rows()->length());
    U_map* row = f.rows()->mapAtIndexZ(r.row);
    if (r.key == std::u16string_view(u"track")) row->setAtKey(S::track.get(), U_val(sym(r.value)));
    else row->setAtKey(sym(r.key), U_val::newText(r.value));
    if (r.customTemplate) {
      row->setAtKey(S::moduleType.get(), U_val(S::custom_module.get()));
      f.customTemplate = r.customTemplate;
      f.customController = f.controller;
      f.show.settings.customModuleRailAddressTemplate = U_val::newText(r.customTemplate);
      f.show.settings.customModuleControllerType = f.controller;
    }
    const std::u16string casePath = w.path();
    CHECK(f.run(casePath.c_str()).empty());
    CHECK(f.status == ExportStatusFailed);
    const std::string what = std::string(r.message).substr(std::string(r.message).rfind(") ") + 2);
    const std::vector<std::string> direct = f.messages();
    CHECK(std::count(direct.begin(), direct.end(), "Show=NULL (test case) ||" + what) == 1);
    // Through the export run: the message names the first event, no file
    // is written and the ones there are kept.
    const TargetFolder folder(w);
    REQUIRE(f.manager.exportScript(&f.show, folder.path().c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    CHECK(f.status == ExportStatusFailed);
    const std::vector<std::string> run = f.messages();
    CHECK(std::count(run.begin(), run.end(), r.message) == 1);
    folder.checkUntouched();
  }
}
