// Running the tools that read the tests' PDFs back: a poppler tool (pdfinfo,
// pdftotext, pdftoppm, pdfimages, pdffonts) that says anything on standard
// error fails the check, so every PDF the tests write must read without a
// warning; a reader's copy and search may find no text in one that warns.
#pragma once

#include <catch.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "k/k_test_support.h"

// Standard output of a shell command line (the test's own).
inline std::string runToolQuietly(const std::string& command) {
  static const std::string errors = newScratchFolder() + "/stderr.txt";
  std::string out;
  FILE* pipe = popen((command + " 2>'" + errors + "'").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  std::ifstream in(errors);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (command.rfind("pdf", 0) == 0 && !said.empty()) FAIL_CHECK("`" << command << "` warned: " << said);
  return out;
}
