// The arithmetic and comparison built-ins: + - * /, equality, the orders and
// not. Integer sums, differences and products wrap at 32 bits (computed in
// unsigned arithmetic, so overflow is defined); division never traps.
#include <utility>

#include "u/math/u_math_scalar.h"
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_comparator.h"

using namespace U_builtins;

namespace {

enum class Op { Add, Subtract, Multiply };

// An int accumulator and a real one side by side; the result is the real one
// once any real was met.
void arithmetic(U_array* args, U_evaluator* ev, Op op, const char16_t* message) {
  uint32_t intAcc = op == Op::Multiply ? 1u : 0u;
  double realAcc = op == Op::Multiply ? 1.0 : 0.0;
  bool real = false;
  uint32_t n = args->length();
  for (uint32_t i = 0; i < n; ++i) {
    const U_val& v = argAt(args, i);
    bool negate = op == Op::Subtract && i > 0;
    double d;
    if (v.isInt()) {
      uint32_t u = static_cast<uint32_t>(v.u_.i);
      if (negate) u = 0u - u;
      d = negate ? -static_cast<double>(v.u_.i) : static_cast<double>(v.u_.i);
      intAcc = op == Op::Multiply ? intAcc * u : intAcc + u;
    } else if (v.isDouble()) {
      d = negate ? -v.u_.d : v.u_.d;
      real = true;
    } else {
      ev->raise(U_val(args), message);
      return;
    }
    realAcc = op == Op::Multiply ? realAcc * d : realAcc + d;
  }
  ev->setValue(real ? U_val(realAcc) : U_val(static_cast<int>(static_cast<int32_t>(intAcc))));
}

void add(U_array* args, const U_val&, U_evaluator* ev) { arithmetic(args, ev, Op::Add, u"Adding non-number."); }
void subtract(U_array* args, const U_val&, U_evaluator* ev) {
  arithmetic(args, ev, Op::Subtract, u"Subtracting non-number.");
}
void multiply(U_array* args, const U_val&, U_evaluator* ev) {
  arithmetic(args, ev, Op::Multiply, u"Multiplying non-number.");
}

// Every argument against the first: numbers by value (a NaN equals nothing),
// texts by characters, containers, symbols and pointers by identity.
void equal(U_array* args, const U_val&, U_evaluator* ev) {
  uint32_t n = args->length();
  for (uint32_t i = 1; i < n; ++i) {
    if (!U_val::equalShallow(argAt(args, 0), argAt(args, i))) {
      ev->setValue(U_val(false));
      return;
    }
  }
  ev->setValue(U_val(true));
}

// ---- Orders ----------------------------------------------------------------------------

using Rule = int (*)(const U_val& a, const U_val& b);

int undefinedAsZero(const U_val& a, const U_val& b) {
  return U_val::compare(a.isUndefined() ? U_val(0.0) : a, b.isUndefined() ? U_val(0.0) : b);
}

// Exactly two arguments, else the message; *out the rule's answer.
bool order(U_array* args, U_evaluator* ev, Rule rule, const char16_t* message, int* out) {
  if (args->length() != 2) {
    ev->raise(U_val(args), message);
    return false;
  }
  *out = rule(argAt(args, 0), argAt(args, 1));
  return true;
}

template <bool (*Test)(int)>
void orderTest(U_array* args, U_evaluator* ev, const char16_t* message) {
  int r;
  if (order(args, ev, U_val::compare, message, &r)) ev->setValue(U_val(Test(r)));
}

bool below(int r) { return r < 0; }
bool atMost(int r) { return r <= 0; }
bool above(int r) { return r > 0; }
bool atLeast(int r) { return r >= 0; }

void lessThan(U_array* a, const U_val&, U_evaluator* ev) { orderTest<below>(a, ev, u"Wrong number of args to <."); }
void lessOrEqual(U_array* a, const U_val&, U_evaluator* ev) {
  orderTest<atMost>(a, ev, u"Wrong number of args to <=.");
}
void greaterThan(U_array* a, const U_val&, U_evaluator* ev) { orderTest<above>(a, ev, u"Wrong number of args to >."); }
void greaterOrEqual(U_array* a, const U_val&, U_evaluator* ev) {
  orderTest<atLeast>(a, ev, u"Wrong number of args to >=.");
}
// The negation of = on its two arguments: containers by identity, so that
// two distinct arrays are never both unequal and not different.
void notEqual(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 2) {
    ev->raise(U_val(args), u"Wrong number of args to !=.");
    return;
  }
  ev->setValue(U_val(!U_val::equalShallow(argAt(args, 0), argAt(args, 1))));
}

void compareRule(U_array* args, U_evaluator* ev, Rule rule, const char16_t* message, bool negate) {
  int r;
  if (order(args, ev, rule, message, &r)) ev->setValue(U_val(negate ? U::negatedOrder(r) : r));
}

void compare(U_array* a, const U_val&, U_evaluator* ev) {
  compareRule(a, ev, U_val::compare, u"Wrong number of args to compare.", false);
}
void reverseCompare(U_array* a, const U_val&, U_evaluator* ev) {
  compareRule(a, ev, U_val::compare, u"Wrong number of args to reverseCompare.", true);
}
void compareUndefinedAsZero(U_array* a, const U_val&, U_evaluator* ev) {
  compareRule(a, ev, undefinedAsZero, u"Wrong number of args to compare.", false);
}
void compareUndefinedAsZeros(U_array* a, const U_val&, U_evaluator* ev) {
  compareRule(a, ev, U_comparator0::undefinedAsZeros, u"Wrong number of args to compare.", false);
}

void notForm(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 1) {
    ev->raise(U_val(args), u"Wrong number of args to NOT.");
    return;
  }
  ev->setValue(U_val(isFalseish(argAt(args, 0))));
}

}  // namespace

void U_builtins::divide(U_array* args, const U_val&, U_evaluator* ev) { ev->setValue(U_math::divideValues(*args)); }

void U::defineArithmeticBuiltins(U_map* env) {
  struct Entry {
    U_symbol* name;
    U_nativeFunction function;
  };
  const Entry entries[] = {
      {S::tx_eq, equal},
      {S::tx_star, multiply},
      {S::tx_slash, divide},
      {S::tx_dash, subtract},
      {S::tx_plus, add},
      {S::tx_lt, lessThan},
      {S::compare, compare},
      {S::compareUndefinedAsZeros, compareUndefinedAsZeros},
      {S::compareUndefinedAsZero, compareUndefinedAsZero},
      {S::reverseCompare, reverseCompare},
      {S::tx_lt_eq, lessOrEqual},
      {S::tx_bang_eq, notEqual},
      {S::n_not, notForm},
      {S::tx_gt, greaterThan},
      {S::tx_gt_eq, greaterOrEqual},
  };
  for (const Entry& e : entries) {
    U_map::defineBuiltin(env, e.name, e.function, true, U::macroExpandArgs, U_val());
    // Each only computes its value from its arguments.
    U::registerNativeHandle(functionPointerValue(e.function), U::RolePure);
  }
  // The machine applies these to two integers itself, as they would.
  const std::pair<U_nativeFunction, U::IntegerOperation> integerOperations[] = {
      {add, U::IntegerAdd},
      {subtract, U::IntegerSubtract},
      {multiply, U::IntegerMultiply},
      {equal, U::IntegerEqual},
      {notEqual, U::IntegerNotEqual},
      {lessThan, U::IntegerLess},
      {lessOrEqual, U::IntegerLessOrEqual},
      {greaterThan, U::IntegerGreater},
      {greaterOrEqual, U::IntegerGreaterOrEqual},
  };
  for (const auto& [function, operation] : integerOperations)
    U::registerIntegerOperation(functionPointerValue(function), operation);
  // Sorts take these built-ins as orders without calling back into scripts.
  U::registerComparisonFunction(functionPointerValue(lessThan), U_comparator0::values);
  U::registerComparisonFunction(functionPointerValue(compare), U_comparator0::values);
  U::registerComparisonFunction(functionPointerValue(greaterThan), U_comparator0::valuesReversed);
  U::registerComparisonFunction(functionPointerValue(reverseCompare), U_comparator0::valuesReversed);
  U::registerComparisonFunction(functionPointerValue(compareUndefinedAsZeros), U_comparator0::undefinedAsZeros);
  U::registerComparisonFunction(functionPointerValue(compareUndefinedAsZero), U_comparator0::undefinedAsZero);
}
