// The model reader of the import's tests (see fake_model_reader.h).
#include "fake_model_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

using namespace Vey_sketchUp;

namespace {

// Has to stand at the very start of a description. sizeof counts the closing zero too, so the
// value text begins at sizeof kMarker - 1, here 21 - 1 = 20 bytes in.
const char kMarker[] = "corvel fake model 1\n";

// Answers an undefined value when the holder is not a map, so lookups can be chained through
// absent parts of a description without a check at each step.
U_val at(const U_val& map, const char* key) {
  if (!map.isMap()) return U_val();
  return map.getMapZ()->valAtKey(U::internSymbolFromChars(key));
}

// Falls back to the given default when the value does not convert, so a malformed number in a
// description reads as 0 unless the caller says otherwise.
double number(const U_val& v, double otherwise = 0) {
  double d = otherwise;
  if (v.doublePermissive(&d) != 0) return otherwise;
  return d;
}

// Anything but an array counts as empty, which is why the loops below need no test for a list the
// description leaves out.
uint32_t count(const U_val& v) { return v.isArray() ? v.length() : 0; }

// Uses -1 for "no index given". Callers must still compare the result with the size of their list,
// as a description can name an index past the end.
int index(const U_val& v) { return v.isNumber() ? int(number(v)) : -1; }

Point3D pointOf(const U_val& v) { return {number(v[U_val(0)]), number(v[U_val(1)]), number(v[U_val(2)])}; }

}  // namespace

// Each overridden call that can fail goes through here first, and its caller returns at once on a
// nonzero code. That pattern relies on ErrorNone being 0. An injected failure therefore leaves the
// call's outputs and the release counters untouched, while calls still goes up.
int FakeModelReader::enter(const char* call) {
  ++calls;
  U_val code = at(failures_, call);
  return code.isNumber() ? int(number(code)) : int(ErrorNone);
}

// A handle is the object's position in objects_ plus one, which leaves 0 free for "none". A handle
// of another kind gives nullptr, so a layer's handle passed as a face is refused. The pointer
// holds only until objects_ grows or is rebuilt.
const FakeModelReader::Object* FakeModelReader::object(uint64_t id, Kind kind) const {
  if (id == 0 || id > objects_.size() || objects_[id - 1].kind != kind) return nullptr;
  return &objects_[id - 1];
}

// Adds a collection and, depth first, all it holds, and returns the collection's handle. With four
// objects present, a collection of two faces and one group with empty entities becomes 5, the
// faces 6 and 7, the group's inner collection 8 and the group itself 9; the result is 5.
uint64_t FakeModelReader::addEntities(const U_val& map) {
  objects_.emplace_back(Entities, map);
  const uint64_t id = objects_.size();
  // Gathered in locals because the emplace_back calls below, the recursive ones included, may move
  // objects_ and leave a reference to the new collection dangling.
  std::vector<uint64_t> faces, groups, instances;
  U_val list = at(map, "faces");
  for (uint32_t i = 0; i < count(list); ++i) {
    objects_.emplace_back(Face, list[U_val(int(i))]);
    // This reference is good for the rest of the pass only: nothing is added to objects_ until the
    // next face.
    Object& face = objects_.back();
    U_val points = at(face.map, "points"), normals = at(face.map, "normals"), uvqs = at(face.map, "uvqs");
    // The number of points decides the length of all three arrays. Missing normals and UVQs are
    // filled with (0, 0, 1), so the same index is valid in points, normals and uvqs; uvqAt depends
    // on that.
    for (uint32_t k = 0; k < count(points); ++k) {
      face.points.push_back(pointOf(points[U_val(int(k))]));
      face.normals.push_back(k < count(normals) ? pointOf(normals[U_val(int(k))]) : Point3D{0, 0, 1});
      face.uvqs.push_back(k < count(uvqs) ? pointOf(uvqs[U_val(int(k))]) : Point3D{0, 0, 1});
    }
    // Triangles are flattened to three corners each: [[0 1 2] [0 2 3]] becomes 0 1 2 0 2 3.
    // meshHelperGetNumTriangles divides the length by 3 to get the count back.
    U_val triangles = at(face.map, "triangles");
    for (uint32_t t = 0; t < count(triangles); ++t)
      for (int k = 0; k < 3; ++k) face.corners.push_back(size_t(number(triangles[U_val(int(t))][U_val(k)])));
    faces.push_back(objects_.size());
  }
  list = at(map, "groups");
  for (uint32_t i = 0; i < count(list); ++i) {
    U_val group = list[U_val(int(i))];
    // The inner collection comes first because the group's object is constructed with its handle.
    const uint64_t inner = addEntities(at(group, "entities"));
    objects_.emplace_back(Group, group, inner);
    groups.push_back(objects_.size());
  }
  list = at(map, "instances");
  for (uint32_t i = 0; i < count(list); ++i) {
    U_val instance = list[U_val(int(i))];
    const int d = index(at(instance, "definition"));
    // An instance keeps its definition's handle in the entities field, not that of a collection.
    // definitions_ must be complete by now; an index outside it is stored as 0, which
    // componentInstanceGetDefinition reports as invalid input.
    objects_.emplace_back(Instance, instance, d >= 0 && size_t(d) < definitions_.size() ? definitions_[size_t(d)] : 0);
    instances.push_back(objects_.size());
  }
  // Looked up by handle only now, when nothing more will be added and the reference stays good.
  Object& entities = objects_[id - 1];
  entities.faces = faces;
  entities.groups = groups;
  entities.instances = instances;
  entities.shortCounts = at(map, "short").isTruthy();
  return id;
}

// A file that cannot be opened answers ErrorSerialization; one without the marker, or whose text
// does not read as a map, answers ErrorModelInvalid. Neither case disturbs the model built by an
// earlier open.
int FakeModelReader::modelCreateFromFile(ModelRef* out, const char* utf8Pathname) {
  if (int c = enter("modelCreateFromFile")) return c;
  std::ifstream in(utf8Pathname, std::ios::binary);
  if (!in) return ErrorSerialization;
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string content = bytes.str();
  // rfind with position 0 tries a match only at the start, so it serves as a "starts with" test.
  // The file is read in binary mode, so the marker's line end must be a bare newline.
  if (content.rfind(kMarker, 0) != 0) return ErrorModelInvalid;
  // The same description opened again (the import opens it after its
  // preflight) is not read again.
  const bool known = content == lastContent_ && lastRoot_.isMap();
  if (!known) {
    U_val read;
    std::u16string text = U_string::fromUtf8String(content.substr(sizeof kMarker - 1));
    if (U::readStatus(text.c_str(), &read) != 0 || !read.isMap()) return ErrorModelInvalid;
    lastContent_ = content;
    lastRoot_ = read;
  }
  U_val root = lastRoot_;
  U_val open = at(root, "open");
  // Leaves before the folder, the objects and modelsOpened change, so a refused open does not
  // count as a handle made.
  if (open.isNumber()) return int(number(open));
  // Set on each successful open, even of known content: when the same description lies in two
  // folders, textures are copied from the folder opened last.
  folder_ = std::filesystem::path(utf8Pathname).parent_path().string();
  // Known content keeps its objects, so handles have the same numbers after a second open.
  if (!known || objects_.empty()) buildObjects(root);
  // Counts reuse of known content as well, so that it can be compared with modelsReleased.
  ++modelsOpened;
  out->id = 1;
  return ErrorNone;
}

// Order matters: materials, layers and definitions get their handles before the entities are
// added, since instances resolve their definition index at that point. With two materials, one
// layer and one definition, the handles are 1 and 2, 3, and 4, and the first collection becomes 5.
void FakeModelReader::buildObjects(const U_val& root) {
  objects_.clear();
  materials_.clear();
  layers_.clear();
  definitions_.clear();
  // Takes effect from the next call on. The modelCreateFromFile call that leads here has already
  // passed enter, so a failure code for that name is first answered when this reader opens a model
  // again.
  failures_ = at(root, "failures");
  U_val list = at(root, "materials");
  for (uint32_t i = 0; i < count(list); ++i) {
    objects_.emplace_back(Material, list[U_val(int(i))]);
    materials_.push_back(objects_.size());
  }
  list = at(root, "layers");
  for (uint32_t i = 0; i < count(list); ++i) {
    objects_.emplace_back(Layer, list[U_val(int(i))]);
    layers_.push_back(objects_.size());
  }
  // Definitions first get their handles, so that one may hold instances of
  // any definition, itself included; their entities follow.
  list = at(root, "definitions");
  for (uint32_t i = 0; i < count(list); ++i) {
    objects_.emplace_back(Definition, list[U_val(int(i))]);
    definitions_.push_back(objects_.size());
  }
  // addEntities grows objects_, so the definition is indexed afresh to store the result and no
  // reference is held across the call.
  for (size_t i = 0; i < definitions_.size(); ++i) {
    const uint64_t inner = addEntities(at(objects_[definitions_[i] - 1].map, "entities"));
    objects_[definitions_[i] - 1].entities = inner;
  }
  root_ = addEntities(at(root, "entities"));
}

// Only the handle is cleared and the release counted. The objects stay, which lets a later open of
// the same content reuse them.
int FakeModelReader::modelRelease(ModelRef* model) {
  if (int c = enter("modelRelease")) return c;
  if (model->id != 1) return ErrorInvalidInput;
  model->id = 0;
  ++modelsReleased;
  return ErrorNone;
}

// Does not look at the model handle: the reader holds one model at a time.
int FakeModelReader::modelGetEntities(ModelRef, EntitiesRef* out) {
  if (int c = enter("modelGetEntities")) return c;
  out->id = root_;
  return ErrorNone;
}

namespace {
// Copies as many handles as fit. For a short collection it gives one fewer: five faces asked for
// with capacity 5 yield 4, while entitiesGetNumFaces still says 5, so a caller can be tested
// against a count that does not hold. An empty result stays at 0.
template <class R>
int countedList(const std::vector<uint64_t>& ids, bool shortCounts, size_t capacity, R* out, size_t* outCount) {
  size_t n = std::min(capacity, ids.size());
  if (shortCounts && n > 0) --n;
  for (size_t i = 0; i < n; ++i) out[i].id = ids[i];
  *outCount = n;
  return ErrorNone;
}
}  // namespace

// Reports the full size even for a collection marked short; the lists alone come up one short.
int FakeModelReader::entitiesGetNumFaces(EntitiesRef entities, size_t* out) {
  if (int c = enter("entitiesGetNumFaces")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  *out = e->faces.size();
  return ErrorNone;
}

int FakeModelReader::entitiesGetFaces(EntitiesRef entities, size_t capacity, FaceRef* out, size_t* outCount) {
  if (int c = enter("entitiesGetFaces")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  return countedList(e->faces, e->shortCounts, capacity, out, outCount);
}

int FakeModelReader::entitiesGetNumInstances(EntitiesRef entities, size_t* out) {
  if (int c = enter("entitiesGetNumInstances")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  *out = e->instances.size();
  return ErrorNone;
}

int FakeModelReader::entitiesGetInstances(EntitiesRef entities, size_t capacity, ComponentInstanceRef* out,
                                          size_t* outCount) {
  if (int c = enter("entitiesGetInstances")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  return countedList(e->instances, e->shortCounts, capacity, out, outCount);
}

int FakeModelReader::entitiesGetNumGroups(EntitiesRef entities, size_t* out) {
  if (int c = enter("entitiesGetNumGroups")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  *out = e->groups.size();
  return ErrorNone;
}

int FakeModelReader::entitiesGetGroups(EntitiesRef entities, size_t capacity, GroupRef* out, size_t* outCount) {
  if (int c = enter("entitiesGetGroups")) return c;
  const Object* e = object(entities.id, Entities);
  if (!e) return ErrorInvalidInput;
  return countedList(e->groups, e->shortCounts, capacity, out, outCount);
}

int FakeModelReader::componentInstanceGetDefinition(ComponentInstanceRef instance, ComponentDefinitionRef* out) {
  if (int c = enter("componentInstanceGetDefinition")) return c;
  const Object* i = object(instance.id, Instance);
  // The entities field of an instance is its definition's handle, and 0 here means the description
  // named no existing definition.
  if (!i || !i->entities) return ErrorInvalidInput;
  out->id = i->entities;
  return ErrorNone;
}

namespace {
// Shared by groups and instances. Without a transform the default Transformation is the answer.
// One that is not a list of exactly 16 is invalid input, and out has then already been reset to
// the default.
int transformOf(const U_val& map, Transformation* out) {
  U_val list = at(map, "transform");
  *out = Transformation();
  if (list.isUndefined()) return ErrorNone;
  if (count(list) != 16) return ErrorInvalidInput;
  for (int i = 0; i < 16; ++i) {
    U_val v = list[U_val(i)];
    // A symbol nan stands for the value no text of numbers writes.
    out->values[i] = v.isSymbol() ? std::nan("") : number(v);
  }
  return ErrorNone;
}
}  // namespace

int FakeModelReader::componentInstanceGetTransform(ComponentInstanceRef instance, Transformation* out) {
  if (int c = enter("componentInstanceGetTransform")) return c;
  const Object* i = object(instance.id, Instance);
  return i ? transformOf(i->map, out) : int(ErrorInvalidInput);
}

// Here entities is the definition's own collection, filled in by the second pass of buildObjects.
int FakeModelReader::componentDefinitionGetEntities(ComponentDefinitionRef definition, EntitiesRef* out) {
  if (int c = enter("componentDefinitionGetEntities")) return c;
  const Object* d = object(definition.id, Definition);
  if (!d) return ErrorInvalidInput;
  out->id = d->entities;
  return ErrorNone;
}

int FakeModelReader::groupGetEntities(GroupRef group, EntitiesRef* out) {
  if (int c = enter("groupGetEntities")) return c;
  const Object* g = object(group.id, Group);
  if (!g) return ErrorInvalidInput;
  out->id = g->entities;
  return ErrorNone;
}

int FakeModelReader::groupGetTransform(GroupRef group, Transformation* out) {
  if (int c = enter("groupGetTransform")) return c;
  const Object* g = object(group.id, Group);
  return g ? transformOf(g->map, out) : int(ErrorInvalidInput);
}

// Turns the index under the key ("material", "front" or "back") into a handle. An absent, negative
// or too large index gives 0, which callers report as having no material.
uint64_t FakeModelReader::materialOf(const Object& o, const char* key) const {
  const int m = index(at(o.map, key));
  return m >= 0 && size_t(m) < materials_.size() ? materials_[size_t(m)] : 0;
}

// Groups, instances, definitions and faces keep their handle number when converted to a drawing
// element, so the kind is unknown here and only the range is checked.
int FakeModelReader::drawingElementGetMaterial(DrawingElementRef element, MaterialRef* out) {
  if (int c = enter("drawingElementGetMaterial")) return c;
  if (element.id == 0 || element.id > objects_.size()) return ErrorInvalidInput;
  const uint64_t m = materialOf(objects_[element.id - 1], "material");
  if (!m) return ErrorNoData;
  out->id = m;
  return ErrorNone;
}

int FakeModelReader::drawingElementGetHidden(DrawingElementRef element, bool* out) {
  if (int c = enter("drawingElementGetHidden")) return c;
  if (element.id == 0 || element.id > objects_.size()) return ErrorInvalidInput;
  *out = at(objects_[element.id - 1].map, "hidden").isTruthy();
  return ErrorNone;
}

int FakeModelReader::drawingElementGetLayer(DrawingElementRef element, LayerRef* out) {
  if (int c = enter("drawingElementGetLayer")) return c;
  if (element.id == 0 || element.id > objects_.size()) return ErrorInvalidInput;
  const int l = index(at(objects_[element.id - 1].map, "layer"));
  // A missing layer and an index past the list are both ErrorNoData; ErrorInvalidInput is kept for
  // a bad element handle.
  if (l < 0 || size_t(l) >= layers_.size()) return ErrorNoData;
  out->id = layers_[size_t(l)];
  return ErrorNone;
}

int FakeModelReader::layerGetVisibility(LayerRef layer, bool* outVisible) {
  if (int c = enter("layerGetVisibility")) return c;
  const Object* l = object(layer.id, Layer);
  if (!l) return ErrorInvalidInput;
  // A layer that does not mention visible counts as visible.
  U_val visible = at(l->map, "visible");
  *outVisible = visible.isUndefined() || visible.isTruthy();
  return ErrorNone;
}

int FakeModelReader::layerGetName(LayerRef layer, StringRef* name) {
  if (int c = enter("layerGetName")) return c;
  const Object* l = object(layer.id, Layer);
  if (!l) return ErrorInvalidInput;
  // The string passed in is released before a new one is created in its place, so name must hold a
  // StringRef fit for stringRelease. With a bad layer handle it is not touched.
  stringRelease(name);
  const char16_t* text = at(l->map, "name").getWcsPermissive();
  return stringCreateFromUTF16(name, text ? text : u"");
}

int FakeModelReader::faceGetFrontMaterial(FaceRef face, MaterialRef* out) {
  if (int c = enter("faceGetFrontMaterial")) return c;
  const Object* f = object(face.id, Face);
  if (!f) return ErrorInvalidInput;
  const uint64_t m = materialOf(*f, "front");
  if (!m) return ErrorNoData;
  out->id = m;
  return ErrorNone;
}

int FakeModelReader::faceGetBackMaterial(FaceRef face, MaterialRef* out) {
  if (int c = enter("faceGetBackMaterial")) return c;
  const Object* f = object(face.id, Face);
  if (!f) return ErrorInvalidInput;
  const uint64_t m = materialOf(*f, "back");
  if (!m) return ErrorNoData;
  out->id = m;
  return ErrorNone;
}

// The helper is the face's handle under another type, so the UV calls can look it up as a Face.
// The side flags and the writer play no part.
int FakeModelReader::faceGetUVHelper(FaceRef face, bool, bool, TextureWriterRef, UVHelperRef* out) {
  if (int c = enter("faceGetUVHelper")) return c;
  if (!object(face.id, Face)) return ErrorInvalidInput;
  out->id = face.id;
  return ErrorNone;
}

// The writer has no state: the handle is 1 each time, and the other texture calls do not look at
// it.
int FakeModelReader::textureWriterCreate(TextureWriterRef* out) {
  if (int c = enter("textureWriterCreate")) return c;
  out->id = 1;
  return ErrorNone;
}

int FakeModelReader::textureWriterRelease(TextureWriterRef* writer) {
  if (int c = enter("textureWriterRelease")) return c;
  writer->id = 0;
  ++writersReleased;
  return ErrorNone;
}

// A texture's id is its material's place in materials_ plus one, and 0 means no texture. If only
// the third of three materials has one, its id is 3. A material handle of 0 finds no object and so
// also gives 0.
int FakeModelReader::texturedMaterial(uint64_t material) const {
  const Object* m = object(material, Material);
  if (!m || at(m->map, "texture").isUndefined()) return 0;
  for (size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] == material) return int(i) + 1;
  return 0;
}

int FakeModelReader::textureWriterLoadEntity(TextureWriterRef, EntityRef entity, long* outTextureId) {
  if (int c = enter("textureWriterLoadEntity")) return c;
  if (entity.id == 0 || entity.id > objects_.size()) return ErrorInvalidInput;
  const int id = texturedMaterial(materialOf(objects_[entity.id - 1], "material"));
  // An element without a textured material is an error here, and outTextureId is left as it was.
  if (!id) return ErrorGeneric;
  *outTextureId = id;
  return ErrorNone;
}

int FakeModelReader::textureWriterLoadFace(TextureWriterRef, FaceRef face, long* outFrontTextureId,
                                           long* outBackTextureId) {
  if (int c = enter("textureWriterLoadFace")) return c;
  const Object* f = object(face.id, Face);
  if (!f) return ErrorInvalidInput;
  const int front = texturedMaterial(materialOf(*f, "front")), back = texturedMaterial(materialOf(*f, "back"));
  // Fails only when neither side is textured. With one textured side the call succeeds and the
  // other side's id is 0, so callers must check each id.
  if (!front && !back) return ErrorGeneric;
  *outFrontTextureId = front;
  *outBackTextureId = back;
  return ErrorNone;
}

int FakeModelReader::textureWriterWriteTexture(TextureWriterRef, long textureId, const char* utf8Pathname, bool) {
  if (int c = enter("textureWriterWriteTexture")) return c;
  if (textureId < 1 || size_t(textureId) > materials_.size()) return ErrorInvalidInput;
  // Undoes the numbering of texturedMaterial: id 3 is materials_[2], whose handle less one is the
  // place in objects_.
  const char16_t* name = at(objects_[materials_[size_t(textureId) - 1] - 1].map, "texture").getWcsPermissive();
  if (!name) return ErrorInvalidInput;
  std::error_code error;
  // The result of this step is not tested by itself: copy_file sets or clears the same error code,
  // so a folder that could not be made shows up as a failed copy.
  std::filesystem::create_directories(std::filesystem::path(utf8Pathname).parent_path(), error);
  // Copies the file beside the description byte for byte, replacing an earlier copy.
  std::filesystem::copy_file(folder_ + "/" + U_string::toUtf8String(name), utf8Pathname,
                             std::filesystem::copy_options::overwrite_existing, error);
  return error ? int(ErrorSerialization) : int(ErrorNone);
}

// Like the UV helper, a mesh helper is the face's handle, and the mesh calls below read the
// geometry that addEntities stored.
int FakeModelReader::meshHelperCreateWithTextureWriter(MeshHelperRef* out, FaceRef face, TextureWriterRef) {
  if (int c = enter("meshHelperCreateWithTextureWriter")) return c;
  if (!object(face.id, Face)) return ErrorInvalidInput;
  out->id = face.id;
  return ErrorNone;
}

// Nothing was allocated for the helper, so clearing the handle is all there is to release.
int FakeModelReader::meshHelperRelease(MeshHelperRef* helper) {
  if (int c = enter("meshHelperRelease")) return c;
  helper->id = 0;
  return ErrorNone;
}

int FakeModelReader::meshHelperGetNumTriangles(MeshHelperRef helper, size_t* out) {
  if (int c = enter("meshHelperGetNumTriangles")) return c;
  const Object* f = object(helper.id, Face);
  if (!f) return ErrorInvalidInput;
  *out = f->corners.size() / 3;
  return ErrorNone;
}

int FakeModelReader::meshHelperGetNumVertices(MeshHelperRef helper, size_t* out) {
  if (int c = enter("meshHelperGetNumVertices")) return c;
  const Object* f = object(helper.id, Face);
  if (!f) return ErrorInvalidInput;
  *out = f->points.size();
  return ErrorNone;
}

int FakeModelReader::meshHelperGetVertices(MeshHelperRef helper, size_t capacity, Point3D* out, size_t* outCount) {
  if (int c = enter("meshHelperGetVertices")) return c;
  const Object* f = object(helper.id, Face);
  if (!f) return ErrorInvalidInput;
  // A capacity below the number of points cuts the list without an error; outCount tells how many
  // were written.
  size_t n = std::min(capacity, f->points.size());
  std::copy_n(f->points.begin(), n, out);
  *outCount = n;
  return ErrorNone;
}

int FakeModelReader::meshHelperGetNormals(MeshHelperRef helper, size_t capacity, Vector3D* out, size_t* outCount) {
  if (int c = enter("meshHelperGetNormals")) return c;
  const Object* f = object(helper.id, Face);
  if (!f) return ErrorInvalidInput;
  // There are as many normals as points, so equal capacities here and in meshHelperGetVertices
  // give matching entries.
  size_t n = std::min(capacity, f->normals.size());
  std::copy_n(f->normals.begin(), n, out);
  *outCount = n;
  return ErrorNone;
}

int FakeModelReader::meshHelperGetVertexIndices(MeshHelperRef helper, size_t capacity, size_t* out, size_t* outCount) {
  if (int c = enter("meshHelperGetVertexIndices")) return c;
  const Object* f = object(helper.id, Face);
  if (!f) return ErrorInvalidInput;
  // Capacity and outCount are in corners, not triangles: two triangles need room for 6.
  size_t n = std::min(capacity, f->corners.size());
  std::copy_n(f->corners.begin(), n, out);
  *outCount = n;
  return ErrorNone;
}

int FakeModelReader::uvHelperRelease(UVHelperRef* helper) {
  if (int c = enter("uvHelperRelease")) return c;
  helper->id = 0;
  return ErrorNone;
}

namespace {
// The UVQ of the face's vertex at the point ((0, 0, 1) when none is given).
template <class Face>
int uvqAt(const Face& face, const Point3D* point, Point3D* out) {
  // The coordinates are compared exactly, so the point should be one handed out by
  // meshHelperGetVertices, before any transform. When two vertices share a position, the first
  // one's UVQ is given. The template parameter lets this free function take the reader's private
  // Object type.
  for (size_t i = 0; i < face.points.size(); ++i) {
    const Point3D& p = face.points[i];
    if (p.x == point->x && p.y == point->y && p.z == point->z) {
      *out = face.uvqs[i];
      return ErrorNone;
    }
  }
  return ErrorInvalidInput;
}
}  // namespace

int FakeModelReader::uvHelperGetFrontUVQ(UVHelperRef helper, const Point3D* point, Point3D* outUvq) {
  if (int c = enter("uvHelperGetFrontUVQ")) return c;
  const Object* f = object(helper.id, Face);
  return f ? uvqAt(*f, point, outUvq) : int(ErrorInvalidInput);
}

// Gives the same values as the front call, as a face description has a single uvqs list.
int FakeModelReader::uvHelperGetBackUVQ(UVHelperRef helper, const Point3D* point, Point3D* outUvq) {
  if (int c = enter("uvHelperGetBackUVQ")) return c;
  const Object* f = object(helper.id, Face);
  return f ? uvqAt(*f, point, outUvq) : int(ErrorInvalidInput);
}

int FakeModelReader::materialGetName(MaterialRef material, StringRef* name) {
  if (int c = enter("materialGetName")) return c;
  const Object* m = object(material.id, Material);
  if (!m) return ErrorInvalidInput;
  stringRelease(name);
  const char16_t* text = at(m->map, "name").getWcsPermissive();
  return stringCreateFromUTF16(name, text ? text : u"");
}

int FakeModelReader::materialGetType(MaterialRef material, MaterialType* out) {
  if (int c = enter("materialGetType")) return c;
  const Object* m = object(material.id, Material);
  if (!m) return ErrorInvalidInput;
  U_val type = at(m->map, "type");
  const char16_t* name = type.getWcsPermissive();
  // An absent type counts as Colored, and so does a name that matches neither of the textured ones
  // below.
  std::u16string t = name ? name : u"Colored";
  *out = t == u"Textured" ? Textured : t == u"ColorizedTexture" ? ColorizedTexture : Colored;
  return ErrorNone;
}

int FakeModelReader::materialGetColor(MaterialRef material, Color* out) {
  if (int c = enter("materialGetColor")) return c;
  const Object* m = object(material.id, Material);
  if (!m) return ErrorInvalidInput;
  U_val colour = at(m->map, "color");
  // All four components are required, alpha included; a list of three is ErrorNoData. Entries past
  // the fourth are ignored.
  if (count(colour) < 4) return ErrorNoData;
  auto byte = [&](int i) { return uint8_t(number(colour[U_val(i)])); };
  *out = {byte(0), byte(1), byte(2), byte(3)};
  return ErrorNone;
}

int FakeModelReader::materialGetUseOpacity(MaterialRef material, bool* out) {
  if (int c = enter("materialGetUseOpacity")) return c;
  const Object* m = object(material.id, Material);
  if (!m) return ErrorInvalidInput;
  *out = at(m->map, "useOpacity").isTruthy();
  return ErrorNone;
}

int FakeModelReader::materialGetOpacity(MaterialRef material, double* out) {
  if (int c = enter("materialGetOpacity")) return c;
  const Object* m = object(material.id, Material);
  if (!m) return ErrorInvalidInput;
  U_val opacity = at(m->map, "opacity");
  // Independent of useOpacity: a material may say it uses opacity and still have no value to give.
  if (!opacity.isNumber()) return ErrorNoData;
  *out = number(opacity);
  return ErrorNone;
}

int FakeModelReader::materialGetTexture(MaterialRef material, TextureRef* out) {
  if (int c = enter("materialGetTexture")) return c;
  const int id = texturedMaterial(material.id);
  if (!id) return ErrorNoData;
  // The same number the texture writer uses as texture id, not a handle into objects_.
  out->id = uint64_t(id);
  return ErrorNone;
}
