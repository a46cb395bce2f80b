// Running the case tables of the evaluator's self-tests.
#include "u/script/u_evaluator_self_test_support.h"

#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"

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
