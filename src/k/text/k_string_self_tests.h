// The built-in self-tests of the time, number, price and length texts.
#pragma once

namespace K {
int testFormatCurrency();
int testFormatMs();
int testReadCurrency();
int testReadMs();
}  // namespace K

namespace K_string {
int testReadTripleDoubleCommaPermissive();
int testReadMsTimeFormatGeneral();
int testTypedMicrons();
int testNewReadNumberArray();
int testSizeOrMinusOneFromString();
int testnewFormatMsSfNDigits();
int testParseHHColonMMColonSSSemicolonFFOptionalPlusRemainder();
int testReadTime();
int testReadCommaSeparatedDoubles();
int testStringLiterals();
}  // namespace K_string
