// Built-in self-tests of the table edit session on the headless platform:
// sort indexes of loaded rows, the template a header makes, opening with
// and without rows, table events, the menus and editing a cell. Each
// answers the number of checks that failed.
#include <cstring>

#include "k/dom/k_dom_api.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

struct Context {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  U_evaluator* ev = new U_evaluator();
  U_val queue = U_val::newArray();
  U_val windows = U_val::newArray();
  Context() {
    ev->setVariable(S::commandQueue_, queue, false);
    ev->setVariable(S::appWindows_, windows, false);
  }
  ~Context() { ev->release(); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  U_val open(const char16_t* args) {
    U_val a = U::read(args);
    return K_tableEdit::openTableEditSession(platform.get(), ev, a.getArrayZ());
  }
  // Opens a session and keeps its map for the context's life: the session,
  // or null when none opened.
  K_tableEditSession* openSession(const char16_t* args) {
    held = open(args);
    return K_tableEdit::sessionOfMap(held);
  }
  U_val held;
};

U_val csvOf(const char16_t* text) { return U_val(false, K_file::newCsvFromText(text, K_file::CsvTab, false)); }

}  // namespace

int K_tableEditSession::testSortIndexes() {
  Context c;
  K_tableEditSession* s = c.openSession(u"[[[\"Animal\" \"Weight\"] [\"Dog\" \"33.0\"]]]");
  int failures = expect(s != nullptr, u"a session");
  if (!s) return failures;
  U_array* rows = s->table()->storeRows();
  failures += expectInt(rows ? rows->length() : 0, 1, u"one row");
  if (rows && rows->length() == 1) {
    U_map* row = rows->mapAtIndexZ(0);
    failures += testWcscmp(row->valAtKey(U::internSymbol(u"Animal")).getWcsPermissive(), u"Dog");
    failures += testWcscmp(row->valAtKey(U::internSymbol(u"Weight")).getWcsPermissive(), u"33.0");
    failures += testStringified(row->valAtKey(S::k_sortIndex.get()), u"[0]");
    failures += expect(!K_rowStoreApi::isRowSelected(row), u"unselected");
  }
  return failures;
}

int K_tableEditSession::testNewTableTemplate() {
  struct Case {
    const char16_t* header;
    bool lineNumbers;
    const char16_t* keys;
  } cases[] = {
      {u"Animal\tAnimal", true, u"[k_lineNumber Animal u0]"},
      {u"u0\tu0", false, u"[u0 u1]"},
      {u"sid\tk_localSelected\tgroup", false, u"[u0 u1 u2]"},
      {u"\t", false, u"[#<\"\"> u0]"},
  };
  int failures = 0;
  for (const Case& k : cases) {
    U_val csv = csvOf(k.header);
    U_val t(false, newTableTemplate(csv.getArrayZ()->arrayAtIndexZ(0), k.lineNumbers));
    U_val keys = U_val::newArray();
    U_array* columns = t.getMapZ()->valAtKey(S::tableColumns.get()).getArrayZ();
    for (uint32_t i = 0; i < columns->length(); ++i) keys.push(columns->mapAtIndexZ(i)->valAtKey(S::propertyKey.get()));
    failures += testStringified(keys, k.keys);
  }
  U_val csv = csvOf(u"Animal\tWeight\nDog\t33.0");
  U_val t(false, newTableTemplate(csv.getArrayZ()->arrayAtIndexZ(0), false));
  failures += testStringified(t,
                              u"{[extensionForm [progn [sortMaps table_ 'k_sortIndex 'sid] [sortMaps table_ "
                              u"sortProperties_ sortCompareFunctions_ sortReversals_]]] [tableColumns [{[name "
                              u"\"Animal\"] [propertyKey Animal] [width 100] [editable true]} {[name \"Weight\"] "
                              u"[propertyKey Weight] [width 100] [editable true]}]]}");
  // A data row shorter or longer than the header makes no rows.
  for (const char16_t* ragged :
       {u"[[\"Animal\" \"Weight\"] [\"Dog\"]]", u"[[\"Animal\" \"Weight\"] [\"Dog\" \"1\" \"2\"]]"}) {
    U_val rows = U::read(ragged);
    U_val tt(false, newTableTemplate(rows.getArrayZ()->arrayAtIndexZ(0), true));
    U_array* made = newRowsFromCsv(tt.getMapZ(), rows.getArrayZ(), true);
    failures += expect(made == nullptr, u"a ragged row makes no rows");
    if (made) U_array::release(made);
  }
  return failures;
}

int K_tableEditSession::testBasics() {
  Context c;
  K_tableEditSession* s = c.openSession(u"[]");
  int failures = expect(s != nullptr, u"a session without rows");
  if (!s) return failures;
  U_array* rows = s->table()->storeRows();
  failures += expectInt(rows ? rows->length() : 0, 10, u"ten empty rows");
  U_array* columns = s->table()->tableTemplate()->valAtKey(S::tableColumns.get()).getArrayZ();
  failures += expectInt(columns->length(), 11, u"A to J and the line numbers");
  failures += expectInt(c.windows.getArrayZ()->length(), 1, u"an appWindows entry");
  failures += testWcscmp(U_val(false, s->window()->title()).getWcsPermissive(), u"Unnamed file");
  failures += testStringified(s->closeForScript(), u"ok");
  failures += expectInt(c.windows.getArrayZ()->length(), 0, u"the entry goes on close");
  failures += testStringified(s->closeForScript(), u"ok");
  U_val clean = c.open(u"[clean]");
  K_tableEditSession* e = K_tableEdit::sessionOfMap(clean);
  failures += expect(e && !e->table()->tableTemplate(), u"clean loads nothing");
  failures += testStringified(c.open(u"[[[\"a\" \"b\"] [\"c\"]]]"), u"error");
  return failures;
}

int K_tableEditSession::testTableEdit() {
  Context c;
  K_tableEditSession* s =
      c.openSession(u"[[[\"Animal\" \"Weight\"] [\"Cat\" \"13.0\"] [\"Dog\" \"33.0\"] [\"Rat\" \".01\"]]]");
  int failures = expect(s != nullptr, u"a session");
  if (!s) return failures;
  U_val active = s->activeTableForScript(nullptr);
  failures += expect(active.isMap(), u"activeTable gives a table map");
  failures += testStringified(s->addEmptyRowsForScript(nullptr, U::read(u"[0]").getArrayZ()), u"error");
  failures += testStringified(s->addEmptyRowsForScript(nullptr, nullptr), u"ok");
  failures += expectInt(s->table()->storeRows()->length(), 13, u"ten rows added");
  failures += expectInt(s->table()->numSelectedAssembledRows(), 10, u"the new rows are selected");
  failures += testWcscmp(U_val(false, s->window()->title()).getWcsPermissive(), u"Unnamed file *");
  return failures;
}

int K_tableEditSession::testEvents() {
  Context c;
  K_tableEditSession* s = c.openSession(u"[]");
  int failures = expect(s != nullptr, u"a session");
  if (!s) return failures;
  K_platformEvent menu;
  menu.type = 7;
  U_symbol* item = U::internSymbol(u"menuItemSave");
  std::memcpy(&menu.x, &item, sizeof item);
  bool handled = false;
  s->handleEvent(menu, &handled);
  failures += expect(handled, u"a menu command is handled");
  U_array* queue = c.queue.getArrayZ();
  failures += expectInt(queue->length(), 1, u"one command queued");
  if (queue->length() == 1) {
    U_array* command = queue->arrayAtIndexZ(0);
    failures += expect(command->symbolAtIndexZ(0) == S::save.get(), u"save queued");
    failures += expect(command->mapAtIndexZ(1) == s->ownObject(), u"this is the session's own map");
  }
  K_platformEvent key;
  key.type = K_platformEvent::TypeSpecialKey;
  key.x = 'O';
  key.modifiers = 3;
  key.extra1 = 1;
  s->handleEvent(key, &handled);
  failures += expect(handled, u"control-shift-o is a shortcut");
  failures += expect(queue->length() == 2 && queue->arrayAtIndexZ(1)->symbolAtIndexZ(0) == S::n_close.get(),
                     u"control-shift-o closes");
  key.x = 'W';
  key.modifiers = 2;
  s->handleEvent(key, &handled);
  failures += expect(!handled, u"control-w is no shortcut");
  U_val out;
  s->handleCallback(&out, 0, S::table.get(), U_val(S::getNextHighlightedRowSids.get()));
  failures += expect(out.isUndefined(), u"an unhandled table event answers undefined");
  return failures;
}

int K_tableEditSession::testMenus() {
  K_tableEditSession::Setup setup;
  auto* s = new K_tableEditSession(setup);
  U_val map(false, U_map::newObjectMap(S::tableEdit.get(), s, s));
  s->release();
  U_array* menus = s->menus();
  int failures = expectInt(menus->length(), 2, u"File and Edit");
  U_val action;
  failures += expectInt(K_windowApi::menuItemActionById(&action, menus, U::internSymbol(u"menuItemAddRows")), Ok,
                        u"Add rows is found");
  failures += testStringified(action, u"[addEmptyRows this]");
  failures += expect(K_windowApi::menuItemSoundById(menus, U::internSymbol(u"menuItemCopy")) == S::copy.get(),
                     u"Copy plays copy");
  failures +=
      expect(K_windowApi::menuItemForShortcut(s->shortcuts(), 'O', 3, 0, 0) == U::internSymbol(u"menuItemClose"),
             u"control-shift-o is Close");
  failures += expect(K_windowApi::menuItemForShortcut(s->shortcuts(), 'O', 2, 0, 0) == U::internSymbol(u"menuItemOpen"),
                     u"control-o is Open");
  return failures;
}

int K_tableEditSession::testEditCell() {
  Context c;
  K_tableEditSession* s = c.openSession(u"[[[\"Animal\" \"Weight\"] [\"Dog\" \"33.0\"]]]");
  int failures = expect(s != nullptr, u"a session");
  if (!s) return failures;
  U_array* rows = s->table()->storeRows();
  U_val edit = U::read(u"[{[Animal \"Wolf\"]}]");
  U_val one = U_val::newArray({U_val(rows->mapAtIndexZ(0))});
  s->table()->rowStore()->setRowsProps(one.getArrayZ(), edit.getArrayZ(), false);
  failures += expect(s->dirty(), u"an edit makes the session dirty");
  U_val ignored;
  s->handleCallback(&ignored, 0, S::table.get(), U_val(S::change.get()));
  failures += testWcscmp(U_val(false, s->window()->title()).getWcsPermissive(), u"Unnamed file *");
  return failures;
}
