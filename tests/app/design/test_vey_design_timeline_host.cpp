// The design window's services to its timeline: a press on the timeline
// pauses the application and ends the 3D view's special mode; the insert
// button's request reaches the application's addEvent capability; pointer
// moves keep the tick timer running; drags drop the 3D view's time
// overlays and hold the table windows' redraws.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_timeline_host.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_render_context_3d_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The application's addEvent capability, recording each call's arguments.
struct AddEventRecorder : U_objectApi, K_addEventApi {
  // Each entry is the text of one call's argument array, so a check compares plain strings such as
  // "[1 :ignorePositions]".
  std::vector<std::string> calls;
  // The arguments become text during the call, so the record does not depend on the array living
  // on afterwards.
  U_val addEventForScript(U_array* rest) override {
    calls.push_back(stringified(U_val(true, rest)));
    return U_val(true);
  }
  int copyObject(U_map*, void*, void**, U_objectApi**) override { return 1; }
  // The cast to K_addEventApi comes before the pointer turns into void*. With two bases, the
  // address of that part can differ from the object's own, and the caller can only cast the void*
  // back to the type it was made from.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::addEventApi.get() ? static_cast<K_addEventApi*>(this) : nullptr;
  }
};

// A frame's render context, taking what the view hands over.
struct FrameHost : K_renderContext3dApi {
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 640;
    *h = 360;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  int setDrawParams(const DrawParams&) override { return Ok; }
  int paint(uint64_t) override { return Ok; }
};

// A design window on the known show, with the recorder standing as the application's script
// object. The window is made last, once the object map is in place.
struct HostFixture {
  KnownShow show;
  AddEventRecorder recorder;
  std::unique_ptr<Vey_appDesignWindow> window;
  HostFixture() {
    show.app.scriptObjectMap_ = U_val(false, U_map::newObjectMap(S::corvel_.get(), &recorder, &recorder));
    Vey_designWindowParams params;
    params.app = &show.app;
    params.show = show.show.get();
    params.appWindowType = S::design.get();
    params.byteArgument = 1;
    window = std::make_unique<Vey_appDesignWindow>(params);
  }
  ~HostFixture() {
    // The window goes first, while the show, the application and the recorder still live. Then the
    // map lets go of the recorder, which is destroyed before the show whose application holds that
    // map.
    window.reset();
    U_map::setObjectPointer(show.app.scriptObjectMap_.getMapZ(), nullptr);
  }
  Vey_timeline& timeline() { return *window->timelineObject(); }
  // Hands one pointer event straight to the timeline's input, as if the timeline were 750 by 130.
  // The tests' points, such as (300, 60), lie inside it.
  U_val pointer(U_symbol* type, double x, double y) {
    Vey_timelineInput::Pointer p;
    p.at = {x, y};
    p.size = {750, 130};
    return timeline().input().handlePointer(type, 0, p, 0);
  }
};

}  // namespace

TEST_CASE("The design window serves its timeline's mouse input", "[design][timeline]") {
  HostFixture f;
  REQUIRE(f.window->layoutViews(f.window->document()) == Ok);

  SECTION("a press on the timeline pauses playback and ends the special mode") {
    // The mode is set to 3 first, so that the 0 read after the press can only come from the press.
    f.window->view()->modes().setSpecialInteractionMode(3);
    f.pointer(S::buttonDown.get(), 300, 60);
    CHECK(f.show.app.pauses == 1);
    CHECK(f.window->view()->modes().specialInteractionMode() == 0);
    f.pointer(S::buttonStateUp.get(), 300, 60);
    CHECK(f.timeline().interactionMode() == Vey_timeline::DragNone);
  }
  SECTION("a moving pointer keeps the application's tick timer running") {
    f.pointer(S::cursorPosition.get(), 300, 60);
    f.pointer(S::cursorPosition.get(), 300, 60);  // not moved
    f.pointer(S::cursorPosition.get(), 301, 60);
    // Three moves arm the timer twice: the first at x 300 and the one to 301. The repeat at 300
    // does not count.
    CHECK(f.show.app.tickTimerArms == 2);
  }
}

TEST_CASE("The design window's timeline host", "[design][timeline]") {
  HostFixture f;
  Vey_designView* view = f.window->view();
  // This host is built directly on the fixture's application and view, so the sections call its
  // services without going through the timeline.
  Vey_designTimelineHost host(&f.show.app, view);

  SECTION("the insert request calls the application's addEvent with its arguments") {
    host.addEventApi(U_val::newArray({U_val(1), U_val(S::kw_ignorePositions.get())}));
    CHECK(f.recorder.calls == std::vector<std::string>{"[1 :ignorePositions]"});
  }
  SECTION("an application without addEvent is skipped") {
    // Only the object pointer is cleared; the map itself stays with the application. The fixture's
    // destructor clears it a second time, which changes nothing.
    U_map::setObjectPointer(f.show.app.scriptObjectMap_.getMapZ(), nullptr);
    host.addEventApi(U_val::newArray({U_val(1)}));
    CHECK(f.recorder.calls.empty());
  }
  SECTION("a drag's change drops the trajectories and redraws the 3D view") {
    REQUIRE(f.window->layoutViews(f.window->document()) == Ok);
    // A frame at the current time, once the canvas's size is known: an
    // unchanged time redraws nothing.
    FrameHost frame;
    U_val out;
    view->onCanvasChanged(U::read(u"{[eventData {[rect [640 360]] [pixelsPerInch 96.0]}]}"));
    // The frame is cast to the interface before it becomes void*, since the receiver can only cast
    // back to exactly that type.
    REQUIRE(view->handleCallback(&out, 1, S::updateCanvas.get(),
                                 U_val(static_cast<void*>(static_cast<K_renderContext3dApi*>(&frame)))) == Ok);
    // The frame has built the trajectories for the timeline's current time. Without this the
    // "unchanged time" step below would prove nothing.
    REQUIRE(view->trajectories().timeMs() == int(f.timeline().currentTime()));
    const int before = view->requestRedrawCount();
    f.window->onTimelineChanged();
    REQUIRE(view->requestRedrawCount() == before);
    // Dropped, the trajectories are built again at the next frame, whatever the time.
    host.invalidateTimeOverlays();
    CHECK(view->trajectories().timeMs() == -1);
    CHECK(view->requestRedrawCount() == before + 1);
    f.window->onTimelineChanged();
    // One redraw came from dropping the overlays. The second comes from the timeline change,
    // because no frame has been drawn since and the trajectories' time is still -1, which differs
    // from the current one.
    CHECK(view->requestRedrawCount() == before + 2);
  }
  SECTION("a drag's hold on the table windows' redraws goes to the application's view drag") {
    host.holdTableRedraws(true);
    host.holdTableRedraws(false);
    // The hold is passed on first and its end second, in that order, with no extra calls.
    CHECK((f.show.app.viewDragHolds == std::vector<bool>{true, false}));
  }
  SECTION("the special mode ends and the camera follows the show again") {
    view->modes().setSpecialInteractionMode(2);
    view->setUserCameraOverride(true);
    host.endSpecialInteractionMode();
    host.clearDesignViewCameraOverride();
    CHECK(view->modes().specialInteractionMode() == 0);
    CHECK_FALSE(view->userCameraOverride());
  }
  SECTION("without an application or a view every service is skipped") {
    // Getting through these calls without a crash is the main check. The three checks after them
    // show that nothing reached the fixture's application by another way.
    Vey_designTimelineHost bare(nullptr, nullptr);
    bare.pausePlayback();
    bare.endSpecialInteractionMode();
    bare.clearDesignViewCameraOverride();
    bare.addEventApi(U_val::newArray({U_val(1)}));
    bare.armTickTimer();
    bare.invalidateTimeOverlays();
    bare.holdTableRedraws(true);
    CHECK(f.show.app.pauses == 0);
    CHECK(f.recorder.calls.empty());
    CHECK(f.show.app.viewDragHolds.empty());
  }
}
