// What the built-in tests share: a script's answer in readable form, and a
// table of calls with the answers they must give.
#pragma once

#include <catch.hpp>

#include <string>
#include <vector>

#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"

// The answer of the script text, "!" and the message after an evaluation error.
inline std::string scriptAnswer(U_evaluator* ev, const char16_t* text) {
  U_val out;
  U_val error;
  ev->evaluateReportingError(&out, U::read(text), &error);
  if (!error.isUndefined()) return "!" + U_string::toUtf8String(error.getWcsPermissive());
  return stringified(out);
}

struct ScriptCase {
  const char16_t* call;
  const char* answer;
};

inline void checkScriptCases(U_evaluator* ev, const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    INFO(U_string::toUtf8String(c.call));
    CHECK(scriptAnswer(ev, c.call) == c.answer);
  }
}
