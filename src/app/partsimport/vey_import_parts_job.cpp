// The parts importer's job (see vey_import_parts_job.h).
#include "app/partsimport/vey_import_parts_job.h"

#include <algorithm>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_parts_import.h"
#include "app/partsimport/vey_parts_import_file.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_import_option_fields.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_partsImport {

namespace {

// Steps while fewer rows than this many batches are done wait the longer
// pause, so that the progress window is seen before a short import ends.
constexpr uint32_t kSlowBatches = 4;
constexpr int32_t kSlowPauseMs = 400;
constexpr int32_t kFastPauseMs = 20;
// Quotas spread over about this long after the first steps, each pause at
// most kQuotaPauseCapMs.
constexpr int32_t kQuotaSpreadMs = 1500 - kSlowPauseMs;
constexpr int32_t kQuotaPauseCapMs = 100;
// The overwrite count's text is cut to this length.
constexpr size_t kCountTextLimit = 30;

U_val textArray(const char16_t* text) { return U_val::newText(text); }

// What a job kept past its application answers.
constexpr char16_t kApplicationGone[] = u"||The application has closed.";

U_val errorMap(const char16_t* message) {
  U_map* map = new U_map();
  map->setAtKey(S::errorMessageBig.get(), textArray(message));
  return U_val(false, map);
}

U_val progressMap(double fraction, const char16_t* big, const std::u16string* small) {
  U_map* map = new U_map();
  map->setAtKey(S::progressFraction.get(), U_val(fraction));
  map->setAtKey(S::progressMessageBig.get(), textArray(big));
  if (small) map->setAtKey(S::progressMessageSmall.get(), textArray(small->c_str()));
  return U_val(false, map);
}

U_map* preflightError(const char16_t* message) {
  U_map* map = new U_map();
  map->setAtKey(S::error.get(), U_val(true));
  map->setAtKey(S::errorMessageBig.get(), U_val::newText(message));
  return map;
}

std::u16string decimal(int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// "{{text}}": the inserted value marked for translation, as the file gave it.
std::u16string braced(const std::u16string& text) { return u"{{" + text + u"}}"; }

bool isBlank(const char16_t* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != u' ' && *text != u'\t') return false;
  return true;
}

U_symbol* pairKey(const U_val& pair, U_val* value) {
  if (!pair.isArray() || pair.getArrayZ()->length() != 2) return nullptr;
  *value = pair.getArrayZ()->elementAsValue(1);
  U_val key = pair.getArrayZ()->elementAsValue(0);
  return key.isSymbol() ? key.getSymbolZ() : nullptr;
}

// The setting as a selector's current value: guess unless a symbol.
U_symbol* settingSymbol(Vey_importJobHost* host, U_symbol* key) {
  U_val value = host->perUserSetting(key);
  return value.isSymbol() ? value.getSymbolZ() : S::guess.get();
}

double secondsOfCell(const char16_t* text) {
  int32_t ms = 0;
  if (isBlank(text) || K_string::readMsGeneral(&ms, text) != Ok) return -1;
  return ms * 0.001;
}

double decimalOfCell(const char16_t* text) {
  double value = 0;
  if (isBlank(text) || K_string::readDoubleStrict(&value, text) != Ok) return -1;
  return value;
}

int32_t wholeOfCell(const char16_t* text) {
  int32_t value = 0;
  if (isBlank(text) || K_string::readIntStrictInRange(&value, text) != Ok) return -1;
  return value;
}

}  // namespace

ImportPartsJob::ImportPartsJob(std::shared_ptr<Vey_importJobHost> host, int32_t kind, const char16_t* pathname,
                               int32_t encoding, int32_t collectionId)
    : host_(std::move(host)), kind_(kind), pathname_(pathname ? pathname : u""), collectionId_(collectionId) {
  setProgress(progressMap(0.0, u"||Not started.", nullptr));
  K_platformApi* platform = host_ ? host_->platform() : nullptr;
  if (!platform || !platform->fileExists(pathname_.c_str())) {
    setError(errorMap(u"||File not found."));
    return;
  }
  // A file of a kind the import cannot take is refused before it is read.
  fileKind_ = importFileKind(pathname_.c_str());
  if (fileKind_ == 0 || (kind_ == ImportKindQuotas && fileKind_ != 1)) {
    setError(errorMap(u"||File type not recognized."));
    return;
  }
  if (const char16_t* message = readPartsImportFile(platform, pathname_.c_str(), encoding, &table_)) {
    setError(errorMap(message));
    return;
  }
  ImportAnalysisArgs args;
  args.kind = kind_;
  args.fileKind = fileKind_;
  args.noInference = kind_ == ImportKindQuotas;
  args.targetCollectionId = collectionId_;
  if (analyzeCsvForImport(host_.get(), args, &table_, &analysis_) != Ok) {
    table_ = U_val();
    setError(errorMap(u"||Corrupted file."));
    return;
  }
  analysed_ = true;
}

int32_t ImportPartsJob::batchSize() const {
  if (kind_ == ImportKindQuotas) return 1;
  const uint32_t rows = table_.isArray() ? table_.getArrayZ()->length() : 0;
  return int32_t(rows / 1000 + 3);
}

int32_t ImportPartsJob::pauseMs() const {
  if (steps_ == 0 || rowsDone_ < kSlowBatches * uint32_t(batchSize())) return kSlowPauseMs;
  if (kind_ != ImportKindQuotas) return kFastPauseMs;
  const uint32_t rows = std::max<uint32_t>(1, table_.getArrayZ()->length());
  return std::min<int32_t>(kQuotaPauseCapMs, int32_t(kQuotaSpreadMs / rows));
}

void ImportPartsJob::applyStartOptions(const U_val& properties, int32_t* prefireUnits, int32_t* durationUnits,
                                       int32_t* partTypePolicy) {
  *prefireUnits = UnitsGuess;
  *durationUnits = UnitsGuess;
  *partTypePolicy = PartTypeReadFromFile;
  if (!properties.isArray()) return;
  U_array* pairs = properties.getArrayZ();
  for (uint32_t i = 0; i < pairs->length(); ++i) {
    U_val value;
    U_symbol* key = pairKey(pairs->elementAsValue(i), &value);
    if (!key || !value.isSymbol()) continue;
    int recognised = 1;
    if (key == S::prefireUnits.get()) recognised = readPrefireUnitsSymbol(prefireUnits, value.getSymbolZ());
    if (key == S::durationUnits.get()) recognised = readDurationUnitsSymbol(durationUnits, value.getSymbolZ());
    if (key == S::partTypePolicy.get()) recognised = readPartTypePolicySymbol(partTypePolicy, value.getSymbolZ());
    if (recognised == Ok) host_->setPerUserSetting(key, value);
  }
}

bool ImportPartsJob::hostGone() const { return !host_ || !host_->applicationPresent(); }

int ImportPartsJob::start(const U_val& properties) {
  if (started_ || isFinished() || !analysed_) return 1;
  if (hostGone()) {
    setError(errorMap(kApplicationGone));
    return 1;
  }
  U_LOG(u"importParts props = ~p", properties);
  PartsImportOptions options;
  applyStartOptions(properties, &options.prefireUnits, &options.durationUnits, &options.partTypePolicy);
  applyImportOptions(table_.getArrayZ(), analysis_.info, options);
  started_ = true;
  setProgress(progressMap(0.0, u"||Loading file.", nullptr));
  return Ok;
}

int ImportPartsJob::step() {
  if (!started_ || isFinished()) return 1;
  if (hostGone()) {
    setError(errorMap(kApplicationGone));
    return Ok;
  }
  if (K_platformApi* platform = host_->platform()) platform->sleep(pauseMs());
  U_array* rows = table_.getArrayZ();
  const ImportCsvInfo& info = analysis_.info;
  const uint32_t dataRows = rows->length() - 1;
  const int32_t smallColumn = info.descriptionColumn >= 0 ? info.descriptionColumn : info.quantityColumn;
  ImportCompletionArgs completion;
  completion.keyColumns = analysis_.keyColumns;
  completion.info = &analysis_.info;
  completion.templates = &templates_;
  Vdl_builder* builder = host_->builder();
  std::u16string small;
  uint32_t handled = 0;
  for (uint32_t b = 0; b < uint32_t(batchSize()) && rowsDone_ + b < dataRows; ++b, ++handled) {
    const uint32_t index = rowsDone_ + b;
    U_array* row = importRow(rows, index + 1);
    if (!row) continue;
    if (small.empty()) {
      const char16_t* number = importCellOfRow(row, info.partNumberColumn);
      const char16_t* text = importCellOfRow(row, smallColumn);
      small = std::u16string(number ? number : u"") + u": " + (text ? text : u"");
    }
    if (index < analysis_.skip.size() && analysis_.skip[index]) continue;
    if (builder) completeRowFromDescription(row, *builder, completion);
    requestRowIcon(row);
  }
  rowsDone_ += handled;
  ++steps_;
  if (rowsDone_ >= dataRows) {
    U_map* success = new U_map();
    success->setAtKey(S::preparedCsv.get(), table_);
    setSuccess(U_val(false, success));
    return Ok;
  }
  setProgress(progressMap(double(rowsDone_ + 1) / rows->length(), u"||Reading rows.", &small));
  return Ok;
}

void ImportPartsJob::requestRowIcon(U_array* row) {
  if (!host_->rendererReadyForIcons()) return;
  U_array* header = importRow(table_.getArrayZ(), 0);
  auto cell = [&](const char16_t* key) {
    return importCellOfRow(row, header ? importColumnOfKey(table_.getArrayZ(), key) : -1);
  };
  const char16_t* effect = cell(u"vdl");
  if (isBlank(effect)) effect = cell(u"description");
  if (isBlank(effect)) return;
  const char16_t* partType = cell(u"partType");
  if (!isBlank(partType) && !Vey_functions::isPartType(U::internSymbol(partType))) return;
  host_->requestIcon(effect, K_string::sizeOrMinusOneFromString(cell(u"size")), secondsOfCell(cell(u"internalDelay")),
                     secondsOfCell(cell(u"duration")), decimalOfCell(cell(u"height")),
                     wholeOfCell(cell(u"numDevices")));
}

U_val ImportPartsJob::summaryMessage() const {
  const ImportCsvInfo& info = analysis_.info;
  const int32_t ready = info.numRows - info.numDuplicatePartNumbers - info.numEmptyOrInvalidPartNumbers;
  return U_val::newText((u"||Success!\nTotal rows imported: " + braced(decimal(ready))).c_str());
}

// Every text from the file (header names, part numbers) goes in as it is:
// the message is built from values, never read back from a formatted text.
std::u16string ImportPartsJob::preflightText() const {
  const ImportCsvInfo& info = analysis_.info;
  const int32_t invalid = info.numDuplicatePartNumbers + info.numEmptyOrInvalidPartNumbers;
  const int32_t ready = info.numRows - invalid;
  std::u16string overwrite;
  if (collectionId_ != 0 && info.numOverwrites >= 0) {
    std::u16string count = decimal(info.numOverwrites).substr(0, kCountTextLimit);
    overwrite = u"Rows that will overwrite existing rows with same part numbers: " + braced(count) + u"\n";
  }
  std::u16string text;
  if (info.numIgnoredColumns == 0) {
    text = u"||All columns recognized.\nTotal rows in file: " + braced(decimal(info.numRows)) +
           u"\nRows with duplicate or invalid part numbers: " + braced(decimal(invalid)) + u"\n" +
           info.duplicatePartNumbers + u"\n" + overwrite + u"Rows ready to import: " + braced(decimal(ready));
    U_LOG(u"args1 = ~s", U_val::newText(text.c_str()));
  } else {
    text =
        u"||Used columns: " + braced(info.usedColumns) + u"\nIgnored columns: " + braced(info.ignoredColumns) + u"\n";
    if (!info.duplicatePartNumbers.empty())
      text += u"Duplicate or invalid part numbers: " + braced(info.duplicatePartNumbers) + u"\n";
    text += overwrite + u"File contains " + braced(decimal(info.numRows)) + u" total rows - " +
            braced(decimal(invalid)) + u" invalid rows = " + braced(decimal(ready)) + u" rows ready to import.";
    U_LOG(u"args2 = ~s", U_val::newText(text.c_str()));
  }
  return text;
}

int ImportPartsJob::preflight(U_map** out) {
  if (!analysed_) return 1;
  if (!out) return Ok;
  U_VERIFY(*out == nullptr);
  if (hostGone()) {
    *out = preflightError(kApplicationGone);
    return Ok;
  }
  const ImportCsvInfo& info = analysis_.info;
  if (info.partNumberColumn < 0) {
    *out = preflightError(u"||File does not have a 'Part Number' column.");
    return Ok;
  }
  if (kind_ == ImportKindQuotas && info.quantityColumn < 0) {
    *out = preflightError(u"||File does not have a 'Quantity' column.");
    return Ok;
  }
  if (info.numRows == 0) {
    *out = preflightError(u"||File does not have any data rows!");
    return Ok;
  }
  U_map* map = new U_map();
  map->setAtKey(U::internSymbol(u"matchingRules"),
                U_val::newText(u"||Match column names; infer values for missing columns from description."));
  map->setAtKey(S::numRows.get(), U_val(info.numRows));
  map->setAtKey(U::internSymbol(u"numDuplicatePartNumbers"), U_val(info.numDuplicatePartNumbers));
  map->setAtKey(U::internSymbol(u"numEmptyOrInvalidPartNumbers"), U_val(info.numEmptyOrInvalidPartNumbers));
  map->setAtKey(U::internSymbol(u"summaryMessage"), summaryMessage());
  const std::u16string text = preflightText();
  if (kind_ == ImportKindQuotas) {
    map->setAtKey(S::preflightMessage.get(), U_val::newText(text.c_str()));
  } else {
    U_val fields = U_val::newArray();
    K_dialog::appendParagraphFormField(fields.getArrayZ(), text.c_str());
    K_dialog::appendPrefireUnitsOptions(fields.getArrayZ(), settingSymbol(host_.get(), S::prefireUnits.get()));
    K_dialog::appendDurationUnitsOptions(fields.getArrayZ(), settingSymbol(host_.get(), S::durationUnits.get()));
    K_dialog::appendPartTypePolicyOptions(fields.getArrayZ(), settingSymbol(host_.get(), S::partTypePolicy.get()));
    map->setAtKey(S::preflightMessage.get(), fields);
  }
  *out = map;
  return Ok;
}

// ---- The service ----------------------------------------------------------------------------

std::shared_ptr<K_job> Vey_partsImporter::createJob(U_symbol* kind, U_array* arguments) {
  int32_t importKind = 0;
  if (kind == S::kw_importParts.get()) importKind = ImportKindParts;
  if (kind == S::kw_importQuotas.get()) importKind = ImportKindQuotas;
  if (importKind == 0 || !arguments || arguments->length() < 2) return nullptr;
  const char16_t* pathname = K_string::scriptText(arguments->elementAsValue(0));
  U_val encoding = arguments->elementAsValue(1);
  if (!pathname || !encoding.isInt()) return nullptr;
  int32_t collectionId = 0;
  for (uint32_t i = 0; i + 1 < arguments->length(); ++i) {
    U_val key = arguments->elementAsValue(i);
    U_val id = arguments->elementAsValue(i + 1);
    if (key.isSymbol() && key.getSymbolZ() == S::kw_partsCollectionId.get() && id.isInt()) collectionId = id.getIntZ();
  }
  return std::make_shared<ImportPartsJob>(host_, importKind, pathname, encoding.getIntZ(), collectionId);
}

}  // namespace Vey_partsImport
