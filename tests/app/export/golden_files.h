// The exporter tests' golden files, test/export/golden/<exporter>/<case>.<ext>
// of the application folder (the exporters' self-tests read them too), typed
// by hand: compared byte for byte, a difference printed with tabs, carriage
// returns and line feeds made visible.
#pragma once

#include <catch.hpp>

#include <string>

#include "k/k_test_support.h"

inline std::string goldenFile(const std::string& relative) {
  return fileText(sourceTreeFile("test/export/golden/" + relative));
}

// The text with "<TAB>", "<CR>" and "<LF>" (and a line break after it) for
// those bytes.
inline std::string visibleBytes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') out += "<TAB>";
    else if (c == '\r') out += "<CR>";
    else if (c == '\n') out += "<LF>\n";
    else out.push_back(c);
  }
  return out;
}

#define CHECK_GOLDEN(actual, relative) CHECK(visibleBytes(actual) == visibleBytes(goldenFile(relative)))
