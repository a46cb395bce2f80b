// Helpers for the evaluator's unit tests: evaluate a text on a fresh
// evaluator and look at the readable form of the result and the first error.
#pragma once

#include <cstdint>
#include <string>

#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

struct EvalOutcome {
  std::string value;  // readable form of the result
  std::string error;  // "" when no error was raised
};

inline std::string stringifiedForm(const U_val& v) { return u8(U::internStringified(v)); }

// The trace a host prints of the evaluator's frames and register.
inline std::string traceOf(const U_evaluator& ev) {
  U_writer writer(true, true, true, false);
  ev.printTrace(&writer);
  U_val text(false, writer.newText());
  return u8(text.stringOrArrayStringBuffer());
}

inline EvalOutcome evalOn(U_evaluator& ev, const char16_t* text) {
  U_val out;
  ev.evaluate(&out, U::readTrusted(text));
  return EvalOutcome{stringifiedForm(out), u8(ev.errorText())};
}

inline EvalOutcome evalText(const char16_t* text) {
  U_evaluator ev;
  return evalOn(ev, text);
}

// An evaluation run step by step, as a host runs it: how many steps it took,
// the readable form of its result and its error ("" when none).
struct Stepped {
  uint64_t steps;
  std::string value;
  std::string error;
};

inline Stepped stepThrough(U_evaluator& ev, const char16_t* text) {
  ev.start(U::readTrusted(text));
  uint64_t steps = 0;
  for (; !ev.isDone(); ++steps) ev.step();
  return Stepped{steps, stringifiedForm(ev.value_), u8(ev.errorText())};
}

// A script run step by step on an evaluator, and what it must give: its steps
// (0: not checked), the readable form of its value and its error ("" for
// none).
struct StepCase {
  const char16_t* text;
  uint64_t steps;
  const char* value;
  const char* error;
};

// Runs the cases in order on the one evaluator, so that each sees what the
// ones before it bound.
template <size_t N>
inline void checkStepCases(U_evaluator& ev, const StepCase (&cases)[N]) {
  for (const StepCase& c : cases) {
    INFO(u8(c.text));
    Stepped run = stepThrough(ev, c.text);
    if (c.steps) CHECK(run.steps == c.steps);
    CHECK(run.value == c.value);
    CHECK(run.error == c.error);
  }
}

// What a host sees of a run step by step: its steps, the frames on the stack
// before each step (the most, and the sum over all steps), the environments
// made, the result, and the error with the trace it left ("" when none).
struct ObservedRun {
  uint64_t steps = 0;
  uint32_t maxFrames = 0;
  uint64_t frameSum = 0;
  int32_t environments = 0;
  std::string value;
  std::string error;
  std::string trace;
};

inline ObservedRun observeRun(U_evaluator& ev, const char16_t* text) {
  ObservedRun o;
  int32_t envsBefore = ev.numEnvironmentsCreated();
  ev.start(U::readTrusted(text));
  for (; !ev.isDone(); ++o.steps) {
    uint32_t frames = ev.numFrames();
    if (frames > o.maxFrames) o.maxFrames = frames;
    o.frameSum += frames;
    ev.step();
  }
  o.environments = ev.numEnvironmentsCreated() - envsBefore;
  o.value = stringifiedForm(ev.value_);
  o.error = u8(ev.errorText());
  if (ev.hasError()) o.trace = traceOf(ev);
  return o;
}

inline void checkObservedRun(const ObservedRun& o, const ObservedRun& expected) {
  CHECK(o.steps == expected.steps);
  CHECK(o.maxFrames == expected.maxFrames);
  CHECK(o.frameSum == expected.frameSum);
  CHECK(o.environments == expected.environments);
  CHECK(o.value == expected.value);
  CHECK(o.error == expected.error);
  CHECK(o.trace == expected.trace);
}
