// Firing-system import column maps.
#include "app/addressing/vey_import_columns.h"

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "app/addressing/vey_angle_texts.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

// clang-format off
const char16_t* const kGalaxisImportColumns =
    u"[[2 \"eventTime\"][3 \"actionTime\"][5 \"duration\"][10 \"category\"][11 \"description\"][12 \"vdl\"]"
    u"[13 \"size\"][21 \"quantity\"][22 \"position\"][23 \"angle\"][28 \"railAddress\"][29 \"pinAddress\"]"
    u"[42 \"partNumber\"][50 \"moduleType\"][51 \"coordinates\"][52 \"lockout\"]]";
const char16_t* const kPyrotronixImportColumns =
    u"[[0 \"moduleType\"][1 \"eventTime\"][2 \"internalDelay\"][4 \"duration\"][5 \"numDevices\"][6 \"description\"]"
    u"[8 \"size\"][9 \"position\"][10 \"railAddress\"][11 \"pinAddress\"][12 \"angle\"][13 \"lockout\"]"
    u"[14 \"scriptNotes\"][17 \"partNumber\"]]";
const char16_t* const kExploImportColumns =
    u"[[0 \"railAddress\"][1 \"actionTime\"][2 \"pinAddress\"][3 \"description\"][4 \"internalDelay\"][5 \"duration\"]"
    u"[6 \"category\"][7 \"moduleType\"][8 \"numDevices\"][9 \"scriptNotes\"][10 \"position\"][11 \"height\"]"
    u"[12 \"size\"][13 \"type\"][15 \"customPartField\"][17 \"angle\"][18 \"vdl\"][19 \"partNumber\"]]";
// clang-format on

namespace {

// The units of a text cell; null for any other value.
const char16_t* cellText(const U_val& cell) {
  if (cell.isWcs()) return cell.getWcsPermissive();
  if (cell.isArray() && cell.getArrayZ()->isString()) return cell.stringOrArrayStringBuffer();
  return nullptr;
}

bool isBlankText(const U_val& cell) {
  const char16_t* text = cellText(cell);
  return text && U_string::isAllWhitespace(text);
}

U_val textValue(const std::u16string& s) { return U_val::newText(s.c_str(), int(s.size())); }

std::u16string formattedNumber(const char16_t* format, const U_val& value) {
  U_val text(false, U::format(format, value));
  return text.stringOrArrayStringBuffer();
}

// cell, source column, source row -> the converted cell.
using Conversion = std::function<U_val(const U_val&, int32_t, U_array*)>;

// Rewrites every data row by the map, then sets the header.
int rewriteRows(U_array* rows, const char16_t* mapText, const Conversion& convert) {
  if (!rows) return 1;
  U_val map = U::read(mapText);
  const uint32_t pairs = map.length();
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_val source = rows->valAtIndex(r);
    if (!source.isArray()) return 1;
    U_array* sourceRow = source.getArrayZ();
    U_val row = U_val::newArray();
    for (uint32_t p = 0; p < pairs; ++p) {
      int32_t column = map[int(p)][0].getIntZ();
      U_val cell = uint32_t(column) < sourceRow->length() ? sourceRow->valAtIndex(uint32_t(column)) : U_val();
      row.push(convert(cell, column, sourceRow));
    }
    rows->setAtIndex(r, row);
  }
  U_val header = U_val::newArray();
  for (uint32_t p = 0; p < pairs; ++p) header.push(map[int(p)][1]);
  if (rows->length() == 0) rows->push(header);
  else rows->setAtIndex(0, header);
  return Ok;
}

U_val galaxisTime(const U_val& cell) {
  const char16_t* text = cellText(cell);
  if (!text) return cell;
  uint32_t ms = 0;
  if (U_string::msFromVariableHHMMSSDD(&ms, text) != Ok) ms = 0;
  return U_val(false, U_string::newFormatMsAsSeconds(ms));
}

U_val galaxisAngle(const U_val& cell) {
  const char16_t* text = cellText(cell);
  double angle = 0;
  if (!text || angleFromGalaxisAngle(&angle, text) != Ok) return cell;
  return textValue(formattedNumber(u"~d", U_val(int(K_string::roundHalfUp(angle)))));
}

U_val cellAt(U_array* row, uint32_t column) { return column < row->length() ? row->valAtIndex(column) : U_val(); }

// The angle text after leading blanks: the longest run of digits, commas,
// minus signs and points.
U_val exploAngle(const U_val& cell) {
  const char16_t* text = cellText(cell);
  if (!text) return cell;
  while (*text == u' ' || *text == u'\t' || *text == u'\n') ++text;
  std::u16string angle;
  for (; (*text >= u'0' && *text <= u'9') || *text == u',' || *text == u'-' || *text == u'.'; ++text) angle += *text;
  return textValue(angle);
}

void countUse(U_map* uses, int32_t rail, int32_t pin) {
  U_map* pins = uses->mapAtKey(rail);
  if (!pins) {
    pins = new U_map();
    uses->setAtKey(U_val(int(rail)), U_val(false, pins));
  }
  int32_t n = 0;
  pins->intAtKeyPermissive(pin, &n);
  pins->setAtKey(U_val(int(pin)), U_val(int(n + 1)));
}

int32_t columnNamed(U_array* header, const char16_t* name) {
  for (uint32_t i = 0; i < header->length(); ++i) {
    const char16_t* text = cellText(header->valAtIndex(i));
    if (text && std::u16string_view(text) == name) return int32_t(i);
  }
  return -1;
}

std::u16string displayedText(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return formattedNumber(u"~p", v);
}

}  // namespace

int galaxisImportColumns(U_array* rows) {
  return rewriteRows(rows, kGalaxisImportColumns, [](const U_val& cell, int32_t column, U_array* row) -> U_val {
    switch (column) {
      case 2:
      case 3: return galaxisTime(cell);
      case 50: return isBlankText(cell) ? U_val::newText(u"galaxis_100ch_v2p6") : cell;
      case 23: return galaxisAngle(cell);
      case 11: return isBlankText(cell) ? cellAt(row, 12) : cell;
      case 12: return isBlankText(cell) ? cellAt(row, 11) : cell;
      default: return cell;
    }
  });
}

int pyrotronixImportColumns(U_array* rows) {
  return rewriteRows(rows, kPyrotronixImportColumns, [](const U_val& cell, int32_t column, U_array*) -> U_val {
    return column == 0 ? U_val::newText(u"ptx_16ch_30ms") : cell;
  });
}

int exploImportColumns(U_array* rows, U_map* parts) {
  if (!rows) return 1;
  if (rows->length() > 1) {
    U_val last = rows->valAtIndex(rows->length() - 1);
    if (last.isArray() && last.length() > 0 && isBlankText(last[0])) rows->setLength(rows->length() - 1);
  }
  U_map* uses = new U_map();
  int status = rewriteRows(rows, kExploImportColumns, [uses](const U_val& cell, int32_t column, U_array* row) -> U_val {
    const char16_t* railPin = cellText(cellAt(row, 0));
    int32_t rail = 0, pin = 0;
    bool pair = railPin && readSlashNumberPair(railPin, &rail, &pin) == Ok;
    switch (column) {
      case 0: return pair ? textValue(formattedNumber(u"~p", U_val(int(rail)))) : cell;
      case 2:
        if (!pair) return cell;
        countUse(uses, rail, pin);
        return textValue(formattedNumber(u"~p", U_val(int(pin))));
      case 7: return U_val::newText(u"explo_70k");
      case 10: {
        if (!(cellText(cell) == nullptr || isBlankText(cell)) || !railPin) return cell;
        std::u16string_view text(railPin);
        size_t slash = text.find(u'/');
        if (slash == std::u16string_view::npos) return cell;
        std::u16string before(text.substr(0, slash));
        while (!before.empty() && (before.back() == u' ' || before.back() == u'\t')) before.pop_back();
        size_t start = before.find_first_not_of(u" \t");
        return textValue(u"Box" + (start == std::u16string::npos ? std::u16string() : before.substr(start)));
      }
      case 11:
      case 13:
      case 15:
      case 18: return U_val::newText(u"");
      case 17: return exploAngle(cell);
      default: return cell;
    }
  });
  if (status == Ok) finishExploImport(rows, uses, parts);
  U_map::release(uses);
  return status;
}

void finishExploImport(U_array* rows, U_map* uses, U_map* parts) {
  if (!rows || rows->length() < 2 || !uses || !rows->valAtIndex(0).isArray()) return;
  U_val items(false, newExploPartsByItemNumber(parts));
  U_map* flameRails = new U_map();
  for (U_mapIterator it = uses->begin(); !it.atEnd(); it.next()) {
    U_map* pins = nullptr;
    if (it.getMapValue(&pins) != Ok || !pins) continue;
    for (U_mapIterator p = pins->begin(); !p.atEnd(); p.next()) {
      int32_t n = 0;
      if (p.intValuePermissive(&n) == Ok && n > 1) flameRails->setAtKey(it.getKey(), U_val(true));
    }
  }
  U_array* header = rows->valAtIndex(0).getArrayZ();
  auto column = [header](const char16_t* name) { return columnNamed(header, name); };
  const int32_t railColumn = column(u"railAddress"), pinColumn = column(u"pinAddress");
  for (uint32_t r = 1; r < rows->length() && railColumn >= 0 && pinColumn >= 0; ++r) {
    U_val row = rows->valAtIndex(r);
    if (!row.isArray()) continue;
    U_array* cells = row.getArrayZ();
    const char16_t* railText = cellText(cellAt(cells, uint32_t(railColumn)));
    const char16_t* pinText = cellText(cellAt(cells, uint32_t(pinColumn)));
    int32_t rail = 0, pin = 0;
    if (!railText || !pinText || K_string::readIntStrict(&rail, railText) != Ok ||
        K_string::readIntStrict(&pin, pinText) != Ok || !flameRails->containsKey(U_val(int(rail))))
      continue;
    U_map* effect = items.getMapZ()->mapAtKey(pin);
    if (!effect) continue;
    auto set = [&](const char16_t* name, const U_val& value) {
      int32_t c = column(name);
      if (c >= 0 && uint32_t(c) < cells->length()) cells->setAtIndex(uint32_t(c), value);
    };
    auto setFromPart = [&](const char16_t* name, U_symbol* key) {
      U_val value = effect->valAtKey(key);
      if (value.isDefined()) set(name, textValue(displayedText(value)));
    };
    set(u"customPartField", textValue(formattedNumber(u"~p", U_val(int(pin)))));
    set(u"moduleType", U_val::newText(u"explo_flame"));
    set(u"type", U_val::newText(u"flame"));
    set(u"numDevices", U_val::newText(u"0"));
    setFromPart(u"partNumber", S::partNumber.get());
    setFromPart(u"description", S::description.get());
    setFromPart(u"vdl", S::vdl.get());
    int32_t duration = 0;
    if (effect->intAtKeyPermissive(S::duration.get(), &duration) == Ok)
      set(u"duration", U_val(false, K_string::newFormatMsSfNDigits(duration, u'.', 2)));
    setFromPart(u"height", S::height.get());
    set(u"angle", U_val::newText(u""));
  }
  U_map::release(flameRails);
}

bool hasHashHeaderRow(U_array* rows) {
  if (!rows || rows->length() == 0 || !rows->valAtIndex(0).isArray()) return false;
  U_val header = rows->valAtIndex(0);
  for (uint32_t i = 0; i < header.length(); ++i) {
    const char16_t* text = cellText(header[int(i)]);
    if (!text) return false;
    std::u16string_view view(text);
    if (view.find(u"##") != std::u16string_view::npos && view.find(u"Header") != std::u16string_view::npos) return true;
  }
  return false;
}

int readSlashNumberPair(const char16_t* text, int32_t* before, int32_t* after) {
  if (!text) return 1;
  std::u16string_view view(text);
  size_t slash = view.find(u'/');
  if (slash == std::u16string_view::npos) return 1;
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
  std::u16string first(view.substr(0, slash));
  while (!first.empty() && blank(first.back())) first.pop_back();
  size_t start = 0;
  while (start < first.size() && blank(first[start])) ++start;
  std::u16string_view rest = view.substr(slash + 1);
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  std::u16string second(rest.substr(0, rest.find_first_of(u" (")));
  int32_t a = 0, b = 0;
  if (start == first.size() || second.empty() || K_string::readIntStrict(&a, first.c_str() + start) != Ok ||
      K_string::readIntStrict(&b, second.c_str()) != Ok)
    return 1;
  *before = a;
  *after = b;
  return Ok;
}

U_map* newExploPartsByItemNumber(U_map* parts) {
  U_map* result = new U_map();
  if (!parts) return result;
  for (U_mapIterator it = parts->begin(); !it.atEnd(); it.next()) {
    U_map* part = nullptr;
    if (!it.getKey().isSymbol() || it.getMapValue(&part) != Ok || !part) continue;
    U_symbol* field = part->symbolAtKey(S::customPartField.get());
    U_symbol* category = part->symbolAtKey(S::category.get());
    double number = 0;
    if (!field || !category || std::u16string_view(category->name_).find(u"Explo") == std::u16string_view::npos ||
        K_string::readDoubleStrict(&number, field->name_) != Ok)
      continue;
    result->setAtKey(U_val(int(std::floor(number + 0.5))), it.getValue());
  }
  return result;
}

}  // namespace Vey_functions
