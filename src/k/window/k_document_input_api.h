// K_documentInputApi: what a window asks of the document that takes its
// input: to queue a platform event, to work the queue through, to drop it.
// Documents (K_domApi, k/dom) answer it; a window reaches its document's
// through documentInput(). The process-wide flag below is raised by every
// document that goes; the window's pump clears and tests it.
#pragma once

#include "k/platform/k_event_handler_api.h"

class K_documentInputApi {
 public:
  // 0, or 1 for a record of an unknown type dropped behind others.
  virtual int queueEvent(const K_platformEvent& event) = 0;
  // Records that become no event come back in *outRecord with
  // *outPassToWindow set; *outStop says the queue is empty or waits.
  virtual int dispatchQueuedEvents(K_platformEvent* outRecord, bool* outPassToWindow, bool* outStop) = 0;
  virtual void clearPendingEvents() = 0;
  virtual ~K_documentInputApi() = default;

  // Raised by every document's destructor; input dispatch clears and tests it.
  static bool documentDestroyed();
  static void clearDocumentDestroyed();
  static void markDocumentDestroyed();
};
