// The known show the view tests share: a small show built in memory from
// value text on the show tests' recording application.
//
//   settings   duration 30000 ms, the default time format, snap rate 1000,
//              positions not locked; default module type cobra_18m_100ths
//              with the rail address template "#99-#32"
//   positions  P1 (0 0 0), P2 (20 0 0), P3 (40 0 0), size 3; P1 and P2 in
//              section North
//   parts      75R "75mm red peony", 100G "100mm green peony", RACK10 a
//              10-tube 75 mm rack
//   events     sid 1 at 1000 (P1 75R rail 1 pin 1, rack 1 tube 0), sid 2 at
//              2000 (P2 75R), sid 3 at 3000 (P3 100G), sid 4 at 3000 (P1 75R
//              rail 1 pin 2, rack 1 tube 1), sid 5 at 4000 (P1 75R rail 1
//              pin 3, no rack)
//   layout     rack 1 of RACK10 at P1, at (0.5 0 0.5), heading 0
#pragma once

#include "../show/show_doubles.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct KnownShow : ShowFixture {
  // As addRows, with part numbers written as texts ("75R" reads as no
  // symbol) stored as symbols; the table's rows end unselected (a store
  // selects the rows it adds).
  int addRowsNamingParts(int kind, const char16_t* rowsText) {
    U_val rows = U::read(rowsText);
    if (!rows.isArray()) return 1;
    U_array* list = rows.getArrayZ();
    for (uint32_t i = 0; i < list->length(); ++i) {
      U_map* row = list->mapAtIndexZ(i);
      U_val part = row ? row->valAtKey(S::partNumber.get()) : U_val();
      const char16_t* text = part.isSymbol() ? nullptr : part.getWcsPermissive();
      if (text) row->setAtKey(S::partNumber.get(), U_val(U::internSymbol(text)));
    }
    int status = store(kind)->addRows(nullptr, list);
    store(kind)->unselectAllRows();
    return status;
  }

  KnownShow() { addKnownRows(); }
  // The same rows in real edit sessions: the views' edits reach them.
  explicit KnownShow(RealSessions) : ShowFixture(RealSessions{}) { addKnownRows(); }

 private:
  void addKnownRows() {
    // The events first: the show's sids count from 1 across its tables.
    addRowsNamingParts(
        Vey_tables::KindScript,
        u"[{[actionTime 1000] [position P1] [partNumber \"75R\"] [railAddress \"1\"] [pinAddress \"1\"] [rack 1] "
        u"[tube 0]}"
        u" {[actionTime 2000] [position P2] [partNumber \"75R\"]}"
        u" {[actionTime 3000] [position P3] [partNumber \"100G\"]}"
        u" {[actionTime 3000] [position P1] [partNumber \"75R\"] [railAddress \"1\"] [pinAddress \"2\"] [rack 1] "
        u"[tube 1]}"
        u" {[actionTime 4000] [position P1] [partNumber \"75R\"] [railAddress \"1\"] [pinAddress \"3\"]}]");
    addRows(Vey_tables::KindPerShowSettings,
            u"[{[settingName durationMs] [settingValue 30000]}"
            u" {[settingName timelineSnapToFps] [settingValue 1000]}"
            u" {[settingName positionsLockedInPlace] [settingValue false]}"
            u" {[settingName defaultModuleType] [settingValue cobra_18m_100ths]}"
            u" {[settingName customModuleRailAddressTemplate] [settingValue \"#99-#32\"]}]");
    addRows(Vey_tables::KindPositions,
            u"[{[position P1] [coordinates [0 0 0]] [size 3] [section North]}"
            u" {[position P2] [coordinates [20 0 0]] [size 3] [section North]}"
            u" {[position P3] [coordinates [40 0 0]] [size 3]}]");
    addRowsNamingParts(
        Vey_tables::KindParts,
        u"[{[partNumber \"75R\"] [description \"75mm red peony\"] [partType shell] [size 75000] [vdl redPeony]}"
        u" {[partNumber \"100G\"] [description \"100mm green peony\"] [partType shell] [size 100000] "
        u"[vdl greenPeony]}"
        u" {[partNumber \"RACK10\"] [description \"10-tube 75mm rack\"] [partType rack] [numTubes 10] "
        u"[size 75000]}]");
    addRowsNamingParts(
        Vey_tables::KindLayout,
        u"[{[rack 1] [position P1] [partNumber \"RACK10\"] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}]");
    // Added rows come selected: the show starts with nothing selected.
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) store(kind)->unselectAllRows();
  }
};
