// What each step of the machine leaves behind where its fast paths apply:
// the frames and register a host sees between steps (the trace), and forms
// the machine evaluates while only the register holds them.
#include <catch.hpp>

#include <string>
#include <vector>

#include "evaluator_test_support.h"
#include "u/text/u_writer.h"

namespace {

// The trace after every step of the text's evaluation, and its value.
std::vector<std::string> tracesOf(U_evaluator& ev, const char16_t* text, std::string* value) {
  std::vector<std::string> traces;
  ev.start(U::readTrusted(text));
  while (!ev.isDone()) {
    ev.step();
    traces.push_back(traceOf(ev));
  }
  *value = stringifiedForm(ev.value_);
  return traces;
}

}  // namespace

TEST_CASE("A second closure call in a step waits on a working copy of its form", "[u_evaluator]") {
  // The first call of f in a step is made at once; the next one in the same
  // step is left on the stack as [0 f args...] with f's function map in the
  // register, and the step after it makes the call.
  U_evaluator ev;
  std::string value;
  std::vector<std::string> traces = tracesOf(ev,
                                             u"[progn [setq f [lambda [n] [cond [[< n 1] n] [true [+ [f [- n 1]] "
                                             u"[f [- n 1]]]]]]] [f 2]]",
                                             &value);
  CHECK(value == "0");
  // Between steps the register holds what the frame on top waits for: under
  // a working copy [0 f [- n 1]], the function map of f.
  const std::vector<std::string> expected = {
      "macroExpandAndEvalIterate : false ([progn [setq f [lambda [n] [cond [[< n 1] n] [true [+ [f [- n 1]] [f [- "
      "n 1]]]]]]] [f 2]])",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalExpr : [0 f [- n 1]] (#{lambda 0x00})",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody --> evalExpr --> evalExpr : [0 f [- n 1]] "
      "(#{lambda 0x00})",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody --> evalExpr : [65537 #{+ 0x00} [f [- n 1]] [f "
      "[- n 1]]... (0)",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody : [cond [[< n 1] n] [true [+ [f [- n 1]] [... (0)",
      "evalProgn --> evalLambdaBody --> evalExpr : [65537 #{+ 0x00} [f [- n 1]] [f [- n 1]]... (0)",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody --> evalExpr --> evalExpr : [0 f [- n 1]] "
      "(#{lambda 0x00})",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody --> evalExpr : [65537 #{+ 0x00} [f [- n 1]] [f "
      "[- n 1]]... (0)",
      "evalProgn --> evalLambdaBody --> evalExpr --> evalLambdaBody : [cond [[< n 1] n] [true [+ [f [- n 1]] [... (0)",
      "evalProgn --> evalLambdaBody --> evalExpr : [131074 #{+ 0x00} 0 [f [- n 1]]] (0)",
      "evalProgn --> evalLambdaBody : [cond [[< n 1] n] [true [+ [f [- n 1]] [... (0)",
      "evalProgn : [] (0)",
      " : undefined (0)",
  };
  CHECK(traces == expected);
}

TEST_CASE("Forms that only the register holds are evaluated whole", "[u_evaluator]") {
  // In ModeEval the first step evaluates the register itself: the form is
  // let go there as soon as its value is set, so the machine holds it while
  // it reads the rest (its clauses, its arguments). Run under the address
  // sanitizer, a form read after it was freed fails here.
  struct Case {
    const char16_t* text;
    uint64_t steps;
    const char* value;
  };
  const Case cases[] = {
      {u"[cond [[< 1 2] [quote a]] [true [quote b]]]", 1, "a"},
      {u"[cond [false 1] [[+ 1 1] [array 1 2 3]]]", 1, "[1 2 3]"},
      {u"[cond [[array 1] [cond [true [array 4 5]]]]]", 1, "[4 5]"},
      {u"[cond [false 1]]", 1, "false"},
      {u"[+ [cond [true 2]] [cond [false 0] [true 3]]]", 1, "5"},
      {u"[[lambda [x] [cond [[< x 1] [array x]] [true [array x x]]]] 2]", 3, "[2 2]"},
      // Arguments evaluated from a working copy, each read where it lies.
      {u"[[cond [true array]] [[lambda [] [array 1]]] [[lambda [] [array 2]]] [cond [true [array 3]]]]", 9,
       "[[1] [2] [3]]"},
      {u"[array [array [[lambda [a] [array a]] 4] [array 5]] [[lambda [] [quote b]]]]", 8, "[[[4] [5]] b]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_evaluator ev;
    ev.setMode(U_evaluator::ModeEval);
    Stepped run = stepThrough(ev, c.text);
    CHECK(run.steps == c.steps);
    CHECK(run.value == c.value);
    CHECK(run.error == "");
  }
}
