// The program-wide symbol constants, their table, and the start-up pass that
// interns them all before the program's main entry.
#include "u/value/u_symbols.h"

#include "u/value/u_intern.h"

namespace S {
#define U_SYMBOL_GROUP(group, kind, label)
#define U_SYMBOL(group, kind, id, name) constinit U_symbolConstant id{name};
#include "u/u_symbols_list.inc"
#undef U_SYMBOL
#undef U_SYMBOL_GROUP
}  // namespace S

namespace {

constexpr U_symbolGroup kGroups[] = {
#define U_SYMBOL_GROUP(group, kind, label) {U_symbolKind::kind, label},
#define U_SYMBOL(group, kind, id, name)
#include "u/u_symbols_list.inc"
#undef U_SYMBOL
#undef U_SYMBOL_GROUP
};

constexpr U_symbolEntry kEntries[] = {
#define U_SYMBOL_GROUP(group, kind, label)
#define U_SYMBOL(group, kind, id, name) {&S::id, group},
#include "u/u_symbols_list.inc"
#undef U_SYMBOL
#undef U_SYMBOL_GROUP
};

// Setting every constant during start-up leaves them read-only afterwards, so
// later reads, from whatever thread, only ever read. Constants read earlier by
// another file's initialiser are already set and stay as they are.
struct InternAllAtStartUp {
  InternAllAtStartUp() {
    for (const U_symbolEntry& e : kEntries) e.constant->get();
  }
} gInternAllAtStartUp;

}  // namespace

U_symbol* U_symbolConstant::intern() const {
  symbol_ = U::internSymbol(name_);
  U_VERIFY(symbol_ != nullptr);
  return symbol_;
}

std::span<const U_symbolGroup> U::symbolGroups() { return kGroups; }
std::span<const U_symbolEntry> U::symbolEntries() { return kEntries; }
