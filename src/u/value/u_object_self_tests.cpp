// The built-in self-test of native objects in maps: what an object hears when
// its map is attached, deeply cloned and dropped.
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"

namespace {

// Refuses copies and counts every call.
class CountingObject : public U_objectApi {
 public:
  int copyObject(U_map*, void*, void**, U_objectApi**) override {
    ++copies;
    return 1;
  }
  int releaseObject(U_map*, void*) override { return ++releases, 0; }
  int objectAttached(U_map*, void*) override { return ++attaches, 0; }

  int copies = 0, releases = 0, attaches = 0;
};

int failed(bool ok) { return ok ? 0 : 1; }

}  // namespace

// The clone's copy of the object map holds null pointers and calls nothing.
int U_map::testApiObjects() {
  CountingObject object;
  U_map* carrying = new U_map;
  carrying->attachObject(U::internSymbol(u"countingObject"), &object, &object);
  int failures = failed(object.attaches == 1);
  U_map* middle = new U_map;
  middle->setAtKey(1, U_val(carrying));
  U_map* outer = new U_map;
  outer->setAtKey(1, U_val(middle));
  U_map::release(carrying);
  U_map::release(middle);
  U_map* clone = outer->newCloneDeep();
  failures += failed(clone && object.copies == 1);
  U_map::release(outer);
  if (clone) U_map::release(clone);
  return failures + failed(object.releases == 1 && object.attaches == 1 && object.copies == 1);
}

U_REGISTER_SELF_TEST(U_map, testApiObjects);
