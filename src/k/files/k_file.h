// K_file: what the program knows about file names without opening files.
// Pathname parts, the known extensions and the format groups they form, file
// names built with a new or replaced extension, the filter texts of the open
// and save dialogs (which double as the user's choice of table format, text
// encoding, byte-order mark and line ending), paths resolved against the
// working, application or cache folder, whole value files, and writing a file
// so that a failure never costs the user the previous one. Every operation is
// static and keeps no state; the UI thread calls them.
//
// "new" texts are 0-terminated UTF-16 that the caller frees with delete[];
// "new" arrays carry one reference owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "u/value/u_val.h"

class K_platformApi;

class K_file {
 public:
  // ==== Pathnames and file names (k_file_names.cpp) =========================
  // ---- Pathname parts -------------------------------------------------------
  // The texts between the separators ('/' and '\'). A separator at the very
  // start or the very end makes no empty part; any other pair of adjacent
  // separators makes one.
  static U_array* newSplitPathname(const char16_t* pathname);
  // The last part; the empty text without parts.
  static char16_t* newFilenameFromPathname(const char16_t* pathname);
  // The units before the last separator; the empty text without one.
  static char16_t* newParentDirectoryFromPathname(const char16_t* pathname);
  // "c:", "C:" ...: a drive letter and its colon, as texts from Windows files
  // begin. A colon anywhere else is part of a name.
  static bool isDrivePart(const char16_t* part, uint32_t length);

  // ---- Known extensions and format groups -----------------------------------
  // The program's own list, "|vey|hbs|...|", every entry between two bars.
  static const char16_t kKnownExtensions[];
  // Non-empty, under 10 units, no bar, and after lower-casing (ASCII and the
  // accented capitals) one whole entry of the list.
  static bool isKnownExtension(const char16_t* text);
  // The text lower-cased (A-Z only) and interned, known or not; 1 for a null
  // text, a unit outside plain ASCII, or 10 units or more.
  static int extensionSymbolFromText(const char16_t* text, U_symbol** out);
  // "kvg", "kVG" ...: a lower-case k, then v and g in either case.
  static bool isKvgExtension(const char16_t* text);
  static bool isTableFileFormat(U_symbol* format);
  static bool isScriptFileFormat(U_symbol* format);
  static bool isKnownFileFormat(U_symbol* format);

  // ---- Building names (null for a missing path or symbol) --------------------
  // path, then "." and ext when ext is not empty.
  static char16_t* newPathnameWithExtension(K_platformApi* platform, const char16_t* path, const char16_t* ext);
  static char16_t* newPathnameWithExtensionSymbol(K_platformApi* platform, const char16_t* path, U_symbol* ext);
  // The file name's known extension replaced by the symbol's name, or "." and
  // the name appended when it has none.
  static char16_t* newPathnameFromParts(K_platformApi* platform, const char16_t* path, U_symbol* ext);

  // ---- Resolving ---------------------------------------------------------------
  // base `models`: against the application folder; `cache`: "temp/" + path
  // against it; anything else: against the current directory. Null without
  // platform or path.
  static char16_t* absolutePath(K_platformApi* platform, const char16_t* path, U_symbol* base);
  // Script form: (path [cache | models]) anywhere in the arguments, cache
  // winning; error for a path that is not a text or no platform.
  static U_val absolutePath(K_platformApi* platform, U_array* arguments);

  // ---- Dialog filters ------------------------------------------------------------
  // A save choice: format txt, csv, pdf or xlsx; encoding kind 1 UTF-8, 2
  // UTF-16, 3 ASCII, 4 code page 1252; mark; line ending 1 cr, 2 crLf.
  struct SaveChoice {
    U_symbol* format = nullptr;
    int encodingKind = 0;
    bool byteOrderMark = false;
    int lineEnding = 0;
  };
  // Sets 1 to 6 (the table is not used); null for any other set.
  static char16_t* newSaveFilterText(int filterSet, U_map* translationTable);
  // One type's entry (its description, translated, and its patterns, such
  // as "*.csv;*.CSV"), then "All files": the save dialog of a type chosen
  // beforehand.
  static char16_t* newOneTypeSaveFilterText(const char16_t* description, const char16_t* patterns,
                                            U_map* translationTable);
  static int saveFilterIndex(int filterSet, U_symbol* format, int encodingKind, bool byteOrderMark, int lineEnding);
  static int decodeSaveFilterIndex(int filterSet, int index, SaveChoice* out);
  // Entries 0..23: txt then csv, twelve encodings each.
  static int decodeTableSaveFilterIndex(int index, SaveChoice* out);
  // Detect, then one entry per encoding kind: the chosen index is the kind.
  static char16_t* newOpenCsvFilterText(U_map* translationTable);

  // ---- Files ----------------------------------------------------------------------
  // The temporary name of a safe write: the destination without its known
  // extension, "_tmp~", then the extension ("show.wav" -> "show_tmp~.wav").
  static char16_t* newTemporaryPathname(K_platformApi* platform, const char16_t* destination);
  // Writes the bytes beside the destination under its temporary name, flushes
  // them to the disk and renames them over the destination (resolved against
  // the current directory). On failure the previous file is untouched.
  static int writeFileSafely(K_platformApi* platform, const uint8_t* bytes, uint32_t length,
                             const char16_t* destination);
  // One file made of several: every part is written in full beside its
  // destination under its temporary name, and only when all are on the disk
  // are they renamed over their destinations. On a failure while writing,
  // every previous file is untouched and no temporary is left.
  struct FilePart {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    const char16_t* destination = nullptr;
  };
  static int writeFilesSafely(K_platformApi* platform, const FilePart* parts, size_t count);
  // The first value of the file's text (a leading "U_MULTILINE(" accepted);
  // error when the path is not a text, the file cannot be read, or its values
  // would take more memory than the read budget allows (logged, nothing of
  // them kept). encoding names utf8, utf16, ascii or codePage1252; anything
  // else detects.
  static U_val valueFromFile(K_platformApi* platform, const U_val& path, const U_val& encoding);
  static U_val valueFromFileAppRelative(K_platformApi* platform, const U_val& path, const U_val& encoding);

  // ---- Built-in self-tests (k_file_self_tests.cpp) ----------------------------------
  static int testIsKnownExtension();
  static int testNewPathnameFromParts();
  static int testAbsolutePath();
  static int testValueFromFile();
  static int testXlsxExport();
  // ==== End of pathnames and file names ======================================

  // ==== CSV values (k_file_csv_read.cpp, k_file_csv_write.cpp, k_file_csv_ops.cpp,
  // k_file_csv_files.cpp) ===================================================
  // A CSV value is a U_array of rows, each a U_array of texts (text arrays, or
  // borrowed wide texts); row 0 is the header where a table has one.

  // Delimiter kinds of the readers (see k_file_csv_read.cpp).
  enum CsvDelimiter : int {
    CsvComma = 1,
    CsvSemicolon = 2,
    CsvTab = 3,
    CsvDetect = 4,  // tab, else semicolon or comma by count
    CsvTabOrComma = 5,
  };

  // ---- Reading -------------------------------------------------------------------
  // The rows of the text cut at line feeds, every row padded to the widest;
  // an empty text gives no rows. Null, nothing kept, when the rows would take
  // more memory than the read budget allows (u_read_budget.h). The blank
  // cells of one read share one empty text: a cell is replaced, never changed
  // in place.
  static U_array* newCsvFromText(const char16_t* text, int delimiterKind, bool stripQuotes);
  // The rows newCsvFromText reads, each non-blank cell a borrowed wide text
  // into units the object holds (blank ones the empty literal): no text is
  // made per cell, for a caller that reads a large text's cells once, as a
  // load into a table does. Rows still held elsewhere when the object goes
  // take their own copies first; a cell value copied out of a row must not
  // outlive it. rows() is null past the read budget.
  class CsvViews {
   public:
    CsvViews(const char16_t* text, int delimiterKind, bool stripQuotes);
    ~CsvViews();
    CsvViews(const CsvViews&) = delete;
    CsvViews& operator=(const CsvViews&) = delete;
    U_array* rows() const { return rows_.getArrayZ(); }

   private:
    std::unique_ptr<char16_t[]> units_;
    U_val rows_;
  };
  // One line's fields (blank ones sharing one empty text); null past the
  // read budget.
  static U_array* newSplitCsvFields(const char16_t* line, int delimiterKind, bool stripQuotes);
  // True when the text looks like a table: two or more lines (trailing empty
  // ones not counted), at least half of them with more than one field.
  static bool countMultiFieldLines(const char16_t* text, int delimiterKind);
  // utf8 1, utf16 2, ascii 3, codePage1252 4, anything else 0 (detect).
  static int readEncodingKind(const U_symbol* symbol);
  // n for 1..4, else 0.
  static int isValidEncodingKind(int n);

  // ---- Writing -------------------------------------------------------------------
  // The CSV as encoded bytes (new buffer, delete[]). format is csv or txt;
  // replacement is the unit written for a character ASCII or code page 1252
  // cannot hold. 1, and no bytes, for another format or a CSV that is ragged
  // or holds something other than texts.
  static int newCsvBytes(uint8_t** outBytes, size_t* outLength, const U_array* csv, const U_symbol* format,
                         int encodingKind, bool byteOrderMark, int lineEnding, bool bigEndian, char16_t replacement);
  static bool csvWritableAs(const U_array* csv, const U_symbol* format, const U_symbol* writeEncoding,
                            bool skipCharacterCheck);
  static int encodingKindAndBom(const U_symbol* writeEncoding, int* outKind, bool* outBom);
  static int writeEncodingSymbol(int kind, bool bom, U_symbol** outSymbol);
  static bool isWriteEncoding(const U_symbol* symbol);
  // cr 1, crLf 2, lf 3.
  static int lineEndingKind(const U_symbol* symbol, int* outKind);
  static int lineEndingSymbol(int kind, U_symbol** outSymbol);
  // Each row's elements in display form joined with TAB, one LF after every
  // row; rows that are not arrays are skipped.
  static U_array* newTabSeparatedText(const U_array* rows);

  // ---- Columns and rows (in place unless the result is new) --------------------------
  static int columnIndexOfHeader(const U_array* csv, const char16_t* name, uint32_t* outIndex);
  static bool isColumnEmpty(const U_array* csv, uint32_t index);
  static int addCsvColumn(U_array* csv, const char16_t* headerText, const char16_t* value);
  static int removeCsvColumn(U_array* csv, uint32_t index);
  static int padCsvRows(U_array* csv, uint32_t width);
  static int removeEmptyCsvRows(U_array* csv);
  static bool isRectangularCsv(const U_array* csv);
  static int sortCsvRows(U_array* csv);
  static int replaceCsvColumnName(U_array* csv, const char16_t* oldName, const char16_t* newName);
  static U_map* newMapKeyedByColumn(const U_array* csv, const U_symbol* columnSymbol);
  static U_array* newJoinedColumnText(const U_array* csv, const char16_t* name, const char16_t* separator);
  static U_array* newRowsWithFirstField(const U_array* csv, const char16_t* a, const char16_t* b);
  static int columnValuesInRange(const U_array* csv, uint32_t firstRow, uint32_t endRow, const char16_t* name,
                                 double min, double max);
  static int allColumnValuesInRange(const U_array* csv, const char16_t* name, double min, double max);
  static int columnJoinedEquals(const U_array* csv, const char16_t* name, const char16_t* separator,
                                const char16_t* expected, bool report);
  static U_array* newEmptyCsv(uint32_t n);
  static int ownCsvTexts(U_array* csv);

  // ---- Script functions ------------------------------------------------------------
  // [csvFromFile path [encodingSymbol]]: the CSV, or the symbol error.
  static U_val csvFromFile(K_platformApi* platform, const U_array* arguments);
  // [csvFromText text [:allowCommaSeparation] [:preserveQuotes]]: the CSV,
  // undefined when the first argument is not a text, or the symbol error
  // past the read budget.
  static U_val csvFromText(const U_array* arguments);

  // ---- Shared by the CSV units -----------------------------------------------------
  // A text element's units (text array or wide text), else null.
  static const char16_t* fieldText(const U_val& value);
  // fieldText of a row's element, read where it lies.
  static const char16_t* fieldTextAt(const U_array* row, uint32_t index);
  // True for tab, line feed and space.
  static bool isCsvSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
  // The text without the CSV spaces at its two ends.
  static std::u16string_view trimmedOfCsvSpace(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isCsvSpace(text[begin])) ++begin;
    while (end > begin && isCsvSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
  }

  // Built-in self-tests (k_file_csv_self_tests.cpp).
  static int testSortCsvRows();
  static int testNewSplitCsvFields();
  static int testReplaceCsvColumnName();
  static int testCsvWritableAs();
  static int testCsvFromFile();
  // ==== End of CSV values ====================================================
};

// Built-in self-tests of the CSV files of the application folder.
namespace K {
int testCsv();
int testTrimmingCsvFields();
int testCommaSeparatedCsvFile();
}  // namespace K
