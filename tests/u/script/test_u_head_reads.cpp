// Evaluation at once of integer forms and the reads of their heads: what
// the register and the counts of values are left with, and that a head read
// through the memo of heads follows what a script changes (bindings rebound
// or shadowed, function maps edited or grown into buckets, the global
// environment's slots moved).
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

// A form read once and kept, as a closure body or a loop body is.
struct HeldForm {
  U_val form;
  explicit HeldForm(const char16_t* text) : form(U::readTrusted(text)) {}
};

void run(U_evaluator& ev, const char16_t* text) {
  EvalOutcome out = evalOn(ev, text);
  INFO(u8(text));
  REQUIRE(out.error.empty());
}

}  // namespace

TEST_CASE("An integer form computed at once lets go of what the register held", "[u_evaluator]") {
  U_evaluator ev;
  ev.setEnvironment(ev.globalEnv_);
  const char16_t* forms[] = {u"[+ 1 2]", u"[< 1 2]", u"[logAnd 6 3]"};
  const char* values[] = {"3", "true", "2"};
  for (size_t i = 0; i < 3; ++i) {
    INFO(u8(forms[i]));
    HeldForm f(forms[i]);
    U_val held(false, new U_map);
    U_map* m = held.u_.map;
    U_val array(false, new U_array);
    U_array* a = array.u_.array;
    // Once a map, once an array: each is given back.
    if (i % 2) {
      ev.value_ = array;
      REQUIRE(a->refCount() == 2);
    } else {
      ev.value_ = held;
      REQUIRE(m->refCount_ == 2);
    }
    REQUIRE(ev.valueAtOnce(f.form));
    CHECK(stringifiedForm(ev.value_) == values[i]);
    CHECK(m->refCount_ == 1);
    CHECK(a->refCount() == 1);
  }
}

TEST_CASE("Values computed at once for an integer built-in or a map of pairs keep their counts", "[u_evaluator]") {
  // x's array flows through arguments computed at once: into the
  // arguments of = (not two integers, so the built-in is called), of +
  // (which raises an error there, left to the general path) and into the
  // values of a map made from pairs. After each evaluation the array is held
  // by the binding and by the test alone.
  U_evaluator ev;
  ev.setEnvironment(ev.globalEnv_);
  U_val x(false, new U_array);
  U_array* a = x.u_.array;
  a->push(U_val(1));
  ev.setVariable(U::internSymbol(u"atOnceCounted"), x, false);
  REQUIRE(a->refCount() == 2);
  struct Case {
    const char16_t* text;
    const char* value;
  };
  const Case cases[] = {
      {u"[= [valueAt [array atOnceCounted] 0] [valueAt [array atOnceCounted] 0]]", "true"},
      {u"[= [valueAt [array atOnceCounted] 0] 5]", "false"},
      {u"[+ [valueAt [array atOnceCounted] 0] 1]", ""},
      {u"[map [array 'a [valueAt [array atOnceCounted] 0]] [array 'b 2]]", "{[a [1]] [b 2]}"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    HeldForm f(c.text);
    bool done = ev.valueAtOnce(f.form);
    CHECK(done == (*c.value != 0));
    CHECK_FALSE(ev.hasError());
    if (done) CHECK(stringifiedForm(ev.value_) == c.value);
    ev.value_ = U_val();
    CHECK(a->refCount() == 2);
  }
}

namespace {

// A new symbol name (prefix plus letters) whose key bit is the given one.
std::u16string nameWithKeyBit(const char16_t* prefix, uint8_t keyBit, int skip = 0) {
  for (int i = 0; i < 20000; ++i) {
    std::u16string name = prefix + std::u16string(1, char16_t(u'a' + i % 26)) +
                          std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676));
    if (U::internSymbol(name.c_str())->keyBitIndex_ == keyBit && skip-- == 0) return name;
  }
  return u"";
}

}  // namespace

TEST_CASE("A head nested in an evaluation at once is found past variables that share its key bit", "[u_evaluator]") {
  // Heads read inside an application made at once ([progn ...] has its
  // argument evaluated so), from environments where another key has the
  // head's bit: a variable with the same bit, or the parent key that every
  // environment the machine makes holds.
  U_evaluator ev;
  const uint8_t parentBit = U::internSymbol(u"U_parentEnv")->keyBitIndex_;
  const std::u16string head = nameWithKeyBit(u"bitHead", uint8_t((parentBit + 7) % 32));
  const std::u16string twin = nameWithKeyBit(u"bitTwin", U::internSymbol(head.c_str())->keyBitIndex_);
  const std::u16string other = nameWithKeyBit(u"bitOther", uint8_t((parentBit + 13) % 32));
  const std::u16string parentTwin = nameWithKeyBit(u"bitParent", parentBit);
  REQUIRE_FALSE(head.empty());
  REQUIRE_FALSE(twin.empty());
  REQUIRE_FALSE(other.empty());
  REQUIRE_FALSE(parentTwin.empty());
  run(ev, (u"[setq " + head + u" +]").c_str());
  run(ev, (u"[setq " + parentTwin + u" -]").c_str());
  struct Case {
    std::u16string text;
    const char* value;
  };
  const Case cases[] = {
      // The twin shares the head's bit but is another key: the global +.
      {u"[let [[" + twin + u" 5]] [progn [array [" + head + u" 1 " + twin + u"]]]]", "[6]"},
      {u"[let [[" + twin + u" 5]] [let [[" + other + u" 1]] [progn [array [" + head + u" " + other + u" " + twin +
           u"]]]]]",
       "[6]"},
      // The head rebound further out than the twin: that binding, not +.
      {u"[let [[" + head + u" *]] [let [[" + twin + u" 5]] [progn [array [" + head + u" 2 " + twin + u"]]]]]", "[10]"},
      {u"[let [[" + twin + u" 5]] [let [[" + head + u" *]] [progn [array [" + head + u" 2 " + twin + u"]]]]]", "[10]"},
      // A head with the parent key's bit: the global -, or a let's *.
      {u"[let [[" + other + u" 1]] [progn [array [" + parentTwin + u" 5 " + other + u"]]]]", "[4]"},
      {u"[let [[" + parentTwin + u" *]] [let [[" + other + u" 2]] [progn [array [" + parentTwin + u" 5 " + other +
           u"]]]]]",
       "[10]"},
      // In a closure's activation as well.
      {u"[progn [setq bitClosure [lambda [" + twin + u"] [progn [array [" + head + u" 1 " + twin + u"] [" + parentTwin +
           u" 1 " + twin + u"]]]]] [bitClosure 4]]",
       "[5 -3]"},
      {u"[progn [setq bitClosure [lambda [" + head + u" " + parentTwin + u"] [progn [array [" + head + u" 3 2] [" +
           parentTwin + u" 3 2]]]]] [bitClosure * logAnd]]",
       "[6 2]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text.c_str()));
    EvalOutcome out = evalOn(ev, c.text.c_str());
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
  // The same heads read as the head of the application the machine begins
  // (a let's last form), not nested in one made at once.
  const Case direct[] = {
      {u"[let [[" + twin + u" 5]] [" + head + u" 1 " + twin + u"]]", "6"},
      {u"[let [[" + twin + u" 5]] [let [[" + other + u" 1]] [" + head + u" " + other + u" " + twin + u"]]]", "6"},
      {u"[let [[" + head + u" *]] [let [[" + twin + u" 5]] [" + head + u" 2 " + twin + u"]]]", "10"},
      {u"[let [[" + twin + u" 5]] [let [[" + head + u" *]] [" + head + u" 2 " + twin + u"]]]", "10"},
      {u"[let [[" + other + u" 1]] [" + parentTwin + u" 5 " + other + u"]]", "4"},
      {u"[let [[" + parentTwin + u" *]] [let [[" + other + u" 2]] [" + parentTwin + u" 5 " + other + u"]]]", "10"},
      {u"[progn [setq bitClosure [lambda [" + head + u" " + parentTwin + u"] [array [" + head + u" 3 2] [" +
           parentTwin + u" 3 2]]]] [bitClosure * logAnd]]",
       "[6 2]"},
  };
  for (const Case& c : direct) {
    INFO(u8(c.text.c_str()));
    EvalOutcome out = evalOn(ev, c.text.c_str());
    CHECK(out.error.empty());
    CHECK(out.value == c.value);
  }
}

TEST_CASE("A head read through the memo follows its function map edited and grown into buckets", "[u_evaluator]") {
  // An evaluator of its own: its built-in maps are edited here.
  U_evaluator ev;
  HeldForm sum(u"[+ 3 4]");
  HeldForm nested(u"[array [+ 3 4] [+ 1 1]]");
  auto atOnce = [&ev](const HeldForm& f) {
    ev.setEnvironment(ev.globalEnv_);
    REQUIRE(ev.valueAtOnce(f.form));
    return stringifiedForm(ev.value_);
  };
  // Read twice: the second read comes from the memo.
  CHECK(atOnce(sum) == "7");
  CHECK(atOnce(sum) == "7");
  CHECK(atOnce(nested) == "[7 2]");
  // The function slot of + made *'s: the same map, another function.
  run(ev, u"[setf [valueAt + 'U_funcPointer] [valueAt * 'U_funcPointer]]");
  CHECK(atOnce(sum) == "12");
  CHECK(atOnce(nested) == "[12 1]");
  CHECK(evalOn(ev, u"[+ 3 4]").value == "12");
  // Enough keys added for the map to spread over buckets: its entries are
  // found there, and read so from then on.
  run(ev, u"[doTimes [i 30] [setf [valueAt + i] i]]");
  CHECK(atOnce(sum) == "12");
  CHECK(atOnce(sum) == "12");
  CHECK(atOnce(nested) == "[12 1]");
  run(ev, u"[setf [valueAt + 'U_funcPointer] [valueAt - 'U_funcPointer]]");
  CHECK(atOnce(sum) == "-1");
  CHECK(atOnce(nested) == "[-1 0]");
  CHECK(evalOn(ev, u"[+ 3 4]").value == "-1");
}

TEST_CASE("A head read through the memo is read again where the global environment moved its slots", "[u_evaluator]") {
  U_evaluator ev;
  ev.setEnvironment(ev.globalEnv_);
  HeldForm f(u"[atOnceMovedHead 20 3]");
  run(ev, u"[setq atOnceMovedHead -]");
  REQUIRE(ev.valueAtOnce(f.form));
  CHECK(stringifiedForm(ev.value_) == "17");
  // Enough new globals for the global environment's buckets to grow (its
  // slots move, the head's among them), then the head bound anew in its
  // new slot: the memory of the old one must not be read.
  const uint32_t epoch = U_map::bucketLayoutEpoch;
  std::u16string text = u"[progn";
  for (int i = 0; i < 3000; ++i)
    text += u" [setq atOnceMoved" + std::u16string(1, char16_t(u'a' + i % 26)) +
            std::u16string(1, char16_t(u'a' + i / 26 % 26)) + std::u16string(1, char16_t(u'a' + i / 676)) + u" 1]";
  text += u"]";
  run(ev, text.c_str());
  CHECK(U_map::bucketLayoutEpoch != epoch);
  run(ev, u"[setq atOnceMovedHead *]");
  ev.setEnvironment(ev.globalEnv_);
  REQUIRE(ev.valueAtOnce(f.form));
  CHECK(stringifiedForm(ev.value_) == "60");
  run(ev, u"[setq atOnceMovedHead logIor]");
  ev.setEnvironment(ev.globalEnv_);
  REQUIRE(ev.valueAtOnce(f.form));
  CHECK(stringifiedForm(ev.value_) == "23");
}
