// The call log and the table double (see show_doubles.h).
#include <algorithm>

#include "k/files/k_file.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

int CallLog::count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }

std::vector<std::string> CallLog::withPrefix(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

std::string nameOf(U_symbol* symbol) { return symbol ? u8(symbol->name_) : std::string("null"); }

// ---- Table
// ------------------------------------------------------------------------

MemoryTable::MemoryTable(int kind, K_rowStoreApi* store, CallLog* log)
    : kind_(kind), store_(store), log_(log), template_(newTableTemplateForKind(kind)) {}

MemoryTable::~MemoryTable() { U::releaseMap(&template_); }

std::string MemoryTable::name() const { return nameOf(Vey_tables::kindInfo(kind_).tableName); }

// The store's rows in the template's initial sort, re-assembled when the
// store changed.
int MemoryTable::assembledRowsAndCount(U_array** rows, int* generation) {
  if (assembledAt_ != store_->dataChangeCount() || !assembled_.isArray()) {
    U_array* all = store_->rows();
    U_array* sorted = all ? all->newClone() : new U_array;
    U_array* initialSort = template_->arrayAtKey(S::initialSort.get());
    sorted->sortAtKeysLexicographic(initialSort ? initialSort->arrayAtIndexZ(0) : nullptr);
    assembled_ = U_val(false, sorted);
    assembledAt_ = store_->dataChangeCount();
    ++generation_;
  }
  *rows = assembled_.getArrayZ();
  *generation = generation_;
  return Ok;
}

void MemoryTable::invalidate(int level, bool, bool) { log_->add("invalidate " + name() + " " + std::to_string(level)); }
void MemoryTable::unselectAll() { store_->setRowsWithSidsSelected(nullptr, false); }
void MemoryTable::leaveBox() { log_->add("leaveBox " + name()); }
void MemoryTable::beginChangeScope() { log_->add("scope+ " + name()); }
void MemoryTable::endChangeScope() { log_->add("scope- " + name()); }
void MemoryTable::setTranslationTable(U_map*) { log_->add("translate " + name()); }

void MemoryTable::updateTemplate(U_map* tableTemplate) {
  U::releaseMap(&template_);
  template_ = tableTemplate->newCloneDeep();
}

U_array* MemoryTable::newColumnKeysCopy() {
  U_array* keys = new U_array;
  U_array* columns = template_->arrayAtKey(S::tableColumns.get());
  for (uint32_t i = 0; columns && i < columns->length(); ++i)
    keys->pushSymbol(Vey_tables::Column::fromMap(columns->mapAtIndexZ(i)).propertyKey);
  return keys;
}

int MemoryTable::copy(U_val* out, K_platformApi*, U_array* options) {
  auto has = [&](const U_symbolConstant& option) { return options && options->indexOf(U_val(option.get())) >= 0; };
  // Only the forms the show asks for are modelled.
  if (!has(S::kw_noClipboard) || !has(S::kw_all) || !has(S::kw_noFilter) || !has(S::kw_sortBySid)) return 1;
  U_array* table = new U_array;
  U_array* header = new U_array;
  std::vector<Vey_tables::Column> columns;
  U_array* columnMaps = template_->arrayAtKey(S::tableColumns.get());
  for (uint32_t i = 0; columnMaps && i < columnMaps->length(); ++i) {
    Vey_tables::Column c = Vey_tables::Column::fromMap(columnMaps->mapAtIndexZ(i));
    if (c.propertyKey == S::k_lineNumber.get() || (has(S::kw_noReadOnly) && !c.editable)) continue;
    columns.push_back(c);
    header->push(U_val(false, U_array::newStringFromWcs(has(S::kw_noLocalize) ? c.propertyKey->name_ : c.name)));
  }
  U_array* all = store_->rows();
  if (!all) {
    U_array::release(header);
    table->push(U_val(false, new U_array));
    *out = U_val(false, table);
    return Ok;
  }
  table->push(U_val(false, header));
  U_array* sorted = all->newClone();
  sorted->sortAtKey(U_val(S::sid.get()));
  for (uint32_t r = 0; r < sorted->length(); ++r) {
    U_map* row = sorted->mapAtIndexZ(r);
    U_array* cells = new U_array;
    for (const Vey_tables::Column& c : columns) {
      U_val v = row ? row->valAtKey(c.propertyKey) : U_val();
      const char16_t* bare = plainTexts ? K_file::fieldText(v) : nullptr;
      cells->push(U_val(false, v.isUndefined() ? U_array::newEmptyString()
                               : bare          ? U_array::newStringFromWcs(bare)
                                               : U::newStringifiedText(v)));
    }
    table->push(U_val(false, cells));
  }
  U_array::release(sorted);
  *out = U_val(false, table);
  return Ok;
}

int MemoryTable::insertCsvRows(U_array* csvRows) {
  U_array* header = csvRows ? csvRows->arrayAtIndexZ(0) : nullptr;
  if (!header) return 1;
  U_array* columnMaps = template_->arrayAtKey(S::tableColumns.get());
  // Field index to the column's property key (null: ignored).
  std::vector<U_symbol*> keys(header->length(), nullptr);
  bool any = false;
  for (uint32_t f = 0; f < header->length(); ++f) {
    const char16_t* field = K_file::fieldText(header->valAtIndex(f));
    if (!field || !field[0]) continue;
    for (uint32_t i = 0; columnMaps && i < columnMaps->length(); ++i) {
      Vey_tables::Column c = Vey_tables::Column::fromMap(columnMaps->mapAtIndexZ(i));
      if (!c.editable || c.propertyKey == S::k_lineNumber.get()) continue;
      // The title as shown without a translation table: its marker dropped.
      const char16_t* title = c.name[0] == u'|' && c.name[1] == u'|' ? c.name + 2 : c.name;
      if (U_char::wcsCaseCompareAscii(field, c.propertyKey->name_) == 0 ||
          (title[0] && U_char::wcsCaseCompareAscii(field, title) == 0)) {
        keys[f] = c.propertyKey;
        any = true;
        break;
      }
    }
  }
  if (!any) return 1;
  U_array* newRows = new U_array;
  for (uint32_t r = 1; r < csvRows->length(); ++r) {
    U_array* cells = csvRows->arrayAtIndexZ(r);
    U_map* row = new U_map;
    for (uint32_t f = 0; cells && f < cells->length() && f < keys.size(); ++f) {
      const char16_t* text = keys[f] ? K_file::fieldText(cells->valAtIndex(f)) : nullptr;
      if (!text || !text[0]) continue;
      U_array* limited = U_array::newStringFromWcsN(text, 16384);
      U_val v = U::read(limited->stringBuffer());
      U_array::release(limited);
      if (v.isDefined() && !(v.isSymbol() && v.getSymbolZ() == S::error.get())) row->setAtKey(keys[f], v);
    }
    newRows->pushMap(row);
    U_map::release(row);
  }
  int status = store_->addRows(nullptr, newRows);
  U_array::release(newRows);
  return status;
}

// ---- Filter phrase (parts)
// ------------------------------------------------------------

U_val MemoryTable::newAllChoicesTerm(U_symbol* columnKey) {
  std::u16string term = columnKey->name_;
  term += u"(all)";
  return U_val(false, U_array::newStringFromWcs(term.c_str()));
}

int MemoryTable::newChoiceList(U_val* out, U_symbol* columnKey, U_array* phrase) {
  std::string line = "choiceList " + nameOf(columnKey) + " [";
  for (uint32_t i = 0; phrase && i < phrase->length(); ++i) {
    U_array* term = phrase->arrayAtIndexZ(i);
    line += (i ? " " : "") + (term ? u8(term->stringBuffer()) : std::string("?"));
  }
  log_->add(line + "]");
  if (std::find(failingChoiceColumns.begin(), failingChoiceColumns.end(), nameOf(columnKey)) !=
      failingChoiceColumns.end())
    return 1;
  U_val choices = U_val::newArray();
  std::vector<std::u16string> seen;
  U_array* rows = store_->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val cell = row ? row->valAtKey(columnKey) : U_val();
    if (!cell.isDefined()) continue;
    std::u16string text = U::internStringified(cell);
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    choices.getArrayZ()->push(U_val(false, U_array::newStringFromWcs(text.c_str())));
  }
  *out = choices;
  return Ok;
}

U_val MemoryTable::newDefaultChoiceList(U_symbol*) {
  return U_val::newArray({U_val(false, U_array::newStringFromWcs(u"(default)"))});
}
