// The self-test registry: the registrations in the catalogue's run order.
#include "u/base/u_unit_test.h"

#include <string_view>

namespace {

struct CatalogueEntry {
  const char16_t* name;
  uint32_t focus;
};

constexpr CatalogueEntry kCatalogue[] = {
#include "u_self_test_catalogue.inc"
};

}  // namespace

U_unitTest* U_unitTest::first_ = nullptr;
U_unitTest* U_unitTest::last_ = nullptr;
bool U::runningTests = false;

int U_unitTest::catalogueIndex(const char16_t* name) {
  for (size_t i = 0; i < sizeof kCatalogue / sizeof kCatalogue[0]; ++i)
    if (std::u16string_view(kCatalogue[i].name) == name) return static_cast<int>(i);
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
