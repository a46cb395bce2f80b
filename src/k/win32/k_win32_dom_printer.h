// K_win32DomPrinter: the desktop platform's printer. It is a document (the
// KML a script prints) and a printer whose PDF creator is the PDF back end
// it owns, drawing that document onto pages in memory; the caller of
// printToFile writes the bytes where it likes.
//
// Invariants: one reference at creation (the printer face counts); the last
// release destroys the PDF back end first, then the document. The PDF back
// end's failures reach the caller unchanged. UI thread only.
#pragma once

#include "k/dom/k_dom_api.h"
#include "k/window/k_printer_api.h"

class K_haruDom;
class K_platformApi;

class K_win32DomPrinter : public K_printerApi, public K_domApi {
 public:
  explicit K_win32DomPrinter(K_platformApi* platform);
  ~K_win32DomPrinter() override;

  K_domApi* dom() override;
  double emToPoints() override;
  int setEmToPoints(double points) override;
  K_domPdfCreatorApi* pdfCreator() override;
  int layOut() override;
  int printToFile(uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                  int32_t paperKind) override;

  K_haruDom* haruDom() const { return haruDom_; }

 private:
  K_platformApi* platform_;
  K_haruDom* haruDom_;
};
