// The layout map of a show asks the application for the palette's rack
// parts (those of the collections and of the show) on every build: the
// palette is drawn from what the application answers.
#include <catch.hpp>

#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/layout/vey_layout_gui.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

namespace {

// An application whose collections hold two racks (or none).
struct RackPartsApp : RecordingApp {
  U_val generic = U::read(u"[{[partNumber GR1] [partType rack] [numTubes 5] [vdl \"( 5 x 3\\\" )\"]}]");
  U_val other = U::read(u"[{[partNumber OR1] [partType rack] [numTubes 10] [vdl \"( 10 x 2\\\" )\"]}]");
  bool empty = false;
  std::vector<int32_t> asked;
  int rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                int32_t* outOtherVersion) override {
    asked.push_back(showId);
    if (empty) return 1;
    *outGeneric = generic.getArrayZ();
    *outOther = other.getArrayZ();
    *outGenericVersion = 7;
    *outOtherVersion = 9;
    return 0;
  }
};

std::string drawn(Vey_siteLayoutGui& gui, KnownShow& f) {
  Vey_siteLayoutViewState state;
  state.setViewSize(1000, 600);
  state.setPositionFilter(U::internSymbol(u"P1"));
  U_val drawing;
  REQUIRE(gui.buildDomForShow(nullptr, &drawing, nullptr, f.show.get(), state, true) == 0);
  return stringified(drawing);
}

}  // namespace

TEST_CASE("The layout palette is drawn from the application's rack parts", "[layout]") {
  KnownShow f;
  RackPartsApp withRacks, without;
  without.empty = true;
  Vey_siteLayoutGui a{1, &withRacks}, b{2, &without};
  a.setEditSession(f.app.session(Vey_tables::KindLayout));
  b.setEditSession(f.app.session(Vey_tables::KindLayout));
  const std::string racks = drawn(a, f), none = drawn(b, f);
  REQUIRE(withRacks.asked.size() == 1);
  CHECK(withRacks.asked[0] == f.show->instanceNumber());
  CHECK(without.asked.size() == 1);
  CHECK(racks != none);
  CHECK(racks.size() > none.size());
}
