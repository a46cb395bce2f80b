// A printer's layout and its one-page PDF: the document is rendered through
// the renderer the PDF creator attaches while its document is open.
#include "k/dom/k_printer_print.h"

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/window/k_printer_api.h"

int K_domPrinting::layOut(K_printerApi& printer) {
  K_domApi* document = printer.dom();
  if (!document) return 1;
  int32_t renderCount = 0;
  return document->render(&renderCount, -1, -1, -1, false);
}

int K_domPrinting::printToFile(K_printerApi& printer, uint8_t** outBytes, uint32_t* outLength, U_symbol* language,
                               int32_t orientation, int32_t paperKind) {
  K_domPdfCreatorApi* creator = printer.pdfCreator();
  if (!creator || !outBytes || !outLength) return 1;
  if (creator->beginPdfDocument(language) != Ok) return 1;
  if (creator->beginPdfPage(orientation, paperKind, 0, -1, -1) != Ok || printer.layOut() != Ok) {
    creator->endPdfDocument();
    return 1;
  }
  int status = creator->newPdfDocumentBinary(outBytes, outLength);
  creator->endPdfDocument();
  return status;
}
