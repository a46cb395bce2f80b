// The open and save dialogs through zenity: a fake zenity on PATH records its
// arguments, prints the answer the test gives it and ends with the status
// the test gives it. A dialog without a folder of its caller's opens in the
// user's documents.
#include <catch.hpp>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "display_test_support.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/win32/k_win32_file_dialogs.h"

namespace {

// Works through the environment: the constructor puts a script named zenity first on PATH,
// answer() sets the variables that script reads, and arguments() reads back what it was called
// with. Call answer() before opening a dialog, since the script sees only the environment it is
// started with.
struct FakeZenity {
  K_selfTestScratch scratch;
  // One argument per line. Each run of the script overwrites it, so it holds the latest dialog's
  // arguments only.
  std::string record;

  FakeZenity() {
    REQUIRE(scratch.ok());
    REQUIRE(mkdir(scratch.path("bin").c_str(), 0700) == 0);
    record = scratch.path("args.txt");
    // The answer is printed only when it is not empty, and the last line alone decides the exit
    // status, so a test can combine a printed path with a cancel.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                         "'\n[ -n \"$FAKE_ZENITY_ANSWER\" ] && printf '%s\\n' \"$FAKE_ZENITY_ANSWER\"\n"
                         "exit \"${FAKE_ZENITY_STATUS:-0}\"\n";
    REQUIRE(scratch.write("bin/zenity", script));
    // Without the execute bit the search along PATH would not run this file.
    REQUIRE(chmod(scratch.path("bin/zenity").c_str(), 0700) == 0);
    // The fake's folder comes first so that it is found before an installed zenity; the old
    // entries stay for other commands.
    std::string path = scratch.path("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
  }
  void answer(const char* pathname, int status) {
    setenv("FAKE_ZENITY_ANSWER", pathname, 1);
    setenv("FAKE_ZENITY_STATUS", std::to_string(status).c_str(), 1);
  }
  // Gives the empty text while the record does not exist, that is, before the script has first
  // run.
  std::string arguments() const {
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST_CASE("The open dialog passes the filters to zenity and finds the chosen name's filter", "[fileDialogs]") {
  requireDisplay();
  FakeZenity fake;
  DisplayPlatform platform;
  platform.services().fileDialogs = std::make_shared<K_zenityFileDialogs>();
  char16_t buffer[256];
  int chosen = -1;

  // Capacity 1 answers without a dialog.
  fake.answer("/srv/never.csv", 0);
  CHECK(platform.getFilenameToOpen(buffer, 1, u"PDF files\\*.pdf\\\\", nullptr, nullptr, nullptr, 0, &chosen,
                                   nullptr) == 1);
  // The script creates the record, so an empty text here shows that no dialog was started.
  CHECK(fake.arguments().empty());

  fake.answer("/srv/shows/July 4.CSV", 0);
  // The filters are name and pattern pairs parted by backslashes, counted from 0. The answer ends
  // in .CSV, which fits *.csv despite its case, so pair 1 is reported.
  REQUIRE(platform.getFilenameToOpen(buffer, 256, u"PDF files\\*.pdf\\CSV files\\*.csv\\\\", u"/srv/shows",
                                     u"Open a show", nullptr, 0, &chosen, nullptr) == Ok);
  CHECK(U_val(buffer).toStdString() == "/srv/shows/July 4.CSV");
  CHECK(chosen == 1);
  CHECK(fake.arguments() ==
        "--file-selection\n--title=Open a show\n--filename=/srv/shows/\n--file-filter=PDF files | *.pdf\n"
        "--file-filter=CSV files | *.csv\n");

  // Exit status 1 is cancel.
  fake.answer("/srv/shows/a.pdf", 1);
  // Clears the 1 left by the call before. The cancelled run still prints a path that fits filter
  // 0, so an unchanged -1 shows that the exit status decides, not the output.
  chosen = -1;
  CHECK(platform.getFilenameToOpen(buffer, 256, u"PDF files\\*.pdf\\\\", nullptr, nullptr, nullptr, 0, &chosen,
                                   nullptr) == 1);
  CHECK(chosen == -1);
}

TEST_CASE("The save dialog asks before overwriting and adds the default extension", "[fileDialogs]") {
  requireDisplay();
  FakeZenity fake;
  DisplayPlatform platform;
  platform.services().fileDialogs = std::make_shared<K_zenityFileDialogs>();
  char16_t buffer[256];
  int chosen = -1;
  fake.answer("/srv/out/finale", 0);
  // Index 1 counts from 0 and means Everything. The answer "finale" has no extension, so "txt" is
  // added after a dot.
  REQUIRE(platform.getFilenameToSave(buffer, 256, u"Scripts\\*.txt;*.csv\\Everything\\*.*\\\\", u"/srv/out",
                                     u"Save the script", u"txt", u"show.txt", 1, &chosen, nullptr) == Ok);
  CHECK(U_val(buffer).toStdString() == "/srv/out/finale.txt");
  CHECK(chosen == 0);
  // The caller's filter entry is given first, so that zenity preselects it.
  CHECK(fake.arguments() ==
        "--file-selection\n--save\n--confirm-overwrite\n--title=Save the script\n--filename=/srv/out/show.txt\n"
        "--file-filter=Everything | *.*\n--file-filter=Scripts | *.txt *.csv\n");
}

// Callers end the part with a newline to match a whole argument: without it, the home folder's
// path would also be found inside that of its Documents folder.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_CASE("A dialog its caller gives no folder opens in the user's documents", "[fileDialogs]") {
  requireDisplay();
  FakeZenity fake;
  DisplayPlatform platform;
  platform.services().fileDialogs = std::make_shared<K_zenityFileDialogs>();
  const std::string home = fake.scratch.path("home");
  REQUIRE(mkdir(home.c_str(), 0700) == 0);
  const char* before = getenv("HOME");
  // Copied because the setenv below may invalidate the pointer; afterwards the pointer only tells
  // whether HOME was set.
  const std::string saved = before ? before : "";
  // The platform already exists here, so the checks below need HOME to be read when a dialog
  // opens.
  setenv("HOME", home.c_str(), 1);
  char16_t buffer[256];
  int chosen = -1;
  fake.answer("/srv/out/a.vey", 0);
  // No Documents folder: the home folder; with one: the documents.
  REQUIRE(platform.getFilenameToSave(buffer, 256, u"Shows\\*.vey\\\\", nullptr, u"Save show as", nullptr, nullptr, 0,
                                     &chosen, nullptr) == Ok);
  CHECK(contains(fake.arguments(), "--filename=" + home + "/\n"));
  // Made between two calls on the same platform: the folder must be looked up anew for each
  // dialog.
  REQUIRE(mkdir((home + "/Documents").c_str(), 0700) == 0);
  REQUIRE(platform.getFilenameToSave(buffer, 256, u"Shows\\*.vey\\\\", nullptr, u"Save show as", nullptr, u"July.vey",
                                     0, &chosen, nullptr) == Ok);
  CHECK(contains(fake.arguments(), "--filename=" + home + "/Documents/July.vey\n"));
  REQUIRE(platform.getFilenameToOpen(buffer, 256, u"Shows\\*.vey\\\\", nullptr, u"Open show", nullptr, 0, &chosen,
                                     nullptr) == Ok);
  CHECK(contains(fake.arguments(), "--filename=" + home + "/Documents/\n"));
  // A suggestion with its own folder (the show's file) keeps it.
  REQUIRE(platform.getFilenameToSave(buffer, 256, u"Shows\\*.vey\\\\", nullptr, u"Save show as", nullptr,
                                     u"/srv/shows/July.vey", 0, &chosen, nullptr) == Ok);
  CHECK(contains(fake.arguments(), "--filename=/srv/shows/July.vey\n"));
  // An unset HOME is removed again, as an empty value would be a different state.
  if (before) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
}
