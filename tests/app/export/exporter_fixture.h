// A fixture for one exporter's tests: the manager over the real catalogue,
// parts with sizes, rows at positions, and a run of the controller's
// exporter as the write step runs it, its text encoded by the controller's
// encoding kind. The show is absent unless a test gives it, as in the
// controllers' worked examples (messages then carry no row context).
#pragma once

#include <string>
#include <vector>

#include "bucket_fixture.h"

struct ExporterFixture : BucketFixture {
  U_symbol* controller;
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;
  int32_t offsetMs = 0;
  const char16_t* customTemplate = nullptr;
  U_symbol* customController = nullptr;
  // The show the exporter is given (none, as in the examples).
  Vey_exportShowApi* givenShow = nullptr;

  explicit ExporterFixture(U_symbol* c) : controller(c) {}

  Vey_simpleExporterApi* exporter() { return manager.exporter(Vey_exporter::indexOfController(controller)); }
  // A part with a size in microns (a whole value: typed in inches).
  U_map* sizedPart(const char16_t* number, int32_t internalDelay, const char16_t* description, double size) {
    U_map* made = part(number, internalDelay, description);
    made->setAtKey(S::size.get(), U_val(size));
    return made;
  }
  // A row at a position (its sid the next one).
  U_map* at(int32_t time, const char16_t* partNumber, const char16_t* position, const char16_t* rail,
            const char16_t* pin, const char16_t* moduleType) {
    U_map* made = row(int(rows()->length()) + 1, time, moduleType, rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(position)));
    return made;
  }
  // The exporter on the show's rows; the text's bytes as the write step
  // encodes them (empty without a text).
  std::string run(const char16_t* path, int32_t mode = ExportModeExport, bool withText = true) {
    Vey_exportRun run = newRun(givenShow, mode);
    run.customModuleRailAddressTemplate = customTemplate;
    run.customModuleControllerType = customController;
    run.offsetMs = offsetMs;
    run.path = path ? path : u"";
    run.textWanted = withText;
    fileText = U_val();
    REQUIRE(runExporter(exporter(), run, &problems, &summary, &fileText, &status, &endMarker) == 0);
    const char16_t* text = fileText.isDefined() ? fileText.stringOrArrayStringBuffer() : nullptr;
    if (!text) return "";
    // The Access route takes the text as it is.
    const int kind = Vey_exporter::encodingKindOfIndex(Vey_exporter::indexOfController(controller));
    if (kind == 5) return u8(text);
    std::vector<uint8_t> bytes;
    REQUIRE(Vey_exporter::encodeScriptText(&bytes, nullptr, text, std::char_traits<char16_t>::length(text), kind) == 0);
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> messages() const { return texts(problems); }
};

// One run mode of a check and the messages the run hands back.
struct CheckModeCase {
  int32_t mode;
  std::vector<std::string> problems;
};

// For each case a new fixture with the rows addRows makes, run in the
// case's mode: the run stops after its stage with status 1, no text, no
// summary and the case's messages.
template <class Fixture>
void checkModes(const std::vector<CheckModeCase>& cases, void (*addRows)(Fixture&), const char16_t* path) {
  for (const CheckModeCase& c : cases) {
    INFO("mode " << c.mode);
    Fixture f;
    addRows(f);
    CHECK(f.run(path, c.mode).empty());
    CHECK(f.messages() == c.problems);
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary).empty());
  }
}

// The caller's rows after a run: all there, in the order they were added.
inline void checkRowsAsAdded(ExporterFixture& f, uint32_t count) {
  REQUIRE(f.rows()->length() == count);
  for (uint32_t i = 0; i < count; ++i) CHECK(f.rows()->mapAtIndexZ(i)->valAtKey(S::sid.get()).getIntZ() == int(i + 1));
}
