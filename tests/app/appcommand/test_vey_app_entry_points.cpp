// The small entry points beside the catch-all command: the application of
// an evaluator, the report date, the icon cache's first-level folders made
// once, and the effect editor's answers that need no parse (its whole run is
// the console test's).
#include <catch.hpp>

#include "app/appcommand/vey_effect_editor_commands.h"
#include "app/appcommand/vey_icon_cache_folders.h"
#include "k/platform/k_folders.h"
#include "output/output_fixture.h"
#include "test_support.h"

using namespace outputTest;

namespace {

// Calls the static entry point with the platform and evaluator given separately, which lets the
// last test pass an evaluator that has no application.
U_val run(OutputFixture& f, const char16_t* args) {
  U_val rest = U::read(args);
  return Vey_app::effectEditorCommand(f.platform, &f.ev, rest.getArrayZ());
}

}  // namespace

TEST_CASE("The application of an evaluator, and the report date", "[app][appCommand]") {
  OutputFixture f;
  CHECK(Vey_app::fromEvaluator(&f.ev) == f.app);
  // An evaluator without the variable corvel_ and a null evaluator both give null, so callers can
  // pass either without checking first.
  U_evaluator empty;
  CHECK(Vey_app::fromEvaluator(&empty) == nullptr);
  CHECK(Vey_app::fromEvaluator(nullptr) == nullptr);
  // A map of another type under corvel_ is no application.
  empty.setVariable(S::corvel_.get(), U::read(u"{[u_objectType corvelApp]}"), false);
  CHECK(Vey_app::fromEvaluator(&empty) == nullptr);
  CHECK(u8(U_val(Vey_app::reportDateText())) == "Today");
}

TEST_CASE("The icon cache's first-level folders are made once", "[app][appCommand][icons]") {
  OutputFixture f;
  const fs::path temp = K_folders::inUserFolder(u"temp").toStdString();
  fs::remove_all(temp);
  auto ensure = [&](const char16_t* path) { return f.app->ensureIconCacheFolder(U::internSymbol(path)); };
  // A path must begin with temp/icon_cache or the answer is 1. One letter short, temp/icon_cach
  // fails; temp/icon_cacheX passes the prefix but names no folder below it, so it answers 0 and
  // makes nothing.
  CHECK(ensure(u"other/x") == 1);
  CHECK(ensure(u"temp/icon_cach") == 1);
  CHECK(ensure(u"temp/icon_cacheX") == 0);
  CHECK(ensure(u"temp/icon_cache") == 0);
  CHECK_FALSE(fs::exists(temp));
  // The missing parents are made as well, since not even temp existed before this call.
  CHECK(ensure(u"temp/icon_cache/076_28_17_099/a.png") == 0);
  CHECK(fs::is_directory(temp / "icon_cache" / "076_28_17_099"));
  // Once asked for, the folder is not made again.
  fs::remove_all(temp / "icon_cache" / "076_28_17_099");
  // The answer comes from memory and not from the disk. The memory is keyed by the folder, so
  // b.png counts as already served by the request for a.png, although the folder has since been
  // removed.
  CHECK(ensure(u"temp/icon_cache/076_28_17_099/b.png") == 0);
  CHECK_FALSE(fs::exists(temp / "icon_cache" / "076_28_17_099"));
  CHECK(f.app->appCommands().iconFolders().madeFolder(U::internSymbol(u"temp/icon_cache/076_28_17_099")));
  CHECK(ensure(u"temp/icon_cache/100_3_2_1/c.png") == 0);
  CHECK(fs::is_directory(temp / "icon_cache" / "100_3_2_1"));
  fs::remove_all(temp);
}

TEST_CASE("The effect editor's command list and its answers before a description", "[app][appCommand]") {
  CHECK(U_string::toUtf8String(Vey_effectEditorCommands::commandList().c_str()) ==
        "Available commands:\n"
        "[ee 'setVdl \"red to blue peony\"]        -- reset the vdl\n"
        "[ee 'copyVdl]                           -- copy the current vdl to your clipboard\n"
        "[ee 'selectNode 'e2]                    -- show the contents of a node\n"
        "[ee 'setValue 'e2 'launchSpeed 200]     -- set a value in a node\n"
        "[ee 'setValue 'e2]                      -- another way to show the contents of a node\n");

  // A null text marks the values that have none: strings and symbols yield their characters, while
  // a number, an array and an undefined value yield null.
  struct Text {
    U_val value;
    const char* text;
  } texts[] = {
      {U_val(u"plain"), "plain"}, {U_val::newText(u"made"), "made"},      {U_val(S::ok.get()), "ok"},
      {U_val(3), nullptr},        {U_val::newArray({U_val(1)}), nullptr}, {U_val(), nullptr},
  };
  for (const Text& t : texts) {
    const char16_t* got = Vey_effectEditorCommands::textOfValue(t.value);
    if (t.text) {
      REQUIRE(got);
      CHECK(U_string::toUtf8String(got) == t.text);
    } else {
      CHECK(got == nullptr);
    }
  }

  OutputFixture f;
  const std::string missing =
      "Missing effect description.  Set the vdl first, like [ee 'setVdl \"red to blue peony\"].";
  // An empty list, or one that does not start with a symbol, is answered ok and changes nothing.
  CHECK(stringified(run(f, u"[]")) == "ok");
  CHECK(stringified(run(f, u"[7]")) == "ok");
  CHECK(u8(run(f, u"[copyVdl]")) == missing);
  CHECK(u8(run(f, u"[selectNode e2]")) == missing);
  // The missing description is noticed before the command's name is looked at, so even an unknown
  // name gets this answer. Only setVdl passes, because it is what supplies the description.
  CHECK(u8(run(f, u"[frob]")) == missing);
  CHECK(u8(run(f, u"[setVdl]")) == "Missing vdl argument.");
  CHECK(u8(run(f, u"[setVdl 5]")) == "Missing vdl argument.");
  // None of the refused commands may leave a state behind in the evaluator.
  CHECK(stringified(Vey_effectEditorCommands::stateOf(&f.ev)) == "undefined");

  // Without the application object nothing is looked at.
  U_evaluator bare;
  U_val rest = U::read(u"[setVdl \"red peony\"]");
  // The argument is a valid one here, so the refusal comes from the missing application alone.
  CHECK(u8(Vey_app::effectEditorCommand(f.platform, &bare, rest.getArrayZ())) ==
        "The effect editor can only be used while the main Corvel3D window is open");
  CHECK(stringified(Vey_effectEditorCommands::stateOf(&bare)) == "undefined");
}
