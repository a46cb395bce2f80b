// The cached mesh-list file: written and mapped back, the ray test on the
// mapped triangles, and every way a cut or corrupted file must fail to load
// (through the real loader and through the show's recording double).
#include <catch.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/show/vey_mesh_list_file.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_string.h"

namespace {

// A square of side 2 around the origin at height y, as two triangles.
Vey_meshListFile::Mesh square(float y) { return {{-1, y, -1, 1, y, -1, 1, y, 1, -1, y, 1}, {0, 1, 2, 0, 2, 3}}; }

// An unset or empty variable falls back to /tmp. An existing file of the same name is overwritten,
// and the temporary stream closes at the end of its statement, so the bytes are written out before
// a loader opens the path.
std::string scratchFile(const std::string& name, const std::string& bytes) {
  const char* base = getenv("CORVEL3D_USER_DIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/mesh_files";
  std::filesystem::create_directories(folder);
  std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

std::u16string wide(const std::string& s) { return U_string::fromUtf8String(s); }

// Overwrites bytes in place in the machine's byte order. memcpy allows any offset, even an
// unaligned one, but nothing checks the range: offset plus the size of T must lie within the
// string.
template <class T>
void put(std::string* bytes, size_t offset, T value) {
  std::memcpy(bytes->data() + offset, &value, sizeof value);
}

}  // namespace

TEST_CASE("mesh-list file: mapped back, and the ray test on it", "[meshList]") {
  // The lower square comes first in the file, so a ray test that returned the first hit instead of
  // the nearest would fail the downward case.
  const std::string bytes = Vey_meshListFile::newBytes({square(2), square(5)});
  REQUIRE(Vey_meshListFile::check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == 0);
  std::u16string path = wide(scratchFile("two_squares.bin", bytes));
  Vey_meshListFile::Loader loader;
  std::shared_ptr<Vey_meshList> meshes;
  REQUIRE(loader.loadMmap(path.c_str(), &meshes) == 0);
  REQUIRE(meshes);

  U_dvec3 hit, normal;
  SECTION("a downward ray meets the higher square first, normal up") {
    REQUIRE(meshes->rayTest(&hit, &normal, {0.5, 100, 0.5}, {0, -1, 0}, {}, U_fori::identity(), 1.0, false) == 0);
    CHECK(hit.y == Approx(5));
    CHECK(normal.y == Approx(1));
  }
  SECTION("an upward ray from between them meets the higher one, normal facing it") {
    // The square at y 2 lies behind the start at y 3 and must not count. The result also shows
    // that triangles are hit from both sides, with the normal turned against the ray.
    REQUIRE(meshes->rayTest(&hit, &normal, {0, 3, 0}, {0, 1, 0}, {}, U_fori::identity(), 1.0, false) == 0);
    CHECK(hit.y == Approx(5));
    CHECK(normal.y == Approx(-1));
  }
  SECTION("placed, scaled and rotated") {
    U_fori quarterTurn;  // 90 degrees about x: the squares stand upright
    U_math::quaternionFromHprDegrees(quarterTurn, 0, 90, 0);
    // Moved to x 10 and doubled: the square at y 5 spans x 8..12.
    REQUIRE(meshes->rayTest(&hit, &normal, {11.5, 100, 0}, {0, -1, 0}, {10, 0, 0}, U_fori::identity(), 2.0, false) ==
            0);
    // The height is scaled as well: 5 times 2 gives 10. The next ray, at x 13, passes outside 8 to
    // 12 and gets 1, the result for a miss.
    CHECK(hit.y == Approx(10));
    CHECK(meshes->rayTest(&hit, &normal, {13, 100, 0}, {0, -1, 0}, {10, 0, 0}, U_fori::identity(), 2.0, false) == 1);
    // Upright squares are missed from above but met sideways.
    CHECK(meshes->rayTest(&hit, &normal, {0.5, 100, 0.5}, {0, -1, 0}, {}, quarterTurn, 1.0, false) == 1);
    // The squares' normal after the turn. Starting 100 units out along it and looking back hits
    // them squarely, whichever way the turn went.
    U_dvec3 across;
    U_math::rotateByQuaternion({0, 1, 0}, quarterTurn, across);
    CHECK(meshes->rayTest(&hit, &normal, across * 100.0, -across, {}, quarterTurn, 1.0, false) == 0);
  }
  SECTION("nothing below, or a zero scale") {
    CHECK(meshes->rayTest(&hit, &normal, {0, 1, 0}, {0, -1, 0}, {}, U_fori::identity(), 1.0, false) == 1);
    // A zero scale shrinks the squares to a point, and the call must report a miss rather than
    // divide by zero.
    CHECK(meshes->rayTest(&hit, &normal, {0, 100, 0}, {0, -1, 0}, {}, U_fori::identity(), 0.0, false) == 1);
  }
  SECTION("the mapping outlives the file's name") {
    // Removing the name does not unmap the file: on POSIX systems the pages stay valid while the
    // mapping exists.
    std::filesystem::remove(U_string::toUtf8String(path.c_str()));
    CHECK(meshes->rayTest(&hit, &normal, {0, 100, 0}, {0, -1, 0}, {}, U_fori::identity(), 1.0, false) == 0);
  }
}

TEST_CASE("mesh-list file: a cut or corrupted file fails to load", "[meshList]") {
  const std::string good = Vey_meshListFile::newBytes({square(2)});
  // Offsets in the file written above: mesh table at 24, its record's
  // vertex offset at 24, index offset at 40; vertices at 56, indexes at 104.
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each variant starts as a copy of the good file and gets one change, so a failure points to one
  // particular check.
  std::string badTag = good, tablePast = good, vertexPast = good, indexPast = good, badIndex = good, countPast = good,
              oddOffset = good, noneWithCount = good;
  badTag[0] = 'X';
  put<uint64_t>(&tablePast, 16, good.size());
  // The offset itself is inside the file, but only 8 bytes follow it, while four vertices of three
  // floats need 48.
  put<uint64_t>(&vertexPast, 24, good.size() - 8);
  put<uint64_t>(&indexPast, 40, uint64_t(1) << 62);
  // With four vertices the valid indexes are 0 to 3, so 4 is the smallest bad one.
  put<uint32_t>(&badIndex, 104, 4);
  put<uint32_t>(&countPast, 32, 0xFFFFFFFFu);
  // 58 plus 48 bytes of vertices ends at 106, still inside the file, so only the alignment rule
  // can reject it.
  put<uint64_t>(&oddOffset, 24, 58);
  put<uint64_t>(&noneWithCount, 40, 0);
  const Case cases[] = {
      {"empty", ""},
      {"shorter than the header", good.substr(0, Vey_meshListFile::kHeaderSize - 1)},
      {"header only, with a mesh table", good.substr(0, Vey_meshListFile::kHeaderSize)},
      {"cut inside the table", good.substr(0, 40)},
      {"cut inside the indexes", good.substr(0, good.size() - 1)},
      {"wrong tag", badTag},
      {"mesh table past the end", tablePast},
      {"vertices past the end", vertexPast},
      {"indexes far past the end", indexPast},
      {"an index past the vertices", badIndex},
      {"a vertex count past the end", countPast},
      {"an offset not a multiple of 4", oddOffset},
      {"no index offset for its triangles", noneWithCount},
  };
  RecordingMeshLoader recording;
  Vey_meshListFile::Loader loader;
  for (const Case& c : cases) {
    INFO(c.what);
    // The byte check and both loaders must agree on 1, and the pointer must still be null after
    // both loads.
    CHECK(Vey_meshListFile::check(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()) == 1);
    std::u16string path = wide(scratchFile("bad.bin", c.bytes));
    std::shared_ptr<Vey_meshList> meshes;
    CHECK(loader.loadMmap(path.c_str(), &meshes) == 1);
    CHECK(recording.loadMmap(path.c_str(), &meshes) == 1);
    CHECK_FALSE(meshes);
  }
  // Catch runs the test body anew for each section, so the loop over the bad files above is
  // repeated before this one and the next.
  SECTION("a missing file, and the good one") {
    std::shared_ptr<Vey_meshList> meshes;
    CHECK(loader.loadMmap(u"/nonexistent/mesh.bin", &meshes) == 1);
    std::u16string path = wide(scratchFile("good.bin", good));
    CHECK(recording.loadMmap(path.c_str(), &meshes) == 0);
    CHECK(meshes);
    // The double notes the path as UTF-8, and for a whole file it loads real meshes as well.
    CHECK(recording.pathnames.back() == U_string::toUtf8String(path.c_str()));
  }
  SECTION("an empty mesh list is whole") {
    // No meshes is a valid state, unlike the zero-length file in the table above, which lacks even
    // a header.
    std::string none = Vey_meshListFile::newBytes({});
    CHECK(Vey_meshListFile::check(reinterpret_cast<const uint8_t*>(none.data()), none.size()) == 0);
  }
}
