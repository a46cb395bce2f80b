// Built-in self-test of the parser object: a builder on a fresh desktop
// platform loads the shipped vocabulary and makes its parser.
#include "k/win32/k_win32_platform.h"
#include "u/base/u_unit_test.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

int Vdl_parser::testMin() {
  K_platformApi* platform = newWin32Platform();
  if (!platform) return 1;
  {
    Vdl_builder builder;
    builder.init(platform);
  }
  K_platformApi::releasePlatform(&platform);
  return 0;
}

U_REGISTER_SELF_TEST(Vdl_parser, testMin);
