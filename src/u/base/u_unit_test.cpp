// The self-test registry: the registrations in the catalogue's run order.
#include "u/base/u_unit_test.h"

#include <cstddef>

namespace {

struct CatalogueEntry {
  const char16_t* name;
  uint32_t focus;
};

constexpr CatalogueEntry kCatalogue[] = {
#include "u_self_test_catalogue.inc"
};

// Every registration looks its name up at start-up, before main, so the
// comparison stops at the first unit that differs instead of measuring both
// names each time.
bool sameName(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

U_unitTest* U_unitTest::first_ = nullptr;
U_unitTest* U_unitTest::last_ = nullptr;
bool U::runningTests = false;

int U_unitTest::catalogueIndex(const char16_t* name) {
  for (size_t i = 0; i < sizeof kCatalogue / sizeof kCatalogue[0]; ++i)
    if (sameName(kCatalogue[i].name, name)) return static_cast<int>(i);
  return -1;
}

uint32_t U_unitTest::catalogueFocus(const char16_t* name) {
  int i = catalogueIndex(name);
  return i < 0 ? 0 : kCatalogue[i].focus;
}

U_unitTest::U_unitTest(const char16_t* name, int (*function)())
    : focus_(0), name_(name), function_(function), next_(nullptr), index_(catalogueIndex(name)) {
  if (index_ >= 0) focus_ = kCatalogue[index_].focus;
  // Insert before the first registration that comes later in the catalogue.
  int mine = index_;
  U_unitTest** place = &first_;
  if (mine >= 0) {
    while (*place) {
      int theirs = (*place)->index_;
      if (theirs < 0 || theirs > mine) break;
      place = &(*place)->next_;
    }
  } else {
    place = last_ ? &last_->next_ : &first_;
  }
  next_ = *place;
  *place = this;
  if (!next_) last_ = this;
}
