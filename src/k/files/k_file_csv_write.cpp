// Writing CSV values: the csv and txt table texts, their encoding to bytes,
// whether a CSV can be written in an encoding, the encoding and line-ending
// symbols, and the tab-separated text of arbitrary rows.
//
// What the csv writer produces reads back through newCsvFromText with the same
// cells: every field that holds a separator candidate, a quote or a line
// break is quoted, and tabs and line breaks inside a field become spaces,
// since the reader cuts lines at line feeds and splits lines holding a tab
// at tabs whatever their quotes say. A field that starts like a byte-order
// mark is quoted too, so that the decoder keeps it.
#include <string>

#include "k/files/k_file.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

bool isLineBreakOrTab(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

// A file whose first bytes read as a byte-order mark loses them to the
// decoder: U+FEFF itself, or the UTF-8 and UTF-16 marks' bytes as code page
// 1252 writes them. Behind a quote they are the cell's own text.
bool startsLikeByteOrderMark(const char16_t* f) {
  if (f[0] == 0xFEFF) return true;
  if (f[0] == u'\u00EF' && f[1] == u'\u00BB' && f[2] == u'\u00BF') return true;
  return (f[0] == u'\u00FF' && f[1] == u'\u00FE') || (f[0] == u'\u00FE' && f[1] == u'\u00FF');
}

bool needsQuotes(const char16_t* field) {
  if (!field[0]) return false;
  if (startsLikeByteOrderMark(field)) return true;
  size_t n = 0;
  for (; field[n]; ++n) {
    char16_t c = field[n];
    if (c == u',' || c == u';' || c == u'"' || isLineBreakOrTab(c)) return true;
  }
  return field[0] == u' ' || field[n - 1] == u' ';
}

void appendCsvField(std::u16string& out, const char16_t* field) {
  bool quoted = needsQuotes(field);
  if (quoted) out.push_back(u'"');
  for (const char16_t* p = field; *p; ++p) {
    if (*p == u'"') out.push_back(u'"');
    out.push_back(isLineBreakOrTab(*p) ? u' ' : *p);
  }
  if (quoted) out.push_back(u'"');
}

// txt has no quoting: tabs and line breaks go, and the edges are trimmed.
// Most fields have neither, and go as they are.
void appendTxtField(std::u16string& out, const char16_t* field) {
  size_t n = 0;
  bool plain = true;
  for (; field[n]; ++n)
    if (isLineBreakOrTab(field[n])) plain = false;
  if (plain && (n == 0 || (field[0] != u' ' && field[n - 1] != u' '))) {
    out.append(field, n);
    return;
  }
  std::u16string kept;
  for (const char16_t* p = field; *p; ++p)
    if (!isLineBreakOrTab(*p)) kept.push_back(*p);
  size_t begin = 0, end = kept.size();
  while (begin < end && kept[begin] == u' ') ++begin;
  while (end > begin && kept[end - 1] == u' ') --end;
  out.append(kept, begin, end - begin);
}

// Every row an array of row 0's width holding texts only.
bool isWritableShape(const U_array* csv) {
  uint32_t width = 0;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    if (!row) return false;
    if (r == 0) width = row->length();
    if (row->length() != width) return false;
    for (uint32_t f = 0; f < width; ++f)
      if (!K_file::fieldText(row->elementAsValue(f))) return false;
  }
  return true;
}

bool fitsEncoding(const char16_t* text, int kind) {
  if (kind == U_string::EncodingAscii) return U_char::isAsciiWcs(text);
  if (kind == U_string::EncodingCodePage1252) return U_char::isCodePage1252Wcs(text);
  return true;
}

struct WriteEncoding {
  const U_symbolConstant* symbol;
  int kind;
  bool bom;
};

const WriteEncoding kWriteEncodings[] = {
    {&S::utf8Bom, 1, true},     {&S::utf8NoBom, 1, false}, {&S::utf16Bom, 2, true},
    {&S::utf16NoBom, 2, false}, {&S::ascii, 3, false},     {&S::codePage1252, 4, false},
};

}  // namespace

int K_file::newCsvBytes(uint8_t** outBytes, size_t* outLength, const U_array* csv, const U_symbol* format,
                        int encodingKind, bool byteOrderMark, int lineEnding, bool bigEndian, char16_t replacement) {
  if (!outBytes || !outLength || !csv || !format) return 1;
  bool csvFormat = format == S::csv.get();
  if (!csvFormat && format != S::txt.get()) return 1;
  if (!isValidEncodingKind(encodingKind) || lineEnding < 1 || lineEnding > 3 || !isWritableShape(csv)) return 1;
  std::u16string text;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    for (uint32_t f = 0; f < row->length(); ++f) {
      if (f) text.push_back(csvFormat ? u',' : u'\t');
      const char16_t* field = fieldText(row->elementAsValue(f));
      csvFormat ? appendCsvField(text, field) : appendTxtField(text, field);
    }
    text.push_back(u'\n');
  }
  return U_string::newEncodedTextFromInternalWchars(outBytes, outLength, text.data(), text.size(), encodingKind,
                                                    byteOrderMark, lineEnding, bigEndian, replacement);
}

bool K_file::csvWritableAs(const U_array* csv, const U_symbol* format, const U_symbol* writeEncoding,
                           bool skipCharacterCheck) {
  int kind = 0;
  bool bom = false;
  if (!csv || !format || (format != S::csv.get() && format != S::txt.get())) return false;
  if (encodingKindAndBom(writeEncoding, &kind, &bom) != Ok) return false;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    if (!row) return false;
    for (uint32_t f = 0; f < row->length(); ++f) {
      const char16_t* field = fieldText(row->elementAsValue(f));
      if (!field || (!skipCharacterCheck && !fitsEncoding(field, kind))) return false;
    }
  }
  return true;
}

int K_file::encodingKindAndBom(const U_symbol* writeEncoding, int* outKind, bool* outBom) {
  if (!writeEncoding || !outKind || !outBom) return 1;
  for (const WriteEncoding& e : kWriteEncodings) {
    if (e.symbol->get() != writeEncoding) continue;
    *outKind = e.kind;
    *outBom = e.bom;
    return Ok;
  }
  return 1;
}

int K_file::writeEncodingSymbol(int kind, bool bom, U_symbol** outSymbol) {
  if (!outSymbol) return 1;
  for (const WriteEncoding& e : kWriteEncodings) {
    if (e.kind != kind || e.bom != bom) continue;
    *outSymbol = e.symbol->get();
    return Ok;
  }
  return 1;
}

bool K_file::isWriteEncoding(const U_symbol* symbol) {
  int kind = 0;
  bool bom = false;
  return encodingKindAndBom(symbol, &kind, &bom) == Ok;
}

int K_file::lineEndingKind(const U_symbol* symbol, int* outKind) {
  if (!symbol || !outKind) return 1;
  int kind = symbol == S::cr.get() ? 1 : symbol == S::crLf.get() ? 2 : symbol == S::lf.get() ? 3 : 0;
  if (!kind) return 1;
  *outKind = kind;
  return Ok;
}

int K_file::lineEndingSymbol(int kind, U_symbol** outSymbol) {
  if (!outSymbol || kind < 1 || kind > 3) return 1;
  *outSymbol = kind == 1 ? S::cr.get() : kind == 2 ? S::crLf.get() : S::lf.get();
  return Ok;
}

U_array* K_file::newTabSeparatedText(const U_array* rows) {
  U_array* text = U_array::newEmptyString();
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    if (!row) continue;
    for (uint32_t f = 0; f < row->length(); ++f) {
      if (f) text->appendWchar(u'\t');
      U_array* shown = U::newPrintifiedText(row->elementAsValue(f));
      text->appendWcs(shown->stringBuffer());
      U_array::release(shown);
    }
    text->appendWchar(u'\n');
  }
  return text;
}
