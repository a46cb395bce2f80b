// Times the reading of a show clipboard text of LINES marked lines (default
// 10,000) across three tables, the median of 21 runs (the target is under
// 20 ms).
//   corvel_clipboard_text_bench [LINES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/clipboard/vey_clipboard_text.h"
#include "bench_timing.h"
#include "u/array/u_array.h"

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::max(3, std::atoi(argv[1])) : 10000;
  std::u16string text = u"##scriptHeader\tactionTime\tpartNumber\tposition\n";
  const char16_t* markers[] = {u"##scriptRow\t", u"##positionsRow\t", u"##partsRow\t"};
  for (int i = 1; i < lines; ++i) {
    std::u16string n;
    for (char c : std::to_string(i)) n += char16_t(c);
    text += markers[i % 3] + n + u"\tP" + n + u"\tA-" + n + u"\n";
  }
  int groups = 0;
  double ms = benchTiming::medianMs(21, [&](int) {
    U_val texts = U_val::newArray(), tables = U_val::newArray();
    Vey_clipboardText::readMarkedText(text.data(), text.size(), texts.getArrayZ(), tables.getArrayZ());
    groups = int(tables.getArrayZ()->length());
  });
  std::printf("readMarkedText of %d lines (%d tables): %.2f ms\n", lines, groups, ms);
  return 0;
}
