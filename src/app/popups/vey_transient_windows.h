// Vey_transientWindows: the application's transient windows. At most one
// popup (a context menu, or the hover previewer of an effect) and at most one
// chooser (the effect chooser or the order chooser) are open at a time; a
// popup may stand over the chooser, and closing the chooser closes the popup
// too. This object opens them, closes them, answers their callbacks and the
// event filters of the main windows, and turns a chosen item or row into a
// queued command. Every open and close keeps the application's tick alive.
//
// Choosers, their commands and the row choice are in vey_choosers.cpp.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_platformApi;
class K_table;
class K_windowApi;
struct K_platformEvent;
class Vey_transientHostApi;
class Vey_transientOpenerApi;

class Vey_transientWindows {
 public:
  // The widths the context menus of the fixed types get, in points.
  static constexpr double kCollectionSelectorWidth = 150;
  // The height of a menu row in rem of the context's em, and of a divider in
  // points, that every context menu is opened with.
  static constexpr double kMenuItemHeightRem = 2.5;
  static constexpr double kDividerHeightPoints = 1.0;
  // The part of a context type before "##" names a column when it ends
  // below this many characters.
  static constexpr size_t kColumnKeyLimit = 100;
  static constexpr int32_t kOrderRowSourceId = 1;
  static constexpr int32_t kEffectRowSourceId = 0;
  // The collection id of the effect chooser's custom selectors, which its
  // column menus' context types carry.
  static constexpr int32_t kCustomSelectorsId = 2000004;

  explicit Vey_transientWindows(Vey_transientHostApi* host);
  ~Vey_transientWindows();
  Vey_transientWindows(const Vey_transientWindows&) = delete;
  Vey_transientWindows& operator=(const Vey_transientWindows&) = delete;

  // Replaces the window openers (the object takes it); null restores the
  // dialog layer's.
  void setOpeners(std::unique_ptr<Vey_transientOpenerApi> openers);

  // ---- Opening ----------------------------------------------------------------------
  // The menu of the context at the screen position: 0, or 1 when refused (a
  // popup open, no map, no items). widthPoints is used when the context
  // type's own width is the menu's default (0: none).
  int openContextMenu(U_map* context, K_windowApi* parent, glm::dvec2 position, bool nudgeAndFlip,
                      double widthPoints = 0);
  // The previewer of a parts row, square, at the screen position.
  int openVdlPreviewer(U_map* row, glm::dvec2 position, K_windowApi* parent);
  int openVdlPreviewerWindow(const U_val& description, const U_val& parameters, glm::dvec2 position, int32_t sizePixels,
                             K_windowApi* parent);
  // The previewer's size in pixels for a parent font of so many pixels.
  static int32_t previewerSizePixels(double fontPixels);

  // ---- Closing and asking -------------------------------------------------------------
  // 0, or 1 when nothing asked for was open.
  int closeContextMenuOrChooser(bool sound, bool popup, bool chooser);
  int closePopupAndChooser(bool sound) { return closeContextMenuOrChooser(sound, true, true); }
  int closePopup(bool sound) { return closeContextMenuOrChooser(sound, true, false); }
  int closePopupSilently();
  // The popup and the chooser closed for good, their windows with them,
  // without a sound or a refresh: the application is going. What a script
  // still holds of them (the previewer's map) draws no more.
  void closeForQuit();
  // The popup (and then the chooser) closed, with the refresh; false when
  // nothing was open. The script interface's form; the application's own
  // also leaves the design view's special interaction mode.
  bool closePopupAndChooserWithRefresh();
  bool closeContextMenuOrChooserOrPreviewer();
  void closeTransientsAndLeaveEditing();
  // 0 when a button press closed something, else 1.
  int closePopupsOnButtonDown(U_map* event);
  // Forgets the popup and the chooser whose windows closed themselves.
  void dropClosedPopups();
  bool isPopupOpenFor(U_symbol* owner);
  bool isContextMenuOpenFor(U_symbol* kind);
  // The table whose columns the open chooser shows (the last of its
  // collection's tables); null without one.
  K_table* chooserTable();
  // The tables whose rows the open chooser lists, which its column menus
  // walk: the active show's effects first, then those of its collection. At
  // most capacity go into out; the count, 0 without a chooser.
  int chooserTables(K_table** out, int capacity);

  // ---- Callbacks and events ------------------------------------------------------------
  // Ok with the answer when the kind is one of the table's; 1 otherwise.
  int handleCallback(U_val* out, int32_t type, U_symbol* kind, const U_val& data);
  // The event filter of the main windows (type 2): whether it was consumed.
  bool filterMainWindowEvent(const U_val& data);
  // The event filter of the effect chooser (type 0).
  bool filterChooserEvent(const U_val& data);
  // A DOM event of the effect chooser's selector area: true.
  bool handleDomEvent(U_map* event);
  // [context prototype sound]: ok or error.
  U_val contextMenuItemAction(U_array* args);
  // Whether the app window owns more windows than the program's own
  // transient ones account for.
  bool modalWindowIsOpen();

  // ---- Choosers (vey_choosers.cpp) -----------------------------------------------------
  // 0, or 1 when refused (a popup or chooser open, another context, no show).
  int openChooser(U_symbol* context, const U_val& initialFilter);
  static U_symbol* chooserKind(U_symbol* context);
  // 1 for another kind, or when no chooser object can be reached.
  int saveChooserGeometry(U_symbol* kind);
  // Ok with the number when the setting holds one; 1 otherwise.
  int chooserGeometrySetting(U_symbol* kind, U_symbol* name, double* out);
  void setChooserGeometrySetting(U_symbol* kind, U_symbol* name, double value);
  // The chooser's answer to a command map (undefined for most).
  U_val chooserCommand(int32_t type, U_map* data);
  // The options openChooser gives a chooser of the context (without the
  // parent and the saved geometry).
  static U_val newChooserOptions(U_symbol* context, const U_val& initialFilter, U_map* rowSource);
  // The effect chooser's collection id as it stands: 1 and 3; 2 with a show;
  // parts files and inventories that exist; else 1.
  int32_t validatedChooserCollection(int32_t id);
  void setChooserCollectionId(int32_t id) { chooserCollectionId_ = id; }
  // An open chooser draws its rows again.
  void invalidateChooser();
  int32_t chooserCollectionId() const { return chooserCollectionId_; }
  // The events a chosen effect is inserted as (used above 1).
  void setInsertCount(int32_t count) { insertCount_ = count; }
  // The effect chooser's custom selectors, answered into the command map
  // from the active show's parts facets, with the selector whose menu is
  // open: 0, or 1 for another collection id or without a show.
  int customSelectorInfo(U_map* data);
  // The first of the types that is undefined or names the open context
  // menu's or chooser's type; undefined when none is open or none names it.
  U_val openPopupTypeAmong(U_array* types) const;
  // The order rows the order chooser shows (the last order request's).
  void setOrderRows(const U_val& rows) { orderRows_ = rows; }
  // While an effect chooser is open, its document is drawn again when its
  // first row showing the icon (a file name symbol) in its first cell is
  // found (vey_chooser_icons.cpp). Ok, or 1 when no row shows it.
  int invalidateChooserRowWithIcon(const U_val& icon);

  // ---- State ------------------------------------------------------------------------------
  bool popupOpen() const { return popup_.isDefined(); }
  bool chooserOpen() const { return chooser_.isDefined(); }
  U_symbol* popupKind() const { return popupKind_; }
  U_symbol* chooserContext() const { return chooserContext_; }
  const U_val& popup() const { return popup_; }
  const U_val& chooser() const { return chooser_; }

 private:
  U_array* newMenuItems(U_map* context, double* width);
  U_array* newColumnMenuItems(U_map* context, K_table* table, U_symbol* type, double* width);
  void forgetPopup();
  void rowChosen(U_map* data);
  // The effect row of a chooser's assembled row id, or null.
  U_map* effectRowOfId(const U_val& rowId);
  // A press on an effect row of the chooser starts a drag of that part
  // between windows: Ok, or 1 for an order chooser or an unknown row.
  int beginEffectDrag(U_map* data);

  Vey_transientHostApi* host_;
  std::unique_ptr<Vey_transientOpenerApi> openers_;
  U_val popup_;
  U_symbol* popupKind_ = nullptr;
  U_val chooser_;
  U_symbol* chooserContext_ = nullptr;
  U_symbol* chooserRequest_ = nullptr;
  int32_t rowSourceId_ = -1;
  int32_t orderScrollPos_ = 0;
  U_val orderFilterText_;
  U_val orderRows_;
  int32_t chooserCollectionId_ = 1;
  int32_t insertCount_ = 1;
  // The context type of the custom selector whose menu was open when the
  // chooser last asked (null when none).
  U_symbol* selectorBeingChanged_ = nullptr;
};
