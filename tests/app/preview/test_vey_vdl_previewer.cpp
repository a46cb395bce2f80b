// The effect previewer on the headless platform with a clock and timers of
// the test's own: where playback starts and loops, the wheel, clicks, the
// corner's size toggle, the right click's close command, a hidden window,
// paste, close, the keep-alive of the timer and the sizes scripts ask for.
#include <catch.hpp>

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/preview/vey_vdl_previewer.h"
#include "app/render/vey_show_renderer.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/files/k_posix_files.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_timer_api.h"
#include "k/script/k_operation_slots.h"
#include "k/window/k_window_api.h"
#include "render/definitions/vey_particle_services.h"
#include "show/show_doubles.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

U_val key(const char16_t* name) { return U_val(U::internSymbol(name)); }

// A clock the test sets: every timer the platform hands out reads it.
class SharedClock : public K_timerApi {
 public:
  // The timer does not own the clock; it reads a double inside the platform and must not be used
  // after the platform is gone. The reference count starts at 1 for whoever asked for the timer.
  explicit SharedClock(const double* now) : now_(now) {}
  void release() override {
    if (--refs_ == 0) delete this;
  }
  void retain() override { ++refs_; }
  // Resetting has no effect, so each timer reports the test's absolute time and not the time since
  // its own start.
  void reset() override {}
  double elapsedSeconds() override { return *now_; }

 private:
  const double* now_;
  int refs_ = 1;
};

// A headless platform that reads the program's files (so that effects
// parse), one clock the test moves, and the timers it is asked for.
class PreviewPlatform : public K_nullPlatform {
 public:
  // The folder is kept as a member because appDirectoryPath hands out a pointer into it.
  PreviewPlatform() : folder(U_string::fromUtf8String(K_folders::applicationFolder())) {
    installParticleServices(services());
  }
  double now = 0;
  // Holds the ids of timers that were set and not yet killed, so its size tells whether a
  // previewer still wants ticks. Nothing fires by itself; the tests send the ticks.
  std::vector<uint32_t> armed;
  uint32_t nextId = 1;
  std::vector<uint32_t> windowFlags;
  std::u16string folder;

  const char16_t* appDirectoryPath() override { return folder.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    // Names the base class explicitly so that the file is really read, bypassing whatever
    // K_nullPlatform does for this call.
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
  K_timerApi* createTimer() override { return new SharedClock(&now); }
  K_windowApi* createWindow(bool, uint32_t styleFlags, K_windowApi* parent) override {
    // The flags of each created window are recorded, including windows a test creates for itself,
    // so a test with a parent window finds that one's entry first.
    windowFlags.push_back(styleFlags);
    return new K_nullWindow(this, false, parent);
  }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override {
    // A missing handler or an interval other than 10 ms is refused, so a previewer that asked for
    // another rate would show up as one with no armed timer.
    if (!handler || intervalSeconds != 0.01) return 1;
    *outTimerId = nextId++;
    armed.push_back(*outTimerId);
    return Ok;
  }
  int killTimer(uint32_t timerId) override {
    for (size_t i = 0; i < armed.size(); ++i)
      if (armed[i] == timerId) {
        // Erasing shifts the later entries, which is harmless because the loop is left at once.
        // Killing an id that is not armed answers 1.
        armed.erase(armed.begin() + std::ptrdiff_t(i));
        return Ok;
      }
    return 1;
  }
};

struct Previewers {
  PreviewPlatform* platform = new PreviewPlatform();
  U_evaluator* ev = new U_evaluator();
  // The same arrays are given to the evaluator as variables, so what the program queues or
  // registers can be read here directly.
  U_val queue = U_val::newArray();
  U_val windows = U_val::newArray();
  U_val result;

  Previewers() {
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform)), false);
    ev->setVariable(S::commandQueue_, queue, false);
    ev->setVariable(S::appWindows_, windows, false);
    ev->definePlatformFunctions();
    Vey_vdlPreviewers::install();
  }
  ~Previewers() {
    // The result, the queue and the window list can each hold a previewer's map, so they are
    // emptied before the evaluator and the platform go; the previewers' timers read the clock
    // inside the platform.
    result = U_val();
    queue.setLength(0);
    windows.setLength(0);
    ev->release();
    // The slot is filled for the whole process by install(), so it is emptied again for the tests
    // that follow.
    K_operationSlots::fill(K_operationSlots::Slot::vdlPreviewer, nullptr);
    // A pointer of the base type is needed because the function takes the address of a
    // K_platformApi pointer, and a derived pointer's address does not convert.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  Previewers(const Previewers&) = delete;
  Previewers& operator=(const Previewers&) = delete;

  U_val run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }
  Vey_vdlPreviewer* open(const char16_t* script) {
    // The map is kept in result, and the raw pointer returned is good only while something holds
    // that map. Opening another previewer through the same fixture replaces it.
    result = run(script);
    return Vey_vdlPreviewers::ofMap(result);
  }
  void at(double seconds, Vey_vdlPreviewer* p) {
    // Sets the absolute time and then sends one tick by hand. Jumping from 0 to 5 s is a single
    // tick and not five hundred.
    platform->now = seconds;
    K_platformEvent tick;
    tick.type = K_platformEvent::TypeTimer;
    bool handled = false;
    p->handleEvent(tick, &handled);
    CHECK(handled);
  }
};

U_val domEvent(U_symbol* type, const U_val& data, int modifiers = 0) {
  return U_val::newMap(
      {S::eventType.get(), U_val(type), S::eventData.get(), data, S::modifiers.get(), U_val(modifiers)});
}

// Each event sent through here must be answered with a truthy value, so an ignored event fails at
// once.
void send(Vey_vdlPreviewer* p, const U_val& event) { CHECK(p->handleDomEvent(event.getMapZ()).isTruthy()); }

U_val wheel(int notches, int modifiers) {
  // The notches stand at index 2, after the position. Positive notches move the effect back in
  // time and negative ones forward.
  return domEvent(S::scrollWheelDelta.get(), U_val::newArray({U_val(10.0), U_val(10.0), U_val(notches), U_val(0)}),
                  modifiers);
}

U_val press(double x, double y, bool doubleClick = false) {
  return domEvent(S::buttonDown.get(), U_val::newArray({U_val(x), U_val(y), U_val(doubleClick)}));
}

double seconds(const U_val& scene, const char16_t* name) {
  // A missing entry reads as 0.0, which the requirements of the callers then catch.
  return U_val::access(U_val(0.0), scene, key(name)).doublePermissiveZ();
}

}  // namespace

TEST_CASE("A previewer plays from just before the break and loops after the end", "[vdl_previewer]") {
  Previewers f;
  Vey_vdlPreviewer* p = f.open(u"[vdlPreviewer \"red peony\" {} :doNotSetVisible]");
  REQUIRE(p);
  const double breakTime = seconds(p->renderScene(), u"breakTime");
  const double endTime = seconds(p->renderScene(), u"endTime");
  REQUIRE(breakTime > 0.1);
  REQUIRE(endTime > breakTime);
  // Playback starts 100 ms before the break, cut to whole milliseconds: a break at 2.5 s gives
  // 2400.
  const int32_t start = int32_t((breakTime - 0.1) * 1000);
  CHECK(p->effectTimeMs() == start);
  // The loop runs 1250 ms past the end of the effect, which leaves a tail before it starts again.
  CHECK(p->loopEndMs() == int32_t(endTime * 1000) + 1250);
  CHECK(p->playing());
  CHECK(f.platform->armed.size() == 1);
  CHECK(p->window());
  CHECK_FALSE(p->window()->visible());
  CHECK(f.platform->windowFlags == std::vector<uint32_t>{0});
  // The window list holds the map.
  REQUIRE(f.windows.length() == 1);
  CHECK(f.windows[U_val(0)].getMapZ() == p->objectMap());

  // A frame is due every 33 ms of the clock.
  f.at(0.020, p);
  // Only 20 ms have passed, so no frame is due and the time stands still. At 50 ms it moves by the
  // full 50 and not by one frame's 33, so it follows the clock.
  CHECK(p->effectTimeMs() == start);
  f.at(0.050, p);
  CHECK(p->effectTimeMs() == start + 50);
  // Past the end and its tail the previewer starts again from 0, playing.
  const double loopAt = (p->loopEndMs() - start + 1) / 1000.0;
  f.at(loopAt, p);
  CHECK(p->effectTimeMs() == 0);
  CHECK(p->playing());
  // The new round counts from the moment of the loop: 0.1 s later the effect is at 100 ms.
  f.at(loopAt + 0.1, p);
  CHECK(p->effectTimeMs() == 100);
}

TEST_CASE("A description that does not parse still opens and loops after 1.25 s", "[vdl_previewer]") {
  Previewers f;
  Vey_vdlPreviewer* p = f.open(u"[vdlPreviewer \"\" {}]");
  REQUIRE(p);
  CHECK(p->window()->visible());
  CHECK(p->effectTimeMs() == 0);
  // Without a scene the end counts as 0, so the tail of 1250 ms alone sets the length. The ticks
  // at 1.2 s and 1.3 s lie on either side of it.
  CHECK(p->loopEndMs() == 1250);
  f.at(1.2, p);
  CHECK(p->effectTimeMs() == 1200);
  f.at(1.3, p);
  CHECK(p->effectTimeMs() == 0);
}

TEST_CASE("The wheel pauses and scrubs, in 10 ms steps with Shift, never below 0", "[vdl_previewer]") {
  Previewers f;
  Vey_vdlPreviewer* p = f.open(u"[vdlPreviewer \"red peony\" {} :doNotSetVisible]");
  REQUIRE(p);
  const int32_t start = p->effectTimeMs();
  // Leaves room above 0 so that the first steps are not cut off at the floor.
  REQUIRE(start > 300);
  const struct {
    // With a start of 2457, one notch with Shift gives 2447, cut to 2440, and two more give 2420.
    // Three notches forward without Shift add 300, and 2720 is cut to 2700. The huge step stops at
    // 0, one notch forward with Shift gives 10, and one back without Shift ends at 0 again.
    int notches, modifiers;
    int32_t want;
  } steps[] = {
      {1, 1, (start - 10) / 10 * 10},
      {2, 1, (start - 10) / 10 * 10 - 20},
      {-3, 0, ((start - 10) / 10 * 10 + 280) / 100 * 100},
      {100000, 1, 0},
      {-1, 1, 10},
      {1, 0, 0},
  };
  for (const auto& s : steps) {
    INFO(s.notches << " notches, modifiers " << s.modifiers);
    send(p, wheel(s.notches, s.modifiers));
    CHECK(p->effectTimeMs() == s.want);
    CHECK_FALSE(p->playing());
  }
  CHECK(f.platform->armed.empty());
}

TEST_CASE("Clicks play and pause, a double click rewinds, the corner toggles the size", "[vdl_previewer]") {
  Previewers f;
  Vey_vdlPreviewer* p = f.open(u"[vdlPreviewer \"red peony\" {} :widthPixels 200 :heightPixels 200]");
  REQUIRE(p);
  // The document is built on the window's first content update.
  REQUIRE(p->handleCallback(nullptr, 0, S::window.get(), U_val(S::testAndUpdateWindowContent.get())) == Ok);
  REQUIRE(p->canvasNode());
  U_val type;
  CHECK(nodeAttribute(p->canvasNode(), S::canvasType.get(), &type) == Ok);
  CHECK(type == U_val(S::canvasType3d.get()));
  CHECK(p->baseSize() == 200);

  send(p, press(100, 100));
  CHECK_FALSE(p->playing());
  send(p, press(100, 100));
  CHECK(p->playing());
  // The previewer is playing at this point, and the double click both pauses it and rewinds it to
  // 0.
  send(p, press(100, 100, true));
  CHECK_FALSE(p->playing());
  CHECK(p->effectTimeMs() == 0);

  // The corner (points of the 200-pixel page at the window's resolution):
  // the next tick makes the window three times as large, and a second press
  // brings it back.
  send(p, press(10, 10));
  CHECK_FALSE(p->playing());
  // The press merely records the wish; the size changes on the next tick, and so the timer must be
  // armed even though playback is paused.
  CHECK(p->wantedSizePreset() == 1);
  CHECK(f.platform->armed.size() == 1);
  // A second press before the tick changes nothing.
  send(p, press(10, 10));
  // The second press does not toggle the pending wish back to 0, so two quick presses still
  // enlarge the window once.
  CHECK(p->wantedSizePreset() == 1);
  f.at(0.1, p);
  CHECK(p->sizePreset() == 1);
  CHECK(p->window()->clientRect() == glm::dvec2(600, 600));
  send(p, press(10, 10));
  f.at(0.2, p);
  CHECK(p->sizePreset() == 0);
  CHECK(p->window()->clientRect() == glm::dvec2(200, 200));
  // Just outside the corner a press plays again.
  send(p, press(static_cast<K_nullWindow*>(p->window())->pageWidth() * 0.16, 5));
  CHECK(p->playing());
  send(p, press(100, 100));
  CHECK_FALSE(p->playing());
  send(p, press(10, 10));
  CHECK(f.platform->armed.size() == 1);
  f.at(0.3, p);

  // A paused previewer ticks on for 5 s after its last activity.
  REQUIRE(f.platform->armed.size() == 1);
  // The last press came when the clock stood at 0.2 s. At 5.1 s just 4.9 s have passed and the
  // timer stays; at 5.2 s the 5 s are over and it is killed.
  f.at(5.1, p);
  CHECK(f.platform->armed.size() == 1);
  f.at(5.2, p);
  CHECK(f.platform->armed.empty());
}

TEST_CASE("A right click queues the close; close and quit let the window go", "[vdl_previewer]") {
  Previewers f;
  Vey_vdlPreviewer* p = f.open(u"[vdlPreviewer \"red peony\" {}]");
  REQUIRE(p);
  send(p, domEvent(S::rightButtonDown.get(), U_val::newArray({U_val(5.0), U_val(5.0), U_val(false)})));
  REQUIRE(f.queue.length() == 1);
  // The queued command is an array of the symbol close and the previewer's map. Nothing runs the
  // queue here, so the window remains open.
  CHECK(U::printified(f.queue[U_val(0)][U_val(0)]).toStdString() == "close");
  CHECK(f.queue[U_val(0)][U_val(1)].getMapZ() == p->objectMap());
  // The queue entry holds the map, and dropping it now lets the reference count be judged at the
  // end.
  f.queue.setLength(0);

  // Pasting is refused; the window answers until it closes.
  f.ev->setVariable(U::internSymbol(u"pv"), f.result, false);
  CHECK(f.run(u"[paste pv]") == U_val(S::error.get()));
  CHECK(f.run(u"[closed pv]") == U_val(false));
  CHECK(p->queryInterface(S::windowApi.get(), nullptr, nullptr) == p->window());
  CHECK(f.run(u"[close pv]") == U_val(S::ok.get()));
  CHECK(f.windows.length() == 0);
  CHECK(f.platform->armed.empty());
  // Closing takes the previewer off the window list, stops its timer and lets its window go, but
  // the object itself lives on, so p may still be asked.
  CHECK(p->window() == nullptr);
  CHECK(p->queryInterface(S::windowApi.get(), nullptr, nullptr) == nullptr);
  CHECK(f.run(u"[closed pv]") == U_val(true));
  // The script's map alone keeps the previewer now; dropping it ends it.
  CHECK(p->refCount() == 1);
  // Both holders are dropped, and p must not be used after this.
  f.ev->setVariable(U::internSymbol(u"pv"), U_val(), false);
  f.result = U_val();
}

TEST_CASE("Sizes from scripts outside 16 to 4096 pixels give 512", "[vdl_previewer]") {
  const struct {
    const char16_t* script;
    // Each dimension is judged alone. 16 and 4096 are accepted, 15 and 4097 are the first values
    // outside, and a text counts as no size. The 300.5 is cut to 300 while the width beside it
    // falls back to 512.
    double width, height;
  } cases[] = {
      {u"[vdlPreviewer \"red peony\" {} :doNotSetVisible]", 512, 512},
      {u"[vdlPreviewer \"red peony\" {} :widthPixels 16 :heightPixels 4096 :doNotSetVisible]", 16, 4096},
      {u"[vdlPreviewer \"red peony\" {} :widthPixels 15 :heightPixels 4097 :doNotSetVisible]", 512, 512},
      {u"[vdlPreviewer \"red peony\" {} :widthPixels 100000000 :heightPixels -3 :doNotSetVisible]", 512, 512},
      {u"[vdlPreviewer \"red peony\" {} :widthPixels \"big\" :heightPixels 300.5 :doNotSetVisible]", 512, 300},
  };
  for (const auto& c : cases) {
    INFO(U_val(c.script).toStdString());
    Previewers f;
    Vey_vdlPreviewer* p = f.open(c.script);
    REQUIRE(p);
    CHECK(p->window()->clientRect() == glm::dvec2(c.width, c.height));
    // The base size is taken from the width, as the 16 by 4096 row shows.
    CHECK(p->baseSize() == c.width);
  }
}

TEST_CASE("A previewer of a parent window is a popup at the given place", "[vdl_previewer]") {
  Previewers f;
  K_windowApi* parent = f.platform->createWindow(false, 0, nullptr);
  REQUIRE(parent);
  U_val parentMap = U_val::newObjectMap(S::window.get(), static_cast<void*>(parent), static_cast<U_objectApi*>(parent));
  U_val args = U::read(u"[\"red peony\" {[caliber 3.0]} :xPixels 40 :yPixels 30 :parent]");
  // The argument text ends with :parent, and its value is pushed afterwards because a window
  // pointer cannot be written in script text.
  args.push(parentMap);
  U_val result = Vey_vdlPreviewers::newVdlPreviewerWindow(f.platform, f.ev, args.getArrayZ());
  Vey_vdlPreviewer* p = Vey_vdlPreviewers::ofMap(result);
  REQUIRE(p);
  // The parent window recorded its own flags first, so the previewer's are the last entry.
  CHECK(f.platform->windowFlags.back() == 21u);
  CHECK(p->window()->framePos() == glm::dvec2(40, 30));
  CHECK(p->window()->visible());
  // The parameters are the previewer's own copy.
  CHECK(U::printified(U_val::access(U_val(), p->renderScene(), key(u"breakTime"))).toStdString() != "0.0");
  CHECK(U_val::compareWithFlags(p->description(), U_val(u"red peony"), 3) == 0);
  // The paste interface is offered, although pasting is refused when called; saving has no
  // interface at all.
  CHECK(p->queryInterface(S::pasteApi.get(), nullptr, nullptr) != nullptr);
  CHECK(p->queryInterface(S::saveApi.get(), nullptr, nullptr) == nullptr);
  CHECK(p->closeForScript() == U_val(S::ok.get()));
  // The previewer's map and the holder of the parent are dropped before the test gives up its own
  // reference to the parent.
  result = U_val();
  parentMap = U_val();
  parent->release();
}

namespace {

// An application that hands out one show renderer.
class RendererApp : public RecordingApp {
 public:
  // Left empty, it makes the application one that has no renderer to share, which the second
  // section uses.
  std::shared_ptr<Vey_showRenderer> renderer;
  std::shared_ptr<Vey_showRenderer> sharedShowRenderer() override { return renderer; }
};

}  // namespace

TEST_CASE("Previewers of the application share its show renderer; alone each has its own", "[vdl_previewer]") {
  Previewers f;
  // The previewer lives through the map stored in keep, so the pointer returned is good until that
  // value is cleared. With a null app the keyword and its pointer are left out of the arguments.
  auto open = [&f](Vey_appApi* app, U_val* keep) {
    U_val args = U::read(u"[\"red peony\" {} :doNotSetVisible]");
    if (app) {
      args.push(U_val(S::kw_appPointer.get()));
      args.push(U_val(static_cast<void*>(app)));
    }
    *keep = Vey_vdlPreviewers::newVdlPreviewerWindow(f.platform, f.ev, args.getArrayZ());
    Vey_vdlPreviewer* p = Vey_vdlPreviewers::ofMap(*keep);
    REQUIRE(p);
    return p;
  };
  U_val first, second;
  SECTION("with the application") {
    RendererApp app;
    app.renderer = newShowRenderer(f.platform);
    REQUIRE(app.renderer);
    Vey_vdlPreviewer* a = open(&app, &first);
    Vey_vdlPreviewer* b = open(&app, &second);
    CHECK(a->showRenderer() == app.renderer);
    CHECK(b->showRenderer() == app.renderer);
    // The shared renderer builds the effect's scene all the same.
    CHECK(seconds(a->renderScene(), u"breakTime") > 0.1);
    CHECK(a->closeForScript() == U_val(S::ok.get()));
    CHECK(b->closeForScript() == U_val(S::ok.get()));
    // The application is a local of this section and ends before first and second do, so the
    // previewers that were given its address are dropped while it still exists. This also has to
    // happen before the use count is read.
    first = second = U_val();
    // Closed previewers let it go; the application keeps it.
    CHECK(app.renderer.use_count() == 1);
  }
  SECTION("without one, or with an application that has none") {
    RendererApp none;
    Vey_vdlPreviewer* a = open(nullptr, &first);
    Vey_vdlPreviewer* b = open(&none, &second);
    REQUIRE(a->showRenderer());
    REQUIRE(b->showRenderer());
    // Each falls back to a renderer of its own, so an application without one behaves like no
    // application.
    CHECK(a->showRenderer() != b->showRenderer());
    CHECK(seconds(b->renderScene(), u"breakTime") > 0.1);
    CHECK(a->closeForScript() == U_val(S::ok.get()));
    CHECK(b->closeForScript() == U_val(S::ok.get()));
    first = second = U_val();
  }
}
