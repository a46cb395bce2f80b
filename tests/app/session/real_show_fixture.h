// A show whose nine tables are real edit sessions, for the tests of the
// operations that reach from one table into another (row insertion, delete,
// cut and duplicate): rows in as maps or as tab-separated text, columns out
// as text.
#pragma once

#include <catch.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "session/session_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
  // A platform of the test's in place of the headless one (not owned).
  K_platformApi* platformInUse = nullptr;
  K_platformApi* platform() override { return platformInUse ? platformInUse : RecordingApp::platform(); }
  // An addresser of the test's (the real catalogue, say) in place of the
  // recording one (not owned).
  Vey_addresser* addresserInUse = nullptr;
  Vey_addresser* addresser() override { return addresserInUse ? addresserInUse : RecordingApp::addresser(); }
  // The user's defaults the duplicating forms propose.
  struct {
    double angleBetween = 5, pan = 0, tilt = 0, spin = 0, timeBetween = 0.1;
    int32_t devicesPerFlightOrChain = 5;
  } operationDefaults;
  double defaultAngleBetween() override { return operationDefaults.angleBetween; }
  double defaultPan() override { return operationDefaults.pan; }
  double defaultTilt() override { return operationDefaults.tilt; }
  double defaultSpin() override { return operationDefaults.spin; }
  double defaultTimeBetween() override { return operationDefaults.timeBetween; }
  int32_t defaultDevicesPerFlightOrChain() override { return operationDefaults.devicesPerFlightOrChain; }
  // The parts window type's title, which a parts table without a
  // collection shows in its collection selector.
  U_val windowTypeTitle(U_symbol* type, bool) override {
    return U_val::newText(type == S::parts.get() ? u"Show effects" : u"");
  }
  // The effect previewer: each opening's row and screen point. It shows
  // until closed; while it shows its window is the test's (not owned).
  struct PreviewerOpening {
    U_val row;
    glm::dvec2 at;
  };
  std::vector<PreviewerOpening> previewerOpenings;
  bool previewerShown = false;
  int popupCloses = 0;
  K_windowApi* previewerWindowInUse = nullptr;
  int openVdlPreviewer(U_map* row, glm::dvec2 at, K_windowApi*) override {
    if (previewerShown || !row) return 1;
    previewerOpenings.push_back({U_val(true, row), at});
    previewerShown = true;
    return Ok;
  }
  K_windowApi* previewerPopupWindow() override { return previewerShown ? previewerWindowInUse : nullptr; }
  // A context menu shows as the popup instead.
  bool menuShown = false;
  bool popupIsOpen() override { return previewerShown || menuShown; }
  void closePopupSilently() override {
    if (previewerShown) ++popupCloses;
    previewerShown = false;
  }
};

// A text table from tab-separated lines (row 0 the column names).
inline U_val textTable(const char16_t* text) { return U_val(false, K_file::newCsvFromText(text, 3, true)); }

// The show's column functions are the built-ins of the evaluator it finds
// at construction.
struct RealShow {
  U_evaluator evaluator;
  RealSessionsApp app;
  std::unique_ptr<Vey_show> show;
  explicit RealShow(K_platformApi* platform = nullptr) {
    app.platformInUse = platform;
    installPlatformScriptFunctions(&evaluator, app.platform());
    app.evaluator_ = &evaluator;
    show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  }
  ~RealShow() {
    show.reset();
    app.evaluator_ = nullptr;
  }
  Vey_editSession* session(int kind) { return static_cast<Vey_editSession*>(show->tables().session(kind)); }
  K_rowStoreApi* store(int kind) { return session(kind)->table()->rowStore(); }
  // Row maps in the value text form, or tab-separated text (row 0 the
  // column keys), added unselected.
  void add(int kind, const char16_t* rows) {
    U_val read = rows[0] == u'[' ? U::read(rows) : textTable(rows);
    REQUIRE(read.isArray());
    REQUIRE(session(kind)->addRows(read.getArrayZ(), false) == Ok);
  }
  void select(int kind, std::initializer_list<uint32_t> indexes) { selectStoredRows(store(kind), indexes); }
  std::string selected(int kind) { return selectedStoredRows(store(kind)); }
  uint32_t count(int kind) { return store(kind)->rows() ? store(kind)->rows()->length() : 0; }
  // The key's values in store order, stringified (symbols by name), one
  // blank between.
  std::string column(int kind, const char* key) { return columnOf(store(kind)->rows(), key); }
  // The same in the table's order (the rows it shows, sorted as it sorts
  // them); the store keeps its rows in the order they were added.
  std::string tableColumn(int kind, const char* key) { return columnOf(session(kind)->table()->storeRows(), key); }
  static std::string columnOf(U_array* rows, const char* key) {
    std::string out;
    U_symbol* k = U::internSymbolFromChars(key);
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_val v = rows->mapAtIndexZ(i)->valAtKey(k);
      out += (i ? " " : "") + (v.isSymbol() ? nameOf(v.getSymbolZ()) : stringified(v));
    }
    return out;
  }
  // The same, sorted: undo puts removed rows back at the end.
  std::string sortedColumn(int kind, const char* key) {
    std::vector<std::string> values;
    std::string all = column(kind, key), word;
    for (char c : all + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        values.push_back(word);
        word.clear();
      }
    }
    std::sort(values.begin(), values.end());
    std::string out;
    for (const std::string& v : values) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  int undoSteps() { return store(1)->numUndoSteps(); }
  int undo() { return session(1)->table()->undo(); }
};
