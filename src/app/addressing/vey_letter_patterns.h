// Numbering items (positions) in an order: alphabetical, by selection, left
// to right as a viewer sees them, or clockwise about their centre; and the
// dot-matrix point patterns of texts, one per character, drawn with the
// built-in 5 x 8 pixmap font, for laying out positions or effects as
// letters, or as the angles of the shots that write letters in the sky.
// Points are metres (angles degrees); a letter lies in the plane x = 0.
#pragma once

#include <cstdint>
#include <vector>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_functions {

enum OrderKind { OrderNone = 0, OrderAlphabetical = 1, OrderSelection = 2, OrderLeftToRight = 3, OrderClockwise = 4 };

struct OrderedItem {
  U_dvec3 point;
  int32_t sid = 0;
  U_symbol* name = nullptr;
};

// alphabeticalOrder 1, selectionOrder 2, leftToRight 3, clockwise 4, any
// other symbol (or none) 0.
int orderKindFromSymbol(U_symbol* order);

// A new map from each item's name to its index 0 .. n-1: the item at sorted
// place j gets (j - startOffset) modulo n. selection maps sid to selection
// index (may be null); the viewer's rotation gives its right axis.
U_map* newOrderIndexMap(const std::vector<OrderedItem>& items, int kind, U_map* selection,
                        const U_dvec3& viewerPosition, const U_fori& viewerRotation, int32_t startOffset);

// Ok and the points [0 y z] of the lit dots of the character's glyph in a
// cell of the width and height (rows in the outer loop); 1 for a blank, a
// control character or one without a single byte in code page 1252.
int letterDotPoints(char32_t character, double width, double height, U_array* points, bool mirrorColumns,
                    bool mirrorRows);

// A new array of one point array per drawable character of the text; the
// drawable characters in order go to glyphs (when given) and one
// one-character text each to glyphTexts (when given).
U_array* newLetterPatternPoints(const char16_t* text, double width, double height, bool upperCase,
                                std::u16string* glyphs, U_array* glyphTexts, bool mirrorColumns, bool mirrorRows);

// The shots that write the text in the sky: one array per drawable
// character, one rotation [heading pitch roll] in degrees per lit dot of its
// glyph, (0, (r - 3) x height / 6, (c - 2) x -breadth / 4) for the dot in
// row r and column c (rows in the outer loop; the flips read the glyph
// mirrored while r and c keep their order). Lower-case a to z become
// capitals when asked; labels (when given) get each drawn character as a
// text of its own.
U_array* newLetterShotDirections(const char16_t* text, double breadth, double height, bool capitals,
                                 bool flipHorizontal, bool flipVertical, U_array* labels);

}  // namespace Vey_functions
