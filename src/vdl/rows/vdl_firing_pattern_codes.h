// The firing-pattern codes of a row of tubes: three lower-case letters, the
// first two naming the angle scheme (st straight up, al and ar every tube to
// one side, fn a fan over the whole spread, bl and br a fan over one half,
// ct/ot and tr/tx/vs special layouts), the third the order (r first to last,
// l last to first, t all at once). The one table every part of the parser
// that reads or recognises codes refers to.
#pragma once

#include <cstddef>

namespace Vdl_firingPatternCodes {

constexpr size_t kNumCodes = 23;
extern const char16_t* const kCodes[kNumCodes];

// The index in kCodes of the three units at text, compared lower-cased (ASCII
// and the case tables); -1 when they are no code or the text is shorter.
int indexOf(const char16_t* text);

}  // namespace Vdl_firingPatternCodes
