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
// A one-page PDF of the document through the printer's PDF creator: begins a
// document for the language, adds a page of the paper and orientation, lays
// the document out (the printer's layOut) and hands over the bytes (new[],
// the caller's). 1 when a step fails.
int printToFile(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                int32_t paperKind);

}  // namespace K_domPrinting
