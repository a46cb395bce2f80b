// The process's one connection to the X display, opened by whichever asks
// first (the platform or the GL code) and kept until the process ends. It
// reads X events into plain records (K_linuxEvent) for the platform's window
// procedure, and answers the pointer, the focus and the screen. Without
// DISPLAY (or when the display cannot be reached) there is no connection and
// shared() answers null: the program then runs without windows.
//
// The windows themselves (k_linux_x_windows.cpp) and the key table
// (k_linux_key_table.h) are the other halves of this layer. X errors are
// counted, never fatal: a request about a window that went away
// meanwhile is an ordinary event on a display.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using K_linuxWindowHandle = uint64_t;

// One X event, as much of it as the window procedure reads.
struct K_linuxEvent {
  enum Kind : int32_t {
    Other = 0,
    ConfigureEvent,  // x, y: position in the parent; width, height
    FocusInEvent,
    FocusOutEvent,
    ExposeEvent,         // x, y, width, height: the exposed rectangle
    CloseRequestEvent,   // the window manager's (or a test's) WM_DELETE_WINDOW
    ButtonPressEvent,    // x, y, rootX, rootY, button, modifiers, buttons, timeMs
    ButtonReleaseEvent,  // the same
    MotionEvent,         // x, y, rootX, rootY, modifiers, buttons
    KeyPressEvent,       // virtualKey, extended, text, modifiers
    MapEvent,
    UnmapEvent,
    DestroyEvent,
    LeaveEvent,  // the pointer left the window
    EnterEvent,  // the pointer entered the window: x, y
    // The window manager changed the window's state (_NET_WM_STATE,
    // WM_STATE) or its frame (_NET_FRAME_EXTENTS).
    ManagerStateEvent,
  };
  Kind kind = Other;
  K_linuxWindowHandle window = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rootX = 0;
  int32_t rootY = 0;
  // Bit 0 a Shift key, bit 1 a Control key, as the event's state had them.
  uint32_t modifiers = 0;
  // Bit 0 button 1, bit 1 button 3, down as the event happened.
  uint32_t buttons = 0;
  // The X button number (1 left, 2 middle, 3 right, 4 and 5 the wheel).
  int32_t button = 0;
  // The server's millisecond clock.
  uint32_t timeMs = 0;
  // The desktop system's virtual-key code of the key (0 when it has none)
  // and whether that key is an extended one.
  int32_t virtualKey = 0;
  bool extended = false;
  // What the key types, UTF-16, through the input method.
  std::u16string text;
};

// How a new window looks to the display and its window manager.
struct K_linuxWindowSpec {
  // A real child window of the parent; else a top-level window, owned by
  // the owner (WM_TRANSIENT_FOR) when one is given.
  K_linuxWindowHandle parent = 0;
  K_linuxWindowHandle owner = 0;
  // A popup the window manager leaves alone (no frame, no focus).
  bool overrideRedirect = false;
  // A title bar and a frame; without a border none at all.
  bool titled = true;
  bool bordered = true;
  // The frame can be dragged to another size.
  bool resizable = true;
  // WM_HINTS input: false for a window that is never given the focus.
  bool takesFocus = true;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1;
  int32_t height = 1;
};

class K_linuxDisplay {
 public:
  // The connection, opened on the first call that finds DISPLAY set; null
  // without one (asked once: a display that cannot be reached stays so).
  static K_linuxDisplay* shared();
  // The Xlib Display* (for the GL code), as an opaque pointer.
  void* xDisplay() const;

  // ---- Events -------------------------------------------------------------------------
  // The connection's descriptor, readable when the server sent something.
  int fd() const;
  // Whether Xlib holds events it has already read: the run loop must not
  // wait then, the descriptor would not wake it.
  bool hasQueuedEvents();
  // Reads what the server sent without blocking; true with one event.
  bool nextEvent(K_linuxEvent* out);
  // Events of windows that are gone are dropped when they are read; a
  // window made later can reuse the id, so destruction forgets the id.
  void flush();
  // Waits until the server has handled every request sent so far.
  void sync();
  // X errors seen so far.
  int errorCount() const;

  // ---- Screen ----------------------------------------------------------------------------
  int32_t screenWidth() const;
  int32_t screenHeight() const;
  // From the screen's size in millimetres.
  double pixelsPerInch() const;
  // The window manager's work area (_NET_WORKAREA), else the whole screen;
  // true when a window manager published it.
  bool workArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  // A monitor RandR reports: its rectangle in root coordinates and whether
  // it is the primary one.
  struct Monitor {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool primary = false;
  };
  // The active monitors in RandR's order; none without RandR.
  std::vector<Monitor> monitors();
  // Whether a window manager runs (it names itself on the root window).
  bool hasWindowManager();
  K_linuxWindowHandle root() const;

  // ---- Pointer and focus ---------------------------------------------------------------------
  // The pointer in root coordinates with the modifier and button bits of
  // K_linuxEvent; false when the query fails.
  bool queryPointer(int32_t* rootX, int32_t* rootY, uint32_t* modifiers, uint32_t* buttons);
  // The top-level window holding the keyboard focus (0 for none).
  K_linuxWindowHandle focusedWindow();
  // The windows at the root point, outermost first (frames of the manager
  // included), down to the deepest mapped one; empty when the query fails.
  std::vector<K_linuxWindowHandle> windowsAt(int32_t rootX, int32_t rootY);
  // Raises the window and gives it the keyboard focus: through the window
  // manager when one runs (_NET_ACTIVE_WINDOW), else, and for popups the
  // manager leaves alone, directly.
  void activate(K_linuxWindowHandle window);
  // Every pointer event to the window (its own windows' events still reach
  // them) while an open menu waits for a choice; false when refused.
  bool grabPointer(K_linuxWindowHandle window);
  void ungrabPointer();

  // ---- Windows (k_linux_x_windows.cpp) -----------------------------------------------------------
  // A new unmapped window of the default 24-bit TrueColor visual, titled
  // "Window", that asks for WM_DELETE_WINDOW; 0 on failure.
  K_linuxWindowHandle createWindow(const K_linuxWindowSpec& spec);
  void destroyWindow(K_linuxWindowHandle window);
  void mapWindow(K_linuxWindowHandle window);
  void unmapWindow(K_linuxWindowHandle window);
  void moveWindow(K_linuxWindowHandle window, int32_t x, int32_t y);
  void resizeWindow(K_linuxWindowHandle window, int32_t width, int32_t height);
  void moveResizeWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
  // Position in root coordinates and size; false when the window is gone.
  bool windowGeometry(K_linuxWindowHandle window, int32_t* rootX, int32_t* rootY, int32_t* width, int32_t* height);
  // Sets _NET_WM_NAME and WM_NAME from UTF-8.
  void setTitle(K_linuxWindowHandle window, const std::string& utf8);
  void raiseWindow(K_linuxWindowHandle window);
  // The window's children, bottom first; its parent (0 when gone).
  std::vector<K_linuxWindowHandle> children(K_linuxWindowHandle window);
  K_linuxWindowHandle parentOf(K_linuxWindowHandle window);
  // The deepest mapped window under the root point (0 for the root).
  K_linuxWindowHandle windowAtPoint(int32_t rootX, int32_t rootY);
  // Fills a rectangle of the window with an RGB colour (0xRRGGBB).
  void fillRectangle(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb);
  // Takes the window off the screen; a top-level window leaves the manager
  // too (withdrawn, also from the icon state).
  void withdrawWindow(K_linuxWindowHandle window);
  // Sends the window the close request a window manager sends.
  void sendCloseRequest(K_linuxWindowHandle window);

  // ---- The window manager's side (k_linux_window_manager.cpp) -------------------------------------
  // Whether the manager leaves the window alone (a popup).
  bool isOverrideRedirect(K_linuxWindowHandle window);
  // Frame hints: decorations and functions through _MOTIF_WM_HINTS (the
  // minimise and maximise buttons and functions only with minMaxBoxes), a
  // fixed size through the size hints when not resizable.
  void setFrameHints(K_linuxWindowHandle window, bool titled, bool bordered, bool resizable, int32_t width,
                     int32_t height, bool minMaxBoxes = true);
  void setMotifHints(K_linuxWindowHandle window, bool titled, bool bordered, bool resizable, bool minMaxBoxes);
  // WM_NORMAL_HINTS: a fixed size unless the width is 0, a place of the
  // program's own when positioned; positions always name the client's
  // corner (static gravity), whatever the frame.
  void setSizeHints(K_linuxWindowHandle window, int32_t fixedWidth, int32_t fixedHeight, bool positioned);
  enum class WindowType { Normal, Dialog, PopupMenu };
  void setWindowType(K_linuxWindowHandle window, WindowType type);
  // The frame's widths around the client (_NET_FRAME_EXTENTS): left,
  // right, top, bottom; zeros without a frame.
  struct FrameExtents {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
  };
  FrameExtents frameExtents(K_linuxWindowHandle window);
  // Asks the manager to publish the extents of a window not mapped yet, and
  // waits (two seconds at most) for them when it says it does so
  // (_NET_SUPPORTED): a frame placed before the first show is then placed
  // right.
  void requestFrameExtents(K_linuxWindowHandle window);
  // The state the manager gives the window: iconic (WM_STATE, or
  // _NET_WM_STATE_HIDDEN), maximised both ways, else normal.
  enum class WindowState { Normal, Maximized, Iconic };
  WindowState windowState(K_linuxWindowHandle window);
  // What the window asks for as it is mapped (before mapping only): the
  // states of _NET_WM_STATE, WM_HINTS input and initial state, and a user
  // time of 0 for a window that must not take the focus.
  struct StartState {
    bool maximized = false;
    bool iconic = false;
    bool above = false;
    bool takesFocus = true;
    // A box its owner waits for: the manager gives the owner's focus to it.
    bool modal = false;
  };
  void setStartState(K_linuxWindowHandle window, const StartState& state);
  // A window withdrawn is mapped again only once the manager has let go of
  // it (WM_STATE gone or Withdrawn): else it would clear the new start
  // state as it finishes with the old. Two seconds at most.
  bool awaitWithdrawn(K_linuxWindowHandle window);
  // After mapping: the wait (two seconds at most) until the manager has
  // framed, placed and shown the window, or made it an icon.
  bool awaitShown(K_linuxWindowHandle window, bool iconic);
  // Requests to the manager about a mapped window: maximise or restore
  // (_NET_WM_STATE), iconify (WM_CHANGE_STATE), keep above others.
  void requestMaximized(K_linuxWindowHandle window, bool maximized);
  void requestIconified(K_linuxWindowHandle window);
  void requestAbove(K_linuxWindowHandle window, bool above);
  // Geometry requests of a framed window go through the manager, which
  // answers each (ICCCM): by configuring the window, or with a made-up
  // ConfigureNotify when it changes nothing. The serial the next request
  // will carry, and the wait (two seconds at most) until the window has
  // the root position and size asked for (kAny: not asked) or the manager
  // answered otherwise; events stay queued for the window procedure.
  struct Geometry {
    static constexpr int32_t kAny = INT32_MIN;
    int32_t value[4] = {kAny, kAny, kAny, kAny};  // x, y, width, height
  };
  uint64_t nextRequestSerial() const;
  bool awaitConfigured(K_linuxWindowHandle window, uint64_t fromSerial, const Geometry& wanted);

  // ---- Cursors (k_linux_cursors.cpp) -----------------------------------------------------------
  // The system cursors of the X cursor font, numbered as setCursor numbers
  // them: 1 arrow, 2 cross, 3 hand, 4 I-beam, 5 "no" sign, 6 west-east,
  // 7 north-south, 8 all four ways. 0 for another number or on failure.
  uint64_t systemCursor(int number);
  // A cursor of width x height premultiplied ARGB pixels, row 0 at the top;
  // 0 on failure. Pass no pixels for the invisible cursor.
  uint64_t imageCursor(int32_t width, int32_t height, int32_t hotX, int32_t hotY, const uint32_t* pixels);
  void defineCursor(K_linuxWindowHandle window, uint64_t cursor);
  void freeCursor(uint64_t cursor);

  struct Impl;

 private:
  explicit K_linuxDisplay(Impl* impl) : impl_(impl) {}
  Impl* impl_;
};
