// The addressing form in its three variants (an addressing blueprint's, the
// whole show's, the fill-down of selected events), the per-show addressing
// defaults it starts from and its answers update, the addressing clauses
// made of them, the suggested starting address of a fill-down, and the
// small queries the addressing asks of the show.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_table_phrase.h"
#include "app/show/vey_form_fields.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "k/table/k_row_store_api.h"
#include "k/text/k_number_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a new phrase, whose reference it takes.
std::u16string phraseText(U_array* phrase) {
  // The characters are copied before the release, as the buffer belongs to the array.
  std::u16string text(phrase ? phrase->stringBuffer() : u"");
  U::releaseArray(&phrase);
  return text;
}

using Keys = const U_symbolConstant* const[3];
// The position in each of these key lists is also the index into the matching initial values of
// readdressFormFields, so the order of the keys is the order of the fields on the form.
const U_symbolConstant* const kSortKeys[4] = {&S::addressingDefaultSortBy1, &S::addressingDefaultSortBy2,
                                              &S::addressingDefaultSortBy3, &S::addressingDefaultSortBy4};
Keys kModuleKeys = {&S::addressingDefaultModuleConstraint1, &S::addressingDefaultModuleConstraint2,
                    &S::addressingDefaultModuleConstraint3};
Keys kSlatKeys = {&S::addressingDefaultSlatConstraint1, &S::addressingDefaultSlatConstraint2,
                  &S::addressingDefaultSlatConstraint3};
Keys kPinKeys = {&S::addressingDefaultPinConstraint1, &S::addressingDefaultPinConstraint2,
                 &S::addressingDefaultPinConstraint3};
Keys kRackKeys = {&S::addressingDefaultRackConstraint1, &S::addressingDefaultRackConstraint2,
                  &S::addressingDefaultRackConstraint3};

// The i-th symbol of an array, blank when there is none.
U_symbol* symbolOrBlank(const U_val& list, uint32_t i) {
  U_array* a = list.isArray() ? list.getArrayZ() : nullptr;
  U_symbol* s = a && i < a->length() ? a->symbolAtIndexZ(i) : nullptr;
  // Blank rather than null matters to the form: appendChoiceField takes null as "use the setting"
  // and blank as a choice of nothing.
  return s ? s : S::blank.get();
}

// The key of the first of the choices, blank when there is none.
U_symbol* firstChoiceKey(const U_val& choices) {
  U_array* list = choices.isArray() ? choices.getArrayZ() : nullptr;
  U_array* first = list && list->length() ? list->arrayAtIndexZ(0) : nullptr;
  U_symbol* key = first ? first->symbolAtIndexZ(0) : nullptr;
  return key ? key : S::blank.get();
}

// A chosen key: a symbol other than blank.
bool isChoice(const U_val& v) { return v.isSymbol() && v.getSymbolZ() != S::blank.get(); }

// A rail or module type text counts when it has a character other than tab,
// line feed and space.
bool isPresent(const char16_t* text) {
  for (const char16_t* p = text; p && *p; ++p)
    if (*p != u'\t' && *p != u'\n' && *p != u' ') return true;
  return false;
}

const char16_t* textAt(U_map* row, const U_symbolConstant& key) {
  // The column may hold a symbol or a text, and both are read here as characters.
  U_val v = row->valAtKey(key.get());
  return v.isSymbol() ? v.getSymbolZ()->name_ : v.getWcsPermissive();
}

// An event counts as addressed only with both a rail address and a module type, since the next
// address is worked out from the two together.
bool isAddressed(U_map* row) { return isPresent(textAt(row, S::railAddress)) && isPresent(textAt(row, S::moduleType)); }

// The original rows of an assembled row (itself when it is plain), ordered by
// eventTime and then sid.
std::vector<U_map*> originalsInTimeOrder(U_map* row) {
  std::vector<U_map*> out;
  U_val originals(false, K_rowStoreApi::newOriginalRows(row));
  for (uint32_t i = 0; i < originals.getArrayZ()->length(); ++i)
    if (U_map* o = originals.getArrayZ()->mapAtIndexZ(i)) out.push_back(o);
  // Compared as a pair, so sid decides between events at the same time and the order does not hang
  // on how the rows were assembled.
  auto key = [](U_map* r) {
    double t = 0;
    int32_t sid = 0;
    r->doubleAtKeyPermissive(S::eventTime.get(), &t);
    r->intAtKeyPermissive(S::sid.get(), &sid);
    return std::make_pair(t, sid);
  };
  std::stable_sort(out.begin(), out.end(), [&](U_map* a, U_map* b) { return key(a) < key(b); });
  return out;
}

bool isSelectedRow(U_map* row) { return K_rowStoreApi::isRowLocalSelected(row) || K_rowStoreApi::isRowSelected(row); }

// A setting read as the maximum of e-matches per pin: an integer, a real
// truncated or a text read rounding; 1 for anything else or outside 1 to
// 9999.
int32_t maxEmatchesSetting(const U_val& v) {
  int32_t n = 1;
  if (v.isInt()) {
    n = v.getIntZ();
  } else if (v.isDouble() && std::isfinite(v.getDoubleZ()) && std::fabs(v.getDoubleZ()) < 1e9) {
    // The bound in the test above keeps the conversion within 32 bits. Truncation makes 3.9 into
    // 3, whereas a text goes through the rounding reader below.
    n = int32_t(std::trunc(v.getDoubleZ()));
  } else if (!Vey_form::readMaxEmatchesPerPin(v, &n)) {
    n = 1;
  }
  // The range applies to all the ways of reading, so a stored 0 or 10000 also becomes 1.
  return n >= 1 && n <= 9999 ? n : 1;
}

std::u16string decimal(int64_t n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += char16_t(c);
  return out;
}

// The clause words of the keys' answers (symbols other than blank).
void collectAnswers(U_array* answers, const U_symbolConstant* const* keys, size_t count, U_array* out) {
  // Blank answers leave no gap: position, blank, size gives the two words position and size, in
  // key order.
  for (size_t i = 0; i < count; ++i) {
    U_val answer = Vey_form::answerOf(answers, keys[i]->get());
    if (isChoice(answer)) out->pushSymbol(answer.getSymbolZ());
  }
}

}  // namespace

// ---- Form building
// ------------------------------------------------------------------

int Vey_show::appendChoiceField(U_array* form, U_symbol* key, const char16_t* label, U_symbol* initial, int listNumber,
                                Vey_editSessionApi* session, int width) {
  // Null means that no phrase spoke for the field, so the show's setting fills it. A blank initial
  // value is kept as it is and does not fall back to the setting.
  U_symbol* selected = initial;
  if (!selected) {
    U_val setting;
    settings_.settingValueOf(&setting, key);
    selected = setting.isSymbol() ? setting.getSymbolZ() : S::blank.get();
  }
  Vey_form::appendChoiceRow(form, key, label, selected, Vey_form::formChoiceList(listNumber, session),
                            width > 0 ? width : 14);
  return Ok;
}

// ---- The addressing form
// -------------------------------------------------------------

U_val Vey_show::readdressFormFields(int variant, const char16_t* phrase, const char16_t* name) {
  // Builds the rows of the form from top to bottom. Variant 0 has the name and the default
  // checkbox, 1 the firing system with the sort order, and 2 the firing system with a starting
  // address and the backfilling checkbox. The answer is the error symbol instead of an array when
  // the settings can't be read, so a caller must tell the two apart.
  const Vey_perShowSettingsRecord* settings = nullptr;
  int count = 0;
  if (settings_.perShowSettings(&settings, &count) != Ok || !settings) return U_val(S::error.get());
  Vey_editSessionApi* script = tables_.session(Vey_tables::KindScript);
  // Initial values read from the phrase; null ones come from the settings.
  U_symbol* sortInitial[4] = {};
  U_symbol* moduleInitial[3] = {};
  U_symbol* slatInitial[3] = {};
  U_symbol* pinInitial[3] = {};
  U_symbol* rackInitial[3] = {};
  int32_t phraseMaxEmatches = -1;
  if (phrase) {
    U_val keys, descending;
    // Sort order and clauses are read from the phrase separately, so a phrase whose sort can't be
    // read may still supply the constraints, and the other way round.
    if (script->table()->phraseOps().sortFromFilterPhrase(phrase, &keys, &descending) == Ok && keys.isArray()) {
      U_val choices = Vey_form::sortChoicesFromSortKeys(
          keys.getArrayZ(), descending.isArray() ? descending.getArrayZ() : nullptr, 1, script);
      // All four fields are set once the sort is read, with blank for the missing ones, so keys of
      // the phrase never mix with those of the settings.
      for (uint32_t i = 0; i < 4; ++i) sortInitial[i] = symbolOrBlank(choices, i);
    }
    U_val clauses = script->splitCurrentFilterBarPhrase(phrase);
    if (clauses.isArray()) {
      // The clause texts by name, without the name and parentheses.
      std::map<std::u16string, std::u16string> byName;
      for (uint32_t i = 0; i < clauses.getArrayZ()->length(); ++i) {
        const char16_t* text = clauses.getArrayZ()->valAtIndex(i).getWcsPermissive();
        std::u16string clause = text ? text : u"";
        // The first opening and the last closing parenthesis bound the body, so parentheses within
        // it survive: a(b(c)) gives the name a and the body b(c).
        size_t open = clause.find(u'(');
        size_t close = clause.rfind(u')');
        if (open == std::u16string::npos || close == std::u16string::npos || close < open) continue;
        std::u16string clauseName = clause.substr(0, open);
        while (!clauseName.empty() && clauseName.back() == u' ') clauseName.pop_back();
        // A later clause of the same name replaces an earlier one.
        byName[clauseName] = clause.substr(open + 1, close - open - 1);
      }
      auto text = [&](const char16_t* clauseName) {
        // Null tells the parser that the clause is absent. The pointers reach into byName, which
        // therefore has to stay unchanged until the parsing is done.
        auto it = byName.find(clauseName);
        return it == byName.end() ? static_cast<const char16_t*>(nullptr) : it->second.c_str();
      };
      U_array* columnKeys = script->table()->newColumnKeysCopy();
      Vey_constraintClauses parsed;
      app_->addresser()->parseConstraintClauses(&parsed, columnKeys, text(u"pin"), text(u"slat"), text(u"module"),
                                                text(u"rck"));
      U_array::release(columnKeys);
      // Once the phrase splits into clauses, all twelve fields take their value from it. A clause
      // it lacks shows as blank, not as the show's default.
      for (uint32_t i = 0; i < 3; ++i) {
        moduleInitial[i] = symbolOrBlank(parsed.module, i);
        slatInitial[i] = symbolOrBlank(parsed.slat, i);
        pinInitial[i] = symbolOrBlank(parsed.pin, i);
        rackInitial[i] = symbolOrBlank(parsed.rack, i);
      }
      // A negative number means that the phrase gave no maximum; phraseMaxEmatches then stays at
      // -1 and the setting is read further down.
      if (parsed.pinNumber >= 0) phraseMaxEmatches = parsed.pinNumber;
    }
  }

  U_val formValue = U_val::newArray();
  U_array* form = formValue.getArrayZ();
  auto last = [&](std::initializer_list<U_val> values) {
    // These options attach to whichever row was appended last, so each call has to follow its own
    // field directly, before another one is added.
    for (const U_val& v : values) K_dialog::appendToLastItem(form, v);
  };
  if (variant == 0) {
    K_dialog::appendTextFormField(form, S::name.get(), u"||Name", U_val::newText(name ? name : u""), 30, false);
    Vey_form::appendClassToLastRow(form);
  }
  K_dialog::appendSubtitleFormField(form, u"||1. Firing system parameters");
  if (variant == 1 || variant == 2) {
    U_val controllers = app_->addresser()->controllerChoices();
    // The controller is not a setting of its own but is worked out from the default module type.
    U_symbol* controller = settings->defaultModuleType
                               ? app_->addresser()->controllerTypeOfModuleType(settings->defaultModuleType,
                                                                               settings->customModuleControllerType)
                               : nullptr;
    // A default module type of a controller the list does not offer (no
    // exporter writes for it) starts the form on the first one.
    if (!controller || !Vey_form::choicesHaveKey(controllers, controller)) controller = firstChoiceKey(controllers);
    Vey_form::appendChoiceRow(form, S::controllerType.get(), u"||Firing system", controller, controllers, 14);
    last({U_val(S::kw_indent.get())});
    // The modules offered depend on the controller, so the controller must be settled first,
    // including its fallback to the first choice.
    U_val modules = app_->addresser()->moduleTypeChoices(controller);
    U_symbol* module = settings->defaultModuleType;
    // A default module that this controller does not offer gives way to the first of the list, so
    // that the field starts on something that can be chosen.
    if (!module || !Vey_form::choicesHaveKey(modules, module)) module = firstChoiceKey(modules);
    Vey_form::appendChoiceRow(form, S::moduleType.get(), u"||Module or slat type", module, modules, 30);
    last({U_val(S::kw_sameLine.get())});
  }
  {
    // The maximum from the phrase wins over the setting.
    int32_t maxEmatches = phraseMaxEmatches;
    if (maxEmatches < 0) {
      U_val v;
      settings_.settingValueOf(&v, S::addressingDefaultMaxEmatchesPerPin.get());
      // A real is tested for being finite and below 2e9 before the conversion, which would
      // otherwise be undefined; 2.7 shows as 2, and a setting of any other kind as 1.
      maxEmatches = v.isInt() ? v.getIntZ()
                    : v.isDouble() && std::isfinite(v.getDoubleZ()) && std::fabs(v.getDoubleZ()) < 2e9
                        ? int32_t(std::trunc(v.getDoubleZ()))
                        : 1;
    }
    K_dialog::appendTextFormField(form, S::addressingDefaultMaxEmatchesPerPin.get(), u"||Max. ematches per pin",
                                  U_val::newText(decimal(maxEmatches).c_str()), 6, false);
    last({U_val(S::kw_indent.get())});
    Vey_form::appendClassToLastRow(form);
  }
  if (variant == 2) {
    K_dialog::appendSubtitleFormField(form, u"||2. Starting rail and pin address (rail just means module if no slats)");
    std::u16string rail, pin;
    suggestedStartingAddress(&rail, &pin);
    K_dialog::appendTextFormField(form, S::startingRailAddress.get(), u"||Rail address", U_val::newText(rail.c_str()),
                                  6, false);
    last({U_val(S::kw_indent.get())});
    Vey_form::appendClassToLastRow(form);
    K_dialog::appendTextFormField(form, S::startingPinAddress.get(), u"||Pin address", U_val::newText(pin.c_str()), 6,
                                  false);
    last({U_val(S::kw_sameLine.get())});
    Vey_form::appendClassToLastRow(form);
    K_dialog::appendSubtitleFormField(form, u"||3. Constraints to force numbers to advance when these fields change");
  } else {
    K_dialog::appendSubtitleFormField(form, u"||2. Order of assignment, i.e., how are the addresses sorted?");
    for (int i = 0; i < 4; ++i) {
      appendChoiceField(form, kSortKeys[i]->get(), i == 0 ? u"||First by" : u"||then", sortInitial[i], 1, script, 14);
      // The first field starts an indented line and the other three continue it.
      last({U_val(i == 0 ? S::kw_indent.get() : S::kw_sameLine.get())});
    }
    K_dialog::appendSubtitleFormField(
        form,
        u"||3. Constraints to prevent wires going from a module to multiple positions, effect "
        u"sizes, etc.");
  }
  // In a fill-down a change in any one of the fields advances the number, hence "or"; in the other
  // variants the restrictions hold together, hence "and".
  const bool fillDown = variant == 2;
  const char16_t* joining = fillDown ? u"||or" : u"||and";
  struct Line {
    Keys& keys;
    U_symbol** initial;
    int list;
    const char16_t* firstLabel;
  };
  // One entry for each line of three choices: its setting keys, its initial values, the number of
  // its choice list and its first label. The initial arrays were filled above or hold null, which
  // lets the settings through.
  const Line lines[] = {
      {kModuleKeys, moduleInitial, 3,
       fillDown ? u"||Module advances on change of" : u"||Each module is restricted to a single section and"},
      {kSlatKeys, slatInitial, 4,
       fillDown ? u"||Slat advances on change of" : u"||Each slat is restricted to a single"},
      {kPinKeys, pinInitial, 5, fillDown ? u"||Pin advances on change of" : u"||Each pin is restricted to a single"},
      {kRackKeys, rackInitial, 6, u"||Each rack is restricted to a single"},
  };
  for (const Line& line : lines) {
    for (int i = 0; i < 3; ++i) {
      appendChoiceField(form, line.keys[i]->get(), i == 0 ? line.firstLabel : joining, line.initial[i], line.list,
                        script, 14);
      last({U_val(i == 0 ? S::kw_indent.get() : S::kw_sameLine.get())});
    }
  }
  if (variant == 0) {
    // Goes to the last rack field, so it has to come before the checkbox is appended.
    last({U_val(S::kw_extraSpaceAfter.get())});
    // Unchecked only when the default names another blueprint that exists.
    U_symbol* current = settings->defaultAddressingBlueprint;
    std::u16string given = name ? name : u"";
    bool otherDefault = current && parts().findBlueprintByName(current->name_) && given != current->name_;
    K_dialog::appendCheckboxFormField(form, S::makeDefault.get(), u"||Make this the default", !otherDefault, false,
                                      false, false);
    Vey_form::appendClassToLastRow(form);
    last({U_val(S::kw_footnoteRow.get()), U_val(S::kw_labelFollowsField.get())});
  } else if (variant == 2) {
    last({U_val(S::kw_extraSpaceAfter.get())});
    U_val allowed;
    // A setting that is not a boolean shows as unchecked.
    settings_.settingValueOf(&allowed, S::addressingFillDownBackfillingAllowed.get());
    K_dialog::appendCheckboxFormField(form, S::addressingFillDownBackfillingAllowed.get(), u"||Backfilling allowed",
                                      allowed.isBool() && allowed.isTruthy(), false, false, false);
    Vey_form::appendClassToLastRow(form);
    last({U_val(S::kw_footnoteRow.get()), U_val(S::kw_labelFollowsField.get())});
  }
  return formValue;
}

int Vey_show::storeAddressingAnswers(U_array* answers, int* outUndoSteps) {
  Vey_editSessionApi* settings = tables_.session(Vey_tables::KindPerShowSettings);
  // The undo steps are counted before and after, so the caller learns how many steps these answers
  // added, however many settings were written.
  const int before = settings->rowStore()->numUndoSteps();
  std::vector<const U_symbolConstant*> keys(std::begin(kSortKeys), std::end(kSortKeys));
  for (Keys* line : {&kModuleKeys, &kRackKeys, &kSlatKeys, &kPinKeys}) keys.insert(keys.end(), *line, *line + 3);
  for (const U_symbolConstant* key : keys) {
    U_val answer = Vey_form::answerOf(answers, key->get());
    // Blank is a symbol too and is stored, so clearing a field overwrites the earlier choice. A
    // key without a symbol for an answer keeps its setting, so a form that lacks some of the
    // fields can be stored here as well.
    if (answer.isSymbol()) settings->setPerShowSettingRow(key->get(), answer);
  }
  // The form's moduleType is kept under the name defaultModuleType. The chosen controller is not
  // stored, as the form works it out from the module type again.
  U_val module = Vey_form::answerOf(answers, S::moduleType.get());
  if (module.isSymbol()) settings->setPerShowSettingRow(S::defaultModuleType.get(), module);
  // An answer that can't be read as a maximum leaves the stored one in place.
  int32_t maxEmatches = 0;
  if (Vey_form::readMaxEmatchesPerPin(Vey_form::answerOf(answers, S::addressingDefaultMaxEmatchesPerPin.get()),
                                      &maxEmatches))
    settings->setPerShowSettingRow(S::addressingDefaultMaxEmatchesPerPin.get(), U_val(maxEmatches));
  if (outUndoSteps) *outUndoSteps = settings->rowStore()->numUndoSteps() - before;
  return Ok;
}

int Vey_show::storeFillDownAnswers(U_array* answers) {
  storeAddressingAnswers(answers, nullptr);
  U_val allowed = Vey_form::answerOf(answers, S::addressingFillDownBackfillingAllowed.get());
  // Both true and false are stored, so unchecking the box takes effect.
  if (allowed.isBool())
    tables_.session(Vey_tables::KindPerShowSettings)
        ->setPerShowSettingRow(S::addressingFillDownBackfillingAllowed.get(), allowed);
  return Ok;
}

std::u16string Vey_show::addressingDefaults(U_array* answers) {
  // Works from the answers alone and reads no setting, so the phrase is the same whether or not
  // the answers have been stored.
  U_val sort = U_val::newArray();
  collectAnswers(answers, kSortKeys, 4, sort.getArrayZ());
  U_val module = U_val::newArray(), rack = U_val::newArray(), slat = U_val::newArray(), pin = U_val::newArray();
  collectAnswers(answers, kModuleKeys, 3, module.getArrayZ());
  collectAnswers(answers, kRackKeys, 3, rack.getArrayZ());
  collectAnswers(answers, kSlatKeys, 3, slat.getArrayZ());
  collectAnswers(answers, kPinKeys, 3, pin.getArrayZ());
  int32_t maxEmatches = 0;
  // The maximum goes into the pin clause after its words, the same place
  // phraseWithAddressingDefaults gives it. An unreadable answer leaves the clause without a
  // number.
  if (Vey_form::readMaxEmatchesPerPin(Vey_form::answerOf(answers, S::addressingDefaultMaxEmatchesPerPin.get()),
                                      &maxEmatches))
    pin.getArrayZ()->pushInt(maxEmatches);
  // The joined texts are temporaries that last until the end of this full expression, so their
  // buffers hold for the whole call.
  return phraseText(newFilterBarPhrase(nullptr, Vey_form::sortPhraseFromSortChoices(sort).c_str(), nullptr,
                                       Vey_form::joinedWords(pin).c_str(), Vey_form::joinedWords(slat).c_str(),
                                       Vey_form::joinedWords(module).c_str(), Vey_form::joinedWords(rack).c_str()));
}

std::u16string Vey_show::phraseWithAddressingDefaults(const char16_t* phrase) {
  // Reads the choices from the settings, leaving out blanks and values that are not symbols, as
  // collectAnswers does with answers.
  auto settingChoices = [&](Keys& keys) {
    U_val out = U_val::newArray();
    for (const U_symbolConstant* key : keys) {
      U_val v;
      settings_.settingValueOf(&v, key->get());
      if (isChoice(v)) out.getArrayZ()->pushSymbol(v.getSymbolZ());
    }
    return out;
  };
  U_val module = settingChoices(kModuleKeys);
  U_val unused;
  // A show from before the module constraints keeps its modules to one
  // position.
  if (module.getArrayZ()->indexOf(U_val(S::position.get())) < 0 &&
      settings_.perShowSettingValue(S::addressingDefaultModuleConstraint1.get(), &unused) != Ok)
    module.getArrayZ()->pushFrontSymbol(S::position.get());
  U_val pin = settingChoices(kPinKeys);
  U_val maxEmatches;
  settings_.settingValueOf(&maxEmatches, S::addressingDefaultMaxEmatchesPerPin.get());
  // A number always goes in, since maxEmatchesSetting falls back to 1.
  pin.getArrayZ()->pushInt(maxEmatchesSetting(maxEmatches));
  return phraseText(formatAddressingClauses(
      phrase, Vey_form::joinedWords(pin).c_str(), Vey_form::joinedWords(settingChoices(kSlatKeys)).c_str(),
      Vey_form::joinedWords(module).c_str(), Vey_form::joinedWords(settingChoices(kRackKeys)).c_str()));
}

// ---- Selected events and the suggested start
// ------------------------------------------

int Vey_show::firstSelectedEventRun(int* outFirstSid, int* outFirstIndex, int* outLastSid, int* outLastIndex) {
  *outFirstSid = *outFirstIndex = *outLastSid = *outLastIndex = -1;
  // The indices handed out count assembled rows, while each sid is that of the earliest original
  // event within the row.
  U_array* rows = tables_.session(Vey_tables::KindScript)->table()->assembledRows();
  bool inRun = false;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || !isSelectedRow(row)) {
      // The first unselected row after the run ends the search, so with rows 2, 3 and 5 selected
      // the answer is 2 to 3. Without a selection all four outputs stay -1.
      if (inRun) break;
      continue;
    }
    std::vector<U_map*> originals = originalsInTimeOrder(row);
    // A selected row without originals is passed over but does not end the run.
    if (originals.empty()) continue;
    int32_t sid = -1;
    originals.front()->intAtKeyPermissive(S::sid.get(), &sid);
    if (!inRun) {
      *outFirstSid = sid;
      *outFirstIndex = int(i);
      inRun = true;
    }
    *outLastSid = sid;
    *outLastIndex = int(i);
  }
  return Ok;
}

// Tries four sources in turn, each only when the earlier ones gave no address: the selected
// event's own address, the last addressed event before it, the highest module outside the selected
// run, and the start of the default module type.
int Vey_show::suggestedStartingAddress(std::u16string* outRail, std::u16string* outPin) {
  Vey_addresser* addresser = app_->addresser();
  U_array* rows = tables_.session(Vey_tables::KindScript)->table()->assembledRows();
  const Vey_perShowSettingsRecord* settings = nullptr;
  int count = 0;
  settings_.perShowSettings(&settings, &count);
  const char16_t* custom = settings->railAddressTemplateText();
  U_symbol* defaultModuleType = settings->defaultModuleType;
  // The template is worked out for each event, since events of different module types may write
  // their rail addresses differently.
  auto templateOf = [&](U_map* row) {
    U_symbol* moduleType = nullptr;
    addresser->moduleTypeFromName(&moduleType, textAt(row, S::moduleType));
    return addresser->railAddressTemplate(custom, defaultModuleType, moduleType, true);
  };

  // The last addressed event before the selection and the selected event.
  // Without a selection no event comes before it: the suggestion is then
  // the module after the highest one of the show.
  U_map* before = nullptr;
  U_map* selected = nullptr;
  bool reachedSelection = false;
  for (uint32_t i = 0; rows && i < rows->length() && !reachedSelection; ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    std::vector<U_map*> originals = originalsInTimeOrder(row);
    if (isSelectedRow(row) && !originals.empty()) {
      // Only the earliest event of the first selected row is considered. When it has no address,
      // selected stays null, but the search still ends here and the event before it is used.
      if (isAddressed(originals.front())) selected = originals.front();
      reachedSelection = true;
      break;
    }
    // The originals come in time order, so the last addressed one overwrites the earlier ones, and
    // later rows overwrite earlier rows.
    for (U_map* o : originals)
      if (isAddressed(o)) before = o;
  }
  if (!reachedSelection) before = nullptr;

  // The highest module used outside the run of selected events.
  int firstSid = 0, firstIndex = 0, lastSid = 0, lastIndex = 0;
  firstSelectedEventRun(&firstSid, &firstIndex, &lastSid, &lastIndex);
  // Without a run the index is -1, which becomes the largest unsigned value, so all rows then pass
  // the i < first test below and count as outside the selection.
  const uint32_t first = uint32_t(firstIndex), lastRow = uint32_t(lastIndex);
  const char16_t* highestTemplate = nullptr;
  uint32_t highestRail = 0;
  bool haveHighest = false;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    if (!(i < first || (i > lastRow && lastIndex > firstIndex))) continue;
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    for (U_map* o : originalsInTimeOrder(row)) {
      if (!isAddressed(o)) continue;
      const char16_t* t = templateOf(o);
      uint32_t rail = 0;
      // The address is tried as a full rail number first and then as a module number; an event
      // that reads as neither does not take part in the search.
      if (Vey_functions::readRailNumber(textAt(o, S::railAddress), t, &rail) != Ok &&
          Vey_functions::readModuleRailNumber(textAt(o, S::railAddress), t, &rail) != Ok)
        continue;
      // Rails are compared by their hundreds: after 302, 305 changes nothing but 401 takes over.
      // The template is kept with the rail, because the next address must be written in the same
      // form.
      if (!haveHighest || rail / 100 > highestRail / 100) {
        highestRail = rail;
        highestTemplate = t;
        haveHighest = true;
      }
    }
  }

  std::u16string rail, pin;
  // A null or empty rail text is refused and leaves both results untouched, so the next source can
  // be tried.
  auto take = [&](const U_val& railText, const std::u16string& pinText) {
    const char16_t* r = railText.getWcsPermissive();
    if (!r || !*r) return false;
    rail = r;
    pin = pinText;
    return true;
  };
  bool found = false;
  // The selected event passes 0 and keeps its own pin, whereas the event before it passes 1 and
  // starts from the template's pin for 0.
  if (selected) {
    const char16_t* pinText = textAt(selected, S::pinAddress);
    found = take(addresser->nextRailAddress(custom, defaultModuleType, textAt(selected, S::railAddress), 0,
                                            textAt(selected, S::moduleType)),
                 pinText ? pinText : u"");
  }
  if (!found && before) {
    found = take(addresser->nextRailAddress(custom, defaultModuleType, textAt(before, S::railAddress), 1,
                                            textAt(before, S::moduleType)),
                 Vey_functions::formatPinNumber(0, templateOf(before)));
  }
  if (!found && haveHighest) {
    int32_t pinNumber = 0;
    // A copy, since the call below advances the rail in place. If it fails, found stays false and
    // the default module type is tried.
    uint32_t next = highestRail;
    if (Vey_firingCatalogue::advanceRailToNextModule(&pinNumber, &next, highestTemplate) == Ok)
      found = take(U_val::newText(Vey_functions::formatRailNumber(next, highestTemplate).c_str()),
                   Vey_functions::formatPinNumber(0, highestTemplate));
  }
  // With no usable address in the show and no default module type, both texts end up empty.
  if (!found && defaultModuleType) {
    const char16_t* t = addresser->railAddressTemplate(custom, defaultModuleType, defaultModuleType, true);
    found = take(U_val::newText(Vey_functions::formatRailNumber(0, t).c_str()), Vey_functions::formatPinNumber(0, t));
  }
  // Either output may be null when the caller wants just the other one.
  if (outRail) *outRail = found ? rail : u"";
  if (outPin) *outPin = found ? pin : u"";
  return Ok;
}

// ---- Queries
// ----------------------------------------------------------------------

bool Vey_show::allPositionsHaveValidAddressingBlueprints() {
  U_array* rows = tables_.session(Vey_tables::KindPositions)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* blueprint = row ? row->symbolAtKey(S::addressingBlueprint.get()) : nullptr;
    // The first position whose blueprint isn't found settles the answer. A show without positions
    // answers true.
    if (!tables_.blueprintNamed(blueprint)) return false;
  }
  return true;
}

U_val Vey_show::blueprintChoicesOfType(U_symbol* type) {
  U_val out = U_val::newArray();
  U_array* rows = tables_.session(Vey_tables::KindBlueprints)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::blueprint.get()) : nullptr;
    // A null type lets all types through; rows without a name are left out either way.
    if (!name || (type && row->symbolAtKey(S::type.get()) != type)) continue;
    // Each choice is a pair of key and label, with the key first, where firstChoiceKey looks for
    // it.
    out.getArrayZ()->push(U_val::newArray({U_val(name), U_val::newText(name->name_)}));
  }
  return out;
}

U_val Vey_show::rackClustersOfRows(U_array* rows) {
  // Serves as a set, so each rack counts once however many rows name it. Rows whose rack is not an
  // integer are ignored.
  std::map<int32_t, bool> racks;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val rack = row ? row->valAtKey(S::rack.get()) : U_val();
    if (rack.isInt()) racks[rack.getIntZ()] = true;
  }
  U_val out = U_val::newMap();
  U_array* layout = tables_.session(Vey_tables::KindLayout)->rowStore()->rows();
  for (uint32_t i = 0; layout && i < layout->length(); ++i) {
    U_map* row = layout->mapAtIndexZ(i);
    U_val rack = row ? row->valAtKey(S::rack.get()) : U_val();
    U_val cluster = row ? row->valAtKey(S::clusterRef.get()) : U_val();
    // Racks 1 and 4 in the rows, with a layout that puts racks 1 and 2 in cluster 7, give just 1
    // to 7. A rack without a layout row has no entry, and if a rack occurs twice in the layout the
    // later cluster replaces the earlier.
    if (rack.isInt() && racks.count(rack.getIntZ()) && cluster.isInt())
      out.getMapZ()->setAtKey(rack.getIntZ(), cluster);
  }
  return out;
}
