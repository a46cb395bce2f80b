// Times part templates read from descriptions, as the parts import's row
// completion and the collections' first dry run read them: the 500
// different descriptions of the collections benchmark, then the sample
// descriptions of bench/data/vdl_descriptions.txt. Every description is
// read afresh (no template is kept between reads). Prints the median of
// RUNS runs of each set and the time per description. With "dump FILE",
// writes every description's full parse map and part template to FILE
// instead, one a line, to compare the parser's answers before and after a
// change.
//   corvel_part_templates_bench [RUNS] [COUNT]
//   corvel_part_templates_bench dump FILE
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/addressing/vey_part_templates.h"
#include "bench_descriptions.h"
#include "bench_timing.h"
#include "k/win32/k_win32_platform.h"
#include "parts_bench_support.h"
#include "u/text/u_string.h"
#include "u/value/u_val_build.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace {

double readAll(Vdl_builder& builder, const std::vector<std::u16string>& texts, int runs) {
  return benchTiming::medianMs(runs, [&](int) {
    for (const std::u16string& text : texts) Vey_functions::newPartTemplateFromInputDescription(builder, text.c_str());
  });
}

std::string printed(const U_val& value) {
  U_val text = U::printified(value);
  const char16_t* units = text.stringOrArrayStringBuffer();
  return units ? U_string::toUtf8String(units) : std::string();
}

int dump(Vdl_builder& builder, const std::vector<std::u16string>& texts, const char* path) {
  std::ofstream out(path, std::ios::binary);
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  if (!out || !parser) return 1;
  for (const std::u16string& text : texts) {
    out << printed(parser->parse(U_val::newText(text.c_str()), U_val())) << "\n";
    out << printed(Vey_functions::newPartTemplateFromInputDescription(builder, text.c_str())) << "\n";
  }
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dumping = argc > 2 && std::string(argv[1]) == "dump";
  const int runs = argc > 1 && !dumping ? std::max(1, std::atoi(argv[1])) : 3;
  const int count = argc > 2 && !dumping ? std::max(1, std::atoi(argv[2])) : 500;
  K_platformApi* platform = newWin32Platform();
  if (!platform) return 1;
  int status = 0;
  {
    Vdl_builder builder;
    builder.init(platform);
    std::vector<std::u16string> distinct;
    for (int i = 0; i < count; ++i) distinct.push_back(partsBench::distinctDescription(i));
    std::vector<std::u16string> samples = readDescriptions(platform, nullptr);
    if (samples.size() > size_t(count)) samples.resize(size_t(count));
    if (dumping) {
      std::vector<std::u16string> all = distinct;
      all.insert(all.end(), samples.begin(), samples.end());
      status = dump(builder, all, argv[2]);
    } else {
      const double distinctMs = readAll(builder, distinct, runs);
      const double samplesMs = readAll(builder, samples, runs);
      std::printf("%zu different descriptions: %.1f ms (%.3f ms each)\n", distinct.size(), distinctMs,
                  distinctMs / double(distinct.size()));
      std::printf("%zu sample descriptions: %.1f ms (%.3f ms each)\n", samples.size(), samplesMs,
                  samplesMs / double(std::max<size_t>(samples.size(), 1)));
    }
  }
  K_platformApi::releasePlatform(&platform);
  return status;
}
