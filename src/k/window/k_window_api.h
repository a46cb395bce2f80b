// K_windowApi: a window as the program outside the platform sees it, the
// common base of the desktop windows and the headless one. The base keeps
// what needs no operating system: title, language, properties, the closed
// flag, sizing, the handler list, the chain of windows attached into one
// another with the capture, held updates, menu bars built from item lists,
// and keyboard shortcut texts and lookups. Operations that every window must
// supply end the program through the platform's pure call when a subclass
// leaves them out; the others answer 1 (not supported) in the base.
//
// Invariants: a window is counted (one reference from its creation); an
// attachment holds a reference on both windows until it ends; host_ and
// attached_ mirror each other; captured_ is null or a member of attached_.
// Ids come from one process-wide counter starting at 1. UI thread only; the
// counts and the two process-wide flags are plain.
//
// Event routing, the document pump and the parts that reach the document's
// input queue are in k_window_input.cpp; they reach the document through
// K_documentInputApi.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/platform/k_event_handler_api.h"
#include "k/window/k_window_capability_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_callbackHandlerApi;
class K_canvasApi;
class K_documentInputApi;
class K_domApi;
class K_platformApi;

class K_windowApi : public K_eventHandlerApi,
                    public U_objectApi,
                    public K_invalidateApi,
                    public K_setFrameRectApi,
                    public K_setFramePosApi,
                    public K_frameRectApi,
                    public K_framePosApi,
                    public K_setClientRectApi,
                    public K_setClientPosApi,
                    public K_clientRectApi,
                    public K_setVisibleApi,
                    public K_gutsApi,
                    public K_setLanguageApi,
                    public K_languageApi,
                    public K_setLoggingApi,
                    public K_loggingApi,
                    public K_sizingApi,
                    public K_setSizingApi,
                    public K_visibleApi,
                    public K_closedApi,
                    public K_setClosedApi {
 public:
  static constexpr int32_t kDebugNameCapacity = 256;

  // Enters the window in the platform's window table under its new id.
  K_windowApi(K_platformApi* platform, uint32_t flags, K_windowApi* parent);
  K_windowApi(const K_windowApi&) = delete;
  K_windowApi& operator=(const K_windowApi&) = delete;

  // ---- Operations, in the order every window keeps them --------------------------
  // Routes a platform event to the document that takes input, or to the
  // handlers (k_window_input.cpp).
  /* 0 */ int handleEvent(const K_platformEvent& event, bool* handled) override;
  /* 1 */ ~K_windowApi() override;
  // No change when equal; else stored and the window invalidated.
  /* 2 */ virtual void setLanguage(U_symbol* language);
  /* 3 */ virtual K_canvasApi* newCanvas(const U_val& argument);
  /* 4 */ virtual bool containsScreenPoint(glm::dvec2 point);
  /* 5 */ virtual U_symbol* language();
  // Hands the host (or null) to the canvas elements of the window's document.
  /* 6 */ virtual void setCanvasesHost(K_windowApi* host);
  /* 7 */ virtual double pixelsPerInch();
  // The document renderer's em size in points.
  /* 8 */ virtual double emToPoints();
  /* 9 */ virtual int setEmToPoints(double points);
  // Child windows plus owned top-level windows; -1 when not known.
  /* 10 */ virtual int32_t ownedWindowCount();
  /* 11 */ virtual int closeOwnedWindows(U_symbol* provenance, U_symbol* command);
  /* 12 */ virtual void setClosed(bool closed);
  /* 13 */ virtual bool closed();
  /* 14 */ virtual int setVisible(bool visible);
  /* 15 */ virtual bool visible();
  /* 16 */ virtual bool hasFocus();
  // min, max or normal; any other symbol gives 1.
  /* 17 */ virtual int setSizingState(U_symbol* state);
  /* 18 */ virtual int cursorPosition(glm::dvec2* out);
  /* 19 */ virtual U_symbol* sizingState();
  // Copies the text; 1 for a null text.
  /* 20 */ virtual int setTitle(const char16_t* title);
  // A new copy of the title (the caller releases it).
  /* 21 */ virtual U_array* title();
  /* 22 */ virtual int setFramePos(glm::dvec2 position);
  /* 23 */ virtual glm::dvec2 framePos();
  /* 24 */ virtual int setFrameRect(glm::dvec2 size);
  /* 25 */ virtual glm::dvec2 frameRect();
  /* 26 */ virtual int setMinMaxBoxes(bool shown);
  /* 27 */ virtual int setTopmost(bool topmost);
  // A repaint of the whole window, or of a rectangle. The base does nothing.
  // (Named apart from the renderer's invalidate, which a window that is also
  // its document's renderer answers with the invalidation rule.)
  /* 28 */ virtual void invalidateWindow();
  /* 29 */ virtual void invalidateWindowRect(glm::ivec2 position, glm::ivec2 size);
  // A copy of the value under the key; 1 for a null key.
  /* 30 */ virtual int setProperty(U_symbol* key, const U_val& value);
  // A copy of the value, undefined when absent or for a null key.
  /* 31 */ virtual U_val property(U_symbol* key);
  // Menus: a building handle per menu (a number), the menu bar by number
  // (0 removes it).
  /* 32 */ virtual int newMenu(int32_t* outMenu, U_symbol* menuSymbol);
  /* 33 */ virtual int releaseMenu(int32_t* menu);
  /* 34 */ virtual int setRootMenu(int32_t menu);
  // 1 when the window has no menu bar.
  /* 35 */ virtual int rootMenuSymbol(U_symbol** out);
  /* 36 */ virtual int appendSubMenu(U_symbol* parent, const char16_t* label, bool grayed, U_symbol* subMenu);
  // The shortcut record (or null) and the two words make the shortcut text.
  /* 37 */ virtual int appendMenuItem(U_symbol* parent, const char16_t* label, bool grayed, bool checked,
                                      U_symbol* itemId, U_array* shortcut, const char16_t* shiftWord,
                                      const char16_t* spaceWord);
  /* 38 */ virtual int appendMenuItemSeparator(U_symbol* parent);
  /* 39 */ virtual int fillRect(glm::ivec2 position, glm::ivec2 size, uint32_t color, void* deviceContext);
  /* 40 */ virtual int rendererRegion(bool* outFlag, glm::ivec2* outPosition, glm::ivec2* outSize);
  // No change when equal; else stored and the window invalidated.
  /* 41 */ virtual void setSizing(int32_t sizing);
  /* 42 */ virtual int32_t sizing();
  // 1 when the window is not attached here; else whether it holds the capture.
  /* 43 */ virtual int isCaptured(K_windowApi* window, bool* out);
  /* 44 */ virtual glm::dvec2 clientToScreen(glm::dvec2 point);
  /* 45 */ virtual glm::dvec2 screenToClient(glm::dvec2 point);
  /* 46 */ virtual int setClientPos(glm::dvec2 position);
  /* 47 */ virtual int setClientRect(glm::dvec2 size);
  /* 48 */ virtual glm::dvec2 clientRect();
  // The window itself and its implementation's symbol (win32, null).
  /* 49 */ virtual int platformKind(K_windowApi** outWindow, U_symbol** outKind);
  /* 50 */ virtual int addEventHandler(U_map* binding);
  /* 51 */ virtual int addEventHandlerObject(K_eventHandlerApi* handler);
  // The first binding of the handler goes; 1 when none.
  /* 52 */ virtual int removeEventHandlerObject(K_eventHandlerApi* handler);
  // The first binding equal (shallow) to it goes; 1 when none.
  /* 53 */ virtual int removeEventHandler(U_map* binding);
  /* 54 */ virtual U_map* eventHandlerBinding();
  /* 55 */ virtual K_domApi* dom();
  // At zero references or below the window is destroyed.
  /* 56 */ virtual void release();
  /* 57 */ virtual void retain();
  // Not a slot: the input face of the window's document (its dom()), where
  // routed events go; a window that has a document must answer it.
  virtual K_documentInputApi* documentInput();

  // ---- The U_objectApi face -------------------------------------------------------
  // A copy shares the window (one more reference).
  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  // windowApi and the capabilities; setVisibleApi is not handed out.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Capabilities ---------------------------------------------------------------
  U_val invalidateForScript() override;
  U_val setFrameRectForScript(double width, double height) override;
  U_val setFramePosForScript(double x, double y) override;
  U_val frameRectForScript() override;
  U_val framePosForScript() override;
  U_val setClientRectForScript(double width, double height) override;
  U_val setClientPosForScript(double x, double y) override;
  U_val clientRectForScript() override;
  U_val setVisibleForScript(bool visible) override;
  U_val gutsForScript() override;
  U_val setLanguageForScript(U_symbol* language) override;
  U_val languageForScript() override;
  U_val setLoggingForScript(bool logging) override;
  U_val loggingForScript() override;
  U_val sizingForScript() override;
  U_val setSizingForScript(U_symbol* state) override;
  U_val visibleForScript() override;
  U_val closedForScript() override;
  U_val setClosedForScript(bool closed) override;

  // ---- State ------------------------------------------------------------------------
  uint32_t id() const { return id_; }
  uint32_t flags() const { return flags_; }
  K_platformApi* ownerPlatform() const { return ownerPlatform_; }
  K_windowApi* parent() const { return parent_; }
  int32_t referenceCount() const { return referenceCount_; }
  int setCallbackHandler(K_callbackHandlerApi* handler);
  // The property that, when true, keeps the window open on its close box:
  // event 8 still comes, and its owner closes the window or keeps it (as
  // after asking about unsaved changes).
  static U_symbol* closeAsksProperty();
  K_callbackHandlerApi* callbackHandler() const { return callbackHandler_; }
  // Cut to the capacity; Ok.
  int setDebugName(const char16_t* name);
  // Copies the name into the buffer, cut to the capacity given (which must
  // be at least 1), and reports the window's own capacity. 1 for no buffer.
  int debugName(char16_t* buffer, int32_t capacity, int32_t* outCapacity) const;
  K_windowApi* host() const { return host_; }
  K_windowApi* captured() const { return captured_; }
  U_array* attached() const { return attached_; }
  U_array* eventHandlers() const { return eventHandlers_; }
  bool updatesHeld() const { return updatesHeld_; }
  bool dirty() const { return dirty_; }
  // The platform went before the window: nothing of it is reached again.
  void forgetOwnerPlatform() { ownerPlatform_ = nullptr; }

  // ---- The chain of windows -----------------------------------------------------------
  // The top of the window's host chain (itself without a host).
  static K_windowApi* innermostChild(K_windowApi* window);
  // At the top of the chain: a repaint at once, or, with updates held, the
  // dirty mark.
  static void invalidateInnermost(K_windowApi* window);
  // The document of the window reached by following the capture down.
  static K_domApi* innermostDom(K_windowApi* window);
  // Its input face (documentInput of that window).
  static K_documentInputApi* innermostDocumentInput(K_windowApi* window);
  // Attaches the window into the host (null: detaches it), with or without
  // the capture. Ok.
  static int attachToHost(K_windowApi* window, K_windowApi* host, bool capture);
  // 1 for a null window or one not attached into the host.
  static int setCapture(K_windowApi* host, K_windowApi* window, bool capture);
  // Detaches every window attached into the host. Ok.
  static int releaseAttachedWindows(K_windowApi* host);
  // At the top of the chain; clearing a hold repaints once when something
  // was invalidated meanwhile. Ok.
  static int setUpdatesHeld(K_windowApi* window, bool held);
  static bool containsScreenPointInChain(K_windowApi* window, glm::dvec2 point);

  // ---- Process-wide flags of the document pump -------------------------------------------
  // Set when any window is destroyed, and when an attachment or capture
  // changes; the pump clears both when it starts.
  static bool windowDestroyedFlag();
  static bool captureChangedFlag();
  static void clearPumpFlags();

  // ---- Menu bars and shortcuts (k_window_menus.cpp) --------------------------------------
  // Builds the menu bar from an item list ([label grayed checked id action
  // sound], a separator [separator], a sub-menu's action [children item...])
  // with the shortcut map (id -> [modifiers key firstModifiers firstKey]) and
  // the translation table, each optional. An empty list removes the bar; a
  // failure sets the error flag and leaves the bar on screen as it was.
  static void setMenuBarItems(K_windowApi* window, bool* outError, U_array* items, U_map* shortcuts,
                              U_map* translations);
  static void appendMenuBarItem(K_windowApi* window, U_symbol* parent, bool* error, const U_val& item, U_map* shortcuts,
                                U_map* translations, const char16_t* shiftWord, const char16_t* spaceWord);
  // The text shown after a menu label ("Ctrl-Shift-K", "Ctrl-F then Ctrl-E"),
  // cut to the capacity (at least 1). 1 (and the empty text) for a record
  // without modifiers and a one-character key.
  static int shortcutText(char16_t* out, int32_t capacity, U_array* shortcut, const char16_t* shiftWord,
                          const char16_t* spaceWord);
  // The symbol named by the record's text, or null.
  static U_symbol* shortcutTextForMenu(U_array* shortcut, U_map* translations);
  // The id of the first entry whose record matches the key code (upper-case
  // letters, digits, 32 for Space), the modifier bits (1 shift, 2 control)
  // and the chord's first key and bits (0 without a chord); null when none.
  static U_symbol* menuItemForShortcut(U_map* shortcuts, int32_t keyCode, uint32_t modifiers, int32_t chordKey,
                                       uint32_t chordModifiers);
  // One key press against one candidate start key: starts, completes or
  // cancels a two-key chord. A swallowed key becomes 0; a completed chord
  // gives its first key and bits (else both 0). Ok.
  static int trackShortcutChord(int32_t* key, int32_t* pendingKey, uint32_t* pendingModifiers, int32_t* outFirstKey,
                                uint32_t* outFirstModifiers, uint32_t modifiers, int32_t startKey,
                                uint32_t startModifiers, int32_t cancelKey, uint32_t cancelModifiers);
  // Depth-first through sub-menus: the action of the item with the id (Ok),
  // else 1; the sound of that item as a symbol, else null.
  static int menuItemActionById(U_val* out, U_array* items, U_symbol* itemId);
  static U_symbol* menuItemSoundById(U_array* items, U_symbol* itemId);

 protected:
  // The window's document's queued input is dropped (a window that loses
  // the capture keeps nothing for later).
  void discardDocumentInput();
  // Feeds the document's queued input through it, handing what no node took
  // to the handlers, until the queue empties or a handler changes the
  // windows (windows call it after every paint).
  void pumpDocumentInput();

 private:
  // Offers the event to the handlers in order until one takes it.
  int dispatchToHandlers(const K_platformEvent& event, bool* handled);
  // Leaves the host's attachments (the first half of a detachment).
  void leaveHost();
  static U_val statusSymbol(int status);

  uint32_t flags_;
  K_platformApi* ownerPlatform_;
  bool logging_ = false;
  U_map* properties_;
  U_map* eventHandlerBinding_;
  int32_t sizingMode_ = 1;
  U_array* title_;
  U_array* eventHandlers_;
  U_symbol* language_;
  K_windowApi* parent_;
  bool closed_ = false;
  int32_t referenceCount_ = 1;
  K_callbackHandlerApi* callbackHandler_ = nullptr;
  K_windowApi* host_ = nullptr;
  U_array* attached_;
  K_windowApi* captured_ = nullptr;
  bool updatesHeld_ = false;
  bool dirty_ = false;
  uint32_t id_;
  char16_t debugName_[kDebugNameCapacity] = {};
};

// Releases the window and clears the pointer; 1 for no address or window.
int K_releaseWindow(K_windowApi** window);
