// Unpacking a built-in's arguments for a native object's interface: shapes,
// conversions, the capability lookup, and outputs left alone on refusal.
#include <catch.hpp>

#include <vector>

#include "evaluator_test_support.h"
#include "u/value/u_object_api.h"
#include "value_test_support.h"

namespace {

// The interface behind the void* that the lookups hand out. sizeOf and grow below cast that
// pointer back to SizeApi and read the 3, so their expected results start from it.
struct SizeApi {
  int size = 3;
};

// Answers sizeApi and nothing else.
class SizedObject : public U_objectApi {
 public:
  // Names are compared by pointer, which works because both sides come from internSymbol. The
  // answer points into this object, so it is good only as long as the object lives.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == U::internSymbol(u"sizeApi") ? &api : nullptr;
  }
  SizeApi api;
};

U_symbol* sizeApi() { return U::internSymbol(u"sizeApi"); }

// The order of the members matters: the maps take the addresses of object and plainHandler, so
// they are declared after them and destroyed before them.
struct Fixture {
  SizedObject object;
  U_objectApi plainHandler;  // the base handler: no interface at all
  // The object is passed twice, as the native object and as its own handler; unpackObjectMap later
  // gives both back as the same address.
  U_val objectMap = U_val::newObjectMap(U::internSymbol(u"sized"), &object, &object);
  // Same object, other handler: a refusal for this map can only come from the handler having no
  // interface to give.
  U_val plainMap = U_val::newObjectMap(U::internSymbol(u"plain"), &object, &plainHandler);
  void* expected() { return &object.api; }
};

// [map a b ...] as a value array.
U_val args(const U_val& map, const std::vector<U_val>& rest) {
  U_val a = U_val::newArray({map});
  for (const U_val& v : rest) a.push(v);
  return a;
}

// Borrows the array without taking a reference. On a temporary, as in arr(args(...)), the result
// is good only until the end of the full expression.
U_array& arr(const U_val& v) { return *v.u_.array; }

}  // namespace

TEST_CASE("unpackApiInt converts numbers and refuses other kinds", "[unpack]") {
  Fixture f;
  struct Case {
    U_val arg;
    int status;
    int32_t written;
  };
  // Numbers are cut toward zero, so -2.9 gives -2 and not -3. The text "2" is not parsed, true
  // does not count as 1, and -99 in the last column means that n keeps its starting value.
  std::vector<Case> cases = {
      {U_val(7), Ok, 7},     {U_val(2.9), Ok, 2},   {U_val(-2.9), Ok, -2}, {U_val(u"2"), 1, -99},
      {U_val(true), 1, -99}, {sym(u"two"), 1, -99}, {U_val(), 1, -99},
  };
  for (const Case& c : cases) {
    U_val a = args(f.objectMap, {c.arg});
    void* api = nullptr;
    int32_t n = -99;
    INFO(shown(a));
    CHECK(arr(a).unpackApiInt(sizeApi(), &api, &n) == c.status);
    CHECK(n == c.written);
    // The map does have the interface in every row, yet api stays null when the number is refused:
    // a lookup that would succeed must not show in the outputs.
    CHECK(api == (c.status == Ok ? f.expected() : nullptr));
    // The shape test must agree with the unpacker, row by row.
    CHECK(arr(a).isApiIntArgs() == (c.status == Ok));
  }
}

TEST_CASE("The lookup fails for maps without an object or without the interface", "[unpack]") {
  Fixture f;
  U_val plain = U::read(u"{[a 1]}");
  // The object pointer key is present here but holds an integer, which must not be taken for an
  // address.
  U_val integerPointer = U_val::newMap({U_val(U::objectPointerKey()), U_val(5)});
  for (const U_val& map : {plain, integerPointer, f.plainMap}) {
    // A non-null start value, so that a refusal that wrote null to api would be noticed too.
    void* api = &f;
    int32_t n = -1;
    bool flag = false;
    U_array* rest = nullptr;
    CHECK(arr(args(map, {})).unpackApi(sizeApi(), &api) == 1);
    // From here to the Rest call the arguments after the map have the right shape, so the refusal
    // is due to the map alone.
    CHECK(arr(args(map, {U_val(4)})).unpackApiInt(sizeApi(), &api, &n) == 1);
    CHECK(arr(args(map, {U_val(true)})).unpackApiOptBool(sizeApi(), &api, &flag) == 1);
    CHECK(arr(args(map, {U_val(1)})).unpackApiRest(sizeApi(), &api, &rest) == 1);
    CHECK(api == &f);
    CHECK(n == -1);
    CHECK(rest == nullptr);
    // The shape alone still fits: only the object is missing.
    CHECK(arr(args(map, {U_val(4)})).isApiIntArgs());
  }
  void* api = nullptr;
  // An object that has one interface still refuses a name it does not know; the same map then
  // succeeds with sizeApi.
  CHECK(arr(args(f.objectMap, {})).unpackApi(U::internSymbol(u"otherApi"), &api) == 1);
  CHECK(arr(args(f.objectMap, {})).unpackApi(sizeApi(), &api) == Ok);
  CHECK(api == f.expected());
}

TEST_CASE("Numbers of the two-number and four-number members", "[unpack]") {
  Fixture f;
  void* api = nullptr;
  double x = -1, y = -1;
  CHECK(arr(args(f.objectMap, {U_val(3), U_val(4)})).unpackApiDoubleDouble(sizeApi(), &api, &x, &y) == Ok);
  CHECK(x == 3.0);
  CHECK(y == 4.0);
  // Set back so that the check after the two refusals means something: with one number or with
  // three, x must still be -1. The count has to match exactly.
  x = y = -1;
  CHECK(arr(args(f.objectMap, {U_val(3)})).unpackApiDoubleDouble(sizeApi(), &api, &x, &y) == 1);
  CHECK(arr(args(f.objectMap, {U_val(3), U_val(4), U_val(5)})).unpackApiDoubleDouble(sizeApi(), &api, &x, &y) == 1);
  CHECK(x == -1);

  int32_t a = 0, b = 0, c = 0, d = 0;
  // 2.5 becomes 2, the same cut toward zero as for a single integer; below, 3.7 becomes 3 in the
  // same way.
  CHECK(arr(args(f.objectMap, {U_val(1), U_val(2.5)})).unpackApiIntInt(sizeApi(), &api, &a, &b) == Ok);
  CHECK((a == 1 && b == 2));
  U_val four = args(f.objectMap, {U_val(1), U_val(2), U_val(3.7), U_val(-4)});
  CHECK(arr(four).isApiFourIntsArgs());
  CHECK(arr(four).unpackApiFourInts(sizeApi(), &api, &a, &b, &c, &d) == Ok);
  CHECK((a == 1 && b == 2 && c == 3 && d == -4));
  U_val three = args(f.objectMap, {U_val(1), U_val(2), U_val(3)});
  CHECK_FALSE(arr(three).isApiFourIntsArgs());
  CHECK(arr(three).unpackApiFourInts(sizeApi(), &api, &a, &b, &c, &d) == 1);
}

TEST_CASE("Flags: strict booleans and optional truths", "[unpack]") {
  Fixture f;
  void* api = nullptr;
  bool flag = false;
  // The strict form takes booleans only: the number 1 is refused here, while unpackApiOptBool
  // below reads it as true.
  CHECK(arr(args(f.objectMap, {U_val(1)})).unpackApiBool(sizeApi(), &api, &flag) == 1);
  CHECK(arr(args(f.objectMap, {U_val(true)})).unpackApiBool(sizeApi(), &api, &flag) == Ok);
  CHECK(flag);

  struct Case {
    U_val arg;
    bool truth;
  };
  // What counts as false is 0, the empty text and the undefined value. A map made with no contents
  // is still true.
  std::vector<Case> cases = {{U_val(1), true}, {U_val(0), false},   {U_val(u""), false},
                             {U_val(), false}, {U_val(u"x"), true}, {U_val::newMap(), true}};
  for (const Case& c : cases) {
    U_val a = args(f.objectMap, {c.arg});
    INFO(shown(a));
    // Starts as the opposite of the expected answer, so a call that returns Ok without writing the
    // flag fails the check.
    flag = !c.truth;
    CHECK(arr(a).unpackApiOptBool(sizeApi(), &api, &flag) == Ok);
    CHECK(flag == c.truth);
  }
  // With the argument absent, the caller's value is the default and stays. Both values are tried,
  // so an unpacker that always wrote the same one would fail.
  for (bool dflt : {true, false}) {
    flag = dflt;
    CHECK(arr(args(f.objectMap, {})).unpackApiOptBool(sizeApi(), &api, &flag) == Ok);
    CHECK(flag == dflt);
  }
  // Optional means none or one: a second flag makes the whole call fail.
  flag = true;
  CHECK(arr(args(f.objectMap, {U_val(1), U_val(2)})).unpackApiOptBool(sizeApi(), &api, &flag) == 1);
}

TEST_CASE("Two numbers and up to two optional flags", "[unpack]") {
  Fixture f;
  struct Case {
    std::vector<U_val> rest;
    int status;
    // Both flags start as true before each call, so true here can also mean "not given, left
    // alone". In the row 1, 2, false, the first flag is cleared and the second keeps its default;
    // with three flags the call is refused and both stay true.
    bool flag1, flag2;
  };
  // clang-format off
  std::vector<Case> cases = {
      {{U_val(1), U_val(2)}, Ok, true, true},
      {{U_val(1), U_val(2), U_val(false)}, Ok, false, true},
      {{U_val(1), U_val(2), U_val(false), U_val(0)}, Ok, false, false},
      {{U_val(1), U_val(2), U_val(1), U_val(2), U_val(3)}, 1, true, true},
      {{U_val(1)}, 1, true, true},
      {{U_val(1), U_val(u"2")}, 1, true, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    U_val a = args(f.objectMap, c.rest);
    INFO(shown(a));
    void* api = nullptr;
    int32_t x = -1, y = -1;
    bool f1 = true, f2 = true;
    CHECK(arr(a).unpackApiIntIntBools(sizeApi(), &api, &x, &y, &f1, &f2) == c.status);
    CHECK((f1 == c.flag1 && f2 == c.flag2));
    CHECK(arr(a).isApiIntIntBoolsArgs() == (c.status == Ok));
    // The same arguments go through the double form, which must accept and refuse the same rows.
    // The flags are set again first, since the integer call may have cleared them.
    double dx = -1, dy = -1;
    f1 = f2 = true;
    CHECK(arr(a).unpackApiDoubleDoubleBools(sizeApi(), &api, &dx, &dy, &f1, &f2) == c.status);
    CHECK((f1 == c.flag1 && f2 == c.flag2));
    CHECK(arr(a).isApiDoubleDoubleBoolsArgs() == (c.status == Ok));
    // In the row 1, "2" the first number alone would fit, but x and dx must still be -1: nothing
    // is written until all the arguments are known to fit.
    if (c.status == Ok) CHECK((x == 1 && y == 2 && dx == 1.0 && dy == 2.0));
    else CHECK((x == -1 && dx == -1.0));
  }
  void* api = nullptr;
  int32_t n = 0;
  bool flag = true;
  // The number 0 is enough to clear the flag; in the next call, without a flag, the true set
  // before it must survive while n changes to 6.
  CHECK(arr(args(f.objectMap, {U_val(5), U_val(0)})).unpackApiIntBool(sizeApi(), &api, &n, &flag) == Ok);
  CHECK((n == 5 && !flag));
  flag = true;
  CHECK(arr(args(f.objectMap, {U_val(6)})).unpackApiIntBool(sizeApi(), &api, &n, &flag) == Ok);
  CHECK((n == 6 && flag));
  CHECK(arr(args(f.objectMap, {U_val(6), U_val(1), U_val(1)})).unpackApiIntBool(sizeApi(), &api, &n, &flag) == 1);
}

TEST_CASE("Arrays, maps, symbols and texts come out borrowed", "[unpack]") {
  Fixture f;
  void* api = nullptr;
  U_val text = U_val::newText(u"abc");
  U_val values = U::read(u"[1 2]");
  U_array* a1 = nullptr;
  U_array* a2 = nullptr;
  CHECK(arr(args(f.objectMap, {text})).unpackApiArray(sizeApi(), &api, &a1) == Ok);
  // A text is an array too, so the array form accepts it. The pointer is the very one the value
  // holds, with no reference for the caller to release.
  CHECK(a1 == text.u_.array);
  CHECK(arr(args(f.objectMap, {values, text})).unpackApiArrayArray(sizeApi(), &api, &a1, &a2) == Ok);
  CHECK((a1 == values.u_.array && a2 == text.u_.array));
  // One argument of the wrong kind is enough to refuse the pair, even though the first is an
  // array.
  CHECK(arr(args(f.objectMap, {values, U_val(1)})).unpackApiArrayArray(sizeApi(), &api, &a1, &a2) == 1);

  const char16_t* t = nullptr;
  CHECK(arr(args(f.objectMap, {U_val(u"wide")})).unpackApiText(sizeApi(), &api, &t) == Ok);
  CHECK(u8(t) == "wide");
  // The text must be a named value: t points to its units and is read on the next line, when the
  // argument array is already gone.
  CHECK(arr(args(f.objectMap, {text})).unpackApiText(sizeApi(), &api, &t) == Ok);
  CHECK(u8(t) == "abc");
  t = u"kept";
  // An array of numbers is an array but not a text, so it is refused and t keeps pointing to
  // "kept".
  CHECK(arr(args(f.objectMap, {values})).unpackApiText(sizeApi(), &api, &t) == 1);
  CHECK(u8(t) == "kept");
  CHECK_FALSE(arr(args(f.objectMap, {values})).isApiTextArgs());

  U_val second = U::read(u"{[k 1]}");
  U_map* m = nullptr;
  CHECK(arr(args(f.objectMap, {second})).unpackApiMap(sizeApi(), &api, &m) == Ok);
  CHECK(m == second.u_.map);
  CHECK(arr(args(f.objectMap, {values})).unpackApiMap(sizeApi(), &api, &m) == 1);

  U_symbol* s = nullptr;
  CHECK(arr(args(f.objectMap, {sym(u"left")})).unpackApiSymbol(sizeApi(), &api, &s) == Ok);
  CHECK(s == U::internSymbol(u"left"));
  // A text spelled like the symbol is not turned into one.
  CHECK(arr(args(f.objectMap, {U_val(u"left")})).unpackApiSymbol(sizeApi(), &api, &s) == 1);
}

TEST_CASE("unpackApiRest hands out a new array of the rest", "[unpack]") {
  Fixture f;
  void* api = nullptr;
  U_array* rest = nullptr;
  U_val nested = U::read(u"[x]");
  // Unlike the borrowed results above, rest belongs to the caller, so each successful call here is
  // paired with a release. The map itself is left out of it.
  CHECK(arr(args(f.objectMap, {U_val(1), nested})).unpackApiRest(sizeApi(), &api, &rest) == Ok);
  REQUIRE(rest != nullptr);
  CHECK(shown(rest) == "[1 [x]]");
  CHECK(rest->arrayAtIndexZ(1) == nested.u_.array);  // shared, not copied
  U_array::release(rest);
  rest = nullptr;
  // With nothing after the map the result is an empty array and not null, and it has to be
  // released as well.
  CHECK(arr(args(f.objectMap, {})).unpackApiRest(sizeApi(), &api, &rest) == Ok);
  REQUIRE(rest != nullptr);
  CHECK(rest->length() == 0);
  U_array::release(rest);
  rest = nullptr;
  // Neither an empty array nor one that starts with a number has an object map in front. On
  // refusal rest stays null, so there is nothing to release.
  CHECK(arr(U_val::newArray()).unpackApiRest(sizeApi(), &api, &rest) == 1);
  CHECK(arr(U_val::newArray({U_val(5)})).unpackApiRest(sizeApi(), &api, &rest) == 1);
  CHECK(rest == nullptr);
}

TEST_CASE("Object pointers and object maps without an interface", "[unpack]") {
  Fixture f;
  U_val one = U_val::newArray({f.objectMap});
  void* object = nullptr;
  // The name must be the one the object map was made with: "sized" fits and "other" does not. The
  // map must also be the only argument, as the call with an added 1 shows.
  CHECK(arr(one).unpackObjectPointer(U::internSymbol(u"sized"), &object) == Ok);
  CHECK(object == &f.object);
  object = nullptr;
  CHECK(arr(one).unpackObjectPointer(U::internSymbol(u"other"), &object) == 1);
  CHECK(arr(args(f.objectMap, {U_val(1)})).unpackObjectPointer(U::internSymbol(u"sized"), &object) == 1);
  CHECK(object == nullptr);

  U_map* map = nullptr;
  U_objectApi* handler = nullptr;
  // No name is asked for here: any object map fits, and the map, its object and its handler come
  // out together.
  CHECK(arr(one).unpackObjectMap(&map, &object, &handler) == Ok);
  CHECK((map == f.objectMap.u_.map && object == &f.object && handler == &f.object));
  map = nullptr;
  CHECK(arr(U_val::newArray({U::read(u"{[a 1]}")})).unpackObjectMap(&map, &object, &handler) == 1);
  CHECK(map == nullptr);
}

TEST_CASE("Texts without an object map", "[unpack]") {
  // Both outputs start non-null, because this unpacker writes null for an absent argument, where
  // the optional flags above leave the caller's value alone.
  const char16_t* text = u"x";
  U_symbol* symbol = U::internSymbol(u"y");
  CHECK(arr(U_val::newArray()).unpackOptTextSymbol(&text, &symbol) == Ok);
  CHECK((text == nullptr && symbol == nullptr));
  CHECK(arr(U_val::newArray({U_val(u"a")})).unpackOptTextSymbol(&text, &symbol) == Ok);
  CHECK((u8(text) == "a" && symbol == nullptr));
  CHECK(arr(U_val::newArray({U_val(u"a"), sym(u"utf8")})).unpackOptTextSymbol(&text, &symbol) == Ok);
  CHECK(symbol == U::internSymbol(u"utf8"));
  // A second argument that is no symbol, a first that is no text, and one argument too many. In
  // the first and last of these the leading text would fit, yet the output must stay "kept".
  for (const U_val& bad : {U_val::newArray({U_val(u"a"), U_val(3)}), U_val::newArray({U_val(3)}),
                           U_val::newArray({U_val(u"a"), sym(u"b"), sym(u"c")})}) {
    text = u"kept";
    CHECK(arr(bad).unpackOptTextSymbol(&text, &symbol) == 1);
    CHECK(u8(text) == "kept");
  }
  U_val dir = U_val::newArray({U_val::newText(u"dir")});  // outlives the borrowed text
  CHECK(arr(dir).unpackText(&text) == Ok);
  CHECK(u8(text) == "dir");
  CHECK(arr(U_val::newArray({U_val(u"a"), U_val(u"b")})).unpackText(&text) == 1);
  CHECK_FALSE(arr(U_val::newArray({U_val(3)})).isTextArgs());
}

namespace {

// Both arguments are evaluated before the status is looked at, so callers must not read through
// api while building v unless the status is Ok.
U_val errorOr(int status, const U_val& v) { return status == Ok ? v : U_val(U::internSymbol(u"error")); }

// Built-ins shaped like the application's one-line bridges.
void sizeOf(U_array* args, const U_val&, U_evaluator* ev) {
  void* api = nullptr;
  int status = args->unpackApi(sizeApi(), &api);
  // The inner choice keeps the null api of a refused call from being dereferenced.
  ev->setValue(errorOr(status, status == Ok ? U_val(static_cast<SizeApi*>(api)->size) : U_val()));
}

// Answers the sum without changing the object, so repeated calls all start from the same size.
void grow(U_array* args, const U_val&, U_evaluator* ev) {
  void* api = nullptr;
  int32_t by = 0;
  int status = args->unpackApiInt(sizeApi(), &api, &by);
  ev->setValue(errorOr(status, status == Ok ? U_val(static_cast<SizeApi*>(api)->size + by) : U_val()));
}

}  // namespace

TEST_CASE("Bridge built-ins answer error when the arguments or the object do not fit", "[unpack]") {
  // Declared before the evaluator, whose global environment holds the two maps: the evaluator is
  // destroyed first, while the object they point to still exists.
  Fixture f;
  U_evaluator ev;
  ev.defineFunction(U::internSymbol(u"sizeOf"), sizeOf, true);
  ev.defineFunction(U::internSymbol(u"grow"), grow, true);
  ev.globalEnv_->setAtKey(U::internSymbol(u"thing"), f.objectMap);
  ev.globalEnv_->setAtKey(U::internSymbol(u"plain"), f.plainMap);
  // With a size of 3, growing by 2.9 gives 3 + 2 = 5 and by -2.9 gives 3 - 2 = 1. In the nested
  // case the condition's grow leaves no trace, so the branch gives 5 and not 6.
  struct Case {
    const char16_t* text;
    const char* value;
  };
  // clang-format off
  Case cases[] = {
      {u"[sizeOf thing]", "3"},          {u"[sizeOf plain]", "error"},      {u"[sizeOf {[a 1]}]", "error"},
      {u"[sizeOf thing 1]", "error"},    {u"[sizeOf]", "error"},            {u"[grow thing 2.9]", "5"},
      {u"[grow thing -2.9]", "1"},       {u"[grow thing \"2\"]", "error"},  {u"[grow plain 1]", "error"},
      {u"[if [grow thing 1] [grow thing 2] 0]", "5"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    EvalOutcome out = evalOn(ev, c.text);
    CHECK(out.value == c.value);
    // A refusal is an ordinary value, the symbol error; the evaluator itself must report no error.
    CHECK(out.error == "");
  }
}
