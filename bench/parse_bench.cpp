// Times the effect description parser on a sample of descriptions (one a
// line, "#" lines left out; default bench/data/vdl_descriptions.txt of the
// application folder), as opening a show parses every distinct effect: the
// token lists alone, and full parses with their item info. Each parse goes
// to the parser itself, so no cache answers. Prints descriptions per second
// on this one thread. With a least rate, the program ends with 1 when full
// parses per processor second fall below it (the check that a vocabulary
// change kept the parser fast enough to open a show).
//   corvel_parse_bench [FILE] [SECONDS] [LEAST_FULL_PARSES_PER_SECOND]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_descriptions.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rate {
  double perSecond;     // of the clock on the wall
  double perCpuSecond;  // of this process's processor time
};

// Runs one pass over the descriptions until the time is spent; answers the
// number of descriptions done per second, by the wall and by the processor
// time the program had (on a shared machine the wall clock runs on while
// other programs have the processor).
template <class Each>
Rate rateOf(const std::vector<std::u16string>& descriptions, double seconds, Each each) {
  const Clock::time_point begin = Clock::now();
  const std::clock_t cpuBegin = std::clock();
  size_t done = 0;
  double elapsed = 0;
  do {
    for (const std::u16string& d : descriptions) each(d);
    done += descriptions.size();
    elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  } while (elapsed < seconds);
  const double cpu = double(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
  return Rate{double(done) / elapsed, cpu > 0 ? double(done) / cpu : 0};
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 && *argv[1] ? argv[1] : nullptr;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
  const double least = argc > 3 ? std::atof(argv[3]) : 0.0;
  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  int status = 0;
  {
    Vdl_builder builder;
    builder.init(platform);
    std::shared_ptr<Vdl_parser> parser = builder.parser();
    std::vector<std::u16string> descriptions = readDescriptions(platform, path);
    if (!parser || descriptions.empty()) {
      std::fprintf(stderr, "no parser or no descriptions\n");
      status = 1;
    } else {
      size_t sink = 0;
      const Rate tokenLists = rateOf(descriptions, seconds, [&](const std::u16string& d) {
        sink += Vdl_tokens::newTokenList(parser->vocabulary(), false, d.c_str(), U_val(), true, 0).length();
      });
      const Rate parses = rateOf(descriptions, seconds, [&](const std::u16string& d) {
        U_val parse = parser->parse(U_val::newText(d.c_str()), U_val());
        sink += Vdl_parse::newItemInfo(parse)[U_val(S::launchInstances.get())].length();
      });
      std::printf("%zu descriptions\n", descriptions.size());
      std::printf("token lists: %.0f per second (%.0f per processor second)\n", tokenLists.perSecond,
                  tokenLists.perCpuSecond);
      std::printf("full parses with item info: %.0f per second (%.0f per processor second)\n", parses.perSecond,
                  parses.perCpuSecond);
      std::printf("(%zu)\n", sink);
      // Measured on the processor time: the wall clock says as much about
      // the other programs of the machine as about the parser.
      if (parses.perCpuSecond < least) {
        std::printf("below the least rate of %.0f full parses per processor second\n", least);
        status = 1;
      }
    }
  }
  K_platformApi::releasePlatform(&platform);
  return status;
}
