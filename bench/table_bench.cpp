// Times the table model on the show's script table (46 columns): ROWS
// events (default 10,000) added as one step and assembled; the first text
// filter ("red", which builds the filter text indexes); a refined phrase
// ("red peony", indexes kept: at most 30 % of the first); a change of sort;
// undo and redo of the addition; the table on the screen in a 1280 x 800
// window (its first display, a one-row scroll and a page down, each set,
// refreshed, rendered and shown, a page that would pass the end starting
// again at the top; above 1,000 rows also against a table of 1,000 made the
// same way, within 20 %), on the X display when there is one,
// else on the headless window; and a show's nine stores and tables made on
// one data map. The column functions no built-in binds yet stand in as the
// value text form.
//   corvel_table_bench [ROWS]
// For the screen under a virtual display:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/corvel_table_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_table.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_platform.h"
#include "table_stand_ins.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* what, double ms, double target) {
  std::printf("%-48s %9.1f ms  (target under %.0f ms)%s\n", what, ms, target, ms < target ? "" : "  SLOW");
}

// The kind's template with its form texts read into forms, as a session
// sets it, and stand-ins for the functions not bound.
void setKindTemplate(K_table* table, int kind) {
  U_map* t = newTableTemplateForKind(kind);
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm}) {
    const char16_t* text = t->wcsAtKey(key->get());
    if (text) t->setAtKey(key->get(), U::read(text));
  }
  installTableStandIns(table->evaluator(), t);
  table->setTableTemplate(t);
  U_map::release(t);
}

// Events of a show: every seventh a red peony, the rest other effects.
U_val newEvents(int count) {
  const char16_t* effects[] = {u"red peony",    u"blue chrysanthemum", u"green comet", u"gold willow",
                               u"white strobe", u"purple palm",        u"red comet"};
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    U_val row = U_val::newMap();
    U_map* m = row.getMapZ();
    m->setAtKey(S::eventTime.get(), U_val(i * 250));
    m->setAtKey(S::actionTime.get(), U_val(i * 250 + 100));
    std::u16string part =
        u"P" + std::u16string(1, char16_t(u'0' + i % 10)) + u"-" + std::u16string(1, char16_t(u'A' + i % 26));
    m->setAtKey(S::partNumber.get(), U_val(U::internSymbol(part.c_str())));
    m->setAtKey(S::description.get(), U_val::newText(effects[i % 7]));
    std::u16string position = u"pos" + std::u16string(1, char16_t(u'0' + i % 8));
    m->setAtKey(S::position.get(), U_val(U::internSymbol(position.c_str())));
    m->setAtKey(S::pan.get(), U_val(double(i % 90)));
    m->setAtKey(S::duration.get(), U_val(2000 + i % 500));
    rows.getArrayZ()->push(row);
  }
  return rows;
}

// The table's owner on the screen: it keeps the DOM row flags from the
// table's events, as a table window does.
struct ScreenOwner : K_callbackHandlerApi {
  U_array* flags = new U_array;
  ScreenOwner() = default;
  ScreenOwner(const ScreenOwner&) = delete;
  ScreenOwner& operator=(const ScreenOwner&) = delete;
  ~ScreenOwner() override { U_array::release(flags); }
  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) override {
    *out = U_val();
    if (subject != S::table.get()) return 1;
    U_symbol* name = event.isSymbol()  ? event.getSymbolZ()
                     : event.isArray() ? event.getArrayZ()->symbolAtIndexZ(0)
                                       : nullptr;
    if (name == S::change.get()) flags->setLength(0);
    else if (name == S::invalidateDomRows.get() || name == S::selectionChange.get())
      K_table::mergeRowFlagsValue(event.getArrayZ()->valAtIndex(1), flags);
    return Ok;
  }
};

// A window of the X display, or the headless platform's when there is no
// display; render() paints the document and puts it on the screen.
struct Screen {
  K_win32Platform* desktop = nullptr;
  K_nullPlatform* headless = nullptr;
  K_windowApi* window = nullptr;
  K_win32GdiWindow* gdi = nullptr;
  K_nullWindow* null = nullptr;

  Screen() {
    if (std::getenv("DISPLAY")) {
      desktop = new K_win32Platform(-1, -1);
      window = desktop->createWindow(true, 0, nullptr);
      gdi = dynamic_cast<K_win32GdiWindow*>(window);
      if (!gdi) {
        K_releaseWindow(&window);
        desktop->release();
        desktop = nullptr;
      }
    }
    if (!gdi) {
      headless = K_nullPlatform::create();
      window = headless->createWindow(true, 0, nullptr);
      null = dynamic_cast<K_nullWindow*>(window);
    }
    window->setClientRect({1280, 800});
    if (null) null->size_ = {1280, 800};
  }
  ~Screen() {
    if (window) window->dom()->setDocument(nullptr, false);
    K_releaseWindow(&window);
    if (desktop) desktop->release();
    if (headless) headless->release();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  const char* name() const { return gdi ? "X display" : "headless window"; }
  K_domApi* dom() { return window->dom(); }
  // Ok once the document was painted and shown.
  int render() {
    if (null) return K_nullWindow::testAndUpdateContent(null);
    const int32_t before = gdi->renderedCount();
    window->invalidateWindow();
    desktop->runUntil(nullptr, [&] { return gdi->renderedCount() > before; });
    desktop->pumpMessage(0);
    return gdi->renderedCount() > before ? Ok : 1;
  }
};

// The mean one-row scroll and page down of a table on the screen.
struct ScreenTimes {
  double scroll = 0;
  double page = 0;
};

// The table's first display, a one-row scroll and a page down; with the
// times of a smaller table, the targets on the growth as well.
ScreenTimes screenSteps(K_table* table, const ScreenTimes* smaller) {
  Screen screen;
  if (!screen.window) {
    std::printf("screen: no window could be made\n");
    return {};
  }
  ScreenOwner owner;
  table->setAssemblyCallbackHandler(&owner);
  const int32_t visibleRows = 40;
  table->setNumVisibleRows(visibleRows);
  table->setFirstVisibleRow(0);
  std::printf("screen: %s, 1280 x 800, %d rows shown\n", screen.name(), visibleRows - 1);
  K_domApi* dom = screen.dom();
  int32_t assemblyCount = -1, scrollPos = 0;

  Clock::time_point t = Clock::now();
  U_map* element = table->newDomTableElementAndLastDomRowFlags(dom, owner.flags, &assemblyCount, &scrollPos);
  U_map* body = dom->newElement(S::body.get());
  dom->appendChild(body, element);
  dom->setDocument(body, true);
  K_domApi::applyHotReloadStyles(
      dom, U::read(u"[\"kml/k_scroll_bar_style.kss\" \"kml/k_table_style01.kss\" \"kml/k_table_style01b.kss\" "
                   u"\"kml/k_table_style01c.kss\"]"));
  int failed = screen.render();
  report("screen: first display of the table", millisecondsSince(t), 300);

  // One row down at a time, twenty times; the mean step.
  const int steps = 20;
  t = Clock::now();
  for (int i = 0; i < steps; ++i) {
    table->setFirstVisibleRow(table->scrollPosY() + 1);
    table->updateDomTable(dom, element, owner.flags, &assemblyCount, &scrollPos);
    failed |= screen.render();
  }
  ScreenTimes times;
  times.scroll = millisecondsSince(t) / steps;
  report("screen: one-row scroll (mean of 20)", times.scroll, 12);
  if (smaller) report("screen: one-row scroll, 120% of the smaller table's", times.scroll, 1.2 * smaller->scroll);

  // A page down from the top, twenty times; a page that would run past the
  // table's end starts again at the top, so that every step, at any size,
  // shows a page of rows none of which was shown before.
  const int32_t page = visibleRows - 1;
  const int32_t lastFirstRow = table->maxScrollPosY();
  if (lastFirstRow < page) std::printf("  (the table holds less than two pages)\n");
  table->setFirstVisibleRow(0);
  table->updateDomTable(dom, element, owner.flags, &assemblyCount, &scrollPos);
  failed |= screen.render();
  t = Clock::now();
  for (int i = 0; i < steps; ++i) {
    const int32_t next = table->scrollPosY() + page;
    table->setFirstVisibleRow(next <= lastFirstRow ? next : 0);
    table->updateDomTable(dom, element, owner.flags, &assemblyCount, &scrollPos);
    failed |= screen.render();
  }
  times.page = millisecondsSince(t) / steps;
  report("screen: page down (mean of 20)", times.page, 16);
  if (smaller) report("screen: page down, 120% of the smaller table's", times.page, 1.2 * smaller->page);
  if (failed) std::printf("  (a render did not complete)\n");

  table->setAssemblyCallbackHandler(nullptr);
  dom->setDocument(nullptr, false);
  K_domApi::releaseNode(&body);
  K_domApi::releaseNode(&element);
  return times;
}

// A table of count events filtered and sorted as the pipeline leaves it.
K_table* newFilteredTable(int count) {
  K_table* table = new K_table();
  setKindTemplate(table, Vey_tables::KindScript);
  U_val events = newEvents(count);
  table->addRows(events.getArrayZ(), nullptr);
  table->setFilterPhrase(u"red peony");
  table->setSortPair(U::read(u"[[partNumber sid] [true false]]"));
  table->assembledRows();
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: corvel_table_bench [ROWS]\n");
    return 1;
  }
  K_table* table = new K_table();
  setKindTemplate(table, Vey_tables::KindScript);
  std::printf("script table: %u columns, %d events\n", table->numColumns(), count);
  U_val events = newEvents(count);

  Clock::time_point t = Clock::now();
  table->addRows(events.getArrayZ(), nullptr);
  U_array* rows = table->assembledRows();
  report("rows added as one step, first assembly", millisecondsSince(t), 300);

  t = Clock::now();
  table->setFilterPhrase(u"red");
  rows = table->assembledRows();
  const double firstFilter = millisecondsSince(t);
  report("first text filter \"red\" (indexes built)", firstFilter, 1000);
  const uint32_t red = rows ? rows->length() : 0;

  // A refined filter searches the rows the first one kept: at most 30 % of
  // its time.
  t = Clock::now();
  table->setFilterPhrase(u"red peony");
  rows = table->assembledRows();
  report("refined phrase \"red peony\" (30% of the first)", millisecondsSince(t), 0.3 * firstFilter);
  std::printf("  shown: %u rows for \"red\", %u for \"red peony\"\n", red, rows ? rows->length() : 0);

  t = Clock::now();
  table->setSortPair(U::read(u"[[partNumber sid] [true false]]"));
  table->assembledRows();
  report("change of sort", millisecondsSince(t), 200);

  t = Clock::now();
  table->undo();
  table->assembledRows();
  report("undo of the addition", millisecondsSince(t), 300);

  t = Clock::now();
  table->redo();
  table->assembledRows();
  report("redo of the addition", millisecondsSince(t), 300);

  // On the screen the costs should follow the rows shown: a larger table
  // is measured against one of 1,000 rows made the same way.
  ScreenTimes smaller;
  const bool compare = count > 1000;
  if (compare) {
    std::printf("screen, the same table of 1000 events:\n");
    K_table* small = newFilteredTable(1000);
    smaller = screenSteps(small, nullptr);
    small->release();
    std::printf("screen, the table of %d events:\n", count);
  }
  screenSteps(table, compare ? &smaller : nullptr);
  table->release();

  // A show's nine tables share one data map: one history, one sid counter.
  t = Clock::now();
  U_map* data = new U_map;
  K_table* tables[Vey_tables::kNumKinds] = {};
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    Vey_tables::KindInfo info = Vey_tables::kindInfo(kind);
    K_rowStoreApi* store = new K_rowStoreApi();
    store->setStateMap(data);
    store->init(info.rowsKey, info.selectionCountKey, info.keyIndexMapKey, info.keyProperty, S::undoStack.get(),
                S::redoStack.get(), S::undoState.get());
    store->initState();
    K_table* shown = new K_table();
    shown->setRowStore(store);
    store->release();
    setKindTemplate(shown, kind);
    shown->assembledRows();
    tables[kind - 1] = shown;
  }
  report("a show's nine stores and tables made", millisecondsSince(t), 20);
  for (K_table* shown : tables) shown->release();
  U_map::release(data);
  return 0;
}
