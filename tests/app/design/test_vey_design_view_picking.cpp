// What the 3D view picks under the pointer on the known show: positions by
// their markers and captions, effects from hand-filled pick records, and
// models, the origin figure and the ground from a pick source that places
// each hit at an exact distance along the pointer ray.
#include <catch.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "picked_view_fixture.h"
#include "render/proxy/k_render_proxy.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Scenes are built backwards from the pointer: a marker is projected to a screen point, the ray
// through that point is computed, and hits are laid on that ray at chosen distances from the eye.
// The cases write these hits into the fixture's pick source and the view's trajectory records,
// then call the picking functions and check which candidate wins. Positions come from the loaded
// show, so the distances in the cases are set relative to where the show puts them.
struct PickFixture : PickedViewFixture {
  // The ray's origin is dropped because callers start from eye(). They multiply the result by a
  // distance, so they depend on it having unit length.
  U_dvec3 rayThrough(const double* point) {
    U_dvec3 origin, direction;
    REQUIRE(view->picking().pickRay(&origin, &direction, point, canvas) == Ok);
    return direction;
  }
  // Scans the represented positions and compares names as text, passing over rows whose name is
  // not a symbol. A missing name ends the test through FAIL, so callers use the result without a
  // null check and the return after it is never reached.
  const Vey_representedPosition* position(const char16_t* name) {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    int generation = 0;
    show.show->representedPositions(&positions, &generation);
    for (const Vey_representedPosition* p : *positions)
      if (p->name.isSymbol() && std::u16string(p->name.getSymbolZ()->name_) == name) return p;
    FAIL("no position " << U_string::toUtf8String(name));
    return nullptr;
  }
  // A burst-point record of the event right under the pointer at the eye
  // distance.
  Vey_trajectoryPickRecord burstUnder(const double* point, double distance, int sid, bool selected = false) {
    // The burst lies on the pointer ray itself, so the record's world point and its stated eye
    // distance agree.
    const U_dvec3 top = eye() + rayThrough(point) * distance;
    Vey_trajectoryPickRecord r;
    // Indexing from the address of x relies on x, y and z lying next to each other as doubles.
    for (int i = 0; i < 3; ++i) r.topPoint[i] = r.launchPoint[i] = (&top.x)[i];
    // The launch point is half a unit lower in the world, yet both ends get the same screen point
    // below. On screen the flight line has no length, and the hit counts as the burst point.
    r.launchPoint[1] -= 0.5;
    r.topScreen[0] = r.launchScreen[0] = point[0];
    r.topScreen[1] = r.launchScreen[1] = point[1];
    r.topDistance = r.launchDistance = distance;
    r.sid = sid;
    r.selected = selected;
    r.valid = 1;
    return r;
  }
  int sidOfPosition(const char16_t* name) { return position(name)->sid; }
};

}  // namespace

// Catch runs the body from the top for each section, so every section gets a new fixture and no
// pick set in one reaches another.
TEST_CASE("pickAt decides between a position, an effect, a model and the ground by eye distance", "[design][picking]") {
  PickFixture f;
  const std::array<double, 2> at = f.screenOf(f.position(u"P1")->point);
  const double p[2] = {at[0], at[1]};
  const double ep = (f.position(u"P1")->point - f.eye()).length();
  // The sections count on P1 being 100 from the eye: a hit at ep - 2.9 is at 97.1, one at ep - 4
  // is at 96.
  REQUIRE(ep == Approx(100).epsilon(1e-9));
  const int p1 = f.sidOfPosition(u"P1");
  U_dvec3 d = f.rayThrough(p);

  SECTION("a position alone, then against effects 2.9 and 3.0 nearer") {
    Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, 0, true);
    CHECK(pick.kind == Vey_viewPick::Position);
    CHECK(pick.sid == p1);
    struct Case {
      double nearer;
      int kind;
    };
    // The two cases enclose the limit of the position's lead. At 97.1 the effect is still too
    // close to the marker to win; a lead of exactly 3, at 97.0, is enough.
    for (Case c : {Case{2.9, Vey_viewPick::Position}, Case{3.0, Vey_viewPick::Effect}}) {
      CAPTURE(c.nearer);
      f.view->trajectories().picks() = {f.burstUnder(p, ep - c.nearer, 2)};
      pick = f.view->picking().pickAt(p, f.canvas, 0, true);
      CHECK(pick.kind == c.kind);
      if (c.kind == Vey_viewPick::Effect) {
        CHECK(pick.sid == 2);
        CHECK(pick.effectPart == 1);
        REQUIRE(pick.effectItem != nullptr);
        CHECK(pick.effectItem->sid == 2);
      }
    }
    // Without positions the effect is all there is.
    f.view->trajectories().picks() = {f.burstUnder(p, ep - 2.9, 2)};
    // The same effect that lost to the position above now wins, so it was the lead and not the
    // record that held it back. The flags combine with a bitwise or.
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Effect);
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions | Vey_viewPick::kNoEffects, true).kind ==
          Vey_viewPick::Nothing);
  }
  SECTION("a model and an effect at the same distance: the model") {
    f.picks.model = 60;
    // The distance is measured by going out to the point and back, not written as 60, so that it
    // carries the rounding of a distance taken from a hit point. A difference in the last bits
    // would break the tie.
    const double em = ((f.eye() + d * 60.0) - f.eye()).length();
    f.view->trajectories().picks() = {f.burstUnder(p, em, 3)};
    Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true);
    // On equal distances the model is preferred; the effect has to be strictly nearer.
    CHECK(pick.kind == Vey_viewPick::Model);
    CHECK(pick.sid == 77);
    CHECK(pick.modelPart == 7);
    CHECK(pick.hitNormal == U_dvec3::up());
    // A hair nearer, the effect.
    f.view->trajectories().picks() = {f.burstUnder(p, em - 1e-6, 3)};
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Effect);
  }
  SECTION("a model 3 nearer than the position wins, 2.9 nearer does not") {
    f.picks.model = ep - 2.9;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Position);
    // Kept a little past 3, unlike the effect case, so the outcome does not hang on rounding in
    // the model's hit distance.
    f.picks.model = ep - 3.01;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Model);
  }
  SECTION("with all three the position keeps its 3 m lead over both") {
    // The model is at 98 and the effect at 97.5. Each is nearer than the marker at 100, but
    // neither by 3.
    f.picks.model = ep - 2;
    f.view->trajectories().picks() = {f.burstUnder(p, ep - 2.5, 2)};
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Position);
    // Now at 96 and 96.5, both are past the lead, so the position drops out and the nearer of the
    // two decides.
    f.picks.model = ep - 4;
    f.view->trajectories().picks() = {f.burstUnder(p, ep - 3.5, 2)};
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Model);
    // At 96.8 the model still beats the position but lies behind the effect at 96.5.
    f.picks.model = ep - 3.2;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Effect);
  }
  SECTION("the ground must be more than 5 in front of a position, 0.5 in front of a model") {
    // Ground at 96 is 4 in front of the marker and loses, although a model or effect there would
    // win. At 94.9 it is 5.1 in front and wins.
    f.picks.terrain = ep - 4;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Position);
    f.picks.terrain = ep - 5.1;
    Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, 0, true);
    CHECK(pick.kind == Vey_viewPick::Ground);
    // Ground belongs to no row, so the sid is -1.
    CHECK(pick.sid == -1);
    f.picks.model = 60;
    // Against a model at 60 the margin is much smaller: 59.4 is 0.6 in front and wins, 59.6 is 0.4
    // in front and loses.
    f.picks.terrain = 59.4;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Ground);
    f.picks.terrain = 59.6;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Model);
    // Nothing else: any ground hit wins.
    f.picks.model.reset();
    f.picks.terrain = 500;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Ground);
  }
  SECTION("a terrain hit below -0.5 is moved along the ray to the floor") {
    f.picks.terrainHeight = -2;
    Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true);
    REQUIRE(pick.kind == Vey_viewPick::Ground);
    CHECK(pick.hitPoint.y == Approx(-0.5));
    // Still on the pointer ray.
    const U_dvec3 along = pick.hitPoint - f.eye();
    // Comparing directions shows that the hit slid along the ray. Raising only its y to -0.5 would
    // pass the height check but move the point off the pointer.
    CHECK((along / along.length() - d).length() < 1e-9);
    // A hit between the floor and zero keeps its own height.
    f.picks.terrainHeight = -0.2;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).hitPoint.y == Approx(-0.2));
  }
  SECTION("the origin figure wins only when strictly nearer") {
    // The figure needs no lead of 3: at 99 it already beats the marker at 100.
    f.picks.figure = ep - 1;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Figure);
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoFigure, true).kind == Vey_viewPick::Position);
    f.picks.figure = ep + 1;
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind == Vey_viewPick::Position);
    // Alone it wins, and the ground in front of it needs more than 5.
    f.picks.terrain = ep + 1 - 4;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Figure);
    f.picks.terrain = ep + 1 - 5.5;
    CHECK(f.view->picking().pickAt(p, f.canvas, Vey_viewPick::kNoPositions, true).kind == Vey_viewPick::Ground);
  }
  SECTION("while the show plays nothing is picked with skipWhilePlaying") {
    f.picks.model = 50;
    f.show.app.playing = true;
    Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, 0, true);
    CHECK(pick.kind == Vey_viewPick::Nothing);
    CHECK(pick.sid == -1);
    // Without the flag the model, far in front of the position, is picked.
    CHECK(f.view->picking().pickAt(p, f.canvas, 0, false).kind == Vey_viewPick::Model);
  }
}

TEST_CASE("pickPosition prefers inner hits, then the selected, then the nearer", "[design][picking]") {
  PickFixture f;
  // P4 straight behind P1 along the pointer ray.
  const U_dvec3 p1 = f.position(u"P1")->point;
  const std::array<double, 2> at = f.screenOf(p1);
  const double p[2] = {at[0], at[1]};
  // Both markers project to the same screen point, at eye distances 100 and 110, so the pointer's
  // offset from one is its offset from the other.
  const U_dvec3 behind = p1 + f.rayThrough(p) * 10.0;
  // std::to_string writes six decimals, so the stored P4 can differ from the computed point by up
  // to about 1e-6. The later check of its x allows 1e-5 for this.
  std::u16string row = u"[{[position P4] [coordinates [" + U_string::fromUtf8String(std::to_string(behind.x)) + u" " +
                       U_string::fromUtf8String(std::to_string(behind.y)) + u" " +
                       U_string::fromUtf8String(std::to_string(behind.z)) + u"]] [size 3]}]";
  REQUIRE(f.show.addRows(Vey_tables::KindPositions, row.c_str()) == Ok);
  // Clears whatever selection adding the row may have left, so each section selects just what it
  // needs.
  f.show.store(Vey_tables::KindPositions)->unselectAllRows();
  const int sid1 = f.sidOfPosition(u"P1"), sid4 = f.sidOfPosition(u"P4");
  int32_t sid = -1;
  U_dvec3 point;
  // Both start as true so that the checks for false prove the call wrote them.
  bool byCaption = true, onHandle = true;

  SECTION("neither selected: the nearer") {
    REQUIRE(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, p, f.canvas, 0) == Ok);
    CHECK(sid == sid1);
    CHECK_FALSE(byCaption);
    CHECK_FALSE(onHandle);
  }
  // The pointer is on both centres, so both hits are inner and selection decides before distance
  // does.
  SECTION("both within half the radius: the selected one though farther") {
    f.show.store(Vey_tables::KindPositions)->setSidSelected(sid4, true);
    REQUIRE(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, p, f.canvas, 0) == Ok);
    CHECK(sid == sid4);
    CHECK(point.x == Approx(behind.x).margin(1e-5));
  }
  SECTION("an inner hit beats a selected outer one; between outer hits the nearer wins") {
    // P1 is nearer and so larger on screen: radius t1 > t4.
    double scale1 = 0, scale4 = 0;
    REQUIRE(U_math::pixelsPerUnitAtPoint(scale1, p1, f.canvas[1], f.eye(), f.ori(), 60) == Ok);
    REQUIRE(U_math::pixelsPerUnitAtPoint(scale4, behind, f.canvas[1], f.eye(), f.ori(), 60) == Ok);
    // A marker's pick radius in pixels is its size of 3 times the pixels per unit at its point,
    // times 0.6.
    const double t1 = 3 * scale1 * 0.6, t4 = 3 * scale4 * 0.6;
    REQUIRE(t4 < t1);
    // Guarantees a band that is outside the inner half of P1 yet still inside the rim of P4.
    // Without it the "both outer" offset would not exist.
    REQUIRE(0.5 * t1 < t4);
    f.show.store(Vey_tables::KindPositions)->setSidSelected(sid4, true);
    struct Case {
      double offset;
      const char* what;
    };
    // Inner for P1 only; outer for both.
    for (Case c : {Case{0.25 * (t1 + t4), "P1 inner, P4 outer"}, Case{0.5 * (0.5 * t1 + t4), "both outer"}}) {
      CAPTURE(c.what);
      const double off[2] = {p[0] + c.offset, p[1]};
      REQUIRE(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, off, f.canvas, 0) == Ok);
      CHECK(sid == sid1);
    }
    // Past P4's rim only P1 is hit.
    const double rim[2] = {p[0] + 0.5 * (t4 + t1), p[1]};
    REQUIRE(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, rim, f.canvas, 0) == Ok);
    CHECK(sid == sid1);
    const double outside[2] = {p[0] + 1.01 * t1, p[1]};
    // A miss returns 1, which is neither Ok nor a change of winner. With a radius of 10 the
    // pointer is 10.1 away.
    CHECK(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, outside, f.canvas, 0) == 1);
  }
  SECTION("a caption picks its position when no marker is hit") {
    const double elsewhere[2] = {30, 30};
    // Establishes that no marker lies under this pointer, so the later success can come from the
    // caption alone.
    CHECK(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, elsewhere, f.canvas, 0) == 1);
    auto label = std::make_unique<Vey_designView::ToolTip>();
    label->kind = 2;
    label->anchor = 1;
    label->screenX = 20, label->screenY = 20;
    label->textureWidth = 60;
    label->sid = f.sidOfPosition(u"P2");
    label->renderTexture_ = newRenderTexture2dProxy(u"test caption");
    // The list owns the label from here on and the local pointer is empty, so the later change of
    // sid goes through back().
    f.view->overlays().positionLabels().push_back(std::move(label));
    REQUIRE(f.view->picking().pickPosition(&sid, &point, &byCaption, &onHandle, elsewhere, f.canvas, 0) == Ok);
    CHECK(sid == f.sidOfPosition(u"P2"));
    CHECK(byCaption);
    // The caption wins outright in the combined pick, over a nearer model
    // and the ground.
    f.picks.model = 10;
    f.picks.terrain = 5;
    Vey_viewPick pick = f.view->picking().pickAt(elsewhere, f.canvas, 0, true);
    CHECK(pick.kind == Vey_viewPick::Position);
    CHECK(pick.sid == f.sidOfPosition(u"P2"));
    // A caption of a position that is gone picks nothing.
    f.view->overlays().positionLabels().back()->sid = 9999;
    // The model and ground are removed so that nothing else can answer once the caption's sid
    // fails to resolve.
    f.picks.model.reset();
    f.picks.terrain.reset();
    CHECK(f.view->picking().pickAt(elsewhere, f.canvas, 0, true).kind == Vey_viewPick::Nothing);
  }
}

TEST_CASE("pickAt reports the rotation handle of the widget's position as kind 4", "[design][picking]") {
  PickFixture f;
  // Seen from high above (the view looks down: the handles count), the idle
  // widget's needle points along +z.
  f.view->camera()->setPitch(60);
  // The new pitch has to be published before the handle is projected, or the screen point could
  // belong to the earlier camera.
  f.view->publishCamera();
  const Vey_representedPosition* p1 = f.position(u"P1");
  f.show.store(Vey_tables::KindPositions)->setSidSelected(p1->sid, true);
  f.view->setRotationWidgetSid(p1->sid);
  // Looked up again so that the size and point used below come from the rows as they stand after
  // the selection.
  p1 = f.position(u"P1");
  // The handle: half an arrowhead back from the needle's end, along +z.
  const double a = p1->size;
  // The needle ends at 2.25 sizes, and 0.3 of a size is taken off to land on the head. For a size
  // of 3 the handle is 5.85 along +z and 0.1875 above the position.
  const U_dvec3 handle = p1->point + U_dvec3{0, 0.0625 * a, 2.25 * a - 0.3 * a};
  const std::array<double, 2> at = f.screenOf(handle);
  const double p[2] = {at[0], at[1]};
  U_dvec3 hit;
  REQUIRE(f.view->picking().pickRotationHandle(&hit, p, *p1, f.canvas, 0, -1) == Ok);
  CHECK((hit - handle).length() < 1e-6);
  Vey_viewPick pick = f.view->picking().pickAt(p, f.canvas, 0, true);
  CHECK(pick.kind == Vey_viewPick::RotationHandle);
  CHECK(pick.sid == p1->sid);
  // Not the widget's position: no handle.
  f.view->setRotationWidgetSid(-1);
  // What is picked instead is left open; the case only rules out the handle.
  CHECK(f.view->picking().pickAt(p, f.canvas, 0, true).kind != Vey_viewPick::RotationHandle);
}

TEST_CASE("pickEffect chooses among burst points and flight lines", "[design][picking]") {
  PickFixture f;
  // Flight lines' eye distances are those of their points from the eye.
  auto line = [](int sid, bool selected, double z, double x0, double y0, double x1, double y1) {
    Vey_trajectoryPickRecord r;
    r.launchPoint[0] = 0, r.launchPoint[1] = 0, r.launchPoint[2] = z;
    r.topPoint[0] = 0, r.topPoint[1] = 20, r.topPoint[2] = z;
    r.launchScreen[0] = x0, r.launchScreen[1] = y0;
    r.topScreen[0] = x1, r.topScreen[1] = y1;
    r.topDistance = 0;
    r.sid = sid;
    r.selected = selected;
    r.valid = 1;
    return r;
  };
  // Both ends share one screen point, which leaves the burst point as the thing to hit. The eye
  // distance is simply stated, independent of the world point.
  auto burst = [](int sid, bool selected, double x, double y, double distance) {
    Vey_trajectoryPickRecord r;
    r.topPoint[1] = r.launchPoint[1] = 50;
    r.topScreen[0] = r.launchScreen[0] = x;
    r.topScreen[1] = r.launchScreen[1] = y;
    r.topDistance = distance;
    r.sid = sid;
    r.selected = selected;
    r.valid = 1;
    return r;
  };
  Vey_viewPick pick;
  // One pixel from the vertical line at x 100 and one from the horizontal line at y 150. The
  // nearest burst end, at (150, 150), is about 49 away, so no burst point interferes.
  const double q[2] = {101, 151};
  const U_dvec3 eye(f.eye());

  SECTION("two flight lines within 4: the nearer, unless only the farther is selected") {
    struct Case {
      bool nearSelected, farSelected;
      int winner;
    };
    // The farther line wins in one case of four, when it alone is selected. With both or neither
    // selected, eye distance decides.
    for (Case c : {Case{false, false, 1}, Case{true, false, 1}, Case{true, true, 1}, Case{false, true, 2}}) {
      CAPTURE(c.nearSelected);
      CAPTURE(c.farSelected);
      // Sid 1 nearer the eye than sid 2, in both orders of the records.
      const Vey_trajectoryPickRecord nearer = line(1, c.nearSelected, eye.z + 50, 100, 200, 100, 100);
      const Vey_trajectoryPickRecord farther = line(2, c.farSelected, eye.z + 80, 50, 150, 150, 150);
      for (bool nearFirst : {true, false}) {
        CAPTURE(nearFirst);
        f.view->trajectories().picks() = nearFirst ? std::vector{nearer, farther} : std::vector{farther, nearer};
        REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, q) == Ok);
        CHECK(pick.sid == c.winner);
        CHECK(pick.effectPart == 2);
      }
    }
  }
  SECTION("the point on a flight line and its fraction") {
    f.view->trajectories().picks() = {line(3, false, eye.z + 50, 100, 200, 100, 100)};
    // The line runs up the screen from y 200 to 100, so y 175 is a quarter of the way, and a
    // quarter of the 20 height gives the 5 checked below. The 2 pixels sideways do not affect the
    // fraction.
    const double atQuarter[2] = {102, 175};
    REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, atQuarter) == Ok);
    CHECK(pick.effectLineFraction == Approx(0.25));
    CHECK(pick.hitPoint.y == Approx(5));
    // 8 away from the line is no candidate.
    const double beside[2] = {108, 150};
    CHECK(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, beside) == 1);
  }
  SECTION("a selected burst point within 4 beats an unselected one, though farther") {
    const Vey_trajectoryPickRecord unselected = burst(4, false, 201, 200, 50);
    const Vey_trajectoryPickRecord selected = burst(5, true, 200, 200, 90);
    // The pointer is 0.5 from the unselected point and 1.5 from the selected one, so the selected
    // one wins while farther both on screen and from the eye.
    const double at[2] = {201.5, 200};
    for (bool selectedFirst : {true, false}) {
      CAPTURE(selectedFirst);
      f.view->trajectories().picks() =
          selectedFirst ? std::vector{selected, unselected} : std::vector{unselected, selected};
      REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, at) == Ok);
      CHECK(pick.sid == 5);
      CHECK(pick.effectPart == 1);
    }
    // Both unselected: the nearer.
    f.view->trajectories().picks() = {burst(5, false, 200, 200, 90), unselected};
    REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, at) == Ok);
    CHECK(pick.sid == 4);
  }
  SECTION("a burst point needs less than 8 and an event the show represents") {
    f.view->trajectories().picks() = {burst(1, false, 300, 300, 40)};
    // The limit is strict: 8 pixels is a miss and 7.9 a hit.
    const double eight[2] = {308, 300}, under[2] = {307.9, 300};
    CHECK(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, eight) == 1);
    REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, under) == Ok);
    CHECK(pick.sid == 1);
    // A hit counts before a near miss, however near the miss is to the eye.
    f.view->trajectories().picks() = {burst(1, false, 306, 300, 10), burst(2, false, 302, 300, 80)};
    const double at[2] = {300, 300};
    REQUIRE(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, at) == Ok);
    CHECK(pick.sid == 2);
    // An invalid record and a sid the show does not have.
    Vey_trajectoryPickRecord invalid = burst(1, false, 300, 300, 40);
    // Apart from this flag the record would be picked, since the pointer is exactly on it.
    invalid.valid = 0;
    f.view->trajectories().picks() = {invalid};
    CHECK(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, at) == 1);
    f.view->trajectories().picks() = {burst(999, false, 300, 300, 40)};
    CHECK(f.view->picking().pickEffectIn(f.view->trajectories().picks(), &pick, at) == 1);
  }
  SECTION("pickEffect itself gives the description, group and chain") {
    f.view->trajectories().picks() = {burst(3, false, 300, 300, 40)};
    const double at[2] = {300, 300};
    // The outputs start with values the call should not return, and group starts as a real symbol,
    // so the null group and chain 0 checked below must have been written by the call.
    int32_t sid = -1, part = 0, chain = -1;
    U_symbol* description = nullptr;
    U_symbol* group = U::internSymbol(u"not written");
    U_dvec3 point;
    // Unlike pickEffectIn, this call is not handed the records; it uses those stored in the view.
    REQUIRE(f.view->picking().pickEffect(&sid, &description, &part, &point, &group, &chain, at) == Ok);
    CHECK(sid == 3);
    REQUIRE(description != nullptr);
    CHECK(U_string::toUtf8String(description->name_) == "100mm green peony");
    CHECK(group == nullptr);
    CHECK(chain == 0);
    CHECK(point.y == Approx(50));
  }
}
