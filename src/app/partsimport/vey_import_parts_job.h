// The parts importer's job: a parts or quotas table file read and analysed
// when the job is made (every file problem kept as the job's error), the
// preflight summary and form shown before it starts, the start options
// applied to the whole table and kept as per-user settings, then the rows
// completed from their descriptions in batches between polls, with a pause
// at the start of each step so that the progress window is seen. Its
// success is {[preparedCsv rows]}: the prepared table, header first, rows
// with repeated or invalid part numbers left as read. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_completion.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vdl_builder;

namespace Vey_partsImport {

// What the job needs of the application beyond the analysis.
class Vey_importJobHost : public Vey_importAnalysisHost {
 public:
  // False once the application the host answers for is gone (a script may
  // keep a job longer): the job then ends in an error and asks nothing more.
  virtual bool applicationPresent() { return true; }
  virtual K_platformApi* platform() = 0;
  // The effect parser the rows are completed with; null: rows stay as read.
  virtual Vdl_builder* builder() = 0;
  // The per-user setting, undefined when unset.
  virtual U_val perUserSetting(U_symbol* key) = 0;
  virtual void setPerUserSetting(U_symbol* key, const U_val& value) = 0;
  // A master GL context exists and the renderer's textures are ready.
  virtual bool rendererReadyForIcons() = 0;
  // The icon of the effect text and numbers (each -1 when not known) is
  // rendered into the icon cache unless its file is there.
  virtual void requestIcon(const char16_t* effect, double sizeMeters, double prefireSeconds, double durationSeconds,
                           double height, int32_t numDevices) = 0;
};

class ImportPartsJob : public K_jobBase {
 public:
  // kind: ImportKindParts or ImportKindQuotas; encoding as readImportTable
  // takes it for files without a byte-order mark; collectionId 0 counts no
  // overwrites.
  ImportPartsJob(std::shared_ptr<Vey_importJobHost> host, int32_t kind, const char16_t* pathname, int32_t encoding,
                 int32_t collectionId);

  int start(const U_val& properties) override;
  bool awaitsStart() const override { return !started_ && !isFinished(); }
  int preflight(U_map** out) override;
  int step() override;

  // Rows per step and the pause before a step's rows, in milliseconds.
  int32_t batchSize() const;
  int32_t pauseMs() const;
  const ImportAnalysis& analysis() const { return analysis_; }
  bool analysed() const { return analysed_; }

 private:
  void applyStartOptions(const U_val& properties, int32_t* prefireUnits, int32_t* durationUnits,
                         int32_t* partTypePolicy);
  U_val summaryMessage() const;
  std::u16string preflightText() const;
  void requestRowIcon(U_array* row);
  bool hostGone() const;

  std::shared_ptr<Vey_importJobHost> host_;
  int32_t kind_;
  std::u16string pathname_;
  int32_t collectionId_;
  int32_t fileKind_ = 0;
  U_val table_;
  ImportAnalysis analysis_;
  bool analysed_ = false;
  bool started_ = false;
  uint32_t rowsDone_ = 0;
  uint32_t steps_ = 0;
  // Rows of one description text share its template across the batches.
  ImportTemplates templates_;
};

// The importer service of the application: :importParts and :importQuotas
// jobs, made with [pathname encoding] and anywhere after them
// :partsCollectionId id. Any other kind, or a missing pathname or encoding,
// makes no job; a bad file makes a job that holds its error.
class Vey_partsImporter : public K_jobServiceApi {
 public:
  explicit Vey_partsImporter(std::shared_ptr<Vey_importJobHost> host) : host_(std::move(host)) {}
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override;

  // The importer's built-in self-tests.
  static int testBasics();
  // The hbs show conversion (vey_hbs_conversion_self_tests.cpp).
  static int testNewDoItYourselfCsvFromCorvelBusinessSexpr();
  static int testRemoveCakeAndCandlePrefireFromDescription();

 private:
  std::shared_ptr<Vey_importJobHost> host_;
};

}  // namespace Vey_partsImport
