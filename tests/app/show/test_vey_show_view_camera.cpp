// The show steering its design view's camera: from an eye and a target,
// from table values, and to the camera path at the playback time.
#include <catch.hpp>

#include "show_doubles.h"
#include "test_support.h"

namespace {

// Returns a reference to the window's own controller, so a reference bound once also shows the
// moves made later in the test.
Vey_cameraController& camera(ShowFixture& f) { return f.app.designWindow()->camera; }

}  // namespace

// The eye is 30 along x and 40 up from the target: the distance is sqrt(900 + 1600) = 50, and the
// pitch is atan(40 / 30), about 53.13 degrees. The level part of the offset lies along +x, which
// is heading 90.
TEST_CASE("view camera: looking from an eye at a target", "[camera][viewCamera]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Emptied first, so that the single redraw counted below belongs to this move.
  f.app.log.clear();
  REQUIRE(f.show->cameraPath().setViewCamera({30, 40, 0}, {0, 0, 0}) == Ok);
  Vey_cameraController& c = camera(f);
  CHECK(c.distance() == Approx(50));
  CHECK(c.heading() == Approx(90));
  CHECK(c.pitch() == Approx(U_math::radiansToDegrees(std::atan(40.0 / 30.0))));
  CHECK((c.target() == U_dvec3{0, 0, 0}));
  // The eye the controller derives is the eye given.
  CHECK(c.eyePosition().x == Approx(30));
  CHECK(c.eyePosition().y == Approx(40));
  // A heading of 90 degrees leaves a tiny rounding remainder in z, so the comparison with 0 needs
  // an absolute margin.
  CHECK(c.eyePosition().z == Approx(0).margin(1e-9));
  CHECK(f.app.log.count("designView redraw") == 1);

  // With no level offset the direction has no heading of its own, and the pitch is 0 here too, not
  // 90. The distance is still taken from the points.
  SECTION("straight above the target: heading and pitch 0 by the aim rule") {
    REQUIRE(f.show->cameraPath().setViewCamera({5, 10, 5}, {5, 0, 5}) == Ok);
    CHECK(c.heading() == 0);
    CHECK(c.pitch() == 0);
    CHECK(c.distance() == Approx(10));
  }
  SECTION("from values: two arrays of three numbers, else nothing moves") {
    // Whole numbers and doubles are both accepted as coordinates. The eye is 100 - 20 = 80 from
    // the target along +z, which is heading 0.
    U_val eye = U_val::newArray({U_val(0), U_val(0), U_val(100)});
    U_val target = U_val::newArray({U_val(0.0), U_val(0.0), U_val(20.0)});
    REQUIRE(f.show->cameraPath().setViewCameraFromValues(eye, target) == Ok);
    CHECK(c.distance() == Approx(80));
    CHECK(c.heading() == Approx(0));
    CHECK(c.target().z == 20);
    // Counted after the good move, so a refused one must add no redraw.
    const int redraws = f.app.log.count("designView redraw");
    // Undefined, too short, a text, and an array with a text inside: each is tried as eye and as
    // target, since either one alone must stop the move.
    for (const U_val& bad : {U_val(), U_val::newArray({U_val(1), U_val(2)}), U_val(u"0 0 0"),
                             U_val::newArray({U_val(1), U_val(u"x"), U_val(2)})}) {
      CHECK(f.show->cameraPath().setViewCameraFromValues(bad, target) == 1);
      CHECK(f.show->cameraPath().setViewCameraFromValues(eye, bad) == 1);
    }
    CHECK(c.distance() == Approx(80));
    CHECK(f.app.log.count("designView redraw") == redraws);
  }
}

TEST_CASE("view camera: moved to the camera path at the playback time", "[camera][viewCamera]") {
  ShowFixture f;
  // No key frames: nothing to move to.
  CHECK(f.show->cameraPath().moveViewCameraToPlaybackTime() == 1);
  f.addRows(Vey_tables::KindCamera,
            u"[{[type keyFrame] [keyFrameTime 1000] [cameraCoordinates [0 0 100]] [lookAtCoordinates [0 0 0]]}"
            u" {[type keyFrame] [keyFrameTime 3000] [cameraCoordinates [100 0 0]] [lookAtCoordinates [0 0 10]]}]");
  // Before the first key frame at 1000 ms the camera takes that frame's values: eye (0, 0, 100),
  // looking at the origin.
  f.app.designWindow()->timeline_.currentTimeMs_ = 500;
  REQUIRE(f.show->cameraPath().moveViewCameraToPlaybackTime() == Ok);
  Vey_cameraController& c = camera(f);
  CHECK(c.eyePosition().z == Approx(100));
  CHECK(c.eyePosition().x == Approx(0).margin(1e-3));
  CHECK(c.distance() == Approx(100));

  f.app.designWindow()->timeline_.currentTimeMs_ = 60000;  // past the last key frame
  REQUIRE(f.show->cameraPath().moveViewCameraToPlaybackTime() == Ok);
  // The expected values come from the interpolator itself, so this checks that the view matches
  // the path past its end, not where the path ends. The target must match exactly, while the eye
  // is derived from distance and angles and is compared approximately.
  U_dvec3 eye, lookAt;
  REQUIRE(f.show->cameraPath().cameraInterpolator()->evaluate(60000, &eye, &lookAt) == Ok);
  CHECK((c.target() == lookAt));
  CHECK(c.eyePosition().x == Approx(eye.x));
  CHECK(c.eyePosition().y == Approx(eye.y).margin(1e-9));
  CHECK(c.eyePosition().z == Approx(eye.z));
}
