// The platform's shared services: made on first use and kept, dropped on a
// settings change (the particle services), the renderer with the master
// OpenGL context current, the session-event recorder's first event, and the
// audio engine's log hook. The services of later subsystems are stood in for
// by the small classes below.
#include <catch.hpp>

#include "http_test_server.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_session_event_recorder.h"
#include "k_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"

// Stand-ins for the services that the renderer, the particle-effect and the
// model subsystems provide in the whole program.
class Renderer {
 public:
  explicit Renderer(std::vector<std::string>* events) : events_(events) {}
  ~Renderer() { events_->push_back("renderer destroyed"); }

 private:
  std::vector<std::string>* events_;
};
class Vey_parseCache {};
class Vey_launchDefCompiler {};
class Vey_particleDefinitionBuilder {};
class Vey_particleStaticData {
 public:
  explicit Vey_particleStaticData(U_val p) : props(std::move(p)) {}
  U_val props;
};
class K_glContext {
 public:
  explicit K_glContext(const char* n) : name(n) {}
  const char* name;
};

namespace {

// Installs counting factories for the four particle services.
struct ParticleFactories {
  int made = 0;
  explicit ParticleFactories(TestPlatform& platform) {
    K_platformServices& s = platform.services();
    s.makeParseCache = [this](K_platformApi*) {
      ++made;
      return std::make_shared<Vey_parseCache>();
    };
    s.makeLaunchDefCompiler = [this](K_platformApi*) {
      ++made;
      return std::make_shared<Vey_launchDefCompiler>();
    };
    s.makeParticleDefinitionBuilder = [this](K_platformApi*) {
      ++made;
      return std::make_shared<Vey_particleDefinitionBuilder>();
    };
    s.makeParticleStaticData = [this](K_platformApi* owner) {
      ++made;
      return std::make_shared<Vey_particleStaticData>(K_fileProviders::vdlPropsValue(*owner));
    };
  }
};

}  // namespace

TEST_CASE("The particle services are made once and again after a settings file changes", "[platform][services]") {
  for (const char16_t* changed : {u"/corvel/app/vdl_props.txt", u"/corvel/app/render_config.txt"}) {
    INFO(u8(changed));
    TestPlatform platform;
    platform.appDirectory = u"/corvel";
    ParticleFactories factories(platform);
    platform.setVdlPropsProvider(std::make_shared<FixedProvider>(U_val(false, new U_array{U_val(3)})));

    auto cache = platform.parseCache();
    auto compiler = platform.launchDefCompiler();
    auto builder = platform.particleDefinitionBuilder();
    auto staticData = platform.particleStaticData();
    REQUIRE((cache && compiler && builder && staticData));
    CHECK(readable(staticData->props) == "[3]");
    CHECK(platform.parseCache() == cache);
    CHECK(platform.launchDefCompiler() == compiler);
    CHECK(platform.particleDefinitionBuilder() == builder);
    CHECK(platform.particleStaticData() == staticData);
    CHECK(factories.made == 4);

    // Another file's change leaves them.
    platform.postFileChange(U_val(u"/corvel/kml/k_table_style01.kss"));
    CHECK(platform.parseCache() == cache);
    CHECK(factories.made == 4);

    LogCapture log;
    platform.postFileChange(U_val(changed));
    CHECK(log.contains("resetting K_platform caches because of"));
    CHECK(platform.parseCache() != cache);
    CHECK(platform.launchDefCompiler() != compiler);
    CHECK(platform.particleDefinitionBuilder() != builder);
    CHECK(platform.particleStaticData() != staticData);
    CHECK(factories.made == 8);
    // A holder keeps its service after the platform let it go.
    CHECK(cache.use_count() == 1);
  }
}

TEST_CASE("Without a service its accessor answers empty", "[platform][services]") {
  TestPlatform platform;
  platform.services() = K_platformServices();
  CHECK(platform.parseCache() == nullptr);
  CHECK(platform.particleStaticData() == nullptr);
  CHECK(platform.getRenderer() == nullptr);
  CHECK(platform.sessionEventRecorder() == nullptr);
  platform.recordSessionEvent(S::sessionStart.get(), U_val());
  CHECK(K_fileProviders::vdlPropsValue(platform).isUndefined());
}

TEST_CASE("The event bus is made once, with one cache listener per settings file", "[platform][services]") {
  TestPlatform platform;
  auto bus = platform.eventBus();
  REQUIRE(bus);
  CHECK(platform.eventBus() == bus);
  CHECK(platform.listenerRegistrations()->length() == 2);
  CHECK(bus->slotCount(platform.fileChangeSubject(u"app/vdl_props.txt"), S::change) == 1);
  CHECK(bus->slotCount(platform.fileChangeSubject(u"app/render_config.txt"), S::change) == 1);
}

TEST_CASE("Change subjects: one per absolute pathname", "[platform][services]") {
  TestPlatform platform;
  platform.appDirectory = u"/corvel";
  auto relative = platform.fileChangeSubject(u"app/vdl_props.txt");
  REQUIRE(relative);
  CHECK(*relative == 0);
  CHECK(platform.fileChangeSubject(u"app/vdl_props.txt") == relative);
  CHECK(platform.fileChangeSubject(u"/corvel/app/vdl_props.txt") == relative);
  CHECK(platform.fileChangeSubject(u"app/render_config.txt") != relative);

  // The watch posts change with {pathname} under that subject.
  U_val seen;
  U_val registration = platform.eventBus()->listen(relative, S::change, [&](const U_val& e) { seen = e; });
  platform.postFileChange(U_val(u"/corvel/app/vdl_props.txt"));
  REQUIRE(seen.isMap());
  const U_val* data = valueAt(seen.getMapZ(), S::eventData);
  REQUIRE(data);
  CHECK(readable(*data) == "{[pathname \"/corvel/app/vdl_props.txt\"]}");
  platform.postFileChange(U_val(7));  // not a pathname: nothing posted
}

TEST_CASE("The renderer needs the master context and goes with it current", "[platform][services]") {
  std::vector<std::string> events;
  K_glContext master("master"), window("window");
  K_glContext* current = &window;
  K_glContext* masterContext = nullptr;
  {
    TestPlatform platform;
    K_platformServices& s = platform.services();
    s.makeRenderer = [&](K_platformApi*) { return std::make_shared<Renderer>(&events); };
    s.masterGlContext = [&] { return masterContext; };
    s.currentGlContext = [&] { return current; };
    s.makeGlContextCurrent = [&](K_glContext* c) {
      events.push_back(std::string("current ") + (c ? c->name : "none"));
      current = c;
    };
    CHECK(platform.getRenderer() == nullptr);  // not remembered: a later call tries again
    masterContext = &master;
    auto renderer = platform.getRenderer();
    REQUIRE(renderer);
    CHECK(platform.getRenderer() == renderer);
  }
  CHECK(events == std::vector<std::string>({"current master", "renderer destroyed", "current window"}));
  CHECK(current == &window);
}

TEST_CASE("The recorder's first event is sessionStart with the three ids", "[platform][services]") {
  ScopedEnv userDir("CORVEL3D_USER_DIR", newScratchFolder());
  TestPlatform platform;
  platform.setSessionIds(U_val(u"s-1"), U_val(u"m-2"), U_val(u"b-3"));
  int made = 0;
  platform.services().makeSessionEventRecorder = [&](K_platformApi* p) {
    ++made;
    return std::make_shared<K_sessionEventRecorder>(p);
  };
  std::vector<std::string> events;
  platform.services().recordSessionEvent = [&](K_sessionEventRecorder&, U_symbol* name, const U_val& data) {
    events.push_back(u8(name->name_) + " " + readable(data));
  };
  platform.recordSessionEvent(S::change.get(), U_val(5));
  auto recorder = platform.sessionEventRecorder();
  REQUIRE(recorder);
  CHECK(platform.sessionEventRecorder() == recorder);
  CHECK(made == 1);
  CHECK(events == std::vector<std::string>(
                      {"sessionStart {[sessionId \"s-1\"] [machineId \"m-2\"] [buildId \"b-3\"]}", "change 5"}));
}

TEST_CASE("The audio engine's messages reach the log except while self-tests run", "[platform][services]") {
  {
    TestPlatform platform;
    REQUIRE(audiere_log_endpoint);
    LogCapture log;
    audiere_log_endpoint("device opened");
    CHECK(log.contains("audiere_log_endpoint:"));
    CHECK(log.contains("device opened"));

    LogCapture quiet;
    U::runningTests = true;
    audiere_log_endpoint("expected failure");
    U::runningTests = false;
    CHECK_FALSE(quiet.contains("expected failure"));
  }
  CHECK_FALSE(audiere_log_endpoint);
}
