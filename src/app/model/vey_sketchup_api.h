// Vey_sketchUpApi: every call the model import makes of a reader of 3D site
// model files, with opaque handles and the reader's result codes 0 to 13;
// and the reader this platform has. No reader of that model format exists
// here, so Vey_sketchUpUnavailable refuses every file when it is opened
// (FormatUnreadable) and the import reports that the format cannot be read.
// Tests drive the import through a reader of small model descriptions.
//
// Conventions of the calls: Ok (ErrorNone) or a code; outputs are written
// only on Ok. Counted reads take the capacity and answer how many they
// wrote. A transformation is 16 doubles, column-major (the translation in
// 12, 13 and 14). Handles are opaque numbers, 0 for none, and name the same
// object for as long as its model is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Vey_sketchUp {
// The reader's result codes; FormatUnreadable is this system's own (no
// reader of the format on this platform).
enum Error : int {
  ErrorNone = 0,
  ErrorNullPointerInput = 1,
  ErrorInvalidInput = 2,
  ErrorNullPointerOutput = 3,
  ErrorInvalidOutput = 4,
  ErrorOverwriteValid = 5,
  ErrorGeneric = 6,
  ErrorSerialization = 7,
  ErrorOutOfRange = 8,
  ErrorNoData = 9,
  ErrorInsufficientSize = 10,
  ErrorUnknownException = 11,
  ErrorModelInvalid = 12,
  ErrorModelVersion = 13,
  FormatUnreadable = 1000,
};
// "SU_ERROR_NONE" ... "SU_ERROR_MODEL_VERSION"; "<no string for enum value>"
// for any other code.
const char* errorName(int code);

enum MaterialType : int { Colored = 0, Textured = 1, ColorizedTexture = 2 };

// One kind of handle per kind of object, so that one cannot pass for another.
template <int Kind>
struct Ref {
  uint64_t id = 0;
  bool isNull() const { return id == 0; }
  auto operator<=>(const Ref&) const = default;
};
using ModelRef = Ref<1>;
using EntitiesRef = Ref<2>;
using FaceRef = Ref<3>;
using GroupRef = Ref<4>;
using ComponentInstanceRef = Ref<5>;
using ComponentDefinitionRef = Ref<6>;
using DrawingElementRef = Ref<7>;
using EntityRef = Ref<8>;
using LayerRef = Ref<9>;
using MaterialRef = Ref<10>;
using TextureRef = Ref<11>;
using TextureWriterRef = Ref<12>;
using MeshHelperRef = Ref<13>;
using UVHelperRef = Ref<14>;
using StringRef = Ref<15>;

struct Point3D {
  double x = 0, y = 0, z = 0;
};
using Vector3D = Point3D;
struct Transformation {
  double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct Color {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};
}  // namespace Vey_sketchUp

class Vey_sketchUpApi {
 public:
  virtual ~Vey_sketchUpApi() = default;

  // False when no file of the format can be read here: an import then says
  // so at once, without looking for the file.
  virtual bool readsModels() const { return true; }
  virtual void initialize() {}

  // Strings (the base keeps them: they belong to no model format).
  virtual int stringCreate(Vey_sketchUp::StringRef* out);
  virtual int stringCreateFromUTF16(Vey_sketchUp::StringRef* out, const char16_t* text);
  // At most capacity - 1 bytes and a zero; *outLength the bytes written.
  virtual int stringGetUTF8(Vey_sketchUp::StringRef string, size_t capacity, char* out, size_t* outLength);
  // At most capacity - 1 units and a zero.
  virtual int stringGetUTF16(Vey_sketchUp::StringRef string, size_t capacity, char16_t* out, size_t* outLength);
  virtual int stringRelease(Vey_sketchUp::StringRef* string);

  // The model.
  virtual int modelCreateFromFile(Vey_sketchUp::ModelRef* out, const char* utf8Pathname) = 0;
  virtual int modelRelease(Vey_sketchUp::ModelRef* model) = 0;
  virtual int modelGetEntities(Vey_sketchUp::ModelRef model, Vey_sketchUp::EntitiesRef* out) = 0;

  // Entities collections.
  virtual int entitiesGetNumFaces(Vey_sketchUp::EntitiesRef entities, size_t* out) = 0;
  virtual int entitiesGetFaces(Vey_sketchUp::EntitiesRef entities, size_t capacity, Vey_sketchUp::FaceRef* out,
                               size_t* outCount) = 0;
  virtual int entitiesGetNumInstances(Vey_sketchUp::EntitiesRef entities, size_t* out) = 0;
  virtual int entitiesGetInstances(Vey_sketchUp::EntitiesRef entities, size_t capacity,
                                   Vey_sketchUp::ComponentInstanceRef* out, size_t* outCount) = 0;
  virtual int entitiesGetNumGroups(Vey_sketchUp::EntitiesRef entities, size_t* out) = 0;
  virtual int entitiesGetGroups(Vey_sketchUp::EntitiesRef entities, size_t capacity, Vey_sketchUp::GroupRef* out,
                                size_t* outCount) = 0;

  // Component instances and definitions.
  virtual int componentInstanceGetDefinition(Vey_sketchUp::ComponentInstanceRef instance,
                                             Vey_sketchUp::ComponentDefinitionRef* out) = 0;
  virtual int componentInstanceGetTransform(Vey_sketchUp::ComponentInstanceRef instance,
                                            Vey_sketchUp::Transformation* out) = 0;
  virtual int componentDefinitionGetEntities(Vey_sketchUp::ComponentDefinitionRef definition,
                                             Vey_sketchUp::EntitiesRef* out) = 0;
  virtual Vey_sketchUp::DrawingElementRef componentInstanceToDrawingElement(
      Vey_sketchUp::ComponentInstanceRef instance) = 0;
  virtual Vey_sketchUp::DrawingElementRef componentDefinitionToDrawingElement(
      Vey_sketchUp::ComponentDefinitionRef definition) = 0;
  virtual Vey_sketchUp::EntityRef componentInstanceToEntity(Vey_sketchUp::ComponentInstanceRef instance) = 0;
  virtual Vey_sketchUp::EntityRef componentDefinitionToEntity(Vey_sketchUp::ComponentDefinitionRef definition) = 0;

  // Groups.
  virtual int groupGetEntities(Vey_sketchUp::GroupRef group, Vey_sketchUp::EntitiesRef* out) = 0;
  virtual int groupGetTransform(Vey_sketchUp::GroupRef group, Vey_sketchUp::Transformation* out) = 0;
  virtual Vey_sketchUp::DrawingElementRef groupToDrawingElement(Vey_sketchUp::GroupRef group) = 0;
  virtual Vey_sketchUp::EntityRef groupToEntity(Vey_sketchUp::GroupRef group) = 0;

  // Drawing elements and layers. A missing material is ErrorNoData.
  virtual int drawingElementGetMaterial(Vey_sketchUp::DrawingElementRef element, Vey_sketchUp::MaterialRef* out) = 0;
  virtual int drawingElementGetHidden(Vey_sketchUp::DrawingElementRef element, bool* out) = 0;
  virtual int drawingElementGetLayer(Vey_sketchUp::DrawingElementRef element, Vey_sketchUp::LayerRef* out) = 0;
  virtual int layerGetVisibility(Vey_sketchUp::LayerRef layer, bool* outVisible) = 0;
  virtual int layerGetName(Vey_sketchUp::LayerRef layer, Vey_sketchUp::StringRef* name) = 0;

  // Faces.
  virtual Vey_sketchUp::DrawingElementRef faceToDrawingElement(Vey_sketchUp::FaceRef face) = 0;
  virtual int faceGetFrontMaterial(Vey_sketchUp::FaceRef face, Vey_sketchUp::MaterialRef* out) = 0;
  virtual int faceGetBackMaterial(Vey_sketchUp::FaceRef face, Vey_sketchUp::MaterialRef* out) = 0;
  virtual int faceGetUVHelper(Vey_sketchUp::FaceRef face, bool front, bool back, Vey_sketchUp::TextureWriterRef writer,
                              Vey_sketchUp::UVHelperRef* out) = 0;

  // The texture writer. Loading an object without a texture is ErrorGeneric.
  virtual int textureWriterCreate(Vey_sketchUp::TextureWriterRef* out) = 0;
  virtual int textureWriterRelease(Vey_sketchUp::TextureWriterRef* writer) = 0;
  virtual int textureWriterLoadEntity(Vey_sketchUp::TextureWriterRef writer, Vey_sketchUp::EntityRef entity,
                                      long* outTextureId) = 0;
  virtual int textureWriterLoadFace(Vey_sketchUp::TextureWriterRef writer, Vey_sketchUp::FaceRef face,
                                    long* outFrontTextureId, long* outBackTextureId) = 0;
  virtual int textureWriterWriteTexture(Vey_sketchUp::TextureWriterRef writer, long textureId, const char* utf8Pathname,
                                        bool reduceSize) = 0;

  // The triangles of a face, and their texture coordinates.
  virtual int meshHelperCreateWithTextureWriter(Vey_sketchUp::MeshHelperRef* out, Vey_sketchUp::FaceRef face,
                                                Vey_sketchUp::TextureWriterRef writer) = 0;
  virtual int meshHelperRelease(Vey_sketchUp::MeshHelperRef* helper) = 0;
  virtual int meshHelperGetNumTriangles(Vey_sketchUp::MeshHelperRef helper, size_t* out) = 0;
  virtual int meshHelperGetNumVertices(Vey_sketchUp::MeshHelperRef helper, size_t* out) = 0;
  virtual int meshHelperGetVertices(Vey_sketchUp::MeshHelperRef helper, size_t capacity, Vey_sketchUp::Point3D* out,
                                    size_t* outCount) = 0;
  virtual int meshHelperGetNormals(Vey_sketchUp::MeshHelperRef helper, size_t capacity, Vey_sketchUp::Vector3D* out,
                                   size_t* outCount) = 0;
  virtual int meshHelperGetVertexIndices(Vey_sketchUp::MeshHelperRef helper, size_t capacity, size_t* out,
                                         size_t* outCount) = 0;
  virtual int uvHelperRelease(Vey_sketchUp::UVHelperRef* helper) = 0;
  virtual int uvHelperGetFrontUVQ(Vey_sketchUp::UVHelperRef helper, const Vey_sketchUp::Point3D* point,
                                  Vey_sketchUp::Point3D* outUvq) = 0;
  virtual int uvHelperGetBackUVQ(Vey_sketchUp::UVHelperRef helper, const Vey_sketchUp::Point3D* point,
                                 Vey_sketchUp::Point3D* outUvq) = 0;

  // Materials. A material without a texture answers ErrorNoData to
  // materialGetTexture; one whose opacity is not set, to materialGetOpacity.
  virtual int materialGetName(Vey_sketchUp::MaterialRef material, Vey_sketchUp::StringRef* name) = 0;
  virtual int materialGetType(Vey_sketchUp::MaterialRef material, Vey_sketchUp::MaterialType* out) = 0;
  virtual int materialGetColor(Vey_sketchUp::MaterialRef material, Vey_sketchUp::Color* out) = 0;
  virtual int materialGetUseOpacity(Vey_sketchUp::MaterialRef material, bool* out) = 0;
  virtual int materialGetOpacity(Vey_sketchUp::MaterialRef material, double* out) = 0;
  virtual int materialGetTexture(Vey_sketchUp::MaterialRef material, Vey_sketchUp::TextureRef* out) = 0;

 private:
  std::map<uint64_t, std::u16string> strings_;
  uint64_t nextString_ = 0;
};

// The reader of this platform: the model format cannot be read, so opening
// any file answers FormatUnreadable, and nothing else is ever reached.
class Vey_sketchUpUnavailable : public Vey_sketchUpApi {
 public:
  bool readsModels() const override { return false; }
  int modelCreateFromFile(Vey_sketchUp::ModelRef*, const char*) override { return Vey_sketchUp::FormatUnreadable; }
  int modelRelease(Vey_sketchUp::ModelRef*) override { return no(); }
  int modelGetEntities(Vey_sketchUp::ModelRef, Vey_sketchUp::EntitiesRef*) override { return no(); }
  int entitiesGetNumFaces(Vey_sketchUp::EntitiesRef, size_t*) override { return no(); }
  int entitiesGetFaces(Vey_sketchUp::EntitiesRef, size_t, Vey_sketchUp::FaceRef*, size_t*) override { return no(); }
  int entitiesGetNumInstances(Vey_sketchUp::EntitiesRef, size_t*) override { return no(); }
  int entitiesGetInstances(Vey_sketchUp::EntitiesRef, size_t, Vey_sketchUp::ComponentInstanceRef*, size_t*) override {
    return no();
  }
  int entitiesGetNumGroups(Vey_sketchUp::EntitiesRef, size_t*) override { return no(); }
  int entitiesGetGroups(Vey_sketchUp::EntitiesRef, size_t, Vey_sketchUp::GroupRef*, size_t*) override { return no(); }
  int componentInstanceGetDefinition(Vey_sketchUp::ComponentInstanceRef,
                                     Vey_sketchUp::ComponentDefinitionRef*) override {
    return no();
  }
  int componentInstanceGetTransform(Vey_sketchUp::ComponentInstanceRef, Vey_sketchUp::Transformation*) override {
    return no();
  }
  int componentDefinitionGetEntities(Vey_sketchUp::ComponentDefinitionRef, Vey_sketchUp::EntitiesRef*) override {
    return no();
  }
  Vey_sketchUp::DrawingElementRef componentInstanceToDrawingElement(Vey_sketchUp::ComponentInstanceRef) override {
    return {};
  }
  Vey_sketchUp::DrawingElementRef componentDefinitionToDrawingElement(Vey_sketchUp::ComponentDefinitionRef) override {
    return {};
  }
  Vey_sketchUp::EntityRef componentInstanceToEntity(Vey_sketchUp::ComponentInstanceRef) override { return {}; }
  Vey_sketchUp::EntityRef componentDefinitionToEntity(Vey_sketchUp::ComponentDefinitionRef) override { return {}; }
  int groupGetEntities(Vey_sketchUp::GroupRef, Vey_sketchUp::EntitiesRef*) override { return no(); }
  int groupGetTransform(Vey_sketchUp::GroupRef, Vey_sketchUp::Transformation*) override { return no(); }
  Vey_sketchUp::DrawingElementRef groupToDrawingElement(Vey_sketchUp::GroupRef) override { return {}; }
  Vey_sketchUp::EntityRef groupToEntity(Vey_sketchUp::GroupRef) override { return {}; }
  int drawingElementGetMaterial(Vey_sketchUp::DrawingElementRef, Vey_sketchUp::MaterialRef*) override { return no(); }
  int drawingElementGetHidden(Vey_sketchUp::DrawingElementRef, bool*) override { return no(); }
  int drawingElementGetLayer(Vey_sketchUp::DrawingElementRef, Vey_sketchUp::LayerRef*) override { return no(); }
  int layerGetVisibility(Vey_sketchUp::LayerRef, bool*) override { return no(); }
  int layerGetName(Vey_sketchUp::LayerRef, Vey_sketchUp::StringRef*) override { return no(); }
  Vey_sketchUp::DrawingElementRef faceToDrawingElement(Vey_sketchUp::FaceRef) override { return {}; }
  int faceGetFrontMaterial(Vey_sketchUp::FaceRef, Vey_sketchUp::MaterialRef*) override { return no(); }
  int faceGetBackMaterial(Vey_sketchUp::FaceRef, Vey_sketchUp::MaterialRef*) override { return no(); }
  int faceGetUVHelper(Vey_sketchUp::FaceRef, bool, bool, Vey_sketchUp::TextureWriterRef,
                      Vey_sketchUp::UVHelperRef*) override {
    return no();
  }
  int textureWriterCreate(Vey_sketchUp::TextureWriterRef*) override { return no(); }
  int textureWriterRelease(Vey_sketchUp::TextureWriterRef*) override { return no(); }
  int textureWriterLoadEntity(Vey_sketchUp::TextureWriterRef, Vey_sketchUp::EntityRef, long*) override { return no(); }
  int textureWriterLoadFace(Vey_sketchUp::TextureWriterRef, Vey_sketchUp::FaceRef, long*, long*) override {
    return no();
  }
  int textureWriterWriteTexture(Vey_sketchUp::TextureWriterRef, long, const char*, bool) override { return no(); }
  int meshHelperCreateWithTextureWriter(Vey_sketchUp::MeshHelperRef*, Vey_sketchUp::FaceRef,
                                        Vey_sketchUp::TextureWriterRef) override {
    return no();
  }
  int meshHelperRelease(Vey_sketchUp::MeshHelperRef*) override { return no(); }
  int meshHelperGetNumTriangles(Vey_sketchUp::MeshHelperRef, size_t*) override { return no(); }
  int meshHelperGetNumVertices(Vey_sketchUp::MeshHelperRef, size_t*) override { return no(); }
  int meshHelperGetVertices(Vey_sketchUp::MeshHelperRef, size_t, Vey_sketchUp::Point3D*, size_t*) override {
    return no();
  }
  int meshHelperGetNormals(Vey_sketchUp::MeshHelperRef, size_t, Vey_sketchUp::Vector3D*, size_t*) override {
    return no();
  }
  int meshHelperGetVertexIndices(Vey_sketchUp::MeshHelperRef, size_t, size_t*, size_t*) override { return no(); }
  int uvHelperRelease(Vey_sketchUp::UVHelperRef*) override { return no(); }
  int uvHelperGetFrontUVQ(Vey_sketchUp::UVHelperRef, const Vey_sketchUp::Point3D*, Vey_sketchUp::Point3D*) override {
    return no();
  }
  int uvHelperGetBackUVQ(Vey_sketchUp::UVHelperRef, const Vey_sketchUp::Point3D*, Vey_sketchUp::Point3D*) override {
    return no();
  }
  int materialGetName(Vey_sketchUp::MaterialRef, Vey_sketchUp::StringRef*) override { return no(); }
  int materialGetType(Vey_sketchUp::MaterialRef, Vey_sketchUp::MaterialType*) override { return no(); }
  int materialGetColor(Vey_sketchUp::MaterialRef, Vey_sketchUp::Color*) override { return no(); }
  int materialGetUseOpacity(Vey_sketchUp::MaterialRef, bool*) override { return no(); }
  int materialGetOpacity(Vey_sketchUp::MaterialRef, double*) override { return no(); }
  int materialGetTexture(Vey_sketchUp::MaterialRef, Vey_sketchUp::TextureRef*) override { return no(); }

 private:
  static int no() { return Vey_sketchUp::FormatUnreadable; }
};
