// Canvases on a display: a document canvas whose handler fills its locked
// pixels shows an opaque square of its size; fills and text drawn on it
// show, text sized in pixels whatever the resolution; the GDI context
// behind a canvas is made of the right kind and made again when the size
// or the kind changes; the window's language reaches it; the window's own
// canvases; the built-in self-test.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/canvas_test_support.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/k_win32_gdi_window.h"
#include "u/self_test_table.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A canvas handler that runs a drawing on each updateCanvas.
class DrawingHandler : public K_callbackHandlerApi {
 public:
  // Tests pass lambdas that capture their locals by reference, so a handler is used within the
  // test case that made it. Both document tests release the window before the handler goes out of
  // scope.
  explicit DrawingHandler(std::function<void(K_canvasApi*)> draw) : draw_(std::move(draw)) {}
  // Counts accepted updates only, which lets showCanvas tell that the drawing ran and not merely
  // that the window painted.
  int calls = 0;
  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) override {
    if (out) *out = U_val();
    // Anything but updateCanvas with a pointer is answered 1 and neither counted nor drawn, so the
    // cast below never sees another kind of value.
    if (subject != S::updateCanvas.get() || !argument.isPointer()) return 1;
    ++calls;
    draw_(static_cast<K_canvasApi*>(argument.getPointerZ()));
    return Ok;
  }

 private:
  std::function<void(K_canvasApi*)> draw_;
};

// Shows the document with the handler on its canvas element and takes a
// screenshot; the window's client origin on the screen comes back.
Screenshot showCanvas(DisplayPlatform& platform, K_win32GdiWindow* window, DrawingHandler* handler,
                      const std::string& name, glm::ivec2* outOrigin) {
  U_map* node = window->findNodeWithTag(nullptr, S::canvas);
  REQUIRE(node != nullptr);
  REQUIRE(window->setNodeCallbackHandler(node, 5, handler) == 0);
  window->invalidateWindow();
  // Both counts are needed: the window may render without the handler having been called. settle
  // then gives the finished picture time to reach the screen before it is taken.
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0 && handler->calls > 0; }));
  platform.settle();
  // The screenshot is addressed in screen pixels, so callers add this origin to every client
  // position they look at.
  glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  *outOrigin = glm::ivec2(static_cast<int>(origin.x), static_cast<int>(origin.y));
  return screenshot(name);
}

// The pixels of a colour in a rectangle of the screenshot, and their
// bounding box (x0, y0, x1, y1; x1 < x0 when there is none).
struct ColourArea {
  int count = 0;
  // The starting values lie beyond any screen position, so the first match sets all four edges.
  // With no match the width is -1 - 2^30 + 1, a negative number that fails the size checks.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  // Both edges are inside the box, hence the + 1: x0 = 10 and x1 = 129 make 120 pixels.
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

// The right and bottom limits are excluded. The count and the box answer different questions: they
// agree (count = width x height) only when the area is a solid rectangle.
ColourArea areaOf(const Screenshot& shot, const std::function<bool(long)>& matches, int left, int top, int right,
                  int bottom) {
  ColourArea a;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (matches(shot.at(x, y))) {
        ++a.count;
        a.x0 = std::min(a.x0, x);
        a.y0 = std::min(a.y0, y);
        a.x1 = std::max(a.x1, x);
        a.y1 = std::max(a.y1, y);
      }
  return a;
}

// All three channels must be below 0x60, so black text is found on the blue background: 0x0000FF
// has no red or green but fails on its blue. Negative values are not colours and never count as
// dark.
bool isDark(long rgb) {
  return rgb >= 0 && ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

}  // namespace

TEST_CASE("A document canvas filled through its locked pixels shows an opaque square", "[display][canvas]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window = documentWindow(platform,
                                            u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 7.5]}] "
                                            u"[canvas [canvasType canvasType2d] [style {[width 90] [height 60]}]]]]",
                                            {300, 200});
  std::vector<std::string> answeredWhileLocked;
  // Both start false, so a handler whose lock is refused leaves them so and the checks after the
  // screenshot fail.
  bool locked = false, unlocked = false;
  glm::ivec2 viewSize(0, 0);
  DrawingHandler handler([&](K_canvasApi* canvas) {
    K_pixmap view;
    locked = canvas->lockPixels(&view) == 0;
    if (!locked) return;
    viewSize = glm::ivec2(view.width_, view.height_);
    // Rows are stepped by stride_ and not by width_, since a row in memory may be longer than the
    // visible one. The value is alpha, red, green, blue from the top byte down: opaque yellow.
    for (int32_t y = 0; y < view.height_; ++y)
      for (int32_t x = 0; x < view.width_; ++x) view.pixels_[y * view.stride_ + x] = 0xFFFFFF00;
    // These run after the fill and before the unlock. An operation that answers anything but 1 is
    // kept by name, so that a failure shows which one it was.
    for (const CanvasDrawingOp& op : canvasDrawingOps())
      if (op.call(canvas) != 1) answeredWhileLocked.push_back(op.name);
    // The view's pointer is looked at only when the unlock succeeded; a successful unlock must
    // also clear it, so that the lent pixels cannot be used by mistake afterwards.
    unlocked = canvas->unlockPixels(&view) == 0 && view.pixels_ == nullptr;
  });
  // Style sizes are points: at the display's 96 pixels per inch the canvas
  // is 120 x 80 pixels, 10 pixels from the window's corner.
  glm::ivec2 o;
  Screenshot shot = showCanvas(platform, window, &handler, "canvas_locked_yellow", &o);
  REQUIRE(shot.width > 0);
  INFO("screenshot " << shot.path);
  CHECK(locked);
  CHECK(unlocked);
  CHECK(viewSize == glm::ivec2(120, 80));
  // Every drawing operation between lock and unlock answers 1.
  CHECK(answeredWhileLocked.empty());
  // The whole client area is searched, not just the expected place, so a shifted canvas or stray
  // yellow pixels show up in the numbers below.
  ColourArea yellow = areaOf(
      shot, [](long c) { return c == 0xFFFF00; }, o.x, o.y, o.x + 300, o.y + 200);
  // 9600 pixels in a box of 120 x 80 leave no room for a hole: every pixel written through the
  // view arrived.
  CHECK(yellow.count == 120 * 80);
  CHECK(yellow.width() == 120);
  CHECK(yellow.height() == 80);
  CHECK(yellow.x0 - o.x == 10);
  CHECK(yellow.y0 - o.y == 10);
  // The body's white all around it.
  CHECK(shot.at(yellow.x0 - 1, yellow.y0) == 0xFFFFFF);
  CHECK(shot.at(yellow.x1 + 1, yellow.y1) == 0xFFFFFF);
  CHECK(shot.at(yellow.x0, yellow.y1 + 1) == 0xFFFFFF);
  // K_releaseWindow takes the address of a K_windowApi pointer, and the address of a derived
  // pointer does not convert to that, hence the extra variable.
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("Fills and text drawn on a document canvas show, text sized in pixels", "[display][canvas]") {
  requireDisplay();
  DisplayPlatform platform;
  // At 96 pixels per inch 225 x 97.5 points are 300 x 130 pixels, the size of the blue background
  // filled below.
  K_win32GdiWindow* window = documentWindow(platform,
                                            u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 0]}] "
                                            u"[canvas [canvasType canvasType2d] [style {[width 225] [height 97.5]}]]]]",
                                            {320, 150});
  std::vector<std::string> refused;
  int32_t measured40 = 0, measured20 = 0;
  DrawingHandler handler([&](K_canvasApi* canvas) {
    // Collects the names of refused calls while the window paints; the test checks the list once
    // the screenshot is taken.
    auto check = [&](const char* what, int status) {
      if (status != 0) refused.push_back(what);
    };
    int32_t first = 0;
    double third = 0;
    // Colours and fonts stay selected for the calls that follow, so the order matters: the
    // background goes first or it would cover the rest, and each measurement uses the font chosen
    // just before it.
    check("background colour", canvas->setFillColor(0xFF0000FF));
    check("background", canvas->fillRect(0, 0, 300, 130));
    check("red", canvas->setFillColor(0xFFFF0000));
    check("red square", canvas->fillRect(10, 10, 30, 20));
    check("text colour", canvas->setTextColor(0xFF000000));
    check("font of 40 pixels", canvas->selectFont(S::Helvetica.get(), S::normal.get(), 40));
    check("large text", canvas->drawText(60, 5, u"HH"));
    check("large measure", canvas->measureText(&first, &measured40, &third, u"HH", 2));
    check("font of 20 pixels", canvas->selectFont(S::Helvetica.get(), S::normal.get(), 20));
    // The count of 2 cuts the string to \"HH\". Were it ignored, the small text would be far wider
    // than half the large one and the width checks would fail.
    check("small text", canvas->drawTextN(60, 80, u"HHxyz", 2));
    check("small measure", canvas->measureText(&first, &measured20, &third, u"HH", 2));
  });
  glm::ivec2 o;
  Screenshot shot = showCanvas(platform, window, &handler, "canvas_fill_and_text", &o);
  REQUIRE(shot.width > 0);
  INFO("screenshot " << shot.path);
  CHECK(refused.empty());
  ColourArea red = areaOf(
      shot, [](long c) { return c == 0xFF0000; }, o.x, o.y, o.x + 320, o.y + 150);
  // The square covers x 10 to 39 and the text starts at 60, so nothing overlaps it and the count
  // can be exact: 600.
  CHECK(red.count == 30 * 20);
  CHECK(red.x0 - o.x == 10);
  CHECK(red.y0 - o.y == 10);
  CHECK(red.width() == 30);
  ColourArea blue = areaOf(
      shot, [](long c) { return c == 0x0000FF; }, o.x, o.y, o.x + 320, o.y + 150);
  // Only the box is checked, not the count: the square and the letters hide some blue, but none of
  // them touches the canvas's edges.
  CHECK(blue.width() == 300);
  CHECK(blue.height() == 130);
  // The capitals' height is about 0.7 of the size in pixels (at the
  // display's 96 pixels per inch, 40 pixels are 30 points); the small text
  // is half as high, and only its first two letters are drawn.
  ColourArea large = areaOf(shot, isDark, o.x + 50, o.y, o.x + 300, o.y + 70);
  ColourArea small = areaOf(shot, isDark, o.x + 50, o.y + 75, o.x + 300, o.y + 130);
  // 0.7 x 40 is 28, within 26 to 31, and 0.7 x 20 is 14, within 13 to 16. A size taken as points
  // would give 53 pixels and capitals about 37 high, outside the range.
  CHECK(large.height() >= 26);
  CHECK(large.height() <= 31);
  CHECK(small.height() >= 13);
  CHECK(small.height() <= 16);
  CHECK(large.x0 - o.x >= 60);
  CHECK(large.x0 - o.x <= 66);
  // Widths in pixels, the drawn ones and the measured ones alike.
  CHECK(large.width() >= 2 * small.width() - 4);
  CHECK(large.width() <= 2 * small.width() + 4);
  // A measured width includes the blank space at the sides of the letters, so it may exceed the
  // inked width by a little but must not fall short of it.
  CHECK(measured40 >= large.width());
  CHECK(measured40 <= large.width() + 10);
  CHECK(measured20 >= small.width());
  CHECK(measured20 <= small.width() + 6);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("A canvas's GDI context: its kind, rebuilt on size and kind, the window's language", "[display][canvas]") {
  requireDisplay();
  DisplayPlatform platform;
  // Catch runs the test case from the top for each section, so every section has a platform and a
  // window of its own.
  K_windowApi* made = platform.createWindow(true, 0, nullptr);
  auto* window = dynamic_cast<K_win32GdiWindow*>(made);
  REQUIRE(window != nullptr);

  SECTION("a document canvas starts plain and stays lockable once locked") {
    auto* canvas = dynamic_cast<K_win32Canvas*>(platform.createCanvas());
    REQUIRE(canvas != nullptr);
    canvas->setCanvasSize(40, 30);
    canvas->setOwner(window);
    REQUIRE(canvas->setFillColor(0xFF00FF00) == 0);
    K_win32GdiContext* first = canvas->gdiContext();
    REQUIRE(first != nullptr);
    // Kind 0 is the plain context, kind 1 the one whose pixels can be locked.
    CHECK(first->kind() == 0);
    CHECK(first->usedSize() == glm::ivec2(40, 30));
    // The same size: the same context.
    CHECK(canvas->fillRect(0, 0, 40, 30) == 0);
    CHECK(canvas->gdiContext() == first);
    // A new size: a new plain one.
    canvas->setCanvasSize(50, 30);
    CHECK(canvas->fillRect(0, 0, 50, 30) == 0);
    CHECK(canvas->gdiContext()->kind() == 0);
    CHECK(canvas->gdiContext()->usedSize() == glm::ivec2(50, 30));
    // A lock needs a lockable one.
    K_pixmap view;
    // The size is still 50 x 30, so here the kind alone forces the new context.
    REQUIRE(canvas->lockPixels(&view) == 0);
    CHECK(canvas->pixelsLocked());
    CHECK(canvas->gdiContext()->kind() == 1);
    CHECK(view.width_ == 50);
    CHECK(view.height_ == 30);
    // While the pixels are lent out, the surface is not replaced.
    K_win32GdiContext* lent = canvas->gdiContext();
    // The new size is only noted: view still points into the 50 x 30 surface, which must stay
    // until the unlock.
    canvas->setCanvasSize(60, 30);
    CHECK(canvas->lockPixels(&view) == 1);
    CHECK(canvas->fillRect(0, 0, 5, 5) == 1);
    CHECK(canvas->gdiContext() == lent);
    CHECK(canvas->unlockPixels(&view) == 0);
    CHECK(view.pixels_ == nullptr);
    CHECK_FALSE(canvas->pixelsLocked());
    // One lock allows one unlock; a second is refused.
    CHECK(canvas->unlockPixels(&view) == 1);
    // Rebuilt at the new size, lockable still.
    CHECK(canvas->fillRect(0, 0, 60, 30) == 0);
    // A plain fill would be content with kind 0, as at the start of this section. Having been
    // locked once, the canvas keeps to kind 1.
    CHECK(canvas->gdiContext()->kind() == 1);
    CHECK(canvas->gdiContext()->usedSize() == glm::ivec2(60, 30));
    // The view of a lock after drawing shows what was drawn.
    REQUIRE(canvas->setFillColor(0xFF123456) == 0);
    REQUIRE(canvas->fillRect(0, 0, 60, 30) == 0);
    REQUIRE(canvas->lockPixels(&view) == 0);
    // The mask leaves out the top byte, so only the colour is compared and not the alpha.
    CHECK((view.pixels_[10 * view.stride_ + 10] & 0xFFFFFF) == 0x123456);
    CHECK(canvas->unlockPixels(&view) == 0);
    canvas->setOwner(nullptr);
    CHECK(canvas->release() == 0);
  }

  SECTION("a window's own canvas is lockable from the start") {
    // An integer and a floating-point number are both accepted as sizes.
    K_canvasApi* made2 = window->newCanvas(U_val::newArray({U_val(64), U_val(32.0)}));
    auto* canvas = dynamic_cast<K_win32Canvas*>(made2);
    REQUIRE(canvas != nullptr);
    // There is no setOwner call here: newCanvas itself ties the canvas to the window.
    CHECK(canvas->gdiWindow() == window);
    CHECK(canvas->canvasType() == S::canvasType2d.get());
    CHECK(canvas->drawingWindow() == window);
    CHECK(canvas->textPixelsPerInch() == window->pixelsPerInch());
    REQUIRE(canvas->setFillColor(0xFF00FF00) == 0);
    CHECK(canvas->gdiContext()->kind() == 1);
    CHECK(canvas->gdiContext()->usedSize() == glm::ivec2(64, 32));
    CHECK(canvas->release() == 0);
  }

  SECTION("only a size pair makes a window's canvas") {
    // In order: no value, a bare number, one entry, three entries, a symbol for a width, a
    // negative width, and a width too large.
    const U_val bad[] = {U_val(),
                         U_val(64),
                         U_val::newArray({U_val(64)}),
                         U_val::newArray({U_val(1), U_val(2), U_val(3)}),
                         U_val::newArray({U_val(S::a.get()), U_val(2)}),
                         U_val::newArray({U_val(-1), U_val(2)}),
                         U_val::newArray({U_val(100000), U_val(2)})};
    for (const U_val& argument : bad) CHECK(window->newCanvas(argument) == nullptr);
  }

  SECTION("a surface that cannot be had gives up the 3D host, then fails") {
    auto* canvas = dynamic_cast<K_win32Canvas*>(platform.createCanvas());
    REQUIRE(canvas != nullptr);
    canvas->setOwner(window);
    canvas->setCanvasSize(200, 150);
    REQUIRE(canvas->ensureGlHost() == 0);
    // Confirmed first, since the later check that the host is gone would otherwise prove nothing.
    REQUIRE(canvas->hostsGl());
    // Wider than any surface.
    canvas->setCanvasSize(40000, 10);
    K_pixmap view;
    CHECK(canvas->lockPixels(&view) == 1);
    CHECK_FALSE(canvas->hostsGl());
    CHECK(canvas->gdiContext() == nullptr);
    // A size that can be had: a lockable surface.
    canvas->setCanvasSize(200, 150);
    // The failure does not stick: with a possible size the same canvas works again.
    REQUIRE(canvas->lockPixels(&view) == 0);
    CHECK(view.width_ == 200);
    CHECK(canvas->unlockPixels(&view) == 0);
    canvas->setOwner(nullptr);
    CHECK(canvas->release() == 0);
  }

  SECTION("an empty canvas has no surface to draw on") {
    auto* canvas = dynamic_cast<K_win32Canvas*>(platform.createCanvas());
    REQUIRE(canvas != nullptr);
    canvas->setOwner(window);
    for (glm::ivec2 size : {glm::ivec2(0, 10), glm::ivec2(10, 0), glm::ivec2(-5, 10)}) {
      canvas->setCanvasSize(size.x, size.y);
      K_pixmap view;
      // Even setting a colour needs the context, so it fails where there is no surface, just as a
      // lock does.
      CHECK(canvas->setFillColor(0xFF000000) == 1);
      CHECK(canvas->lockPixels(&view) == 1);
    }
    canvas->setOwner(nullptr);
    CHECK(canvas->release() == 0);
  }

  SECTION("the window's language reaches the context, after a rebuild and when it changes") {
    auto* canvas = dynamic_cast<K_win32Canvas*>(platform.createCanvas());
    REQUIRE(canvas != nullptr);
    canvas->setOwner(window);
    canvas->setCanvasSize(20, 20);
    U_symbol* en = U::internSymbol(u"en");
    U_symbol* ja = U::internSymbol(u"ja");
    window->setLanguage(en);
    REQUIRE(canvas->setFillColor(0xFF000000) == 0);
    CHECK(canvas->gdiContext()->language() == en);
    K_win32GdiContext* context = canvas->gdiContext();
    window->setLanguage(ja);
    // The new language is picked up by the next drawing call, in the existing context, without a
    // rebuild.
    REQUIRE(canvas->setTextColor(0xFF000000) == 0);
    CHECK(canvas->gdiContext() == context);
    CHECK(context->language() == ja);
    canvas->setCanvasSize(30, 20);
    REQUIRE(canvas->setFillColor(0xFF000000) == 0);
    CHECK(canvas->gdiContext() != context);
    // setLanguage is not called again, so the rebuilt context must have taken the language from
    // the window.
    CHECK(canvas->gdiContext()->language() == ja);
    canvas->setOwner(nullptr);
    CHECK(canvas->release() == 0);
  }

  SECTION("text sizes in pixels whatever the owner's resolution") {
    auto* canvas = dynamic_cast<K_win32Canvas*>(platform.createCanvas());
    REQUIRE(canvas != nullptr);
    canvas->setCanvasSize(200, 50);
    std::vector<double> widths;
    for (double ppi : {96.0, 192.0}) {
      CanvasTestOwner owner(window, ppi);
      canvas->setOwner(&owner);
      CHECK(canvas->textPixelsPerInch() == ppi);
      int32_t first = 0, second = 0;
      double third = 0;
      REQUIRE(canvas->selectFont(S::Helvetica.get(), S::normal.get(), 24) == 0);
      REQUIRE(canvas->measureText(&first, &second, &third, u"HHHH", 4) == 0);
      CHECK(first == 0);
      // The second result is the third rounded to the nearest whole pixel, halves upwards: 61.4
      // gives 61 and 61.5 gives 62.
      CHECK(second == static_cast<int32_t>(std::floor(third + 0.5)));
      widths.push_back(third);
      // A count beyond the text's end, or none, measures the whole text.
      double whole = 0;
      // Results that are not wanted may be passed as null.
      REQUIRE(canvas->measureText(nullptr, nullptr, &whole, u"HHHH", 400) == 0);
      CHECK(whole == third);
      REQUIRE(canvas->measureText(nullptr, nullptr, &whole, u"HHHH", -1) == 0);
      CHECK(whole == third);
      REQUIRE(canvas->measureText(nullptr, nullptr, &whole, u"HHHH", 2) == 0);
      CHECK(whole == Approx(third / 2).epsilon(0.05));
    }
    canvas->setOwner(nullptr);
    REQUIRE(widths.size() == 2);
    // Keeps two widths of zero from passing as equal in the next check.
    CHECK(widths[0] > 40);
    // Were the size taken as points, the width at 192 pixels per inch would be about twice the one
    // at 96.
    CHECK(widths[1] == Approx(widths[0]).epsilon(0.1));
    CHECK(canvas->release() == 0);
  }
  K_releaseWindow(&made);
}

namespace {

// A canvas that records the host windows it is handed.
class HostRecordingCanvas : public K_canvasApi {
 public:
  // The vector is borrowed, so it must outlive the canvases that write to it.
  explicit HostRecordingCanvas(std::vector<void*>* seen) : seen_(seen) {}
  // A value that is no pointer is recorded as null, which is how a detach shows up in the list.
  int releaseGlResources(const U_val& host) override {
    seen_->push_back(host.isPointer() ? host.getPointerZ() : nullptr);
    return Ok;
  }
  int release() override {
    // The canvas deletes itself, so it has to be made with new and must not be touched after this
    // call.
    delete this;
    return Ok;
  }

 private:
  std::vector<void*>* seen_;
};

}  // namespace

TEST_CASE("A GDI window attached to a host hands the host to its canvas elements", "[display][canvas]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window =
      documentWindow(platform, u"[kml [body [div [canvas] [canvas]] [canvas [canvasType canvasType3d]]]]", {200, 100});
  K_windowApi* host = platform.createWindow(true, 0, nullptr);
  REQUIRE(host != nullptr);
  // Each canvas element's canvas records what it is handed.
  std::vector<void*> seen;
  U_val tags = U_val::newArray({U_val(S::canvas.get())});
  U_val nodes(false, window->findAllNodesWithTagIn(nullptr, tags.getArrayZ()));
  REQUIRE(nodes.length() == 3);
  for (uint32_t i = 0; i < 3; ++i) {
    K_nob* nob = K_nob::of(nodes.getArrayZ()->elementAsValue(i).getMapZ());
    REQUIRE(nob->canvas_ != nullptr);
    // The element's own canvas is released before its pointer is overwritten, or it would leak;
    // the element then holds the recording one in its place.
    nob->canvas_->release();
    nob->canvas_ = new HostRecordingCanvas(&seen);
  }
  REQUIRE(K_windowApi::attachToHost(window, host, false) == 0);
  // Three equal entries: each canvas was handed the host once, whatever its depth in the document
  // or its canvas type.
  CHECK(seen == std::vector<void*>(3, static_cast<void*>(host)));
  // Cleared so that the next check sees only what the detach sends.
  seen.clear();
  REQUIRE(K_windowApi::releaseAttachedWindows(host) == 0);
  CHECK(seen == std::vector<void*>(3, nullptr));
  releaseWindows({static_cast<K_win32WindowApi*>(host), window});
}

TEST_CASE("The desktop canvas's built-in self-test on a display", "[display][canvas][selfTests]") {
  requireDisplay();
  static const SelfTestEntry kTests[] = {
      {u"K_win32Platform::testWin32CanvasBasics()", &K_win32Platform::testWin32CanvasBasics},
  };
  checkSelfTests(kTests);
}
