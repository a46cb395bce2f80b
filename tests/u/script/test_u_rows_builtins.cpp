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
      // A literal that fills the record's slots with mixed key kinds, then grows.
      {u"[let [[m [map [array 1 'a] [array 'b 2] [array 3 'c] [array 'd 4]]]] [setf [valueAt m 'e] 5] "
       u"[array [valueAt m 1] [valueAt m 'b] [valueAt m 'd] [valueAt m 'e] [valueAt m 3] [valueAt m 2] m]]",
       "[a 2 4 5 c undefined {[1 a] [b 2] [3 c] [d 4] [e 5]}]", ""},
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

// Stores into maps by int key (new and present keys, in every phase, with
// and without the flag that lets the old value go) and by other keys.
TEST_CASE("setf into a map by key keeps order, replaces in place and answers the value", "[u_evaluator]") {
  const RowCase cases[] = {
      {u"[let [[m [map]]] [array [setf [valueAt m 3] 'c] [setf [valueAt m 1] 'a] [setf [valueAt m 3] 'C] m]]",
       "[c a C {[3 C] [1 a]}]", ""},
      {u"[let [[m [map]]] [setf [valueAt m -7] [array 1]] [setf [valueAt m 0] 2] m]", "{[-7 [1]] [0 2]}", ""},
      {u"[let [[m [map]]] [doTimes [i 30] [setf [valueAt m [- 29 i]] i]] "
       u"[array [length m] [valueAt m 0] [valueAt m 29] [valueAt [keys m] 0] [valueAt [keys m] 29]]]",
       "[30 29 0 29 0]", ""},
      {u"[let [[m [map]]] [doTimes [i 2000] [setf [valueAt m i] [* 2 i]]] "
       u"[doTimes [i 2000] [setf [valueAt m i] [+ [valueAt m i] 1]]] "
       u"[array [length m] [valueAt m 0] [valueAt m 1999] [valueAt [keys m] 1234]]]",
       "[2000 1 3999 1234]", ""},
      // The flag lets the old value go first; the result is the same map.
      {u"[let [[m [map]]] [setf [valueAt m 5] [array 1 2]] [setf [valueAt m 5] 'x true] m]", "{[5 x]}", ""},
      {u"[let [[m [map]]] [setf [valueAt m 5] [array 1 2]] [setf [valueAt m 5] 'y false] m]", "{[5 y]}", ""},
      {u"[let [[m [map]]] [setf [valueAt m 'k] 1] [setf [valueAt m \"t\"] 2] m]", "{[k 1] [\"t\" 2]}", ""},
      // A map only the form holds; a map stored into itself.
      {u"[setf [valueAt [map] 1] [array 5]]", "[5]", ""},
      {u"[let [[m [map]]] [setf [valueAt m 1] m] [array [length m] [length [valueAt m 1]]]]", "[1 1]", ""},
      {u"[setf [valueAt [map] 1.5] 1]", "", "Bad key for setf to map reference."},
      {u"[setf [valueAt [map] [array]] 1]", "", "Bad key for setf to map reference."},
      {u"[setf [valueAt [map] 'u_objectType] 'x]", "", "Bad key for setf to map reference."},
      {u"[setf [valueAt 5 1] 1]", "", "Reference to datum that is not an array or map."},
  };
  checkRowCases(cases);
}

// The short results built on the stack and the long ones built in place
// read the same; the format text may be a literal or a text array.
TEST_CASE("format of rows: ints, symbols, texts and long results", "[u_evaluator]") {
  const RowCase cases[] = {
      {u"[format \"~p is ~p (~p)\" \"row-7\" 'small 7]", "#[\"row-7 is small (7)\"]", ""},
      {u"[format \"row-~d\" 12345]", "#[\"row-12345\"]", ""},
      {u"[format \"~d|~p|~d\" -2147483648 -1 2147483647]", "#[\"-2147483648|-1|2147483647\"]", ""},
      {u"[format \"~p ~p ~p ~p\" true false undefined 2.5]", "#[\"true false undefined 2.5\"]", ""},
      {u"[format \"~p and ~s\" [array 1 'a] \"q\"]", "#[\"[1 a] and \\\"q\\\"\"]", ""},
      {u"[format \"\"]", "#[\"\"]", ""},
      {u"[format \"no directives\"]", "#[\"no directives\"]", ""},
      {u"[format \"~p ~p\" 1]", "#[\"1 ~p\"]", ""},
      {u"[format [format \"~p~p\" \"~\" \"p!\"] 'x]", "#[\"x!\"]", ""},
      {u"[length [format \"~p~p~p~p\" "
       u"\"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\" "
       u"\"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\" "
       u"\"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\" "
       u"'end]]",
       "304", ""},
      {u"[format 5 1]", "error", ""},
  };
  checkRowCases(cases);
}
