// The ~ format engine and its entry points.
#include <catch.hpp>

#include <clocale>
#include <string>

#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// Takes over the caller's reference: the text is copied out as UTF-8 first and released after, so
// the pointer must not be used again.
std::string taken(U_array* text) {
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

U_val arr(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }

}  // namespace

// A directive is a tilde, an optional run of zeros and a known letter. Without an argument it
// stays as text but loses its zeros, so "~00d" reads "~d". A backslash vanishes and makes the next
// unit plain, which also ends a directive begun before it: ~0\p gives "~p". In "~~p" the first
// tilde is plain and the second starts the directive.
TEST_CASE("directives, backslashes and missing arguments", "[u_format]") {
  struct Case {
    const char16_t* format;
    U_val args;
    const char* text;
    // Counts the arguments used up, not those given: two directives with one argument give 1, and
    // an unknown letter such as q uses none.
    int consumed;
  } cases[] = {
      {u"hello world", arr({U_val(1)}), "hello world", 0},
      {u"hello ~p", arr({U_val(u"apple")}), "hello apple", 1},
      {u"hello ~s world", arr({U_val(u"apple")}), "hello \"apple\" world", 1},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", arr({U_val(5), U_val(u"apple")}), "hello \\ 5 \"apple\" \\\\ ~world", 2},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", arr({U_val(5), U_val(u"apple"), U_val(3)}),
       "hello \\ 5 \"apple\" \\\\ ~world", 2},
      {u"hello \\\\ ~s ~s \\\\\\\\ \\~world", arr({U_val(5)}), "hello \\ 5 ~s \\\\ ~world", 1},
      {u"hello ~s world", arr({U_val(static_cast<void*>(nullptr))}), "hello #<0x0> world", 1},
      {u"hello\\~ ~q world\\~", arr({U_val(1)}), "hello~ ~q world~", 0},
      {u"~p", arr({arr({U_val(u"hello"), arr({U_val(1), U_val(u"hello")})})}), "[\"hello\" [1 \"hello\"]]", 1},
      {u"~d", arr({}), "~d", 0},
      {u"~00d", arr({}), "~d", 0},
      {u"~0", arr({U_val(1)}), "~", 0},
      {u"~", arr({U_val(1)}), "~", 0},
      {u"~~p", arr({U_val(1)}), "~1", 1},
      {u"~P ~1", arr({U_val(1)}), "~P ~1", 0},
      {u"~0\\p", arr({U_val(1)}), "~p", 0},
      {u"a\\b", arr({}), "ab", 0},
      {u"ab\\", arr({}), "ab", 0},
      {u"\\\\~p", arr({U_val(7)}), "\\7", 1},
      {u"\\\\\\~p", arr({U_val(7)}), "\\~p", 0},
      {u"~p~p~p", arr({U_val(1), U_val(2)}), "12~p", 2},
  };
  for (const Case& c : cases) {
    INFO(u8(c.format));
    U_array* text = nullptr;
    CHECK(U::formatEngine(c.format, *c.args.u_.array, 0, &text) == c.consumed);
    // Stops the test case on null, because taken() dereferences the pointer.
    REQUIRE(text);
    CHECK(taken(text) == c.text);
  }
  U_array* text = nullptr;
  // Starting at index 1 skips the first value. The result 2 is the number consumed from there on,
  // not the index reached.
  CHECK(U::formatEngine(u"~p and ~p", *arr({U_val(1), U_val(2), U_val(3)}).u_.array, 1, &text) == 2);
  CHECK(taken(text) == "2 and 3");
}

TEST_CASE("arguments in typed storage, and results longer than the room guessed", "[u_format]") {
  U_array ints(1, 2, 255);
  U_array reals(1.5, -2.0);
  // Declared before longArgs, so the pointer handed over below stays valid for as long as the list
  // exists.
  const std::u16string longText(300, u'a');
  U_val longArgs = arr({U_val(longText.c_str()), U_val(12345), U_val(false, new U_array(u"tail"))});
  struct Case {
    const char16_t* format;
    const U_array* args;
    std::string text;
    int consumed;
  } cases[] = {
      {u"~d-~p-~x-~p", &ints, "1-2-FF-~p", 3},
      {u"~00f|~p|~d", &reals, "1.50|-2.0|~d", 2},
      {u"<~p> ~00000000d ~s", longArgs.u_.array, "<" + u8(longText.c_str()) + "> 00012345 #[\"tail\"]", 3},
      {u"~0000000000000000000000000000000000000000000000000000000000000000d", &ints, std::string(63, '0') + "1", 1},
  };
  // The rows cover running out of arguments (a fourth directive over three ints stays "~p"), 300
  // units from a single argument, and a padding run that puts 63 zeros before the 1.
  for (const Case& c : cases) {
    INFO(u8(c.format));
    U_array* text = nullptr;
    CHECK(U::formatEngine(c.format, *c.args, 0, &text) == c.consumed);
    REQUIRE(text);
    CHECK(taken(text) == c.text);
  }
}

// For d and x the number of zeros is a minimum width, for f it is the number of decimals. Padding
// goes in front of the sign, so -5 at width 3 reads "0-5", and longer values are not cut.
TEST_CASE("renderings and their widths", "[u_format]") {
  // Halves round towards plus infinity: 0.125 gives "0.13" but -0.125 gives "-0.12". For x, a real
  // loses its fraction (2.9 gives "2"), and -1 shows as its 32-bit pattern. A text counts as -1
  // for both x and f. The v directive escapes quotes, backslashes and control units in texts but
  // leaves a symbol's name as it is.
  struct Case {
    const char16_t* format;
    U_val arg;
    const char* text;
  } cases[] = {
      {u"~p", U_val(5), "5"},
      {u"~p", U_val(u"hello"), "hello"},
      {u"~p", U_val(U::internSymbol(u"a-b")), "a-b"},
      {u"~s", U_val(U::internSymbol(u"a-b")), "#<\"a-b\">"},
      {u"~s", U_val(false, new U_array(u"t")), "#[\"t\"]"},
      {u"~00d", U_val(7), "07"},
      {u"~00d", U_val(123), "123"},
      {u"~000d", U_val(-5), "0-5"},
      {u"~d", U_val(2.5), "2.5"},
      {u"~0000d", U_val(u"ab"), "00ab"},
      {u"~00f", U_val(5), "5.00"},
      {u"~00f", U_val(0.125), "0.13"},
      {u"~00f", U_val(-0.125), "-0.12"},
      {u"~00f", U_val(2.675), "2.68"},  // half up in doubles: 2.675 * 100 is 267.5
      {u"~f", U_val(2.5), "2.5"},
      {u"~f", U_val(0.00001), "1.0e-5"},
      {u"~00f", U_val(u"abc"), "-1.00"},
      {u"~0000000f", U_val(1.5), "1.5000000"},
      {u"~x", U_val(255), "FF"},
      {u"~0000x", U_val(255), "00FF"},
      {u"~x", U_val(-1), "FFFFFFFF"},
      {u"~x", U_val(2.9), "2"},
      {u"~x", U_val(0), "0"},
      {u"~x", U_val(u"abc"), "FFFFFFFF"},
      {u"~0000000000x", U_val(0xABC), "0000000ABC"},
      {u"~v", U_val(u"a\"b\\c\nd\te"), "a\\\"b\\\\c\\nd\\te"},
      {u"~v", U_val(false, new U_array(u"x\"y")), "x\\\"y"},
      {u"~v", U_val(u"a\rb"), "a\\rb"},
      {u"~v", U_val(U::internSymbol(u"a\"b")), "a\"b"},
      {u"~v", U_val(5), "5"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.format) << " -> " << c.text);
    CHECK(taken(U::format(c.format, c.arg)) == c.text);
  }
}

TEST_CASE("~p writes what the display printer writes, for every kind of value", "[u_format]") {
  U_val nested(false, new U_map);
  nested.u_.map->setAtKey(U::internSymbol(u"k"), arr({U_val(u"t"), U_val(1.5)}));
  U_val bytes(false, new U_array);
  bytes.u_.array->pushByte(0xAB);
  const U_val values[] = {
      U_val(INT32_MIN),
      U_val(0),
      U_val(true),
      U_val(false),
      U_val(),
      U_val(1.5),
      U_val(1e300),
      U_val(-0.0),
      U_val(U::internSymbol(u"a \"b\"")),
      U_val(U::internSymbol(u"")),
      U_val(u""),
      U_val(static_cast<const char16_t*>(nullptr)),
      U_val(false, new U_array(u"text \"q\"")),
      U_val(false, new U_array(u"")),
      bytes,
      nested,
      arr({U_val(u"x"), arr({})}),
      U_val(static_cast<void*>(nullptr)),
  };
  for (const U_val& v : values) {
    // The printer's own output is the reference, so this test follows any change to the printed
    // forms and only demands that both agree.
    std::string printed = taken(U::newPrintifiedText(v));
    INFO(printed);
    // The angle brackets make a unit lost or added at either end of the value visible.
    CHECK(taken(U::format(u"<~p>", v)) == "<" + printed + ">");
    // Zero padding to 20 units, more than one run of zeros at a time.
    std::u16string padded = u"~" + std::u16string(20, u'0') + u"d";
    // The subtraction cannot go below zero: the longest int, -2147483648, has 11 units and gets 9
    // zeros in front.
    if (v.isInt()) CHECK(taken(U::format(padded.c_str(), v)) == std::string(20 - printed.size(), '0') + printed);
  }
}

// Short results are built apart from long ones: lengths around 256 units,
// reached by plain text, by each kind of directive and by padding, must read
// the same either way, also when a directive the short build does not know
// comes after many units.
TEST_CASE("results of every length around a few hundred units", "[u_format]") {
  // The range makes every row's result, apart from the padding-only one, pass a few hundred units
  // step by step. The lowest int and a bar add 12 units, so that row has 255 units at prefix 243
  // and 256 at prefix 244.
  for (size_t prefix = 240; prefix <= 270; ++prefix) {
    const std::u16string plain(prefix, u'a');
    const std::string a(prefix, 'a');
    // The literal is three backslashes and a tilde: the first two make one backslash, the third
    // makes the tilde plain, so four units add two to the result.
    const std::u16string escaped = plain + u"\\\\\\~";
    U_val text(false, new U_array(plain.c_str()));
    struct Case {
      std::u16string format;
      U_val arg;
      std::string text;
      int consumed = 1;
    } cases[] = {
        {plain, U_val(1), a, 0},
        {escaped, U_val(1), a + "\\~", 0},
        {plain + u"~p|", U_val(-2147483647 - 1), a + "-2147483648|"},
        {u"~p|" + plain, U_val(12345), "12345|" + a},
        {u"~00000000000000000d", U_val(42), std::string(15, '0') + "42"},
        {plain + u"~0000000000d", U_val(-7), a + "00000000-7"},
        {plain + u"~p", U_val(U::internSymbol(u"sym")), a + "sym"},
        {plain + u"~p", U_val(u"wide"), a + "wide"},
        {plain + u"~p", U_val(static_cast<const char16_t*>(nullptr)), a + "#<NULLSTRING>"},
        {plain + u"~p ~p", U_val(true), a + "true ~p"},
        {plain + u"~p", U_val(), a + "undefined"},
        {u"~p~p", text, a + "~p"},
        {plain + u"~s", U_val(u"q"), a + "\"q\""},
        {plain + u"~p", U_val(0.5), a + "0.5"},
        {plain + u"~x", U_val(255), a + "FF"},
        {plain + u"~v", U_val(u"\""), a + "\\\""},
        {plain + u"~d", U_val(u"t"), a + "t"},
        {u"~0000d" + plain, U_val(u"t"), "000t" + a},
        {plain + u"~q", U_val(1), a + "~q", 0},
    };
    for (const Case& c : cases) {
      // Shows just the last 30 units, where the rows differ; the size test keeps the unsigned
      // subtraction from wrapping for short texts.
      INFO(prefix << " units before: " << c.text.substr(c.text.size() > 30 ? c.text.size() - 30 : 0));
      U_array args{c.arg};
      U_array* out = nullptr;
      CHECK(U::formatEngine(c.format.c_str(), args, 0, &out) == c.consumed);
      REQUIRE(out);
      // The array's length includes the terminating 0, hence the + 1. It has to be read before
      // taken() releases the array.
      CHECK(out->length() == c.text.size() + 1);
      CHECK(taken(out) == c.text);
    }
  }
}

TEST_CASE("number texts do not follow the process locale", "[u_format]") {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  // setlocale returns null for a locale that is not installed and changes nothing, so the loop
  // stops at the first one that took effect.
  const char* found = nullptr;
  for (const char* l : locales)
    if ((found = std::setlocale(LC_ALL, l))) break;
  if (!found) WARN("no comma-decimal locale is installed; the locale check runs in C");
  // Under a comma locale a conversion that followed the process would write "2,5" here.
  CHECK(taken(U::format(u"~p ~00f ~s", U_val(2.5), U_val(0.125), U_val(1e-5))) == "2.5 0.13 1.0e-5");
  std::string s;
  U::formatStdString(&s, "%.2f|%d|%s", 1.5, 42, "x");
  CHECK(s == "1.50|42|x");
  // setlocale acts on the whole process, so "C" is set again for the tests that run later.
  std::setlocale(LC_ALL, "C");
}

TEST_CASE("entry points by argument count", "[u_format]") {
  // With no values at all, format copies its text untouched, both backslashes included. The array
  // forms below do run the engine on an empty list, so there the pair shrinks to one.
  CHECK(taken(U::format(u"a\\\\b ~p")) == "a\\\\b ~p");
  CHECK(taken(U::formatArray(u"a\\\\b ~p", U_array())) == "a\\b ~p");
  U_val formatted;
  U_val::newFormatted(&formatted, u"a\\\\b ~p");
  REQUIRE(formatted.isArray());
  CHECK(u8(formatted.u_.array->stringBuffer()) == "a\\b ~p");
  CHECK(taken(U::format(u"~p~p~p~p~p~p~p~p~p~p~p", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)) == "1234567891011");
  CHECK(taken(U::format(u"~p ~p", u"a", 2.5)) == "a 2.5");

  U_val out;
  U::formatVal(&out, u"n=~p", 3);
  REQUIRE(out.isArray());
  CHECK(u8(out.u_.array->stringBuffer()) == "n=3");
  // Reuses out while it still holds the earlier result, so the call must replace an existing
  // value.
  U::formatVal(&out, u"~p~p", 1, 2);
  CHECK(u8(out.u_.array->stringBuffer()) == "12");
}

// The capacity counts the terminating 0. "abcde" needs 6 units: capacity 6 returns the length 5,
// while capacity 5 returns -6, the needed room negated, and leaves the cut but terminated "abcd".
TEST_CASE("formatting into a fixed buffer", "[u_format]") {
  struct Case {
    size_t capacity;
    int result;
    const char* written;
  } cases[] = {
      {4, -6, "abc"}, {5, -6, "abcd"}, {6, 5, "abcde"}, {10, 5, "abcde"}, {1, -6, ""},
  };
  for (const Case& c : cases) {
    char16_t buf[16];
    // Fills the buffer with a marker so that the unit just past the stated capacity can show a
    // write beyond it.
    std::fill(std::begin(buf), std::end(buf), u'#');
    INFO(c.capacity);
    CHECK(U::formatIntoBuffer(buf, c.capacity, u"ab~p", u"cde") == c.result);
    CHECK(u8(buf) == c.written);
    CHECK(int(buf[c.capacity]) == '#');
  }
  char16_t buf[4] = {u'x', 0};
  // With capacity 0 not even a terminator may be written, so the x stays.
  CHECK(U::formatIntoBuffer(buf, 0, u"ab~p", u"cde") == -6);
  CHECK(int(buf[0]) == 'x');
  CHECK(U::formatIntoBuffer(nullptr, 10, u"ab~p", u"cde") == -6);
  // Returns the text's length, which is 1, and ignores the four surplus arguments.
  CHECK(U::formatIntoBuffer(buf, 4, u"~p", 1, 2, 3, 4, 5) == 1);
}

TEST_CASE("the format built-in and log calls", "[u_format]") {
  U_val out;
  U::formatArgs(&out, *arr({U_val(u"n=~p"), U_val(3)}).u_.array);
  REQUIRE(out.isArray());
  CHECK(u8(out.u_.array->stringBuffer()) == "n=3");
  U::formatArgs(&out, *arr({U_val(false, new U_array(u"~p!")), U_val(u"x")}).u_.array);
  CHECK(u8(out.u_.array->stringBuffer()) == "x!");
  // A first element that is not a text gives the symbol error in place of a result, and so does
  // the empty list below.
  U::formatArgs(&out, *arr({U_val(5), U_val(3)}).u_.array);
  CHECK(out.isSymbol());
  CHECK(out.u_.sym == U::internSymbol(u"error"));
  U::formatArgs(&out, U_array());
  CHECK(out.u_.sym == U::internSymbol(u"error"));

  // A log call counts as a format only when its first part is a non-null wide text and a directive
  // uses up at least one value. Otherwise the status is 1 and no text comes back; a format held in
  // a text array is refused too.
  struct Case {
    U_val parts;
    int status;
    const char* text;
  } cases[] = {
      {arr({U_val(u"x"), U_val(1)}), 1, nullptr},
      {arr({U_val(u"x=~p"), U_val(1)}), Ok, "x=1"},
      {arr({U_val(u"~p ~p"), U_val(1), U_val(2), U_val(3)}), Ok, "1 2"},
      {arr({U_val(u"x=~p")}), 1, nullptr},
      {arr({U_val(false, new U_array(u"x=~p")), U_val(1)}), 1, nullptr},
      {arr({U_val(static_cast<const char16_t*>(nullptr)), U_val(1)}), 1, nullptr},
      {arr({}), 1, nullptr},
  };
  for (const Case& c : cases) {
    // A junk address that must never be followed: finding null afterwards proves that the refusing
    // path wrote the output.
    U_array* text = reinterpret_cast<U_array*>(1);
    CHECK(U::formatLogParts(*c.parts.u_.array, &text) == c.status);
    if (c.text) {
      REQUIRE(text);
      CHECK(taken(text) == c.text);
    } else {
      CHECK(text == nullptr);
    }
  }
}

TEST_CASE("narrow printf texts of any length", "[u_format]") {
  std::string s;
  U::formatStdString(&s, "%s-%05d", "ab", 42);
  CHECK(s == "ab-00042");
  std::string big(300000, 'z');
  // The string still holds the previous result, so each call has to replace the content, not
  // append: 300000 letters and two brackets make 300002.
  U::formatStdString(&s, "<%s>", big.c_str());
  CHECK(s.size() == 300002);
  CHECK(s.front() == '<');
  CHECK(s.back() == '>');
  U::formatStdString(&s, "%s", "");
  CHECK(s.empty());
}

TEST_CASE("a printf format that cannot be formatted is logged, not fatal", "[u_format]") {
  std::string logged;
  // The sink refers to the local string, so it has to be replaced before that string goes out of
  // scope. The bytes come with a count and are appended by it.
  U::setLogSink([&](const char* b, int n) { logged.append(b, size_t(n)); });
  std::string tooWide = "x%2147483648dy";  // a width beyond int: printf refuses it
  // Old content shows that a failed format empties the string instead of leaving it as it was.
  std::string s = "old";
  U::formatStdString(&s, tooWide.c_str(), 1);
  U::setLogSink(U_logSink());
  CHECK(s.empty());
  CHECK(logged.find("U::formatStdString: printf could not format \"x%2147483648dy\"") != std::string::npos);
}
