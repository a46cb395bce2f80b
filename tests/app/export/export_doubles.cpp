// The export's test doubles (see export_doubles.h).
#include "export_doubles.h"

#include "app/export/vey_export_stages.h"

#include <algorithm>

#include "app/addressing/vey_address_template.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/script/u_procbridge.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Stands in for what an export reads and calls, so a test can set the input and then look at what
// the export did. RowSpecs become script row maps held by FakeShow, FakeCatalogue answers type,
// controller and address lookups from two maps filled in its constructor, FakeExporter replays
// preset results, and RecordingPlatform works on real files. The exporter's calls and the
// platform's inserts are logged before their failure is decided, so failed ones can be checked
// too. A lookup that misses gives null, an undefined value or 1, and one that returns 1 leaves its
// outputs as they were.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

std::string u8path(const char16_t* path) { return u8(path); }

std::string text(const U_val& v) { return u8(v.stringOrArrayStringBuffer()); }

// A value that is not an array gives an empty list, so an undefined problem or summary value
// compares equal to no texts at all.
std::vector<std::string> texts(const U_val& array) {
  std::vector<std::string> out;
  for (uint32_t i = 0; array.isArray() && i < array.length(); ++i) out.push_back(text(array[U_val(int(i))]));
  return out;
}

std::vector<std::string> folderFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator gives entries in no set order; without the sort, comparing the whole list
  // could fail from one run to the next.
  std::sort(names.begin(), names.end());
  return names;
}

// Type and part number go in as symbols, and leaving them out when empty makes a row without the
// key rather than one with an empty value. Rail and pin are set as text even when empty.
U_val newRow(const RowSpec& spec) {
  U_val row = U_val::newMap();
  row.setAtKey(S::sid.get(), U_val(spec.sid_));
  row.setAtKey(S::actionTime.get(), U_val(spec.actionTime_));
  if (!spec.moduleType_.empty()) row.setAtKey(S::moduleType.get(), sym(spec.moduleType_.c_str()));
  row.setAtKey(S::railAddress.get(), U_val::newText(spec.rail_.c_str()));
  row.setAtKey(S::pinAddress.get(), U_val::newText(spec.pin_.c_str()));
  if (!spec.partNumber_.empty()) row.setAtKey(S::partNumber.get(), sym(spec.partNumber_.c_str()));
  if (spec.universe_ >= 0) row.setAtKey(S::universe.get(), U_val(spec.universe_));
  return row;
}

U_val newRows(std::initializer_list<RowSpec> specs) {
  U_val rows = U_val::newArray();
  for (const RowSpec& spec : specs) rows.push(newRow(spec));
  return rows;
}

// ---- FakeShow ----------------------------------------------------------------------------

FakeShow::FakeShow() : rows(U_val::newArray()), parts(U_val::newMap()) {}

int FakeShow::perShowSettingValue(U_symbol* name, U_val* out) {
  U_map* values = settingValues.isMap() ? settingValues.getMapZ() : nullptr;
  // An undefined settingValues ends here too, as values is then null.
  if (!values || !name || !values->containsKey(name)) return 1;
  *out = values->valAtKey(name);
  return Ok;
}

// Selection is kept by sid in selectedSids, not on the row, so rows with the same sid share one
// state. A null row or one without a readable sid is skipped.
void FakeShow::setRowSelected(U_map* row, bool selected) {
  int32_t sid = 0;
  if (!row || row->intAtKeyPermissive(S::sid.get(), &sid) != Ok) return;
  if (selected) selectedSids.insert(sid);
  else selectedSids.erase(sid);
}

void FakeShow::setRowsSelected(U_array* rowList, bool selected) {
  for (uint32_t i = 0; rowList && i < rowList->length(); ++i) setRowSelected(rowList->mapAtIndexZ(i), selected);
}

// Searches the rows in order and answers for the first one with the sid: a row made by
// spec(3).at(1000) gives "t=1000" for sid 3. The items of rows have to be maps, as each is read
// without a null check.
U_val FakeShow::actionTimeText(int sid) {
  for (uint32_t i = 0; i < rows.length(); ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    int32_t rowSid = 0, ms = 0;
    if (row->intAtKeyPermissive(S::sid.get(), &rowSid) == Ok && rowSid == sid) {
      row->intAtKeyPermissive(S::actionTime.get(), &ms);
      return U_val::newFormatted(u"t=~d", {U_val(ms)});
    }
  }
  return U_val();
}

U_val FakeShow::timeText(int32_t ms) { return U_val::newFormatted(u"t=~d", {U_val(ms)}); }

// ---- FakeCatalogue --------------------------------------------------------------------------

namespace {

U_val moduleType(const char16_t* name, const char16_t* controller, const char16_t* rat) {
  U_val record = U_val::newMap();
  record.setAtKey(S::capitalName.get(), U_val::newText(name));
  record.setAtKey(S::controllerType.get(), sym(controller));
  record.setAtKey(S::rat.get(), U_val::newText(rat));
  return record;
}

// A null semiAuto is stored as an undefined value, which controllerFileInfo hands on as an
// undefined extension.
U_val controller(const char16_t* name, const char16_t* fullyAuto, const char16_t* semiAuto) {
  U_val record = U_val::newMap();
  record.setAtKey(S::capitalName.get(), U_val::newText(name));
  record.setAtKey(S::fullyAutoFilenameExtension.get(), U_val::newText(fullyAuto));
  record.setAtKey(S::semiAutoFilenameExtension.get(), semiAuto ? U_val::newText(semiAuto) : U_val());
  return record;
}

}  // namespace

// Both maps are keyed by symbol, and each type's controllerType has to match a key of controllers_
// for the two lookups to be chained.
FakeCatalogue::FakeCatalogue() : moduleTypes_(U_val::newMap()), controllers_(U_val::newMap()) {
  auto addType = [this](const char16_t* key, U_val record) { moduleTypes_.setAtKey(sym(key), record); };
  addType(u"apex_m144", moduleType(u"Apex M144", u"apex", u"#99-L-#12"));
  U_val cobra = moduleType(u"Cobra 18M (10ths)", u"cobra", u"99-#18");
  cobra.setAtKey(S::timeUnit.get(), S::timeUnit10ths.get());
  addType(u"cobra_18m_10ths", cobra);
  addType(u"csv_32ch", moduleType(u"Csv 32 Pin Modules", u"csv", u"#99-#32"));
  addType(u"fireone_fm", moduleType(u"FireOne Module", u"fireone", u"#99-#32"));
  U_val semi = moduleType(u"FireOne Module For Semi-Auto (SEM)", u"fireone", u"#99-#32");
  semi.setAtKey(S::isSemiAuto.get(), U_val(true));
  addType(u"fireone_fm_semi_auto", semi);
  addType(u"galaxis_100ch_v2p6", moduleType(u"Galaxis 100 Output", u"galaxis", u"#99-#100"));
  addType(u"pyroleda_f3", moduleType(u"Pyroleda F3", u"pyroleda", u"#99-#32"));
  U_val sq3 = moduleType(u"Pyroleda SQ3", u"pyroleda", u"#99-#32");
  // The type's own extension differs from its controller's "shw", so filenameExtensionOfModuleType
  // gives "csv" for pyroleda_sq3 and sets nothing for pyroleda_f3.
  sq3.setAtKey(S::filenameExtension.get(), U_val::newText(u"csv"));
  addType(u"pyroleda_sq3", sq3);
  addType(u"pyroseeking_32c", moduleType(u"Pyroseeking 32C", u"pyroseeking", u"#99-31"));
  // This record has neither a controllerType nor a rat: the controller comes from the caller's
  // fallback, readRailAndPinAddress takes the caller's template, and pinKeyOfAddress returns 1.
  U_val custom = U_val::newMap();
  custom.setAtKey(S::capitalName.get(), U_val::newText(u"Custom Module"));
  addType(u"custom_module", custom);

  controllers_.setAtKey(sym(u"apex"), controller(u"Apex", u"sho", nullptr));
  controllers_.setAtKey(sym(u"cobra"), controller(u"Cobra", u"csv", u"csv"));
  controllers_.setAtKey(sym(u"csv"), controller(u"Csv", u"csv", u"csv"));
  controllers_.setAtKey(sym(u"fireone"), controller(u"FireOne", u"fir", u"sem"));
  controllers_.setAtKey(sym(u"galaxis"), controller(u"Galaxis", u"gs2", nullptr));
  controllers_.setAtKey(sym(u"pyroleda"), controller(u"Pyroleda", u"shw", nullptr));
  controllers_.setAtKey(sym(u"pyroseeking"), controller(u"Pyroseeking", u"mdb", nullptr));
}

// An unknown type gives null even when there is a fallback; the fallback serves only a known type
// whose record names no controller.
U_symbol* FakeCatalogue::controllerTypeOfModuleType(U_symbol* type, U_symbol* fallback) {
  U_map* info = moduleTypeInfo(type);
  if (!info) return nullptr;
  U_symbol* own = info->symbolAtKey(S::controllerType.get());
  return own ? own : fallback;
}

U_map* FakeCatalogue::moduleTypeInfo(U_symbol* type) { return type ? moduleTypes_.getMapZ()->mapAtKey(type) : nullptr; }

int FakeCatalogue::controllerFileInfo(U_symbol* key, U_val* outName, U_val* outFullyAuto, U_val* outSemiAuto) {
  U_map* record = key ? controllers_.getMapZ()->mapAtKey(key) : nullptr;
  if (!record) return 1;
  *outName = U_val::newText(record->wcsAtKey(S::capitalName.get()));
  *outFullyAuto = U_val::newText(record->wcsAtKey(S::fullyAutoFilenameExtension.get()));
  const char16_t* semi = record->wcsAtKey(S::semiAutoFilenameExtension.get());
  *outSemiAuto = semi ? U_val::newText(semi) : U_val();
  return Ok;
}

// Ok means only that the type is known. Without an extension of its own, out is left alone, so a
// caller has to start with a value it can tell apart.
int FakeCatalogue::filenameExtensionOfModuleType(U_symbol* type, U_val* out) {
  U_map* info = moduleTypeInfo(type);
  if (!info) return 1;
  if (const char16_t* own = info->wcsAtKey(S::filenameExtension.get())) *out = U_val::newText(own);
  return Ok;
}

// Builds the key from the zero-based module times 100 and the zero-based pin. For apex_m144 (rat
// "#99-L-#12"), rail "2-A" and pin "5" give module 2 of 99 and pin 5 of 12, so the key is
// "100##4". The slat letter is not part of it, so "2-A" and "2-B" share their keys. The custom
// template is ignored.
int FakeCatalogue::pinKeyOfAddress(U_symbol** out, const char16_t*, U_symbol* defaultModuleType, U_symbol* type,
                                   const char16_t* railText, const char16_t* pinText) {
  U_map* info = moduleTypeInfo(type ? type : defaultModuleType);
  const char16_t* rat = info ? info->wcsAtKey(S::rat.get()) : nullptr;
  if (!rat || !railText || !pinText) return 1;
  std::u16string ratText(rat), rail(railText);
  int32_t pins = 0, module = 0, pin = 0;
  // With no "-" in the template, rfind gives npos and adding 1 wraps to 0, so the whole template
  // is taken as the pin field.
  std::u16string lastField = ratText.substr(ratText.rfind(u'-') + 1);
  // The "#" is optional: "#99-#32" gives 32 and "#99-31" gives 31.
  if (!lastField.empty() && lastField[0] == u'#') lastField.erase(0, 1);
  if (K_string::readIntStrict(&pins, lastField.c_str()) != Ok) return 1;
  // A rail without "-" is read whole, because substr with a length of npos runs to the end.
  std::u16string moduleText = rail.substr(0, rail.find(u'-'));
  if (K_string::readIntStrict(&module, moduleText.c_str()) != Ok || module < 1 || module > 99) return 1;
  if (K_string::readIntStrict(&pin, pinText) != Ok || pin < 1 || pin > pins) return 1;
  *out = U::internSymbol(
      U_string::fromUtf8String(std::to_string((module - 1) * 100) + "##" + std::to_string(pin - 1)).c_str());
  return Ok;
}

// Rail and pin are read into locals first, so the outputs change only when both are readable. Null
// texts are read as empty ones.
int FakeCatalogue::readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* type,
                                         const char16_t* railText, const char16_t* pinText, uint32_t* outRail,
                                         int32_t* outPin, const char16_t** outTemplate) {
  U_map* info = moduleTypeInfo(type ? type : defaultModuleType);
  // The caller's template counts only when the row's own type is custom_module; any other type
  // uses its record's rat.
  const char16_t* rat = type == S::custom_module.get() ? customTemplate : info ? info->wcsAtKey(S::rat.get()) : nullptr;
  uint32_t rail = 0;
  int32_t pin = 0;
  if (!rat || Vey_functions::readRailNumber(railText ? railText : u"", rat, &rail) != Ok ||
      Vey_functions::readPinNumber(pinText ? pinText : u"", rat, &pin) != Ok)
    return 1;
  *outRail = rail;
  *outPin = pin;
  // This hands out the pointer itself, not a copy: either the caller's customTemplate or the one
  // read from the record.
  if (outTemplate) *outTemplate = rat;
  return Ok;
}

U_map* FakeCatalogue::controllerInfo(U_symbol* key) { return key ? controllers_.getMapZ()->mapAtKey(key) : nullptr; }

// ---- FakeExporter ----------------------------------------------------------------------------

int FakeExporter::exportUniverse(Vey_exportRun& run) {
  // Null groupRows are recorded as a call with no rows and no sids.
  U_array* rows = run.groupRows;
  Call call;
  call.path = u8(run.path.c_str());
  call.rowCount = rows ? rows->length() : 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    int32_t sid = 0;
    rows->mapAtIndexZ(i)->intAtKeyPermissive(S::sid.get(), &sid);
    call.sids.push_back(sid);
  }
  call.textAsked = run.textWanted;
  call.mode = run.mode;
  call.groupCount = run.groupCount;
  call.universeIndex = run.universeIndex;
  calls.push_back(call);
  // A non-zero result returns after the call is logged but before run.result is touched, so the
  // caller sees a failure with nothing filled in.
  if (result != 0) return result;
  run.result.problems = U_val::newArray();
  for (const auto& p : problems) run.result.problems.push(U_val::newText(p.c_str()));
  // The text is set only when the run asks for it, while problems, status and the end marker are
  // set on every successful call.
  if (run.textWanted) run.result.fileText = U_val::newText(text.c_str(), int(text.size()));
  run.result.status = status;
  run.result.endMarker = kExportEndMarker;
  return 0;
}

// ---- RecordingPlatform ----------------------------------------------------------------------------

int RecordingPlatform::mdbInsertRows(const char16_t* database, const char16_t* statement, const char16_t* rowsText) {
  Insert insert;
  insert.database = u8(database);
  insert.statement = u8(statement);
  insert.rowsText = u8(rowsText);
  insert.boundArgument = U::newMdbInsertRowsArgument(database, statement, rowsText);
  // Taken before push_back, so the size is this insert's own index: failInsertAt 1 lets the first
  // insert through and fails the second, and -1 never matches.
  const bool fails = int(inserts.size()) == failInsertAt;
  inserts.push_back(insert);
  // The database has to exist already, since opening it for appending would otherwise create it. A
  // failed insert stays in inserts but adds nothing to the file.
  if (fails || !std::filesystem::is_regular_file(insert.database)) return 1;
  // The unnamed stream is closed at the end of this statement, so the row text is written out
  // before Ok is returned.
  std::ofstream(insert.database, std::ios::binary | std::ios::app) << insert.rowsText << "\n";
  return Ok;
}

bool RecordingPlatform::fileExists(const char16_t* pathname) {
  return pathname && std::filesystem::is_regular_file(u8(pathname));
}

int RecordingPlatform::copyFile(const char16_t* from, const char16_t* to, bool failIfExists, bool) {
  std::error_code error;
  // With copy_options::none, copy_file reports an error when the target exists, which gives the
  // failIfExists behaviour.
  auto options = failIfExists ? std::filesystem::copy_options::none : std::filesystem::copy_options::overwrite_existing;
  return std::filesystem::copy_file(u8(from), u8(to), options, error) && !error ? Ok : 1;
}

int RecordingPlatform::deleteFile(const char16_t* pathname) {
  std::error_code error;
  // remove returns false for a file that is not there, so deleting a missing file gives 1.
  return std::filesystem::remove(u8(pathname), error) ? Ok : 1;
}
