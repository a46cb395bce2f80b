// The recursion guards' registry: a singly linked list of {key, count},
// newest first; an entry exists exactly while its count is at least 1.
#include "u/u_recursion_guard.h"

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
