// The table detached from its window while a print builds pages; it goes
// back when the scope ends, on every path, so that no failure of a print
// leaves the table detached or without its decorations. The printer and its
// PDF document are let go the same way. (The blueprint a print borrows is
// Vey_scopedBlueprint's, vey_scoped_blueprint.h.)
#pragma once

#include <string>

#include "app/session/vey_edit_session.h"
#include "app/session/vey_scoped_blueprint.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/window/k_printer_api.h"
#include "u/base/u_log.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;

// The table away from the session's window while pages are built: no
// document, no invalidated document, no row-assembly handler, and its three
// print flags on. At the end the flags and the attachment come back.
class Vey_detachedTableScope {
 public:
  Vey_detachedTableScope(K_table* table, K_domApi* document, K_callbackHandlerApi* handler);
  ~Vey_detachedTableScope();
  Vey_detachedTableScope(const Vey_detachedTableScope&) = delete;
  Vey_detachedTableScope& operator=(const Vey_detachedTableScope&) = delete;

 private:
  K_table* table_;
  K_domApi* document_;
  K_callbackHandlerApi* handler_;
  U_val flags_[3];
};

// Releases the printer however the print ends.
struct Vey_printerHolder {
  K_printerApi* printer;
  ~Vey_printerHolder() { K_releasePrinter(&printer); }
};

// Ends the PDF document however the print ends (once: end() before the
// bytes are written keeps the destructor from ending it again).
struct Vey_pdfDocumentEnder {
  K_domPdfCreatorApi* pdf;
  bool open = true;
  void end() {
    if (open) pdf->endPdfDocument();
    open = false;
  }
  ~Vey_pdfDocumentEnder() { end(); }
};

// A print's printer with its PDF document begun in the language given, both
// let go however the print ends. Without a printer, its PDF creator or its
// document, or when the document does not begin, begun() is false and
// "error from beginPdfDocument()" is logged.
struct Vey_pdfPrint {
  Vey_pdfPrint(K_printerApi* made, U_symbol* language)
      : holder{made},
        printer(made),
        pdf(made ? made->pdfCreator() : nullptr),
        document(made ? made->dom() : nullptr),
        ender{pdf, false} {
    if (pdf && document && pdf->beginPdfDocument(language) == Ok) ender.open = true;
    else U_LOG(u"error from beginPdfDocument()");
  }
  bool begun() const { return ender.open; }
  // The document's bytes when every page was made (1 otherwise, or when
  // they cannot be had); the document is ended either way.
  int finish(bool allPages, uint8_t** bytes, uint32_t* length) {
    int status = 1;
    if (allPages) {
      U_LOG(u"calling newPdfDocumentBinary()");
      status = pdf->newPdfDocumentBinary(bytes, length);
    }
    ender.end();
    return status;
  }

  Vey_printerHolder holder;
  K_printerApi* printer;
  K_domPdfCreatorApi* pdf;
  K_domApi* document;
  Vey_pdfDocumentEnder ender;
};

// The nodes the printed pages are made of.
namespace Vey_printNodes {

// Empty, or only spaces, tabs and line ends.
inline bool isBlank(const std::u16string& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

// Appends the child (when there is one) and lets go of the caller's hold.
inline void appendOwned(K_domApi* dom, U_map* parent, U_map* child) {
  if (!child) return;
  dom->appendChild(parent, child);
  K_domApi::releaseNode(&child);
}

// A new element of the class holding the text (one space when blank).
inline U_map* textElement(K_domApi* dom, U_symbol* tag, U_symbol* className, const std::u16string& text) {
  U_map* node = dom->newElementWithClass(tag, className);
  U_map* textNode = dom->newTextNode(U_val::newText(isBlank(text) ? u" " : text.c_str()));
  dom->appendChild(node, textNode);
  K_domApi::releaseNode(&textNode);
  return node;
}

}  // namespace Vey_printNodes
