// Vey_windowArrangements: the named window arrangements (which type the app
// window shows, which types get windows of their own, and where every window
// goes on one display or two), bringing a window type up for a command, and
// detaching or reattaching a type. It works on the application's windows
// (Vey_appWindows) and reaches the rest of the application through their
// host.
#pragma once

#include "u/value/u_val.h"

class U_array;
struct U_symbol;
class Vey_appWindows;
class Vey_appWindowsHost;
class Vey_windowJoist;

class Vey_windowArrangements {
 public:
  Vey_windowArrangements(Vey_appWindows& windows, Vey_appWindowsHost& host) : windows_(windows), host_(host) {}
  Vey_windowArrangements(const Vey_windowArrangements&) = delete;
  Vey_windowArrangements& operator=(const Vey_windowArrangements&) = delete;

  // The named arrangement: the app window type, the types with windows of
  // their own and where every window goes (on the first display, or the
  // first two when the user lays windows out on several). A name that is
  // no arrangement shows the script and places nothing. 1 without the app
  // window.
  int arrangeWindows(U_symbol* arrangement);
  // The type comes up for the user: in the app window, in its own window,
  // or by the arrangement that suits what is shown. 1 for a symbol that is
  // no window type.
  int bringUpWindowType(U_symbol* type);
  int activateDesignWindow();
  int activateScriptWindow();
  int activatePartsWindow();
  // The type's window is activated when it is shown; otherwise the
  // arrangement (when given) brings it up, or the type is detached.
  int activateWindowType(U_symbol* type, U_symbol* arrangement);
  // A command about one table brings it to the front when it is not.
  int bringModelsToFront();
  int bringPositionsToFront();
  int activateAppWindow();
  // Toggles the type's own window (detachOnly: only ever detaches); a
  // minimised one is only restored. 1 for a symbol that is no window type.
  int detachOrReattachWindowType(U_symbol* type, bool detachOnly);
  U_val arrangeWindowsForScript(U_symbol* arrangement);
  U_val activateWindowTypeForScript(U_array* rest);
  U_val detachOrReattachWindowTypeForScript(U_array* rest);

 private:
  void placeTypeWindow(U_symbol* type, double x, double y, double width, double height);
  void placeArrangement(U_symbol* arrangement, const U_val& quorvBounds);
  bool isLayoutVisible();
  void placeOverAppWindow(Vey_windowJoist* joist);
  bool typeIsShownOrDetached(U_symbol* type);
  int bringTableToFront(U_symbol* type);

  Vey_appWindows& windows_;
  Vey_appWindowsHost& host_;
};
