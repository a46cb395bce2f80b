// The platform base: the answers of its operations, its counters and
// throttle, dragging and the clipboard shortcuts, its script object and the
// handler behind it, repeating timers, and the operations that end the
// program when a platform leaves them to the base.
#include <catch.hpp>

#include <cstring>
#include <functional>

#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "k_test_support.h"
#include "u/value/u_symbols.h"

TEST_CASE("newRandomSeed counts up from 1000 on each platform", "[platform]") {
  // The second round starts at 1000 again, so the counter belongs to the platform object and is
  // not shared by the process.
  for (int round = 0; round < 2; ++round) {
    TestPlatform platform;
    CHECK(platform.newRandomSeed() == 1000);
    CHECK(platform.newRandomSeed() == 1001);
    CHECK(platform.newRandomSeed() == 1002);
  }
}

TEST_CASE("utcTimestampText writes the fixed stamp only into 32 characters or more", "[platform]") {
  struct Case {
    int capacity;
    int status;
    const char* text;
  };
  // The limit is fixed and not the length needed: the stamp takes 20 characters and a terminator,
  // 21 in all, yet a capacity of 31 is refused.
  const Case cases[] = {
      {0, 1, nullptr}, {31, 1, nullptr}, {32, 0, "2017-07-12T12:00:00Z"}, {64, 0, "2017-07-12T12:00:00Z"}};
  TestPlatform platform;
  for (const Case& c : cases) {
    INFO("capacity " << c.capacity);
    char16_t buffer[64];
    // A known filling, so that a refused call can be shown to have written nothing.
    for (char16_t& unit : buffer) unit = u'#';
    CHECK(platform.utcTimestampText(buffer, c.capacity) == c.status);
    if (c.text) {
      CHECK(u8(buffer) == c.text);
    } else {
      CHECK(int(buffer[0]) == '#');
      CHECK(int(buffer[31]) == '#');
    }
  }
  // A null buffer is refused even with a large enough capacity.
  CHECK(platform.utcTimestampText(nullptr, 32) == 1);
}

TEST_CASE("The base answers what it supports with neutral values and the rest with not supported", "[platform]") {
  TestPlatform platform;
  // The calls are virtual, so whatever TestPlatform overrides still answers through this
  // reference. That is why a few operations are asked of a bare K_platformApi further down.
  K_platformApi& base = platform;
  CHECK(base.lineEndingKind() == 2);
  CHECK(base.nominalDpi() == 120);
  CHECK(int(base.pathSeparator()) == '/');
  CHECK(int(base.driveSeparator()) == ':');
  CHECK(base.asPlatform() == &base);
  CHECK(base.cursorSetCount() == -1);
  CHECK(base.setCursor(1) == 1);
  CHECK(base.nudgeCursor() == 1);
  CHECK(base.freezeCursor(true) == 1);
  CHECK(base.createTimer() == nullptr);
  CHECK(base.createCanvas() == nullptr);
  CHECK(base.createSoundPlayer() == nullptr);
  CHECK(base.createWindow(true, 0, nullptr) == nullptr);
  CHECK(base.createPrinter() == nullptr);
  CHECK(base.activeWindow() == nullptr);
  // Unlike its neighbours, this answers 0 for a null window.
  CHECK(base.activateWindow(nullptr) == 0);
  CHECK(base.mdbInsertRows(u"a.mdb", u"INSERT", u"") == 1);
  CHECK(base.resetRasterImageProvider() == 1);
  // Filled beforehand: the refused query must leave the caller's size alone.
  glm::ivec2 size(7, 7);
  CHECK(base.rasterImageSize(U_val(1), &size) == 1);
  CHECK(size == glm::ivec2(7, 7));
  CHECK(base.setCurrentDirectory(u"/tmp") == 1);
  CHECK(base.openFolder(nullptr, nullptr) == 1);
  // The answer is 1 even though the condition already holds.
  CHECK(base.pumpMessagesUntil([] { return true; }) == 1);
  CHECK_FALSE(base.isDirectory(u"/"));
  CHECK_FALSE(base.fileExists(u"/"));
  CHECK(base.moveFile(u"a", u"b") == 1);
  CHECK(base.copyFile(u"a", u"b", false, true) == 1);
  CHECK(base.deleteFile(u"a") == 1);
  // fileSize differs from the other refusals: it returns 1 but still sets the size to 0, so the 99
  // does not survive.
  int32_t size32 = 99;
  CHECK(base.fileSize(&size32, u"a") == 1);
  CHECK(size32 == 0);
  // The name buffer goes in with text in it, and both refused dialogs have to leave that text as
  // it was.
  char16_t name[8] = u"keep";
  CHECK(base.getFilenameToOpen(name, 8, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) == 1);
  CHECK(base.getFilenameToSave(name, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) == 1);
  CHECK(u8(name) == "keep");

  // TestPlatform answers the time from its own clock field, so the base's refusal can be seen only
  // on a plain platform.
  K_platformApi plain;
  double seconds = -1;
  CHECK(plain.nowSeconds(&seconds) == 1);
  CHECK(seconds == -1);
  CHECK(u8(plain.appDirectoryPath()) == "X:");
  char16_t* current = plain.currentDirectory();
  CHECK(u8(current) == "X:");
  // currentDirectory() returns an array the caller must delete, while the path from
  // appDirectoryPath() is not deleted here.
  delete[] current;
  uint64_t time = 5;
  CHECK(plain.uncachedFileModTime(&time, u"a") == 1);
  CHECK(time == 5);
}

TEST_CASE("The base's value answers", "[platform]") {
  TestPlatform platform;
  // Holds a 7 before each of the first two calls, so the error must have been written by the call
  // itself.
  U_val out(7);
  platform.openUrl(&out, u"https://example.invalid/");
  CHECK(readable(out) == "error");
  out = U_val(7);
  platform.openFileWithDefaultApp(&out, u"/tmp/a.txt");
  CHECK(readable(out) == "error");
  platform.processInfo(&out);
  CHECK(readable(out) == "{[null_platform invalid]}");
  platform.systemInfo(&out);
  CHECK(readable(out) == "[null_system_info]");
  platform.listDirectory(&out, u"/tmp/*.txt");
  // The directory listing overwrites the value left by systemInfo with undefined; it does not give
  // an empty list.
  CHECK(out.isUndefined());
  char16_t* clip = platform.newClipboardWcs();
  // No clipboard text means an empty string, not null, and the caller deletes it.
  REQUIRE(clip);
  CHECK(int(clip[0]) == 0);
  delete[] clip;
}

TEST_CASE("newMultiByteText keeps the low byte of each character", "[platform]") {
  struct Case {
    const char16_t* text;
    int length;
    const char16_t* encoding;
    const char* bytes;  // null: no result
  };
  // Each character is cut to its low byte: U+0141 keeps 0x41, which is the letter A. The length
  // limits the copy, so 3 of Hello gives Hel. A null text, a null encoding or a negative length
  // gives null, while a length of 0 gives an empty string.
  const Case cases[] = {
      {u"Hello", 5, u"##utf8", "Hello"},
      {u"Hello", 3, u"##codePage1252", "Hel"},
      {u"", 0, u"##utf8", ""},
      {u"\u0141x", 2, u"##platformDefault", "Ax"},
      {nullptr, 3, u"##utf8", nullptr},
      {u"Hello", 5, nullptr, nullptr},
      {u"Hello", -1, u"##utf8", nullptr},
  };
  TestPlatform platform;
  for (const Case& c : cases) {
    INFO((c.bytes ? c.bytes : "(none)"));
    char* bytes = platform.newMultiByteText(c.text, c.length, c.encoding);
    if (c.bytes) {
      REQUIRE(bytes);
      CHECK(std::string(bytes) == c.bytes);
      CHECK(std::strlen(bytes) == std::strlen(c.bytes));
    } else {
      CHECK(bytes == nullptr);
    }
    // Reached for refused cases too, where bytes is null and delete[] does nothing.
    delete[] bytes;
  }
}

TEST_CASE("throttleElapsed acts at most every 0.05 s", "[platform]") {
  TestPlatform platform;
  platform.clock = 100.0;
  // The first call acts, with no earlier one to wait for, and makes 100.0 the time that later
  // calls are measured from.
  CHECK(platform.throttleElapsed());
  platform.clock = 100.03;
  CHECK_FALSE(platform.throttleElapsed());
  platform.clock = 100.05;
  // In doubles 100.05 - 100.0 comes out just under 0.05, so this is still refused.
  CHECK_FALSE(platform.throttleElapsed());
  platform.clock = 100.06;
  // A refusal does not move the start of the interval. Measured from 100.0 this is 0.06 and
  // passes; measured from the refused 100.05 it would be 0.01.
  CHECK(platform.throttleElapsed());
  platform.clock = 100.08;
  CHECK_FALSE(platform.throttleElapsed());

  SECTION("a clock that went back counts as elapsed") {
    platform.clock = 90.0;
    CHECK(platform.throttleElapsed());
    // The call before made 90.0 the new start, so throttling goes on from there and does not wait
    // for the old time to return.
    CHECK_FALSE(platform.throttleElapsed());
  }
  SECTION("a clock that cannot be read always lets the caller act") {
    // Both calls pass although no time goes by: without a reading the throttle lets work through
    // and does not block it forever.
    platform.clockWorks = false;
    CHECK(platform.throttleElapsed());
    CHECK(platform.throttleElapsed());
  }
}

TEST_CASE("The drag payload is there from set to clear", "[platform]") {
  TestPlatform platform;
  // Both outs are filled first, to show that asking without a payload returns 1 and leaves them
  // unchanged.
  U_symbol* type = S::platform.get();
  U_val data(7);
  CHECK(platform.dragPayload(&type, &data) == 1);
  CHECK(type == S::platform.get());
  CHECK(readable(data) == "7");

  CHECK(platform.setDragPayload(S::change.get(), U_val(false, new U_array{U_val(1), U_val(2)})) == 0);
  CHECK(platform.dragPayload(&type, &data) == 0);
  CHECK(type == S::change.get());
  CHECK(readable(data) == "[1 2]");
  // Both outs may be null, which turns the call into a plain test for a payload. The drag tests
  // below use it that way.
  CHECK(platform.dragPayload(nullptr, nullptr) == 0);

  CHECK(platform.clearDragPayload() == 0);
  CHECK(platform.dragPayload(&type, &data) == 1);
}

TEST_CASE("A release handed to another window leaves the drag to that window", "[platform][drag]") {
  // Stand-ins, compared only.
  alignas(8) char source[8], target[8];
  auto* sourceWindow = reinterpret_cast<K_windowApi*>(source);
  auto* targetWindow = reinterpret_cast<K_windowApi*>(target);
  struct Case {
    const char* name;
    bool handedOver;          // the release was handed to the target
    K_windowApi* releasedIn;  // the window that handled a release
    bool endsDrag;
  };
  // With no target, the release ends the drag. Once a target is named, only a release in that same
  // window does; a null window does not match it and so leaves the drag running.
  const Case cases[] = {
      {"a release ends a drag that was not handed over", false, sourceWindow, true},
      {"the source's release does not end a handed-over drag", true, sourceWindow, false},
      {"the target's release ends it", true, targetWindow, true},
      {"a release whose window is unknown does not end a handed-over drag", true, nullptr, false},
  };
  for (const Case& c : cases) {
    // Catch runs the test case again for each section, so the names must differ and each case gets
    // a new platform.
    SECTION(c.name) {
      TestPlatform platform;
      REQUIRE(platform.setDragPayload(S::change.get(), U_val(3)) == 0);
      if (c.handedOver) platform.setDragDropWindow(targetWindow);
      // The status is 0 whether the drag ended or not, so the outcome has to be read from the
      // payload: nonzero below means it is gone.
      CHECK(platform.endDragAtRelease(c.releasedIn) == 0);
      CHECK((platform.dragPayload(nullptr, nullptr) != 0) == c.endsDrag);
    }
  }
  SECTION("a new drag or a clear forgets the target") {
    TestPlatform platform;
    REQUIRE(platform.setDragPayload(S::change.get(), U_val(3)) == 0);
    platform.setDragDropWindow(targetWindow);
    // Setting a payload must also drop the target of the drag before. If the old target stayed,
    // the source's release would not end this new drag.
    REQUIRE(platform.setDragPayload(S::change.get(), U_val(4)) == 0);
    CHECK(platform.endDragAtRelease(sourceWindow) == 0);
    CHECK(platform.dragPayload(nullptr, nullptr) != 0);
    REQUIRE(platform.setDragPayload(S::change.get(), U_val(5)) == 0);
    platform.setDragDropWindow(targetWindow);
    // Clearing has to forget the target by itself. The next set would hide a failure only if it
    // did the same work, so both orders are walked through here.
    CHECK(platform.clearDragPayload() == 0);
    REQUIRE(platform.setDragPayload(S::change.get(), U_val(6)) == 0);
    CHECK(platform.endDragAtRelease(sourceWindow) == 0);
    CHECK(platform.dragPayload(nullptr, nullptr) != 0);
  }
}

TEST_CASE("Clipboard shortcuts write through writeClipboardWchars", "[platform]") {
  TestPlatform platform;
  // Emptying is a write of an empty text, which is the first of the three writes counted below.
  CHECK(platform.emptyClipboard() == 0);
  CHECK(platform.setClipboardText(u"owl") == 0);
  CHECK(readable(platform.setClipboardChars(u"abcdef", 2)) == "ok");
  // Null text is refused before anything is written, so the four calls leave three writes.
  CHECK(readable(platform.setClipboardChars(nullptr, 2)) == "error");
  REQUIRE(platform.clipboardWrites.size() == 3);
  CHECK(u8(platform.clipboardWrites[0]) == "");
  CHECK(u8(platform.clipboardWrites[1]) == "owl");
  CHECK(u8(platform.clipboardWrites[2]) == "ab");
}

TEST_CASE("Counters, the window table and the process id", "[platform]") {
  TestPlatform platform;
  CHECK(platform.buttonDownCount() == 0);
  CHECK(platform.specialKeyCount() == 0);
  platform.countButtonDown();
  platform.countButtonDown();
  platform.countSpecialKey();
  CHECK(platform.buttonDownCount() == 2);
  CHECK(platform.specialKeyCount() == 1);

  // Two variables that only lend distinct addresses. The table stores and compares the pointers,
  // and nothing may be called through them.
  int a = 0, b = 0;
  auto* first = reinterpret_cast<K_windowApi*>(&a);
  auto* second = reinterpret_cast<K_windowApi*>(&b);
  CHECK(platform.windowById(1) == nullptr);
  platform.setWindowEntry(1, first);
  platform.setWindowEntry(2, second);
  CHECK(platform.windowById(1) == first);
  CHECK(platform.windowById(2) == second);
  // Storing null takes the window out of the table; its id then answers like id 3, which was never
  // set.
  platform.setWindowEntry(1, nullptr);
  CHECK(platform.windowById(1) == nullptr);
  CHECK(platform.windowById(3) == nullptr);

  CHECK(platform.processId() == static_cast<int>(getpid()));
}

TEST_CASE("releasePlatform releases and clears the pointer", "[platform]") {
  // The two nulls differ: with no address for the pointer the call fails with 1, while a pointer
  // that is already null is nothing to release and gives 0.
  CHECK(K_platformApi::releasePlatform(nullptr) == 1);
  K_platformApi* none = nullptr;
  CHECK(K_platformApi::releasePlatform(&none) == 0);
  // Made with new, because releasing a platform destroys it.
  K_platformApi* platform = new TestPlatform();
  CHECK(K_platformApi::releasePlatform(&platform) == 0);
  CHECK(platform == nullptr);
}

TEST_CASE("The script object carries the handler and refuses to be copied", "[platform]") {
  TestPlatform platform;
  // The platform lends this map: the test does not release it.
  U_map* object = platform.scriptObject();
  REQUIRE(object);
  const U_val* type = valueAt(object, S::u_objectType.get());
  const U_val* pointer = valueAt(object, S::u_objectPointer.get());
  const U_val* api = valueAt(object, S::u_objectApi.get());
  REQUIRE((type && pointer && api));
  CHECK(readable(*type) == "platform");
  REQUIRE(pointer->isPointer());
  REQUIRE(api->isPointer());
  CHECK(pointer->getPointerZ() != nullptr);
  // The object and its handler are one and the same address, so the handler can be passed as the
  // object, as the Escape test does.
  CHECK(pointer->getPointerZ() == api->getPointerZ());

  auto* handler = static_cast<U_objectApi*>(api->getPointerZ());
  void* newObject = nullptr;
  U_objectApi* newApi = nullptr;
  // The refusal also leaves both outs as they were, so a caller never picks up half a copy.
  CHECK(handler->copyObject(object, pointer->getPointerZ(), &newObject, &newApi) == 1);
  CHECK(newObject == nullptr);
  // A release through the script object answers 0 but leaves the handler in use: the queries below
  // still go through it.
  CHECK(handler->releaseObject(object, pointer->getPointerZ()) == 0);
  CHECK(handler->queryInterface(S::handleDomEventOptionalArgsApi.get(), object, pointer->getPointerZ()) != nullptr);
  // Only the interface with optional arguments is offered; the plain one gives null.
  CHECK(handler->queryInterface(S::handleDomEventApi.get(), object, pointer->getPointerZ()) == nullptr);
  CHECK(U::apiFromObjectMap(object, S::handleDomEventOptionalArgsApi.get()) != nullptr);
  CHECK(U_map::isApiObject(object));

  // A call in list form: the function's name, the platform's own script object and the symbol for
  // the event. The object is the same map, not an equal one.
  U_array* expression = platform.domEventExpression();
  REQUIRE(expression);
  REQUIRE(expression->length() == 3);
  CHECK(readable(expression->elementAsValue(0)) == "handleDomEventOptionalArgs");
  CHECK(expression->elementAsValue(1).getMapZ() == object);
  CHECK(readable(expression->elementAsValue(2)) == "event_");
}

TEST_CASE("A released platform leaves its script object without a native object", "[platform]") {
  auto* platform = new TestPlatform();
  U_map* object = platform->scriptObject();
  // Without this extra reference, releasing the platform could free the map that is read below.
  ++object->refCount_;  // a script still holds the object
  platform->release();
  const U_val* pointer = valueAt(object, S::u_objectPointer.get());
  REQUIRE(pointer);
  REQUIRE(pointer->isPointer());
  // The entry is still a pointer value but now null, so a script that kept the object cannot reach
  // the released platform through it.
  CHECK(pointer->getPointerZ() == nullptr);
  // Gives back the reference added above.
  U_map::release(object);
}

namespace {

struct HandlerCase {
  const char* name;
  bool withEvent;
  U_symbol* eventType;
  // A value and not an int, so that a case can pass the key as a real, such as 9.0.
  U_val keyCode;
  bool knownWindow;
  bool closed;  // the window is closed afterwards
};

// The handler reads the kind of event and the key from these two entries.
U_val newKeyEvent(U_symbol* type, const U_val& key) {
  U_map* event = new U_map();
  event->setAtKey(S::eventType.get(), U_val(type));
  event->setAtKey(S::eventData.get(), key);
  return U_val(false, event);
}

// The window base alone: the handler only sets its closed flag.
struct BareWindow : K_windowApi {
  // Building a window is enough to enter it in the platform's table, which the Escape test checks
  // before it goes on.
  explicit BareWindow(K_platformApi* platform) : K_windowApi(platform, 0, nullptr) {}
};

}  // namespace

// (What Tab focuses is a document's concern: the document tests show it.)
TEST_CASE("The platform's handler closes on Escape and on nothing else", "[platform]") {
  // Closing needs everything at once: an event, the type specialKeyDown, the key 27 and an id the
  // platform knows. Each other case breaks one of these conditions.
  const HandlerCase cases[] = {
      {"Escape", true, S::specialKeyDown, U_val(27), true, true},
      {"Tab", true, S::specialKeyDown, U_val(9), true, false},
      {"Tab as a real", true, S::specialKeyDown, U_val(9.0), true, false},
      {"another key", true, S::specialKeyDown, U_val(65), true, false},
      {"another event type", true, S::keyDown, U_val(27), true, false},
      {"an unknown window", true, S::specialKeyDown, U_val(27), false, false},
      {"no event", false, S::specialKeyDown, U_val(27), true, false},
  };
  for (const HandlerCase& c : cases) {
    INFO(c.name);
    TestPlatform platform;
    // Declared after the platform, so it is destroyed first and its platform outlives it.
    BareWindow window(&platform);
    REQUIRE(platform.windowById(static_cast<int32_t>(window.id())) == &window);

    U_map* object = platform.scriptObject();
    auto* handlerApi = static_cast<U_objectApi*>(valueAt(object, S::u_objectApi.get())->getPointerZ());
    auto* handler = static_cast<K_handleDomEventOptionalArgsApi*>(
        handlerApi->queryInterface(S::handleDomEventOptionalArgsApi.get(), object, handlerApi));
    REQUIRE(handler);
    // This is the only window on a new platform, so its id plus 1 belongs to none.
    int windowId = static_cast<int>(window.id()) + (c.knownWindow ? 0 : 1);
    // The event comes first and the window id second. A missing event is passed as undefined and
    // not left out, so the id keeps its place.
    U_array args{c.withEvent ? newKeyEvent(c.eventType, c.keyCode) : U_val(), U_val(windowId)};
    // The answer is true even when nothing was done, so only the closed flag tells the cases
    // apart.
    CHECK(readable(handler->handleDomEventOptionalArgs(&args)) == "true");
    CHECK(window.closed() == c.closed);
  }
}

TEST_CASE("A repeating timer delivers to its function and stops with its handler", "[platform]") {
  TestPlatform platform;
  // The timer's function refers to this vector, so it is declared before the timer and outlives
  // it.
  std::vector<int32_t> delivered;
  auto timer = platform.newRepeatingTimer(0.5, [&](const K_platformEvent& e) { delivered.push_back(e.x); });
  uint32_t id = timer->timerId();
  CHECK(id != 0);
  // TestPlatform keeps the handlers by timer id. No real time passes: the test delivers the ticks
  // by calling the handler.
  REQUIRE(platform.timers.count(id) == 1);
  K_platformEvent tick;
  tick.type = K_platformEvent::TypeTimer;
  // A timer event carries its timer's id in x, which the function records.
  tick.x = static_cast<int32_t>(id);
  CHECK(platform.timers[id]->handleEvent(tick, nullptr) == 0);
  CHECK(platform.timers[id]->handleEvent(tick, nullptr) == 0);
  CHECK(delivered == std::vector<int32_t>({int32_t(id), int32_t(id)}));
  // Destroying the timer both removes its handler and kills the platform's timer, once.
  timer.reset();
  CHECK(platform.timers.empty());
  CHECK(platform.killedTimers == std::vector<uint32_t>({id}));

  SECTION("a platform without timers leaves the id 0 and kills nothing") {
    platform.timersWork = false;
    auto none = platform.newRepeatingTimer(0.5, [](const K_platformEvent&) {});
    // Id 0 stands for a timer that never started, and its destruction must not kill anything.
    CHECK(none->timerId() == 0);
    none.reset();
    // The one entry is the timer killed before this section.
    CHECK(platform.killedTimers.size() == 1);
  }
}

TEST_CASE("Operations every platform must supply end the program in the base", "[platform][death]") {
  // TestPlatform leaves these operations to the base. The lambdas drop the results, since none of
  // the calls may return.
  const std::pair<const char*, std::function<void(K_platformApi&)>> calls[] = {
      {"displays", [](K_platformApi& p) { p.displays(); }},
      {"modifierKeys", [](K_platformApi& p) { p.modifierKeys(); }},
      {"mouseButtons", [](K_platformApi& p) { p.mouseButtons(); }},
      {"cursorPosition", [](K_platformApi& p) { p.cursorPosition(); }},
      {"isMainThread", [](K_platformApi& p) { p.isMainThread(); }},
      {"isShiftDown", [](K_platformApi& p) { p.isShiftDown(); }},
      {"mmapFile", [](K_platformApi& p) { p.mmapFile(u"/tmp/x", 16, true); }},
  };
  for (const auto& [name, call] : calls) {
    INFO(name);
    CHECK(stopsTheProgram([&] {
      TestPlatform platform;
      call(platform);
    }));
  }
}

TEST_CASE("exitProcess ends the process with the status", "[platform][death]") {
  // Output still buffered at the fork would be copied into the child and could then appear twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  // Only the child runs this branch, with its output sent to /dev/null so that it does not mix
  // with the test report.
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    K_platformApi platform;
    platform.exitProcess(7);
    // Reached only if exitProcess() returns. The child then ends with 0, which fails the check for
    // 7, and _exit keeps it from running on into the rest of the tests.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status has a meaning only if the child ended normally and was not killed by a signal,
  // so this is required first.
  REQUIRE(WIFEXITED(status));
  CHECK(WEXITSTATUS(status) == 7);
}
