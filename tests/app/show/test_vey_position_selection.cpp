// Selecting positions by group and by name, the show's yes-no queries, its
// dialog expression, and media borrowed from another open show.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/model/vey_asset_cache.h"
#include "app/session/vey_edit_session.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindPositions;

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The selected positions' names, in the order added (by sid: the table's
// extension form sorts the store's rows by name), joined by spaces.
std::string selectedNames(ShowFixture& f) {
  std::string out;
  // This returns a new array, which is released at the end of the function.
  U_array* selected = f.store(KindPositions)->newSelectedRows();
  selected->sortAtKey(U_val(S::sid.get()));
  for (uint32_t i = 0; i < selected->length(); ++i)
    out += (i ? " " : "") + nameOf(selected->mapAtIndexZ(i)->symbolAtKey(S::position.get()));
  U_array::release(selected);
  return out;
}

void positions(ShowFixture& f) {
  // Front has "rack" only in its tag, while Rack 12 and Racks have it in the name, so a search for
  // it shows that both are looked at.
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position #<\"Rack 12\">]} {[position Front] [tags [#<\"@rack_row\">]]} "
                    u"{[position Back] [tags [#<\"@grp\">]]} {[position Side] [tags [#<\"@grp\">]]} "
                    u"{[position Racks]}]") == Ok);
}

void selectOnly(ShowFixture& f, const char16_t* name) {
  // The selection of the script rows is cleared as well, so nothing selected there can affect a
  // test.
  f.show->tables().unselectAllScriptRows();
  f.show->tables().session(KindPositions)->table()->unselectAll();
  U_array* rows = f.store(KindPositions)->rows();
  // Rows are selected by sid, so the name is looked up first. Comparing symbol pointers is enough
  // because both names are interned.
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (rows->mapAtIndexZ(i)->symbolAtKey(S::position.get()) == sym(name))
      f.store(KindPositions)->setSidSelected(rows->mapAtIndexZ(i)->valAtKey(S::sid.get()).getIntZ(), true);
}

}  // namespace

TEST_CASE("selecting a position group", "[show][selection]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  selectOnly(f, u"Front");
  U_val out;
  // The return value tells that the command ran; its answer for the caller is the symbol in out.
  REQUIRE(f.show->selectPositionGroup(&out, sym(u"@grp")) == Ok);
  CHECK(out == U_val(S::ok.get()));
  // Front was selected before and is gone: without a modifier key the group replaces the
  // selection.
  CHECK(selectedNames(f) == "Back Side");
  selectOnly(f, u"Front");
  // The modifier stands for shift, which adds to the selection. It stays set until it is put back
  // to 0 below.
  f.app.keysPlatform()->modifiers = 1;
  REQUIRE(f.show->selectPositionGroup(&out, sym(u"@grp")) == Ok);
  CHECK(selectedNames(f) == "Front Back Side");
  f.app.keysPlatform()->modifiers = 0;
  REQUIRE(f.show->selectPositionGroup(&out, sym(u"@none")) == Ok);
  // A group that no position carries is not an error: the command succeeds and leaves nothing
  // selected.
  CHECK(selectedNames(f).empty());
}

TEST_CASE("selecting positions by name", "[show][selection]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  struct Case {
    std::u16string text;
    const char* answer;
    const char* selected;
  };
  // Leading white space is skipped and case ignored, and a match may be any part of a name or tag.
  // A text with no match clears the selection, while one that is blank or too long is an error and
  // leaves Front selected. The length counts after skipping: 200 letters are refused, but two
  // spaces and 199 letters pass.
  const Case cases[] = {
      {u"  rack", "ok", "Rack 12 Front Racks"},
      {u"\t\nRACK 1", "ok", "Rack 12"},
      {u"@GRP", "ok", "Back Side"},
      {u"nothing", "ok", ""},
      {u"", "error", "Front"},
      {u"   \t", "error", "Front"},
      {std::u16string(200, u'r'), "error", "Front"},
      {u"  " + std::u16string(199, u'r'), "ok", ""},
  };
  for (const Case& c : cases) {
    // Starting each case with Front selected makes an untouched selection visible in the error
    // cases.
    selectOnly(f, u"Front");
    U_val out;
    // The call returns Ok even for a text it refuses; the refusal is only in the answer.
    REQUIRE(f.show->selectPositionsByName(&out, c.text.c_str()) == Ok);
    INFO(u8(c.text));
    CHECK(nameOf(out.getSymbolZ()) == c.answer);
    CHECK(selectedNames(f) == c.selected);
  }
  // With shift the matches join the selection.
  selectOnly(f, u"Back");
  f.app.keysPlatform()->modifiers = 1;
  U_val out;
  REQUIRE(f.show->selectPositionsByName(&out, u"12") == Ok);
  // "12" is found in the middle of the name. Rack 12 is listed first because it has the lower sid,
  // although Back was selected before it.
  CHECK(selectedNames(f) == "Rack 12 Back");
}

TEST_CASE("sort by address, models locked and the dialog expression", "[show][selection]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  auto* script = static_cast<Vey_editSession*>(f.show->tables().session(Vey_tables::KindScript));
  struct Case {
    const char16_t* phrase;
    bool expected;
  };
  // One address field among the sort terms is enough, in descending order too, and the sort( )
  // term is found behind other text. Sorting by eventTime alone does not count.
  const Case cases[] = {
      {u"sort( rack )", true},
      {u"sort( eventTime -rack )", true},
      {u"sort( eventTime )", false},
      {u"foo // sort( tube )", true},
      {u"", false},
      {u"sort( -pinAddress )", true},
  };
  for (const Case& c : cases) {
    script->setTablePhrase(c.phrase);
    INFO(u8(c.phrase));
    CHECK(f.show->sortCriteriaIncludeAddress() == c.expected);
  }
  // A new show has the models unlocked; the query follows the setting as soon as it is changed.
  CHECK_FALSE(f.show->modelsLockedInPlace());
  REQUIRE(f.show->settings().setPerShowSetting(S::modelsLockedInPlace.get(), U_val(true)) == Ok);
  CHECK(f.show->modelsLockedInPlace());

  U_val extra = U::read(u"[1 two]");
  U_val expression =
      f.show->newDialogEventHandler(S::kw_customSortDialogEventNotificationHandler.get(), extra.getArrayZ());
  // Four fixed elements and the two extra ones: 4 + 2 = 6, with "two" at index 5. Without extra
  // arguments, as in the last check, the length is 4.
  REQUIRE(expression.length() == 6);
  U_array* e = expression.getArrayZ();
  CHECK(e->symbolAtIndexZ(0) == S::handleDomEventOptionalArgs.get());
  // The expression holds the show's own script object, so evaluating it reaches this show and no
  // other.
  CHECK(e->mapAtIndexZ(1) == f.show->scriptObjectMap());
  CHECK(e->symbolAtIndexZ(2) == S::event_.get());
  CHECK(e->symbolAtIndexZ(3) == S::kw_customSortDialogEventNotificationHandler.get());
  CHECK(stringified(e->valAtIndex(5)) == "two");
  CHECK(f.show->newDialogEventHandler(S::kw_editPropertiesDialogEventNotificationHandler.get(), nullptr).length() == 4);
}

TEST_CASE("borrowing a song another show has loaded", "[show][selection][borrow]") {
  ShowFixture first{ShowFixture::RealSessions{}};
  auto second = std::make_unique<Vey_show>(&first.app, 0, 1, nullptr);
  // Both shows are listed by hand because borrowing looks for the song among the app's open shows.
  first.app.openShows_ = {first.show.get(), second.get()};
  std::vector<uint8_t> waveform = {1, 2, 3, 4};
  REQUIRE(first.show->addSongAsset(u"song-x.bin", 5000, waveform.data(), 4) == Ok);
  // Borrowing asks for the song by its name, so the first show must know which asset belongs to
  // Tune.
  first.show->setSongArchivalName(sym(u"Tune"), sym(u"song-x.bin"));
  // Both counts are taken after the first show has loaded the song, so any increase comes from the
  // second.
  int audio = first.app.loadedAudioResources;
  size_t opened = first.app.soundPlayer_.opened.size();

  CHECK(second->borrowLoadedSong(sym(u"Other")) == 1);
  REQUIRE(second->borrowLoadedSong(sym(u"Tune")) == Ok);
  Vey_loadedAudioResource* mine = second->songAudioResource(sym(u"Tune"));
  Vey_loadedAudioResource* theirs = first.show->songAudioResource(sym(u"Tune"));
  REQUIRE((mine && theirs && mine != theirs));
  CHECK(mine->show == second.get());
  CHECK(mine->waveform == waveform);
  // The waveform is copied, so each show can drop its own without affecting the other.
  CHECK(mine->waveform.data() != theirs->waveform.data());
  CHECK(mine->durationMs == 5000);
  // Each show has its own sound handle, which is why one more sound is opened below.
  CHECK(mine->soundHandle != theirs->soundHandle);
  CHECK(first.app.soundPlayer_.opened.size() == opened + 1);
  CHECK(first.app.loadedAudioResources == audio + 1);
  // Asked again, the show has it.
  REQUIRE(second->borrowLoadedSong(sym(u"Tune")) == Ok);
  CHECK(first.app.loadedAudioResources == audio + 1);
  second.reset();
  // Destroying the borrowing show gives back its one resource; the first show's stays loaded.
  CHECK(first.app.loadedAudioResources == audio);
}

TEST_CASE("borrowing a model shares its mesh", "[show][selection][borrow]") {
  ShowFixture first{ShowFixture::RealSessions{}};
  auto second = std::make_unique<Vey_show>(&first.app, 0, 1, nullptr);
  first.app.openShows_ = {first.show.get(), second.get()};
  // Nothing is loaded yet, so there is nothing to borrow, even though the other show is open.
  CHECK(second->borrowLoadedModel(sym(u"Stage")) == 1);
  // The first show loads the stage's mesh list from the asset cache.
  std::string bytes = squareMeshListBytes(0);
  std::string path = Vey_assetCache::pathname(u"asset-stage.bin").toStdString();
  REQUIRE(!path.empty());
  // The cache directory may not exist yet, and opening the file does not create it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before loadModel reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  REQUIRE(first.show->loadModel(U_val(sym(u"asset-stage.bin"))) == Ok);
  first.show->setModelArchivalName(sym(u"Stage"), sym(u"asset-stage.bin"));
  int models = first.app.loadedModelResources;

  REQUIRE(second->borrowLoadedModel(sym(u"Stage")) == Ok);
  std::shared_ptr<Vey_loadedModelResource> mine = second->modelResourceByModelName(sym(u"Stage"));
  std::shared_ptr<Vey_loadedModelResource> theirs = first.show->modelResourceByModelName(sym(u"Stage"));
  REQUIRE((mine && theirs && mine != theirs));
  CHECK(mine->show == second.get());
  // Unlike a song's waveform, the mesh list is shared: two resource objects, each with its own
  // show, point to the same list.
  CHECK(mine->meshList == theirs->meshList);
  CHECK(mine->archivalName == theirs->archivalName);
  U_dvec3 low, high;
  REQUIRE(second->modelBounds(sym(u"Stage"), &low, &high) == Ok);
  // The square runs from -1 to 1 in x and z and is flat, so both corners have y = 0.
  CHECK((low == U_dvec3{-1, 0, -1} && high == U_dvec3{1, 0, 1}));
  CHECK(second->modelBounds(sym(u"Unloaded"), &low, &high) == 1);
  CHECK(first.app.loadedModelResources == models + 1);
  REQUIRE(second->borrowLoadedModel(sym(u"Stage")) == Ok);
  // The second request finds the model already there and adds no further resource.
  CHECK(first.app.loadedModelResources == models + 1);
  // A model no open show has loaded is left for the normal loading.
  CHECK(second->borrowLoadedModel(sym(u"Unloaded")) == 1);
}
