// The platform library's built-in self-tests of the dice bag, string literals,
// the platform base and the headless platform: each is registered under its
// catalogue name and passes.
#include <catch.hpp>

#include <sys/stat.h>

#include <string>

#include "k/platform/k_null_platform.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_dice_bag.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/platform/support/k_transform2d.h"
#include "k/text/k_string_self_tests.h"
#include "u/self_test_table.h"

TEST_CASE("Built-in self-tests of the dice bag", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K_diceBag::testBellCurve()", &K_diceBag::testBellCurve},
      {u"K_diceBag::testNthRandomDoubleInRange()", &K_diceBag::testNthRandomDoubleInRange},
      {u"K_diceBag::testHalfBellCurve()", &K_diceBag::testHalfBellCurve},
      {u"K_diceBag::testChance()", &K_diceBag::testChance},
      {u"K_diceBag::testBasics()", &K_diceBag::testBasics},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-test of string literals", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K_string::testStringLiterals()", &K_string::testStringLiterals},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-tests of the platform base", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K_platformApi::testBasics()", &K_platformApi::testBasics},
      {u"K_platformApi::testReadTextFile()", &K_platformApi::testReadTextFile},
      {u"K_platformApi::testReadBinaryFile()", &K_platformApi::testReadBinaryFile},
      {u"K_platformApi::testEventTimer()", &K_platformApi::testEventTimer},
      {u"K_platformApi::testElapsed()", &K_platformApi::testElapsed},
      {u"K_platformApi::testSleep()", &K_platformApi::testSleep},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-tests of the headless platform", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K_nullPlatform::testBasics()", &K_nullPlatform::testBasics},
      {u"K_nullPlatform::testMultiByteConversions()", &K_nullPlatform::testMultiByteConversions},
      {u"K_nullPlatform::testStringToMultiByte()", &K_nullPlatform::testStringToMultiByte},
      {u"K_nullPlatform::testNumCodePointsStr()", &K_nullPlatform::testNumCodePointsStr},
      {u"K_nullPlatform::testNewUtf8StrFromUtf16Or32Wcs()", &K_nullPlatform::testNewUtf8StrFromUtf16Or32Wcs},
      {u"K_nullPlatform::testDisplay()", &K_nullPlatform::testDisplay},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-test of the 2D transforms", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K::test2dTransform()", &K::test2dTransform},
  };
  checkSelfTests(kTests);
}

TEST_CASE("The self-tests' scratch folder is fresh and goes with everything in it", "[selfTests]") {
  std::string folder;
  {
    K_selfTestScratch scratch;
    REQUIRE(scratch.ok());
    folder = scratch.folder();
    CHECK(folder[0] == '/');
    CHECK_FALSE(scratch.exists("a.txt"));
    CHECK(scratch.write("a.txt", std::string("x\0y", 3)));
    CHECK(scratch.exists("a.txt"));
    CHECK(u8(scratch.widePath("a.txt").c_str()) == folder + "/a.txt");
    CHECK(mkdir(scratch.path("sub").c_str(), 0777) == 0);
    CHECK(scratch.write("sub/b.txt", "b"));
    K_selfTestScratch other;
    CHECK(other.folder() != folder);
  }
  struct stat st;
  CHECK(stat(folder.c_str(), &st) != 0);
}
