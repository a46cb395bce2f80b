// Helpers for the evaluator's unit tests: evaluate a text on a fresh
// evaluator and look at the readable form of the result and the first error.
#pragma once

#include <string>

#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

struct EvalOutcome {
  std::string value;  // readable form of the result
  std::string error;  // "" when no error was raised
};

inline std::string stringifiedForm(const U_val& v) { return u8(U::internStringified(v)); }

inline EvalOutcome evalOn(U_evaluator& ev, const char16_t* text) {
  U_val out;
  ev.evaluate(&out, U::readTrusted(text));
  return EvalOutcome{stringifiedForm(out), u8(ev.errorText())};
}

inline EvalOutcome evalText(const char16_t* text) {
  U_evaluator ev;
  return evalOn(ev, text);
}
