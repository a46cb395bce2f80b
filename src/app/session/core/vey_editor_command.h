// Vey_editorCommand: one row of an editor's command table, the one place a
// command on a session's selection is declared. A row names the command as
// scripts call it, the table kind whose session answers it and the editor
// member it calls (through safeEditorCommand below); a command with a menu
// item of its own also says where the item goes, its id and label, and the
// message shown when the command answers error.
//
// Each editor keeps its table beside it (timing/vey_timing_commands.cpp for
// the timing editor); ../vey_editor_commands.h gathers the tables. The
// commands reach the rows two ways: a built-in of the same name whose
// registry adapter forwards (app/edit/vey_edit_forwarding.cpp), and the
// application command of the same keyword, [appCommand app :name option...],
// which needs nothing beyond the row. A row's menu item calls the script
// function safeEditorCommand (kml/vey_script_functions.us), which calls the
// application command and shows the message when it answers error.
#pragma once

#include <type_traits>

#include "u/base/u_base.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

class U_array;
class Vey_sessionCore;

// A command's own menu item: it goes in just before the item `before` of
// the menu bar's templates, in the same menu. All null for a command whose
// item the templates hold already (or that has none).
struct Vey_editorMenuItem {
  const char16_t* before = nullptr;   // the id of the item it precedes
  const char16_t* id = nullptr;       // its own id, menuItem...
  const char16_t* label = nullptr;    // "||..." (translated when shown)
  const char16_t* refusal = nullptr;  // the script variable holding the message for error
};

struct Vey_editorCommand {
  // The verb of its built-in and the word of its application command (the
  // keyword without the colon).
  const char16_t* name;
  // The table kind of the session that answers it (Vey_tables::Kind...).
  int kind;
  // The call on that session: the symbol ok or error, or the member's value.
  U_val (*run)(Vey_sessionCore& session, U_array* args);
  Vey_editorMenuItem menu = {};
};

namespace Vey_editorCommands {

// The call of an editor's member on a session, reached through the
// session's accessor of that editor: a member answering a status gives ok
// (0) or error, a member answering a value gives that value. The member
// takes the arguments, or nothing (the arguments are then not read). Code,
// when given, goes first, for the members that take an operation code
// before the arguments.
template <auto Editor, auto Member, int... Code>
U_val safeEditorCommand(Vey_sessionCore& session, U_array* args) {
  auto&& editor = (session.*Editor)();
  auto call = [&] {
    if constexpr (std::is_invocable_v<decltype(Member), decltype(editor), decltype(Code)..., U_array*>)
      return (editor.*Member)(Code..., args);
    else return (editor.*Member)(Code...);
  };
  using Result = decltype(call());
  if constexpr (std::is_same_v<Result, int>) {
    return U_val(call() == Ok ? S::ok.get() : S::error.get());
  } else {
    static_assert(std::is_same_v<Result, U_val>, "an editor command answers a status or a value");
    return call();
  }
}

}  // namespace Vey_editorCommands
