// formatEngine and the format built-in build short results of the common
// directives (~p and ~d of ints, texts, symbols, truth values, undefined) by
// a quicker way than the general build. Every result must read exactly as
// the general build's, unit for unit, with the same count of arguments
// consumed: for the cases that quicker way handles, at its edges, and where
// it hands over to the general build part way through a format.
#include <catch.hpp>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// The units of a text before its terminator, and the text released.
std::u16string units(U_array* text) {
  REQUIRE(text);
  REQUIRE(text->kind() == U_array::KindText);
  REQUIRE(text->length() >= 1);
  const char16_t* s = text->stringBuffer();
  std::u16string out(s, text->length() - 1);
  CHECK(int(s[text->length() - 1]) == 0);
  U_array::release(text);
  return out;
}

// UTF-8 for Catch to print, and the exact units compared as a whole.
std::string shown(const std::u16string& s) { return u8(s.c_str()) + " (" + std::to_string(s.size()) + " units)"; }
bool same(const std::u16string& a, const std::u16string& b) { return a == b; }

U_val text(const char16_t* s) { return U_val(false, new U_array(s)); }
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

struct Expansion {
  std::u16string text;
  int consumed;
};

Expansion general(const char16_t* format, const U_array& args, uint32_t start) {
  U_array* out = nullptr;
  int consumed = U::formatEngineGeneral(format, args, start, &out);
  return {units(out), consumed};
}

Expansion engine(const char16_t* format, const U_array& args, uint32_t start) {
  U_array* out = nullptr;
  int consumed = U::formatEngine(format, args, start, &out);
  return {units(out), consumed};
}

// The built-in's argument list: the format (a wide text or a text array),
// then the values.
std::u16string builtin(const U_val& format, const std::vector<U_val>& values) {
  U_array list;
  list.push(format);
  for (const U_val& v : values) list.push(v);
  U_val out;
  U::formatArgs(&out, list);
  REQUIRE(out.isArray());
  U_array* result = out.u_.array;
  result->retain();
  return units(result);
}

}  // namespace

TEST_CASE("the short build reads as the general build, directive by directive", "[u_format]") {
  U_val map(false, new U_map);
  map.u_.map->setAtKey(U::internSymbol(u"k"), U_val(1));
  struct Case {
    const char16_t* format;
    std::vector<U_val> args;
    // When set, what both builds must give.
    const char16_t* expected = nullptr;
  } cases[] = {
      // Ints in display form and zero-padded, at every digit count and sign.
      {u"row-~d", {U_val(0)}, u"row-0"},
      {u"row-~d", {U_val(9)}, u"row-9"},
      {u"row-~d", {U_val(10)}, u"row-10"},
      {u"row-~d", {U_val(99)}, u"row-99"},
      {u"row-~d", {U_val(100)}, u"row-100"},
      {u"row-~d", {U_val(12345)}, u"row-12345"},
      {u"row-~d", {U_val(-1)}, u"row--1"},
      {u"row-~d", {U_val(-100)}, u"row--100"},
      {u"~p", {U_val(999999999)}, u"999999999"},
      {u"~p", {U_val(1000000000)}, u"1000000000"},
      {u"~p", {U_val(INT_MAX)}, u"2147483647"},
      {u"~p", {U_val(INT_MIN)}, u"-2147483648"},
      {u"~p", {U_val(-1000000000)}, u"-1000000000"},
      {u"~00000d", {U_val(42)}, u"00042"},
      {u"~00000d", {U_val(-42)}, u"00-42"},
      {u"~00d", {U_val(12345)}, u"12345"},
      {u"~00000000000d", {U_val(INT_MIN)}, u"-2147483648"},
      {u"~0000000000000d", {U_val(INT_MIN)}, u"00-2147483648"},
      {u"~000p", {U_val(5)}, u"5"},
      // Texts, symbols, truth values and undefined.
      {u"~p is ~p (~p)", {text(u"row-7"), sym(u"small"), U_val(7)}, u"row-7 is small (7)"},
      {u"~p is ~p (~p)", {U_val(u"row-7"), sym(u"huge"), U_val(-7)}, u"row-7 is huge (-7)"},
      {u"[~p][~p]", {U_val(u""), text(u"")}, u"[][]"},
      {u"~p~p~p", {U_val(true), U_val(false), U_val()}, u"truefalseundefined"},
      {u"~p", {sym(u"caf\u00e9-\u6f22")}, u"caf\u00e9-\u6f22"},
      {u"<~p|~p>", {text(u"\u00e9\U0001F600\u2192"), U_val(u"\u4e2d\u6587")}, u"<\u00e9\U0001F600\u2192|\u4e2d\u6587>"},
      {u"\u00e9~p\u2192~d\U0001F600", {U_val(1), U_val(2)}, u"\u00e91\u21922\U0001F600"},
      {u"~p", {U_val(u"a~p\\b")}, u"a~p\\b"},
      // Tildes that are no directive, and arguments too few or too many.
      {u"~~p", {U_val(1)}, u"~1"},
      {u"~~", {U_val(1)}, u"~~"},
      {u"~q ~p", {U_val(1)}, u"~q 1"},
      {u"~P ~D ~0q", {U_val(1)}, u"~P ~D ~q"},
      {u"~00", {U_val(1)}, u"~"},
      {u"a~", {U_val(1)}, u"a~"},
      {u"~p ~p ~d", {U_val(1)}, u"1 ~p ~d"},
      {u"~p ~00d!", {}, u"~p ~d!"},
      {u"~p", {U_val(1), U_val(2), U_val(3)}, u"1"},
      {u"", {U_val(1)}, u""},
      {u"plain", {}, u"plain"},
      // Backslashes: pairs make one, a lone one makes a tilde plain.
      {u"\\~p", {U_val(1)}, u"~p"},
      {u"\\\\~p", {U_val(1)}, u"\\1"},
      {u"\\\\\\~p ~p", {U_val(1)}, u"\\~p 1"},
      {u"a\\b\\", {}, u"ab"},
      {u"~\\p~0\\d", {U_val(1)}, u"~p~d"},
      {u"\\\\\\\\ \\\\", {}, u"\\\\ \\"},
      // Values and directives the short build leaves to the general one,
      // also after it has written part of the result.
      {u"~p ~s", {U_val(1), U_val(u"x")}, u"1 \"x\""},
      {u"~p ~x ~p", {U_val(1), U_val(255), sym(u"s")}, u"1 FF s"},
      {u"~p ~00f", {U_val(1), U_val(0.125)}, u"1 0.13"},
      {u"~p ~v", {U_val(1), U_val(u"\"")}, u"1 \\\""},
      {u"~p ~p", {U_val(1), U_val(2.5)}, u"1 2.5"},
      {u"~d ~0000d", {U_val(1), U_val(u"ab")}, u"1 00ab"},
      {u"~p ~d", {U_val(1), U_val(2.5)}, u"1 2.5"},
      {u"~p", {U_val(static_cast<const char16_t*>(nullptr))}, u"#<NULLSTRING>"},
      {u"~p", {map}},
      {u"~p ~p", {U_val(1), U_val(false, new U_array(1, 2))}},
  };
  for (const Case& c : cases) {
    INFO(u8(c.format) << " with " << c.args.size() << " arguments");
    U_array args;
    for (const U_val& v : c.args) args.push(v);
    Expansion reference = general(c.format, args, 0);
    if (c.expected) CHECK(shown(reference.text) == shown(c.expected));
    Expansion quick = engine(c.format, args, 0);
    CHECK(shown(quick.text) == shown(reference.text));
    CHECK(same(quick.text, reference.text));
    CHECK(quick.consumed == reference.consumed);
    // The built-in, with the format as a wide text and as a text array.
    CHECK(shown(builtin(U_val(c.format), c.args)) == shown(reference.text));
    CHECK(same(builtin(text(c.format), c.args), reference.text));
    // From a later start, the arguments before it left alone.
    U_array shifted;
    shifted.push(U_val(u"skipped"));
    shifted.push(U_val(-5));
    for (const U_val& v : c.args) shifted.push(v);
    Expansion later = engine(c.format, shifted, 2);
    CHECK(same(later.text, reference.text));
    CHECK(later.consumed == reference.consumed);
  }
}

// Arguments and texts whose rings do not start at their buffer's first slot,
// and results on either side of the room the short build has.
TEST_CASE("the short build with rings and long results", "[u_format]") {
  // A text argument whose first unit lies after its buffer's first slot.
  U_val moved = text(u"def");
  moved.u_.array->prependWcs(u"abc");
  REQUIRE(moved.u_.array->firstSlot() != 0);
  // An argument list whose ring wraps around the end of its buffer.
  U_array wrapped;
  wrapped.push(sym(u"b"));
  wrapped.push(U_val(3));
  wrapped.pushFront(U_val(u"a"));
  REQUIRE(wrapped.firstSlot() + wrapped.length() > wrapped.physicalLength());
  for (const U_array* args : {&wrapped}) {
    CHECK(shown(general(u"~p~p~d", *args, 0).text) == "ab3 (3 units)");
    CHECK(shown(engine(u"~p~p~d", *args, 0).text) == "ab3 (3 units)");
  }
  U_array withMoved;
  withMoved.push(moved);
  CHECK(shown(engine(u"<~p>", withMoved, 0).text) == "<abcdef> (8 units)");
  CHECK(shown(general(u"<~p>", withMoved, 0).text) == "<abcdef> (8 units)");

  // A text argument holding a 0 unit inside: every unit before its
  // terminator goes in, the 0 too.
  U_val withZero = text(u"a-c");
  withZero.u_.array->textSlots()[1] = 0;
  U_array zeroArgs;
  zeroArgs.push(withZero);
  const std::u16string aZeroC(u"<a\0c>", 5);
  CHECK(same(general(u"<~p>", zeroArgs, 0).text, aZeroC));
  CHECK(same(engine(u"<~p>", zeroArgs, 0).text, aZeroC));

  for (size_t prefix = 240; prefix <= 262; ++prefix) {
    const std::u16string plain(prefix, u'\u00e9');
    struct Case {
      std::u16string format;
      U_val arg;
    } cases[] = {
        {plain + u"~d", U_val(INT_MIN)}, {plain + u"~p", sym(u"medium")},  {plain + u"~p", text(u"0123456789")},
        {u"~p" + plain, U_val(u"wide")}, {plain + u"\\\\~p", U_val(true)}, {u"~0000000000000000d" + plain, U_val(-3)},
    };
    for (const Case& c : cases) {
      INFO(prefix << " units of plain text");
      U_array args;
      args.push(c.arg);
      Expansion reference = general(c.format.c_str(), args, 0);
      Expansion quick = engine(c.format.c_str(), args, 0);
      CHECK(shown(quick.text) == shown(reference.text));
      CHECK(same(quick.text, reference.text));
      CHECK(quick.consumed == reference.consumed);
      CHECK(same(builtin(U_val(c.format.c_str()), {c.arg}), reference.text));
    }
  }
}

// The built-in writes its result into the evaluator's register, which may
// hold the format or an argument: every read comes before the register's old
// value is let go, and that value loses exactly one reference.
TEST_CASE("the format built-in writes over a value its arguments also hold", "[u_format]") {
  for (uint32_t held : {0u, 1u, 2u}) {
    INFO("register holds element " << held);
    U_array list;
    list.push(text(u"~p-~p"));
    list.push(text(u"arg"));
    list.push(sym(u"s"));
    U_val reg = list.valAtIndex(held);
    U_array* old = reg.isArray() ? reg.u_.array : nullptr;
    const int32_t before = old ? old->refCount() : 0;
    U::formatArgs(&reg, list);
    REQUIRE(reg.isArray());
    CHECK(u8(reg.u_.array->stringBuffer()) == "arg-s");
    if (old) CHECK(old->refCount() == before - 1);
  }
}
