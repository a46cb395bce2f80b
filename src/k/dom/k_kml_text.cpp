// Plain texts as KML: the default document of a text, and the single-line
// forms that inputs and in-place cell editors paste.
#include <string>

#include "k/dom/k_kml.h"
#include "k/files/k_file.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace {

U_val pair(U_symbol* name, const U_val& value) { return U_val(false, new U_array{U_val(name), value}); }

U_val element(U_symbol* tag) { return U_val(false, new U_array{U_val(tag)}); }

// [table [tr [th [style {[widthFraction 1/n]}] field]...] [tr [td field]...]...]
U_val tableOf(const char16_t* text) {
  U_val rows(false, K_file::newCsvFromText(text, K_file::CsvDetect, false));
  U_val table = element(S::table);
  if (!rows.isArray()) return table;  // past the read budget
  U_array* csv = rows.u_.array;
  U_array* first = csv->arrayAtIndexZ(0);
  uint32_t n = first ? first->length() : 0;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* fields = csv->arrayAtIndexZ(r);
    U_val row = element(S::tr);
    for (uint32_t f = 0; fields && f < fields->length(); ++f) {
      U_val cell = element(r == 0 ? S::th : S::td);
      if (r == 0) {
        U_val style(false, new U_map);
        style.u_.map->setAtKey(S::widthFraction.get(), U_val(1.0 / n));
        cell.push(pair(S::style, style));
      }
      cell.push(fields->valAtIndex(f));
      row.push(cell);
    }
    table.push(row);
  }
  return table;
}

// One [p piece] per line; empty pieces kept, carriage returns left in them.
U_val paragraphsOf(const char16_t* text) {
  U_val body = element(S::body);
  U_val pieces(false, U_array::newSplitString(text ? text : u"", u"\n", false));
  U_array* lines = pieces.u_.array;
  if (lines->length() == 0) lines->push(U_val(false, U_array::newEmptyString()));
  for (uint32_t i = 0; i < lines->length(); ++i) {
    U_val p = element(S::p);
    p.push(lines->valAtIndex(i));
    body.push(p);
  }
  return body;
}

}  // namespace

U_val newDefaultKml(const char16_t* text, bool table) {
  U_val body;
  if (table && K_file::countMultiFieldLines(text ? text : u"", K_file::CsvDetect)) {
    body = element(S::body);
    body.push(tableOf(text));
  } else {
    body = paragraphsOf(text);
  }
  U_val kml = element(S::kml);
  kml.push(body);
  return kml;
}

char16_t* textPrefixAsSingleLine(const char16_t* text, uint32_t count) {
  std::u16string out;
  uint32_t points = 0;
  for (const char16_t* p = text ? text : u""; *p && points < count; ++p) {
    char16_t c = *p;
    out.push_back(c == u'\t' || c == u'\n' ? u' ' : c);
    // A high surrogate is not counted, so its low half always follows it.
    if (!U_char::isHighSurrogate(c)) ++points;
  }
  char16_t* result = new char16_t[out.size() + 1];
  std::char_traits<char16_t>::copy(result, out.c_str(), out.size() + 1);
  return result;
}

bool fitsAsSingleLine(const char16_t* text, uint32_t count) {
  uint32_t points = 0;
  for (const char16_t* p = text ? text : u""; *p; ++p) {
    if (*p == u'\t' || *p == u'\n') return false;
    if (!U_char::isHighSurrogate(*p) && ++points > count) return false;
  }
  return true;
}
