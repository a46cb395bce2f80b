// The readable form reads back: symbols the reader would take for punctuation
// or constants are marked, and the short source forms of quote, backquote and
// value access are written only where the reader takes them back.
#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }
U_val arr(std::initializer_list<U_val> elements) { return U_val(false, new U_array(elements)); }
U_val form(const char16_t* head, std::initializer_list<U_val> rest) {
  U_val a = arr({sym(head)});
  for (const U_val& v : rest) a.u_.array->setAtIndex(a.u_.array->length(), v);
  return a;
}

std::string printed(const U_val& v, bool abbreviate) {
  U_writer w(false, abbreviate, false, false);
  w.print(v);
  return u8(w.stringBuffer());
}

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST_CASE("writer: readable forms that read back", "[u_writer]") {
  U_val x = sym(u"x");
  U_val a = sym(u"a");
  U_val valueAtA = form(u"U_vaQuote", {a});
  struct Case {
    U_val value;
    const char* abbreviated;
  };
  // clang-format off
  const Case cases[] = {
      // Punctuation and constant names print marked.
      {arr({sym(u"."), sym(u"'"), sym(u"`"), sym(u","), sym(u"@")}),
       "[#<\".\"> #<\"'\"> #<\"`\"> #<\",\"> #<\"@\">]"},
      {arr({sym(u"true"), sym(u"false"), sym(u"undefined")}), "[#<\"true\"> #<\"false\"> #<\"undefined\">]"},
      // Brackets and braces alone would open or close an array or a map.
      {arr({sym(u"["), sym(u"]"), sym(u"{"), sym(u"}")}), "[#<\"[\"> #<\"]\"> #<\"{\"> #<\"}\">]"},
      {sym(u"["), "#<\"[\">"},
      // x.a needs a subject that takes accessors when printed.
      {form(u"U_valueAt", {x, valueAtA}), "x.a"},
      {form(u"U_valueAt", {arr({x}), valueAtA}), "[x].a"},
      {form(u"U_valueAt", {sym(u"."), valueAtA}), "[U_valueAt #<\".\"> [U_vaQuote a]]"},
      {form(u"U_valueAt", {sym(u"-x"), valueAtA}), "[U_valueAt #<\"-x\"> [U_vaQuote a]]"},
      {form(u"U_valueAt", {sym(u"("), valueAtA}), "[U_valueAt ( [U_vaQuote a]]"},
      {form(u"U_valueAt", {U_val(u"s"), valueAtA}), "[U_valueAt \"s\" [U_vaQuote a]]"},
      {form(u"U_valueAt", {x, form(u"U_vaQuote", {sym(u".")})}), "x.#<\".\">"},
      // A quoted number before the point is kept apart from it.
      {form(u"U_valueAt", {form(u"U_quote", {U_val(5)}), valueAtA}), "'5 .a"},
      {form(u"U_valueAt", {form(u"U_backquote", {U_val(2.5)}), valueAtA}), "`2.5 .a"},
      // 'x.a would apply the accessor to the quote form.
      {form(u"U_quote", {form(u"U_valueAt", {x, valueAtA})}), "[U_quote x.a]"},
      {form(u"U_quote", {x}), "'x"},
      // `[...] and `{...} would be expanded; `x.a would apply the accessor.
      {form(u"U_backquote", {arr({x})}), "[U_backquote [x]]"},
      {form(u"U_backquote", {form(u"U_bqArrayEval", {})}), "[U_backquote [U_bqArrayEval]]"},
      {form(u"U_backquote", {form(u"U_valueAt", {x, valueAtA})}), "[U_backquote x.a]"},
      {form(u"U_backquote", {x}), "`x"},
      {form(u"U_backquote", {form(u"U_quote", {x})}), "`'x"},
      {form(u"U_backquote", {form(u"U_bqArrayEval", {form(u"U_bqQuote", {x})})}), "``[x]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string plain = printed(c.value, false);
    INFO("plain: " << plain);
    CHECK(printed(c.value, true) == c.abbreviated);
    for (const std::string& text : {plain, std::string(c.abbreviated)}) {
      INFO("read back: " << text);
      CHECK(printed(U::read(widen(text).c_str()), false) == plain);
    }
  }
}
