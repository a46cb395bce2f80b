// The built-in self-tests of encodings, code points and words, time and
// angle texts and the pretty printer are registered and pass.
#include "self_test_table.h"
#include "u/text/u_string_self_tests.h"

TEST_CASE("U_string's built-in self-tests are registered and pass", "[u_string][self_tests]") {
  // clang-format off
  const SelfTestEntry table[] = {
      {u"U_string::testNumCodePointsInUtf8Chars()", U_string::testNumCodePointsInUtf8Chars},
      {u"U_string::testNewFormatMsVariableHHMMSSDD()", U_string::testNewFormatMsVariableHHMMSSDD},
      {u"U_string::testNumCodePointsInUtf16Or32Wchars()", U_string::testNumCodePointsInUtf16Or32Wchars},
      {u"U_string::testCodeUnitIndexFromCodePointIndexInUtf16Or32Wcs()", U_string::testCodeUnitIndexFromCodePointIndexInUtf16Or32Wcs},
      {u"U_string::testNewInternalWcsFromCodePage1252EncodedText()", U_string::testNewInternalWcsFromCodePage1252EncodedText},
      {u"U_string::testNewInternalWcsFromAsciiEncodedText()", U_string::testNewInternalWcsFromAsciiEncodedText},
      {u"U_string::testNewInternalWcsFromEncodedText()", U_string::testNewInternalWcsFromEncodedText},
      {u"U_string::testNewInternalWcsFromUtf8EncodedText()", U_string::testNewInternalWcsFromUtf8EncodedText},
      {u"U_string::testNewInternalWcsFromUtf16EncodedText()", U_string::testNewInternalWcsFromUtf16EncodedText},
      {u"U_string::testNumCodeUnitsForOneFewerUtf16Or32CodePoint()", U_string::testNumCodeUnitsForOneFewerUtf16Or32CodePoint},
      {u"U_string::testNewStandardEncodedTextFromVal()", U_string::testNewStandardEncodedTextFromVal},
      {u"U_string::testStringBasics()", U_string::testStringBasics},
      {u"U_string::testStringAllocation()", U_string::testStringAllocation},
      {u"U_string::testReadUtf16CodePoint()", U_string::testReadUtf16CodePoint},
      {u"U_string::testReadUtf8CodePoint()", U_string::testReadUtf8CodePoint},
      {u"U_string::testNewUtf16EncodedTextFromInternalWchars()", U_string::testNewUtf16EncodedTextFromInternalWchars},
      {u"U_string::testNewUtf8EncodedTextFromInternalWchars()", U_string::testNewUtf8EncodedTextFromInternalWchars},
      {u"U_string::testPrettyPrintLisp()", U_string::testPrettyPrintLisp},
      {u"U_string::testSkipToNextWordBoundaryInUtf16Or32Wchars()", U_string::testSkipToNextWordBoundaryInUtf16Or32Wchars},
      {u"U_string::testWordBoundaryInUtf16Or32Wchars()", U_string::testWordBoundaryInUtf16Or32Wchars},
      {u"U_string::testConvertAngle()", U_string::testConvertAngle},
  };
  // clang-format on
  checkSelfTests(table);
}
