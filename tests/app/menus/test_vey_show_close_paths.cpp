// The File menu's show commands and quitting, with the message boxes and the
// file dialogs answered from scripted lists: every way a person closes,
// replaces or quits a show with unsaved changes asks the one question
// (save, don't save, cancel) first; Cancel keeps the show as it was, Don't
// save lets it go, Save writes it and then lets it go, and a save that fails
// keeps it. An unchanged show goes without a question.
#include <catch.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/show/vey_show.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_zip_image.h"
#include "k/k_test_support.h"
#include "menus/scripted_app.h"

using menuScripts::ScriptedApp;
using Vey_tables::KindBlueprints;
using Vey_tables::KindPositions;

namespace {

namespace fs = std::filesystem;

const char kQuestion[] = "||Save the changes to this show before closing it?";

// The scripted application with scripted file dialogs and a folder for
// the show files it writes.
struct ShowCommands : ScriptedApp {
  std::shared_ptr<K_scriptedFileDialogs> dialogs = std::make_shared<K_scriptedFileDialogs>();
  std::string folder = newScratchFolder();
  ShowCommands() { f.platform->services().fileDialogs = dialogs; }

  // A new show of nine positions, then changed: a tenth added.
  int32_t changedShow() {
    const int32_t id = unchangedShow();
    CHECK(run(u"[addPosition corvel_]") != "error");
    REQUIRE(unsaved(0));
    return id;
  }
  int32_t unchangedShow() {
    REQUIRE(run(u"[newShow corvel_ :addInitialLaunchPosition]") != "0");
    REQUIRE_FALSE(unsaved(int(f.app->shows()->numShows()) - 1));
    return f.app->activeShow()->instanceNumber();
  }
  bool unsaved(int index) {
    return run((u"[nthShowHasUnsavedChanges corvel_ " + wide(std::to_string(index)) + u"]").c_str()) == "true";
  }
  int positions() { return int(rows(KindPositions)->length()); }
  // The questions asked so far about unsaved changes.
  int questions() const {
    int n = 0;
    for (const std::string& m : messages())
      if (m == kQuestion) ++n;
    return n;
  }
  // The title of the last dialog asked.
  std::string lastTitle() const {
    const U_val& options = answers->requests().back();
    const U_array* list = options.isArray() ? options.getArrayZ() : nullptr;
    for (uint32_t i = 0; list && i + 1 < list->length(); ++i)
      if (list->symbolAtIndexZ(i) == S::kw_title.get()) return u8(list->valAtIndex(i + 1).getWcsPermissive());
    return "";
  }
  void answer(const char16_t* button) { answers->queueAnswer(U_val(U::internSymbol(button))); }
  std::string path(const char* name) const { return folder + "/" + name; }
  // A show file of nine positions, saved from a show of its own.
  std::string savedShowFile(const char* name) {
    const std::string file = path(name);
    unchangedShow();
    REQUIRE(run((u"[saveShow corvel_ \"" + wide(file) + u"\"]").c_str()) == "ok");
    REQUIRE(run(u"[closeShow corvel_]") == "ok");
    return file;
  }
};

}  // namespace

TEST_CASE("The unsaved-changes question on a show's close paths", "[app][menus][showCommands]") {
  struct Path {
    const char* name;
    const char16_t* command;
    // Whether the show goes once it may (New and Open put another in its place).
    bool replaces;
  };
  const Path paths[] = {
      {"File > Close", u"[safeCloseShow corvel_]", false},
      {"File > New", u"[safeNewShow corvel_ :addInitialLaunchPosition]", true},
  };
  for (const Path& p : paths) {
    INFO(p.name);
    SECTION(std::string(p.name) + ": Cancel keeps the show, changes and all") {
      ShowCommands s;
      const int32_t id = s.changedShow();
      s.answer(u"cancel");
      CHECK(s.run(p.command) == "cancel");
      CHECK(s.questions() == 1);
      CHECK(s.f.app->shows()->numShows() == 1);
      CHECK(s.f.app->activeShow()->instanceNumber() == id);
      CHECK(s.unsaved(0));
      CHECK(s.positions() == 10);
      // The question is titled with the show it is about (its name still to
      // translate: this application has no language table).
      CHECK(s.lastTitle() == "||Unnamed show");
      CHECK(s.answers->anyRequestHas(S::kw_buttons.get()));
    }
    SECTION(std::string(p.name) + ": Don't save lets the show go, its changes with it") {
      ShowCommands s;
      const int32_t id = s.changedShow();
      s.answer(u"no");
      CHECK(s.run(p.command) != "cancel");
      CHECK(s.questions() == 1);
      CHECK(s.f.app->shows()->showById(id) == nullptr);
      CHECK(s.f.app->shows()->numShows() == (p.replaces ? 1u : 0u));
      CHECK(s.dialogs->requests().empty());
    }
    SECTION(std::string(p.name) + ": Save writes the show to the file asked for, then lets it go") {
      ShowCommands s;
      const int32_t id = s.changedShow();
      const std::string file = s.path("saved.vey");
      s.answer(u"yes");
      s.dialogs->queueAnswer(wide(file));
      CHECK(s.run(p.command) != "cancel");
      CHECK(s.questions() == 1);
      CHECK(s.f.app->shows()->showById(id) == nullptr);
      REQUIRE(fs::exists(file));
      // Opened again, the show has the ten positions it was closed with.
      REQUIRE(s.run((u"[openShow corvel_ \"" + wide(file) + u"\"]").c_str()) == "ok");
      CHECK(s.positions() == 10);
    }
    SECTION(std::string(p.name) + ": a save that fails keeps the show and says why") {
      ShowCommands s;
      const int32_t id = s.changedShow();
      s.answer(u"yes");
      s.dialogs->queueAnswer(wide(s.path("no/such/folder/saved.vey")));
      CHECK(s.run(p.command) == "cancel");
      CHECK(s.f.app->activeShow()->instanceNumber() == id);
      CHECK(s.unsaved(0));
      CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    }
    SECTION(std::string(p.name) + ": a cancelled save dialog keeps the show") {
      ShowCommands s;
      const int32_t id = s.changedShow();
      s.answer(u"yes");
      s.dialogs->queueCancel();
      CHECK(s.run(p.command) == "cancel");
      CHECK(s.f.app->activeShow()->instanceNumber() == id);
      CHECK(s.unsaved(0));
    }
    SECTION(std::string(p.name) + ": an unchanged show goes without a question") {
      ShowCommands s;
      const int32_t id = s.unchangedShow();
      CHECK(s.run(p.command) != "cancel");
      CHECK(s.messages().empty());
      CHECK(s.f.app->shows()->showById(id) == nullptr);
    }
  }
}

TEST_CASE("File > New puts a new show of its options in the active show's place", "[app][menus][showCommands]") {
  SECTION("the menu's three options: nine positions and the built-in blueprints, nothing unsaved") {
    ShowCommands s;
    const std::string id =
        s.run(u"[safeNewShow corvel_ :addInitialLaunchPosition :addInitialBlueprints :applyDefaultBlueprints]");
    REQUIRE(s.f.app->activeShow());
    CHECK(id == std::to_string(s.f.app->activeShow()->instanceNumber()));
    CHECK(s.positions() == 9);
    CHECK(s.rows(KindBlueprints)->length() == 48);
    CHECK_FALSE(s.unsaved(0));
    CHECK(s.messages().empty());
  }
  SECTION("a second New replaces the first show: still one open") {
    ShowCommands s;
    s.run(u"[safeNewShow corvel_ :addInitialLaunchPosition]");
    const int32_t first = s.f.app->activeShow()->instanceNumber();
    s.run(u"[safeNewShow corvel_ :addInitialLaunchPosition]");
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->activeShow()->instanceNumber() != first);
  }
}

TEST_CASE("File > Open asks for the file, then about the changed show it replaces", "[app][menus][showCommands]") {
  SECTION("a cancelled open dialog asks nothing and changes nothing") {
    ShowCommands s;
    const int32_t id = s.changedShow();
    s.dialogs->queueCancel();
    CHECK(s.run(u"[safeOpenShow corvel_]") == "cancel");
    CHECK(s.messages().empty());
    CHECK(s.f.app->activeShow()->instanceNumber() == id);
    CHECK(s.unsaved(0));
  }
  SECTION("Cancel to the question opens nothing") {
    ShowCommands s;
    const std::string file = s.savedShowFile("other.vey");
    const int32_t id = s.changedShow();
    s.dialogs->queueAnswer(wide(file));
    s.answer(u"cancel");
    CHECK(s.run(u"[safeOpenShow corvel_]") == "cancel");
    CHECK(s.questions() == 1);
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->activeShow()->instanceNumber() == id);
    CHECK(s.positions() == 10);
  }
  SECTION("Don't save: the file's show takes the changed show's place") {
    ShowCommands s;
    const std::string file = s.savedShowFile("other.vey");
    const int32_t id = s.changedShow();
    s.dialogs->queueAnswer(wide(file));
    s.answer(u"no");
    CHECK(s.run(u"[safeOpenShow corvel_]") == "ok");
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->shows()->showById(id) == nullptr);
    CHECK(s.positions() == 9);
    CHECK(s.run(u"[showTitle corvel_ [activeShowId corvel_]]") == "#[\"other.vey\"]");
  }
  SECTION("a file that does not open says why and the changed show stays, changes and all") {
    ShowCommands s;
    const std::string file = s.path("broken.vey");
    {
      std::FILE* out = std::fopen(file.c_str(), "wb");
      REQUIRE(out);
      std::fputs("not a show", out);
      std::fclose(out);
    }
    const int32_t id = s.changedShow();
    s.dialogs->queueAnswer(wide(file));
    s.answer(u"no");
    CHECK(s.run(u"[safeOpenShow corvel_]") == "error");
    CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->activeShow()->instanceNumber() == id);
    CHECK(s.positions() == 10);
  }
}

TEST_CASE("File > Save and Save as", "[app][menus][showCommands]") {
  SECTION("Save of a show without a file asks for one; then it saves there without asking") {
    ShowCommands s;
    s.changedShow();
    const std::string file = s.path("mine.vey");
    s.dialogs->queueAnswer(wide(file));
    CHECK(s.run(u"[safeSaveShow corvel_ true]") == "ok");
    CHECK(s.dialogs->requests().size() == 1);
    CHECK_FALSE(s.unsaved(0));
    CHECK(s.run(u"[showTitle corvel_ [activeShowId corvel_]]") == "#[\"mine.vey\"]");
    const std::vector<std::string> names = K_zipImage::Reader(file).names();
    CHECK(std::find(names.begin(), names.end(), "version.txt") != names.end());
    CHECK(std::find(names.begin(), names.end(), "show_tables.txt") != names.end());
    CHECK(s.run(u"[addPosition corvel_]") != "error");
    CHECK(s.run(u"[safeSaveShow corvel_ true]") == "ok");
    CHECK(s.dialogs->requests().size() == 1);
    CHECK_FALSE(s.unsaved(0));
  }
  SECTION("Save as asks even for a show with a file") {
    ShowCommands s;
    s.changedShow();
    s.dialogs->queueAnswer(wide(s.path("first.vey")));
    CHECK(s.run(u"[safeSaveShow corvel_ true]") == "ok");
    s.dialogs->queueAnswer(wide(s.path("second.vey")));
    CHECK(s.run(u"[safeSaveShow corvel_ false]") == "ok");
    CHECK(s.dialogs->requests().size() == 2);
    CHECK(fs::exists(s.path("second.vey")));
    CHECK(s.run(u"[showTitle corvel_ [activeShowId corvel_]]") == "#[\"second.vey\"]");
  }
  SECTION("without a show, the commands say so") {
    ShowCommands s;
    for (const char16_t* command : {u"[safeSaveShow corvel_ true]", u"[safeCloseShow corvel_]"}) {
      INFO(u8(command));
      CHECK(s.run(command) == "error");
    }
    CHECK(s.messages() == std::vector<std::string>(2, "||Please open or create a show first."));
  }
}

TEST_CASE("Quit asks about every changed show first; Cancel keeps them all", "[app][menus][showCommands]") {
  SECTION("one Cancel among the shows keeps the program and every show") {
    ShowCommands s;
    const int32_t first = s.changedShow();
    const int32_t second = s.changedShow();
    REQUIRE(s.unsaved(0));
    s.answer(u"no");
    s.answer(u"cancel");
    CHECK(s.run(u"[safeQuit corvel_]") == "cancel");
    CHECK(s.questions() == 2);
    CHECK(s.f.app->shows()->showById(first) != nullptr);
    CHECK(s.f.app->shows()->showById(second) != nullptr);
    CHECK(s.unsaved(0));
    CHECK(s.unsaved(1));
  }
  SECTION("once every show may go, the application's quit runs (without a window it answers error)") {
    ShowCommands s;
    s.changedShow();
    s.unchangedShow();
    s.answer(u"no");
    CHECK(s.run(u"[safeQuit corvel_]") == "error");
    CHECK(s.questions() == 1);
    // Typed without its argument it takes corvel_.
    s.answer(u"no");
    CHECK(s.run(u"[safeQuit]") == "error");
    CHECK(s.questions() == 2);
  }
}

TEST_CASE("File > Open of a show whose idle backup is beside it asks which to open", "[app][menus][showCommands]") {
  ShowCommands s;
  const std::string file = s.savedShowFile("kept.vey");
  const std::string backup = s.path("kept_bkp~.txt");
  // The show opened, a tenth position added and backed up while idle, then
  // the program gone without saving or dropping it.
  REQUIRE(s.run((u"[openShow corvel_ \"" + wide(file) + u"\"]").c_str()) == "ok");
  REQUIRE(s.run(u"[addPosition corvel_]") != "error");
  s.f.app->shows()->backUpChangedShows();
  REQUIRE(fs::exists(backup));
  REQUIRE(s.run(u"[closeShow corvel_]") == "ok");
  REQUIRE(fs::exists(backup));

  const struct {
    const char16_t* button;
    int positions;
  } cases[] = {{u"ok", 10}, {u"cancel", 9}};
  for (const auto& c : cases) {
    INFO(u8(c.button));
    const size_t before = s.messages().size();
    s.dialogs->queueAnswer(wide(file));
    s.answer(c.button);
    CHECK(s.run(u"[safeOpenShow corvel_]") == "ok");
    REQUIRE(s.messages().size() == before + 1);
    // The question names the backup and says where it is.
    const std::string question = s.messages().back();
    CHECK(question.find("kept_bkp~.txt") != std::string::npos);
    CHECK(question.find("beside the show file") != std::string::npos);
    CHECK(s.positions() == c.positions);
    // Closed as the program would be left: the backup stays.
    REQUIRE(s.run(u"[closeShow corvel_]") == "ok");
  }
  // Without a backup nothing is asked.
  fs::remove(backup);
  const size_t before = s.messages().size();
  s.dialogs->queueAnswer(wide(file));
  CHECK(s.run(u"[safeOpenShow corvel_]") == "ok");
  CHECK(s.messages().size() == before);
  CHECK(s.positions() == 9);
}
