// Comparison functors: how callers hand an order to the array sorts. A functor
// holds a plain native function and up to three parameter values, each with
// one reference of its own for as long as the functor lives. The named rules
// below are the orders the rest of the program asks for by name.
#pragma once

#include "u/value/u_val.h"

class U_comparatorApi {
 public:
  virtual ~U_comparatorApi() = default;
  // Negative when a goes first, 0 when equal for this order, positive when b
  // goes first. The sorts pass copies of two elements, the earlier one first.
  virtual int compare(const U_val& a, const U_val& b) = 0;
};

class U_comparator0 : public U_comparatorApi {
 public:
  using Function = int (*)(const U_val& a, const U_val& b);

  // A functor without a function ties every pair until it is given one.
  explicit U_comparator0(Function f = nullptr) : function_(f) {}
  void setFunction(Function f) { function_ = f; }
  Function function() const { return function_; }
  int compare(const U_val& a, const U_val& b) override { return function_ ? function_(a, b) : 0; }

  static U_comparator0 compareValues() { return U_comparator0(values); }
  static U_comparator0 compareValuesReversed() { return U_comparator0(valuesReversed); }
  static U_comparator0 compareNumericText() { return U_comparator0(numericText); }
  static U_comparator0 compareUndefinedAsZero() { return U_comparator0(undefinedAsZero); }
  static U_comparator0 compareUndefinedAsZeros() { return U_comparator0(undefinedAsZeros); }

  // The rules themselves, for callers that fill in a functor made empty.
  static int values(const U_val& a, const U_val& b);
  static int valuesReversed(const U_val& a, const U_val& b);
  // A text (either form) that reads as a number orders by that number, after
  // every value that does not.
  static int numericText(const U_val& a, const U_val& b);
  static int undefinedAsZero(const U_val& a, const U_val& b);
  // Undefined against an array orders as an all-zero array would.
  static int undefinedAsZeros(const U_val& a, const U_val& b);

 private:
  Function function_;
};

class U_comparator1 : public U_comparatorApi {
 public:
  using Function = int (*)(const U_val& a, const U_val& b, const U_val& p1);

  U_comparator1(Function function, const U_val& p1) : function_(function), p1_(p1) {}
  int compare(const U_val& a, const U_val& b) override { return function_(a, b, p1_); }
  const U_val& parameter() const { return p1_; }

  // Elements by their values at the key; a non-map element and a missing key
  // read as undefined, which orders last.
  static U_comparator1 atKey(const U_val& key) { return U_comparator1(atKeyRule, key); }
  static U_comparator1 atKeyReversed(const U_val& key) { return U_comparator1(atKeyReversedRule, key); }
  // Maps by their values at each key of the array in turn; a pair in which
  // either side is not a map ties.
  static U_comparator1 atKeyLexicographic(const U_val& keys) { return U_comparator1(atKeyLexicographicRule, keys); }
  // Values that are keys of the map compare as the map's values for them.
  static U_comparator1 throughMap(const U_val& translation) { return U_comparator1(throughMapRule, translation); }

  static int atKeyRule(const U_val& a, const U_val& b, const U_val& key);
  static int atKeyReversedRule(const U_val& a, const U_val& b, const U_val& key);
  static int atKeyLexicographicRule(const U_val& a, const U_val& b, const U_val& keys);
  static int throughMapRule(const U_val& a, const U_val& b, const U_val& translation);

 private:
  Function function_;
  U_val p1_;
};

// Maps by several keys, key i compared by the functor whose address is
// element i of the comparator array (kept alive by the caller during the
// sort); the first answer that is not 0 decides. Parameters that are not
// arrays of one length, or a side that is not a map, tie.
class U_comparator2 : public U_comparatorApi {
 public:
  using Function = int (*)(const U_val& a, const U_val& b, const U_val& p1, const U_val& p2);

  U_comparator2(const U_val& keys, const U_val& comparators) : U_comparator2(atKeysRule, keys, comparators) {}
  U_comparator2(Function function, const U_val& p1, const U_val& p2) : function_(function), p1_(p1), p2_(p2) {}
  int compare(const U_val& a, const U_val& b) override { return function_(a, b, p1_, p2_); }

  static int atKeysRule(const U_val& a, const U_val& b, const U_val& keys, const U_val& comparators);

 private:
  Function function_;
  U_val p1_;
  U_val p2_;
};

// As U_comparator2, key i's answer negated when reversal i is true.
class U_comparator3 : public U_comparatorApi {
 public:
  using Function = int (*)(const U_val& a, const U_val& b, const U_val& p1, const U_val& p2, const U_val& p3);

  U_comparator3(const U_val& keys, const U_val& comparators, const U_val& reversals)
      : U_comparator3(atKeysReversibleRule, keys, comparators, reversals) {}
  U_comparator3(Function function, const U_val& p1, const U_val& p2, const U_val& p3)
      : function_(function), p1_(p1), p2_(p2), p3_(p3) {}
  int compare(const U_val& a, const U_val& b) override { return function_(a, b, p1_, p2_, p3_); }

  static int atKeysReversibleRule(const U_val& a, const U_val& b, const U_val& keys, const U_val& comparators,
                                  const U_val& reversals);

 private:
  Function function_;
  U_val p1_;
  U_val p2_;
  U_val p3_;
};

namespace U {

// The opposite order; safe for every int (the lowest one becomes the highest).
inline int negatedOrder(int r) { return r == INT32_MIN ? INT32_MAX : -r; }

// The script's comparison built-ins as native orders. The evaluator registers
// the native function of each comparison built-in with the rule it stands for
// (`<` and `compare` with U_comparator0::values, and so on); registering a
// function again replaces its rule, a null rule removes it.
void registerComparisonFunction(const void* native, U_comparator0::Function rule);
// Ok after giving *out the rule of the built-in whose native function the
// function map holds under U_funcPointer; 1 (out untouched) when the map has
// no such pointer or it is not a registered comparison.
int comparatorForFunction(const U_map* function, U_comparator0* out);

}  // namespace U
