// The scene overlay: its geometry values and buffers, its two primitives,
// the line fit the rulers measure along, and the position rulers of a few
// positions seen from above and from a level camera.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/show/overlay/vey_line_fit.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_represented_rows.h"
#include "render/proxy/k_render_proxy.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A decoded vertex for the tests, not the layout in the buffer: there a vertex is eight plain
// floats, so the fields have to be filled one by one and cannot be copied over as a block.
struct Vertex {
  float colour[4];
  U_dvec3 point;
  float zero;
};

std::vector<float> floatsOf(const U_val& geometry, U_symbol* key) {
  std::shared_ptr<RenderBufferProxy> buffer;
  REQUIRE(U_val::access(U_val(), geometry, U_val(key)).getSharedPtr(&buffer) == Ok);
  // The proxy holds raw bytes, and four of them make a float. The bytes are copied into a vector
  // of floats instead of being read through a cast pointer, which avoids alignment and aliasing
  // trouble.
  std::vector<float> out(buffer->data_.size() / 4);
  std::memcpy(out.data(), buffer->data_.data(), buffer->data_.size());
  return out;
}

std::vector<uint32_t> indicesOf(const U_val& geometry) {
  std::shared_ptr<RenderBufferProxy> buffer;
  REQUIRE(U_val::access(U_val(), geometry, U_val(S::indexBuffer.get())).getSharedPtr(&buffer) == Ok);
  std::vector<uint32_t> out(buffer->data_.size() / 4);
  std::memcpy(out.data(), buffer->data_.data(), buffer->data_.size());
  return out;
}

std::vector<Vertex> verticesOf(const U_val& geometry) {
  std::vector<Vertex> out;
  // When nothing was drawn the geometry is undefined and has no buffers. Returning an empty list
  // lets tests ask for lines that should not exist, where floatsOf would fail the test.
  if (!geometry.isMap()) return out;
  const std::vector<float> f = floatsOf(geometry, S::vertexBuffer.get());
  // Counts in whole vertices of 8 floats. A remainder shorter than that is left out and never read
  // past the end.
  for (size_t i = 0; i + 8 <= f.size(); i += 8)
    out.push_back({{f[i], f[i + 1], f[i + 2], f[i + 3]}, {f[i + 4], f[i + 5], f[i + 6]}, f[i + 7]});
  return out;
}

// Compares the bytes without a tolerance. This works because the tests look for the very colour
// constants that the overlay draws with.
bool sameColour(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

struct Segment {
  U_dvec3 from, to;
  double length() const { return (to - from).length(); }
};

// The lines of one colour.
std::vector<Segment> linesOf(const Vey_sceneOverlay& overlay, const float* colour) {
  std::vector<Segment> out;
  const std::vector<Vertex> v = verticesOf(overlay.sceneRulerLines());
  // The index buffer must not be fetched from an undefined geometry, because indicesOf requires it
  // to be there.
  if (v.empty()) return out;
  const std::vector<uint32_t> idx = indicesOf(overlay.sceneRulerLines());
  // Lines come out in the order they were drawn, and several tests depend on it: a ruler comes
  // first and its ticks follow. The colour is taken from the line's first end.
  for (size_t i = 0; i + 1 < idx.size(); i += 2)
    if (sameColour(v[idx[i]].colour, colour)) out.push_back({v[idx[i]].point, v[idx[i + 1]].point});
  return out;
}

std::string utf8(const std::u16string& s) { return U_string::toUtf8String(s.c_str()); }

// Three positions of size 3 on the x axis, as the known show has them.
struct Site {
  // Owns the records, while positions only points at them. Each record is a separate allocation,
  // so its address stays valid when the vectors grow.
  std::vector<std::unique_ptr<Vey_representedPosition>> owned;
  std::vector<Vey_representedPosition*> positions;
  Site() {
    for (int i = 0; i < 3; ++i) {
      auto p = std::make_unique<Vey_representedPosition>();
      // The points are at x 0, 20 and 40 with sids 1, 2 and 3 and names P1 to P3, so site[i] has
      // sid i + 1. The tests that drag a position depend on this.
      p->point = {20.0 * i, 0, 0};
      p->size = 3;
      p->sid = i + 1;
      p->name = U_val(U::internSymbol((u"P" + std::u16string(1, char16_t(u'1' + i))).c_str()));
      // The raw pointer must be taken before the next line moves p away, which leaves it null.
      positions.push_back(p.get());
      owned.push_back(std::move(p));
    }
  }
  Vey_representedPosition& operator[](int i) { return *positions[i]; }
};

// Looking down on the site from above, or level from the south.
Vey_overlayRequest topRequest(Site& site) {
  Vey_overlayRequest r;
  // The request only points at the site's list, so the site has to outlive it. Changes made to the
  // positions after this call are still seen by the build.
  r.positions = &site.positions;
  r.eye = {20, 100, 0};
  U_math::quaternionFromHprDegrees(r.orientation, 0, -89, 0);
  r.what = 1;
  return r;
}

Vey_overlayRequest levelRequest(Site& site) {
  // Takes everything from the view from above and replaces only the eye and the orientation, so
  // the two requests differ in the camera alone.
  Vey_overlayRequest r = topRequest(site);
  r.eye = {20, 2, 100};
  U_math::quaternionFromHprDegrees(r.orientation, 0, 0, 0);
  return r;
}

std::vector<std::string> labelTexts(const std::vector<Vey_overlayLabel>& labels, int style) {
  std::vector<std::string> out;
  // The style tells the kinds of label apart. In the tests below 3 marks distances along a row, 4
  // axis rulers, 5 heights and 7 the coordinates of a dragged position.
  for (const Vey_overlayLabel& l : labels)
    if (l.style == style) out.push_back(utf8(l.text));
  return out;
}

void requireFinite(const Vey_sceneOverlay& overlay) {
  for (const U_val* g : {&overlay.sceneRulerLines(), &overlay.sceneRulerTriangles()})
    for (const Vertex& v : verticesOf(*g)) {
      for (float c : v.colour) REQUIRE(std::isfinite(c));
      REQUIRE(std::isfinite(v.point.x));
      REQUIRE(std::isfinite(v.point.y));
      REQUIRE(std::isfinite(v.point.z));
    }
}

}  // namespace

TEST_CASE("The line fit orders positions along their row and measures the worst one off it", "[overlay]") {
  Vey_lineFit fit;
  SECTION("fewer than two distinct points cannot be fitted") {
    REQUIRE(fitLineThroughPositions(&fit, {}) == 1);
    REQUIRE(fitLineThroughPositions(&fit, {{1, 0, 1}}) == 1);
    // These two points differ only in height. The fit works in the ground plane, where they are
    // one point, and one point gives no direction.
    REQUIRE(fitLineThroughPositions(&fit, {{1, 0, 1}, {1, 5, 1}}) == 1);
    REQUIRE(fitLineThroughPositions(&fit, {{0, 0, 0}, {NAN, 0, 0}}) == 1);
  }
  SECTION("a diagonal row is ordered along it") {
    REQUIRE(fitLineThroughPositions(&fit, {{10, 0, 10}, {0, 0, 0}, {5, 2, 5}, {-5, 0, -5}}) == Ok);
    // The direction of the fitted line may come out either way round, so the order is accepted
    // from both ends. From the low end it is 3, 1, 2, 0, for the points at -5, 0, 5 and 10.
    const bool forward = fit.order.front() == 3;
    const std::vector<int> expected = forward ? std::vector<int>{3, 1, 2, 0} : std::vector<int>{0, 2, 1, 3};
    REQUIRE(fit.order == expected);
    // The third point is raised by 2 and the deviation is still nil, so height does not count as
    // being off the line.
    REQUIRE(fit.deviation < 1e-9);
    REQUIRE(std::fabs(std::fabs(fit.direction.x) - std::sqrt(0.5)) < 1e-9);
  }
  SECTION("a bent row reports its largest deviation") {
    REQUIRE(fitLineThroughPositions(&fit, {{0, 0, 0}, {10, 0, 1}, {20, 0, 0}}) == Ok);
    // A least-squares line runs at z = 1/3 here and leaves the middle point 2/3 off. A line drawn
    // through the two end points would give 1 and fail the upper limit.
    REQUIRE(fit.deviation > 0.5);
    REQUIRE(fit.deviation < 1);
  }
}

TEST_CASE("The overlay's geometry values hold 32-byte vertices and whole lines and triangles", "[overlay]") {
  Vey_sceneOverlay overlay(nullptr);
  Vey_overlayLists lists;
  const float colour[4] = {0.5f, 1.5f, 2, 1};
  SECTION("a line longer than 0.1 is two vertices and two indices") {
    REQUIRE(Vey_sceneOverlay::addLine(lists, {1, 2, 3}, {1, 2, 3.2}, colour) == Ok);
    // Each end repeats the colour, followed by its point and a closing 0, which makes two vertices
    // of eight floats.
    const std::vector<float> expected = {0.5f, 1.5f, 2, 1, 1, 2, 3, 0, 0.5f, 1.5f, 2, 1, 1, 2, 3.2f, 0};
    REQUIRE(lists.lineVertices == expected);
    REQUIRE((lists.lineIndices == std::vector<uint32_t>{0, 1}));
  }
  SECTION("lines of 0.1 and less, or with an end that is not finite, are refused") {
    // A length of exactly 0.1 is already refused. This guard keeps lines without a usable length
    // out of the buffers, and a refused line must leave no half-written vertex behind.
    REQUIRE(Vey_sceneOverlay::addLine(lists, {0, 0, 0}, {0.1, 0, 0}, colour) == 1);
    REQUIRE(Vey_sceneOverlay::addLine(lists, {0, 0, 0}, {0.05, 0, 0}, colour) == 1);
    REQUIRE(Vey_sceneOverlay::addLine(lists, {0, 0, 0}, {NAN, 0, 0}, colour) == 1);
    REQUIRE(lists.lineVertices.empty());
  }
  SECTION("a height arrow is a shaft and two heads facing the eye") {
    Vey_sceneOverlay::addHeightArrow(lists, {0, 5, 0}, 0, 0.75, colour, {0, 2, 100});
    REQUIRE(lists.lineIndices.size() == 2);
    // Vertices 0 to 2 are the upper head and 3 to 5 the lower one. In both, the two corners of the
    // base come before the apex.
    REQUIRE((lists.triangleIndices == std::vector<uint32_t>{0, 2, 1, 3, 4, 5}));
    // The heads' bases run along x, across the view from the south.
    REQUIRE(std::fabs(lists.triangleVertices[4] - lists.triangleVertices[12]) == Approx(0.63 * 0.75));
    REQUIRE(lists.triangleVertices[6] == lists.triangleVertices[14]);
    // Apexes at the top point and on the ground.
    REQUIRE(lists.triangleVertices[16 + 5] == 5);
    REQUIRE(lists.triangleVertices[40 + 5] == 0);
  }
  SECTION("an arrow without room between its heads is not drawn") {
    // The height of 1.5 is just twice the 0.75 given as size, which leaves no length for a shaft.
    // The heads are dropped along with it.
    Vey_sceneOverlay::addHeightArrow(lists, {0, 1.5, 0}, 0, 0.75, colour, {0, 2, 100});
    REQUIRE(lists.lineVertices.empty());
    REQUIRE(lists.triangleVertices.empty());
  }
  SECTION("a build with nothing to draw leaves both values undefined and counts") {
    Site site;
    Vey_overlayRequest request = topRequest(site);
    overlay.build(request, nullptr);
    REQUIRE(overlay.sceneRulerLines().isUndefined());
    REQUIRE(overlay.sceneRulerTriangles().isUndefined());
    // There is now something to measure, so the second empty result is due to hide alone. Both
    // builds are counted although neither drew anything.
    site[1].selected = true;
    request.hide = true;
    overlay.build(request, nullptr);
    REQUIRE(overlay.sceneRulerLines().isUndefined());
    REQUIRE(overlay.buildCount() == 2);
  }
  SECTION("the render scene gets both values and the build count") {
    Site site;
    site[1].selected = true;
    // Moved off both axes, so the position gets rulers. They consist of lines only, which is why
    // the triangles are expected to be undefined at the end.
    site[1].point = {20, 0, 10};
    overlay.build(topRequest(site), nullptr);
    U_val scene = U_val::newMap();
    int count = 0;
    REQUIRE(overlay.addToRenderScene(scene, &count) == Ok);
    REQUIRE(count == 1);
    const U_val lines = U_val::access(U_val(), scene, U_val(S::sceneRulerLines.get()));
    REQUIRE(U_val::access(U_val(), lines, U_val(S::t.get())).getSymbolZ() == S::lines.get());
    std::shared_ptr<RenderBufferProxy> buffer;
    REQUIRE(U_val::access(U_val(), lines, U_val(S::vertexBuffer.get())).getSharedPtr(&buffer) == Ok);
    REQUIRE(utf8(buffer->name_) == "rotationWidgetLines");
    REQUIRE(buffer->data_.size() % 32 == 0);
    // Two vertices of 32 bytes for each line's two indices.
    REQUIRE(indicesOf(lines).size() * 32 == buffer->data_.size());
    REQUIRE(U_val::access(U_val(), scene, U_val(S::sceneRulerTriangles.get())).isUndefined());
  }
}

TEST_CASE("Distance texts are whole units, cut at a whole character", "[overlay]") {
  REQUIRE(utf8(vey_overlayDistanceText(20.4, false)) == "20 m");
  // 20 m are 65.6 ft, so the text is rounded to the nearest unit and not cut off. The next check
  // shows the same below zero, where -9.6 becomes -10.
  REQUIRE(utf8(vey_overlayDistanceText(20, true)) == "66 ft");
  REQUIRE(utf8(vey_overlayDistanceText(-9.6, false)) == "-10 m");
  REQUIRE(vey_overlayCutText(u"12345678901234567890123").size() == 19);
  std::u16string pair = u"123456789012345678";
  // The added character takes two UTF-16 units, which makes 20 in all. A plain cut at 19 would
  // keep half of it, so the whole character goes and 18 units remain.
  pair += u"\U0001F600";
  REQUIRE(utf8(vey_overlayCutText(pair)) == "123456789012345678");
}

TEST_CASE("Position rulers measure the selected positions", "[overlay]") {
  using namespace Vey_overlayColours;
  Site site;
  Vey_sceneOverlay overlay(nullptr);
  std::vector<Vey_overlayLabel> labels;

  SECTION("one position away from the origin gets two axis rulers from it") {
    site[1].selected = true;
    site[1].point = {20, 0, 10};
    overlay.build(topRequest(site), &labels);
    const std::vector<Segment> blue = linesOf(overlay, kAxisBlue);
    // Two rulers, two ticks each.
    REQUIRE(blue.size() == 6);
    REQUIRE(blue[0].length() == Approx(20));
    // Each ruler is followed by its two ticks, so the second ruler is at index 3. The first
    // measures the 20 along x and the second the 10 along z.
    REQUIRE(blue[3].length() == Approx(10));
    std::vector<std::string> texts = labelTexts(labels, 4);
    // Sorted because the order of the labels does not matter here, only that both distances are
    // there.
    std::sort(texts.begin(), texts.end());
    REQUIRE((texts == std::vector<std::string>{"10 m", "20 m"}));
    REQUIRE(labels.size() == 2);
    requireFinite(overlay);
  }
  SECTION("three positions in a row get one green ruler with three ticks") {
    for (int i = 0; i < 3; ++i) site[i].selected = true;
    overlay.build(topRequest(site), &labels);
    const std::vector<Segment> green = linesOf(overlay, kLineGreen);
    // One ruler from P1 to P3 with a length of 40, and a tick at each of the three positions. A
    // tick measures a quarter of the size: 3 / 4 = 0.75.
    REQUIRE(green.size() == 4);
    REQUIRE(green[0].length() == Approx(40));
    for (int i = 1; i < 4; ++i) REQUIRE(green[i].length() == Approx(0.75));
    // Positions that form a row are measured along it, and the axis rulers are left out.
    REQUIRE(linesOf(overlay, kAxisBlue).empty());
    REQUIRE((labelTexts(labels, 3) == std::vector<std::string>{"20 m", "20 m"}));
    // The ruler lies on the eye's side of the row, 2 sizes out.
    REQUIRE(std::fabs(green[0].from.z) == Approx(6));
  }
  SECTION("from a level camera only raised positions get height arrows") {
    for (int i = 0; i < 3; ++i) site[i].selected = true;
    site[2].point.y = 5;
    // The limit is 0.1 x 3 = 0.3, so 0.25 still counts as standing on the ground. P3 alone gets an
    // arrow: one shaft and two heads of 3 vertices.
    site[1].point.y = 0.25;  // within 0.1 x size of the ground
    overlay.build(levelRequest(site), &labels);
    REQUIRE(linesOf(overlay, kHeightOrange).size() == 1);
    REQUIRE(verticesOf(overlay.sceneRulerTriangles()).size() == 6);
    REQUIRE((labelTexts(labels, 5) == std::vector<std::string>{"5 m"}));
    REQUIRE(labels[0].anchor == 1);
    REQUIRE(labels[0].offsetX == 0.5);
    // The label is placed halfway up the arrow: 5 / 2 = 2.5.
    REQUIRE(labels[0].world.y == Approx(2.5));
  }
  SECTION("two positions 0.05 apart draw no ruler line") {
    site[0].selected = site[1].selected = true;
    site[1].point = {0.05, 0, 0};
    overlay.build(topRequest(site), &labels);
    for (const float* colour : {kLineGreen, kAxisBlue})
      for (const Segment& s : linesOf(overlay, colour)) REQUIRE(s.length() > 0.1);
    // The ruler itself would be 0.05 long and falls under the shortest length a line may have. The
    // ticks have a length of their own and are drawn all the same.
    REQUIRE(linesOf(overlay, kLineGreen).size() == 2);  // the two ticks
  }
  SECTION("positions at one place fall back to the axis rulers without NaN") {
    site[0].selected = site[1].selected = true;
    // The line fit refuses points that coincide, so there is no direction to draw a ruler along.
    // Dividing by their distance of 0 is what would bring NaN into the buffers.
    site[0].point = site[1].point = {5, 0, 5};
    overlay.build(topRequest(site), &labels);
    requireFinite(overlay);
    REQUIRE(linesOf(overlay, kLineGreen).empty());
    for (const Vey_overlayLabel& l : labels) REQUIRE(std::isfinite(l.world.x));
  }
  SECTION("the reference position gets a raised square of 1.25 sizes") {
    Vey_overlayRequest request = topRequest(site);
    request.referenceName = site[0].name.getSymbolZ();
    overlay.build(request, &labels);
    const std::vector<Segment> green = linesOf(overlay, kLineGreen);
    REQUIRE(green.size() == 4);
    for (const Segment& s : green) {
      // 1.25 x 3 = 3.75 for a side, and the square is raised by 0.0625 x 3 = 0.1875.
      REQUIRE(s.length() == Approx(3.75));
      REQUIRE(s.from.y == Approx(0.1875));
    }
    // The reference alone measures nothing.
    REQUIRE(labels.empty());
  }
  SECTION("a dragged position gets guides through it along the others' x and z") {
    site[1].selected = true;
    site[1].point = {40, 0, 0};
    Vey_overlayRequest request = topRequest(site);
    // Sid 2 belongs to site[1], which has just been moved onto the place of P3 at x 40.
    request.draggedSid = 2;
    overlay.build(request, &labels);
    const std::vector<Segment> yellow = linesOf(overlay, kGuideYellow);
    // P1 and P3 both have z 0, yet this gives a single guide along x and not one for each of them.
    REQUIRE(yellow.size() == 2);
    // Along z at P3's x, and along x at their z, both through P2.
    REQUIRE(yellow[0].from.x == Approx(40));
    REQUIRE(yellow[0].to.x == Approx(40));
    // A guide is four sizes long, 4 x 3 = 12, with the dragged position at its middle.
    REQUIRE(yellow[0].length() == Approx(12));
    REQUIRE(yellow[1].from.z == Approx(0));
    REQUIRE(yellow[1].to.z == Approx(0));
    REQUIRE((yellow[1].from + yellow[1].to).x / 2 == Approx(40));
  }
  SECTION("equally spaced neighbours give the guide across their line") {
    site[1].selected = true;
    // Halfway between P1 and P3 is (10, 0, 10), so the position is about 0.04 off and still counts
    // as equally spaced. Its x and z are far from those of the others, so no guide along the axes
    // is added.
    site[1].point = {10.03, 0, 10.03};
    site[2].point = {20, 0, 20};
    Vey_overlayRequest request = topRequest(site);
    request.draggedSid = 2;
    overlay.build(request, &labels);
    const std::vector<Segment> yellow = linesOf(overlay, kGuideYellow);
    REQUIRE(yellow.size() == 1);
    REQUIRE(yellow[0].length() == Approx(12));
    // Across the diagonal row, through the dragged position.
    const U_dvec3 along = yellow[0].to - yellow[0].from;
    // The row runs along x and z alike, so a line across it has x and z parts that cancel each
    // other out.
    REQUIRE(std::fabs(along.x + along.z) < 1e-3);
    REQUIRE((yellow[0].from + yellow[0].to).x / 2 == Approx(10.03));
  }
  SECTION("a dragged position among several gets its coordinates from the reference") {
    for (int i = 0; i < 3; ++i) site[i].selected = true;
    // P3 now stands at (40, 0, 10) while P1 is at the origin, so the expected text is simply the
    // position's own x and z.
    site[2].point = {40, 0, 10};  // off the row: axis rulers
    Vey_overlayRequest request = topRequest(site);
    request.draggedSid = 3;
    overlay.build(request, &labels);
    REQUIRE((labelTexts(labels, 7) == std::vector<std::string>{"40 m,10 m"}));
  }
}
