// The export manager: the exporter table, the export of a show unit by unit,
// the choice of each unit's exporter and extension, the dialog filter, the
// units' pathnames, the rows to export and the row messages.
#include "app/export/vey_exporter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/export/exporters/vey_apex_atf_exporter.h"
#include "app/export/exporters/vey_cobra_exporter.h"
#include "app/export/exporters/vey_csv_exporter.h"
#include "app/export/exporters/vey_explo_exporter.h"
#include "app/export/exporters/vey_firecontrol_exporter.h"
#include "app/export/exporters/vey_firelinxlt_exporter.h"
#include "app/export/exporters/vey_fireone_exporter.h"
#include "app/export/exporters/vey_firepioneer_exporter.h"
#include "app/export/exporters/vey_firetek_exporter.h"
#include "app/export/exporters/vey_galaxis_exporter.h"
#include "app/export/exporters/vey_parente_exporter.h"
#include "app/export/exporters/vey_piroshow_exporter.h"
#include "app/export/exporters/vey_pirotex_exporter.h"
#include "app/export/exporters/vey_pyrodigital_exporter.h"
#include "app/export/exporters/vey_pyroleda_exporter.h"
#include "app/export/exporters/vey_pyromac_exporter.h"
#include "app/export/exporters/vey_pyroneo_exporter.h"
#include "app/export/exporters/vey_pyroseeking_exporter.h"
#include "app/export/exporters/vey_pyrosoft_exporter.h"
#include "app/export/exporters/vey_pyrotronix_exporter.h"
#include "app/export/exporters/vey_rfremotech_exporter.h"
#include "app/export/exporters/vey_rjequipamentos_exporter.h"
#include "app/export/exporters/vey_starfire_exporter.h"
#include "app/export/vey_export_helpers.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

struct ExporterRow {
  U_symbol* (*controller)();
  int encodingKind;
};

// Index -> controller and encoding kind; row 0 stands for "no exporter".
// clang-format off
const ExporterRow kExporterTable[Vey_exporter::kNumExporters + 1] = {
    {[] { return static_cast<U_symbol*>(nullptr); }, 0},
    {[] { return S::apex.get(); }, 1},
    {[] { return S::cobra.get(); }, 1},
    {[] { return S::explo.get(); }, 3},
    {[] { return S::firecontrol.get(); }, 4},
    {[] { return S::fireone.get(); }, 5},
    {[] { return S::firetek.get(); }, 1},
    {[] { return S::parente.get(); }, 1},
    {[] { return S::piroshow.get(); }, 1},
    {[] { return S::pyrosoft.get(); }, 4},
    {[] { return S::starfire.get(); }, 1},
    {[] { return S::pyromac.get(); }, 1},
    {[] { return S::pyrotronix.get(); }, 1},
    {[] { return S::csv.get(); }, 4},
    {[] { return S::galaxis.get(); }, 2},
    {[] { return S::pyroleda.get(); }, 1},
    {[] { return S::pyrodigital.get(); }, 1},
    {[] { return S::pyroseeking.get(); }, 5},
    {[] { return S::firelinxLt.get(); }, 4},
    {[] { return S::pyroneo.get(); }, 1},
    {[] { return S::pirotex.get(); }, 4},
    {[] { return S::rfremotech.get(); }, 4},
    {[] { return S::rjequipamentos.get(); }, 2},
    {[] { return S::firepioneer.get(); }, 4},
};
// clang-format on

U_map* mapAt(U_array* array, uint32_t i) {
  U_map* m = nullptr;
  return array && array->getMapAtIndex(i, &m) == Ok ? m : nullptr;
}

std::u16string textOfVal(const U_val& v) {
  const char16_t* wcs = v.isSymbol() ? v.getSymbolZ()->name_ : v.getWcsPermissive();
  return wcs ? std::u16string(wcs) : std::u16string();
}

std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

void appendAll(U_val* into, const U_val& from) {
  for (uint32_t i = 0; from.isArray() && i < from.length(); ++i) into->push(from[U_val(int(i))]);
}

}  // namespace

int Vey_simpleExporterApi::exportUniverse(Vey_exporter&, Vey_exportShowApi*, U_array*, const char16_t*, U_symbol*,
                                          U_symbol*, U_symbol*, U_map*, int32_t, const char16_t*, U_val*, U_val*,
                                          U_val*, int32_t*, int32_t*, int32_t, int32_t, int32_t) {
  return 1;
}

// ---- The manager and its table --------------------------------------------------------

Vey_exporter::Vey_exporter(K_platformApi* platform, std::unique_ptr<Vey_exportCatalogueApi> catalogue)
    : platform_(platform),
      catalogue_(std::move(catalogue)),
      apexAtf_(std::make_unique<Vey_apexAtfExporter>()),
      cobra_(std::make_unique<Vey_cobraExporter>()),
      csv_(std::make_unique<Vey_csvExporter>()),
      explo_(std::make_unique<Vey_exploExporter>()),
      pyromac_(std::make_unique<Vey_pyromacExporter>()),
      fireControl_(std::make_unique<Vey_fireControlExporter>()),
      firePioneer_(std::make_unique<Vey_firePioneerExporter>()),
      firelinxLt_(std::make_unique<Vey_firelinxLtExporter>()),
      fireTek_(std::make_unique<Vey_fireTekExporter>()),
      fireOne_(std::make_unique<Vey_fireOneExporter>()),
      pyrotronix_(std::make_unique<Vey_pyrotronixExporter>()),
      rfremotech_(std::make_unique<Vey_rfremotechExporter>()),
      rjequipamentos_(std::make_unique<Vey_rjequipamentosExporter>()),
      starfire_(std::make_unique<Vey_starfireExporter>()),
      pyrodigital_(std::make_unique<Vey_pyrodigitalExporter>()),
      pyroleda_(std::make_unique<Vey_pyroledaExporter>()),
      pyroseeking_(std::make_unique<Vey_pyroseekingExporter>()),
      pyroneo_(std::make_unique<Vey_pyroneoExporter>()),
      galaxis_(std::make_unique<Vey_galaxisExporter>()),
      parente_(std::make_unique<Vey_parenteExporter>()),
      piroshow_(std::make_unique<Vey_piroshowExporter>()),
      pirotex_(std::make_unique<Vey_pirotexExporter>()),
      pyroSoft_(std::make_unique<Vey_pyroSoftExporter>()) {
  exporters_.fill(&notSupported_);
  setExporter(indexOfController(S::apex.get()), apexAtf_.get());
  setExporter(indexOfController(S::cobra.get()), cobra_.get());
  setExporter(indexOfController(S::csv.get()), csv_.get());
  setExporter(indexOfController(S::explo.get()), explo_.get());
  setExporter(indexOfController(S::pyromac.get()), pyromac_.get());
  setExporter(indexOfController(S::firecontrol.get()), fireControl_.get());
  setExporter(indexOfController(S::firepioneer.get()), firePioneer_.get());
  setExporter(indexOfController(S::firelinxLt.get()), firelinxLt_.get());
  setExporter(indexOfController(S::firetek.get()), fireTek_.get());
  setExporter(indexOfController(S::fireone.get()), fireOne_.get());
  setExporter(indexOfController(S::pyrotronix.get()), pyrotronix_.get());
  setExporter(indexOfController(S::rfremotech.get()), rfremotech_.get());
  setExporter(indexOfController(S::rjequipamentos.get()), rjequipamentos_.get());
  setExporter(indexOfController(S::starfire.get()), starfire_.get());
  setExporter(indexOfController(S::pyrodigital.get()), pyrodigital_.get());
  setExporter(indexOfController(S::pyroleda.get()), pyroleda_.get());
  setExporter(indexOfController(S::pyroseeking.get()), pyroseeking_.get());
  setExporter(indexOfController(S::pyroneo.get()), pyroneo_.get());
  setExporter(indexOfController(S::galaxis.get()), galaxis_.get());
  setExporter(indexOfController(S::parente.get()), parente_.get());
  setExporter(indexOfController(S::piroshow.get()), piroshow_.get());
  setExporter(indexOfController(S::pirotex.get()), pirotex_.get());
  setExporter(indexOfController(S::pyrosoft.get()), pyroSoft_.get());
}

Vey_exporter::~Vey_exporter() = default;

void Vey_exporter::setExporter(int index, Vey_simpleExporterApi* exporter) {
  if (index < 1 || index > kNumExporters) return;
  exporters_[size_t(index)] = exporter ? exporter : &notSupported_;
}

Vey_simpleExporterApi* Vey_exporter::exporter(int index) const {
  return index >= 1 && index <= kNumExporters ? exporters_[size_t(index)] : nullptr;
}

U_symbol* Vey_exporter::controllerOfIndex(int index) {
  return index >= 1 && index <= kNumExporters ? kExporterTable[index].controller() : nullptr;
}

int Vey_exporter::indexOfController(U_symbol* controller) {
  if (!controller) return 0;
  for (int i = 1; i <= kNumExporters; ++i)
    if (kExporterTable[i].controller() == controller) return i;
  return 0;
}

int Vey_exporter::encodingKindOfIndex(int index) {
  return index >= 1 && index <= kNumExporters ? kExporterTable[index].encodingKind : 0;
}

// ---- Module types of rows ----------------------------------------------------------------

namespace Vey_exportRows {

bool isBlankText(const U_val& value) {
  if (value.isUndefined()) return true;
  const char16_t* text = value.isSymbol() ? value.getSymbolZ()->name_ : value.getWcsPermissive();
  return !text || U_string::isAllWhitespace(text);
}

U_symbol* moduleTypeOfRow(U_map* row, U_symbol* defaultModuleType) {
  if (!row) return nullptr;
  if (U_symbol* own = row->symbolAtKey(S::moduleType.get())) return own;
  if (row->containsKey(S::pinAddress.get()) && !isBlankText(row->valAtKey(S::pinAddress.get())))
    return defaultModuleType;
  return nullptr;
}

U_symbol* firstModuleTypeOfRows(U_array* rows, U_symbol* defaultModuleType) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_symbol* type = moduleTypeOfRow(mapAt(rows, i), defaultModuleType);
    if (type && type != S::custom_module.get()) return type;
  }
  return nullptr;
}

namespace {

bool groupHolds(U_array* group, U_symbol* type) {
  for (uint32_t i = 0; group && i < group->length(); ++i) {
    U_symbol* s = nullptr;
    if (group->getSymbolAtIndex(i, &s) == Ok && s == type) return true;
  }
  return false;
}

// Walks the rows that have a module type and the groups that hold it (every
// such group, or only the first one when firstGroupOnly): the first group met
// is the reference, and every other (row, group) pair counts; the first row of
// such a pair is kept.
void countOutsideReference(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                           U_symbol* defaultModuleType, bool firstGroupOnly) {
  int32_t count = 0;
  U_val first;
  int reference = -1;
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = mapAt(rows, r);
    U_symbol* type = moduleTypeOfRow(row, defaultModuleType);
    for (uint32_t g = 0; type && groups && g < groups->length(); ++g) {
      U_array* group = nullptr;
      if (groups->getArrayAtIndex(g, &group) != Ok || !groupHolds(group, type)) continue;
      if (reference < 0) reference = int(g);
      if (int(g) != reference) {
        ++count;
        if (first.isUndefined()) first = U_val(true, row);
      }
      if (firstGroupOnly) break;
    }
  }
  *outCount = count;
  *outFirstRow = first;
}

}  // namespace

int moduleTypeGroupConflicts(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                             U_symbol* defaultModuleType) {
  countOutsideReference(outCount, outFirstRow, rows, groups, defaultModuleType, false);
  return Ok;
}

int countIncompatibleModuleTypes(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* classes,
                                 U_symbol* defaultModuleType) {
  countOutsideReference(outCount, outFirstRow, rows, classes, defaultModuleType, true);
  return Ok;
}

}  // namespace Vey_exportRows

using Vey_exportRows::moduleTypeOfRow;

// ---- Choosing exporters and extensions --------------------------------------------------

int Vey_exporter::exporterIndexForEvents(U_array* rows, U_symbol* defaultModuleType,
                                         U_symbol* customModuleControllerType, U_symbol*, U_symbol** outControllerType,
                                         bool* outSemiAuto, U_val* outOffendingRow, U_symbol** outModuleType) {
  U_symbol* moduleType = nullptr;
  U_val candidate;
  bool firstPassDecided = false;
  for (uint32_t i = 0; rows && i < rows->length() && !firstPassDecided; ++i) {
    U_symbol* type = moduleTypeOfRow(mapAt(rows, i), defaultModuleType);
    if (type && type != S::custom_module.get()) {
      moduleType = type == S::tx_empty.get() ? defaultModuleType : type;
      firstPassDecided = true;
    }
  }
  if (!firstPassDecided) {
    for (uint32_t i = 0; rows && i < rows->length() && candidate.isUndefined(); ++i) {
      U_map* row = mapAt(rows, i);
      U_symbol* own = row ? row->symbolAtKey(S::moduleType.get()) : nullptr;
      if (own && own != S::tx_empty.get()) {
        moduleType = own;
        candidate = U_val(true, row);
      }
    }
    if (candidate.isUndefined()) moduleType = defaultModuleType;
  }
  U_symbol* controller =
      catalogue_->controllerTypeOfModuleType(moduleType ? moduleType : S::tx_empty.get(), customModuleControllerType);
  int index = indexOfController(controller);
  if (index == 0) {
    if (outSemiAuto) *outSemiAuto = false;
    if (outControllerType) *outControllerType = nullptr;
    if (outModuleType) *outModuleType = nullptr;
    if (outOffendingRow) *outOffendingRow = candidate;
    return 0;
  }
  bool semiAuto = false;
  if (moduleType != S::custom_module.get())
    if (U_map* info = catalogue_->moduleTypeInfo(moduleType)) semiAuto = info->boolAtKey(S::isSemiAuto.get());
  if (outSemiAuto) *outSemiAuto = semiAuto;
  if (outOffendingRow) *outOffendingRow = U_val();
  if (outControllerType) *outControllerType = controller;
  if (outModuleType) *outModuleType = moduleType;
  return index;
}

int Vey_exporter::exportFileExtension(U_symbol** outExtension, U_symbol* moduleType,
                                      U_symbol* customModuleControllerType, U_symbol*, bool customModuleIsSemiAuto) {
  U_val own;
  if (catalogue_->filenameExtensionOfModuleType(moduleType, &own) == Ok && own.isDefined()) {
    *outExtension = own.toSymbol();
    return Ok;
  }
  U_symbol* controller = catalogue_->controllerTypeOfModuleType(moduleType, customModuleControllerType);
  U_val name, fullyAuto, semiAutoExtension;
  if (!controller || catalogue_->controllerFileInfo(controller, &name, &fullyAuto, &semiAutoExtension) != Ok) return 1;
  bool semiAuto = customModuleIsSemiAuto;
  if (moduleType != S::custom_module.get()) {
    U_map* info = catalogue_->moduleTypeInfo(moduleType);
    semiAuto = info && info->boolAtKey(S::isSemiAuto.get());
  }
  *outExtension = (semiAuto && semiAutoExtension.isDefined() ? semiAutoExtension : fullyAuto).toSymbol();
  return Ok;
}

int Vey_exporter::timeUnitOfModuleType(int* outCode, bool* outSemiAuto, U_symbol* moduleType,
                                       U_symbol* customModuleTimeUnit, bool customModuleIsSemiAuto) {
  if (!moduleType) return 1;
  U_symbol* unit = nullptr;
  bool semiAuto = false;
  if (moduleType == S::custom_module.get()) {
    unit = customModuleTimeUnit;
    semiAuto = customModuleIsSemiAuto;
  } else if (U_map* info = catalogue_->moduleTypeInfo(moduleType)) {
    unit = info->symbolAtKey(S::timeUnit.get());
    semiAuto = info->boolAtKey(S::isSemiAuto.get());
  }
  if (outCode) *outCode = Vey_exportHelpers::timeUnitCodeOfSymbol(unit);
  if (outSemiAuto) *outSemiAuto = semiAuto;
  return Ok;
}

// ---- Units, pathnames and the dialog filter ----------------------------------------------

U_val Vey_exporter::universePathname(const char16_t* basePath, int32_t groupIndex, int32_t groupCount) {
  if (!basePath) basePath = u"";
  if (groupCount < 2) return U_val::newText(basePath);
  std::u16string name = takeText(platform_->newPathnameWithoutExtension(basePath));
  name += u"_" + textOfVal(U_val(false, U::format(u"~d", U_val(groupIndex + 1))));
  if (const char16_t* ext = platform_->knownExtension(basePath)) name += std::u16string(u".") + ext;
  return U_val::newText(name.c_str(), int(name.size()));
}

U_val Vey_exporter::splitGroupsByController(U_symbol* customModuleControllerType, U_array* universes,
                                            U_symbol* defaultModuleType) {
  U_val out = U_val::newArray();
  for (uint32_t u = 0; universes && u < universes->length(); ++u) {
    U_array* rows = nullptr;
    if (universes->getArrayAtIndex(u, &rows) != Ok) continue;
    std::vector<std::pair<U_symbol*, U_val>> groups;
    for (uint32_t r = 0; r < rows->length(); ++r) {
      U_map* row = mapAt(rows, r);
      U_symbol* type = moduleTypeOfRow(row, defaultModuleType);
      U_symbol* controller = type ? catalogue_->controllerTypeOfModuleType(type, customModuleControllerType) : nullptr;
      if (!controller) controller = S::banana.get();
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == controller; });
      if (it == groups.end()) it = groups.insert(groups.end(), {controller, U_val::newArray()});
      it->second.push(rows->valAtIndex(r));
    }
    for (auto& g : groups) out.push(g.second);
  }
  return out;
}

int Vey_exporter::exportFileFilter(Vey_exportShowApi* show, U_val* outFilter, U_val* outDefaultExtension) {
  U_symbol* defaultModuleType = nullptr;
  U_symbol* customController = nullptr;
  U_symbol* customTimeUnit = nullptr;
  U_val rows = U_val::newArray();
  if (show) {
    const Vey_perShowSettingsRecord& settings = show->perShowSettings();
    defaultModuleType = settings.defaultModuleType;
    customController = settings.customModuleControllerType;
    customTimeUnit = settings.customModuleTimeUnit;
    int32_t missing = 0;
    U_val firstMissing;
    rows = scriptRowsForExport(show, &missing, &firstMissing, defaultModuleType);
  }
  U_val universes(false, rows.getArrayZ()->newGroupMaps(U_val(S::universe.get()), false));
  bool semiAuto = false;
  timeUnitOfModuleType(nullptr, &semiAuto, defaultModuleType, customTimeUnit, false);
  std::vector<U_symbol*> controllers;
  U_symbol* moduleType = nullptr;
  for (uint32_t u = 0; u < universes.length(); ++u) {
    U_symbol* controller = nullptr;
    U_symbol* type = nullptr;
    bool unitSemiAuto = false;
    if (exporterIndexForEvents(universes.getArrayZ()->arrayAtIndexZ(u), defaultModuleType, customController,
                               customTimeUnit, &controller, &unitSemiAuto, nullptr, &type) == 0)
      continue;
    if (controllers.empty()) semiAuto = unitSemiAuto;
    if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
      controllers.push_back(controller);
    moduleType = type;
  }
  if (controllers.empty()) controllers.push_back(S::csv.get());
  U_val moduleExtension;
  if (moduleType) catalogue_->filenameExtensionOfModuleType(moduleType, &moduleExtension);
  std::u16string filter, defaultExtension;
  for (size_t i = 0; i < controllers.size(); ++i) {
    U_val name, fullyAuto, semiAutoExtension;
    if (catalogue_->controllerFileInfo(controllers[i], &name, &fullyAuto, &semiAutoExtension) != Ok) continue;
    std::u16string fully = textOfVal(fullyAuto), semi = textOfVal(semiAutoExtension);
    if (i == 0) {
      defaultExtension = semiAuto && semiAutoExtension.isDefined() ? semi : fully;
      if (moduleExtension.isDefined()) defaultExtension = textOfVal(moduleExtension);
    }
    filter += textOfVal(name) + u"\\*.";
    if (moduleExtension.isDefined()) filter += textOfVal(moduleExtension);
    else if (semiAutoExtension.isDefined() && semi != fully) filter += fully + u";*." + semi;
    else filter += fully;
    filter += u"\\";
  }
  filter += u"\\";
  *outFilter = U_val::newText(filter.c_str(), int(filter.size()));
  *outDefaultExtension = U_val::newText(defaultExtension.c_str(), int(defaultExtension.size()));
  return Ok;
}

// ---- Rows and messages --------------------------------------------------------------------

U_val Vey_exporter::scriptRowsForExport(Vey_exportShowApi* show, int32_t* outMissingCount, U_val* outFirstMissingRow,
                                        U_symbol* defaultModuleType) {
  U_array* all = show ? show->scriptRows() : nullptr;
  std::vector<U_val> kept;
  int32_t missing = 0;
  U_val firstMissing;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = mapAt(all, i);
    if (!row) continue;
    U_symbol* type = moduleTypeOfRow(row, defaultModuleType);
    if (type && type != S::tx_empty.get()) {
      kept.push_back(U_val(true, row));
    } else {
      if (missing++ == 0) firstMissing = U_val(true, row);
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const U_val& a, const U_val& b) {
    for (U_symbol* key : {S::actionTime.get(), S::position.get(), S::sid.get()}) {
      int c = U_val::compare(a.getMapZ()->valAtKey(key), b.getMapZ()->valAtKey(key));
      if (c != 0) return c < 0;
    }
    return false;
  });
  U_val out = U_val::newArray();
  for (const U_val& row : kept) out.push(row);
  if (outMissingCount) *outMissingCount = missing;
  if (outFirstMissingRow) *outFirstMissingRow = firstMissing;
  return out;
}

U_val Vey_exporter::eventMessage(Vey_exportShowApi* show, const char16_t* message, int32_t count, U_map* row) {
  if (!message) message = u"";
  if (!show) return U_val(false, U::format(u"Show=NULL (test case) ~p", U_val(message)));
  int32_t sid = 0;
  if (!row || row->intAtKeyPermissive(S::sid.get(), &sid) != Ok) return U_val::newText(u"||Internal error");
  U_val timeText = show->actionTimeText(sid);
  if (timeText.isUndefined()) timeText = U_val(u"||(no time)");
  const char16_t* prefix = u"";
  if (message[0] == u'|' && message[1] == u'|') {
    prefix = u"||";
    message += 2;
  }
  if (count == -1) return U_val(false, U::format(u"~p~p ~p", U_val(prefix), timeText, U_val(message)));
  return U_val(false, U::format(u"~p~p (~p) ~p", U_val(prefix), timeText, U_val(count), U_val(message)));
}

// ---- The export ------------------------------------------------------------------------------

int Vey_exporter::exportScript(Vey_exportShowApi* show, const char16_t* path, U_val* problems, U_val* summary,
                               int32_t* status, bool checkOnly, int32_t mode) {
  if (!path) path = u"";
  Vey_perShowSettingsRecord none;
  const Vey_perShowSettingsRecord& settings = show ? show->perShowSettings() : none;
  const char16_t* customTemplate = settings.railAddressTemplateText();
  U_symbol* customController = settings.customModuleControllerType;
  U_symbol* defaultModuleType = settings.defaultModuleType;
  U_symbol* customTimeUnit = settings.customModuleTimeUnit;
  int32_t offsetMs = settings.offsetMs;
  U_map* partNumbers = show ? show->partNumbersMap() : nullptr;
  U_val partsHolder;
  if (!partNumbers) {
    partsHolder = U_val::newMap();
    partNumbers = partsHolder.getMapZ();
  }

  int32_t missingCount = 0;
  U_val firstMissing;
  U_val rows = scriptRowsForExport(show, &missingCount, &firstMissing, defaultModuleType);
  U_val universes(false, rows.getArrayZ()->newGroupMaps(U_val(S::universe.get()), false));
  U_val units = splitGroupsByController(customController, universes.getArrayZ(), defaultModuleType);
  const int32_t unitCount = int32_t(units.length());

  auto failWith = [&](const U_val& message) {
    if (problems) *problems = U_val::newArray({message});
    if (summary) *summary = U_val::newArray();
    if (status) *status = ExportStatusFailed;
    return Ok;
  };
  if (unitCount == 0) return failWith(U_val::newText(u"||No events to export."));
  for (int32_t j = 0; j < unitCount; ++j) {
    U_val offending;
    if (exporterIndexForEvents(units.getArrayZ()->arrayAtIndexZ(uint32_t(j)), defaultModuleType, customController,
                               customTimeUnit, nullptr, nullptr, &offending, nullptr) != 0)
      continue;
    if (offending.isMap()) return failWith(eventMessage(show, u"||Invalid module type.", -1, offending.getMapZ()));
    return failWith(U_val::newText(u"||Invalid default module type."));
  }

  U_val allProblems = U_val::newArray();
  U_val allSummary = U_val::newArray({U_val(false, U::format(u"||Universes: {{~p}}", U_val(unitCount)))});
  int32_t overall = ExportStatusDone;
  for (int32_t j = 0; j < unitCount; ++j) {
    U_array* unit = units.getArrayZ()->arrayAtIndexZ(uint32_t(j));
    U_symbol* controller = nullptr;
    U_symbol* moduleType = nullptr;
    int index = exporterIndexForEvents(unit, defaultModuleType, customController, customTimeUnit, &controller, nullptr,
                                       nullptr, &moduleType);
    U_symbol* extension = S::txt.get();
    if (moduleType) exportFileExtension(&extension, moduleType, customController, customTimeUnit, false);
    U_val unitPath = path[0] ? universePathname(path, j, unitCount) : U_val::newText(u"");
    U_val unitProblems, unitSummary;
    int32_t unitStatus = ExportStatusDone;
    if (writeExport(exporters_[size_t(index)], show, customTemplate, customController, defaultModuleType,
                    customTimeUnit, partNumbers, encodingKindOfIndex(index), unit, offsetMs,
                    unitPath.stringOrArrayStringBuffer(), &unitProblems, &unitSummary, &unitStatus, checkOnly, mode,
                    unitCount, extension->name_, j) != Ok)
      return 1;
    if (unitStatus == ExportStatusFailed) overall = ExportStatusFailed;
    else if (unitStatus == ExportStatusDoneWithMessages && overall == ExportStatusDone)
      overall = ExportStatusDoneWithMessages;
    appendAll(&allProblems, unitProblems);
    appendAll(&allSummary, unitSummary);
  }
  // Every check run says how many rows it left out for lack of a module type.
  const bool checkRun = checkOnly || mode != ExportModeExport;
  if (missingCount > 0 && checkRun) {
    allProblems.getArrayZ()->pushFront(eventMessage(show, u"||Missing module type (usually an empty cue).",
                                                    missingCount,
                                                    firstMissing.isMap() ? firstMissing.getMapZ() : nullptr));
    if (overall == ExportStatusDone) overall = ExportStatusDoneWithMessages;
  }
  if (problems) *problems = allProblems;
  if (summary) *summary = allSummary;
  if (status) *status = overall;
  return Ok;
}

// ---- Multi-part texts --------------------------------------------------------------------------

int Vey_exporter::extractMultiPartFiles(U_array* texts, U_array* names, const uint8_t* bytes, uint32_t byteCount,
                                        const char16_t* basePath, const char16_t* extension, int encodingKind) {
  if (encodingKind < 1 || encodingKind > 3) return 1;
  std::u16string_view ext(extension ? extension : u"");
  if (ext == u"sem" || ext == u"fir" || ext == u"mdb") return 1;
  std::vector<std::pair<std::u16string, std::pair<uint32_t, uint32_t>>> parts;
  uint32_t openStart = 0;
  bool open = false;
  for (uint32_t i = 0; i + 1 < byteCount; ++i) {
    if (bytes[i] != '#' || bytes[i + 1] != '{') continue;
    if (open) parts.back().second.second = i;
    uint32_t close = i + 2;
    while (close < byteCount && bytes[close] != '}') ++close;
    if (close + 1 >= byteCount || bytes[close + 1] != '#') return 1;
    std::u16string name;
    for (uint32_t k = i + 2; k < close; ++k) name.push_back(char16_t(bytes[k]));
    openStart = close + 2;
    parts.push_back({name, {openStart, byteCount}});
    open = true;
    i = close + 1;
  }
  if (parts.empty()) return 1;
  for (const auto& [name, range] : parts) {
    std::u16string pathname = std::u16string(basePath ? basePath : u"") + name + u"." + std::u16string(ext);
    texts->push(U_val(false, new U_array(bytes + range.first, range.second - range.first)));
    names->push(U_val::newText(pathname.c_str(), int(pathname.size())));
  }
  return Ok;
}
