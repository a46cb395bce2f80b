// The effect editor's state as a global of the evaluator. Kept apart from
// the commands: the evaluator's step functions and the tasks' are two types
// of one name, so no file sees both.
#include "app/appcommand/vey_effect_editor_commands.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

U_val Vey_effectEditorCommands::stateOf(U_evaluator* evaluator) {
  U_val out;
  if (evaluator) evaluator->lookupInto(&out, S::effectEditorState_.get());
  return out.isMap() ? out : U_val();
}

void Vey_effectEditorCommands::setState(U_evaluator* evaluator, const U_val& state) {
  if (evaluator) evaluator->setVariable(S::effectEditorState_.get(), state, false);
}
