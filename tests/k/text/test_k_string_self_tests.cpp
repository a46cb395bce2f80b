// The built-in self-tests of the time and number texts pass.
#include <catch.hpp>

#include "k/text/k_string_self_tests.h"

// Each self-test hands back a status, with 0 for success. The tests are independent CHECKs, so a
// failing one does not hide those behind it, and the failed expression in the report names the
// self-test to look into.
TEST_CASE("Built-in self-tests of the time and number texts", "[selfTests]") {
  CHECK(K::testFormatCurrency() == 0);
  CHECK(K::testFormatMs() == 0);
  CHECK(K::testReadCurrency() == 0);
  CHECK(K::testReadMs() == 0);
  CHECK(K_string::testReadTripleDoubleCommaPermissive() == 0);
  CHECK(K_string::testReadMsTimeFormatGeneral() == 0);
  CHECK(K_string::testTypedMicrons() == 0);
  CHECK(K_string::testNewReadNumberArray() == 0);
  CHECK(K_string::testSizeOrMinusOneFromString() == 0);
  CHECK(K_string::testnewFormatMsSfNDigits() == 0);
  CHECK(K_string::testParseHHColonMMColonSSSemicolonFFOptionalPlusRemainder() == 0);
  CHECK(K_string::testReadTime() == 0);
  CHECK(K_string::testReadCommaSeparatedDoubles() == 0);
}
