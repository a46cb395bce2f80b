// The edit commands that only forward: each finds one edit session of the
// active show (the script table for most), unpacks its argument array into
// the values of one session operation and turns that operation's status
// into ok or error, or passes its result on. Reading a command gives the
// call it makes (Vey_forwardedCall), so that the values passed can be seen
// apart from the session that takes them; performing the call runs it on
// the show. The commands of the editors' command tables
// (app/session/vey_editor_commands.h) forward too, straight to their row:
// the editor member reads its own arguments.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_editForwarding {

// The session operation a command calls.
enum class Operation {
  AngleOperation,   // applyAngleOperation (code, cakes): ok/error
  IntoFanForm,      // makeIntoFanFormFields (sideways, wave): the fields
  BreakApartGroup,  // breakApartGroup (group id): ok/error
  EditGroup,        // editGroup (group id): ok/error
  DeleteSelected,   // deleteSelected (arguments): ok/error
  RenamePosition,   // renamePosition (text): ok/error
};

// The call a command makes: the operation, the table kind of its session
// and the values it passes.
struct Call {
  Operation operation = Operation::AngleOperation;
  int kind = 0;
  // The angle operation code.
  int code = 0;
  bool onlyCakes = false;
  bool sideways = false;
  bool wave = false;
  int32_t groupId = -1;
  // The new name (borrowed from the arguments).
  const char16_t* text = nullptr;
  // The whole argument array (borrowed).
  U_array* args = nullptr;
};

// Whether the verb is one of the forwarding commands (an editor table's
// among them).
bool isForwardingVerb(const char16_t* verb);
// Ok with the call the verb makes of the arguments; 1 for a verb that is
// none of them (an editor table's command has no call to read) or a
// required argument that is missing.
int readCall(const char16_t* verb, U_array* args, Call* out);
// The call made on the active show's session of its kind: error without
// the session; else the operation's answer as the row says.
U_val perform(Vey_editHostApi* host, const Call& call);
// readCall and perform, or an editor table's row: the command's answer.
U_val forward(Vey_editHostApi* host, const char16_t* verb, U_array* args);
// The code of the first angle keyword among the arguments (mirror 1, invert
// 2, straighten 3, rotateCakes180 4 with cakes, rotate90CounterClockwise 5,
// rotate90Clockwise 6, tilt5Clockwise 7, tilt5CounterClockwise 8), 0 for
// none.
int angleOperationCode(U_array* args, bool* outOnlyCakes);

}  // namespace Vey_editForwarding
