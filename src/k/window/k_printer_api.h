// K_printerApi: the base of printers, a counted object that owns a KML
// document and lays it out onto PDF pages through its PDF creator; and the
// page sizes in points that every printing path uses.
//
// Paper kinds: 1 Letter (612 x 792 points), 2 A4 (595.224 x 841.824), 3
// custom (millimetres); any other kind counts as Letter. Orientations: 2
// landscape, anything else portrait.
//
// The layout and printing steps reach the document and live with the
// documents (k/dom/k_printer_print.cpp).
#pragma once

#include <cstdint>

#include "u/value/u_object_api.h"

class K_domApi;
class K_domPdfCreatorApi;

class K_printerApi : public U_objectApi {
 public:
  K_printerApi() = default;
  K_printerApi(const K_printerApi&) = delete;
  K_printerApi& operator=(const K_printerApi&) = delete;

  // ---- Operations, in the order every printer keeps them ------------------------
  // A copy shares the printer (one more reference); 1 when an output is missing.
  /* 0 */ int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  /* 1 */ int releaseObject(U_map* map, void* object) override;
  /* 2 */ int objectAttached(U_map* map, void* object) override;
  // printerApi: the printer; null for anything else.
  /* 3 */ void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  /* 4 */ ~K_printerApi() override = default;
  /* 5 */ virtual K_domApi* dom();
  // Lays the document out and draws it over the whole page. The printers
  // answer it with their document (K_domPrinting, k/dom); 1 in the base.
  /* 6 */ virtual int layOut();
  /* 7 */ virtual double emToPoints();
  /* 8 */ virtual int setEmToPoints(double points);
  // At zero references or below the printer is destroyed.
  /* 9 */ virtual void release();
  // A PDF of the document: begins a document for the language, adds a page
  // of the paper and orientation, lays the document out inside the page
  // margins, continues on as many pages as it needs and hands over the
  // bytes (new[], the caller's). 1 when a step fails. The
  // printers answer it through their PDF creator (K_domPrinting, k/dom); 1
  // in the base.
  /* 10 */ virtual int printToFile(uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                                   int32_t paperKind);
  /* 11 */ virtual K_domPdfCreatorApi* pdfCreator();

  int32_t printerReferenceCount() const { return referenceCount_; }

 private:
  int32_t referenceCount_ = 1;
};

// Releases the printer and clears the pointer; 1 for no address or printer.
int K_releasePrinter(K_printerApi** printer);

// The page's width and height in points. Custom paper (kind 3) takes its
// width and height in millimetres and is that wide and tall in either
// orientation, as the PDF page of kind 3 is made; a custom size that is not
// positive falls back to Letter.
double pagePointsWidth(int32_t paperKind, int32_t orientation, double customWidthMm, double customHeightMm);
double pagePointsHeight(int32_t paperKind, int32_t orientation, double customWidthMm, double customHeightMm);
