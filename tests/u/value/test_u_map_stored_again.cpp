// Storing into a map in the bucket phase passes a node by its key bits when
// the node never held the key. Text keys compare by content, not by
// pointer, so the same text stored again through another pointer must still
// find its entry; int and symbol keys must still replace in place and keep
// the order of first insertion.
#include <catch.hpp>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// The keys in iteration order, as text.
std::vector<std::string> keysInOrder(const U_map& m) {
  std::vector<std::string> keys;
  for (U_mapIterator it = m.begin(); !it.atEnd(); it.next()) {
    U_val k = it.getKey();
    if (k.isInt()) keys.push_back(std::to_string(k.u_.i));
    else if (k.isWcs()) keys.push_back(u8(k.u_.wcs));
    else if (k.isSymbol()) keys.push_back("'" + u8(k.u_.sym->name_));
    else keys.push_back("?");
  }
  return keys;
}

}  // namespace

TEST_CASE("a text key stored again through another pointer replaces its entry in the bucket phase", "[u_map]") {
  // Literals and their interned copies: the same texts at other addresses.
  const char16_t* const literals[] = {
      u"ash",    u"birch", u"cedar", u"elm",    u"fir",    u"hazel", u"holly",  u"larch",
      u"lime",   u"maple", u"oak",   u"olive",  u"pine",   u"plane", u"poplar", u"rowan",
      u"spruce", u"sumac", u"teak",  u"walnut", u"willow", u"yew",   u"alder",  u"aspen",
  };
  U_map m;
  for (int i = 0; i < 24; ++i) m.setAtKey(literals[i], U_val(i));
  REQUIRE(m.numBuckets_ != 0);
  const std::vector<std::string> order = keysInOrder(m);
  for (int i = 0; i < 24; ++i) {
    const char16_t* copy = U::internString(literals[i]);
    REQUIRE(copy != literals[i]);
    m.setAtKey(copy, U_val(100 + i));
  }
  CHECK(m.length() == 24);
  CHECK(keysInOrder(m) == order);
  for (int i = 0; i < 24; ++i) {
    INFO(u8(literals[i]));
    int32_t v = -1;
    CHECK(m.intAtKeyPermissive(literals[i], &v) == Ok);
    CHECK(v == 100 + i);
  }
}

TEST_CASE("int and symbol keys stored again in the bucket phase replace in place, new ones append", "[u_map]") {
  struct KeyCase {
    const char* name;
    std::function<U_val(int)> key;
  };
  const KeyCase cases[] = {
      {"ints a bucket count apart", [](int i) { return U_val((i % 7) * 1000 + i / 7); }},
      {"consecutive ints", [](int i) { return U_val(i); }},
      {"symbols",
       [](int i) {
         std::u16string name =
             u"col" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
         return U_val(U::internSymbol(name.c_str()));
       }},
  };
  for (const KeyCase& c : cases) {
    INFO(c.name);
    U_map m;
    // Through growth from 10 to 1,000 buckets.
    constexpr int kKeys = 1200;
    for (int i = 0; i < kKeys; ++i) m.setAtKey(c.key(i), U_val(i));
    REQUIRE(m.numBuckets_ >= 100);
    const std::vector<std::string> order = keysInOrder(m);
    for (int i = kKeys - 1; i >= 0; --i) m.setAtKey(c.key(i), U_val(-i));
    CHECK(m.length() == uint32_t(kKeys));
    CHECK(keysInOrder(m) == order);
    bool all = true;
    for (int i = 0; i < kKeys; ++i) {
      int32_t v = 1;
      all = all && m.intAtKeyPermissive(c.key(i), &v) == Ok && v == -i;
    }
    CHECK(all);
    // A key never stored is still added at the end.
    m.setAtKey(U_val(-5), U_val(5));
    CHECK(m.length() == uint32_t(kKeys) + 1);
    CHECK(keysInOrder(m).back() == "-5");
  }
}
