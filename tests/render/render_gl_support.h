// The renderer's GL tests: each scenario runs in a child process (the master
// context is made once per process) on an EGL surfaceless context, with GL
// errors fatal. The child checks with REQUIRE, which ends it on the first
// failure; its log comes back on its standard error for the parent to read.
#pragma once

#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <catch.hpp>

#include "child_process.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_services.h"
#include "k/util/log_lines.h"

// Ends the child with 3 when there is no master context.
inline void makeMasterGlContextCurrent() {
  K_platformServices& services = K_platformServices::installed();
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  if (!master) {
    std::fprintf(stderr, "no master GL context\n");
    std::_Exit(3);
  }
  services.makeGlContextCurrent(master);
  setDieOnGlError(true);
}

// The body's run in a child with the master context current; the child must
// end normally. Returns the texts of its log lines.
inline std::vector<std::string> runWithGl(const std::function<void()>& body) {
  ChildResult run = runInChild([&] {
    makeMasterGlContextCurrent();
    body();
  });
  INFO(run.err);
  CHECK(run.status == 0);
  return logLineTexts(run.err);
}

// The body must stop the program (abort) with the text in its log.
inline void checkStopsWithGl(const std::function<void()>& body, const std::string& text) {
  ChildResult run = runInChild([&] {
    makeMasterGlContextCurrent();
    body();
  });
  INFO(run.err);
  CHECK(run.aborted());
  CHECK(run.err.find(text) != std::string::npos);
}

inline bool hasLineContaining(const std::vector<std::string>& lines, const std::string& part) {
  return countContaining(lines, part) > 0;
}

// The lines that start with one of the prefixes, in order.
inline std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                                  const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    for (const std::string& prefix : prefixes)
      if (line.compare(0, prefix.size(), prefix) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}
