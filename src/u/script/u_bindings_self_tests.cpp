// Built-in self-tests of the printing and bit-operation built-ins.
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_self_test_support.h"
#include "u/base/u_unit_test.h"

using U_evaluatorSelfTest::runCases;

int U::testPprint() {
  return runCases(u"testPprint", {
                                     {u"[progn [setq b {[u_objectType foo]}] [pprint b]]", u"#[\"#{foo 0x00}\"]"},
                                     {u"[pprint \"x\"]", u"#[\"x\"]"},
                                     {u"[pprint '[a 'b]]", u"#[\"[a 'b]\"]"},
                                     {u"[pprint]", u"error"},
                                     {u"[pprint 1 2]", u"error"},
                                 });
}

int U::testQprint() {
  return runCases(u"testQprint", {
                                     {u"[qprint '`[,1 ,@[array 2]]]",
                                      u"#[\"[U_bqArrayEvalAndConcat \\n [U_bqArray 1] \\n [array 2]]\"]"},
                                     {u"[qprint 5]", u"#[\"5\"]"},
                                     {u"[qprint]", u"error"},
                                 });
}

int U::testSprint() {
  return runCases(u"testSprint", {
                                     {u"[sprint '#[\"foo\"]]", u"#[\"#[\\\"foo\\\"]\"]"},
                                     {u"[sprint \"a\"]", u"#[\"\\\"a\\\"\"]"},
                                     {u"[sprint]", u"error"},
                                 });
}

int U::testLogIor() {
  return runCases(u"testLogIor", {
                                     {u"[logIor]", u"0"},
                                     {u"[logIor 1 4]", u"5"},
                                     {u"[logIor 1 4.9]", u"5"},
                                     {u"[logIor 1 'banana]", u"error"},
                                 });
}

int U::testLogXor() {
  return runCases(u"testLogXor", {
                                     {u"[logXor]", u"0"},
                                     {u"[logXor 1 5]", u"4"},
                                     {u"[logXor -1 1]", u"-2"},
                                     {u"[logXor \"a\"]", u"error"},
                                 });
}

int U::testLogAnd() {
  return runCases(u"testLogAnd", {
                                     {u"[logAnd]", u"-1"},
                                     {u"[logAnd 1 4]", u"0"},
                                     {u"[logAnd 1 5]", u"1"},
                                     {u"[logAnd 1 'banana]", u"error"},
                                 });
}

int U::testLogNot() {
  return runCases(u"testLogNot", {
                                     {u"[logNot 1]", u"-2"},
                                     {u"[logNot -1]", u"0"},
                                     {u"[logNot 2.5]", u"-3"},
                                     {u"[logNot]", u"error"},
                                     {u"[logNot 1 4]", u"error"},
                                 });
}

int U::testZero() {
  return runCases(u"testZero", {
                                   {u"[zero 0]", u"true"},
                                   {u"[zero 0.0]", u"true"},
                                   {u"[zero 1]", u"false"},
                                   {u"[zero 0.1]", u"false"},
                                   {u"[zero]", u"error"},
                                   {u"[zero 1 4]", u"error"},
                                   {u"[zero 'banana]", u"error"},
                               });
}

int U::testMprint() {
  return runCases(u"testMprint", {
                                     {u"[progn [setq b {[u_objectType foo]}] [mprint b]]",
                                      u"#[\"{[u_objectType foo]}\"]"},
                                     {u"[mprint '[a 'b]]", u"#[\"[a 'b]\"]"},
                                     {u"[mprint]", u"error"},
                                 });
}

U_REGISTER_SELF_TEST(U, testPprint);
U_REGISTER_SELF_TEST(U, testQprint);
U_REGISTER_SELF_TEST(U, testSprint);
U_REGISTER_SELF_TEST(U, testLogIor);
U_REGISTER_SELF_TEST(U, testLogXor);
U_REGISTER_SELF_TEST(U, testLogAnd);
U_REGISTER_SELF_TEST(U, testLogNot);
U_REGISTER_SELF_TEST(U, testZero);
U_REGISTER_SELF_TEST(U, testMprint);
