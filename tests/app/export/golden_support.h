// The golden files of the exporter tests and the comparison of a written
// script with one. test/export/golden/<exporter>/<case> of the application
// folder (read by the exporters' self-tests too) holds the bytes a whole export
// writes (encoded, line ends included), typed from the firing system's
// examples. A comparison that fails prints both texts with tabs, CR and LF
// made visible, one written line per printed line.
#pragma once

#include <string>

#include "test_support.h"

// The bytes of test/export/golden/<exporter>/<name> (found through the source
// tree's marked folder: __FILE__ may be relative to the build folder).
inline std::string golden(const char* exporter, const char* name) {
  return fileText(sourceTreeFile(std::string("test/export/golden/") + exporter + "/" + name));
}

// The text with \t, \r and \n written out (a real line break after each
// \n), and every other byte outside printable ASCII as \xNN.
inline std::string visibleText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// Compares the written bytes with the expected ones; a failure shows both.
#define CHECK_SAME_BYTES(written, expected) CHECK(visibleText(written) == visibleText(expected))
