// The desktop platform's printer: a document drawn by the PDF back end.
#include "k/win32/k_win32_dom_printer.h"

#include "k/dom/k_haru_dom.h"
#include "k/dom/k_printer_print.h"
#include "k/win32/k_win32_platform.h"

// Both base classes are complete before the members are set, so the back end receives a this whose
// document part already exists. The platform pointer is only borrowed; the destructor leaves it
// alone.
K_win32DomPrinter::K_win32DomPrinter(K_platformApi* platform)
    : K_domApi(platform), platform_(platform), haruDom_(new K_haruDom(platform, this)) {}

K_win32DomPrinter::~K_win32DomPrinter() {
  // The back end was given this printer as its document, so it goes here in the body, before the
  // base destructors take the document apart.
  delete haruDom_;
  haruDom_ = nullptr;
}

K_domApi* K_win32DomPrinter::dom() { return this; }

int K_win32DomPrinter::layOut() { return K_domPrinting::layOut(*this); }

int K_win32DomPrinter::printToFile(uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                                   int32_t paperKind) {
  return K_domPrinting::printToFile(*this, outBytes, outLength, language, orientation, paperKind);
}

double K_win32DomPrinter::emToPoints() { return haruDom_->emToPoints(); }

int K_win32DomPrinter::setEmToPoints(double points) { return haruDom_->setEmToPoints(points); }

K_domPdfCreatorApi* K_win32DomPrinter::pdfCreator() { return haruDom_; }

K_printerApi* K_win32Platform::createPrinter() { return new K_win32DomPrinter(this); }
