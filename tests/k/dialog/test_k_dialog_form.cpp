// Dialog forms: the rows built from the fields, focus and selections, ids,
// same-line fields, spacing, selectors, notifications and classes, and the
// functions that append fields.
#include <catch.hpp>

#include "dialog_test_support.h"
#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_form.h"
#include "u/text/u_reader.h"

namespace {

// Each test builds its rows through one of these. The builder gets the address of footnote, so a
// checkbox marked :footnoteRow is looked for there and not in the returned rows. Read the member
// after the build that should fill it and before the next one.
struct Form {
  DialogScript s;
  U_val footnote;

  // The rows of the fields (script text), printed.
  U_val rows(const char16_t* fields, const U_val& handler = U_val(), bool focusButton = false) {
    // Lays the options out as the builder expects them: the message first, then the :formFields
    // keyword with the array of fields right after it. Since the fields go through U::read, a test
    // can write them as plain script text.
    U_val options = U_val::newArray({U_val(u"Message"), U_val(S::kw_formFields.get()), U::read(fields)});
    return U_val(false, K_dialog::newDialogFormKml(&footnote, s.ev, options.getArrayZ(), handler, focusButton));
  }
  std::string printedRows(const char16_t* fields, const U_val& handler = U_val(), bool focusButton = false) {
    return stringified(rows(fields, handler, focusButton));
  }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts overlapping matches too, because the search resumes one character after the last match:
// "aa" is found twice in "aaa". The tests use it where one match is not enough proof, such as
// exactly one focused field.
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_CASE("Every template the builders name is in the data file and reads", "[dialog][form]") {
  for (const char16_t* name : {u"indentation",
                               u"overflowShrink",
                               u"overflowClip",
                               u"checkboxBox",
                               u"verticalSpace",
                               u"paragraph",
                               u"subtitle",
                               u"readOnlyFixedLabel",
                               u"readOnly",
                               u"selector",
                               u"checkboxLabelFollowsChecked",
                               u"checkboxLabelFollowsUnchecked",
                               u"checkboxLabelFirstChecked",
                               u"checkboxLabelFirstUnchecked",
                               u"textInputFixedLabel",
                               u"textInput",
                               u"sameLineReadOnly",
                               u"sameLineCheckboxLabelFollowsChecked",
                               u"sameLineCheckboxLabelFollowsUnchecked",
                               u"sameLineCheckboxLabelFirstChecked",
                               u"sameLineCheckboxLabelFirstUnchecked",
                               u"sameLineSelector",
                               u"sameLineTextInput"}) {
    // Names the template in the failure message; without it a failed check in this loop would not
    // tell which of the names was missing.
    INFO(u8(name));
    // CHECK and not REQUIRE, so one missing template does not hide others later in the list.
    CHECK(K_dialog::hasDialogTemplate(name));
  }
  // An unknown name is reported as absent, and asking for its template anyway yields something
  // that reads as empty text.
  CHECK_FALSE(K_dialog::hasDialogTemplate(u"noSuchTemplate"));
  CHECK(u8(K_dialog::dialogTemplate(u"noSuchTemplate")).empty());
}

TEST_CASE("One text field gives one labelled input row with its whole text selected", "[dialog][form]") {
  Form f;
  // Compares the whole row, so the order of attributes counts as well. The selection ends at 4
  // because "Grün" has four characters, although the expected text spells it with five UTF-8
  // bytes. The leading bars of "||Name" are gone from the label, and the key ends up in
  // data-formKey.
  CHECK(f.printedRows(u"[[name \"||Name\" \"Gr\u00fcn\" :width 10]]") ==
        "[[div [class {[k_formField true]}] [span [class {[k_formFieldVariableWidthLabel true]}] #[\"Name\"]] #[\" \"] "
        "[input [class {[k_formFieldTextInput true] [focus true]}] [hideText false] [applyDisabled false] "
        "[style {[widthRem 10]}] [textSelectionExtendFrom 0] [textSelectionExtendTo 4] [tabGroup 1] [type text] "
        "[value #[\"Gr\xC3\xBCn\"]] [backupValue #[\"Gr\xC3\xBCn\"]] [#<\"data-formKey\"> name]]]]");
  CHECK(f.footnote.isUndefined());
  // Without :formFields, or with no array after it: no rows.
  U_val options = U::read(u"[\"m\" :formFields 3]");
  // The keyword is present here but a number follows it. The result is an empty array and not an
  // undefined value, so a caller can still treat it as a list of rows.
  U_val rows(false, K_dialog::newDialogFormKml(&f.footnote, f.s.ev, options.getArrayZ(), U_val(), false));
  CHECK(stringified(rows) == "[]");
}

TEST_CASE("The focus goes to the first field that takes input", "[dialog][form]") {
  Form f;
  std::string two = f.printedRows(u"[[a \"A\" \"xyz\"] [b \"B\" \"uvw\"]]");
  CHECK(countOf(two, "[focus true]") == 1);
  // One match alone would not say which field has the focus; coming before B's label places it in
  // A's row.
  CHECK(two.find("[focus true]") < two.find("\"B\""));
  CHECK(contains(two, "[textSelectionExtendTo 3]"));
  // B's value also has three characters, but the selection follows the focus, so an unfocused
  // field keeps an empty one.
  CHECK(contains(two, "[textSelectionExtendTo 0]"));
  // With focusButton set the focus is meant for a button, so neither field gets it and neither
  // value is selected, not even that of the first field.
  std::string button = f.printedRows(u"[[a \"A\" \"xyz\"] [b \"B\" \"uvw\"]]", U_val(), true);
  CHECK(countOf(button, "[focus false]") == 2);
  CHECK(countOf(button, "[textSelectionExtendTo 0]") == 2);
  // A read-only value takes no focus; a footnote checkbox listed first does.
  std::string readOnly = f.printedRows(u"[[dummyAttribute \"R\" \"v\" :readOnly] [a \"A\" \"xy\"]]");
  CHECK(contains(readOnly, "[k_formFieldTextInput true] [focus true]"));
  std::string footnote = f.printedRows(u"[[ok \"Remember\" true :isCheckbox :footnoteRow] [a \"A\" \"xy\"]]");
  CHECK(contains(footnote, "[k_formFieldTextInput true] [focus false]"));
  CHECK(contains(stringified(f.footnote), "[checked true] [focus true]"));
}

TEST_CASE("Checkboxes are numbered in field order, footnote ones included", "[dialog][form]") {
  Form f;
  std::string rows =
      f.printedRows(u"[[x \"X\" true :isCheckbox :footnoteRow] [y \"Y\" 1 :isCheckbox :labelFollowsField]]");
  // Printed after the rows because building them is what fills the footnote.
  std::string footnote = stringified(f.footnote);
  CHECK(contains(footnote, "[id checkboxId0]"));
  // The label points at its checkbox by this id, so both must carry the same number. The count
  // starts at 0 and runs across both places: x takes 0 in the footnote, and y, though first in the
  // rows, gets 1.
  CHECK(contains(footnote, "[referentId checkboxId0]"));
  CHECK(contains(rows, "[id checkboxId1]"));
  // A value that is no boolean is unchecked; the box span comes last.
  CHECK(contains(rows,
                 "[class {[unchecked true] [focus false]}] [id checkboxId1] [tabGroup 1] [#<\"data-formKey\"> y] "
                 "[span [class {[k_formFieldCheckbox true]}]]]"));
}

TEST_CASE("Same-line fields continue the row; extra space comes only before a next row", "[dialog][form]") {
  Form f;
  U_val rows = f.rows(
      u"[[a \"A\" \"1\" :sameLine] [b \"B\" \"2\" :sameLine :extraSpaceAfter] [c \"C\" \"3\"] "
      u"[d \"D\" \"4\" :extraSpaceAfter]]");
  // Four fields give three rows: b joins a, while c and d each open their own. The :sameLine on a
  // has no row to continue, so a simply starts the first. The check also guards the access to row
  // 0 below.
  REQUIRE(rows.getArrayZ()->length() == 3);
  U_array* first = rows.getArrayZ()->arrayAtIndexZ(0);
  // div, class, label span, space, input, then space, label span, space, input, vertical space.
  CHECK(first->length() == 10);
  CHECK(stringified(first->valAtIndex(5)) == "#[\" \"]");
  CHECK(stringified(first->valAtIndex(6)) == "[span [class {[k_formFieldVariableWidthLabel true]}] #[\"B\"]]");
  CHECK(stringified(first->valAtIndex(7)) == "#[\" \"]");
  // rfind with position 0 tests for a prefix, leaving the rest of the input unchecked. The field
  // gives no :width, so 26 is the default.
  CHECK(stringified(first->valAtIndex(8))
            .rfind("[input [class {[k_formFieldTextInput true] [focus false]}] "
                   "[style {[widthRem 26]}]",
                   0) == 0);
  CHECK(stringified(first->valAtIndex(9)) == "[div [class {[k_formFieldVerticalSpace true]}]]");
  // Row 2 is d, which asks for extra space but has no row after it.
  CHECK_FALSE(contains(stringified(rows.getArrayZ()->valAtIndex(2)), "k_formFieldVerticalSpace"));
  // After a footnote field :sameLine continues the last normal row.
  U_val after = f.rows(u"[[a \"A\" \"1\"] [x \"X\" true :isCheckbox :footnoteRow] [b \"B\" \"2\" :sameLine]]");
  // a opens a row, x goes to the footnote, and b returns to a's row, which leaves one row.
  CHECK(after.getArrayZ()->length() == 1);
}

TEST_CASE("Selectors show their value's row, or the value itself", "[dialog][form]") {
  Form f;
  std::string found = f.printedRows(
      u"[[fruit \"Fruit\" banana :selectorValues [[apple \"||Apple\"] [pear \"Pear\"]] :selectorValue pear]]");
  // The value pear is looked up among the rows and its label is shown. The field's own third item,
  // banana, does not decide the selection.
  CHECK(contains(found,
                 "[focusbox [menuItemHeightRemp 2.5] [options [[apple \"||Apple\"] [pear \"Pear\"]]] "
                 "[class {[k_formFieldSelector true] [focus true]}] [style {[widthRem 26]}] [value pear] "
                 "[tabGroup 1] [#<\"data-formKey\"> fruit] [span [class {[k_formFieldSelectorText true]}] \"Pear\"]"));
  std::string first = f.printedRows(u"[[fruit \"Fruit\" banana :selectorValues [[apple \"||Apple\"]]]]");
  // Without :selectorValue the first row is selected, and its label is shown without the leading
  // bars.
  CHECK(contains(first, "[value apple]"));
  CHECK(contains(first, "[k_formFieldSelectorText true]}] \"Apple\"]"));
  std::string missing =
      f.printedRows(u"[[fruit \"Fruit\" banana :selectorValues [[apple \"Apple\"]] :selectorValue kiwi]]");
  // A value that matches no row is kept, not replaced by the first row, and serves as its own
  // text.
  CHECK(contains(missing, "[value kiwi]"));
  CHECK(contains(missing, "[k_formFieldSelectorText true]}] \"kiwi\"]"));
  CHECK_FALSE(contains(missing, "Banana Apple"));
  std::string empty = f.printedRows(u"[[fruit \"Fruit\" banana :selectorValues []]]");
  // With no rows and no :selectorValue there is nothing to show, so the text is empty.
  CHECK(contains(empty, "[k_formFieldSelectorText true]}] \"\"]"));
  CHECK(
      contains(f.printedRows(u"[[fruit \"F\" 0 :selectorValues [] :menuItemHeightRemp 3]]"), "[menuItemHeightRemp 3]"));
}

TEST_CASE("Notification attributes go after the attributes, before the children", "[dialog][form]") {
  Form f;
  U_val handler = U::read(u"[note event_]");
  // The part that inputs, selectors and checkboxes have in common, in the order it is printed.
  // changeNotification follows it directly in each of them.
  const std::string n =
      "[specialKeyDownNotification [note event_]] [characterNotification [note event_]] "
      "[buttonDownNotification [note event_]]";
  std::string input = f.printedRows(u"[[a \"A\" \"v\"]]", handler);
  CHECK(
      contains(input, "[backupValue #[\"v\"]] [#<\"data-formKey\"> a] " + n + " [changeNotification [note event_]]]"));
  std::string selector = f.printedRows(u"[[s \"S\" 0 :selectorValues [[a \"A\"]]]]", handler);
  CHECK(contains(selector, "[tabGroup 1] [#<\"data-formKey\"> s] " + n +
                               " [changeNotification [note event_]] [span [class "
                               "{[k_formFieldSelectorText true]}]"));
  std::string checkbox = f.printedRows(u"[[c \"C\" false :isCheckbox]]", handler);
  CHECK(contains(checkbox, n + " [changeNotification [note event_]] [span [class {[k_formFieldCheckbox true]}]]"));
  // A read-only field gets none of the notifications even though a handler was passed.
  CHECK_FALSE(contains(f.printedRows(u"[[r \"R\" \"v\" :readOnly]]", handler), "Notification"));
  // The input dialog's wrapper: the change goes to the caller's handler alone.
  U_val wrapped = U::read(u"[progn [getUserInputHandleEventNotification event_] [mine event_]]");
  std::string own = f.printedRows(u"[[a \"A\" \"v\"]]", wrapped);
  // For the change the surrounding progn and its first call are dropped, leaving the caller's
  // form; the next check shows that the other notifications keep the whole wrapper.
  CHECK(contains(own, "[changeNotification [mine event_]]"));
  CHECK(contains(own, "[characterNotification [progn [getUserInputHandleEventNotification event_] [mine event_]]]"));
}

TEST_CASE("Classes go on the field's element, never on a paragraph", "[dialog][form]") {
  Form f;
  CHECK(f.printedRows(u"[[dummyAttribute \"Hi\" :paragraph :class extra]]") ==
        "[[div [class {[k_formField true] [k_formFieldParagraph true]}] #[\"Hi\"]]]");
  CHECK(contains(f.printedRows(u"[[dummyAttribute \"R\" \"v\" :readOnly :class extra]]"),
                 "[span [class {[k_formFieldReadOnly true] [extra true]}]"));
  CHECK(contains(f.printedRows(u"[[a \"A\" \"v\" :class extra]]"),
                 "[input [class {[k_formFieldTextInput true] [focus true] [extra true]}]"));

  U_val element = U::read(u"[span #[\"x\"]]");
  // Returns 0 on success and 1 when the class could not be added. The element is changed in place:
  // having no class map yet, it gets one straight after its tag and before the text child.
  CHECK(K_dialog::addClassToElement(element.getArrayZ(), S::focus.get()) == 0);
  CHECK(stringified(element) == "[span [class {[focus true]}] #[\"x\"]]");
  // A class attribute exists, but its value is a number and not a map, so there is nothing to add
  // the class to.
  U_val noMap = U::read(u"[span [class 3]]");
  CHECK(K_dialog::addClassToElement(noMap.getArrayZ(), S::focus.get()) == 1);
  U_val noTag = U::read(u"[3 4]");
  CHECK(K_dialog::addClassToElement(noTag.getArrayZ(), S::focus.get()) == 1);
}

TEST_CASE("A user's text stays text in the built rows", "[dialog][form]") {
  Form f;
  std::string rows = f.printedRows(u"[[a \"\\\"] [inputAction [quit]] [\\\"\" \"\\\"] [inputAction [quit]] [\\\"\"]]");
  // The label and the value both contain quotes and brackets. Pasted raw into a template, the
  // first quote would end the string and the rest would be read as elements. Printed as text, the
  // last quote has a backslash before it, so this exact sequence does not occur.
  CHECK_FALSE(contains(rows, "[inputAction [quit]] [\""));
  U_val built = f.rows(u"[[a \"\\\"] [inputAction [quit]] [\\\"\" \"v\"]]");
  U_array* row = built.getArrayZ()->arrayAtIndexZ(0);
  REQUIRE(row);
  // The label span holds one text child: the whole label.
  U_array* label = row->arrayAtIndexZ(2);
  REQUIRE(label);
  // Tag, class and one text. A label broken up by its own quotes would give more items.
  REQUIRE(label->length() == 3);
  CHECK(u8(label->valAtIndex(2).getWcsPermissive()) == "\"] [inputAction [quit]] [\"");
}

TEST_CASE("The append functions build the fields the builder reads", "[dialog][form]") {
  U_val fields = U_val::newArray();
  // list points into the array held by fields, so everything appended through it shows up when
  // fields is printed.
  U_array* list = fields.getArrayZ();
  K_dialog::appendTextFormField(list, S::name.get(), u"||Name", U_val(S::apple.get()), 12, true);
  K_dialog::appendHiddenTextFormField(list, S::password.get(), u"Password", U_val(u"pw"), 10, false, 6);
  K_dialog::appendApplyDisabledFormField(list, S::name.get(), u"N", U_val(3), 10, true, 4);
  K_dialog::appendReadOnlyFormField(list, u"Size", U_val(2.5), 8, false);
  K_dialog::appendLabelledReadOnlyFormField(list, u"Size", U_val(u"x"), 8, true, 5);
  K_dialog::appendCheckboxFormField(list, S::ok.get(), u"OK", true, true, true, true);
  U_val rows = U::read(u"[[a \"A\"]]");
  K_dialog::appendSelectorFormField(list, S::apple.get(), u"Fruit", rows, S::a.get(), 9, false);
  K_dialog::appendSubtitleFormField(list, u"Sub");
  // Values for text and read-only fields are stored as strings whatever they were: the symbol
  // apple becomes "apple", 3 becomes "3" and 2.5 becomes "2.5". A keyword such as :extraSpaceAfter
  // is written when its flag is true and left out when it is false.
  CHECK(stringified(fields) ==
        "[[name \"||Name\" \"apple\" :width 12.0 :extraSpaceAfter] "
        "[password \"Password\" \"pw\" :width 10.0 :hideText :labelWidthRem 6.0] "
        "[name \"N\" \"3\" :width 10.0 :applyDisabled :extraSpaceAfter :labelWidthRem 4.0] "
        "[dummyAttribute \"Size\" \"2.5\" :readOnly :width 8.0] "
        "[dummyAttribute \"Size\" \"x\" :readOnly :width 8.0 :extraSpaceAfter :labelWidthRem 5.0] "
        "[ok \"OK\" true :isCheckbox :extraSpaceAfter :labelFollowsField :footnoteRow] "
        "[apple \"Fruit\" banana :width 9.0 :menuItemHeightRemp 2.5 :selectorValues [[a \"A\"]] :selectorValue a] "
        "[dummyAttribute \"Sub\" :subtitle]]");
  Form f;
  // The same layout as in Form::rows, put together by hand because the fields are already a value
  // and not script text.
  U_val options = U_val::newArray({U_val(u"m"), U_val(S::kw_formFields.get()), fields});
  U_val built(false, K_dialog::newDialogFormKml(&f.footnote, f.s.ev, options.getArrayZ(), U_val(), false));
  std::string printed = stringified(built);
  CHECK(contains(printed, "[value a]"));
  CHECK(contains(printed, "[hideText true]"));
  // This class comes from the fields with a :labelWidthRem; a label without one gets the variable
  // width class.
  CHECK(contains(printed, "k_formFieldFixedWidthLabel"));
  CHECK(contains(stringified(f.footnote), "[checked true]"));
}

TEST_CASE("Paragraph lines become fields of their own, each a phrase when the first is", "[dialog][form]") {
  U_val fields = U_val::newArray();
  // The text is split at line breaks. The empty line between the two gives no field, and the bars
  // at the start of the first line are carried over to the second.
  K_dialog::appendParagraphFormField(fields.getArrayZ(), u"||First line\n\nSecond line");
  CHECK(stringified(fields) ==
        "[[dummyAttribute \"||First line\" :paragraph] [dummyAttribute \"||Second line\" :paragraph]]");
  U_val plain = U_val::newArray();
  K_dialog::appendParagraphFormField(plain.getArrayZ(), u"One\nTwo");
  // A second call adds to the end of the list and leaves the earlier fields alone, and text
  // without a line break makes a single field.
  K_dialog::appendParagraphFormField(plain.getArrayZ(), u"Three");
  CHECK(stringified(plain) ==
        "[[dummyAttribute \"One\" :paragraph] [dummyAttribute \"Two\" :paragraph] "
        "[dummyAttribute \"Three\" :paragraph]]");
}
