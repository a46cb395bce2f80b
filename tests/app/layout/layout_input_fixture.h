// The layout map's input on a show of real edit sessions: the known show's
// rows (rack 1 of RACK10 at P1, events 1 and 4 racked on rail 1 pins 1 and
// 2, event 5 unracked on pin 3), a 1000 x 600 canvas over P1 at scale 0.8
// (96 pixels a metre, the origin at the canvas's middle), and pointer events
// sent in canvas pixels.
#pragma once

#include <catch.hpp>

#include <cmath>
#include <string>

#include "../session/real_show_fixture.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_table_templates.h"
#include "k/api/k_capability_apis.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace layout_input {

using Point = Vey_siteLayoutGui::Point;
constexpr uint32_t kShift = 1, kControl = 2;

// The application's addRack capability as the map finds it in the
// application's script object: each call's rest kept, and a rack of the
// first part row added at the selected position, as the application does.
struct AddRackCapability : U_objectApi, K_addRackApi {
  Vey_show* show = nullptr;
  int calls = 0, status = -1;
  U_val rest;
  U_val addRackForScript(U_array* args) override {
    ++calls;
    rest = U_val(true, args);
    U_map* part = args && args->length() ? args->mapAtIndexZ(0) : nullptr;
    status = show && part ? show->addRacks(1, part, true) : 1;
    return U_val(status == 0 ? S::ok.get() : S::error.get());
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::addRackApi.get() ? static_cast<K_addRackApi*>(this) : nullptr;
  }
};

struct InputFixture : RealShow {
  Vey_siteLayoutGui gui{1, &app};
  Vey_siteLayoutViewState state;
  AddRackCapability addRack;
  Point size{1000, 600};

  explicit InputFixture(const char16_t* moreLayoutRows = u"", const char16_t* moreScriptRows = u"") {
    std::u16string script =
        u"[{[actionTime 1000] [position P1] [partNumber P75R] [railAddress \"1\"] [pinAddress \"1\"] [rack 1] "
        u"[tube 0]}"
        u" {[actionTime 2000] [position P2] [partNumber P75R]}"
        u" {[actionTime 3000] [position P3] [partNumber P75R]}"
        u" {[actionTime 3000] [position P1] [partNumber P75R] [railAddress \"1\"] [pinAddress \"2\"] [rack 1] "
        u"[tube 1]}"
        u" {[actionTime 4000] [position P1] [partNumber P75R] [railAddress \"1\"] [pinAddress \"3\"]}";
    script += moreScriptRows;
    script += u"]";
    add(Vey_tables::KindScript, script.c_str());
    add(Vey_tables::KindPerShowSettings,
        u"[{[settingName defaultModuleType] [settingValue cobra_18m_100ths]}"
        u" {[settingName customModuleRailAddressTemplate] [settingValue \"#99-#32\"]}]");
    add(Vey_tables::KindPositions,
        u"[{[position P1] [coordinates [0 0 0]] [size 3]} {[position P2] [coordinates [20 0 0]] [size 3]}"
        u" {[position P3] [coordinates [40 0 0]] [size 3]}]");
    add(Vey_tables::KindParts,
        u"[{[partNumber P75R] [description \"75mm red peony\"] [partType shell] [size 75000]}"
        u" {[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] [numTubes 10] [size 75000]}]");
    std::u16string layout =
        u"[{[rack 1] [position P1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}";
    layout += moreLayoutRows;
    layout += u"]";
    add(Vey_tables::KindLayout, layout.c_str());
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) store(kind)->unselectAllRows();
    gui.setEditSession(show->tables().session(Vey_tables::KindLayout));
    gui.setShow(show.get());
    addRack.show = show.get();
    app.scriptObjectMap_ = U_val(false, U_map::newObjectMap(S::corvel_.get(), &addRack, &addRack));
    state.setPositionFilter(U::internSymbol(u"P1"));
    state.setViewSize(size.x, size.y);
    state.resetZoom();
  }
  ~InputFixture() { U_map::setObjectPointer(app.scriptObjectMap_.getMapZ(), nullptr); }

  // ---- Events
  void send(U_symbol* type, uint32_t modifiers, Point at) {
    REQUIRE(gui.handlePointerEvent(type, modifiers, at, size, &state).isTruthy());
  }
  void press(Point at, uint32_t modifiers = 0) { send(S::buttonDown.get(), modifiers, at); }
  void move(Point at, uint32_t modifiers = 0) { send(S::cursorPosition.get(), modifiers, at); }
  void release(Point at, uint32_t modifiers = 0) { send(S::buttonStateUp.get(), modifiers, at); }
  // Press, the moves, release at the last point.
  void drag(Point from, std::initializer_list<Point> moves, uint32_t modifiers = 0) {
    press(from, modifiers);
    Point last = from;
    for (Point p : moves) {
      move(p, modifiers);
      last = p;
    }
    release(last, modifiers);
  }
  // Builds the drawing for the state, as the session does before input.
  void build() {
    U_val size_, drawing;
    int32_t generation = 0;
    REQUIRE(gui.buildDomForShow(&size_, &drawing, &generation, show.get(), state, true) == 0);
  }

  // ---- The show
  const std::vector<Vey_representedPlacedEquipment*>& items() {
    const std::vector<Vey_representedPlacedEquipment*>* out = nullptr;
    int generation = 0;
    REQUIRE(show->representedPlacedEquipment(&out, &generation) == 0);
    REQUIRE(out);
    return *out;
  }
  // A copy: the show rebuilds its records when the rows change.
  Vey_representedPlacedEquipment rack(int32_t number) {
    for (const Vey_representedPlacedEquipment* item : items())
      if (item->rack == number) return *item;
    FAIL("no rack " << number);
    return {};
  }
  Point pixelOf(Point world) { return Vey_siteLayoutGui::canvasOf(world, state); }
  Point centreOf(int32_t number) { return pixelOf({rack(number).groundX, rack(number).groundZ}); }
  // The world centre of tube k of a rack of heading 0.
  Point tubeCentre(int32_t number, uint32_t k) {
    const Vey_representedPlacedEquipment item = rack(number);
    Vey_racks::RackLayout layout;
    Vey_racks::rackLayoutFromDescription(&layout, item.numTubes,
                                         item.effectDescription ? item.effectDescription->name_ : u"", item.size);
    const Vey_racks::RackRowLayout& row = layout.row[0];
    return {item.groundX - item.layout.width / 2 + row.centreAcross,
            item.groundZ - item.layout.depth / 2 + row.firstTubeAlong + double(k) * row.pitch};
  }
  // A body point with no tube near: just inside the top-left corner.
  Point bodyPixel(int32_t number) {
    const Vey_representedPlacedEquipment item = rack(number);
    return pixelOf({item.groundX - item.layout.width / 2 + 0.004, item.groundZ - item.layout.depth / 2 + 0.004});
  }
  bool selected(int32_t number) { return rack(number).selected; }
  void selectRack(int32_t number) {
    REQUIRE(store(Vey_tables::KindLayout)->setSidSelected(rack(number).sid, true) == 0);
  }
  int layoutUndoSteps() { return store(Vey_tables::KindLayout)->numUndoSteps(); }
  int scriptUndoSteps() { return store(Vey_tables::KindScript)->numUndoSteps(); }
  int undoLayout() { return session(Vey_tables::KindLayout)->table()->undo(); }
  int undoScript() { return session(Vey_tables::KindScript)->table()->undo(); }
  int sounds(const char* name) { return app.log.count(std::string("app playUiSound ") + name); }
  // The script row of the sid as value text of the keys.
  std::string event(int32_t sid, std::initializer_list<const char*> keys) {
    U_val row = store(Vey_tables::KindScript)->rowWithSid(sid);
    REQUIRE(row.isMap());
    std::string out;
    for (const char* key : keys) {
      U_val v = row.getMapZ()->valAtKey(U::internSymbolFromChars(key));
      out += std::string(out.empty() ? "" : " ") + key + "=" + (v.isDefined() ? stringified(v) : "-");
    }
    return out;
  }
  // The world point of the rail panel's cell of the rail and pin texts.
  Point pinPixel(const char16_t* rail, const char16_t* pin) {
    const Vey_railMetrics* m = gui.railMetrics();
    REQUIRE(m);
    double x = 0, y = 0;
    REQUIRE(m->pinCentreForRow(state.viewHeight_, gui.railReading(), rail, pin, &x, &y) == 0);
    return {x, y};
  }
};

}  // namespace layout_input
