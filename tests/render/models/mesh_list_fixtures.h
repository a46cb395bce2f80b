// Mesh-list files for the model tests: small models through the writer, a
// platform that maps real files, and a load that keeps the lines it logged.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_posix_files.h"
#include "k/util/log_lines.h"
#include "render/models/mesh_list_writer.h"
#include "render/models/mesh_mmap.h"
#include "render_test_platform.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

class MappingTestPlatform : public RenderTestPlatform {
 public:
  using RenderTestPlatform::RenderTestPlatform;
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
};

// One vertex: position, normal (0, 1, 0), u v from x and z, white.
inline void addVertex(mesh::MeshListMesh& m, float x, float y, float z) {
  const float v[12] = {x, y, z, 0, 1, 0, x, z, 1, 1, 1, 1};
  m.vertices.insert(m.vertices.end(), v, v + 12);
}

// A quad of two triangles at height y from (x0, z0) to (x1, z1), facing up.
inline void addQuad(mesh::MeshListMesh& m, float x0, float z0, float x1, float z1, float y) {
  const uint32_t base = uint32_t(m.vertices.size() / 12);
  addVertex(m, x0, y, z0);
  addVertex(m, x0, y, z1);
  addVertex(m, x1, y, z1);
  addVertex(m, x1, y, z0);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

inline mesh::MeshListMaterial colourMaterial(float r, float g, float b, bool transparent = false) {
  mesh::MeshListMaterial m;
  m.diffuse[0] = r;
  m.diffuse[1] = g;
  m.diffuse[2] = b;
  m.diffuse[3] = 1;
  m.useOpacity = transparent;
  return m;
}

// Material 0 "brick" with a 2 x 2 texture whose texels are 0..15 as bytes,
// material 1 a plain colour (0.2, 0.4, 0.6); one quad each, the colour one
// given first so the writer must sort by material.
inline mesh::MeshListModel texturedAndColourModel() {
  mesh::MeshListModel model;
  mesh::MeshListMaterial brick = colourMaterial(1, 1, 1);
  brick.name = "brick";
  brick.textureWidth = 2;
  brick.textureHeight = 2;
  for (uint8_t i = 0; i < 16; ++i) brick.rgba.push_back(i);
  model.materials.push_back(brick);
  model.materials.push_back(colourMaterial(0.2f, 0.4f, 0.6f));
  mesh::MeshListMesh colour{1, {}, {}};
  addQuad(colour, -1, -1, 1, 1, 0);
  mesh::MeshListMesh textured{0, {}, {}};
  addQuad(textured, -2, -2, 2, 2, 1);
  model.meshes = {colour, textured};
  return model;
}

template <class T>
T readAt(const std::vector<uint8_t>& bytes, uint64_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

template <class T>
void writeAt(std::vector<uint8_t>& bytes, uint64_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A folder of mesh-list files and loads of them.
class MeshListFolder {
 public:
  MeshListFolder() : platform_(new MappingTestPlatform(folder_.root())) {}
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = folder_.path(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // Loads the file; *log gets the lines logged, the sink's own notice left out.
  int load(const std::string& path, std::shared_ptr<mesh::LoadedMesh>* out, std::vector<std::string>* log) {
    std::string text;
    U::setLogSink([&](const char* b, int n) { text.append(b, size_t(n)); });
    std::u16string wide = U_string::fromUtf8String(path);
    int status = mesh::LoadedMesh::load_mmap(platform_.get(), wide.c_str(), out);
    U::setLogSink(U_logSink());
    for (const std::string& line : logLineTexts(text))
      if (!line.empty() && line.rfind("U::setLogSink()", 0) != 0) log->push_back(line);
    return status;
  }
  std::shared_ptr<mesh::LoadedMesh> loadImage(const std::vector<uint8_t>& bytes, const std::string& name = "m.bin") {
    std::shared_ptr<mesh::LoadedMesh> out;
    std::vector<std::string> log;
    if (load(write(name, bytes), &out, &log) != 0) return nullptr;
    return out;
  }
  K_platformApi* platform() { return platform_.get(); }

 private:
  ShaderFolder folder_;
  K_platformHolder<MappingTestPlatform> platform_;
};
