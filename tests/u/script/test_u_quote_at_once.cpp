// Quote forms nested as arguments of pure built-ins applied at once ([valueAt
// row 'name], [array 'a [quote [x y]]]): what they give when quote is the
// built-in, when a let, a closure's formal or a global setq rebinds it, and
// at the nesting depths where the machine stops applying at once.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

// A form read once and kept, as a loop body is.
struct HeldForm {
  U_val form;
  explicit HeldForm(const char16_t* text) : form(U::readTrusted(text)) {}
};

// valueAtOnce in the global environment: "" when it refused the form, else
// the readable form of the register.
std::string atOnce(U_evaluator& ev, const HeldForm& f) {
  ev.setEnvironment(ev.globalEnv_);
  if (!ev.valueAtOnce(f.form)) return "";
  return stringifiedForm(ev.value_);
}

// n arrays around the form: [array [array ... form]].
std::u16string nestedInArrays(int n, const std::u16string& form) {
  std::u16string text = form;
  for (int i = 0; i < n; ++i) text = u"[array " + text + u"]";
  return text;
}

}  // namespace

TEST_CASE("Quote forms nested in an application at once give their argument as it is", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      {u"[valueAt [map [array 'a 1] [array 'b 2]] [quote b]]", "2"},
      {u"[array 'a [quote [x y]] [quote 3] [quote \"t\"]]", "[a [x y] 3 \"t\"]"},
      // The argument is not evaluated: a form, a symbol bound to a value.
      {u"[array [quote [+ 1 2]] [quote array]]", "[[+ 1 2] array]"},
      // Beside integer arguments and applications that are not quotes.
      {u"[array [+ 1 2] 'k [valueAt '[p q] 1] [logAnd 6 3]]", "[3 k q 2]"},
      // Quote forms of other lengths go the general way within the same
      // evaluation.
      {u"[array [quote] [quote a b] 'c]", "[undefined a c]"},
      // The keys of a map's pairs.
      {u"[map [array 'a 1] [array [quote b] [quote [2]]]]", "{[a 1] [b [2]]}"},
  };
  // clang-format on
  U_evaluator ev;
  for (const Case& c : cases) {
    INFO(u8(c.text));
    HeldForm form(c.text);
    CHECK(atOnce(ev, form) == c.value);
    // Again, with the heads read before: the same.
    CHECK(atOnce(ev, form) == c.value);
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
}

TEST_CASE("A quote form nested in an application at once reads quote where it is bound", "[u_evaluator]") {
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      // Rebound by a let to a pure built-in, which evaluates its argument:
      // the variable's value, not the symbol.
      {u"[let [[x 5]] [let [[quote +]] [progn [array [quote x] 1]]]]", "[5 1]"},
      {u"[let [[row [map [array 'n 4]]]] [let [[quote length]] [progn [array [quote '[a b c]] [valueAt row 'n]]]]]",
       "[3 4]"},
      // The reader's 'y is [U_quote y], bound to the built-in still.
      {u"[let [[x 3]] [let [[quote +]] [progn [map [array [quote x] 1] [array 'y 2]]]]]", "{[3 1] [y 2]}"},
      {u"[let [[x 3]] [let [[U_quote +]] [progn [array [quote x] 'x]]]]", "[x 3]"},
      // Rebound to a closure: the application is not pure, and the general
      // path calls the closure.
      {u"[let [[quote [lambda [v] [+ v 1]]]] [progn [array [quote 1] 2]]]", "[2 2]"},
      // A closure's formal named quote.
      {u"[progn [setq quoteAsFormal [lambda [quote y] [array [quote y] y]]] [quoteAsFormal array 6]]", "[[6] 6]"},
      // Nothing shadows it here: the built-in again.
      {u"[let [[x 5]] [progn [array [quote x] x]]]", "[x 5]"},
  };
  // clang-format on
  U_evaluator ev;
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
  // Rebound globally (on an evaluator of its own), then bound to the
  // built-in again.
  U_evaluator rebound;
  HeldForm form(u"[array [quote quoteRebound] 1]");
  REQUIRE(evalOn(rebound, u"[setq quoteRebound 9]").error.empty());
  CHECK(atOnce(rebound, form) == "[quoteRebound 1]");
  REQUIRE(evalOn(rebound, u"[progn [setq quoteBuiltin quote] [setq quote array]]").error.empty());
  CHECK(atOnce(rebound, form) == "[[9] 1]");
  REQUIRE(evalOn(rebound, u"[setq quote quoteBuiltin]").error.empty());
  CHECK(atOnce(rebound, form) == "[quoteRebound 1]");
}

TEST_CASE("Quote forms nested near the machine's nesting limit give the same value at every depth", "[u_evaluator]") {
  U_evaluator ev;
  // Depths around U_evaluator::kMaxPureNesting: deeper ones are refused at
  // once and computed by the general path; the value is the same.
  for (int depth = U_evaluator::kMaxPureNesting - 3; depth <= U_evaluator::kMaxPureNesting + 2; ++depth) {
    std::u16string text = nestedInArrays(depth, u"[quote [q 1]]");
    std::string expected = u8(nestedInArrays(depth, u"[q 1]").c_str());
    // What the reader gives for the nested arrays: the value as printed.
    for (size_t at; (at = expected.find("[array ")) != std::string::npos;) expected.replace(at, 7, "[");
    INFO(u8(text.c_str()));
    HeldForm form(text.c_str());
    const bool refused = depth >= U_evaluator::kMaxPureNesting;
    CHECK(atOnce(ev, form) == (refused ? "" : expected));
    EvalOutcome out = evalOn(ev, text.c_str());
    CHECK(out.error.empty());
    CHECK(out.value == expected);
  }
}
