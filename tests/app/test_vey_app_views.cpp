// What the application does for the views: the cursor over the shown
// content, the relayout of the shown view, the mouse-held state of the
// design view, the windows held during a view drag, and the stress test of
// the interface sounds on a clock the test sets.
#include <catch.hpp>

#include <set>
#include <string>
#include <vector>

#include "app/show/vey_edit_session_api.h"
#include "app_windows_fixture.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/platform/support/k_dice_bag.h"
#include "show/show_doubles.h"
#include "u/value/u_object_api.h"

using namespace appWindowsTest;

namespace {

// A clock the test sets by hand; the application releases it.
class HandClock : public K_timerApi {
 public:
  // Elapsed time in seconds. The tests write it directly before a step, usually as t / 1000.0 for
  // a time t in milliseconds.
  double seconds = 0;
  // The clock has to come from new, because release deletes it. A test may use its own pointer
  // only as long as the application holds the clock.
  void release() override { delete this; }
  // Nothing is counted here, so the first release ends the clock however often it was retained.
  void retain() override {}
  void reset() override { seconds = 0; }
  double elapsedSeconds() override { return seconds; }
};

// The interface-sound player the GUI services would publish; it keeps the
// sounds asked for.
class SoundsDouble : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<std::string> played;
  // Keeps the names in call order, repeats included, so a test can compare a whole step with an
  // expected list.
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(nameOf(sound));
    return Ok;
  }
};

// Binds the player as uiSoundPlayer_ for the scope.
struct BoundSounds {
  U_evaluator* ev;
  SoundsDouble sounds;
  explicit BoundSounds(U_evaluator* evaluator) : ev(evaluator) {
    // The map carries the pointer as K_uiSoundPlayerApi, the type its key stands for. The class
    // has two bases, so the cast picks the right base address before the type is lost.
    ev->setVariable(S::uiSoundPlayer_.get(),
                    U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds),
                    false);
  }
  // The body runs before the member sounds is destroyed, so the variable is cleared while the
  // player still exists. The evaluator must outlive this object.
  ~BoundSounds() { ev->setVariable(S::uiSoundPlayer_.get(), U_val(), false); }
};

// The sounds one step of the test plays at t, from the rules of the test,
// with its counters (step, pattern length, last step) carried along.
struct SoundTestModel {
  // Also the wait in milliseconds: a step runs only when more than this has passed since the last
  // one. Stays in 0 to 255.
  int step = 0;
  // Number of pattern sounds to play next, 0 to 7. It grows after each pattern and wraps to 0.
  int length = 0;
  int64_t last = 0;
  bool redraw = false;
  // Changes the counters, so it must be called once for each step of the application, with the
  // same t in milliseconds. Skipping or repeating a time would put the two out of step.
  std::vector<std::string> at(int64_t t) {
    std::vector<std::string> out;
    redraw = false;
    // The sets change every 13 seconds: t = 12999 gives 0 and the hover set, 13000 gives 1 and the
    // welcome set, 26000 gives 2 and the hover set again.
    bool welcomeSet = (t / 13000) % 2 == 1;
    std::string primary = welcomeSet ? "welcome" : "hoverOn";
    std::string secondary = welcomeSet ? "fairyWarning" : "hoverOff";
    std::string third = welcomeSet ? "welcome" : "undo";
    std::vector<std::string> list =
        welcomeSet ? std::vector<std::string>{"fairyWarning", "welcome", "fairyWarning", "welcome",
                                              "fairyWarning", "welcome", "fairyWarning", "welcome"}
                   : std::vector<std::string>{"hoverOff",     "hoverOn",   "softHoverOn", "mouseUp",
                                              "shortWelcome", "mouseDown", "copy",        "undo"};
    // The comparison includes equality, so with step 2 and last 3 the time 5 still waits (5 - 3 =
    // 2) and 6 runs. A call that waits leaves the counters alone.
    if (t - last <= step) return out;
    step = (step + 1) % 256;
    last = t;
    // The byte depends on t / 32, so steps inside the same 32 ms, such as t = 64 and t = 90, read
    // the same bits.
    int f = K_diceBag::nthRandomByte(static_cast<uint32_t>(t / 32));
    if (f & 1) out.push_back(primary);
    if ((f & 2) && (f & 4)) out.push_back(third);
    if (f & 8) out.push_back(secondary);
    if ((f & 8) && (f & 16)) redraw = true;
    if ((f & 16) && (f & 32)) {
      // The start of the pattern moves on by one entry every 32 ms. At t = 64 the first index is
      // (0 + 2) % 8 = 2, which is softHoverOn in the hover set. With length 0 nothing plays, but
      // the length still grows to 1.
      for (int i = 0; i < length; ++i) out.push_back(list[static_cast<size_t>((i + t / 32) % 8)]);
      length = (length + 1) % 8;
    }
    // True in every second stretch of four seconds, such as 4000 to 7999. This burst starts at the
    // first entry whatever t is, and uses the length after the increment above: length 3 plays 30
    // sounds. One step can therefore advance the length twice.
    if ((t / 4000) % 2 == 1) {
      for (int i = 0; i < 10 * length; ++i) out.push_back(list[static_cast<size_t>(i % 8)]);
      length = (length + 1) % 8;
    }
    return out;
  }
};

}  // namespace

TEST_CASE("Vey_app views: the cursor over what a window shows") {
  AppFixture f(false);
  REQUIRE(f.app);
  K_windowApi* appWindow = f.app->appWindow();
  U_val answer;

  SECTION("the window's own cursor, by the window's callback") {
    // Starts from a value other than the expected 1, so the check shows that the callback set the
    // cursor.
    f.platform->cursor = 0;
    CHECK(f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::setCursorImage.get())) == Ok);
    CHECK(f.platform->cursor == 1);
    CHECK(f.app->face().updateCursor(nullptr, nullptr) == Ok);
    CHECK(f.platform->cursor == 1);
  }
  SECTION("the session of the shown table decides over the window") {
    ShowFixture show;
    f.app->shows()->setActiveShow(show.show.get());
    REQUIRE(f.app->setAppWindowType(S::positions.get()) == Ok);
    RecordingSession* positions = show.app.session(Vey_tables::KindPositions);
    // 7 differs from the arrow's 1, so the result can only have come from this session.
    positions->cursorOverride = 7;
    f.app->handleCallback(&answer, 0, S::window.get(), U_val(S::setCursorImage.get()));
    CHECK(f.platform->cursor == 7);
    // A joist window asks for its own content's cursor: the script window,
    // detached, for the script session.
    Vey_windowJoist* script = f.app->windowJoistOfType(S::script.get());
    // An attached joist does not show the show's content, so its session would not be asked.
    script->setDetached(true);
    show.app.session(Vey_tables::KindScript)->cursorOverride = 4;
    script->handleCallback(&answer, 0, S::window.get(), U_val(S::setCursorImage.get()));
    CHECK(f.platform->cursor == 4);
    // Attached, it shows only its placeholder: the arrow.
    script->setDetached(false);
    // The script session still has its override of 4, so an answer of 1 shows that it was passed
    // over.
    script->handleCallback(&answer, 0, S::window.get(), U_val(S::setCursorImage.get()));
    CHECK(f.platform->cursor == 1);
    CHECK(appWindow);
    // The show is declared after the application and destroyed before it, so it is taken out of
    // use first.
    f.app->shows()->setActiveShow(nullptr);
  }
}

TEST_CASE("Vey_app views: the shown view brings its content up to date") {
  AppFixture f(false);
  REQUIRE(f.app);
  ShowFixture show;
  f.app->shows()->setActiveShow(show.show.get());
  // Drops what activating the show has logged, so the counts below belong to the sections.
  show.app.log.clear();

  SECTION("a table type: that table of the show") {
    REQUIRE(f.app->setAppWindowType(S::songs.get()) == Ok);
    // Changing the type refreshed the show's views.
    CHECK(show.app.log.count("refreshWindow script") == 1);
    CHECK(f.app->windows()->relayoutActiveView() == Ok);
    // A total of one also shows that changing the type did not fill the table by itself; the
    // relayout did.
    CHECK(show.app.log.count("testAndUpdateWindowContent songs") == 1);
  }
  SECTION("the design type: the design window lays out its views") {
    // No type is set here because the application starts with the design type.
    CHECK(f.app->windows()->relayoutActiveView() == Ok);
    CHECK(show.app.log.count("designWindow layoutViews") == 1);
  }
  SECTION("a parts collection of its own: its table") {
    CollectionDouble collection;
    // The collection borrows the show's parts session, so its work appears in the same log under
    // "parts".
    collection.session = show.app.session(Vey_tables::KindParts);
    f.app->collections()->setActivePartsCollection(&collection, 3);
    REQUIRE(f.app->setAppWindowType(S::parts.get()) == Ok);
    f.app->windows()->relayoutActiveView();
    CHECK(show.app.log.count("testAndUpdateWindowContent parts") == 1);
    // The collection is local to this section and has to be unset before it goes out of scope.
    f.app->collections()->setActivePartsCollection(nullptr, 1);
  }
  SECTION("the empty page: the placeholder") {
    // With the design type detached, the app window has nothing of its own to show although a show
    // is active.
    f.app->windowJoistOfType(S::design.get())->setDetached(true);
    REQUIRE(f.app->appWindow()->dom()->root() == nullptr);
    CHECK(f.app->windows()->relayoutActiveView() == Ok);
    CHECK(f.app->appWindow()->dom()->root() != nullptr);
    CHECK(show.app.log.lines.empty());
  }
  f.app->shows()->setActiveShow(nullptr);
}

TEST_CASE("Vey_app views: the design view's mouse-held state") {
  AppFixture f(true);
  REQUIRE(f.app);
  CHECK_FALSE(f.app->windows()->designViewMouseHeld());
  ShowFixture show;
  f.app->shows()->setActiveShow(show.show.get());
  CHECK_FALSE(f.app->windows()->designViewMouseHeld());
  show.app.designWindow()->mouseHeld = true;
  CHECK(f.app->windows()->designViewMouseHeld());
  // The double still says the mouse is held, so the false below shows that the state is asked of
  // the active show and not remembered.
  f.app->shows()->setActiveShow(nullptr);
  CHECK_FALSE(f.app->windows()->designViewMouseHeld());
}

TEST_CASE("Vey_app views: a view drag holds the table windows") {
  AppFixture f(false);
  REQUIRE(f.app);
  // Uses the joist's window without a check, so it needs the fixture with windows.
  auto held = [&](U_symbol* type) { return f.app->windowJoistOfType(type)->window()->updatesHeld(); };
  f.app->face().setViewDragActive(true);
  CHECK(f.app->windows()->viewDragActive());
  for (int i = 0; i < Vey_app::kNumJoists; ++i) {
    U_symbol* type = Vey_appWindows::joistType(i);
    INFO(nameOf(type));
    CHECK(held(type) == (type != S::design.get()));
  }
  CHECK_FALSE(f.app->appWindow()->updatesHeld());

  SECTION("the end of the drag lets every window go, the design and app windows too") {
    // The drag left these two windows free. Holding them by hand shows that its end releases more
    // than the windows it held itself.
    K_windowApi::setUpdatesHeld(f.app->windowJoistOfType(S::design.get())->window(), true);
    K_windowApi::setUpdatesHeld(f.app->appWindow(), true);
    f.app->face().setViewDragActive(false);
    for (int i = 0; i < Vey_app::kNumJoists; ++i) CHECK_FALSE(held(Vey_appWindows::joistType(i)));
    CHECK_FALSE(f.app->appWindow()->updatesHeld());
  }
  SECTION("a tick ends a drag no view reports") {
    ShowFixture show;
    f.app->shows()->setActiveShow(show.show.get());
    show.app.designWindow()->dragging = true;
    // The design window still reports a drag, so this tick must leave it active.
    f.app->tick();
    CHECK(f.app->windows()->viewDragActive());
    show.app.designWindow()->dragging = false;
    f.app->tick();
    CHECK_FALSE(f.app->windows()->viewDragActive());
    CHECK_FALSE(held(S::script.get()));
    f.app->shows()->setActiveShow(nullptr);
  }
  SECTION("without a show the next tick ends it") {
    f.app->tick();
    CHECK_FALSE(f.app->windows()->viewDragActive());
  }
}

TEST_CASE("Vey_app views: the stress test of the interface sounds") {
  AppFixture f(true);
  REQUIRE(f.app);
  auto* clock = new HandClock();
  f.app->setClock(clock);
  // The counters are static and outlast an application, while the model starts from zeros. Both
  // must start equal or the sounds would differ from the first step on.
  Vey_appSound::resetSoundSystemTestCounters();

  SECTION("each step plays what the rules give, over both sound sets") {
    BoundSounds bound(&f.ev);
    ShowFixture show;
    f.app->shows()->setActiveShow(show.show.get());
    SoundTestModel model;
    int steps = 0, redraws = 0, sounds = 0;
    std::set<std::string> heard;
    // The range covers the hover set, the welcome set and the hover set again. Step n needs at
    // least n ms after the one before, so at most 244 steps fit (244 * 245 / 2 = 29890) and the
    // step counter does not wrap here.
    for (int64_t t = 0; t < 30000; t += 7) {
      clock->seconds = static_cast<double>(t) / 1000.0;
      bound.sounds.played.clear();
      show.app.log.clear();
      bool more = false;
      REQUIRE(f.app->sound()->stepSoundSystemTest(&more) == Ok);
      CHECK(more);
      std::vector<std::string> expected = model.at(t);
      INFO("t = " << t);
      REQUIRE(bound.sounds.played == expected);
      CHECK(show.app.log.count("designView redraw") == (model.redraw ? 1 : 0));
      if (model.last == t) ++steps;
      if (model.redraw) ++redraws;
      sounds += static_cast<int>(expected.size());
      heard.insert(expected.begin(), expected.end());
    }
    // The walk stepped, redrew and played from both sets.
    CHECK(steps > 50);
    CHECK(redraws > 0);
    CHECK(sounds > 100);
    // Each of these two names occurs in one set only, so finding both proves that both sets were
    // played.
    CHECK(heard.count("welcome") == 1);
    CHECK(heard.count("shortWelcome") == 1);
    f.app->shows()->setActiveShow(nullptr);
  }
  SECTION("steps wait longer as the step counter grows") {
    BoundSounds bound(&f.ev);
    // t = 0: no time has passed since the start.
    clock->seconds = 0;
    bool more = false;
    SoundTestModel model;
    f.app->sound()->stepSoundSystemTest(&more);
    CHECK(model.at(0).empty());
    CHECK(bound.sounds.played.empty());
    // The first step comes 1 ms later; the next needs 2 ms more.
    for (int64_t t : {1, 2, 3, 4, 5, 6}) {
      clock->seconds = static_cast<double>(t) / 1000.0;
      f.app->sound()->stepSoundSystemTest(&more);
      // Called for its counters; the returned sounds are not needed.
      model.at(t);
      INFO("t = " << t);
      // Step 1 runs at t = 1, step 2 at 3 (2 > 1) and step 3 at 6 (3 > 2).
      CHECK((model.last == t) == (t == 1 || t == 3 || t == 6));
    }
  }
  SECTION("without an interface-sound player the step still runs, silently") {
    bool more = false;
    // Running past 4000 ms takes the test into the long bursts too, with no player bound.
    for (int64_t t = 0; t < 5000; t += 13) {
      clock->seconds = static_cast<double>(t) / 1000.0;
      REQUIRE(f.app->sound()->stepSoundSystemTest(&more) == Ok);
      CHECK(more);
    }
  }
  SECTION("switched on in the per-user settings, it keeps the tick running") {
    BoundSounds bound(&f.ev);
    clock->seconds = 1.0;
    f.app->invalidateWindows();
    REQUIRE(f.app->tickTimerArmed());
    f.app->settings()->perUserSettings()->setAtKey(S::soundSystemTest.get(), U_val(true));
    // Ticks are 500 ms apart, longer than the longest wait of 255 ms, so the wait never holds back
    // a step here.
    for (double s = 1.0; s < 20.0; s += 0.5) {
      clock->seconds = s;
      f.app->tick();
      REQUIRE(f.app->tickTimerArmed());
    }
    CHECK_FALSE(bound.sounds.played.empty());
    f.app->settings()->perUserSettings()->setAtKey(S::soundSystemTest.get(), U_val(false));
    clock->seconds = 30.0;
    // The timer is checked after one more tick, because it is the tick that finds the setting
    // switched off and leaves the timer unarmed.
    f.app->tick();
    CHECK_FALSE(f.app->tickTimerArmed());
  }
  // Leaves the shared counters at their start for whatever test runs next.
  Vey_appSound::resetSoundSystemTestCounters();
}
