// The display connection's state, shared by the files of this layer that
// speak Xlib (display, windows, menu drawing).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "k/win32/linux/k_linux_display.h"

struct K_linuxDisplay::Impl {
  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  Colormap colormap = 0;
  GC gc = nullptr;
  XIM inputMethod = nullptr;
  // One input context per window that takes keys, made on its first key.
  XContext inputContexts = 0;
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  Atom netWmName = 0;
  Atom utf8String = 0;
  Atom motifWmHints = 0;
  Atom netWmState = 0;
  Atom netWmStateMaximizedVert = 0;
  Atom netWmStateMaximizedHorz = 0;
  Atom netWorkArea = 0;
  Atom netSupportingWmCheck = 0;
  Atom netWmStateHidden = 0;
  Atom netWmStateAbove = 0;
  Atom netFrameExtents = 0;
  Atom netRequestFrameExtents = 0;
  Atom netActiveWindow = 0;
  Atom netWmUserTime = 0;
  Atom netWmWindowType = 0;
  Atom wmState = 0;
  // The server time of the last key or button press (0 before any).
  Time lastUserTime = 0;
  // The input context of the window, made on first use (null without an
  // input method).
  XIC inputContextFor(Window window);
  void forgetInputContext(Window window);
};

// The clipboard's answer to a selection request or clear (k_linux_clipboard.cpp).
void kLinuxClipboardEvent(K_linuxDisplay::Impl* x, XEvent* event);

// A client message about the window, sent to the destination
// (k_linux_x_windows.cpp).
void kLinuxSendClientMessage(K_linuxDisplay::Impl* x, Window destination, Window window, Atom type, const long* data,
                             long mask);

// The Impl of the shared connection (null without one).
K_linuxDisplay::Impl* kLinuxDisplayImpl();
