// The font keys of the renderers' font table: the twelve faces every back end
// builds, by family, weight and style.
#include "k/pixmap/k_font_keys.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

// clang-format off
const K_fontKey K_fontKeys::kTable[K_fontKeys::kCount] = {
  {S::Helvetica,                     S::Helvetica, 1, false, false, u"FreeSans.ttf"},
  {S::tx_Helvetica_dash_Bold,        S::Helvetica, 1, true,  false, u"FreeSansBold.ttf"},
  {S::tx_Helvetica_dash_Oblique,     S::Helvetica, 1, false, true,  u"FreeSansOblique.ttf"},
  {S::tx_Helvetica_dash_BoldOblique, S::Helvetica, 1, true,  true,  u"FreeSansBold.ttf"},
  {S::Courier,                       S::Courier,   2, false, false, u"FreeSans.ttf"},
  {S::tx_Courier_dash_Bold,          S::Courier,   2, true,  false, u"FreeSansBold.ttf"},
  {S::tx_Courier_dash_Oblique,       S::Courier,   2, false, true,  u"FreeSansOblique.ttf"},
  {S::tx_Courier_dash_BoldOblique,   S::Courier,   2, true,  true,  u"FreeSansBold.ttf"},
  {S::tx_Times_dash_Roman,           S::Times,     3, false, false, u"FreeSans.ttf"},
  {S::tx_Times_dash_Bold,            S::Times,     3, true,  false, u"FreeSansBold.ttf"},
  {S::tx_Times_dash_Italic,          S::Times,     3, false, true,  u"FreeSansOblique.ttf"},
  {S::tx_Times_dash_BoldItalic,      S::Times,     3, true,  true,  u"FreeSansBold.ttf"},
};
// clang-format on

int lookupFontKey(U_symbol** outKey, U_symbol* style, U_symbol* weight, U_symbol* family) {
  // On failure the result is 1 and *outKey keeps what the caller put there; defaultFont in the
  // interpreter relies on that for its fallback.
  if (!outKey) return 1;
  bool bold = weight == S::bold.get();
  // Italic and oblique are the same request here, since each family in the table has just one
  // slanted face per weight.
  bool slanted = style == S::italic.get() || style == S::oblique.get();
  // A weight or style outside the known words is refused instead of being read as normal, so light
  // finds no font.
  if ((!bold && weight != S::normal.get()) || (!slanted && style != S::normal.get())) return 1;
  for (const K_fontKey& f : K_fontKeys::kTable)
    if (f.family.get() == family && f.bold == bold && f.slanted == slanted) {
      *outKey = f.key.get();
      return 0;
    }
  return 1;
}

U_symbol* fontKeyFromName(U_symbol* family) {
  const char16_t* name = family ? family->name_ : nullptr;
  if (!name) return nullptr;
  // Matches anywhere in the name, so "Times New Roman Bold Italic" has times, bold and italic and
  // gives the key tx_Times_dash_BoldItalic.
  auto has = [name](const char16_t* word) { return U_string::findCaseless(name, word) != nullptr; };
  // Courier is tested first, so a name holding both words gets a Courier face; a name with neither
  // word becomes Helvetica.
  U_symbol* kind = has(u"courier") ? S::Courier.get() : has(u"times") ? S::Times.get() : S::Helvetica.get();
  bool bold = has(u"bold");
  bool slanted = has(u"oblique") || has(u"italic");
  for (const K_fontKey& f : K_fontKeys::kTable)
    if (f.family.get() == kind && f.bold == bold && f.slanted == slanted) return f.key.get();
  return nullptr;
}

const std::array<U_symbol*, 12>& allFontKeys() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The 12 is written out here and in the header, so both must change along with the table.
  static const std::array<U_symbol*, 12> keys = [] {
    std::array<U_symbol*, 12> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = K_fontKeys::kTable[i].key.get();
    return out;
  }();
  return keys;
}
