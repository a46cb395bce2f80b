// Vey_appWindows: the application's windows. It holds the app window and the
// ten window joists (one window per window type, vey_window_joist.h), knows
// what each shows, keeps their titles, visibility and text size, builds the
// placeholder page, sets the cursor, holds the windows during a view drag,
// turns unclaimed keys into shortcuts and window cycling
// (vey_app_windows_keyboard.cpp), switches the interface language
// (vey_app_windows_language.cpp) and keeps the small window helpers
// (vey_app_windows_helpers.cpp). The named arrangements are
// Vey_windowArrangements' (vey_window_arrangements.h). It knows the
// application only through Vey_appWindowsHost.
//
// Invariants: the app window, when there is one, is held by one reference
// until releaseWindows; the app window type is always one of the ten types.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/application/windows/vey_window_joist.h"
#include "u/value/u_val.h"

class K_callbackHandlerApi;
class K_domApi;
class K_eventHandlerApi;
class K_platformApi;
class K_timerApi;
class K_windowApi;
class U_evaluator;
class Vey_auxParts;
class Vey_editSessionApi;
class Vey_menuSetApi;
class Vey_show;
struct K_platformEvent;
struct U_symbol;
namespace Vey_functions {
struct Vey_translationContext;
}

// What the windows ask of the application: its platform and evaluator, the
// handlers of the app window, the shows and parts collections they show,
// the menus and the command queue the shortcuts feed, and the popups an
// arrangement closes.
class Vey_appWindowsHost {
 public:
  virtual ~Vey_appWindowsHost() = default;
  virtual K_platformApi* platform() = 0;
  virtual U_evaluator* evaluator() = 0;
  // The app window's events and callbacks, and the joists' other events.
  virtual K_eventHandlerApi* eventHandler() = 0;
  virtual K_callbackHandlerApi* callbackHandler() = 0;
  virtual Vey_show* activeShow() = 0;
  virtual std::vector<Vey_show*> openShows() = 0;
  virtual std::vector<Vey_auxParts*> partsCollections() = 0;
  virtual Vey_auxParts* activePartsCollection() = 0;
  virtual int32_t activePartsCollectionId() = 0;
  virtual Vey_editSessionApi* editSessionOfKind(U_symbol* kind) = 0;
  // The tick brings the windows (and the menus) up to date.
  virtual void invalidateWindows() = 0;
  virtual void invalidateMenus() = 0;
  // The application clock the leases expire by (null: none).
  virtual K_timerApi* clock() = 0;
  // The keyboard's neighbours: a modal window takes every key; the menus
  // give the shortcuts their actions and sounds.
  virtual bool modalWindowIsOpen() = 0;
  virtual Vey_menuSetApi* menus() = 0;
  virtual U_val perUserSettingValue(U_symbol* name) = 0;
  virtual void closeContextMenuOrChooser() = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  // The command of the prototype, bound with the context, goes on the
  // command queue; 1 without a queue or when it does not bind.
  virtual int queueCommandFromPrototype(const U_val& prototype, U_map* context) = 0;
  // A box or an edited cell would stay behind in a table that moves away.
  virtual void closeTransientsAndLeaveEditing() = 0;
};

class Vey_appWindows {
 public:
  // The joists' window types in joist order.
  static constexpr int kNumJoists = 10;
  // The documents' text size when the script global emToPoints_ is unset.
  static constexpr double kDefaultEmToPoints = 15;

  explicit Vey_appWindows(Vey_appWindowsHost& host);
  Vey_appWindows(const Vey_appWindows&) = delete;
  Vey_appWindows& operator=(const Vey_appWindows&) = delete;

  Vey_appWindowsHost& host() { return host_; }

  // ---- The window types ------------------------------------------------------------
  static U_symbol* joistType(int index);
  // Whether the symbol is one of the ten window types.
  static bool isWindowType(U_symbol* type);
  // The joist of a window type, null for any other symbol; and by index.
  Vey_windowJoist* windowJoistOfType(U_symbol* type);
  Vey_windowJoist& joist(int index) { return joists_[index]; }
  // The joists take their types and the platform (construction does this
  // once the platform is known).
  void initJoists(K_platformApi* platform);
  // False for symbols that are no window type.
  bool isWindowTypeDetached(U_symbol* type);
  U_symbol* appWindowType() const { return appWindowType_; }
  // The type the app window shows, nothing refreshed (an arrangement
  // refreshes once it placed everything).
  void chooseAppWindowType(U_symbol* type) { appWindowType_ = type; }
  // The app window type, or emptyPage while that type is detached.
  U_symbol* effectiveAppWindowType();

  // ---- The app window --------------------------------------------------------------
  // The app window (its title "Corvel") and the ten joist windows. 1 when
  // the app window exists, or there is no platform or no window.
  int addAppWindow();
  // The app window and the joists' windows go; 1 without the app window.
  int releaseWindows();
  K_windowApi* appWindow() const { return appWindow_; }
  // The documents' text size from emToPoints_.
  int applyEmToPoints();
  // Show state normal, frame position, frame size.
  void setAppWindowRect(double x, double y, double width, double height);
  // Whether the app window shows the active show's content (not a parts
  // collection of its own, nor the empty page).
  bool appWindowShowsShowContent();
  // What the app window shows: the edit session (null for the design window
  // and the placeholder) and the document node.
  void appWindowContent(Vey_editSessionApi** outSession, U_map** outNode);
  // What a window of the type shows of the show: the design window's node,
  // or the table's session and its node. The app window and the detached
  // windows both show it so.
  static void showContent(Vey_show* show, U_symbol* type, Vey_editSessionApi** session, U_map** node);
  // The placeholder page of the app window, rebuilt when its document has
  // none; a render is asked for when the language changed. 1 without a
  // window.
  int refreshAppWindowContent();
  // Asks the view the app window shows to bring its content up to date, or
  // refreshes the placeholder when it shows none.
  int relayoutActiveView();
  // The app window shows the type, brought back into it when detached.
  // Nothing changes (0) for the current, attached type; 1 for a symbol that
  // is no window type.
  int setAppWindowType(U_symbol* type);
  // The type's window goes back into the app window (a joist window's close
  // request): the flag cleared, the views refreshed and the menus
  // invalidated. 1 for a symbol that is no window type.
  int reattachWindowType(U_symbol* type);
  // [left top width height] of the visible windows, undefined for none.
  U_val visibleWindowsBounds();

  // ---- The placeholder page --------------------------------------------------------
  // The placeholder page, the translated "||(one minute, please...)",
  // becomes the document's content at the font size. 1 without a document.
  int pleaseWaitDocument(K_domApi* document, double fontSize);
  // The page in the app window at font size 40; 1 without it.
  int showPleaseWaitPage();
  // The placeholder page's KML text for the font size and translated text.
  static std::u16string pleaseWaitKml(double fontSize, const char16_t* text);

  // ---- Titles and views ------------------------------------------------------------
  // A new text: "Corvel" without a show, else the show's file name (or the
  // translated "||Unnamed show"), " (type title)" with the type, " *" for
  // unsaved changes when asked.
  U_val windowTitle(Vey_show* show, U_symbol* type, bool withType, bool capitalised, bool withUnsavedMark);
  U_val windowTitleForEffectiveType(Vey_show* show, bool withType, bool capitalised, bool withUnsavedMark);
  // A new text: the translated title of the window type ("||Error" for
  // other symbols).
  U_val windowTypeTitle(U_symbol* type, bool capitalised);
  // Stores the unsaved state and the title and sets it on the window.
  int updateAppWindowTitle(const U_val& title, bool unsaved);
  void refreshAppWindowTitleIfStale();
  // The title of the app window and of every detached joist window; the
  // windows count as up to date after. 1 without the app window.
  int refreshWindows();
  // The shows' and collections' views, the titles, then every joist
  // window's visibility.
  void refreshAllViews();
  // Whether the titles are up to date, and their being out of date.
  bool upToDate() const { return upToDate_; }
  void markOutOfDate() { upToDate_ = false; }

  // ---- Cursor and view drags -------------------------------------------------------
  // The cursor for the content shown in the window: the hovered item's over
  // the design view, else the window's own; the session may override it.
  int updateCursor(Vey_editSessionApi* session, K_windowApi* window);
  // Whether a mouse button is held on the active show's design view.
  bool designViewMouseHeld();
  // A drag in a view holds the other windows (their events reach no
  // document; a press comes as type 16), and releases them when it ends.
  void setViewDragActive(bool active);
  bool viewDragActive() const { return viewDragActive_; }

  // ---- Keyboard (vey_app_windows_keyboard.cpp) -------------------------------------
  // The shortcut table the program holds (menu item -> binding).
  static U_val newShortcutTable();
  U_map* shortcutTable() const { return shortcutTable_.isMap() ? shortcutTable_.getMapZ() : nullptr; }
  // A key press no document took: text editing, window cycling, timeline
  // zoom, or the shortcut of a menu item, whose action is queued.
  int handleKeyPress(const K_platformEvent& event, bool* handled);
  // Drops a pending chord lead.
  void resetShortcutChord();
  int32_t pendingChordKey() const { return pendingChordKey_; }
  // Whether the key belongs to text being edited rather than to shortcuts
  // (never with control held).
  bool keyGoesToText(int32_t key, uint32_t modifiers);
  // Activates the next (or previous) of the app window and the shown
  // detached windows; nothing with fewer than two.
  int cycleWindows(bool backwards);

  // ---- Language (vey_app_windows_language.cpp) -------------------------------------
  // The text through the table, or the interned text unchanged without one.
  static const char16_t* localizeWith(U_map* table, const char16_t* text);
  // The text through the current translation table.
  const char16_t* localize(const char16_t* text) { return localizeWith(translationTable(), text); }
  // The symbol's text translated with its holes filled, or its own text.
  const char16_t* localizedSymbolName(U_symbol* symbol);
  // The translated text as a symbol.
  U_symbol* localizedSymbol(const char16_t* text);
  // The translated "||Name".
  const char16_t* nameLabel() { return localize(u"||Name"); }
  U_symbol* currentLanguage() const { return currentLanguage_; }
  U_map* translationTable() const { return translationTable_.isMap() ? translationTable_.getMapZ() : nullptr; }
  // The table and the language the GUI services chose before the
  // application was made; and the table let go (teardown).
  void adoptTranslation(const U_val& table, U_symbol* language);
  void releaseTranslationTable() { translationTable_ = U_val(); }
  // Every window, show and effect collection gets the language's table;
  // the evaluator's current table follows. Nothing for the current
  // language; 1 for one without a table.
  int setLanguage(U_symbol* language);
  U_val setLanguageForScript(U_symbol* language);
  // Installs a translator's file as its language's table and switches to
  // that language even when it is current; the reader's result map. A file
  // that is not a translation file, or is over 10 MB, changes nothing.
  U_val installLanguageTranslationFile(const char16_t* path);
  // The translator's file merged with the program's phrases.
  U_val updateLanguageTranslationFile(const char16_t* path);

  // ---- Window helpers (vey_app_windows_helpers.cpp) --------------------------------
  // visible: the type is detached or the app window's type. 1 for a symbol
  // that is no window type.
  int isWindowTypeVisible(U_symbol* type, bool* outVisible);
  // The tick's step for the effect previewer: the parts session while the
  // parts window type is visible, and the active show's script session while
  // the script window type is visible; more when either wants more ticks.
  void updateVdlPreviewers(bool* outMore);
  // Whether a master GL context exists and the shared renderer has its
  // textures loaded: the pace of effect icons and previews.
  bool rendererReady();
  // The layout view shows the one selected position, or all. 1 without a
  // show.
  int focusLayoutOnSelectedPosition();
  // 1 without a show.
  int clearDesignViewClickFlag();
  // The script table's grouping modes swap in pairs; 1 without a show.
  // The mode after each toggle (null: none).
  static U_symbol* nextChainsGrouping(U_symbol* mode);
  static U_symbol* nextGroupsGrouping(U_symbol* mode);
  int toggleChainsGrouping();
  int toggleGroupsGrouping();
  // [value expiry] under the key, the expiry the clock's seconds plus the
  // seconds. 1 without a key.
  int addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds);
  const U_val& temporaryStateLeases() const { return temporaryStateLeases_; }
  // The value of an unexpired lease (an expired one is removed), else
  // undefined; and the lease of the key removed.
  U_val temporaryStateLease(U_symbol* key);
  void endTemporaryStateLease(U_symbol* key);
  // 1 when the design view has no preset of the sid.
  int renameCameraPreset(int32_t sid, const char16_t* text);

 private:
  void runShortcutItem(U_symbol* item, double time);
  Vey_functions::Vey_translationContext translationContext(U_val* holder);

  Vey_appWindowsHost& host_;
  K_windowApi* appWindow_ = nullptr;
  U_symbol* appWindowType_;
  U_val appWindowTitle_;
  bool appWindowTitleUnsaved_ = false;
  // The language the app window's placeholder was built for.
  U_symbol* appWindowLanguage_ = nullptr;
  U_symbol* currentLanguage_ = nullptr;
  U_val translationTable_;
  Vey_windowJoist joists_[kNumJoists];
  // The shortcut table and the pending chord lead (0: none).
  U_val shortcutTable_;
  int32_t pendingChordKey_ = 0;
  uint32_t pendingChordModifiers_ = 0;
  U_val temporaryStateLeases_;
  bool viewDragActive_ = false;
  bool upToDate_ = true;
};
