// The laid-out headless window of the table input tests.
#include "k/table/k_table_input_self_test_support.h"

#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Builds a headless window around a table and drives it with made-up platform events. The
// constructor fills the table, lays out a document with cells of known height and paints; the
// input methods then build an event with record, send it and paint again, apart from
// characterUnpainted. handleCallback receives the table's events, keeps them as text for
// takeEvents and updates flags, which the next paint passes to updateDomTable.
K_platformEvent record(int32_t type, int32_t x, int32_t y, uint32_t modifiers) {
  K_platformEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.modifiers = modifiers;
  return e;
}

}  // namespace

K_tableTestWindow::K_tableTestWindow(const char16_t* tableTemplate, const char16_t* rows, double width,
                                     double rowHeight, U_array* commandQueue)
    : window(new K_nullWindow(platform.get(), false)),
      evaluator(new U_evaluator()),
      table(new K_table(commandQueue)),
      flags(new U_array) {
  installPlatformScriptFunctions(evaluator, platform.get());
  window->setEventEvaluator(evaluator);
  window->setClientSize({width, 1000});
  U_val t = U::read(tableTemplate);
  if (t.isMap()) table->setTableTemplate(t.getMapZ());
  U_val r = rows ? U::read(rows) : U_val();
  if (r.isArray()) table->rowStore()->addRows(nullptr, r.getArrayZ());
  // Tests start without a selected row, whatever the adding of rows did.
  table->rowStore()->unselectAllRows();
  // Attached after the rows are in, so events from filling the table do not reach this object.
  table->setAssemblyCallbackHandler(this);
  table->setTableDom(window);
  U_map* root = window->newNodeFromKmlText(u"[kml [body]]");
  window->setDocument(root, false);
  K_domApi::releaseNode(&root);
  // Cells of one height without borders or padding: DOM row k spans
  // k × rowHeight to (k + 1) × rowHeight.
  U_array* rules = U::format(
      u"[[body {[margin 0]}] [table {[widthFraction 1.0] [borderSize 0] [margin 0] [padding 0] [borderSpacing 0]}] "
      u"[td {[height ~p] [padding 0] [borderSize 0] [margin 0]}] [th {[height ~p] [padding 0] [borderSize 0] "
      u"[margin 0]}]]",
      U_val(rowHeight), U_val(rowHeight));
  U_val parsed = U::read(rules->stringBuffer());
  U_array::release(rules);
  if (parsed.isArray()) window->addStyleRules(parsed.getArrayZ(), false);
  // Also fills flags, assemblyCount and scrollPos, which paint hands back on each update, so the
  // three belong to this element.
  element = table->newDomTableElementAndLastDomRowFlags(window, flags, &assemblyCount, &scrollPos);
  U_map* body = nodeFirstChild(window->root());
  if (element && body) window->appendChild(body, element);
  // Lays the window out before the first event, which needs positions to hit.
  paint();
}

// The table is detached from this handler and from the window first, so that releasing the rest
// cannot lead it back to either.
K_tableTestWindow::~K_tableTestWindow() {
  table->setAssemblyCallbackHandler(nullptr);
  table->setTableDom(nullptr);
  K_domApi::releaseNode(&element);
  K_windowApi* w = window;
  K_releaseWindow(&w);
  evaluator->release();
  U_array::release(flags);
  table->release();
}

void K_tableTestWindow::paint() {
  if (element) table->updateDomTable(window, element, flags, &assemblyCount, &scrollPos);
  // One pass may cause another, so up to four are run, ending early once the layout matches the
  // window's change counters.
  for (int i = 0; i < 4; ++i) {
    window->testAndUpdateContent();
    if (window->isLayoutCurrent(window->serial(), window->structureChangeCount(), window->styleChangeCount(),
                                window->layoutChangeCount()))
      break;
  }
}

void K_tableTestWindow::press(int32_t x, int32_t y, uint32_t modifiers) {
  K_platformEvent e = record(K_platformEvent::TypeButtonDown, x, y, modifiers);
  e.buttons = 1;
  e.extra2 = 1;
  K_nullWindow::sendTestEvent(window, e);
  paint();
}

void K_tableTestWindow::rightPress(int32_t x, int32_t y, uint32_t modifiers) {
  K_platformEvent e = record(K_platformEvent::TypeButtonDown, x, y, modifiers);
  e.buttons = 2;
  e.extra2 = 2;
  K_nullWindow::sendTestEvent(window, e);
  paint();
}

void K_tableTestWindow::release(int32_t x, int32_t y, uint32_t modifiers) {
  K_nullWindow::sendTestEvent(window, record(K_platformEvent::TypeButtonUp, x, y, modifiers));
  paint();
}

// The caller states which buttons are held; a drag needs them passed with each move, as nothing is
// carried over from press.
void K_tableTestWindow::move(int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers) {
  K_platformEvent e = record(K_platformEvent::TypePointerMove, x, y, modifiers);
  e.buttons = buttons;
  K_nullWindow::sendTestEvent(window, e);
  paint();
}

// The key code travels in the event's x field, and y stays 0.
void K_tableTestWindow::key(int32_t code, uint32_t modifiers) {
  K_platformEvent e = record(K_platformEvent::TypeSpecialKey, code, 0, modifiers);
  e.extra1 = 1;
  K_nullWindow::sendTestEvent(window, e);
  paint();
}

void K_tableTestWindow::character(int32_t code, uint32_t modifiers) {
  characterUnpainted(code, modifiers);
  paint();
}

// Lets a test send several characters, or look at the table, before the DOM is updated.
void K_tableTestWindow::characterUnpainted(int32_t code, uint32_t modifiers) {
  K_nullWindow::sendTestEvent(window, record(K_platformEvent::TypeCharacter, code, 0, modifiers));
}

std::vector<std::string> K_tableTestWindow::takeEvents() {
  std::vector<std::string> out;
  // The swap empties the store, so each call returns only what came since the one before.
  out.swap(events);
  return out;
}

// The answer stays undefined, so a query such as buttonDragAndDropBegin counts as refused.
// Subjects other than the table get 1 and are not recorded.
int K_tableTestWindow::handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) {
  *out = U_val();
  if (subject != S::table.get()) return 1;
  U_array* text = U::newStringifiedText(event);
  events.push_back(U_string::toUtf8String(text->stringBuffer()));
  U_array::release(text);
  // The rows to rebuild at the next paint, as a window's owner keeps them.
  U_array* parts = event.isArray() && !event.getArrayZ()->isString() ? event.getArrayZ() : nullptr;
  // An event is either a bare symbol or an array that starts with its name.
  U_val head = parts && parts->length() ? parts->valAtIndex(0) : event;
  U_symbol* name = head.isSymbol() ? head.getSymbolZ() : nullptr;
  // A change drops all row flags, while the narrower events merge in only the rows they name.
  if (name == S::change.get()) flags->setLength(0);
  else if ((name == S::invalidateDomRows.get() || name == S::selectionChange.get()) && parts && parts->length() > 1)
    K_table::mergeRowFlagsValue(parts->valAtIndex(1), flags);
  // Called last, so the hook finds the event recorded and the flags up to date.
  if (onEvent) onEvent(this, event);
  return Ok;
}
