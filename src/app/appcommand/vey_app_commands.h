// Vey_appCommands: the application's catch-all command (appCommand), the
// small services KML documents and the script functions ask for that have no
// interface of their own: questions about the active show and the parts
// window, position groups, tube assignments, quotas and orders, language
// files, camera presets, the parts icons and the serial download. Element 0
// of the arguments is a keyword symbol, compared by identity with the
// commands' keywords in their fixed order; after them, the keyword of a
// command of the editors' command tables (app/session/vey_editor_commands.h)
// runs that command on the active show's session of its table with the
// options after the keyword; anything else answers error.
//
// A form value is the element after :formValues in the arguments; without
// :formValues, or with an element of another type, the command answers
// error. The commands that need the active show answer error without one,
// except the questions (an empty map, [0 0 0], false, an empty text or
// undefined, as each says). Nothing is logged but by :triggerChooser.
//
// The commands reach the application through Vey_appCommandsHost; what a
// neighbour that is not there would do answers its failure (the host's
// defaults). UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/appcommand/vey_icon_cache_folders.h"
#include "u/value/u_val.h"

class K_platformApi;
class Result2;
class U_array;
class U_evaluator;
class Vey_auxParts;
class Vey_editSessionApi;
class Vey_show;

// What the commands ask of the application.
class Vey_appCommandsHost {
 public:
  virtual ~Vey_appCommandsHost() = default;
  virtual Vey_show* activeShow() = 0;
  virtual K_platformApi* platform() = 0;
  virtual U_evaluator* evaluator() = 0;
  virtual int32_t activePartsId() = 0;
  // The signed-in account's token and e-mail (undefined when signed out).
  virtual U_val currentAuthToken() = 0;
  virtual U_val currentUsername() = 0;
  // The table of the active parts collection (the active show's own effects
  // for id 2); null when there is none.
  virtual Vey_editSessionApi* activePartsSession() = 0;
  virtual U_val installLanguageTranslationFile(const char16_t* path) = 0;
  virtual U_val updateLanguageTranslationFile(const char16_t* path) = 0;
  // 1 when there is no camera preset of the sid (nothing changed).
  virtual int deleteCameraPreset(int32_t sid) = 0;
  virtual int renameCameraPreset(int32_t sid, const char16_t* text) = 0;
  // ok, or error when the icon cache could not be moved aside.
  virtual U_symbol* regeneratePartsIcons() = 0;
  virtual int activatePartsWindow() = 0;
  virtual int selectLocation(U_symbol* location) = 0;
  virtual int addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds) = 0;
  // The count of the active show's own effects that differ from the
  // collections (nothing changed); 0 without the collections.
  virtual int32_t perShowEffectsUpdateCount(Vey_show* show) = 0;
  // The number the quota update of the per-show effects against the active
  // parts collection reports, compared only (no row changes); 0 when there
  // is none.
  virtual int32_t quotaUpdateCount(Vey_show* show) {
    (void)show;
    return 0;
  }
  // My effects updated from the map, and the per-show effects of every open
  // show refreshed from it: 0, or 1 when that could not be done.
  virtual int updateMyEffects(U_map* changes) {
    (void)changes;
    return 1;
  }
  virtual int updatePerShowEffectsOfAllShows(U_map* changes) {
    (void)changes;
    return 1;
  }
  // The serial download and its file dialog (their answers as they are).
  virtual U_val downloadScriptToFiringSystem(U_symbol* kind, int32_t port) = 0;
  virtual U_val chooseFiringSystemScriptFile() = 0;
  // 0 with the warning (may stay empty), or 1 when the part could not be
  // selected.
  virtual int selectEffectReferencedByScriptEvent(std::u16string* outWarning, bool warningOnly) = 0;
  // The popup and the chooser closed with the views brought up to date.
  virtual void closeContextMenuOrChooserOrPreviewer() = 0;
  // An order's quota rows applied to the active show, assortments broken
  // apart as the preferred network inventory says: ok, or error.
  virtual U_val applyOrderQuotas(U_array* quotaRows);
  // The order update's Result2 map.
  virtual U_val updateOrder(const U_val& orderId, const U_val& rows) = 0;
  // The order chooser's rows become the list (their generation back to
  // 0), and the chooser opened.
  virtual void setOrderList(const U_val& list) = 0;
  virtual int openChooser(U_symbol* context, const U_val& initialFilter) = 0;
  // A message box over the app window.
  virtual void showMessage(const char16_t* text) = 0;
  // 1 for a symbol that is no window type.
  virtual int isWindowTypeVisible(U_symbol* type, bool* outVisible) = 0;
  // Fill-down addressing of the script table by the form's values: 0, or 1
  // when it failed.
  virtual int fillDownAddresses(U_array* formValues) {
    (void)formValues;
    return 1;
  }
  // The sky of the 3D views from the image file (null: the built-in sky):
  // 0, or 1 when the image cannot be used (the sky stays).
  virtual int setSkyImage(const char16_t* path) {
    (void)path;
    return 1;
  }
  // The ground of the 3D views from the image file (null: the built-in
  // grass): 0, or 1 when the image cannot be used (the ground stays).
  virtual int setGroundImage(const char16_t* path) {
    (void)path;
    return 1;
  }
  // The active show's 3D view without its satellite picture: 0, or 1
  // without that view.
  virtual int clearSatelliteImagery() { return 1; }
  // The active show's configuration kept for the shows made after it: 0,
  // or 1 when it could not be kept.
  virtual int saveAsDefaultConfiguration() { return 1; }
  // One input event of an open dialog (its symbol, :addressingDialog ...)
  // handed to the table that keeps the dialog's fields in step. True.
  virtual U_val handleDialogEventNotification(const U_val& event, U_symbol* dialog) {
    (void)event, (void)dialog;
    return U_val(true);
  }
};

class Vey_appCommands {
 public:
  // The longest :triggerChooser waits for the orders; the windows keep
  // being served meanwhile.
  static constexpr double kOrderRequestSeconds = 10.0;

  explicit Vey_appCommands(Vey_appCommandsHost* host) : host_(host) {}
  Vey_appCommands(const Vey_appCommands&) = delete;
  Vey_appCommands& operator=(const Vey_appCommands&) = delete;

  // The arguments after the application object.
  U_val appCommand(U_array* args);

  // The keyword symbols in the order they are tested: the 43 commands, the
  // assortment break-apart in its two forms, then the sky image and the
  // default configuration of the menus, the dialogs' input events, and the
  // ground image and the satellite picture's removal.
  static constexpr int kNumKeywords = 49;
  static U_symbol* keywordAt(int index);
  // [:dialogEventNotification event dialog]: what the dialogs' forms
  // evaluate at each input event (event_ bound to the event).
  static U_symbol* dialogEventNotificationKeyword();

  // The element after :formValues, or undefined.
  static U_val formValue(U_array* args);
  // The group name of the form text: leading and trailing blanks dropped,
  // an at sign in front unless it has one.
  static std::u16string positionGroupNameOfForm(const char16_t* text);

  // The wait of :triggerChooser (tests shorten it).
  void setOrderRequestSeconds(double seconds) { orderRequestSeconds_ = seconds; }
  // The getOrderInfos request of the account, waited for at most the
  // limit while the platform's messages are handled.
  Result2 fetchOrderInfos();

  Vey_iconCacheFolders& iconFolders() { return iconFolders_; }

 private:
  U_val triggerChooser(U_array* args);
  U_val cameraPresetName(int32_t sid);
  U_val positionNameFromSid(int32_t sid);
  // The editor table's command of the keyword: error for none, or without
  // its session.
  U_val editorCommand(Vey_show* show, U_symbol* keyword, U_array* args);

  Vey_appCommandsHost* host_;
  Vey_iconCacheFolders iconFolders_;
  double orderRequestSeconds_ = kOrderRequestSeconds;
};
