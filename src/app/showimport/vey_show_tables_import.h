// Shows imported from another program's cue table: the table (one row per
// cue or effect, any of the column names the import recognises) turned
// into the program's own show-table text, the tagged parts, positions and
// script tables the show-file reader builds or merges a show from. Rows
// that fire several devices become one script row per device, chains are
// numbered and timed, angles are brought into the show's convention,
// identical products share one part and positions without coordinates are
// laid out on the site.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class Vdl_builder;

namespace Vey_showImport {

// The options of one import (the import form's answers, see
// vey_import_settings.h for how they are read).
struct ShowImportOptions {
  int32_t fileKind = 1;  // by extension: txt and csv 1, hbs 3, scx 7, fir 8 ...
  // SMPTE frame times: 1 30 fps, 2 29.97 fps drop frame, 3 25 fps, 4 24 fps.
  int32_t timeBase = 2;
  int32_t angleConvention = 3;  // AngleConvention
  bool ignorePan = false;
  int32_t prefireUnits = 0;  // Vey_partsImport::ImportUnits
  int32_t durationUnits = 0;
  // 0 only rows whose effect names a chain; 1, 2, 3 also rows of at least
  // two, three or four devices.
  int32_t impliedChainPolicy = 0;
  // 0 a quantity counts devices, 1 it counts chains.
  int32_t chainQuantityMeaning = 0;
  bool ignoreEmptyCues = false;
  bool fromHbs = false;
  int32_t partTypePolicy = 2;  // 1 guess from the description, 2 read from the file
};

// What the import asks of the application; an import without one (null)
// cannot tell cakes by their words, keeps no module type of the file's and
// names the default position "||Default".
class Vey_showImportHost {
 public:
  // The default position's name in the application's language.
  virtual std::u16string defaultPositionName() = 0;
  // The firing-system catalogue knows the text as a module type.
  virtual bool isModuleTypeName(const char16_t* text) = 0;
  virtual ~Vey_showImportHost() = default;
};

// The most script rows one cue row may become: a cell asking for more
// devices, chain copies or fan angles is cut to this many (and logged).
constexpr int32_t kMaxDevicesOfOneRow = 1000;

// A new table of texts: the parts header and rows, the positions header and
// rows, then the script header and rows, each row led by its tag
// ("##partsHeader", "##partsRow" ...) and padded with empty texts to the
// widest header. Undefined for a table that is empty or has no header row.
// The caller's table is not changed.
U_val newShowTablesFromImportCsv(Vey_showImportHost* host, Vdl_builder& builder, const U_val& table,
                                 const ShowImportOptions& options);

}  // namespace Vey_showImport
