// The typed storage kinds seen from C++: for each element type, its kind, its
// slots and its form as a value. Shared by the element operations.
#pragma once

#include "u/value/u_val.h"

template <class T>
struct U_typedSlots;

template <>
struct U_typedSlots<uint8_t> {
  static constexpr U_array::Kind kind = U_array::KindBytes;
  static uint8_t* slots(const U_array* a) { return a->byteSlots(); }
  static U_val asValue(uint8_t b) { return U_val(static_cast<int>(b)); }
};

template <>
struct U_typedSlots<int32_t> {
  static constexpr U_array::Kind kind = U_array::KindInts;
  static int32_t* slots(const U_array* a) { return a->intSlots(); }
  static U_val asValue(int32_t i) { return U_val(static_cast<int>(i)); }
};

template <>
struct U_typedSlots<double> {
  static constexpr U_array::Kind kind = U_array::KindReals;
  static double* slots(const U_array* a) { return a->doubleSlots(); }
  static U_val asValue(double d) { return U_val(d); }
};

template <>
struct U_typedSlots<void*> {
  static constexpr U_array::Kind kind = U_array::KindPointers;
  static void** slots(const U_array* a) { return a->pointerSlots(); }
  static U_val asValue(void* p) { return U_val(p); }
};
