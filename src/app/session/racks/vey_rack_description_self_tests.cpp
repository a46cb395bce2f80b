// Built-in self-tests of the rack descriptions: the text the rack creation
// form's values make, the normalising of a stored description, and the
// replacing of a text's first or second number.
#include "app/session/core/vey_session_core.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

using U_selfTest::expectInt;
using U_selfTest::expectNewText;

// Runs the steps in order on one text that setMaxConstraint edits in place. A step with a null
// before starts from what the previous step left, so the order of these rows matters: "" becomes
// "99" and then "88", while the run from "-1 99" goes through "-1 77" to "66 77". Inserting a row
// in the middle of such a run changes what the following steps see.
int Vey_rackFormDescriptions::testSetMaxConstraint() {
  // The rows with words pin down what counts as a number. In "-f5oo- -55 -bar 77 --c-a-t-" the
  // first number is -55, because a dash must be followed directly by a digit. In "12x 7" the 12
  // counts and the x is passed over, so 7 is the second number. The two rows with which 2 and -1
  // expect status 1 and an unchanged text.
  struct Step {
    const char16_t* before;  // null: the text the step before left
    int32_t which, value;
    int status;
    const char16_t* after;
  } steps[] = {
      {u"", 0, 99, Ok, u"99"},
      {nullptr, 0, 88, Ok, u"88"},
      {u"", 1, 99, Ok, u"-1 99"},
      {nullptr, 1, 77, Ok, u"-1 77"},
      {nullptr, 0, 66, Ok, u"66 77"},
      {u"-foo 66 77", 0, 55, Ok, u"-foo 55 77"},
      {u"-f5oo- -55 -bar 77 --c-a-t-", 0, -1, Ok, u"-f5oo- -1 -bar 77 --c-a-t-"},
      {u"bar3 12 foo4 34 baz5", 1, 9, Ok, u"bar3 12 foo4 9 baz5"},
      {u"12x 7", 1, 3, Ok, u"12x 3"},
      {u"-foo", 0, 55, Ok, u"-foo 55"},
      {u"-foo", 1, 55, Ok, u"-foo -1 55"},
      {u"-foo -23", 1, 55, Ok, u"-foo -23 55"},
      {u"-foo -23 ", 1, 55, Ok, u"-foo -23 55"},
      {u"words ", 0, 4, Ok, u"words 4"},
      {u"1 2", 2, 5, 1, u"1 2"},
      {u"1 2", -1, 5, 1, u"1 2"},
  };
  int failures = 0;
  // Declared outside the loop so that the edited text survives into a step whose before is null.
  U_val text = U_val::newText(u"");
  for (const Step& s : steps) {
    if (s.before) text = U_val::newText(s.before);
    // The expected text doubles as the label of the status check; the next line compares the text
    // itself, so one step can add a failure for either.
    failures += expectInt(setMaxConstraint(text.getArrayZ(), s.which, s.value), s.status, s.after);
    failures += testWcscmp(text.getArrayZ()->stringBuffer(), s.after);
  }
  // An array that holds numbers instead of characters must be refused with 1, as must a null
  // array; both stop at the guard at the top of setMaxConstraint.
  U_val numbers = U::read(u"[1 2]");
  failures += expectInt(setMaxConstraint(numbers.getArrayZ(), 0, 5), 1, u"an array of numbers");
  failures += expectInt(setMaxConstraint(nullptr, 0, 5), 1, u"no array");
  return failures;
}

// Checks which count and size win. A count written in the text or given by its row groups beats
// numTubes: six groups of 4 make 24 tubes, so the 17 passed in is ignored. Without either,
// numTubes is used, 12.9 cut down to 12, and the default 5 steps in for undefined or for the
// symbol foo.
int Vey_rackFormDescriptions::testNewMinimallyAugmentedRackDescriptionInternal() {
  const char16_t* const six = u"rack (4 x 100mm) (4 x 100mm) (4 x 100mm) (4 x 100mm) (4 x 100mm) (4 x 100mm)";
  const char16_t* const sixAngled =
      u"rack (4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0) "
      u"(4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0)";
  // One group of 200mm among the 100mm ones means there is no common size, so both mixed texts
  // must come back unchanged, whereas the two texts with equal groups gain "100mm " in front.
  const char16_t* const mixed = u"rack (4 x 100mm) (4 x 200mm) (4 x 100mm) (4 x 100mm) (4 x 100mm) (4 x 100mm)";
  const char16_t* const mixedAngled =
      u"rack (4 x 100mm 1 2 3 4) (4 x 200mm 0 0 0 0) (4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0) "
      u"(4 x 100mm 0 0 0 0) (4 x 100mm 0 0 0 0)";
  struct Case {
    const char16_t* description;
    const char16_t* numTubes;  // the value's text form
    const char16_t* expected;  // null: the description itself
  } cases[] = {
      {u"100mm", u"10", u"100mm 10 tubes"},
      {u"100mm", u"undefined", u"100mm 5 tubes"},
      {u"100mm rack (4) (4) (4) (4) (4) (4)", u"undefined", nullptr},
      {u"100mm rack (4) (4) (4) (4) (4) (4)", u"17", nullptr},
      {u"100mm 17 tubes", u"10", nullptr},
      {six, u"17", nullptr},
      {sixAngled, u"17", nullptr},
      {mixed, u"17", nullptr},
      {mixedAngled, u"17", nullptr},
      {u"3\"", u"12.9", u"3\" 12 tubes"},
      {u"single_shot", u"8", u"8 tubes single_shot"},
      {u"single_shot", u"foo", u"5 tubes single_shot"},
      {u"100mm rack (4) \t\n", u"undefined", u"100mm rack (4)"},
      {u"", u"10", u""},
      {u" \t\n", u"10", u""},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // A null expected stands for a text that is already complete and must come back as it was.
    std::u16string expected = c.expected ? c.expected : c.description;
    // Compares pointers, not characters. It works because the table rows hold these very
    // constants; a row that spelled the same text as a new literal might not get the size prefix.
    if (c.description == six || c.description == sixAngled) expected = u"100mm " + expected;
    failures += expectNewText(newMinimallyAugmentedRackDescriptionInternal(c.description, U::read(c.numTubes), 5),
                              expected.c_str(), c.description);
  }
  // No text gives an empty result even though a count of 3 is supplied, as a count alone does not
  // make a description.
  failures += expectNewText(newMinimallyAugmentedRackDescriptionInternal(nullptr, U_val(3), 5), u"", u"no text");
  return failures;
}

// Each case is a list of [key value] pairs read from text, and whatever a case leaves out takes
// its default: one row, one tube, no size, no tilt. That is why "[]" gives "1 tube". The row1 and
// row2 entries do not influence the result; the number of rows comes from numRows alone.
int Vey_rackFormDescriptions::testnewMinimallyAugmentedRackDescriptionFromFormValuesZ() {
  // Several rows hold values of the wrong type, which must act as if absent: the real 2.0 is no
  // tube count, the integer 50 is no size, and 0 is no false for canBeRotated. Others fix the
  // rounding of halves upwards, 10.5 to 11 but -10.5 to -10, and the limits, where 100 tubes
  // become 40 and 25 rows become 10.
  struct Case {
    const char16_t* values;
    const char16_t* expected;
  } cases[] = {
      {u"[[numRows 1] [row1 true] [tubeSize1 \"50mm\"] [numTubes1 3]]", u"50mm 3 tubes"},
      {u"[[numRows 2] [row1 true] [tubeSize1 \"50mm\"] [numTubes1 3] [row2 true] [tubeSize2 \"50mm\"] [numTubes2 4]]",
       u"50mm (3) (4)"},
      {u"[[numRows 2] [row1 true] [tubeSize1 \"50mm\"] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] [row2 true] "
       u"[tubeSize2 \"50mm\"] [numTubes2 4]]",
       u"50mm (3 x 50mm 5 10 15) (4 x 50mm 0 0 0 0)"},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] [tubeSize2 \"40mm\"] "
       u"[numTubes2 4]]",
       u"(3 x 50mm 5 10 15) (4 x 40mm 0 0 0 0)"},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [fitsAnySize1 true] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] "
       u"[tubeSize2 \"40mm\"] [fitsAnySize2 true] [numTubes2 4]]",
       u"(3 x any_size 5 10 15) (4 x any_size 0 0 0 0)"},
      {u"[[numRows 1] [numTubes1 0]]", u"1 tube"},
      {u"[[numRows 1] [numTubes1 100]]", u"40 tubes"},
      {u"[[numRows 1] [numTubes1 -3]]", u"40 tubes"},
      {u"[[numRows 25]]", u"(1) (1) (1) (1) (1) (1) (1) (1) (1) (1)"},
      {u"[[numRows -1]]", u"(1) (1) (1) (1) (1) (1) (1) (1) (1) (1)"},
      {u"[[rowTilt1 \"10.5\"]]", u"11 (1)"},
      {u"[[rowTilt1 \"-10.5\"]]", u"-10 (1)"},
      {u"[[rowTilt1 \"2,5\"]]", u"3 (1)"},
      {u"[[rowTilt1 \"steep\"] [numTubes1 2]]", u"2 tubes"},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [numTubes1 3] [rowTilt1 \"10\"] [tubeSize2 \"50mm\"] [numTubes2 4] "
       u"[rowTilt2 \"-5\"]]",
       u"50mm 10 (3) -5 (4)"},
      {u"[[numTubes1 2] [tubeFanAngles1 \"1,2,3,4\"]]", u"(2 x any_size 1 2)"},
      {u"[[numTubes1 2] [tubeSize1 \"3\"] [tubeFanAngles1 \"-7.5\"]]", u"3\" (2 x 3\" -7 0)"},
      {u"[[numTubes1 2] [tubeFanAngles1 \"5,x\"]]", u"2 tubes"},
      {u"[[numTubes1 2] [tubeSize1 \"-2mm\"]]", u"2 tubes"},
      {u"[[numTubes1 2] [tubeSize1 50] [rowTilt1 5] [tubeFanAngles1 7]]", u"2 tubes"},
      {u"[[numTubes1 2.0] [numRows 1.0] [canBeRotated 0] [fitsAnySize1 1] [tubeSize1 \"1\"]]", u"1\" 1 tube"},
      {u"[[rackStructure 3] [canBeRotated false] [rackPinOrder sequentialAcrossRows] [rackRowLength row_mm300] "
       u"[numTubes1 4]]",
       u"4 tubes single_shot fixed_angle sequential_across_rows row_mm300 adjustable_row_angle"},
      {u"[[rackStructure 8] [rackPinOrder sequentialByRows]]",
       u"1 tube single_shot sequential_by_rows "
       u"adjustable_posts_of_two"},
      {u"[[rackStructure 5] [rackPinOrder sequentialForEachRow]]",
       u"1 tube cake_or_ground sequential_for_each_row adjustable_tube_angle"},
      {u"[[rackStructure 7] [canBeRotated 0]]", u"1 tube candle adjustable_tube_angle"},
      {u"[[rackStructure 11] [rackRowLength row_mm210] [rackPinOrder anyOrder]]", u"1 tube"},
      {u"[[numRows 0] [rackStructure 10] [rackRowLength row_mm600]]", u"single_shot row_mm600 pitchable_posts"},
      {u"[[numRows 0] [tubeSize1 \"50mm\"]]", u""},
      {u"[]", u"1 tube"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val values = U::read(c.values);
    failures +=
        expectNewText(newMinimallyAugmentedRackDescriptionFromFormValuesZ(values.getArrayZ()), c.expected, c.values);
  }
  // A null array must behave like an empty one, since formValue then finds no pair for any key.
  failures += expectNewText(newMinimallyAugmentedRackDescriptionFromFormValuesZ(nullptr), u"1 tube", u"no values");
  return failures;
}

// Registered under the names the self-test list has always shown, from when
// these were the edit session's own.
static U_unitTest registration_testSetMaxConstraint(u"Vey_editSession::testSetMaxConstraint()",
                                                    &Vey_rackFormDescriptions::testSetMaxConstraint);
static U_unitTest registration_testNewMinimallyAugmentedRackDescriptionInternal(
    u"Vey_editSession::testNewMinimallyAugmentedRackDescriptionInternal()",
    &Vey_rackFormDescriptions::testNewMinimallyAugmentedRackDescriptionInternal);
static U_unitTest registration_testnewMinimallyAugmentedRackDescriptionFromFormValuesZ(
    u"Vey_editSession::testnewMinimallyAugmentedRackDescriptionFromFormValuesZ()",
    &Vey_rackFormDescriptions::testnewMinimallyAugmentedRackDescriptionFromFormValuesZ);
