// Show files with their songs and models: a show with every table, two songs
// and a model saved and opened again, here and on a machine whose asset cache
// is empty; files whose lists or asset entries are hostile open with their
// tables and without the doubtful asset; hostile sizes are refused; and an
// open from the automatic backup.
#include <catch.hpp>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "app/timeline/vey_timeline.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "render/models/mesh_list_writer.h"
#include "show_files_fixture.h"
#include "test_support.h"
#include "u/value/u_read_budget.h"
#include "zip_test_support.h"

using namespace showFilesTest;

namespace {

// Every table of a show with a row or two, as a show tables text holds them.
const char16_t* const kEveryTable =
    u"##positionsHeader\tposition\tcoordinates\ttags\n"
    u"##positionsRow\tP1\t0,0,0\tfront\n##positionsRow\tP2\t10,0,0\tfront\n"
    u"##partsHeader\tpartNumber\tdescription\tduration\n"
    u"##partsRow\tPN-1\t3\" red peony\t2500\n##partsRow\tPN-2\tgold comet\t1800\n"
    u"##modelsHeader\tmodelRef\tmodelName\tcoordinates\n##modelsRow\t1\tStage\t0,0,5\n"
    u"##songsHeader\tsongRef\tsongName\tstartTime\tduration\tcropStart\tcropEnd\tvolume\tfadeInDuration\t"
    u"fadeOutDuration\toutputChannel\tsongNotes\n"
    u"##songsRow\t1\tSong0\t0\t3\t0\t3\t7\t0.5\t1\t0\topening\n"
    u"##songsRow\t2\tSong1\t3\t3\t0.5\t2.5\t10\t0\t0\t1\tclosing\n"
    u"##blueprintsHeader\ttype\tblueprint\tblueprintNotes\n##blueprintsRow\tscript\tMy view\tmine\n"
    u"##perShowSettingsHeader\tsettingName\tsettingValue\n##perShowSettingsRow\tdurationMs\t90000\n"
    u"##cameraHeader\ttype\tname\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n"
    u"##cameraRow\tkey_frame\t\t1000\t0,20,-100\t0,0,0\n"
    u"##layoutHeader\tposition\track\tpartNumber\n##layoutRow\tP1\t1\tPN-1\n"
    u"##scriptHeader\tactionTime\tpartNumber\tposition\trandomSeed\tscriptNotes\n"
    u"##scriptRow\t1\tPN-1\tP1\t11\tfirst\n##scriptRow\t2.5\tPN-2\tP2\t12\tsecond\n";

// The generator is seeded, so the same size and seed give the same bytes on each run, and with
// them the same archival name. Other seeds give other content. char() keeps the low eight bits of
// each number drawn.
std::string randomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  for (char& c : out) c = char(random());
  return out;
}

// The cache's own pathname() builds the path, so the tests look where the app itself would look.
// The name goes in and the path comes out as UTF-8.
std::string cachePath(const std::string& name) {
  return U_string::toUtf8String(Vey_assetCache::pathname(U_string::fromUtf8String(name).c_str()).getWcsPermissive());
}

// The folder is found by asking for the path of a placeholder name and dropping its last part. No
// file called x has to exist for this.
fs::path cacheFolder() { return fs::path(cachePath("x")).parent_path(); }

// The bytes under the archival name in the asset cache, as the audio
// importer and the model loader leave them; the name.
std::string cacheAsset(const char16_t* kind, const std::string& bytes) {
  // The name is computed from the kind and the bytes, so a file written below under this name
  // matches its own content. Changing a byte means asking for a new name.
  U_symbol* name =
      Vey_assetCache::filename(kind, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  const std::string path = cachePath(U_string::toUtf8String(name->name_));
  // The folder may not exist yet, and several tests remove it outright, so it is made before the
  // file is written.
  fs::create_directories(fs::path(path).parent_path());
  writeFile(path, bytes);
  return U_string::toUtf8String(name->name_);
}

// Builds the smallest useful model: one material and one flat square of side 2 in the plane y = 0,
// made of two triangles. It is turned into a real mesh image because loadModel() and the open have
// to accept it.
std::string meshBytes() {
  mesh::MeshListModel model;
  model.materials.resize(1);
  mesh::MeshListMesh square;
  for (const auto& [x, z] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
    // Each corner takes twelve floats, of which just x and z differ from corner to corner. The 12
    // in the insert below must stay equal to the array's length.
    const float v[12] = {x, 0, z, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    square.vertices.insert(square.vertices.end(), v, v + 12);
  }
  // The two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2. The indices
  // rely on the corners being listed in order around the square.
  square.indices = {0, 1, 2, 0, 2, 3};
  model.meshes.push_back(square);
  const std::vector<uint8_t> bytes = mesh::newMeshListImage(model);
  return std::string(bytes.begin(), bytes.end());
}

// Every file of the asset cache by name.
std::map<std::string, std::string> cacheFiles() {
  // A folder that does not exist counts as an empty cache; without the check below, the directory
  // iterator would throw. The contents are kept along with the names, so comparing two of these
  // maps finds an added, lost or altered file.
  std::map<std::string, std::string> out;
  if (!fs::exists(cacheFolder())) return out;
  for (const auto& e : fs::directory_iterator(cacheFolder())) out[e.path().filename().string()] = readFile(e.path());
  return out;
}

// A name in the lists' readable form (names with a dot are quoted).
std::string quoted(const std::string& name) { return "#<\"" + name + "\">"; }

// What an opened show lists for its songs and models: only the tables' rows
// whose song or model was loaded from the archive.
const char* const kHostileTables =
    "##songsHeader\tsongRef\tsongName\n##songsRow\t1\tSong0\n##songsRow\t2\tSong1\n"
    "##modelsHeader\tmodelRef\tmodelName\n##modelsRow\t1\tStage\n"
    "##scriptHeader\tpartNumber\tscriptNotes\n##scriptRow\tPN-1\tkept\n";

// Gives the name cacheAsset() would give for the same kind and bytes, but writes nothing. The
// hostile archives can thus name an asset while the cache stays empty.
std::string assetName(const char16_t* kind, const std::string& bytes) {
  return U_string::toUtf8String(
      Vey_assetCache::filename(kind, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()))->name_);
}

// Turns a value into its text, so that whole asset lists can be compared as strings, also between
// two shows.
std::string readable(const U_val& v) { return u8(U_val(false, U::newStringifiedText(v))); }

// Rows of a tables text, one a line, fields tab-separated.
U_val rowsOf(const char16_t* text) { return U_val(false, K_file::newCsvFromText(text, K_file::CsvTab, false)); }

// A store that has no row array counts as zero rows, so callers need not test for null.
uint32_t rowCount(Vey_show* show, int kind) {
  U_array* rows = show->tables().session(kind)->rowStore()->rows();
  return rows ? rows->length() : 0;
}

// A show of every table with two songs and a model loaded.
struct MediaShow {
  // The constructor builds the show in steps that depend on each other: the tables first, then the
  // bytes in the cache, then the assets registered with the show, and last the link from a table's
  // song or model name to its archival name. A REQUIRE that fails in it ends the test case.
  Vey_show* show = nullptr;
  std::string audio[2], wave[2], model;
  MediaShow(FilesFixture& f) {
    U_val rows = rowsOf(kEveryTable);
    REQUIRE(f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) == Ok);
    // Kinds are numbered from 1, so the last one is included. An empty table here would let the
    // round trip pass without having tested that table.
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
      INFO(kind);
      CHECK(rowCount(show, kind) > 0);
    }
    for (int i = 0; i < 2; ++i) {
      // Sizes 40000 and 40001 with seeds 1 and 2 give the two songs different bytes, and so
      // different archival names. Equal names would make the second song a duplicate, which an
      // open leaves out.
      audio[i] = cacheAsset(u"audio", randomBytes(40000 + size_t(i), uint32_t(i + 1)));
      // One character repeated 3000 times deflates to very little, which the round-trip test uses
      // to tell a deflated waveform from a stored one.
      std::string waveform(3000, char(40 + i));
      // The waveform's name is worked out but no file is written for it: its bytes are handed to
      // the show directly. The cache therefore ends up with three files, not five.
      wave[i] = U_string::toUtf8String(
          Vey_assetCache::filename(u"waveform", reinterpret_cast<const uint8_t*>(waveform.data()), 3000)->name_);
      U_symbol* name = U::internSymbol(U_string::fromUtf8String(audio[i]).c_str());
      REQUIRE(show->addSongAsset(name->name_, 3000, reinterpret_cast<const uint8_t*>(waveform.data()), 3000) == Ok);
      // Song0 and Song1 have to be spelled as in the songs rows of kEveryTable, since this name is
      // what ties the table's row to the archived audio.
      show->setSongArchivalName(U::internSymbol(i == 0 ? u"Song0" : u"Song1"), name);
    }
    // The model goes into the cache before loadModel(), which is handed the name alone and no
    // bytes.
    model = cacheAsset(u"modelv3", meshBytes());
    U_symbol* modelName = U::internSymbol(U_string::fromUtf8String(model).c_str());
    REQUIRE(show->loadModel(U_val(modelName)) == Ok);
    show->setModelArchivalName(U::internSymbol(u"Stage"), modelName);
    // These two checks make sure the assets were registered. With empty lists, the later
    // comparisons of one list with another would hold without proving anything.
    REQUIRE(show->songAssetsList().getArrayZ()->length() == 2);
    REQUIRE(show->modelAssetsList().getArrayZ()->length() == 1);
  }
};

}  // namespace

TEST_CASE("Show files: every table, two songs and a model round-trip, and refill an empty cache", "[app][showFiles]") {
  FilesFixture f;
  MediaShow media(f);
  Vey_show* show = media.show;
  // Both lists and the cache are captured before the save, so they also show whether saving or
  // opening alters them.
  const std::string songs = readable(show->songAssetsList());
  const std::string models = readable(show->modelAssetsList());
  const std::map<std::string, std::string> cache = cacheFiles();
  // Two audio files and one model; the waveforms are not kept as cache files.
  REQUIRE(cache.size() == 3);

  REQUIRE(isSym(f.save(f.p("full.vey")), S::ok));
  // The tables as saved: a save writes the view's camera and the windows'
  // layouts into the show's settings first.
  const std::string tables = tablesText(show);
  CHECK(f.lastMessage(true).empty());
  // Each list comes ahead of the assets it names, and each song's audio is followed by its own
  // waveform. The songs are complete before the model list starts.
  const std::vector<std::string> order = {"version.txt",  "show_tables.txt",       "song_assets_list.txt",
                                          media.audio[0], media.wave[0],           media.audio[1],
                                          media.wave[1],  "model_assets_list.txt", media.model};
  CHECK(entryNames(f.p("full.vey")) == order);
  CHECK(entry(f.p("full.vey"), media.audio[1].c_str()) == cache.at(media.audio[1]));
  CHECK(entry(f.p("full.vey"), media.model.c_str()) == cache.at(media.model));
  // Audio and models are stored as they are; waveforms are deflated.
  const std::string archive = readFile(f.p("full.vey"));
  // A stored entry's bytes appear unchanged inside the archive, so a plain search of the whole
  // file finds them. Random audio of 40000 bytes will not turn up there by chance.
  CHECK(archive.find(cache.at(media.audio[0])) != std::string::npos);
  CHECK(archive.find(cache.at(media.model)) != std::string::npos);
  // char(40) is the filler of the first song's waveform. Were that entry stored, the run of 3000
  // would be found here.
  CHECK(archive.find(std::string(3000, char(40))) == std::string::npos);

  // The pass with the cache in place has to come first, because the other one deletes the folder.
  for (const bool emptied : {false, true}) {
    INFO((emptied ? "on a machine with an empty asset cache" : "here"));
    // A cache file already there is not written again.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // With the cache kept, its files are dated a day back, so that a rewrite during the open would
    // show up as a newer time.
    if (emptied) fs::remove_all(cacheFolder());
    else
      for (const auto& [name, bytes] : cache) fs::last_write_time(cachePath(name), past);
    const uint32_t shows = f.app->shows()->numShows();
    REQUIRE(isSym(f.open(f.p("full.vey")), S::ok));
    CHECK(f.app->shows()->numShows() == shows + 1);
    Vey_show* opened = f.app->activeShow();
    // Together with the count above, this shows that the open made another show and did not just
    // bring the saved one, still loaded, to the front.
    REQUIRE(opened != show);
    CHECK(tablesText(opened) == tables);
    CHECK(readable(opened->songAssetsList()) == songs);
    CHECK(readable(opened->modelAssetsList()) == models);
    // In the second pass this proves that the open put back the same three files with the same
    // bytes. In both passes it proves that no waveform or leftover was added.
    CHECK(cacheFiles() == cache);
    // With the cache kept, the time must still equal past: true != false holds. After emptying,
    // the file is new and its time differs: false != true holds. One expression thus covers both
    // passes.
    for (const auto& [name, bytes] : cache) CHECK((fs::last_write_time(cachePath(name)) == past) != emptied);
    CHECK_FALSE(opened->tables().hasUnsavedChanges());
  }
}

TEST_CASE("Show files: a song or model whose cache file is gone is left out, and the save goes on",
          "[app][showFiles]") {
  FilesFixture f;
  MediaShow media(f);
  // The files are deleted after the show has loaded its assets, so the show still lists them and
  // the save is what discovers that they are gone.
  fs::remove(cachePath(media.audio[1]));
  fs::remove(cachePath(media.model));
  REQUIRE(isSym(f.save(f.p("partial.vey")), S::ok));
  // The message uses the names from the tables, not the archival names, with the song ahead of the
  // model.
  CHECK(f.lastMessage(true) == "||Saved without these songs or models, whose files are missing: {{Song1, Stage}}");
  // Song1's waveform is left out along with its audio, although the waveform never was a cache
  // file. A song is archived whole or not at all.
  const std::vector<std::string> order = {"version.txt",  "show_tables.txt", "song_assets_list.txt",
                                          media.audio[0], media.wave[0],     "model_assets_list.txt"};
  CHECK(entryNames(f.p("partial.vey")) == order);
  // A model list with nothing in it is still written, as an empty array.
  CHECK(entry(f.p("partial.vey"), "model_assets_list.txt") == "[]");
  // The tables still name them.
  CHECK(entry(f.p("partial.vey"), "show_tables.txt").find("Song1") != std::string::npos);
}

TEST_CASE("Show files: hostile lists and asset entries open the tables and skip the asset", "[app][showFiles]") {
  FilesFixture f;
  const std::string version("10100\0", 6);
  const std::string tables = kHostileTables;
  const std::string audio = randomBytes(5000, 7), wave(500, 'w'), model = meshBytes();
  const std::string audioName = assetName(u"audio", audio), waveName = assetName(u"waveform", wave);
  const std::string modelName = assetName(u"modelv3", model);
  // The audio's bytes under another audio name: its digest does not match.
  const std::string wrongAudio = assetName(u"audio", audio + "x"), wrongModel = assetName(u"modelv3", model + "x");
  // Produces one row of the song list, such as [Song0 #<"audio name"> 500 #<"waveform name">]. The
  // spacing matters, because the honest case compares this text with what readable() returns.
  auto song = [](const char* songName, const std::string& a, const std::string& w) {
    return std::string("[") + songName + " " + quoted(a) + " 500 " + quoted(w) + "]";
  };
  auto songList = [&](const std::string& a, const std::string& w) { return "[" + song("Song0", a, w) + "]"; };
  auto modelList = [](const std::string& m) { return "[[Stage " + quoted(m) + "]]"; };
  // The brackets balance, so the depth is the one unusual thing about this list. A reader that
  // recursed without a bound could run out of stack on it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"the tables entry named as the audio",
       {{"song_assets_list.txt", songList("show_tables.txt", waveName)}, {waveName, wave}}},
      {"the list itself named as the waveform",
       {{"song_assets_list.txt", songList(audioName, "song_assets_list.txt")}, {audioName, audio}}},
      {"the song list named as a model", {{"model_assets_list.txt", modelList("song_assets_list.txt")}}},
      {"the model list named as a model", {{"model_assets_list.txt", modelList("model_assets_list.txt")}}},
      {"one name as audio and waveform",
       {{"song_assets_list.txt", songList(audioName, audioName)}, {audioName, audio}}},
      {"a name leading out of the cache",
       {{"song_assets_list.txt", songList("../../x", waveName)}, {"../../x", audio}, {waveName, wave}}},
      {"an absolute name", {{"model_assets_list.txt", modelList("/etc/passwd")}, {"/etc/passwd", model}}},
      {"a name with a folder", {{"model_assets_list.txt", modelList("a/b")}, {"a/b", model}}},
      {"a name of another kind", {{"model_assets_list.txt", modelList(audioName)}, {audioName, audio}}},
      {"audio bytes whose digest is not their name",
       {{"song_assets_list.txt", songList(wrongAudio, waveName)}, {wrongAudio, audio}, {waveName, wave}}},
      {"model bytes whose digest is not their name",
       {{"model_assets_list.txt", modelList(wrongModel)}, {wrongModel, model}}},
      {"a list nested 100,000 deep", {{"song_assets_list.txt", deep}, {audioName, audio}, {waveName, wave}}},
      {"a list that is not an array", {{"model_assets_list.txt", quoted(modelName)}, {modelName, model}}},
      {"a missing entry", {{"model_assets_list.txt", modelList(modelName)}}},
  };
  // This is where ../../x would land when joined to the cache folder. For a folder /a/b/c, the
  // path /a/b/c/../../x is /a/x, which is the parent of the parent plus x.
  const fs::path outside = cacheFolder().parent_path().parent_path() / "x";
  for (const Case& c : cases) {
    INFO(c.what);
    // Emptied for each case, so a file found in the cache afterwards must have been written by
    // this case's open.
    fs::remove_all(cacheFolder());
    // A valid version and valid tables start each archive, so whatever goes wrong comes from the
    // entries the case appends.
    std::vector<std::pair<std::string, std::string>> entries = {{"version.txt", version}, {"show_tables.txt", tables}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    const std::string bytes = archiveOf(entries);
    writeFile(f.p("hostile.vey"), bytes);
    const uint32_t shows = f.app->shows()->numShows();
    REQUIRE(isSym(f.open(f.p("hostile.vey")), S::ok));
    CHECK(f.app->shows()->numShows() == shows + 1);
    Vey_show* opened = f.app->activeShow();
    CHECK(tablesText(opened).find("kept") != std::string::npos);
    // Both lists are checked although a case supplies at most one of them: a list entry that is
    // absent also gives an empty list.
    CHECK(readable(opened->songAssetsList()) == "[]");
    CHECK(readable(opened->modelAssetsList()) == "[]");
    // This holds even where half of a song is good. When the list itself is named as the waveform,
    // the audio entry is valid, yet it must not be left behind in the cache.
    CHECK(cacheFiles().empty());
    CHECK_FALSE(fs::exists(outside));
    CHECK(readFile(f.p("hostile.vey")) == bytes);
  }

  // The same archival name twice: the first registration holds, the second
  // song is left out.
  fs::remove_all(cacheFolder());
  writeFile(f.p("twice.vey"), archiveOf({{"version.txt", version},
                                         {"show_tables.txt", tables},
                                         {"song_assets_list.txt", "[" + song("Song0", audioName, waveName) +
                                                                      song("Song1", audioName, waveName) + "]"},
                                         {audioName, audio},
                                         {waveName, wave}}));
  REQUIRE(isSym(f.open(f.p("twice.vey")), S::ok));
  CHECK(readable(f.app->activeShow()->songAssetsList()) ==
        "[[Song0 " + quoted(audioName) + " 500 " + quoted(waveName) + "]]");
  // The audio is there once, and the waveform, which was accepted too, has no file.
  CHECK(cacheFiles() == (std::map<std::string, std::string>{{audioName, audio}}));

  // Honest entries bring the song and the model in: the cases above were
  // refused for their faults alone.
  fs::remove_all(cacheFolder());
  writeFile(f.p("honest.vey"), archiveOf({{"version.txt", version},
                                          {"show_tables.txt", tables},
                                          {"song_assets_list.txt", songList(audioName, waveName)},
                                          {audioName, audio},
                                          {waveName, wave},
                                          {"model_assets_list.txt", modelList(modelName)},
                                          {modelName, model}}));
  REQUIRE(isSym(f.open(f.p("honest.vey")), S::ok));
  // The list read back has to match the text that was archived character for character, which
  // songList() makes possible by writing the readable form.
  CHECK(readable(f.app->activeShow()->songAssetsList()) == songList(audioName, waveName));
  CHECK(readable(f.app->activeShow()->modelAssetsList()) == modelList(modelName));
  CHECK(cacheFiles() == (std::map<std::string, std::string>{{audioName, audio}, {modelName, model}}));
}

TEST_CASE("Show files: sizes an archive states past the limits are refused", "[app][showFiles]") {
  FilesFixture f;
  // Catch runs the body from the top for each section, so each one starts with an emptied cache, a
  // fresh show to keep and an unaltered archive.
  fs::remove_all(cacheFolder());
  Vey_show* keep = f.newShow();
  const std::string keepTables = tablesText(keep);
  const std::string version("10100\0", 6);
  const std::string tables = kHostileTables;
  const std::string audio = randomBytes(5000, 9), wave(500, 'w');
  const std::string audioName = assetName(u"audio", audio), waveName = assetName(u"waveform", wave);
  const std::string list = "[[Song0 " + quoted(audioName) + " 500 " + quoted(waveName) + "]]";
  // This archive would open with its song. The sections alter a copy of it or build their own, so
  // a refusal can be put down to the one size they change.
  const std::string good = archiveOf({{"version.txt", version},
                                      {"show_tables.txt", tables},
                                      {"song_assets_list.txt", list},
                                      {audioName, audio},
                                      {waveName, wave}});

  SECTION("a table text stated as 2 GiB is refused before it inflates") {
    std::string hostile = good;
    // Only the stated size changes, to 0x80000000 or 2,147,483,648 bytes; the text itself stays a
    // few lines long. REQUIRE stops the section if the entry was not found to be altered.
    REQUIRE(zipTest::stateSize(&hostile, "show_tables.txt", 0x80000000u));
    writeFile(f.p("huge.vey"), hostile);
    const uint32_t shows = f.app->shows()->numShows();
    CHECK(isSym(f.open(f.p("huge.vey")), S::error));
    CHECK(f.lastMessage(false) == "||This show file is too large to open.");
    CHECK(f.app->shows()->numShows() == shows);
    CHECK(f.app->activeShow() == keep);
    CHECK(tablesText(keep) == keepTables);
    CHECK(cacheFiles().empty());
    CHECK(readFile(f.p("huge.vey")) == hostile);
  }
  SECTION("a table text whose cells would pass the read budget is refused") {
    // A line of a million tabs is a few kilobytes deflated and a million cells.
    writeFile(f.p("cells.vey"),
              archiveOf({{"version.txt", version}, {"show_tables.txt", "##scriptRow" + std::string(1u << 20, '\t')}}));
    const uint32_t shows = f.app->shows()->numShows();
    {
      // The budget is set for the whole process, so the destructor resets it even if something in
      // the block throws. Eight MiB shared among 1,048,577 cells is just under 8 bytes a cell. The
      // reset must happen before the open that follows the block.
      struct Budget {
        Budget() { U::setReadBudgetBytes(8u << 20); }
        ~Budget() { U::setReadBudgetBytes(0); }
      } budget;
      CHECK(isSym(f.open(f.p("cells.vey")), S::error));
      CHECK(f.lastMessage(false) == "||This show file is too large to open.");
      CHECK(f.app->shows()->numShows() == shows);
      CHECK(f.app->activeShow() == keep);
      CHECK(tablesText(keep) == keepTables);
    }
    // Within the default budget the same file opens.
    CHECK(isSym(f.open(f.p("cells.vey")), S::ok));
    CHECK(f.app->shows()->numShows() == shows + 1);
  }
  SECTION("a list or an asset stated past its limit is skipped; the tables open") {
    // The two names fail at different levels: without the list no song is known at all, while
    // without the audio its one song is dropped. With a single song listed, both end as an empty
    // list.
    for (const std::string& name : {std::string("song_assets_list.txt"), audioName}) {
      INFO(name);
      fs::remove_all(cacheFolder());
      std::string hostile = good;
      // 0xFFFFFFF0 is close to the largest 32-bit size but stays below 0xFFFFFFFF, which the ZIP
      // format reserves to point to a zip64 size.
      REQUIRE(zipTest::stateSize(&hostile, name, 0xFFFFFFF0u));
      writeFile(f.p("big.vey"), hostile);
      REQUIRE(isSym(f.open(f.p("big.vey")), S::ok));
      CHECK(tablesText(f.app->activeShow()).find("kept") != std::string::npos);
      CHECK(readable(f.app->activeShow()->songAssetsList()) == "[]");
      CHECK(cacheFiles().empty());
    }
  }
  SECTION("a list stated small that inflates past its 16 MB limit is skipped") {
    // Trailing spaces leave the list's meaning alone, so length is the sole reason to skip it: 17
    // MiB is 17,825,792 bytes, past the limit.
    const std::string padded = list + std::string(17u << 20, ' ');
    std::string hostile = archiveOf({{"version.txt", version},
                                     {"show_tables.txt", tables},
                                     {"song_assets_list.txt", padded},
                                     {audioName, audio},
                                     {waveName, wave}});
    // The stated size is that of the real list without its padding. A check of the stated size
    // alone would let the entry through, so the limit has to hold while inflating as well.
    REQUIRE(zipTest::stateSize(&hostile, "song_assets_list.txt", uint32_t(list.size())));
    writeFile(f.p("padded.vey"), hostile);
    REQUIRE(isSym(f.open(f.p("padded.vey")), S::ok));
    CHECK(readable(f.app->activeShow()->songAssetsList()) == "[]");
    CHECK(cacheFiles().empty());
  }
}

TEST_CASE("Show files: opening from the automatic backup", "[app][showFiles]") {
  FilesFixture f;
  MediaShow media(f);
  REQUIRE(isSym(f.save(f.p("b.vey")), S::ok));
  const std::string songs = readable(media.show->songAssetsList());
  // The backup holds other tables: one more script row.
  std::string backup = entry(f.p("b.vey"), "show_tables.txt");
  // The copy is made from a row the save itself wrote, so its columns agree with the saved header
  // whatever their order is.
  const size_t at = backup.find("##scriptRow\t");
  REQUIRE(at != std::string::npos);
  // The + 1 takes in the line feed, so the copied row is a complete line when it is appended.
  std::string extra = backup.substr(at, backup.find('\n', at) - at + 1);
  // "first" is the note of the script row at 1 s in kEveryTable. Should another row come first in
  // the saved text, the REQUIRE stops the test before a wrong row is edited.
  const size_t notes = extra.find("first");
  REQUIRE(notes != std::string::npos);
  extra.replace(notes, 5, "from the backup");
  backup += extra;
  // As the show writes it: CR LF line ends.
  std::string crlf;
  // The text taken from the archive has bare line feeds, so each one becomes a CR LF pair and the
  // other characters pass through unchanged.
  for (char c : backup) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeFile(f.p("b_bkp~.txt"), crlf);

  REQUIRE(isSym(f.open(f.p("b.vey"), u":useBackup"), S::ok));
  Vey_show* opened = f.app->activeShow();
  REQUIRE(opened != media.show);
  CHECK(tablesText(opened).find("from the backup") != std::string::npos);
  // One row more than the original show: the backup's tables replaced the archive's and were not
  // added to them.
  CHECK(rowCount(opened, Vey_tables::KindScript) == rowCount(media.show, Vey_tables::KindScript) + 1);
  // Songs and models come from the archive; the show counts as unsaved.
  CHECK(readable(opened->songAssetsList()) == songs);
  CHECK(readable(opened->modelAssetsList()) == readable(media.show->modelAssetsList()));
  CHECK(opened->tables().hasUnsavedChanges());

  // Without the option, or without a backup, the archive's tables open.
  REQUIRE(isSym(f.open(f.p("b.vey")), S::ok));
  // The backup file still lies beside the show at this point, so this shows that its mere presence
  // does not change what opens.
  CHECK(tablesText(f.app->activeShow()).find("from the backup") == std::string::npos);
  CHECK_FALSE(f.app->activeShow()->tables().hasUnsavedChanges());
  fs::remove(f.p("b_bkp~.txt"));
  // Asking for a backup that is gone is no error: the archive's own tables open, and the show does
  // not count as unsaved.
  REQUIRE(isSym(f.open(f.p("b.vey"), u":useBackup"), S::ok));
  CHECK(tablesText(f.app->activeShow()).find("from the backup") == std::string::npos);
  CHECK_FALSE(f.app->activeShow()->tables().hasUnsavedChanges());
}

TEST_CASE("Show files: the known show's events open inside its 30 seconds and reach the timeline", "[app][showFiles]") {
  FilesFixture f;
  // The tables text the design window's display test opens: its times are
  // in the show's time format (seconds), as the show file writes them.
  const std::string tables = readFile(sourceTreeFile("tests/app/display/data/known_show_tables.txt"));
  // An empty text would make the later checks fail for a reason hard to trace, so the test stops
  // here instead.
  REQUIRE_FALSE(tables.empty());
  writeFile(f.p("known.vey"), archiveOf({{"version.txt", std::string("10100\0", 6)}, {"show_tables.txt", tables}}));
  REQUIRE(isSym(f.open(f.p("known.vey")), S::ok));
  Vey_show* show = f.app->activeShow();
  REQUIRE(show);
  CHECK(show->settings().durationMs() == 30000);
  REQUIRE(rowCount(show, Vey_tables::KindScript) == 5);
  // The show hands out a pointer to its own list, so nothing is freed here and the show has to
  // outlive its use.
  const std::vector<Vey_representedEvent*>* events = nullptr;
  REQUIRE(show->representedEvents(&events, nullptr) == Ok);
  REQUIRE(events);
  std::string listed;
  for (const Vey_representedEvent* e : *events) {
    listed += std::to_string(e->actionTime) + " ";
    CHECK(e->partNumber);
  }
  // Times are in milliseconds and in ascending order. 3000 stands twice because two of the five
  // events share that moment.
  CHECK(listed == "1000 2000 3000 3000 4000 ");
  // A timeline on the show finds them at their times.
  Vey_timeline timeline(&f.app->face(), show, nullptr);
  CHECK(timeline.eventSidsAtTime(1000).length() == 1);
  CHECK(timeline.eventSidsAtTime(3000).length() == 2);
  // Moments are distinct times: the two events at 3000 make one moment, so five events give four
  // entries.
  CHECK((timeline.momentTimes() == std::vector<int32_t>{1000, 2000, 3000, 4000}));
}
