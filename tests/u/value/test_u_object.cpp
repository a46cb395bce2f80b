// Native objects carried by maps: attaching, copying, releasing, reaching an
// object's interfaces, and refusing pairs that did not come by attaching.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "u/value/u_live_objects.h"
#include "u/value/u_object_api.h"
#include "value_test_support.h"

namespace {

// The interface the test object hands out under the name drawApi. It arrives through a void
// pointer, so a call to draw() that returns 7 shows that the pointer reached a real DrawApi.
struct DrawApi {
  int draw() { return 7; }
};

// Counts what the map tells it. How it answers a copy is set per test.
class CountingObject : public U_objectApi {
 public:
  // Refuse returns 1 and leaves both outputs alone, ShareSelf hands back the same object, and
  // Duplicate hands back a newly made one.
  enum CopyMode { Refuse, ShareSelf, Duplicate };

  explicit CountingObject(CopyMode mode = Refuse) : mode_(mode) {}
  // Returns 0 with both outputs set, or 1 to refuse; the call is counted either way. The holder
  // count goes up here because a map that receives an object by copying does not call
  // objectAttached on it.
  int copyObject(U_map*, void*, void** newObject, U_objectApi** newApi) override {
    ++copies;
    if (mode_ == Refuse) return 1;
    CountingObject* target = this;
    // The duplicate is owned by this object's list, so it stays readable after the map that
    // carried it is gone. It is made with Refuse, so a copy of the copy would be turned down.
    if (mode_ == Duplicate) target = duplicates.emplace_back(std::make_unique<CountingObject>(Refuse)).get();
    ++target->holders;
    *newObject = target;
    *newApi = target;
    return 0;
  }
  // Only counts and deletes nothing: the tests own their objects, on the stack or through
  // unique_ptr, and read these counters after the maps are gone.
  int releaseObject(U_map*, void*) override {
    ++releases;
    --holders;
    return 0;
  }
  int objectAttached(U_map*, void*) override {
    ++attaches;
    ++holders;
    return 0;
  }
  // Symbols are interned, so comparing pointers compares names. The result points into this object
  // and is valid only as long as the object lives; other names give null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == U::internSymbol(u"drawApi") ? &draw_ : nullptr;
  }

  // The first three only go up. holders rises on an attachment or a granted copy and falls on a
  // release, so it is back at 0 once all carrying maps have let go.
  int copies = 0, releases = 0, attaches = 0, holders = 0;
  std::vector<std::unique_ptr<CountingObject>> duplicates;

 private:
  CopyMode mode_;
  DrawApi draw_;
};

U_symbol* type(const char16_t* name) { return U::internSymbol(name); }
U_val pointer(const void* p) { return U_val(const_cast<void*>(p)); }

// A map given the three entries by plain stores, as a script or a text read
// back could try.
U_map* newForgedMap(CountingObject* object) {
  // The caller owns the returned map and must release it.
  U_map* m = new U_map;
  m->setAtKey(U::objectTypeKey(), sym(u"thing"));
  m->setAtKey(U::objectPointerKey(), pointer(object));
  // The cast comes before the conversion to a void pointer, so that the stored address is that of
  // the U_objectApi part, the same one an attachment would give.
  m->setAtKey(U::objectApiKey(), pointer(static_cast<U_objectApi*>(object)));
  return m;
}

}  // namespace

// The carrying map sits two levels down, as outer{2: middle{1: carrying}}, so the copy is asked
// for by the recursion and not by a direct clone. The object is in its default mode and refuses.
TEST_CASE("a deep clone asks the object once, and only the original releases it", "[u_object]") {
  CountingObject object;
  U_map* carrying = new U_map;
  carrying->attachObject(type(u"thing"), &object, &object);
  CHECK(object.attaches == 1);
  U_map* middle = new U_map;
  middle->setAtKey(1, U_val(carrying));
  U_map* outer = new U_map;
  outer->setAtKey(2, U_val(middle));
  // The parents hold their own references, so dropping these two leaves outer as the sole owner of
  // the chain, and releasing outer later frees the carrying map too.
  U_map::release(carrying);
  U_map::release(middle);

  U_map* clone = outer->newCloneDeep();
  REQUIRE(clone);
  CHECK(object.copies == 1);
  U_map* refused = mapAt(mapAt(clone, 2), 1);
  REQUIRE(refused);
  CHECK(refused != carrying);
  // A refused copy keeps the type entry but has both pointers null, so the clone cannot reach the
  // original's object.
  CHECK(shown(refused) == "{[u_objectType thing] [u_objectPointer #<0x0>] [u_objectApi #<0x0>]}");
  CHECK_FALSE(U_map::isApiObject(refused));

  U_map::release(outer);
  U_map::release(clone);
  CHECK(object.attaches == 1);
  CHECK(object.copies == 1);
  // Both trees are gone by now. The one release came from the original; the refused clone had no
  // object to tell.
  CHECK(object.releases == 1);
}

TEST_CASE("an object decides what a copy of its map carries", "[u_object]") {
  SECTION("one that counts its holders shares itself") {
    CountingObject object(CountingObject::ShareSelf);
    U_map* original = U_map::newObjectMap(type(u"thing"), &object, &object);
    U_map* copy = original->newClone();
    // One holder from the attachment and one from copyObject. A call to objectAttached for the
    // copy as well would make this 3.
    CHECK(object.holders == 2);
    CHECK(U_map::isApiObject(copy));
    CHECK(U::apiFromObjectMap(copy, U::internSymbol(u"drawApi")) != nullptr);
    U_map::release(original);
    CHECK(object.holders == 1);
    // The copy has an attachment of its own, so it still reaches the shared object after the
    // original map is gone.
    CHECK(U::apiFromObjectMap(copy, U::internSymbol(u"drawApi")) != nullptr);
    U_map::release(copy);
    CHECK(object.holders == 0);
    CHECK(object.releases == 2);
  }
  SECTION("one that can be duplicated gives the copy a new object") {
    CountingObject object(CountingObject::Duplicate);
    U_map* original = U_map::newObjectMap(type(u"thing"), &object, &object);
    U_map* copy = original->newClone();
    REQUIRE(object.duplicates.size() == 1);
    CountingObject* duplicate = object.duplicates[0].get();
    void* carried = nullptr;
    CHECK(copy->getObjectPointer(&carried) == Ok);
    CHECK(carried == duplicate);
    U_objectApi* api = nullptr;
    CHECK(copy->getObjectApi(&api) == Ok);
    CHECK(api == duplicate);
    // Releasing the copy must tell the duplicate and leave the original's count at 0; each map
    // answers to the object it carries.
    U_map::release(copy);
    CHECK(duplicate->releases == 1);
    CHECK(object.releases == 0);
    U_map::release(original);
    CHECK(object.releases == 1);
  }
  // With no interface there is nobody to ask about a copy, so the bare pointer is carried over as
  // it is. Whoever made the map must keep the object alive for the copies too.
  SECTION("a map made without an interface keeps its pointer in copies, and calls nothing") {
    CountingObject object;
    U_map* original = U_map::newObjectMapWithoutApi(type(u"handler"), &object);
    U_map* copy = original->newClone();
    void* out = nullptr;
    CHECK(U_map::getObjectPointerOfType(copy, type(u"handler"), &out) == Ok);
    CHECK(out == &object);
    CHECK_FALSE(U_map::isApiObject(copy));
    CHECK(U::apiFromObjectMap(copy, U::internSymbol(u"drawApi")) == nullptr);
    U_map::release(original);
    U_map::release(copy);
    // None of the three counters ever goes down, so a sum of 0 means that each of them is 0.
    CHECK(object.copies + object.releases + object.attaches == 0);
  }
}

TEST_CASE("isApiObject needs a type, both pointers, and an attached object", "[u_object]") {
  CountingObject object;
  U_map* attached = U_map::newObjectMap(type(u"thing"), &object, &object);
  U_map* withoutApi = U_map::newObjectMapWithoutApi(type(u"thing"), &object);
  U_map* detached = U_map::newObjectMap(type(u"thing"), &object, &object);
  U_map::setObjectPointer(detached, nullptr);
  // A null type is allowed when attaching: the entry is stored as undefined and the object is
  // still told.
  U_map* untyped = U_map::newObjectMap(nullptr, &object, &object);
  U_map* forged = newForgedMap(&object);
  struct Case {
    const char* name;
    U_map* map;
    bool expected;
  } cases[] = {
      {"attached", attached, true},     {"without api", withoutApi, false}, {"detached", detached, false},
      {"without type", untyped, false}, {"forged", forged, false},          {"null", nullptr, false},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    CHECK(U_map::isApiObject(c.map) == c.expected);
    // The untyped map is the one case where the two questions differ: isApiObject wants a type,
    // while reaching an interface needs only the attached pair.
    CHECK((U::apiFromObjectMap(c.map, U::internSymbol(u"drawApi")) != nullptr) == (c.expected || c.map == untyped));
  }
  // Only the start of the text is compared, because the address that follows changes from run to
  // run.
  CHECK(shown(untyped).rfind("{[u_objectType undefined] [u_objectPointer #<0x", 0) == 0);
  for (U_map* m : {attached, withoutApi, detached, untyped, forged}) U_map::release(m);
  // The detached map never tells the object; the other two attached ones do.
  CHECK(object.attaches == 3);
  // Three maps were attached with an interface: attached, detached and untyped. Detaching took one
  // away without telling the object, which leaves two releases.
  CHECK(object.releases == 2);
}

TEST_CASE("a released map holds a null object and tells the object only once", "[u_object]") {
  CountingObject object;
  U_map* m = U_map::newObjectMap(type(u"thing"), &object, &object);
  // out starts as a non-null address, so the checks below can tell a null that was written from an
  // output left alone.
  void* out = &object;
  CHECK(U_map::getObjectPointerOfType(m, type(u"thing"), &out) == Ok);
  CHECK(out == &object);
  m->releaseObject();
  m->releaseObject();
  CHECK(object.releases == 1);
  out = &object;
  // Letting go keeps the type entry, so a lookup with the right type still succeeds and yields
  // null. A caller must test the pointer as well as the result.
  CHECK(U_map::getObjectPointerOfType(m, type(u"thing"), &out) == Ok);
  CHECK(out == nullptr);
  out = &object;
  // With the wrong type the call returns 1 and does not write to out.
  CHECK(U_map::getObjectPointerOfType(m, type(u"other"), &out) == 1);
  CHECK(out == &object);
  CHECK(U_map::getObjectPointerOfType(nullptr, type(u"thing"), &out) == 1);
  U_map::release(m);
  CHECK(object.releases == 1);
}

TEST_CASE("attaching with a null interface stores three entries and calls nothing", "[u_object]") {
  CountingObject object;
  U_map* m = new U_map;
  CHECK(m->attachObject(type(u"thing"), &object, nullptr) == 0);
  CHECK(m->length() == 3);
  // This value is only a non-null marker and is never called through; it shows that getObjectApi
  // really writes null.
  U_objectApi* api = reinterpret_cast<U_objectApi*>(&object);
  CHECK(m->getObjectApi(&api) == Ok);
  CHECK(api == nullptr);
  void* out = nullptr;
  CHECK(m->getObjectPointer(&out) == Ok);
  CHECK(out == &object);
  m->releaseObject();
  U_map::release(m);
  CHECK(object.copies + object.releases + object.attaches == 0);
}

TEST_CASE("a map holds its object once, and a new object replaces the old", "[u_object]") {
  CountingObject first, second;
  U_map* m = U_map::newObjectMap(type(u"thing"), &first, &first);
  // Attaching the object the map already holds changes nothing: no second objectAttached, and no
  // release in between that could end the object's life.
  m->attachObject(type(u"thing"), &first, &first);
  CHECK(first.attaches == 1);
  CHECK(first.releases == 0);
  // A different object pushes out the old one, which is told at once and not again when the map
  // itself is released.
  m->attachObject(type(u"other"), &second, &second);
  CHECK(first.releases == 1);
  CHECK(second.attaches == 1);
  void* out = nullptr;
  CHECK(U_map::getObjectPointerOfType(m, type(u"other"), &out) == Ok);
  CHECK(out == &second);
  U_map::release(m);
  CHECK(first.releases == 1);
  CHECK(second.releases == 1);
}

TEST_CASE("an owner that detaches its object cuts the map off from it", "[u_object]") {
  CountingObject object;
  U_map* m = U_map::newObjectMap(type(u"thing"), &object, &object);
  CHECK(U_map::setObjectPointer(nullptr, &object) == 1);
  // Detaching is the owner's side of the parting, so the object gets no releaseObject call,
  // neither here nor when the map is freed.
  CHECK(U_map::setObjectPointer(m, nullptr) == 0);
  CHECK(U::apiFromObjectMap(m, U::internSymbol(u"drawApi")) == nullptr);
  CHECK_FALSE(U::isLiveObject(&object, static_cast<U_objectApi*>(&object)));
  // Pointers stored again afterwards are not an attachment.
  m->setAtKey(U::objectPointerKey(), pointer(&object));
  CHECK(U::apiFromObjectMap(m, U::internSymbol(u"drawApi")) == nullptr);
  U_map* copy = m->newClone();
  U_map::release(copy);
  U_map::release(m);
  CHECK(object.copies == 0);
  CHECK(object.releases == 0);
}

TEST_CASE("interfaces are reached through attached maps only", "[u_object]") {
  CountingObject object(CountingObject::ShareSelf);
  U_map* attached = U_map::newObjectMap(type(u"thing"), &object, &object);
  U_symbol* drawApi = U::internSymbol(u"drawApi");

  DrawApi* draw = nullptr;
  REQUIRE(U::getApiFromObjectMap(&draw, attached, drawApi) == Ok);
  CHECK(draw->draw() == 7);
  void* untouched = &object;
  // An unknown interface name returns 1 and leaves the output as it was, and so does a null map.
  CHECK(U::getApiFromObjectMap(&untouched, attached, U::internSymbol(u"setRectApi")) == 1);
  CHECK(untouched == &object);
  CHECK(U::getApiFromObjectMap(&untouched, nullptr, drawApi) == 1);
  CHECK(U::isLiveObject(&object, static_cast<U_objectApi*>(&object)));

  SECTION("a map given the same pointers by plain stores names nothing") {
    U_map* forged = newForgedMap(&object);
    CHECK(U::apiFromObjectMap(forged, drawApi) == nullptr);
    void* out = nullptr;
    // The getters also refuse a forged pair, so code that reads the pointer directly gets no
    // further than code that asks for an interface.
    CHECK(forged->getObjectPointer(&out) == 1);
    U_objectApi* api = nullptr;
    CHECK(forged->getObjectApi(&api) == 1);
    CHECK(U_map::getObjectPointerOfType(forged, type(u"thing"), &out) == 1);
    U_map* copy = forged->newClone();
    forged->releaseObject();
    U_map::release(copy);
    U_map::release(forged);
    CHECK(object.copies == 0);
    CHECK(object.releases == 0);
  }
  SECTION("an attached map whose pointer was overwritten by a plain store names nothing") {
    CountingObject other;
    // The stored pointer no longer matches the one that was attached, so the map reaches neither
    // object, and cloning it asks neither.
    attached->setAtKey(U::objectPointerKey(), pointer(&other));
    CHECK(U::apiFromObjectMap(attached, drawApi) == nullptr);
    CHECK_FALSE(U_map::isApiObject(attached));
    U_map* copy = attached->newClone();
    U_map::release(copy);
    CHECK(object.copies == 0);
    CHECK(other.copies + other.releases == 0);
    // The attachment outlives the overwrite, so putting the same pointer back restores access.
    // After setObjectPointer(m, nullptr) the attachment itself is gone and storing the pointer
    // again does not help.
    attached->setAtKey(U::objectPointerKey(), pointer(&object));
    CHECK(U::apiFromObjectMap(attached, drawApi) != nullptr);
  }
  SECTION("a merge cannot carry the reserved keys into another map") {
    U_map* target = new U_map;
    // The merge reports success and skips the three reserved entries, which leaves the target
    // empty.
    CHECK(target->mergeDeep(attached) == Ok);
    CHECK(target->length() == 0);
    U_map::release(target);
  }
  U_map::release(attached);
  // Any copy made on the way would bring its own release. With copies at 0, as the first two
  // sections check, the object hears exactly one.
  CHECK(object.releases == 1 + object.copies);
  CHECK_FALSE(U::isLiveObject(&object, static_cast<U_objectApi*>(&object)));
}

// The test is on the start of the name, so u_objectFuture and the bare u_object are reserved while
// u_objec is one letter short. The same text as a string value is not reserved: the key must be a
// symbol.
TEST_CASE("only symbols named u_object... are reserved keys", "[u_object]") {
  struct Case {
    U_val key;
    bool reserved;
  } cases[] = {
      {sym(u"u_objectType"), true},
      {sym(u"u_objectPointer"), true},
      {sym(u"u_objectApi"), true},
      {sym(u"u_objectFuture"), true},
      {sym(u"u_object"), true},
      {sym(u"u_name"), false},
      {sym(u"u_objec"), false},
      {sym(u"objectType"), false},
      {U_val(u"u_objectType"), false},
      {U_val(5), false},
      {U_val(), false},
  };
  for (const Case& c : cases) {
    INFO(shown(c.key));
    CHECK(U::isReservedObjectKey(c.key) == c.reserved);
  }
}

TEST_CASE("countApiObjects counts each carrying map once, whatever the paths", "[u_object]") {
  CountingObject object;
  U_map* named = U_map::newObjectMap(type(u"tableThing"), &object, &object);
  U_map* unnamed = U_map::newObjectMap(nullptr, &object, &object);
  U_map* detached = U_map::newObjectMap(type(u"goneThing"), &object, &object);
  U_map::setObjectPointer(detached, nullptr);
  U_map* forged = newForgedMap(&object);

  U_map* root = new U_map;
  U_array* list = new U_array;
  list->push(U_val(named));
  list->push(U_val(detached));
  list->push(U_val(list));  // the array contains itself
  root->setAtKey(1, U_val(named));
  root->setAtKey(2, U_val(list));
  root->setAtKey(3, U_val(unnamed));
  root->setAtKey(4, U_val(forged));
  root->setAtKey(5, U_val(root));  // and so does the map

  LogCapture log;
  // named is reachable from the root and from the list but counts once, and unnamed makes two. The
  // detached and forged maps carry no attached object and are left out.
  CHECK(U::countApiObjects(root) == 2);
  CHECK(log.count(" tableThing\n") == 1);
  CHECK(log.count("UNNAMED APIOBJECT") == 1);
  CHECK(log.count("goneThing") == 0);
  CHECK(U::countApiObjects(nullptr) == 0);

  // Break the cycles by hand before letting go.
  list->setLength(0);
  // The map's reference to itself would otherwise keep its count above zero after the release
  // below.
  root->setAtKey(5, U_val());
  U_array::release(list);
  for (U_map* m : {root, named, unnamed, detached, forged}) U_map::release(m);
  CHECK(object.releases == 2);
}

// The count runs at shutdown, also after memory ran out: it takes its room
// once and stops at the limit rather than grow with the structure.
TEST_CASE("countApiObjects stops at its limit and never throws", "[u_object]") {
  CountingObject object;
  U_map* root = new U_map;
  U_array* chain = new U_array;
  root->setAtKey(1, U_val(chain));
  U_array* last = chain;
  // Builds 50 arrays below the first, each holding the next. The local reference can be dropped
  // right after the push because the parent keeps the new array alive.
  for (int i = 0; i < 50; ++i) {
    U_array* next = new U_array;
    last->push(U_val(next));
    U_array::release(next);
    last = next;
  }
  U_map* deep = U_map::newObjectMap(type(u"deepThing"), &object, &object);
  last->push(U_val(deep));
  U_map* wide = new U_map;
  for (int i = 0; i < 100; ++i) {
    U_map* leaf = new U_map;
    wide->setAtKey(i + 1, U_val(leaf));
    U_map::release(leaf);
  }
  root->setAtKey(2, U_val(wide));

  // From root there are 154 containers: the root, 51 arrays in the chain, deep, wide and its 100
  // leaves. A limit of 1000 covers them, while 20 runs out before deep is reached. Starting at
  // wide, 100 children do not fit in 50. A failed allocation gives -1, which differs from a count
  // of 0.
  struct Case {
    const char* what;
    const U_map* start;
    size_t limit;
    int count;
    const char* logged;
  } cases[] = {
      {"room for all", root, 1000, 1, " deepThing\n"},
      {"the chain is longer than the limit", root, 20, 0, "stopped after 20 maps and arrays"},
      {"a map wider than the room left", wide, 50, 0, "stopped with more than 50 maps and arrays to visit"},
      {"no room for the tables", root, size_t(1) << 60, -1, "no memory to count the objects"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    LogCapture log;
    CHECK(U::countApiObjects(c.start, c.limit) == c.count);
    CHECK(log.count(c.logged) == 1);
  }
  U_map::release(root);
  U_array::release(chain);
  U_map::release(wide);
  U_map::release(deep);
  CHECK(object.releases == 1);
}

TEST_CASE("an object map freed by the cycle collector releases its object once", "[u_object]") {
  CountingObject object;
  U_map* carrying = U_map::newObjectMap(type(u"thing"), &object, &object);
  U_map* other = new U_map;
  carrying->setAtKey(1, U_val(other));
  other->setAtKey(1, U_val(carrying));  // carrying -> other -> carrying
  U_map::release(other);
  // This drops the last reference from outside. The one held by other would keep a plain count
  // above zero, so the pair has to be found as a cycle.
  U_map::releaseCollectingCycles(carrying);
  CHECK(object.releases == 1);
  CHECK_FALSE(U::isLiveObject(&object, static_cast<U_objectApi*>(&object)));
}

// Thousands of carrying maps, as a document's nodes are: the registry grows
// several times over, and maps let go in a scrambled order leave holes amid
// runs of neighbours. Each map that stays must still reach its own object,
// and each map let go, nothing.
TEST_CASE("maps let go in any order leave every other map its object", "[u_object]") {
  constexpr int kMaps = 5000;
  // Owned through pointers, the objects keep their addresses while the vector grows, and they
  // outlive the maps so that their counters can be read at the end.
  std::vector<std::unique_ptr<CountingObject>> objects;
  std::vector<U_map*> maps;
  for (int i = 0; i < kMaps; ++i) {
    CountingObject* object = objects.emplace_back(std::make_unique<CountingObject>()).get();
    maps.push_back(U_map::newObjectMap(type(u"thing"), object, object));
  }
  // Compares the address as well as the result, because a map that let its object go still answers
  // Ok, with null.
  auto reaches = [&](int i) {
    void* out = nullptr;
    return U_map::getObjectPointerOfType(maps[size_t(i)], type(u"thing"), &out) == Ok &&
           out == objects[size_t(i)].get();
  };
  // Two of every three maps let go, in an order far from that of making.
  std::vector<bool> kept(kMaps, true);
  for (int step = 0; step < kMaps; ++step) {
    // 2999 and 5000 have no common factor, so i takes each index exactly once: 0, 2999, 998, 3997
    // and so on.
    const int i = int((int64_t(step) * 2999) % kMaps);
    // Keeps the indices divisible by 3, from 0 to 4998: 1667 maps stay and 3333 let go.
    if (i % 3 == 0) continue;
    maps[size_t(i)]->releaseObject();
    kept[size_t(i)] = false;
  }
  int wrong = 0;
  for (int i = 0; i < kMaps; ++i) {
    // Three views must agree for each index: what the map reaches, whether the object counts as
    // live, and how many releases it has heard. Mismatches are tallied so that one check covers
    // all 5000.
    const bool live = U::isLiveObject(objects[size_t(i)].get(), objects[size_t(i)].get());
    if (reaches(i) != kept[size_t(i)] || live != kept[size_t(i)] ||
        objects[size_t(i)]->releases != (kept[size_t(i)] ? 0 : 1))
      ++wrong;
  }
  CHECK(wrong == 0);
  // The holes fill again with new maps, and the kept ones still answer.
  for (int i = 0; i < kMaps; ++i)
    if (!kept[size_t(i)])
      maps[size_t(i)]->attachObject(type(u"thing"), objects[size_t(i)].get(), objects[size_t(i)].get());
  wrong = 0;
  for (int i = 0; i < kMaps; ++i)
    if (!reaches(i)) ++wrong;
  CHECK(wrong == 0);
  // Maps kept throughout tell their object once, here. The others did so on the first letting go
  // and do it again now for the second attachment, hence 1 and 2 below.
  for (U_map* m : maps) U_map::release(m);
  wrong = 0;
  for (int i = 0; i < kMaps; ++i)
    if (objects[size_t(i)]->releases != (kept[size_t(i)] ? 1 : 2)) ++wrong;
  CHECK(wrong == 0);
}
