// The table of firing-pattern codes and its lookup.
#include "vdl/rows/vdl_firing_pattern_codes.h"

#include "u/text/u_char.h"

namespace Vdl_firingPatternCodes {

const char16_t* const kCodes[kNumCodes] = {
    u"str", u"stl", u"stt", u"alr", u"all", u"alt", u"arr", u"arl", u"art", u"fnr", u"fnl", u"fnt",
    u"blr", u"bll", u"blt", u"brr", u"brl", u"brt", u"cto", u"otc", u"tri", u"trx", u"vst",
};

// Looks at three units at most, so a longer text matches on its prefix: "FNTx" gives 11, the index
// of fnt.
int indexOf(const char16_t* text) {
  if (!text) return -1;
  char16_t lower[3];
  for (int i = 0; i < 3; ++i) {
    // Stopping at the terminator keeps a text of one or two units from being read past its end.
    if (!text[i]) return -1;
    lower[i] = U_char::toLowerUnit(text[i]);
  }
  for (size_t c = 0; c < kNumCodes; ++c)
    if (kCodes[c][0] == lower[0] && kCodes[c][1] == lower[1] && kCodes[c][2] == lower[2]) return int(c);
  return -1;
}

}  // namespace Vdl_firingPatternCodes
