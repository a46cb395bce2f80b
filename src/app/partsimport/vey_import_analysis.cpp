// Column recognition and table preparation of imports.
#include "app/partsimport/vey_import_analysis.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_import_units.h"
#include "app/show/vey_table_templates.h"
#include "k/text/k_names.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"

namespace Vey_partsImport {

namespace {

constexpr const char16_t* kMatchingRules = u"||Match column names; infer values for missing columns from description.";

// The order of the rebuilt table's columns (kinds 1 and 3, after partNumber).
constexpr const char16_t* kColumnOrder[] = {
    u"available",
    u"qoh",
    u"position",
    u"pan",
    u"tilt",
    u"spin",
    u"coordinates",
    u"rack",
    u"tube",
    u"track",
    u"lockout",
    u"group",
    u"randomSeed",
    u"universe",
    u"chainRef",
    u"section",
    u"moduleType",
    u"railAddress",
    u"pinAddress",
    u"moduleAddress",
    u"addr",
    u"slatAddress",
    u"externalDelay",
    u"eventTime",
    u"actionTime",
    u"scriptTimeMs",
    u"delayTimeMs",
    u"delayTimePft",
    u"hh",
    u"mm",
    u"ss",
    u"ff",
    u"numTubes",
    u"dmxPatch",
    u"fuseDelay",
    u"rackType",
    u"description",
    u"manufacturerPartNumber",
    u"size",
    u"color",
    u"subtype",
    u"internalDelay",
    u"duration",
    u"height",
    u"lockoutDefault",
    u"partType",
    u"category",
    u"stdPrice",
    u"stdCost",
    u"exNumber",
    u"ceNumber",
    u"unNumber",
    u"safetyDistance",
    u"stdLocation",
    u"numDevices",
    u"vdl",
    u"manufacturer",
    u"customPartField",
    u"customScriptField",
    u"notes",
    u"partNotes",
    u"positionNotes",
    u"scriptNotes",
};
// The order of the added columns: show imports first, then parts and show.
constexpr const char16_t* kAddedShowOrder[] = {
    u"chainRef",       u"pan",        u"actionTime",    u"position",    u"coordinates", u"partNumber",
    u"chainDeviceVdl", u"moduleType", u"externalDelay", u"railAddress", u"pinAddress",  u"scriptNotes",
};
// Used for show imports too, after the list above. Being listed is not enough: addedKeys also asks
// the key's rule whether it is added for the kind.
constexpr const char16_t* kAddedPartsOrder[] = {
    u"size", u"color", u"subtype", u"internalDelay", u"duration", u"height", u"partType", u"numDevices", u"vdl",
};

U_symbolConstant kDefaultIfInvalid(u"defaultIfInvalid");

// Only A to Z are folded, by adding 32; an accented capital stays as it is, so header names
// holding one must match it exactly.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Nothing is trimmed, so a header "Angle " with a trailing space does not equal "Angle".
bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool containsNoCase(std::u16string_view text, std::u16string_view part) {
  // One return serves two cases: an empty part is contained in every text, and a part longer than
  // the text in none.
  if (part.empty() || part.size() > text.size()) return part.empty();
  for (size_t at = 0; at + part.size() <= text.size(); ++at)
    if (equalNoCase(text.substr(at, part.size()), part)) return true;
  return false;
}

// An empty text is blank too, since all_of holds for an empty range.
bool isBlank(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// The leftmost match wins when a header name occurs twice, and -1 means none.
int32_t findEqual(const std::vector<std::u16string>& header, std::u16string_view name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (equalNoCase(header[i], name)) return int32_t(i);
  return -1;
}

int32_t findContaining(const std::vector<std::u16string>& header, std::u16string_view name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (containsNoCase(header[i], name)) return int32_t(i);
  return -1;
}

bool hasKind(const std::vector<int32_t>& kinds, int32_t kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The stored names of a template's column for the key; empty when the
// template has no such column.
std::vector<std::u16string> templateNames(const std::u16string& templateName, const std::u16string& key, int32_t kind) {
  // A quotas import looks for the part number under this fixed name whichever template the rule
  // names.
  if (templateName == u"quotas" || (kind == ImportKindQuotas && key == u"partNumber")) {
    if (key == u"partNumber") return {u"||Part Number"};
    if (key == u"quantity") return {u"||Quantity"};
    return {};
  }
  int tableKind = 0;
  if (templateName == u"parts") tableKind = Vey_tables::KindParts;
  else if (templateName == u"script") tableKind = Vey_tables::KindScript;
  else if (templateName == u"positions") tableKind = Vey_tables::KindPositions;
  // A tableKind still 0 means the template name is unknown, which gives no names rather than an
  // error.
  const U_array* columns = tableKind ? tableColumnsOfKind(tableKind) : nullptr;
  if (!columns) return {};
  for (uint32_t i = 0; i < columns->length(); ++i) {
    Vey_tables::Column column = Vey_tables::Column::fromMap(columns->mapAtIndexZ(i));
    if (column.propertyKey && key == column.propertyKey->name_) return {column.name};
  }
  return {};
}

// Finds incoming columns by name. It keeps its own copy of the header but only a pointer to the
// table, and the column numbers it answers are those of the table before analyzeCsvForImport
// rebuilds it.
class Matcher {
 public:
  Matcher(Vey_importAnalysisHost* host, int32_t kind, U_array* table, std::vector<std::u16string> header)
      : host_(host), kind_(kind), table_(table), header_(std::move(header)) {}

  // The template step: the stored name, the translated name or the key.
  int32_t byTemplate(const ImportColumnRule& rule) const {
    // For a template column "||Part Number" the header is searched for that text, then for its
    // shown form "Part Number", then for the key. If the template has no such column the loop does
    // not run, so the key itself is not tried either.
    for (const std::u16string& name : templateNames(rule.templateName, rule.key, kind_)) {
      std::u16string shown =
          host_ ? host_->translatedColumnName(name.c_str()) : (name.starts_with(u"||") ? name.substr(2) : name);
      for (const std::u16string& candidate : {name, shown, rule.key}) {
        const int32_t column = findEqual(header_, candidate);
        if (column >= 0) return column;
      }
    }
    return -1;
  }

  // The aliases are tried in the rule's order, so an earlier alias beats a column further left.
  // showOnlyAliases runs parallel to aliases and must be as long.
  int32_t byAliases(const ImportColumnRule& rule, const std::u16string& skipAlias = u"") const {
    for (size_t i = 0; i < rule.aliases.size(); ++i) {
      if (rule.showOnlyAliases[i] && kind_ != ImportKindShow) continue;
      if (!skipAlias.empty() && rule.aliases[i] == skipAlias) continue;
      // The vdl key accepts a header that merely contains the alias; the other keys need the whole
      // name, apart from case.
      const int32_t column =
          rule.key == u"vdl" ? findContaining(header_, rule.aliases[i]) : findEqual(header_, rule.aliases[i]);
      if (column >= 0) return column;
    }
    return -1;
  }

  int32_t find(const ImportColumnRule& rule, const std::u16string& skipAlias = u"") const {
    const int32_t column = byTemplate(rule);
    return column >= 0 ? column : byAliases(rule, skipAlias);
  }

  // A missing cell counts as blank, and so does a column of a table that has a header row only.
  bool dataCellsBlank(int32_t column) const {
    for (uint32_t r = 1; r < table_->length(); ++r) {
      const char16_t* text = importCell(table_, r, column);
      if (text && !isBlank(text)) return false;
    }
    return true;
  }

  int32_t header(std::u16string_view name) const { return findEqual(header_, name); }

 private:
  Vey_importAnalysisHost* host_;
  int32_t kind_;
  U_array* table_;
  std::vector<std::u16string> header_;
};

const ImportColumnRule* ruleOf(const std::u16string& key) {
  for (const ImportColumnRule& rule : importColumnRules())
    if (rule.key == key) return &rule;
  return nullptr;
}

// key -> incoming column for every key of the kind that found one.
std::map<std::u16string, int32_t> matchKeys(const Matcher& matcher, int32_t kind) {
  std::map<std::u16string, int32_t> found;
  bool angleTilt = false;
  for (const ImportColumnRule& rule : importColumnRules()) {
    if (!hasKind(rule.kinds, kind)) continue;
    int32_t column = -1;
    if (rule.key == u"tilt" && kind == ImportKindShow) {
      column = matcher.byTemplate(rule);
      // A tilt column without any data gives way to a column named Angle. If there is no Angle
      // column, the blank one is kept, because the later fallbacks run only when nothing was
      // found.
      if (column < 0 || matcher.dataCellsBlank(column)) {
        const int32_t angle = matcher.header(u"Angle");
        if (angle >= 0) {
          column = angle;
          angleTilt = true;
        }
      }
      if (!angleTilt && column < 0) column = matcher.header(u"Angles");
      if (!angleTilt && column < 0) column = matcher.header(u"Effects");
    } else if ((rule.key == u"pan" || rule.key == u"spin") && kind == ImportKindShow) {
      // In a show, pan and spin are matched by template alone, without aliases, and are left out
      // altogether once Angle serves as the tilt.
      if (!angleTilt) column = matcher.byTemplate(rule);
    } else if (rule.key == u"slatAddress") {
      const auto module = found.find(u"moduleAddress");
      // When the Slat column already serves as the module address, that alias is skipped so the
      // column is not claimed twice. Without a Slat column header() answers -1, which equals no
      // stored column.
      const bool slatIsModule = module != found.end() && module->second == matcher.header(u"Slat");
      column = matcher.find(rule, slatIsModule ? u"Slat" : u"");
    } else {
      column = matcher.find(rule);
    }
    if (column >= 0) found[rule.key] = column;
  }
  // Special mappings.
  if (kind == ImportKindShow && !found.count(u"lockout") && found.count(u"lockoutDefault")) {
    found[u"lockout"] = found[u"lockoutDefault"];
    found.erase(u"lockoutDefault");
  }
  if (kind == ImportKindParts) {
    // A general notes column fills partNotes when there is none. This must come before the erase,
    // which drops the notes keys a parts import has no place for.
    if (!found.count(u"partNotes") && found.count(u"notes")) found[u"partNotes"] = found[u"notes"];
    found.erase(u"notes");
    found.erase(u"positionNotes");
    found.erase(u"scriptNotes");
  }
  return found;
}

// One incoming column and the keys it becomes in the rebuilt table, each key giving a column of
// its own with the same cells.
struct ColumnEntry {
  int32_t column;
  std::vector<std::u16string> keys;
};

// Walks the keys in output order and joins those that found the same incoming column. The entry
// keeps the place of its first key; a found key that is not in the order gets no column.
std::vector<ColumnEntry> columnMap(const std::map<std::u16string, int32_t>& found, int32_t kind) {
  std::vector<std::u16string> order{u"partNumber"};
  if (kind == ImportKindQuotas) order.push_back(u"quantity");
  else order.insert(order.end(), std::begin(kColumnOrder), std::end(kColumnOrder));
  std::vector<ColumnEntry> entries;
  for (const std::u16string& key : order) {
    const auto at = found.find(key);
    if (at == found.end()) continue;
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const ColumnEntry& e) { return e.column == at->second; });
    if (entry == entries.end()) entries.push_back({at->second, {key}});
    else if (key == u"category") entry->keys = {entry->keys.front(), key};
    else entry->keys = {key};
  }
  return entries;
}

// Asks whether a key really has an output column. This can differ from having been found, since a
// later key may have taken over its column.
bool mapped(const std::vector<ColumnEntry>& entries, const std::u16string& key) {
  for (const ColumnEntry& entry : entries)
    if (std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end()) return true;
  return false;
}

std::vector<std::u16string> addedKeys(const std::vector<ColumnEntry>& entries,
                                      const std::map<std::u16string, int32_t>& found, int32_t kind, int32_t fileKind) {
  std::vector<std::u16string> added;
  // A key is added when its rule wants it for this kind and it has no output column yet. The
  // further tests leave out columns whose source is absent, such as scriptNotes without a notes
  // column.
  auto consider = [&](const std::u16string& key) {
    const ImportColumnRule* rule = ruleOf(key);
    if (!rule || !hasKind(rule->addedKinds, kind) || mapped(entries, key)) return;
    if (key == u"scriptNotes" && !found.count(u"notes")) return;
    if (key == u"moduleType" && fileKind != 7 && fileKind != 8) return;
    if (key == u"railAddress" && !found.count(u"moduleAddress") && !found.count(u"slatAddress") &&
        !found.count(u"addr"))
      return;
    if (key == u"pinAddress" && !found.count(u"addr")) return;
    added.push_back(key);
  };
  // A show gets both lists, parts get the second, and quotas get nothing added.
  if (kind == ImportKindShow)
    for (const char16_t* key : kAddedShowOrder) consider(key);
  if (kind != ImportKindQuotas)
    for (const char16_t* key : kAddedPartsOrder) consider(key);
  return added;
}

U_val textOf(const std::u16string& text) { return U_val::newText(text.c_str(), int(text.size())); }

std::u16string joined(const std::vector<std::u16string>& parts) {
  std::u16string text;
  for (const std::u16string& part : parts) {
    // The comma depends on text already being there, so empty names at the front leave no stray
    // separator.
    if (!text.empty()) text += u", ";
    text += part;
  }
  return text;
}

// At most 100 code points, and "..." when cut.
std::u16string cutText(const std::u16string& text) {
  size_t units = 0;
  // A surrogate pair counts as one point and is never split. A text of exactly 100 points is
  // returned whole; 101 letters become 100 and the dots.
  for (int points = 0; units < text.size() && points < 100; ++points)
    units += (text[units] >= 0xD800 && text[units] <= 0xDBFF && units + 1 < text.size()) ? 2 : 1;
  return units < text.size() ? text.substr(0, units) + u"..." : text;
}

// The largest "#n" or "n" of the column; 0 when none.
int32_t largestChain(U_array* table, int32_t column) {
  int32_t largest = 0;
  for (uint32_t r = 1; r < table->length(); ++r) {
    const char16_t* text = importCell(table, r, column);
    if (!text) continue;
    while (*text == u' ' || *text == u'\t') ++text;
    if (*text == u'#') ++text;
    int64_t n = 0;
    const char16_t* start = text;
    // Checking n before each digit keeps the sum far inside 64 bits, and a number beyond INT32_MAX
    // is then passed over. " #12b" gives 12, as reading stops at the first other character.
    for (; *text >= u'0' && *text <= u'9' && n < INT32_MAX; ++text) n = n * 10 + (*text - u'0');
    if (text != start && n <= INT32_MAX) largest = std::max(largest, int32_t(n));
  }
  return largest;
}

}  // namespace

// Searches row 0 as it stands: the file's own names before the rebuild, the keys afterwards.
int32_t importColumnOfKey(U_array* table, const char16_t* name) {
  U_array* header = importRow(table, 0);
  if (!header || !name) return -1;
  for (uint32_t i = 0; i < header->length(); ++i) {
    const char16_t* text = importCellOfRow(header, int32_t(i));
    if (text && equalNoCase(text, name)) return int32_t(i);
  }
  return -1;
}

// Rebuilds the table in place with keys for column names and reports what was found. Without a
// header row it returns 1 and leaves both the table and out untouched. Rows with bad or repeated
// part numbers stay in the table and are marked in skip.
int analyzeCsvForImport(Vey_importAnalysisHost* host, const ImportAnalysisArgs& args, U_val* tableValue,
                        ImportAnalysis* out) {
  U_array* table = tableValue && tableValue->isArray() ? tableValue->getArrayZ() : nullptr;
  U_array* headerRow = importRow(table, 0);
  if (!headerRow) return 1;
  std::vector<std::u16string> header;
  for (uint32_t i = 0; i < headerRow->length(); ++i) {
    const char16_t* text = importCellOfRow(headerRow, int32_t(i));
    // A missing name is stored as empty text, so positions in header stay equal to column numbers.
    header.push_back(text ? text : u"");
  }
  const int32_t kind = args.kind;
  Matcher matcher(host, kind, table, header);
  const std::map<std::u16string, int32_t> found = matchKeys(matcher, kind);
  const std::vector<ColumnEntry> entries = columnMap(found, kind);
  const std::vector<std::u16string> added = addedKeys(entries, found, kind, args.fileKind);

  ImportCsvInfo info;
  info.matchingRules = kMatchingRules;
  std::vector<std::u16string> used, ignored;
  for (size_t i = 0; i < header.size(); ++i) {
    const bool isUsed =
        std::any_of(entries.begin(), entries.end(), [&](const ColumnEntry& e) { return e.column == int32_t(i); });
    if (isUsed) used.push_back(header[i]);
    else if (!isBlank(header[i])) ignored.push_back(header[i]);
  }
  info.usedColumns = joined(used);
  info.ignoredColumns = joined(ignored);
  info.numIgnoredColumns = int32_t(ignored.size());
  const auto chain = found.find(u"chainRef");
  // The column number belongs to the incoming layout, so the chains have to be read before the
  // rows are replaced.
  if (kind == ImportKindShow && chain != found.end()) info.chainCounterStart = largestChain(table, chain->second);

  // Rebuilding: one column per key, then the added keys. Cells are replaced,
  // never changed in place, so every empty cell shares one text: a table of
  // a million rows would otherwise hold millions of them.
  // Each row is made at its final width: grown by pushes, a row of eleven
  // cells would hold room for forty.
  const U_val emptyCell = U_val::newText(u"");
  // An entry with two keys counts twice, just as its cells are pushed twice below.
  uint32_t width = uint32_t(added.size());
  for (const ColumnEntry& entry : entries) width += uint32_t(entry.keys.size());
  U_val keyColumns = U_val::newMap();
  for (uint32_t r = 0; r < table->length(); ++r) {
    if (r > 0 && r % 1000 == 0) U_LOG(u"prepareCsvStructureForImport(): row ~p", U_val(int(r)));
    U_array* source = importRow(table, r);
    U_val row(false, U_array::newValuesWithRoom(width));
    int32_t at = 0;
    for (const ColumnEntry& entry : entries) {
      for (const std::u16string& key : entry.keys) {
        if (r == 0) {
          // The header cell becomes the key instead of the file's name, which is what lets the
          // lookups after the loop find their columns. keyColumns records the same position under
          // the key's symbol.
          row.push(textOf(key));
          keyColumns.setAtKey(U_val(U::internSymbol(key.c_str())), U_val(int(at)));
        } else {
          // A row shorter than the header is filled up with empty cells, so rebuilt rows all have
          // the full width and can be indexed by any key column.
          U_val cell = source && uint32_t(entry.column) < source->length() ? source->valAtIndex(uint32_t(entry.column))
                                                                           : emptyCell;
          row.push(cell);
        }
        ++at;
      }
    }
    for (const std::u16string& key : added) {
      if (r == 0) keyColumns.setAtKey(U_val(U::internSymbol(key.c_str())), U_val(int(at)));
      row.push(r == 0 ? textOf(key) : emptyCell);
      ++at;
    }
    // The old row is replaced only after its last cell has been read; source is not used past this
    // point.
    table->setAtIndex(r, row);
  }

  // From here on column numbers mean the rebuilt table, and -1 stands for a key without a column.
  info.partNumberColumn = importColumnOfKey(table, u"partNumber");
  if (kind == ImportKindQuotas) info.quantityColumn = importColumnOfKey(table, u"quantity");
  info.positionColumn = importColumnOfKey(table, u"position");
  info.descriptionColumn = importColumnOfKey(table, u"description");
  info.durationColumn = importColumnOfKey(table, u"duration");
  info.vdlColumn = importColumnOfKey(table, u"vdl");
  info.partTypeColumn = importColumnOfKey(table, u"partType");
  info.internalDelayColumn = importColumnOfKey(table, u"internalDelay");
  info.pftColumn = importColumnOfKey(table, u"delayTimePft");

  const int32_t pn = info.partNumberColumn;
  bool defaultPartNumbers = false;
  // Numbers are made up only when the whole column is empty; a single filled cell prevents it, and
  // the empty ones are then counted as invalid. The first data row gets 9999 + 1 = 10000, the next
  // 10001.
  if (kind == ImportKindParts && pn >= 0) {
    bool anyNumber = false;
    for (uint32_t r = 1; r < table->length() && !anyNumber; ++r) {
      const char16_t* text = importCell(table, r, pn);
      anyNumber = text && *text;
    }
    if (!anyNumber) {
      for (uint32_t r = 1; r < table->length(); ++r)
        importRow(table, r)->setAtIndex(uint32_t(pn), U_val(false, U::format(u"P~00000d", U_val(int(9999 + r)))));
      defaultPartNumbers = true;
    }
  }

  // Entry r - 1 belongs to table row r, because the header has none. The vector stays empty for
  // shows and for tables without a part number column.
  std::vector<bool> skip;
  std::vector<U_symbol*> partNumbers;
  if ((kind == ImportKindParts || kind == ImportKindQuotas) && pn >= 0) {
    // seen holds the accepted numbers, listed those already reported. A number on three rows is
    // kept once, counted as two duplicates and named once in the message.
    std::set<U_symbol*> seen, listed;
    std::vector<std::u16string> duplicates;
    for (uint32_t r = 1; r < table->length(); ++r) {
      U_array* row = importRow(table, r);
      // Comparing symbols instead of cell texts makes two spellings duplicates if they read as the
      // same standard name.
      U_val name = K_string::readOptionalStandardNameSymbol(row->valAtIndex(uint32_t(pn)), kDefaultIfInvalid);
      U_symbol* symbol = name.isSymbol() ? name.toSymbol() : nullptr;
      if (!symbol) {
        skip.push_back(true);
        ++info.numEmptyOrInvalidPartNumbers;
      } else if (seen.count(symbol)) {
        skip.push_back(true);
        ++info.numDuplicatePartNumbers;
        if (listed.insert(symbol).second) duplicates.push_back(symbol->name_);
      } else {
        skip.push_back(false);
        // The accepted row takes the standard spelling, while skipped rows keep the text they came
        // with.
        row->setAtIndex(uint32_t(pn), U_val::newText(symbol->name_));
        seen.insert(symbol);
        partNumbers.push_back(symbol);
      }
    }
    info.duplicatePartNumbers = cutText(joined(duplicates));
  }
  // A collection id of 0 means there is no target whose rows could be overwritten.
  if (host && args.targetCollectionId != 0 && pn >= 0)
    info.numOverwrites = host->countRowsWithPartNumbers(args.targetCollectionId, partNumbers);

  // Skipped rows are included here; only the header is taken off.
  info.numRows = int32_t(table->length()) - 1;
  if (args.noInference) info.fill = ImportFillFlags{false, false, false, false, false, false, false, false, false};
  // Judged by what the file brought, so an empty pan column added above still counts as missing.
  info.noPanColumn = !args.noInference && !found.count(u"pan");
  info.valid = true;

  // out is filled only at the end, after the last use of the local results that are moved into it.
  out->info = std::move(info);
  out->skip = std::move(skip);
  out->keyColumns = keyColumns;
  out->defaultPartNumbers = defaultPartNumbers;
  return Ok;
}

}  // namespace Vey_partsImport
