// The self-test registry and its runners.
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_string.h"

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
    if (U_char::sameWcs(kCatalogue[i].name, name)) return static_cast<int>(i);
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

// ---- Runners ------------------------------------------------------------------

namespace {

const char16_t kSeparator[] = u"-------------------------------";

// The registered pre-check: the platform's NaN and infinity tests hold.
void checkNaNAndFinite() {
  volatile double one = 1.0, zero = one - one;
  U_VERIFY(!std::isnan(one) && std::isfinite(one));
  U_VERIFY(!std::isnan(one / zero) && !std::isfinite(one / zero));
  U_VERIFY(std::isnan(zero / zero) && !std::isfinite(zero / zero));
}

}  // namespace

bool U::runSelfTests(bool all) {
  checkNaNAndFinite();
  uint32_t highest = 0;
  for (U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (t->focus_ > highest) highest = t->focus_;
  int run = 0, failed = 0;
  for (U_unitTest* t = U_unitTest::first_; t; t = t->next_) {
    if (!all && t->focus_ != highest) continue;
    int result = t->function_();
    ++run;
    if (result != 0) {
      ++failed;
      U_LOG(u"fail ", t->name_);
    } else {
      U_LOG(u"PASS ", t->name_);
    }
  }
  U_LOG(kSeparator);
  if (failed) {
    U_LOG(u"Tests failed (", failed, u"/", run, u").");
    return false;
  }
  U_LOG(u"All tests passed (", run, u").");
  return true;
}

void U::runTests(bool all) {
  const char* mode = std::getenv("CORVEL3D_QUORV_MODE");
  bool quorv = mode && std::strcmp(mode, "1") == 0;
  U::runningTests = true;
  bool passed = U::runSelfTests(all);
  U::runningTests = false;
  if (quorv && passed) {
    U_array specs;
    if (!all) specs.setAtIndex(0, U_val(u"~[slow]"));
    U::runCatchTests(specs);
  }
}
