// Vey_windowJoist: the link between one window type and a window of its
// own. The application's windows (Vey_appWindows) hold ten, one per type;
// each creates its window with the app window, passes the window's events on
// to the application (a close request only reattaches the type), fills the
// window with its type's content when the window asks, and keeps the
// window's title, language and visibility in step with the application.
//
// Invariants: the joist holds one reference on its window while it has one;
// shown follows detached at every visibility sync; a joist whose window
// could not be made does nothing. UI thread only.
#pragma once

#include <cstdint>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_windowApi;
class Vey_appWindows;
class Vey_editSessionApi;

class Vey_windowJoist : public K_callbackHandlerApi, public K_eventHandlerApi {
 public:
  // The text size of the placeholder page in a joist window.
  static constexpr double kPlaceholderFontSize = 30;

  Vey_windowJoist() = default;
  ~Vey_windowJoist() override;
  Vey_windowJoist(const Vey_windowJoist&) = delete;
  Vey_windowJoist& operator=(const Vey_windowJoist&) = delete;

  // The windows it belongs to and the type, fixed from here; the platform
  // the window is made on.
  void init(Vey_appWindows* windows, U_symbol* type, K_platformApi* platform);

  // ---- The window -----------------------------------------------------------------
  // A hidden window named for debugging; the joist handles its events and
  // callbacks. 1 when the platform makes none (or there is no platform).
  int createWindow(const char16_t* name);
  // The window goes (its handlers and callback handler cleared, its owned
  // windows closed), and the title with it.
  void destroyWindow();
  // The window's show state (normal, min, ...); 1 without a window.
  int showState(U_symbol** out);
  void setShowState(U_symbol* state);
  // Show state normal, then the frame position, then the frame size.
  void placeWindow(double x, double y, double width, double height);
  // Whether the window was ever placed (an arrangement or a first detach).
  bool placed() const { return placed_; }
  void setTextSize(double points);
  // The window's visibility becomes the detached flag when they differ.
  void syncVisibility();
  // The window's language becomes the application's when they differ.
  void applyLanguage();
  // The window when the type is detached and the window shown, else null.
  K_windowApi* visibleDetachedWindow();

  // ---- Content ---------------------------------------------------------------------
  // Whether the window shows the active show's content of its type.
  bool showsShowContent();
  // What the window shows: the edit session (null for the design window and
  // the placeholder) and the document node.
  void content(Vey_editSessionApi** outSession, U_map** outNode);
  // The placeholder page, rebuilt when the document has none; a render is
  // asked for when the language changed. 1 without a document.
  int refreshContent();
  int rebuildPlaceholder();

  // ---- Title --------------------------------------------------------------------------
  // A new text, or undefined when the window shows nothing of its own.
  U_val title(bool capitalised, bool withUnsavedMark);
  // The active parts collection's display title, " *" after it when asked
  // for and the collection has unsaved changes.
  U_val partsCollectionTitle(bool capitalised, bool withUnsavedMark);
  // Sets the title on a detached window when it changed; 1 while attached.
  int refreshTitle();

  // ---- K_eventHandlerApi and K_callbackHandlerApi ------------------------------------
  // A close request reattaches the type (handled); every other event goes
  // on to the application.
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  // Only the subject window: testAndUpdateWindowContent fills the document,
  // setCursorImage sets the cursor for the content. The answer is always
  // undefined; 1 for other subjects.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;

  // ---- State -------------------------------------------------------------------------
  U_symbol* type() const { return type_; }
  K_windowApi* window() const { return window_; }
  K_domApi* document() const { return document_; }
  bool detached() const { return detached_; }
  void setDetached(bool detached) { detached_ = detached; }
  bool shown() const { return shown_; }
  // The title last set on the window (undefined when none).
  const U_val& storedTitle() const { return title_; }

 private:
  bool isPartsShowingCollection();

  Vey_appWindows* windows_ = nullptr;
  K_platformApi* platform_ = nullptr;
  K_windowApi* window_ = nullptr;
  K_domApi* document_ = nullptr;
  U_symbol* type_ = nullptr;
  U_val title_;
  U_symbol* language_ = nullptr;
  bool detached_ = false;
  bool placed_ = false;
  bool shown_ = false;
};
