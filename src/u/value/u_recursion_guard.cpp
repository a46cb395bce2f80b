// The recursion guards' registry: a singly linked list of {key, count},
// newest first; an entry exists exactly while its count is at least 1.
#include "u/value/u_recursion_guard.h"
#include "u/base/u_unit_test.h"

namespace {

struct Entry {
  const void* key;
  Entry* next;
  uint32_t count;
};

Entry* head = nullptr;

Entry** linkTo(const void* key) {
  Entry** link = &head;
  while (*link && (*link)->key != key) link = &(*link)->next;
  return link;
}

}  // namespace

U_recursionGuard::U_recursionGuard(const void* key) : key_(key) {
  Entry** link = linkTo(key);
  if (*link) ++(*link)->count;
  else head = new Entry{key, head, 1};
}

U_recursionGuard::~U_recursionGuard() {
  Entry** link = linkTo(key_);
  Entry* e = *link;
  if (!e) return;
  if (--e->count == 0) {
    *link = e->next;
    delete e;
  }
}

bool U_recursionGuard::isOutermost(const void* key) { return depth(key) == 1; }

uint32_t U_recursionGuard::depth(const void* key) {
  Entry* e = *linkTo(key);
  return e ? e->count : 0;
}

uint32_t U_recursionGuard::numKeys() {
  uint32_t n = 0;
  for (Entry* e = head; e; e = e->next) ++n;
  return n;
}

// ---- Self-test --------------------------------------------------------------------

namespace {

// Calls itself with its argument plus 2 only while it is the outermost call.
int guardedAddTwo(int n) {
  static const int key = 0;
  U_recursionGuard guard(&key);
  return U_recursionGuard::isOutermost(&key) ? guardedAddTwo(n + 2) : n;
}

}  // namespace

int U_recursionGuard::testBasics() {
  int failures = guardedAddTwo(0) == 2 ? 0 : 1;
  return failures + (numKeys() == 0 ? 0 : 1);
}

U_REGISTER_SELF_TEST(U_recursionGuard, testBasics);
