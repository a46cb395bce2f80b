// Built-in self-tests of the desktop platform: its own operations (threads,
// current directory, seeds, timers, the heartbeat event), the shared small
// functions, its files and folders with the application folder's watch, and
// pathname arithmetic with this platform's separator. Each platform here
// has an application folder of its own in a scratch folder, so that the
// running program's platform is left alone. Each answers the number of
// checks that failed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "k/platform/k_event_bus.h"
#include "k/platform/k_self_test_support.h"
#include "k/platform/k_timer_api.h"
#include "k/win32/k_fireworks_util.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_files.h"
#include "os/os_named_semaphore.h"
#include "u/base/u_self_test_checks.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// A scratch application folder (k_sig, app/) and a platform on it without a
// console.
struct ScratchApp {
  K_selfTestScratch scratch;
  std::unique_ptr<K_win32Platform> platform;
  ScratchApp() {
    if (!scratch.ok() || !scratch.write("k_sig", "") || !scratch.write("a.txt", "abc")) return;
    std::u16string folder = scratch.wideFolder();
    if (Os::makeFolder(scratch.path("app"), 0700) != 0) return;
    platform = std::make_unique<K_win32Platform>(-1, -1, folder.c_str());
  }
  bool ok() const { return platform != nullptr; }
};

int expectText(const std::string& was, const char* expected, const char16_t* what) {
  int failed = testCheck(was == expected, what);
  if (failed) U_LOG(u"    was ~p, expected ~p", U_val::newTextFromUtf8(was.c_str()), U_val::newTextFromUtf8(expected));
  return failed;
}

// Takes a new text and compares it.
int expectNewText(char16_t* text, const char16_t* expected) {
  int failed = text ? testWcscmp(text, expected) : testCheck(false, expected);
  delete[] text;
  return failed;
}

class CountingHandler : public K_eventHandlerApi {
 public:
  int calls = 0;
  int handleEvent(const K_platformEvent&, bool*) override {
    ++calls;
    return Ok;
  }
};

int checkShortTexts() {
  int failed = 0;
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1.5, "1.5"}, {2.0, "2"}, {0.25, "0.25"}, {1e-7, "0"}, {100, "100"}, {-0.5, "-0.5"}};
  for (const Case& c : cases) failed += expectText(doubleToStdString(c.value), c.text, u"doubleToStdString");
  failed += expectText(vec2ToStdString(glm::vec2(1, 2.5f)), "(1 2.5)", u"vec2ToStdString");
  failed += expectText(trimStdString("   "), "", u"trimStdString of blanks");
  failed += expectText(trimStdString(" a b "), "a b", u"trimStdString");
  failed += expectText(glErrorName(0x500), "GL_INVALID_ENUM", u"glErrorName 0x500");
  failed += expectText(glErrorName(0x503), "<no string for enum value>", u"glErrorName 0x503");
  K_sha1Digest abc = sha1OfStdString("abc");
  failed += expectText(formatSha1Digest(abc, false), "a9993e364706816aba3e25717850c26c9cd0d89d", u"SHA-1 of abc");
  failed += expectText(formatSha1Digest(abc, true), "a9993e36", u"short SHA-1 of abc");
  return failed;
}

}  // namespace

int K_win32Platform::testBasics() {
  ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  int failed = testWcscmp(platform.appDirectoryPath(), app.scratch.wideFolder().c_str());
  failed += testCheck(platform.isMainThread(), u"isMainThread on the thread that made the platform");
  bool onOther = true;
  std::thread([&] { onOther = platform.isMainThread(); }).join();
  failed += testCheck(!onOther, u"isMainThread on another thread");
  // The platform's own notion: any text, the process's directory unchanged.
  failed += testInt(platform.setCurrentDirectory(u"/no/such/folder"), Ok, u"setCurrentDirectory");
  failed += expectNewText(platform.currentDirectory(), u"/no/such/folder");
  failed += testCheck(platform.newRandomSeed() != platform.newRandomSeed(), u"two seeds differ");
  K_timerApi* timer = platform.createTimer();
  failed += testCheck(timer && timer->elapsedSeconds() >= 0.0, u"createTimer");
  if (timer) timer->release();
  // The heartbeat's event lives with the platform; stopping a monitor that
  // never started does nothing.
  std::vector<std::string> names = Os::namedSemaphores();
  failed += testCheck(std::find(names.begin(), names.end(), heartbeatEventName()) != names.end(),
                      u"the heartbeat event exists");
  platform.stopHeartbeatMonitor();
  failed += checkShortTexts();
  return failed;
}

int K_win32Platform::testFileSystem() {
  ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  K_selfTestScratch& scratch = app.scratch;
  std::u16string file = scratch.widePath("a.txt");
  std::u16string folder = scratch.wideFolder();
  std::u16string missing = scratch.widePath("missing.txt");
  int failed = 0;
  failed += testCheck(platform.fileExists(file.c_str()), u"fileExists of a file");
  failed += testCheck(!platform.fileExists(folder.c_str()), u"fileExists of a folder");
  failed += testCheck(!platform.fileExists(missing.c_str()), u"fileExists of a missing path");
  failed += testCheck(platform.isDirectory(folder.c_str()), u"isDirectory of a folder");
  failed += testCheck(!platform.isDirectory(file.c_str()), u"isDirectory of a file");
  failed += testCheck(!platform.isDirectory(missing.c_str()), u"isDirectory of a missing path");
  int32_t size = 77;
  failed += testInt(platform.fileSize(&size, missing.c_str()), 1, u"fileSize of a missing file");
  failed += testInt(size, 0, u"the size of a missing file");
  failed += testInt(platform.fileSize(&size, file.c_str()), Ok, u"fileSize");
  failed += testInt(size, 3, u"the size");

  // A missing file is made with zeros; mapped again, it is not rewritten.
  std::u16string mapped = scratch.widePath("map.bin");
  if (std::shared_ptr<K_mmap> map = platform.mmapFile(mapped.c_str(), 16, false)) {
    const uint8_t zeros[16] = {};
    failed += testCheck(std::memcmp(map->data(), zeros, 16) == 0, u"a new map holds zeros");
    static_cast<uint8_t*>(map->data())[3] = 42;
  } else {
    failed += testCheck(false, u"mmapFile of a missing file");
  }
  std::shared_ptr<K_mmap> again = platform.mmapFile(mapped.c_str(), 16, true);
  failed += testCheck(again && static_cast<const uint8_t*>(again->data())[3] == 42, u"a second map keeps the bytes");
  failed += testCheck(platform.fileSize(&size, mapped.c_str()) == Ok && size == 16, u"the mapped file's size");

  std::u16string copy = scratch.widePath("b.txt");
  scratch.write("b.txt", "kept");
  failed += testInt(platform.copyFile(file.c_str(), copy.c_str(), true, true), 1, u"copyFile onto a file");
  std::string kept;
  failed += testCheck(Os::readWholeFile(scratch.path("b.txt"), &kept, 100) == 0 && kept == "kept",
                      u"the target of a refused copy is unchanged");
  U_val listed;
  std::u16string none = folder + u"/*.none";
  platform.listDirectory(&listed, none.c_str());
  failed += testCheck(!listed.isDefined(), u"listDirectory without matches answers undefined");
  std::u16string texts = folder + u"/*.txt";
  platform.listDirectory(&listed, texts.c_str());
  failed += testCheck(listed.isArray() && listed.getArrayZ()->length() == 2, u"listDirectory of *.txt");

  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  std::u16string png = scratch.widePath("out.png");
  failed += testInt(writePngFile(png.c_str(), 1, 2, rgb, false), Ok, u"writePngFile");
  failed += testCheck(platform.fileExists(png.c_str()), u"the PNG file exists");

  // A file saved in the application folder reaches its subject's listeners.
  int changes = 0;
  U_val registration = platform.eventBus()->listen(platform.fileChangeSubject(u"app/t.txt"), S::change.get(),
                                                   [&changes](const U_val&) { ++changes; });
  scratch.write("app/t.txt", "saved");
  CountingHandler guard;
  uint32_t guardId = 0;
  if (platform.setTimer(&guardId, &guard, 5.0) == Ok) {
    platform.runUntil(nullptr, [&] { return changes > 0 || guard.calls > 0; });
    platform.killTimer(guardId);
  }
  failed += testCheck(changes > 0, u"a saved file of the application folder posts change");
  return failed;
}

int K_win32Platform::testPathnamesBasic() {
  ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  int failed = 0;
  struct Absolute {
    const char16_t* pathname;
    bool absolute;
  };
  const Absolute absolutes[] = {{u"/a", true}, {u"c:/a", true}, {u"a/b", false}, {u"12:30 show.vey", false}};
  for (const Absolute& c : absolutes)
    failed += testCheck(platform.isAbsolutePathname(c.pathname) == c.absolute, c.pathname);
  struct Resolved {
    const char16_t* directory;
    const char16_t* pathname;
    const char16_t* expected;
  };
  const Resolved cases[] = {
      {u"/home/ann", u"shows/july.vey", u"/home/ann/shows/july.vey"},
      {u"/home/ann", u"../bob/x.vey", u"/home/bob/x.vey"},
      {u"/home/ann", u"a\\b.vey", u"/home/ann/a/b.vey"},
      {u"/home/ann", u"/etc/x", u"/etc/x"},
  };
  for (const Resolved& c : cases)
    failed += expectNewText(platform.newPathnameInDirectory(c.directory, c.pathname), c.expected);
  std::u16string expected = app.scratch.wideFolder() + u"/kml/x.kml";
  failed += expectNewText(platform.newAppRelativePathname(u"kml/x.kml"), expected.c_str());
  return failed;
}

U_REGISTER_SELF_TEST(K_win32Platform, testBasics);
U_REGISTER_SELF_TEST(K_win32Platform, testFileSystem);
U_REGISTER_SELF_TEST(K_win32Platform, testPathnamesBasic);
