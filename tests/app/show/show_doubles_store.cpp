// The call log, the logging table and the parts session's facet choices (see
// show_doubles.h).
#include <algorithm>

#include "k/files/k_file.h"
#include "show_doubles.h"
#include "table_stand_ins.h"
#include "test_support.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Counts whole lines that are equal to the text, so a line with anything added to it is not
// counted; withPrefix finds those.
int CallLog::count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }

// Returns the matching lines in the order they were logged, so a test can check the sequence of
// calls as well as their number.
std::vector<std::string> CallLog::withPrefix(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// A null symbol gets a printable name, which lets the log lines name missing arguments without a
// check at each place.
std::string nameOf(U_symbol* symbol) { return symbol ? u8(symbol->name_) : std::string("null"); }

// ---- Table
// ------------------------------------------------------------------------

RecordingTable::RecordingTable(int kind, K_rowStoreApi* store, CallLog* log) : kind_(kind), log_(log) {
  setName(Vey_tables::kindInfo(kind).tableName->name_);
  setRowStore(store);
  // The template is new and released below; setTemplateColumns works on its own clone, so the
  // release does not touch the table's columns.
  U_map* t = newTableTemplateForKind(kind);
  setTemplateColumns(t);
  U::releaseMap(&t);
}

void RecordingTable::setTemplateColumns(U_map* tableTemplate) {
  // The forms read and the function names replaced below go into a deep clone, so the caller's
  // template is unchanged.
  U_map* t = tableTemplate->newCloneDeep();
  // The forms are kept as texts; the session reads them into forms.
  for (const U_symbolConstant* key : {&S::extensionForm, &S::assemblyForm}) {
    const char16_t* text = t->wcsAtKey(key->get());
    // A key that holds no text is skipped.
    if (text) t->setAtKey(key->get(), U::read(text));
  }
  installTableStandIns(evaluator(), t);
  setTableTemplate(t);
  U::releaseMap(&t);
}

std::string RecordingTable::name() const { return nameOf(Vey_tables::kindInfo(kind_).tableName); }

void RecordingTable::invalidate(int level, bool textsChanged, bool leave) {
  // Logged before the base class runs, so that anything it logs in turn comes after this line.
  log_->add("invalidate " + name() + " " + std::to_string(level));
  K_table::invalidate(level, textsChanged, leave);
}

int RecordingTable::leaveBox() {
  log_->add("leaveBox " + name());
  return K_table::leaveBox();
}

void RecordingTable::setTranslationTable(U_map* translationTable) {
  log_->add("translate " + name());
  K_table::setTranslationTable(translationTable);
}

int RecordingTable::scrollRowIntoView(int32_t row, bool noCentring) {
  log_->add("scroll " + name() + " " + std::to_string(row) + (noCentring ? "" : " centred"));
  return K_table::scrollRowIntoView(row, noCentring);
}

void RecordingTable::enterChangeScope(K_tableChangeScope* scope) {
  // The depth is read before the base class changes it, so 0 here means the outermost scope.
  // Nested scopes add no line, and one group of changes gives one "scope+" and one "scope-".
  if (changeScopeDepth() == 0) log_->add("scope+ " + name());
  K_table::enterChangeScope(scope);
}

void RecordingTable::leaveChangeScope(K_tableChangeScope* scope) {
  // On the way out the depth still counts this scope, so the outermost one is found at 1, not 0.
  if (changeScopeDepth() == 1) log_->add("scope- " + name());
  K_table::leaveChangeScope(scope);
}

// ---- Filter phrase (parts)
// ------------------------------------------------------------

U_val RecordingSession::newAllChoicesTerm(U_symbol* columnKey) {
  // The column size gives the term "size(all)".
  std::u16string term = columnKey->name_;
  term += u"(all)";
  return U_val(false, U_array::newStringFromWcs(term.c_str()));
}

int RecordingSession::newChoiceList(U_val* out, U_symbol* columnKey, U_array* phrase) {
  std::string line = "choiceList " + nameOf(columnKey) + " [";
  // A phrase of two terms is logged as "[a b]", a null phrase as "[]", and an element that is no
  // array as "?".
  for (uint32_t i = 0; phrase && i < phrase->length(); ++i) {
    U_array* term = phrase->arrayAtIndexZ(i);
    line += (i ? " " : "") + (term ? u8(term->stringBuffer()) : std::string("?"));
  }
  log_->add(line + "]");
  // The test is made after the log line, so a request that is set to fail is still recorded. *out
  // is not written then.
  if (std::find(failingChoiceColumns.begin(), failingChoiceColumns.end(), nameOf(columnKey)) !=
      failingChoiceColumns.end())
    return 1;
  U_val choices = U_val::newArray();
  // Collects the distinct texts of the column over all stored rows, in the order first met. Cells
  // are compared by their text, so two values with the same text make one choice.
  std::vector<std::u16string> seen;
  U_array* rows = store_->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val cell = row ? row->valAtKey(columnKey) : U_val();
    // Rows that lack the column give no choice, rather than an empty one.
    if (!cell.isDefined()) continue;
    std::u16string text = U::internStringified(cell);
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    choices.getArrayZ()->push(U_val(false, U_array::newStringFromWcs(text.c_str())));
  }
  *out = choices;
  return Ok;
}

// Gives the same single choice for any column, so a test can tell this list from one built from
// the rows.
U_val RecordingSession::newDefaultChoiceList(U_symbol*) {
  return U_val::newArray({U_val(false, U_array::newStringFromWcs(u"(default)"))});
}
