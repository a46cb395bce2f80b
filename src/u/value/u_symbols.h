// The program-wide symbol constants: one constant in namespace S for each name
// of the vocabulary in data/symbols.txt (S::activeShowId, S::kw_forShow,
// S::ui_Title, S::tx_lt_eq). How names become identifiers is explained in
// gen_symbols.cmake, which generates the list this header expands.
#pragma once

#include <cstdint>
#include <span>

#include "u/value/u_val.h"

// A symbol constant: its name is fixed at compile time, its symbol is interned
// on the first read and kept. The object is constant-initialised (no start-up
// code runs for it), so a read from any start-up initialiser, in any file and
// any order, already gives the right symbol; every read after the first costs
// one pointer test.
class U_symbolConstant {
 public:
  constexpr explicit U_symbolConstant(const char16_t* name) : name_(name) {}
  U_symbolConstant(const U_symbolConstant&) = delete;
  U_symbolConstant& operator=(const U_symbolConstant&) = delete;

  U_symbol* get() const { return symbol_ ? symbol_ : intern(); }
  operator U_symbol*() const { return get(); }
  // Lets a constant go wherever a value is taken (map keys, log parts).
  operator U_val() const { return U_val(get()); }
  const char16_t* name() const { return name_; }

 private:
  U_symbol* intern() const;

  const char16_t* name_;
  mutable U_symbol* symbol_ = nullptr;
};

namespace S {
#define U_SYMBOL_GROUP(group, kind, label)
#define U_SYMBOL(group, kind, id, name) extern U_symbolConstant id;
#include "u/u_symbols_list.inc"
#undef U_SYMBOL
#undef U_SYMBOL_GROUP
}  // namespace S

// The vocabulary as a table, in the data file's order: for checks over all
// the names and for interning them all at start-up.
enum class U_symbolKind : uint8_t { Plain, Keyword, Ui, Other };

struct U_symbolGroup {
  U_symbolKind kind;
  const char* label;  // the group header of the data file ("plain A-k")
};

struct U_symbolEntry {
  const U_symbolConstant* constant;
  uint16_t group;  // index into U::symbolGroups()
};

namespace U {
std::span<const U_symbolGroup> symbolGroups();
std::span<const U_symbolEntry> symbolEntries();
}  // namespace U
