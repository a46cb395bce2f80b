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
};
