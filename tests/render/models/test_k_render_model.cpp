// Render models of loaded mesh-list files: their proxies and colours, their
// mesh entries' draw flags, rays against triangles and placed models, the
// extents, the default render scene and the two camera matrices.
#include <catch.hpp>

#include <sstream>

#include "k/pixmap/k_argb.h"
#include "mesh_list_fixtures.h"
#include "render/models/k_render_model.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"
#include "u/value/u_intern.h"

namespace {

// Builds small mesh lists, writes them out, loads them back and checks the render models, ray hits
// and extents computed from them. Some files are patched after writing to get records without
// vertices. Functions that report through pointers are often given outputs holding marker values
// such as 7, which shows whether a miss leaves them alone. In the results, 0 means a hit or
// success and 1 means no hit. The last two tests need no mesh file and check the default scene's
// text and the camera matrices.
U_val at(const U_val& map, const char16_t* name) { return map[U_val(U::internSymbol(name))]; }

std::string printed(const U_val& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The 48-byte vertices of the positions (other fields zero).
std::vector<uint8_t> vertexBytes(const std::vector<U_dvec3>& positions) {
  // The vector starts zeroed, and only the first 12 bytes of each 48 are filled; the position with
  // index 2 starts at byte 96.
  std::vector<uint8_t> bytes(positions.size() * 48);
  for (size_t i = 0; i < positions.size(); ++i) {
    const float p[3] = {float(positions[i].x), float(positions[i].y), float(positions[i].z)};
    std::memcpy(bytes.data() + i * 48, p, sizeof p);
  }
  return bytes;
}

}  // namespace

TEST_CASE("A render model has one render mesh per record, with its proxies and colour", "[render_models]") {
  MeshListFolder folder;
  mesh::MeshListModel source = texturedAndColourModel();
  source.materials.push_back(colourMaterial(0.5f, 0.5f, 0.5f, true));
  mesh::MeshListMesh glass{2, {}, {}};
  addQuad(glass, 0, 0, 1, 1, 3);
  source.meshes.push_back(glass);
  std::shared_ptr<mesh::LoadedMesh> loaded = folder.loadImage(mesh::newMeshListImage(source));
  REQUIRE(loaded);
  std::shared_ptr<RenderModel> model = newRenderModel(loaded);
  REQUIRE(model->meshes_.size() == 3);
  // The brick is entry 0 although its mesh was given second, because the records are sorted by
  // material.
  const RenderMesh& brick = *model->meshes_[0];
  const RenderMesh& colour = *model->meshes_[1];
  CHECK((std::u16string(brick.vertexBuffer_->name_) == u"RenderModel::renderMesh::vertexBuffer_"));
  CHECK((std::u16string(brick.indexBuffer_->name_) == u"RenderModel::renderMesh::indexBuffer_"));
  REQUIRE(brick.texture_);
  CHECK((std::u16string(brick.texture_->name_) == u"RenderModel::renderMesh::texture_"));
  // A quad has 4 vertices of 48 bytes and 6 indices of 4 bytes; the 2 x 2 texture has 4 bytes a
  // texel, so 16.
  CHECK(brick.vertexBuffer_->data_.size() == 4 * 48);
  CHECK(brick.indexBuffer_->data_.size() == 6 * 4);
  CHECK(brick.texture_->data_.size() == 16);
  CHECK(brick.color_ == 0xFFFFFFFFu);
  // Each channel is scaled by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
  CHECK(colour.color_ == makeArgb(51, 102, 153, 255));
  CHECK(!colour.texture_);
  CHECK(!colour.transparent_);
  CHECK(model->meshes_[2]->transparent_);

  SECTION("The model keeps its bytes after the mapping is gone") {
    loaded.reset();
    CHECK(brick.vertexBuffer_->data_.size() == 4 * 48);
  }
  SECTION("Mesh entries carry the transform, the colour by the brightness and the draw flags") {
    const U_dvec3 position{1, 2, 3};
    const U_fori orientation{1, 0, 0, 0};
    struct Case {
      int flags;
      int plain, transparent;
    };
    // Flag 1 adds 0x20 and flag 4 adds 0x100 to the base 0x4, so 5 gives 0x124. The transparent
    // mesh has 0x41 more in each row, as in 0x124 + 0x41 = 0x165.
    for (const Case& c : {Case{0, 0x4, 0x45}, Case{1, 0x24, 0x65}, Case{4, 0x104, 0x145}, Case{5, 0x124, 0x165}}) {
      INFO("flags " << c.flags);
      U_val entries = model->triangle3dEntries(position, orientation, 1.0, c.flags, 0.5);
      REQUIRE(entries.length() == 3);
      CHECK(at(entries[0], u"drawFlags") == U_val(c.plain));
      CHECK(at(entries[2], u"drawFlags") == U_val(c.transparent));
    }
    U_val entries = model->triangle3dEntries(position, orientation, 2.0, 0, 0.5);
    const U_val entry = entries[1];
    CHECK(printed(at(entry, u"modelTransform")) == "{[pos [1.0 2.0 3.0]] [ori [1.0 0.0 0.0 0.0]] [scale 2.0]}");
    const U_val colourValue = at(entry, u"color");
    // Colour times brightness: 0.2 x 0.5 = 0.1, and likewise 0.2 and 0.3 for the next two. The
    // fourth component is 0 although the mesh colour has alpha 255.
    CHECK(double(colourValue[0].getDoubleZ()) == Approx(0.1).epsilon(1e-3));
    CHECK(double(colourValue[1].getDoubleZ()) == Approx(0.2).epsilon(1e-3));
    CHECK(double(colourValue[2].getDoubleZ()) == Approx(0.3).epsilon(1e-3));
    CHECK(double(colourValue[3].getDoubleZ()) == 0.0);
    CHECK(at(entry, u"textureDiffuse").isUndefined());
    CHECK(bufferProxyFromVal(at(entry, u"vertexBuffer")) == colour.vertexBuffer_);
    CHECK(bufferProxyFromVal(at(entry, u"indexBuffer")) == colour.indexBuffer_);
    CHECK(texture2dProxyFromVal(at(entries[0], u"textureDiffuse")) == brick.texture_);
  }
}

TEST_CASE("A record without vertices gives an empty render mesh, a list without meshes an empty model",
          "[render_models]") {
  MeshListFolder folder;
  std::vector<uint8_t> file = mesh::newMeshListImage(texturedAndColourModel());
  // The counts are patched in the finished image. The brick's material still has its texture, yet
  // the emptied mesh must come out without one.
  writeAt<int32_t>(file, 1080, 0);  // the brick mesh: no vertices (and so no indices)
  writeAt<uint32_t>(file, 1084, 0);
  std::shared_ptr<mesh::LoadedMesh> loaded = folder.loadImage(file);
  REQUIRE(loaded);
  std::shared_ptr<RenderModel> model = newRenderModel(loaded);
  REQUIRE(model->meshes_.size() == 2);
  CHECK(!model->meshes_[0]->vertexBuffer_);
  CHECK(!model->meshes_[0]->indexBuffer_);
  CHECK(!model->meshes_[0]->texture_);
  CHECK(model->meshes_[0]->color_ == 0);
  CHECK(model->meshes_[1]->vertexBuffer_);

  std::shared_ptr<mesh::LoadedMesh> empty = folder.loadImage(mesh::newMeshListImage({}), "empty.bin");
  REQUIRE(empty);
  CHECK(newRenderModel(empty)->meshes_.empty());
  CHECK(newRenderModel(empty)->triangle3dEntries({}, {}, 1, 0, 1).length() == 0);
  U_dvec3 hit{7, 7, 7}, normal{7, 7, 7};
  CHECK(intersectRayWithModel(&hit, &normal, {0, 10, 0}, {0, -1, 0}, empty, {}, {}, false) == 1);
  double horizontal = -1, vertical = -1;
  U_dvec3 centre{7, 7, 7};
  // Unlike the ray test, an empty list is a success here and sets each output to zero; the
  // starting -1 and 7 show that they were written.
  CHECK(meshListExtents(empty, &horizontal, &vertical, &centre) == 0);
  CHECK(horizontal == 0);
  CHECK(vertical == 0);
  CHECK((centre == U_dvec3{0, 0, 0}));
}

TEST_CASE("Rays against triangles", "[render_models]") {
  // Two faces stacked over the unit square: y 1 then y 0, each two triangles.
  const std::vector<uint8_t> vertices =
      vertexBytes({{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 0}});
  // Vertices 0 to 3 are the face at y 1 and 4 to 7 the one at y 0. The two lists hold the same
  // triangles with the faces swapped, which would expose a search that stops at the first hit.
  const std::vector<uint32_t> upperFirst = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  const std::vector<uint32_t> lowerFirst = {4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3};
  U_dvec3 hit{7, 7, 7}, normal{7, 7, 7};

  SECTION("From above the nearer face is reported, whichever comes first") {
    for (const std::vector<uint32_t>* indices : {&upperFirst, &lowerFirst}) {
      // The ray meets the upper face at distance 4 and the lower one at 5. At x 0.25, z 0.75 it
      // passes beside the diagonal, so it crosses one triangle of each face. Lengths are given in
      // bytes: 12 indices x 4 = 48.
      REQUIRE(intersectRayWithTriangles(&hit, &normal, {0.25, 5, 0.75}, {0, -1, 0}, vertices.data(), vertices.size(),
                                        indices->data(), indices->size() * 4, false) == 0);
      CHECK(hit.y == Approx(1.0));
      CHECK(normal.y == Approx(1.0));  // (B - A) x (C - A) of these faces points up
    }
  }
  SECTION("A ray parallel to every face gives 1 and leaves the outputs alone") {
    CHECK(intersectRayWithTriangles(&hit, &normal, {-1, 0.5, 0.5}, {1, 0, 0}, vertices.data(), vertices.size(),
                                    upperFirst.data(), upperFirst.size() * 4, false) == 1);
    CHECK((hit == U_dvec3{7, 7, 7}));
    CHECK((normal == U_dvec3{7, 7, 7}));
  }
  SECTION("At equal distance the earlier triangle wins") {
    // The same face twice, the second turned the other way round.
    const std::vector<uint32_t> twice = {0, 1, 2, 2, 1, 0};
    REQUIRE(intersectRayWithTriangles(&hit, &normal, {0.25, 5, 0.75}, {0, -1, 0}, vertices.data(), vertices.size(),
                                      twice.data(), twice.size() * 4, false) == 0);
    // The reversed copy would give -1, so a later triangle has to be strictly nearer to replace
    // the one found.
    CHECK(normal.y == Approx(1.0));
  }
  SECTION("A degenerate hit triangle gives the normal (0, 1, 0)") {
    // Sides of 5e-4: its cross product is far below 1e-6 long, yet a long
    // direction still meets it.
    const std::vector<uint8_t> thin = vertexBytes({{0, 0, 0}, {5e-4, 0, 0}, {0, 0, 5e-4}});
    const std::vector<uint32_t> one = {0, 1, 2};
    // The direction makes up for the tiny area: 2.5e-7 x 1e6 = 0.25. The point (1e-4, 1e-4) lies
    // inside, as its coordinates add up to less than 5e-4.
    REQUIRE(intersectRayWithTriangles(&hit, &normal, {1e-4, 5, 1e-4}, {0, -1e6, 0}, thin.data(), thin.size(),
                                      one.data(), 12, false) == 0);
    // The triangle's winding points its true normal down, so an upward one shows the fallback was
    // used and not a normalised cross product.
    CHECK((normal == U_dvec3{0, 1, 0}));
    CHECK(hit.y == Approx(0).margin(1e-9));
  }
  SECTION("Fewer than 48 vertex bytes or 4 index bytes give no hit") {
    CHECK(intersectRayWithTriangles(&hit, &normal, {0.25, 5, 0.75}, {0, -1, 0}, vertices.data(), 47, upperFirst.data(),
                                    upperFirst.size() * 4, false) == 1);
    CHECK(intersectRayWithTriangles(&hit, &normal, {0.25, 5, 0.75}, {0, -1, 0}, vertices.data(), vertices.size(),
                                    upperFirst.data(), 3, false) == 1);
    CHECK((hit == U_dvec3{7, 7, 7}));
  }
}

TEST_CASE("A turned, placed model is hit where its turned geometry lies", "[render_models]") {
  MeshListFolder folder;
  // One upright face in the plane x = 0, from z 0 to 2 and y 0 to 1.
  mesh::MeshListModel source;
  source.materials.push_back(colourMaterial(1, 1, 1));
  mesh::MeshListMesh wall{0, {}, {}};
  addVertex(wall, 0, 0, 0);
  addVertex(wall, 0, 1, 0);
  addVertex(wall, 0, 1, 2);
  addVertex(wall, 0, 0, 2);
  wall.indices = {0, 1, 2, 0, 2, 3};
  source.meshes.push_back(wall);
  std::shared_ptr<mesh::LoadedMesh> loaded = folder.loadImage(mesh::newMeshListImage(source));
  REQUIRE(loaded);
  U_dvec3 hit, normal;
  // Unturned at (10, 0, 0): a ray along -x meets the wall at x 10.
  REQUIRE(intersectRayWithModel(&hit, &normal, {20, 0.5, 1}, {-1, 0, 0}, loaded, {10, 0, 0}, {}, false) == 0);
  CHECK(hit.x == Approx(10));
  CHECK(std::abs(normal.x) == Approx(1));
  // Turned +90 degrees about y the wall runs along x from 0 to 2 (z = 0 to
  // -2 turns to x = 0 to 2): a ray along -z meets it at z 0, normal along z.
  U_fori quarter;
  U_math::quaternionAboutYDegrees(quarter, 90);
  // The turn comes before the placement: the wall's point (0, 0.5, 1) turns to (1, 0.5, 0) and is
  // then moved to (11, 0.5, 0), where the ray meets it.
  REQUIRE(intersectRayWithModel(&hit, &normal, {11, 0.5, 10}, {0, 0, -1}, loaded, {10, 0, 0}, quarter, false) == 0);
  CHECK(hit.x == Approx(11));
  CHECK(hit.z == Approx(0).margin(1e-6));
  CHECK(std::abs(normal.z) == Approx(1));
  CHECK(normal.x == Approx(0).margin(1e-6));
  // The old place is empty now.
  U_dvec3 untouched{7, 7, 7};
  CHECK(intersectRayWithModel(&untouched, &normal, {20, 0.5, 1}, {-1, 0, 0}, loaded, {10, 0, 0}, quarter, false) == 1);
  CHECK((untouched == U_dvec3{7, 7, 7}));
}

TEST_CASE("Extents of a box, and of a list whose first mesh has no vertices", "[render_models]") {
  MeshListFolder folder;
  mesh::MeshListModel source;
  source.materials.push_back(colourMaterial(1, 1, 1));
  source.materials.push_back(colourMaterial(1, 0, 0));
  mesh::MeshListMesh box{0, {}, {}};
  addQuad(box, -1, -3, 1, 3, 0);
  addQuad(box, -1, -3, 1, 3, 2);
  source.meshes.push_back(box);
  double horizontal = 0, vertical = 0;
  U_dvec3 centre;
  std::shared_ptr<mesh::LoadedMesh> loaded = folder.loadImage(mesh::newMeshListImage(source));
  REQUIRE(loaded);
  CHECK(meshListExtents(loaded, &horizontal, &vertical, &centre) == 0);
  // Half of the larger ground side: x spans 2 and z spans 6, so 3. The vertical value is half of
  // the height 2.
  CHECK(horizontal == 3);
  CHECK(vertical == 1);
  CHECK((centre == U_dvec3{0, 1, 0}));

  // A second mesh far from the origin after a first one emptied of vertices.
  mesh::MeshListMesh far{1, {}, {}};
  addQuad(far, 4, 4, 6, 6, 2);
  source.meshes.push_back(far);
  std::vector<uint8_t> file = mesh::newMeshListImage(source);
  const uint64_t table = readAt<uint64_t>(file, 8);
  writeAt<int32_t>(file, table, 0);
  writeAt<uint32_t>(file, table + 4, 0);
  loaded = folder.loadImage(file, "far.bin");
  REQUIRE(loaded);
  CHECK(meshListExtents(loaded, &horizontal, &vertical, &centre) == 0);
  // The emptied mesh still counts as a point at the origin; the quad alone would give 1 here and
  // the centre (5, 2, 5).
  CHECK(horizontal == 3);  // the box from the origin to (6, 2, 6)
  CHECK(vertical == 1);
  CHECK((centre == U_dvec3{3, 1, 3}));
}

TEST_CASE("The default render scene prints as its 25 keys in order", "[render_models]") {
  // Positions such as [0 0 10] print without decimals and others with them, so the kind of number
  // is checked too. The sun's diffuse value is 128 / 255 to 15 digits.
  const std::string golden =
      "{[satdata undefined] [rect2ds {}] [cameraPos [0 0 10]] [cameraOri [1 0 0 0]] [camera_fovy 60.0] "
      "[z_near 2.0] [z_far 40000.0] [fog {[z_near 1.0] [z_far 1000.0]}] [ambient_color [0.2 0.2 0.2 0.0]] "
      "[light {[sun {[t DirectionalLight] [pos [1.0 1.0 0.0]] [ambient [0.0 0.0 0.0 0.0]] "
      "[specular [0.0 0.0 0.0 0.0]] [diffuse [0.501960784313725 0.501960784313725 0.501960784313725 0.0]]}]}] "
      "[debug_mouse [0.5 0.5 0.5 0.5]] [drawSmoke true] [drawReflections true] [effectIntensity 1.0] "
      "[R_break_flash_near 1000000000.0] [R_break_flash_far 10000000000.0] [R_break_flash_world_brightness 1.0] "
      "[representedPositions []] [particle_definition undefined] [cameraExposureStops 1.5] "
      "[progressiveRenderFrameRateTarget 60.0] [progressiveRenderUnfinishedFrameDisplayMode normal] "
      "[disable_motion_paths false] [smokeLightResponse 45.0] [wind_velocity [-0.5 0.0 0.0]]}";
  CHECK(printed(newDefaultRenderScene()) == golden);
}

TEST_CASE("The camera matrices", "[render_models]") {
  const glm::mat4 p = perspectiveMatrix(2, 90, 1, 100);
  // With a 90 degree field of view the scale is 1 / tan(45) = 1, divided by the aspect 2 for x.
  // The first index is the column: p[2][3] = -1 puts -z into w.
  CHECK(p[0][0] == Approx(0.5));
  CHECK(p[1][1] == Approx(1));
  CHECK(p[2][2] == Approx(-101.0 / 99));
  CHECK(p[2][3] == -1);
  CHECK(p[3][2] == Approx(-200.0 / 99));
  CHECK(p[3][3] == 0);
  CHECK(p[0][1] == 0);

  struct Case {
    U_dvec3 camera;
    double turnDegrees;
    glm::vec4 point, expected;
  };
  // The first camera stands 10 behind the origin and sees it at z -10. The second, turned 90
  // degrees, looks along -x, so (-10, 0, 0) is 10 straight ahead.
  for (const Case& c :
       {Case{{0, 0, 10}, 0, {0, 0, 0, 1}, {0, 0, -10, 1}}, Case{{0, 0, 0}, 90, {-10, 0, 0, 1}, {0, 0, -10, 1}}}) {
    U_fori turn;
    U_math::quaternionAboutYDegrees(turn, c.turnDegrees);
    const glm::vec4 seen = viewMatrix(c.camera, turn) * c.point;
    for (int i = 0; i < 4; ++i) CHECK(seen[i] == Approx(c.expected[i]).margin(1e-5));
  }
}
