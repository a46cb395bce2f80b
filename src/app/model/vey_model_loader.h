// The model import: Vey_simpleModelLoader, the job service that makes a
// LoadModelJob for a request of kind :loadModel, and the job, which reads a
// 3D site model through a reader (vey_sketchup_api.h), turns every visible
// face into triangles grouped into one mesh per material, collects the
// materials and their texture images, centres the model, writes the
// mesh-list cache file (render/models/mesh_mmap.h) once per file content,
// and hands the cached model to the show.
//
// The job is polled on the UI thread, one bounded step per poll: the file
// read and named (a cache hit loads at once), the initial read (the visit of
// every entities collection), one step per collection's faces, one per
// material, and the finish. Its texts are those of the table in
// vey_model_loader.cpp.
//
// Invariants: nothing the reader answers stops the program. A failing call,
// a count read back other than the count asked, a non-finite transform,
// vertex or normal, or a visit deeper than kMaxVisitDepth (a component that
// holds itself) ends the job with "Error <code> loading SketchUp file", the
// model and texture writer released first. The cache file is written beside
// its name and renamed, so no half file ever carries the final name. The
// model and texture writer are open only from the initial read to the
// finish, an error, or the job's destruction.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/model/vey_model_load_job_api.h"
#include "app/model/vey_sketchup_api.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "render/models/mesh_list_writer.h"
#include "u/value/u_val.h"

class K_platformApi;

// What receives an imported model: the show, which loads the cache file of
// the archival name from the asset cache. Ok, or 1 when it refuses it.
class Vey_modelReceiver {
 public:
  virtual int receiveModel(U_symbol* archivalName) = 0;
  virtual ~Vey_modelReceiver() = default;
};

// What the model loader asks of the application.
class Vey_modelLoaderHost {
 public:
  virtual K_platformApi* platform() = 0;
  virtual Vey_sketchUpApi* modelReader() = 0;
  // The active show as a receiver of models; empty without one.
  virtual std::unique_ptr<Vey_modelReceiver> newActiveShowReceiver() = 0;
  virtual ~Vey_modelLoaderHost() = default;
};

struct Vey_sketchUpModelInfo {
  int32_t numberOfPolys = 0;
  int32_t fileSize = 0;
  int32_t numberOfTexels = 0;
};

// The preflight: undefined when the model opens (with its statistics, hidden
// faces counted), else the error value of the cause.
U_val getModelInfo_sketchup(K_platformApi* platform, Vey_sketchUpApi* reader, const char16_t* pathname,
                            Vey_sketchUpModelInfo* out);

// The preflight's value of a file the system could not open for reading
// (its error number: ENOENT, EACCES or any other).
U_val openFailureValue(int systemError);

class LoadModelJob : public K_jobBase {
 public:
  static constexpr int kMaxVisitDepth = 64;

  // The platform and reader are borrowed and outlive the job; the receiver
  // is the job's.
  LoadModelJob(K_platformApi* platform, Vey_sketchUpApi* reader, std::unique_ptr<Vey_modelReceiver> receiver,
               const char16_t* pathname);
  ~LoadModelJob() override;
  LoadModelJob(const LoadModelJob&) = delete;
  LoadModelJob& operator=(const LoadModelJob&) = delete;

  int start(const U_val& properties) override;
  bool awaitsStart() const override { return !started_ && !isFinished(); }
  // As every job's, and the model and texture writer are released at once.
  int cancel() override;
  int preflight(U_map** out) override;
  int step() override;
  bool modelOpen() const { return !model_.isNull(); }
  // The progress value last set.
  const U_val& progress() const { return progressResult_; }
  const U_val& successResult() const { return successResult_; }

 private:
  struct Group {
    Vey_sketchUp::EntitiesRef entities;
    Vey_sketchUp::MaterialRef material;
    long textureId = 0;
    double transform[16];
    bool mirrored = false;
  };
  // Vertices within 1e-6 in each of their 12 floats are one. Candidates are
  // found through the cells of the position (2e-6 wide, so two positions
  // within the tolerance lie in the same or neighbouring cells), then
  // compared float by float.
  struct MeshBuilder {
    std::vector<float> vertices;  // 12 floats a vertex
    std::vector<uint32_t> indices;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    uint32_t merge(const float vertex[12]);
  };
  using MaterialKey = std::pair<long, Vey_sketchUp::MaterialRef>;

  bool failIfError(int code);
  void fail(int code);
  void releaseModel();
  void doInitialReadFileStep();
  void visit(Vey_sketchUp::MaterialRef material, long textureId, Vey_sketchUp::EntitiesRef entities,
             const double transform[16], bool mirrored, int depth);
  void readGroupFaces(const Group& group);
  int readMaterial(Vey_sketchUp::MaterialRef material, long textureId, uint8_t record[296]);
  int finish();
  bool isHidden(Vey_sketchUp::DrawingElementRef element);
  bool isLayerHidden(Vey_sketchUp::LayerRef layer);
  uint64_t materialIdFor(long textureId, Vey_sketchUp::MaterialRef material);
  uint64_t colourMaterialId(const float colour[4]);
  MeshBuilder& builder(uint64_t materialId) { return meshes_[materialId]; }

  K_platformApi* platform_;
  Vey_sketchUpApi* reader_;
  std::unique_ptr<Vey_modelReceiver> receiver_;
  Vey_sketchUpModelInfo info_;
  U_val path_;
  U_val cacheName_;
  bool started_ = false;
  mesh::MeshListWriter writer_;
  std::vector<Group> groups_;
  int32_t meshStep_ = 0;
  int32_t materialStep_ = 0;
  std::map<MaterialKey, uint64_t> materials_;
  std::map<std::vector<float>, uint64_t> colourMaterials_;
  std::map<uint64_t, MeshBuilder> meshes_;
  Vey_sketchUp::ModelRef model_;
  Vey_sketchUp::TextureWriterRef textureWriter_;
  // The hidden answers of this import's objects (element and layer ids kept
  // apart).
  std::map<uint64_t, bool> hiddenElements_;
  std::map<uint64_t, bool> hiddenLayers_;
};

// The job service of :loadModel requests ([path]); the host is borrowed.
class Vey_simpleModelLoader : public K_jobServiceApi {
 public:
  explicit Vey_simpleModelLoader(Vey_modelLoaderHost* host) : host_(host) {}
  // A job for the path and the active show; empty for another kind, without
  // an active show, or when the first argument is no non-empty text or
  // symbol.
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override;

 private:
  Vey_modelLoaderHost* host_;
};

// The show's face of an import job (vey_model_load_job_api.h): a step starts
// the job when needed, then polls it; the results hold its success map.
class Vey_modelLoadJobSteps : public Vey_modelLoadJob {
 public:
  explicit Vey_modelLoadJobSteps(std::shared_ptr<LoadModelJob> job);
  ~Vey_modelLoadJobSteps() override;
  bool step() override;
  U_array* results() override { return results_; }
  U_val errorResult() override { return job_->errorResult(); }

 private:
  std::shared_ptr<LoadModelJob> job_;
  U_array* results_;
};
