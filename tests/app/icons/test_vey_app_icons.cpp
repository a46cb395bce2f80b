// The application's effect icons and its two background task timers, with
// a clock set by hand and the platform's timers faked; the application's
// window and terrain-tool lookups.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/application/vey_background_task_timer.h"
#include "app/core/vey_terrain_tools.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "icon_test_folders.h"
#include "k/platform/k_folders.h"
#include "k/win32/k_win32_platform.h"
#include "show/show_doubles.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;

// retain counts nothing, so the first release destroys the clock however many holders there are.
// The fixture keeps a raw pointer to it, which is good only until that release.
struct HandClock : K_timerApi {
  double seconds = 0;
  void release() override { delete this; }
  void retain() override {}
  void reset() override { seconds = 0; }
  double elapsedSeconds() override { return seconds; }
};

// Real files; the timers are the test's, and so are the mouse buttons.
class TimersPlatform : public K_win32Platform {
 public:
  struct Timer {
    K_eventHandlerApi* handler;
    double period;
  };
  // An entry holds a plain pointer to its handler and does not own it, so a handler has to outlive
  // its entry or be taken out by killTimer first.
  std::map<uint32_t, Timer> live;
  // Ids start at 1, which leaves 0 free for timerOf to mean that no timer was found.
  uint32_t next = 1;
  // Counts the starts per period and is never lowered by killTimer, so a timer that was stopped
  // and started again shows as 2, which the live map alone could not tell.
  std::map<double, int> started;
  uint32_t buttons = 0;
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override {
    *outTimerId = next++;
    live[*outTimerId] = {handler, intervalSeconds};
    ++started[intervalSeconds];
    return Ok;
  }
  int killTimer(uint32_t timerId) override {
    live.erase(timerId);
    return Ok;
  }
  uint32_t mouseButtons() override { return buttons; }
  // Modifier keys and cursor are constants, so the keyboard and mouse of the machine running the
  // tests have no influence.
  uint32_t modifierKeys() override { return 0; }
  glm::dvec2 cursorPosition() override { return {0, 0}; }
  // The periods of the live timers, for the messages.
  std::string livePeriods() const {
    std::string text;
    for (const auto& entry : live) text += std::to_string(entry.second.period) + " ";
    return text;
  }
  // The id of the one live timer of the period; 0 when none.
  uint32_t timerOf(double period) const {
    // The periods are compared exactly. That works for the two the tests ask for, 0.25 and 10.0,
    // since both have an exact binary form.
    for (const auto& [id, timer] : live)
      if (timer.period == period) return id;
    return 0;
  }
  // A tick of the timer; false when it is not live.
  bool tick(uint32_t id) {
    auto found = live.find(id);
    if (found == live.end()) return false;
    K_platformEvent event;
    event.type = K_platformEvent::TypeTimer;
    event.x = int32_t(id);
    bool handled = false;
    // The handler may call killTimer for this very timer, which erases the entry, so the iterator
    // must not be used after this call. The result is the handler's own answer, and the clock does
    // not move: tests set it with at() before they tick.
    found->second.handler->handleEvent(event, &handled);
    return handled;
  }
};

// A session that records what the icon cache asks of it.
class IconSession : public RecordingSession {
 public:
  IconSession(const Vey_editSessionParams& sessionParams, CallLog* log) : RecordingSession(sessionParams, log) {}
  int iconCacheChanged(int mode, const U_val& icon) override {
    log_->add("icons " + std::to_string(mode) + " " + (icon.isSymbol() ? U_val(icon).toStdString() : "-"));
    return Ok;
  }
  // Stays null until newEditSession sets it right after construction, and iconCacheChanged uses it
  // without a check, so a session made any other way has to set it too.
  CallLog* log_ = nullptr;
};

// The application's icons with the renderer's readiness and the icon
// render the test's.
class TestIcons : public Vey_appIcons {
 public:
  explicit TestIcons(Vey_app& app) : Vey_appIcons(app) {}
  bool ready = true;
  std::vector<std::string> renders;
  bool rendererReadyForIcons() override { return ready; }
  bool hasMasterGlContext() override { return true; }
  int renderIconToFile(const char16_t* pathname, int, int, const IconFilenameRec& icon) override {
    renders.push_back(U_val(icon.description).toStdString());
    std::ofstream(U_string::toUtf8String(pathname), std::ios::binary) << "png";
    return Ok;
  }
};

// The application with recording sessions and the test's icons.
class IconApp : public Vey_app {
 public:
  explicit IconApp(U_evaluator* ev) : Vey_app(ev, true) {
    auto replacement = std::make_unique<TestIcons>(*this);
    // The raw pointer is taken before the move, because useIcons receives the ownership and leaves
    // the local pointer empty.
    testIcons = replacement.get();
    useIcons(std::move(replacement));
  }
  TestIcons* testIcons = nullptr;
  CallLog log;
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    auto* session = new IconSession(params, &log);
    session->log_ = &log;
    return session;
  }
};

// Members are initialized in the order written, ahead of the constructor body: the application
// base comes first, and the factories are saved while they are still unchanged.
struct TimersFixture {
  appWindowsTest::AppFixture base{true};
  TimersPlatform* platform = new TimersPlatform();
  Vey_appFactories saved = Vey_appFactories::installed();
  HandClock* clock = new HandClock();
  std::unique_ptr<IconApp> app;
  TimersFixture() {
    // The evaluator's platform variable and the timer factories are in place before the
    // application is made, so that it finds the faked timers from the start.
    base.ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    installBackgroundTaskTimers(Vey_appFactories::installed());
    app = std::make_unique<IconApp>(&base.ev);
    app->setClock(clock);
    // Leftovers of an earlier run would change results: the regeneration test, for example,
    // expects an error while there is no icon_cache folder, and numbers its backups from 000.
    removeIconTestFolders();
  }
  ~TimersFixture() {
    // The application goes first, while the platform its timers run on is still alive. The
    // factories are global, so they are put back for the tests that follow, and the platform is
    // released last.
    app.reset();
    Vey_appFactories::installed() = saved;
    removeIconTestFolders();
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  void at(double seconds) { clock->seconds = seconds; }
  U_symbol* peony() { return U::internSymbol(u"3\" 1.2s Red Peony"); }
  U_val peonyIcon() { return app->face().effectIconPath(peony(), 0.076, 1.7, 99.0, 2.8, -1); }
  // Asks for the path first, so this also makes the icon's record if there is none yet, and then
  // reports that icon as being displayed.
  void showPeony() { app->face().notifyDisplayingIcon(peonyIcon(), peony(), 0.076, 1.7, 99.0, 2.8, -1); }
};

}  // namespace

TEST_CASE("Effect icons in the application: a name per inputs, one request, the tables redrawn", "[app][icons]") {
  TimersFixture f;
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  const U_val icon = f.peonyIcon();
  REQUIRE(icon.isSymbol());
  // The folder is built from the inputs: 0.076 gives 076, 2.8 gives 28, 1.7 gives 17 and 99.0
  // gives 099, with the fourth number placed second. In the file name the quote becomes a tilde,
  // spaces become underscores and letters lower case.
  CHECK(icon.toStdString() == "temp/icon_cache/076_28_17_099/3~_1.2s_red_peony.png");
  CHECK(f.peonyIcon() == icon);
  CHECK(f.app->icons()->iconCache().recordCount() == 1);
  CHECK(f.app->icons()->iconFilename(f.peony(), 0.076, 1.7, 99.0, 2.8, -1) == icon.getSymbolZ());

  // Formatted while a table rebuilds its text index, the icon is not shown;
  // a table that ends more often than it began leaves no depth behind.
  f.app->face().changeTextIndexUpdateDepth(1);
  f.showPeony();
  CHECK(f.app->icons()->iconCache().queueLength() == 0);
  f.app->face().changeTextIndexUpdateDepth(-1);
  // The first decrement already brought the depth back to 0; this one must stop there. At -1 the
  // next rebuild would only reach 0, and its icons would be taken as shown.
  f.app->face().changeTextIndexUpdateDepth(-1);
  CHECK(f.app->icons()->textIndexUpdateDepth() == 0);
  // Shown twice: one request, and the icon timer started once.
  f.showPeony();
  f.showPeony();
  CHECK(f.app->icons()->iconCache().queueLength() == 1);
  CHECK(f.platform->started[0.25] == 1);
  const uint32_t timer = f.platform->timerOf(0.25);
  REQUIRE(timer != 0);
  // Its tick renders the icon, and the show's script and parts tables are
  // asked to redraw it.
  f.at(0.25);
  CHECK(f.platform->tick(timer));
  CHECK(f.app->testIcons->renders == std::vector<std::string>{"3\" 1.2s Red Peony"});
  CHECK(f.app->log.count("icons 0 " + icon.toStdString()) == 2);
  CHECK(fs::exists(Vey_iconCache::iconPathname(icon.getSymbolZ()).toStdString()));
  // Without more work it stops once 2.5 s have passed since the arming.
  f.at(2.25);
  f.platform->tick(timer);
  CHECK(f.platform->live.count(timer) == 1);
  // The limit itself counts as expired: at 2.25 s the timer is kept, at 2.5 s it stops. The render
  // at 0.25 s did not extend its life, or it would still be live here.
  f.at(2.5);
  f.platform->tick(timer);
  CHECK(f.platform->live.count(timer) == 0);
  // Nothing without a description.
  CHECK(f.app->face().effectIconPath(nullptr, 0.076, 1.7, 99.0, 2.8, -1).isUndefined());
}

TEST_CASE("Releasing the icon records frees the records and the queued requests", "[app][icons]") {
  TimersFixture f;
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  U_symbol* star = U::internSymbol(u"2\" Blue Star");
  f.app->testIcons->ready = false;
  const U_val icon = f.peonyIcon();
  f.app->face().effectIconPath(star, 0.05, 1.0, 40.0, 0.0, -1);
  // The same description with 2.0 in place of 1.0 is a record of its own, which makes three with
  // the peony. Asking for a path queues nothing; only the peony, shown next, adds a request.
  f.app->face().effectIconPath(star, 0.05, 2.0, 40.0, 0.0, -1);
  f.showPeony();
  REQUIRE(f.app->icons()->iconCache().recordCount() == 3);
  REQUIRE(f.app->icons()->iconCache().queueLength() == 1);
  const uint32_t timer = f.platform->timerOf(0.25);
  REQUIRE(timer != 0);

  f.app->icons()->releaseRecordCaches();
  CHECK(f.app->icons()->iconCache().recordCount() == 0);
  CHECK(f.app->icons()->iconCache().queueLength() == 0);
  // The freed request is not rendered once the renderer is ready.
  f.app->testIcons->ready = true;
  f.at(0.25);
  // The timer outlives the released records, so this tick still reaches the handler and must cope
  // with an empty queue.
  f.platform->tick(timer);
  CHECK(f.app->testIcons->renders.empty());
  // A second release finds nothing; the same inputs give the same name anew.
  f.app->icons()->releaseRecordCaches();
  CHECK(f.app->icons()->iconCache().recordCount() == 0);
  // The name depends on the inputs alone, so the new record yields the same symbol as the one that
  // was released.
  CHECK(f.peonyIcon() == icon);
  CHECK(f.app->icons()->iconCache().recordCount() == 1);
}

TEST_CASE("Background task timers: armed by work, ended by the keep-alive", "[app][icons][timers]") {
  // Catch runs the test case from the top for each section, so every section gets a fresh fixture
  // with the clock at 0 and no timers.
  TimersFixture f;
  SECTION("arming the icon timer twice within a second starts one timer, kept 2500 ms after the second") {
    f.at(0.0);
    f.app->icons()->armIconTimer();
    f.at(0.5);
    f.app->icons()->armIconTimer();
    CHECK(f.platform->started[0.25] == 1);
    const uint32_t timer = f.platform->timerOf(0.25);
    REQUIRE(timer != 0);
    // This is 2.75 s after the first arming but only 2.25 s after the second, so the timer
    // survives only if the second arming moved the limit, to 0.5 + 2.5 = 3.0 s.
    f.at(2.75);
    f.platform->tick(timer);
    CHECK(f.platform->live.count(timer) == 1);
    f.at(3.0);
    f.platform->tick(timer);
    CHECK(f.platform->live.count(timer) == 0);
  }
  SECTION("requests waiting for the renderer keep the icon timer alive") {
    f.app->testIcons->ready = false;
    f.showPeony();
    const uint32_t timer = f.platform->timerOf(0.25);
    // Forty ticks, four times the 2.5 s an idle timer lives. Steps of 0.25 add up without
    // rounding, so the last one falls exactly on 10.0.
    for (double t = 0.25; t <= 10.0; t += 0.25) {
      f.at(t);
      f.platform->tick(timer);
    }
    CHECK(f.platform->live.count(timer) == 1);
    CHECK(f.app->testIcons->renders.empty());
    f.app->testIcons->ready = true;
    f.at(10.25);
    f.platform->tick(timer);
    CHECK(f.app->testIcons->renders.size() == 1);
    // 2.5 s after the tick that emptied the queue, nothing holds the timer any longer.
    f.at(12.75);
    f.platform->tick(timer);
    CHECK(f.platform->live.count(timer) == 0);
  }
  SECTION("an idle backup timer stops at the first tick 30000 ms after its arming") {
    f.app->face().armBackgroundTaskTimer();
    const uint32_t timer = f.platform->timerOf(10.0);
    REQUIRE(timer != 0);
    f.at(10.0);
    f.platform->tick(timer);
    f.at(20.0);
    f.platform->tick(timer);
    CHECK(f.platform->live.count(timer) == 1);
    f.at(30.0);
    f.platform->tick(timer);
    CHECK(f.platform->live.count(timer) == 0);
  }
  SECTION("an event of another type is swallowed and changes nothing") {
    f.app->testIcons->ready = false;
    f.showPeony();
    const uint32_t timer = f.platform->timerOf(0.25);
    K_platformEvent key;
    key.type = K_platformEvent::TypeTimer + 1;
    key.x = int32_t(timer);
    bool handled = false;
    f.at(5.0);
    // The handler is called directly because tick() can only send events of the timer type.
    f.platform->live[timer].handler->handleEvent(key, &handled);
    CHECK(handled);
    CHECK(f.platform->live.count(timer) == 1);
    CHECK(f.app->icons()->iconCache().queueLength() == 1);
  }
  SECTION("an idle application runs no timer after 30 s") {
    U_val none = U_val::newArray();
    f.app->shows()->newShow(none.getArrayZ());
    f.app->face().armBackgroundTaskTimer();
    f.app->icons()->armIconTimer();
    // Time is counted in whole milliseconds so that the remainder finds the due timers: the 250 ms
    // timer on every step, the 10000 ms one at 10000, 20000 and 30000, the last being the tick
    // that stops it.
    for (int ms = 250; ms <= 30000; ms += 250) {
      f.at(ms / 1000.0);
      // The ids are collected first because a tick can erase entries from the live map, which
      // would break a loop running over it. An id that is gone by its turn is simply not ticked.
      std::vector<uint32_t> due;
      for (const auto& [id, timer] : f.platform->live)
        if (ms % int(timer.period * 1000) == 0) due.push_back(id);
      for (uint32_t id : due) f.platform->tick(id);
    }
    INFO("live timers of the periods " << f.platform->livePeriods());
    CHECK(f.platform->live.empty());
    CHECK(f.app->testIcons->renders.empty());
  }
}

TEST_CASE("A background task timer without a platform does nothing", "[app][icons][timers]") {
  appWindowsTest::AppFixture base{true};
  // The variable is cleared before the application is made, which therefore reports no platform.
  base.ev.setVariable(S::platform_.get(), U_val(), false);
  Vey_app app(&base.ev, true);
  REQUIRE(app.platform() == nullptr);
  Vey_backgroundTaskTimer timer(2);
  timer.attachApplication(&app);
  timer.setActive(true);
  CHECK_FALSE(timer.armed());
  K_platformEvent tick;
  tick.type = K_platformEvent::TypeTimer;
  bool handled = false;
  // Even unarmed, the timer answers Ok and marks the event as handled.
  CHECK(timer.handleEvent(tick, &handled) == Ok);
  CHECK(handled);
  timer.setActive(false);
  CHECK_FALSE(timer.armed());
}

TEST_CASE("The idle backup timer: a held mouse button waits, an idle tick writes", "[app][icons][timers]") {
  // The tick on which the backup appeared, the mouse held on the ticks the
  // table names (0: none in 40).
  auto firstBackup = [](bool (*held)(int tick)) {
    TimersFixture f;
    fs::path folder = fs::path(K_folders::inUserFolder(u"temp").toStdString()) / "icon_test_shows";
    // Made after the fixture, whose constructor removes this folder. Each call of the lambda has
    // its own fixture, so no backup of an earlier call can be found.
    fs::create_directories(folder);
    // Only the name is handed over; the test writes no Night.vey. The backup is expected beside
    // it, as Night_bkp~.txt.
    U_val options =
        U_val::newArray({U_val::newText(U_string::fromUtf8String((folder / "Night.vey").string()).c_str())});
    f.app->shows()->newShow(options.getArrayZ());
    fs::path backup = folder / "Night_bkp~.txt";
    f.at(0.0);
    // The change arms the timer.
    f.app->activeShow()->settings().setPerShowSetting(S::windSpeed.get(), U_val(3.0));
    const uint32_t timer = f.platform->timerOf(10.0);
    REQUIRE(timer != 0);
    for (int tick = 1; tick <= 40; ++tick) {
      f.platform->buttons = held(tick) ? 1 : 0;
      f.at(tick * 10.0);
      // The timer must be live on every tick up to the backup. An idle one would stop at 30 s, so
      // the unsaved change has to keep it going.
      REQUIRE(f.platform->tick(timer));
      if (fs::exists(backup)) return tick;
    }
    return 0;
  };
  // Ticks are 10 s apart, so the backup comes at 70 s; the one at 60 s is still too early.
  CHECK(firstBackup([](int) { return false; }) == 7);
  // A button held on just the tick that would write moves the backup to the next one, at 80 s.
  CHECK(firstBackup([](int tick) { return tick == 7; }) == 8);
  // A button that is never let go delays the backup but does not prevent it: the tick at 300 s
  // still waits, the one at 310 s writes.
  CHECK(firstBackup([](int) { return true; }) == 31);
}

TEST_CASE("Regenerating the parts icons in the application", "[app][icons]") {
  TimersFixture f;
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  // Without an icon_cache folder there is nothing to set aside: the call reports an error and no
  // table is told to drop its icons.
  CHECK(f.app->icons()->regeneratePartsIcons() == S::error.get());
  CHECK(f.app->log.withPrefix("icons").empty());
  const fs::path temp = K_folders::inUserFolder(u"temp").toStdString();
  fs::create_directories(temp / "icon_cache" / "076_28_17_099");
  CHECK(f.app->icons()->regeneratePartsIcons() == S::ok.get());
  // The second run sets aside the empty folder the first one left, under the next number, 001.
  // With two tables told per successful run, the log ends up with four entries.
  CHECK(f.app->icons()->regeneratePartsIcons() == S::ok.get());
  CHECK(fs::is_directory(temp / "icon_cache_bkp~000" / "076_28_17_099"));
  CHECK(fs::is_directory(temp / "icon_cache_bkp~001"));
  CHECK(fs::is_directory(temp / "icon_cache"));
  CHECK(fs::is_empty(temp / "icon_cache"));
  // Every effect table of the show dropped its icons, twice.
  CHECK(f.app->log.count("icons 1 -") == 4);
}

TEST_CASE("Window joists and terrain tools", "[app][icons]") {
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app);
  // Each joist holds its window once it is made.
  for (U_symbol* type : {S::design.get(), S::script.get()})
    REQUIRE(f.app->windowJoistOfType(type)->createWindow(U_val(type).getWcsPermissive()) == Ok);
  K_windowApi* design = f.app->face().joistWindow(S::design.get());
  K_windowApi* script = f.app->face().joistWindow(S::script.get());
  REQUIRE(design);
  REQUIRE(script);
  CHECK(design != script);
  CHECK(design == f.app->windowJoistOfType(S::design.get())->window());
  // A type without a joist and a null type both give null.
  CHECK(f.app->face().joistWindow(U::internSymbol(u"fireworks")) == nullptr);
  CHECK(f.app->face().joistWindow(nullptr) == nullptr);

  // The rows take both ends of each range: 1 to 5 bump, 6 and 7 water, 8 and 9 flatten. Next to
  // them stand the neighbours 0 and 10 and the largest 32-bit value, which have no operation.
  const struct {
    uint32_t tool;
    U_symbol* operation;
  } tools[] = {{0, nullptr},           {1, S::kw_bump.get()},    {5, S::kw_bump.get()},    {6, S::kw_water.get()},
               {7, S::kw_water.get()}, {8, S::kw_flatten.get()}, {9, S::kw_flatten.get()}, {10, nullptr},
               {0xFFFFFFFFu, nullptr}};
  for (const auto& row : tools) {
    INFO("tool " << row.tool);
    CHECK(terrainOperationForTool(row.tool) == row.operation);
  }
}
