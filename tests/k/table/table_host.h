// A small owner of a table view for the tests: it puts the table's element
// into a headless document, answers the table's highlight question, merges
// the DOM row flags of its invalidateDomRows and selectionChange events,
// clears them on change, and refreshes the element as a window's content
// update does.
#pragma once

#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct TableHost : K_callbackHandlerApi {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_domApi dom{platform.get()};
  K_table* table = new K_table();
  U_map* root = nullptr;
  U_map* element = nullptr;
  U_array* flags = new U_array;
  int32_t assemblyCount = -1;
  int32_t scrollPos = 0;
  // The answer to getNextHighlightedRowSids.
  U_val highlights;
  int changes = 0;

  TableHost(const char16_t* tableTemplate, const char16_t* rows) {
    U_val t = U::read(tableTemplate);
    REQUIRE(t.isMap());
    table->setTableTemplate(t.getMapZ());
    if (rows) {
      U_val r = U::read(rows);
      REQUIRE(r.isArray());
      table->rowStore()->addRows(nullptr, r.getArrayZ());
    }
    table->setAssemblyCallbackHandler(this);
  }
  // n rows {i 0} … {i n-1} of one column, none selected, displayRows rows
  // shown (the header included).
  TableHost(int n, int displayRows) : TableHost(u"{[tableColumns [{[name \"i\"] [propertyKey i]}]]}", nullptr) {
    U_val rows = U_val::newArray();
    for (int i = 0; i < n; ++i) rows.getArrayZ()->push(U_val::newMap(U::internSymbol(u"i"), U_val(i)));
    table->rowStore()->addRows(nullptr, rows.getArrayZ());
    table->rowStore()->unselectAllRows();
    table->setTableRectY(displayRows);
  }
  ~TableHost() override {
    table->setAssemblyCallbackHandler(nullptr);
    dom.setDocument(nullptr, false);
    K_domApi::releaseNode(&element);
    K_domApi::releaseNode(&root);
    U_array::release(flags);
    table->release();
  }
  TableHost(const TableHost&) = delete;
  TableHost& operator=(const TableHost&) = delete;

  // The element, built and put into a document of its own.
  bool build() {
    element = table->newDomTableElementAndLastDomRowFlags(&dom, flags, &assemblyCount, &scrollPos);
    if (!element) return false;
    root = dom.newElement(S::body.get());
    dom.appendChild(root, element);
    dom.setDocument(root, false);
    return true;
  }
  // What testAndUpdateWindowContent does for a table.
  int refresh() { return table->updateDomTable(&dom, element, flags, &assemblyCount, &scrollPos); }

  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) override {
    *out = U_val();
    if (subject != S::table.get()) return 1;
    U_symbol* name = event.isSymbol()  ? event.getSymbolZ()
                     : event.isArray() ? event.getArrayZ()->symbolAtIndexZ(0)
                                       : nullptr;
    if (name == S::getNextHighlightedRowSids.get()) {
      *out = highlights;
    } else if (name == S::change.get()) {
      ++changes;
      flags->setLength(0);
    } else if (name == S::invalidateDomRows.get() || name == S::selectionChange.get()) {
      K_table::mergeRowFlagsValue(event.getArrayZ()->valAtIndex(1), flags);
    }
    return Ok;
  }

  // [oneSyntheticRow rows]: the rows (in place) become one synthetic row
  // standing for all of them, showing the first row's a.
  static void oneSyntheticRow(U_array* args, const U_val&, U_evaluator* ev) {
    U_array* rows = args->valAtIndex(0).isArray() ? args->valAtIndex(0).getArrayZ() : nullptr;
    if (rows && rows->length() > 0) {
      U_val originals(false, rows->newClone());
      U_map* first = originals.getArrayZ()->mapAtIndexZ(0);
      U_val row = U_val::newMap(S::k_originals.get(), originals);
      if (first) row.getMapZ()->setAtKey(U_val(U::internSymbol(u"a")), first->valAtKey(U::internSymbol(u"a")));
      rows->setLength(0);
      rows->push(row);
    }
    ev->setValue(U_val(rows));
  }
};
