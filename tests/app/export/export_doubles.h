// Test doubles of what an export reads and calls: a show of a few script
// rows, a catalogue of only the module types and controllers the tests name
// (with the catalogue's own values), an exporter that answers what the test
// sets and records its calls, and a platform over real files that records
// the Access inserts as the bridge would bind them.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/export/vey_exporter.h"
#include "k/k_test_support.h"

// A script row {sid actionTime moduleType railAddress pinAddress partNumber
// universe}, built as spec(3).at(1000).type(u"apex_m144"); a type or part of
// "" leaves the key out, as does a universe below 0.
struct RowSpec {
  int sid_ = 0;
  int actionTime_ = 0;
  std::u16string moduleType_;
  std::u16string rail_ = u"1";
  std::u16string pin_ = u"1";
  std::u16string partNumber_ = u"p1";
  int universe_ = -1;
  RowSpec& at(int ms) {
    actionTime_ = ms;
    return *this;
  }
  RowSpec& type(const char16_t* t) {
    moduleType_ = t;
    return *this;
  }
  RowSpec& rail(const char16_t* t) {
    rail_ = t;
    return *this;
  }
  RowSpec& pin(const char16_t* t) {
    pin_ = t;
    return *this;
  }
  RowSpec& part(const char16_t* t) {
    partNumber_ = t;
    return *this;
  }
  RowSpec& universe(int u) {
    universe_ = u;
    return *this;
  }
};
inline RowSpec spec(int sid) {
  RowSpec r;
  r.sid_ = sid;
  return r;
}
U_val newRow(const RowSpec& spec);
U_val newRows(std::initializer_list<RowSpec> specs);

class FakeShow : public Vey_exportShowApi {
 public:
  FakeShow();
  const Vey_perShowSettingsRecord& perShowSettings() override { return settings; }
  // The value in settingValues at the name; 1 when it holds none.
  int perShowSettingValue(U_symbol* name, U_val* out) override;
  U_map* partNumbersMap() override { return parts.getMapZ(); }
  U_map* positionsMap() override { return positions.isMap() ? positions.getMapZ() : nullptr; }
  std::vector<Position> representedPositions() override { return positionList; }
  U_array* scriptRows() override { return rows.getArrayZ(); }
  void setRowSelected(U_map* row, bool selected) override;
  void setRowsSelected(U_array* rowList, bool selected) override;
  // "t=<actionTime>"; undefined for a sid the rows do not hold.
  U_val actionTimeText(int sid) override;
  // "t=<ms>".
  U_val timeText(int32_t ms) override;

  Vey_perShowSettingsRecord settings;
  U_val settingValues;  // setting name -> value (a map, or undefined for none)
  U_val rows;
  U_val parts;
  U_val positions;
  std::vector<Position> positionList;
  std::set<int> selectedSids;
};

// Module types apex_m144, cobra_18m_10ths, csv_32ch, fireone_fm,
// fireone_fm_semi_auto, galaxis_100ch_v2p6, pyroleda_f3, pyroleda_sq3,
// pyroseeking_32c and custom_module; their controllers. Addresses read as a
// module number 1 to 99 (the rail text up to its first "-") and a pin 1 to
// the template's last field.
class FakeCatalogue : public Vey_exportCatalogueApi {
 public:
  FakeCatalogue();
  U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) override;
  U_map* moduleTypeInfo(U_symbol* moduleType) override;
  int controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                         U_val* outSemiAutoExtension) override;
  int filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) override;
  int pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                      const char16_t* railText, const char16_t* pinText) override;
  // Reads under the module type's rat with the template readers.
  int readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                            const char16_t* railText, const char16_t* pinText, uint32_t* outRail, int32_t* outPin,
                            const char16_t** outTemplate) override;
  U_map* controllerInfo(U_symbol* controller) override;

 private:
  U_val moduleTypes_;
  U_val controllers_;
};

// Answers the text, problems and status the test sets; records each call.
class FakeExporter : public Vey_simpleExporterApi {
 public:
  struct Call {
    std::string path;
    uint32_t rowCount = 0;
    std::vector<int> sids;
    bool textAsked = false;
    int32_t mode = 0;
    int32_t groupCount = 0;
    int32_t universeIndex = 0;
  };
  int exportUniverse(Vey_exportRun& run) override;
  bool writesSeveralFiles() const override { return severalFiles; }

  std::u16string text = u"line";
  std::vector<std::u16string> problems;
  int32_t status = ExportStatusDone;
  int result = 0;
  bool severalFiles = false;
  std::vector<Call> calls;
};

// A platform over real files (paths absolute) whose Access inserts are
// recorded: each call's database, statement and rows text, and the rows as
// the bridge binds them (U::newMdbInsertRowsArgument). Each insert appends its
// rows text to the database file, so the file shows what went in.
class RecordingPlatform : public TestPlatform {
 public:
  struct Insert {
    std::string database;
    std::string statement;
    std::string rowsText;
    U_val boundArgument;
  };
  bool accessWritable = true;
  int failInsertAt = -1;  // index of the insert that fails, -1 none
  std::vector<Insert> inserts;

  bool canWriteAccessDatabases() override { return accessWritable; }
  int mdbInsertRows(const char16_t* databasePathname, const char16_t* sqlInsertFormat,
                    const char16_t* rowsText) override;
  bool fileExists(const char16_t* pathname) override;
  int copyFile(const char16_t* from, const char16_t* to, bool failIfExists, bool copyByReading) override;
  int deleteFile(const char16_t* pathname) override;
};

std::string u8path(const char16_t* path);
// The UTF-8 form of a text value, and of each text of an array.
std::string text(const U_val& v);
std::vector<std::string> texts(const U_val& array);
// The names of the files in the folder, sorted.
std::vector<std::string> folderFiles(const std::string& folder);
