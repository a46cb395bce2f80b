// Pixel stores: sizes and colours from scripts, the limits on sizes, copies
// of the map, and the drawing operations that are not offered.
#include <catch.hpp>

#include "k/edit/k_pixel_store.h"
#include "k/edit/k_table_edit_session.h"
#include "k/platform/k_null_platform.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Stores need neither a command queue nor a window list, so this sets up only the platform and the
// operations.
struct PixelScript {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  U_evaluator* ev = new U_evaluator();
  PixelScript() {
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->definePlatformFunctions();
    K_tableEdit::installOperations();
  }
  // Runs before the platform member is destroyed, so the evaluator never outlives the platform it
  // points to.
  ~PixelScript() { ev->release(); }
  PixelScript(const PixelScript&) = delete;
  PixelScript& operator=(const PixelScript&) = delete;
  U_val run(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }
};

}  // namespace

TEST_CASE("pixel stores from script arguments", "[k][edit]") {
  PixelScript t;
  // A single size makes a square, and a negative one counts as 0. Six colour digits get an opaque
  // alpha, and eight start with their own. Three or four digits are doubled one by one, so "8f00"
  // becomes 88 ff 00 00. Five digits are no colour and give the default black.
  struct Case {
    const char16_t* script;
    int32_t width, height;
    uint32_t colour;
  } cases[] = {
      {u"[pixelStore]", 256, 256, 0xFF000000u},
      {u"[pixelStore 100]", 100, 100, 0xFF000000u},
      {u"[pixelStore 100 50 \"ff0000\"]", 100, 50, 0xFFFF0000u},
      {u"[pixelStore 4 4 \"8000ff00\"]", 4, 4, 0x8000FF00u},
      {u"[pixelStore 4 4 \"f00\"]", 4, 4, 0xFFFF0000u},
      {u"[pixelStore 4 4 \"8f00\"]", 4, 4, 0x88FF0000u},
      {u"[pixelStore 4 4 \"ff000\"]", 4, 4, 0xFF000000u},
      {u"[pixelStore 8192 8192]", 8192, 8192, 0xFF000000u},
      {u"[pixelStore -3 2]", 0, 2, 0},
  };
  for (const Case& c : cases) {
    INFO(stringified(U_val(c.script)));
    U_val v = t.run(c.script);
    K_pixelStore* store = K_pixelStore::ofMap(v);
    REQUIRE(store);
    const K_pixmap& p = store->pixmap();
    CHECK(p.width_ == c.width);
    CHECK(p.height_ == c.height);
    CHECK(p.stride_ == c.width);
    // The store of -3 x 2 has a width of 0 and therefore no pixel that could be read.
    if (p.width_ > 0 && p.height_ > 0) {
      CHECK(p.pixels_[0] == c.colour);
      // The last pixel shows that the fill reached the end, which for 8192 x 8192 is index
      // 67108863.
      CHECK(p.pixels_[int64_t(p.width_) * p.height_ - 1] == c.colour);
    }
  }
}

TEST_CASE("pixel stores refuse sizes beyond the limits before allocating", "[k][edit]") {
  PixelScript t;
  // 8193 x 8192 breaks the limit on the area although both sides are allowed. 70000 x 1 and 1 x
  // 16385 break the limit on a side with a small area. 65536 x 65536 is 2^32, which would wrap to
  // 0 in 32 bits and seem to fit.
  for (const char16_t* script : {u"[pixelStore 8193 8192]", u"[pixelStore 70000 1]", u"[pixelStore 100000 100000]",
                                 u"[pixelStore 1 16385]", u"[pixelStore 65536 65536]"}) {
    INFO(stringified(U_val(script)));
    CHECK(stringified(t.run(script)) == "error");
  }
  // 16384 * 4096 = 67108864 is exactly the largest area, the same as 8192 * 8192, and one more row
  // is too much.
  CHECK(K_pixelStore::sizeAllowed(16384, 4096));
  CHECK(!K_pixelStore::sizeAllowed(16384, 4097));
  // A failed resize keeps what the store held.
  U_val v = K_pixelStores::newPixelStoreMap(3, 2, 0xFF112233u);
  K_pixelStore* store = K_pixelStore::ofMap(v);
  REQUIRE(store);
  // 2^32 cut to 32 bits would be 0, an allowed width, so the size has to be checked before it is
  // narrowed.
  CHECK(store->resize(int64_t(1) << 32, 1, 0) == 1);
  CHECK(store->pixmap().width_ == 3);
  // Index 5 is the last pixel of 3 x 2, so the old contents survived as a whole.
  CHECK(store->pixmap().pixels_[5] == 0xFF112233u);
}

TEST_CASE("copying a pixel store's map copies its pixels", "[k][edit]") {
  U_val a = K_pixelStores::newDefaultPixelStoreMap();
  U_val b(false, a.getMapZ()->newCloneDeep());
  K_pixelStore* first = K_pixelStore::ofMap(a);
  K_pixelStore* second = K_pixelStore::ofMap(b);
  REQUIRE(first);
  REQUIRE(second);
  CHECK(first != second);
  // Writing through the copy must leave the first store black, which fails if the two maps share
  // their pixels.
  second->pixmap().pixels_[0] = 0xFF00FF00u;
  CHECK(first->pixmap().pixels_[0] == 0xFF000000u);
  CHECK(second->pixmap().width_ == 256);
}

TEST_CASE("drawing into a pixel store is not offered", "[k][edit]") {
  PixelScript t;
  t.run(u"[setq s [pixelStore 4 4]]");
  for (const char16_t* script : {u"[drawRect s 0 0 1 1]", u"[setPixelFormat s 'argb]", u"[setRect s 0 0 1 1]"}) {
    INFO(stringified(U_val(script)));
    CHECK(stringified(t.run(script)) == "error");
  }
  K_pixelStore* store = K_pixelStore::ofMap(t.run(u"s"));
  REQUIRE(store);
  // The store does answer the drawing interface, so the errors above are not due to its absence.
  // An interface it does not have gives null.
  CHECK(store->queryInterface(S::drawRectApi.get(), nullptr, store) != nullptr);
  CHECK(store->queryInterface(S::closeApi.get(), nullptr, store) == nullptr);
}
