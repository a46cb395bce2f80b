// The evaluator machine's interfaces: modes and stepping, the frame protocol
// for hosts and natives, nested evaluations, environments and lookups,
// definitions and the record of callable functions, traces.
#include <catch.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "evaluator_test_support.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_writer.h"
#include "u/value/u_storage_limit.h"

namespace {

U_val readForm(const char16_t* text) { return U::readTrusted(text); }

// A built-in that evaluates its argument (a form) on the same evaluator in
// the middle of the outer evaluation's step.
void evaluateNested(U_array* args, const U_val&, U_evaluator* ev) {
  U_val out;
  ev->evaluate(&out, args->valAtIndex(0));
  // The outer evaluation's state is back: no error of the nested one shows.
  U_val result = U_val::newArray({out, U_val(ev->hasError())});
  ev->setValue(result);
}

// The same, answering the nested evaluation's error message as well.
void evaluateNestedReporting(U_array* args, const U_val&, U_evaluator* ev) {
  U_val out;
  U_val error(u"untouched");
  ev->evaluateReportingError(&out, args->valAtIndex(0), &error);
  ev->setValue(U_val::newArray({out, error, U_val(ev->hasError())}));
}

void restartInsideStep(U_array* args, const U_val&, U_evaluator* ev) { ev->start(args->valAtIndex(0)); }

void dropOwner(U_array*, const U_val&, U_evaluator* ev) {
  ev->release();
  ev->setValue(U_val(5));
}

// A host's step: runs when the sub-evaluation it waited for is complete.
std::vector<std::string> gHostSteps;
void hostStep(U_val& value, const U_val& datum, U_evaluator*) {
  gHostSteps.push_back(stringifiedForm(datum) + " got " + stringifiedForm(value));
}

}  // namespace

TEST_CASE("The four modes", "[u_evaluator]") {
  struct Case {
    int32_t mode;
    const char16_t* text;
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {U_evaluator::ModeMacroExpand1, u"[+ [if 1 [if 2 3]] 4]", "[+ [cond [1 [if 2 3]]] 4]", ""},
      {U_evaluator::ModeMacroExpand, u"[+ [if 1 [if 2 3]] 4]", "[+ [cond [1 [cond [2 3]]]] 4]", ""},
      {U_evaluator::ModeMacroExpandAndEval, u"[+ [if 1 [if 2 3]] 4]", "7", ""},
      {U_evaluator::ModeEval, u"[+ [if 1 [if 2 3]] 4]", "undefined", "Null function pointer."},
      {U_evaluator::ModeEval, u"[+ [cond [1 3]] 4]", "7", ""},
      {7, u"[+ 1 2]", "[+ 1 2]", ""},
      {0, u"apple", "apple", ""},
  };
  for (const Case& c : cases) {
    INFO(c.mode << " " << u8(c.text));
    U_evaluator ev;
    ev.setMode(c.mode);
    EvalOutcome o = evalOn(ev, c.text);
    CHECK(o.value == c.value);
    CHECK(o.error == c.error);
  }
}

TEST_CASE("Stepping", "[u_evaluator]") {
  U_evaluator ev;
  CHECK(ev.isDone());  // no stack before the first start
  ev.step();           // and stepping it does nothing
  ev.start(U_val(99));
  CHECK_FALSE(ev.isDone());
  ev.step();
  ev.step();
  CHECK(ev.isDone());
  CHECK(stringifiedForm(ev.value_) == "99");
  ev.step();
  CHECK(stringifiedForm(ev.value_) == "99");

  // A lookup happens when its step runs.
  ev.start(U_val(S::apple.get()));
  ev.setVariable(S::apple, U_val(77), false);
  ev.step();
  ev.step();
  CHECK(stringifiedForm(ev.value_) == "77");

  // An unfinished evaluation is dropped by the next start.
  ev.start(readForm(u"[progn [setq hang [lambda[x][hang x]]] [hang 10]]"));
  for (int i = 0; i < 50; ++i) ev.step();
  CHECK_FALSE(ev.isDone());
  uint32_t candidates = ev.cycleCandidates_->length();
  ev.start(U_val(1));
  CHECK(ev.cycleCandidates_->length() == candidates + 1);
  ev.step();
  ev.step();
  CHECK(stringifiedForm(ev.value_) == "1");
}

TEST_CASE("A host continues an evaluation through a frame of its own", "[u_evaluator]") {
  gHostSteps.clear();
  U_evaluator ev;
  ev.start(readForm(u"[+ 1 2]"));
  ev.pushFrame(hostStep, U_val(S::apple.get()), ev.env_);
  ev.evalValue(readForm(u"[* 6 7]"));
  while (!ev.isDone()) ev.step();
  REQUIRE(gHostSteps.size() == 1);
  CHECK(gHostSteps[0] == "apple got 42");
  // The initial frame then took the register as its expression.
  CHECK(stringifiedForm(ev.value_) == "42");
}

TEST_CASE("Nested evaluations put the outer one aside", "[u_evaluator]") {
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"nested"), evaluateNested, true);
  ev.defineFunction(U::internSymbol(u"restart"), restartInsideStep, true);
  struct Case {
    const char16_t* text;
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {u"[let [[x 1]] [+ x [valueAt [nested '[* 6 7]] 0] x]]", "44", ""},
      // The nested one fails on its own; the outer one goes on.
      {u"[let [[x 1]] [array x [nested '[1 2]] x]]", "[1 [undefined false] 1]", ""},
      {u"[progn [setq v 3] [nested '[setq v [+ v 1]]] v]", "4", ""},
      {u"[nested '[nested '[+ 1 2]]]", "[[3 false] false]", ""},
      {u"[+ 1 [restart 5]]", "undefined", "An evaluation cannot be started from inside one of its own steps."},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalOn(ev, c.text);
    CHECK(o.value == c.value);
    CHECK(o.error == c.error);
  }
  // Endless nesting stops with an error instead of exhausting the stack.
  U_val out;
  ev.evaluate(&out, readForm(u"[progn [setq deep [lambda [] [valueAt [nested '[deep]] 0]]] [deep]]"));
  CHECK(stringifiedForm(out) == "undefined");
  CHECK_FALSE(ev.hasError());
  CHECK(ev.nestedEvaluations_ == 0);
}

TEST_CASE("evaluateReportingError tells a host the error, nested or not", "[u_evaluator]") {
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"reporting"), evaluateNestedReporting, true);
  U_val out;
  U_val error;
  ev.evaluateReportingError(&out, readForm(u"[1 2]"), &error);
  CHECK(out.isUndefined());
  CHECK(ev.hasError());
  CHECK(u8(error.getWcsPermissive()) == u8(ev.errorText()));
  CHECK_FALSE(u8(error.getWcsPermissive()).empty());
  ev.evaluateReportingError(&out, readForm(u"[+ 1 2]"), &error);
  CHECK(stringifiedForm(out) == "3");
  CHECK(error.isUndefined());
  CHECK_FALSE(ev.hasError());
  // Nested: the message comes back although the outer evaluation's state,
  // without an error, is restored.
  EvalOutcome nested = evalOn(ev, u"[let [[x 1]] [array x [reporting '[1 2]] x]]");
  CHECK(nested.error == "");
  INFO(nested.value);
  CHECK(nested.value == "[1 [undefined #[\"Applying non-function.\"] false] 1]");
  EvalOutcome fine = evalOn(ev, u"[reporting '[+ 2 2]]");
  CHECK(fine.value == "[4 undefined false]");
}

TEST_CASE("evaluate keeps the evaluator alive while it runs", "[u_evaluator]") {
  auto* ev = new U_evaluator;
  ev->defineFunction(U::internSymbol(u"dropOwner"), dropOwner, true);
  U_val out;
  ev->evaluate(&out, readForm(u"[+ 1 [dropOwner]]"));
  CHECK(stringifiedForm(out) == "6");  // the evaluator is gone now
}

TEST_CASE("Environments and bindings", "[u_evaluator]") {
  U_evaluator ev;
  int32_t made = ev.numEnvironmentsCreated();
  U_map* outer = ev.newEnvironment(ev.globalEnv_);
  U_map* inner = ev.newEnvironment(outer);
  CHECK(ev.numEnvironmentsCreated() == made + 2);
  CHECK(U::parentEnvironment(inner) == outer);
  CHECK(U::rootEnvironment(inner) == ev.globalEnv_);
  outer->setAtKey(S::apple.get(), U_val(1));
  CHECK(U::findBindingEnvironment(S::apple, inner) == outer);
  CHECK(U::findBindingEnvironment(S::pear, inner) == nullptr);
  CHECK(U::findBindingEnvironment(S::tx_plus, inner) == ev.globalEnv_);

  U_val params = U::read(u"[a rest b]");
  U_val args = U::read(u"[1 2 3]");
  U::bindParameters(inner, params.u_.array, args.u_.array);
  CHECK(stringifiedForm(inner->valAtKey(S::a.get())) == "1");
  CHECK(stringifiedForm(inner->valAtKey(S::b.get())) == "[2 3]");
  U::bindParameters(inner, params.u_.array, U::read(u"[9]").u_.array);
  CHECK(stringifiedForm(inner->valAtKey(S::b.get())) == "[]");
  CHECK(U::isBindableFormal(S::a));
  CHECK_FALSE(U::isBindableFormal(ES::rest));
  CHECK_FALSE(U::isBindableFormal(nullptr));

  ev.setEnvironment(inner);
  CHECK(ev.setVariable(S::pear, U_val(2), true) == Ok);
  CHECK(inner->containsKey(S::pear.get()));
  CHECK(ev.setVariable(S::plum, U_val(3), false) == Ok);
  CHECK(ev.globalEnv_->containsKey(S::plum.get()));
  U_val v;
  ev.lookup(&v, S::apple);
  CHECK(stringifiedForm(v) == "1");

  // A chain that a script bent into a circle still ends.
  outer->setAtKey(ES::U_parentEnv.get(), U_val(inner));
  ev.lookup(&v, S::zoomForFullEffect);
  CHECK(v.isUndefined());
  outer->setAtKey(ES::U_parentEnv.get(), U_val(ev.globalEnv_));
  ev.setEnvironment(ev.globalEnv_);
  U_evaluator::releaseEnvironment(inner);
  CHECK(inner == nullptr);
  U_evaluator::releaseEnvironment(outer);

  EvalOutcome o = evalOn(ev, u"[let [[x 1]] [setq U_parentEnv [let [[y 2]] U_parentEnv]] nothingBound]");
  CHECK(o.value == "undefined");
  CHECK(o.error == "");
}

TEST_CASE("Lookups along a chain see keys added at any time, in any place, in copies and in buckets", "[u_evaluator]") {
  U_evaluator ev;
  U_map* outer = ev.newEnvironment(ev.globalEnv_);
  U_map* inner = ev.newEnvironment(outer);
  auto lookupFrom = [&](U_map* env, U_symbol* symbol) {
    U_val v;
    U::lookupInEnvironments(&v, symbol, env);
    return stringifiedForm(v);
  };
  // Searched once while unbound, then bound: the later search finds it.
  CHECK(lookupFrom(inner, S::apple) == "undefined");
  outer->setAtKey(S::apple.get(), U_val(1));
  CHECK(lookupFrom(inner, S::apple) == "1");
  inner->setAtKey(S::apple.get(), U_val(2));
  CHECK(lookupFrom(inner, S::apple) == "2");

  // An environment a script built holds its parent after other keys.
  U_val built(false, new U_map);
  built.u_.map->setAtKey(S::pear.get(), U_val(3));
  built.u_.map->setAtKey(ES::U_parentEnv.get(), U_val(outer));
  CHECK(lookupFrom(built.u_.map, S::apple) == "1");
  CHECK(lookupFrom(built.u_.map, S::pear) == "3");
  CHECK(lookupFrom(built.u_.map, S::tx_plus) == lookupFrom(ev.globalEnv_, S::tx_plus));

  // Many keys in one small environment: every one is found, and a symbol
  // none of them is goes on to the parent.
  std::vector<U_symbol*> many;
  for (int i = 0; i < 16; ++i) {
    std::u16string name = u"lookupKey" + std::u16string(1, char16_t(u'a' + i));
    many.push_back(U::internSymbol(name.c_str()));
    inner->setAtKey(many.back(), U_val(100 + i));
  }
  REQUIRE(inner->numBuckets_ == 0);
  for (int i = 0; i < 16; ++i) CHECK(lookupFrom(inner, many[i]) == std::to_string(100 + i));
  CHECK(lookupFrom(inner, S::pear) == "undefined");
  outer->setAtKey(S::pear.get(), U_val(4));
  CHECK(lookupFrom(inner, S::pear) == "4");

  // A copy holds the same keys.
  U_val copy(false, outer->newClone());
  CHECK(lookupFrom(copy.u_.map, S::apple) == "1");
  CHECK(lookupFrom(copy.u_.map, S::pear) == "4");
  CHECK(lookupFrom(copy.u_.map, many[3]) == "undefined");

  // Grown past its small node, an environment moves its keys to buckets
  // (the small node is emptied): they are all found there, old and new.
  for (U_symbol* symbol : many) outer->setAtKey(symbol, U_val(7));
  REQUIRE(outer->numBuckets_ != 0);
  outer->setAtKey(S::plum.get(), U_val(6));
  CHECK(lookupFrom(copy.u_.map, many[3]) == "undefined");
  for (U_symbol* symbol : many) CHECK(lookupFrom(outer, symbol) == "7");
  CHECK(lookupFrom(inner, many[3]) == "103");
  CHECK(lookupFrom(inner, S::pear) == "4");
  CHECK(lookupFrom(inner, S::plum) == "6");
  CHECK(lookupFrom(inner, S::tx_plus) == lookupFrom(ev.globalEnv_, S::tx_plus));

  U_evaluator::releaseEnvironment(inner);
  U_evaluator::releaseEnvironment(outer);
}

TEST_CASE("Definitions and the functions the machine may call", "[u_evaluator]") {
  U_evaluator ev;
  U_map* plus = ev.globalEnv_->mapAtKey(S::tx_plus.get());
  REQUIRE(plus);
  std::vector<std::string> keys;
  for (U_mapIterator it = plus->begin(); !it.atEnd(); it.next()) keys.push_back(stringifiedForm(it.getKey()));
  const std::vector<std::string> functionKeys{"U_funcEvalArgs", "U_funcPointer", "U_macroFuncPointer", "u_name",
                                              "U_funcConfig"};
  CHECK(keys == functionKeys);
  U_map* quote = ev.globalEnv_->mapAtKey(S::quote.get());
  CHECK_FALSE(quote->containsKey(ES::U_macroFuncPointer.get()));
  U_map* ifMap = ev.globalEnv_->mapAtKey(ES::n_if.get());
  CHECK_FALSE(ifMap->containsKey(ES::U_funcPointer.get()));

  // The global environment holds the built-ins in their order of definition.
  std::vector<std::string> names;
  for (U_mapIterator it = ev.globalEnv_->begin(); !it.atEnd(); it.next()) {
    std::string k = stringifiedForm(it.getKey());
    if (k != "U_labels") names.push_back(k);
  }
  REQUIRE(names.size() > 30);
  std::vector<std::string> head(names.begin(), names.begin() + 30);
  const std::vector<std::string> first{"=",
                                       "*",
                                       "/",
                                       "-",
                                       "+",
                                       "<",
                                       "compare",
                                       "compareUndefinedAsZeros",
                                       "compareUndefinedAsZero",
                                       "reverseCompare",
                                       "<=",
                                       "!=",
                                       "not",
                                       ">",
                                       ">=",
                                       "pointer",
                                       "logIor",
                                       "logXor",
                                       "logAnd",
                                       "logNot",
                                       "zero",
                                       "pprint",
                                       "mprint",
                                       "qprint",
                                       "sprint",
                                       "read",
                                       "pushEnd",
                                       "debug",
                                       "format",
                                       "div"};
  CHECK(head == first);
  CHECK(names.back() == "U_backquote");

  // Only functions registered for their role are called.
  U_val stepAsNative = U_val::newMap({U_val(ES::U_funcPointer.get()), U_val(U::functionPointerValue(U::evalExpr))});
  ev.setVariable(S::apple, stepAsNative, false);
  CHECK(evalOn(ev, u"[apple 1]").error == "Null function pointer.");
  U_val nativeAsMacro = U_val::newMap(
      {U_val(ES::U_macroFuncPointer.get()), plus->valAtKey(ES::U_funcPointer.get()), U_val(S::u_name.get()), U_val(1)});
  ev.setVariable(S::apple, nativeAsMacro, false);
  CHECK(evalOn(ev, u"[apple 1]").error == "Null function pointer.");
  CHECK(U::isNativeHandle(U::functionPointerValue(U::evalExpr), U::RoleStep));
  CHECK_FALSE(U::isNativeHandle(U::functionPointerValue(U::evalExpr), U::RoleNative));
  // A copy of a genuine function map is as good as the original.
  CHECK(evalOn(ev, u"[[mapFromArray [array [array 'U_funcPointer [valueAt + 'U_funcPointer]]]] 2 3]").value == "5");

  // Natives defined by the application, with and without a configuration.
  ev.defineFunction(U::internSymbol(u"nested"), evaluateNested, true);
  CHECK(evalOn(ev, u"[nested '[+ 1 1]]").value == "[2 false]");
  U_val f;
  U::newFunctionMap(&f, U_val(), evaluateNested);
  CHECK(stringifiedForm(f.u_.map->valAtKey(S::u_name.get())) == "lambda");
}

TEST_CASE("Closure records", "[u_evaluator]") {
  U_evaluator ev;
  U_val params = U::read(u"[x]");
  U_val record(false, U::newClosureConfig(ev.globalEnv_, U_val(7), params.u_.array));
  U_map* env;
  U_val body;
  U_array* formals;
  U::unpackClosureConfig(record, &env, &body, &formals);
  CHECK(env == ev.globalEnv_);
  CHECK(stringifiedForm(body) == "7");
  CHECK(formals == params.u_.array);
  U::unpackClosureConfig(U_val(3), &env, &body, &formals);
  CHECK(env == nullptr);
  CHECK(formals == nullptr);
  CHECK(body.isUndefined());
  record.u_.array->setAtIndex(0, U_val(1));
  CHECK(evalOn(ev, u"[lambda [x] 7]").error == "");
}

TEST_CASE("The trace line of a running evaluation", "[u_evaluator]") {
  U_evaluator ev;
  CHECK(traceOf(ev) == " : undefined (undefined)");
  ev.start(readForm(
      u"[progn [setq hang [lambda[x][+ 1 [hang x]]]] [hang [array \"a long text that makes this datum long\" 1 2]]]"));
  CHECK(traceOf(ev) ==
        "initialMacroExpandAndEval : undefined ([progn [setq hang [lambda [x] [+ 1 [hang x]]]] [hang [array \"a long "
        "text that makes this datum long\" 1 2]]])");
  ev.step();
  ev.step();
  for (int i = 0; i < 3; ++i) ev.step();
  std::string t = traceOf(ev);
  uint32_t labels = 1;
  for (size_t p = t.find(" --> "); p != std::string::npos; p = t.find(" --> ", p + 1)) ++labels;
  CHECK(labels == ev.numFrames());
  CHECK(t.rfind("evalProgn --> evalLambdaBody --> evalExpr", 0) == 0);

  // A long datum is cut after 40 characters.
  ev.pushFrame(U::evalExpr, U::read(u"[\"0123456789\" \"0123456789\" \"0123456789\" \"0123456789\"]"), ev.env_);
  t = traceOf(ev);
  size_t colon = t.find(" : ");
  REQUIRE(colon != std::string::npos);
  CHECK(t.substr(colon, 48) == " : [\"0123456789\" \"0123456789\" \"0123456789\" ... (");
  // A frame of a function without a label.
  U_val labels2 = ev.globalEnv_->valAtKey(ES::U_labels.get());
  ev.globalEnv_->setAtKey(ES::U_labels.get(), U_val::newMap());
  CHECK(traceOf(ev).rfind("??? --> ???", 0) == 0);
  ev.globalEnv_->setAtKey(ES::U_labels.get(), labels2);
}

TEST_CASE("collectGarbage and clear free the evaluator's cycles", "[u_evaluator]") {
  U_evaluator ev;
  EvalOutcome o = evalOn(ev, u"[let [[a [lambda[] 3]]][setq a '[]] 4]");
  CHECK(o.value == "4");
  CHECK(ev.cycleCandidates_->length() == 2);
  CHECK(ev.collectGarbage() == Ok);
  CHECK(ev.cycleCandidates_->length() == 1);
  CHECK(ev.env_ == ev.globalEnv_);
  // Environments that a stored closure still needs are kept.
  o = evalOn(ev, u"[progn [setq keep [let [[a '[1]]] [setq a '[2]] [lambda [] a]]] [keep]]");
  CHECK(o.value == "[2]");
  ev.collectGarbage();
  CHECK(ev.cycleCandidates_->length() == 2);
  CHECK(evalOn(ev, u"[keep]").value == "[2]");
  ev.clear();
  CHECK(ev.cycleCandidates_ == nullptr);
  CHECK(ev.env_ == nullptr);
}

namespace {

void timesTen(U_array* args, const U_val&, U_evaluator* ev) {
  const U_val& v = args->valueSlots()[args->slotOf(0)];
  ev->setValue(U_val(v.isInt() ? v.u_.i * 10 : -1));
}

}  // namespace

// A function map the machine has called and that was then freed may have
// its place taken by a new map of another layout: the new map's own entries
// are the ones read.
TEST_CASE("A function map made where a called one was freed is read afresh", "[u_evaluator]") {
  U_evaluator ev;
  REQUIRE(evalOn(ev, u"[progn [setq f [lambda [x] [+ x 1]]] [setq g [lambda [x] [- x 1]]] [f 1]]").value == "2");
  U_symbol* f = U::internSymbol(u"f");
  const void* freed = ev.lookupMap(f);
  REQUIRE(freed);
  // The same function (the closure application) with the other closure's
  // record, its keys at other places, and then another native function.
  U_val record = ev.lookupMap(U::internSymbol(u"g"))->valAtKey(ES::U_funcConfig.get());
  for (int round = 0; round < 2; ++round) {
    INFO("round " << round);
    REQUIRE(evalOn(ev, u"[setq f 0]").value == "0");
    // Maps made until one lands where the called one was (the pool hands
    // back the block freed last), so that the address is reused.
    std::vector<U_val> held;
    bool reused = false;
    for (int i = 0; i < 64 && !reused; ++i) {
      U_val m(false, new U_map);
      reused = m.u_.map == freed;
      if (!reused) held.push_back(m);
    }
    held.clear();
    if (round == 0) {
      U_map::defineBuiltin(ev.globalEnv_, f, U::evalLambda, true, U::macroExpandArgs, record);
      CHECK(evalOn(ev, u"[f 1]").value == "0");
    } else {
      U_map::defineBuiltin(ev.globalEnv_, f, timesTen, true, nullptr, U_val());
      CHECK(evalOn(ev, u"[f 4]").value == "40");
    }
    INFO("the address was reused: " << (ev.lookupMap(f) == freed));
    freed = ev.lookupMap(f);
    CHECK(evalOn(ev, u"[progn [setq h f] [h 7]]").value == (round == 0 ? "6" : "70"));
    evalOn(ev, u"[setq h 0]");
  }
}

namespace {

// Where the machine stood natively each time probe ran.
struct ProbeRecord {
  int32_t nativeDepth;
  uintptr_t stackAddress;
};
std::vector<ProbeRecord> gProbes;

[[gnu::noinline]] void probe(U_array*, const U_val&, U_evaluator* ev) {
  volatile char marker = 0;
  gProbes.push_back(ProbeRecord{ev->nativeDepth_, reinterpret_cast<uintptr_t>(&marker)});
  ev->setValue(U_val(static_cast<int>(marker)));
}

}  // namespace

// A chain of tail calls runs its bodies one after another at a constant
// native stack depth, while the machine counts the native depth each body
// would have had inside its call: steps, results and errors are those of
// running every body inside its call.
TEST_CASE("Function maps the program builds are numbered once; edited ones are still read right", "[u_evaluator]") {
  U_evaluator ev;
  REQUIRE(evalOn(ev, u"[progn [setq f [lambda [x] [+ x 1]]] [setq g [lambda [x] [* x 3]]] [f 1]]").value == "2");
  U_map* f = ev.lookupMap(U::internSymbol(u"f"));
  U_map* g = ev.lookupMap(U::internSymbol(u"g"));
  U_map* plus = ev.lookupMap(S::tx_plus);
  REQUIRE((f && g && plus));
  CHECK(f->functionSerial() != 0);
  CHECK(g->functionSerial() != 0);
  CHECK(plus->functionSerial() != 0);
  CHECK(f->functionSerial() != g->functionSerial());
  CHECK(f->functionSerial() != plus->functionSerial());
  U_val clone(false, f->newClone());
  CHECK(clone.u_.map->functionSerial() == 0);
  U_val plain(false, new U_map);
  CHECK(plain.u_.map->functionSerial() == 0);

  // Called often enough to be remembered, then edited between calls: keys
  // added after the ones read, the configuration swapped for another
  // closure's, the evaluation flag turned off (the argument then comes
  // unevaluated, as a form).
  CHECK(evalOn(ev, u"[progn [f 1] [f 2] [f 3]]").value == "4");
  CHECK(evalOn(ev, u"[progn [setf [valueAt f 'note] 1] [setf [valueAt f 'other] 2] [f 10]]").value == "11");
  CHECK(evalOn(ev, u"[progn [setf [valueAt f 'U_funcConfig] [valueAt g 'U_funcConfig]] [f 10]]").value == "30");
  CHECK(evalOn(ev, u"[progn [setf [valueAt f 'U_funcEvalArgs] false] [f [quote 10]]]").error != "");
  CHECK(evalOn(ev, u"[progn [setf [valueAt f 'U_funcEvalArgs] true] [f 5]]").value == "15");
  // A copy (no number of its own) is called the same way, read from its own
  // keys.
  U_val copy(false, ev.lookupMap(U::internSymbol(u"f"))->newClone());
  REQUIRE(copy.u_.map->functionSerial() == 0);
  ev.globalEnv_->setAtKey(U::internSymbol(u"c"), copy);
  CHECK(evalOn(ev, u"[progn [c 1] [c 2]]").value == "6");
}

TEST_CASE("A function map made in the very place of a called one is read from its own keys", "[u_evaluator]") {
  // The place is reused for certain: the map is taken down and a new one
  // built in its memory, while the binding keeps its one reference.
  U_evaluator ev;
  U_symbol* t = U::internSymbol(u"tenTimes");
  U_map::defineBuiltin(ev.globalEnv_, t, timesTen, true, U::macroExpandArgs, U_val());
  U_map* place = ev.lookupMap(t);
  REQUIRE(place);
  CHECK(evalOn(ev, u"[progn [tenTimes 1] [tenTimes 2] [tenTimes [+ 1 2]]]").value == "30");
  for (bool numbered : {false, true}) {
    INFO("the new map numbered: " << numbered);
    place->~U_map();
    U_map* m = ::new (static_cast<void*>(place)) U_map;
    // The function where it was, its evaluation flag where the old map held
    // its configuration (and off): the argument comes as its form.
    m->setAtKey(ES::U_funcConfig.get(), U_val());
    m->setAtKey(ES::U_funcPointer.get(), U_val(U::functionPointerValue(timesTen)));
    m->setAtKey(ES::U_funcEvalArgs.get(), U_val(false));
    if (numbered) m->giveFunctionSerial();
    REQUIRE(ev.lookupMap(t) == place);
    CHECK(evalOn(ev, u"[tenTimes [+ 1 2]]").value == "-1");
    CHECK(evalOn(ev, u"[tenTimes 4]").value == "40");
  }
}

TEST_CASE("Tail calls run at a constant native stack depth and keep their steps", "[u_evaluator]") {
  const StepCase cases[] = {
      {u"[progn [setq loop [lambda [i acc] [cond [[= i 0] acc] [true [loop [- i 1] [+ acc 2]]]]]] [loop 100000 0]]",
       4085, "200000", ""},
      {u"[progn [setq down [lambda [n] [if [= n 0] 'done [down [- n 1]]]]] [down 5000]]", 209, "done", ""},
      // In a let's body, in a progn's last form, after other clause forms.
      {u"[progn [setq f [lambda [n acc] [let [[m [- n 1]]] [if [< m 0] acc [f m [+ acc n]]]]]] [f 3000 0]]", 188,
       "4501500", ""},
      {u"[progn [setq c 0] [setq g [lambda [n] [progn [setq c [+ c 1]] [cond [[= n 0] c] [true [g [- n 1]]]]]]] [g "
       u"2000]]",
       6003, "2001", ""},
      {u"[progn [setq t2 [lambda [n] [cond [[= n 0] 0] [true [doTimes [i 1] 0] [t2 [- n 1]]]]]] [t2 500]]", 43, "0",
       ""},
      // Calls that are not tail calls inside the loop, and two closures calling each other.
      {u"[progn [setq sq [lambda [x] [* x x]]] [setq s [lambda [n acc] [cond [[= n 0] acc] [true [s [- n 1] [+ acc "
       u"[sq n]]]]]]] [s 1000 0]]",
       1504, "333833500", ""},
      {u"[progn [setq isEven [lambda [n] [if [= n 0] true [isOdd [- n 1]]]]] [setq isOdd [lambda [n] [if [= n 0] false "
       u"[isEven [- n 1]]]]] [isEven 2001]]",
       4006, "false", ""},
      // Closures made in each round keep that round's value.
      {u"[progn [setq fs [array]] [setq k [lambda [n] [cond [[= n 0] [array [[valueAt fs 0]] [[valueAt fs 2]] [length "
       u"fs]]] [true [pushEnd fs [lambda [] n]] [k [- n 1]]]]]] [k 100]]",
       27, "[100 98 100]", ""},
      {u"[progn [setq w [lambda [n] [cond [[= n 0] 'end] [true [w [- n 1] 'extra]]]]] [w 50]]", 6, "end", ""},
      // An error at the end of a long chain ends the evaluation as before.
      {u"[progn [setq h [lambda [n] [cond [[= n 0] [valueAt 5 'x]] [true [h [- n 1]]]]]] [h 300]]", 0, "undefined",
       "Reference to datum that is not an array or map."},
      // Chains inside a nested evaluation, and a nested evaluation in every round of a chain.
      {u"[valueAt [nested '[progn [setq lp [lambda [i] [cond [[= i 0] 'in] [true [lp [- i 1]]]]]] [lp 300]]] 0]", 0,
       "in", ""},
      {u"[progn [setq q [lambda [i n] [cond [[= i 0] n] [true [q [- i 1] [+ n [valueAt [nested '[+ 1 2]] 0]]]]]]] [q "
       u"100 0]]",
       0, "300", ""},
  };
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"nested"), evaluateNested, true);
  checkStepCases(ev, cases);

  // Each round of this chain probes where it runs: the native depth the
  // machine counts grows round by round within a step as it would if each
  // body ran inside its call, but the native stack stays where it is.
  gProbes.clear();
  ev.defineFunction(U::internSymbol(u"probe"), probe, true);
  Stepped s =
      stepThrough(ev, u"[progn [setq p [lambda [n] [cond [[= n 0] 'done] [true [probe] [p [- n 1]]]]]] [p 200]]");
  CHECK(s.value == "done");
  REQUIRE(gProbes.size() == 200);
  int32_t deepest = 0;
  int32_t rises = 0;
  // Rounds after the first of a step run where the one before ran; a body
  // run inside its call would take a few hundred bytes more of the native
  // stack each round.
  int32_t inPlace = 0;
  for (size_t i = 0; i < gProbes.size(); ++i) {
    deepest = std::max(deepest, gProbes[i].nativeDepth);
    if (i == 0 || gProbes[i].nativeDepth <= gProbes[i - 1].nativeDepth) continue;
    ++rises;
    if (gProbes[i].stackAddress == gProbes[i - 1].stackAddress) ++inPlace;
  }
  CHECK(deepest > U_evaluator::kMaxNativeDepth / 2);
  CHECK(deepest <= U_evaluator::kMaxNativeDepth);
  CHECK(rises > 180);
  CHECK(inPlace > 170);
}

// A built-in whose request for storage is refused.
void refuseNow(U_array*, const U_val&, U_evaluator*) {
  U::refuseStorage(__FILE__, __LINE__, u"a test refuses this many bytes: ", 1e12);
}

// A step that the machine ends because storage was refused deep inside it
// leaves the machine as a fresh one for the next evaluation: the same steps
// for the same work.
TEST_CASE("A refusal of storage inside a step leaves no native depth behind", "[u_evaluator]") {
  const char16_t* loop = u"[progn [setq loop [lambda [i] [cond [[= i 0] 'done] [true [loop [- i 1]]]]]] [loop 1000]]";
  U_evaluator fresh;
  Stepped expected = stepThrough(fresh, loop);
  REQUIRE(expected.value == "done");
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"refuse"), refuseNow, true);
  // Refused inside an application inside a let inside a closure, in a tail chain.
  Stepped refused = stepThrough(
      ev, u"[progn [setq f [lambda [n] [cond [[= n 0] [let [[y 1]] [+ y [refuse]]]] [true [f [- n 1]]]]]] [f 10]]");
  CHECK(refused.error == "Out of memory: a test refuses this many bytes: 1000000000000");
  CHECK(ev.nativeDepth_ == 0);
  Stepped after = stepThrough(ev, loop);
  CHECK(after.value == "done");
  CHECK(after.steps == expected.steps);
}
