// Times every firing system's exporter on EVENTS events (default 1,000 and
// then 10,000) of valid addresses: for each of the 23 controllers one of its
// module types, its rails and pins numbered as its address template reads
// them (the bench checks each address against the catalogue and reports the
// ones that do not read). Past the number of pins a show's addresses can
// name, each pin fires more devices at its one time. Prints per controller
// the export status, the bytes of its encoded script, the median of three
// export times against the target (50 ms at 1,000 events, 10 times that at
// 10,000; SLOW when missed) and a digest of the bytes, to compare builds.
//   corvel_exporters_bench [EVENTS [CONTROLLER]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "bench_export_show.h"
#include "bench_timing.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

std::u16string text(const std::string& s) { return U_string::fromUtf8String(s); }

// How a controller's addresses are written: the rail as a number (two hex
// digits when hexRail, and then the pin in hex too), with a second part
// "-s" (two digits when wide) when sections > 0; the pin as a number from
// pinBase, two digits when widePin, or a letter from "A" when letterPin.
struct Family {
  const char* controller;
  const char* moduleType;
  int rails;
  int sections;
  bool wideSection;
  int pins;
  int pinBase;
  bool hexRail;
  bool widePin;
  bool letterPin;
};

const Family kFamilies[] = {
    {"apex", "apex_m32", 99, 0, false, 32, 1, false, false, false},
    {"cobra", "cobra_18m_100ths", 99, 0, false, 18, 1, false, false, false},
    {"csv", "csv_16ch", 99, 0, false, 16, 1, false, false, false},
    {"explo", "explo_70k", 99, 0, false, 70, 1, false, false, false},
    {"firecontrol", "firecontrol_fm16", 999, 0, false, 16, 0, false, false, true},
    {"firelinxLt", "firelinxLt_64ch", 999, 0, false, 64, 1, false, false, false},
    {"parente", "firemaster_24ch", 99, 0, false, 24, 1, false, false, false},
    {"fireone", "fireone_fm", 99, 0, false, 32, 1, false, false, false},
    {"firepioneer", "firepioneer_32ch_csv", 99, 0, false, 32, 1, false, false, false},
    {"firetek", "firetek_m48", 99, 4, false, 12, 1, false, false, false},
    {"galaxis", "galaxis_100ch_v2p6", 99, 0, false, 100, 1, false, false, false},
    {"piroshow", "piroshow_30ch", 99, 0, false, 30, 1, false, false, false},
    {"pirotex", "pirotex_10ms_32_pin_module", 99, 0, false, 32, 1, false, false, false},
    {"pyrodigital", "pyrodigital_fm_30fps", 255, 0, false, 15, 1, true, false, false},
    {"pyroleda", "pyroleda_f3", 99, 0, false, 32, 1, false, false, false},
    {"pyromac", "pyromac_32ch", 99, 0, false, 32, 1, false, false, false},
    {"pyroneo", "pyroneo_20ch", 99, 0, false, 20, 1, false, false, false},
    {"rfremotech", "rfremotech_32q", 99, 50, true, 32, 1, false, false, false},
    {"rjequipamentos", "rjequipamentos_mdrx8", 99, 0, false, 8, 1, false, false, false},
    {"pyroseeking", "pyroseeking_32c", 99, 0, false, 32, 0, false, true, false},
    {"pyrosoft", "pyrosoft_50c", 99, 0, false, 50, 1, false, false, false},
    {"pyrotronix", "ptx_16ch_30ms", 99, 0, false, 16, 1, false, false, false},
    {"starfire", "starfire_fm", 99, 0, false, 32, 1, false, false, false},
};

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::u16string railText(const Family& f, int rail, int section) {
  std::string r;
  if (f.hexRail) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", rail);
    r = buffer;
  } else {
    r = std::to_string(rail);
  }
  if (f.sections > 0) r += "-" + (f.wideSection ? twoDigits(section) : std::to_string(section));
  return text(r);
}

std::u16string pinText(const Family& f, int pin) {
  if (f.letterPin) return std::u16string(1, char16_t(u'A' + pin));
  if (f.hexRail) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%X", pin);
    return text(buffer);
  }
  return text(f.widePin ? twoDigits(pin) : std::to_string(pin));
}

// The family's show of the given size; the count of addresses that do not
// read under the module type's template goes to *unreadable.
void fillShow(BenchShow* show, const Family& f, int events, Vey_exportCatalogueApi* catalogue, int* unreadable) {
  U_val part = U_val::newMap();
  part.setAtKey(S::internalDelay.get(), U_val(2000));
  part.setAtKey(S::description.get(), U_val::newText(u"Red peony"));
  part.setAtKey(S::size.get(), U_val(76200.0));
  part.setAtKey(S::partType.get(), U_val(U::internSymbol(u"shell")));
  show->parts.setAtKey(U::internSymbol(u"shell"), part);
  for (int p = 0; p < 20; ++p)
    show->positions.push_back(
        {U::internSymbol((u"pos" + text(std::to_string(p))).c_str()), p * 2.5, 1.0, 0.0, 3.0, U_fori()});
  U_symbol* moduleType = U::internSymbol(text(f.moduleType).c_str());
  const int sections = std::max(1, f.sections);
  const int addresses = f.rails * sections * f.pins;
  *unreadable = 0;
  for (int i = 0; i < events; ++i) {
    const int cue = i % addresses;
    const int rail = 1 + cue / (sections * f.pins);
    const int section = 1 + (cue / f.pins) % sections;
    const int pin = f.pinBase + cue % f.pins;
    const std::u16string r = railText(f, rail, section), p = pinText(f, pin);
    uint32_t railNumber = 0;
    int32_t pinNumber = 0;
    const char16_t* readTemplate = nullptr;
    if (catalogue->readRailAndPinAddress(nullptr, nullptr, moduleType, r.c_str(), p.c_str(), &railNumber, &pinNumber,
                                         &readTemplate) != Ok)
      ++*unreadable;
    U_val row = U_val::newMap();
    row.setAtKey(S::sid.get(), U_val(i + 1));
    row.setAtKey(S::actionTime.get(), U_val(3000 + cue * 250));
    row.setAtKey(S::moduleType.get(), U_val(moduleType));
    row.setAtKey(S::railAddress.get(), U_val::newText(r.c_str()));
    row.setAtKey(S::pinAddress.get(), U_val::newText(p.c_str()));
    row.setAtKey(S::partNumber.get(), U_val(U::internSymbol(u"shell")));
    row.setAtKey(S::position.get(), U_val(U::internSymbol((u"pos" + text(std::to_string(i % 20))).c_str())));
    row.setAtKey(S::numDevices.get(), U_val(1));
    show->rows.push(row);
  }
}

uint64_t digestOf(const std::vector<uint8_t>& bytes) {
  uint64_t digest = 14695981039346656037ull;
  for (uint8_t c : bytes) {
    digest ^= c;
    digest *= 1099511628211ull;
  }
  return digest;
}

// Every family at one size; false when one failed or had unreadable
// addresses.
bool runSize(int events, const std::string& only) {
  const double target = events <= 1000 ? 50 : 500;
  std::printf("%d events (target < %.0f ms each):\n", events, target);
  bool ok = true;
  int slow = 0;
  for (const Family& f : kFamilies) {
    if (!only.empty() && only != f.controller) continue;
    Vey_exporter manager(nullptr, std::make_unique<Vey_catalogueExportSource>());
    const int index = Vey_exporter::indexOfController(U::internSymbol(text(f.controller).c_str()));
    Vey_simpleExporterApi* exporter = index > 0 ? manager.exporter(index) : nullptr;
    if (!exporter) {
      std::printf("  %-15s no exporter\n", f.controller);
      ok = false;
      continue;
    }
    BenchShow show;
    int unreadable = 0;
    fillShow(&show, f, events, manager.catalogue(), &unreadable);
    int32_t status = 0;
    U_val problem;
    std::vector<uint8_t> bytes;
    const double ms = benchTiming::medianMs(3, [&](int) {
      Vey_exportRun run = manager.newRun(&show, ExportModeExport);
      run.groupRows = show.rows.getArrayZ();
      run.path = u"bench";
      exporter->exportUniverse(run);
      status = run.result.status;
      problem = run.result.problems.isArray() && run.result.problems.length() > 0
                    ? run.result.problems.getArrayZ()->valAtIndex(0)
                    : U_val();
      const U_val fileText = run.result.fileText;
      const char16_t* chars = fileText.stringOrArrayStringBuffer();
      const size_t length = chars ? std::char_traits<char16_t>::length(chars) : 0;
      const int kind = Vey_exporter::encodingKindOfIndex(index);
      bytes.clear();
      if (kind >= 1 && kind <= 4) Vey_exporter::encodeScriptText(&bytes, nullptr, chars, length, kind);
      else bytes.assign(reinterpret_cast<const uint8_t*>(chars), reinterpret_cast<const uint8_t*>(chars + length));
    });
    const bool failed = status == ExportStatusFailed || unreadable > 0;
    if (failed) ok = false;
    if (ms >= target) ++slow;
    if (status != ExportStatusDone && problem.isDefined())
      std::printf(
          "  %-15s first message: %s\n", f.controller,
          U_string::toUtf8String(problem.stringOrArrayStringBuffer() ? problem.stringOrArrayStringBuffer() : u"")
              .c_str());
    std::printf("  %-15s %-28s status %d  unreadable %d  %8zu bytes  %8.1f ms%s  digest %016llx\n", f.controller,
                f.moduleType, status, unreadable, bytes.size(), ms, ms < target ? "" : "  SLOW",
                static_cast<unsigned long long>(digestOf(bytes)));
  }
  std::printf("%d events: %d of %zu controllers SLOW\n", events, slow, std::size(kFamilies));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000};
  if (argc > 1) sizes = {std::max(1, std::atoi(argv[1]))};
  bool ok = true;
  const std::string only = argc > 2 ? argv[2] : "";
  for (int events : sizes) ok = runSize(events, only) && ok;
  return ok ? 0 : 1;
}
