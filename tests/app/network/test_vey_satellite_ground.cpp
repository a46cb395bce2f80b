// The satellite ground against the tests' map server: the nine requests of
// a place, the images kept in the asset cache, the texture array's layers,
// and the failures that keep the previous files; the address forms and the
// built-in's refusals.
#include <catch.hpp>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/network/vey_download_url.h"
#include "app/network/vey_satellite_ground.h"
#include "collections/collections_fixture.h"
#include "k/http_test_server.h"
#include "k/k_test_support.h"
#include "k/session/k_http_transfer.h"
#include "k/util/k_fireworks_util.h"
#include "render/proxy/k_render_proxy.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A per-user folder of the test's own, a scratch folder removed when the
// test program ends.
struct UserFolder {
  std::string path;
  // Held by pointer because the folder's name is known only inside the constructor body, after the
  // members have been initialised.
  std::unique_ptr<ScopedEnv> env;
  UserFolder() {
    path = newScratchFolder();
    REQUIRE(!path.empty());
    env = std::make_unique<ScopedEnv>("CORVEL3D_USER_DIR", path);
  }
  // The name a level has while it is being downloaded. The tests expect no such file to remain,
  // whether the fetch succeeds or fails.
  std::string partialFile(int zoom) const {
    return path + "/temp/asset_cache/staticmap" + std::to_string(zoom) + "_download.png";
  }
  std::string cacheFile(int zoom) const { return path + "/temp/asset_cache/staticmap" + std::to_string(zoom) + ".png"; }
};

// The bytes of a PNG of one colour.
std::string pngBytes(int side, uint8_t r, uint8_t g, uint8_t b) {
  // Four bytes a pixel. The cast comes first so the whole product is worked out in size_t: a side
  // of 512 gives 1,048,576 bytes.
  std::vector<uint8_t> rgba(size_t(side) * side * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
  // The writer needs a file, so the image passes through one in the working directory. The process
  // id keeps two test programs running there from overwriting each other's image.
  std::string path = "satellite_image_" + std::to_string(getpid()) + ".png";
  REQUIRE(writePngFile(U_string::fromUtf8String(path).c_str(), side, side, rgba.data(), true) == Ok);
  std::string bytes = fileText(path);
  std::remove(path.c_str());
  return bytes;
}

// The zoom's colour: red the zoom times ten, blue the place's number.
uint8_t redOf(int zoom) { return uint8_t(zoom * 10); }

// The center goes in as given, so callers pass it already percent-encoded. The fixture's key k=y
// stands here as k%3Dy, so a request with the bare key would not match this path.
std::string pathOf(const std::string& center, int zoom) {
  return "/maps/api/staticmap?center=" + center + "&zoom=" + std::to_string(zoom) +
         "&size=512x512&maptype=satellite&key=k%3Dy";
}

// A headless platform that reads real files (the decoder reads through it).
struct ReadingPlatform {
  collectionsTest::FilesPlatform* platform = new collectionsTest::FilesPlatform();
  ~ReadingPlatform() {
    // releasePlatform takes the address of a K_platformApi pointer, and the address of the derived
    // pointer does not convert to that, hence the local variable.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  K_platformApi* get() const { return platform; }
};

// Members are built in the order written: the user folder is set before the server and the
// platform exist, and base can read the address of a server that is already built.
struct MapServerFixture {
  UserFolder folder;
  HttpTestServer server;
  ReadingPlatform platform;
  std::u16string base = U_string::fromUtf8String(server.base());

  // Every level of the place answered with its colour.
  void serve(const std::string& center, uint8_t placeNumber) {
    // Red runs from 120 at zoom 12 to 200 at zoom 20, so a level that lands in the wrong layer
    // shows by its colour.
    for (int zoom = 12; zoom <= 20; ++zoom)
      server.answer(pathOf(center, zoom), {HttpTestServer::reply(200, pngBytes(512, redOf(zoom), 0, placeNumber))});
  }
  int fetch(const std::u16string& place, U_val* out) {
    return Vey_sceneFunctions::fetchSatelliteData(platform.get(), base, u"k=y", place, out);
  }
  // Index 0 is zoom 12 and index 8 is zoom 20, the reverse of the order of the texture's layers.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (int zoom = 12; zoom <= 20; ++zoom) out.push_back(fileText(folder.cacheFile(zoom)));
    return out;
  }
};

std::shared_ptr<RenderTexture2dArrayProxy> arrayOf(const U_val& data) {
  std::shared_ptr<RenderTexture2dArrayProxy> array;
  REQUIRE(data.isMap());
  CHECK(data.getMapZ()->valAtKey(S::t.get()) == U_val(S::satdata.get()));
  REQUIRE(data.getMapZ()->valAtKey(S::texture_array.get()).getSharedPtr(&array) == Ok);
  return array;
}

// The first texel of a layer: red and blue.
std::pair<int, int> texel(const RenderTexture2dArrayProxy& array, int layer) {
  // Layers lie one after another, each 512 * 512 * 4 = 1,048,576 bytes, so layer 8 starts at byte
  // 8,388,608.
  size_t at = size_t(layer) * 512 * 512 * 4;
  // Green is left out because the served images have it at 0; red tells the zoom and blue the
  // place.
  return {array.data_[at], array.data_[at + 2]};
}

}  // namespace

// Catch runs the case from the top for each section, so both sections start from a fresh folder
// and server with place 1 already fetched.
TEST_CASE("The satellite ground of a place: nine levels from zoom 20 to 12", "[satellite]") {
  MapServerFixture f;
  f.serve("52.1,%205.3", 1);
  U_val data;
  REQUIRE(f.fetch(u"52.1, 5.3", &data) == Ok);

  std::vector<ReceivedRequest> got = f.server.requests();
  REQUIRE(got.size() == 9);
  for (int i = 0; i < 9; ++i) {
    CHECK(got[size_t(i)].method == "GET");
    // Request i asks for zoom 20 - i: the first is 20, the ninth 12.
    CHECK(got[size_t(i)].path == pathOf("52.1,%205.3", 20 - i));
  }
  for (int zoom = 12; zoom <= 20; ++zoom) {
    INFO("zoom " << zoom);
    struct stat st;
    CHECK(stat(f.folder.cacheFile(zoom).c_str(), &st) == 0);
    CHECK(stat(f.folder.partialFile(zoom).c_str(), &st) != 0);
  }
  std::shared_ptr<RenderTexture2dArrayProxy> array = arrayOf(data);
  CHECK(array->width_ == 512);
  CHECK(array->height_ == 512);
  CHECK(array->depth_ == 9);
  CHECK(array->internalFormat_ == GL_RGBA8);
  CHECK(array->format_ == GL_RGBA);
  CHECK(array->type_ == GL_UNSIGNED_BYTE);
  CHECK(array->wrapS_ == GL_CLAMP_TO_EDGE);
  CHECK(array->wrapT_ == GL_CLAMP_TO_EDGE);
  CHECK(array->magFilter_ == GL_LINEAR);
  CHECK(array->data_.size() == size_t(9) * 512 * 512 * 4);
  // Layers follow the order of the requests: layer 0 is zoom 20 with red 200, layer 8 is zoom 12
  // with red 120, and blue is 1 in both.
  CHECK(texel(*array, 0) == std::make_pair(int(redOf(20)), 1));
  CHECK(texel(*array, 8) == std::make_pair(int(redOf(12)), 1));

  SECTION("a second place replaces the nine files and the data") {
    const std::vector<std::string> before = f.files();
    // The reds are the same as for place 1; the blue of 2 is what makes each file's bytes differ
    // from before.
    f.serve("Z%C3%BCrich", 2);
    U_val second;
    REQUIRE(f.fetch(u"Zürich", &second) == Ok);
    const std::vector<std::string> after = f.files();
    for (size_t i = 0; i < 9; ++i) CHECK(after[i] != before[i]);
    // Layer 4 is zoom 20 - 4 = 16, so red is 160.
    CHECK(texel(*arrayOf(second), 4) == std::make_pair(int(redOf(16)), 2));
  }
  SECTION("reserved characters of the place cannot add query keys") {
    // Clearing first makes requests()[0] below the first request of this fetch, not of the one for
    // place 1.
    f.server.clear();
    f.serve("a%26key%3Dx%23", 3);
    U_val third;
    REQUIRE(f.fetch(u"a&key=x#", &third) == Ok);
    CHECK(f.server.requests()[0].path == pathOf("a%26key%3Dx%23", 20));
  }
}

// Only zoom 15 fails. Levels 20 to 16 are asked for before it and answered well, so the fetch has
// to discard images it already downloaded.
TEST_CASE("A level that fails keeps the previous files and data", "[satellite]") {
  struct Case {
    const char* what;
    std::string form;
  };
  const Case cases[] = {
      {"not found", HttpTestServer::reply(404)},
      {"an image of 256 x 256", HttpTestServer::reply(200, pngBytes(256, 9, 9, 9))},
      {"a body that is no PNG", HttpTestServer::reply(200, "<html>quota</html>")},
      {"an empty body", HttpTestServer::reply(200, "")},
      {"a stalled reply", HttpTestServer::hang(4)},
  };
  MapServerFixture f;
  f.serve("52.1,%205.3", 1);
  U_val good;
  REQUIRE(f.fetch(u"52.1, 5.3", &good) == Ok);
  const std::vector<std::string> kept = f.files();
  K_http::Limits saved = K_http::limits();
  // With both limits at one second the stalled reply ends as a failure soon instead of holding up
  // the test.
  K_http::limits().lowSpeedSeconds = K_http::limits().totalSeconds = 1;
  for (const Case& c : cases) {
    INFO(c.what);
    // Good answers are set up again for the nine levels before zoom 15 is replaced, so each case
    // differs from a working fetch in that level alone.
    f.serve("52.1,%205.3", 1);
    f.server.answer(pathOf("52.1,%205.3", 15), {c.form});
    // A value set beforehand shows that a failed fetch leaves the caller's result as it was.
    U_val data(7);
    CHECK(f.fetch(u"52.1, 5.3", &data) == 1);
    CHECK(data == U_val(7));
    CHECK(f.files() == kept);
    struct stat st;
    for (int zoom = 12; zoom <= 20; ++zoom) CHECK(stat(f.folder.partialFile(zoom).c_str(), &st) != 0);
  }
  K_http::limits() = saved;
}

TEST_CASE("Map addresses encode the place and the key; logs hide the key", "[satellite]") {
  struct Case {
    const char16_t* text;
    const char* literal;
    const char* encoded;
  };
  const Case cases[] = {
      {u"52.1, 5.3", ",", "52.1,%205.3"},
      {u"a&key=x#", ",", "a%26key%3Dx%23"},
      {u"Zürich", ",", "Z%C3%BCrich"},
      {u"q?r+s%t/u", ",", "q%3Fr%2Bs%25t%2Fu"},
      {u"k,y", "", "k%2Cy"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // The second argument lists reserved characters to leave as they are: with "," the comma of a
    // coordinate pair stays, with "" the comma in k,y becomes %2C. Other characters are encoded by
    // their UTF-8 bytes, so ü gives %C3%BC.
    CHECK(Vey_download::percentEncoded(c.text, c.literal) == c.encoded);
  }
  // The base ends in a slash, yet the address has just one before maps.
  CHECK(u8(Vey_sceneFunctions::mapImageAddress(u"https://maps.example/", u"1, 2", 14, u"s3cret")) ==
        "https://maps.example/maps/api/staticmap?center=1,%202&zoom=14&size=512x512&maptype=satellite&key=s3cret");
  struct Redacted {
    const char16_t* address;
    const char* shown;
  };
  const Redacted redacted[] = {
      {u"https://m/x?center=1&key=s3cret", "https://m/x?center=1&key=<redacted>"},
      {u"https://m/x?key=s3cret&zoom=3", "https://m/x?key=<redacted>&zoom=3"},
      {u"https://m/x?monkey=1&key=", "https://m/x?monkey=1&key=<redacted>"},
      {u"https://m/x?zoom=3", "https://m/x?zoom=3"},
  };
  // The name has to be key as a whole, so monkey=1 stays readable. An empty value is still
  // replaced, and parameters after the key are kept.
  for (const Redacted& r : redacted) CHECK(u8(Vey_download::redactedAddress(r.address)) == r.shown);
}

TEST_CASE("setGroundToLatLong refuses without a place, an application or a show", "[satellite]") {
  UserFolder folder;
  collectionsTest::CollectionFactoryScope factories;
  collectionsTest::FilesApp base;
  REQUIRE(base.app);
  // The callback gets the application as a bare void pointer, so the cast holds only if the script
  // object really carries a Vey_app.
  Vey_sceneFunctions::install([](void* object) -> Vey_appApi* { return &static_cast<Vey_app*>(object)->face(); });
  U_evaluator ev;
  const std::vector<U_val> argumentLists = {
      U_val::newArray({base.scriptObject}),                                // no place
      U_val::newArray({U_val::newMap(), U_val::newText(u"52.1, 5.3")}),    // no application
      U_val::newArray({base.scriptObject, U_val::newText(u"52.1, 5.3")}),  // no active show
  };
  for (const U_val& args : argumentLists) {
    // Cleared in each round, so an error left by the previous argument list cannot pass for this
    // one's answer.
    ev.setValue(U_val());
    Vey_sceneFunctions::setGroundToLatLong(base.platform, &ev, args.getArrayZ());
    U_val answer;
    ev.getValue(&answer);
    CHECK(answer == U_val(S::error.get()));
  }
  struct stat st;
  // Zoom 20 is the level a fetch asks for first, so its absence shows that the refusals stored no
  // image.
  CHECK(stat((folder.path + "/temp/asset_cache/staticmap20.png").c_str(), &st) != 0);
}
