// Small builders of the rows the benchmarks put into shows: numbered
// names, points and row maps.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_val.h"

// The symbol of the prefix followed by the number ("P" 7 → P7).
inline U_symbol* numbered(const char16_t* prefix, int n) {
  std::u16string name(prefix);
  for (char c : std::to_string(n)) name += char16_t(c);
  return U::internSymbol(name.c_str());
}

inline U_val point(double x, double y, double z) { return U_val::newArray({U_val(x), U_val(y), U_val(z)}); }

// A row map of the cells.
inline U_val rowMap(std::initializer_list<std::pair<U_symbol*, U_val>> cells) {
  U_val row = U_val::newMap();
  for (const auto& [key, value] : cells) row.getMapZ()->setAtKey(key, value);
  return row;
}
