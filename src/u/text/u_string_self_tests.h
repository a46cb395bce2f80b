// The built-in self-tests of U_string's encodings, code points and words,
// time and angle texts and pretty printer, and of the code point readers they
// stand on. Each answers 0 when every check held, else the number of checks
// that failed, having logged each.
#pragma once

namespace U_string {

int testNumCodePointsInUtf8Chars();
int testNewFormatMsVariableHHMMSSDD();
int testNumCodePointsInUtf16Or32Wchars();
int testCodeUnitIndexFromCodePointIndexInUtf16Or32Wcs();
int testNewInternalWcsFromCodePage1252EncodedText();
int testNewInternalWcsFromAsciiEncodedText();
int testNewInternalWcsFromEncodedText();
int testNewInternalWcsFromUtf8EncodedText();
int testNewInternalWcsFromUtf16EncodedText();
int testNumCodeUnitsForOneFewerUtf16Or32CodePoint();
int testNewStandardEncodedTextFromVal();
int testStringBasics();
int testStringAllocation();
int testReadUtf16CodePoint();
int testReadUtf8CodePoint();
int testNewUtf16EncodedTextFromInternalWchars();
int testNewUtf8EncodedTextFromInternalWchars();
int testPrettyPrintLisp();
int testSkipToNextWordBoundaryInUtf16Or32Wchars();
int testWordBoundaryInUtf16Or32Wchars();
int testConvertAngle();

}  // namespace U_string
