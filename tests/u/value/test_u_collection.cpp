// Collection functions, the recursion guard and the self-test comparisons.
#include <catch.hpp>

#include <string>

#include "sort_test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_collection.h"
#include "u/value/u_recursion_guard.h"

namespace {

// Exercises map and flatMap over nested, shared and self-containing values, then the recursion
// guard's depth counting and the self-test comparisons with their log output. Results are mostly
// compared as printed text, so 1 squared shows as 1.0 because square computes in double.
// Comparisons that are meant to fail run under a LogCapture, which takes the log sink for its
// lifetime.
U_val square(const U_val& v) {
  double d = 0;
  return v.doublePermissive(&d) == Ok ? U_val(d * d) : U_val();
}

// Collects what the log sink receives while it lives.
struct LogCapture {
  std::string text;
  LogCapture() {
    // The sink holds this, so a capture must stay where it was built. Clearing afterwards makes
    // text start empty even if installing the sink delivers something.
    U::setLogSink([this](const char* b, int n) { text.append(b, size_t(n)); });
    text.clear();
  }
  // Installs an empty sink, not the one that was there before, so captures must not be nested: the
  // inner one's end would cut off the outer.
  ~LogCapture() { U::setLogSink(U_logSink()); }
};

}  // namespace

TEST_CASE("U::map over arrays and maps", "[collection]") {
  CHECK(shown(U::map(readArray(u"[1 2 3 4]"), square)) == "[1.0 4.0 9.0 16.0]");
  CHECK(shown(U::map(U::readTrusted(u"{[a 1] [b 2] [c 3] [d 4]}"), square)) == "{[a 1.0] [b 4.0] [c 9.0] [d 16.0]}");
  CHECK(shown(U::map(readArray(u"[]"), square)) == "[]");
  U_array* ints = new U_array(3, 4);
  CHECK(shown(U::map(U_val(ints), square)) == "[9.0 16.0]");
  // The temporary U_val and map have let go by now, leaving the one reference that the release
  // below gives up.
  CHECK(ints->refCount() == 1);
  U_array::release(ints);
}

TEST_CASE("U::map of a map survives a function that adds keys to it", "[collection]") {
  U_val m = U::readTrusted(u"{[a 1] [b 2]}");
  int n = 0;
  U_val result = U::map(m, [&](const U_val& v) {
    m.u_.map->setAtKey(100 + n++, U_val(0));
    return v;
  });
  // The two calls add keys 100 and 101 to the source during the walk; neither may show up in the
  // result, while the source grows from 2 to 4.
  CHECK(shown(result) == "{[a 1] [b 2]}");
  CHECK(m.u_.map->length() == 4);
}

TEST_CASE("U::flatMap visits every leaf depth first", "[collection]") {
  CHECK(shown(U::flatMap(readArray(u"[1 2 3 {[a 1] [b 2] [c 3] [d [4 5 6]]} ]"), square)) ==
        "[1.0 4.0 9.0 1.0 4.0 9.0 16.0 25.0 36.0]");
  CHECK(shown(U::flatMap(U::readTrusted(u"{[a []] [b {}]}"), square)) == "[]");
  CHECK(shown(U::flatMap(readArray(u"[\"x\" a]"), [](const U_val& v) { return v; })) == "[\"x\" a]");
}

TEST_CASE("U::flatMap steps over a container met again inside itself", "[collection]") {
  U_array* a = new U_array(1, 2);
  a->pushArray(a);  // a cycle: a holds itself
  U_array* b = new U_array(3);
  a->pushArray(b);
  a->pushArray(b);  // shared twice without a cycle: both visits count
  // The two references held by a keep b alive from here on.
  U_array::release(b);
  CHECK(shown(U::flatMap(U_val(a), square)) == "[1.0 4.0 9.0 9.0]");
  // Without this the reference a holds to itself would keep its count above zero after the
  // release.
  a->setLength(0);  // breaks the cycle
  U_array::release(a);
}

TEST_CASE("pushAndReturn and U_val::push", "[collection]") {
  U_val a(false, new U_array);
  CHECK(shown(U::pushAndReturn(a.u_.array, sym(u"x"))) == "x");
  a.push(U_val(2));
  CHECK(shown(a) == "[x 2]");
}

namespace {

// Calls itself with its argument plus 2 only while it is the outermost call
// for its key.
int guarded(int n) {
  // Static, so nested calls share one address as key. guarded(0) is outermost and calls
  // guarded(2), which is at depth 2 and returns 2. A plain local would make each call outermost
  // and recurse without end.
  static int key;
  U_recursionGuard guard(&key);
  if (U_recursionGuard::isOutermost(&key)) return guarded(n + 2);
  return n;
}

}  // namespace

TEST_CASE("recursion guard", "[collection]") {
  CHECK(guarded(0) == 2);
  CHECK(U_recursionGuard::numKeys() == 0);
  int a, b;
  {
    U_recursionGuard ga(&a);
    CHECK(U_recursionGuard::isOutermost(&a));
    CHECK_FALSE(U_recursionGuard::isOutermost(&b));
    {
      U_recursionGuard gb(&b);
      U_recursionGuard ga2(&a);
      CHECK_FALSE(U_recursionGuard::isOutermost(&a));
      CHECK(U_recursionGuard::depth(&a) == 2);
      CHECK(U_recursionGuard::isOutermost(&b));
      // Three guards are alive but only two distinct keys, since a is held twice.
      CHECK(U_recursionGuard::numKeys() == 2);
    }
    CHECK(U_recursionGuard::isOutermost(&a));
    CHECK(U_recursionGuard::depth(&b) == 0);
  }
  CHECK(U_recursionGuard::numKeys() == 0);
}

TEST_CASE("testStringified and testWcscmp", "[collection]") {
  U_val v = readArray(u"[1 2]");
  struct Case {
    const char16_t* expected;
    int result;
    const char* logged;  // null: nothing logged
  };
  // An expected text that is a proper prefix of the actual one, such as "[1" or the empty text, is
  // reported as extra characters; other mismatches log plain fail.
  const Case cases[] = {
      {u"[1 2]", 0, nullptr},
      {u"[1", 1, "fail because extra characters\nwas      = [1 2]\nexpected = [1\n"},
      {u"[1 2 3]", 1, "fail\nwas      = [1 2]\nexpected = [1 2 3]\n"},
      {u"[1 3]", 1, "fail\nwas      = [1 2]\nexpected = [1 3]\n"},
      {u"", 1, "fail because extra characters\nwas      = [1 2]\nexpected = \n"},
  };
  for (const Case& c : cases) {
    INFO("expected " << u8(c.expected));
    std::string stringified, wcscmp;
    {
      LogCapture log;
      CHECK(testStringified(v, c.expected) == c.result);
      // Copied out before the block ends, because the captured text dies with log and the next
      // capture needs the sink.
      stringified = log.text;
    }
    {
      LogCapture log;
      CHECK(testWcscmp(u"[1 2]", c.expected) == c.result);
      wcscmp = log.text;
    }
    if (c.logged) {
      CHECK(stringified.find(std::string("\n\ntestStringified() ") + c.logged) != std::string::npos);
      CHECK(wcscmp.find(std::string("\n\ntestWcscmp() ") + c.logged) != std::string::npos);
    } else {
      CHECK(stringified.find("fail") == std::string::npos);
      CHECK(wcscmp.find("fail") == std::string::npos);
    }
  }
  // A null actual text compares equal to an empty expected one.
  CHECK(testWcscmp(nullptr, u"") == 0);
  CHECK(testStringified(U_val(u"a\"b"), u"\"a\\\"b\"") == 0);
}

TEST_CASE("the recursion guard's built-in self-test passes", "[collection]") {
  CHECK(U_recursionGuard::testBasics() == 0);
}

TEST_CASE("testStringifiedRound2 rounds the reals of a value before comparing", "[collection]") {
  struct Case {
    U_val value;
    const char16_t* expected;
    int round2;
    int plain;
  };
  // Halves round up here: 0.125 gives 0.13, and 2.675 gives 2.68 although its double lies slightly
  // below. The integer 3 stays 3, without a decimal point. The last row fails both ways, showing
  // that rounding does not hide a real difference.
  const Case cases[] = {
      {U_val(2.7000001), u"2.7", 0, 1},
      {U_val(2.675), u"2.68", 0, 1},
      {U_val(3), u"3", 0, 0},
      {readArray(u"[1.004 [2.0049 x]]"), u"[1.0 [2.0 x]]", 0, 1},
      {U::read(u"{[a 0.125] [b {[c 7.999]}]}"), u"{[a 0.13] [b {[c 8.0]}]}", 0, 1},
      {U_val(2.7000001), u"2.71", 1, 1},
  };
  for (const Case& c : cases) {
    INFO("expected " << u8(c.expected));
    LogCapture log;
    CHECK(testStringifiedRound2(c.value, c.expected) == c.round2);
    CHECK(testStringified(c.value, c.expected) == c.plain);
  }
  // The value compared is a rounded copy: the original keeps its reals.
  U_val nested = readArray(u"[1.004]");
  LogCapture log;
  CHECK(testStringifiedRound2(nested, u"[1.0]") == 0);
  CHECK(testStringified(nested, u"[1.004]") == 0);
  // 0.25 is exact in binary, so this is a true tie at one decimal; rounding half to even would
  // give 0.2.
  CHECK(testStringifiedRoundN(1, U_val(0.25), u"0.3") == 0);
}
