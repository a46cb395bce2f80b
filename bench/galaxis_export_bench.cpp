// Times the Galaxis exporter on a version 2.6 show: EVENTS events (default
// 1000) on 100-output modules over 20 positions, exported and encoded as
// the export run writes the file (code page 1252, CR LF). Prints the lines
// and bytes written and the wall time of the export and of the encoding,
// against the target (50 ms for 1,000 events, growing no faster than the
// events), with SLOW when it misses it. The addresses stay valid at every
// size: a universe has 99 rails of 100 pins, so past 9,900 events each pin
// fires more devices at its one time.
//   corvel_galaxis_export_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "bench_export_show.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The rails a Galaxis universe has.
constexpr int kRails = 99;

std::u16string number(int n) { return U_string::fromUtf8String(std::to_string(n)); }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::atoi(argv[1]) : 1000;
  BenchShow show;
  U_val part = U_val::newMap();
  part.setAtKey(S::internalDelay.get(), U_val(2000));
  part.setAtKey(S::description.get(), U_val::newText(u"Red peony"));
  part.setAtKey(S::size.get(), U_val(76200.0));
  show.parts.setAtKey(U::internSymbol(u"shell"), part);
  for (int p = 0; p < 20; ++p)
    show.positions.push_back({U::internSymbol((u"pos" + number(p)).c_str()), p * 2.5, 1.0, 0.0, 3.0, U_fori()});
  for (int i = 0; i < events; ++i) {
    U_val row = U_val::newMap();
    row.setAtKey(S::sid.get(), U_val(i + 1));
    const int cue = i % (kRails * 100);
    row.setAtKey(S::actionTime.get(), U_val(3000 + cue * 250));
    row.setAtKey(S::moduleType.get(), U_val(U::internSymbol(u"galaxis_100ch_v2p6")));
    row.setAtKey(S::railAddress.get(), U_val::newText(number(1 + cue / 100).c_str()));
    row.setAtKey(S::pinAddress.get(), U_val::newText(number(1 + cue % 100).c_str()));
    row.setAtKey(S::partNumber.get(), U_val(U::internSymbol(u"shell")));
    row.setAtKey(S::position.get(), U_val(U::internSymbol((u"pos" + number(i % 20)).c_str())));
    row.setAtKey(S::numDevices.get(), U_val(1));
    show.rows.push(row);
  }
  Vey_exporter manager(nullptr, std::make_unique<Vey_catalogueExportSource>());
  Vey_simpleExporterApi* galaxis = manager.exporter(Vey_exporter::indexOfController(S::galaxis.get()));
  // The show's settings are the defaults: no custom module, no offset.
  Vey_exportRun run = manager.newRun(&show, ExportModeExport);
  run.groupRows = show.rows.getArrayZ();
  run.path = u"bench.gs2";
  const auto start = std::chrono::steady_clock::now();
  galaxis->exportUniverse(run);
  const double exportSeconds = secondsSince(start);
  const U_val text = run.result.fileText;
  const int32_t status = run.result.status;
  const char16_t* chars = text.stringOrArrayStringBuffer();
  const size_t length = chars ? std::char_traits<char16_t>::length(chars) : 0;
  std::vector<uint8_t> bytes;
  const auto encodeStart = std::chrono::steady_clock::now();
  Vey_exporter::encodeScriptText(&bytes, nullptr, chars, length,
                                 Vey_exporter::encodingKindOfIndex(Vey_exporter::indexOfController(S::galaxis.get())));
  const double encodeSeconds = secondsSince(encodeStart);
  size_t lines = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) lines += bytes[i] == '\r' && bytes[i + 1] == '\n';
  std::printf("events %d  status %d  lines %zu  bytes %zu\n", events, status, lines, bytes.size());
  std::printf("export %.3f s  encoding %.3f s  total %.3f s\n", exportSeconds, encodeSeconds,
              exportSeconds + encodeSeconds);
  const double target = 0.050 * std::max(1, events) / 1000;
  std::printf("target: total < %.3f s%s\n", target, exportSeconds + encodeSeconds < target ? "" : "  SLOW");
  if (status != ExportStatusDone && run.result.problems.isArray())
    for (uint32_t i = 0; i < run.result.problems.length() && i < 5; ++i) {
      const char16_t* problem = run.result.problems.getArrayZ()->valAtIndex(i).stringOrArrayStringBuffer();
      std::fprintf(stderr, "%s\n", problem ? U_string::toUtf8String(problem).c_str() : "(not a text)");
    }
  return status == ExportStatusDone ? 0 : 1;
}
