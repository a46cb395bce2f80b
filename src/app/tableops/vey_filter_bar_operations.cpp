// filterBarOperation: the buttons and menus of a table's filter bar. Custom
// selector values go to the table's session (or, without one, to the open
// effect chooser); then the immediate answers are tested in their order, then
// the operations that change the table or the show's blueprints.
#include <cmath>
#include <cstring>
#include <string>

#include "app/session/columns/vey_session_columns.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/rows/vey_table_editor.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/tableops/vey_table_operations.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Answers one request given as a flat array: element 0 names the table, and keywords further on
// are followed by their values. The helpers search the whole array for their keywords, so when a
// request holds several, the order of the tests decides which one counts. A helper that returns
// bool says whether the request was its own and puts the answer in out, so a request that failed
// still returns true and ends the search. Saving and creating share one path: check the name,
// build the blueprint map, then hand it to storeBlueprint, which updates or adds the show's row.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

// The menus' own requests: a blueprint name no blueprint of the show has,
// and a maximum written into the script table's pin clause.
const U_symbolConstant kUniqueBlueprintName(u":uniqueBlueprintName");
const U_symbolConstant kSetPinClauseMaxConstraint(u":setPinClauseMaxConstraint");

// A null array, a negative index and one past the end all give undefined, so callers can ask for
// the values after a keyword without checking the length first.
U_val argumentAt(U_array* rest, int32_t index) {
  return rest && index >= 0 && uint32_t(index) < rest->length() ? rest->valAtIndex(uint32_t(index)) : U_val();
}

// The first match wins. Values are scanned like keywords, so a symbol passed as a value is found
// too if it equals the keyword.
int32_t indexOfKeyword(U_array* rest, U_symbol* keyword) {
  for (uint32_t i = 0; rest && i < rest->length(); ++i)
    if (rest->valAtIndex(i).isSymbol() && rest->symbolAtIndexZ(i) == keyword) return int32_t(i);
  return -1;
}

// The value after the keyword; undefined when the keyword is absent (found
// tells which).
U_val valueAfter(U_array* rest, U_symbol* keyword, bool* found = nullptr) {
  const int32_t at = indexOfKeyword(rest, keyword);
  if (found) *found = at >= 0;
  // In [table, keyword, 5] the keyword is at 1 and the value at 2. A keyword that comes last gives
  // undefined with found set to true, which callers use to tell a missing value from a missing
  // keyword.
  return at < 0 ? U_val() : argumentAt(rest, at + 1);
}

// Text comes in two shapes, a plain wide string or an array that is a string; getWcsPermissive
// reads both.
bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// A symbol or a text as a symbol; null for anything else.
U_symbol* nameSymbol(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ();
  return isText(v) ? U::internSymbol(v.getWcsPermissive()) : nullptr;
}

// A field of form values: a map, or the answers of a form ([key value]
// rows).
U_val formField(const U_val& form, U_symbol* key) {
  if (form.isMap()) return form.getMapZ()->valAtKey(key);
  if (!form.isArray()) return U_val();
  U_array* rows = form.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val row = rows->valAtIndex(i);
    // Rows too short to hold a key and a value are passed over, and the first row with the key
    // wins.
    if (!row.isArray() || row.getArrayZ()->length() < 2) continue;
    U_val first = row.getArrayZ()->valAtIndex(0);
    if (first.isSymbol() && first.getSymbolZ() == key) return row.getArrayZ()->valAtIndex(1);
  }
  return U_val();
}

// The form values as the answers of a form: an array as it is, a map as
// [key value] rows.
U_val formAnswers(const U_val& form) {
  if (form.isArray()) return form;
  // Anything that is neither array nor map gives an empty array, so callers can use getArrayZ on
  // the result without a test.
  U_val answers = U_val::newArray();
  if (!form.isMap()) return answers;
  for (U_mapIterator it = form.getMapZ()->begin(); !it.atEnd(); it.next())
    answers.push(U_val::newArray({it.getKey(), it.getValue()}));
  return answers;
}

}  // namespace

std::u16string Vey_tableOperations::comparableBlueprintName(const std::u16string& name) {
  // Names at or above the limit come back unchanged, neither lowercased nor stripped.
  if (name.size() >= kMaxBlueprintNameLength) return name;
  std::u16string lower(name.size() + 1, u'\0');
  if (U_string::toLowerCaseUnicode(lower.data(), lower.size(), name.c_str()) != Ok) return name;
  // The buffer had room for the terminator; cutting at the first null keeps it out of the loop
  // below.
  lower.resize(std::char_traits<char16_t>::length(lower.c_str()));
  static const char16_t kDropped[] = u" \"\\()<>#[],.'`{}|";
  std::u16string out;
  // Letters, digits and signs outside kDropped stay: "My Rack (v-2)" becomes "myrackv-2". The - 1
  // leaves the literal's own terminator out of the search.
  for (char16_t c : lower)
    if (!std::char_traits<char16_t>::find(kDropped, sizeof kDropped / sizeof kDropped[0] - 1, c)) out += c;
  return out;
}

bool Vey_tableOperations::acceptableBlueprintName(const U_val& name, std::u16string* outTrimmed) {
  const char16_t* text = name.isSymbol() ? name.getSymbolZ()->name_ : isText(name) ? name.getWcsPermissive() : nullptr;
  if (!text) return false;
  std::u16string trimmed(text);
  // Line breaks are looked for before trimming, so one at either end refuses the name as well.
  for (char16_t c : trimmed)
    if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029') return false;
  if (U_string::trimInPlace(trimmed.data()) != Ok) return false;
  // Trimming works on the characters in place and leaves the string's size as it was, so the size
  // is set again from the terminator.
  trimmed.resize(std::char_traits<char16_t>::length(trimmed.c_str()));
  // The length is tested after trimming, so spaces around a name do not count, and a name of
  // exactly kMaxBlueprintNameLength passes. outTrimmed is written just on success.
  if (trimmed.empty() || trimmed.size() > kMaxBlueprintNameLength) return false;
  if (outTrimmed) *outTrimmed = trimmed;
  return true;
}

// Returns how many fields were written, not a status. Fields that are absent or unreadable are
// skipped, so the blueprint keeps the values it had for them.
int Vey_tableOperations::applyPageConfigurationFormValues(U_map* blueprint, const U_val& formValues) {
  if (!blueprint) return 0;
  int written = 0;
  for (U_symbol* key : {S::pageSize.get(), S::pageOrientation.get()}) {
    if (U_symbol* value = nameSymbol(formField(formValues, key))) {
      blueprint->setAtKey(key, U_val(value));
      ++written;
    }
  }
  U_val title = formField(formValues, S::pageTitle.get());
  if (isText(title) || title.isSymbol()) {
    // The title is stored as text even when it came as a symbol, unlike the size and orientation
    // above, which are stored as symbols.
    blueprint->setAtKey(S::pageTitle.get(),
                        U_val::newText(title.isSymbol() ? title.getSymbolZ()->name_ : title.getWcsPermissive()));
    ++written;
  }
  for (U_symbol* key : {S::emToPoints.get(), S::paddingRem.get()}) {
    U_val value = formField(formValues, key);
    double number = 0;
    // A number may come as a number or as typed text; the 1 marks anything else as unread, so the
    // test below skips it.
    const int read = value.isNumber() ? value.doublePermissive(&number)
                     : isText(value)  ? K_string::readDoubleStrict(&number, value.getWcsPermissive())
                                      : 1;
    // Infinities and NaN are refused here, so they do not reach the blueprint.
    if (read != Ok || !std::isfinite(number)) continue;
    blueprint->setAtKey(key, U_val(number));
    ++written;
  }
  return written;
}

U_val Vey_tableOperations::customSelectorValue(Vey_show* show, Vey_sessionFace* target, U_array* rest) {
  bool adding = false;
  const int32_t at = indexOfKeyword(rest, S::kw_addOrRemoveCustomSelectorValue.get());
  adding = at >= 0;
  // Adding or removing wins when both keywords are present. The caller has already found at least
  // one of them, so the index used below is a real one.
  const int32_t allAt = adding ? -1 : indexOfKeyword(rest, S::kw_setCustomSelectorValuesToAll.get());
  // After the add-or-remove keyword come key, value and flag; after set-to-all comes the key
  // alone. With the first keyword at 1, the key is at 2, the value at 3 and the flag at 4.
  U_val key = argumentAt(rest, (adding ? at : allAt) + 1);
  if (!key.isSymbol()) return error();
  const U_val value = adding ? argumentAt(rest, at + 2) : U_val();
  const bool add = adding ? argumentAt(rest, at + 3).isTruthy() : true;
  // The set-to-all request passes an undefined value on, so an add without a value would look the
  // same if it were let through.
  if (adding && value.isUndefined()) return error();
  K_platformApi* platform = host_->platform();
  // Without a platform, shift counts as not pressed.
  const bool shift = platform && platform->isShiftDown();
  // The table of the target, or of the active show's effects for the chooser.
  Vey_editSessionApi* parts = target ? nullptr : show->tables().session(Vey_tables::KindParts);
  K_table* table = target ? target->table() : parts ? parts->table() : nullptr;
  uint32_t column = 0;
  // The request names the column by key, but the selector calls take its index, so a key the table
  // lacks ends here.
  if (!table || table->columnIndexOfKey(key.getSymbolZ(), &column) != Ok) return error();
  const int status = target ? target->setCustomSelectorValue(int32_t(column), value, add, shift)
                            : host_->setChooserCustomSelectorValue(int32_t(column), value, add, shift);
  return status == Ok ? ok() : error();
}

U_val Vey_tableOperations::setPinClauseMaxConstraint(Vey_sessionFace* target, const U_val& which, const U_val& count) {
  // The request is for the script table alone; other kinds are refused before the phrase is
  // touched.
  if (target->kind() != Vey_tables::KindScript || !which.isInt()) return error();
  int32_t n = 0;
  // The comma expression stores the integer in n and then yields Ok; text is parsed instead, and
  // anything else counts as unread.
  const int read = count.isInt()   ? (n = count.getIntZ(), Ok)
                   : isText(count) ? K_string::readIntStrictInRange(&n, count.getWcsPermissive())
                                   : 1;
  if (read != Ok || n < 1 || n > kMaxPinClauseNumber) return error();
  U_array* pin = nullptr;
  if (target->splitCurrentFilterBarPhrase(target->tableEditor().tablePhraseText(), nullptr, nullptr, nullptr, &pin,
                                          nullptr, nullptr, nullptr) != Ok ||
      !pin) {
    // The split can fail with pin already filled, so the array is released on this path too.
    U::releaseArray(&pin);
    return error();
  }
  int status = Vey_rackFormDescriptions::setMaxConstraint(pin, which.getIntZ(), n);
  if (status == Ok) {
    Vey_phraseChange change;
    change.useAddressingOverrides = true;
    change.pin = pin->stringBuffer();
    // The pin clause is released after this call, not before, because change.pin was taken from
    // its buffer.
    status = target->tableEditor().applyPhraseChange(change);
  }
  U::releaseArray(&pin);
  return status == Ok ? ok() : error();
}

bool Vey_tableOperations::immediateAnswer(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out) {
  bool found = false;
  if (indexOfKeyword(rest, S::kw_fatFilterPhrase.get()) >= 0) {
    *out = U_val::newText(target->tableEditor().tablePhraseText() ? target->tableEditor().tablePhraseText() : u"");
    return true;
  }
  // A value that is not an array does not claim the request; the tests below still get their turn.
  U_val constraints = valueAfter(rest, S::kw_setFillDownConstraints.get());
  if (constraints.isArray()) {
    show->setFillDownConstraints(constraints.clone(2));
    *out = ok();
    return true;
  }
  U_val fromName = valueAfter(rest, S::kw_fatFilterPhraseFromName.get());
  // An unknown or non-symbol name falls through to the later tests in the same way.
  if (U_map* blueprint = fromName.isSymbol() ? show->tables().blueprintNamed(fromName.getSymbolZ()) : nullptr) {
    *out = target->readTableBlueprint(blueprint);
    return true;
  }
  if (indexOfKeyword(rest, S::kw_allPositionsHaveValidAddressingBlueprints.get()) >= 0) {
    *out = U_val(show->allPositionsHaveValidAddressingBlueprints());
    return true;
  }
  U_val wanted = valueAfter(rest, S::kw_getBlueprint.get(), &found);
  if (found && nameSymbol(wanted)) {
    // The answer is a deep clone, so changing it leaves the show's blueprint alone. A name without
    // a blueprint answers undefined, yet counts as handled.
    U_map* blueprint = show->tables().blueprintNamed(nameSymbol(wanted));
    *out = blueprint ? U_val(false, blueprint->newCloneDeep()) : U_val();
    return true;
  }
  if (indexOfKeyword(rest, S::kw_consolidateChainRows.get()) >= 0) {
    host_->toggleChainsGrouping();
    *out = ok();
    return true;
  }
  if (indexOfKeyword(rest, S::kw_consolidateGroupRows.get()) >= 0) {
    host_->toggleGroupsGrouping();
    *out = ok();
    return true;
  }
  U_val steps = valueAfter(rest, S::kw_moveColumn.get(), &found);
  if (found) {
    U_val cell = valueAfter(rest, S::kw_cell.get());
    U_val x = cell.isMap() ? cell.getMapZ()->valAtKey(S::x.get()) : U_val();
    // The column comes from the x of the :cell map when that is an integer, otherwise from the
    // table's current column.
    const int32_t column = x.isInt() ? x.getIntZ() : target->table()->currentColumn();
    *out = steps.isInt() && target->columns().moveColumn(column, steps.getIntZ()) == Ok ? ok() : error();
    return true;
  }
  if (indexOfKeyword(rest, kUniqueBlueprintName.get()) >= 0) {
    // A blueprint is built here just to read its unique name; this branch does not add it to the
    // show.
    U_val named = target->columns().newBlueprintWithUniqueName(nullptr, 1);
    *out = named.isMap() ? named.getMapZ()->valAtKey(S::blueprint.get()) : U_val();
    if (!out->isSymbol()) *out = error();
    return true;
  }
  if (indexOfKeyword(rest, S::kw_selectedBlueprint.get()) >= 0) {
    *out = target->columns().appliedBlueprintName() ? U_val(target->columns().appliedBlueprintName()) : U_val();
    return true;
  }
  U_val name = valueAfter(rest, S::kw_blueprintNameExists.get(), &found);
  bool comparable = false;
  if (!found) {
    // This form of the question carries the name inside form values: with the keyword at 1, the
    // form is at 2 and a flag at 3.
    const int32_t at = indexOfKeyword(rest, S::kw_blueprintNameInFormValuesExists.get());
    if (at >= 0) {
      found = true;
      name = formField(argumentAt(rest, at + 1), S::name.get());
      comparable = argumentAt(rest, at + 2).isTruthy();
    }
  }
  if (found) {
    const char16_t* text = name.isSymbol() ? name.getSymbolZ()->name_
                           : isText(name)  ? name.getWcsPermissive()
                                           : nullptr;
    std::u16string tested = text ? text : u"";
    if (comparable) tested = comparableBlueprintName(tested);
    *out = U_val(text && show->tables().blueprintNamed(U::internSymbol(tested.c_str())) != nullptr);
    return true;
  }
  return false;
}

U_val Vey_tableOperations::addressingBlueprintOfSelectedPositions(Vey_show* show, Vey_sessionFace* target,
                                                                  U_symbol* name) {
  // The target has to be the script table, although the selected rows of the positions table are
  // the ones changed.
  if (target->kind() != Vey_tables::KindScript) return error();
  Vey_sessionFace* positions = dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindPositions));
  int32_t count = 0;
  // A null name is how the clear request arrives here. The answer is the count that
  // applyAddressingBlueprint fills in.
  if (!positions || positions->columns().applyAddressingBlueprint(&count, name, false) != Ok) return error();
  return U_val(count);
}

int Vey_tableOperations::storeBlueprint(Vey_show* show, U_symbol* name, U_map* blueprint) {
  Vey_sessionFace* blueprints = dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindBlueprints));
  if (!blueprints || !blueprint) return 1;
  // The name is written into the map itself, so the caller's blueprint is changed even if storing
  // it fails.
  blueprint->setAtKey(S::blueprint.get(), U_val(name));
  if (U_map* existing = show->tables().blueprintNamed(name))
    return blueprints->columns().updateBlueprintRow(existing, blueprint);
  U_val rows = U_val::newArray({U_val(true, blueprint)});
  // Success needs more than addRows: the blueprint must also be found under its name afterwards.
  return blueprints->addRows(rows.getArrayZ(), false) == Ok && show->tables().blueprintNamed(name) ? Ok : 1;
}

bool Vey_tableOperations::saveAsBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out) {
  // templateForm tells what follows the keyword: a form with the name inside it, or the bare name.
  struct Save {
    const U_symbolConstant* keyword;
    const U_symbolConstant* subtype;  // null: :blueprintSubtype, default layout
    bool templateForm;
  };
  static const Save saves[] = {
      {&S::kw_saveAsBlueprint, nullptr, false},
      {&S::kw_saveLayoutTemplateBlueprint, &S::layout, false},
      {&S::kw_saveReportTemplateBlueprint, &S::report, true},
      {&S::kw_saveLabelsTemplateBlueprint, &S::labels, true},
      {&S::kw_saveDiagramTemplateBlueprint, &S::diagram, true},
  };
  for (const Save& save : saves) {
    const int32_t at = indexOfKeyword(rest, save.keyword->get());
    if (at < 0) continue;
    const U_val given = argumentAt(rest, at + 1);
    const U_val form = save.templateForm ? given : U_val();
    const U_val typed = save.templateForm ? formField(form, S::name.get()) : given;
    std::u16string trimmed;
    if (!acceptableBlueprintName(typed, &trimmed)) {
      *out = error();
      return true;
    }
    // The plain save takes its subtype from the request and falls back to layout; the others have
    // theirs fixed by the table.
    U_symbol* subtype = save.subtype ? save.subtype->get() : S::layout.get();
    if (!save.subtype) {
      U_val chosen = valueAfter(rest, S::kw_blueprintSubtype.get());
      if (chosen.isSymbol()) subtype = chosen.getSymbolZ();
    }
    U_symbol* name = U::internSymbol(trimmed.c_str());
    // The position filter of the printed forms.
    U_val filter;
    // The diagram form keeps its filter under a different key from reports and labels. A filter
    // that is not text counts as none.
    if (subtype == S::diagram.get()) filter = formField(form, S::positionNameFilter.get());
    else if (subtype == S::report.get() || subtype == S::labels.get()) filter = formField(form, S::filter.get());
    const char16_t* phrase = isText(filter) ? filter.getWcsPermissive() : nullptr;
    // Without a filter of its own a report or labels form gives its sort
    // rows' order, which its answers would otherwise lose.
    std::u16string sorted;
    if (!phrase && (subtype == S::report.get() || subtype == S::labels.get()) && form.isArray()) {
      sorted = show->reportsSortPhrase(form.getArrayZ());
      // phrase points into sorted, which is declared outside this block so that it is still alive
      // when the blueprint is built below.
      if (!sorted.empty()) phrase = sorted.c_str();
    }
    // The name is passed on when the show already has such a blueprint, null when it is new.
    U_symbol* existing = show->tables().blueprintNamed(name) ? name : nullptr;
    U_val blueprint = target->columns().newBlueprintFromCurrentTable(existing, target->tableName(), subtype, phrase);
    if (!blueprint.isMap()) {
      *out = error();
      return true;
    }
    if (save.templateForm) {
      U_val answers = formAnswers(form);
      // The host gets the first try at the form; if it does not answer Ok, the page fields at
      // least are written directly.
      if (host_->applyReportOrLabelsOrDiagramConfigurationFormValues(blueprint.getMapZ(), answers.getArrayZ(),
                                                                     subtype) != Ok)
        applyPageConfigurationFormValues(blueprint.getMapZ(), form);
    }
    if (storeBlueprint(show, name, blueprint.getMapZ()) != Ok) {
      *out = error();
      return true;
    }
    const bool withColumns = subtype != S::labels.get() && subtype != S::diagram.get();
    // Of the saves in the table, just the report one passes this test: it has a form and its
    // subtype is neither labels nor diagram.
    if (save.templateForm && withColumns) {
      // The blueprint is looked up again because storing over an existing name updates that row,
      // which is a different map from the one built here.
      if (U_map* stored = show->tables().blueprintNamed(name)) target->applyBlueprint(stored, true);
      target->updateBlueprintSelector();
    }
    if (withColumns) target->columns().setBlueprintCaption(name, subtype);
    *out = ok();
    return true;
  }
  return false;
}

bool Vey_tableOperations::createBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out) {
  U_val typed, form;
  int32_t at = indexOfKeyword(rest, S::kw_createBlueprint.get());
  // One keyword is followed by the name and then the form, the other by a form that holds the
  // name.
  if (at >= 0) {
    typed = argumentAt(rest, at + 1);
    form = argumentAt(rest, at + 2);
  } else if ((at = indexOfKeyword(rest, S::kw_createNamedBlueprint.get())) >= 0) {
    form = argumentAt(rest, at + 1);
    typed = formField(form, S::name.get());
  } else {
    return false;
  }
  std::u16string trimmed;
  if (!acceptableBlueprintName(typed, &trimmed)) {
    *out = error();
    return true;
  }
  U_symbol* name = U::internSymbol(trimmed.c_str());
  if (formField(form, S::makeDefault.get()).isTruthy())
    show->settings().setPerShowSetting(S::defaultAddressingBlueprint.get(), U_val(name));
  // A missing form becomes an empty array of answers, so a blueprint can be created from its name
  // alone.
  U_val answers = formAnswers(form);
  U_val blueprint = target->columns().newBlueprintFromPhrase(answers.getArrayZ(), trimmed.c_str());
  *out = blueprint.isMap() && storeBlueprint(show, name, blueprint.getMapZ()) == Ok ? ok() : error();
  return true;
}

bool Vey_tableOperations::selectBlueprint(Vey_show* show, Vey_sessionFace* target, U_array* rest, U_val* out) {
  U_symbol* name = nameSymbol(valueAfter(rest, S::kw_selectBlueprint.get()));
  // The default is consulted when no name was given directly, so an explicit name wins.
  if (!name && indexOfKeyword(rest, S::kw_selectDefaultAddressingBlueprint.get()) >= 0) {
    U_val setting;
    show->settings().perShowSettingValue(S::defaultAddressingBlueprint.get(), &setting);
    name = nameSymbol(setting);
  }
  // With no name from either source the request is not claimed, and the later tests go on.
  if (!name) return false;
  // A name the show has no blueprint for changes nothing and still answers ok.
  if (U_map* blueprint = show->tables().blueprintNamed(name)) {
    target->applyBlueprint(blueprint, false);
    target->updateBlueprintSelector();
  }
  *out = ok();
  return true;
}

U_val Vey_tableOperations::filterBarOperationForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  if (!show) return error();
  U_val table = argumentAt(rest, 0);
  // A table argument that is no symbol, or a kind without a matching session, leaves target null.
  Vey_sessionFace* target =
      table.isSymbol() ? dynamic_cast<Vey_sessionFace*>(host_->editSessionOfKind(table.getSymbolZ())) : nullptr;
  // Tested before target is required, because a selector request without a session goes to the
  // effect chooser.
  if (indexOfKeyword(rest, S::kw_addOrRemoveCustomSelectorValue.get()) >= 0 ||
      indexOfKeyword(rest, S::kw_setCustomSelectorValuesToAll.get()) >= 0)
    return customSelectorValue(show, target, rest);
  // The helpers below use target without testing it, so a null one must stop here.
  if (!target) return error();
  U_val answer;
  if (immediateAnswer(show, target, rest, &answer)) return answer;
  bool found = false;
  U_val addressing = valueAfter(rest, S::kw_setPositionAddressingBlueprint.get(), &found);
  // A keyword without a symbol after it is an error, so it cannot be mistaken for the clear
  // request.
  if (found)
    return addressing.isSymbol() ? addressingBlueprintOfSelectedPositions(show, target, addressing.getSymbolZ())
                                 : error();
  if (indexOfKeyword(rest, S::kw_clearPositionAddressingBlueprint.get()) >= 0)
    return addressingBlueprintOfSelectedPositions(show, target, nullptr);
  if (indexOfKeyword(rest, S::kw_getBlueprintMatchingFilterBarAndParts.get()) >= 0) {
    target->columns().matchingBlueprint(&answer);
    return answer;
  }
  if (indexOfKeyword(rest, S::kw_reset.get()) >= 0) {
    target->tableEditor().changeSort(1, nullptr);
    target->modifyFilter(0, 0, 3);
    return ok();
  }
  // The helpers are tried from left to right, and the first to claim the request stops the rest.
  if (saveAsBlueprint(show, target, rest, &answer) || createBlueprint(show, target, rest, &answer) ||
      selectBlueprint(show, target, rest, &answer))
    return answer;
  if (indexOfKeyword(rest, S::kw_selectCustomLayout.get()) >= 0) {
    target->columns().clearBlueprintCaption();
    target->updateBlueprintSelector();
    host_->playUiSound(S::hoverOn.get());
    return ok();
  }
  const int32_t maxAt = indexOfKeyword(rest, kSetPinClauseMaxConstraint.get());
  // Two values follow the keyword: an integer saying which maximum, then the new number, which may
  // also be text such as "16".
  if (maxAt >= 0) return setPinClauseMaxConstraint(target, argumentAt(rest, maxAt + 1), argumentAt(rest, maxAt + 2));
  // The addressing constraints the filter bar offers are accepted; none is
  // kept.
  for (const U_symbolConstant* keyword :
       {&S::kw_addPinConstraint, &S::kw_addSlatConstraint, &S::kw_addModuleConstraint, &S::kw_resetConstraints})
    if (indexOfKeyword(rest, keyword->get()) >= 0) return ok();
  for (const U_symbolConstant* keyword : {&S::kw_addMaxEmatchesPerPinConstraint, &S::kw_addMaxPinsPerRailConstraint,
                                          &S::kw_addMaxSlatsPerModuleConstraint}) {
    U_val count = valueAfter(rest, keyword->get(), &found);
    // A count of 0, a negative one or one given as text does not pass, and the request ends in the
    // error below.
    if (found && count.isInt() && count.getIntZ() > 0) return ok();
  }
  return error();
}
