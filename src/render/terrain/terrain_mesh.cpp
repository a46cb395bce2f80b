// The terrain's triangulation: its records, the initial mesh, point
// location, vertex insertion with edge legalisation and flips, the exact
// removal of the last vertex, and the per-triangle height and spacing
// queries the editing uses.
#include "render/terrain/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "u/base/u_base.h"

namespace {

// The rings of the initial mesh: radius and angle offset, eight points each.
struct InitialRing {
  double radius, angleOffset;
};
constexpr InitialRing kInitialRings[] = {{50, 0}, {200, 0.5}, {800, 0}, {3200, 0.5}};
constexpr double kInitialRingTolerance = 0.01;

// A full array grows to twice max(count, 50) entries.
template <typename T>
void reserveForOneMore(std::vector<T>& records) {
  if (records.size() == records.capacity()) records.reserve(2 * std::max<size_t>(records.size(), 50));
}

void sortPair(uint32_t pair[2]) {
  if (pair[1] < pair[0]) std::swap(pair[0], pair[1]);
}

bool insideSite(glm::ivec2 p) {
  return p.x >= -kTerrainHalfSide && p.x <= kTerrainHalfSide && p.y >= -kTerrainHalfSide && p.y <= kTerrainHalfSide;
}

}  // namespace

// ---- TerrainEdgeList
// ---------------------------------------------------------------

void TerrainEdgeList::set(uint32_t i, uint32_t edge) {
  if (i < kInline) inline_[i] = edge;
  else heap_[i - kInline] = edge;
}

// Keeps the list ascending, which removeLastVertex relies on to find the oldest edge first. The
// heap slot is added before the size grows, so that the shift below has a place for the last
// entry.
void TerrainEdgeList::insertSorted(uint32_t edge) {
  uint32_t position = 0;
  while (position < size_ && (*this)[position] < edge) ++position;
  if (size_ >= kInline) heap_.push_back(0);
  ++size_;
  for (uint32_t i = size_ - 1; i > position; --i) set(i, (*this)[i - 1]);
  set(position, edge);
}

bool TerrainEdgeList::remove(uint32_t edge) {
  uint32_t position = 0;
  while (position < size_ && (*this)[position] != edge) ++position;
  if (position == size_) return false;
  for (uint32_t i = position; i + 1 < size_; ++i) set(i, (*this)[i + 1]);
  if (size_ > kInline) heap_.pop_back();
  --size_;
  return true;
}

bool TerrainEdgeList::contains(uint32_t edge) const {
  for (uint32_t i = 0; i < size_; ++i)
    if ((*this)[i] == edge) return true;
  return false;
}

void TerrainEdgeList::clear() {
  size_ = 0;
  heap_.clear();
}

bool TerrainEdgeList::operator==(const TerrainEdgeList& other) const {
  if (size_ != other.size_) return false;
  for (uint32_t i = 0; i < size_; ++i)
    if ((*this)[i] != other[i]) return false;
  return true;
}

// ---- TerrainMeshRef
// ----------------------------------------------------------------

TerrainMeshRef TerrainMeshRef::adopt(TerrainMesh* mesh) {
  // Takes over a reference the caller already holds: nothing is retained here, yet the destructor
  // releases it.
  TerrainMeshRef ref;
  ref.mesh_ = mesh;
  return ref;
}

TerrainMeshRef::TerrainMeshRef(const TerrainMeshRef& other) : mesh_(other.mesh_) {
  if (mesh_) mesh_->retain();
}

TerrainMeshRef& TerrainMeshRef::operator=(TerrainMeshRef other) noexcept {
  std::swap(mesh_, other.mesh_);
  return *this;
}

TerrainMeshRef::~TerrainMeshRef() {
  if (mesh_) mesh_->release();
}

// ---- Life
// --------------------------------------------------------------------------

TerrainMesh::TerrainMesh(float textureScale) : textureScale_(textureScale) { reset(0); }

void TerrainMesh::release() {
  if (--refCount_ == 0) delete this;
}

// Rebuilds the starting mesh without passing a history, so undo cannot go back past this state.
// The histories are emptied and baseHeight_ is set before the rings, because insertRing takes its
// heights from targetHeight, which then gives the base height.
void TerrainMesh::reset(float baseHeight) {
  dropRenderData();
  // The histories name indices of the records cleared here.
  undoHistory_.clear();
  redoHistory_.clear();
  vertices_.clear();
  edges_.clear();
  triangles_.clear();
  randomCounter_ = 0;
  baseHeight_ = baseHeight;

  const glm::ivec2 corners[4] = {{-kTerrainHalfSide, -kTerrainHalfSide},
                                 {-kTerrainHalfSide, kTerrainHalfSide},
                                 {kTerrainHalfSide, kTerrainHalfSide},
                                 {kTerrainHalfSide, -kTerrainHalfSide}};
  for (glm::ivec2 corner : corners) appendVertex(corner, baseHeight);
  // Edges 0-1, 1-2, 2-3, 3-0 and the diagonal 0-2; triangles (0-1, 1-2,
  // 0-2) and (2-3, 3-0, 0-2).
  appendEdge(0, 1, 0, kTerrainNone);
  appendEdge(1, 2, 0, kTerrainNone);
  appendEdge(2, 3, 1, kTerrainNone);
  appendEdge(3, 0, 1, kTerrainNone);
  appendEdge(0, 2, 0, 1);
  setTriangleEdges(appendTriangle(), 0, 1, 4);
  setTriangleEdges(appendTriangle(), 2, 3, 4);

  insertVertex({0, 0}, baseHeight, true, nullptr);
  for (const InitialRing& ring : kInitialRings)
    insertRing({0, 0}, ring.radius, 8, kInitialRingTolerance, ring.angleOffset, false, false, nullptr);
}

// ---- Records
// -----------------------------------------------------------------------

uint32_t TerrainMesh::otherEnd(uint32_t edge, uint32_t vertex) const {
  const TerrainEdge& e = edges_[edge];
  return e.vertices[0] == vertex ? e.vertices[1] : e.vertices[0];
}

uint32_t TerrainMesh::otherTriangle(uint32_t edge, uint32_t triangle) const {
  const TerrainEdge& e = edges_[edge];
  return e.triangles[0] == triangle ? e.triangles[1] : e.triangles[0];
}

// The first two corners are the ends of the lowest-numbered edge, the third is the end of the
// second edge that is not among them. Edges 2 (2-3), 3 (0-3) and 4 (0-2) give 2, 3, 0. The winding
// may be either way, so callers that need one must test it.
void TerrainMesh::corners(uint32_t triangle, uint32_t out[3]) const {
  const TerrainTriangle& t = triangles_[triangle];
  const TerrainEdge& first = edges_[t.edges[0]];
  const TerrainEdge& second = edges_[t.edges[1]];
  out[0] = first.vertices[0];
  out[1] = first.vertices[1];
  out[2] = second.vertices[0] == out[0] || second.vertices[0] == out[1] ? second.vertices[1] : second.vertices[0];
}

uint32_t TerrainMesh::farCorner(uint32_t triangle, uint32_t edge) const {
  uint32_t c[3];
  corners(triangle, c);
  const TerrainEdge& e = edges_[edge];
  for (uint32_t v : c)
    if (v != e.vertices[0] && v != e.vertices[1]) return v;
  return kTerrainNone;
}

uint32_t TerrainMesh::edgeAt(uint32_t triangle, uint32_t vertex, uint32_t except) const {
  for (uint32_t edge : triangles_[triangle].edges) {
    if (edge == except) continue;
    const TerrainEdge& e = edges_[edge];
    if (e.vertices[0] == vertex || e.vertices[1] == vertex) return edge;
  }
  return kTerrainNone;
}

uint32_t TerrainMesh::edgeOpposite(uint32_t triangle, uint32_t vertex) const {
  for (uint32_t edge : triangles_[triangle].edges) {
    const TerrainEdge& e = edges_[edge];
    if (e.vertices[0] != vertex && e.vertices[1] != vertex) return edge;
  }
  return kTerrainNone;
}

// Sorting gives a triangle one form whatever order its edges come in, so a split or flip that is
// undone leaves the same record as before, and corners() the same answer.
void TerrainMesh::setTriangleEdges(uint32_t triangle, uint32_t a, uint32_t b, uint32_t c) {
  uint32_t* edges = triangles_[triangle].edges;
  edges[0] = a, edges[1] = b, edges[2] = c;
  std::sort(edges, edges + 3);
}

void TerrainMesh::setEdgeEnds(uint32_t edge, uint32_t a, uint32_t b) {
  TerrainEdge& e = edges_[edge];
  vertices_[e.vertices[0]].edges.remove(edge);
  vertices_[e.vertices[1]].edges.remove(edge);
  e.vertices[0] = a, e.vertices[1] = b;
  sortPair(e.vertices);
  vertices_[a].edges.insertSorted(edge);
  vertices_[b].edges.insertSorted(edge);
}

void TerrainMesh::replaceEdgeTriangle(uint32_t edge, uint32_t from, uint32_t to) {
  TerrainEdge& e = edges_[edge];
  for (uint32_t& t : e.triangles)
    if (t == from) t = to;
  // splitEdge and removeLastVertex look for a border edge's kTerrainNone in triangles[1], so the
  // pair must stay sorted.
  sortPair(e.triangles);
}

uint32_t TerrainMesh::appendVertex(glm::ivec2 point, float height) {
  reserveForOneMore(vertices_);
  TerrainVertex& v = vertices_.emplace_back();
  v.x = point.x, v.z = point.y, v.height = height;
  return uint32_t(vertices_.size() - 1);
}

uint32_t TerrainMesh::appendEdge(uint32_t a, uint32_t b, uint32_t t0, uint32_t t1) {
  reserveForOneMore(edges_);
  const uint32_t index = uint32_t(edges_.size());
  TerrainEdge& e = edges_.emplace_back();
  e.vertices[0] = a, e.vertices[1] = b;
  sortPair(e.vertices);
  e.triangles[0] = t0, e.triangles[1] = t1;
  sortPair(e.triangles);
  vertices_[a].edges.insertSorted(index);
  vertices_[b].edges.insertSorted(index);
  return index;
}

uint32_t TerrainMesh::appendTriangle() {
  reserveForOneMore(triangles_);
  triangles_.emplace_back();
  return uint32_t(triangles_.size() - 1);
}

// ---- Location and insertion
// ---------------------------------------------------------

int TerrainMesh::locate(uint32_t* outTriangle, glm::ivec2 point) const {
  // Walks from triangle 0, each time across the first edge that has the point strictly on its
  // outer side, until no edge has. A point on an edge or corner belongs to whichever of its
  // triangles the walk meets first.
  if (triangles_.empty()) return 1;
  uint32_t t = 0;
  // A walk in a Delaunay triangulation never comes back to a triangle; the
  // bound only keeps a damaged mesh from holding the program.
  for (size_t steps = 0; steps <= 2 * triangles_.size() + 8; ++steps) {
    uint32_t c[3];
    corners(t, c);
    // corners() promises no winding, and the side test below only means outside when the three
    // corners run counter-clockwise.
    if (!U_math::isCounterClockwise(pointOf(c[0]), pointOf(c[1]), pointOf(c[2]))) std::swap(c[1], c[2]);
    uint32_t across = kTerrainNone;
    bool outside = false;
    for (int i = 0; i < 3 && !outside; ++i) {
      const uint32_t a = c[i], b = c[(i + 1) % 3];
      if (U_math::orientation(pointOf(a), pointOf(b), point) != 0) continue;  // not strictly outside
      outside = true;
      const uint32_t edge = edgeOpposite(t, c[(i + 2) % 3]);
      across = otherTriangle(edge, t);
    }
    if (!outside) {
      *outTriangle = t;
      return 0;
    }
    if (across == kTerrainNone) return 1;
    t = across;
  }
  return 1;
}

// Splits the edge under the point, with the triangles beside it, or else the triangle around it.
// Returns 1 with the mesh unchanged when the point is off the site, cannot be located or already
// has a vertex; for the last, the corners of the located triangle are enough to check.
int TerrainMesh::insertVertex(glm::ivec2 point, float height, bool legalize, TerrainHistory* history) {
  if (!insideSite(point)) return 1;
  uint32_t t = 0;
  if (locate(&t, point) != 0) return 1;
  uint32_t c[3];
  corners(t, c);
  for (uint32_t v : c)
    if (pointOf(v) == point) return 1;
  dropRenderData();
  // Recorded before any flip of its own. Undo runs backwards, so the flips are reversed first and
  // removeLastVertex meets the mesh as the split left it.
  if (history) history->pushChange({TerrainChange::VertexInserted});
  const uint32_t v = appendVertex(point, height);
  for (uint32_t edge : triangles_[t].edges) {
    const TerrainEdge& e = edges_[edge];
    if (U_math::pointOnSegment(point, pointOf(e.vertices[0]), pointOf(e.vertices[1]))) {
      splitEdge(edge, v, legalize, history);
      // The split has changed the records that this loop and e refer to, and may have moved them,
      // so the loop must not go on.
      return 0;
    }
  }
  splitTriangle(t, v, legalize, history);
  return 0;
}

// Triangle t keeps the side ab, and two appended triangles take bc and ca; three new edges join v
// to the corners. In a mesh of 10 triangles, splitting triangle 5 gives 5, 10 and 11. Only bc and
// ca change their triangle, since ab still borders t.
void TerrainMesh::splitTriangle(uint32_t t, uint32_t v, bool legalize, TerrainHistory* history) {
  uint32_t c[3];
  corners(t, c);
  const uint32_t ab = edgeOpposite(t, c[2]), bc = edgeOpposite(t, c[0]), ca = edgeOpposite(t, c[1]);
  const uint32_t t1 = appendTriangle(), t2 = appendTriangle();
  const uint32_t ea = appendEdge(c[0], v, t, t2);
  const uint32_t eb = appendEdge(c[1], v, t, t1);
  const uint32_t ec = appendEdge(c[2], v, t1, t2);
  setTriangleEdges(t, ab, eb, ea);
  setTriangleEdges(t1, bc, ec, eb);
  setTriangleEdges(t2, ca, ea, ec);
  replaceEdgeTriangle(bc, t, t1);
  replaceEdgeTriangle(ca, t, t2);
  // An insertion replayed from the history passes false: its flips were recorded as separate
  // changes and are replayed from there.
  if (!legalize) return;
  legalizeEdge(t, ab, v, history);
  legalizeEdge(t1, bc, v, history);
  legalizeEdge(t2, ca, v, history);
}

void TerrainMesh::splitEdge(uint32_t edge, uint32_t v, bool legalize, TerrainHistory* history) {
  // On each side the old triangle keeps the half at a and an appended one takes the half at b: t1
  // and t3 on one side, t2 and t4 on the other. A border edge has no t2, and then t4, d and the
  // edge to d do not exist.
  const uint32_t a = edges_[edge].vertices[0], b = edges_[edge].vertices[1];
  const uint32_t t1 = edges_[edge].triangles[0], t2 = edges_[edge].triangles[1];
  // Everything about the two sides is read before the edge changes.
  const uint32_t c = farCorner(t1, edge);
  const uint32_t ac = edgeAt(t1, a, edge), bc = edgeAt(t1, b, edge);
  uint32_t d = kTerrainNone, ad = kTerrainNone, bd = kTerrainNone;
  if (t2 != kTerrainNone) {
    d = farCorner(t2, edge);
    ad = edgeAt(t2, a, edge), bd = edgeAt(t2, b, edge);
  }
  // The old edge keeps the half at its lower end; the new pieces follow it.
  setEdgeEnds(edge, a, v);
  const uint32_t t3 = appendTriangle();
  const uint32_t t4 = t2 != kTerrainNone ? appendTriangle() : kTerrainNone;
  // Appended before ec and ed, so it is v's second-lowest edge; removeLastVertex finds b through
  // that position.
  const uint32_t eb = appendEdge(b, v, t3, t4);
  const uint32_t ec = appendEdge(c, v, t1, t3);
  setTriangleEdges(t1, edge, ac, ec);
  setTriangleEdges(t3, eb, bc, ec);
  replaceEdgeTriangle(bc, t1, t3);
  uint32_t ed = kTerrainNone;
  if (t2 != kTerrainNone) {
    ed = appendEdge(d, v, t2, t4);
    setTriangleEdges(t2, edge, ad, ed);
    setTriangleEdges(t4, eb, bd, ed);
    replaceEdgeTriangle(bd, t2, t4);
  }
  if (!legalize) return;
  legalizeEdge(t1, ac, v, history);
  legalizeEdge(t3, bc, v, history);
  if (t2 == kTerrainNone) return;
  legalizeEdge(t2, ad, v, history);
  legalizeEdge(t4, bd, v, history);
}

// Restores the Delaunay condition after p became a corner of t, where the edge is the side facing
// p. A flip gives both triangles p as a corner, and the two outer edges now facing p may fail in
// turn, so the check moves outward from p.
void TerrainMesh::legalizeEdge(uint32_t t, uint32_t edge, uint32_t p, TerrainHistory* history) {
  const uint32_t u = otherTriangle(edge, t);
  if (u == kTerrainNone) return;
  uint32_t c = edges_[edge].vertices[0], b = edges_[edge].vertices[1];
  if (!U_math::isCounterClockwise(pointOf(c), pointOf(p), pointOf(b))) std::swap(c, b);
  const uint32_t d = farCorner(u, edge);
  // A point on the circle is not inside: cocircular points keep their diagonal.
  if (!U_math::inCircle(pointOf(c), pointOf(p), pointOf(b), pointOf(d))) return;
  flipEdge(t, edge, true, history);
  legalizeEdge(t, edgeOpposite(t, p), p, history);
  legalizeEdge(u, edgeOpposite(u, p), p, history);
}

// Triangle t stays at the kept end and takes u's outer edge there, while u takes t's outer edge at
// the other end. With edge 4 (0-2) between t = 0 (0, 1, 2) and u = 1 (0, 2, 3), keeping the lower
// end gives t the corners 0, 1, 3 and u the corners 1, 2, 3, and edge 4 becomes 1-3. The edge must
// have triangles on both sides.
void TerrainMesh::flipEdge(uint32_t t, uint32_t edge, bool keepAtLowerEnd, TerrainHistory* history) {
  const uint32_t u = otherTriangle(edge, t);
  const uint32_t lower = edges_[edge].vertices[0], upper = edges_[edge].vertices[1];
  const uint32_t keep = keepAtLowerEnd ? lower : upper, give = keepAtLowerEnd ? upper : lower;
  const uint32_t c = farCorner(t, edge), d = farCorner(u, edge);
  const uint32_t tKeeps = edgeAt(t, keep, edge), tGives = edgeAt(t, give, edge);
  const uint32_t uGives = edgeAt(u, keep, edge), uKeeps = edgeAt(u, give, edge);
  setTriangleEdges(t, edge, tKeeps, uGives);
  setTriangleEdges(u, edge, uKeeps, tGives);
  replaceEdgeTriangle(uGives, u, t);
  replaceEdgeTriangle(tGives, t, u);
  setEdgeEnds(edge, c, d);
  if (history) {
    TerrainChange change{TerrainChange::EdgeFlipped};
    change.index = t;
    change.edge = edge;
    // To flip back, t has to stay at c, its old far corner. That is the lower end of the new edge
    // exactly when c < d, so this flag serves as keepAtLowerEnd for the reverse flip.
    change.ascending = c < d;
    history->pushChange(change);
  }
}

// The undo of a split: a vertex that split a triangle has three interior
// edges and three triangles; one that split an edge has the old edge (its
// lowest) and two or three new ones, and two or four triangles. The split's
// new edges and triangles are the last records, and the reused ones get back
// their sorted contents, which are exactly those they had.
void TerrainMesh::removeLastVertex() {
  U_VERIFY(!vertices_.empty());
  const uint32_t v = uint32_t(vertices_.size() - 1);
  const TerrainEdgeList& list = vertices_[v].edges;
  // A copy, because setEdgeEnds below removes an edge from v's own list.
  std::vector<uint32_t> own;
  bool boundary = false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    own.push_back(list[i]);
    boundary |= edges_[list[i]].triangles[1] == kTerrainNone;
  }
  uint32_t newEdges = 0, newTriangles = 0;
  // Three edges alone do not tell the cases apart: a vertex on a split border edge has three as
  // well, hence the border test.
  if (!boundary && own.size() == 3) {
    std::vector<uint32_t> around;
    for (uint32_t edge : own)
      for (uint32_t t : edges_[edge].triangles)
        if (std::find(around.begin(), around.end(), t) == around.end()) around.push_back(t);
    std::sort(around.begin(), around.end());
    U_VERIFY(around.size() == 3 && around[2] + 1 == triangles_.size());
    // The lowest index is the triangle that was split; the other two were appended by
    // splitTriangle and go.
    const uint32_t t = around[0];
    const uint32_t outer[3] = {edgeOpposite(around[0], v), edgeOpposite(around[1], v), edgeOpposite(around[2], v)};
    replaceEdgeTriangle(outer[1], around[1], t);
    replaceEdgeTriangle(outer[2], around[2], t);
    setTriangleEdges(t, outer[0], outer[1], outer[2]);
    for (uint32_t edge : own) vertices_[otherEnd(edge, v)].edges.remove(edge);
    newEdges = 3, newTriangles = 2;
  } else {
    U_VERIFY(own.size() == (boundary ? 3u : 4u));
    const uint32_t edge = own[0];
    // The copied list is ascending: first the old edge, now a-v, then the piece b-v that splitEdge
    // appended first.
    const uint32_t a = otherEnd(edge, v), b = otherEnd(own[1], v);
    const uint32_t sides[2] = {edges_[edge].triangles[0], edges_[edge].triangles[1]};
    for (uint32_t t : sides) {
      if (t == kTerrainNone) continue;
      // The partner lies across the edge from v to this side's far corner, and holds the outer
      // edge at b.
      const uint32_t partner = otherTriangle(edgeAt(t, v, edge), t);
      const uint32_t outerA = edgeOpposite(t, v), outerB = edgeOpposite(partner, v);
      replaceEdgeTriangle(outerB, partner, t);
      setTriangleEdges(t, edge, outerA, outerB);
      ++newTriangles;
    }
    // Only after both sides are rebuilt: edgeAt and edgeOpposite above still need the old edge to
    // end at v.
    setEdgeEnds(edge, a, b);
    for (size_t i = 1; i < own.size(); ++i) vertices_[otherEnd(own[i], v)].edges.remove(own[i]);
    newEdges = uint32_t(own.size() - 1);
  }
  U_VERIFY(edges_.size() >= newEdges && triangles_.size() >= newTriangles);
  // Cutting the tails frees exactly the indices that the split took, so an insertion replayed
  // later gets the same numbers and the recorded indices stay valid.
  edges_.resize(edges_.size() - newEdges);
  triangles_.resize(triangles_.size() - newTriangles);
  vertices_.pop_back();
}

// ---- Heights and spacing
// -------------------------------------------------------------

int TerrainMesh::surfaceHeightInTriangle(float* outHeight, glm::ivec2 point, uint32_t triangle) const {
  uint32_t c[3];
  corners(triangle, c);
  if (!U_math::pointInTriangleOrOnEdge(point, pointOf(c[0]), pointOf(c[1]), pointOf(c[2]))) return 1;
  float height = 0;
  if (U_math::heightOnPlane(height, point, pointOf(c[0]), pointOf(c[1]), pointOf(c[2]), vertices_[c[0]].height,
                            vertices_[c[1]].height, vertices_[c[2]].height) != 0)
    height = vertices_[c[0]].height;
  *outHeight = height;
  return 0;
}

// Looks only at the triangle's corners and at the far corners of up to three neighbours, six
// vertices at most, so it measures local spacing and not the nearest vertex of the whole mesh.
float TerrainMesh::nearestVertexDistance(glm::ivec2 point, uint32_t triangle, bool ignoreSubmerged) const {
  uint32_t candidates[6];
  uint32_t count = 0;
  corners(triangle, candidates);
  count = 3;
  for (int i = 0; i < 3; ++i)
    if (pointOf(candidates[i]) == point) return 0;
  for (uint32_t edge : triangles_[triangle].edges) {
    const uint32_t neighbour = otherTriangle(edge, triangle);
    if (neighbour != kTerrainNone) candidates[count++] = farCorner(neighbour, edge);
  }
  bool found = false;
  int64_t nearest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const glm::ivec2 p = pointOf(candidates[i]);
    if (ignoreSubmerged && targetHeight(p) < 0) continue;
    const int64_t dx = int64_t(p.x) - point.x, dz = int64_t(p.y) - point.y;
    const int64_t d2 = dx * dx + dz * dz;
    if (!found || d2 < nearest) nearest = d2;
    found = true;
  }
  // With every candidate ignored the spacing counts as 40000. Even at radius 40000 insertRing's
  // ratio is then about 1, well above the tolerances that modify passes, so the point passes the
  // spacing test.
  return found ? float(std::sqrt(double(nearest))) : 40000.0f;
}

// Reads the undo history, which holds the operations in force. modify pushes its operation there
// before it sets heights and inserts vertices, so the heights it asks for from then on include the
// new operation.
float TerrainMesh::targetHeight(glm::ivec2 point) const { return undoHistory_.evaluateHeight(point, baseHeight_); }
