// The show renderer: its geometry, a show's scene over a show stand-in and
// an effect's scene with its times and camera fit.
#include <catch.hpp>

#include <cmath>
#include <cstring>
#include <memory>

#include "app/render/vey_show_renderer.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/proxy/k_render_proxy.h"
#include "show_renderer_support.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val key(const char16_t* name) { return U_val(U::internSymbol(name)); }

// Follows the keys inwards one map at a time: at(scene, {light, sun, pos}) reads the sun's
// position. A key that is not in its map gives undefined, which several tests check for.
U_val at(const U_val& base, std::initializer_list<const char16_t*> keys) {
  U_val v = base;
  for (const char16_t* k : keys) v = U_val::access(U_val(), v, key(k));
  return v;
}

// A value that is no array gives an empty list, so a missing field fails on the count in
// requireNear. Integers and doubles come out alike; where the kind matters, the tests ask isInt
// separately.
std::vector<double> numbers(const U_val& array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  for (uint32_t i = 0; i < array.length(); ++i) out.push_back(array[int(i)].doublePermissiveZ());
  return out;
}

void requireNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance = 1e-5) {
  INFO("got " << got.size() << " numbers");
  // Stops the test on a different count, since the loop below indexes got by the length of want.
  REQUIRE(got.size() == want.size());
  for (size_t i = 0; i < want.size(); ++i) CHECK(std::fabs(got[i] - want[i]) <= tolerance);
}

// The keys come in the map's own iteration order, so comparing the result also checks the order in
// which the renderer adds them. The value must be a map with symbols as keys.
std::vector<std::u16string> keysOf(const U_val& map) {
  std::vector<std::u16string> out;
  for (U_mapIterator it = map.getMapZ()->begin(); !it.atEnd(); it.next())
    out.push_back(it.getKey().getSymbolZ()->name_);
  return out;
}

// Null when the scene has no definition. The shared pointer lets a test tell a kept definition
// from a rebuilt one by comparing addresses.
std::shared_ptr<Vey_particleDefinition> definitionOf(const U_val& scene) {
  std::shared_ptr<Vey_particleDefinition> definition;
  U_val v = U_val::access(U_val(), scene, U_val(S::particle_definition.get()));
  if (v.isSharedPtr()) v.getSharedPtr(&definition);
  return definition;
}

struct ShowRendererFixture {
  explicit ShowRendererFixture(const std::string& config = "{[base {}]}", bool textures = false) : folder(textures) {
    // The configuration is on disk before the renderer is made, so nothing the renderer reads at
    // construction comes from the default text.
    folder.writeRenderConfig(config);
    platform = std::make_unique<K_platformHolder<ShowRendererPlatform>>(new ShowRendererPlatform(folder.root()));
    renderer = newShowRenderer(platform->get());
  }
  U_val build(const U_val& settings = U_val::newMap()) {
    // Every call fills the same scene map. That is what lets a test see what a second build keeps,
    // such as the definition; a test of a fresh scene passes its own map.
    renderer->buildRenderSceneForShow(scene, settings, show);
    return scene;
  }
  // The order of the members matters, as they are destroyed from last to first: the renderer goes
  // before the platform it was given, and the folder is removed after both.
  ShowRendererFolder folder;
  std::unique_ptr<K_platformHolder<ShowRendererPlatform>> platform;
  std::shared_ptr<Vey_showRenderer> renderer;
  SceneShowDouble show;
  U_val scene = U_val::newMap();
};

}  // namespace

TEST_CASE("The sky dome wraps the site in 36 slices of 11 rings", "[show_renderer]") {
  std::vector<float> v;
  std::vector<uint32_t> i;
  skydomeGeometry(&v, &i);
  // 36 slices of 11 rings make 396 vertices of 12 floats, or 48 bytes, each: 396 * 48 = 19008.
  REQUIRE(v.size() * 4 == 19008);
  // Ten quads between the eleven rings of each slice, with two triangles apiece: 36 * 10 * 6 =
  // 2160.
  REQUIRE(i.size() == 2160);
  // Vertex 0: slice 0 on the horizon, pulled below it.
  CHECK(v[0] == Approx(20000));
  // Exact, while the radius beside it is approximate: the horizon ring is set to this height, not
  // computed from an angle.
  CHECK(v[1] == -10.0f);
  CHECK(v[2] == Approx(0).margin(1e-3));
  // u is (22 - slice) / 26, which for slice 0 is 22 / 26, the same as 1 - 4 / 26.
  CHECK(v[6] == Approx(1 - 4.0 / 26));
  CHECK(v[7] == Approx(0.25));
  CHECK(v[8] == Approx(116.0 / 255));
  CHECK(v[11] == 1.0f);
  // The zenith of slice 0, and a slice whose grey is dark.
  CHECK(v[10 * 12 + 1] == Approx(20000));
  CHECK(v[10 * 12 + 7] == Approx(1.0));
  CHECK(v[(11 * 26) * 12 + 8] == 0.0f);  // f = 34
  // The last slice closes onto slice 0.
  const size_t last = 35 * 10 * 6;
  CHECK(i[last + 0] == 385);
  CHECK(i[last + 1] == 386);
  CHECK(i[last + 2] == 1);
  CHECK(i[last + 5] == 0);
  for (uint32_t index : i) CHECK(index < 396);
}

TEST_CASE("The test markers are a dodecahedron's edges and a pentagon with an arrow head", "[show_renderer]") {
  std::vector<float> v;
  std::vector<uint32_t> i, t;
  dodecahedronGeometry(&v, &i);
  CHECK(v.size() * 4 == 20 * 32);
  // A dodecahedron has 30 edges, drawn as separate lines with two indices each.
  REQUIRE(i.size() == 60);
  // Every edge is as long as every other (2 / phi).
  for (size_t e = 0; e < 60; e += 2) {
    // A vertex has 8 floats and its position begins at the fifth, so corner n is found at n * 8 +
    // 4.
    const float* a = &v[i[e] * 8 + 4];
    const float* b = &v[i[e + 1] * 8 + 4];
    // With phi about 1.618034 the length is 2 / 1.618034 = 1.236068. A wrong pair of corners would
    // give a diagonal, which is longer.
    CHECK(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])) ==
          Approx(1.236068).epsilon(1e-4));
    CHECK(v[i[e] * 8 + 7] == 0.0f);
  }
  pentagonGeometry(&v, &i, &t);
  // Five corners and the three points of the arrow head share one vertex buffer. The lines use
  // vertices 0 to 4 and the triangle 5 to 7.
  CHECK(v.size() * 4 == 8 * 32);
  // The last pair leads from corner 4 back to 0 and closes the outline.
  CHECK((i == std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 0}));
  CHECK((t == std::vector<uint32_t>{5, 6, 7}));
}

TEST_CASE("The renderer's buffers and textures are made at construction", "[show_renderer]") {
  ShowRendererFixture f;
  CHECK(f.renderer->skydomeBuffers().vertexBuffer_->data_.size() == 19008);
  // The size is in bytes: 2160 indices of 4 bytes each.
  CHECK(f.renderer->skydomeBuffers().indexBuffer_->data_.size() == 8640);
  CHECK(f.renderer->waterBuffers().vertexBuffer_->data_.size() > 0);
  CHECK(f.renderer->waterBuffers().indexBuffer_->data_.size() > 0);
  // The terrain belongs to the show, so its buffers stay empty until a scene is built for one.
  CHECK_FALSE(f.renderer->terrainBuffers().vertexBuffer_);
  // Without the image files the textures are 1 x 1 stand-ins.
  CHECK(f.renderer->skydomeTexture()->getWidth() == 1);
  CHECK(f.renderer->grassTexture()->getHeight() == 1);
  // -1 stands for nothing taken over yet, and it lasts until a scene is built.
  CHECK(f.renderer->eventsGeneration() == -1);
  CHECK(f.renderer->terrainGeneration() == -1);
  // The same checks with the image files in the folder: a width above 1 shows that the pictures
  // themselves were loaded.
  ShowRendererFixture real("{[base {}]}", true);
  CHECK(real.renderer->skydomeTexture()->getWidth() > 1);
  CHECK(real.renderer->grassTexture()->getWidth() > 1);
}

TEST_CASE("A show scene keeps its definition while the events keep their generation", "[show_renderer]") {
  ShowRendererFixture f;
  f.show.eventRecords = {peonyAt(u"red peony", -10, 0, 1), peonyAt(u"green peony", 10, 500, 2)};
  f.show.generation = 7;
  f.build();
  std::shared_ptr<Vey_particleDefinition> first = definitionOf(f.scene);
  REQUIRE(first);
  CHECK(first->item_instances_.size() == 2);
  CHECK(first->compiled_launches_.size() == 2);
  CHECK(f.renderer->eventsGeneration() == 7);
  CHECK(at(f.scene, {u"show"}).getPointerZ() == static_cast<Vey_showSettingsApi*>(&f.show));
  f.build();
  // The generation is still 7, so the very same object must come back, not an equal one.
  CHECK(definitionOf(f.scene) == first);
  // A scene without a definition always gets a new one.
  U_val other = U_val::newMap();
  // The kept definition goes with the scene map. Another map gets its own, even for the same show
  // and generation.
  f.renderer->buildRenderSceneForShow(other, U_val::newMap(), f.show);
  CHECK(definitionOf(other) != first);
  CHECK(definitionOf(other));
  // A new generation rebuilds.
  f.show.eventRecords.pop_back();
  f.show.generation = 8;
  f.build();
  // The variable first still holds the old definition, so the new one cannot be placed at the same
  // address and the comparison means something.
  CHECK(definitionOf(f.scene) != first);
  CHECK(definitionOf(f.scene)->item_instances_.size() == 1);
}

TEST_CASE("Wind, smoke, light and ambient come from the per-show settings", "[show_renderer]") {
  ShowRendererFixture f;
  struct Wind {
    const char16_t* direction;
    U_val speed;
    std::vector<double> velocity;
  };
  // Half the square root of two, about 0.7071: the part of a speed of 1 along each axis when the
  // wind blows diagonally.
  const double d = 1.41421356 / 2;
  // North is -z and east is +x. For ne at speed 2 each part is 2 * 0.7071 = 1.41421, with z
  // negative. The last two rows show the fallback: a direction that is none of the eight, or a
  // speed that is no number, means no wind.
  const Wind winds[] = {{u"ne", U_val(2), {1.41421, 0, -1.41421}},
                        {u"n", U_val(3.0), {0, 0, -3}},
                        {u"s", U_val(1), {0, 0, 1}},
                        {u"e", U_val(1), {1, 0, 0}},
                        {u"w", U_val(1), {-1, 0, 0}},
                        {u"sw", U_val(1), {-d, 0, d}},
                        {u"se", U_val(1), {d, 0, d}},
                        {u"nw", U_val(1), {-d, 0, -d}},
                        {u"up", U_val(2), {0, 0, 0}},
                        {u"e", U_val(u"fast"), {0, 0, 0}}};
  for (const Wind& w : winds) {
    INFO("direction " << U_string::toUtf8String(w.direction));
    f.show.set(u"windDirection", key(w.direction));
    f.show.set(u"windSpeed", w.speed);
    requireNear(numbers(at(f.build(), {u"wind_velocity"})), w.velocity);
  }
  f.show.set(u"windDirection", U_val(u"ne"));  // a text, not the symbol
  requireNear(numbers(at(f.build(), {u"wind_velocity"})), {0, 0, 0});

  struct Smoke {
    U_val thickness;
    double response;
  };
  // Two names have a response of their own, 10 for thin and 45 for thick. Another symbol, a number
  // and a value that is not set all give 0.
  for (const Smoke& s : {Smoke{key(u"thin"), 10}, Smoke{key(u"thick"), 45}, Smoke{key(u"medium"), 0},
                         Smoke{U_val(3), 0}, Smoke{U_val(), 0}}) {
    f.show.set(u"smokeThickness", s.thickness);
    CHECK(at(f.build(), {u"smokeLightResponse"}).doublePermissiveZ() == s.response);
  }

  // Neither colour is set yet, so these are the renderer's defaults. The sun is read from f.scene
  // without building again, as the line above has just filled it.
  requireNear(numbers(at(f.build(), {u"ambient_color"})), {0.2, 0.2, 0.2, 0.0});
  requireNear(numbers(at(f.scene, {u"light", u"sun", u"diffuse"})), {0.3, 0.25, 0.25, 0.0});
  requireNear(numbers(at(f.scene, {u"light", u"sun", u"pos"})), {1, 1, 0});
  CHECK(at(f.scene, {u"light", u"sun", u"t"}).getSymbolZ() == S::DirectionalLight.get());
  // Once set, the show's colours replace the defaults entirely; nothing is blended.
  f.show.set(u"sceneAmbientColor", U_val::newArray(0.5, 0.4, 0.3, 0.0));
  f.show.set(u"sceneSunlightColor", U_val::newArray(1.0, 0.9, 0.8, 0.0));
  requireNear(numbers(at(f.build(), {u"ambient_color"})), {0.5, 0.4, 0.3, 0.0});
  requireNear(numbers(at(f.scene, {u"light", u"sun", u"diffuse"})), {1.0, 0.9, 0.8, 0.0});
}

TEST_CASE("Reflections need water in the terrain; view settings are copied", "[show_renderer]") {
  ShowRendererFixture f;
  f.show.set(u"drawReflections", U_val(true));
  f.show.set(u"drawSmoke", U_val(true));
  f.show.set(u"cameraExposureDuration", U_val(0.25));
  // These values come from the view settings, while the three above are set on the show. Both
  // kinds must end up as plain keys of the scene.
  U_val settings = U_val::newMap({S::cameraExposureStops.get(), U_val(1.5), S::reflectionIntensity.get(), U_val(0.5),
                                  S::effectIntensity.get(), U_val(u"bright")});
  f.build(settings);
  // The show asks for reflections, but its terrain has no water yet, so the answer is turned to
  // false.
  CHECK(at(f.scene, {u"drawReflections"}) == U_val(false));
  CHECK(at(f.scene, {u"drawSmoke"}) == U_val(true));
  CHECK(at(f.scene, {u"cameraExposureDuration"}).doublePermissiveZ() == 0.25);
  CHECK(at(f.scene, {u"cameraExposureStops"}).doublePermissiveZ() == 1.5);
  CHECK(at(f.scene, {u"reflectionIntensity"}).doublePermissiveZ() == 0.5);
  CHECK(at(f.scene, {u"effectIntensity"}).doublePermissiveZ() == 0.0);  // not a number
  // A setting that neither the show nor the view gives stays undefined; no default is put in its
  // place.
  CHECK(at(f.scene, {u"progressiveRenderFrameRateTarget"}).isUndefined());
  f.build(U_val::newMap());
  // The same scene held 0.5 a moment ago. Without the view setting the value goes back to 1.0, so
  // an old value does not linger in a reused scene.
  CHECK(at(f.scene, {u"reflectionIntensity"}).doublePermissiveZ() == 1.0);
  // This edit of the terrain is all that changes between the two answers; the setting for
  // reflections has been true throughout.
  REQUIRE(f.show.terrain()->modify(0, 0, -5, 100, 3) == 0);
  f.build();
  CHECK(at(f.scene, {u"drawReflections"}) == U_val(true));
}

TEST_CASE("The site meshes: sky, ground, water, models and the origin man", "[show_renderer]") {
  ShowRendererFixture f;
  f.show.modelEntries = {U_val::newMap(S::drawFlags.get(), U_val(1)), U_val::newMap(S::drawFlags.get(), U_val(2))};
  f.show.originMan = U_val::newArray({U_val::newMap(S::drawFlags.get(), U_val(3))});
  U_val settings = U_val::newMap({S::skydomeIntensity.get(), U_val(0.75), S::terrainIntensity.get(), U_val(2),
                                  S::modelIntensity.get(), U_val(0.5), S::modelHoverSid.get(), U_val(12),
                                  S::originManHoveredOver.get(), U_val(true)});
  U_val meshes = at(f.build(settings), {u"triangle3ds"});
  // All seven layers are present in this order, even trajectory and position, which hold no
  // entries here.
  const std::vector<std::u16string> meshKeys{u"skydome",    u"terrain", u"trajectory", u"model",
                                             u"origin_man", u"water",   u"position"};
  CHECK(keysOf(meshes) == meshKeys);
  U_val sky = at(meshes, {u"skydome"})[0];
  const std::vector<std::u16string> entryKeys{u"modelTransform", u"color",          u"indexBuffer",
                                              u"vertexBuffer",   u"textureDiffuse", u"drawFlags"};
  CHECK(keysOf(sky) == entryKeys);
  CHECK(at(sky, {u"drawFlags"}) == U_val(4096));
  requireNear(numbers(at(sky, {u"color"})), {0.75, 0.75, 0.75, 0});
  // The last part of the colour stays an integer 0 while the intensity fills the first three as
  // doubles. numbers cannot show that difference, hence the separate check.
  CHECK(at(sky, {u"color"})[3].isInt());
  requireNear(numbers(at(sky, {u"modelTransform", u"pos"})), {0, 0, 0});
  requireNear(numbers(at(sky, {u"modelTransform", u"ori"})), {1, 0, 0, 0});
  CHECK(at(sky, {u"modelTransform", u"scale"}) == U_val(1.0));
  U_val water = at(meshes, {u"water"})[0];
  CHECK(at(water, {u"drawFlags"}) == U_val(136));
  CHECK(at(water, {u"textureDiffuse"}).isUndefined());
  requireNear(numbers(at(water, {u"color"})), {0, 0, 0, 1});
  // The water is placed half a unit below the origin's height, and its colour does not depend on
  // the intensities given above.
  requireNear(numbers(at(water, {u"modelTransform", u"pos"})), {0, -0.5, 0});
  U_val terrain = at(meshes, {u"terrain"})[0];
  CHECK(at(terrain, {u"drawFlags"}) == U_val(1572));
  // The intensity of 2 goes into the three colour channels unclamped.
  requireNear(numbers(at(terrain, {u"color"})), {2, 2, 2, 0});
  CHECK(at(terrain, {u"color"})[3].isInt());
  CHECK(at(meshes, {u"model"}).length() == 2);
  CHECK(at(meshes, {u"origin_man"}).length() == 1);
  CHECK(at(meshes, {u"trajectory"}).length() == 0);
  CHECK(at(meshes, {u"position"}).length() == 0);
  CHECK(f.show.lastHoverSid == 12);
  CHECK(f.show.lastHighlightSelected);
  CHECK(f.show.lastOriginHovered);
  CHECK(f.show.lastIntensity.doublePermissiveZ() == 0.5);

  // Each layer off by its intensity (NaN counts as off), the origin man by
  // the view or the show.
  struct Off {
    // The key is the one view setting to change and empty lists the layers that must vanish
    // because of it. A layer that is not listed must still have entries.
    const char16_t* key;
    U_val value;
    std::vector<std::u16string> empty;
  };
  // The table shows which layers go together: the terrain's intensity also takes the water away,
  // and the models' also the origin man.
  const Off offs[] = {{u"skydomeIntensity", U_val(-1), {u"skydome"}},
                      {u"skydomeIntensity", U_val(std::nan("")), {u"skydome"}},
                      {u"terrainIntensity", U_val(-1), {u"terrain", u"water"}},
                      {u"modelIntensity", U_val(-1.0), {u"model", u"origin_man"}},
                      {u"drawOriginMan", U_val(false), {u"origin_man"}}};
  for (const Off& off : offs) {
    INFO(U_string::toUtf8String(off.key));
    // A new settings map holding this key alone, so the layers switched off in earlier rounds are
    // back at their defaults.
    U_val meshesOff = at(f.build(U_val::newMap(U::internSymbol(off.key), off.value)), {u"triangle3ds"});
    for (const char16_t* name : {u"skydome", u"terrain", u"water", u"model", u"origin_man"}) {
      bool wantEmpty = false;
      for (const std::u16string& e : off.empty) wantEmpty = wantEmpty || e == name;
      // Checks both ways at once: a listed layer must be empty, and any other of the five must not
      // be.
      CHECK((at(meshesOff, {name}).length() == 0) == wantEmpty);
    }
  }
  // Now the show itself hides the origin man, with the view settings left at their defaults.
  f.show.hideOriginMan = true;
  CHECK(at(f.build(), {u"triangle3ds", u"origin_man"}).length() == 0);
}

TEST_CASE("The terrain buffers are copied only when the terrain's change count moves", "[show_renderer]") {
  ShowRendererFixture f;
  f.build();
  CHECK(f.renderer->terrainCopies() >= 1);
  // Three more builds let the follow-up copies of the first one happen before counting. From here
  // on the tests compare with this count and not with a fixed number.
  const uint32_t settled = [&] {
    for (int i = 0; i < 3; ++i) f.build();
    return f.renderer->terrainCopies();
  }();
  f.build();
  // Nothing changed since the last build, so the buffers are not filled again.
  CHECK(f.renderer->terrainCopies() == settled);
  CHECK(f.renderer->terrainBuffers().vertexBuffer_->data_.size() > 0);
  // An edit raises the count, and so does the rebuild of the render data
  // that the first copy asks for: two copies, then none.
  REQUIRE(f.show.terrain()->modify(0, 0, 5, 50, 1) == 0);
  f.build();
  CHECK(f.renderer->terrainCopies() == settled + 1);
  f.build();
  CHECK(f.renderer->terrainCopies() == settled + 2);
  f.build();
  f.build();
  CHECK(f.renderer->terrainCopies() == settled + 2);
  // Once copying has stopped, the renderer's generation equals the terrain's count; that equality
  // is what ends the copying.
  CHECK(f.renderer->terrainGeneration() == f.show.terrain()->changeCount());
  // With the ground off the buffers are left alone.
  REQUIRE(f.show.terrain()->modify(10, 10, 5, 50, 1) == 0);
  f.build(U_val::newMap(S::terrainIntensity.get(), U_val(-1)));
  // The terrain was edited just before, yet with a negative intensity nothing is copied, as the
  // ground is not drawn.
  CHECK(f.renderer->terrainCopies() == settled + 2);
}

TEST_CASE("The overlay and the test markers make the ui3d nodes", "[show_renderer]") {
  ShowRendererFixture f;
  // The node map is there even without an overlay or markers; it is merely empty.
  CHECK(keysOf(at(f.build(), {u"ui3d"})).empty());
  SceneOverlayDouble overlay;
  f.show.overlayObject = &overlay;
  f.show.time = 2.0;
  f.show.set(u"quorv_test_1", U_val(true));
  U_val ui3d = at(f.build(), {u"ui3d"});
  // One build asks the overlay once.
  CHECK(overlay.calls == 1);
  CHECK(at(ui3d, {u"sceneRulerLines"}) == U_val(1));
  CHECK(at(ui3d, {u"sceneRulerTriangles"}) == U_val(2));
  U_val dodecahedron = at(ui3d, {u"dodecahedron"});
  CHECK(at(dodecahedron, {u"t"}).getSymbolZ() == S::lines.get());
  requireNear(numbers(at(dodecahedron, {u"modelTransform", u"pos"})), {0, 10, 0});
  // The position is made of integers, but the scale below is a double. Checked because numbers
  // would accept either.
  CHECK(at(dodecahedron, {u"modelTransform", u"pos"})[0].isInt());
  CHECK(at(dodecahedron, {u"modelTransform", u"scale"}).doublePermissiveZ() == 2.0);
  // About 5.35 at this time. Adding one before multiplying by 5 keeps the pulsing factor between 0
  // and 10, so the colour never turns negative.
  CHECK(at(dodecahedron, {u"colorTransform", u"scale"}).doublePermissiveZ() == Approx((std::cos(1.5) + 1) * 5));
  // The marker in the scene uses the cached vertex buffer, while its transforms are added to a
  // copy of the node.
  CHECK(at(dodecahedron, {u"vertexBuffer"}) == at(f.renderer->dodecahedronNode(), {u"vertexBuffer"}));
  // The cache keeps none of the keys a scene adds.
  CHECK(at(f.renderer->dodecahedronNode(), {u"modelTransform"}).isUndefined());

  struct Count {
    U_val setting;
    uint32_t nodes;
  };
  // The setting is a number of markers: 2.9 is cut to 2, 100000 is held at 100 and -4 is raised to
  // 1. A text or true gives one marker.
  for (const Count& c : {Count{U_val(3), 3}, Count{U_val(1), 1}, Count{U_val(2.9), 2}, Count{U_val(u"many"), 1},
                         Count{U_val(true), 1}, Count{U_val(100000), 100}, Count{U_val(-4), 1}}) {
    f.show.set(u"quorv_test_2", c.setting);
    U_val pentagons = at(f.build(), {u"ui3d", u"pentagon"});
    CHECK(pentagons.length() == c.nodes);
  }
  f.show.set(u"quorv_test_2", U_val(3));
  U_val pentagons = at(f.build(), {u"ui3d", u"pentagon"});
  CHECK(at(pentagons[0], {u"t"}).getSymbolZ() == S::transform.get());
  CHECK(at(pentagons[0], {u"child"}).length() == 2);
  // The index moves a marker along x while the height stays at 10; the third one stands at 15.
  requireNear(numbers(at(pentagons[2], {u"modelTransform", u"pos"})), {15, 10, 0});
  CHECK(at(pentagons[2], {u"modelTransform", u"scale"}).doublePermissiveZ() == 0.25);
  // All pentagons refer to one child map, so a hundred markers do not repeat the geometry. A
  // change made to one child would therefore show in all of them.
  CHECK(at(pentagons[2], {u"child"}).getMapZ() == pentagons[0].getMapZ());
  f.show.set(u"quorv_test_2", U_val(false));
  // The earlier builds put pentagons into this same scene. They are gone because the ui3d nodes
  // are made anew, not added to the old ones.
  CHECK(at(f.build(), {u"ui3d", u"pentagon"}).isUndefined());
}

TEST_CASE("The render configuration's merge comes last in a show scene", "[show_renderer]") {
  ShowRendererFixture f(
      "{[base {[renderSceneMerge {[wind_velocity [9 9 9]] [light {[sun {[pos [5 5 5]]}]}]}]"
      " [renderSceneMergeIcon {[drawSmoke true]}]}]}");
  // East at speed 1 would give 1 0 0, so the 9 9 9 below can only come from the merge applied
  // afterwards.
  f.show.set(u"windDirection", key(u"e"));
  f.show.set(u"windSpeed", U_val(1));
  f.build();
  requireNear(numbers(at(f.scene, {u"wind_velocity"})), {9, 9, 9});
  // Deep: the sun keeps its other keys.
  requireNear(numbers(at(f.scene, {u"light", u"sun", u"pos"})), {5, 5, 5});
  CHECK(at(f.scene, {u"light", u"sun", u"diffuse"}).isArray());
  // The icon's merge belongs to effect scenes and must not reach a show.
  CHECK(at(f.scene, {u"drawSmoke"}).isUndefined());
}

TEST_CASE("The camera fit backs off until the points fill less than 50 degrees", "[show_renderer]") {
  struct Fit {
    std::vector<float> points;
    std::vector<double> cameraPos;
  };
  // The camera looks along -z at the middle of the points, at least 30 away. Heights of 0 to 15
  // give 7.5. From 50 to 150 the half height is 50: at 100 away it fills about 53 degrees, at 110
  // about 49, so 110 is taken. No points count as the origin. A point at -20 is treated as height
  // 0, giving 5 with 10. For 10000 the distance ends at 10000, although about 53 degrees are still
  // filled.
  const Fit fits[] = {{{0, 0, 0, 0, 5, 0, 0, 10, 0, 0, 15, 0}, {0, 7.5, 30}},
                      {{0, 50, 0, 0, 100, 0, 0, 150, 0}, {0, 100, 110}},
                      {{}, {0, 0, 30}},
                      {{0, -20, 0, 4, 10, -2}, {2, 5, 29}},
                      {{0, 0, 0, 0, 10000, 0}, {0, 5000, 10000}}};
  for (const Fit& fit : fits) {
    U_val camera = fitCameraToPoints(fit.points);
    requireNear(numbers(at(camera, {u"cameraPos"})), fit.cameraPos);
    // The orientation is the identity in all cases: the camera is moved to fit the points, never
    // turned.
    requireNear(numbers(at(camera, {u"cameraOri"})), {1, 0, 0, 0});
  }
}

TEST_CASE("An effect's times run from its first break to its last end", "[show_renderer]") {
  std::vector<CompiledLaunch> launches(2);
  // prefire and endTime count from t0. The first launch breaks at 1.0 + 1.0 = 2.0 and ends at 1.0
  // + 3.0 = 4.0; the second breaks at 0.5 + 3.0 = 3.5 and ends at 0.5 + 5.5 = 6.0.
  launches[0].t0 = 1.0;
  launches[0].prefire = 1.0;
  launches[0].endTime = 3.0;
  launches[1].t0 = 0.5;
  launches[1].prefire = 3.0;
  launches[1].endTime = 5.5;
  Vey_effectTimes t = effectTimes(launches, false);
  // The earliest break comes from one launch and the last end from the other, so the two times
  // need not belong together.
  CHECK(t.breakTime == 2.0);
  CHECK(t.endTime == 6.0);
  // Halfway between the second launch's break at 3.5 and its end at 6.0.
  CHECK(t.time == 4.75);
  // With the flag set, the time shown is the end of the whole effect.
  CHECK(effectTimes(launches, true).time == 6.0);
  // Without launches all three times are zero, so no minimum over an empty list can leak out.
  Vey_effectTimes none = effectTimes({}, false);
  CHECK(none.breakTime == 0.0);
  CHECK(none.endTime == 0.0);
  CHECK(none.time == 0.0);
}

TEST_CASE("An effect scene shows one description fitted to the camera", "[show_renderer]") {
  ShowRendererFixture f(
      "{[base {[renderSceneMerge {[breakTime 99.0] [wind_velocity [1 1 1]] [zz 1]}]"
      " [renderSceneMergeIcon {[wind_velocity [2 2 2]]}]}]}");
  // The two maps are separate: the first is the one that carries settings such as
  // zoomForFullEffect and includeOrigin in the calls further down.
  U_val scene = f.renderer->buildRenderSceneForEffect(U_val::newMap(), U_val::newMap(), U_val(u"red peony"));
  std::shared_ptr<Vey_particleDefinition> definition = definitionOf(scene);
  REQUIRE(definition);
  REQUIRE(definition->item_instances_.size() == 1);
  // The seed is fixed, so the same description gives the same picture each time.
  CHECK(at(definition->item_instances_[0], {u"randomSeed"}) == U_val(42));
  CHECK(at(definition->item_instances_[0], {u"timeOffset"}).doublePermissiveZ() == 0.0);
  REQUIRE_FALSE(definition->compiled_launches_.empty());
  const CompiledLaunch& launch = definition->compiled_launches_[0];
  // The configuration merged 99.0 under this key. The value computed from the launch must win,
  // which it does because the times are written after the merges.
  CHECK(at(scene, {u"breakTime"}).doublePermissiveZ() == Approx(launch.t0 + launch.prefire));
  CHECK(at(scene, {u"breakTime"}).doublePermissiveZ() > 0);
  CHECK(at(scene, {u"endTime"}).doublePermissiveZ() > at(scene, {u"breakTime"}).doublePermissiveZ());
  CHECK(at(scene, {u"time"}).isDouble());
  // The icon's merge over the general one, both before the times.
  requireNear(numbers(at(scene, {u"wind_velocity"})), {2, 2, 2});
  // The icon's merge has no such key, so the one from the general merge is still there: the two
  // are laid over each other, not exchanged.
  CHECK(at(scene, {u"zz"}) == U_val(1));
  CHECK(at(scene, {u"drawReflections"}) == U_val(false));
  CHECK(at(scene, {u"drawSmoke"}) == U_val(false));
  // A shell: the camera looks at the break height, the origin left out.
  const double h = at(definition->item_instances_[0], {u"parse", u"piece_info", u"height"}).doublePermissiveZ();
  // Well above the origin, so that aiming at h and at three quarters of it below are clearly
  // different results.
  REQUIRE(h > 30);
  std::vector<double> pos = numbers(at(scene, {u"cameraPos"}));
  REQUIRE(pos.size() == 3);
  CHECK(pos[1] == Approx(h).epsilon(1e-4));

  U_val zoomed = f.renderer->buildRenderSceneForEffect(U_val::newMap(S::zoomForFullEffect.get(), U_val(true)),
                                                       U_val::newMap(), U_val(u"red peony"));
  CHECK(at(zoomed, {u"time"}).doublePermissiveZ() == at(zoomed, {u"endTime"}).doublePermissiveZ());
  U_val withOrigin = f.renderer->buildRenderSceneForEffect(U_val::newMap(S::includeOrigin.get(), U_val(true)),
                                                           U_val::newMap(), U_val(u"red peony"));
  // Taking in the origin lowers the aim: for a break at 100 the camera would stand at 75 where it
  // stood at 100 before.
  CHECK(numbers(at(withOrigin, {u"cameraPos"}))[1] == Approx(0.75 * h).epsilon(1e-4));
}

TEST_CASE("A cake's scene includes the origin; a description that does not parse shows the origin", "[show_renderer]") {
  ShowRendererFixture f;
  U_val cake = f.renderer->buildRenderSceneForEffect(
      U_val::newMap(), U_val::newMap(),
      key(u"3 shot cake (a) green comet 1.2 pft + (b) red peony 1.3 pft 1 rows row 1 (abb)"));
  std::shared_ptr<Vey_particleDefinition> definition = definitionOf(cake);
  REQUIRE(definition);
  U_val info = at(definition->item_instances_[0], {u"parse", u"piece_info"});
  // Makes sure that the text was read as a cake, as the camera check below holds for that
  // category.
  REQUIRE(at(info, {u"piece_category"}).getSymbolZ() == S::cake.get());
  const double h = at(info, {u"height"}).doublePermissiveZ();
  // The settings are empty here, yet the camera stands where includeOrigin put it for the shell: a
  // cake brings in the origin by itself.
  CHECK(numbers(at(cake, {u"cameraPos"}))[1] == Approx(0.75 * h).epsilon(1e-4));

  // An undefined value and a number are no descriptions. The scene is still complete, with times
  // and a camera, but it has no definition.
  for (const U_val& vdl : {U_val(), U_val(3)}) {
    U_val scene = f.renderer->buildRenderSceneForEffect(U_val::newMap(), U_val::newMap(), vdl);
    CHECK(at(scene, {u"particle_definition"}).isUndefined());
    CHECK(at(scene, {u"breakTime"}) == U_val(0.0));
    CHECK(at(scene, {u"endTime"}) == U_val(0.0));
    CHECK(at(scene, {u"time"}) == U_val(0.0));
    // The same camera that fitCameraToPoints gives for an empty list of points.
    requireNear(numbers(at(scene, {u"cameraPos"})), {0, 0, 30});
    // With no merge in the configuration this is the wind an effect scene starts from.
    requireNear(numbers(at(scene, {u"wind_velocity"})), {-1, 0, 0});
  }
  // The empty text parses to nothing that launches: no times, the origin.
  U_val empty = f.renderer->buildRenderSceneForEffect(U_val::newMap(), U_val::newMap(), U_val(u""));
  CHECK(at(empty, {u"endTime"}) == U_val(0.0));
  requireNear(numbers(at(empty, {u"cameraPos"})), {0, 0, 30});
}
