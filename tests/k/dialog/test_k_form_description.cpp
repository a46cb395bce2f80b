// Form descriptions: the generic appends and the import forms' option
// fields, entry by entry.
#include <catch.hpp>

#include <string>

#include "k/dialog/k_form_description.h"
#include "k/dialog/k_import_option_fields.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The printed form of the choices, in the order the field must list them, each a symbol and its
// label. The bars stay in the labels, since a description holds its texts untranslated.
const char* kAngleChoices =
    "[[guess \"||Guess based on file type\"] "
    "[up0LeftMinus90Right90IgnorePan \"||Left = -90, Up = 0, Right = 90 (Ignore pan)\"] "
    "[up0Left90RightMinus90IgnorePan \"||Left = 90, Up = 0, Right = -90 (Ignore pan)\"] "
    "[up90Left0Right180IgnorePan \"||Left = 0, Up = 90, Right = 180 (Ignore pan)\"] "
    "[up90LeftMinus0Right0IgnorePan \"||Left = -0, Up = 90, Right = 0 (Ignore pan)\"] "
    "[up0LeftMinus90Right90 \"||Left = -90, Up = 0, Right = 90\"] "
    "[up0Left90RightMinus90 \"||Left = 90, Up = 0, Right = -90\"] "
    "[up90Left0Right180 \"||Left = 0, Up = 90, Right = 180\"] "
    "[up90LeftMinus0Right0 \"||Left = -0, Up = 90, Right = 0\"]]";

// The whole entry as printed. The selected symbol appears twice, as the entry's value in third
// place and again after :selectorValue, and the two have to agree.
std::string angleEntry(const char* selected) {
  return std::string("[angleConvention \"||Angle convention\" ") + selected +
         " :width 25 :menuItemHeightRemp 2.5 :selectorValues " + kAngleChoices + " :selectorValue " + selected + "]";
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("The generic appends build entries and extend the last one", "[dialog][form]") {
  U_val fields = U_val::newArray();
  // A bare pointer into the array that fields holds. The body runs anew for each section, so every
  // section starts with an empty description.
  U_array* f = fields.getArrayZ();
  SECTION("extras are copied one by one after the value") {
    // The items of the extras list join the entry itself, one after another, and are not nested as
    // a list. Undefined extras, as in the next call, add nothing.
    K_dialog::appendFormOption(f, sym(u"a"), u"||A", U_val(3), U::read(u"[:width 7 :sameLine]"));
    K_dialog::appendFormBoolOption(f, sym(u"b"), u"B", false, U_val());
    // A null symbol is stored as the symbol undefined, so the entry keeps its value in third place
    // and the extras still follow it.
    K_dialog::appendFormSymbolOption(f, sym(u"c"), u"||C", nullptr, U::read(u"[:indent]"));
    K_dialog::appendFormSymbolOption(f, sym(u"d"), u"||D", sym(u"peony"), U_val());
    const char16_t text[] = u"two words";
    K_dialog::appendFormTextOption(f, sym(u"e"), u"||E", text, U_val());
    CHECK(stringified(fields) ==
          "[[a \"||A\" 3 :width 7 :sameLine] [b \"B\" false] [c \"||C\" #<\"undefined\"> :indent] "
          "[d \"||D\" peony] [e \"||E\" #[\"two words\"]]]");
    // The text value is a copy of its own.
    const bool copied = f->arrayAtIndexZ(4)->valAtIndex(2).getWcsPermissive() != text;
    CHECK(copied);
  }
  SECTION("the last entry takes a value, or :class and a class, after its options") {
    // With no entry to extend, both calls return 1 and leave the description empty.
    CHECK(K_dialog::appendToLastItem(f, U_val(S::kw_sameLine.get())) == 1);
    CHECK(K_dialog::appendClassToLastItem(f, sym(u"vdl")) == 1);
    CHECK(f->length() == 0);
    K_dialog::appendFormOption(f, sym(u"vdl"), u"||VDL", U_val(u"x"), U::read(u"[:readOnly :width 60]"));
    CHECK(K_dialog::appendToLastItem(f, U_val(S::kw_indent.get())) == Ok);
    // Adds two items, the keyword :class and then the symbol, behind whatever the entry already
    // has.
    CHECK(K_dialog::appendClassToLastItem(f, sym(u"vdl")) == Ok);
    CHECK(stringified(fields) == "[[vdl \"||VDL\" \"x\" :readOnly :width 60 :indent :class vdl]]");
    // A description that does not end with an entry takes nothing.
    f->push(U_val(3));
    CHECK(K_dialog::appendToLastItem(f, U_val(S::kw_indent.get())) == 1);
    CHECK(K_dialog::appendClassToLastItem(f, sym(u"vdl")) == 1);
    CHECK(stringified(fields) == "[[vdl \"||VDL\" \"x\" :readOnly :width 60 :indent :class vdl] 3]");
  }
  SECTION("the default and undefined choices") {
    CHECK(K_dialog::appendUseDefaultChoice(f) == Ok);
    CHECK(K_dialog::appendUndefinedChoice(f) == Ok);
    CHECK(stringified(fields) == "[[#<\"\"> #[\"||<Use Default>\"]] [#<\"undefined\"> #[\"undefined\"]]]");
    // Compares the symbol itself, which the printed form above cannot do.
    CHECK(f->arrayAtIndexZ(0)->symbolAtIndexZ(0) == S::tx_empty.get());
  }
}

TEST_CASE("The angle convention field selects the current value only when it is a choice", "[dialog][form]") {
  struct Case {
    const char16_t* current;
    const char* selected;
  };
  // A name outside the list and a null both fall back to guess, so a stale setting cannot leave
  // the field with a value it does not offer.
  for (const Case& c : {Case{u"up90Left0Right180", "up90Left0Right180"}, Case{u"sideways", "guess"},
                        Case{nullptr, "guess"}, Case{u"guess", "guess"}}) {
    INFO((c.current ? u8(c.current) : std::string("null")));
    U_val fields = U_val::newArray();
    K_dialog::appendAngleConventionField(fields.getArrayZ(), c.current ? sym(c.current) : nullptr);
    CHECK(stringified(fields) == "[" + angleEntry(c.selected) + "]");
  }
}

TEST_CASE("Each import option field has its attribute, label, default and choices", "[dialog][form]") {
  using Append = void (*)(U_array*, U_symbol*);
  // What is expected of one field: head is the printed entry up to its default value, and
  // lastChoice together with the count pins down the end of the list without spelling all of it
  // out.
  struct Case {
    Append append;
    const char* head;
    int numChoices;
    const char* lastChoice;
  };
  const Case cases[] = {
      {K_dialog::appendPrefireUnitsOptions, "[prefireUnits \"||Prefire units\" guess", 6, "[ms \"||Milliseconds\"]"},
      {K_dialog::appendDurationUnitsOptions, "[durationUnits \"||Duration units\" guess", 7,
       "[ssff \"||SSFF (4 digits: SS seconds; FF frames)\"]"},
      {K_dialog::appendPartTypePolicyOptions, "[partTypePolicy \"||Effect type\" guess", 2,
       "[readFromFile \"||Read from file (not recommended)\"]"},
      {K_dialog::appendImpliedChainPolicyField,
       "[impliedChainPolicy \"Chain implied\" anyRowWithEffectNameContainingTheWordChain", 4,
       "[anyRowWithAtLeastFourDevices \"||If contains 'chain' or qty > 3\"]"},
      {K_dialog::appendChainQuantityMeaningField, "[chainQuantityMeaning \"Chain quantity\" numberOfDevices", 2,
       "[numberOfChains \"||Means number of chains\"]"},
  };
  for (const Case& c : cases) {
    INFO(c.head);
    U_val fields = U_val::newArray();
    // Null for the current value brings out the field's default.
    c.append(fields.getArrayZ(), nullptr);
    U_array* entry = fields.getArrayZ()->arrayAtIndexZ(0);
    REQUIRE(entry);
    // Finding the text at position 0 makes this a test of the beginning only; the choices are
    // checked on their own below.
    CHECK(stringified(fields).rfind("[" + std::string(c.head) + " :width 25 :menuItemHeightRemp 2.5 :selectorValues [",
                                    0) == 0);
    // The layout behind the indexes used here: attribute 0, label 1, value 2, :width and its
    // number 3 and 4, :menuItemHeightRemp and its number 5 and 6, :selectorValues 7, the choices
    // 8, :selectorValue 9 and the selected symbol 10.
    REQUIRE(entry->length() == 11);
    U_array* choices = entry->arrayAtIndexZ(8);
    REQUIRE(choices);
    CHECK(int(choices->length()) == c.numChoices);
    CHECK(stringified(choices->valAtIndex(choices->length() - 1)) == c.lastChoice);
    CHECK(entry->valAtIndex(10) == entry->valAtIndex(2));
    // The second choice is taken when it is the current value.
    U_symbol* second = choices->arrayAtIndexZ(1)->symbolAtIndexZ(0);
    U_val again = U_val::newArray();
    c.append(again.getArrayZ(), second);
    // The current value has to reach both places, the entry's value at 2 and the :selectorValue at
    // 10.
    CHECK(again.getArrayZ()->arrayAtIndexZ(0)->symbolAtIndexZ(2) == second);
    CHECK(again.getArrayZ()->arrayAtIndexZ(0)->symbolAtIndexZ(10) == second);
  }
  // Each field has its own choices: changing one leaves the next call's alone.
  U_val one = U_val::newArray(), two = U_val::newArray();
  K_dialog::appendPrefireUnitsOptions(one.getArrayZ(), nullptr);
  // Empties the first entry's list in place. If the calls handed out one shared list, the second
  // entry would show 0 choices instead of 6.
  one.getArrayZ()->arrayAtIndexZ(0)->arrayAtIndexZ(8)->setLength(0);
  K_dialog::appendPrefireUnitsOptions(two.getArrayZ(), nullptr);
  CHECK(two.getArrayZ()->arrayAtIndexZ(0)->arrayAtIndexZ(8)->length() == 6);
}

TEST_CASE("The ignore-empty-cues field is a checkbox", "[dialog][form]") {
  U_val fields = U_val::newArray();
  // Two calls on one array add two entries: an attribute that is already there is neither looked
  // up nor replaced. The flag passed is the entry's third item, while the true after :isCheckbox
  // is the same in both.
  K_dialog::appendIgnoreEmptyCuesField(fields.getArrayZ(), true);
  K_dialog::appendIgnoreEmptyCuesField(fields.getArrayZ(), false);
  CHECK(stringified(fields) ==
        "[[ignoreEmptyCues \"||Ignore empty cues\" true :isCheckbox true] "
        "[ignoreEmptyCues \"||Ignore empty cues\" false :isCheckbox true]]");
}
