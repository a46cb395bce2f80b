// Built-in self-tests of the evaluator: expressions run through the harness
// and compared with the readable form of their results, the messages of
// failing expressions, and the machine's own interfaces.
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_self_test_support.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

using U_evaluatorSelfTest::Case;
using U_evaluatorSelfTest::ErrorCase;
using U_evaluatorSelfTest::runCases;
using U_evaluatorSelfTest::runErrorCases;

namespace {

int check(bool ok, const char16_t* what) {
  if (ok) return 0;
  U_LOG(u"U_evaluator self-test check failed: ~p", U_val(what));
  return 1;
}

}  // namespace

int U_evaluator::testPerformance() { return 0; }

int U_evaluator::testBasics() {
  int failures = 0;
  {
    U_evaluator ev;
    ev.start(U_val(99));
    ev.step();
    ev.step();
    failures += check(ev.isDone() && ev.value_.isInt() && ev.value_.u_.i == 99, u"99 in two steps");
    ev.start(U_val(S::apple.get()));
    ev.setVariable(S::apple, U_val(77), false);
    ev.step();
    ev.step();
    failures += check(ev.isDone() && ev.value_.isInt() && ev.value_.u_.i == 77, u"apple looked up when stepped");
    ev.setMode(ModeEval);
    U_val out;
    ev.evaluate(&out, U::read(u"[if true 1 2]"));
    failures += check(ev.hasError() && U_val(ev.errorText()) == U_val(u"Null function pointer."), u"if in mode 4");
    ev.setMode(ModeMacroExpandAndEval);
    ev.start(U_val(1));
    failures += check(!ev.hasError() && ev.errorText()[0] == 0, u"errorText cleared by start");
  }
  // clang-format off
  failures += runCases(u"testBasics", {
                                          {u"[+ 1 2]", u"3"},
                                          {u"[[lambda [x y] [+ x y]] 1 [+ 1 1]]", u"3"},
                                          {u"[progn 1 2 3]", u"3"},
                                          {u"[progn]", u"undefined"},
                                      });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testBasics", {
                                               {u"[]", u"Evaluating empty expression."},
                                               {u"[{[U_funcPointer #<0x0>]}]", u"Null function pointer."},
                                               {u"[{} 1]", u"Null function pointer."},
                                               {u"[1 2]", u"Applying non-function."},
                                               {u"[noSuchFunction 1]", u"Applying non-function: noSuchFunction"},
                                               {u"[let [[x 5]] [x 1]]", u"Applying non-function: x"},
                                               {u"[[progn 1] 2]", u"Applying non-function."},
                                               {u"[+ 1 [] [2 3]]", u"Evaluating empty expression."},
                                           });
  // clang-format on
  return failures;
}

int U_evaluator::testKeywordSymbols() {
  // clang-format off
  return runCases(u"testKeywordSymbols", {
                                             {u":foo", u":foo"},
                                             {u"foo", u"undefined"},
                                             {u"[progn :bar]", u":bar"},
                                             {u"[progn bar]", u"undefined"},
                                             {u"[let [[:k 5]] :k]", u":k"},
                                             {u"[array :a :b]", u"[:a :b]"},
                                         });
  // clang-format on
}

int U_evaluator::testExpressions() {
  // clang-format off
  int failures = runCases(u"testExpressions", {
                                                  {u"[-]", u"0"},
                                                  {u"[- 5]", u"5"},
                                                  {u"[+]", u"0"},
                                                  {u"[*]", u"1"},
                                                  {u"[+ -1 5 3]", u"7"},
                                                  {u"[* [- 1 .5] [* 5 3]]", u"7.5"},
                                                  {u"[* [- 1 .5] [+ -1 5 3]]", u"3.5"},
                                                  {u"[* [* 7 2 2.0] [* 5 3]]", u"420.0"},
                                                  {u"[+ 2147483647 1]", u"-2147483648"},
                                                  {u"[- -2147483648 1]", u"2147483647"},
                                                  {u"[* 65536 65536]", u"0"},
                                                  {u"[- 0 -2147483648]", u"-2147483648"},
                                                  {u"[/ 7 2]", u"3"},
                                                  {u"[/ 7 2.0]", u"3.5"},
                                                  {u"[/ 7 0]", u"undefined"},
                                                  {u"[/ 7]", u"undefined"},
                                                  {u"[/ -2147483648 -1]", u"undefined"},
                                                  {u"[div -7 2]", u"-3"},
                                              });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testExpressions", {
                                                    {u"[* [- 1 .5] [+ - 1 5 3]]", u"Adding non-number."},
                                                    {u"[- 1 'a]", u"Subtracting non-number."},
                                                    {u"[* true 2]", u"Multiplying non-number."},
                                                });
  // clang-format on
  return failures;
}

int U_evaluator::testQuote() {
  // clang-format off
  return runCases(u"testQuote", {
                                    {u"[array [quote apple banana]]", u"[apple]"},
                                    {u"[quote {}]", u"{}"},
                                    {u"[quote]", u"undefined"},
                                    {u"[U_backquote apple]", u"apple"},
                                    {u"[U_quote [+ 1 2]]", u"[+ 1 2]"},
                                    {u"[array '[- 1 .5] 10]", u"[[- 1 0.5] 10]"},
                                    {u"[array [- 1 .5] 10]", u"[0.5 10]"},
                                    {u"[* '2 3]", u"6"},
                                    {u"'[if 1 2]", u"[if 1 2]"},
                                });
  // clang-format on
}

int U_evaluator::testFormsThatEvaluateToThemselves() {
  // clang-format off
  return runCases(u"testFormsThatEvaluateToThemselves", {
                                                            {u"1", u"1"},
                                                            {u"2.5", u"2.5"},
                                                            {u"\"pear\"", u"\"pear\""},
                                                            {u"#[\"pear\"]", u"#[\"pear\"]"},
                                                            {u"#<0x500>", u"#<0x500>"},
                                                            {u"true", u"true"},
                                                            {u"[let [[x 1]] {[\"foo\" x]}]", u"{[\"foo\" x]}"},
                                                        });
  // clang-format on
}

int U_evaluator::testMap() {
  // clang-format off
  int failures = runCases(u"testMap", {
                                          {u"[map '[x 1] '[y 2]]", u"{[x 1] [y 2]}"},
                                          {u"[map '[x 1] '[x 2]]", u"{[x 2]}"},
                                          {u"[map]", u"{}"},
                                          {u"[mapFromArray '[[x 1]] '[[y 2][z 3]]]", u"{[x 1] [y 2] [z 3]}"},
                                          {u"[mapFromArray '[]]", u"{}"},
                                          {u"[mapFromArray]", u"{}"},
                                      });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testMap", {
                                            {u"[map '[x]]", u"Wrong format of map properties."},
                                            {u"[map '[1.5 2]]", u"Wrong format of map properties."},
                                            {u"[mapFromArray '[[x 1 3]]]", u"Wrong format of map properties."},
                                            {u"[mapFromArray '[[x 1] 7]]", u"Wrong format of map properties."},
                                            {u"[map [array 'u_objectPointer [pointer '[]]]]",
                                             u"Wrong format of map properties."},
                                        });
  // clang-format on
  return failures;
}

int U_evaluator::testPointer() {
  int failures = runCases(u"testPointer", {{u"[pointer #<0x100>]", u"#<0x100>"}});
  // clang-format off
  failures += runErrorCases(u"testPointer", {
                                                {u"[pointer 3]", u"Bad args to pointer()."},
                                                {u"[pointer 'foo]", u"Bad args to pointer()."},
                                                {u"[pointer]", u"Bad args to pointer()."},
                                            });
  // clang-format on
  // A pointer made by a script is never called.
  failures +=
      runErrorCases(u"testPointer", {{u"[[map [array 'U_funcPointer [pointer '[1]]]] 2]", u"Null function pointer."}});
  return failures;
}

int U_evaluator::testReadAndEvalMap() {
  // clang-format off
  int failures = runCases(u"testReadAndEvalMap", {
                                                     {u"[read \"{[a 1]}\"]", u"{[a 1]}"},
                                                     {u"[read \"[+ 1\"]", u"undefined"},
                                                     {u"[read 5]", u"undefined"},
                                                     {u"[read]", u"error"},
                                                     {u"[eval [read \"[+ 1 2]\"]]", u"3"},
                                                     {u"[eval '[let [[x 10]] [if true x 2]]]", u"10"},
                                                 });
  // clang-format on
  U_evaluator ev;
  U_val out;
  ev.evaluateText(&out, u"[+ 1");
  failures += check(out.isUndefined() && !ev.hasError(), u"unreadable text evaluates undefined");
  ev.evaluateText(&out, u"{[a [+ 1 2]]}");
  failures += check(out.isMap() && out.u_.map->valAtKey(S::a.get()).isArray(), u"a map's entries stay unevaluated");
  return failures;
}

int U_evaluator::testValueAt() {
  // clang-format off
  int failures = runCases(u"testValueAt", {
                                              {u"[valueAt '[1 2 3 4] 1]", u"2"},
                                              {u"[valueAt '[1 2 3 4] 1.9]", u"2"},
                                              {u"[valueAt '[1 2 3 4] 9]", u"undefined"},
                                              {u"[valueAt '[1 2 3 4] -1]", u"undefined"},
                                              {u"[valueAt {[x 10][y 20]} 'y]", u"20"},
                                              {u"[valueAt {[x 10][y 20]} 'z]", u"undefined"},
                                              {u"[progn [setq x {[a {[b 5]}]}] x.a.b]", u"5"},
                                          });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testValueAt", {
                                                {u"[valueAt '[1 2 3 4] 1 true]",
                                                 u"Wrong number of args to array or map reference."},
                                                {u"[valueAt '[1 2] 'a]", u"Bad index in array reference."},
                                                {u"[valueAt {} 1.5]", u"Bad key in map reference."},
                                                {u"[valueAt 7 1]", u"Reference to datum that is not an array or map."},
                                            });
  // clang-format on
  return failures;
}

int U_evaluator::testSetf() {
  int failures = runCases(
      // clang-format off
      u"testSetf", {
                       {u"[progn [setf ar '[1 2 3]] [setf [valueAt ar [+ 1 1]] 10] [valueAt ar [+ 1 1]]]", u"10"},
                       {u"[progn [setq a '[1 2]] [setf [valueAt a [length a]] 3] a.[2]]", u"3"},
                       {u"[progn [setq ar `{[plum ,{[apple 3]}]}] [setf ar.plum.apple 11] ar.plum]", u"{[apple 11]}"},
                       {u"[progn [setq a [array 1]] [setq b a] [setf [valueAt b 0] 5] a]", u"[5]"},
                       {u"[progn [setq a [array]] [setf [valueAt a 3] 1] a]", u"[undefined undefined undefined 1]"},
                       {u"[progn [setq m [map]] [setf [valueAt m 'k] 2 true] m]", u"{[k 2]}"},
                       {u"[setf x 4]", u"4"},
                   });
  // clang-format on
  failures += runErrorCases(
      u"testSetf", {
                       {u"[setf]", u"Missing arguments in setf."},
                       {u"[setf x 1 2 3]", u"Missing arguments in setf."},
                       {u"[setf 3 4]", u"First argument to setf must be a symbol or an array or map reference."},
                       {u"[setf [valueAt {} 1.5] 4]", u"Bad key for setf to map reference."},
                       {u"[setf [valueAt [array] 'k] 4]", u"Bad index for setf to array reference."},
                       {u"[setf [valueAt [array] -1] 4]", u"Bad index for setf to array reference."},
                       {u"[setf [valueAt [array] 2000000000] 4]", u"Bad index for setf to array reference."},
                       {u"[setf [valueAt 5 0] 4]", u"Reference to datum that is not an array or map."},
                       {u"[setf [valueAt [map] 'u_objectApi] #<0x10>]", u"Bad key for setf to map reference."},
                   });
  return failures;
}

int U_evaluator::testTestForCycles() {
  // A closure stored in the environment it captures: freed by clear.
  // clang-format off
  int failures = runCases(u"testTestForCycles", {
                                                    {u"[let[[xxx 1]][progn [let [[ foo [lambda[x][* x x]]]] [foo 3]]]]", u"9"},
                                                    {u"[let[[xxx 1]][progn [[lambda[y][y 3]] [lambda[x][* x x]]]]]", u"9"},
                                                    {u"[progn [setq f [lambda [] f]] [= [f] f]]", u"true"},
                                                });
  // clang-format on
  return failures;
}

int U_evaluator::testLength() {
  // clang-format off
  int failures = runCases(u"testLength", {
                                             {u"[length '[1 2 3]]", u"3"},
                                             {u"[length {}]", u"0"},
                                             {u"[length {[a 1]}]", u"1"},
                                             {u"[length #[\"AB\"]]", u"3"},
                                         });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testLength", {
                                               {u"[length undefined]", u"Length arg must be array or map."},
                                               {u"[length x 1]", u"Wrong number of args to length function."},
                                               {u"[length]", u"Wrong number of args to length function."},
                                           });
  // clang-format on
  return failures;
}

int U_evaluator::testRemoveAtIndex() {
  // clang-format off
  int failures = runCases(u"testRemoveAtIndex", {
                                                    {u"[progn [setf ar '[1 2 3]] [removeAtIndex ar 1] ar]", u"[1 3]"},
                                                    {u"[progn [setf ar '[1 2 3]] [removeAtIndex ar 1]]", u"1"},
                                                    {u"[progn [setf ar '[1 2 3]] [removeAtIndex ar 7]]", u"0"},
                                                    {u"[progn [setf ar '[1 2 3]] [removeAtIndex ar -2] ar]", u"[1 2 3]"},
                                                    {u"[progn [setf t #[\"AB\"]] [removeAtIndex t 0] t]", u"[66 0]"},
                                                });
  // clang-format on
  failures += runErrorCases(u"testRemoveAtIndex",
                            {
                                {u"[removeAtIndex '[1]]", u"Wrong number of args to removeAtIndex function."},
                                {u"[removeAtIndex '[1] 'x]", u"Bad index to removeAtIndex function."},
                                {u"[removeAtIndex '[1] -1]", u"Bad index to removeAtIndex function."},
                            });
  return failures;
}

int U_evaluator::testArray() {
  // clang-format off
  return runCases(u"testArray", {
                                    {u"[array 1 2 [+ 1 2]]", u"[1 2 3]"},
                                    {u"[array]", u"[]"},
                                    {u"[concat '[a b c] 2 3]", u"[a b c 2 3]"},
                                    {u"[concat 1 2 3]", u"[1 2 3]"},
                                    {u"[concat #[\"AB\"] 1]", u"[65 66 0 1]"},
                                    {u"[concat]", u"[]"},
                                });
  // clang-format on
}

int U_evaluator::testBackquote() {
  // clang-format off
  return runCases(u"testBackquote", {
                                        {u"`[a b]", u"[a b]"},
                                        {u"[let [[x 1]] `[a ,x]]", u"[a 1]"},
                                        {u"`[,1 ,@[array 2 3]]", u"[1 2 3]"},
                                        {u"`[,@[array 5] ,@[array 1 2 3]]", u"[5 1 2 3]"},
                                        {u"`[,@[array 1 '[array 5 6]] 3]", u"[1 [array 5 6] 3]"},
                                    });
  // clang-format on
}

int U_evaluator::testMapInBackquote() {
  return runCases(u"testMapInBackquote",
                  {
                      {u"[let [[x 1]] `{[\"foo\" ,x]}]", u"{[\"foo\" 1]}"},
                      {u"[array `{,@[quote [[y 2][z 3]]] ,[quote [a 1]] [b 4]}]", u"[{[y 2] [z 3] [a 1] [b 4]}]"},
                      {u"`[1 {[k ,[+ 1 1]]}]", u"[1 {[k 2]}]"},
                  });
}

int U_evaluator::testLookup() {
  int failures = 0;
  U_evaluator ev;
  U_symbol* s = S::apple;
  bool b = true;
  failures += check(ev.lookupBool(s, &b) == 1 && b, u"unbound lookupBool leaves the output");
  int32_t i = 5;
  double d = 5;
  failures += check(ev.lookupInt(s, &i) == 1 && i == 5 && ev.lookupDouble(s, &d) == 1, u"unbound lookups fail");
  ev.setVariable(s, U_val(true), false);
  failures += check(ev.lookupBool(s, &b) == Ok && b, u"true");
  ev.setVariable(s, U_val(false), false);
  failures += check(ev.lookupBool(s, &b) == Ok && !b, u"false");
  ev.setVariable(s, U_val(77), false);
  failures += check(ev.lookupInt(s, &i) == Ok && i == 77, u"int 77");
  failures += check(ev.lookupDouble(s, &d) == Ok && d == 77.0, u"real 77");
  ev.setVariable(s, U_val(1.5), false);
  failures += check(ev.lookupInt(s, &i) == Ok && i == 1 && ev.lookupDouble(s, &d) == Ok && d == 1.5, u"1.5");
  ev.setVariable(s, U_val(S::pear.get()), false);
  failures += check(ev.lookupSymbol(s) == S::pear.get(), u"lookupSymbol");
  U_val array = U_val::newArray({U_val(1)});
  ev.setVariable(s, array, false);
  failures += check(ev.lookupArray(s) == array.u_.array && !ev.lookupMap(s), u"lookupArray");
  U_val map = U_val::newMap();
  ev.setVariable(s, map, false);
  failures += check(ev.lookupMap(s) == map.u_.map && !ev.lookupArray(s), u"lookupMap");
  U_val out;
  failures += check(ev.lookupInto(&out, S::pear) == 1 && out.isUndefined(), u"lookupInto unbound");
  ev.lookup(&out, U::internSymbol(u":kw"));
  failures += check(out.isSymbol() && out.u_.sym == U::internSymbol(u":kw"), u"keyword is itself");
  return failures;
}

int U_evaluator::testComma() {
  return runCases(u"testComma", {
                                    {u"[let [[x 2]] `[a ,x ,[+ x 1]]]", u"[a 2 3]"},
                                    {u"[let [[x '[1 2]]] `[,@x ,x]]", u"[1 2 [1 2]]"},
                                });
}

int U_evaluator::testDeepCommas() {
  return runCases(u"testDeepCommas", {
                                         {u"[let [[x 2]] `[a [b [c ,x]]]]", u"[a [b [c 2]]]"},
                                         {u"[let [[x '[3 4]]] `[a [b ,@x]]]", u"[a [b 3 4]]"},
                                     });
}

int U_evaluator::testLet() {
  // clang-format off
  int failures = runCases(u"testLet", {
                                          {u"[let [] [+ 2 3]]", u"5"},
                                          {u"[let [[x 1][y 2]] [+ x y][* x y y]]", u"4"},
                                          {u"[let [[x 10]] [let [[x 1][y x]] y]]", u"10"},
                                          {u"[macroExpand1 '[let [[x 1][y 2]] [+ x y][* x y y]]]",
                                           u"[let [[x 1] [y 2]] [+ x y] [* x y y]]"},
                                          {u"[let [[f [let [[c 0]] [lambda [] [setq c [+ 1 c]]]]]] [f] [f] [f]]", u"3"},
                                      });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testLet", {
                                            {u"[let [[x 1]]]", u"Wrong number of args to let."},
                                            {u"[let x 1]", u"Missing bindings in let."},
                                            {u"[let [[1 2]] 3]", u"First binding format wrong in let."},
                                            {u"[let [[x 1] [2 3]] x]", u"Binding format wrong in let()."},
                                        });
  // clang-format on
  return failures;
}

int U_evaluator::testDoTimes() {
  int failures = runCases(
      // clang-format off
      u"testDoTimes", {
                          {u"[doTimes [i 10 99] 1 2]", u"99"},
                          {u"[doTimes [i 10] 1 2]", u"undefined"},
                          {u"[doTimes [i 10 i] 1 i]", u"10"},
                          {u"[let [[j 0]] [doTimes [i 10 j] [setq j i] j]]", u"9"},
                          {u"[let [[j 0]] [doTimes [i 10 j] [setq j [+ j 10]] [setq j [+ j 1]]]]", u"110"},
                          {u"[let [[j 5]] [doTimes [i -8 i]]]", u"0"},
                          {u"[let [[j 5]] [doTimes [i 2.1 i]]]", u"2"},
                          {u"[let [[j 5]] [doTimes [j 10] [setf j 10]] j]", u"5"},
                          {u"[let [[n 0]] [doTimes [i 10000 n] [setq n [+ n 1]]]]", u"10000"},
                      });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testDoTimes", {
                                                {u"[doTimes [i 'foo i]]", u"Error."},
                                                {u"[doTimes [9 10 i]]", u"Error."},
                                                {u"[doTimes [i]]", u"Error."},
                                                {u"[doTimes 9]", u"Error."},
                                                {u"[doTimes]", u"Error."},
                                            });
  // clang-format on
  return failures;
}

int U_evaluator::testCond() {
  // clang-format off
  int failures = runCases(u"testCond", {
                                           {u"[cond]", u"false"},
                                           {u"[cond [false][3][true 1]]", u"3"},
                                           {u"[cond [0 10][true 1]]", u"10"},
                                           {u"[cond [undefined 10][true 1]]", u"1"},
                                           {u"[cond [false][false 3][9]]", u"9"},
                                           {u"[let[[a 1]][cond [{} 10][setq a 2]]a]", u"1"},
                                           {u"[cond [true 1 2 [+ 1 2]]]", u"3"},
                                       });
  // clang-format on
  failures += runErrorCases(u"testCond", {
                                             {u"[cond 5]", u"Bad format of cond clause."},
                                             {u"[cond [true 1] []]", u"Bad format of cond clause."},
                                         });
  U_evaluator ev;
  ev.setMode(ModeEval);
  U_val out;
  ev.evaluate(&out, U::read(u"[cond [true 1] 5]"));
  failures += check(U_val(ev.errorText()) == U_val(u"Wrong format of cond clause."), u"cond clause when evaluated");
  return failures;
}

int U_evaluator::testIf() {
  // clang-format off
  int failures = runCases(u"testIf", {
                                         {u"[if false 2]", u"false"},
                                         {u"[if true 1 2]", u"1"},
                                         {u"[if 0 1 2]", u"1"},
                                         {u"[if undefined 1 2]", u"2"},
                                         {u"[[lambda [x y] [if x y 99]] false 2]", u"99"},
                                     });
  // clang-format on
  failures += runErrorCases(u"testIf", {
                                           {u"[if]", u"Wrong number of args to if."},
                                           {u"[if 1 2 3 4]", u"Wrong number of args to if."},
                                       });
  return failures;
}

int U_evaluator::testMacroExpand1() {
  int failures =
      // clang-format off
      runCases(u"testMacroExpand1", {
                                        {u"[macroExpand1 9]", u"9"},
                                        {u"[macroExpand1 '[]]", u"[]"},
                                        {u"[macroExpand1 '[+ 1 2]]", u"[+ 1 2]"},
                                        {u"[macroExpand1 '[[lambda [x y] [+ x y]] 1 2]]", u"[[lambda [x y] [+ x y]] 1 2]"},
                                        {u"[macroExpand1 '[[[lambda [x y] [+ x y]] 1 2] 3 4]]",
                                         u"[[[lambda [x y] [+ x y]] 1 2] 3 4]"},
                                        {u"[macroExpand1 '[* 5 [if 1 2]]]", u"[* 5 [cond [1 2]]]"},
                                        {u"[macroExpand1 '[foo]]", u"[foo]"},
                                        {u"[macroExpand1 '[if true 1]]", u"[cond [true 1]]"},
                                        {u"[macroExpand1 '[* 5 [if true 1 2]]]", u"[* 5 [cond [true 1] [true 2]]]"},
                                        {u"[macroExpand1 '[cond]]", u"[cond]"},
                                        {u"[macroExpand1 '[doTimes [i [if 1 2 3] [if 4 5 6]] [if i 7 8] [if i 9 10]]]",
                                         u"[doTimes [i [cond [1 2] [true 3]] [cond [4 5] [true 6]]] [cond [i 7] [true 8]] "
                                         u"[cond [i 9] [true 10]]]"},
                                        {u"[macroExpand1 '[foo [if 1 2] 'x]]", u"[foo [cond [1 2]] 'x]"},
                                    });
  // clang-format on
  failures += runErrorCases(u"testMacroExpand1", {{u"[macroExpand1]", u"Wrong number of args to macroExpand1."}});
  return failures;
}

int U_evaluator::testMacroExpand() {
  int failures = runCases(
      u"testMacroExpand",
      {
          {u"[macroExpand '[cond [true [if true [if false 2]]]]]", u"[cond [true [cond [true [cond [false 2]]]]]]"},
          {u"[macroExpand '[lambda [x y] [if x y]]]", u"[lambda [x y] [cond [x y]]]"},
          {u"[macroExpand '[lambda [x] 1 2]]", u"[lambda [x] [progn 1 2]]"},
          {u"[macroExpand '[setq a [if 1 2]]]", u"[setq a [cond [1 2]]]"},
      });
  failures += runErrorCases(u"testMacroExpand", {
                                                    {u"[macroExpand]", u"Wrong number of args to macroExpand."},
                                                    {u"[setq x]", u"Missing third argument."},
                                                });
  return failures;
}

int U_evaluator::testLambda() {
  // clang-format off
  int failures = runCases(u"testLambda", {
                                             {u"[[lambda [x y] [if x y 99]] false 2]", u"99"},
                                             {u"[let [[z [lambda [x y]]]] [z 2 3]]", u"undefined"},
                                             {u"[let [[z [lambda [x y] [setq x 5] [* x y]]]] [z 2 3]]", u"15"},
                                             {u"[[lambda [a rest b] b] 1 2 3]", u"[2 3]"},
                                             {u"[[lambda [a rest b] b] 1]", u"[]"},
                                             {u"[[lambda [a b] b] 1]", u"undefined"},
                                             {u"[[lambda [a] a] 1 2 3]", u"1"},
                                             {u"[let [[z [lambda [x y] [* x y]]]] [source z]]", u"[lambda [x y] [* x y]]"},
                                             {u"[source [lambda [] [funcX [if true 0 0]]]]",
                                              u"[lambda [] [funcX [cond [true 0] [true 0]]]]"},
                                         });
  // clang-format on
  failures += runErrorCases(
      u"testLambda",
      {
          {u"[lambda]", u"Wrong number of args or formals to lambda."},
          {u"[lambda x 1]", u"Wrong number of args or formals to lambda."},
          {u"[lambda [x 1] 1]", u"Unbindable value in formals of lambda."},
          {u"[lambda [rest] 1]", u"Unbindable value for rest in formals of lambda."},
          {u"[lambda [rest a b] 1]", u"Unbindable value for rest in formals of lambda."},
          {u"[lambda [a rest rest] 1]", u"Unbindable value for rest in formals of lambda."},
          {u"[source +]", u"Arg to source function must be a lambda function."},
          {u"[source {[u_name lambda]}]", u"Lambda function misconfigured."},
          {u"[source {[u_name lambda] [U_funcConfig [1 2 3]]}]", u"Lambda function formals misconfigured."},
      });
  return failures;
}

int U_evaluator::testLambdaClosures() {
  return runCases(
      u"testLambdaClosures",
      {
          {u"[let [[f [let [[c 0]] [lambda [] [setq c [+ 1 c]]]]]] [f] [f] [f]]", u"3"},
          {u"[[let [[dogc 10][dogd 1]] [lambda [] [+ dogc dogd]]]]", u"11"},
          {u"[[let [[c 0][d 1]] [lambda [] [setq c [+ 1 d]]]]]", u"2"},
          {u"[progn [setq mk [lambda [n] [lambda [g] [if g [g false] n]]]] [setq a [mk 1]] [setq b [mk 2]] [a b]]",
           u"2"},
          {u"[progn [setq loop [lambda [i acc] [cond [[= i 3] acc] [true [loop [+ i 1] [concat acc [array [lambda [] "
           u"i]]]]]]]] [setq fs [loop 0 '[]]] [array [[valueAt fs 0]] [[valueAt fs 1]] [[valueAt fs 2]]]]",
           u"[0 1 2]"},
      });
}

int U_evaluator::testSetq() {
  // clang-format off
  int failures = runCases(u"testSetq", {
                                           {u"[progn [setq a 0] [let [[a 1]] [setq a 2]] a]", u"0"},
                                           {u"[progn [let [[a 1]] [setq b 2]] b]", u"2"},
                                           {u"[progn [setq a 3] [let [[a 1]] [setq b [* a 10]] [setq a 2]] [+ b a]]", u"13"},
                                           {u"[setq ! 5]", u"5"},
                                           {u"[progn [setq a '[1]] [setq a '[2] true] a]", u"[2]"},
                                       });
  // clang-format on
  U_evaluator ev;
  ev.setMode(ModeEval);
  U_val out;
  ev.evaluate(&out, U::read(u"[setq x]"));
  failures += check(U_val(ev.errorText()) == U_val(u"Missing symbol in setq."), u"setq without value, unexpanded");
  ev.evaluate(&out, U::read(u"[setq x 1 2 3]"));
  failures += check(U_val(ev.errorText()) == U_val(u"Too many arguments in setq."), u"setq with four arguments");
  return failures;
}

int U_evaluator::testRecursion() {
  int failures = 0;
  const char16_t* plain = u"[progn [setq fact [lambda[x][cond [[= x 0] 1] [true [* x [fact [- x 1]]]]]]] [fact ~p]]";
  const char16_t* accumulating =
      u"[progn [setq fact [lambda[x r][cond [[= x 0] r] [true [fact [- x 1][* r x]]]]]] [fact ~p 1]]";
  struct Stats {
    int32_t frames;
    int32_t environments;
  };
  auto run = [&](const char16_t* format, int n, const char16_t* expected) {
    U_val text = U_val::newFormatted(format, U_val(n));
    if (U::testEvaluate(false, text.stringOrArrayStringBuffer(), expected, nullptr, nullptr)) {
      U_LOG(u"testRecursion: ~p did not give ~p", text, U_val(expected));
      ++failures;
    }
    return Stats{U::lastTestMaxFrames(), U::lastTestEnvironmentsCreated()};
  };
  Stats plain6 = run(plain, 6, u"720");
  Stats plain7 = run(plain, 7, u"5040");
  Stats acc6 = run(accumulating, 6, u"720");
  Stats acc7 = run(accumulating, 7, u"5040");
  failures += check(acc6.frames < plain6.frames && acc6.environments < plain6.environments, u"accumulator is leaner");
  failures += check(plain7.frames > plain6.frames && plain7.environments > plain6.environments, u"plain grows");
  failures += check(acc7.frames == acc6.frames && acc7.environments == acc6.environments, u"accumulator constant");
  return failures;
}

int U_evaluator::testCycles() {
  int failures = 0;
  U_evaluator ev;
  U_val out;
  ev.evaluateText(&out, u"[progn [setq f [lambda [] f]] [setq g [let [[h 0]] [lambda [] h]]] 1]");
  failures += check(out.isInt() && out.u_.i == 1, u"closures referring to themselves");
  ev.clear();
  failures += check(!ev.env_ && !ev.globalEnv_ && !ev.cycleCandidates_, u"clear drops everything");
  return failures;
}

int U_evaluator::testGarbageCollect() {
  int failures = 0;
  const char16_t* texts[] = {
      u"[let [[a [lambda[] 3]]][setq a '[]] 4]",
      u"[progn [setq fact [lambda[x][cond [[= x 0] 1] [true [* x [fact [- x 1]]]]]]] [fact 4]]",
      u"[progn [setq fact [lambda[x r][cond [[= x 0] r] [true [fact [- x 1][* r x]]]]]] [fact 4 1]]",
  };
  for (const char16_t* text : texts) {
    U_evaluator ev;
    U_val out;
    ev.evaluateText(&out, text);
    out = U_val();
    failures += check(ev.collectGarbage() == Ok, u"collectGarbage status");
    failures += check(ev.cycleCandidates_->length() == 1 && ev.cycleCandidates_->mapAtIndexZ(0) == ev.globalEnv_,
                      u"only the global environment is left");
  }
  return failures;
}

int U_evaluator::testComparisons() {
  // clang-format off
  int failures = runCases(u"testComparisons", {
                                                  {u"[< 1 \"pear\"]", u"true"},
                                                  {u"[> undefined \"pear\"]", u"true"},
                                                  {u"[= undefined \"pear\"]", u"false"},
                                                  {u"[= undefined undefined]", u"true"},
                                                  {u"[!= undefined undefined]", u"false"},
                                                  {u"[= '[1] '[1]]", u"false"},
                                                  {u"[!= '[1] '[1]]", u"true"},
                                                  {u"[= 1 1.0 1]", u"true"},
                                                  {u"[= 1]", u"true"},
                                                  {u"[= [/ 0.0 0.0] [/ 0.0 0.0]]", u"false"},
                                                  {u"[<= 2 2]", u"true"},
                                                  {u"[>= 1 2]", u"false"},
                                                  {u"[= \"a\" \"a\"]", u"true"},
                                              });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testComparisons", {
                                                    {u"[< 1 \"pear\" 2]", u"Wrong number of args to <."},
                                                    {u"[<= 1]", u"Wrong number of args to <=."},
                                                    {u"[> 1]", u"Wrong number of args to >."},
                                                    {u"[>= 1]", u"Wrong number of args to >=."},
                                                    {u"[!= 1]", u"Wrong number of args to !=."},
                                                });
  // clang-format on
  return failures;
}

int U_evaluator::testSort() {
  // clang-format off
  int failures = runCases(u"testSort", {
                                           {u"[sort '[5 4 3 2 1]]", u"[1 2 3 4 5]"},
                                           {u"[sort '[5 4 3 2 1] <]", u"[1 2 3 4 5]"},
                                           {u"[sort '[5 4 3 2 1] >]", u"[5 4 3 2 1]"},
                                           {u"[sort '[1 3 2] reverseCompare]", u"[3 2 1]"},
                                           {u"[sort [array 'b 2 \"a\" 1]]", u"[1 2 b \"a\"]"},
                                       });
  // clang-format on
  const char16_t* shape = u"Args to sort are: array to be sorted, optional comparison function (< >).";
  // clang-format off
  failures += runErrorCases(u"testSort", {
                                             {u"[sort]", u"Wrong number of args to sort."},
                                             {u"[sort '[1] < 3]", u"Wrong number of args to sort."},
                                             {u"[sort 5]", shape},
                                             {u"[sort '[1 2] [lambda [a b] [< a b]]]", shape},
                                             {u"[sort '[1 2] +]", shape},
                                         });
  // clang-format on
  return failures;
}

int U_evaluator::testCompare() {
  // clang-format off
  int failures = runCases(u"testCompare", {
                                              {u"[compare 1 2]", u"-1"},
                                              {u"[reverseCompare 1 2]", u"1"},
                                              {u"[compare 1 'foo]", u"-1"},
                                              {u"[compare 'foo 'foo]", u"0"},
                                              {u"[compare '[1 2 3] '[1 2 3 4]]", u"-1"},
                                              {u"[compare '[1 [-1 -2] 3.0 4] '[1 [-1 -2] 3 4]]", u"0"},
                                              {u"[compare '[1 [{} -2]] '[1 [-1 -2]]]", u"1"},
                                              {u"[compareUndefinedAsZero undefined 0]", u"0"},
                                              {u"[compareUndefinedAsZero undefined -1]", u"1"},
                                              {u"[compareUndefinedAsZeros undefined '[0 0 1]]", u"-1"},
                                              {u"[compareUndefinedAsZeros '[0 -2] undefined]", u"-1"},
                                              {u"[compareUndefinedAsZeros undefined '[0 0]]", u"0"},
                                          });
  // clang-format on
  // clang-format off
  failures += runErrorCases(u"testCompare", {
                                                {u"[compare 1]", u"Wrong number of args to compare."},
                                                {u"[reverseCompare 1]", u"Wrong number of args to reverseCompare."},
                                                {u"[compareUndefinedAsZero]", u"Wrong number of args to compare."},
                                                {u"[compareUndefinedAsZeros 1 2 3]", u"Wrong number of args to compare."},
                                            });
  // clang-format on
  return failures;
}

int U_evaluator::testSortMaps() {
  const char16_t* rows = u"[setq rows '[{[apple 5]} {[apple 4]} {[apple 3]} {[apple 2]} {[apple 1]}]]";
  const char16_t* mixed =
      u"[setq rows '[{[apple 5]} {[apple 4]} {[apple 3][plum 2]} {[apple 3][plum 1]} {[apple 3][plum 3]}]]";
  auto with = [](const char16_t* setup, const char16_t* call) {
    U_val text = U_val::newFormatted(u"[progn ~p ~p]", U_val(setup), U_val(call));
    return U::internString(text.stringOrArrayStringBuffer());
  };
  int failures = runCases(
      u"testSortMaps",
      {
          {with(rows, u"[sortMaps rows 'apple]"), u"[{[apple 1]} {[apple 2]} {[apple 3]} {[apple 4]} {[apple 5]}]"},
          {with(rows, u"[sortMaps rows 'plum]"), u"[{[apple 5]} {[apple 4]} {[apple 3]} {[apple 2]} {[apple 1]}]"},
          {with(rows, u"[progn [sortMaps rows 'apple] [sortMaps rows '[apple] [array reverseCompare]]]"),
           u"[{[apple 5]} {[apple 4]} {[apple 3]} {[apple 2]} {[apple 1]}]"},
          {with(mixed, u"[sortMaps rows '[apple plum]]"),
           u"[{[apple 3] [plum 1]} {[apple 3] [plum 2]} {[apple 3] [plum 3]} {[apple 4]} {[apple 5]}]"},
          {with(mixed, u"[sortMaps rows 'apple 'plum]"),
           u"[{[apple 3] [plum 1]} {[apple 3] [plum 2]} {[apple 3] [plum 3]} {[apple 4]} {[apple 5]}]"},
          {with(mixed, u"[sortMaps rows '[apple plum] [array < >]]"),
           u"[{[apple 3] [plum 3]} {[apple 3] [plum 2]} {[apple 3] [plum 1]} {[apple 4]} {[apple 5]}]"},
          {with(mixed, u"[sortMaps rows '[apple plum] [array < <] '[true false]]"),
           u"[{[apple 5]} {[apple 4]} {[apple 3] [plum 1]} {[apple 3] [plum 2]} {[apple 3] [plum 3]}]"},
          {with(rows, u"[sortMaps rows '[]]"), u"[{[apple 5]} {[apple 4]} {[apple 3]} {[apple 2]} {[apple 1]}]"},
      });
  const char16_t* shape =
      u"Args to sortMaps are: array to be sorted, first key, second key, ...; or array to be sorted, array of keys, "
      u"optional array of comparison functions, optional array of reversals.";
  failures +=
      runErrorCases(u"testSortMaps",
                    {
                        {u"[sortMaps '[]]", u"Wrong number of args to sortMaps."},
                        {u"[sortMaps 5 'a]", shape},
                        {u"[sortMaps '[] '[a] [array <] '[true] 5]", shape},
                        {u"[sortMaps '[] '[a b] [array <]]", shape},
                        {u"[sortMaps '[] 'a 1.5]", u"Args to sortMaps include invalid key."},
                        {u"[sortMaps '[] '[a 1.5]]", u"Args to sortMaps include invalid key in array."},
                        {u"[sortMaps '[] '[a] [array +]]", u"Invalid comparison function (< >) supplied to sortMaps."},
                    });
  return failures;
}

int U_evaluator::testPrintify() {
  // clang-format off
  return runCases(u"testPrintify", {
                                       {u"[printify 2]", u"#[\"2\"]"},
                                       {u"[printify \"foo\"]", u"#[\"foo\"]"},
                                       {u"[printify undefined]", u"#[\"undefined\"]"},
                                       {u"[printify '[1 2 3]]", u"#[\"[1 2 3]\"]"},
                                       {u"[printify {[foo \"bar\"]}]", u"#[\"{[foo \\\"bar\\\"]}\"]"},
                                       {u"[printifyQuote [1 2 3]]", u"#[\"[1 2 3]\"]"},
                                       {u"[stringify \"foo\"]", u"#[\"\\\"foo\\\"\"]"},
                                       {u"[stringifyQuote [if]]", u"#[\"[if]\"]"},
                                       {u"[string 'abc]", u"\"abc\""},
                                       {u"[string 12]", u"\"12\""},
                                       {u"[string]", u"undefined"},
                                       {u"[symbol \"pear\"]", u"pear"},
                                       {u"[symbol 'pear]", u"pear"},
                                       {u"[symbol]", u"undefined"},
                                       {u"[format \"a~pb\" 3]", u"#[\"a3b\"]"},
                                       {u"[format 3]", u"error"},
                                   });
  // clang-format on
}

int U_evaluator::testShortCircuitOr() {
  // clang-format off
  return runCases(u"testShortCircuitOr", {
                                             {u"[or]", u"false"},
                                             {u"[or 0 10]", u"0"},
                                             {u"[or undefined 10]", u"10"},
                                             {u"[or 'foo 0]", u"foo"},
                                             {u"[or false undefined]", u"undefined"},
                                             {u"[let[[a 0]][or 'foo [setq a 1]]a]", u"0"},
                                         });
  // clang-format on
}

int U_evaluator::testShortCircuitAnd() {
  // clang-format off
  return runCases(u"testShortCircuitAnd", {
                                              {u"[and]", u"true"},
                                              {u"[and 0]", u"0"},
                                              {u"[and undefined 10]", u"undefined"},
                                              {u"[and 0 10]", u"10"},
                                              {u"[and false false 10 true]", u"false"},
                                              {u"[let[[a 0]][and false [setq a 1] 55]a]", u"0"},
                                          });
  // clang-format on
}

int U_evaluator::testNot() {
  // clang-format off
  int failures = runCases(u"testNot", {
                                          {u"[not false]", u"true"},
                                          {u"[not undefined]", u"true"},
                                          {u"[not 0]", u"false"},
                                          {u"[not '[]]", u"false"},
                                      });
  // clang-format on
  failures += runErrorCases(u"testNot", {
                                            {u"[not]", u"Wrong number of args to NOT."},
                                            {u"[not 1 2]", u"Wrong number of args to NOT."},
                                        });
  return failures;
}

// The trace of a running evaluation: one label per frame, bottom up.
int U_evaluator::testHistory() {
  int failures = 0;
  U_evaluator ev;
  ev.start(U::read(u"[progn [setq hang [lambda[x][+ 1 [hang x]]]] [hang 10]]"));
  for (int i = 0; i < 12; ++i) ev.step();
  U_writer trace(true, true, true, false);
  ev.printTrace(&trace);
  U_val text(false, trace.newText());
  const char16_t* t = text.stringOrArrayStringBuffer();
  uint32_t arrows = 0;
  for (const char16_t* p = t; *p; ++p)
    if (p[0] == u'-' && p[1] == u'-' && p[2] == u'>') ++arrows;
  failures += check(ev.numFrames() > 1 && arrows + 1 == ev.numFrames(), u"one label per frame");
  const char16_t* prefix = u"evalProgn --> evalLambdaBody --> evalExpr";
  bool starts = true;
  for (uint32_t i = 0; prefix[i]; ++i) starts = starts && t[i] == prefix[i];
  failures += check(starts, u"the bottom frame first");
  return failures;
}

// Live values put into a form after reading.
int U_evaluator::testEmbeddedObjects() {
  int failures = 0;
  U_val form = U::read(u"[length [quote 99]]");
  U_val quoted = form.u_.array->valAtIndex(1);
  quoted.u_.array->setAtIndex(1, U_val(false, new U_array(1, 2, 3, 4)));
  U_evaluator ev;
  U_val out;
  ev.evaluate(&out, form);
  failures += check(out.isInt() && out.u_.i == 4, u"an embedded array of four ints");
  return failures;
}

U_REGISTER_SELF_TEST(U_evaluator, testPerformance);
U_REGISTER_SELF_TEST(U_evaluator, testBasics);
U_REGISTER_SELF_TEST(U_evaluator, testKeywordSymbols);
U_REGISTER_SELF_TEST(U_evaluator, testExpressions);
U_REGISTER_SELF_TEST(U_evaluator, testQuote);
U_REGISTER_SELF_TEST(U_evaluator, testFormsThatEvaluateToThemselves);
U_REGISTER_SELF_TEST(U_evaluator, testMap);
U_REGISTER_SELF_TEST(U_evaluator, testPointer);
U_REGISTER_SELF_TEST(U_evaluator, testReadAndEvalMap);
U_REGISTER_SELF_TEST(U_evaluator, testValueAt);
U_REGISTER_SELF_TEST(U_evaluator, testSetf);
U_REGISTER_SELF_TEST(U_evaluator, testTestForCycles);
U_REGISTER_SELF_TEST(U_evaluator, testLength);
U_REGISTER_SELF_TEST(U_evaluator, testRemoveAtIndex);
U_REGISTER_SELF_TEST(U_evaluator, testArray);
U_REGISTER_SELF_TEST(U_evaluator, testBackquote);
U_REGISTER_SELF_TEST(U_evaluator, testMapInBackquote);
U_REGISTER_SELF_TEST(U_evaluator, testLookup);
U_REGISTER_SELF_TEST(U_evaluator, testComma);
U_REGISTER_SELF_TEST(U_evaluator, testDeepCommas);
U_REGISTER_SELF_TEST(U_evaluator, testLet);
U_REGISTER_SELF_TEST(U_evaluator, testDoTimes);
U_REGISTER_SELF_TEST(U_evaluator, testCond);
U_REGISTER_SELF_TEST(U_evaluator, testIf);
U_REGISTER_SELF_TEST(U_evaluator, testMacroExpand1);
U_REGISTER_SELF_TEST(U_evaluator, testMacroExpand);
U_REGISTER_SELF_TEST(U_evaluator, testLambda);
U_REGISTER_SELF_TEST(U_evaluator, testLambdaClosures);
U_REGISTER_SELF_TEST(U_evaluator, testSetq);
U_REGISTER_SELF_TEST(U_evaluator, testRecursion);
U_REGISTER_SELF_TEST(U_evaluator, testCycles);
U_REGISTER_SELF_TEST(U_evaluator, testGarbageCollect);
U_REGISTER_SELF_TEST(U_evaluator, testComparisons);
U_REGISTER_SELF_TEST(U_evaluator, testSort);
U_REGISTER_SELF_TEST(U_evaluator, testCompare);
U_REGISTER_SELF_TEST(U_evaluator, testSortMaps);
U_REGISTER_SELF_TEST(U_evaluator, testPrintify);
U_REGISTER_SELF_TEST(U_evaluator, testShortCircuitOr);
U_REGISTER_SELF_TEST(U_evaluator, testShortCircuitAnd);
U_REGISTER_SELF_TEST(U_evaluator, testNot);
U_REGISTER_SELF_TEST(U_evaluator, testHistory);
U_REGISTER_SELF_TEST(U_evaluator, testEmbeddedObjects);
