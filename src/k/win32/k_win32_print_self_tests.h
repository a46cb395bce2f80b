// Built-in self-tests of print through the desktop platform's printer. They
// are registered under the names of what they print through: the platform's
// print, and the document's default and own KML.
#pragma once

namespace K_win32PrintSelfTests {

// print on the headless platform, then a text file of the application
// folder through the desktop printer.
int testPrint();
// A text becomes the default document, printed on one Letter page.
int testPrintStringWithDefaultKml();
// A KML document of its own: bordered, red 50-point text.
int testPrintKml();

}  // namespace K_win32PrintSelfTests
