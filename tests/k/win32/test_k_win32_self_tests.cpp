// The desktop platform's built-in self-tests: each is registered under its
// catalogue name and passes.
#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_print_self_tests.h"
#include "u/self_test_table.h"

// Each row pairs a catalogue name, as UTF-16 text with its parentheses, with the function expected
// under that name. The compiler checks only the function, so after a rename a stale name shows up
// only when this test runs. A new built-in test needs a row here to be covered by this case.
TEST_CASE("Built-in self-tests of the desktop platform", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K_win32Platform::testBasics()", &K_win32Platform::testBasics},
      {u"K_win32Platform::testWin32Menus()", &K_win32Platform::testWin32Menus},
      {u"K_win32Platform::testFontTranslationTable()", &K_win32Platform::testFontTranslationTable},
      {u"K_win32Platform::testJapaneseFonts()", &K_win32Platform::testJapaneseFonts},
      {u"K_win32Platform::testBasicDom()", &K_win32Platform::testBasicDom},
      {u"K_win32Platform::testFileSystem()", &K_win32Platform::testFileSystem},
      {u"K_win32Platform::testPathnamesBasic()", &K_win32Platform::testPathnamesBasic},
      {u"K_win32Platform::testMultiByteConversions()", &K_win32Platform::testMultiByteConversions},
      {u"K_win32Platform::testStringToMultiByte()", &K_win32Platform::testStringToMultiByte},
      {u"K_win32Platform::testNumCodePointsStr()", &K_win32Platform::testNumCodePointsStr},
      {u"K_win32Platform::testNewUtf8StrFromUtf16Or32Wcs()", &K_win32Platform::testNewUtf8StrFromUtf16Or32Wcs},
      {u"K_win32Platform::testWin32CanvasBasics()", &K_win32Platform::testWin32CanvasBasics},
  };
  checkSelfTests(kTests);
}

// Here the class in the catalogue name is not the class of the function: the names belong to
// K_platformApi and K_domApi, the functions to K_win32PrintSelfTests. Match the rows by the method
// name when changing them.
TEST_CASE("Built-in self-tests of print through the desktop printer", "[selfTests][print]") {
  static const SelfTestEntry kTests[] = {
      {u"K_platformApi::testPrint()", &K_win32PrintSelfTests::testPrint},
      {u"K_domApi::testPrintStringWithDefaultKml()", &K_win32PrintSelfTests::testPrintStringWithDefaultKml},
      {u"K_domApi::testPrintKml()", &K_win32PrintSelfTests::testPrintKml},
  };
  checkSelfTests(kTests);
}
