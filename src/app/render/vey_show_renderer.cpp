// The show renderer: construction, and a show's scene.
#include "app/render/vey_show_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "app/render/vey_show_scene_source.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_vector_values.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "render/proxy/k_gl_constants.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/vey_show_settings_api.h"
#include "render/terrain/terrain_mesh.h"
#include "render/textures/k_model_texture.h"
#include "u/base/u_base.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// More pentagon markers than this say nothing more and only cost draws.
constexpr int32_t kMaxPentagons = 100;

std::shared_ptr<RenderBufferProxy> newBuffer(const char16_t* name, uint64_t bytes, const void* data) {
  std::shared_ptr<RenderBufferProxy> buffer = newRenderBufferProxy(name);
  buffer->setData(uint32_t(bytes), data);
  return buffer;
}

// The image of the file (its path resolved) into the texture; false, and
// the texture untouched, when it cannot be used.
bool fillFromImageFile(K_platformApi* platform, const char16_t* path, RenderTexture2dProxy* texture) {
  std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform, path, -1);
  // The size is checked before the texture is touched. Width and height must be positive before
  // they widen to size_t, as a negative one would turn huge, and the pixels must fill the
  // rectangle at 4 bytes each: a 2 x 3 image needs exactly 24 bytes, since setData below is told
  // to expect 8-bit RGBA.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() != size_t(image->width) * size_t(image->height) * 4)
    return false;
  texture->setData(GL_RGBA8, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, uint32_t(image->rgba.size()),
                   image->rgba.data());
  return true;
}

const char16_t* const kBuiltInSky = u"textures/evening_sky.jpg";
const char16_t* const kBuiltInGround = u"textures/grass.jpg";

// The texture from the image file of the path, or from the application's
// own image for null or empty; 1, the texture untouched, when it cannot be
// used.
int refillTexture(K_platformApi* platform, const char16_t* path, const char16_t* builtInFile,
                  RenderTexture2dProxy* texture, const char16_t* what) {
  if (!platform || !texture) return 1;
  // A given path is loaded as it stands. When that fails, the built-in image is not tried instead:
  // the texture keeps what it showed before, and the caller learns of it through the 1.
  if (path && *path) {
    if (fillFromImageFile(platform, path, texture)) return Ok;
    U_LOG(u"Vey_showRenderer: the ~p image ~p cannot be used; it stays as it was", U_val(what), U_val(path));
    return 1;
  }
  // The resolved path is a heap array owned here, so it is released after the load, whichever way
  // that went.
  char16_t* builtIn = K_pathname::newAppRelativePathname(*platform, builtInFile);
  const bool filled = fillFromImageFile(platform, builtIn, texture);
  delete[] builtIn;
  return filled ? Ok : 1;
}

// The image of the application-relative file; a 1 x 1 grey stand-in, logged,
// when the file is missing or does not decode, so the site still draws.
std::shared_ptr<RenderTexture2dProxy> newImageTexture(K_platformApi* platform, const char16_t* file,
                                                      const char16_t* name) {
  char16_t* path = K_pathname::newAppRelativePathname(*platform, file);
  // The object is made before its image is known to be good, so callers get a texture either way,
  // and a later refillTexture can replace the grey pixel in the same object.
  std::shared_ptr<RenderTexture2dProxy> texture = newRenderTexture2dProxy(name);
  const bool filled = fillFromImageFile(platform, path, texture.get());
  delete[] path;
  if (!filled) {
    U_LOG(u"Vey_showRenderer: no image in ~p, drawing a 1 x 1 stand-in", U_val(file));
    const uint8_t grey[4] = {128, 128, 128, 255};
    texture->setData(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, grey);
  }
  return texture;
}

// A number of the view settings: the default when missing, 0 for another kind.
double settingNumber(const U_val& settings, U_symbol* key, double dflt) {
  // Missing and wrong-typed are kept apart. A missing skydomeIntensity gives its default of 1.0,
  // but a text value gives 0.0, which drawn() still accepts: the layer stays on with a colour
  // level of zero.
  U_val v = U_val::access(U_val(), settings, U_val(key));
  if (v.isUndefined()) return dflt;
  return v.isNumber() ? v.doublePermissiveZ() : 0.0;
}

// Below zero, or NaN, switches a layer off.
bool drawn(double intensity) { return intensity >= 0; }

U_val identityOri() { return U_val::newArray(1.0, 0.0, 0.0, 0.0); }

U_val transform(const U_val& pos, double scale) {
  return U_val::newMap({S::pos.get(), pos, S::ori.get(), identityOri(), S::scale.get(), U_val(scale)});
}

U_val greyColor(double level) { return U_val::newArray({U_val(level), U_val(level), U_val(level), U_val(0)}); }

U_val meshEntry(const U_val& modelTransform, const U_val& color, const Vey_bufferGroup& buffers,
                const std::shared_ptr<RenderTexture2dProxy>& texture, int32_t flags) {
  U_val entry = U_val::newMap({S::modelTransform.get(), modelTransform, S::color.get(), color, S::indexBuffer.get(),
                               U_val(buffers.indexBuffer_), S::vertexBuffer.get(), U_val(buffers.vertexBuffer_)});
  if (texture) entry.setAtKey(S::textureDiffuse.get(), U_val(texture));
  entry.setAtKey(S::drawFlags.get(), U_val(int(flags)));
  return entry;
}

// Appends a proxy's mesh entries (an array of them) one by one.
void appendEntries(const U_val& list, const U_val& proxy) {
  if (proxy.isArray()) {
    for (uint32_t i = 0; i < proxy.length(); ++i) list.push(proxy[int(i)]);
  } else if (proxy.isDefined()) {
    list.push(proxy);
  }
}

// The velocity points toward the named direction, with north on -z and east on +x. Diagonals are
// normalized before scaling, or they would blow stronger: ne at 10 gives about (7.07, 0, -7.07),
// whose length is 10 and not 14.1. An unknown name, a direction that is no symbol, or a speed that
// is no number gives still air.
U_val windVelocity(const U_val& direction, const U_val& speed) {
  struct Named {
    U_symbol* name;
    glm::vec3 v;
  };
  const Named directions[] = {{S::n.get(), {0, 0, -1}},  {S::s.get(), {0, 0, 1}},    {S::e.get(), {1, 0, 0}},
                              {S::w.get(), {-1, 0, 0}},  {S::nw.get(), {-1, 0, -1}}, {S::ne.get(), {1, 0, -1}},
                              {S::sw.get(), {-1, 0, 1}}, {S::se.get(), {1, 0, 1}}};
  glm::vec3 v(0.0f);
  const float knots = speed.isNumber() ? float(speed.doublePermissiveZ()) : 0.0f;
  if (direction.isSymbol())
    for (const Named& d : directions)
      if (direction.getSymbolZ() == d.name) v = glm::normalize(d.v) * knots;
  return U_val::newArray({U_val(double(v.x)), U_val(double(v.y)), U_val(double(v.z))});
}

}  // namespace

// The platform pointer is kept without ownership, so the platform must outlive the renderer. Sky
// and water buffers are built once here; the terrain's stay null, which updateTerrainBuffers takes
// as the sign of its first run.
Vey_showRenderer::Vey_showRenderer(K_platformApi* platform) : platform_(platform) {
  skydome_texture_ = newImageTexture(platform, kBuiltInSky, u"Vey_showRenderer::skydome_texture_");
  grass_texture_ = newImageTexture(platform, kBuiltInGround, u"Vey_showRenderer::grass_texture_");

  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  skydomeGeometry(&vertices, &indices);
  skydome_buffergroup_.vertexBuffer_ = newBuffer(u"Vey_showRenderer::skydome_buffergroup_::vertexBuffer_",
                                                 vertices.size() * sizeof(float), vertices.data());
  skydome_buffergroup_.indexBuffer_ = newBuffer(u"Vey_showRenderer::skydome_buffergroup_::indexBuffer_",
                                                indices.size() * sizeof(uint32_t), indices.data());

  // The water is the untouched, flat terrain: it shows where the ground digs
  // below it.
  TerrainMeshRef flat = TerrainMeshRef::adopt(new TerrainMesh(20));
  const uint8_t* vertexBytes = nullptr;
  const uint32_t* indexBytes = nullptr;
  uint64_t vertexCount = 0, indexCount = 0;
  // Both counts go to newBuffer as byte lengths. If the mesh cannot deliver its data they become
  // zero, so the water buffers exist but are empty. The pointers come from flat, which stays
  // referenced until both buffers are filled.
  if (flat->renderData(0, &vertexBytes, &vertexCount, &indexBytes, &indexCount) != Ok) vertexCount = indexCount = 0;
  water_buffergroup_.vertexBuffer_ =
      newBuffer(u"Vey_showRenderer::water_buffergroup_::vertexBuffer_", vertexCount, vertexBytes);
  water_buffergroup_.indexBuffer_ =
      newBuffer(u"Vey_showRenderer::water_buffergroup_::indexBuffer_", indexCount, indexBytes);
}

// New pixels go into the existing texture object rather than a new one, because mesh entries built
// earlier hold a shared pointer to it.
int Vey_showRenderer::setSkyImage(const char16_t* path) {
  return refillTexture(platform_, path, kBuiltInSky, skydome_texture_.get(), u"sky");
}

int Vey_showRenderer::setGroundImage(const char16_t* path) {
  return refillTexture(platform_, path, kBuiltInGround, grass_texture_.get(), u"ground");
}

std::shared_ptr<Vey_showRenderer> newShowRenderer(K_platformApi* platform) {
  return std::make_shared<Vey_showRenderer>(platform);
}

// Merges the configured values into a scene that is already partly filled. The place of the call
// matters: a key set after it replaces what the configuration put there.
void Vey_showRenderer::mergeRenderConfig(const U_val& scene, bool icon) {
  U_val base = U_val::access(U_val(), K_fileProviders::renderConfigValue(*platform_), U_val(S::base.get()));
  // The scene is const here, so the merge goes through a copied handle to the same map. The icon
  // part comes second, on top of the general one; anything that is not a map is passed over.
  U_val target = scene;
  U_val merge = U_val::access(U_val(), base, U_val(S::renderSceneMerge.get()));
  if (merge.isMap()) target.mergeDeep(merge);
  if (!icon) return;
  U_val iconMerge = U_val::access(U_val(), base, U_val(S::renderSceneMergeIcon.get()));
  if (iconMerge.isMap()) target.mergeDeep(iconMerge);
}

void Vey_showRenderer::buildRenderSceneForShow(const U_val& scene, const U_val& settings, Vey_showSceneSource& show) {
  scene.setAtKey(S::show.get(), U_val(static_cast<void*>(show.settingsFace())));

  int generation = -1;
  // The first call passes no list and asks just for the generation, which spares fetching the
  // events on frames where nothing changed.
  const bool haveEvents = show.events(&generation, nullptr) == Ok;
  U_val held = U_val::access(U_val(), scene, U_val(S::particle_definition.get()));
  // A scene map used for the first time needs a definition even when the generation is unchanged.
  // When the events cannot be had, the list stays empty and an empty definition is compiled.
  if (held.isUndefined() || generation != eventsGeneration_) {
    std::vector<Vey_particleEvent> events;
    if (haveEvents) show.events(&generation, &events);
    // The pointers are taken after the list is complete, since growing a vector can move its
    // elements; they are good until the end of this block.
    std::vector<const Vey_particleEvent*> pointers;
    pointers.reserve(events.size());
    for (const Vey_particleEvent& e : events) pointers.push_back(&e);
    std::shared_ptr<Vey_particleDefinition> definition = Vey_particleDefinition::make();
    platform_->particleDefinitionBuilder()->addEvents(definition, pointers);
    U_val drift = show.settingValueOf(S::trajectoryDriftRandomness.get());
    U_val randomness = U_val::newMap({S::breakTimeRandomness.get(), show.settingValueOf(S::breakTimeRandomness.get()),
                                      S::cakeTimeRandomness.get(), show.settingValueOf(S::cakeTimeRandomness.get()),
                                      S::launchAngleRandomness.get(), drift, S::launchSpeedRandomness.get(), drift});
    platform_->launchDefCompiler()->compile(definition, randomness);
    scene.setAtKey(S::particle_definition.get(), U_val(definition));
    eventsGeneration_ = generation;
  }

  U_val ambient = show.settingValueOf(S::sceneAmbientColor.get());
  scene.setAtKey(S::ambient_color.get(), ambient.isDefined() ? ambient : U_val::newArray(0.2, 0.2, 0.2, 0.0));

  // The scene lives on between frames, so a key missing from the view settings is written as
  // undefined rather than skipped; otherwise the value of an earlier frame would linger.
  for (U_symbol* key : {S::cameraExposureStops.get(), S::progressiveRenderFrameRateTarget.get(),
                        S::progressiveRenderUnfinishedFrameDisplayMode.get()})
    scene.setAtKey(key, U_val::access(U_val(), settings, U_val(key)));
  for (U_symbol* key :
       {S::drawSmoke.get(), S::drawReflections.get(), S::disable_motion_paths.get(), S::cameraExposureDuration.get()})
    scene.setAtKey(key, show.settingValueOf(key));
  TerrainMesh* terrain = show.terrain();
  // Has to follow the loop above, which has just copied the show's own drawReflections: without
  // water that choice is overruled.
  if (!terrain || !terrain->hasWater()) scene.setAtKey(S::drawReflections.get(), U_val(false));

  U_val sunlight = show.settingValueOf(S::sceneSunlightColor.get());
  U_val sun = U_val::newMap({S::t.get(), U_val(S::DirectionalLight.get()), S::pos.get(),
                             U_val::newArray({U_val(1.0), U_val(1.0), U_val(0.0)}), S::diffuse.get(),
                             sunlight.isDefined() ? sunlight : U_val::newArray(0.3, 0.25, 0.25, 0.0)});
  scene.setAtKey(S::light.get(), U_val::newMap(S::sun.get(), sun));

  U_val thickness = show.settingValueOf(S::smokeThickness.get());
  double response = 0.0;
  if (thickness.isSymbol() && thickness.getSymbolZ() == S::thin.get()) response = 10.0;
  if (thickness.isSymbol() && thickness.getSymbolZ() == S::thick.get()) response = 45.0;
  scene.setAtKey(S::smokeLightResponse.get(), U_val(response));

  scene.setAtKey(S::reflectionIntensity.get(), U_val(settingNumber(settings, S::reflectionIntensity.get(), 1.0)));
  scene.setAtKey(S::effectIntensity.get(), U_val(settingNumber(settings, S::effectIntensity.get(), 1.0)));
  scene.setAtKey(S::wind_velocity.get(),
                 windVelocity(show.settingValueOf(S::windDirection.get()), show.settingValueOf(S::windSpeed.get())));
  scene.setAtKey(S::triangle3ds.get(), siteMeshes(settings, show));
  scene.setAtKey(S::ui3d.get(), overlayNodes(show));
  mergeRenderConfig(scene, false);
}

// Builds a new map for each scene, so entries do not pile up in the caller's long-lived one. The
// lists are created first because the pushes below need them to exist; a layer that is switched
// off leaves its list empty, and trajectory and position are not filled here.
U_val Vey_showRenderer::siteMeshes(const U_val& settings, Vey_showSceneSource& show) {
  U_val meshes = U_val::newMap();
  for (U_symbol* key : {S::skydome.get(), S::terrain.get(), S::trajectory.get(), S::model.get(), S::origin_man.get(),
                        S::water.get(), S::position.get()})
    meshes.setAtKey(key, U_val::newArray());
  const U_val zero = U_val::newArray({U_val(0), U_val(0), U_val(0)});

  const double sky = settingNumber(settings, S::skydomeIntensity.get(), 1.0);
  if (drawn(sky))
    meshes[U_val(S::skydome.get())].push(
        meshEntry(transform(zero, 1.0), greyColor(sky), skydome_buffergroup_, skydome_texture_, 4096));

  const double ground = settingNumber(settings, S::terrainIntensity.get(), 1.0);
  // This one intensity governs water and ground together: a negative value drops both and also
  // skips refreshing the terrain buffers, which catch up when the ground is next drawn.
  if (drawn(ground)) {
    // Half a unit down, so that the two flat meshes do not lie in one plane where the ground is
    // untouched.
    U_val waterPos = U_val::newArray({U_val(0), U_val(-0.5), U_val(0)});
    meshes[U_val(S::water.get())].push(
        meshEntry(transform(waterPos, 1.0), U_val::newArray(0.0, 0.0, 0.0, 1.0), water_buffergroup_, nullptr, 136));
    // Must come before the entry below: the first call creates the buffers, and an entry made
    // earlier would hold null pointers.
    updateTerrainBuffers(show);
    meshes[U_val(S::terrain.get())].push(
        meshEntry(transform(zero.clone(1), 1.0), greyColor(ground), terrain_buffergroup_, grass_texture_, 1572));
  }

  const double models = settingNumber(settings, S::modelIntensity.get(), 1.0);
  if (drawn(models)) {
    const int hoverSid = int(settingNumber(settings, S::modelHoverSid.get(), -1));
    show.appendModelEntries(meshes[U_val(S::model.get())], hoverSid, true, U_val(models));
    // Drawn unless the view settings say otherwise, provided the show agrees. The test sits under
    // modelIntensity, so switching the models off drops this as well.
    U_val drawOrigin = U_val::access(U_val(true), settings, U_val(S::drawOriginMan.get()));
    if (drawOrigin.isTruthy() && show.drawsOriginMan()) {
      const bool hovered = U_val::access(U_val(false), settings, U_val(S::originManHoveredOver.get())).isTruthy();
      appendEntries(meshes[U_val(S::origin_man.get())], show.originManEntries(hovered, U_val(models)));
    }
  }
  return meshes;
}

void Vey_showRenderer::updateTerrainBuffers(Vey_showSceneSource& show) {
  TerrainMesh* terrain = show.terrain();
  // Read before renderData, which may raise it: with 5 read and 6 reached, 5 is remembered, so the
  // next scene copies again and settles on 6.
  const int32_t changeCount = terrain ? terrain->changeCount() : 0;
  // The null test lets the first call through whatever the count. A missing terrain counts as 0,
  // so going from a terrain at 7 to none is a change and empties the buffers.
  if (terrain_buffergroup_.vertexBuffer_ && changeCount == terrainGeneration_) return;
  const uint8_t* vertexBytes = nullptr;
  const uint32_t* indexBytes = nullptr;
  uint64_t vertexCount = 0, indexCount = 0;
  // Zero lengths keep an old surface from being left standing. The count is remembered all the
  // same, so a failed copy is not tried again until the count moves.
  if (!terrain || terrain->renderData(0, &vertexBytes, &vertexCount, &indexBytes, &indexCount) != Ok)
    vertexCount = indexCount = 0;
  // Bringing the render data up to date raises the count once more; the
  // next scene copies that rebuild, and then the count rests.
  terrainGeneration_ = changeCount;
  // Created once and refilled from then on, so entries in scenes built earlier point at the
  // current surface.
  if (!terrain_buffergroup_.vertexBuffer_) {
    terrain_buffergroup_.vertexBuffer_ = newRenderBufferProxy(u"Vey_showRenderer::terrain_buffergroup_::vertexBuffer_");
    terrain_buffergroup_.indexBuffer_ = newRenderBufferProxy(u"Vey_showRenderer::terrain_buffergroup_::indexBuffer_");
  }
  terrain_buffergroup_.vertexBuffer_->setData(uint32_t(vertexCount), vertexBytes);
  terrain_buffergroup_.indexBuffer_->setData(uint32_t(indexCount), indexBytes);
  ++terrainCopies_;
}

// Built on first use, then kept. The clone lets a caller set transform and colour keys without
// writing them into the cached node, while the buffers stay shared.
U_val Vey_showRenderer::dodecahedronNode() {
  if (dodecahedron_.isUndefined()) {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    dodecahedronGeometry(&vertices, &indices);
    dodecahedron_ =
        U_val::newMap({S::t.get(), U_val(S::lines.get()), S::vertexBuffer.get(),
                       U_val(newBuffer(u"dodecahedron", vertices.size() * 4, vertices.data())), S::indexBuffer.get(),
                       U_val(newBuffer(u"dodecahedron", indices.size() * 4, indices.data()))});
  }
  return dodecahedron_.clone(1);
}

U_val Vey_showRenderer::pentagonNode() {
  if (pentagon_.isUndefined()) {
    std::vector<float> vertices;
    std::vector<uint32_t> lines, triangles;
    pentagonGeometry(&vertices, &lines, &triangles);
    U_val v(newBuffer(u"pentagon", vertices.size() * 4, vertices.data()));
    U_val l(newBuffer(u"pentagon", lines.size() * 4, lines.data()));
    U_val t(newBuffer(u"pentagon", triangles.size() * 4, triangles.data()));
    U_val children = U_val::newArray(
        {U_val::newMap({S::t.get(), U_val(S::lines.get()), S::vertexBuffer.get(), v, S::indexBuffer.get(), l}),
         U_val::newMap({S::t.get(), U_val(S::triangles.get()), S::vertexBuffer.get(), v, S::indexBuffer.get(), t})});
    pentagon_ = U_val::newMap({S::t.get(), U_val(S::transform.get()), S::child.get(), children});
  }
  // The copy covers the top keys alone: the children array is common to all copies and must not be
  // altered through one of them.
  return pentagon_.clone(1);
}

U_val Vey_showRenderer::overlayNodes(Vey_showSceneSource& show) {
  U_val ui3d = U_val::newMap();
  if (Vey_sceneOverlayApi* overlay = show.overlay()) overlay->addToRenderScene(ui3d, nullptr);
  const double t = show.currentTimeSeconds();
  if (show.settingValueOf(S::quorv_test_1.get()).isTruthy()) {
    U_val node = dodecahedronNode();
    U_fori ori;
    // The three angles turn at 0.19, 0.11 and 0.03 revolutions a second: at t = 1 they are 68.4,
    // 39.6 and 10.8 degrees.
    U_math::quaternionFromHprDegrees(ori, t * 360 * 0.19, t * 360 * 0.11, t * 360 * 0.03);
    node.setAtKey(S::modelTransform.get(),
                  U_val::newMap({S::pos.get(), U_val::newArray({U_val(0), U_val(10.0), U_val(0)}), S::ori.get(),
                                 convert_to_uval(ori), S::scale.get(), U_val(2.0)}));
    node.setAtKey(S::colorTransform.get(), U_val::newMap(S::scale.get(), U_val((std::cos(0.75 * t) + 1) * 5)));
    ui3d.setAtKey(S::dodecahedron.get(), node);
  }
  U_val count = show.settingValueOf(S::quorv_test_2.get());
  if (count.isTruthy()) {
    U_val first = pentagonNode();
    first.setAtKey(
        S::modelTransform.get(),
        U_val::newMap({S::pos.get(), U_val::newArray({U_val(0), U_val(10.0), U_val(0)}), S::scale.get(), U_val(2.0)}));
    first.setAtKey(S::colorTransform.get(), U_val::newMap(S::scale.get(), U_val((std::cos(1.5 * t) + 1) * 5)));
    U_val nodes = U_val::newArray({first});
    double wanted = count.isNumber() ? count.doublePermissiveZ() : 0.0;
    // NaN and infinities are sorted out first, as converting them to an integer is undefined and
    // clamp passes NaN through. The rest is held to 0..100 and truncated: 3.7 gives 3, 250 gives
    // 100. A result of 0 still leaves one marker, already in the list.
    const int32_t n = std::isfinite(wanted) ? int32_t(std::clamp(wanted, 0.0, double(kMaxPentagons))) : 0;
    // Starts at 1 because the first marker is in place. With n = 3 two more follow, at x 10 and
    // 15; each has first, with its own transform and colour, as the child of a smaller spinning
    // node.
    for (int32_t i = 1; i < n; ++i) {
      U_fori ori;
      U_math::quaternionFromHprDegrees(ori, 0, 0, t * 360);
      nodes.push(
          U_val::newMap({S::t.get(), U_val(S::transform.get()), S::child.get(), first, S::modelTransform.get(),
                         U_val::newMap({S::pos.get(), U_val::newArray({U_val((i + 1) * 5.0), U_val(10.0), U_val(0)}),
                                        S::ori.get(), convert_to_uval(ori), S::scale.get(), U_val(0.25)})}));
    }
    ui3d.setAtKey(S::pentagon.get(), nodes);
  }
  return ui3d;
}
