// The effect editor driven from the script console: [ee 'setVdl "text"]
// loads a description into an effect editor model, 'selectNode and
// 'setValue pick a node and change a value of its current panel, 'copyVdl
// puts the description on the clipboard, and each step logs the state.
//
// The state lives in the evaluator's global effectEditorState_, a map of
// effect_editor (the model, shared) and selected_node_id (undefined after a
// new description), so that it lasts from one console line to the next.
// Answers are the symbol ok or a message text; a failure leaves the state
// as it was (a failed setValue still selects its node). UI thread only.
#pragma once

#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class U_array;
class U_evaluator;

namespace Vey_effectEditorCommands {

// The answer without the main window's application object.
inline constexpr const char16_t* kNeedsApplication =
    u"The effect editor can only be used while the main Corvel3D window is open";

// The command of the arguments (element 0 the command symbol); the model is
// made on the platform.
U_val run(K_platformApi* platform, U_evaluator* evaluator, U_array* args);
// Logs the tree view, the selected node's values, the description and the
// command list; only the command list while there is no state.
void logState(U_evaluator* evaluator);
// "Available commands:" and the five command forms, each left-aligned in 40
// columns before "-- " and its explanation, every line ending in a break.
std::u16string commandList();
// The state map of the evaluator (undefined when there is none), and a new
// one stored (vey_effect_editor_state.cpp: the evaluator's side).
U_val stateOf(U_evaluator* evaluator);
void setState(U_evaluator* evaluator, const U_val& state);
// The text of a borrowed text, a text array or a symbol's name; null for
// every other value.
const char16_t* textOfValue(const U_val& value);

}  // namespace Vey_effectEditorCommands
