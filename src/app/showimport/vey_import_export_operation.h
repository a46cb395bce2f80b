// The import and export operation of the application: the file dialogs of
// table and show imports, a foreign show (CSV cue lists, the files of other
// firing systems and design programs) read, converted to show tables and
// built into a new show or merged into the active one, any table file opened
// in a table editing window, and a damaged ASCII table re-encoded.
//
// Answers are script values: ok, error (every failure and every cancelled
// dialog), or the chosen pathname arrays. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/showimport/vey_show_tables_import.h"
#include "u/value/u_val.h"

class K_platformApi;
class K_windowApi;
class U_evaluator;
class Vdl_builder;

namespace Vey_showImport {

// What the operation asks of the application.
class Vey_importExportHost {
 public:
  virtual K_platformApi* platform() = 0;
  virtual U_evaluator* evaluator() = 0;
  // The window the dialogs are owned by (may be null).
  virtual K_windowApi* dialogOwner() = 0;
  // The current translation table, or null.
  virtual U_map* translationTable() = 0;
  // The text shown for a translation key ("||...") in the application's
  // language.
  virtual std::u16string localized(const char16_t* text) = 0;
  virtual Vdl_builder* builder() = 0;
  virtual Vey_showImportHost* showImportHost() = 0;
  // Part number -> part row of the first built-in effect collection (Explo
  // files name their effects by it); may be null.
  virtual U_map* builtInParts() = 0;
  // Builds a new active show from show-table rows, or merges them into the
  // active show (a new show when there is none). Ok or 1.
  virtual int loadShowFile(const char16_t* pathname, U_array* rows, bool fromShowText, bool merge) = 0;
  virtual void setPerUserSetting(U_symbol* key, const U_val& value) = 0;
  // A read table's text format, write encoding and line ending, remembered
  // for the next table export.
  virtual void rememberImportFormat(U_symbol* format, U_symbol* encoding, U_symbol* lineEnding) = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  virtual ~Vey_importExportHost() = default;
};

// [importExportOperation app ...]: the arguments after the application.
U_val importExportOperation(Vey_importExportHost* host, U_array* args);

// How the import settings pairs ([[key value] ...], undefined for none)
// read for a file kind: the conversion's options, and the pairs to keep as
// per-user settings (only those the import recognises).
struct ImportSettingsReading {
  ShowImportOptions options;
  std::vector<std::pair<U_symbol*, U_val>> toStore;
};
ImportSettingsReading readImportSettings(const U_val& pairs, int32_t fileKind);

}  // namespace Vey_showImport
