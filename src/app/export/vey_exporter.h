// Vey_exporter: the export manager. It turns the script of an addressed show
// into firing-script files, one file (or one set of files) per universe and
// controller: it forms the export units, picks each unit's exporter from the
// controller of its module type, calls the exporter, encodes the text by the
// controller's encoding and writes the files so that a failure never costs
// the user the previous ones. Check runs (modes 2 to 7, or messages only)
// take the same road and write nothing.
//
// The manager makes one exporter (vey_simple_exporter_api.h) per controller
// index (1 to 23) from its table and hands it one run at a time; an index
// without an exporter answers "not supported" (result 1).
//
// Messages are texts beginning with "||" (the translation prefix). Out
// values are new values the caller owns. Everything runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/export/vey_export_sources.h"
#include "app/export/vey_simple_exporter_api.h"
#include "u/value/u_val.h"

class K_platformApi;
struct Vey_exportRun;

class Vey_exporter {
 public:
  static constexpr int kNumExporters = 23;

  // The manager owns the catalogue and makes one exporter per controller
  // index from its table; the platform is borrowed.
  Vey_exporter(K_platformApi* platform, std::unique_ptr<Vey_exportCatalogueApi> catalogue);
  ~Vey_exporter();
  Vey_exporter(const Vey_exporter&) = delete;
  Vey_exporter& operator=(const Vey_exporter&) = delete;

  Vey_exportCatalogueApi* catalogue() const { return catalogue_.get(); }
  K_platformApi* platform() const { return platform_; }
  // The exporter of a controller index (borrowed; null gives the index back
  // to "not supported"). Indexes outside 1 to 23 are ignored.
  void setExporter(int index, Vey_simpleExporterApi* exporter);
  Vey_simpleExporterApi* exporter(int index) const;

  // ---- The exporter table ------------------------------------------------
  // The controller of an index 1 to 23 (null otherwise), the index of a
  // controller (0 for none), and the encoding kind of an index: 1 ASCII, 2
  // code page 1252, 3 code page 1252 with line feeds kept, 4 UTF-8, 5 the
  // Access route (0 for no index).
  static U_symbol* controllerOfIndex(int index);
  static int indexOfController(U_symbol* controller);
  static int encodingKindOfIndex(int index);

  // ---- The export ---------------------------------------------------------
  // A run over the manager's catalogue and platform, with the show's
  // settings (none without a show) and part numbers (an empty map of the
  // run's own when the show has none), in the mode; no group yet.
  Vey_exportRun newRun(Vey_exportShowApi* show, int32_t mode) const;
  // The whole export (checkOnly false, mode 1, a path) or check. status: 1
  // done (or every unit's files written), 2 a check run that found problems,
  // 3 failed (nothing to export, a unit that could not be written, or, in
  // mode 1 and its check run alike, a unit whose script is an Access
  // database where the platform writes none). 1 (outs unset) when an
  // exporter could not run.
  int exportScript(Vey_exportShowApi* show, const char16_t* path, U_val* problems, U_val* summary, int32_t* status,
                   bool checkOnly, int32_t mode);
  // The controller index (1 to 23) of a unit's rows, or 0 with the row whose
  // module type has no exporter (undefined when none is known).
  int exporterIndexForEvents(U_array* rows, U_symbol* defaultModuleType, U_symbol* customModuleControllerType,
                             U_symbol** outControllerType, bool* outSemiAuto, U_val* outOffendingRow,
                             U_symbol** outModuleType);
  // The module type's script extension (its own, else its controller's
  // semi-automatic or fully automatic one); 1, *out untouched, when it has
  // no controller.
  int exportFileExtension(U_symbol** outExtension, U_symbol* moduleType, U_symbol* customModuleControllerType,
                          bool customModuleIsSemiAuto);

  // Runs one group of the run (its rows, mode, group count and index, and
  // whether it wants a text): gives run.path the pathname of basePath with
  // the extension (empty without a base), calls the exporter, encodes its
  // text by the encoding kind and writes the file(s). 0 when the exporter
  // ran (run.result then holds its problems, summary and status, or the
  // write failure); 1 when it could not.
  int writeExport(Vey_simpleExporterApi* exporter, Vey_exportRun& run, int encodingKind, const char16_t* basePath,
                  const char16_t* extension);

  // The bytes of a script text in an encoding kind (1 to 4 above; line
  // feeds become CR LF but in kind 3; characters the encoding cannot hold
  // become "?"), as the write step writes them. 1 with *outMessage the
  // problem's text when the text cannot be encoded.
  static int encodeScriptText(std::vector<uint8_t>* out, const char16_t** outMessage, const char16_t* text,
                              size_t length, int encodingKind);

  // The save dialog's filter ("Galaxis\*.gs2\\": backslashes separate the
  // entries) and the default extension of the show's export. Always 0.
  int exportFileFilter(Vey_exportShowApi* show, U_val* outFilter, U_val* outDefaultExtension);
  // A group's pathname: the base itself for fewer than two groups, else the
  // base without its known extension, "_", index + 1 and the extension.
  U_val universePathname(const char16_t* basePath, int32_t groupIndex, int32_t groupCount);
  // The universes (arrays of rows), each split by the controller of its
  // rows' module types in order of first appearance; rows without a
  // controller form a group of their own.
  U_val splitGroupsByController(U_symbol* customModuleControllerType, U_array* universes, U_symbol* defaultModuleType);

  // ---- Rows and files -----------------------------------------------------------
  // The rows of the show's script that have a module type, sorted by
  // actionTime, position and sid; the rows left out are counted and the
  // first of them given.
  static U_val scriptRowsForExport(Vey_exportShowApi* show, int32_t* outMissingCount, U_val* outFirstMissingRow,
                                   U_symbol* defaultModuleType);
  // Splits encoded bytes at "#{name}#" markers: appends each part's bytes to
  // *texts and its pathname "<basePath><name>.<extension>" to *names. 0 when
  // at least one marker was found; 1 otherwise and for kinds other than 1 to
  // 3 or the extensions sem, fir and mdb.
  static int extractMultiPartFiles(U_array* texts, U_array* names, const uint8_t* bytes, uint32_t byteCount,
                                   const char16_t* basePath, const char16_t* extension, int encodingKind);

  // ---- Self-tests, in the catalogue's order ---------------------------------------
  // The helpers' are in vey_exporter_self_tests.cpp, the firing systems' in
  // vey_exporter_scripts_self_tests.cpp.
  static int testRemoveCount();
  static int testTrackSyntax();
  static int testApexAtfEmptyFile();
  static int testApexAtfBusinessCases();
  static int testApexSeparation();
  static int testNewMdbSafeString();
  static int testFireOneBusinessCases();
  static int testPyroseekingBusinessCases();
  static int testCobraBusinessCases();
  static int testFireTekBusinessCases();
  static int testFireTekDmxNoTracks();
  static int testFireTekDmxTracks();
  static int testFireTekDmxTracksAndDevices();
  static int testTimeUnitConversion();
  static int testSmpteConversion();
  static int testSmpteDropFrameRepresentation();
  static int testEasySmpteRepresentations();
  static int testPyrodigitalBusinessCases();
  static int testExploBusinessCases();
  static int testGalaxisBusinessCases();
  static int testExtractMultiPartFiles();
  static int testPyroledaF3BusinessCases();
  static int testPyroledaSQ3BusinessCases();
  static int testPyromacBusinessCases();
  static int testPyromacDmxTracks();
  static int testPyromacDmxTracksAndDevices();
  static int testPyrotronixBusinessCases();
  static int testPyrotronixBusinessCasesSimultaneousShots();
  static int testPyrotronixPtx2BusinessCases();
  static int testPyrotronixPtx2Sequence();
  static int testPyrotronixPtx2Dmx();
  static int testCsvBusinessCases();
  static int testCsvSemiAuto();
  static int testCsvSlatsAndNoSlats();
  static int testParenteBusinessCases();
  static int testStarfireBusinessCases();
  static int testStarfireSemiAuto();
  static int testFireControlBusinessCases();
  static int testPyroSoftBusinessCases();
  static int testFirelinxLtBusinessCases();
  static int testPyroneoBusinessCases();
  static int testPirotexBusinessCases();
  static int testRfRemotechBusinessCases();
  static int testRJEquipamentosManualBusinessCases();
  static int testRJEquipamentosTimecodeBusinessCases();
  static int testFirePioneerBusinessCases();

 private:
  // The Access route of one group (extensions fir, sem and mdb).
  int writeAccessDatabase(const char16_t* pathname, const char16_t* extension, const char16_t* rowsText);

  K_platformApi* platform_;
  std::unique_ptr<Vey_exportCatalogueApi> catalogue_;
  Vey_simpleExporterApi notSupported_;
  // The exporters the table made, by controller index (slot 0 empty), and the
  // one each index runs (the made one, one a caller set, or notSupported_).
  std::array<std::unique_ptr<Vey_simpleExporterApi>, kNumExporters + 1> made_;
  std::array<Vey_simpleExporterApi*, kNumExporters + 1> exporters_{};
};
