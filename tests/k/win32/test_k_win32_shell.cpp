// Files, folders and addresses handed to the desktop: a fake xdg-open on PATH
// records the arguments it was started with, one a line, and a line "--"
// after each start.
#include <catch.hpp>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "k/win32/fake_opener.h"
#include "k/win32/k_win32_self_test_support.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

// A scratch application with one file, one folder and the recording opener. The members are
// destroyed in reverse order, so the opener goes before the scratch folder it was set up in.
struct FakeOpener {
  K_win32ScratchApp app;
  std::optional<FakeOpenerProgram> program;

  FakeOpener() {
    REQUIRE(app.ok());
    REQUIRE(app.scratch.write("show.pdf", "%PDF"));
    REQUIRE(mkdir(app.scratch.path("Shows").c_str(), 0700) == 0);
    // The opener is built here and not as a plain member because it needs the scratch folder,
    // which must first have passed the checks above.
    program.emplace(app.scratch.path(""));
    std::u16string folder = app.scratch.wideFolder();
    REQUIRE(app.platform->setCurrentDirectory(folder.c_str()) == Ok);
  }
  std::string takeRecord() { return program->takeRecord(); }
};

// A value that is no symbol gives null, so comparing it with ok or error fails the check. Symbols
// are compared by pointer.
U_symbol* answerOf(const U_val& value) { return value.isSymbol() ? value.getSymbolZ() : nullptr; }

}  // namespace

TEST_CASE("openUrl hands over exactly the address, and refuses other schemes", "[shell]") {
  FakeOpener fake;
  U_val out;
  fake.app.platform->openUrl(&out, u"ftp://x");
  CHECK(answerOf(out) == S::error.get());
  fake.app.platform->openUrl(&out, u"javascript:x");
  CHECK(answerOf(out) == S::error.get());
  fake.app.platform->openUrl(&out, nullptr);
  CHECK(answerOf(out) == S::error.get());
  // The refused ones started nothing: the record holds this start alone.
  fake.app.platform->openUrl(&out, u"https://example.com/a b?c=$(x);d");
  CHECK(answerOf(out) == S::ok.get());
  // The space, the $(x) and the semicolon arrive unchanged in a single argument, so no shell has
  // split or expanded the address.
  CHECK(fake.takeRecord() == "https://example.com/a b?c=$(x);d\n--\n");
}

TEST_CASE("openFileWithDefaultApp opens an existing file resolved against the current directory", "[shell]") {
  FakeOpener fake;
  std::string log;
  U::setLogSink([&](const char* bytes, int count) { log.append(bytes, size_t(count)); });
  U_val out;
  fake.app.platform->openFileWithDefaultApp(&out, u"missing.pdf");
  CHECK(answerOf(out) == S::error.get());
  // A folder exists but is not a file, so it is refused just like a missing name.
  fake.app.platform->openFileWithDefaultApp(&out, u"Shows");
  CHECK(answerOf(out) == S::error.get());
  fake.app.platform->openFileWithDefaultApp(&out, u"show.pdf");
  CHECK(answerOf(out) == S::ok.get());
  // The sink refers to the local log, so it is taken out before that string goes away.
  U::setLogSink(nullptr);
  std::string absolute = fake.app.scratch.path("show.pdf");
  CHECK(fake.takeRecord() == absolute + "\n--\n");
  CHECK(log.find("openFileWithDefaultApp() " + absolute) != std::string::npos);
}

TEST_CASE("openFolder opens an existing folder named by its first argument", "[shell]") {
  FakeOpener fake;
  // show.pdf exists but is a file, so openFolder must refuse it. The same array is then emptied
  // and refilled for a number and for a real folder.
  U_array* args = new U_array{U_val(u"show.pdf")};
  CHECK(fake.app.platform->openFolder(nullptr, args) == 1);
  args->setLength(0);
  args->push(U_val(3));
  CHECK(fake.app.platform->openFolder(nullptr, args) == 1);
  CHECK(fake.app.platform->openFolder(nullptr, nullptr) == 1);
  args->setLength(0);
  args->push(U_val(u"Shows"));
  CHECK(fake.app.platform->openFolder(nullptr, args) == Ok);
  U_array::release(args);
  // Just one start is recorded, so none of the three refused calls launched the opener.
  CHECK(fake.takeRecord() == fake.app.scratch.path("Shows") + "\n--\n");
}
