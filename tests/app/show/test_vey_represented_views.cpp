// Placed equipment (the layout table's records: part, rack layout, bounding
// square and caliber colours) and the scoped views over every cache: what a
// view hands out while it lives and clears when it ends.
#include <catch.hpp>

#include <vector>

#include "app/addressing/vey_caliber_colors.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show_functions.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

using Equipment = std::vector<Vey_representedPlacedEquipment*>;

// The show hands the list out through a pointer, so a failed call would leave nothing to return.
// REQUIRE ends the test case before the null pointer could be dereferenced. The generation is
// optional and is passed straight on.
const Equipment& equipment(ShowFixture& f, int* generation = nullptr) {
  const Equipment* out = nullptr;
  REQUIRE(f.show->representedPlacedEquipment(&out, generation) == Ok);
  return *out;
}

}  // namespace

TEST_CASE("placed equipment: part, layout, square and colours", "[represented][placed]") {
  ShowFixture f;
  // A 75 mm rack of 10 tubes in one row, a 125 mm shell rack of 3, and a row
  // whose part is missing.
  f.addRows(Vey_tables::KindParts,
            u"[{[partNumber R1] [size 75000] [numTubes 10] [vdl rack]}"
            u" {[partNumber R2] [size 125000] [numTubes 3]}]");
  f.addRows(Vey_tables::KindLayout,
            u"[{[position A] [rack 4] [partNumber R1] [coordinates [10 2 20]] [rackAngle [5 -10 15]]"
            u" [tubeAddresses [\"1-1\" \"1-2\"]]}"
            u" {[position B] [rack 0] [partNumber R2] [coordinates [1 0 1]] [tubeAddresses \"1-1\"]}"
            u" {[rack 9] [partNumber missing]}]");
  f.app.log.clear();
  const Equipment& all = equipment(f);
  REQUIRE(all.size() == 3);
  // The colours of a caliber class, fill and light dimmed to 0.9 as the
  // show draws them, the outline kept.
  auto classColors = [](int caliberClass) {
    uint32_t fill = 0, outline = 0, light = 0;
    REQUIRE(Vey_functions::caliberClassColorsByIndex(caliberClass, &fill, &outline, &light) == Ok);
    // Fill, outline and light stand in the same order as in colorsOf below, so the two vectors can
    // be compared as wholes. Only fill and light are scaled, so a record that also dimmed its
    // outline would fail.
    return std::vector<uint32_t>{Vey_showFunctions::scaleArgbRgb(fill, 0.9), outline,
                                 Vey_showFunctions::scaleArgbRgb(light, 0.9)};
  };
  auto colorsOf = [](const Vey_representedPlacedEquipment* r) {
    return std::vector<uint32_t>{r->fillColor, r->outlineColor, r->lightColor};
  };

  const Vey_representedPlacedEquipment* a = all[0];
  CHECK(nameOf(a->positionName) == "A");
  CHECK(a->rack == 4);
  CHECK(a->size == 75000);
  // Size, tube count and effect description come from the parts row R1, not from the layout row,
  // so these checks show that the two tables were joined by part number.
  CHECK(a->numTubes == 10);
  CHECK(nameOf(a->effectDescription) == "rack");
  CHECK(a->tubeAddresses.length() == 2);
  CHECK((a->rackAngles[0] == 5 && a->rackAngles[1] == -10 && a->rackAngles[2] == 15));
  CHECK((a->groundX == 10 && a->groundZ == 20));
  // One row of ten 0.125 m pitches.
  CHECK(a->layout.rows == 1);
  CHECK(a->layout.tubeSpacing == Approx(0.125));
  CHECK(a->layout.width == Approx(0.125));
  CHECK(a->layout.depth == Approx(1.25));
  // Half of the larger of width and depth around the ground point.
  CHECK(a->boundsX == Approx(9.375));
  CHECK(a->boundsZ == Approx(19.375));
  // The depth of 1.25 is the larger side, so the square starts 0.625 before the ground point on
  // both axes: 10 - 0.625 = 9.375 and 20 - 0.625 = 19.375. The extent is the full side, not the
  // half.
  CHECK(a->boundsExtent == Approx(1.25));
  CHECK(colorsOf(a) == classColors(Vey_functions::caliberClassIndex(0.075)));
  CHECK(a->sid > 0);

  const Vey_representedPlacedEquipment* b = all[1];
  CHECK(b->rack == 0);
  // The row does give an address, but as a plain string and together with rack 0. The record
  // leaves the field undefined.
  CHECK(b->tubeAddresses.isUndefined());
  // Part R2 has no vdl, which gives a null description, and the row has no rackAngle, which gives
  // angles of 0.
  CHECK(b->effectDescription == nullptr);
  CHECK((b->rackAngles[0] == 0 && b->rackAngles[2] == 0));
  // Three tubes over 0.525 m make 0.175 m for each, against 0.125 m for the 75 mm rack, so the
  // pitch grows with the caliber.
  CHECK(b->layout.depth == Approx(0.525));
  CHECK(b->boundsExtent == Approx(0.525));
  // A 125 mm shell is of another class than a 75 mm one.
  CHECK(Vey_functions::caliberClassIndex(0.125) != Vey_functions::caliberClassIndex(0.075));
  CHECK(colorsOf(b) == classColors(Vey_functions::caliberClassIndex(0.125)));

  const Vey_representedPlacedEquipment* c = all[2];
  // A row whose part cannot be found still gets a record. Its size and tube count are 0 and its
  // name is null because the row has no position, so code that walks the list must expect these
  // values.
  CHECK(c->positionName == nullptr);
  CHECK(c->size == 0);
  CHECK(c->numTubes == 0);
  CHECK(colorsOf(c) == classColors(0));  // a size of 0 m is in the first class

  SECTION("the cache rule holds for placed equipment too") {
    int g1 = 0, g2 = 0;
    equipment(f, &g1);
    // The count is copied as a number before the second call. A reference into the cache would
    // follow a rebuild and the comparison would prove nothing.
    const int rebuilds = f.show->representedRows().placedEquipment.rebuilds;
    equipment(f, &g2);
    CHECK(g2 == g1);
    CHECK(f.show->representedRows().placedEquipment.rebuilds == rebuilds);
    // Clears any selection the rows already had, so that the one sid selected next is the only one
    // and b can be expected to be unselected.
    f.show->tables().session(Vey_tables::KindLayout)->unselectAll();
    REQUIRE(f.store(Vey_tables::KindLayout)->setSidSelected(a->sid, true) == Ok);
    const Equipment& again = equipment(f, &g2);
    // A change of selection raises the generation by one without a rebuild. The records are
    // updated in place, which is why a and b, fetched before the change, still point at live
    // records and show the new flags.
    CHECK(g2 == g1 + 1);
    CHECK(again[0] == a);
    CHECK(a->selected);
    CHECK_FALSE(b->selected);
    CHECK(f.show->representedRows().placedEquipment.rebuilds == rebuilds);
  }
}

TEST_CASE("the caliber classes of the rack functions", "[represented][placed]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  struct Case {
    double meters;
    int caliberClass;
  };
  // 0.049 m is where class 1 begins.
  const Case cases[] = {{0.0489, 0}, {0.049, 1}, {0.075, Vey_functions::caliberClassIndex(0.075)}};
  for (const Case& c : cases) {
    INFO(c.meters);
    // The two arrays start with different numbers, so a call that returned Ok without writing its
    // results could not pass as a match.
    uint32_t got[3] = {1, 2, 3}, want[3] = {4, 5, 6};
    REQUIRE(f.app.rackFunctions_.caliberClassColors(c.meters, &got[0], &got[1], &got[2]) == Ok);
    REQUIRE(Vey_functions::caliberClassColorsByIndex(c.caliberClass, &want[0], &want[1], &want[2]) == Ok);
    CHECK((got[0] == want[0] && got[1] == want[1] && got[2] == want[2]));
  }
  uint32_t zero[3], one[3];
  f.app.rackFunctions_.caliberClassColors(0.0489, &zero[0], &zero[1], &zero[2]);
  f.app.rackFunctions_.caliberClassColors(0.049, &one[0], &one[1], &one[2]);
  // If classes 0 and 1 had the same fill, the comparisons in the loop could not tell which side of
  // the border a caliber fell on.
  CHECK(zero[0] != one[0]);
}

TEST_CASE("scoped views hand out records and clear them at their end", "[represented][views]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindModels, u"[{[modelRef 1] [modelName m]} {[modelRef 2] [modelName n]}]");
  f.addRows(Vey_tables::KindPositions, u"[{[position P] [coordinates [1 2 3]]}]");
  // The later event comes first in the table. The checks below expect the 50 event at index 0 and
  // the 100 event, which has position P, at index 1, so the cache sorts by action time.
  f.addRows(Vey_tables::KindScript, u"[{[actionTime 100] [position P]} {[actionTime 50]}]");
  f.addRows(Vey_tables::KindSongs, u"[{[songRef 1] [songName s] [startTime 5]}]");
  f.addRows(Vey_tables::KindLayout, u"[{[position P] [rack 1]}]");

  SECTION("array forms") {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    const std::vector<Vey_representedModel*>* models = nullptr;
    const std::vector<Vey_representedPlacedEquipment*>* placed = nullptr;
    const std::vector<Vey_representedSong*>* songs = nullptr;
    int ge = -1, gp = -1, gm = -1, gl = -1, gs = -1;
    {
      // The views live in a block of their own. Their destructors clear the callers' pointers, and
      // the block makes this happen before the null checks that follow it.
      Vey_show::EventsView ev(f.show.get(), &events, &ge);
      Vey_show::PositionsView pv(f.show.get(), &positions, &gp);
      Vey_show::ModelsView mv(f.show.get(), &models, &gm);
      Vey_show::PlacedEquipmentView lv(f.show.get(), &placed, &gl);
      Vey_show::SongsView sv(f.show.get(), &songs, &gs);
      CHECK((ev.status() == Ok && pv.status() == Ok && mv.status() == Ok && lv.status() == Ok && sv.status() == Ok));
      REQUIRE((events && positions && models && placed && songs));
      CHECK(events->size() == 2);
      CHECK((*events)[0]->actionTime == 50);
      // The event row names only the position. The point [1 2 3] is looked up from the positions
      // table.
      CHECK(((*events)[1]->positionPoint == U_dvec3{1, 2, 3}));
      CHECK(positions->size() == 1);
      CHECK(models->size() == 2);
      CHECK(placed->size() == 1);
      CHECK(songs->size() == 1);
      CHECK(ge == f.show->representedRows().events.generation);
      CHECK(gl == f.show->representedRows().placedEquipment.generation);
      CHECK(gs > 0);
      // The models view answers from the map it brought up to date.
      CHECK(mv.bySid((*models)[1]->sid) == (*models)[1]);
      CHECK(mv.bySid(-5) == nullptr);
    }
    CHECK((events == nullptr && positions == nullptr && models == nullptr && placed == nullptr && songs == nullptr));
    CHECK(gm > 0);  // generations stay with the caller
  }

  SECTION("by-sid forms") {
    const std::vector<Vey_representedEvent*>* all = nullptr;
    // This list comes from the show itself and not from a view, so nothing clears the pointer and
    // it can serve as the reference for the views below.
    REQUIRE(f.show->representedEvents(&all, nullptr) == Ok);
    const int eventSid = (*all)[1]->sid;
    Vey_representedEvent* event = nullptr;
    Vey_representedSong* song = nullptr;
    Vey_representedModel* model = nullptr;
    Vey_representedPosition* position = nullptr;
    int generation = -1;
    {
      Vey_show::EventsView ev(f.show.get(), eventSid, &event, &generation);
      CHECK(ev.status() == Ok);
      CHECK(event == (*all)[1]);
      CHECK(generation == f.show->representedRows().events.generation);
    }
    CHECK(event == nullptr);
    {
      // A sid that no event has gives status 1 and a null record, not an error that ends the test.
      Vey_show::EventsView ev(f.show.get(), 99999, &event, &generation);
      CHECK(ev.status() == 1);
      CHECK(event == nullptr);
    }
    // Reading the cache directly does not bring it up to date, so the list may still be empty
    // here. Sid 0 then stands in, and for that reason the song is not checked inside the block.
    const int songSid = f.show->representedRows().songs.list.empty() ? 0 : f.show->representedRows().songs.list[0]->sid;
    {
      Vey_show::SongsView sv(f.show.get(), songSid, &song, nullptr);
      // The event's positionSid leads to the record of the position its row named, which is P.
      Vey_show::PositionsView pv(f.show.get(), (*all)[1]->positionSid, &position, nullptr);
      CHECK(pv.status() == Ok);
      REQUIRE(position);
      CHECK(u8(position->name.getWcsPermissive()) == "P");
    }
    CHECK((song == nullptr && position == nullptr));
    {
      Vey_show::SongsView sv(f.show.get(), 0, &song, nullptr);
      const std::vector<Vey_representedSong*>* songs = nullptr;
      REQUIRE(f.show->representedSongs(&songs, nullptr) == Ok);
      // Two views now share the variable song. The later one writes the record that is checked,
      // and at the end of the block it is destroyed first, so both clear the same pointer and it
      // ends as null.
      Vey_show::SongsView byItsSid(f.show.get(), (*songs)[0]->sid, &song, nullptr);
      CHECK(song == (*songs)[0]);
      const std::vector<Vey_representedModel*>* models = nullptr;
      REQUIRE(f.show->representedModels(&models, nullptr) == Ok);
      Vey_show::ModelsView mv(f.show.get(), (*models)[0]->sid, &model, nullptr);
      CHECK(model == (*models)[0]);
    }
    CHECK((song == nullptr && model == nullptr));
  }

  SECTION("placed equipment by sid sets the generation only when found") {
    // Fetching the list first builds the cache and supplies a real sid for the second view.
    const Equipment& placed = equipment(f);
    Vey_representedPlacedEquipment* record = nullptr;
    // An arbitrary start value that shows whether the view wrote to the generation. After a miss
    // it must still be -7, so a caller cannot take the generation alone as a sign of success.
    int generation = -7;
    {
      Vey_show::PlacedEquipmentView missing(f.show.get(), 12345, &record, &generation);
      CHECK(missing.status() == 1);
      CHECK(record == nullptr);
      CHECK(generation == -7);
    }
    {
      Vey_show::PlacedEquipmentView found(f.show.get(), placed[0]->sid, &record, &generation);
      CHECK(found.status() == Ok);
      CHECK(record == placed[0]);
      CHECK(generation == f.show->representedRows().placedEquipment.generation);
    }
    CHECK(record == nullptr);
  }
}
