// A show's models and songs: loading once, refusing archival names that are
// not one plain file name, the asset lists, the counts and handles given
// back, render proxies, and the ground heights over terrain and models.
#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "k/k_test_support.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A flat square of side 2s around the origin at height y.
std::string squareBytes(float y, float s = 1) { return squareMeshListBytes(y, s); }

// Writes the bytes into the asset cache under the archival name.
void cacheFile(const char16_t* name, const std::string& bytes) {
  // The name has to be a plain archival name, because pathname gives no path for others. The
  // directories are made first, since a stream does not create them. Writing again under the same
  // name replaces the file, and the temporary stream closes at the end of the statement, so the
  // bytes are on disk when a loader opens them.
  std::string path = Vey_assetCache::pathname(name).toStdString();
  REQUIRE(!path.empty());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Interning gives one symbol per name, so tests can compare symbols by pointer.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Proxies as their texts.
std::vector<std::string> texts(const U_val& array) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < array.length(); ++i) out.push_back(array[U_val(int(i))].toStdString());
  return out;
}
using Texts = std::vector<std::string>;

// The readable form (a symbol with a dot is written #<"...">).
std::string text(const U_val& v) {
  // The stringified text belongs to the caller, so it is copied out and then released.
  U_array* t = U::newStringifiedText(v);
  std::string out = u8(t->stringBuffer());
  U_array::release(t);
  return out;
}

// Records every proxy asked of it as a text.
class RecordingRenderObject : public Vey_renderObject {
 public:
  // The text holds x, scale, the not-highlighted flag, the pass-through value and the number of
  // the call. "4.0 1.0 false 7 2" is thus a highlighted model at x = 4, drawn second. The other
  // coordinates and the orientation are not recorded.
  U_val newRenderProxy(const U_dvec3& point, const U_fori&, double scale, bool notHighlighted,
                       const U_val& passThrough) override {
    return U_val::newFormatted(u"~p ~p ~p ~p ~p", U_val(point.x), U_val(scale), U_val(notHighlighted), passThrough,
                               U_val(++calls));
  }
  // Never reset, so the numbers run on over several rounds of proxies from the same object, and a
  // skipped or repeated call shows up in the texts.
  int calls = 0;
};

}  // namespace

TEST_CASE("asset cache: archival names are plain file names", "[resources]") {
  struct Case {
    const char16_t* name;
    bool plain;
  };
  // The length limit is 255 characters, tested on both sides. Both strings must outlive the table
  // below, which keeps just their character pointers.
  const std::u16string longest(255, u'a'), tooLong(256, u'a');
  // Letters, digits, dot, dash and underscore pass. "." and ".." are refused as whole names,
  // though "..." is an ordinary file name. Separators of either kind, a drive colon, blanks and
  // letters outside ASCII are refused.
  const Case cases[] = {
      {u"asset-modelv3-0123abcd.bin", true},
      {u"A_b.c-9", true},
      {u"...", true},
      {longest.c_str(), true},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"../../x", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"/etc/passwd", false},
      {u"C:x", false},
      {u"a b", false},
      {u"caf\u00e9", false},
      {tooLong.c_str(), false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.name));
    CHECK(Vey_assetCache::isArchivalName(c.name) == c.plain);
    // The two functions must agree: a path exists exactly for the names that pass, so a caller
    // that skips the name check still gets no path.
    CHECK(Vey_assetCache::pathname(c.name).isUndefined() == !c.plain);
  }
  CHECK_FALSE(Vey_assetCache::isArchivalName(nullptr));
  std::string path = Vey_assetCache::pathname(u"x.bin").toStdString();
  // CORVEL3D_USER_DIR must be set for this process, since building a string from a null getenv
  // result is undefined.
  CHECK(path == std::string(getenv("CORVEL3D_USER_DIR")) + "/temp/asset_cache/x.bin");
  // The SHA-1 of "abc" as published.
  const uint8_t abc[] = {'a', 'b', 'c'};
  // The name is made of the kind and a hash of the bytes, so equal contents always share one cache
  // file.
  CHECK(nameOf(Vey_assetCache::filename(u"waveform", abc, 3)) ==
        "asset-waveform-a9993e364706816aba3e25717850c26c9cd0d89d.bin");
}

TEST_CASE("models: loaded once, refused names, failed loads tried again", "[resources]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  RecordingMeshLoader& loader = f.app.meshLoader_;
  // Loads are counted from here, so the checks do not depend on what creating the show has already
  // loaded.
  const size_t before = loader.pathnames.size();
  cacheFile(u"site.bin", squareBytes(3));

  REQUIRE(f.show->loadModel(U_val(u"site.bin")) == Ok);
  // A text and a symbol of the same name must lead to one resource; the second call succeeds
  // without going to the loader.
  REQUIRE(f.show->loadModel(U_val(sym(u"site.bin"))) == Ok);
  CHECK(loader.pathnames.size() == before + 1);
  CHECK(f.app.loadedModelResources == 1);
  // This shared pointer is a second owner beside the show, which the last section relies on.
  std::shared_ptr<Vey_loadedModelResource> resource = f.show->modelResourceByName(sym(u"site.bin"));
  REQUIRE(resource);
  CHECK(resource->archivalName == sym(u"site.bin"));
  CHECK(resource->show == f.show.get());
  CHECK(resource->meshList);
  // Loading yields just the mesh; the render object comes later, from prepareModelRenderData.
  CHECK_FALSE(resource->renderObject);

  SECTION("a name that is not one plain file name opens nothing") {
    LogCapture log;
    for (const char16_t* name : {u"../../x", u"/etc/passwd", u"a/site.bin", u"..", u""}) {
      INFO(u8(name));
      CHECK(f.show->loadModel(U_val(name)) == 1);
    }
    // The loader saw no further path, so the names were refused before any file was touched.
    CHECK(loader.pathnames.size() == before + 1);
    CHECK(log.contains("not a plain file name"));
    // A value that is neither text nor symbol is refused with the same status.
    CHECK(f.show->loadModel(U_val(42)) == 1);
  }
  SECTION("a file that does not load is logged and tried again later") {
    LogCapture log;
    // The first 30 bytes of a valid mesh file are cut off in the middle of its data.
    cacheFile(u"cut.bin", squareBytes(3).substr(0, 30));
    CHECK(f.show->loadModel(U_val(u"cut.bin")) == 1);
    CHECK(log.contains("failed to load model from"));
    CHECK(log.contains("cut.bin"));
    // A failed load must leave no entry under the name. With one, the next call would find it and
    // never read the repaired file.
    CHECK_FALSE(f.show->modelResourceByName(sym(u"cut.bin")));
    cacheFile(u"cut.bin", squareBytes(3));
    CHECK(f.show->loadModel(U_val(u"cut.bin")) == Ok);
    // The count covers site.bin and cut.bin; the failed attempt added nothing.
    CHECK(f.app.loadedModelResources == 2);
  }
  SECTION("names of the models table reach the resource through the binding") {
    // The models table uses its own names, and without a binding to an archival name a lookup
    // finds nothing, even though the file is loaded.
    CHECK_FALSE(f.show->modelResourceByModelName(sym(u"stage")));
    f.show->setModelArchivalName(sym(u"stage"), sym(u"site.bin"));
    CHECK(f.show->modelResourceByModelName(sym(u"stage")) == resource);
    CHECK(f.show->modelMeshByModelName(sym(u"stage")) == resource->meshList);
    // A null name is allowed and finds no mesh.
    CHECK_FALSE(f.show->modelMeshByModelName(nullptr));
  }
  SECTION("a resource someone holds outlives the show; the count follows it") {
    // The show drops its share, but the pointer held by the test keeps the resource alive, so the
    // count stays at 1. It falls when the last owner lets go, which means that the resource
    // reports its own end and the application object must outlive it.
    f.show.reset();
    CHECK(f.app.loadedModelResources == 1);
    resource.reset();
    CHECK(f.app.loadedModelResources == 0);
  }
}

TEST_CASE("model assets list and render proxies", "[resources]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  cacheFile(u"stage.bin", squareBytes(1));
  REQUIRE(f.show->loadModel(U_val(u"stage.bin")) == Ok);
  f.show->setModelArchivalName(sym(u"stage"), sym(u"stage.bin"));
  f.show->setModelArchivalName(sym(u"tower"), sym(u"tower.bin"));  // never loaded
  // Rows 1 and 4 can be drawn. Row 2 has a binding but no loaded file, row 3 gives its name as a
  // text instead of a symbol, and row 5 has no name.
  f.addRows(Vey_tables::KindModels,
            u"[{[modelRef 1] [modelName stage] [coordinates [1 0 0]]}"
            u" {[modelRef 2] [modelName tower] [coordinates [2 0 0]]}"
            u" {[modelRef 3] [modelName \"stage\"] [coordinates [3 0 0]]}"
            u" {[modelRef 4] [modelName stage] [coordinates [4 0 0]]}"
            u" {[modelRef 5] [coordinates [5 0 0]]}]");
  // There is one element per placed model, so stage appears twice and is not merged. Rows without
  // a loaded resource are left out.
  CHECK(text(f.show->modelAssetsList()) == "[[stage #<\"stage.bin\">] [stage #<\"stage.bin\">]]");
  // The printed form alone could mislead, so the element itself is checked to be the interned
  // symbol.
  CHECK(f.show->modelAssetsList()[U_val(0)][U_val(1)].getSymbolZ() == sym(u"stage.bin"));

  auto renderObject = std::make_shared<RecordingRenderObject>();
  LogCapture log;
  U_val proxies = U_val::newArray();
  SECTION("no render object yet: nothing drawn, the model without a resource logged") {
    // The call returns Ok although nothing can be drawn: a model that is not ready is skipped and
    // is no error.
    REQUIRE(f.show->modelRenderProxies(&proxies, -1, false, U_val(7)) == Ok);
    CHECK(proxies.length() == 0);
    CHECK(log.contains("no loadedModelResource for ro->modelName_ tower"));
  }
  SECTION("one proxy per drawable model; highlight by sid or selection") {
    // Setting the recorder by hand takes the place of preparing the render data.
    f.show->modelResourceByName(sym(u"stage.bin"))->renderObject = renderObject;
    // A highlighted sid of -1 matches no model, so both proxies report true for not highlighted.
    REQUIRE(f.show->modelRenderProxies(&proxies, -1, false, U_val(7)) == Ok);
    // The model named by a text (not a symbol) has no binding either.
    CHECK((texts(proxies) == Texts{"1.0 1.0 true 7 1", "4.0 1.0 true 7 2"}));

    const std::vector<Vey_representedModel*>* models = nullptr;
    REQUIRE(f.show->representedModels(&models, nullptr) == Ok);
    // Sids are given out by the table and differ from modelRef, so the one to highlight is looked
    // up through the models.
    int fourth = 0;
    for (Vey_representedModel* m : *models)
      if (m->modelRef == 4) fourth = m->sid;
    proxies = U_val::newArray();
    REQUIRE(f.show->modelRenderProxies(&proxies, fourth, false, U_val()) == Ok);
    // The third field turns false for the model at x = 4 alone. The call numbers go on at 3, as
    // the recorder is the same one.
    CHECK((texts(proxies) == Texts{"1.0 1.0 true undefined 3", "4.0 1.0 false undefined 4"}));
    // Other models are unselected first, so row 4 is the only one that can be highlighted by
    // selection.
    f.show->tables().unselectAllModels();
    f.store(Vey_tables::KindModels)->setSidSelected(fourth, true);
    proxies = U_val::newArray();
    // With true as the third argument the highlight follows the selection, so no sid is given.
    REQUIRE(f.show->modelRenderProxies(&proxies, -1, true, U_val()) == Ok);
    CHECK((texts(proxies) == Texts{"1.0 1.0 true undefined 5", "4.0 1.0 false undefined 6"}));
  }
  // The job of this show yielded no default model, and the proxy is then undefined.
  SECTION("the default model's proxy") { CHECK(f.show->defaultModelRenderProxy(false, U_val()).isUndefined()); }
}

TEST_CASE("the default model the job yields is loaded", "[resources]") {
  // The file has to be in the cache before the show is created, as the show loads its default
  // model while it is constructed. The small square reaches 0.3 to each side of the origin.
  cacheFile(u"origin.bin", squareBytes(1.8f, 0.3f));
  ShowFixture f0{ShowFixture::RealSessions{}};  // a show whose job yields nothing
  CHECK(f0.app.loadedModelResources == 0);
  RecordingApp app;
  // Has to be set before the show is constructed, for the same reason.
  app.modelJobResults = U_val::newArray({U_val::newMap(S::archivalModelFilename.get(), U_val(sym(u"origin.bin")))});
  auto show = std::make_unique<Vey_show>(&app, 0, 1, nullptr);
  CHECK(show->defaultModelFilename() == sym(u"origin.bin"));
  CHECK(app.loadedModelResources == 1);
  U_dvec3 hit, normal;
  // A ray straight down from y = 10 meets the square at its height of 1.8. The second ray, at x =
  // 1, passes beside it and gives 1.
  REQUIRE(show->defaultModelHit(&hit, &normal, {0, 10, 0}, {0, -1, 0}) == Ok);
  CHECK(hit.y == Approx(1.8));
  CHECK(show->defaultModelHit(&hit, &normal, {1, 10, 0}, {0, -1, 0}) == 1);
  auto renderObject = std::make_shared<RecordingRenderObject>();
  show->modelResourceByName(sym(u"origin.bin"))->renderObject = renderObject;
  // The first argument asks for a highlight while the recorder notes the opposite flag, so true
  // shows up as false and false as true.
  CHECK(show->defaultModelRenderProxy(true, U_val(3)).toStdString() == "0.0 1.0 false 3 1");
  CHECK(show->defaultModelRenderProxy(false, U_val(3)).toStdString() == "0.0 1.0 true 3 2");
  // No one else holds the resource here, so freeing the show brings the count back to 0.
  show.reset();
  CHECK(app.loadedModelResources == 0);
}

TEST_CASE("songs: the first registration holds, names are checked, handles closed", "[resources]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  RecordingSoundPlayer& player = f.app.soundPlayer_;
  const uint8_t first[] = {1, 2, 3}, second[] = {9};
  REQUIRE(f.show->addSongAsset(u"song.bin", 61000, first, 3) == Ok);
  // A second registration of the name returns Ok but changes nothing: the duration stays 61000,
  // the waveform keeps its three bytes and no second handle is opened.
  REQUIRE(f.show->addSongAsset(u"song.bin", 5, second, 1) == Ok);
  CHECK(f.app.loadedAudioResources == 1);
  REQUIRE(player.opened.size() == 1);
  // The player is given the path inside the asset cache, built from the checked name.
  CHECK(player.opened[0] == std::string(getenv("CORVEL3D_USER_DIR")) + "/temp/asset_cache/song.bin");
  Vey_loadedAudioResource* resource = f.show->audioResourceByName(u"song.bin");
  REQUIRE(resource);
  CHECK(resource->durationMs == 61000);
  // The bytes are held in a vector of the resource's own, so the caller's array need not live on.
  CHECK((resource->waveform == std::vector<uint8_t>{1, 2, 3}));
  CHECK(resource->extra.empty());
  CHECK(resource->soundHandle == 1);
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // The bytes come back through a pointer and a length; an unknown name returns 1.
  REQUIRE(f.show->audioFileBytes(sym(u"song.bin"), &bytes, &length) == Ok);
  CHECK(length == 3);
  CHECK(bytes[2] == 3);
  CHECK(f.show->audioFileBytes(sym(u"other.bin"), &bytes, &length) == 1);
  CHECK_FALSE(f.show->audioResourceByName(u"other.bin"));

  SECTION("names that are not one plain file name are refused before anything opens") {
    LogCapture log;
    for (const char16_t* name : {u"../../x", u"/tmp/x", u"a/b", u"."}) {
      INFO(u8(name));
      CHECK(f.show->addSongAsset(name, 1, first, 3) == 1);
    }
    // A null name is refused like the others and is not read.
    CHECK(f.show->addSongAsset(nullptr, 1, first, 3) == 1);
    // Still the one file from the start: no refused name reached the player or changed the count.
    CHECK(player.opened.size() == 1);
    CHECK(f.app.loadedAudioResources == 1);
    CHECK(log.contains("refused song name"));
  }
  SECTION("songs without a waveform") {
    // A null waveform is accepted together with a length of 0 and is stored as an empty one.
    REQUIRE(f.show->addSongAsset(u"quiet.bin", 10, nullptr, 0) == Ok);
    CHECK(f.show->audioResourceByName(u"quiet.bin")->waveform.empty());
  }
  SECTION("the show frees its audio: handles closed, counts given back") {
    REQUIRE(f.show->addSongAsset(u"two.bin", 10, second, 1) == Ok);
    CHECK(player.openHandles.size() == 2);
    // Each resource closes its own handle exactly once: two were opened, two are closed and none
    // is left open.
    f.show.reset();
    CHECK(player.openHandles.empty());
    CHECK(player.closes == 2);
    CHECK(f.app.loadedAudioResources == 0);
  }
}

TEST_CASE("song assets list", "[resources]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // These are the bytes whose hash was checked in the asset cache test, so the waveform name in
  // the list can be written out in full.
  const uint8_t wave[] = {'a', 'b', 'c'};
  REQUIRE(f.show->addSongAsset(u"intro.bin", 61000, wave, 3) == Ok);
  f.show->setSongArchivalName(sym(u"intro"), sym(u"intro.bin"));
  f.show->setSongArchivalName(sym(u"finale"), sym(u"finale.bin"));  // still loading
  // finale has a binding but no registered song, and unbound has no binding at all; both must be
  // missing from the list. intro is placed twice.
  f.addRows(Vey_tables::KindSongs,
            u"[{[songRef 1] [songName intro] [startTime 0]}"
            u" {[songRef 2] [songName finale] [startTime 1000]}"
            u" {[songRef 3] [songName unbound] [startTime 2000]}"
            u" {[songRef 4] [songName intro] [startTime 3000]}]");
  // The lookup by song name goes through the binding and ends at the same resource as the lookup
  // by archival name.
  CHECK(f.show->songAudioResource(sym(u"intro")) == f.show->audioResourceByName(u"intro.bin"));
  CHECK_FALSE(f.show->songAudioResource(sym(u"finale")));
  const std::string element =
      "[intro #<\"intro.bin\"> 61000 #<\"asset-waveform-a9993e364706816aba3e25717850c26c9cd0d89d.bin\">]";
  // Each element holds the song name, the archival name, the duration and the name made from the
  // waveform bytes. The two placements of intro give two equal elements.
  CHECK(text(f.show->songAssetsList()) == "[" + element + " " + element + "]");
  U_val list = f.show->songAssetsList();
  // The waveform name has to be a symbol and the duration an integer, which the printed form does
  // not fully tell apart.
  CHECK(list[U_val(0)][U_val(3)].isSymbol());
  CHECK(list[U_val(0)][U_val(2)].isInt());
}

TEST_CASE("ground: terrain, model tops and the floor", "[resources][ground]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Each square reaches 2 to every side. The first roof covers x from 8 to 12 at height 7, the pit
  // covers -12 to -8 at -3, and the second roof, placed 5 lower, covers 18 to 22 at 7 - 5 = 2.
  cacheFile(u"roof.bin", squareBytes(7, 2));
  cacheFile(u"pit.bin", squareBytes(-3, 2));
  REQUIRE(f.show->loadModel(U_val(u"roof.bin")) == Ok);
  REQUIRE(f.show->loadModel(U_val(u"pit.bin")) == Ok);
  f.show->setModelArchivalName(sym(u"roof"), sym(u"roof.bin"));
  f.show->setModelArchivalName(sym(u"pit"), sym(u"pit.bin"));
  f.addRows(Vey_tables::KindModels,
            u"[{[modelRef 1] [modelName roof] [coordinates [10 0 0]]}"
            u" {[modelRef 2] [modelName pit] [coordinates [-10 0 0]]}"
            u" {[modelRef 3] [modelName roof] [coordinates [20 -5 0]]}]");
  const std::vector<Vey_representedModel*>* models = nullptr;
  REQUIRE(f.show->representedModels(&models, nullptr) == Ok);
  // The models stand in the order of the rows, so index 0 is the first roof. The cases below count
  // on the same order.
  int roofSid = (*models)[0]->sid;

  // No surface here is 99 high, so a call that fails to write the height is noticed.
  double height = 99;
  U_dvec3 normal;
  int sid = 0;
  struct Case {
    const char* what;
    double x, terrain;
    bool floor, terrainOnly;
    double height;
    int modelIndex;  // -1: no model
  };
  // The highest candidate wins among the terrain, a model at this x and, if asked for, the floor
  // at -0.5. At x = 20 the roof top is 2: terrain at 3 beats it, terrain at -1 does not. Over the
  // pit at -3 with terrain at -4, the pit wins without a floor and the floor wins with one. The
  // sid is -1 unless a model wins.
  const Case cases[] = {
      {"over a model higher than the terrain", 11, 0, false, false, 7, 0},
      {"terrain only", 11, 0, false, true, 0, -1},
      {"beside the model", 13, 0, false, false, 0, -1},
      {"a model below the terrain does not count", -10, 0, false, false, 0, -1},
      {"a sunken model below the terrain", 20, 3, false, false, 3, -1},
      {"a sunken model above low terrain", 20, -1, false, false, 2, 2},
      {"the floor under low terrain", 13, -4, true, false, -0.5, -1},
      {"no floor: the terrain", 13, -4, false, false, -4, -1},
      {"the floor over a pit model", -10, -4, true, false, -0.5, -1},
      {"a pit model above lower terrain", -10, -4, false, false, -3, 1},
      {"the floor leaves higher ground alone", 11, 0, true, false, 7, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Level ground at the case's height.
    f.show->terrain()->reset(float(c.terrain));
    REQUIRE(f.show->surfaceHeightAtImpl(&height, &normal, &sid, c.x, 0, 0, c.floor, c.terrainOnly, false, models,
                                        false) == Ok);
    CHECK(height == Approx(c.height));
    CHECK(sid == (c.modelIndex < 0 ? -1 : (*models)[size_t(c.modelIndex)]->sid));
    CHECK((normal == U_dvec3::up()));
    double shortHeight = 99;
    // The shorter form must give the same height. It takes no start height and accepts null for
    // the normal.
    REQUIRE(f.show->surfaceHeightAt(&shortHeight, nullptr, c.x, 0, c.floor, c.terrainOnly, models, false) == Ok);
    CHECK(shortHeight == Approx(c.height));
  }
  SECTION("on a hillside the terrain's own height and tilted normal, unless floored") {
    TerrainMesh* terrain = f.show->terrain();
    terrain->reset(-20);
    // Raises a bump next to x = 13, so that this point lies on its slope.
    REQUIRE(terrain->modify(60, 0, 15, 100, kTerrainBump) == Ok);
    double hill = 0, hillNormal[3] = {};
    REQUIRE(terrain->heightAt(&hill, hillNormal, 13, 0) == Ok);
    // These three requirements keep the section meaningful: the ground was raised, it still lies
    // below the floor, and it is clearly tilted. If the bump changed shape they would fail here
    // and not let the checks below pass by chance.
    REQUIRE(hill > -20);
    REQUIRE(hill < -0.5);
    REQUIRE(hillNormal[1] < 0.99);
    REQUIRE(f.show->surfaceHeightAtImpl(&height, &normal, &sid, 13, 0, 0, false, false, false, models, false) == Ok);
    // Compared exactly, since the terrain's own height has to be passed on unchanged.
    CHECK(height == hill);
    CHECK((normal == U_dvec3{hillNormal[0], hillNormal[1], hillNormal[2]}));
    // With the floor asked for, -0.5 wins over the lower hillside, and the tilted normal has to
    // give way to the floor's upright one.
    REQUIRE(f.show->surfaceHeightAtImpl(&height, &normal, &sid, 13, 0, 0, true, false, false, models, false) == Ok);
    CHECK(height == -0.5);
    CHECK((normal == U_dvec3::up()));
    // Off the site there is no ground to stand on.
    CHECK(f.show->surfaceHeightAt(&height, nullptr, 25000, 0, true, true, models, false) == 1);
  }
  SECTION("a start height below the roof misses it") {
    f.show->terrain()->reset(0);
    // With the start height in use, the search goes down from y = 5 and misses the roof at 7,
    // leaving the terrain at 0. From y = 8 the roof is below the start and counts.
    REQUIRE(f.show->surfaceHeightAtImpl(&height, nullptr, &sid, 11, 5, 0, false, false, true, models, false) == Ok);
    CHECK(height == 0);
    REQUIRE(f.show->surfaceHeightAtImpl(&height, nullptr, &sid, 11, 8, 0, false, false, true, models, false) == Ok);
    CHECK(height == Approx(7));
    CHECK(sid == roofSid);
  }
  SECTION("the nearest of stacked models under a ray") {
    // This roof has its top at 7 - 10 = -3 and covers x from 9 to 13, so a vertical ray at x = 11
    // passes through it and the first roof.
    f.addRows(Vey_tables::KindModels, u"[{[modelRef 4] [modelName roof] [coordinates [11 -10 0]]}]");
    // The list is fetched again after the edit so that it includes the new row.
    REQUIRE(f.show->representedModels(&models, nullptr) == Ok);
    int hitSid = 0, modelRef = 0;
    U_dvec3 hit;
    // Coming down from 100, the ray meets the top at 7 before the one at -3.
    REQUIRE(f.show->modelSurfaceUnderRay(&hitSid, &modelRef, &hit, &normal, {11, 100, 0}, {0, -1, 0}, models, false) ==
            Ok);
    CHECK(modelRef == 1);
    CHECK(hitSid == roofSid);
    CHECK(hit.y == Approx(7));
    // From below, the later model in the list is the nearer one.
    REQUIRE(f.show->modelSurfaceUnderRay(&hitSid, &modelRef, &hit, &normal, {11, -50, 0}, {0, 1, 0}, models, false) ==
            Ok);
    // Going up from -50, it meets the top at -3 first. The choice thus goes by distance along the
    // ray and not by list order.
    CHECK(modelRef == 4);
    CHECK(hit.y == Approx(-3));
    // The normal is turned towards the side the ray comes from, so it points down here.
    CHECK((normal == U_dvec3{0, -1, 0}));
    // At x = 30 the ray is outside all the squares, the farthest of which ends at 22.
    CHECK(f.show->modelSurfaceUnderRay(&hitSid, &modelRef, &hit, &normal, {30, 100, 0}, {0, -1, 0}, models, false) ==
          1);
    // A null list of models counts as no hit.
    CHECK(f.show->modelSurfaceUnderRay(&hitSid, &modelRef, &hit, &normal, {11, 100, 0}, {0, -1, 0}, nullptr, false) ==
          1);
  }
}

TEST_CASE("a loaded model's render proxies are its mesh entries at each placement", "[resources]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // Lets the application make real render objects, so the proxies checked below are entries built
  // from the mesh.
  f.app.realRenderObjects = true;
  cacheFile(u"stage.bin", squareBytes(1));
  REQUIRE(f.show->loadModel(U_val(u"stage.bin")) == Ok);
  f.show->setModelArchivalName(sym(u"stage"), sym(u"stage.bin"));
  f.addRows(Vey_tables::KindModels,
            u"[{[modelRef 1] [modelName stage] [coordinates [1 0 0]]}"
            u" {[modelRef 2] [modelName stage] [coordinates [4 0 2]]}]");
  REQUIRE(f.show->prepareModelRenderData(nullptr) == Ok);
  // Both placements share one resource, so one render object is enough for them.
  CHECK(f.app.renderObjectsMade == 1);
  REQUIRE(f.show->modelResourceByName(sym(u"stage.bin"))->renderObject);

  const std::vector<Vey_representedModel*>* models = nullptr;
  REQUIRE(f.show->representedModels(&models, nullptr) == Ok);
  // The sid of the second placement, which the highlight case needs, is found through its
  // modelRef.
  int second = 0;
  for (Vey_representedModel* m : *models)
    if (m->modelRef == 2) second = m->sid;

  struct Case {
    U_val passThrough;
    int highlightedSid;
    double firstBrightness, secondBrightness;
    int firstFlags, secondFlags;
  };
  // The pass-through value sets the brightness if it is a number; missing or of another type it
  // counts as 1. A highlight doubles the brightness and adds the bit 0x100 to the flags, 0x24
  // becoming 0x124, for the highlighted placement alone.
  const Case cases[] = {
      {U_val(0.5), -1, 0.5, 0.5, 0x24, 0x24},
      {U_val(), second, 1, 2, 0x24, 0x124},   // highlighted: polygon offset, twice as bright
      {U_val(u"dim"), -1, 1, 1, 0x24, 0x24},  // not a number: plain brightness
  };
  for (const Case& c : cases) {
    U_val proxies = U_val::newArray();
    REQUIRE(f.show->modelRenderProxies(&proxies, c.highlightedSid, false, c.passThrough) == Ok);
    REQUIRE(proxies.length() == 2);
    const double brightness[2] = {c.firstBrightness, c.secondBrightness};
    const int flags[2] = {c.firstFlags, c.secondFlags};
    // The coordinates of the two rows, in row order. They differ in x and z, so swapped axes or
    // swapped placements would show.
    const double x[2] = {1, 4}, z[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
      // Names the placement and the case in a failure message, since all cases run through the
      // same checks.
      INFO("placement " << i << " pass-through " << c.passThrough.toStdString());
      U_val entries = proxies[U_val(i)];
      // The square's file holds one mesh: one entry of the white material.
      REQUIRE(entries.length() == 1);
      U_val entry = entries[U_val(0)];
      // Starts at a value that no case expects, as do the colour channels below.
      int drawFlags = -1;
      REQUIRE(entry[U_val(sym(u"drawFlags"))].intPermissive(&drawFlags) == Ok);
      CHECK(drawFlags == flags[i]);
      U_val colour = entry[U_val(sym(u"color"))];
      REQUIRE(colour.length() == 4);
      double red = -1, alpha = -1;
      REQUIRE(colour[U_val(0)].doublePermissive(&red) == Ok);
      REQUIRE(colour[U_val(3)].doublePermissive(&alpha) == Ok);
      // White material makes each channel equal to the brightness, so red alone shows it.
      CHECK(red == Approx(brightness[i]));
      CHECK(alpha == 0);
      U_val position = entry[U_val(sym(u"modelTransform"))][U_val(sym(u"pos"))];
      double px = 0, pz = -1;
      REQUIRE(position[U_val(0)].doublePermissive(&px) == Ok);
      REQUIRE(position[U_val(2)].doublePermissive(&pz) == Ok);
      // The mesh itself stays unmoved; the placement is carried by the transform of the entry.
      CHECK(px == x[i]);
      CHECK(pz == z[i]);
      CHECK(entry[U_val(sym(u"vertexBuffer"))].isDefined());
      CHECK(entry[U_val(sym(u"indexBuffer"))].isDefined());
      // The square has no texture, and the entry then leaves this key undefined.
      CHECK(entry[U_val(sym(u"textureDiffuse"))].isUndefined());
    }
  }
  // Preparing again keeps the render object made.
  REQUIRE(f.show->prepareModelRenderData(nullptr) == Ok);
  // A second preparation must not make another render object for a resource that already has one.
  CHECK(f.app.renderObjectsMade == 1);
}
