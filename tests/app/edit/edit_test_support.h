// What the tests of the edit commands share: a host that answers for the
// real application but records what would open or come forward (the effect
// chooser, message boxes with a scripted answer, windows) and plays the
// playback anchors and modifier keys the test sets; and helpers that add
// rows to the active show's tables and read them back.
#pragma once

#include <catch.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/edit/vey_edit_host.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace editTest {

// Stands between the edit commands and the application's own edit host. Questions about the show,
// its parts and the settings go on to the real host, while requests to open, raise or refresh
// something only add a line to the log. A test sets the public fields before it runs a command and
// compares the log afterwards. The row helpers further down reach a table through the active
// show's edit session, so a show must be active before they are called.
class RecordingHost : public Vey_editHostApi {
 public:
  // Fetches the application's host once and keeps the bare pointer, so the application must
  // outlive this object.
  explicit RecordingHost(Vey_app* app) : real_(app->editHost()) {}
  // Entries stay in call order until a test clears them. Comparing the whole vector therefore also
  // proves that nothing else was called.
  std::vector<std::string> log;
  bool playing = false;
  int64_t startShowMs = 0;
  // In seconds, while the show's anchor above is in milliseconds; a time worked out from both has
  // to convert.
  double startWallSeconds = 0;
  uint32_t modifiers = 0;
  // What a message box answers.
  U_val dialogAnswer = U_val(S::ok.get());

  Vey_show* activeShow() override { return real_->activeShow(); }
  int32_t activePartsCollectionId() override { return real_->activePartsCollectionId(); }
  Vey_editSessionApi* activePartsSession() override { return real_->activePartsSession(); }
  bool isPlaying() override { return playing; }
  void playbackStartAnchors(int64_t* outShowMs, double* outWallSeconds) override {
    *outShowMs = startShowMs;
    *outWallSeconds = startWallSeconds;
  }
  U_val bestSelectedOrBoxedPart() override { return real_->bestSelectedOrBoxedPart(); }
  int openEffectChooser(int32_t count, const U_val& filterText) override {
    const char16_t* text = filterText.getWcsPermissive();
    // A null text is logged as an empty pair of quotes, so the entry keeps its form when no filter
    // is set.
    log.push_back("chooser " + std::to_string(count) + " \"" + (text ? u8(text) : "") + "\"");
    return 0;
  }
  void messageDialog(U_evaluator* evaluator, const char16_t* text) override {
    log.push_back("message " + u8(text));
    // The answer goes back as the evaluator's value, not as a return value, and at once: no box
    // waits for a user.
    evaluator->setValue(dialogAnswer);
  }
  int activateAppWindow() override {
    log.push_back("activateAppWindow");
    return 0;
  }
  int bringPositionsToFront() override {
    log.push_back("bringPositionsToFront");
    return 0;
  }
  int bringModelsToFront() override {
    log.push_back("bringModelsToFront");
    return 0;
  }
  int activateWindowType(U_symbol* type, U_symbol* arrangement) override {
    // The arrangement may be null and then adds no second word; with both, an entry reads
    // "activate layout layoutScriptParts".
    log.push_back("activate " + u8(type->name_) + (arrangement ? " " + u8(arrangement->name_) : ""));
    return 0;
  }
  void invalidateMenus() override { log.push_back("invalidateMenus"); }
  uint32_t modifierKeys() override { return modifiers; }
  Vey_auxParts* networkInventoryCollection() override { return real_->networkInventoryCollection(); }
  // Passed on and not logged: a command that sets a value here reaches the real host's settings.
  int setPerUserSetting(U_symbol* key, const U_val& value) override { return real_->setPerUserSetting(key, value); }
  bool distanceUnitsMetric() override { return real_->distanceUnitsMetric(); }
  Vey_addressing::JobHost* addressing() override { return real_->addressing(); }
  U_val perUserSettingValue(U_symbol* key) override { return real_->perUserSettingValue(key); }
  double defaultPan() override { return real_->defaultPan(); }
  double defaultTilt() override { return real_->defaultTilt(); }
  double defaultSpin() override { return real_->defaultSpin(); }
  double defaultTimeBetween() override { return real_->defaultTimeBetween(); }
  // Logs only how many entries the form has, so three give "movieRenderForm 3", and reports ok
  // without applying them.
  U_val applyMovieRenderFormValues(U_map* values) override {
    log.push_back("movieRenderForm " + std::to_string(values->length()));
    return U_val(S::ok.get());
  }
  U_val applySoundTrackFormValues(U_map* values) override {
    log.push_back("soundTrackForm " + std::to_string(values->length()));
    return U_val(S::ok.get());
  }

 private:
  // Borrowed from the application and not released here.
  Vey_editHostApi* real_;
};

// Symbols are compared by address, which works because they are interned. Any value that is not a
// symbol, an undefined one included, is neither ok nor error.
inline bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
inline bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

inline U_val args(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isArray());
  return v;
}

// Stops the test when no show is active or when the table's session is not a Vey_editSession, so
// callers may use the result without a null check.
inline Vey_editSession* sessionOf(Vey_app* app, int kind) {
  REQUIRE(app->activeShow());
  auto* s = dynamic_cast<Vey_editSession*>(app->activeShow()->tables().session(kind));
  REQUIRE(s);
  return s;
}
inline K_rowStoreApi* storeOf(Vey_app* app, int kind) { return sessionOf(app, kind)->table()->rowStore(); }
inline uint32_t rowCount(Vey_app* app, int kind) {
  U_array* rows = storeOf(app, kind)->rows();
  // A store may give no row array at all; that counts as zero rows.
  return rows ? rows->length() : 0;
}

// The rows of the text, the i-th at the i-th position name; none selected
// after.
inline void addRows(Vey_app* app, int kind, const char16_t* rows, std::initializer_list<const char16_t*> positions) {
  U_val read = U::read(rows);
  REQUIRE(read.isArray());
  // Walks the rows in step with the names, so the text needs at least as many rows as there are
  // names.
  uint32_t i = 0;
  for (const char16_t* name : positions)
    read.getArrayZ()->mapAtIndexZ(i++)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(name)));
  REQUIRE(sessionOf(app, kind)->addRows(read.getArrayZ(), false) == Ok);
  // Commands act on the selection, and a leftover one would change their result: addRack, for one,
  // refuses two selected positions.
  storeOf(app, kind)->unselectAllRows();
}

// Positions, B-1 and five events: two at A-1 at one time, two at
// A-2, one at B-1; nothing selected.
inline void addShowRows(Vey_app* app) {
  addRows(app, Vey_tables::KindPositions,
          u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]} {[coordinates [20.0 0.0 0.0]]}]",
          {u"A-1", u"A-2", u"B-1"});
  // These events carry no partNumber, so a later count by part number finds only the events that a
  // command added.
  addRows(app, Vey_tables::KindScript,
          u"[{[actionTime 1000]} {[actionTime 1000]} {[actionTime 2000]} {[actionTime 2500]} {[actionTime 3000]}]",
          {u"A-1", u"A-1", u"A-2", u"A-2", u"B-1"});
}

}  // namespace editTest
