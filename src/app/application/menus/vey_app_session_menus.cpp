// The application as the session menus' host: the state the menus show, read
// from the application object, its shows and its windows, and the menu set
// the factory table makes (see vey_app_session_menus.h).
#include "app/application/menus/vey_app_session_menus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/application/windows/vey_window_joist.h"
#include "app/core/vey_app_factories.h"
#include "app/core/vey_gui_services.h"
#include "app/menus/vey_menu_host_api.h"
#include "app/menus/vey_session_menus.h"
#include "app/popups/vey_transient_windows.h"
#include "app/session/rows/vey_table_editor.h"
#include "app/session/vey_editor_commands.h"
#include "app/session/vey_session_face.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_parts_facet_filter.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A chooser's column menu walks at most this many tables.
constexpr int kMaxChooserTables = 100;

// Answers the menus' questions by reading the application afresh at each call, so a menu rebuilt
// later shows the state of that moment. Only the language list is kept between calls. The
// application is held by plain pointer, not owned, and must outlive this host.
class AppMenuHost : public Vey_menuHostApi {
 public:
  explicit AppMenuHost(Vey_app* app) : app_(app) {}

  U_map* translationTable() override { return app_->translationTable(); }
  U_map* shortcutMap() override { return app_->windows()->shortcutTable(); }
  K_windowApi* window() override { return app_->appWindow(); }
  int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) override {
    return app_->enqueueCommandFromPrototype(out, prototype, context, stop);
  }
  const char16_t* localize(const char16_t* text) override { return app_->localize(text); }
  // The editors' commands with a menu item of their own: each calls
  // safeEditorCommand with its keyword and its refusal, and plays the
  // operation sound, as the templates' operation items do.
  std::vector<Vey_menuInsertedItem> insertedMenuItems() override {
    std::vector<Vey_menuInsertedItem> items;
    for (const Vey_editorCommand* command : Vey_editorCommands::all()) {
      const Vey_editorMenuItem& menu = command->menu;
      // A command without a menu id has no item of its own and is left out.
      if (!menu.id) continue;
      // The refusal is spliced in unquoted, so it must itself be readable script. A command named
      // abc with the refusal "No" in quotes gives [safeEditorCommand thisChoreographySession :abc
      // "No"], which is read into the item's action below.
      const std::u16string text =
          std::u16string(u"[safeEditorCommand thisChoreographySession :") + command->name + u" " + menu.refusal + u"]";
      // The positions matter: index 2 is the check mark and index 3 the id, the same places
      // languageMenuItems uses. Index 4 holds the action here, where a submenu holds its children.
      U_val item =
          U_val::newArray({U_val::newText(menu.label), U_val(false), U_val(false), U_val(U::internSymbol(menu.id)),
                           U::read(text.c_str()), U_val(U::internSymbol(u"operation"))});
      items.push_back({U::internSymbol(menu.before), item});
    }
    return items;
  }
  // Offers the languages whose choice changes a text, and the current one,
  // checked: a name that changes nothing when chosen looks broken. The
  // template's list is kept, since a translation installed later brings
  // its language back.
  void languageMenuItems(U_array* items) override {
    U_array* menu = Vey_sessionMenus::findMenuItemById(items, U::internSymbol(u"menuItemLanguage"));
    // The children sit at index 4, so a shorter item has none and the menu is left as it is.
    U_array* children = menu && menu->length() > 4 ? menu->arrayAtIndexZ(4) : nullptr;
    if (!children) return;
    // Copied on the first call, before index 4 is replaced at the end. Later calls filter this
    // full list, not one already shortened, so a language dropped once can return.
    if (!allLanguages_.isArray()) allLanguages_ = U_val(children).clone(2);
    U_array* all = allLanguages_.getArrayZ();
    // The first child is kept without any test; the filtering starts at the second.
    U_val offered = U_val::newArray({all->valAtIndex(0)});
    for (uint32_t i = 1; i < all->length(); ++i) {
      U_array* item = all->arrayAtIndexZ(i);
      // A child too short to carry a language symbol at index 3 is dropped from the offered list.
      if (!item || item->length() <= 3) continue;
      U_symbol* language = item->symbolAtIndexZ(3);
      // The language in use stays listed, checked, even without a table of
      // its own (a choice kept from before), so that the menu says which it is.
      if (language != app_->currentLanguage() && !Vey_languages::isTranslated(app_->evaluator(), language)) continue;
      // The check mark goes into a copy, so the kept list never records which language was current
      // when the menu was built.
      U_val copy = U_val(item).clone(2);
      copy.getArrayZ()->setAtIndex(2, U_val(language == app_->currentLanguage()));
      offered.push(copy);
    }
    menu->setAtIndex(4, offered);
  }

  // Returns false, with the output untouched, when there is no active show or its settings can't
  // be read, so the caller must test the result before using the fields.
  bool activeShowSettings(Vey_menuShowSettings* out) override {
    Vey_show* show = app_->activeShow();
    const Vey_perShowSettingsRecord* record = nullptr;
    int changes = 0;
    if (!show || show->settings().perShowSettings(&record, &changes) != Ok || !record) return false;
    out->modelsLockedInPlace = record->modelsLockedInPlace;
    out->positionsLockedInPlace = record->positionsLockedInPlace;
    out->songsLockedInPlace = record->songsLockedInPlace;
    out->songsDragAlongEventsWhenMoved = record->songsDragAlongEventsWhenMoved;
    out->positionsMoveVertically = record->positionsMoveVertically;
    out->positionsMoveOnModels = record->positionsMoveStickingToModels;
    out->hideTrajectoryDots = record->hideTrajectoryDots;
    out->timelineSnapToFps = record->timelineSnapToFps;
    out->timeFormat = record->timeFormat;
    out->angleFormat = record->angleFormat;
    return true;
  }
  // Undefined without an active show. After a failed lookup the value is reset, so nothing the
  // lookup may have left in it reaches the menu.
  U_val perShowSettingValue(U_symbol* name) override {
    U_val value;
    Vey_show* show = app_->activeShow();
    if (show && show->settings().perShowSettingValue(name, &value) != Ok) value = U_val();
    return value;
  }
  // The setting need not be a boolean: whatever value counts as truthy reads as on.
  bool perUserSettingValue(U_symbol* name) override { return app_->face().perUserSettingValue(name).isTruthy(); }
  // Switches are matched by the text of the name, not by symbol identity, and are read from three
  // places: the session face, the application and its settings. A null or unknown name reads as
  // off, so a new switch needs a line here before its menu item can show a check mark.
  bool sessionSwitch(U_symbol* name) override {
    const char16_t* n = name ? name->name_ : u"";
    const std::u16string key(n);
    if (key == u"showAllPositionTooltips") return app_->face().showAllPositionTooltips();
    if (key == u"cameraTracking") return app_->cameraTracking();
    if (key == u"cameraKeyFramesVisible") return app_->face().cameraKeyFramesVisible();
    if (key == u"drawTrajectoriesInsteadOfEffects") return app_->settings()->drawTrajectoriesInsteadOfEffects();
    if (key == u"loopWhenPlayReachesEnd") return app_->settings()->loopWhenPlayReachesEnd();
    if (key == u"disablePriceIndicatorInDesignView") return app_->face().disablePriceIndicatorInDesignView();
    return false;
  }
  // The player is found through the evaluator's uiSoundPlayer_ map. The type symbol is checked
  // before the untyped pointer is cast, and a failure on the way, such as a missing evaluator or
  // player, answers false, meaning the sounds are not off.
  bool uiSoundsOff() override {
    void* player = nullptr;
    U_map* map = app_->evaluator() ? app_->evaluator()->lookupMap(S::uiSoundPlayer_.get()) : nullptr;
    if (U_map::getObjectPointerOfType(map, S::uiSoundPlayerApi.get(), &player) != Ok) return false;
    return static_cast<K_uiSoundPlayerApi*>(player)->uiSoundsDisabled();
  }
  U_symbol* mainWindowType() override { return app_->face().appWindowType(); }
  bool hasOwnWindow(U_symbol* table) override { return app_->isWindowTypeDetached(table); }
  // A table without a window, or one whose state can't be read, counts as not minimised. The state
  // is looked at only after showState has returned Ok.
  bool ownWindowMinimised(U_symbol* table) override {
    Vey_windowJoist* joist = app_->windowJoistOfType(table);
    U_symbol* state = nullptr;
    return joist && joist->showState(&state) == Ok && state == U::internSymbol(u"min");
  }
  // The titles follow the order of openShows(), which activeShowIndex also counts by. A show
  // without title text still adds an empty string, since skipping it would shift the titles after
  // it away from their indexes.
  std::vector<std::u16string> openShowTitles() override {
    std::vector<std::u16string> titles;
    for (Vey_show* show : app_->openShows()) {
      U_val title = app_->windowTitle(show, nullptr, false, false, false);
      const char16_t* text = title.getWcsPermissive();
      titles.emplace_back(text ? text : u"");
    }
    return titles;
  }
  // The place of the active show among the open ones, counted from 0: with three shows open and
  // the second active it is 1. It is -1 when the active show is not in the list.
  int32_t activeShowIndex() override {
    const std::vector<Vey_show*> shows = app_->openShows();
    for (size_t i = 0; i < shows.size(); ++i)
      if (shows[i] == app_->activeShow()) return static_cast<int32_t>(i);
    return -1;
  }
  // The current name is written only when the show reports a matching group; otherwise the
  // caller's value stays, so it should be set beforehand. The pointer itself must not be null.
  std::vector<U_val> positionGroupNames(U_val* outCurrent) override {
    std::vector<U_val> names;
    Vey_show* show = app_->activeShow();
    if (!show) return names;
    U_symbol* matching = nullptr;
    U_val list = show->positionGroupNames(&matching);
    if (matching) *outCurrent = U_val(matching);
    for (uint32_t i = 0; list.isArray() && i < list.getArrayZ()->length(); ++i)
      names.push_back(list.getArrayZ()->valAtIndex(i));
    return names;
  }
  // A missing show, blueprints session, row store or row array each gives an empty list. The rows
  // are passed on as they are, without a check that each is a map.
  std::vector<U_val> blueprintRows() override {
    std::vector<U_val> rows;
    Vey_show* show = app_->activeShow();
    Vey_editSessionApi* session = show ? show->tables().editSessionOfTable(U::internSymbol(u"blueprints")) : nullptr;
    U_array* all = session && session->rowStore() ? session->rowStore()->rows() : nullptr;
    for (uint32_t i = 0; all && i < all->length(); ++i) rows.push_back(all->valAtIndex(i));
    return rows;
  }
  // The application keeps no effects files or network inventories yet.
  std::vector<Vey_menuCollection> partsFiles() override {
    // Without a parts registry the list is empty, so the menu code needs no null check of its own.
    return app_->collections()->partsRegistry() ? listed(app_->collections()->partsRegistry()->effectsFiles())
                                                : std::vector<Vey_menuCollection>();
  }
  std::vector<Vey_menuCollection> networkInventories() override {
    return app_->collections()->partsRegistry() ? listed(app_->collections()->partsRegistry()->networkInventories())
                                                : std::vector<Vey_menuCollection>();
  }
  // The collections as the menus list them: id, title and unsaved state.
  static std::vector<Vey_menuCollection> listed(const std::vector<std::unique_ptr<Vey_auxParts>>& collections) {
    std::vector<Vey_menuCollection> out;
    for (const auto& collection : collections) {
      char16_t title[1000];
      // The buffer starts as an empty string, so a collection that writes no title is listed with
      // an empty one and not with whatever the stack held.
      title[0] = 0;
      collection->title(title, 1000, false);
      out.push_back({collection->collectionId(), title, collection->hasUnsavedChanges()});
    }
    return out;
  }
  bool myEffectsUnsaved() override {
    return app_->collections()->myEffects() && app_->collections()->myEffects()->hasUnsavedChanges();
  }
  int32_t activePartsCollectionId() override { return app_->activePartsCollectionId(); }
  bool inventoryLocations(std::vector<Vey_menuLocation>* out) override {
    (void)out;
    return false;
  }

  // ---- What the context menus read
  U_symbol* scriptRowConsolidation() override {
    // The script session is asked for only while a show is active. The answer is the first entry
    // of its consolidation box, and null when the box is missing, empty or starts with something
    // other than a symbol.
    Vey_editSessionApi* script = app_->activeShow() ? app_->editSessionOfKind(S::script.get()) : nullptr;
    U_array* box = script ? script->consolidationBox() : nullptr;
    return box && box->length() > 0 && box->valAtIndex(0).isSymbol() ? box->symbolAtIndexZ(0) : nullptr;
  }
  // Rows that are not maps, and names that are neither symbol nor text, are skipped, so an index
  // into the result is not a row number. Repeated names are kept.
  std::vector<U_val> positionNames() override {
    std::vector<U_val> names;
    Vey_editSessionApi* positions = app_->activeShow() ? app_->editSessionOfKind(S::positions.get()) : nullptr;
    U_array* rows = positions && positions->rowStore() ? positions->rowStore()->rows() : nullptr;
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (U_map* row = rows->valAtIndex(i).isMap() ? rows->mapAtIndexZ(i) : nullptr) {
        U_val name = row->valAtKey(S::name.get());
        if (name.isSymbol() || name.isWcs()) names.push_back(name);
      }
    return names;
  }
  // Appends to the list without clearing it, in the table's column order. False means there is no
  // table to describe; a table without columns still gives true.
  bool tableColumns(U_symbol* windowType, std::vector<Vey_menuColumn>* out) override {
    Vey_editSessionApi* session = app_->editSessionOfKind(windowType);
    K_table* table = session ? session->table() : nullptr;
    if (!table || !out) return false;
    // Not every edit session need be a session face. When the cast gives null, every column is
    // reported as having no selector.
    auto* edit = dynamic_cast<Vey_sessionFace*>(session);
    for (uint32_t i = 0; i < table->numColumns(); ++i) {
      Vey_menuColumn column;
      // A column whose key can't be read is passed over, so positions in the list can differ from
      // column indexes. The menus must go by the key.
      if (table->columnKeyAt(i, &column.key) != Ok || !column.key) continue;
      // Falls back to the key's own name when the table has no translated one, so that every
      // column has a display name.
      const char16_t* name = table->translatedColumnName(column.key);
      column.displayName = name ? name : column.key->name_;
      column.templateVisible = table->isTemplateColumnVisible(i);
      // A column whose visibility can't be read is listed as shown.
      if (table->isColumnVisible(i, &column.shown) != Ok) column.shown = true;
      column.canBeSelector = table->isSelectorColumnKey(column.key);
      column.isSelector = edit && edit->tableEditor().hasSelector(column.key);
      out->push_back(column);
    }
    return true;
  }
  // The cells of the key's column over the rows of the window type's table,
  // or of every table the chooser lists.
  bool selectorCells(U_map* context, U_symbol* key, std::vector<Vey_menuCell>* out, U_val* outTerm) override {
    U_symbol* windowType = context ? context->symbolAtKey(S::windowType.get()) : nullptr;
    // A session's own table comes first; the chooser's tables are gathered only when the window
    // type has none. With neither, the count stays 0 and the method returns false.
    Vey_editSessionApi* session = app_->editSessionOfKind(windowType);
    K_table* tables[kMaxChooserTables] = {};
    int count = 0;
    if (session && session->table()) tables[count++] = session->table();
    // The chooser's menus hold the values of every row it may list: the
    // show's own effects as well as its collection's, so that a part added
    // to the show is there the next time a menu opens.
    else if (windowType == S::chooser.get() && app_->transients())
      count = app_->transients()->chooserTables(tables, kMaxChooserTables);
    if (!key || !out) return false;
    bool any = false;
    for (int t = 0; t < count; ++t) {
      K_table* table = tables[t];
      uint32_t column = 0;
      // A table without the column is skipped. One that has it sets the flag even if it holds no
      // rows, so true with no cells means an empty column, and false means that no table has it.
      if (!table || table->columnIndexOfKey(key, &column) != Ok) continue;
      any = true;
      U_array* rows = table->rowStore() ? table->rowStore()->rows() : nullptr;
      for (uint32_t i = 0; rows && i < rows->length(); ++i) {
        U_map* row = rows->valAtIndex(i).isMap() ? rows->mapAtIndexZ(i) : nullptr;
        if (!row) continue;
        // The text is formatted as the table formats this cell, while the raw value is stored
        // beside it. One cell is added for each row, so three rows with the same value give three
        // equal cells, and duplicates are left to the caller.
        U_val text = table->formattedCellValueForKey(row, key, static_cast<int32_t>(i), true);
        const char16_t* shown = text.getWcsPermissive();
        out->push_back({row->valAtKey(key), shown ? shown : u""});
      }
    }
    if (!any) return false;
    // Only the chooser reports selector values here; for other windows the term is set to
    // undefined, replacing whatever the caller had in it.
    if (outTerm) *outTerm = windowType == S::chooser.get() ? chooserSelectorValues(key) : U_val();
    return true;
  }
  // The values the active show's chooser selector of the key holds (its
  // parts facet's list), [all] when it takes every value; undefined without
  // one.
  U_val chooserSelectorValues(U_symbol* key) {
    Vey_show* show = app_->activeShow();
    if (!show || !show->partsFacetFilter().phrase.isArray()) return U_val();
    // The facet holds a single phrase, while the search takes a list of phrases, so it is wrapped
    // in an array of one.
    U_val filter = U_val::newArray({show->partsFacetFilter().phrase});
    Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
    // UINT32_MAX stands for no known column index. It is set again after a failed lookup, in case
    // that call changed it, and the search then has only the key to go by.
    uint32_t index = UINT32_MAX;
    if (parts && parts->table() && parts->table()->columnIndexOfKey(key, &index) != Ok) index = UINT32_MAX;
    U_array* term = K_filter::findColumnTerm(filter.getArrayZ(), key, index);
    U_array* texts = nullptr;
    if (!term || K_filter::newTermValueTexts(&texts, term, nullptr) != Ok) return U_val();
    U_val values(false, texts);
    // One value meaning all outweighs the rest: a term holding a colour and all is returned as
    // [all], not as both.
    for (uint32_t i = 0; i < K_filter::numTermValues(term); ++i)
      if (K_filter::isTermValueAll(term, i)) return U_val::newArray({U_val(S::all.get())});
    return values;
  }

 private:
  Vey_app* app_;
  // The Language menu's children as the template lists them.
  U_val allLanguages_;
};

// The menu set the factory makes: the menus exist from the moment the
// application attaches itself.
class AppSessionMenus : public Vey_menuSetApi {
 public:
  // The host is made first because the menus are built on a plain pointer to it.
  void attachApplication(Vey_app* app) override {
    host_ = std::make_unique<AppMenuHost>(app);
    menus_ = std::make_unique<Vey_sessionMenus>(host_.get());
  }
  // Before an application is attached there are no menus, and the methods from here on then do
  // nothing or return an empty answer, so callers may use the set early.
  void markStale() override {
    if (menus_) menus_->markStale();
  }
  void refreshIfStale() override {
    if (menus_) menus_->refreshIfStale();
  }
  void refresh() override {
    if (menus_) menus_->refresh();
  }
  U_val menuTree() override { return menus_ ? menus_->menuTree() : U_val(); }
  bool menuBarBuilt() override { return menus_ && menus_->menuBarBuilt(); }
  U_val builtInItemAction(U_symbol* item) override { return menus_ ? menus_->builtInItemAction(item) : U_val(); }
  // Null before an application is attached, and the width is then not written.
  U_array* newContextMenu(U_map* context, double* outWidthPoints) override {
    return menus_ ? menus_->newContextMenu(context, outWidthPoints) : nullptr;
  }
  U_array* newCollectionSelectorMenu(U_map* context, U_symbol* action, int32_t markedId) override {
    return menus_ ? menus_->partsCollectionMenu(context, action, false, markedId) : nullptr;
  }
  U_array* newColumnMenu(U_map* context, U_symbol* key) override {
    return menus_ ? menus_->customSelectorMenu(context, key) : nullptr;
  }
  // Without menus the given id is ignored and 1 is returned.
  int32_t normalisedCollectionId(int32_t id) override { return menus_ ? menus_->normalisedChooserCollection(id) : 1; }
  U_val collectionTitle(int32_t id) override { return menus_ ? menus_->collectionTitle(id) : U_val(); }

 private:
  // Declared before the menus on purpose of order: members are destroyed in reverse, so the menus
  // go while the host they point to still exists. Swapping the two would break that.
  std::unique_ptr<AppMenuHost> host_;
  std::unique_ptr<Vey_sessionMenus> menus_;
};

}  // namespace

// Each call of the factory entry makes a new, unattached menu set. It answers with real menus only
// after attachApplication has been called on it.
void installSessionMenus(Vey_appFactories& factories) {
  factories.menuSet = [] { return std::make_unique<AppSessionMenus>(); };
}
