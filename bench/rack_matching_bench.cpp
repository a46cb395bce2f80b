// Times rack matching: EVENTS events (default 5000) spread over 50 positions
// matched against 500 rack parts of mixed descriptions (plain, fanned,
// adjustable rows, posts and tubes, cake racks, row lengths). Prints the
// number of racks opened, the unmatched count, the wall time against its
// target (100 ms up to 5,000 events, 1 s up to 50,000; SLOW when missed)
// and a digest of the racks' printed rows, to compare two builds.
//   corvel_rack_matching_bench [EVENTS]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/addressing/racks/vey_rack_matching.h"
#include "rack_matching_descriptions.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"

namespace {

std::u16string number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  std::string text(buffer);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
  int events = argc > 1 ? std::atoi(argv[1]) : 5000;
  const auto& descriptions = kRackMatchingDescriptions;
  const double sizes[] = {50, 75, 100};
  std::u16string racks = u"[";
  for (int i = 0; i < 500; ++i) {
    racks += u"{[partNumber r" + number(i) + u"] [partType rack] [vdl \"" + descriptions[i % 10] + u"\"] [numTubes " +
             number(6 + i % 11) + u"] [size " + number(sizes[(i / 10) % 3] * 1000) + u".2] [sid " + number(i) + u"]}";
  }
  racks += u"]";
  const char16_t* parts[] = {u"p110", u"p100", u"p102", u"p120"};
  const double tilts[] = {0, 0, 30, -30, 15};
  const double pans[] = {0, 90, 0, 45, -90};
  std::u16string rows = u"[";
  for (int i = 0; i < events; ++i) {
    rows += u"{[partNumber " + std::u16string(parts[i % 4]) + u"] [position pos" + number(i % 50) + u"] [actionTime " +
            number(i * 10) + u"] [sid " + number(i) + u"] [pan " + number(pans[(i / 4) % 5]) + u"] [tilt " +
            number(tilts[(i / 3) % 5]) + u"]}";
  }
  rows += u"]";
  U_val rackParts = U::read(racks.c_str());
  U_val eventRows = U::read(rows.c_str());
  U_val effectParts = U::read(
      u"{[p110 {[partNumber p110] [partType single_shot] [size 75000.2]}]"
      u" [p100 {[partNumber p100] [partType shell] [size 75000.2]}]"
      u" [p102 {[partNumber p102] [partType comet] [size 50000.2]}]"
      u" [p120 {[partNumber p120] [partType cake] [size 100000.2]}]}");

  auto start = std::chrono::steady_clock::now();
  int32_t unmatched = 0;
  U_val opened(false, Vey_racks::newMatchedRacks(eventRows.getArrayZ(), rackParts.getArrayZ(), &unmatched,
                                                 effectParts.getMapZ()));
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::string printed = U::sprint(opened).toStdString();
  uint64_t digest = 14695981039346656037ull;
  for (unsigned char c : printed) {
    digest ^= c;
    digest *= 1099511628211ull;
  }
  const double target = events <= 5000 ? 100 : 1000;
  std::printf("%d events, 50 positions, 500 rack parts: %u racks opened, %d unmatched, %.1f ms (target < %.0f ms)%s\n",
              events, opened.length(), unmatched, ms, target, ms < target ? "" : "  SLOW");
  std::printf("racks digest %016llx\n", static_cast<unsigned long long>(digest));
  return 0;
}
