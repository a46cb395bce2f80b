// K_domPdfCreatorApi: how a printer makes a PDF of its document: begin a
// document, add pages, take the finished bytes, end the document. The
// operations keep this order on every back end.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_domPdfCreatorApi {
 public:
  // 1 when no document can be started.
  /* 0 */ virtual int beginPdfDocument(U_symbol* language) = 0;
  // Orientation 1 portrait, 2 landscape; page type 1 Letter, 2 A4, 3 custom
  // (width and height in millimetres, else -1); rotation in degrees.
  /* 1 */ virtual int beginPdfPage(int32_t orientation, int32_t pageType, double rotation, double widthMm,
                                   double heightMm) = 0;
  // A new buffer (new[], the caller's) and its length.
  /* 2 */ virtual int newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) = 0;
  /* 3 */ virtual int endPdfDocument() = 0;
  /* 4 */ virtual double pdfDotsPerInch() = 0;
  /* 5 */ virtual ~K_domPdfCreatorApi() = default;
  // A document longer than a page: the render that follows is kept, laid
  // out inside margins of the given points, and finishPagedRender sets it
  // onto as many pages as it needs, answering their count. 1 where a back
  // end prints one page only.
  /* 6 */ virtual int beginPagedRender(double /*marginPoints*/) { return 1; }
  /* 7 */ virtual int finishPagedRender(int32_t* /*outPages*/) { return 1; }
  // Characters of the open document no installed face has (drawn as "?").
  /* 8 */ virtual int32_t missingCharacters() { return 0; }
};
