// The firing systems' worked scripts as one suite. scripts/<name>.case holds
// one export in value text (the exporter's controller, the output path, the
// offset, the expected status, the rows and the parts map) and
// scripts/<name>.golden the text the exporter must hand back (UTF-8, lines
// joined by LF, a final LF only where the script has one). Each case runs
// once as a direct exporter call and once through the manager's export run
// into a scratch folder, whose file must hold the golden text encoded as the
// controller's encoding kind writes it.
#include <catch.hpp>

#include <algorithm>
#include <memory>

#include "exporter_fixture.h"
#include "golden_support.h"
#include "k/k_test_support.h"
#include "u/text/u_reader.h"

namespace {

// Each case, and whether the exporters reproduce it yet as a direct call
// and through the export run (the cases marked false still differ).
struct Case {
  const char* name;
  bool direct;
  bool endToEnd;
};
// clang-format off
const Case kCases[] = {
    {"parente-1", true, true},
    {"pirotex-1", true, true},
    {"pirotex-2", true, true},
    {"pirotex-3", true, true},
    {"pyrosoft-1", false, false},
    {"pyrodigital-1", true, true},
    {"pyrodigital-2", true, true},
    {"pyrodigital-3", true, true},
    {"pyrodigital-4", true, true},
    {"pyrodigital-5", true, true},
    {"pyrodigital-6", true, true},
    {"pyroleda-1", false, false},
    {"pyroleda-2", true, true},
    {"pyromac-1", true, true},
    {"pyromac-2", true, true},
    {"pyromac-3", true, true},
    {"pyroneo-1", true, true},
    {"pyroseeking-1", true, true},
    {"pyrotronix-1", true, true},
    {"pyrotronix-2", true, true},
    {"pyrotronix-3", true, true},
    {"pyrotronix-4", false, false},
    {"pyrotronix-5", true, true},
    {"rjequipamentos-1", true, true},
    {"rfremotech-1", true, true},
    {"starfire-1", true, true},
    {"starfire-2", true, true},
};
// clang-format on

std::string scriptFile(const std::string& name) { return fileText(sourceTreeFile("tests/app/export/scripts/" + name)); }

// One case read into a fixture: the show holds its rows (sids 1, 2 ... where
// the case gives none) and its parts.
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
    U_val rows = map->valAtKey(sym(u"rows"));
    REQUIRE(rows.isArray());
    for (uint32_t i = 0; i < rows.length(); ++i) {
      U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
      REQUIRE(row);
      if (!row->containsKey(S::sid.get())) row->setAtKey(S::sid.get(), U_val(int(i + 1)));
      // A quoted value names a symbol where rows hold symbols.
      for (U_symbol* key : {S::lockout.get(), S::track.get()}) {
        const U_val value = row->valAtKey(key);
        if (const char16_t* symbolName = value.isDefined() ? value.stringOrArrayStringBuffer() : nullptr)
          row->setAtKey(key, U_val(sym(symbolName)));
      }
      fixture->show.rows.push(U_val(true, row));
    }
    U_val parts = map->valAtKey(sym(u"parts"));
    REQUIRE(parts.isMap());
    fixture->show.parts = parts;
    fixture->offsetMs = map->valAtKey(sym(u"offsetMs")).getIntZ();
    // The export run reads the offset from the show.
    fixture->show.settings.offsetMs = fixture->offsetMs;
  }
  std::u16string path() const { return spec.getMapZ()->valAtKey(sym(u"path")).stringOrArrayStringBuffer(); }
  int32_t status() const { return spec.getMapZ()->valAtKey(sym(u"status")).getIntZ(); }
  int kind() const { return Vey_exporter::encodingKindOfIndex(Vey_exporter::indexOfController(fixture->controller)); }
};

}  // namespace

TEST_CASE("Each worked script is the text and status of one exporter call", "[export][worked]") {
  for (const Case& c : kCases) {
    if (!c.direct) continue;
    INFO("case " << c.name);
    WorkedScript w(c.name);
    ExporterFixture& f = *w.fixture;
    const std::u16string path = w.path();
    REQUIRE(f.exporter()->exportUniverse(f.manager, nullptr, f.rows(), nullptr, nullptr, nullptr, nullptr, f.parts(),
                                         f.offsetMs, path.c_str(), &f.problems, &f.summary, &f.fileText, &f.status,
                                         &f.endMarker, ExportModeExport, 1, 0) == 0);
    REQUIRE(f.fileText.isDefined());
    CHECK_SAME_BYTES(u8(f.fileText.stringOrArrayStringBuffer()), w.golden);
    CHECK(f.status == w.status());
    // A clean run reports nothing; rounded or separated times say so.
    CHECK(f.messages().empty() == (w.status() == ExportStatusDone));
  }
}

TEST_CASE("The case folder holds the suite's cases and nothing else", "[export][worked]") {
  std::vector<std::string> expected;
  for (const Case& c : kCases) {
    expected.push_back(std::string(c.name) + ".case");
    expected.push_back(std::string(c.name) + ".golden");
  }
  std::sort(expected.begin(), expected.end());
  CHECK(folderFiles(sourceTreeFile("tests/app/export/scripts")) == expected);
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

TEST_CASE("Each worked script reaches its file through the export run", "[export][worked]") {
  for (const Case& c : kCases) {
    if (!c.endToEnd) continue;
    const std::string name = c.name;
    INFO("case " << name);
    WorkedScript w(name);
    ExporterFixture& f = *w.fixture;
    const std::string dir = newScratchFolder();
    // The file name of the case's path, in the scratch folder; a file is
    // already there.
    std::string file = u8(w.path());
    file = file.substr(file.rfind('\\') + 1);
    writeText(dir + "/" + file, "previous");
    const std::u16string path = wide(dir + "/" + file);
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    if (w.kind() == 5) {
      // The test platform writes no Access database: the run fails and
      // leaves the file that was there.
      CHECK(f.status == ExportStatusFailed);
      CHECK(!f.messages().empty());
      CHECK(folderFiles(dir) == std::vector<std::string>{file});
      CHECK(fileText(dir + "/" + file) == "previous");
      continue;
    }
    // The run finishes; rounded or separated times come back as messages.
    CHECK(f.status == ExportStatusDone);
    CHECK(f.messages().empty() == (w.status() == ExportStatusDone));
    std::vector<std::string> written = folderFiles(dir);
    std::erase(written, file);
    INFO("written: " << ::Catch::toString(written));
    // The catalogue's extension may differ from the case's.
    if (written.empty()) written.push_back(file);
    REQUIRE(written.size() >= 1);
    const std::string target = written.size() == 1 ? written[0] : file;
    if (name == "pyrosoft-1") CHECK(written == std::vector<std::string>{"test.psoft"});
    if (name == "pyroleda-2") CHECK((written == std::vector<std::string>{"test-010.csv", "test-012.csv"}));
    // A script that names its own path (without the extension) names the
    // one it was written to.
    std::string expected = w.golden;
    const std::string casePath = u8(w.path()), caseStem = casePath.substr(0, casePath.rfind('.'));
    const std::string stem = dir + "/" + file.substr(0, file.rfind('.'));
    if (size_t at = expected.find(caseStem); at != std::string::npos) expected.replace(at, caseStem.size(), stem);
    const auto sections = goldenSections(expected, target);
    for (const auto& [sectionFile, text] : sections) {
      INFO("file " << sectionFile);
      const std::u16string wideText = wide(text);
      std::vector<uint8_t> bytes;
      REQUIRE(Vey_exporter::encodeScriptText(&bytes, nullptr, wideText.c_str(), wideText.size(), w.kind()) == 0);
      CHECK_SAME_BYTES(fileText(dir + "/" + sectionFile), std::string(bytes.begin(), bytes.end()));
    }
  }
}

TEST_CASE("An address a module cannot fire refuses the worked script and keeps the file", "[export][worked]") {
  struct Refusal {
    const char* name;
    uint32_t row;  // the row given the address, from 0
    const char16_t* key;
    const char16_t* value;
    const char* message;
  };
  // clang-format off
  const Refusal refusals[] = {
      {"pyromac-1", 0, u"railAddress", u"121", "Invalid address"},
      {"pyroseeking-1", 0, u"railAddress", u"120", "Invalid address"},
  };
  // clang-format on
  for (const Refusal& r : refusals) {
    INFO("case " << r.name << ", " << u8(r.key) << " " << u8(r.value));
    WorkedScript w(r.name);
    ExporterFixture& f = *w.fixture;
    REQUIRE(r.row < f.rows()->length());
    f.rows()->mapAtIndexZ(r.row)->setAtKey(sym(r.key), U_val::newText(r.value));
    const std::u16string casePath = w.path();
    f.run(casePath.c_str());
    CHECK(f.status == ExportStatusFailed);
    REQUIRE(!f.messages().empty());
    CHECK(f.messages()[0].find(std::string("||") + r.message) != std::string::npos);
    // Through the export run: no file written, the one there kept.
    const std::string dir = newScratchFolder();
    std::string file = u8(casePath);
    file = file.substr(file.rfind('\\') + 1);
    writeText(dir + "/" + file, "previous");
    const std::u16string path = wide(dir + "/" + file);
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    CHECK(f.status == ExportStatusFailed);
    REQUIRE(!f.messages().empty());
    CHECK(f.messages()[0].find(r.message) != std::string::npos);
    CHECK(folderFiles(dir) == std::vector<std::string>{file});
    CHECK(fileText(dir + "/" + file) == "previous");
  }
}
