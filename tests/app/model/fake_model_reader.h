// A model reader for the import's tests: it reads a small model description
// in the value text form, after the marker line "corvel fake model 1":
//
//   {[materials [{[name "brick"] [type Textured] [color [r g b a]]
//                 [useOpacity false] [opacity 0.5] [texture "brick.png"]} ...]]
//    [layers [{[name "Location Terrain"] [visible true]} ...]]
//    [definitions [{[material 0] [hidden false] [layer 0] [entities E]} ...]]
//    [entities E]
//    [open 13]                      the code opening the model answers
//    [failures {[callName code]}]}  every call of that name answers the code
//   E: {[faces [F ...]] [groups [G ...]] [instances [I ...]] [short true]}
//   F: {[points [[x y z] ...]] [normals [[x y z] ...]] [uvqs [[u v q] ...]]
//       [triangles [[0 1 2] ...]] [front 0] [back 1] [hidden true] [layer 0]}
//   G: {[transform [16 numbers, column-major]] [material 0] [hidden true]
//       [layer 0] [entities E]}
//   I: {[definition 0] [transform [...]] [material 0] [hidden true] [layer 0]}
//
// Materials, layers and definitions are named by their index. A material's
// type is Colored, Textured or ColorizedTexture, and its texture a PNG file
// beside the description, which the texture writer copies. An entities
// collection marked short hands back one object fewer than asked. Every
// call is counted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/model/vey_sketchup_api.h"
#include "u/value/u_val.h"

class FakeModelReader : public Vey_sketchUpApi {
 public:
  int calls = 0;
  // Model handles made and released.
  int modelsOpened = 0;
  int modelsReleased = 0;
  int writersReleased = 0;

  int modelCreateFromFile(Vey_sketchUp::ModelRef* out, const char* utf8Pathname) override;
  int modelRelease(Vey_sketchUp::ModelRef* model) override;
  int modelGetEntities(Vey_sketchUp::ModelRef model, Vey_sketchUp::EntitiesRef* out) override;
  int entitiesGetNumFaces(Vey_sketchUp::EntitiesRef entities, size_t* out) override;
  int entitiesGetFaces(Vey_sketchUp::EntitiesRef entities, size_t capacity, Vey_sketchUp::FaceRef* out,
                       size_t* outCount) override;
  int entitiesGetNumInstances(Vey_sketchUp::EntitiesRef entities, size_t* out) override;
  int entitiesGetInstances(Vey_sketchUp::EntitiesRef entities, size_t capacity, Vey_sketchUp::ComponentInstanceRef* out,
                           size_t* outCount) override;
  int entitiesGetNumGroups(Vey_sketchUp::EntitiesRef entities, size_t* out) override;
  int entitiesGetGroups(Vey_sketchUp::EntitiesRef entities, size_t capacity, Vey_sketchUp::GroupRef* out,
                        size_t* outCount) override;
  int componentInstanceGetDefinition(Vey_sketchUp::ComponentInstanceRef instance,
                                     Vey_sketchUp::ComponentDefinitionRef* out) override;
  int componentInstanceGetTransform(Vey_sketchUp::ComponentInstanceRef instance,
                                    Vey_sketchUp::Transformation* out) override;
  int componentDefinitionGetEntities(Vey_sketchUp::ComponentDefinitionRef definition,
                                     Vey_sketchUp::EntitiesRef* out) override;
  Vey_sketchUp::DrawingElementRef componentInstanceToDrawingElement(
      Vey_sketchUp::ComponentInstanceRef instance) override {
    return {instance.id};
  }
  Vey_sketchUp::DrawingElementRef componentDefinitionToDrawingElement(
      Vey_sketchUp::ComponentDefinitionRef definition) override {
    return {definition.id};
  }
  Vey_sketchUp::EntityRef componentInstanceToEntity(Vey_sketchUp::ComponentInstanceRef instance) override {
    return {instance.id};
  }
  Vey_sketchUp::EntityRef componentDefinitionToEntity(Vey_sketchUp::ComponentDefinitionRef definition) override {
    return {definition.id};
  }
  int groupGetEntities(Vey_sketchUp::GroupRef group, Vey_sketchUp::EntitiesRef* out) override;
  int groupGetTransform(Vey_sketchUp::GroupRef group, Vey_sketchUp::Transformation* out) override;
  Vey_sketchUp::DrawingElementRef groupToDrawingElement(Vey_sketchUp::GroupRef group) override { return {group.id}; }
  Vey_sketchUp::EntityRef groupToEntity(Vey_sketchUp::GroupRef group) override { return {group.id}; }
  int drawingElementGetMaterial(Vey_sketchUp::DrawingElementRef element, Vey_sketchUp::MaterialRef* out) override;
  int drawingElementGetHidden(Vey_sketchUp::DrawingElementRef element, bool* out) override;
  int drawingElementGetLayer(Vey_sketchUp::DrawingElementRef element, Vey_sketchUp::LayerRef* out) override;
  int layerGetVisibility(Vey_sketchUp::LayerRef layer, bool* outVisible) override;
  int layerGetName(Vey_sketchUp::LayerRef layer, Vey_sketchUp::StringRef* name) override;
  Vey_sketchUp::DrawingElementRef faceToDrawingElement(Vey_sketchUp::FaceRef face) override { return {face.id}; }
  int faceGetFrontMaterial(Vey_sketchUp::FaceRef face, Vey_sketchUp::MaterialRef* out) override;
  int faceGetBackMaterial(Vey_sketchUp::FaceRef face, Vey_sketchUp::MaterialRef* out) override;
  int faceGetUVHelper(Vey_sketchUp::FaceRef face, bool front, bool back, Vey_sketchUp::TextureWriterRef writer,
                      Vey_sketchUp::UVHelperRef* out) override;
  int textureWriterCreate(Vey_sketchUp::TextureWriterRef* out) override;
  int textureWriterRelease(Vey_sketchUp::TextureWriterRef* writer) override;
  int textureWriterLoadEntity(Vey_sketchUp::TextureWriterRef writer, Vey_sketchUp::EntityRef entity,
                              long* outTextureId) override;
  int textureWriterLoadFace(Vey_sketchUp::TextureWriterRef writer, Vey_sketchUp::FaceRef face, long* outFrontTextureId,
                            long* outBackTextureId) override;
  int textureWriterWriteTexture(Vey_sketchUp::TextureWriterRef writer, long textureId, const char* utf8Pathname,
                                bool reduceSize) override;
  int meshHelperCreateWithTextureWriter(Vey_sketchUp::MeshHelperRef* out, Vey_sketchUp::FaceRef face,
                                        Vey_sketchUp::TextureWriterRef writer) override;
  int meshHelperRelease(Vey_sketchUp::MeshHelperRef* helper) override;
  int meshHelperGetNumTriangles(Vey_sketchUp::MeshHelperRef helper, size_t* out) override;
  int meshHelperGetNumVertices(Vey_sketchUp::MeshHelperRef helper, size_t* out) override;
  int meshHelperGetVertices(Vey_sketchUp::MeshHelperRef helper, size_t capacity, Vey_sketchUp::Point3D* out,
                            size_t* outCount) override;
  int meshHelperGetNormals(Vey_sketchUp::MeshHelperRef helper, size_t capacity, Vey_sketchUp::Vector3D* out,
                           size_t* outCount) override;
  int meshHelperGetVertexIndices(Vey_sketchUp::MeshHelperRef helper, size_t capacity, size_t* out,
                                 size_t* outCount) override;
  int uvHelperRelease(Vey_sketchUp::UVHelperRef* helper) override;
  int uvHelperGetFrontUVQ(Vey_sketchUp::UVHelperRef helper, const Vey_sketchUp::Point3D* point,
                          Vey_sketchUp::Point3D* outUvq) override;
  int uvHelperGetBackUVQ(Vey_sketchUp::UVHelperRef helper, const Vey_sketchUp::Point3D* point,
                         Vey_sketchUp::Point3D* outUvq) override;
  int materialGetName(Vey_sketchUp::MaterialRef material, Vey_sketchUp::StringRef* name) override;
  int materialGetType(Vey_sketchUp::MaterialRef material, Vey_sketchUp::MaterialType* out) override;
  int materialGetColor(Vey_sketchUp::MaterialRef material, Vey_sketchUp::Color* out) override;
  int materialGetUseOpacity(Vey_sketchUp::MaterialRef material, bool* out) override;
  int materialGetOpacity(Vey_sketchUp::MaterialRef material, double* out) override;
  int materialGetTexture(Vey_sketchUp::MaterialRef material, Vey_sketchUp::TextureRef* out) override;

 private:
  enum Kind { Entities, Face, Group, Instance, Definition, Layer, Material };
  struct Object {
    Object(Kind k, U_val m, uint64_t e = 0) : kind(k), map(std::move(m)), entities(e) {}
    Kind kind;
    U_val map;
    uint64_t entities = 0;                           // of a group or definition; the definition of an instance
    std::vector<uint64_t> faces, groups, instances;  // of an entities collection
    bool shortCounts = false;
    // A face's geometry, read once.
    std::vector<Vey_sketchUp::Point3D> points, normals, uvqs;
    std::vector<size_t> corners;
  };
  // Ok, or the code the call answers (counted either way).
  int enter(const char* call);
  const Object* object(uint64_t id, Kind kind) const;
  uint64_t addEntities(const U_val& map);
  void buildObjects(const U_val& root);
  uint64_t materialOf(const Object& o, const char* key) const;
  int texturedMaterial(uint64_t material) const;

  std::vector<Object> objects_;
  std::vector<uint64_t> materials_, layers_, definitions_;
  uint64_t root_ = 0;
  std::string folder_;
  U_val failures_;
  std::string lastContent_;
  U_val lastRoot_;
};
