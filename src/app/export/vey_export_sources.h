// What an export reads of the show and of the firing-system catalogue, as two
// small interfaces: the manager and its exporters ask only these, so the
// show document (Vey_showExportSource) and the catalogue fill them, and tests
// can stand in a few rows and module types of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "app/show/vey_per_show_settings.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

// The show as an export reads it.
class Vey_exportShowApi {
 public:
  // A launch position as the show's positions view gives it: its name, its
  // place, its marker size and its orientation.
  struct Position {
    U_symbol* name = nullptr;
    double x = 0, y = 0, z = 0;
    double size = 0;
    U_fori rotation;
  };

  // The per-show settings record (custom module template, controller and
  // time unit, default module type, offsetMs); valid until the next call.
  virtual const Vey_perShowSettingsRecord& perShowSettings() = 0;
  // Ok and the settingValue of the named per-show setting (undefined when
  // its row has none); 1, *out untouched, when the show has no such row.
  virtual int perShowSettingValue(U_symbol* name, U_val* out) {
    (void)name;
    (void)out;
    return 1;
  }
  // Part number symbol -> the show's part row; borrowed, never null.
  virtual U_map* partNumbersMap() = 0;
  // Position name symbol -> the position's row; borrowed, may be null.
  virtual U_map* positionsMap() = 0;
  // The show's positions in the order of its positions view.
  virtual std::vector<Position> representedPositions() = 0;
  // The script table's rows in row-store order; borrowed, never null.
  virtual U_array* scriptRows() = 0;
  // Selects or unselects script rows in the table's row store (check runs
  // show the rows a problem concerns).
  virtual void setRowSelected(U_map* row, bool selected) = 0;
  virtual void setRowsSelected(U_array* rows, bool selected) = 0;
  // The editable text of the row's actionTime as the script table shows it
  // (a new text), or undefined when there is none.
  virtual U_val actionTimeText(int sid) = 0;
  // A time of the show (ms) as the script table shows times (a new text).
  virtual U_val timeText(int32_t ms) = 0;
  virtual ~Vey_exportShowApi() = default;
};

// The firing-system catalogue's answers an export needs.
class Vey_exportCatalogueApi {
 public:
  // The module type's controllerType; the fallback for a module type that
  // has none (custom_module); null for a null or unknown module type.
  virtual U_symbol* controllerTypeOfModuleType(U_symbol* moduleType, U_symbol* fallback) = 0;
  // The module type's record (capitalName, rat, controllerType, timeUnit,
  // isSemiAuto, filenameExtension ...), borrowed; null when unknown.
  virtual U_map* moduleTypeInfo(U_symbol* moduleType) = 0;
  // New texts of the controller's capitalName and fully automatic extension,
  // and of its semi-automatic extension or undefined; 1 for an unknown one.
  virtual int controllerFileInfo(U_symbol* controller, U_val* outName, U_val* outFullyAutoExtension,
                                 U_val* outSemiAutoExtension) = 0;
  // 1 for a null or unknown module type; Ok, *out untouched, when it has no
  // filenameExtension of its own; else Ok and a new text of it.
  virtual int filenameExtensionOfModuleType(U_symbol* moduleType, U_val* out) = 0;
  // Ok and the symbol "<rail>##<pin>" when the addresses read under the
  // module type's template; 1 otherwise.
  virtual int pinKeyOfAddress(U_symbol** out, const char16_t* customTemplate, U_symbol* defaultModuleType,
                              U_symbol* moduleType, const char16_t* railText, const char16_t* pinText) = 0;
  // Ok with the rail and pin numbers of the typed texts and the template
  // they were read under (borrowed); 1, outputs untouched, otherwise.
  virtual int readRailAndPinAddress(const char16_t* customTemplate, U_symbol* defaultModuleType, U_symbol* moduleType,
                                    const char16_t* railText, const char16_t* pinText, uint32_t* outRail,
                                    int32_t* outPin, const char16_t** outTemplate) = 0;
  // The controller's record (capitalName, someModuleTypesSupportAddressedSlats
  // ...), borrowed; null when unknown.
  virtual U_map* controllerInfo(U_symbol* controller) = 0;
  virtual ~Vey_exportCatalogueApi() = default;
};
