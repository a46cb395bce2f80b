// Built-in self-test of the parser object: the program's loader gives the
// shipped vocabulary and a parser is made on it.
#include "u/base/u_unit_test.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_self_test_support.h"

int Vdl_parser::testMin() {
  return Vdl_selfTest::withShippedParser([](Vdl_parser& parser) {
    return U_selfTest::expect(parser.vocabulary().vdlProps() != nullptr, u"a dictionary");
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testMin);
