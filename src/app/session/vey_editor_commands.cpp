// The editors' command tables gathered (see vey_editor_commands.h). An
// editor with a table of its own adds it to kTables.
#include "app/session/vey_editor_commands.h"

#include <span>
#include <string_view>

#include "app/session/chains/vey_chain_commands.h"
#include "app/session/positions/vey_choreography_commands.h"
#include "app/session/timing/vey_timing_commands.h"
#include "u/value/u_symbol.h"

namespace Vey_editorCommands {

namespace {

using Table = std::span<const Vey_editorCommand> (*)();
// The order here sets both the order of all() and which row find() returns when two tables share a
// name.
const Table kTables[] = {Vey_chainCommands::rows, Vey_timingCommands::rows, Vey_choreographyCommands::rows};

}  // namespace

// Matches the whole name exactly, including case, and stops at the first match.
const Vey_editorCommand* find(const char16_t* name) {
  if (!name) return nullptr;
  const std::u16string_view wanted(name);
  for (Table table : kTables)
    for (const Vey_editorCommand& row : table())
      if (wanted == row.name) return &row;
  return nullptr;
}

// Only the leading colon is dropped before the lookup, so ":abc" is searched as "abc".
const Vey_editorCommand* findKeyword(U_symbol* keyword) {
  if (!keyword || keyword->name_[0] != u':') return nullptr;
  return find(keyword->name_ + 1);
}

// Gives pointers to the tables' own rows, and keeps a repeated name that find() would never reach.
std::vector<const Vey_editorCommand*> all() {
  std::vector<const Vey_editorCommand*> rows;
  for (Table table : kTables)
    for (const Vey_editorCommand& row : table()) rows.push_back(&row);
  return rows;
}

}  // namespace Vey_editorCommands
