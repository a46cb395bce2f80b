// Form rows, choice lists, sort choices and phrase words of the show's
// forms (see vey_form_fields.h).
#include "app/show/vey_form_fields.h"

#include "app/show/vey_blueprint_data.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "k/text/k_number_text.h"
#include "u/value/u_symbols.h"

namespace Vey_form {

// The last row is addressed by the symbol in its first place, so this has to be called right after
// the row was appended. An empty form is left as it is.
void appendClassToLastRow(U_array* form) {
  U_array* row = form->length() ? form->arrayAtIndexZ(form->length() - 1) : nullptr;
  if (row) K_dialog::appendClassToLastItem(form, row->symbolAtIndexZ(0));
}

void appendChoiceRow(U_array* form, U_symbol* key, const char16_t* label, U_symbol* choice, const U_val& choices,
                     int width) {
  // The form gets its own deep copy, so changes to it cannot reach the caller's list. Choices that
  // are not an array, such as the undefined value formChoiceList returns for a bad number, become
  // an empty list.
  U_val list = choices.isArray() ? U_val(false, choices.getArrayZ()->newCloneDeep()) : U_val::newArray();
  K_dialog::appendSelectorFormField(form, key, label, list, choice, width, false);
  // The form's readers take the initial choice from the value place.
  form->arrayAtIndexZ(form->length() - 1)->setAtIndex(2, U_val(choice));
  K_dialog::appendClassToLastItem(form, key);
}

// Without a session the result still holds the one blank pair, so a selector built from it has
// something to show.
U_val columnChoicesWithBlank(Vey_editSessionApi* session) {
  return session ? session->columnChoices(true)
                 : U_val::newArray({U_val::newArray({U_val(S::blank.get()), U_val(u"---")})});
}

// Each list returned is a new one the caller may change. Number 15 is handled first because
// fixedChoiceList answers null for it, which would otherwise lead to the column choices.
U_val formChoiceList(int number, Vey_editSessionApi* session) {
  if (number < 1 || number > 15) return U_val();
  if (number == 15) return U_val(false, Vey_blueprintData::labelStyles()->newCloneDeep());
  const bool scriptTable = session && session->kind() == Vey_tables::KindScript;
  // List 2 is fixed only for the script table. For a parts session, or with no session, number 2
  // takes the same path as number 7 and ends in the column choices.
  U_array* fixed = number == 2 && !scriptTable ? nullptr : Vey_blueprintData::fixedChoiceList(number);
  if (fixed) return U_val(false, fixed->newCloneDeep());
  return columnChoicesWithBlank(session);
}

bool choicesHaveKey(const U_val& choices, U_symbol* key) { return choiceLabel(choices, key) != nullptr; }

const char16_t* choiceLabel(const U_val& choices, U_symbol* key) {
  U_array* list = choices.isArray() ? choices.getArrayZ() : nullptr;
  for (uint32_t i = 0; key && list && i < list->length(); ++i) {
    U_array* pair = list->arrayAtIndexZ(i);
    if (pair && pair->symbolAtIndexZ(0) == key) {
      const char16_t* label = pair->valAtIndex(1).getWcsPermissive();
      // A matching pair without text gives an empty label, not null, so null means only that the
      // key was not found. choicesHaveKey depends on this.
      return label ? label : u"";
    }
  }
  return nullptr;
}

namespace {

// The composites and the sort words they stand for; a descending key of
// the first column alone reads as the composite.
struct Composite {
  // The table holds the symbol constants themselves, and get() is called at each lookup rather
  // than while the table is being built.
  const U_symbolConstant& choice;
  // Null marks the composites that no single descending key stands for; sortChoicesFromSortKeys
  // picks those two through the tilt key.
  const U_symbolConstant* descendingKey;
  const char16_t* phrase;
};
const Composite kComposites[] = {
    {S::reverseSizeComposite, &S::size, u"- size"},
    {S::pairsFirstComposite, &S::pair, u"- pair"},
    {S::anglesLastComposite, &S::straightUp, u"- straightUp"},
    {S::reverseFlightCountComposite, &S::flightCount, u"- flightCount"},
    {S::reverseAngleComposite, nullptr, u"- pan - tilt - spin"},
    {S::angleComposite, nullptr, u"pan tilt spin"},
};

}  // namespace

// The two arrays run in parallel, and a key beyond the end of descending counts as ascending. Keys
// that match no choice are dropped, so the result can be shorter than keys and its indexes need
// not line up with them.
U_val sortChoicesFromSortKeys(U_array* keys, U_array* descending, int listNumber, Vey_editSessionApi* session) {
  U_val list = formChoiceList(listNumber, session);
  U_val out = U_val::newArray();
  for (uint32_t i = 0; keys && i < keys->length(); ++i) {
    U_symbol* key = keys->symbolAtIndexZ(i);
    if (!key) continue;
    const bool down = descending && i < descending->length() && descending->boolAtIndex(i);
    U_symbol* choice = nullptr;
    // Composites are tried first: a descending size becomes reverseSizeComposite even when the
    // list offers size itself. An ascending size skips this and is looked up in the list.
    for (const Composite& c : kComposites)
      if (down && c.descendingKey && c.descendingKey->get() == key) choice = c.choice.get();
    if (!choice && choicesHaveKey(list, key)) choice = key;
    // Tilt stands for the whole angle group only when the list has no tilt choice of its own. The
    // direction then decides between the two angle composites.
    if (!choice && key == S::tilt.get()) choice = down ? S::reverseAngleComposite.get() : S::angleComposite.get();
    if (choice) out.getArrayZ()->pushSymbol(choice);
  }
  return out;
}

std::u16string sortPhraseFromSortChoices(const U_val& choices) {
  std::u16string out;
  U_array* list = choices.isArray() ? choices.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_symbol* choice = list->symbolAtIndexZ(i);
    if (!choice) continue;
    // A choice's own name is its sort word unless it is a composite. The choices
    // reverseSizeComposite and one named eventTime give "- size eventTime".
    const char16_t* words = choice->name_;
    for (const Composite& c : kComposites)
      if (c.choice.get() == choice) words = c.phrase;
    if (!out.empty()) out += u' ';
    out += words;
  }
  return out;
}

std::u16string joinedWords(const U_val& words) {
  std::u16string out;
  U_array* list = words.isArray() ? words.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_val w = list->valAtIndex(i);
    std::u16string word;
    if (w.isInt()) {
      for (char c : std::to_string(w.getIntZ())) word += char16_t(c);
    } else if (const char16_t* text = w.getWcsPermissive()) {
      word = text;
    }
    // Empty words are skipped before the space is added, so the array 3, "", "red" gives "3 red"
    // with a single space.
    if (word.empty()) continue;
    if (!out.empty()) out += u' ';
    out += word;
  }
  return out;
}

// The first row with the key wins, and rows with fewer than two places are passed over. A missing
// key gives the undefined value.
U_val answerOf(U_array* answers, U_symbol* key) {
  for (uint32_t i = 0; answers && i < answers->length(); ++i) {
    U_array* row = answers->arrayAtIndexZ(i);
    if (row && row->length() >= 2 && row->symbolAtIndexZ(0) == key) return row->valAtIndex(1);
  }
  return U_val();
}

bool readMaxEmatchesPerPin(const U_val& answer, int32_t* out) {
  // A symbol is refused outright, so its name is not taken for typed text.
  const char16_t* text = answer.isSymbol() ? nullptr : answer.getWcsPermissive();
  int32_t n = 0;
  // The range is tested on the number after rounding: "9999" is accepted and "10000" is not. On
  // failure *out keeps its old value, so a caller can set a default beforehand.
  if (!text || K_string::readIntRounding(&n, text) != Ok || n < 1 || n > 9999) return false;
  *out = n;
  return true;
}

}  // namespace Vey_form
