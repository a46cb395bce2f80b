// The File menu's export and render commands and the Effects and Music
// menus' additions, run from the script-function file with their dialogs
// answered from scripted lists: the file each writes (and how it starts),
// the question before a firing script is written, a cancelled dialog that
// writes nothing, a show with errors that writes nothing, and the commands
// that need a show saying so.
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_file_dialogs.h"
#include "menus/scripted_app.h"
#include "u/text/u_reader.h"

using namespace menuScripts;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;

namespace {

// Compared with the whole message list, so a command that says this and then something more fails
// too. The two leading bars are part of the recorded text and have to match.
const std::vector<std::string> kNeedShow = {"||Please open or create a show first."};

// Two cues on a Cobra module, rail 10, that export without a warning, and
// the effects they fire.
const char16_t* const kCleanCues =
    u"[{[actionTime 1000] [partNumber p1] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}"
    u" {[actionTime 2200] [partNumber p2] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}]";
// A cue on a module type no firing system has: an export error.
const char16_t* const kBadModuleCues =
    u"[{[actionTime 4000] [partNumber p1] [railAddress \"10\"] [pinAddress \"1\"] [moduleType no_such_module_type]}]";
// A good cue and one on a pin its module lacks: a warning in the dry run,
// which the export itself refuses.
const char16_t* const kRefusedCues =
    u"[{[actionTime 4000] [partNumber p1] [railAddress \"10\"] [pinAddress \"99\"] [moduleType cobra_18m_100ths]}"
    u" {[actionTime 6000] [partNumber p2] [railAddress \"10\"] [pinAddress \"1\"] [moduleType cobra_18m_100ths]}]";
// A clean cue and an empty one: a warning only.
const char16_t* const kWarnedCues =
    u"[{[actionTime 4000] [partNumber p1] [railAddress \"10\"] [pinAddress \"1\"] [moduleType cobra_18m_100ths]}"
    u" {[actionTime 9000]}]";
// The part numbers are the ones the cue lists above refer to, and the descriptions are what the
// tests look for in a written file: p1 shows up as "E-peony" and p2 as "F-peony". Changing either
// side alone breaks those checks.
const char16_t* const kParts =
    u"[{[partNumber p1] [description \"E-peony\"] [partType shell]}"
    u" {[partNumber p2] [description \"F-peony\"] [partType shell]}]";

// A show whose script holds only the cues given.
void addCues(ScriptedApp& s, const char16_t* cues) {
  // The show is made first, from an empty list, so that the effects and cues below have a show to
  // go into. The value read is a temporary that lasts to the end of this statement, so its array
  // pointer is good for this call only.
  REQUIRE(s.f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addRows(s.f.app, KindParts, kParts, {});
  addRows(s.f.app, KindScript, cues, {});
  // Leaves no cue selected, whatever adding the rows did to the selection, so that each test
  // starts its export from the same state.
  storeOf(s.f.app, KindScript)->unselectAllRows();
}

// Puts a scripted file dialog service in place of the platform's and shares it with the caller,
// who queues answers on it and reads its requests afterwards. Call it before running a command
// that may open a file dialog; a second call would leave the first object unused by the
// application.
std::shared_ptr<K_scriptedFileDialogs> fileDialogs(ScriptedApp& s) {
  auto dialogs = std::make_shared<K_scriptedFileDialogs>();
  s.f.platform->services().fileDialogs = dialogs;
  return dialogs;
}

// Names only, without going into subfolders. The order of a directory iterator is unspecified, so
// the tests compare the whole list only where a single file is expected and otherwise check the
// count. Storing a path as a std::string relies on the native path type of POSIX systems.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// Catch runs the test body anew for each section, so each one gets its own application, show,
// dialog queue and scratch folder.
TEST_CASE("A firing script is written to the file chosen once its summary is agreed", "[app][menus][fileCommands]") {
  ScriptedApp s;
  addCues(s, kCleanCues);
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();

  SECTION("agreed and saved") {
    // Two separate queues are at work: this one answers the summary question, and the one on the
    // file dialogs gives the path. Both are needed for the command to reach the writing.
    s.answers->queueAnswer(U_val(S::ok.get()));
    dialogs->queueAnswer(wide((folder / "show.csv").string()));
    CHECK(s.run(u"[safeExportScript corvel_]") == "ok");
    // The first message is the summary with its question, shown before the file is chosen; the
    // second is the report after writing.
    REQUIRE(s.messages().size() == 2);
    CHECK(contains(s.messages()[0], "No errors or warnings."));
    CHECK(contains(s.messages()[0], "Continue?"));
    CHECK(contains(s.messages()[1], "Summary of exported files"));
    // Required rather than checked, since the lines below read this file.
    REQUIRE(filesIn(folder) == std::vector<std::string>{"show.csv"});
    const std::string written = fileText((folder / "show.csv").string());
    // A search with rfind from position 0 can match only at the start, so this means "begins
    // with". The line end in the text also pins CRLF.
    CHECK(written.rfind("#version 2.0\r\n", 0) == 0);
    CHECK(contains(written, "E-peony"));
  }
  SECTION("the summary not agreed: no file is asked for") {
    // No answer is queued, and the question then counts as cancelled. The same holds for the forms
    // in the tests further down.
    CHECK(s.run(u"[safeExportScript corvel_]") == "cancel");
    CHECK(dialogs->requests().empty());
    CHECK(filesIn(folder).empty());
  }
  SECTION("the save dialog cancelled") {
    s.answers->queueAnswer(U_val(S::ok.get()));
    dialogs->queueCancel();
    CHECK(s.run(u"[safeExportScript corvel_]") == "cancel");
    CHECK(dialogs->requests().size() == 1);
    CHECK(filesIn(folder).empty());
    // Only the summary was shown; the report of exported files has to stay away when nothing was
    // written.
    CHECK(s.messages().size() == 1);
  }
}

TEST_CASE("A firing script with errors is not written; warnings are asked about", "[app][menus][fileCommands]") {
  ScriptedApp s;
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();

  SECTION("errors are shown and nothing is asked") {
    addCues(s, kBadModuleCues);
    // A path is queued although no dialog should open: if the command went on despite the errors,
    // it would find an answer and the check on the requests would show it.
    dialogs->queueAnswer(wide((folder / "show.csv").string()));
    CHECK(s.run(u"[safeExportScript corvel_]") == "error");
    REQUIRE(s.messages().size() == 1);
    CHECK(contains(s.messages()[0], "Errors:"));
    CHECK(dialogs->requests().empty());
  }
  SECTION("warnings go on only when agreed") {
    addCues(s, kWarnedCues);
    // The first run has no answer queued and stops at the warnings. The second run, in the same
    // application with the same cues, differs only in being agreed to.
    CHECK(s.run(u"[safeExportScript corvel_]") == "cancel");
    REQUIRE(s.messages().size() == 1);
    CHECK(contains(s.messages()[0], "Warnings:"));
    CHECK(dialogs->requests().empty());

    s.answers->queueAnswer(U_val(S::ok.get()));
    dialogs->queueAnswer(wide((folder / "warned.csv").string()));
    CHECK(s.run(u"[safeExportScript corvel_]") == "ok");
    CHECK(filesIn(folder) == std::vector<std::string>{"warned.csv"});
  }
  SECTION("a warning the export itself refuses: its errors are shown, nothing is written") {
    addCues(s, kRefusedCues);
    // The dry run finds only a warning about pin 99, so the question is asked and a file is
    // chosen. The refusal comes after that, hence two messages, and the folder must still hold no
    // partly written file.
    s.answers->queueAnswer(U_val(S::ok.get()));
    dialogs->queueAnswer(wide((folder / "refused.csv").string()));
    CHECK(s.run(u"[safeExportScript corvel_]") == "error");
    REQUIRE(s.messages().size() == 2);
    CHECK(contains(s.messages()[0], "Warnings:"));
    CHECK(contains(s.messages()[1], "Errors:"));
    CHECK(filesIn(folder).empty());
  }
  // Runs after whichever section was taken. Only the agreed warnings write a file, so one is the
  // most there can be.
  CHECK(filesIn(folder).size() <= 1);
}

TEST_CASE("The show's tables are exported in the format of the filter chosen", "[app][menus][fileCommands]") {
  ScriptedApp s;
  addCues(s, kCleanCues);
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();
  // Filter 14 is CSV, UTF-8 without a byte-order mark, CRLF; 2 is TXT of
  // the same encoding.
  struct Case {
    const char16_t* command;
    // Given to the dialog without an extension; the export adds the one that belongs to the
    // filter. "tables" with filter 14 becomes "tables.csv", and "text" with filter 2 becomes
    // "text.txt".
    const char* name;
    int filter;
    const char* written;  // the file the export makes
    const char* starts;   // how it starts
    const char* holds;    // a text of its rows
  };
  // The first and last cases run the same command and differ in name and filter, which shows that
  // the filter picks the format: "##scriptRow" is followed by a comma under 14 and by a tab under
  // 2.
  const Case cases[] = {
      {u"[safeExportShow corvel_ 'activeShow undefined]", "tables", 14, "tables.csv", "", "##scriptRow,"},
      {u"[safeExportShow corvel_ 'activeShow :corvelGeneric]", "generic", 14, "generic.csv",
       "FIRING_HEADER_ROW,Time Cue Number,", "E-peony"},
      {u"[safeExportShowDirectorCsv corvel_]", "director", 14, "director.csv", "CUE,HH,MM,SS,FF,", "E-peony"},
      {u"[safeExportShow corvel_ 'activeShow undefined]", "text", 2, "text.txt", "", "##scriptRow\t"},
  };
  // The cases share one application and one folder, so their files add up and are counted after
  // the loop. The names must therefore differ.
  for (const Case& c : cases) {
    INFO(u8(c.command));
    dialogs->queueAnswer(wide((folder / c.name).string()), c.filter);
    CHECK(s.run(c.command) == "ok");
    const std::string written = fileText((folder / c.written).string());
    CHECK(written.rfind(c.starts, 0) == 0);
    CHECK(contains(written, c.holds));
    // The three bytes are the UTF-8 byte-order mark; here rfind must not find them at the start.
    CHECK(written.rfind("\xef\xbb\xbf", 0) == std::string::npos);
    CHECK(contains(written, "\r\n"));
  }
  CHECK(filesIn(folder).size() == std::size(cases));
  // A cancelled dialog writes nothing and says nothing.
  const size_t said = s.messages().size();
  for (const char16_t* command :
       {u"[safeExportShow corvel_ 'activeShow undefined]", u"[safeExportShow corvel_ 'activeShow :corvelGeneric]",
        u"[safeExportShowDirectorCsv corvel_]"}) {
    // One cancel is queued for each command, since each one opens a single save dialog.
    dialogs->queueCancel();
    CHECK(s.run(command) == "cancel");
  }
  CHECK(filesIn(folder).size() == std::size(cases));
  CHECK(s.messages().size() == said);
}

TEST_CASE("The effects shown are exported; the generic effects are not", "[app][menus][fileCommands]") {
  ScriptedApp s;
  addCues(s, kCleanCues);
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();

  SECTION("the show's own effects") {
    // Shows the effects with id 2, which can be exported. The other section leaves id 1 shown, as
    // it is at first, and is refused.
    REQUIRE(s.run(u"[selectParts corvel_ 2]") == "ok");
    dialogs->queueAnswer(wide((folder / "effects").string()), 14);
    CHECK(s.run(u"[safeExportParts corvel_]") == "ok");
    const std::string written = fileText((folder / "effects.csv").string());
    CHECK(contains(written, "p1,"));
    CHECK(contains(written, "F-peony"));
    dialogs->queueCancel();
    CHECK(s.run(u"[safeExportParts corvel_]") == "cancel");
    // The one file is effects.csv from the first run; the cancelled run added none.
    CHECK(filesIn(folder).size() == 1);
  }
  SECTION("the generic effects shown: refused with a reason") {
    // The generic effects are shown at first.
    REQUIRE(s.run(u"[appCommand corvel_ [quote activePartsId]]") == "1");
    CHECK(s.run(u"[safeExportParts corvel_]") == "error");
    REQUIRE(s.messages().size() == 1);
    CHECK(contains(s.messages()[0], "Please show an effects file"));
    // The refusal comes before the save dialog, so no path is asked for in vain.
    CHECK(dialogs->requests().empty());
    CHECK(filesIn(folder).empty());
  }
}

TEST_CASE("The render forms store their answers as the show's settings", "[app][menus][fileCommands]") {
  ScriptedApp s;
  s.addShow();
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();
  // Reads a setting back through the script command, as printed text, so numbers come out with a
  // decimal: 1 reads "1.0". The joined string is a temporary that lives until the run call has
  // returned, which keeps its c_str valid.
  auto setting = [&](const char16_t* name) {
    return s.run((u"[perShowSetting corvel_ '" + std::u16string(name) + u"]").c_str());
  };

  SECTION("the soundtrack's stretch, then the save dialog cancelled") {
    // The form's answer is a list of key and value pairs, with the times as text. They are stored
    // before the save dialog opens, which is why cancelling that dialog does not undo them: "4" is
    // read back as "4.0".
    s.answers->queueAnswer(
        U::read(u"[[soundTrackBeginTime \"1\"] [soundTrackEndTime \"4\"] [soundTrackOutputFormat wav]]"));
    dialogs->queueCancel();
    CHECK(s.run(u"[createSoundTrack corvel_]") == "cancel");
    CHECK(setting(u"soundTrackBeginTime") == "1.0");
    CHECK(setting(u"soundTrackEndTime") == "4.0");
    CHECK(dialogs->requests().size() == 1);
    CHECK(filesIn(folder).empty());
  }
  SECTION("the form cancelled: no setting and no file dialog") {
    // Taken before the commands run, so the check compares with what the new show really had and
    // not with a fixed default.
    const std::string before = setting(u"soundTrackEndTime");
    CHECK(s.run(u"[createSoundTrack corvel_]") == "cancel");
    CHECK(s.run(u"[createMovie corvel_]") == "cancel");
    CHECK(s.run(u"[setCustomRenderSettings corvel_]") == "cancel");
    CHECK(setting(u"soundTrackEndTime") == before);
    CHECK(dialogs->requests().empty());
  }
  SECTION("the movie's size and rate") {
    s.answers->queueAnswer(U::read(u"[[movieRenderFps \"60\"]]"));
    dialogs->queueCancel();
    CHECK(s.run(u"[createMovie corvel_]") == "cancel");
    CHECK(setting(u"movieRenderFps") == "60.0");
    CHECK(dialogs->requests().size() == 1);
  }
  SECTION("the custom render settings ask no file") {
    s.answers->queueAnswer(U::read(u"[[movieRenderFps \"24\"]]"));
    // Answers ok without a file being chosen, unlike the movie command above, which stores the
    // same setting and then goes on to a save dialog.
    CHECK(s.run(u"[setCustomRenderSettings corvel_]") == "ok");
    CHECK(setting(u"movieRenderFps") == "24.0");
    CHECK(dialogs->requests().empty());
  }
  SECTION("a still picture's save dialog cancelled writes nothing") {
    // No form answer is queued, because this command goes straight to the save dialog.
    dialogs->queueCancel();
    CHECK(s.run(u"[createStillImage corvel_]") == "cancel");
    CHECK(dialogs->requests().size() == 1);
    CHECK(filesIn(folder).empty());
  }
}

TEST_CASE("A render's answer says what was written, or why nothing was", "[app][menus][fileCommands]") {
  SECTION("a finished job's success message is shown and the answer is ok") {
    ScriptedApp s;
    s.addShow();
    // The job's own message is shown; the text "refused" passed last must not appear, here or in
    // the failed job below.
    CHECK(s.run(u"[corvelJobAnswer corvel_ '{[successResult {[mySuccessMessage \"Movie written: show.mp4\"]}]}"
                u" \"refused\"]") == "ok");
    CHECK(s.messages() == std::vector<std::string>{"Movie written: show.mp4"});
  }
  SECTION("a job that failed shows its own reason, a cancelled one nothing") {
    ScriptedApp s;
    s.addShow();
    CHECK(s.run(u"[corvelJobAnswer corvel_ '{[errorResult {[errorMessageBig \"disk full\"]}]} \"refused\"]") ==
          "error");
    // The cancelled flag turns an error result into "cancel" and keeps its message from being
    // shown, so "disk full" from the run before remains the only one.
    CHECK(s.run(u"[corvelJobAnswer corvel_ '{[errorResult {[errorMessageBig \"Cancelled.\"] [cancelled true]}]}"
                u" \"refused\"]") == "cancel");
    CHECK(s.messages() == std::vector<std::string>{"disk full"});
  }
  SECTION("a still of a height outside the table says so and writes no file") {
    ScriptedApp s;
    s.addShow();
    auto dialogs = fileDialogs(s);
    const std::filesystem::path folder = newScratchFolder();
    // Sets the height directly, without a form. The setting must be accepted, so that the error
    // below comes from the render and not from here.
    REQUIRE(s.run(u"[setPerShowSetting corvel_ 'movieRenderHeight 480.0]") != "error");
    dialogs->queueAnswer(wide((folder / "low.png").string()));
    CHECK(s.run(u"[createStillImage corvel_]") == "error");
    CHECK(s.messages() == std::vector<std::string>{"unhandled movieRenderHeight 480"});
    CHECK(filesIn(folder).empty());
  }
}

TEST_CASE("A song that is no sound file is refused and the show keeps its songs", "[app][menus][fileCommands]") {
  ScriptedApp s;
  s.addShow();
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();
  const std::filesystem::path bad = folder / "notes.wav";
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before the command opens it.
  std::ofstream(bad) << "these are no samples";
  // The rows may be null when there are no songs, which counts as zero both here and after the
  // command.
  const uint32_t songs = s.rows(Vey_tables::KindSongs) ? s.rows(Vey_tables::KindSongs)->length() : 0;

  dialogs->queueAnswer(wide(bad.string()));
  CHECK(s.run(u"[safeAddAudio corvel_]") == "error");
  REQUIRE(s.messages().size() == 1);
  // The wording is left open; what matters is that a reason is given.
  CHECK_FALSE(s.messages()[0].empty());
  CHECK((s.rows(Vey_tables::KindSongs) ? s.rows(Vey_tables::KindSongs)->length() : 0) == songs);

  dialogs->queueCancel();
  CHECK(s.run(u"[safeAddAudio corvel_]") == "cancel");
  CHECK(s.messages().size() == 1);
}

TEST_CASE("Effects and racks are added from their forms' descriptions", "[app][menus][fileCommands]") {
  ScriptedApp s;
  s.addShow();
  REQUIRE(s.run(u"[selectParts corvel_ 2]") == "ok");
  // Counted after the effects were selected, so that before and after refer to the same rows.
  const uint32_t before = s.rows(KindParts)->length();

  s.answers->queueAnswer(U::read(u"[[description \"3in red peony\"] [partNumber \"RP-3\"] [collection \"2\"]]"));
  CHECK(s.run(u"[addPartFromDescription corvel_]") == "ok");
  REQUIRE(s.rows(KindParts)->length() == before + 1);
  // The new effect is appended, so the old count is its index: with 5 rows before, it sits at
  // index 5. The length required above makes this index valid.
  U_map* added = s.rows(KindParts)->mapAtIndexZ(before);
  // The form gave the part number as text, but the row holds it as a symbol, so it is compared
  // with the interned symbol.
  CHECK(added->symbolAtKey(S::partNumber.get()) == U::internSymbol(u"RP-3"));

  // A cancelled form adds nothing.
  CHECK(s.run(u"[addPartFromDescription corvel_]") == "cancel");
  // The answer queued above was used up by the first run, so both forms come back cancelled.
  CHECK(s.run(u"[addRackPartFromDescription corvel_]") == "cancel");
  CHECK(s.rows(KindParts)->length() == before + 1);
}

TEST_CASE("The export, render and add commands without an open show say so and ask nothing",
          "[app][menus][fileCommands]") {
  const char16_t* const commands[] = {
      u"[safeExportScript corvel_]",
      u"[safeExportShow corvel_ 'activeShow undefined]",
      u"[safeExportShow corvel_ 'activeShow :corvelGeneric]",
      u"[safeExportShowDirectorCsv corvel_]",
      u"[createStillImage corvel_]",
      u"[createMovie corvel_]",
      u"[createSoundTrack corvel_]",
      u"[setCustomRenderSettings corvel_]",
      u"[safeAddAudio corvel_]",
      u"[addPartFromDescription corvel_]",
      u"[addRackPartFromDescription corvel_]",
  };
  for (const char16_t* command : commands) {
    INFO(u8(command));
    // A new application for each command, with no show added, so the messages compared below come
    // from that command alone.
    ScriptedApp s;
    auto dialogs = fileDialogs(s);
    CHECK(s.run(command) == "error");
    CHECK(s.messages() == kNeedShow);
    CHECK(dialogs->requests().empty());
  }
}

TEST_CASE("Sync with network without anyone signed in sends nothing and says why", "[app][menus][fileCommands]") {
  // A port on this machine that takes no connection, should a request go.
  setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1);
  for (const char16_t* command :
       {u"[safeSyncWithNetwork corvel_ false true]", u"[safeSyncWithNetwork corvel_ true false]"}) {
    INFO(u8(command));
    ScriptedApp s;
    // With a show open, the missing sign-in is the one thing left to complain about.
    s.addShow();
    CHECK(s.run(command) == "error");
    const std::vector<std::string> said = {"||Please sign in to your Corvel account first (File > Account...)."};
    CHECK(s.messages() == said);
  }
}

TEST_CASE("A script download needs a readable file and sends nothing when cancelled", "[app][menus][fileCommands]") {
  ScriptedApp s;
  s.addShow();
  auto dialogs = fileDialogs(s);
  const std::filesystem::path folder = newScratchFolder();

  dialogs->queueCancel();
  CHECK(s.run(u"[safeDownloadScript corvel_ 'pd 1]") == "cancel");
  CHECK(s.messages().empty());

  // The file is named but never created, so the dialog succeeds and the reading fails.
  dialogs->queueAnswer(wide((folder / "missing.pdm").string()));
  CHECK(s.run(u"[safeDownloadScript corvel_ 'pd 3]") == "error");
  const std::vector<std::string> said = {"||Error reading file."};
  // Compared whole, which also confirms that the cancelled run before it left no message.
  CHECK(s.messages() == said);
}
