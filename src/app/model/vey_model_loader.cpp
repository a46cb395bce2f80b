// The model import job and its service (see vey_model_loader.h).
#include "app/model/vey_model_loader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/model/vey_asset_cache.h"
#include "k/files/k_safe_save.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "render/models/mesh_mmap.h"
#include "render/textures/k_model_texture.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_sketchUp;

namespace {

// ---- The job's texts, read once ---------------------------------------------------

enum TextId {
  // These values index kTexts, so a new text must be put at the same place in both lists. A name
  // added here without its string would leave a null pointer at the end of kTexts, which text()
  // would hand to U::read.
  TextNotStarted,
  TextLoadingFile,
  TextReadingFileData,
  TextErrorReadingFileData,
  TextErrorAddingModel,
  TextErrorWritingCache,
  TextFileNotFound,
  TextFileInUse,
  TextFileCannotBeOpened,
  TextErrorReadingFromFile,
  TextModelInvalid,
  TextModelVersion,
  TextFormatUnreadable,
  kTextCount
};

// clang-format off
const char16_t* const kTexts[kTextCount] = {
    u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}",
    u"{[progressFraction 0.0][progressMessageBig #[\"||Loading file.\"]]}",
    u"{[progressFraction 0.0][progressMessageBig #[\"||Reading file data.\"]]}",
    u"{[errorMessageBig #[\"||Error reading file data.\"]]}",
    u"{[errorMessageBig #[\"||Error adding model to scene.\"]]}",
    u"{[errorMessageBig #[\"||Error writing the model cache file.\"]]}",
    u"{[error true][errorMessageBig #[\"||File not found.\"]]}",
    u"{[error true][errorMessageBig #[\"||File appears to be in use by another application.\"]]}",
    u"{[error true][errorMessageBig #[\"||File cannot be opened.\"]]}",
    u"{[error true][errorMessageBig #[\"||Error reading from file.\"]]}",
    u"{[error true][errorMessageBig #[\"||File does not appear to be a valid SketchUp model.\"]]}",
    u"{[error true][errorMessageBig #[\"||File cannot be loaded due to SketchUp version mismatch.  Corvel was built "
    u"with SketchUp SDK 2018\"]]}",
    u"{[error true][errorMessageBig #[\"||This system cannot read SketchUp models.\"]]}",
};
// clang-format on
const char16_t kProgressMeshes[] = u"{[progressFraction ~p][progressMessageBig #[\"||Reading meshes.\"]]}";
// The number is the share of the phase that is done, not of the whole job: it climbs to 1 over the
// groups in kProgressMeshes and starts again for the materials here.
const char16_t kProgressMaterials[] = u"{[progressFraction ~p][progressMessageBig #[\"||Reading materials.\"]]}";
// preflight() fills the three places by position, so their order here must stay the order of its
// arguments.
const char16_t kPreflight[] = u"{[numberOfPolys ~p] [numberOfTexels ~p] [fileSize ~p]}";
// The reader's failures: the code in the text a person reads.
const char16_t kReaderError[] = u"{[errorMessageBig #[\"Error ~p loading SketchUp file\"]]}";

// errorName() uses the reader's code itself as the index, so the names stand in the order of the
// codes from 0. A name inserted in the middle would mislabel the codes after it.
const char* const kErrorNames[] = {"SU_ERROR_NONE",
                                   "SU_ERROR_NULL_POINTER_INPUT",
                                   "SU_ERROR_INVALID_INPUT",
                                   "SU_ERROR_NULL_POINTER_OUTPUT",
                                   "SU_ERROR_INVALID_OUTPUT",
                                   "SU_ERROR_OVERWRITE_VALID",
                                   "SU_ERROR_GENERIC",
                                   "SU_ERROR_SERIALIZATION",
                                   "SU_ERROR_OUT_OF_RANGE",
                                   "SU_ERROR_NO_DATA",
                                   "SU_ERROR_INSUFFICIENT_SIZE",
                                   "SU_ERROR_UNKNOWN_EXCEPTION",
                                   "SU_ERROR_MODEL_INVALID",
                                   "SU_ERROR_MODEL_VERSION"};

// The strings are parsed on the first call and kept for the life of the program, so the returned
// reference stays valid. The language makes the initialisation of a local static happen once even
// when threads race to it.
const U_val& text(TextId id) {
  static const std::vector<U_val> table = [] {
    std::vector<U_val> read;
    for (const char16_t* t : kTexts) read.push_back(U::read(t));
    return read;
  }();
  return table[id];
}

U_val formatted(const char16_t* format, const U_val& arg) {
  U_val out;
  U::readFormat(&out, format, arg);
  return out;
}

U_val readerError(int code) { return formatted(kReaderError, U_val(code)); }

// The preflight's value of a reader's code at opening.
U_val openErrorOf(int code) {
  // The codes with a text of their own come first. The default also takes numbers outside the name
  // table, since errorName() gives those a placeholder and never null.
  switch (code) {
    case ErrorSerialization: return text(TextErrorReadingFromFile);
    case ErrorModelInvalid: return text(TextModelInvalid);
    case ErrorModelVersion: return text(TextModelVersion);
    case FormatUnreadable: return text(TextFormatUnreadable);
    default: {
      // The name is one of ours (no quote or backslash), never read from
      // the file; cut as the message allows.
      std::string message = std::string("Error from SketchUp API: ") + errorName(code);
      // The prefix has 25 characters and the longest name in kErrorNames 28, so 53 is the most
      // that the present names reach; the cut matters only for longer ones.
      if (message.size() > 255) message.resize(255);
      std::u16string t = u"{[error true][errorMessageBig #[\"";
      // This widens byte by byte, which is right only because the prefix and the names are plain
      // ASCII.
      t.append(message.begin(), message.end());
      t += u"\"]]}";
      return U::read(t.c_str());
    }
  }
}

// The pathname as the reader takes it, through its strings.
int readerPathname(Vey_sketchUpApi* reader, const char16_t* pathname, std::string* out) {
  // The reader string is released before the code of the read is looked at, so neither outcome
  // leaves it behind. *out is assigned only on success.
  StringRef string;
  if (reader->stringCreateFromUTF16(&string, pathname) != ErrorNone) return 1;
  char buffer[2048];
  size_t length = 0;
  int code = reader->stringGetUTF8(string, sizeof buffer, buffer, &length);
  reader->stringRelease(&string);
  if (code != ErrorNone) return 1;
  out->assign(buffer, length);
  return Ok;
}

// Counts the faces below the collection, hidden ones too: Ok, else the code.
int countFaces(Vey_sketchUpApi* reader, EntitiesRef entities, int depth, int64_t* count) {
  // The root is depth 0. A definition that contains itself would recurse without end, and this
  // limit, the same one visit() uses, turns that into an error.
  if (depth > LoadModelJob::kMaxVisitDepth) return ErrorOutOfRange;
  size_t n = 0;
  // A definition is counted once for each placement: 10 faces placed three times add 30. On an
  // error *count holds a partial sum, so callers may use it only with ErrorNone.
  if (int code = reader->entitiesGetNumFaces(entities, &n)) return code;
  *count += int64_t(n);
  if (int code = reader->entitiesGetNumInstances(entities, &n)) return code;
  std::vector<ComponentInstanceRef> instances(n);
  size_t got = 0;
  if (n) {
    if (int code = reader->entitiesGetInstances(entities, n, instances.data(), &got)) return code;
    // A short read would leave null references at the end of the vector, which the loop below
    // would pass back to the reader.
    if (got != n) return ErrorInsufficientSize;
  }
  for (ComponentInstanceRef instance : instances) {
    ComponentDefinitionRef definition;
    EntitiesRef inner;
    if (int code = reader->componentInstanceGetDefinition(instance, &definition)) return code;
    if (int code = reader->componentDefinitionGetEntities(definition, &inner)) return code;
    if (int code = countFaces(reader, inner, depth + 1, count)) return code;
  }
  if (int code = reader->entitiesGetNumGroups(entities, &n)) return code;
  std::vector<GroupRef> groups(n);
  if (n) {
    if (int code = reader->entitiesGetGroups(entities, n, groups.data(), &got)) return code;
    if (got != n) return ErrorInsufficientSize;
  }
  for (GroupRef group : groups) {
    EntitiesRef inner;
    if (int code = reader->groupGetEntities(group, &inner)) return code;
    if (int code = countFaces(reader, inner, depth + 1, count)) return code;
  }
  return ErrorNone;
}

// Matrices are stored by columns: row r of column c is at c * 4 + r, so a translation sits at 12,
// 13 and 14. The result is a times b, which applies b first and then a. out must not be a or b,
// because it is written while both are still being read.
void multiply(const double a[16], const double b[16], double out[16]) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      out[column * 4 + row] = sum;
    }
}

// Takes the upper left 3 by 3 part, so translation has no effect. Only the sign matters to
// visit(): a scale of (-1, 1, 1) gives -1 and marks a mirroring, while a turn gives a positive
// value.
double determinant3(const double m[16]) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
}

bool allFinite(const double* values, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// The switch has no default, so a value from the reader that is none of the three falls through to
// the placeholder. The name is used only in the log line of readMaterial().
const char* materialTypeName(MaterialType type) {
  switch (type) {
    case Colored: return "SUMaterialType_Colored";
    case Textured: return "SUMaterialType_Textured";
    case ColorizedTexture: return "SUMaterialType_ColorizedTexture";
  }
  return "<no string for enum value>";
}

// The steady clock never runs backwards, so a change of the system time during an import cannot
// give a negative duration.
double elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The lower-case name of a layer holds words that mark the imported terrain
// and snapshots of the location services.
bool isTerrainLayerName(std::u16string name) {
  // The name is taken by value because it is lowered in place. "Google Earth Snapshot" matches
  // through the first pair of words and "Location Terrain" through the second, while "Location"
  // alone does not match.
  U_string::toLowerCaseUnicodeInPlace(name.data());
  auto has = [&](const char16_t* word) { return name.find(word) != std::u16string::npos; };
  return (has(u"google") && has(u"earth")) || (has(u"location") && (has(u"terrain") || has(u"snapshot")));
}

// Twice the tolerance of within(), so two coordinates it accepts as equal lie in the same cell or
// in neighbouring ones. That is why merge() needs to look only one cell to either side; a larger
// tolerance needs a larger cell.
constexpr double kMergeCell = 2e-6;

// Unsigned arithmetic wraps by definition, so large cell numbers do no harm. Different cells may
// share a key: merge() still compares the vertices themselves, so a clash costs time but never
// joins vertices that differ.
uint64_t cellKey(int64_t x, int64_t y, int64_t z) {
  uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
  h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h;
}

// Far from the origin the cells are clamped (a float there is coarser than a
// cell anyway), so the conversion never overflows.
int64_t cellOf(float v) { return int64_t(std::clamp(std::floor(double(v) / kMergeCell), -4e18, 4e18)); }

// Compares position, normal, texture coordinates and colour, each to about 1e-6. Two corners at
// one point with different normals therefore stay separate, which keeps a hard edge hard.
bool within(const float* a, const float* b) {
  for (int i = 0; i < 12; ++i)
    if (a[i] < b[i] - 1e-6f || b[i] < a[i] - 1e-6f) return false;
  return true;
}

}  // namespace

// The result is a string literal in either case, so it needs no release and is never null.
const char* Vey_sketchUp::errorName(int code) {
  if (code >= 0 && code < int(sizeof kErrorNames / sizeof kErrorNames[0])) return kErrorNames[code];
  return "<no string for enum value>";
}

// ---- Strings of the reader ------------------------------------------------------------

int Vey_sketchUpApi::stringCreate(StringRef* out) { return stringCreateFromUTF16(out, u""); }

// The id is raised before use, so a released id is not handed out again. The text is copied into
// the table, and the caller's buffer may go away after the call.
int Vey_sketchUpApi::stringCreateFromUTF16(StringRef* out, const char16_t* text) {
  if (!out) return ErrorNullPointerOutput;
  if (!text) return ErrorNullPointerInput;
  out->id = ++nextString_;
  strings_[out->id] = text;
  return ErrorNone;
}

// The capacity counts the ending zero, so at most capacity - 1 bytes of text are written;
// *outLength leaves the zero out. A text that does not fit is shortened and still returns
// ErrorNone.
int Vey_sketchUpApi::stringGetUTF8(StringRef string, size_t capacity, char* out, size_t* outLength) {
  auto found = strings_.find(string.id);
  if (found == strings_.end()) return ErrorInvalidInput;
  if (!out || !outLength || capacity == 0) return ErrorNullPointerOutput;
  std::string utf8 = U_string::toUtf8String(found->second.c_str());
  // Cut at a character's start, never inside one.
  size_t n = std::min(utf8.size(), capacity - 1);
  while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80) --n;
  // For the bytes 61 C3 A9 and a capacity of 3, n starts at 2; byte 2 is A9, a continuation, so n
  // drops to 1 and only the first letter is copied. When the whole text fits, n equals its size
  // and the loop does not run.
  std::memcpy(out, utf8.data(), n);
  out[n] = 0;
  *outLength = n;
  return ErrorNone;
}

// Like stringGetUTF8, but capacity and length count 16-bit units, not bytes.
int Vey_sketchUpApi::stringGetUTF16(StringRef string, size_t capacity, char16_t* out, size_t* outLength) {
  auto found = strings_.find(string.id);
  if (found == strings_.end()) return ErrorInvalidInput;
  if (!out || !outLength || capacity == 0) return ErrorNullPointerOutput;
  size_t n = std::min(found->second.size(), capacity - 1);
  std::copy_n(found->second.data(), n, out);
  out[n] = 0;
  *outLength = n;
  return ErrorNone;
}

// The id is cleared after the erase, so a second release through the same reference returns
// ErrorInvalidInput.
int Vey_sketchUpApi::stringRelease(StringRef* string) {
  if (!string || !strings_.erase(string->id)) return ErrorInvalidInput;
  string->id = 0;
  return ErrorNone;
}

// ---- Preflight --------------------------------------------------------------------------

U_val openFailureValue(int systemError) {
  if (systemError == ENOENT) return text(TextFileNotFound);
  if (systemError == EACCES) return text(TextFileInUse);
  return text(TextFileCannotBeOpened);
}

// Returns undefined on success and an error value otherwise. *out is written only at the very end,
// so a failure leaves it as it was.
U_val getModelInfo_sketchup(K_platformApi* platform, Vey_sketchUpApi* reader, const char16_t* pathname,
                            Vey_sketchUpModelInfo* out) {
  U_LOG(u"getModelInfo_sketchup(): pathname: ~p", U_val(pathname));
  // "File not found" for a file no reader here could open would send the
  // user looking for a file that cannot help.
  if (!reader->readsModels()) return text(TextFormatUnreadable);
  reader->initialize();
  std::string utf8;
  if (!pathname || readerPathname(reader, pathname, &utf8) != Ok) return text(TextFileCannotBeOpened);
  int fd = -1;
  // The file is opened and closed at once just to get the system's error number, from which
  // openFailureValue() chooses the text. The reader's own open below answers with its own codes,
  // which have other texts.
  if (int error = Os::openRead(utf8, &fd)) return openFailureValue(error);
  Os::closeFd(fd);
  ModelRef model;
  if (int code = reader->modelCreateFromFile(&model, utf8.c_str())) return openErrorOf(code);
  EntitiesRef entities;
  int64_t faces = 0;
  int code = reader->modelGetEntities(model, &entities);
  if (code == ErrorNone) code = countFaces(reader, entities, 0, &faces);
  int32_t size = 0;
  const bool sized = code == ErrorNone && platform->fileSize(&size, pathname) == Ok;
  // From the successful open to this line nothing returns early; errors are carried in code and
  // sized, so this single release serves success and failure alike.
  reader->modelRelease(&model);
  if (code != ErrorNone) return readerError(code);
  if (!sized) return text(TextFileCannotBeOpened);
  // The count is kept in 64 bits and limited here: 3,000,000,000 faces are reported as
  // 2,147,483,647 instead of wrapping to a negative number.
  out->numberOfPolys = int32_t(std::min<int64_t>(faces, INT32_MAX));
  out->fileSize = size;
  // Textures are not looked at during the preflight, so the texel count is given as 0.
  out->numberOfTexels = 0;
  return U_val();
}

// ---- The job -----------------------------------------------------------------------------

LoadModelJob::LoadModelJob(K_platformApi* platform, Vey_sketchUpApi* reader,
                           std::unique_ptr<Vey_modelReceiver> receiver, const char16_t* pathname)
    : platform_(platform), reader_(reader), receiver_(std::move(receiver)) {
  // A null pathname is kept as empty text for the later steps, while the preflight below still
  // gets the null itself and answers that the file cannot be opened.
  path_ = U_val::newText(pathname ? pathname : u"");
  setProgress(text(TextNotStarted));
  // The preflight runs while the job is being made, so a file that cannot be read ends the job
  // here and start() then refuses it. On success info_ is filled for preflight().
  U_val error = getModelInfo_sketchup(platform_, reader_, pathname, &info_);
  if (error.isDefined()) setError(error);
}

LoadModelJob::~LoadModelJob() { releaseModel(); }

// The texture writer goes before the model, the reverse of the order in which they were made.
// Clearing both references makes repeated calls harmless, which matters because fail(), cancel(),
// finish() and the destructor all come through here. The references held in groups_ and materials_
// must not be passed to the reader afterwards.
void LoadModelJob::releaseModel() {
  if (!textureWriter_.isNull()) reader_->textureWriterRelease(&textureWriter_);
  if (!model_.isNull()) reader_->modelRelease(&model_);
  textureWriter_ = {};
  model_ = {};
}

// The model is released even when the job has already ended, but the error is set only on a job
// still running, so the first outcome stands.
void LoadModelJob::fail(int code) {
  U_LOG(u"LoadModelJob: reader error ~p ~p", U_val(code), U_val::newTextFromUtf8(errorName(code)));
  releaseModel();
  if (!isFinished()) setError(readerError(code));
}

// True means that the job is over and the caller must return at once. The references it holds
// belong to a model that has just been released.
bool LoadModelJob::failIfError(int code) {
  if (code == ErrorNone) return false;
  fail(code);
  return true;
}

// Works once: a second call, or a call on a job that has ended, returns 1 and changes nothing.
// Vey_modelLoadJobSteps relies on this and calls it at each of its steps.
int LoadModelJob::start(const U_val&) {
  if (started_ || isFinished()) return 1;
  started_ = true;
  setProgress(text(TextLoadingFile));
  return Ok;
}

int LoadModelJob::cancel() {
  // The model is released only when the base class accepts the cancel; otherwise the job's state
  // is left alone.
  if (K_jobBase::cancel() != Ok) return 1;
  releaseModel();
  return Ok;
}

// A null out is taken as nothing asked for. Otherwise *out must be null on entry, since an old
// pointer there would be overwritten without its reference being released.
int LoadModelJob::preflight(U_map** out) {
  if (!out) return Ok;
  U_VERIFY(*out == nullptr);
  // The map is made by formatting text and reading it back; 1200 faces in a file of 34567 bytes
  // give {[numberOfPolys 1200] [numberOfTexels 0] [fileSize 34567]}.
  U_val map = U::read(
      U_val::newFormatted(kPreflight, U_val(info_.numberOfPolys), U_val(info_.numberOfTexels), U_val(info_.fileSize))
          .getWcsPermissive());
  U_map* m = map.getMapZ();
  // The local value gives up its reference when this method returns. The extra count keeps the map
  // alive and becomes the caller's to release.
  ++m->refCount_;
  *out = m;
  return Ok;
}

// Does one piece of the import per call and finds its place from cacheName_, model_, meshStep_ and
// materialStep_. Without a cached file, a model with 3 groups and 2 materials takes 7 calls: one
// to name the cache and walk the model, 3 for meshes, 2 for materials, and one to write the file
// and hand it over. With a cached file a single call is enough.
int LoadModelJob::step() {
  if (isFinished()) return 1;
  if (cacheName_.isUndefined()) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (platform_->newReadBinaryFile(&bytes, &length, path_.getWcsPermissive()) != Ok) {
      setError(text(TextErrorReadingFileData));
      return 1;
    }
    // The name is made from the file's bytes and not from its path, so it can be computed only
    // after reading the whole file. The bytes belong to this method and are freed right after.
    cacheName_ = U_val(Vey_assetCache::filename(u"modelv3", bytes, length));
    delete[] bytes;
    setProgress(text(TextReadingFileData));
  }
  U_symbol* name = cacheName_.getSymbolZ();
  U_val cachePath = Vey_assetCache::pathname(name->name_);
  // Asked again at every step, so if the cache file appears while this job is still reading, the
  // remaining pieces are skipped and that file is used. A model still open then is released by the
  // destructor.
  if (!platform_->fileExists(cachePath.getWcsPermissive())) {
    // A null model means the walk has not been done. If the walk fails, the job is finished, and
    // the check at the top stops the next call.
    if (model_.isNull()) {
      doInitialReadFileStep();
      return Ok;
    }
    // The meshes must come before the materials: reading faces is what fills materials_, so the
    // number of materials is not final until the last group is done.
    if (meshStep_ < int32_t(groups_.size())) {
      readGroupFaces(groups_[size_t(meshStep_)]);
      // readGroupFaces() returns nothing and reports failure by ending the job, so this test keeps
      // progress from being set on a failed job.
      if (isFinished()) return 1;
      ++meshStep_;
      setProgress(formatted(kProgressMeshes, U_val(double(meshStep_) / double(groups_.size()))));
      return Ok;
    }
    if (materialStep_ < int32_t(materials_.size())) {
      auto it = materials_.begin();
      // Going by position works because no key is added to materials_ in this phase, so the order
      // stays the same between calls. The key holds the texture id first and the material second.
      std::advance(it, materialStep_);
      uint8_t record[mesh::kMaterialSize] = {};
      if (readMaterial(it->first.second, it->first.first, record) != Ok) return 1;
      // Overwrites the zeros that materialIdFor() stored under this id; the meshes already refer
      // to it.
      writer_.writeBlob("Material", it->second, record, mesh::kMaterialSize);
      ++materialStep_;
      setProgress(formatted(kProgressMaterials, U_val(double(materialStep_) / double(materials_.size()))));
      return Ok;
    }
    if (finish() != Ok) return 1;
  }
  // Reached both with a file just written and with one found in the cache. If the receiver
  // refuses, the cache file stays, and a later import of the same bytes goes straight to this
  // point.
  if (!receiver_ || receiver_->receiveModel(name) != Ok) {
    setError(text(TextErrorAddingModel));
    return 1;
  }
  setSuccess(U_val::newMap(S::archivalModelFilename.get(), U_val(name)));
  return Ok;
}

void LoadModelJob::doInitialReadFileStep() {
  const auto began = std::chrono::steady_clock::now();
  // A job that read part of a model before (an error ends it) starts over.
  writer_ = mesh::MeshListWriter();
  groups_.clear();
  materials_.clear();
  colourMaterials_.clear();
  meshes_.clear();
  hiddenElements_.clear();
  hiddenLayers_.clear();
  const uint64_t headerId = writer_.reserveBlob(mesh::kHeaderSize);
  // The header must be the first blob so that finish() can rewrite it at id 0. It also leaves 0
  // free to mean "none" for the material ids in readGroupFaces() and the texture record id in
  // readMaterial().
  U_VERIFY(headerId == 0);
  uint8_t header[mesh::kHeaderSize] = {};
  const uint32_t tag = mesh::kMeshListTag;
  std::memcpy(header, &tag, 4);
  // Only the tag is set for now. The mesh count and the place of the mesh table are not known
  // before finish(), which writes the header again.
  writer_.writeBlob("MeshList", headerId, header, mesh::kHeaderSize);

  std::string utf8;
  if (readerPathname(reader_, path_.getWcsPermissive(), &utf8) != Ok) {
    fail(ErrorInvalidInput);
    return;
  }
  if (failIfError(reader_->modelCreateFromFile(&model_, utf8.c_str()))) return;
  if (failIfError(reader_->textureWriterCreate(&textureWriter_))) return;
  EntitiesRef root;
  if (failIfError(reader_->modelGetEntities(model_, &root))) return;
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The walk starts with no material, no texture, no transform and no mirroring. It only collects
  // groups; their faces are read one group per step.
  visit(MaterialRef(), 0, root, identity, false, 0);
  if (isFinished()) return;
  U_LOG(u"LoadModelJob::doInitialReadFileStep() took ~00fms", U_val(elapsedMs(began)));
}

// Adds one Group for this collection as placed here, then descends into its component instances
// and its groups. A definition placed five times yields five Groups, each with its own full
// transform. Failure is reported by ending the job, so a caller has to test isFinished() after
// each call.
void LoadModelJob::visit(MaterialRef material, long textureId, EntitiesRef entities, const double transform[16],
                         bool mirrored, int depth) {
  if (isFinished()) return;
  if (depth > kMaxVisitDepth) {
    U_LOG(u"LoadModelJob: entities nested deeper than ~p levels", U_val(kMaxVisitDepth));
    fail(ErrorOutOfRange);
    return;
  }
  Group group;
  group.entities = entities;
  group.material = material;
  group.textureId = textureId;
  // The matrix is copied because the pointer leads to a local array of the calling visit(), which
  // is gone by the time the faces are read.
  std::copy_n(transform, 16, group.transform);
  group.mirrored = mirrored;
  groups_.push_back(group);

  // An element without a material is normal: ErrorNoData becomes a null reference and no error,
  // which lets the choice below fall back to an outer material.
  auto materialOf = [&](DrawingElementRef element, MaterialRef* out) {
    int code = reader_->drawingElementGetMaterial(element, out);
    if (code == ErrorNoData) *out = MaterialRef();
    return code == ErrorNoData ? int(ErrorNone) : code;
  };
  // ErrorGeneric from the texture writer is taken as an element without a texture, id 0; other
  // codes still end the job.
  auto textureOf = [&](EntityRef entity, long* out) {
    *out = 0;
    int code = reader_->textureWriterLoadEntity(textureWriter_, entity, out);
    if (code == ErrorGeneric) *out = 0;
    return code == ErrorGeneric ? int(ErrorNone) : code;
  };
  // Combines the parent's transform with the local one and works out whether the child is
  // mirrored. The local determinant flips the parent's flag, so a mirrored part inside a mirrored
  // part counts as not mirrored: two reversals cancel.
  auto childTransform = [&](const Transformation& local, double out[16], bool* childMirrored) {
    if (!allFinite(local.values, 16)) {
      U_LOG(u"LoadModelJob: a transform that is not finite");
      return false;
    }
    multiply(transform, local.values, out);
    // Two finite matrices can still overflow when multiplied, as 1e200 times 1e200 does, so the
    // product is tested as well.
    if (!allFinite(out, 16)) return false;
    *childMirrored = determinant3(local.values) < 0 ? !mirrored : mirrored;
    return true;
  };

  size_t n = 0, got = 0;
  if (failIfError(reader_->entitiesGetNumInstances(entities, &n))) return;
  std::vector<ComponentInstanceRef> instances(n);
  if (n) {
    if (failIfError(reader_->entitiesGetInstances(entities, n, instances.data(), &got))) return;
    if (got != n) {
      U_LOG(u"LoadModelJob: numInstancesRetrieved == instances.size() fails");
      fail(ErrorInsufficientSize);
      return;
    }
  }
  for (ComponentInstanceRef instance : instances) {
    DrawingElementRef element = reader_->componentInstanceToDrawingElement(instance);
    ComponentDefinitionRef definition;
    if (failIfError(reader_->componentInstanceGetDefinition(instance, &definition))) return;
    if (isFinished()) return;
    // Either the placement or its definition can hide the part, and with it everything inside,
    // since the walk does not descend.
    if (isHidden(element) || isHidden(reader_->componentDefinitionToDrawingElement(definition))) {
      // isHidden() also answers true when the reader failed, so the finished state tells an error
      // from a part that is really hidden.
      if (isFinished()) return;
      continue;
    }
    EntitiesRef inner;
    Transformation local;
    if (failIfError(reader_->componentDefinitionGetEntities(definition, &inner))) return;
    if (failIfError(reader_->componentInstanceGetTransform(instance, &local))) return;
    double child[16];
    bool childMirrored = mirrored;
    if (!childTransform(local, child, &childMirrored)) {
      fail(ErrorInvalidInput);
      return;
    }
    MaterialRef definitionMaterial, instanceMaterial;
    long definitionTexture = 0, instanceTexture = 0;
    if (failIfError(materialOf(reader_->componentDefinitionToDrawingElement(definition), &definitionMaterial))) return;
    if (failIfError(materialOf(element, &instanceMaterial))) return;
    if (failIfError(textureOf(reader_->componentDefinitionToEntity(definition), &definitionTexture))) return;
    if (failIfError(textureOf(reader_->componentInstanceToEntity(instance), &instanceTexture))) return;
    // The material of the placement wins, then that of the definition, then the one inherited from
    // outside. The texture id always travels with the material it was loaded for; mixing the two
    // would pair a surface with another material's picture.
    if (!instanceMaterial.isNull()) visit(instanceMaterial, instanceTexture, inner, child, childMirrored, depth + 1);
    else if (!definitionMaterial.isNull())
      visit(definitionMaterial, definitionTexture, inner, child, childMirrored, depth + 1);
    else visit(material, textureId, inner, child, childMirrored, depth + 1);
    // The nested call may have failed and released the model, so the remaining instances must not
    // be touched.
    if (isFinished()) return;
  }

  // Groups are handled like instances, except that they have no separate definition: one
  // visibility test, and a choice between the group's own material and the inherited one.
  if (failIfError(reader_->entitiesGetNumGroups(entities, &n))) return;
  std::vector<GroupRef> groups(n);
  if (n) {
    if (failIfError(reader_->entitiesGetGroups(entities, n, groups.data(), &got))) return;
    if (got != n) {
      U_LOG(u"LoadModelJob: num_groups_retrieved == groups.size() fails");
      fail(ErrorInsufficientSize);
      return;
    }
  }
  for (GroupRef g : groups) {
    DrawingElementRef element = reader_->groupToDrawingElement(g);
    if (isHidden(element)) {
      if (isFinished()) return;
      continue;
    }
    EntitiesRef inner;
    Transformation local;
    if (failIfError(reader_->groupGetEntities(g, &inner))) return;
    if (failIfError(reader_->groupGetTransform(g, &local))) return;
    double child[16];
    bool childMirrored = mirrored;
    if (!childTransform(local, child, &childMirrored)) {
      fail(ErrorInvalidInput);
      return;
    }
    MaterialRef groupMaterial;
    long groupTexture = 0;
    if (failIfError(materialOf(element, &groupMaterial))) return;
    if (failIfError(textureOf(reader_->groupToEntity(g), &groupTexture))) return;
    if (!groupMaterial.isNull()) visit(groupMaterial, groupTexture, inner, child, childMirrored, depth + 1);
    else visit(material, textureId, inner, child, childMirrored, depth + 1);
    if (isFinished()) return;
  }
}

// A layer counts as hidden when it is switched off or when its name marks imported terrain. The
// answer is kept per layer id. On a reader error the result is true but is not stored, and the job
// has ended.
bool LoadModelJob::isLayerHidden(LayerRef layer) {
  if (layer.isNull()) return false;
  auto found = hiddenLayers_.find(layer.id);
  if (found != hiddenLayers_.end()) return found->second;
  bool visible = true;
  if (failIfError(reader_->layerGetVisibility(layer, &visible))) return true;
  bool hidden = !visible;
  if (!hidden) {
    StringRef name;
    if (failIfError(reader_->stringCreate(&name))) return true;
    int code = reader_->layerGetName(layer, &name);
    char16_t buffer[1024];
    size_t length = 0;
    if (code == ErrorNone) code = reader_->stringGetUTF16(name, 1024, buffer, &length);
    // Released before the code is examined, so an error in reading the name does not leave the
    // string behind.
    reader_->stringRelease(&name);
    if (failIfError(code)) return true;
    hidden = isTerrainLayerName(std::u16string(buffer, length));
  }
  hiddenLayers_[layer.id] = hidden;
  return hidden;
}

// A null element counts as visible. Answers are remembered by element id, so a definition with
// many placements is asked about only once.
bool LoadModelJob::isHidden(DrawingElementRef element) {
  if (element.isNull()) return false;
  auto found = hiddenElements_.find(element.id);
  if (found != hiddenElements_.end()) return found->second;
  bool hidden = false;
  if (failIfError(reader_->drawingElementGetHidden(element, &hidden))) return true;
  if (!hidden) {
    LayerRef layer;
    int code = reader_->drawingElementGetLayer(element, &layer);
    // An element without a layer gets a null layer, which isLayerHidden() treats as visible.
    if (code == ErrorNoData) layer = LayerRef();
    else if (failIfError(code)) return true;
    hidden = isLayerHidden(layer);
    // If the layer could not be read, the answer is not a real one, so it must not reach the table
    // below.
    if (isFinished()) return true;
  }
  hiddenElements_[element.id] = hidden;
  return hidden;
}

// Gives the file id of a material's record, reserving it at first use. Meshes can then refer to a
// material before it has been read; step() fills in the contents later. The key includes the
// texture id, so one material used with two textures gets two records.
uint64_t LoadModelJob::materialIdFor(long textureId, MaterialRef material) {
  MaterialKey key{textureId, material};
  auto found = materials_.find(key);
  if (found != materials_.end()) return found->second;
  const uint64_t id = writer_.reserveBlob(mesh::kMaterialSize);
  const uint8_t zeros[mesh::kMaterialSize] = {};
  writer_.writeBlob("Material", id, zeros, mesh::kMaterialSize);
  materials_[key] = id;
  return id;
}

// Unlike materialIdFor(), this writes the finished record at once, because a plain colour needs
// nothing from the reader. Equal colours share one record.
uint64_t LoadModelJob::colourMaterialId(const float colour[4]) {
  std::vector<float> key(colour, colour + 4);
  auto found = colourMaterials_.find(key);
  if (found != colourMaterials_.end()) return found->second;
  uint8_t record[mesh::kMaterialSize] = {};
  // The four floats take bytes 268 to 283 and the transparency flag follows at 284; readMaterial()
  // fills the same places. White with alpha 1 leaves the flag at 0.
  std::memcpy(record + 268, colour, 16);
  record[284] = colour[3] < 1 ? 1 : 0;
  const uint64_t id = writer_.reserveBlob(mesh::kMaterialSize);
  writer_.writeBlob("Material", id, record, mesh::kMaterialSize);
  colourMaterials_[key] = id;
  return id;
}

// Returns the index of a stored vertex that matches within the tolerance, or stores this one and
// returns its new index. A match keeps the earlier vertex unchanged and does not average the two.
uint32_t LoadModelJob::MeshBuilder::merge(const float vertex[12]) {
  const int64_t cx = cellOf(vertex[0]), cy = cellOf(vertex[1]), cz = cellOf(vertex[2]);
  uint32_t best = UINT32_MAX;
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        // A point near a cell's border may have its match in the next cell, so the 3 by 3 by 3
        // block of cells around it is searched.
        auto found = cells.find(cellKey(cx + dx, cy + dy, cz + dz));
        if (found == cells.end()) continue;
        // The lowest matching index is taken, so the result does not depend on the order in which
        // cells are visited, and a bucket met twice through a key clash changes nothing.
        for (uint32_t index : found->second)
          if (index < best && within(vertex, &vertices[size_t(index) * 12])) best = index;
      }
  if (best != UINT32_MAX) return best;
  // A vertex is 12 floats: with 24 stored, the new one gets index 2.
  const uint32_t index = uint32_t(vertices.size() / 12);
  vertices.insert(vertices.end(), vertex, vertex + 12);
  // It is filed only under its own cell, because the search is what covers the neighbours.
  cells[cellKey(cx, cy, cz)].push_back(index);
  for (int i = 0; i < 3; ++i) {
    // The first vertex sets both limits, so they need no starting value and the box never takes in
    // a point that is not in the mesh.
    low[i] = index == 0 ? vertex[i] : std::min(low[i], vertex[i]);
    high[i] = index == 0 ? vertex[i] : std::max(high[i], vertex[i]);
  }
  return index;
}

// Turns the faces of one group into triangles and sorts them by material into mesh builders that
// are shared between groups. It needs the model and the texture writer still open, so it must run
// before finish().
void LoadModelJob::readGroupFaces(const Group& group) {
  size_t n = 0, got = 0;
  if (failIfError(reader_->entitiesGetNumFaces(group.entities, &n))) return;
  std::vector<FaceRef> faces(n);
  if (n) {
    if (failIfError(reader_->entitiesGetFaces(group.entities, n, faces.data(), &got))) return;
    if (got != n) {
      fail(ErrorInsufficientSize);
      return;
    }
  }
  for (FaceRef face : faces) {
    if (isHidden(reader_->faceToDrawingElement(face))) {
      if (isFinished()) return;
      continue;
    }
    MaterialRef front, back;
    int code = reader_->faceGetFrontMaterial(face, &front);
    if (code == ErrorNoData) front = MaterialRef();
    else if (failIfError(code)) return;
    code = reader_->faceGetBackMaterial(face, &back);
    if (code == ErrorNoData) back = MaterialRef();
    else if (failIfError(code)) return;
    long frontTexture = 0, backTexture = 0;
    code = reader_->textureWriterLoadFace(textureWriter_, face, &frontTexture, &backTexture);
    if (code == ErrorGeneric) frontTexture = backTexture = 0;
    else if (failIfError(code)) return;
    // A side without its own material takes the group's, together with the texture id that belongs
    // to it.
    if (front.isNull()) front = group.material, frontTexture = group.textureId;
    if (back.isNull()) back = group.material, backTexture = group.textureId;
    TextureRef texture;
    const bool frontTextured = !front.isNull() && reader_->materialGetTexture(front, &texture) == ErrorNone;
    const bool backTextured = !back.isNull() && reader_->materialGetTexture(back, &texture) == ErrorNone;

    MeshHelperRef helper;
    // From here until the two releases at the end of the loop, errors go into code instead of
    // returning, so the helpers are released on those paths too.
    if (failIfError(reader_->meshHelperCreateWithTextureWriter(&helper, face, textureWriter_))) return;
    uint64_t frontId = 0, backId = 0;
    if (!front.isNull()) frontId = materialIdFor(frontTexture, front);
    if (!back.isNull()) backId = materialIdFor(backTexture, back);
    // A face with no material on either side, inherited ones included, is drawn white from the
    // front only. With a material on just one side, only that side gets triangles, since an id of
    // 0 is skipped below.
    if (front.isNull() && back.isNull()) {
      const float white[4] = {1, 1, 1, 1};
      frontId = colourMaterialId(white);
    }
    UVHelperRef uv;
    code = reader_->faceGetUVHelper(face, frontTextured, backTextured, textureWriter_, &uv);
    size_t triangles = 0, vertexCount = 0;
    if (code == ErrorNone) code = reader_->meshHelperGetNumTriangles(helper, &triangles);
    if (code == ErrorNone) code = reader_->meshHelperGetNumVertices(helper, &vertexCount);
    std::vector<Point3D> points;
    std::vector<Vector3D> normals;
    std::vector<size_t> indices;
    if (code == ErrorNone && triangles && vertexCount) {
      points.resize(vertexCount);
      normals.resize(vertexCount);
      indices.resize(triangles * 3);
      code = reader_->meshHelperGetVertices(helper, points.size(), points.data(), &got);
      if (code == ErrorNone && got != points.size()) code = ErrorInsufficientSize;
      if (code == ErrorNone) code = reader_->meshHelperGetNormals(helper, normals.size(), normals.data(), &got);
      if (code == ErrorNone && got != normals.size()) code = ErrorInsufficientSize;
      if (code == ErrorNone) code = reader_->meshHelperGetVertexIndices(helper, indices.size(), indices.data(), &got);
      if (code == ErrorNone && got != indices.size()) code = ErrorInsufficientSize;
      // The indices are used below to read points and normals without further checks, so a value
      // outside the vertex count has to be caught here.
      for (size_t index : indices)
        if (code == ErrorNone && index >= vertexCount) code = ErrorOutOfRange;
    }
    const double* m = group.transform;
    // Adds one side of triangle t to the mesh of the given material. An error is left in code, and
    // the triangle is then not added to the indices.
    auto addTriangle = [&](size_t t, bool frontSide, uint64_t materialId) {
      uint32_t merged[3];
      for (int corner = 0; corner < 3 && code == ErrorNone; ++corner) {
        const size_t k = indices[t * 3 + size_t(corner)];
        const Point3D& p = points[k];
        const Vector3D& nv = normals[k];
        Point3D uvq;
        // The texture coordinates are asked for with the untransformed point, because the helper
        // belongs to the face in its own coordinates.
        code = frontSide ? reader_->uvHelperGetFrontUVQ(uv, &p, &uvq) : reader_->uvHelperGetBackUVQ(uv, &p, &uvq);
        if (code != ErrorNone) break;
        const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // A normal is a direction, so the translation in m[12] to m[14] and the divisor w play no
        // part in it.
        const double nx = m[0] * nv.x + m[4] * nv.y + m[8] * nv.z;
        const double ny = m[1] * nv.x + m[5] * nv.y + m[9] * nv.z;
        const double nz = m[2] * nv.x + m[6] * nv.y + m[10] * nv.z;
        // Front not mirrored and back mirrored keep the normal; front mirrored and back not
        // mirrored turn it round. The order of the corners below follows the same condition, and
        // the two must be changed together.
        const bool negate = frontSide == group.mirrored;
        const double sign = negate ? -1 : 1;
        // Positions go from (x, y, z) to (x, z, -y) and are scaled by 0.0254: (100, 200, 50) with
        // w = 1 becomes (2.54, 1.27, -5.08). This change of axes is a turn, not a mirroring, so it
        // does not reverse the triangles. Normals get the same change without the scale, and the
        // last four values are a white colour.
        const double values[12] = {x / w * 0.0254,
                                   z / w * 0.0254,
                                   y / w * -0.0254,
                                   sign * nx,
                                   sign * nz,
                                   sign * -ny,
                                   uvq.x,
                                   uvq.y,
                                   1,
                                   1,
                                   1,
                                   1};
        // This also catches a w of zero, whose division gives an infinity or a NaN. One such
        // vertex ends the import.
        if (!allFinite(values, 12)) {
          U_LOG(u"LoadModelJob: a vertex or normal that is not finite");
          code = ErrorInvalidInput;
          break;
        }
        float vertex[12];
        for (int i = 0; i < 12; ++i) vertex[i] = float(values[i]);
        merged[corner] = builder(materialId).merge(vertex);
      }
      // After an error merged may be only partly filled, so it must not be added to the indices.
      if (code != ErrorNone) return;
      std::vector<uint32_t>& out = builder(materialId).indices;
      // Swapping the last two corners reverses the winding. The back of a plain face and the front
      // of a mirrored one need that; for the other two cases the order is already right.
      if (frontSide != group.mirrored) out.insert(out.end(), {merged[0], merged[1], merged[2]});
      else out.insert(out.end(), {merged[0], merged[2], merged[1]});
    };
    if (code == ErrorNone && triangles && vertexCount)
      for (size_t t = 0; t < triangles && code == ErrorNone; ++t) {
        if (frontId) addTriangle(t, true, frontId);
        if (backId && code == ErrorNone) addTriangle(t, false, backId);
      }
    // The UV helper is null when creating it failed, while the mesh helper is known to exist at
    // this point.
    if (!uv.isNull()) reader_->uvHelperRelease(&uv);
    reader_->meshHelperRelease(&helper);
    if (failIfError(code)) return;
  }
}

// Fills the record with the name from byte 0, the colour at 268, the transparency flag at 284 and
// the texture record's id at 288, which stays 0 without a texture. The texture blobs are added to
// writer_ on the way, but the record itself is written by step().
int LoadModelJob::readMaterial(MaterialRef material, long textureId, uint8_t record[296]) {
  const auto began = std::chrono::steady_clock::now();
  std::memset(record, 0, mesh::kMaterialSize);
  StringRef name;
  int code = reader_->stringCreate(&name);
  if (code == ErrorNone) code = reader_->materialGetName(material, &name);
  size_t length = 0;
  if (code == ErrorNone)
    code = reader_->stringGetUTF8(name, mesh::kMaterialNameSize, reinterpret_cast<char*>(record), &length);
  // The name may be null if creating it was what failed; otherwise it is released whatever the
  // later calls returned.
  if (!name.isNull()) reader_->stringRelease(&name);
  MaterialType type = Colored;
  Color colour;
  bool useOpacity = false;
  double opacity = 1;
  if (code == ErrorNone) code = reader_->materialGetType(material, &type);
  if (code == ErrorNone) code = reader_->materialGetColor(material, &colour);
  if (code == ErrorNone) code = reader_->materialGetUseOpacity(material, &useOpacity);
  if (code == ErrorNone) {
    const int opacityCode = reader_->materialGetOpacity(material, &opacity);
    // A material without a stored opacity counts as fully opaque and is not an error.
    if (opacityCode == ErrorNoData) opacity = 1;
    else code = opacityCode;
  }
  if (failIfError(code)) return 1;
  // A colorized texture gets white in place of the material's own colour. The factor below is
  // about 1/255, so 255 becomes roughly 1 and 128 roughly 0.502.
  if (type == ColorizedTexture) colour = {255, 255, 255, 255};
  float diffuse[4] = {float(colour.red * 0.003921569), float(colour.green * 0.003921569),
                      float(colour.blue * 0.003921569), float(opacity)};
  // An opacity that is not finite would otherwise go into the file as it is; it is taken as
  // opaque.
  if (!std::isfinite(diffuse[3])) diffuse[3] = 1;
  std::memcpy(record + 268, diffuse, 16);
  record[284] = useOpacity ? 1 : 0;
  uint64_t textureRecordId = 0;
  int32_t width = 0, height = 0;
  uint64_t rgbaId = 0;
  // The texture makes a detour through a temporary picture file, because the texture writer
  // delivers files and the record needs raw pixels.
  if (textureId != 0) {
    U_val file =
        K_folders::inUserFolder(U_val::newFormatted(u"temp/texture-~p.png", U_val(int(textureId))).getWcsPermissive());
    std::string utf8 = U_string::toUtf8String(file.getWcsPermissive());
    if (failIfError(reader_->textureWriterWriteTexture(textureWriter_, textureId, utf8.c_str(), false))) return 1;
    std::shared_ptr<ModelTextureImage> image = loadModelTexture(platform_, file.getWcsPermissive(), 2048);
    // A picture that cannot be loaded leaves the material with its plain colour and the import
    // goes on, whereas a failure to write the file above ends the job.
    if (image && image->width >= 1 && image->height >= 1) {
      width = image->width;
      height = image->height;
      // Widened before multiplying, so the product is computed in 64 bits: 2048 by 2048 pixels
      // give 16,777,216 bytes.
      const uint64_t size = uint64_t(width) * uint64_t(height) * 4;
      rgbaId = writer_.reserveBlob(size);
      writer_.writeBlob("rgbaData", rgbaId, image->rgba.data(), size);
      // Looks at the alpha bytes, at 3, 7, 11 and so on, and stops at the first below 250. A
      // picture with a single such pixel marks the material transparent even when the material has
      // opacity switched off; 250 to 255 still count as opaque.
      for (uint64_t i = 3; i < size; i += 4)
        if (image->rgba[i] < 250) {
          record[284] = 1;
          break;
        }
      uint8_t texture[mesh::kTextureSize] = {};
      // The width is at 0, the height at 4 and the id of the pixels at 16; bytes 8 to 15 stay
      // zero. The pixels are reserved first because their id goes into this record.
      std::memcpy(texture, &width, 4);
      std::memcpy(texture + 4, &height, 4);
      std::memcpy(texture + 16, &rgbaId, 8);
      textureRecordId = writer_.reserveBlob(mesh::kTextureSize);
      writer_.writeBlob("Texture", textureRecordId, texture, mesh::kTextureSize);
      std::memcpy(record + 288, &textureRecordId, 8);
    }
  }
  char line[1024];
  // snprintf cuts a long line to fit the buffer and still ends it with a zero, so a long material
  // name only shortens the log.
  std::snprintf(line, sizeof line,
                "readMaterial() took %.2fms material name: '%s' type: '%s' ambient: (%f,%f,%f) diffuse: "
                "(%f,%f,%f,%f) use_opacity: %d diffuseTextureId: %d",
                elapsedMs(began), reinterpret_cast<const char*>(record), materialTypeName(type), 0.0, 0.0, 0.0,
                double(diffuse[0]), double(diffuse[1]), double(diffuse[2]), double(diffuse[3]), int(record[284]),
                int(textureRecordId));
  std::string all = line;
  if (textureRecordId) {
    std::snprintf(line, sizeof line, " texture width: %d height: %d rgbaDataId: %d", width, height, int(rgbaId));
    all += line;
  }
  U_LOG(u"~p", U_val::newTextFromUtf8(all.c_str()));
  return Ok;
}

// Centres the collected meshes, puts them with their table and header into the image, and writes
// that to the cache file. The builders and the image are emptied whether or not the write works,
// so it can run only once per read.
int LoadModelJob::finish() {
  // Nothing below asks the reader for anything, so the model is given up before the large image is
  // completed.
  releaseModel();
  // The limits start beyond the expected coordinates on the wrong side, so the first mesh replaces
  // them.
  float low[3] = {1e20f, 1e20f, 1e20f}, high[3] = {-1e20f, -1e20f, -1e20f};
  for (auto& [id, b] : meshes_)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], b.low[i]);
      high[i] = std::max(high[i], b.high[i]);
    }
  float offset[3] = {0, 0, 0};
  if (!meshes_.empty()) {
    // The origin is moved to the middle in x and z and to the bottom in y. A box from (2, 1, -4)
    // to (6, 5, 0) has the offset (4, 1, -2) and becomes (-2, 0, -2) to (2, 4, 2), so the model
    // stands on height 0.
    offset[0] = (low[0] + high[0]) / 2;
    offset[1] = low[1];
    offset[2] = (low[2] + high[2]) / 2;
  }
  U_LOG(u"model bounding box: (~00f ~00f ~00f) (~00f ~00f ~00f) offset (~00f ~00f ~00f)", U_val(double(low[0])),
        U_val(double(low[1])), U_val(double(low[2])), U_val(double(high[0])), U_val(double(high[1])),
        U_val(double(high[2])), U_val(double(offset[0])), U_val(double(offset[1])), U_val(double(offset[2])));
  // The vertices must be moved before the next loop, which copies them into the image.
  for (auto& [id, b] : meshes_) {
    for (size_t v = 0; v < b.vertices.size(); v += 12)
      for (int i = 0; i < 3; ++i) b.vertices[v + size_t(i)] -= offset[i];
    for (int i = 0; i < 3; ++i) {
      b.low[i] -= offset[i];
      b.high[i] -= offset[i];
    }
  }
  for (int i = 0; i < 3; ++i) {
    low[i] -= offset[i];
    high[i] -= offset[i];
  }
  U_LOG(u"model bounding box: (~00f ~00f ~00f) (~00f ~00f ~00f)", U_val(double(low[0])), U_val(0.0),
        U_val(double(low[2])), U_val(double(high[0])), U_val(double(high[1])), U_val(double(high[2])));

  std::vector<uint8_t> table;
  for (auto& [materialId, b] : meshes_) {
    // A builder without triangles gets no record, so the count in the header comes from the table
    // and not from meshes_.
    if (b.indices.empty()) continue;
    const uint64_t vertexBytes = b.vertices.size() * 4, indexBytes = b.indices.size() * 4;
    const uint64_t vertexId = writer_.reserveBlob(vertexBytes);
    writer_.writeBlob("vertexData", vertexId, b.vertices.data(), vertexBytes);
    const uint64_t indexId = writer_.reserveBlob(indexBytes);
    writer_.writeBlob("indexData", indexId, b.indices.data(), indexBytes);
    uint8_t record[mesh::kMeshRecordSize] = {};
    const int32_t vertexCount = int32_t(b.vertices.size() / 12);
    const uint32_t indexCount = uint32_t(b.indices.size());
    // The record holds the vertex count at 0, the index count at 4, then the ids of the vertices
    // at 8, the indices at 16 and the material at 24. Whatever reads the file depends on these
    // places.
    std::memcpy(record, &vertexCount, 4);
    std::memcpy(record + 4, &indexCount, 4);
    std::memcpy(record + 8, &vertexId, 8);
    std::memcpy(record + 16, &indexId, 8);
    std::memcpy(record + 24, &materialId, 8);
    table.insert(table.end(), record, record + sizeof record);
  }
  // The table is stored after the vertex and index data because its records contain their ids.
  const uint64_t meshDataId = writer_.reserveBlob(table.size());
  writer_.writeBlob("meshData", meshDataId, table.data(), table.size());
  uint8_t header[mesh::kHeaderSize] = {};
  const uint32_t tag = mesh::kMeshListTag, meshCount = uint32_t(table.size() / mesh::kMeshRecordSize);
  std::memcpy(header, &tag, 4);
  std::memcpy(header + 4, &meshCount, 4);
  std::memcpy(header + 8, &meshDataId, 8);
  // Replaces the first header, which had only the tag, now that the mesh count and the table's id
  // are known.
  writer_.writeBlob("MeshList", 0, header, mesh::kHeaderSize);

  // Beside the final name first, then renamed: a failure leaves no file
  // under the name a later import would take for a finished cache.
  const std::vector<uint8_t>& image = writer_.image();
  U_val cachePath = Vey_assetCache::pathname(cacheName_.getSymbolZ()->name_);
  const std::string target = U_string::toUtf8String(cachePath.getWcsPermissive());
  const std::string folder = target.substr(0, target.rfind('/'));
  const std::string temporary = K_safeSave::temporaryPathname(platform_, cachePath.getWcsPermissive());
  // Each step runs only if the one before it succeeded, so a partly written temporary file is
  // never renamed to the final name. The modes 0700 and 0600 give access to the owner alone.
  const bool written = Os::makeFolders(folder, 0700) == 0 && K_safeSave::prepareTemporary(temporary, target) == Ok &&
                       K_safeSave::writeNewFile(temporary, image.data(), image.size(), 0600) == Ok &&
                       K_safeSave::commit(temporary, target) == Ok;
  // image refers into writer_, so this reset has to wait until the file has been written.
  writer_ = mesh::MeshListWriter();
  meshes_.clear();
  if (!written) {
    U_LOG(u"LoadModelJob: cannot write the model cache file ~p", cachePath);
    Os::removeFile(temporary);
    setError(text(TextErrorWritingCache));
    return 1;
  }
  return Ok;
}

// ---- The service and the show's face ------------------------------------------------------

std::shared_ptr<K_job> Vey_simpleModelLoader::createJob(U_symbol* kind, U_array* arguments) {
  // A null result means that this service makes no job: the kind is another one, the path is
  // missing or empty, or there is no active show to receive the model.
  if (kind != S::kw_loadModel.get() || !arguments || arguments->length() < 1) return nullptr;
  U_val first = arguments->valAtIndex(0);
  // The path may come as a symbol or as text.
  const char16_t* path = first.isSymbol() ? first.getSymbolZ()->name_ : first.getWcsPermissive();
  if (!path || !*path) return nullptr;
  std::unique_ptr<Vey_modelReceiver> receiver = host_->newActiveShowReceiver();
  if (!receiver) return nullptr;
  return std::make_shared<LoadModelJob>(host_->platform(), host_->modelReader(), std::move(receiver), path);
}

Vey_modelLoadJobSteps::Vey_modelLoadJobSteps(std::shared_ptr<LoadModelJob> job)
    : job_(std::move(job)), results_(new U_array) {}

Vey_modelLoadJobSteps::~Vey_modelLoadJobSteps() { U::releaseArray(&results_); }

bool Vey_modelLoadJobSteps::step() {
  // This test also keeps the result from being added twice, because the job reports success in the
  // call that finishes it and is not polled again.
  if (job_->isFinished()) return false;
  // Has an effect only the first time; later calls return 1, which is ignored on purpose.
  job_->start(U_val());
  bool finished = false;
  U_map* success = nullptr;
  job_->poll(&finished, &success, nullptr, nullptr);
  if (success) results_->push(U_val(false, success));
  // The call that completes the job already returns false, so results() is ready as soon as the
  // caller stops stepping.
  return !finished;
}
