// Built-in self-tests of print through the desktop platform's printer: the
// script function lays a value out into a real PDF, written into a scratch
// folder. Each test answers 0 when every check holds.
#include "k/win32/k_win32_print_self_tests.h"

#include <string>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_files.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// The desktop platform of the program's application folder (its fonts and
// test files), without a console, with an interpreter that reaches it, and
// a scratch folder whose pathname the scripts find in a.
struct DesktopPrinting {
  K_selfTestScratch scratch;
  K_platformHolder<K_win32Platform> platform{new K_win32Platform(-1, -1, nullptr)};
  U_evaluator* evaluator = new U_evaluator();

  DesktopPrinting() {
    evaluator->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    installPlatformScriptFunctions(evaluator, platform.get());
    evaluator->setVariable(S::a, U_val::newText(U_string::fromUtf8String(scratch.folder()).c_str()), false);
  }
  ~DesktopPrinting() { evaluator->release(); }
  DesktopPrinting(const DesktopPrinting&) = delete;
  DesktopPrinting& operator=(const DesktopPrinting&) = delete;

  U_val run(const char16_t* text) {
    U_val out;
    evaluator->evaluateText(&out, text);
    return out;
  }

  // The file of the scratch folder begins as a PDF file does.
  int expectPdf(const char* name) {
    std::string bytes;
    int failed =
        testCheck(scratch.ok() && Os::readWholeFile(scratch.path(name), &bytes, 1 << 24) == 0, u"the PDF written");
    failed += testCheck(bytes.compare(0, 5, "%PDF-") == 0, u"it starts with %PDF-");
    return failed;
  }
};

}  // namespace

int K_win32PrintSelfTests::testPrintStringWithDefaultKml() {
  DesktopPrinting p;
  int failed = testCheck(p.scratch.ok(), u"a scratch folder");
  failed += testStringified(
      p.run(u"[progn [cd a] [print \"hello default kml!\" \"test_print_string_with_default_kml.pdf\" 'quiet]]"), u"ok");
  failed += p.expectPdf("test_print_string_with_default_kml.pdf");
  return failed ? 1 : 0;
}

int K_win32PrintSelfTests::testPrintKml() {
  DesktopPrinting p;
  int failed = testCheck(p.scratch.ok(), u"a scratch folder");
  failed += testStringified(p.run(u"[progn [cd a] [print '[kml [style {[marginSize 2] [boxSizing borderBox] "
                                  u"[borderSize 8] [widthShrinkToFit true]}] [body [style {[textAlign left] "
                                  u"[boxSizing borderBox] [marginSize 2] [width 588] [borderSize 1] "
                                  u"[fontColor \"ff0000\"] [fontSize 50] [lineHeightFraction 1.3]}] "
                                  u"\"Hello my KML!\" ]] \"test_print_kml.pdf\" 'quiet]]"),
                            u"ok");
  failed += p.expectPdf("test_print_kml.pdf");
  return failed ? 1 : 0;
}

int K_win32PrintSelfTests::testPrint() {
  int failed = K_platformScript::testPrintHeadless();
  DesktopPrinting p;
  failed += testCheck(p.scratch.ok(), u"a scratch folder");
  failed += testStringified(p.run(u"[progn [cd [appDirectory]] [setq b [readTextFile \"test/test_utf8.txt\"]] "
                                  u"[cd a] [print b \"test_utf8.pdf\" 'quiet 'en]]"),
                            u"ok");
  failed += p.expectPdf("test_utf8.pdf");
  return failed ? 1 : 0;
}

static U_unitTest registrationOfTestPrint(u"K_platformApi::testPrint()", &K_win32PrintSelfTests::testPrint);
static U_unitTest registrationOfTestPrintStringWithDefaultKml(u"K_domApi::testPrintStringWithDefaultKml()",
                                                              &K_win32PrintSelfTests::testPrintStringWithDefaultKml);
static U_unitTest registrationOfTestPrintKml(u"K_domApi::testPrintKml()", &K_win32PrintSelfTests::testPrintKml);
