// The render proxies: their defaults, the generation every setter moves on,
// the sub-data range check, the pixmap upload, the zero-page texel bytes and
// the halving of an 8-bit image into its next mipmap level.
#include <catch.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "child_process.h"
#include "k/pixmap/k_pixmap.h"
#include "render/proxy/k_render_proxy.h"

// These defaults are what the cache sees for a proxy nobody has filled yet.
TEST_CASE("A new proxy is empty at generation 0, a 2D texture with GL's usual sampling", "[render_proxy]") {
  auto buffer = newRenderBufferProxy(u"Test::buffer_");
  CHECK(buffer->generation_ == 0);
  CHECK(buffer->data_.empty());
  CHECK((std::u16string(buffer->name_) == u"Test::buffer_"));

  auto texture = newRenderTexture2dProxy(u"Test::texture_");
  CHECK(texture->generation_ == 0);
  CHECK(texture->data_.empty());
  CHECK(texture->wrapS_ == GL_REPEAT);
  CHECK(texture->wrapT_ == GL_REPEAT);
  CHECK(texture->minFilter_ == GL_LINEAR_MIPMAP_LINEAR);
  CHECK(texture->magFilter_ == GL_NEAREST);
  // Goes with the default minFilter_: a mipmapped filter needs the full chain of levels, or GL
  // treats the texture as incomplete.
  CHECK(texture->generateMipmaps_);
  CHECK(texture->internalFormat_ == 0);
  CHECK(texture->width_ == 0);
  CHECK(texture->height_ == 0);

  auto array = newRenderTexture2dArrayProxy(u"Test::array_");
  CHECK(array->generation_ == 0);
  CHECK(array->data_.empty());
  CHECK(array->depth_ == 0);
  CHECK(array->wrapS_ == GL_REPEAT);
  CHECK(array->minFilter_ == GL_LINEAR_MIPMAP_LINEAR);
  CHECK(array->magFilter_ == GL_NEAREST);
  CHECK(array->generateMipmaps_);
}

// The cache uploads when this number moves, so a setter that skipped equal contents, or counted
// twice, would change when uploads happen.
TEST_CASE("Every setter adds exactly one to the generation, also with unchanged contents", "[render_proxy]") {
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto buffer = newRenderBufferProxy(u"b");
  buffer->setData(8, bytes);
  CHECK(buffer->generation_ == 1);
  CHECK(buffer->data_ == std::vector<uint8_t>(bytes, bytes + 8));
  buffer->setData(8, bytes);
  CHECK(buffer->generation_ == 2);
  // A null pointer is accepted with size 0; it empties the data and still counts as a change.
  buffer->setData(0, nullptr);
  CHECK(buffer->generation_ == 3);
  CHECK(buffer->data_.empty());

  auto texture = newRenderTexture2dProxy(u"t");
  texture->setData(GL_RGBA8, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 8, bytes);
  texture->setData(GL_RGBA8, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, 8, bytes);
  CHECK(texture->generation_ == 2);
  CHECK(texture->format_ == GL_RGBA);
  CHECK(texture->data_.size() == 8);

  auto array = newRenderTexture2dArrayProxy(u"a");
  array->setData(GL_RGBA8, 1, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 8, bytes);
  CHECK(array->generation_ == 1);
  CHECK(array->depth_ == 2);
  // Two layers of one RGBA texel are 8 bytes, so offset 4 with size 4 is the whole second layer.
  array->setSubData(4, 4, bytes);
  CHECK(array->generation_ == 2);
  array->setSubData(4, 4, bytes);
  CHECK(array->generation_ == 3);
}

TEST_CASE("setSubData overwrites in place and refuses a range past the end", "[render_proxy]") {
  const uint8_t zeros[8] = {};
  const uint8_t patch[3] = {7, 8, 9};
  auto array = newRenderTexture2dArrayProxy(u"a");
  array->setData(GL_RGBA8, 1, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 8, zeros);
  // 5 + 3 is 8, the exact end of the data, and still allowed.
  array->setSubData(5, 3, patch);
  // The inner parentheses keep the commas of the braced list from splitting the macro's argument.
  CHECK((array->data_ == K_texelBytes{0, 0, 0, 0, 0, 7, 8, 9}));
  // An empty range at the very end is in bounds too. It writes nothing yet moves the generation to
  // 3.
  array->setSubData(8, 0, patch);
  CHECK(array->data_.size() == 8);

  struct Case {
    uint32_t offset, size;
  } cases[] = {{6, 3}, {9, 0}, {0, 9}, {0xFFFFFFFFu, 2}};  // the last wraps round in 32 bits
  for (const Case& c : cases) {
    INFO(c.offset << " + " << c.size);
    // The refusal aborts the process, so each case runs in a child and the test itself goes on.
    ChildResult result = runInChild([&] {
      array->setSubData(c.offset, c.size, patch);
      // Reached only when nothing stopped the program.
      std::_Exit(array->data_ == K_texelBytes{0, 0, 0, 0, 0, 7, 8, 9} ? 3 : 4);
    });
    CHECK(result.aborted());
    CHECK(result.err.find("DIE: offset + size <= data_.size()") != std::string::npos);
  }
  CHECK((array->data_ == K_texelBytes{0, 0, 0, 0, 0, 7, 8, 9}));
  // One setData and the two accepted setSubData calls.
  CHECK(array->generation_ == 3);
}

TEST_CASE("setImageBgra8 takes a pixmap's visible pixels as BGRA bytes", "[render_proxy]") {
  K_pixmap two = K_pixmap::newPixmap(2, 1);
  // The word is alpha, red, green, blue from the top byte down; in little-endian memory that reads
  // 33 22 11 80, which is BGRA order.
  two.pixels_[0] = 0x80112233u;
  two.pixels_[1] = 0xFF445566u;
  auto texture = newRenderTexture2dProxy(u"t");
  texture->setImageBgra8(two);
  CHECK(texture->width_ == 2);
  CHECK(texture->height_ == 1);
  CHECK(texture->internalFormat_ == GL_RGBA8);
  CHECK(texture->format_ == GL_BGRA);
  CHECK(texture->type_ == GL_UNSIGNED_BYTE);
  CHECK((texture->data_ == std::vector<uint8_t>{0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));
  CHECK(texture->generation_ == 1);
  K_pixmap::freePixmap(&two);

  // A view into a wider pixmap: each row's own pixels, none of the rest.
  K_pixmap wide = K_pixmap::newPixmap(4, 3);
  // Each pixel holds its own index, so rows start at 0, 4 and 8, and the 2 x 2 view at (1, 1)
  // covers 5, 6 and 9, 10.
  for (int i = 0; i < 12; ++i) wide.pixels_[i] = uint32_t(i);
  K_pixmap view = K_pixmap::clippedView(wide, 1, 1, 2, 2);
  // The view keeps the wide pixmap's stride. Copying 4 pixels in one run would give 5, 6, 7, 8, so
  // the upload has to go row by row.
  REQUIRE(view.stride_ == 4);
  texture->setImageBgra8(view);
  CHECK(texture->width_ == 2);
  CHECK(texture->height_ == 2);
  REQUIRE(texture->data_.size() == 16);
  std::vector<uint32_t> words(4);
  std::memcpy(words.data(), texture->data_.data(), 16);
  CHECK((words == std::vector<uint32_t>{5, 6, 9, 10}));
  CHECK(texture->generation_ == 2);
  // Frees the pixels the view points into as well, so the view must not be used after this.
  K_pixmap::freePixmap(&wide);

  // An empty pixmap clears the texture of its former 2 x 2 image and counts as a change like any
  // other.
  texture->setImageBgra8(K_pixmap());
  CHECK(texture->width_ == 0);
  CHECK(texture->data_.empty());
  CHECK(texture->generation_ == 3);
}

namespace {

// Resident pages of this process, from /proc/self/statm.
long residentPages() {
  // Both stay 0 if the file cannot be opened, so the function then returns 0.
  long size = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident;
}

bool allZero(const K_texelBytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST_CASE("New texel bytes are zero, also in reused memory, and untouched until written", "[render_proxy]") {
  // Sizes below and above the allocator's switch to fresh pages; each is
  // first filled and freed, so a second block of it may reuse that memory.
  for (size_t size : {size_t(1), size_t(24), size_t(4096), size_t(1) << 20, size_t(64) << 20}) {
    // Fills the block with a nonzero byte and frees it at once; memory handed out again without
    // clearing would show 0xAB below.
    INFO("size " << size);
    { K_texelBytes dirty(size, uint8_t(0xAB)); }
    K_texelBytes bytes(size);
    REQUIRE(bytes.size() == size);
    CHECK(allZero(bytes));
  }

  // 256 MiB of zero layers take no resident memory until touched; one
  // written megabyte takes about its own pages.
  const long page = sysconf(_SC_PAGESIZE);
  // Taken just before the allocation, so the difference leaves out what the process already held.
  const long before = residentPages();
  K_texelBytes layers(size_t(256) << 20);
  const long untouched = residentPages() - before;
  // 16 MiB leaves room for unrelated growth, yet is far below the 256 MiB that clearing the block
  // by hand would make resident.
  CHECK(untouched * page < (long(16) << 20));
  std::memset(layers.data() + (size_t(100) << 20), 1, size_t(1) << 20);
  // The first and last byte written, then the byte just after them and the very first of the
  // block, which must both still read zero.
  CHECK(layers[size_t(100) << 20] == 1);
  CHECK(layers[(size_t(101) << 20) - 1] == 1);
  CHECK(layers[size_t(101) << 20] == 0);
  CHECK(layers[0] == 0);

  // Taken over by a proxy, the bytes are the proxy's: no copy is made.
  const uint8_t* at = layers.data();
  auto array = newRenderTexture2dArrayProxy(u"a");
  array->setData(GL_RGBA8, 4096, 4096, 16, GL_RGBA, GL_UNSIGNED_BYTE, std::move(layers));
  CHECK(array->data_.data() == at);
  CHECK(array->data_.size() == size_t(256) << 20);
  CHECK(array->generation_ == 1);
}

TEST_CASE("A halved RGBA8 image is the rounded mean of the texels each texel covers", "[renderer]") {
  struct Case {
    const char* what;
    int32_t width, height;
    std::vector<uint8_t> rgba, halved;
  };
  // Halves round up. In the 2 x 2 case red is (0 + 1 + 0 + 1) / 4 = 0.5, giving 1, and blue is
  // 1018 / 4 = 254.5, giving 255. A side of length 1 stays 1, so 1 x 2 averages two texels: (9 +
  // 0) / 2 = 4.5 gives 5. In 2 x 4 the upper block's 0, 4, 8 and 12 give 6.
  const Case cases[] = {
      {"2 x 2: all four, rounded to nearest",
       2,
       2,
       {0, 10, 255, 1, 1, 10, 255, 1, 0, 11, 254, 0, 1, 11, 254, 1},
       {1, 11, 255, 1}},
      {"4 x 1: pairs along the row",
       4,
       1,
       {0, 0, 0, 0, 2, 4, 6, 8, 100, 101, 200, 255, 102, 100, 201, 254},
       {1, 2, 3, 4, 101, 101, 201, 255}},
      {"1 x 2: the column's two", 1, 2, {9, 8, 7, 6, 0, 1, 2, 3}, {5, 5, 5, 5}},
      {"1 x 1 stays", 1, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"2 x 4: the rows of each block",
       2,
       4,
       {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 40, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
       {6, 6, 6, 6, 20, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Comparing whole vectors checks the size too, so a surplus texel fails.
    CHECK(halvedRgba8(c.rgba, c.width, c.height) == c.halved);
  }
}

TEST_CASE("A halved row of RGBA floats is the mean of the two texels each texel covers", "[renderer]") {
  struct Case {
    const char* what;
    int32_t width;
    std::vector<float> rgba, halved;
  };
  // Nothing is rounded or clamped: 4 and 0.5 give 2.25, and -2 and 2 give 0, where clamping to
  // 0..1 first would give 0.5. The inputs and means are exact in binary, so plain equality holds.
  const Case cases[] = {
      {"2: the pair's mean, channel by channel", 2, {0, 1, -2, 4, 1, 3, 2, 0.5f}, {0.5f, 2, 0, 2.25f}},
      {"4: each pair on its own",
       4,
       {0, 0, 0, 0, 2, 4, 6, 8, 100, 0.25f, 1e6f, 1, 102, 0.75f, -1e6f, 1},
       {1, 2, 3, 4, 101, 0.5f, 0, 1}},
      {"1 stays", 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(halvedRgba32fRow(c.rgba, c.width) == c.halved);
  }
}
