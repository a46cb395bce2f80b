// A manager over the real firing-system catalogue, a show of the rows a
// test makes, the parts they name, and runs over them: what the bucket, consolidation and
// exporter tests build their rows in.
#pragma once

#include <memory>
#include <string>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct BucketFixture {
  TestPlatform platform;
  Vey_exporter manager{&platform, std::make_unique<Vey_catalogueExportSource>()};
  FakeShow show;

  // A part of the show's parts map (a new one, or the one of that number).
  U_map* part(const char16_t* number, int32_t internalDelay = 0, const char16_t* description = nullptr) {
    U_val record = U_val::newMap();
    record.setAtKey(S::internalDelay.get(), U_val(internalDelay));
    if (description) record.setAtKey(S::description.get(), U_val::newText(description));
    show.parts.setAtKey(U::internSymbol(number), record);
    return record.getMapZ();
  }
  // A script row, also put into the show's rows (its time text "t=<ms>").
  U_map* row(int sid, int32_t actionTime, const char16_t* moduleType, const char16_t* rail, const char16_t* pin,
             const char16_t* partNumber) {
    U_val r = newRow(spec(sid).at(actionTime).type(moduleType).rail(rail).pin(pin).part(partNumber));
    show.rows.push(r);
    return r.getMapZ();
  }
  U_array* rows() { return show.rows.getArrayZ(); }
  U_map* parts() { return show.parts.getMapZ(); }
  // A run over the manager's catalogue and platform, the given show (none
  // by default), the test's rows and parts and no settings of a show: the
  // test sets those it needs.
  Vey_exportRun newRun(Vey_exportShowApi* forShow = nullptr, int32_t mode = ExportModeExport) {
    Vey_exportRun run;
    run.catalogue = manager.catalogue();
    run.platform = manager.platform();
    run.show = forShow;
    run.mode = mode;
    run.partNumbers = parts();
    run.groupRows = rows();
    return run;
  }
};

// The exporter on the run, as the write step calls it; when it ran, its
// result goes to the outs (the text only when the run wants one).
inline int runExporter(Vey_simpleExporterApi* exporter, Vey_exportRun& run, U_val* problems, U_val* summary,
                       U_val* fileText, int32_t* status, int32_t* endMarker) {
  const int answer = exporter->exportUniverse(run);
  if (answer != 0) return answer;
  *problems = run.result.problems;
  *summary = run.result.summary;
  if (run.textWanted) *fileText = run.result.fileText;
  *status = run.result.status;
  *endMarker = run.result.endMarker;
  return answer;
}

// The manager's write step on one group of the run; when the exporter ran,
// the write step's result goes to the outs.
inline int writeGroup(Vey_exporter& writer, Vey_simpleExporterApi* exporter, Vey_exportRun& run, int encodingKind,
                      const char16_t* basePath, const char16_t* extension, U_val* problems, U_val* summary,
                      int32_t* status) {
  const int answer = writer.writeExport(exporter, run, encodingKind, basePath, extension);
  if (answer != 0) return answer;
  *problems = run.result.problems;
  *summary = run.result.summary;
  *status = run.result.status;
  return answer;
}

inline U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
