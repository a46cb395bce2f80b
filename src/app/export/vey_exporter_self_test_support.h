// What the exporters' built-in self-tests share: the folder of their cases
// and expected scripts (test/export of the application folder, which the
// unit tests read as well), a comparison that names the first differing line
// and column, and the run of one case through its exporter on a headless
// platform and the real firing-system catalogue, all in memory.
//
// A case file (<name>.case, value text) holds one export: the exporter's
// controller, the output path, the offset, the rows and the parts map, the
// expected status, and optionally the mode, the exact messages, the files a
// multi-file script is split into, and the custom module's template and
// controller. The expected text is <name>.golden beside it (the exporter's
// text as UTF-8, lines joined by LF), or, for a case that names one with
// [golden "<exporter>/<file>"], the bytes of golden/<exporter>/<file>: the
// text as the write step encodes it for the controller ([goldenText ...]
// names a file that holds the exporter's text itself).
//
// Each check answers the number of its failures and logs each one.
#pragma once

#include <initializer_list>
#include <string>

namespace Vey_exporterSelfTests {

// The folder of the cases (UTF-8, no trailing '/'): the one set last, else
// test/export of the application folder; empty when neither is known.
std::string dataFolder();
// Reads the cases from another folder (a test's altered copy); the empty
// text goes back to the application folder's.
void setDataFolder(const std::string& folder);
// The bytes of a file of the data folder; false when it cannot be read.
bool readDataFile(const std::string& relative, std::string* out);

// 0 when the texts are equal; else 1, logging the first line and column
// (both from 1) where they differ, with both lines.
int compareTexts(const std::string& written, const std::string& expected, const char* what);

// Runs each case (a name relative to the data folder, without ".case") and
// answers the number of failed checks.
int runCases(std::initializer_list<const char*> names);

}  // namespace Vey_exporterSelfTests
