// K_domPrinting: what a printer does with its document, for the printers
// that hold one (the headless window, the desktop printer), which answer
// their layOut and printToFile slots with these.
#pragma once

#include <cstdint>

class K_printerApi;
class U_symbol;

namespace K_domPrinting {

// Lays the printer's document out and draws it over the whole page; 1
// without a document.
int layOut(K_printerApi& printer);
// The margin of printed pages, in points, when the document sets none.
constexpr double kDefaultMarginPoints = 36;

// The PDF of the document through the printer's PDF creator: begins a
// document for the language, adds a page of the paper and orientation, lays
// the document out (the printer's layOut) inside the document's margin and
// continues on as many pages as it needs; hands over the bytes (new[], the
// caller's). 1 when a step fails.
int printToFile(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                int32_t paperKind);

// What printing says besides the bytes.
struct Report {
  int32_t pages = 0;
  // Characters no installed face has, printed as "?".
  int32_t missingCharacters = 0;
};

// printToFile with the margin given (points; negative: the document's own
// or the default) and the report filled in.
int printPages(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
               int32_t paperKind, double marginPoints, Report* outReport);

// The page margin of a document: none when its root's style sets a margin of
// its own, else the default.
double documentMargin(K_printerApi& printer);

}  // namespace K_domPrinting
