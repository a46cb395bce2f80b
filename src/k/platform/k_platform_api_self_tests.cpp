// Built-in self-tests of the platform base: its counters, stamps and drag
// payload, whole-file reads through the C runtime, repeating timers, the
// throttle clock and the clock-less sleep of the headless platform. File tests
// run on the base itself (the headless platform reads nothing) in a scratch
// folder; each test answers 0 when every expectation holds, else logs what
// differed and answers 1.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "k/platform/k_null_platform.h"
#include "k/platform/k_null_timer.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_self_test_support.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

using PlatformHolder = K_platformHolder<K_platformApi>;

int expect(bool holds, const char16_t* what) { return testCheck(holds, what); }

int expectInt(const char16_t* what, int64_t got, int64_t expected) { return testInt(got, expected, what); }

// The base platform with a current directory of its own, so that relative
// pathnames resolve into the scratch folder.
class MyFolderPlatform : public K_platformApi {
 public:
  explicit MyFolderPlatform(std::u16string folder) : folder_(std::move(folder)) {}
  char16_t* currentDirectory() override { return U_string::newWcsFromWchars(folder_.data(), folder_.size()); }

 private:
  std::u16string folder_;
};

// A platform whose clock the test sets and whose timers it records.
class MyClockPlatform : public K_platformApi {
 public:
  double clock = 10.0;
  std::vector<std::pair<uint32_t, K_eventHandlerApi*>> timers;
  std::vector<uint32_t> killed;
  double lastInterval = 0;

  int nowSeconds(double* out) override {
    *out = clock;
    return Ok;
  }
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) override {
    *outTimerId = uint32_t(timers.size()) + 7;
    timers.emplace_back(*outTimerId, handler);
    lastInterval = intervalSeconds;
    return Ok;
  }
  int killTimer(uint32_t timerId) override {
    killed.push_back(timerId);
    return Ok;
  }
};

// The file's bytes read back through newReadBinaryFile.
int readBack(K_platformApi& platform, const char16_t* pathname, std::string* out) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int status = platform.newReadBinaryFile(&bytes, &length, pathname);
  if (status == Ok) out->assign(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  return status;
}

// The file read through the platform and decoded as a text file; the encoding
// found must be the expected one.
int expectTextFile(K_platformApi& platform, const char16_t* pathname, const char16_t* expected, int encoding) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (expectInt(pathname, platform.newReadBinaryFile(&bytes, &length, pathname), Ok)) return 1;
  int found = 0;
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, 0, &found, nullptr, nullptr);
  delete[] bytes;
  int status = testWcscmp(text, expected) || expectInt(u"encoding found", found, encoding);
  delete[] text;
  return status;
}

int checkCounters(K_platformApi& platform) {
  if (expectInt(u"first seed", platform.newRandomSeed(), 1000) ||
      expectInt(u"second seed", platform.newRandomSeed(), 1001) ||
      expectInt(u"third seed", platform.newRandomSeed(), 1002))
    return 1;
  char16_t buffer[40];
  buffer[0] = u'#';
  if (expectInt(u"stamp into 31", platform.utcTimestampText(buffer, 31), 1) ||
      expectInt(u"buffer left alone", buffer[0], u'#') ||
      expectInt(u"stamp into 32", platform.utcTimestampText(buffer, 32), Ok) ||
      testWcscmp(buffer, u"2017-07-12T12:00:00Z"))
    return 1;
  return expectInt(u"lineEndingKind", platform.lineEndingKind(), 2) ||
         expect(platform.asPlatform() == &platform, u"asPlatform is the platform") ||
         expect(platform.windowById(12345) == nullptr, u"no window under an unknown id");
}

int checkDragPayload(K_platformApi& platform) {
  U_symbol* type = nullptr;
  U_val data;
  if (expectInt(u"dragPayload before any", platform.dragPayload(&type, &data), 1)) return 1;
  platform.setDragPayload(S::ok.get(), U_val(42));
  if (expectInt(u"dragPayload", platform.dragPayload(&type, &data), Ok) ||
      expect(type == S::ok.get(), u"the payload type") || testStringified(data, u"42"))
    return 1;
  platform.clearDragPayload();
  return expectInt(u"dragPayload after clearing", platform.dragPayload(&type, &data), 1);
}

int checkClipboardShortcuts(K_platformApi& platform) {
  if (testStringified(platform.setClipboardChars(u"abc", 2), u"ok")) return 1;
  char16_t* text = platform.newClipboardWcs();
  int status = testWcscmp(text, u"ab");
  delete[] text;
  return status || testStringified(platform.setClipboardChars(nullptr, 2), u"error");
}

}  // namespace

int K_platformApi::testBasics() {
  PlatformHolder platform(K_nullPlatform::create());
  return checkCounters(*platform) || checkDragPayload(*platform) || checkClipboardShortcuts(*platform);
}

int K_platformApi::testReadTextFile() {
  K_selfTestScratch scratch;
  if (expect(scratch.ok(), u"a scratch folder")) return 1;
  const std::u16string folder = scratch.wideFolder();
  PlatformHolder platform(new MyFolderPlatform(folder));
  struct Case {
    const char* name;
    std::string bytes;
    const char16_t* text;
    int encoding;
  };
  // clang-format off
  const Case cases[] = {
      {"ti.txt", "ti", u"ti", 3},
      {"bom8.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\r\nline 2", u"caf\u00E9\nline 2", 1},
      {"plain8.txt", "\xE2\x82\xAC 5", u"\u20AC 5", 1},
      {"utf16.txt", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0", 12), u"caf\u00E9\n", 2},
      {"cp1252.txt", "caf\xE9 \x80", u"caf\u00E9 \u20AC", 4},
  };
  // clang-format on
  for (const Case& c : cases)
    if (expect(scratch.write(c.name, c.bytes), u"writing a text file")) return 1;
  for (const Case& c : cases) {
    std::u16string relative(c.name, c.name + std::strlen(c.name));
    if (expectTextFile(*platform, relative.c_str(), c.text, c.encoding) ||
        expectTextFile(*platform, scratch.widePath(c.name).c_str(), c.text, c.encoding))
      return 1;
  }
  std::string bytes;
  return expectInt(u"a missing text file", readBack(*platform, u"missing.txt", &bytes), 1);
}

int K_platformApi::testReadBinaryFile() {
  K_selfTestScratch scratch;
  if (expect(scratch.ok(), u"a scratch folder")) return 1;
  const std::u16string folder = scratch.wideFolder();
  PlatformHolder platform(new MyFolderPlatform(folder));
  const std::string binary("ti\0\xFF\r\n", 6);
  if (expect(scratch.write("ti.bin", binary) && scratch.write("empty.bin", ""), u"writing the files")) return 1;
  std::string bytes;
  if (expectInt(u"newReadBinaryFile", readBack(*platform, u"ti.bin", &bytes), Ok) ||
      expect(bytes == binary, u"the bytes read are the bytes written") ||
      expectInt(u"an empty file", readBack(*platform, u"empty.bin", &bytes), Ok) ||
      expectInt(u"its length", bytes.size(), 0) ||
      expectInt(u"a missing file", readBack(*platform, u"missing.bin", &bytes), 1) ||
      expectInt(u"a folder", readBack(*platform, folder.c_str(), &bytes), 1))
    return 1;
  U_val value(7);
  if (expectInt(u"readBinaryFile", platform->readBinaryFile(&value, U_val(u"ti.bin")), Ok) ||
      testStringified(value, u"#[746900FF0D0A]") ||
      expectInt(u"readBinaryFile of a missing file", platform->readBinaryFile(&value, U_val(u"missing.bin")), 1) ||
      testStringified(value, u"#[746900FF0D0A]"))
    return 1;
  // Writing goes through the same resolution and replaces the whole file.
  const uint8_t shorter[] = {'o', 'k'};
  int comparison = 0;
  return expectInt(u"writeBinaryFile", platform->writeBinaryFile(shorter, 2, u"ti.bin"), Ok) ||
         expectInt(u"read again", readBack(*platform, u"ti.bin", &bytes), Ok) ||
         expect(bytes == "ok", u"the file replaced") ||
         expectInt(u"writeBinaryFile of nothing", platform->writeBinaryFile(nullptr, 0, u"ti.bin"), Ok) ||
         expectInt(u"compareFiles", platform->compareFiles(&comparison, u"ti.bin", u"empty.bin"), Ok) ||
         expectInt(u"two empty files compare equal", comparison, 0) ||
         expectInt(u"compareFiles of a missing file", platform->compareFiles(&comparison, u"x.bin", u"ti.bin"), 1);
}

// A repeating timer hands every event to its function and kills its timer when
// it goes; on a platform without timers it holds no id and kills nothing.
int K_platformApi::testEventTimer() {
  MyClockPlatform clocked;
  std::vector<int32_t> seen;
  {
    auto handler = clocked.newRepeatingTimer(0.01, [&seen](const K_platformEvent& e) { seen.push_back(e.x); });
    if (expectInt(u"timers set", clocked.timers.size(), 1) || expect(clocked.lastInterval == 0.01, u"the interval") ||
        expectInt(u"the handler's id", handler->timerId(), clocked.timers[0].first) ||
        expect(clocked.timers[0].second == handler.get(), u"the handler is the timer's"))
      return 1;
    K_platformEvent event;
    event.type = K_platformEvent::TypeTimer;
    for (int round = 0; round < 3; ++round) {
      event.x = int32_t(handler->timerId());
      bool handled = false;
      if (expectInt(u"handleEvent", clocked.timers[0].second->handleEvent(event, &handled), Ok)) return 1;
    }
  }
  if (expectInt(u"events delivered", seen.size(), 3) || expectInt(u"their id", seen[0], 7) ||
      expectInt(u"timers killed", clocked.killed.size(), 1) || expectInt(u"the id killed", clocked.killed[0], 7))
    return 1;
  PlatformHolder headless(K_nullPlatform::create());
  uint32_t id = 99;
  if (expectInt(u"setTimer on the headless platform", headless->setTimer(&id, nullptr, 0.01), 1) ||
      expectInt(u"killTimer of an unknown id", headless->killTimer(12345), 1))
    return 1;
  auto idle = headless->newRepeatingTimer(0.01, [&seen](const K_platformEvent&) { seen.push_back(-1); });
  return expectInt(u"no timer without platform timers", idle->timerId(), 0);
}

// The throttle answers at most once every 0.05 s of the platform clock, and
// always when there is no clock; the headless platform's timers count only
// what they are told.
int K_platformApi::testElapsed() {
  MyClockPlatform clocked;
  struct Step {
    double clock;
    bool answer;
  };
  // Binary fractions, so that the differences are exact.
  static const Step kSteps[] = {{16.0, true}, {16.03125, false}, {16.046875, false}, {16.0625, true},
                                {16.0, true}, {16.0, false},     {16.25, true},      {16.296875, false}};
  for (const Step& step : kSteps) {
    clocked.clock = step.clock;
    if (clocked.throttleElapsed() != step.answer) {
      U_LOG(u"K_platformApi: throttleElapsed at ~p answered ~p", step.clock, !step.answer);
      return 1;
    }
  }
  PlatformHolder headless(K_nullPlatform::create());
  if (expect(headless->throttleElapsed() && headless->throttleElapsed(), u"no clock: the throttle always answers"))
    return 1;
  K_timerApi* timer = headless->createTimer();
  if (expect(timer != nullptr, u"a headless timer")) return 1;
  double first = timer->elapsedSeconds();
  static_cast<K_nullTimer*>(timer)->setElapsedSeconds(0.25);
  double set = timer->elapsedSeconds();
  timer->release();
  return expect(first == 0 && set == 0.25, u"a headless timer reports what it is told");
}

// Without a clock the headless platform cannot measure a sleep: its clock
// answers 1 and leaves the seconds alone, and sleeping returns whatever the
// length asked.
int K_platformApi::testSleep() {
  PlatformHolder headless(K_nullPlatform::create());
  double seconds = -3.5;
  if (expectInt(u"nowSeconds without a clock", headless->nowSeconds(&seconds), 1) ||
      expect(seconds == -3.5, u"the seconds left alone"))
    return 1;
  for (int milliseconds : {0, 1, -5}) headless->sleep(milliseconds);
  return expectInt(u"nowSeconds after sleeping", headless->nowSeconds(&seconds), 1);
}

U_REGISTER_SELF_TEST(K_platformApi, testBasics);
U_REGISTER_SELF_TEST(K_platformApi, testReadTextFile);
U_REGISTER_SELF_TEST(K_platformApi, testReadBinaryFile);
U_REGISTER_SELF_TEST(K_platformApi, testEventTimer);
U_REGISTER_SELF_TEST(K_platformApi, testElapsed);
U_REGISTER_SELF_TEST(K_platformApi, testSleep);
