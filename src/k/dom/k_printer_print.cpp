// A printer's layout and its one-page PDF: the document is rendered through
// the renderer the PDF creator attaches while its document is open.
#include "k/dom/k_printer_print.h"

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/window/k_printer_api.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Runs a printer's document through its PDF creator in a fixed order: open the PDF, add a page,
// start paged rendering, lay out, finish the pages, take the bytes, close. printToFile is
// printPages with the margin left to the document, and printPages lays out through the printer's
// own layOut slot. Once the PDF is open, each way out closes it, failed or not.
int K_domPrinting::layOut(K_printerApi& printer) {
  K_domApi* document = printer.dom();
  if (!document) return 1;
  int32_t renderCount = 0;
  return document->render(&renderCount, -1, -1, -1, false);
}

int K_domPrinting::printToFile(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language,
                               int32_t orientation, int32_t paperKind) {
  // The -1 makes printPages ask documentMargin.
  return printPages(printer, outBytes, outLength, language, orientation, paperKind, -1, nullptr);
}

double K_domPrinting::documentMargin(K_printerApi& printer) {
  K_domApi* document = printer.dom();
  U_map* root = document ? document->root() : nullptr;
  U_val style;
  if (root && nodeAttribute(root, S::style.get(), &style) == Ok && style.isMap()) {
    // The key's presence decides, whatever its value: a root style with marginSize gives 0, one
    // with none of the four gives 36.
    for (U_symbol* key : {S::marginSize.get(), S::marginSizeRem.get(), S::marginSizePrp.get(), S::marginSizeRemp.get()})
      if (style.getMapZ()->containsKey(U_val(key))) return 0;
  }
  return kDefaultMarginPoints;
}

int K_domPrinting::printPages(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language,
                              int32_t orientation, int32_t paperKind, double marginPoints, Report* outReport) {
  K_domPdfCreatorApi* creator = printer.pdfCreator();
  if (!creator || !outBytes || !outLength) return 1;
  if (marginPoints < 0) marginPoints = documentMargin(printer);
  if (creator->beginPdfDocument(language) != Ok) return 1;
  if (creator->beginPdfPage(orientation, paperKind, 0, -1, -1) != Ok) {
    creator->endPdfDocument();
    return 1;
  }
  // A back end without pages of its own draws the one page directly.
  int32_t pages = 1;
  bool paged = creator->beginPagedRender(marginPoints) == Ok;
  // The paged render is finished only after a successful layout; without paging, pages stays 1.
  if (printer.layOut() != Ok || (paged && creator->finishPagedRender(&pages) != Ok)) {
    creator->endPdfDocument();
    return 1;
  }
  if (outReport) {
    outReport->pages = pages;
    outReport->missingCharacters = creator->missingCharacters();
  }
  // The status is kept so that the PDF is closed even when no bytes come out.
  int status = creator->newPdfDocumentBinary(outBytes, outLength);
  creator->endPdfDocument();
  return status;
}
