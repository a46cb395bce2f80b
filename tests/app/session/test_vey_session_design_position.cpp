// A click that selects a position makes it the 3D view's current position;
// other tables, the quiet form and a show without a design window leave the
// view alone.
#include <catch.hpp>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

TEST_CASE("Selecting a position by sid tells the design view", "[session][selection]") {
  RealShow f;
  f.add(KindPositions, u"[{[position posa]} {[position posb]}]");
  f.add(KindScript, u"[{[eventTime 1000] [position posa]}]");
  RecordingDesignWindow* design = f.app.designWindow();
  int32_t posb = f.store(KindPositions)->rows()->mapAtIndexZ(1)->valAtKey(S::sid.get()).getIntZ();
  int32_t event = f.store(KindScript)->rows()->mapAtIndexZ(0)->valAtKey(S::sid.get()).getIntZ();

  SECTION("with a design window") {
    REQUIRE(design);
    CHECK(f.session(KindPositions)->selection().selectSidIfUnselected(posb, false) == Ok);
    CHECK(design->currentPosition == -1);
    CHECK(f.session(KindPositions)->selection().selectSidIfUnselected(posb, true) == Ok);
    CHECK(design->currentPosition == posb);
    CHECK(f.selected(KindPositions) == "1");
    // An event's sid is no position.
    CHECK(f.session(KindScript)->selection().selectSidIfUnselected(event, true) == Ok);
    CHECK(design->currentPosition == posb);
    // No row has the sid: nothing changes.
    CHECK(f.session(KindPositions)->selection().selectSidIfUnselected(9999, true) == 1);
    CHECK(design->currentPosition == posb);
  }
}
