// Start-up values and tables.
#include <catch.hpp>

#include "child_process.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "u/base/u_startup_tables.h"

// Exercises values and tables that need no set-up call by the test: attribute locations, the
// volume curve, the main thread id, layout constants, handle registries and the visibility memo.
// Lookups are compared with fixed tables, and the stateful helpers are driven through a short
// sequence whose side effects are counted. The one call that aborts runs in a child process.
TEST_CASE("vertex attribute locations", "[u_startup]") {
  struct Case {
    const char* name;
    int location;
  } cases[] = {{"aVertexPosition", 0}, {"aPos0", 1}, {"aColor", 2}, {"aDiffuseUV", 3},
               {"aNormal", 4},         {"aPos", 5},  {"aStrokeWidth", 6}};
  for (const Case& c : cases) CHECK(U::attribLocation(c.name) == c.location);
  int count = 0;
  U::forEachAttribLocation([&](const char* name, int loc) {
    CHECK(U::attribLocation(name) == loc);
    ++count;
  });
  // Without the count, an iteration that visits nothing would pass.
  CHECK(count == 7);
}

TEST_CASE("an unknown attribute stops the program", "[u_startup]") {
  ChildResult r = runInChild([] { U::attribLocation("aBogus"); });
  CHECK(r.aborted());
  CHECK(r.err.find("unhandled attrib aBogus") != std::string::npos);
}

TEST_CASE("volume curve", "[u_startup]") {
  CHECK(U::volumeCurveConstant == Approx(17.48842588950363).epsilon(1e-15));
  CHECK(U::amplitudeFromVolume(1.0) == Approx(1.0));
  CHECK(U::amplitudeFromVolume(0.0) == 0.0);
  // The curve is not linear: half volume gives less than a fifth of full amplitude.
  CHECK(U::amplitudeFromVolume(0.5) == Approx(0.188686).epsilon(1e-6));
  for (double v : {0.0, 0.1, 0.5, 0.9, 1.0}) CHECK(U::volumeFromAmplitude(U::amplitudeFromVolume(v)) == Approx(v));
}

TEST_CASE("main thread id is recorded at start-up", "[u_startup]") {
  CHECK(U::mainThreadId() == static_cast<uint32_t>(syscall(SYS_gettid)));
  uint32_t seen = 0;
  std::thread t([&] { seen = U::mainThreadId(); });
  t.join();
  CHECK(seen == static_cast<uint32_t>(syscall(SYS_gettid)));
}

TEST_CASE("layout colours and row widths", "[u_startup]") {
  CHECK(U::layoutFillOpaqueRed == 0xFFFF0000u);
  CHECK(U::layoutStrokeRed == 0x00FF0000u);
  CHECK(U::layoutStrokeRedType1 == U::layoutStrokeRed);
  CHECK(U::layoutStrokeGrey == 0x00808080u);
  CHECK(U::propertyRowNarrowWidth == 30.0);
}

TEST_CASE("handle registries drop dead handles at the audit", "[u_startup]") {
  struct Handle {
    int id;
  };
  U_handleRegistry<Handle> registry;
  auto a = std::make_shared<Handle>(Handle{1});
  auto b = std::make_shared<Handle>(Handle{2});
  registry.add(a);
  registry.add(b);
  // This drops the only owner of handle 2, as the registry does not keep its handles alive.
  b.reset();
  std::vector<int> reported;
  registry.audit([&](const Handle& h) { reported.push_back(h.id); });
  CHECK((reported == std::vector<int>{1}));
  // The dead entry is removed by the audit, not merely skipped.
  CHECK(registry.size() == 1);
}

TEST_CASE("visibility memo computes once per handle", "[u_startup]") {
  int calls = 0;
  int h1 = 0, h2 = 0;
  CHECK(U::memoElementVisible(&h1, [&] { ++calls; return true; }));
  // This callback would return false; the expected true can only be the stored answer.
  CHECK(U::memoElementVisible(&h1, [&] { ++calls; return false; }));
  CHECK_FALSE(U::memoElementVisible(&h2, [&] { ++calls; return false; }));
  CHECK(calls == 2);
  CHECK(U::glInitFailure().isUndefined());
}
