// The mesh-list cache file: the writer's bytes and order, the loader's log
// lines, and damaged or hostile files, each refused with one log line and
// nothing read outside the mapping.
#include <catch.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mesh_list_fixtures.h"
#include "render/models/k_render_model.h"
#include "render/proxy/k_render_proxy.h"

namespace {

// The file of texturedAndColourModel laid out by hand: header 0, Materials
// 16 (brick) and 312 (colour), rgbaData 608, Texture 624, then per mesh by
// material its vertices (4 x 48) and indices (6 x 4), the mesh table last.
constexpr uint64_t kBrick = 16, kColour = 312, kRgba = 608, kTexture = 624;
// Each offset is the one before plus the size of what lies there: 648 + 4 x 48 = 840, 840 + 6 x 4
// = 864, 864 + 192 = 1056.
constexpr uint64_t kBrickVertices = 648, kBrickIndices = 840, kColourVertices = 864, kColourIndices = 1056;
// 1056 + 24 = 1080. Two 32-byte records follow, so the whole file is 1144 bytes long, a size the
// damaged files further down are measured against.
constexpr uint64_t kMeshTable = 1080;

}  // namespace

// Catch runs the body again from the top for each SECTION, so the checks before the sections guard
// all three and a wrong size stops them before any offset is read.
TEST_CASE("The writer lays a model out byte for byte in the file's order", "[render_models]") {
  const std::vector<uint8_t> file = mesh::newMeshListImage(texturedAndColourModel());
  REQUIRE(file.size() == kMeshTable + 2 * 32);
  // The tag as stored, low byte first; read as a little-endian 32-bit integer it is 0x42abcd01.
  const std::vector<uint8_t> tag = {0x01, 0xcd, 0xab, 0x42};
  CHECK(std::vector<uint8_t>(file.begin(), file.begin() + 4) == tag);
  CHECK(readAt<uint32_t>(file, 4) == 2);
  // The header's last eight bytes say where the mesh table starts, which lets the table stand at
  // the end of the file.
  CHECK(readAt<uint64_t>(file, 8) == kMeshTable);

  SECTION("Materials: name at 0, ambient 0 at 256, diffuse at 268, use_opacity at 284, texture at 288") {
    CHECK(std::string(reinterpret_cast<const char*>(file.data() + kBrick)) == "brick");
    // Starts after the five letters of the name and stops before diffuse, so it covers the name's
    // terminator and padding up to 256 and the 12 bytes of ambient. Stale bytes in the padding
    // would make equal models give different files.
    for (uint64_t i = kBrick + 5; i < kBrick + 268; ++i) REQUIRE(file[i] == 0);
    CHECK(readAt<float>(file, kBrick + 268) == 1.0f);
    CHECK(readAt<uint64_t>(file, kBrick + 288) == kTexture);
    for (uint64_t i = kColour; i < kColour + 268; ++i) REQUIRE(file[i] == 0);  // all-zero name, ambient 0
    CHECK(readAt<float>(file, kColour + 268) == 0.2f);
    CHECK(readAt<float>(file, kColour + 272) == 0.4f);
    CHECK(readAt<float>(file, kColour + 276) == 0.6f);
    CHECK(readAt<float>(file, kColour + 280) == 1.0f);
    CHECK(file[kColour + 284] == 0);
    // The colour material has no texture, which is written as offset 0. No record can lie there,
    // because the header does.
    CHECK(readAt<uint64_t>(file, kColour + 288) == 0);
  }
  SECTION("The texture record is {2, 2, 0, rgbaDataId} after its texels, bottom row first as given") {
    CHECK(readAt<int32_t>(file, kTexture) == 2);
    CHECK(readAt<int32_t>(file, kTexture + 4) == 2);
    // The record is 24 bytes: two 4-byte sides, this 8-byte zero and the 8-byte offset of the
    // texels.
    CHECK(readAt<uint64_t>(file, kTexture + 8) == 0);
    CHECK(readAt<uint64_t>(file, kTexture + 16) == kRgba);
    // 2 x 2 texels of 4 bytes are 16 bytes, numbered 0 to 15 by the fixture so that a swapped row
    // or channel shows.
    for (uint8_t i = 0; i < 16; ++i) REQUIRE(file[kRgba + i] == i);
  }
  SECTION("Meshes come by ascending materialId, vertices then indices, the table last") {
    // A mesh record is 32 bytes: vertexCount at 0, indexCount at 4, then the offsets of vertices,
    // indices and Material at 8, 16 and 24.
    const uint64_t brick = kMeshTable, colour = kMeshTable + 32;
    CHECK(readAt<int32_t>(file, brick) == 4);
    CHECK(readAt<uint32_t>(file, brick + 4) == 6);
    CHECK(readAt<uint64_t>(file, brick + 8) == kBrickVertices);
    CHECK(readAt<uint64_t>(file, brick + 16) == kBrickIndices);
    CHECK(readAt<uint64_t>(file, brick + 24) == kBrick);
    CHECK(readAt<uint64_t>(file, colour + 8) == kColourVertices);
    CHECK(readAt<uint64_t>(file, colour + 16) == kColourIndices);
    CHECK(readAt<uint64_t>(file, colour + 24) == kColour);
    CHECK(readAt<float>(file, kBrickVertices + 4) == 1.0f);  // the brick quad lies at y 1
    CHECK(readAt<float>(file, kColourVertices + 4) == 0.0f);
    // Byte 20 is the sixth and last index, 5 x 4 bytes in.
    CHECK(readAt<uint32_t>(file, kColourIndices + 20) == 3);
  }
}

TEST_CASE("A model without faces is the 16-byte header", "[render_models]") {
  mesh::MeshListModel model;
  model.meshes.push_back({});  // a mesh without triangles is left out
  const std::vector<uint8_t> file = mesh::newMeshListImage(model);
  REQUIRE(file.size() == 16);
  CHECK(readAt<uint32_t>(file, 0) == mesh::kMeshListTag);
  CHECK(readAt<uint32_t>(file, 4) == 0);
  // The table's offset equals the file size. An empty table may start exactly at the end, and the
  // loader below has to accept that.
  CHECK(readAt<uint64_t>(file, 8) == 16);
  MeshListFolder folder;
  std::shared_ptr<mesh::LoadedMesh> loaded = folder.loadImage(file);
  REQUIRE(loaded);
  CHECK(loaded->meshCount() == 0);
}

TEST_CASE("A loaded file is mapped in place and its records read back", "[render_models]") {
  MeshListFolder folder;
  const std::string path = folder.write("model.bin", mesh::newMeshListImage(texturedAndColourModel()));
  std::shared_ptr<mesh::LoadedMesh> loaded;
  std::vector<std::string> log;
  // load gives 0 on success and 1 on refusal, and sets the shared pointer on success.
  REQUIRE(folder.load(path, &loaded, &log) == 0);
  REQUIRE(loaded);
  const std::vector<std::string> expected = {"LoadedMesh::load_mmap() " + path};
  CHECK(log == expected);
  REQUIRE(loaded->meshCount() == 2);
  const mesh::MeshRecord brick = loaded->mesh(0);
  CHECK(brick.vertexCount == 4);
  CHECK(brick.indexCount == 6);
  // materialId and diffuseTextureId are byte offsets into the file, so a mesh leads to its
  // material and the material to its texture without a lookup table.
  const mesh::MaterialRecord material = loaded->material(brick.materialId);
  CHECK(std::string(material.name) == "brick");
  const mesh::TextureRecord texture = loaded->texture(material.diffuseTextureId);
  CHECK(texture.width == 2);
  CHECK(texture.height == 2);
  float position[3];
  // Mesh 1 is the colour quad, second in the table; its corner 2 lies at x 1, z 1.
  loaded->vertexPosition(loaded->mesh(1), 2, position);
  CHECK(position[0] == 1.0f);
  CHECK(position[2] == 1.0f);

  SECTION("The texture proxy copies the record's texels as RGBA8") {
    std::shared_ptr<RenderTexture2dProxy> proxy = newRenderTexture2dProxy(u"RenderModel::renderMesh::texture_");
    setImageFromMeshTexture(*proxy, *loaded, material.diffuseTextureId);
    CHECK(proxy->internalFormat_ == GL_RGBA8);
    CHECK(proxy->format_ == GL_RGBA);
    CHECK(proxy->type_ == GL_UNSIGNED_BYTE);
    CHECK(proxy->width_ == 2);
    CHECK(proxy->height_ == 2);
    // The generation counts how often the proxy's contents were set; one image has been set so
    // far.
    CHECK(proxy->generation_ == 1);
    REQUIRE(proxy->data_.size() == 16);
    for (uint8_t i = 0; i < 16; ++i) REQUIRE(proxy->data_[i] == i);
  }
  SECTION("The mapping outlives the file's name") {
    // On POSIX systems removing the name leaves mapped pages readable until they are unmapped. The
    // read below would fail if the loader went back to the path. The other section is not
    // affected, as the file is written anew on its run.
    std::remove(path.c_str());
    loaded->vertexPosition(loaded->mesh(0), 0, position);
    CHECK(position[1] == 1.0f);
  }
}

// Each row damages one place in a good file and names the log line it must give. The damage is
// narrow, so that the checks before the intended one still pass: 3000 indices, for instance, are a
// multiple of 3 and fail on their extent alone.
TEST_CASE("Damaged and hostile files are refused with one log line", "[render_models]") {
  const std::vector<uint8_t> good = mesh::newMeshListImage(texturedAndColourModel());
  // Offsets of the two table records. The lambdas that use them capture by value.
  const uint64_t brick = kMeshTable, colour = kMeshTable + 32;
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // One damaged file: a label for failure messages, the change to a good image, and the text after
  // the log prefix.
  struct Row {
    const char* what;
    Edit edit;
    const char* logged;
  };
  // Worked numbers for the 1144-byte file: a table at 1112 needs 64 bytes and would end at 1176. A
  // Material at 1044 needs 296, a Texture at 1134 needs 24. 2^64 - 101 plus 4 x 48 wraps to 91,
  // which looks inside the file unless the overflow is caught. Four vertices allow indices 0 to 3,
  // so 4 is the first bad one. A width of 2048 is allowed as a side, but 2048 x 2 x 4 texel bytes
  // from 608 run past the end.
  const Row rows[] = {
      {"a 0-byte file", [](auto& f) { f.clear(); }, "file shorter than its header"},
      {"a 3-byte file", [](auto& f) { f.resize(3); }, "file shorter than its header"},
      {"a 15-byte file", [](auto& f) { f.resize(15); }, "file shorter than its header"},
      {"a wrong tag", [](auto& f) { f[3] = 0x43; }, "file tag mismatch"},
      {"meshCount 2^32 - 1", [](auto& f) { writeAt<uint32_t>(f, 4, 0xFFFFFFFFu); }, "mesh table past the end"},
      {"meshDataId past the end", [](auto& f) { writeAt<uint64_t>(f, 8, f.size() - 32); }, "mesh table past the end"},
      {"vertexDataId + 48 x vertexCount overflowing",
       [=](auto& f) { writeAt<uint64_t>(f, brick + 8, UINT64_MAX - 100); }, "vertexData past the end"},
      {"a negative vertexCount", [=](auto& f) { writeAt<int32_t>(f, brick, -4); }, "negative vertexCount"},
      {"an index equal to vertexCount", [=](auto& f) { writeAt<uint32_t>(f, kColourIndices + 8, 4); },
       "index not below vertexCount"},
      {"indexCount not a multiple of 3", [=](auto& f) { writeAt<uint32_t>(f, colour + 4, 5); },
       "indexCount not a multiple of 3"},
      {"indices past the end", [=](auto& f) { writeAt<uint32_t>(f, colour + 4, 3000); }, "indexData past the end"},
      {"a Material past the end", [=](auto& f) { writeAt<uint64_t>(f, colour + 24, f.size() - 100); },
       "Material past the end"},
      {"a Texture past the end", [](auto& f) { writeAt<uint64_t>(f, kBrick + 288, f.size() - 10); },
       "Texture past the end"},
      {"a texture 3 texels wide", [](auto& f) { writeAt<int32_t>(f, kTexture, 3); },
       "texture side not a power of two of at most 2048"},
      {"a texture 4096 texels wide", [](auto& f) { writeAt<int32_t>(f, kTexture, 4096); },
       "texture side not a power of two of at most 2048"},
      {"a texture of height 0", [](auto& f) { writeAt<int32_t>(f, kTexture + 4, 0); },
       "texture side not a power of two of at most 2048"},
      {"rgbaData reaching past the end", [](auto& f) { writeAt<int32_t>(f, kTexture, 2048); }, "rgbaData past the end"},
  };
  MeshListFolder folder;
  for (const Row& row : rows) {
    INFO(row.what);
    // A fresh copy for each row, so that damage does not add up.
    std::vector<uint8_t> file = good;
    row.edit(file);
    const std::string path = folder.write("hostile.bin", file);
    std::shared_ptr<mesh::LoadedMesh> loaded, untouched;
    std::vector<std::string> log;
    CHECK(folder.load(path, &loaded, &log) == 1);
    // Both pointers start empty; a refused load must leave the caller's pointer as it was.
    CHECK(loaded == untouched);
    // Comparing the whole list also proves that the loader stops at the first problem: the path
    // line, one reason, nothing more.
    const std::vector<std::string> expected = {"LoadedMesh::load_mmap() " + path,
                                               std::string("LoadedMesh::load_mmap() ") + row.logged};
    CHECK(log == expected);
  }
}

TEST_CASE("A missing file is refused", "[render_models]") {
  MeshListFolder folder;
  std::shared_ptr<mesh::LoadedMesh> loaded;
  std::vector<std::string> log;
  CHECK(folder.load("/nonexistent/model.bin", &loaded, &log) == 1);
  CHECK(!loaded);
  // The path line and one reason, as for a damaged file; the reason's wording is left open here.
  CHECK(log.size() == 2);
}
