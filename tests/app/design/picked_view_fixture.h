// A 3D view on the known show for the picking and input tests: an 800 x 450
// canvas at 72 pixels per inch (points are pixels), a recording timeline,
// picks from FakePickSource, and P1 at the camera's target 100 away, so at
// the centre of the canvas.
#pragma once

#include <catch.hpp>

#include <array>
#include <memory>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "fake_pick_source.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

struct PickedViewFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;
  FakePickSource picks;
  const double canvas[2] = {800, 450};

  PickedViewFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    view->picking().setPickSource(&picks);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(800), U_val(450)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    view->camera()->setDistance(100);
    view->publishCamera();
  }
  U_dvec3 eye() { return {view->frameEye()[0], view->frameEye()[1], view->frameEye()[2]}; }
  U_fori ori() {
    const float* o = view->frameOrientation();
    return {o[0], o[1], o[2], o[3]};
  }
  // Where a world point shows, in points of the canvas.
  std::array<double, 2> screenOf(const U_dvec3& p) {
    glm::dvec2 at;
    REQUIRE(U_math::viewportPosFromPoint(at, view->camera()->fieldOfView(), glm::dvec2(canvas[0], canvas[1]), eye(),
                                         ori(), p) == Ok);
    return {at.x, at.y};
  }
};
