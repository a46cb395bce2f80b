// The six-shells show the addressing tests share: six shells at posa,
// straight up, and one rack of five tubes at posa and one at posb (shells
// need no rack larger than their own size). Each table's rows as value text,
// in the order they are added; the show's module type is the caller's.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/show/vey_table_templates.h"

namespace SixShellsRows {

inline std::vector<std::pair<int, std::u16string>> tables() {
  std::u16string script = u"[";
  for (int i = 0; i < 6; ++i)
    script += u"{[actionTime " + std::u16string(1, char16_t(u'0' + i)) +
              u"300] [position posa] [pan 0] [tilt 0] [partNumber s75]} ";
  script += u"]";
  return {{Vey_tables::KindParts,
           u"[{[partNumber s75] [partType shell] [size .075]} {[partNumber r100] [partType rack] [numTubes 5] [size "
           u".075]}]"},
          {Vey_tables::KindPositions, u"[{[position posa]} {[position posb]}]"},
          {Vey_tables::KindLayout,
           u"[{[rack 1000] [partNumber r100] [position posa] [rackAngle [0 0 0]]}"
           u" {[rack 1001] [partNumber r100] [position posb] [rackAngle [0 0 0]]}]"},
          {Vey_tables::KindScript, script}};
}

}  // namespace SixShellsRows
