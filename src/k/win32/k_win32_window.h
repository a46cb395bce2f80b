// K_win32WindowApi: a window of the desktop platform on an X display. The
// platform's createWindow makes one per X window; the window object keeps
// its geometry, visibility and sizing. When no window manager runs the
// layer is their authority: the frame is the X window, max fills the work
// area, min unmaps, and the normal rectangle is kept for normal. Under a
// manager a top-level window's frame is the manager's (_NET_FRAME_EXTENTS
// around the X window), sizing goes through its requests and is read back
// from the states it reports, and activation is asked of it. Its menus (drawn
// by the program: a bar strip at the top of a top-level window, outside the
// client area, and override-redirect drop-downs), and the window procedure
// that turns X events into platform events for its handlers.
//
// Invariants: every live window is in the process-wide table of X handles
// (its drop-downs too, pointing at it) until its destructor; liveness_ is
// kAlive while the object lives; the client area is the X window below the
// menu bar (menuBarHeight(), 0 without a shown bar). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "k/win32/k_win32_menus.h"
#include "k/win32/linux/k_linux_display.h"
#include "k/window/k_window_api.h"

class K_win32Platform;

class K_win32WindowApi : public K_windowApi {
 public:
  static constexpr uint32_t kAlive = 0x12345;
  static constexpr uint32_t kDead = 0x77777;
  // The menu bar strip's height in pixels.
  static constexpr int32_t kMenuBarHeight = 20;
  // Double clicks: the same button again within this time and square.
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr int32_t kDoubleClickSquare = 4;
  // A plain window's client colour.
  static constexpr uint32_t kPlainColour = 0xF0F0F0;

  // Takes over the X window (made by the platform's createWindow).
  K_win32WindowApi(K_win32Platform* platform, K_linuxWindowHandle handle, uint32_t flags, K_windowApi* parent);
  ~K_win32WindowApi() override;

  // ---- Window operations ---------------------------------------------------------------
  bool containsScreenPoint(glm::dvec2 point) override;
  // The display's resolution.
  double pixelsPerInch() override;
  // Child windows (all levels) and the top-level windows this one owns.
  int32_t ownedWindowCount() override;
  // command close only: each such window whose provenance property is the
  // symbol is asked to close, as the window manager asks.
  int closeOwnedWindows(U_symbol* provenance, U_symbol* command) override;
  int setVisible(bool visible) override;
  // A window closed (Escape in a dialog, a script) goes off the screen at
  // once; its owner destroys it when it likes.
  void setClosed(bool closed) override;
  bool visible() override;
  bool hasFocus() override;
  int setSizingState(U_symbol* state) override;
  int cursorPosition(glm::dvec2* out) override;
  U_symbol* sizingState() override;
  int setTitle(const char16_t* title) override;
  int setFramePos(glm::dvec2 position) override;
  glm::dvec2 framePos() override;
  int setFrameRect(glm::dvec2 size) override;
  glm::dvec2 frameRect() override;
  int setMinMaxBoxes(bool shown) override;
  int setTopmost(bool topmost) override;
  void invalidateWindow() override;
  void invalidateWindowRect(glm::ivec2 position, glm::ivec2 size) override;
  int newMenu(int32_t* outMenu, U_symbol* menuSymbol) override;
  int releaseMenu(int32_t* menu) override;
  int setRootMenu(int32_t menu) override;
  int rootMenuSymbol(U_symbol** out) override;
  int appendSubMenu(U_symbol* parent, const char16_t* label, bool grayed, U_symbol* subMenu) override;
  int appendMenuItem(U_symbol* parent, const char16_t* label, bool grayed, bool checked, U_symbol* itemId,
                     U_array* shortcut, const char16_t* shiftWord, const char16_t* spaceWord) override;
  int appendMenuItemSeparator(U_symbol* parent) override;
  // Client coordinates; the device context is not used (the window itself).
  int fillRect(glm::ivec2 position, glm::ivec2 size, uint32_t color, void* deviceContext) override;
  glm::dvec2 clientToScreen(glm::dvec2 point) override;
  glm::dvec2 screenToClient(glm::dvec2 point) override;
  // Both leave room for a shown menu bar: the client area gets the place
  // and size asked for.
  int setClientPos(glm::dvec2 position) override;
  int setClientRect(glm::dvec2 size) override;
  glm::dvec2 clientRect() override;
  int platformKind(K_windowApi** outWindow, U_symbol** outKind) override;
  K_domApi* dom() override { return nullptr; }
  // The document of dom(), where routed input goes.
  K_documentInputApi* documentInput() override;
  // On top of the window's: win32WindowApi.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  U_val gutsForScript() override;

  // ---- The window procedure (k_win32_window_proc.cpp) ---------------------------------------
  // One X event of this window or of one of its drop-downs.
  void handleDisplayEvent(const K_linuxEvent& event);
  // Paints what is invalid (the client area, the menu bar); true when it
  // painted.
  bool paintIfInvalid();
  // The client area's paint for the update rectangle: the content callback
  // (testAndUpdateWindowContent), then a plain window fills it grey.
  virtual void paintClientArea(glm::ivec2 updatePosition, glm::ivec2 updateSize);
  // The cursor as the pointer enters or moves over the client area: the
  // callback handler's setCursorImage, else the document's; the arrow when
  // neither set a cursor (the platform's cursorSetCount did not move).
  virtual void chooseCursor();
  // Sends a platform event to the window's own handling.
  void sendEvent(int32_t type, uint32_t modifiers, uint32_t buttons, int32_t x, int32_t y, uint32_t extra1,
                 uint32_t extra2);
  // The symbol a menu-command event carries.
  static U_symbol* menuCommandSymbol(const K_platformEvent& event);

  // ---- Rules of the window procedure, alone for tests ------------------------------------------
  // The wheel: the delta clamped to -960..960 added to the remainder gives
  // whole notches (floor of a 120th) and the new remainder (0..119).
  static void wheelNotches(int32_t* remainder, int32_t delta, int32_t* notches, int32_t* clampedDelta);
  // UTF-16 units to code points: a high surrogate waits (0 answered), a low
  // one after it joins it, a lone low one is dropped (0); anything else is
  // itself. Every answer other than 0 clears the waiting half.
  static uint32_t codePointOfUnit(uint32_t* pendingHigh, char16_t unit);
  // Double clicks made from presses: the same button within kDoubleClickMs
  // and the square; the press after a double click is a plain one.
  struct ClickTracker {
    int32_t button = 0;
    uint32_t timeMs = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool lastWasDouble = false;
    // True when this press makes a double click.
    bool press(int32_t pressedButton, uint32_t pressTimeMs, int32_t px, int32_t py);
  };

  // ---- State ------------------------------------------------------------------------------------
  K_linuxWindowHandle handle() const { return handle_; }
  uint32_t liveness() const { return liveness_; }
  K_win32Platform* platform() const { return platform_; }
  bool isChild() const { return (flags() & 8) != 0; }
  bool isTopLevel() const { return !isChild(); }
  // The window of an X handle (its own or one of its drop-downs), or null.
  static K_win32WindowApi* fromHandle(K_linuxWindowHandle handle);
  // Every live window, in no order.
  static std::vector<K_win32WindowApi*> liveWindows();
  // Paints every window with something invalid; true when any painted.
  static bool paintPendingWindows();
  int32_t menuBarHeight() const { return barHeight_; }
  const K_win32MenuModel& menus() const { return menus_; }
  // As the desktop system's menu command of the shown menu: event 7 with
  // the item's symbol; 1 when the id is not an item of the shown menu.
  int chooseMenuItem(uint16_t id);
  // Where the menu bar's cell of the index, and the row of the open drop-down
  // of the level, lie on the screen (x, y, width, height); 1 when none.
  int menuBarCellOnScreen(int32_t index, int32_t* out) const;
  int dropDownRowOnScreen(int32_t level, int32_t row, int32_t* out) const;
  int32_t openDropDownCount() const { return static_cast<int32_t>(dropDowns_.size()); }

 private:
  struct DropDown {
    std::shared_ptr<K_win32Menu> menu;
    K_linuxWindowHandle handle = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> rowTops;
    std::vector<int32_t> rowHeights;
    int32_t highlighted = -1;
  };

  K_linuxDisplay* display() const;
  glm::dvec4 frame() const;
  // The process-wide table of X handles.
  static void enterHandle(K_linuxWindowHandle handle, K_win32WindowApi* window);
  static void leaveHandle(K_linuxWindowHandle handle);
  // Event 15 when the client size changed; whether it did.
  bool sendClientSizeIfChanged();
  // A top-level window framed by a running window manager (popups are
  // left alone by it).
  bool managed() const;
  // The X window's place (root) and size; zeros when it is gone.
  glm::dvec4 xWindow() const;
  K_linuxDisplay::FrameExtents extents() const;
  // Geometry is taken only in the normal state: as kept and, under a
  // manager, as it reports the shown window now.
  bool geometryAllowed();
  // The X window's requests behind every geometry setter.
  void moveXWindow(int32_t x, int32_t y);
  void resizeXWindow(int32_t width, int32_t height);
  // The state the manager reports, as a sizing symbol.
  U_symbol* managerSizing();
  // Title, border and resizing as the creation flags give them.
  bool titled() const { return (flags() & 1) == 0; }
  bool bordered() const { return (flags() & 2) == 0; }
  bool resizable() const { return (flags() & 6) == 0; }
  // The sizing state as the layer keeps it without a window manager.
  void applySizing(U_symbol* state);
  void rememberNormalRect();
  void handleButton(const K_linuxEvent& event);
  void handleKey(const K_linuxEvent& event);
  bool clickActivates();
  // The live dialog (K_dialog::modalDialogProperty) over this window or one
  // that holds it, or null.
  K_windowApi* modalDialogOver();

  // ---- Menus on screen (k_win32_menu_bar.cpp) ----
  // After the shown menu changed from `was` (null when none was shown).
  void menuBarChanged(const std::shared_ptr<K_win32Menu>& was);
  // The open menus moved onto the new shown menu: the same title's
  // drop-down with its new items, and the sub-menus open in it while their
  // entries are still there; false when the title is gone (or grey), which
  // leaves the menus for the caller to close.
  bool carryMenusOver(const K_win32Menu& was);
  void paintMenuBar();
  std::vector<int32_t> barCellEdges() const;
  int32_t barCellAt(int32_t rootX, int32_t rootY) const;
  void openBarMenu(int32_t index);
  void openBarMenuFromKeys(int32_t index);
  // Highlights the first item of the drop-down at the level the keys can
  // stop on (none when it has no such item).
  void highlightFirstKeyItem(size_t level);
  void openDropDown(const std::shared_ptr<K_win32Menu>& menu, int32_t rootX, int32_t rootY);
  // The rows, size and place (kept on the screen) of a drop-down of the menu
  // whose corner is wanted at the root point.
  void layOutDropDown(DropDown& dropDown, const std::shared_ptr<K_win32Menu>& menu, int32_t rootX, int32_t rootY) const;
  void closeDropDownsFrom(size_t level);
  void closeMenus();
  void paintDropDown(DropDown& dropDown);
  // Pointer and key input while a menu is open; true when it was taken.
  bool menuPointerEvent(const K_linuxEvent& event);
  bool menuKeyEvent(const K_linuxEvent& event);
  void menuHighlight(size_t level, int32_t row);
  void menuChoose(size_t level, int32_t row);

  K_win32Platform* platform_;
  K_linuxWindowHandle handle_;
  uint32_t liveness_ = kAlive;
  bool visible_ = false;
  bool shownOnce_ = false;
  // Asked for so far: a place of its own, staying above other windows.
  bool positioned_ = false;
  bool topmost_ = false;
  // The activation state of the last notice queued: focus the manager
  // moves back and forth makes one notice per change.
  bool activeNoticed_ = false;
  U_symbol* sizingState_;
  // The frame as it was while normal: x, y (root or parent) and size.
  int32_t normalRect_[4] = {0, 0, 0, 0};
  uint32_t pendingHighSurrogate_ = 0;
  int32_t wheelRemainder_ = 0;
  ClickTracker clicks_;
  glm::ivec2 lastClientSize_{-1, -1};
  // The invalid part of the client area (x0, y0, x1, y1) and whether there
  // is one; whether the bar needs painting.
  bool invalid_ = false;
  int32_t invalidRect_[4] = {0, 0, 0, 0};
  bool barInvalid_ = false;
  K_win32MenuModel menus_;
  int32_t barHeight_ = 0;
  int32_t openBarIndex_ = -1;
  std::vector<DropDown> dropDowns_;
  bool pointerGrabbed_ = false;
};
