// The evaluator's self-test support: the harness (an expression evaluated on
// a private evaluator for at most 200 steps, its readable result compared
// with an expected text, with the largest stack and the environments made
// kept for the caller to read), and the running of the case tables.
#include "u/script/u_evaluator_self_test_support.h"

#include "u/script/u_evaluator.h"
#include "u/text/u_format.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace {

int32_t gMaxFrames = 0;
int32_t gEnvironmentsCreated = 0;

// The harness's lines are the evaluator's.
constexpr const char* kLogUnit = "u_evaluator.cpp";

void logLine(const U_array& parts) { U::log(kLogUnit, __LINE__, parts); }

}  // namespace

int32_t U::lastTestMaxFrames() { return gMaxFrames; }
int32_t U::lastTestEnvironmentsCreated() { return gEnvironmentsCreated; }

bool U::testEvaluate(bool verbose, const char16_t* expression, const char16_t* expected, const char16_t** outText,
                     U_array* bindings) {
  gMaxFrames = 0;
  gEnvironmentsCreated = 0;
  auto* ev = new U_evaluator;
  // Test texts are the program's own, so pointer literals are welcome.
  U_val form = U::readTrusted(expression);
  for (uint32_t i = 0; bindings && i < bindings->length(); ++i) {
    U_array* pair = bindings->arrayAtIndexZ(i);
    U_symbol* symbol = pair ? pair->symbolAtIndexZ(0) : nullptr;
    if (symbol) ev->setVariable(symbol, pair->valAtIndex(1), false);
  }
  ev->start(form);
  bool failed = false;
  U_val result;
  int32_t i = 0;
  for (;; ++i) {
    if (ev->hasError()) {
      if (verbose) logLine(U_array{U_val(u"Error: ~p"), U_val(ev->errorText())});
      failed = true;
      break;
    }
    if (ev->isDone()) {
      if (verbose) logLine(U_array{U_val(u"Result: ~p"), ev->value_});
      result = ev->value_;
      break;
    }
    if (i >= kTestEvaluateStepLimit) {
      if (verbose) logLine(U_array{U_val(u"Terminated after ~p steps."), U_val(i)});
      break;
    }
    if (verbose) {
      U_writer trace(true, true, true, false);
      ev->printTrace(&trace);
      U_val text(false, trace.newText());
      logLine(U_array{U_val(u"~p ~p"), U_val(i), text});
    }
    int32_t frames = static_cast<int32_t>(ev->numFrames());
    if (frames > gMaxFrames) gMaxFrames = frames;
    gEnvironmentsCreated = ev->numEnvironmentsCreated();
    ev->step();
  }
  if (!failed) {
    const char16_t* text = U::internStringified(result);
    if (outText) *outText = text;
    const char16_t* e = expected ? expected : u"";
    size_t k = 0;
    while (text[k] && text[k] == e[k]) ++k;
    failed = text[k] != e[k];
  }
  result = U_val();
  form = U_val();
  ev->release();
  return failed;
}

int U_evaluatorSelfTest::runCases(const char16_t* test, std::initializer_list<Case> cases) {
  int failures = 0;
  for (const Case& c : cases) {
    const char16_t* got = u"(error)";
    if (U::testEvaluate(false, c.expression, c.expected, &got, nullptr)) {
      U_LOG(u"~p: ~p gave ~p, expected ~p", U_val(test), U_val(c.expression), U_val(got), U_val(c.expected));
      ++failures;
    }
  }
  return failures;
}

int U_evaluatorSelfTest::runErrorCases(const char16_t* test, std::initializer_list<ErrorCase> cases) {
  int failures = 0;
  for (const ErrorCase& c : cases) {
    U_evaluator ev;
    U_val out;
    // The tables are the program's own texts: pointer literals are welcome.
    ev.evaluate(&out, U::readTrusted(c.expression));
    U_val message(ev.errorText());
    if (!ev.hasError() || !(message == U_val(c.message)) || out.isDefined()) {
      U_LOG(u"~p: ~p raised ~p, expected ~p", U_val(test), U_val(c.expression), message, U_val(c.message));
      ++failures;
    }
  }
  return failures;
}
