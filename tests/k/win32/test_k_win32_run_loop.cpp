// The platform's timers, its bounded pump and its run loop.
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "k/files/k_file_val_provider.h"
#include "k/k_test_support.h"
#include "k/platform/k_event_bus.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_time.h"
#include "u/value/u_symbols.h"

namespace {

// A platform without a console: the loop waits only for timers and listeners.
struct QuietPlatform : K_win32Platform {
  // With -1 for both arguments the platform has no console to read, so a loop without timers and
  // listeners has no reason to wait.
  QuietPlatform() : K_win32Platform(-1, -1) {}
};

// Takes the place of real timer handlers. It notes the event first and calls onEvent last, so a
// callback already sees its own event counted and may kill timers through the platform it has
// captured.
class CountingHandler : public K_eventHandlerApi {
 public:
  int calls = 0;
  int32_t lastId = -1;
  int32_t lastType = 0;
  std::function<void(CountingHandler&)> onEvent;
  int handleEvent(const K_platformEvent& event, bool*) override {
    ++calls;
    lastId = event.x;
    lastType = event.type;
    if (onEvent) onEvent(*this);
    return Ok;
  }
};

}  // namespace

// A period of 0 is the answer for a time that cannot be used: negative, not a number, infinite, or
// too long for 32 bits, as 1e12 s is 1e15 ms. For the others, 0.0104 s is 10.4 ms and gives 10,
// while 0.0105 s is 10.5 ms and gives 11. Anything from 0 up to the minimum becomes 10.
TEST_CASE("timers: periods in milliseconds, rounded half up", "[win32][timers]") {
  struct Case {
    double seconds;
    uint32_t milliseconds;
  };
  // clang-format off
  const Case cases[] = {
      {0.0104, 10}, {0.0105, 11}, {0.25, 250}, {1.0, 1000},
      {0.0, 10},  // raised to the system's minimum
      {0.001, 10},
      {-0.5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1e12, 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.seconds);
    CHECK(K_win32Platform::timerPeriodMilliseconds(c.seconds) == c.milliseconds);
  }
}

TEST_CASE("timers: set, kill and refuse", "[win32][timers]") {
  QuietPlatform platform;
  CountingHandler handler;
  // The 77 is a marker: a refused setTimer must leave the caller's id variable as it was.
  uint32_t a = 0, b = 0, untouched = 77;
  REQUIRE(platform.setTimer(&a, &handler, 0.0105) == Ok);
  REQUIRE(platform.setTimer(&b, &handler, 2.0) == Ok);
  CHECK(a != 0);
  CHECK(b != a);
  CHECK(platform.timerPeriod(a) == 11);
  CHECK(platform.numTimers() == 2);
  CHECK(platform.setTimer(&untouched, &handler, -1.0) == 1);
  CHECK(platform.setTimer(&untouched, nullptr, 1.0) == 1);
  CHECK(untouched == 77);
  CHECK(platform.killTimer(a) == Ok);
  // An id is good for one kill. After that it is unknown, so killTimer answers 1 and timerPeriod
  // answers 0, while the other timer stays counted.
  CHECK(platform.killTimer(a) == 1);
  CHECK(platform.timerPeriod(a) == 0);
  CHECK(platform.numTimers() == 1);
  CHECK(platform.killTimer(12345) == 1);
}

TEST_CASE("run loop: timer events reach their handler until the predicate holds", "[win32][timers]") {
  QuietPlatform platform;
  CountingHandler handler;
  uint32_t id = 0;
  REQUIRE(platform.setTimer(&id, &handler, 0.01) == Ok);
  CHECK(platform.runUntil(nullptr, [&] { return handler.calls >= 3; }) == Ok);
  // Exactly 3, not at least 3: the loop has to ask the predicate after each event, before it
  // delivers another.
  CHECK(handler.calls == 3);
  // The event carries the timer's id in x, a signed field, hence the cast of the unsigned id.
  CHECK(handler.lastId == static_cast<int32_t>(id));
  CHECK(handler.lastType == K_platformEvent::TypeTimer);
}

TEST_CASE("run loop: a handler that kills its own timer stops it", "[win32][timers]") {
  QuietPlatform platform;
  CountingHandler doomed, other;
  uint32_t doomedId = 0, otherId = 0;
  // The kill happens while the platform is still delivering this timer's event, so the timer must
  // still be registered at that moment and the loop must cope with losing it.
  doomed.onEvent = [&](CountingHandler&) { CHECK(platform.killTimer(doomedId) == Ok); };
  REQUIRE(platform.setTimer(&doomedId, &doomed, 0.01) == Ok);
  // The second timer keeps the loop alive once the first is gone. It has the same period, so its
  // four calls give a surviving first timer time to fire again and be noticed.
  REQUIRE(platform.setTimer(&otherId, &other, 0.01) == Ok);
  CHECK(platform.runUntil(nullptr, [&] { return other.calls >= 4; }) == Ok);
  CHECK(doomed.calls == 1);
  CHECK(platform.killTimer(doomedId) == 1);
}

TEST_CASE("run loop: nothing left to wait for ends the loop", "[win32]") {
  QuietPlatform platform;
  // The predicate never holds, so only the lack of timers and listeners can end these waits. They
  // answer 1 then, where a predicate that came true gives Ok.
  CHECK(platform.runUntil(nullptr, [] { return false; }) == 1);
  CHECK(platform.pumpMessagesUntil([] { return false; }) == 1);
  CHECK(platform.conversation().waitForCommand(platform) == 1);
  CHECK(platform.conversation().commandQueue()->length() == 0);
}

TEST_CASE("run loop: animation listeners run on every pass", "[win32]") {
  QuietPlatform platform;
  int passes = 0;
  U_val registration =
      platform.eventBus()->listen(platform.eventSubject(), S::animation.get(), [&](const U_val&) { ++passes; });
  // No timer is set here. The animation listener alone keeps the loop going, where the same loop
  // without it would end with 1.
  CHECK(platform.runUntil(nullptr, [&] { return passes >= 5; }) == Ok);
  CHECK(passes == 5);
  // A predicate that holds already still lets the first listener run.
  passes = 0;
  CHECK(platform.runUntil(nullptr, [] { return true; }) == Ok);
  // The predicate is asked after the listeners of a pass, not before them, so even one that is
  // true from the start costs one pass.
  CHECK(passes == 1);
}

TEST_CASE("pump: a budget of 0 handles one waiting message and says so", "[win32][timers]") {
  QuietPlatform platform;
  CountingHandler first, second;
  uint32_t a = 0, b = 0;
  REQUIRE(platform.setTimer(&a, &first, 0.01) == Ok);
  REQUIRE(platform.setTimer(&b, &second, 0.01) == Ok);
  // Each timer ends at its first message: on a busy machine a 10 ms timer
  // comes due again while the pump handles the other.
  first.onEvent = [&](CountingHandler&) { platform.killTimer(a); };
  second.onEvent = [&](CountingHandler&) { platform.killTimer(b); };
  // Three times the period, so that both timers are due before the pump is first called.
  K_linux::sleepMilliseconds(30);
  LogCapture log;
  platform.pumpMessage(0);
  // Which of the two timers is served first is left open, so only the sum is checked. The other
  // one is still waiting, and that is what makes the pump log its time-out.
  CHECK(first.calls + second.calls == 1);
  CHECK(log.contains("K_win32Platform::pumpMessage() timeout dt "));
  // With time to spare both are handled, and each once only.
  platform.pumpMessage(1000);
  CHECK(first.calls == 1);
  CHECK(second.calls == 1);
}

TEST_CASE("pump: nothing due returns at once", "[win32][timers]") {
  QuietPlatform platform;
  CountingHandler handler;
  uint32_t id = 0;
  // A minute is far longer than the test runs, so the timer cannot come due during the pump.
  REQUIRE(platform.setTimer(&id, &handler, 60.0) == Ok);
  LogCapture log;
  platform.pumpMessage(0);
  CHECK(handler.calls == 0);
  // A budget of 0 is not a time-out in itself; the line is logged only when a message is left
  // waiting.
  CHECK_FALSE(log.contains("timeout"));
}

TEST_CASE("platform: clocks, seeds, directories and the main thread", "[win32]") {
  QuietPlatform platform;
  double a = -1, b = -1;
  CHECK(platform.nowSeconds(&a) == Ok);
  CHECK(platform.nowSeconds(&b) == Ok);
  // Two readings in a row may be equal on a coarse clock, but the second must not be smaller.
  CHECK(b >= a);
  CHECK(platform.nowSeconds(nullptr) == 1);
  CHECK(platform.newRandomSeed() != platform.newRandomSeed());
  CHECK(platform.isMainThread());
  bool otherThread = true;
  // The join comes before the result is read, so the write in the other thread is finished and
  // there is no race on otherThread.
  std::thread([&] { otherThread = platform.isMainThread(); }).join();
  CHECK_FALSE(otherThread);

  char16_t* before = platform.currentDirectory();
  REQUIRE(before);
  CHECK(u8(before).size() > 0);
  // currentDirectory hands out a new array that the caller owns and frees with delete[].
  delete[] before;
  // The current directory is kept as text and not looked up on disk: a folder that does not exist
  // is accepted and comes back unchanged. Only null is refused.
  CHECK(platform.setCurrentDirectory(u"/no/such/folder") == Ok);
  char16_t* after = platform.currentDirectory();
  CHECK(u8(after) == "/no/such/folder");
  delete[] after;
  CHECK(platform.setCurrentDirectory(nullptr) == 1);

  // The application folder is the one marked by k_sig above the executable.
  std::string app = u8(platform.appDirectoryPath());
  struct stat info;
  CHECK(stat((app + "/k_sig").c_str(), &info) == 0);
  CHECK(platform.appDirectoryPath() == platform.appDirectoryPath());
}

TEST_CASE("run loop: a saved watched file posts change from inside the loop", "[win32][watch]") {
  QuietPlatform platform;
  const std::string folder = newScratchFolder();
  REQUIRE(!folder.empty());
  const std::string file = folder + "/render_config.txt";
  FILE* out = fopen(file.c_str(), "w");
  REQUIRE(out);
  fputs("{}", out);
  fclose(out);
  const std::u16string path = wide(file);
  // The watch starts after the first version is written and closed, so the change counted below
  // comes from the second save.
  REQUIRE(K_fileProviders::watchFile(platform, path.c_str()) == Ok);
  int changes = 0;
  // The subject is found by path, so the listener must name the file with the same path that was
  // given to watchFile.
  U_val registration = platform.eventBus()->listen(platform.fileChangeSubject(path.c_str()), S::change.get(),
                                                   [&](const U_val&) { ++changes; });
  out = fopen(file.c_str(), "w");
  REQUIRE(out);
  fputs("{[a 1]}", out);
  fclose(out);
  // Only a broken watch would need the guard timer, which ends the wait.
  CountingHandler guard;
  uint32_t guardId = 0;
  REQUIRE(platform.setTimer(&guardId, &guard, 10.0) == Ok);
  CHECK(platform.runUntil(nullptr, [&] { return changes > 0 || guard.calls > 0; }) == Ok);
  // Opening with "w" empties the file and closing it writes the new text, so one save may be
  // reported more than once.
  CHECK(changes >= 1);
  CHECK(guard.calls == 0);
}
