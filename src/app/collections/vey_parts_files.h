// Vey_partsFiles: effects files (.fdb) and the one operation through which
// the interface creates, opens, saves, closes, imports into and exports
// effect collections and asks about them (partsOperation).
//
// An effects file is a zip archive of two entries: "version.txt" (the digits
// "10100" and a zero byte) and "parts.txt", the collection's table as
// tab-separated UTF-8 text without a mark, rows ended by a line feed, the
// header of column keys first and the data rows sorted; the table's
// computed "insertButton" and "quota" columns are left out. A save writes
// the whole archive beside the file and renames it over the old one, so a
// failed or killed save leaves the previous file as it was; reading refuses
// anything that is not such an archive, within counted limits.
//
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;
class Vey_appApi;
class Vey_auxParts;
class Vey_editSessionApi;
class Vey_partsRegistry;
class Vey_partsRegistryHost;

class Vey_partsFiles {
 public:
  // The most "parts.txt" may inflate to.
  static constexpr size_t kMaxPartsTextBytes = size_t(256) << 20;

  Vey_partsFiles(Vey_appApi* app, Vey_partsRegistryHost* host, Vey_partsRegistry* registry);

  // ---- The file --------------------------------------------------------------------
  // The table text of a parts session: a new array of rows of texts, header
  // first, data rows sorted, without the first insertButton and quota
  // columns, each cell trimmed with tabs and line breaks taken out;
  // undefined when the table cannot be copied.
  static U_val partsFileTable(Vey_editSessionApi* session, K_platformApi* platform);

  // The collection saved at the pathname's stem with ".fdb": Ok, or 1 with
  // the previous file as it was.
  int savePartsFile(Vey_auxParts* collection, const char16_t* pathname);
  // The open effects file of the index (from 0); 1 when there is none.
  int saveNthPartsFile(uint32_t index, const char16_t* pathname);
  // A new active effects-file collection holding the file's rows, titled
  // with the pathname and saved. 1, nothing made, when the file gives no
  // rows or the collection cannot be made.
  int openPartsFile(const char16_t* pathname);
  // The active collection's table (or the show's own parts while the parts
  // window shows them) written as a CSV or text file at the pathname with
  // the format as its extension; the settings are remembered. Ok or 1.
  int exportPartsTable(const char16_t* pathname, int lineEnding, U_symbol* encoding, U_symbol* format);
  // The export dialog: Ok with *out [pathname lineEnding encoding format];
  // Ok with *cancelled set; 1 on failure.
  int askPartsExportPathname(U_val* out, bool* cancelled);
  // Every collection gets the active show's script rows and own parts (or
  // empty ones without a show) as the basis of its computed columns.
  int refreshCollectionScriptBases();

  // ---- The operation (the arguments after the application object) ----------------------
  U_val operation(U_array* args);

 private:
  U_val saveDialog(Vey_auxParts* collection);
  U_val openDialog(const U_val& filter, const int* encodingOfEntry, int entries, bool withFdbFlag, bool withEncoding);
  U_val importRows(U_array* args, const U_val& file);
  U_val updatePerShowParts(bool fromActiveCollection);
  U_val importQuotas(const U_val& rows);
  Vey_auxParts* activeEffectsFile();
  const char16_t* dialogTitle();

  Vey_appApi* app_;
  Vey_partsRegistryHost* host_;
  Vey_partsRegistry* registry_;
};
