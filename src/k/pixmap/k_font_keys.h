// The twelve font keys of the renderers' font tables: Helvetica, Courier and
// Times, each plain, bold, slanted (oblique or italic) and bold slanted.
// Every back end reads this one table: the pixmap and vector renderers by
// family and style, the window back end by family class, the PDF back end
// for the face it embeds. A key's name is the PDF base-font name of its face
// (the key Helvetica-Bold is the face "Helvetica-Bold").
#pragma once

#include "u/value/u_symbols.h"

struct K_fontKey {
  const U_symbolConstant& key;
  const U_symbolConstant& family;  // S::Helvetica, S::Courier or S::Times
  int familyClass;                 // 1 Helvetica-like, 2 Courier-like, 3 Times-like
  bool bold;
  bool slanted;
  // The application's TrueType face (in fonts/) the PDF back end sets the
  // key's texts in, in every language: FreeSans holds Latin, Greek and
  // Cyrillic, Russian, Turkish and Polish among them.
  const char16_t* trueTypeFile;
};

namespace K_fontKeys {

constexpr int kCount = 12;
// In this order: each family plain, bold, slanted, bold slanted.
extern const K_fontKey kTable[kCount];

}  // namespace K_fontKeys
