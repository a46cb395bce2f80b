// What the transient windows (vey_transient_windows.h) ask of the application
// that owns them, and the openers of the windows themselves. The application
// adapts itself to the host face; the openers default to the dialog layer's
// context menu and chooser, and tests give recording doubles of both.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;
class K_table;
class K_windowApi;
class U_evaluator;
class Vey_appApi;
class Vey_editSessionApi;
class Vey_menuSetApi;
class Vey_show;

class Vey_transientHostApi {
 public:
  virtual K_platformApi* platform() = 0;
  virtual U_evaluator* evaluator() = 0;
  // The application's own script object (the object map of type corvelApp).
  virtual U_map* scriptObject() = 0;
  // The application's face the effect previewer reads and calls (its
  // :appPointer); null where there is none.
  virtual Vey_appApi* appApi() { return nullptr; }
  // The app window and the window type it shows (emptyPage while detached);
  // null without a window.
  virtual K_windowApi* appWindow() = 0;
  virtual U_symbol* appWindowType() = 0;
  virtual Vey_show* activeShow() = 0;
  // Keeps the tick running for the next 5000 ms.
  virtual void keepTickAlive() = 0;
  // The views and the collection selectors after a popup or a chooser closed.
  virtual void refreshAfterClose() = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  // The menu set that builds the context menus' items; null when absent.
  virtual Vey_menuSetApi* menus() = 0;
  // The session of a window type or table (null when none exists).
  virtual Vey_editSessionApi* editSessionOfKind(U_symbol* kind) = 0;
  // A copy of the command, the script object inserted as its first argument,
  // on the command queue; 1 without a queue.
  virtual int enqueueCommand(const U_val& command) = 0;
  // The prototype with its placeholders bound (0), 1 without a prototype.
  virtual int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) = 0;
  // Appends a bound command as it is; 1 without a queue.
  virtual int queueBoundCommand(const U_val& command) = 0;
  virtual int32_t activePartsCollectionId() = 0;
  virtual U_val perUserSetting(U_symbol* name) = 0;
  virtual void setPerUserSetting(U_symbol* name, const U_val& value) = 0;
  // The rows of an order's csvData; an empty array when it holds no table.
  virtual U_val orderCsvRows(U_map* order) = 0;
  // The tables of the collection id (see Vey_app::tablesOfCollection).
  virtual int tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id) = 0;
  // The callbacks the application answers itself.
  virtual void invalidateAuxPartsExtendedRows(int collection) = 0;
  virtual void relayoutActiveView() = 0;
  virtual void updateAppWindowCursor() = 0;
  // Box selection left in the active show's tables and the parts collection.
  virtual void leaveEditing() = 0;
  // The rows of the chooser of the kind (0 effects, 1 orders) for its
  // command map.
  virtual void testAndUpdateFormattedRows(int32_t type, U_map* data) = 0;
  // The active show's usage CSV for an order update; undefined when it
  // cannot be made.
  virtual U_val usageCsv(int32_t partsId) {
    (void)partsId;
    return U_val();
  }
  virtual ~Vey_transientHostApi() = default;
};

// The windows themselves: each answers the window's value, or anything that
// is no window (the symbol error, undefined) when none comes.
class Vey_transientOpenerApi {
 public:
  // The dialog layer's context menu (its items first, then the options).
  virtual U_val openContextMenu(K_platformApi* platform, U_evaluator* ev, const U_array* options);
  // The dialog layer's chooser.
  virtual U_val openChooser(K_platformApi* platform, U_evaluator* ev, const U_array* options);
  // The effect previewer's window, from the built-in that makes it
  // (undefined while no previewer is installed).
  virtual U_val newVdlPreviewerWindow(K_platformApi* platform, U_evaluator* ev, const U_array* options);
  virtual ~Vey_transientOpenerApi() = default;
};
