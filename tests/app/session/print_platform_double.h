// A headless platform whose printers are the desktop's PDF back end (with
// the application folder's fonts), through a printer double that can fail a
// chosen page or render, and whose request to open a file with the default
// application is recorded, never carried out. For the printing tests and the
// printing benchmark.
#pragma once

#include <string>
#include <vector>

#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/dom/k_haru_dom.h"
#include "k/platform/k_null_platform.h"
#include "k/win32/k_win32_dom_printer.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

// The PDF back end's document calls, the n-th page (from 1) refused when
// asked.
class StepPdfCreator : public K_domPdfCreatorApi {
 public:
  StepPdfCreator(K_domPdfCreatorApi* real, int failPageAt) : real_(real), failPageAt_(failPageAt) {}
  int beginPdfDocument(U_symbol* language) override { return real_->beginPdfDocument(language); }
  int beginPdfPage(int32_t orientation, int32_t pageType, double rotation, double widthMm, double heightMm) override {
    if (++pages_ == failPageAt_) return 1;
    return real_->beginPdfPage(orientation, pageType, rotation, widthMm, heightMm);
  }
  int newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) override {
    return real_->newPdfDocumentBinary(outBytes, outLength);
  }
  int endPdfDocument() override { return real_->endPdfDocument(); }
  double pdfDotsPerInch() override { return real_->pdfDotsPerInch(); }

 private:
  K_domPdfCreatorApi* real_;
  int failPageAt_;
  int pages_ = 0;
};

// The desktop printer; its n-th render (from 1) fails when asked.
class StepPrinter : public K_win32DomPrinter {
 public:
  StepPrinter(K_platformApi* platform, int failPageAt, int failRenderAt)
      : K_win32DomPrinter(platform), creator_(haruDom(), failPageAt), failRenderAt_(failRenderAt) {}
  K_domPdfCreatorApi* pdfCreator() override { return &creator_; }
  int layOut() override { return ++renders_ == failRenderAt_ ? 1 : K_win32DomPrinter::layOut(); }

 private:
  StepPdfCreator creator_;
  int failRenderAt_;
  int renders_ = 0;
};

// The application folder (with its fonts); empty when none is found.
inline std::u16string applicationFolder() {
  std::string sig = sourceTreeFile("k_sig");
  return sig.size() > 6 ? U_string::fromUtf8String(sig.substr(0, sig.size() - 6)) : std::u16string();
}

class PrintPlatform : public K_nullPlatform {
 public:
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  K_printerApi* createPrinter() override {
    ++printersMade;
    return new StepPrinter(this, failPageAt, failRenderAt);
  }
  // Files are read from the disk (the style sheets of the pages).
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
  void openFileWithDefaultApp(U_val* out, const char16_t* pathname) override {
    opened.push_back(u8(pathname));
    if (out) *out = U_val(S::ok.get());
  }
  int failPageAt = 0, failRenderAt = 0, printersMade = 0;
  std::vector<std::string> opened;

 private:
  std::u16string folder_ = applicationFolder();
};
