// The OpenGL object census: probing ids with a fake query, and listing the
// live holders of a registry.
#include <catch.hpp>

#include <memory>
#include <set>
#include <string>

#include "k/platform/desktop/k_gl_census.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Answers the id and name it was built with, so a listing can be predicted exactly. It overrides
// nothing else of K_glHolder.
class FakeHolder : public K_glHolder {
 public:
  FakeHolder(uint32_t id, std::u16string name) : id_(id), name_(std::move(name)) {}
  uint32_t glId() const override { return id_; }
  // Points into name_, so the text lasts only as long as the holder does.
  const char16_t* handleName() const override { return name_.c_str(); }

 private:
  uint32_t id_;
  std::u16string name_;
};

// The census's section entry for the kind, printed.
std::string sectionEntry(const U_val& census, U_symbol* section, const char* kind) {
  // The census is a map of sections, each a map keyed by the kind's symbol, so the path has two
  // steps.
  U_val entry = U_val::access(U_val(), census, {U_val(section), U_val(U::internSymbolFromChars(kind))});
  return stringified(entry);
}

}  // namespace

TEST_CASE("Probing asks ids until 100 in a row are unknown", "[glCensus]") {
  U_val census = U_val::newMap();
  int asked = 0;
  K::probeGlIds(census.getMapZ(), u"glIsBuffer", [&asked](uint32_t id) {
    // asked still counts the earlier calls here, so this demands the ids 1, 2, 3 and so on, with
    // no gap and no repeat.
    CHECK(id == uint32_t(asked + 1));
    ++asked;
    return false;
  });
  CHECK(asked == 100);
  // A kind with nothing live still gets an entry, an empty list.
  CHECK(sectionEntry(census, S::gl_object_names.get(), "glIsBuffer") == "[]");

  // Id 2 is the last hit, so 3 to 102 are the 100 misses that end the probe. That makes 102 calls,
  // and 150 is never asked.
  const std::set<uint32_t> live{1, 2, 150};
  asked = 0;
  K::probeGlIds(census.getMapZ(), u"glIsTexture", [&](uint32_t id) {
    ++asked;
    return live.count(id) > 0;
  });
  CHECK(asked == 102);
  CHECK(sectionEntry(census, S::gl_object_names.get(), "glIsTexture") == "[1 2]");
  // A live id within 100 of the last one found is reached.
  asked = 0;
  // A hit restarts the count of misses. Ids 1 to 99 are 99 misses, 100 is live, 101 to 198 are 98
  // misses, 199 is live, and 200 to 299 are the 100 that stop it.
  K::probeGlIds(census.getMapZ(), u"glIsQuery", [&](uint32_t id) {
    ++asked;
    return id == 100 || id == 199;
  });
  CHECK(asked == 299);
  CHECK(sectionEntry(census, S::gl_object_names.get(), "glIsQuery") == "[100 199]");
  // The first kind's entry stays.
  CHECK(sectionEntry(census, S::gl_object_names.get(), "glIsBuffer") == "[]");
}

TEST_CASE("Listing holders names the live ones and drops the dead entries", "[glCensus]") {
  K_glHolderRegistry registry;
  auto first = std::make_shared<FakeHolder>(3, u"font atlas");
  auto second = std::make_shared<FakeHolder>(7, u"scratch");
  auto third = std::make_shared<FakeHolder>(9, u"");
  for (const auto& holder : {first, second, third}) registry.add(holder);
  CHECK(registry.count() == 3);
  // The registry does not keep its holders alive: this drops the last owner of id 7, and the
  // listing below leaves it out.
  second.reset();
  U_val census = U_val::newMap();
  K::listGlHolders(census.getMapZ(), u"glIsTexture", registry);
  CHECK(sectionEntry(census, S::gl_smartptr_infos.get(), "glIsTexture") ==
        "[{[id 3] [handle_name #[\"font atlas\"]] [size 0]} {[id 9] [handle_name #[\"\"]] [size 0]}]");
  CHECK(registry.count() == 2);
  first.reset();
  third.reset();
  // Listing the same kind into the same census replaces its entry, so the two holders listed
  // before do not linger.
  K::listGlHolders(census.getMapZ(), u"glIsTexture", registry);
  CHECK(sectionEntry(census, S::gl_smartptr_infos.get(), "glIsTexture") == "[]");
  CHECK(registry.count() == 0);
}
