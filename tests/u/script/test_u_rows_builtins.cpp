// The built-ins a table of rows leans on (maps of rows by key, valueAt,
// setf into maps and arrays, format, pushEnd) and the global environment's
// remembered slots: results, errors and step counts a script can see.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

std::u16string symbolName(const char* prefix, int n) {
  std::string s = prefix + std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TEST_CASE("a global read and set through remembered slots sees every store while the globals grow", "[u_evaluator]") {
  U_evaluator ev;
  REQUIRE(evalOn(ev, u"[setq rowsCounter 0]").error.empty());
  for (int n = 1; n <= 400; ++n) {
    INFO("round " << n);
    EvalOutcome o = evalOn(ev, u"[setq rowsCounter [+ rowsCounter 1]]");
    REQUIRE(o.error.empty());
    REQUIRE(o.value == std::to_string(n));
    // New globals land in the buckets of the global environment, so the
    // nodes holding earlier ones fill up and move their slots.
    std::u16string name = symbolName("rowsGlobal", n);
    ev.globalEnv_->setAtKey(U::internSymbol(name.c_str()), U_val(n));
  }
  CHECK(evalOn(ev, u"rowsCounter").value == "400");
  CHECK(evalOn(ev, u"[+ rowsGlobal1 rowsGlobal400]").value == "401");
}

namespace {

struct RowCase {
  const char16_t* text;
  const char* value;
  const char* error;  // "" when none
};

template <size_t N>
void checkRowCases(const RowCase (&cases)[N]) {
  for (const RowCase& c : cases) {
    INFO(u8(c.text));
    EvalOutcome o = evalText(c.text);
    CHECK(o.error == c.error);
    if (o.error.empty()) CHECK(o.value == c.value);
  }
}

}  // namespace

// Small maps (inline slots, the 18-slot block) and maps in the bucket phase,
// with every kind of key; a value read out lives on after its map is gone.
TEST_CASE("valueAt reads maps of every size with every key kind", "[u_evaluator]") {
  const RowCase cases[] = {
      {u"[valueAt [map [array 'id 1] [array 'size 2] [array 'name \"n\"]] 'size]", "2", ""},
      {u"[valueAt [map [array 'id 1] [array 'size 2] [array 'name \"n\"]] 'name]", "\"n\"", ""},
      {u"[valueAt [map [array 'id 1] [array 'size 2]] 'other]", "undefined", ""},
      {u"[valueAt [map [array 1 'x] [array 'b 2]] 'b]", "2", ""},
      {u"[valueAt [map [array 1 'x] [array 'b 2]] 1]", "x", ""},
      {u"[valueAt [map [array 1 'x] [array 'b 2]] 2]", "undefined", ""},
      {u"[valueAt [map [array 'a [array 1 2]]] 'a]", "[1 2]", ""},
      {u"[valueAt [map [array 'a [map [array 'b 3]]]] 'a]", "{[b 3]}", ""},
      {u"[valueAt [map [array \"a\" 1] [array 'a 2]] \"a\"]", "1", ""},
      {u"[valueAt [map [array \"a\" 1] [array 'a 2]] 'a]", "2", ""},
      {u"[valueAt [map] 'a]", "undefined", ""},
      {u"[valueAt [map] 0]", "undefined", ""},
      // The 18-slot block and the buckets.
      {u"[let [[m [map]]] [doTimes [i 10] [setf [valueAt m i] [* i i]]] [setf [valueAt m 'k] 'v] "
       u"[array [valueAt m 9] [valueAt m 'k] [valueAt m 10] [valueAt m 'j]]]",
       "[81 v undefined undefined]", ""},
      {u"[let [[m [map]]] [doTimes [i 500] [setf [valueAt m i] [* i 3]]] [setf [valueAt m 'k] 'v] "
       u"[array [valueAt m 0] [valueAt m 499] [valueAt m 'k] [valueAt m 500] [valueAt m 'j] [length m]]]",
       "[0 1497 v undefined undefined 501]", ""},
      {u"[let [[m [map [array 'a 0] [array 'b 1] [array 'c 2] [array 'd 3] [array 'e 4] [array 'f 5] [array 'g 6] "
       u"[array 'h 7] [array 'i 8] [array 'j 9] [array 'k 10] [array 'l 11] [array 'm 12] [array 'n 13] [array 'o 14] "
       u"[array 'p 15] [array 'q 16] [array 'r 17] [array 's 18] [array 't 19]]]] "
       u"[array [valueAt m 'a] [valueAt m 't] [valueAt m 'k] [valueAt m 'zz] [valueAt m 3]]]",
       "[0 19 10 undefined undefined]", ""},
      // Keys a map never holds.
      {u"[valueAt [map [array 'a 1]] 1.5]", "", "Bad key in map reference."},
      {u"[valueAt [map [array 'a 1]] [array 1]]", "", "Bad key in map reference."},
      {u"[valueAt [map [array 'a 1]] [map]]", "", "Bad key in map reference."},
      {u"[valueAt [map [array 'a 1]] undefined]", "", "Bad key in map reference."},
      {u"[valueAt [map [array 'a 1]] true]", "", "Bad key in map reference."},
      {u"[valueAt [map [array 'a 1]]]", "", "Wrong number of args to array or map reference."},
      {u"[valueAt 5 'a]", "", "Reference to datum that is not an array or map."},
      // Arrays: in place, past the end, negative, typed storage.
      {u"[valueAt [array [array 1 2] 'b] 0]", "[1 2]", ""},
      {u"[valueAt [array 'a 'b] 2]", "undefined", ""},
      {u"[valueAt [array 'a 'b] -1]", "undefined", ""},
      {u"[valueAt [array 1.5 2.5] 1]", "2.5", ""},
      {u"[valueAt \"abc\" 1]", "", "Reference to datum that is not an array or map."},
      {u"[valueAt [array 'a 'b] 'x]", "", "Bad index in array reference."},
  };
  checkRowCases(cases);
}
