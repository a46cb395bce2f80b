// Evaluation at once of integer forms and the reads of their heads: what
// the register gets, and that a head read through the memo of heads follows
// every change a script can make (bindings rebound or shadowed, function
// maps edited, maps freed and their addresses reused).
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

// A form read once and kept, as a closure body or a loop body is.
struct HeldForm {
  U_val form;
  explicit HeldForm(const char16_t* text) : form(U::readTrusted(text)) {}
};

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
