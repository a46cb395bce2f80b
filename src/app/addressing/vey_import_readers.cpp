// Import file choices and import readers.
#include "app/addressing/vey_import_readers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/addressing/vey_galaxis_import.h"
#include "app/addressing/vey_import_columns.h"
#include "k/files/k_file.h"
#include "k/files/k_file_names.h"
#include "k/files/k_gzip.h"
#include "k/files/k_safe_save.h"
#include "k/files/k_zip_image.h"
#include "k/platform/desktop/k_access_databases.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// clang-format off
constexpr const char16_t* kTableEntries =
    u"\\*.TXT;*.CSV\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
    u"\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\";
constexpr const char16_t* kImportFileFilterTail =
    u"\\*.*\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
    u"\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\MDB (Shells)\\*.MDB\\MDB (Pyroseeking)\\*.MDB\\SCR (FireOne)\\*.SCR"
    u"\\FIR (FireOne)\\*.FIR\\SCX (ShowDirector)\\*.SCX\\EFX (ShowDirector)\\*.EFX\\GS2 (Galaxis)\\*.GS2"
    u"\\SHW (Explo)\\*.SHW\\PTX (Pyrotronix)\\*.PTX\\\\";
constexpr const char16_t* kImportShowFileFilterTail =
    u"\\*.*\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
    u"\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\HBS (Corvel Business)\\*.HBS\\FIR (FireOne)\\*.FIR"
    u"\\SCX (ShowDirector)\\*.SCX\\GS2 (Galaxis)\\*.GS2\\SHW (Explo)\\*.SHW\\PTX (Pyrotronix)\\*.PTX\\\\";
constexpr const char16_t* kPartsImportOrOpenHead =
    u"FDB/CSV/TXT/SCX/EFX/MDB\\*.TXT;*.CSV;*.FDB;*.MDB;*.SCX;*.EFX\\FDB\\*.FDB\\";
constexpr const char16_t* kPartsImportTail =
    u"\\*.TXT;*.CSV\\CSV/TXT (UTF-8)\\*.TXT;*.CSV\\CSV/TXT (UTF-16)\\*.TXT;*.CSV\\CSV/TXT (ASCII)\\*.TXT;*.CSV"
    u"\\CSV/TXT (CODE-PAGE-1252)\\*.TXT;*.CSV\\SCX\\*.SCX\\EFX\\*.EFX\\MDB (Shells)\\*.MDB\\\\";
constexpr const char16_t* kPtxHeader =
    u"Count\tEvent Time\tDelay\tEffect Time\tDuration\tDevices\tDescription\tType ID\tSize\tPosition"
    u"\tModule Address\tPin Address\tAngle Graphic\tHazard\tNotes\tAngle\tStorage\tPart Number\r\n";
// clang-format on

constexpr int32_t kMdbFieldSize = 4096;

std::u16string label(const char16_t* text, U_map* table) {
  if (table) return K_translate::translate(text, table);
  std::u16string_view view(text);
  return std::u16string(view.starts_with(u"||") ? view.substr(2) : view);
}

U_val filterText(const std::u16string& text) { return U_val::newText(text.c_str(), int(text.size())); }

std::u16string textOf(const U_val& text) {
  const char16_t* units = text.stringOrArrayStringBuffer();
  return units ? units : u"";
}

// A new text of the units and the buffer freed, also when the text is
// refused by the read budget.
U_val adoptedText(char16_t* units) {
  std::unique_ptr<char16_t[]> owned(units);
  return U_val::newText(units ? units : u"");
}

struct Bytes {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  ~Bytes() { delete[] data; }
};

// True when the file's first line holds something other than blanks and no
// control character but the tab (and the carriage return ending it), and
// control characters are rare in the bytes that follow it: the header line of
// a table, or the first line of a firing system's file. Bytes that are no
// text at all hold a control character in about one byte of eight.
bool beginsWithTextLine(const uint8_t* bytes, uint32_t length, int encoding) {
  constexpr size_t kLookedAt = 64 * 1024;
  size_t at = 0, step = 1;
  int bigEndian = 0;
  if (encoding == U_string::EncodingUtf16) {
    step = 2;
    if (U_char::readUtf16Bom(bytes, length, &bigEndian) == Ok) at = 2;
    else bigEndian = U_char::isUtf16BigEndian(bytes, length);
  } else if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    at = 3;
  }
  bool seen = false, firstLine = true;
  size_t units = 0, controls = 0;
  for (; at + step <= length && units < kLookedAt; at += step, ++units) {
    char16_t c = step == 1   ? bytes[at]
                 : bigEndian ? char16_t(bytes[at] << 8 | bytes[at + 1])
                             : char16_t(bytes[at + 1] << 8 | bytes[at]);
    if (c == u'\n') {
      if (!seen) return false;
      firstLine = false;
      continue;
    }
    if (c == u'\r' || c == u'\t' || c == u' ') continue;
    if (!U_char::isNotControl(c)) {
      if (firstLine) return false;
      ++controls;
    }
    seen = true;
  }
  return seen && controls * 100 <= units;
}

bool isTextCell(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

int tableRows(const U_val& rows) { return rows.isArray() ? int(rows.length()) : 0; }

int readAccessTables(Vey_importSources& sources, const char16_t* path, int kind, U_val* rows) {
  U_val best, shells;
  const K_accessDatabases& databases = K_accessDatabases::installed();
  if (!databases.newTableList) {
    *rows = U_val();
    return 1;
  }
  U_array* list = nullptr;
  databases.newTableList(path, nullptr, &list);
  const U_val tables(false, list);
  for (uint32_t i = 0; i < tables.length(); ++i) {
    const U_val name = U_val::access(U_val(), tables, int(i), S::name.get());
    const char16_t* table = name.getWcsPermissive();
    if (!table) continue;
    U_val t = sources.newMdbTableCsv(path, table, u"", kMdbFieldSize);
    if (tableRows(t) <= 1) continue;
    if (std::u16string_view(table) == u"Shells") shells = t;
    if (tableRows(t) > tableRows(best)) best = t;
  }
  *rows = kind == ImportParts && shells.isDefined() ? shells : best;
  return rows->isDefined() ? Ok : 1;
}

}  // namespace

U_val importFileFilter(U_map* translationTable) {
  return filterText(label(u"||Detect file type", translationTable) + kImportFileFilterTail);
}

U_val importShowFileFilter(U_map* translationTable) {
  return filterText(label(u"||Detect file type", translationTable) + kImportShowFileFilterTail);
}

U_val partsImportOrOpenFileFilter(U_map* translationTable) {
  return filterText(kPartsImportOrOpenHead + label(u"||CSV/TXT (Detect encoding)", translationTable) +
                    kPartsImportTail);
}

U_val partsImportFileFilter(U_map* translationTable) {
  return filterText(label(u"||CSV/TXT (Detect encoding)", translationTable) + kPartsImportTail);
}

U_val quotasImportFileFilter(U_map* translationTable) {
  return filterText(label(u"||CSV/TXT (Detect encoding)", translationTable) + kTableEntries + u"\\");
}

U_val effectsFileOpenFilter() { return U_val::newText(u"FDB\\*.FDB\\\\"); }

U_val Vey_importSources::newMdbTableCsv(const char16_t* databasePath, const char16_t* table, const char16_t* text,
                                        int32_t fieldSize) {
  U_array* rows = nullptr;
  const K_accessDatabases& databases = K_accessDatabases::installed();
  if (!databases.readTable || databases.readTable(nullptr, databasePath, table, text, fieldSize, &rows) != Ok)
    return U_val();
  return U_val(false, rows);
}

U_val Vey_importSources::newShowRowsFromScriptCsv(const U_val&) { return U_val(); }

namespace {

constexpr uint32_t kMaxHbsFileSize = 64u << 20;

const char16_t* const kCutShort = u"||The file is cut short: it ends inside a row.";
const char16_t* const kGalaxisCutShort = u"||The file is cut short: its cue records or position blocks are incomplete.";

size_t countOf(std::u16string_view line, char16_t c) { return size_t(std::count(line.begin(), line.end(), c)); }

// A table text cut at some byte ends inside a line: the firing systems end
// every line of theirs, so a last line without its end is cut. Tables of
// people's own making may lack the last line end: theirs is cut when its
// last line also has fewer delimiters (the header's most frequent of tab,
// comma and semicolon) than the line before it. (Nothing tells a cut that
// falls on a line end: the formats hold no count.)
bool tableTextCutShort(const char16_t* units, bool machineWritten) {
  std::u16string_view text(units ? units : u"");
  if (text.empty() || text.back() == u'\n') return false;
  if (machineWritten) return true;
  const size_t lastStart = text.rfind(u'\n');
  if (lastStart == std::u16string_view::npos) return false;
  std::u16string_view last = text.substr(lastStart + 1);
  std::u16string_view before = text.substr(0, lastStart);
  std::u16string_view previous = before.substr(before.rfind(u'\n') + 1);
  std::u16string_view header = text.substr(0, text.find(u'\n'));
  char16_t delimiter = u'\t';
  for (char16_t c : {u',', u';'})
    if (countOf(header, c) > countOf(header, delimiter)) delimiter = c;
  return countOf(last, delimiter) < countOf(previous, delimiter);
}

int readImportFileInBudget(K_platformApi* platform, Vey_importSources& sources, const char16_t* path, int encoding,
                           int kind, U_map* parts, bool galaxisPositions, ImportResult* out) {
  auto fail = [out](const char16_t* error) {
    out->error = error;
    return 1;
  };
  U_symbol* type = nullptr;
  if (K_fileNames::extensionSymbol(path, &type) != Ok || !type) type = S::txt.get();
  ImportResult result;
  result.fileType = type;

  if (type == S::fdb.get()) {
    result.rows = newPartsCsvFromEffectsFile(platform, path);
    if (!result.rows.isArray()) return 1;
  } else if (type == S::hbs.get()) {
    Bytes bytes;
    // A show of the other program is far smaller than this; past it the
    // file is taken for damaged rather than inflated on to the general cap.
    if (K_gzip::readFileGunzipping(*platform, &bytes.data, &bytes.length, path, kMaxHbsFileSize) != Ok)
      return fail(u"||Corrupted file.");
    U_val text = adoptedText(U_string::newInternalWcsFromEncodedText(bytes.data, bytes.length, U_string::EncodingUtf8,
                                                                     nullptr, nullptr, nullptr));
    U_val bracketed(false, U_string::newSexprStringFromPowderString(text.stringOrArrayStringBuffer()));
    U_val script = U::read(bracketed);
    if (!script.isArray()) return fail(u"||Corrupted file.");
    result.rows = sources.newShowRowsFromScriptCsv(script);
    if (!result.rows.isArray()) return 1;
  } else {
    Bytes bytes;
    if (platform->newReadBinaryFile(&bytes.data, &bytes.length, path) != Ok) return 1;
    if (K_file::isTableFileFormat(type)) {
      int found = 0, lineEnding = 0;
      bool bom = false;
      char16_t* decoded =
          U_string::newInternalWcsFromEncodedText(bytes.data, bytes.length, encoding, &found, &bom, &lineEnding);
      if (!decoded) return fail(u"not a UTF-16 file");
      U_val text = adoptedText(decoded);
      if (!beginsWithTextLine(bytes.data, bytes.length, found)) return fail(u"no header");
      const char16_t* units = text.stringOrArrayStringBuffer();
      const bool galaxis = type == S::gs2.get(), explo = type == S::shw.get(), ptx = type == S::ptx.get();
      // Each format's end is checked before its rows are made: a file cut
      // short would read as a shorter show.
      if (galaxis ? !galaxisFileIsWhole(units ? units : u"") : tableTextCutShort(units, explo || ptx))
        return fail(galaxis ? kGalaxisCutShort : kCutShort);
      if (galaxis) {
        std::u16string table = importGalaxisPositions(units ? units : u"", galaxisPositions);
        text = U_val::newText(table.c_str(), int(table.size()));
      } else if (explo) {
        text = textAfterSecondLine(units);
      } else if (ptx) {
        // The decoded text holds no carriage returns: the one ending the
        // header line would stay in its last name.
        std::u16string table = textOf(newTabTableFromPtxText(units));
        table.erase(table.find(u'\r'), 1);
        text = U_val::newText(table.c_str(), int(table.size()));
      }
      U_array* rows =
          K_file::newCsvFromText(text.stringOrArrayStringBuffer(), K_file::CsvDetect, !(galaxis || explo || ptx));
      if (!rows) return 1;
      result.rows = U_val(false, rows);
      if (kind == ImportShowRows) {
        int status = galaxis ? galaxisImportColumns(rows)
                     : explo ? exploImportColumns(rows, parts)
                     : ptx   ? pyrotronixImportColumns(rows)
                             : Ok;
        if (status != Ok) return 1;
      }
      if (!galaxis) {
        K_file::writeEncodingSymbol(found, bom, &result.writeEncoding);
        result.writeFileType = type;
        if (K_file::lineEndingSymbol(lineEnding, &result.writeLineEnding) != Ok) result.writeLineEnding = S::crLf.get();
      }
    } else if (K_file::isScriptFileFormat(type)) {
      if (readAccessTables(sources, path, kind, &result.rows) != Ok) return 1;
    } else {
      return 1;
    }
  }
  *out = result;
  return Ok;
}

}  // namespace

int readImportFile(K_platformApi* platform, Vey_importSources& sources, const char16_t* path, int encoding, int kind,
                   U_map* parts, bool galaxisPositions, ImportResult* out) {
  if (!platform || !path || !out) return 1;
  // Everything the read makes counts against the budget; a refusal inside
  // (a CSV reader answers null) or here ends it, and the unwinding or the
  // holders drop what it had made.
  U_readBudgetScope budget;
  try {
    int status = readImportFileInBudget(platform, sources, path, encoding, kind, parts, galaxisPositions, out);
    if (status != Ok && U_readBudgetScope::refused()) out->error = U::kReadBudgetError;
    return status;
  } catch (const U_readBudgetExceeded&) {
    out->error = U::kReadBudgetError;
    return 1;
  }
}

namespace {

// The most an effects file's entries may inflate to: the sizes an archive
// states are not trusted, the bytes are counted as they come.
constexpr size_t kMaxEffectsVersionBytes = 64;
constexpr size_t kMaxEffectsPartsBytes = size_t(256) << 20;

U_val newPartsCsvInBudget(K_platformApi* platform, const char16_t* path) {
  K_zipImage::Reader archive(K_safeSave::systemPathname(platform, path));
  if (!archive.isOpen()) return U_val();
  std::vector<uint8_t> version, parts;
  if (archive.read("version.txt", kMaxEffectsVersionBytes, &version) != K_zipImage::Reader::Read || version.empty() ||
      version.back() != 0)
    return U_val();
  if (archive.read("parts.txt", kMaxEffectsPartsBytes, &parts) != K_zipImage::Reader::Read) return U_val();
  U_val text = adoptedText(U_string::newInternalWcsFromEncodedText(parts.data(), parts.size(), U_string::EncodingUtf8,
                                                                   nullptr, nullptr, nullptr));
  return U_val(false, K_file::newCsvFromText(text.stringOrArrayStringBuffer(), K_file::CsvTab, false));
}

}  // namespace

U_val newPartsCsvFromEffectsFile(K_platformApi* platform, const char16_t* path) {
  U_readBudgetScope budget;
  try {
    return newPartsCsvInBudget(platform, path);
  } catch (const U_readBudgetExceeded&) {
    return U_val();
  }
}

U_map* newInventoryQuantitiesFromCsv(U_map* locations) {
  U_map* result = new U_map();
  if (!locations) return result;
  for (U_mapIterator it = locations->begin(); !it.atEnd(); it.next()) {
    U_val location = it.getKey(), csvText = it.getValue();
    if (!location.isSymbol() || !isTextCell(csvText)) continue;
    U_val rows(false, K_file::newCsvFromText(csvText.stringOrArrayStringBuffer(), K_file::CsvTab, false));
    if (!rows.isArray() || rows.length() == 0) continue;
    U_val header = rows[0];
    int32_t partColumn = -1, availableColumn = -1, qohColumn = -1;
    for (uint32_t c = 0; c < header.length(); ++c) {
      const char16_t* name = header[int(c)].stringOrArrayStringBuffer();
      if (!name) continue;
      std::u16string_view n(name);
      if (n == u"partNumber") partColumn = int32_t(c);
      if (n == u"available") availableColumn = int32_t(c);
      if (n == u"qoh") qohColumn = int32_t(c);
    }
    if (partColumn < 0 || availableColumn < 0 || qohColumn < 0) continue;
    U_map* quantities = new U_map();
    auto number = [](const U_val& row, int32_t column) {
      const char16_t* text = uint32_t(column) < row.length() ? row[column].stringOrArrayStringBuffer() : nullptr;
      std::u16string copy = text ? text : u"";
      for (char16_t& c : copy)
        if (c == u',') c = u'.';
      double value = 0;
      return K_string::readDoubleStrict(&value, copy.c_str()) == Ok ? value : 0.0;
    };
    for (uint32_t r = 1; r < rows.length(); ++r) {
      U_val row = rows[int(r)];
      const char16_t* part =
          uint32_t(partColumn) < row.length() ? row[partColumn].stringOrArrayStringBuffer() : nullptr;
      quantities->setAtKey(U_val(U::internSymbol(part ? part : u"")),
                           U_val::newArray({U_val(number(row, qohColumn)), U_val(number(row, availableColumn))}));
    }
    result->setAtKey(location, U_val(false, quantities));
  }
  return result;
}

U_val textAfterSecondLine(const char16_t* text) {
  std::u16string_view view(text ? text : u"");
  size_t first = view.find(u'\n');
  size_t second = first == std::u16string_view::npos ? first : view.find(u'\n', first + 1);
  std::u16string_view rest = second == std::u16string_view::npos ? view : view.substr(second + 1);
  return U_val::newText(std::u16string(rest).c_str(), int(rest.size()));
}

U_val newTabTableFromPtxText(const char16_t* text) {
  std::u16string out = kPtxHeader;
  for (const char16_t* p = text ? text : u""; *p; ++p) out.push_back(*p == u';' ? u'\t' : *p);
  return U_val::newText(out.c_str(), int(out.size()));
}

}  // namespace Vey_functions
