// Map access by key: what each typed read accepts and gives, in its status,
// plain and value forms; the key forms and the keys that find nothing;
// cleared entries, get-or-set, and reads of maps in the bucket phase.
#include <catch.hpp>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "map_test_support.h"
#include "u/value/u_intern.h"

namespace {

// Checks how a map is read by key. Each typed read exists in a status form, which returns Ok or 1
// and writes through an out pointer only on success, and most also have a plain form that returns
// null, false or undefined instead. The first test stores one value of each kind and drives every
// read over it from a table of expected results; the later ones cover key kinds, reference counts,
// cleared entries and larger maps. Out variables start with values no read would give, so an
// unwanted write is noticed.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Which typed reads accept a stored value.
enum Accepts : unsigned {
  // Powers of two, so that a row can combine them. A text array sets kArray and kWcs but not
  // kRawWcs, because the raw read takes only a wide-text value.
  kArray = 1,
  kMap = 2,
  kSymbol = 4,
  kPointer = 8,
  kRawWcs = 16,
  kWcs = 32,
};

// One stored value with the result expected from each read. The statuses are Ok or 1; where one is
// 1, the number beside it is a filler, since the test then expects the out variable to be
// unchanged.
struct Row {
  const char16_t* key;
  U_val value;
  unsigned accepts;
  bool truth;
  int intStatus;
  int32_t intValue;
  int doubleStatus;
  double doubleValue;
};

// NaN is unequal to itself, so it needs a case of its own. Plain == also treats -0.0 and 0.0 as
// equal, so the sign of a zero is not checked.
bool sameDouble(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; }

// A preset that no read gives, to see that a refusal leaves it alone.
void* const kPreset = reinterpret_cast<void*>(0xBAD0);

// A requires-expression turns a call that does not compile into false, so the refusals can be
// asserted without breaking the build.
template <class K>
concept ValAtKeyTakes = requires(const U_map& m, K k) {
  m.valAtKey(k);
};
template <class K>
concept IntAtKeyPermissiveTakes = requires(const U_map& m, K k, int32_t* out) {
  m.intAtKeyPermissive(k, out);
};

// Reals and booleans given directly as keys do not compile (as values they
// are reported missing), nor do map and array pointers.
static_assert(ValAtKeyTakes<int> && ValAtKeyTakes<U_val> && ValAtKeyTakes<const char16_t*>);
static_assert(!ValAtKeyTakes<double> && !ValAtKeyTakes<bool> && !ValAtKeyTakes<U_map*>);
static_assert(IntAtKeyPermissiveTakes<const char16_t*> && !IntAtKeyPermissiveTakes<float>);

}  // namespace

TEST_CASE("each typed read accepts its kinds and converts them", "[u_map_access]") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  U_val textArray(false, U_array::newStringFromWcs(u"abc"));
  U_val emptyText(false, U_array::newEmptyString());
  U_val ints(false, new U_array(1, 2));
  U_val emptyArray(false, new U_array);
  U_val emptyMap(false, new U_map);
  U_val shared(std::make_shared<int>(5));
  // A typed null picks the wide-text constructor. The row then holds a wide text whose pointer is
  // null, which is still a value of that kind and not undefined.
  const char16_t* nullWcs = nullptr;
  // Reals are cut towards zero as ints, so 3.9 gives 3 and -3.9 gives -3, while NaN, 1e12 and
  // -3e9, which no int32_t can hold, give INT32_MIN. Booleans are not numbers to these reads and
  // give status 1. An empty wide text is false, but an empty array, text array or map is true, and
  // so is a null wide text; a null pointer is false.
  Row rows[] = {
      {u"int", U_val(7), 0, true, Ok, 7, Ok, 7.0},
      {u"zero", U_val(0), 0, false, Ok, 0, Ok, 0.0},
      {u"real", U_val(3.9), 0, true, Ok, 3, Ok, 3.9},
      {u"negReal", U_val(-3.9), 0, true, Ok, -3, Ok, -3.9},
      {u"realZero", U_val(0.0), 0, false, Ok, 0, Ok, 0.0},
      {u"negZero", U_val(-0.0), 0, false, Ok, 0, Ok, -0.0},
      {u"nan", U_val(nan), 0, false, Ok, INT32_MIN, Ok, nan},
      {u"huge", U_val(1e12), 0, true, Ok, INT32_MIN, Ok, 1e12},
      {u"hugeNeg", U_val(-3e9), 0, true, Ok, INT32_MIN, Ok, -3e9},
      {u"true", U_val(true), 0, true, 1, 0, 1, 0.0},
      {u"false", U_val(false), 0, false, 1, 0, 1, 0.0},
      {u"symbol", U_val(sym(u"apple")), kSymbol, true, 1, 0, 1, 0.0},
      {u"wcs", U_val(u"hello"), kRawWcs | kWcs, true, 1, 0, 1, 0.0},
      {u"emptyWcs", U_val(u""), kRawWcs | kWcs, false, 1, 0, 1, 0.0},
      {u"nullWcs", U_val(nullWcs), kRawWcs | kWcs, true, 1, 0, 1, 0.0},
      {u"text", textArray, kArray | kWcs, true, 1, 0, 1, 0.0},
      {u"emptyText", emptyText, kArray | kWcs, true, 1, 0, 1, 0.0},
      {u"ints", ints, kArray, true, 1, 0, 1, 0.0},
      {u"emptyArray", emptyArray, kArray, true, 1, 0, 1, 0.0},
      {u"map", emptyMap, kMap, true, 1, 0, 1, 0.0},
      {u"pointer", U_val(reinterpret_cast<void*>(0x10)), kPointer, true, 1, 0, 1, 0.0},
      {u"nullPointer", U_val(static_cast<void*>(nullptr)), kPointer, false, 1, 0, 1, 0.0},
      {u"shared", shared, 0, true, 1, 0, 1, 0.0},
      {u"undefined", U_val(), 0, false, 1, 0, 1, 0.0},
  };
  U_map m;
  for (const Row& r : rows) m.setAtKey(sym(r.key), r.value);
  // Equal lengths prove that the keys are distinct, so no row has overwritten another.
  REQUIRE(m.length() == sizeof rows / sizeof rows[0]);

  for (const Row& r : rows) {
    INFO(u8(r.key));
    U_symbol* k = sym(r.key);
    const U_val& stored = r.value;

    U_array* array = static_cast<U_array*>(kPreset);
    CHECK(m.getArrayAtKey(k, &array) == ((r.accepts & kArray) ? Ok : 1));
    // On success the very pointer held by the stored value comes back, not a copy of the array.
    CHECK(array == ((r.accepts & kArray) ? stored.u_.array : kPreset));
    CHECK(m.arrayAtKey(k) == ((r.accepts & kArray) ? stored.u_.array : nullptr));

    U_map* map = static_cast<U_map*>(kPreset);
    CHECK(m.getMapAtKey(k, &map) == ((r.accepts & kMap) ? Ok : 1));
    CHECK(map == ((r.accepts & kMap) ? stored.u_.map : kPreset));
    CHECK(m.mapAtKey(k) == ((r.accepts & kMap) ? stored.u_.map : nullptr));

    U_symbol* symbol = static_cast<U_symbol*>(kPreset);
    CHECK(m.getSymbolAtKey(k, &symbol) == ((r.accepts & kSymbol) ? Ok : 1));
    CHECK(symbol == ((r.accepts & kSymbol) ? stored.u_.sym : kPreset));
    CHECK(m.symbolAtKey(k) == ((r.accepts & kSymbol) ? stored.u_.sym : nullptr));

    void* pointer = kPreset;
    CHECK(m.getPointerAtKey(k, &pointer) == ((r.accepts & kPointer) ? Ok : 1));
    CHECK(pointer == ((r.accepts & kPointer) ? stored.u_.ptr : kPreset));

    const char16_t* raw = static_cast<const char16_t*>(kPreset);
    CHECK(m.getRawWcsAtKey(k, &raw) == ((r.accepts & kRawWcs) ? Ok : 1));
    CHECK(raw == ((r.accepts & kRawWcs) ? stored.u_.wcs : kPreset));
    // For the row with a null wide text this gives null just as a refusal does. Only the status
    // form can tell the two apart.
    CHECK(m.rawWcsAtKey(k) == ((r.accepts & kRawWcs) ? stored.u_.wcs : nullptr));

    const char16_t* wcs = static_cast<const char16_t*>(kPreset);
    CHECK(m.getWcsAtKey(k, &wcs) == ((r.accepts & kWcs) ? Ok : 1));
    CHECK(m.getWcsAtKey(U_val(k), &wcs) == ((r.accepts & kWcs) ? Ok : 1));
    if (r.accepts & kWcs) {
      // A text array has no wide-text pointer of its own in the value, so the expected address
      // comes from the value's own conversion.
      CHECK(wcs == stored.getWcsPermissive());
      CHECK(m.wcsAtKey(k) == stored.getWcsPermissive());
    } else {
      CHECK(wcs == kPreset);
      CHECK(m.wcsAtKey(k) == nullptr);
    }

    // Starts as the opposite of the expected answer, so a read that returned Ok without writing
    // would fail. This read accepts every stored kind, undefined included.
    bool truth = !r.truth;
    CHECK(m.boolAtKeyPermissive(k, &truth) == Ok);
    CHECK(truth == r.truth);
    CHECK(m.boolAtKey(k) == r.truth);
    CHECK(r.value.isTruthy() == r.truth);  // the same truth as the value's own

    int32_t i = 12345;
    CHECK(m.intAtKeyPermissive(k, &i) == r.intStatus);
    CHECK(i == (r.intStatus == Ok ? r.intValue : 12345));

    double d = -1.0;
    CHECK(m.doubleAtKeyPermissive(k, &d) == r.doubleStatus);
    CHECK(sameDouble(d, r.doubleStatus == Ok ? r.doubleValue : -1.0));

    U_val copy(u"preset");
    // Copying out a value succeeds even for the undefined row: the status says whether the key is
    // there, not whether its value is defined.
    CHECK(m.getValAtKey(k, &copy) == Ok);
    CHECK(copy.tag() == stored.tag());
    CHECK(m.valAtKey(k).tag() == stored.tag());
    CHECK(m.containsKey(k));
  }
}

TEST_CASE("typed reads borrow; value reads share", "[u_map_access]") {
  U_map m;
  U_val inner(false, new U_map);
  U_val array(false, new U_array(1, 2, 3));
  m.setAtKey(sym(u"inner"), inner);
  m.setAtKey(sym(u"array"), array);
  // The local value and the map hold one reference each, which makes 2.
  REQUIRE(inner.u_.map->refCount_ == 2);
  REQUIRE(array.u_.array->refCount() == 2);

  // The typed reads hand out bare pointers and leave the counts at 2. Such a pointer is good only
  // while the map or another holder keeps the object alive.
  U_map* got = nullptr;
  CHECK(m.getMapAtKey(sym(u"inner"), &got) == Ok);
  CHECK(m.mapAtKey(sym(u"inner")) == got);
  CHECK(m.arrayAtKey(sym(u"array")) == array.u_.array);
  CHECK(inner.u_.map->refCount_ == 2);
  CHECK(array.u_.array->refCount() == 2);
  {
    // Here each U_val is an owner and raises its count to 3. The enclosing block ends their lives,
    // so the counts must be back at 2 after it.
    U_val copy = m.valAtKey(sym(u"inner"));
    U_val other;
    CHECK(m.getValAtKey(sym(u"array"), &other) == Ok);
    CHECK(inner.u_.map->refCount_ == 3);
    CHECK(array.u_.array->refCount() == 3);
  }
  CHECK(inner.u_.map->refCount_ == 2);
  CHECK(array.u_.array->refCount() == 2);
}

TEST_CASE("every key form finds its own kind of key only", "[u_map_access]") {
  // The int 5 and the pointer 5 share a number, and the symbol w and the text w share their
  // characters. All four must stay separate entries, so the kind of a key has to take part in the
  // comparison.
  U_map m;
  m.setAtKey(5, U_val(1));
  m.setAtKey(sym(u"w"), U_val(2));
  m.setAtKey(reinterpret_cast<void*>(5), U_val(3));
  m.setAtKey(u"w", U_val(4));

  // The same characters at another address find the text key.
  char16_t w[] = {u'w', 0};
  U_val textArray(false, U_array::newStringFromWcs(u"w"));
  const U_symbol* nullSymbol = nullptr;
  const char16_t* nullWcs = nullptr;
  struct Case {
    const char* what;
    U_val key;
    int expected;  // 0: missing
  } cases[] = {
      {"int", U_val(5), 1},
      {"symbol", U_val(sym(u"w")), 2},
      {"pointer", U_val(reinterpret_cast<void*>(5)), 3},
      {"wide text elsewhere", U_val(static_cast<const char16_t*>(w)), 4},
      {"the real 5.0", U_val(5.0), 0},
      {"a text array", textArray, 0},
      {"true", U_val(true), 0},
      {"undefined", U_val(), 0},
      {"a map", U_val(&m), 0},
      {"the int 6", U_val(6), 0},
      {"a null wide text", U_val(nullWcs), 0},
      {"a null symbol (undefined)", U_val(nullSymbol), 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    int32_t i = -1;
    CHECK(m.intAtKeyPermissive(c.key, &i) == (c.expected ? Ok : 1));
    // The stored numbers start at 1, which leaves 0 free to mean missing and also lets boolAtKey
    // below stand for presence.
    CHECK(i == (c.expected ? c.expected : -1));
    CHECK(m.containsKey(c.key) == (c.expected != 0));
    CHECK(m.boolAtKey(c.key) == (c.expected != 0));
    U_val v;
    CHECK(m.getValAtKey(c.key, &v) == (c.expected ? Ok : 1));
    CHECK(m.valAtKey(c.key).isDefined() == (c.expected != 0));
    double d = -1.0;
    CHECK(m.doubleAtKeyPermissive(c.key, &d) == (c.expected ? Ok : 1));
  }

  // The typed key forms agree with the value forms.
  int32_t i = -1;
  CHECK(m.intAtKeyPermissive(5, &i) == Ok);
  CHECK(i == 1);
  CHECK(m.intAtKeyPermissive(sym(u"w"), &i) == Ok);
  CHECK(i == 2);
  // Pointer keys are passed as const void* here, although the entry was stored under a void*.
  CHECK(m.intAtKeyPermissive(static_cast<const void*>(reinterpret_cast<void*>(5)), &i) == Ok);
  CHECK(i == 3);
  CHECK(m.intAtKeyPermissive(static_cast<const char16_t*>(w), &i) == Ok);
  CHECK(i == 4);
  CHECK(m.containsKey(static_cast<const char16_t*>(w)));
  CHECK(m.valAtKey(static_cast<const char16_t*>(w)).getIntZ() == 4);
  CHECK(m.valAtKey(5).getIntZ() == 1);
  CHECK_FALSE(m.containsKey(nullSymbol));
  CHECK_FALSE(m.containsKey(nullWcs));
  CHECK_FALSE(m.containsKey(static_cast<const void*>(reinterpret_cast<void*>(6))));
  // A null pointer was never stored, so it is an ordinary missing key. It must not match the
  // pointer 5 or stop the lookup.
  CHECK(m.containsKey(static_cast<const void*>(nullptr)) == false);
  CHECK(m.valAtKey(nullSymbol).isUndefined());
}

TEST_CASE("a cleared or missing key", "[u_map_access]") {
  U_map m;
  m.setAtKey(sym(u"a"), U_val(1));
  // Clearing keeps the key and makes its value undefined, so the map does not get shorter.
  m.clearAtKey(U_val(sym(u"a")), false);
  m.clearAtKey(U_val(sym(u"b")), false);  // a missing key is added, undefined

  for (const char16_t* name : {u"a", u"b"}) {
    INFO(u8(name));
    U_symbol* k = sym(name);
    CHECK(m.containsKey(k));
    // valAtKey gives undefined for a cleared key and for a missing one. containsKey or the status
    // of getValAtKey is needed to tell them apart.
    CHECK(m.valAtKey(k).isUndefined());
    U_val v(3);
    CHECK(m.getValAtKey(k, &v) == Ok);
    CHECK(v.isUndefined());
    bool b = true;
    // Undefined reads as false with status Ok, whereas the int read below refuses it and leaves
    // its variable alone.
    CHECK(m.boolAtKeyPermissive(k, &b) == Ok);
    CHECK(b == false);
    int32_t i = 9;
    CHECK(m.intAtKeyPermissive(k, &i) == 1);
    CHECK(i == 9);
  }

  U_symbol* missing = sym(u"missing");
  CHECK_FALSE(m.containsKey(missing));
  CHECK(m.boolAtKey(missing) == false);
  bool preset = true;
  CHECK(m.boolAtKeyPermissive(missing, &preset) == 1);
  CHECK(preset == true);
  U_val v(3);
  CHECK(m.getValAtKey(missing, &v) == 1);
  CHECK(v.getIntZ() == 3);
  CHECK(m.valAtKey(missing).isUndefined());
  // Only a and b are counted, so none of the reads of the missing key has added it.
  CHECK(m.length() == 2);
}

TEST_CASE("a text array read as text is made contiguous", "[u_map_access]") {
  U_val text(false, U_array::newStringFromWcs(u"cd"));
  // The text grows at its front after it was made, so its units need not lie in one run from the
  // start of the buffer. A bare pointer can show only one unbroken, zero-ended run, so the read
  // has to provide that.
  text.u_.array->prependWcs(u"ab");
  U_map m;
  m.setAtKey(1, text);
  CHECK(u8(m.wcsAtKey(1)) == "abcd");
  const char16_t* out = nullptr;
  CHECK(m.getWcsAtKey(U_val(1), &out) == Ok);
  CHECK(u8(out) == "abcd");
  CHECK(m.rawWcsAtKey(sym(u"nothing")) == nullptr);
}

TEST_CASE("getOrSetAtKey stores the default only over undefined", "[u_map_access]") {
  U_map m;
  m.setAtKey(sym(u"undef"), U_val());
  m.setAtKey(sym(u"no"), U_val(false));
  U_val dflt(false, U_array::newStringFromWcs(u"d"));

  U_val got = m.getOrSetAtKey(U_val(sym(u"undef")), dflt);
  // The default is shared, not copied: the result, the entry and dflt all refer to one array.
  CHECK(got.u_.array == dflt.u_.array);
  CHECK(m.arrayAtKey(sym(u"undef")) == dflt.u_.array);

  got = m.getOrSetAtKey(U_val(sym(u"no")), dflt);
  // A stored false counts as a value and is kept. Testing for truth in place of undefined would
  // wrongly overwrite it.
  CHECK(got.isBool());
  CHECK(got.u_.b == false);
  CHECK(m.valAtKey(sym(u"no")).isBool());

  got = m.getOrSetAtKey(U_val(sym(u"new")), U_val(7));
  CHECK(got.getIntZ() == 7);
  CHECK(m.valAtKey(sym(u"new")).getIntZ() == 7);
  // The entry that was undefined keeps its first place when the default fills it; only the new key
  // goes to the end.
  CHECK(readable(m) == "{[undef #[\"d\"]] [no false] [new 7]}");

  // A refused key stores nothing but still gives the default.
  got = m.getOrSetAtKey(U_val(2.5), U_val(8));
  CHECK(got.getIntZ() == 8);
  CHECK(m.length() == 3);
}

TEST_CASE("reads find entries after conversion and growth", "[u_map_access]") {
  U_map m;
  // The keys run from -300 to 1093 in steps of 7, negative ones included. The lookups at the end,
  // -299 and 1000, fall between two steps and so must be missing.
  for (int i = 0; i < 200; ++i) m.setAtKey(i * 7 - 300, U_val(i * 0.5));
  // Makes sure the map has really moved on to buckets; otherwise the loop would test only the
  // small form.
  REQUIRE(m.numBuckets_ >= 100);
  for (int i = 0; i < 200; ++i) {
    int32_t got = -1;
    REQUIRE(m.intAtKeyPermissive(i * 7 - 300, &got) == Ok);
    // The values go up by halves, so odd steps check the cut to int: i = 3 stores 1.5 and reads as
    // 1.
    REQUIRE(got == U::truncateDoubleToInt(i * 0.5));
    double d = 0;
    REQUIRE(m.doubleAtKeyPermissive(U_val(i * 7 - 300), &d) == Ok);
    REQUIRE(d == i * 0.5);
  }
  CHECK_FALSE(m.containsKey(-299));
  CHECK(m.valAtKey(1000).isUndefined());
}

TEST_CASE("pointer keys and null pointer values", "[u_map_access]") {
  U_map m;
  int anchor = 0;
  m.setAtKey(static_cast<void*>(&anchor), U_val(static_cast<void*>(nullptr)));
  m.setAtKey(sym(u"p"), U_val(static_cast<void*>(&anchor)));
  // The preset is not null, so the null found afterwards must have been written by the read. A
  // stored null pointer is a success with status Ok, unlike a key that is missing.
  void* out = kPreset;
  CHECK(m.getPointerAtKey(static_cast<const void*>(&anchor), &out) == Ok);
  CHECK(out == nullptr);
  CHECK(m.getPointerAtKey(sym(u"p"), &out) == Ok);
  CHECK(out == &anchor);
  CHECK(m.boolAtKey(static_cast<const void*>(&anchor)) == false);
  CHECK(m.symbolAtKey(static_cast<const void*>(&anchor)) == nullptr);
  // A map held as a value is not a pointer.
  m.setAtKey(3, U_val(false, new U_map));
  out = kPreset;
  // The value holds a pointer to its map, but the tag decides: the read refuses it and out keeps
  // its preset.
  CHECK(m.getPointerAtKey(3, &out) == 1);
  CHECK(out == kPreset);
}
