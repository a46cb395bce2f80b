// The export manager: the exporter table, the export of a show unit by unit,
// the choice of each unit's exporter and extension, the dialog filter, the
// units' pathnames and the rows to export.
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
#include "app/export/vey_export_rows.h"
#include "app/export/vey_export_stages.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The module types of a unit's rows as the firing-system lists name them,
// in the order they first come: the summary says what the script was
// written for, not only for which controller. Undefined for no rows.
U_val newModuleTypesLine(Vey_exportCatalogueApi* catalogue, U_array* rows, U_symbol* defaultModuleType) {
  std::vector<U_symbol*> seen;
  std::u16string names;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->valAtIndex(i).getMapZ();
    U_symbol* type = row ? Vey_exportRows::moduleTypeOfRow(row, defaultModuleType) : nullptr;
    if (!type || std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
    seen.push_back(type);
    U_map* info = catalogue ? catalogue->moduleTypeInfo(type) : nullptr;
    const char16_t* name = info ? info->wcsAtKey(S::capitalName.get()) : nullptr;
    if (!names.empty()) names += u", ";
    names += name ? name : type->name_;
  }
  if (names.empty()) return U_val();
  return U_val(false, U::format(u"||Module types: {{~p}}", U_val::newText(names.c_str())));
}

struct ExporterRow {
  U_symbol* (*controller)();
  int encodingKind;
  // Makes the index's exporter; null only in row 0.
  std::unique_ptr<Vey_simpleExporterApi> (*make)();
};

template <class Exporter>
std::unique_ptr<Vey_simpleExporterApi> make() {
  return std::make_unique<Exporter>();
}

// Index -> controller, encoding kind and exporter; row 0 stands for "no
// exporter".
// clang-format off
const ExporterRow kExporterTable[Vey_exporter::kNumExporters + 1] = {
    {[] { return static_cast<U_symbol*>(nullptr); }, 0, nullptr},
    {[] { return S::apex.get(); }, 1, make<Vey_apexAtfExporter>},
    {[] { return S::cobra.get(); }, 1, make<Vey_cobraExporter>},
    {[] { return S::explo.get(); }, 3, make<Vey_exploExporter>},
    {[] { return S::firecontrol.get(); }, 4, make<Vey_fireControlExporter>},
    {[] { return S::fireone.get(); }, 5, make<Vey_fireOneExporter>},
    {[] { return S::firetek.get(); }, 1, make<Vey_fireTekExporter>},
    {[] { return S::parente.get(); }, 1, make<Vey_parenteExporter>},
    {[] { return S::piroshow.get(); }, 1, make<Vey_piroshowExporter>},
    {[] { return S::pyrosoft.get(); }, 4, make<Vey_pyroSoftExporter>},
    {[] { return S::starfire.get(); }, 1, make<Vey_starfireExporter>},
    {[] { return S::pyromac.get(); }, 1, make<Vey_pyromacExporter>},
    {[] { return S::pyrotronix.get(); }, 1, make<Vey_pyrotronixExporter>},
    {[] { return S::csv.get(); }, 4, make<Vey_csvExporter>},
    {[] { return S::galaxis.get(); }, 2, make<Vey_galaxisExporter>},
    {[] { return S::pyroleda.get(); }, 1, make<Vey_pyroledaExporter>},
    {[] { return S::pyrodigital.get(); }, 1, make<Vey_pyrodigitalExporter>},
    {[] { return S::pyroseeking.get(); }, 5, make<Vey_pyroseekingExporter>},
    {[] { return S::firelinxLt.get(); }, 4, make<Vey_firelinxLtExporter>},
    {[] { return S::pyroneo.get(); }, 1, make<Vey_pyroneoExporter>},
    {[] { return S::pirotex.get(); }, 4, make<Vey_pirotexExporter>},
    {[] { return S::rfremotech.get(); }, 4, make<Vey_rfremotechExporter>},
    {[] { return S::rjequipamentos.get(); }, 2, make<Vey_rjequipamentosExporter>},
    {[] { return S::firepioneer.get(); }, 4, make<Vey_firePioneerExporter>},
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

// ---- The manager and its table --------------------------------------------------------

Vey_exporter::Vey_exporter(K_platformApi* platform, std::unique_ptr<Vey_exportCatalogueApi> catalogue)
    : platform_(platform), catalogue_(std::move(catalogue)) {
  exporters_.fill(&notSupported_);
  for (int i = 1; i <= kNumExporters; ++i) {
    made_[size_t(i)] = kExporterTable[i].make();
    exporters_[size_t(i)] = made_[size_t(i)].get();
  }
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

using Vey_exportRows::moduleTypeOfRow;

// ---- Choosing exporters and extensions --------------------------------------------------

int Vey_exporter::exporterIndexForEvents(U_array* rows, U_symbol* defaultModuleType,
                                         U_symbol* customModuleControllerType, U_symbol** outControllerType,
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
                                      U_symbol* customModuleControllerType, bool customModuleIsSemiAuto) {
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

// ---- Units, pathnames and the dialog filter ----------------------------------------------

U_val Vey_exporter::universePathname(const char16_t* basePath, int32_t groupIndex, int32_t groupCount) {
  if (!basePath) basePath = u"";
  if (groupCount < 2) return U_val::newText(basePath);
  std::u16string name = takeText(K_fileNames::newPathnameWithoutExtension(basePath));
  name += u"_" + textOfVal(U_val(false, U::format(u"~d", U_val(groupIndex + 1))));
  if (const char16_t* ext = K_fileNames::knownExtension(basePath)) name += std::u16string(u".") + ext;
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
  U_val rows = U_val::newArray();
  if (show) {
    const Vey_perShowSettingsRecord& settings = show->perShowSettings();
    defaultModuleType = settings.defaultModuleType;
    customController = settings.customModuleControllerType;
    int32_t missing = 0;
    U_val firstMissing;
    rows = scriptRowsForExport(show, &missing, &firstMissing, defaultModuleType);
  }
  U_val universes(false, rows.getArrayZ()->newGroupMaps(U_val(S::universe.get()), false));
  bool semiAuto = false;
  Vey_exportStages::timeUnitOfModuleType(newRun(show, ExportModeExport), nullptr, &semiAuto, defaultModuleType, false);
  std::vector<U_symbol*> controllers;
  U_symbol* moduleType = nullptr;
  for (uint32_t u = 0; u < universes.length(); ++u) {
    U_symbol* controller = nullptr;
    U_symbol* type = nullptr;
    bool unitSemiAuto = false;
    if (exporterIndexForEvents(universes.getArrayZ()->arrayAtIndexZ(u), defaultModuleType, customController,
                               &controller, &unitSemiAuto, nullptr, &type) == 0)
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

// ---- The export ------------------------------------------------------------------------------

Vey_exportRun Vey_exporter::newRun(Vey_exportShowApi* show, int32_t mode) const {
  Vey_exportRun run;
  run.catalogue = catalogue_.get();
  run.platform = platform_;
  run.show = show;
  run.mode = mode;
  if (show) {
    const Vey_perShowSettingsRecord& settings = show->perShowSettings();
    run.customModuleRailAddressTemplate = settings.railAddressTemplateText();
    run.customModuleControllerType = settings.customModuleControllerType;
    run.defaultModuleType = settings.defaultModuleType;
    run.customModuleTimeUnit = settings.customModuleTimeUnit;
    run.offsetMs = settings.offsetMs;
    run.partNumbers = show->partNumbersMap();
  }
  if (!run.partNumbers) {
    run.ownPartNumbers = U_val::newMap();
    run.partNumbers = run.ownPartNumbers.getMapZ();
  }
  return run;
}

int Vey_exporter::exportScript(Vey_exportShowApi* show, const char16_t* path, U_val* problems, U_val* summary,
                               int32_t* status, bool checkOnly, int32_t mode) {
  if (!path) path = u"";
  const Vey_exportRun showRun = newRun(show, mode);
  U_symbol* customController = showRun.customModuleControllerType;
  U_symbol* defaultModuleType = showRun.defaultModuleType;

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
  // Events without an address are left out: when that leaves none, the
  // show is not empty, and the designer is told what to do.
  if (unitCount == 0 && missingCount == 1)
    return failWith(
        U_val::newText(u"||No events to export: the show's one event has no address: address the show first."));
  if (unitCount == 0 && missingCount > 1)
    return failWith(U_val(false, U::format(u"||No events to export: none of the {{~p}} events has an address: address "
                                           u"the show first.",
                                           U_val(missingCount))));
  if (unitCount == 0) return failWith(U_val::newText(u"||No events to export."));
  for (int32_t j = 0; j < unitCount; ++j) {
    U_val offending;
    if (exporterIndexForEvents(units.getArrayZ()->arrayAtIndexZ(uint32_t(j)), defaultModuleType, customController,
                               nullptr, nullptr, &offending, nullptr) != 0)
      continue;
    if (offending.isMap())
      return failWith(Vey_exportRows::eventMessage(show, u"||Invalid module type.", -1, offending.getMapZ()));
    return failWith(U_val::newText(u"||Invalid default module type."));
  }
  // An export whose script would be an Access database says so in its
  // check run, the first thing the export command runs, before it asks for
  // a file name: no such file can be written here. The units still run, so
  // the problems of the show are named too, but nothing is written.
  U_val accessRefusal;
  if (mode == ExportModeExport && !(platform_ && platform_->canWriteAccessDatabases())) {
    for (int32_t j = 0; j < unitCount && accessRefusal.isUndefined(); ++j) {
      U_symbol* controller = nullptr;
      const int index = exporterIndexForEvents(units.getArrayZ()->arrayAtIndexZ(uint32_t(j)), defaultModuleType,
                                               customController, &controller, nullptr, nullptr, nullptr);
      if (encodingKindOfIndex(index) != 5) continue;
      U_val name, fullyAuto, semiAuto;
      if (catalogue_->controllerFileInfo(controller, &name, &fullyAuto, &semiAuto) != Ok) name = U_val(controller);
      accessRefusal = U_val(false, U::format(u"||{{~p}} scripts are Access database files, which cannot be written "
                                             u"on this system.",
                                             name));
    }
  }
  const bool writable = accessRefusal.isUndefined();

  U_val allProblems, allSummary;
  int32_t overall = ExportStatusDone;
  // Every unit's run, made in the first pass.
  std::vector<Vey_exportRun> runs;
  std::vector<int> indices;
  std::vector<U_symbol*> extensions;
  for (int32_t j = 0; j < unitCount; ++j) {
    U_array* unit = units.getArrayZ()->arrayAtIndexZ(uint32_t(j));
    U_symbol* controller = nullptr;
    U_symbol* moduleType = nullptr;
    indices.push_back(
        exporterIndexForEvents(unit, defaultModuleType, customController, &controller, nullptr, nullptr, &moduleType));
    U_symbol* extension = S::txt.get();
    if (moduleType) exportFileExtension(&extension, moduleType, customController, false);
    extensions.push_back(extension);
    // Each unit gets a run of its own: the stages keep their state in it.
    Vey_exportRun run = showRun;
    run.groupRows = unit;
    run.groupCount = unitCount;
    run.universeIndex = j;
    run.textWanted = !checkOnly;
    runs.push_back(std::move(run));
  }
  // Runs every unit; a unit writes its file only when write is set, from the
  // text made before when there is one.
  auto runUnits = [&](bool write, bool madeBefore) {
    allProblems = U_val::newArray();
    allSummary = U_val::newArray({U_val(false, U::format(u"||Universes: {{~p}}", U_val(unitCount)))});
    overall = ExportStatusDone;
    for (int32_t j = 0; j < unitCount; ++j) {
      Vey_exportRun& run = runs[size_t(j)];
      U_val unitPath = path[0] ? universePathname(path, j, unitCount) : U_val::newText(u"");
      run.writeFile = write;
      run.madeBefore = madeBefore;
      if (writeExport(exporters_[size_t(indices[size_t(j)])], run, encodingKindOfIndex(indices[size_t(j)]),
                      unitPath.stringOrArrayStringBuffer(), extensions[size_t(j)]->name_) != Ok)
        return 1;
      const int32_t unitStatus = run.result.status;
      if (unitStatus == ExportStatusFailed) overall = ExportStatusFailed;
      else if (unitStatus == ExportStatusDoneWithMessages && overall == ExportStatusDone)
        overall = ExportStatusDoneWithMessages;
      appendAll(&allProblems, run.result.problems);
      appendAll(&allSummary, run.result.summary);
      if (run.result.summary.isArray() && run.result.summary.length() > 0) {
        U_val line = newModuleTypesLine(catalogue_.get(), run.groupRows, defaultModuleType);
        if (line.isDefined()) allSummary.push(line);
      }
    }
    return 0;
  };
  // A script of several universes is written whole or not at all: every
  // universe is made first, and one that is refused leaves every previous
  // file as it was, not the first universes new beside the old rest.
  if (!checkOnly && unitCount > 1) {
    if (runUnits(false, false) != 0) return 1;
    if (writable && overall != ExportStatusFailed && runUnits(true, true) != 0) return 1;
  } else if (runUnits(writable, false) != 0) {
    return 1;
  }
  if (!writable) {
    allProblems.push(accessRefusal);
    allSummary = U_val::newArray();
    overall = ExportStatusFailed;
  }
  // Every check run says how many rows it left out for lack of a module type.
  const bool checkRun = checkOnly || mode != ExportModeExport;
  if (missingCount > 0 && checkRun) {
    allProblems.getArrayZ()->pushFront(
        Vey_exportRows::eventMessage(show, u"||Missing module type (usually an empty cue).", missingCount,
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
