// Built-in self-tests of the printing and bit-operation built-ins.
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_self_test_support.h"

using U_evaluatorSelfTest::runCases;

// Checks printing, bit-operation and zero-test built-ins by running script text through the
// evaluator. Each function hands runCases its own name and a table of pairs: the script source,
// then the expected result as text, where the word error stands for an evaluation that must fail.
// The functions share no state here, so their order is free. Each gets its own registration at the
// end.
int U::testPprint() {
  // clang-format off
  return runCases(u"testPprint", {
                                     {u"[progn [setq b {[u_objectType foo]}] [pprint b]]", u"#[\"#{foo 0x00}\"]"},
                                     {u"[pprint \"x\"]", u"#[\"x\"]"},
                                     {u"[pprint '[a 'b]]", u"#[\"[a 'b]\"]"},
                                     {u"[pprint]", u"error"},
                                     {u"[pprint 1 2]", u"error"},
                                 });
  // clang-format on
}

// The outer quote keeps the backquote form from being evaluated, so what gets printed is its
// expansion: ,1 becomes [U_bqArray 1], while the spliced [array 2] stands as it is. The doubled
// backslash before n puts an escape, not a raw line break, into the expected text.
int U::testQprint() {
  // clang-format off
  return runCases(u"testQprint", {
                                     {u"[qprint '`[,1 ,@[array 2]]]",
                                      u"#[\"[U_bqArrayEvalAndConcat \\n [U_bqArray 1] \\n [array 2]]\"]"},
                                     {u"[qprint 5]", u"#[\"5\"]"},
                                     {u"[qprint]", u"error"},
                                 });
  // clang-format on
}

// Strings keep their quotes here: "a" gives three characters, quote, a, quote, whereas pprint
// gives "x" as the bare x.
int U::testSprint() {
  // clang-format off
  return runCases(u"testSprint", {
                                     {u"[sprint '#[\"foo\"]]", u"#[\"#[\\\"foo\\\"]\"]"},
                                     {u"[sprint \"a\"]", u"#[\"\\\"a\\\"\"]"},
                                     {u"[sprint]", u"error"},
                                 });
  // clang-format on
}

// With no arguments the result is 0, the identity of OR. The 4.9 case shows that a fraction is
// accepted, not how it is converted, since 1|4 and 1|5 are both 5.
int U::testLogIor() {
  // clang-format off
  return runCases(u"testLogIor", {
                                     {u"[logIor]", u"0"},
                                     {u"[logIor 1 4]", u"5"},
                                     {u"[logIor 1 4.9]", u"5"},
                                     {u"[logIor 1 'banana]", u"error"},
                                 });
  // clang-format on
}

// Binary 001 ^ 101 is 100, hence 4; -1 has all bits set, so flipping the lowest gives -2. A lone
// argument is still type-checked.
int U::testLogXor() {
  // clang-format off
  return runCases(u"testLogXor", {
                                     {u"[logXor]", u"0"},
                                     {u"[logXor 1 5]", u"4"},
                                     {u"[logXor -1 1]", u"-2"},
                                     {u"[logXor \"a\"]", u"error"},
                                 });
  // clang-format on
}

// The empty call gives -1, all bits set, because starting from 0 would turn every result into 0.
int U::testLogAnd() {
  // clang-format off
  return runCases(u"testLogAnd", {
                                     {u"[logAnd]", u"-1"},
                                     {u"[logAnd 1 4]", u"0"},
                                     {u"[logAnd 1 5]", u"1"},
                                     {u"[logAnd 1 'banana]", u"error"},
                                 });
  // clang-format on
}

// Takes exactly one argument, unlike the three operations above. 2.5 has to become 2 first: ~2 is
// -3, while ~3 would be -4.
int U::testLogNot() {
  // clang-format off
  return runCases(u"testLogNot", {
                                     {u"[logNot 1]", u"-2"},
                                     {u"[logNot -1]", u"0"},
                                     {u"[logNot 2.5]", u"-3"},
                                     {u"[logNot]", u"error"},
                                     {u"[logNot 1 4]", u"error"},
                                 });
  // clang-format on
}

// The 0.1 case guards against converting to an integer before the comparison, which would make it
// true.
int U::testZero() {
  // clang-format off
  return runCases(u"testZero", {
                                   {u"[zero 0]", u"true"},
                                   {u"[zero 0.0]", u"true"},
                                   {u"[zero 1]", u"false"},
                                   {u"[zero 0.1]", u"false"},
                                   {u"[zero]", u"error"},
                                   {u"[zero 1 4]", u"error"},
                                   {u"[zero 'banana]", u"error"},
                               });
  // clang-format on
}

// The same map that pprint shows as #{foo 0x00} comes out here in its literal form, with its key
// and value readable.
int U::testMprint() {
  // clang-format off
  return runCases(u"testMprint", {
                                     {u"[progn [setq b {[u_objectType foo]}] [mprint b]]",
                                      u"#[\"{[u_objectType foo]}\"]"},
                                     {u"[mprint '[a 'b]]", u"#[\"[a 'b]\"]"},
                                     {u"[mprint]", u"error"},
                                 });
  // clang-format on
}

// A test added above needs its own line here as well.
U_REGISTER_SELF_TEST(U, testPprint);
U_REGISTER_SELF_TEST(U, testQprint);
U_REGISTER_SELF_TEST(U, testSprint);
U_REGISTER_SELF_TEST(U, testLogIor);
U_REGISTER_SELF_TEST(U, testLogXor);
U_REGISTER_SELF_TEST(U, testLogAnd);
U_REGISTER_SELF_TEST(U, testLogNot);
U_REGISTER_SELF_TEST(U, testZero);
U_REGISTER_SELF_TEST(U, testMprint);
