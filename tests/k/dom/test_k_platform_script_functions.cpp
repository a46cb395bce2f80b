// The platform's script functions run as scripts: the current directory, the
// application directory, the clipboard, whole files, pathname arithmetic,
// windows and their options, and the timing built-ins.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// Widens byte by byte, one char to one UTF-16 unit, so it is right for ASCII text; a UTF-8 letter
// of two bytes would come out as two wrong units.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A timer whose every reading is two seconds after the one before.
class SteppingTimer : public K_timerApi {
 public:
  // A single release ends the timer however often it was retained, because retain counts nothing.
  void release() override { delete this; }
  void retain() override {}
  // After a reset the first reading is 2; without one it is 1 + 2 = 3. A caller that resets and
  // reads once, or that subtracts two neighbouring readings, gets 2 either way.
  void reset() override { now_ = 0; }
  double elapsedSeconds() override { return now_ += 2; }

 private:
  double now_ = 1;
};

// The platform base on the source tree's application folder, with a current
// directory it keeps, and a stepping timer when asked.
class FolderPlatform : public K_platformApi {
 public:
  // Tests may reassign this. appDirectoryPath hands out a pointer into it, so that pointer is good
  // only until the next assignment.
  std::u16string appDirectory = wide(U::kBuiltAppFolder);
  std::u16string current = u"/";
  std::vector<U_val> openFolderCalls;
  bool timers = false;

  const char16_t* appDirectoryPath() override { return appDirectory.c_str(); }
  // The caller gets a fresh new[] buffer and this class keeps no pointer to it, so freeing it
  // falls to the caller.
  char16_t* currentDirectory() override {
    char16_t* text = new char16_t[current.size() + 1];
    std::copy(current.begin(), current.end(), text);
    text[current.size()] = 0;
    return text;
  }
  // Stores the path exactly as given, without joining or checking it. A relative cd that ends in a
  // full path was therefore resolved before it came here.
  int setCurrentDirectory(const char16_t* pathname) override {
    current = pathname;
    return Ok;
  }
  // The arguments are recorded before the answer is chosen, so refused calls are counted too. A
  // first argument of the symbol error gives 1, which a script sees as error; a null or empty
  // array gives Ok.
  int openFolder(U_evaluator*, U_array* arguments) override {
    openFolderCalls.push_back(U_val(true, arguments));
    return arguments && arguments->length() > 0 && arguments->symbolAtIndexZ(0) == S::error.get() ? 1 : Ok;
  }
  // Null unless a test sets timers, which is how the same platform stands in for one that cannot
  // measure time.
  K_timerApi* createTimer() override { return timers ? new SteppingTimer() : nullptr; }
};

// The headless platform, recording what its windows are made with.
class WindowPlatform : public K_nullPlatform {
 public:
  struct Made {
    bool visible;
    uint32_t style;
    K_windowApi* parent;
  };
  std::vector<Made> made;

  // Records first and then lets the headless platform make a real window, so scripts get a working
  // object and the test still sees the raw arguments.
  K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) override {
    made.push_back({visible, styleFlags, parent});
    return K_nullPlatform::createWindow(visible, styleFlags, parent);
  }
};

// The headless platform as it is.
class HeadlessPlatform : public K_nullPlatform {};

template <class Platform>
struct Scripted {
  // The destructor's body releases the evaluator before this member is destroyed, so windows still
  // held by script variables go while their platform exists.
  K_platformHolder<Platform> platform{new Platform()};
  U_evaluator* evaluator = new U_evaluator();

  explicit Scripted(bool bindPlatform = true) {
    // The functions are installed in both cases; leaving the variable unset is what makes them
    // fail when called.
    if (bindPlatform) evaluator->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    installPlatformScriptFunctions(evaluator, platform.get());
  }
  ~Scripted() { evaluator->release(); }
  Scripted(const Scripted&) = delete;
  Scripted& operator=(const Scripted&) = delete;

  // The status of the evaluation is dropped, so a failure shows only in the value that comes back.
  U_val run(const char16_t* text) {
    U_val out;
    evaluator->evaluateText(&out, text);
    return out;
  }
};

// Texts in quotes, text arrays included; other values in their readable form.
std::string printed(const U_val& value) {
  // The quotes keep a text apart from a symbol of the same letters: the text ok prints as "ok" in
  // quotes, the symbol as bare ok. An empty text prints as two quotes.
  if (value.isArray() && value.getArrayZ()->isString()) return "\"" + u8(value.getWcsPermissive()) + "\"";
  return stringified(value);
}

}  // namespace

TEST_CASE("cd, pwd and appDirectory move through and read the directories", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  CHECK(printed(s.run(u"[pwd]")) == "\"/\"");
  CHECK(printed(s.run(u"[cd [appDirectory]]")) == "ok");
  CHECK(u8(s.platform->current) == U::kBuiltAppFolder);
  CHECK(printed(s.run(u"[cd \"test\"]")) == "ok");
  CHECK(printed(s.run(u"[pwd]")) == "\"" + std::string(U::kBuiltAppFolder) + "/test\"");
  CHECK(printed(s.run(u"[cd \"..\"]")) == "ok");
  CHECK(u8(s.platform->current) == U::kBuiltAppFolder);
  // A non-text is refused and leaves the directory alone.
  CHECK(printed(s.run(u"[cd 5]")) == "error");
  CHECK(u8(s.platform->current) == U::kBuiltAppFolder);
}

TEST_CASE("appDirectory answers a copy that outlives the platform's text", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  U_val directory = s.run(u"[appDirectory]");
  REQUIRE(directory.getWcsPermissive() != nullptr);
  CHECK(directory.getWcsPermissive() != s.platform->appDirectoryPath());
  // Assigning rewrites or frees the buffer behind the earlier pointer, so an answer that merely
  // pointed there would no longer read as the application folder.
  s.platform->appDirectory = u"/elsewhere/entirely/and/longer/than/before";
  CHECK(u8(directory.getWcsPermissive()) == U::kBuiltAppFolder);
}

TEST_CASE("Whole files read as bytes and as text; unreadable ones answer undefined", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  // The platform keeps the directory between runs, so this one cd also serves the relative paths
  // of the reads below.
  U_val bytes = s.run(u"[progn [cd [appDirectory]] [readBinaryFile \"test/test_utf8.txt\"]]");
  REQUIRE(bytes.isArray());
  CHECK(bytes.getArrayZ()->intAtIndex(0) == 116);
  CHECK(bytes.getArrayZ()->intAtIndex(1) == 105);
  U_val text = s.run(u"[readTextFile \"test/test_utf8.txt\"]");
  REQUIRE(text.isArray());
  CHECK(text.getArrayZ()->intAtIndex(0) == 116);
  CHECK(text.getArrayZ()->intAtIndex(1) == 105);
  // The letters beyond ASCII are decoded, not taken byte by byte.
  const std::string decoded = u8(text.getWcsPermissive());
  CHECK(decoded.find("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82") != std::string::npos);  // Cyrillic
  CHECK(decoded.find("caf\xC3\xA9") != std::string::npos);
  // Read as code page 1252 the same bytes give other letters.
  U_val latin = s.run(u"[readTextFile \"test/test_utf8.txt\" 'codePage1252]");
  REQUIRE(latin.isArray());
  // Code page 1252 makes one character of one byte, UTF-8 one of several: the two bytes C3 A9
  // count as one letter in the first text and as two here.
  CHECK(latin.getArrayZ()->length() > text.getArrayZ()->length());
  CHECK(s.run(u"[readBinaryFile \"test/missing.txt\"]").isUndefined());
  CHECK(s.run(u"[readTextFile \"test/missing.txt\"]").isUndefined());
  // A path of the wrong type counts as an unreadable file, unlike a missing argument.
  CHECK(s.run(u"[readBinaryFile 5]").isUndefined());
  // A call without a path is no read: it answers error.
  CHECK(printed(s.run(u"[readTextFile]")) == "error");
  CHECK(printed(s.run(u"[readBinaryFile]")) == "error");
}

TEST_CASE("parentDirectoryFromPath and openFolder", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  CHECK(printed(s.run(u"[parentDirectoryFromPath \"abc\"]")) == "\"\"");
  // Four backslashes in the source are two in the script and one in the path, which is a/b\c.txt.
  // Both kinds of separator count, and the cut is at the last one.
  CHECK(printed(s.run(u"[parentDirectoryFromPath \"a/b\\\\c.txt\"]")) == "\"a/b\"");
  CHECK(printed(s.run(u"[parentDirectoryFromPath 'abc]")) == "error");
  CHECK(printed(s.run(u"[parentDirectoryFromPath]")) == "error");
  CHECK(printed(s.run(u"[openFolder \"/tmp\"]")) == "ok");
  CHECK(printed(s.run(u"[openFolder 'error]")) == "error");
  REQUIRE(s.platform->openFolderCalls.size() == 2);
  CHECK(printed(s.platform->openFolderCalls[0]) == "[\"/tmp\"]");
}

TEST_CASE("The clipboard functions on the headless platform", "[platform][scripts]") {
  Scripted<HeadlessPlatform> s;
  CHECK(printed(s.run(u"[setClipboard \"copied\"]")) == "ok");
  CHECK(printed(s.run(u"[clipboard]")) == "\"copied\"");
  CHECK(printed(s.run(u"[setClipboard 3]")) == "error");
  CHECK(printed(s.run(u"[setClipboard]")) == "error");
  // The two refused calls above must leave the earlier text in place.
  CHECK(printed(s.run(u"[clipboard]")) == "\"copied\"");
  CHECK(printed(s.run(u"[clearClipboard]")) == "ok");
  CHECK(printed(s.run(u"[clipboard]")) == "\"\"");
}

TEST_CASE("window passes its options to the platform", "[platform][scripts]") {
  Scripted<WindowPlatform> s;
  struct Case {
    const char16_t* script;
    uint32_t style;
    bool visible;
  };
  // Each option adds its own bit: noTitle 1, noBorder 2, thinBorder 4, isParentRelative 8, so
  // noTitle with isParentRelative is 9 and all four are 15. Only visible takes a value, and it is
  // true when left out.
  const Case cases[] = {
      {u"[window]", 0, true},
      {u"[window :noTitle]", 1, true},
      {u"[window :noBorder :visible false]", 2, false},
      {u"[window :thinBorder :visible true]", 4, true},
      {u"[window :isParentRelative :noTitle]", 9, true},
      {u"[window :noTitle :noBorder :thinBorder :isParentRelative]", 15, true},
  };
  for (const Case& c : cases) {
    s.platform->made.clear();
    U_val window = s.run(c.script);
    INFO(u8(c.script));
    REQUIRE(window.isMap());
    REQUIRE(s.platform->made.size() == 1);
    CHECK(s.platform->made[0].style == c.style);
    CHECK(s.platform->made[0].visible == c.visible);
    CHECK(s.platform->made[0].parent == nullptr);
    auto* api = static_cast<K_windowApi*>(U::apiFromObjectMap(window.getMapZ(), S::windowApi.get()));
    REQUIRE(api);
    // The map holds the window's only reference.
    CHECK(api->referenceCount() == 1);
  }
  U_val parent = s.run(u"[window]");
  // Binding the window to a lets the next script name it, and keeps it alive while the child is
  // tested.
  s.evaluator->setVariable(S::a, parent, false);
  s.platform->made.clear();
  U_val child = s.run(u"[window :parent a]");
  REQUIRE(s.platform->made.size() == 1);
  CHECK(s.platform->made[0].parent == U::apiFromObjectMap(parent.getMapZ(), S::windowApi.get()));
  // Releasing the last value of a window destroys it.
  const int32_t before = s.platform->windowCount();
  child = U_val();
  s.run(u"0");
  // Compared with the count taken just before, so the parent, still held here and by a, does not
  // disturb the check.
  CHECK(s.platform->windowCount() == before - 1);
}

TEST_CASE("window answers error when the platform makes none", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  // FolderPlatform leaves createWindow to its base class, which supplies no window.
  CHECK(printed(s.run(u"[window]")) == "error");
}

TEST_CASE("Without platform_ every platform function answers error", "[platform][scripts]") {
  // The clipboard works on this same platform when the variable is bound, so the errors below come
  // from the missing binding and not from the platform.
  Scripted<HeadlessPlatform> s(false);
  for (const char16_t* script : {u"[pwd]", u"[appDirectory]", u"[clipboard]", u"[profile]", u"[speed :array]",
                                 u"[window]", u"[display \"x\"]", u"[print \"x\" \"x.pdf\"]"})
    CHECK(printed(s.run(script)) == "error");
}

TEST_CASE("profile times the workload and speed compares it with the reference", "[platform][scripts]") {
  Scripted<FolderPlatform> s;
  // No timer: nothing can be measured.
  CHECK(printed(s.run(u"[profile :map]")) == "error");
  CHECK(printed(s.run(u"[speed :map]")) == "error");
  s.platform->timers = true;
  // The stepping timer makes every run take two seconds.
  U_val seconds = s.run(u"[profile :map]");
  REQUIRE(seconds.isDouble());
  CHECK(seconds.getDoubleZ() == 2.0);
  U_val speed = s.run(u"[speed :array]");
  REQUIRE(speed.isDouble());
  // The speed is the reference time over the measured time: 5.23 / 2 = 2.615 here and 5.55 / 2 =
  // 2.775 for the map, so the workloads have separate references.
  CHECK(speed.getDoubleZ() == Approx(5.23 / 2));
  speed = s.run(u"[speed :map]");
  REQUIRE(speed.isDouble());
  CHECK(speed.getDoubleZ() == Approx(5.55 / 2));
}
