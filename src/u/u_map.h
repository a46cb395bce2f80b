// U_map: the reference-counted, insertion-ordered hash map of the value
// library. (Storage arrives with the map implementation.)
#pragma once
#ifndef U_VAL_H_INSIDE
#error "include u/u_val.h instead"
#endif

class U_map {
 public:
  int32_t refCount_ = 1;

  U_map();
  ~U_map();
  U_map(const U_map&) = delete;
  U_map& operator=(const U_map&) = delete;

  static void release(U_map* m) {
    if (--m->refCount_ <= 0) free(m);
  }
  // Destroys and frees a map whose count reached 0.
  static void free(U_map* m);
};
