// The process-wide flag of documents that went while input was dispatched.
#include "k/window/k_document_input_api.h"

namespace {

bool gDocumentDestroyed = false;

}  // namespace

bool K_documentInputApi::documentDestroyed() { return gDocumentDestroyed; }

void K_documentInputApi::clearDocumentDestroyed() { gDocumentDestroyed = false; }

void K_documentInputApi::markDocumentDestroyed() { gDocumentDestroyed = true; }
