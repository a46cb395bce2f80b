// Music > Add song as a person reaches it: the script function behind the
// menu item, its file dialog answered, runs the song-loading job and adds
// the song's row as one undo step; each file that cannot be a song (not
// audio, undecodable, empty, missing) gives a message naming the file and
// the reason, and adds nothing.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/startup/vey_script_startup.h"
#include "app/core/vey_gui_services.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show_tables.h"
#include "k/dialog/k_dialog_operations.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_user_input_provider.h"
#include "k/table/k_row_store_api.h"
#include "playback_fixture.h"

using namespace playbackTest;

namespace {

// The importer's fixture with the tree's script functions evaluated as at
// start-up, and its dialogs answered from lists.
struct MenuFixture {
  Fixture f;
  std::shared_ptr<K_scriptedUserInputs> answers = std::make_shared<K_scriptedUserInputs>();
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();
  Vey_guiServices* services = nullptr;
  Vey_show* show = nullptr;
  MenuFixture() {
    K_dialog::installOperations();
    f.platform->services().userInputs = answers;
    f.platform->services().fileDialogs = files;
    REQUIRE(Vey::init_script_globals(&f.ev, f.platform, false, &services) == Ok);
    show = f.newShow();
    REQUIRE(show);
  }
  ~MenuFixture() {
    f.ev.setVariable(S::apply_script_functions_listener.get(), U_val(), false);
    f.ev.collectGarbage();
    delete services;
  }
  MenuFixture(const MenuFixture&) = delete;
  MenuFixture& operator=(const MenuFixture&) = delete;
  // Chooses the menu item with the file dialog answered with the pathname.
  std::string addSong(const std::u16string& pathname) {
    files->queueAnswer(pathname);
    U_val out;
    f.ev.evaluateText(&out, u"[safeAddAudio corvel_]");
    return text(out);
  }
  U_array* songRows() { return show->tables().session(Vey_tables::KindSongs)->rowStore()->rows(); }
  // The messages that said a song could not be added.
  std::vector<std::string> refusals() const {
    std::vector<std::string> out;
    for (const std::string& said : answers->messages())
      if (said.find("could not be added") != std::string::npos) out.push_back(said);
    return out;
  }
};

}  // namespace

TEST_CASE("Add song: the chosen WAV becomes one song row of its length, one undo step", "[songImport][addSongMenu]") {
  MenuFixture m;
  const std::u16string wav = m.f.scratch.file("Opening theme.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 440, 12000, 3000, 8000));
  const int steps = m.show->tables().session(Vey_tables::KindSongs)->rowStore()->numUndoSteps();
  CHECK_FALSE(m.show->tables().hasUnsavedChanges());
  const std::string answer = m.addSong(wav);
  INFO((m.refusals().empty() ? std::string() : m.refusals().back()));
  CHECK(answer == "ok");
  CHECK(m.refusals().empty());
  REQUIRE(m.songRows()->length() == 1);
  U_map* row = m.songRows()->mapAtIndexZ(0);
  CHECK(u8(row->symbolAtKey(S::songName.get())->name_) == "Opening theme.wav");
  int32_t duration = 0;
  REQUIRE(row->intAtKeyPermissive(S::duration.get(), &duration) == Ok);
  CHECK(duration == 3000);
  CHECK(m.show->tables().session(Vey_tables::KindSongs)->rowStore()->numUndoSteps() == steps + 1);
  CHECK(m.show->tables().hasUnsavedChanges());
  // The row finds its sound: the saved show will hold it.
  CHECK(m.show->songAssetsList().getArrayZ()->length() == 1);
}

TEST_CASE("Add song: a file that cannot be a song is named with the reason, and nothing is added",
          "[songImport][addSongMenu]") {
  MenuFixture m;
  const std::string fakeWave = std::string("RIFF\x24\0\0\0WAVEjunk", 16) + std::string(300, '\x5a');
  struct Case {
    std::u16string pathname;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {m.f.write("Holiday photo.wav", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0')),
       "is not a sound file"},
      {m.f.write("Broken take.wav", fakeWave), "cannot be decoded"},
      {m.f.write("Nothing.wav", ""), "is empty"},
      {m.f.scratch.file("Never there.wav"), "not found"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.pathname));
    const size_t before = m.refusals().size();
    CHECK(m.addSong(c.pathname) == "error");
    const std::vector<std::string> said = m.refusals();
    REQUIRE(said.size() == before + 1);
    CHECK(said.back().find(u8(c.pathname)) != std::string::npos);
    CHECK(said.back().find(c.reason) != std::string::npos);
    CHECK(m.songRows()->length() == 0);
    CHECK_FALSE(m.show->tables().hasUnsavedChanges());
  }
  CHECK(cacheNames().empty());
}
