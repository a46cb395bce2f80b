// Vey_fileOutputs: what the application writes out of its shows and tables at
// the user's request. The firing-script export handler (check runs that
// select the offending script rows, the message requests, the real export
// and the file-name request, all through the export manager); the show
// export as tables (the combined tables text, the generic firing table and
// the show-director cue table as CSV or XLSX); the print operation (reports,
// labels and diagrams as PDF, any table as CSV, TXT or XLSX) with its file
// dialog and the page-configuration form; and the serial download of a
// script file to a firing system.
//
// The handlers answer script values: the symbols ok, cancel and error, texts
// (translated lines joined with line feeds) and [ok text] or [error text]
// pairs. They reach the application through their host (below) and keep no
// state of their own but the remembered table-export settings, which the
// host holds.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class K_windowApi;
class Vey_sessionFace;
class Vey_exporter;
class Vey_show;

// The last table-export choice: the format (txt, csv ...), the write
// encoding (utf8Bom ... codePage1252; banana after a PDF or XLSX print,
// which counts as none) and the line ending (cr, crLf, lf). The show export
// and the print operation's :export share it.
struct Vey_textExportSettings {
  U_symbol* format = nullptr;
  U_symbol* encoding = nullptr;
  U_symbol* lineEnding = nullptr;
};

// What the handlers ask of the application.
class Vey_fileOutputsHost {
 public:
  virtual Vey_show* activeShow() = 0;
  virtual Vey_exporter* exporter() = 0;
  virtual K_platformApi* platform() = 0;
  // The window the application's dialogs are parented to (may be null).
  virtual K_windowApi* dialogOwner() = 0;
  // The current translation table, or null.
  virtual U_map* translationTable() = 0;
  // The edit session that owns the table of the kind (script, positions,
  // parts, layout ...), or null.
  virtual Vey_sessionFace* editSessionOfKind(U_symbol* kind) = 0;
  // Playback stops, the active show's design window is redrawn and its
  // script table scrolled to the triggered events, the cursor re-sent.
  virtual void pausePlayback() = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  virtual Vey_textExportSettings& textExportSettings() = 0;
  virtual ~Vey_fileOutputsHost() = default;
};

class Vey_fileOutputs {
 public:
  explicit Vey_fileOutputs(Vey_fileOutputsHost* host) : host_(host) {}

  // ---- Firing scripts (vey_script_export.cpp) ----------------------------------------
  // [exportScript app ...]: a check run (:eventTimeConflicts,
  // :effectTimeConflicts, :missingPartNumbers, :invalidAddresses,
  // :unalignedTimes, :invalidModuleTypes), a message request
  // (:getErrorMessage, :getWarningMessage, :getSummaryMessage), the export
  // (:exportFiles with the path at index 0) or the file-name request
  // (:getFilenameToSave); undefined for none of them.
  U_val exportScript(U_array* args);
  // A new array of the texts of lines (other elements skipped), each
  // translated through the table; without a table the texts unchanged.
  static U_val newTranslatedTexts(U_array* lines, U_map* table);

  // ---- Show tables (vey_show_export.cpp) -----------------------------------------------
  // [exportShow app ...]: ok, cancel or error.
  U_val exportShow(U_array* args);

  // ---- Printing (vey_print_operation.cpp) ----------------------------------------------
  // [printOperation app kind ...]: ok, cancel, error or, with :getPathname,
  // [path lineEnding encoding format] (:fileType, :encoding and :lineEnding
  // give the export form's choice); with :exportFormFields that form's
  // fields.
  U_val printOperation(U_array* args);
  // What the export form chose: the format (xlsx, csv, txt or pdf), and
  // for CSV and text the write encoding and the line ending (1 cr, 2 crLf,
  // 3 lf); an encoding or line ending that is none keeps the remembered one.
  struct ExportChoice {
    U_symbol* format = nullptr;
    U_symbol* encoding = nullptr;
    int lineEnding = 0;
  };
  // The print's save dialog: PDF only for labels and diagrams, else PDF,
  // XLSX and the 24 text filters (starting on XLSX or PDF). With the export
  // form's choice the dialog offers that type alone and the choice is the
  // answer, unless the name typed ends in another known type's extension.
  // 0 with the choice (or *outCancelled); 1 when the chosen text encoding
  // has no write-encoding symbol. The layout-canvas flag is not acted on.
  int choosePrintPathname(bool startOnXlsx, bool pdfOnly, bool layoutCanvas, bool* outCancelled, U_val* outPath,
                          int* outLineEnding, U_symbol** outEncoding, U_symbol** outFormat,
                          const ExportChoice* chosenType = nullptr);
  // The export form's File type, Encoding and Line end fields (keys
  // fileType, encoding, lineEnding): the types with the common ones first,
  // starting on XLSX, the encoding and line end on the last export's.
  U_val exportFormFields();

  // ---- Page configuration (vey_page_configuration.cpp) -----------------------------------
  // The form values (rows [key value]) of a report, labels or diagram
  // template written into the blueprint's keys. Always 0.
  static int applyReportOrLabelsOrDiagramConfigurationFormValues(U_map* blueprint, U_array* formValues, U_symbol* kind);
  // The number after the key's row (comma or point), rounded half up with
  // integer; the default when the row is missing or does not read.
  static void pushFormNumber(U_array* out, U_array* formValues, U_symbol* key, double defaultValue, bool integer);
  // The symbol after the key (or the default), lower-cased and interned;
  // 1, nothing appended, when there is neither.
  static int pushFormSymbol(U_array* out, U_array* formValues, U_symbol* key, U_symbol* defaultSymbol);

  // ---- Serial download (vey_script_download.cpp) -----------------------------------------
  // The script file the user picks sent to the controller of the kind (pd
  // only) on COM1 to COM9: ok, cancel, or the failure's text.
  U_val downloadScriptToFiringSystem(U_symbol* kind, int32_t port);
  // The PDM file the user picks: its pathname, or cancel.
  U_val chooseFiringSystemScriptFile();

 private:
  // The folder of the active show's file, where its prints and exports go
  // first; empty when no show or no file.
  std::u16string showFolder();

  Vey_fileOutputsHost* host_;
};
