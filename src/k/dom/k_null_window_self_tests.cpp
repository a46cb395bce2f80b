// Built-in self-test of the headless platform's printers: a printer made by
// the platform holds a document that builds elements, and releasing it
// leaves no window behind.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

int K_nullWindowSelfTests::testPrinterWindow() {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  if (testCheck(platform != nullptr, u"a platform")) return 1;
  K_printerApi* printer = platform->createPrinter();
  if (testCheck(printer != nullptr, u"createPrinter gives a printer")) return 1;
  int failures = testInt(platform->windowCount(), 1, u"one live window");
  K_domApi* document = printer->dom();
  failures += testCheck(document != nullptr, u"the printer answers its document");
  if (document) {
    U_map* table = document->newElement(S::table);
    failures += testCheck(table != nullptr, u"its document makes a table element");
    failures += testCheck(nodeTag(table) == S::table.get(), u"the element's tag is table");
    K_domApi::releaseNode(&table);
  }
  failures += testInt(K_releasePrinter(&printer), Ok, u"K_releasePrinter");
  failures += testCheck(printer == nullptr, u"the pointer cleared");
  failures += testInt(platform->windowCount(), 0, u"no live window after the release");
  return failures ? 1 : 0;
}

// Registered under the name of the platform that makes the printer.
static U_unitTest registrationOfTestPrinterWindow(u"K_nullPlatform::testPrinterWindow()",
                                                  &K_nullWindowSelfTests::testPrinterWindow);
