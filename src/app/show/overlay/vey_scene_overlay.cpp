// The scene overlay's build: the four shared lists made into the line and
// triangle geometry the show's render scenes draw, and the two primitives
// the rulers are made of.
#include "app/show/overlay/vey_scene_overlay.h"

#include <cmath>

#include "k/text/k_number_text.h"
#include "render/proxy/k_render_proxy.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Eight floats a vertex, colour first and a 0 as padding. The vertex counts in Vey_overlayLists
// divide by 8, so a change of layout has to reach them too. The colour must point to at least four
// floats, and positions narrow from double to float here.
void appendVertex(std::vector<float>& out, const U_dvec3& p, const float* colour) {
  out.insert(out.end(), {colour[0], colour[1], colour[2], colour[3], float(p.x), float(p.y), float(p.z), 0.0f});
}

// Both buffers carry the geometry's name; no vertices, no geometry.
U_val newGeometry(U_symbol* kind, const char16_t* name, const std::vector<float>& vertices,
                  const std::vector<uint32_t>& indices) {
  if (vertices.empty()) return U_val();
  std::shared_ptr<RenderBufferProxy> vertexBuffer = newRenderBufferProxy(name);
  // setData is given the size in bytes, not the number of floats.
  vertexBuffer->setData(uint32_t(vertices.size() * sizeof(float)), vertices.data());
  std::shared_ptr<RenderBufferProxy> indexBuffer = newRenderBufferProxy(name);
  indexBuffer->setData(uint32_t(indices.size() * sizeof(uint32_t)), indices.data());
  return U_val::newMap(
      {S::t.get(), U_val(kind), S::vertexBuffer.get(), U_val(vertexBuffer), S::indexBuffer.get(), U_val(indexBuffer)});
}

bool finite(const U_dvec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void Vey_overlayLists::addLineVertex(const U_dvec3& p, const float* colour) { appendVertex(lineVertices, p, colour); }

void Vey_overlayLists::addTriangleVertex(const U_dvec3& p, const float* colour) {
  appendVertex(triangleVertices, p, colour);
}

void Vey_sceneOverlay::build(const Vey_overlayRequest& request, std::vector<Vey_overlayLabel>* labels) {
  // Cleared before the hide test, so a hidden overlay gives up its earlier geometry and labels
  // instead of keeping them.
  sceneRulerLines_ = U_val();
  sceneRulerTriangles_ = U_val();
  if (labels) labels->clear();
  if (!request.hide) {
    // Rulers and widget fill the same lists, so a build yields at most one line and one triangle
    // geometry. Each primitive offsets its indices by the vertices already present.
    Vey_overlayLists lists;
    if (request.what & 1) addPositionRulers(lists, request, labels);
    if (request.what & 2) addRotationWidget(lists, request, labels);
    sceneRulerLines_ = newGeometry(S::lines.get(), u"rotationWidgetLines", lists.lineVertices, lists.lineIndices);
    sceneRulerTriangles_ =
        newGeometry(S::triangles.get(), u"rotationWidgetTriangles", lists.triangleVertices, lists.triangleIndices);
  }
  // Counted for hidden builds too, since those also change the result by emptying it.
  ++buildCount_;
}

int Vey_sceneOverlay::addToRenderScene(const U_val& scene, int* outCount) const {
  // Both keys are written even when a geometry is undefined, so that a scene map used before does
  // not keep an older one.
  scene.setAtKey(S::sceneRulerLines.get(), sceneRulerLines_);
  scene.setAtKey(S::sceneRulerTriangles.get(), sceneRulerTriangles_);
  if (outCount) *outCount = buildCount_;
  return Ok;
}

int Vey_sceneOverlay::addLine(Vey_overlayLists& lists, const U_dvec3& from, const U_dvec3& to, const float* colour) {
  // A NaN end fails the comparison as well: nothing unfinite reaches a buffer.
  if (!finite(from) || !finite(to) || !((to - from).length() > kMinLineLength)) return 1;
  // The index of the first new vertex, which has to be taken before the two are added.
  const uint32_t n = lists.lineVertexCount();
  lists.addLineVertex(from, colour);
  lists.addLineVertex(to, colour);
  lists.lineIndices.insert(lists.lineIndices.end(), {n, n + 1});
  return Ok;
}

void Vey_sceneOverlay::addHeightArrow(Vey_overlayLists& lists, const U_dvec3& p, double g, double b,
                                      const float* colour, const U_dvec3& eye) {
  // The two heads need 2b of height and the shaft needs some more. With the top at 10, the ground
  // at 0 and b = 2, the shaft runs from 8 down to 2; with the top at 4 nothing is drawn.
  if (!finite(p) || !std::isfinite(g) || !std::isfinite(b) || !(p.y - g - 2 * b > 0)) return;
  addLine(lists, {p.x, p.y - b, p.z}, {p.x, g + b, p.z}, colour);
  // Each head's base runs across the view.
  auto across = [&](const U_dvec3& centre) {
    // At right angles to both the line of sight and the vertical. With the eye straight above or
    // below the head that product vanishes, and the x axis stands in.
    U_dvec3 side = (eye - centre).cross(U_dvec3::up());
    const double length = side.length();
    return length > 1e-9 && std::isfinite(length) ? side / length : U_dvec3::unitX();
  };
  auto head = [&](const U_dvec3& centre, const U_dvec3& apex, bool upper) {
    // The base is 0.63 b wide in total, half of it on each side of the shaft.
    const U_dvec3 half = across(centre) * (0.63 * b / 2);
    const uint32_t n = lists.triangleVertexCount();
    lists.addTriangleVertex(centre - half, colour);
    lists.addTriangleVertex(centre + half, colour);
    lists.addTriangleVertex(apex, colour);
    // The upper apex lies above its base and the lower one below, which mirrors the triangle;
    // swapping two indices gives both heads the same winding.
    if (upper) lists.triangleIndices.insert(lists.triangleIndices.end(), {n, n + 2, n + 1});
    else lists.triangleIndices.insert(lists.triangleIndices.end(), {n, n + 1, n + 2});
  };
  head({p.x, p.y - b, p.z}, p, true);
  head({p.x, g + b, p.z}, {p.x, g, p.z}, false);
}

std::u16string vey_overlayCutText(std::u16string text) {
  // Counted in UTF-16 units, so a character outside the basic plane takes two of them.
  constexpr size_t kMax = 19;
  if (text.size() <= kMax) return text;
  size_t end = kMax;
  // A high surrogate at the cut would leave half a character.
  if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  text.resize(end);
  return text;
}

std::u16string vey_overlayDistanceText(double meters, bool imperial) {
  // Room for 19 units and the terminator. The suffix is added afterwards, so the joined text is
  // cut once more.
  char16_t number[20] = {};
  K_string::formatDistanceFeetOrMeters(number, 20, meters, imperial ? K_string::UnitFeet : K_string::UnitMeters, false);
  return vey_overlayCutText(std::u16string(number) + (imperial ? u" ft" : u" m"));
}
