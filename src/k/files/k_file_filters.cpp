// The filter texts of the open and save dialogs and the save choice behind
// each entry. A filter text is description, pattern, description, pattern ...
// each followed by a backslash, the whole closed by one more backslash; the
// entry the user picks in a save dialog tells the format, the encoding, the
// byte-order mark and the line ending at once.
#include <string>

#include "k/files/k_file.h"
#include "k/text/k_translate.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// The twelve encoding entries, in index order: for entry e, (e div 2) picks
// the encoding and mark (see kEncodingOfPair) and odd entries end lines in CR.
const char16_t* const kEncodingEntries[12] = {
    u"UTF8-BOM-CRLF",    u"UTF8-BOM-CR",    u"UTF8-NOBOM-CRLF",     u"UTF8-NOBOM-CR",
    u"UTF16LE-BOM-CRLF", u"UTF16LE-BOM-CR", u"UTF16LE-NOBOM-CRLF",  u"UTF16LE-NOBOM-CR",
    u"ASCII-CRLF",       u"ASCII-CR",       u"CODE-PAGE-1252-CRLF", u"CODE-PAGE-1252-CR",
};
constexpr int kEncodingEntryCount = 12;
constexpr int kTableEntryCount = 2 * kEncodingEntryCount;

struct EncodingPair {
  int encodingKind;
  bool byteOrderMark;
};
const EncodingPair kEncodingOfPair[6] = {
    {U_string::EncodingUtf8, true},   {U_string::EncodingUtf8, false},  {U_string::EncodingUtf16, true},
    {U_string::EncodingUtf16, false}, {U_string::EncodingAscii, false}, {U_string::EncodingCodePage1252, false},
};

constexpr int kLineEndingCr = 1;
constexpr int kLineEndingCrLf = 2;

void addEntry(std::u16string* text, const std::u16string& description, const char16_t* pattern) {
  *text += description + u"\\" + pattern + u"\\";
}

void addEncodingEntries(std::u16string* text, const char16_t* format) {
  for (int e = 0; e < kEncodingEntryCount; ++e) {
    std::u16string description =
        format ? std::u16string(format) + u" (" + kEncodingEntries[e] + u")" : std::u16string(kEncodingEntries[e]);
    // Spreadsheets open this one of the text files directly.
    if (format && std::u16string(format) == u"TXT" && e == 4) description += u" EXCEL";
    addEntry(text, description, u"*.*");
  }
}

char16_t* newWcs(const std::u16string& s) { return U_string::newWcsFromWchars(s.data(), s.size()); }

// The entry among the twelve encoding entries that the choice picks.
int encodingEntry(int encodingKind, bool byteOrderMark, int lineEnding) {
  int entry = 8;
  if (encodingKind == U_string::EncodingUtf8) entry = byteOrderMark ? 0 : 2;
  else if (encodingKind == U_string::EncodingUtf16) entry = byteOrderMark ? 4 : 6;
  else if (encodingKind == U_string::EncodingCodePage1252) entry = 10;
  return entry + (lineEnding == kLineEndingCr ? 1 : 0);
}

}  // namespace

char16_t* K_file::newSaveFilterText(int filterSet, U_map*) {
  std::u16string text;
  switch (filterSet) {
    case 1: addEncodingEntries(&text, nullptr); break;
    case 2:
    case 3:
      addEncodingEntries(&text, u"TXT");
      addEncodingEntries(&text, u"CSV");
      break;
    case 4: addEntry(&text, u"PDF", u"*.PDF"); break;
    case 5: addEntry(&text, u"XLSX", u"*.XLSX"); break;
    case 6:
      addEntry(&text, u"PDF", u"*.PDF");
      addEntry(&text, u"XLSX", u"*.XLSX");
      addEncodingEntries(&text, u"TXT");
      addEncodingEntries(&text, u"CSV");
      break;
    default: return nullptr;
  }
  return newWcs(text + u"\\");
}

char16_t* K_file::newOneTypeSaveFilterText(const char16_t* description, const char16_t* patterns,
                                           U_map* translationTable) {
  // A phrase without an entry (or without a table) shows without its bars.
  auto shown = [translationTable](const char16_t* phrase) {
    std::u16string text = K_translate::translate(phrase, translationTable);
    return text.rfind(u"||", 0) == 0 ? text.substr(2) : text;
  };
  std::u16string text;
  addEntry(&text, shown(description), patterns);
  addEntry(&text, shown(u"||All files"), u"*");
  return newWcs(text + u"\\");
}

int K_file::saveFilterIndex(int filterSet, U_symbol* format, int encodingKind, bool byteOrderMark, int lineEnding) {
  const int entry = encodingEntry(encodingKind, byteOrderMark, lineEnding);
  const int csv = format == S::csv.get() ? kEncodingEntryCount : 0;
  switch (filterSet) {
    case 1: return entry;
    case 2: return entry + csv;
    case 3: return format == S::fir.get() || format == S::scx.get() ? 0 : entry + csv;
    case 6:
      if (format == S::pdf.get()) return 0;
      if (format == S::xlsx.get()) return 1;
      return 2 + entry + csv;
    default: return 0;
  }
}

int K_file::decodeTableSaveFilterIndex(int index, SaveChoice* out) {
  if (!out || index < 0 || index >= kTableEntryCount) return 1;
  const EncodingPair& pair = kEncodingOfPair[(index % kEncodingEntryCount) / 2];
  out->format = index < kEncodingEntryCount ? S::txt.get() : S::csv.get();
  out->encodingKind = pair.encodingKind;
  out->byteOrderMark = pair.byteOrderMark;
  out->lineEnding = index % 2 == 0 ? kLineEndingCrLf : kLineEndingCr;
  return Ok;
}

int K_file::decodeSaveFilterIndex(int filterSet, int index, SaveChoice* out) {
  if (!out) return 1;
  switch (filterSet) {
    case 1: return index < kEncodingEntryCount ? decodeTableSaveFilterIndex(index, out) : 1;
    case 2:
    case 3: return decodeTableSaveFilterIndex(index, out);
    case 6:
      if (index == 0 || index == 1) {
        *out = SaveChoice{index == 0 ? S::pdf.get() : S::xlsx.get(), 0, false, 0};
        return Ok;
      }
      return decodeTableSaveFilterIndex(index - 2, out);
    default: return 1;
  }
}

char16_t* K_file::newOpenCsvFilterText(U_map* translationTable) {
  std::u16string text = K_translate::translate(u"||Detect file type", translationTable);
  text += u"\\*.*\\UTF8\\*.*\\UTF16\\*.*\\ASCII\\*.*\\CODE-PAGE-1252\\*.*\\\\";
  return newWcs(text);
}
