// The forwarding commands: one row each, read into the call they make; the
// commands of the editors' command tables go to their rows.
#include "app/edit/vey_edit_forwarding.h"

#include <string_view>

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/clipboard/vey_session_clipboard.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/rows/vey_row_naming.h"
#include "app/session/vey_editor_commands.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace Vey_editForwarding {

namespace {

using namespace Vey_editArguments;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

// One row of the forwarding table: the verb, the operation, its table and
// the fixed code.
struct Row {
  // A view compares by content, so a verb matches whatever buffer it comes from.
  std::u16string_view verb;
  Operation operation;
  // The table whose session perform asks the show for.
  int kind;
  // Copied into the call as it stands, except for the angle operation, whose code comes from its
  // keywords.
  int code;
};

// clang-format off
constexpr Row kRows[] = {
    {u"applyAngleOperation",             Operation::AngleOperation,      KindScript,    0},
    {u"makeIntoFanFormFields",           Operation::IntoFanForm,         KindScript,    0},
    {u"breakApartGroup",                 Operation::BreakApartGroup,     KindScript,    0},
    {u"editGroup",                       Operation::EditGroup,           KindScript,    0},
    {u"removeModels",                    Operation::DeleteSelected,      KindModels,    0},
    {u"removePositions",                 Operation::DeleteSelected,      KindPositions, 0},
    {u"removeSongs",                     Operation::DeleteSelected,      KindSongs,     0},
    {u"renamePosition",                  Operation::RenamePosition,      KindPositions, 0},
};

// The angle keywords in the order they are tested, with their codes.
struct AngleKeyword {
  const U_symbolConstant* keyword;
  int code;
  // Handed on beside the code; of these keywords only :rotateCakes180 sets it.
  bool onlyCakes;
};
// The codes do not follow the row order: the two tilts are 8 and then 7, so a code cannot be
// worked out from a row's index.
const AngleKeyword kAngleKeywords[] = {
    {&S::kw_mirror,                   1, false},
    {&S::kw_invert,                   2, false},
    {&S::kw_straighten,               3, false},
    {&S::kw_rotateCakes180,           4, true},
    {&S::kw_rotate90CounterClockwise, 5, false},
    {&S::kw_rotate90Clockwise,        6, false},
    {&S::kw_tilt5CounterClockwise,    8, false},
    {&S::kw_tilt5Clockwise,           7, false},
};
// clang-format on

const Row* rowOf(const char16_t* verb) {
  // Has to come before the loop, since comparing a string view with a null pointer is undefined.
  if (!verb) return nullptr;
  for (const Row& row : kRows)
    if (row.verb == verb) return &row;
  return nullptr;
}

}  // namespace

bool isForwardingVerb(const char16_t* verb) {
  // Covers the same two tables that forward searches, so a verb accepted here finds its row there.
  return rowOf(verb) != nullptr || Vey_editorCommands::find(verb) != nullptr;
}

int angleOperationCode(U_array* args, bool* outOnlyCakes) {
  // The table's order decides, not the order of the arguments: [:invert :mirror] gives 1, the code
  // of :mirror.
  for (const AngleKeyword& k : kAngleKeywords)
    if (hasFlag(args, k.keyword->get())) {
      if (outOnlyCakes) *outOnlyCakes = k.onlyCakes;
      return k.code;
    }
  // Written on this path too, so a caller never reads a stale flag along with code 0.
  if (outOnlyCakes) *outOnlyCakes = false;
  return 0;
}

int readCall(const char16_t* verb, U_array* args, Call* out) {
  const Row* row = rowOf(verb);
  if (!row) return 1;
  // Filled in locally and copied out only at the end, so a refused call leaves the caller's Call
  // untouched.
  Call call;
  call.operation = row->operation;
  call.kind = row->kind;
  call.code = row->code;
  // Borrowed: the array has to outlive the call, because deleteSelected reads it in perform.
  call.args = args;
  switch (row->operation) {
    // Without an angle keyword the code is 0 and the call still reads as Ok; the session then
    // decides what 0 gives.
    case Operation::AngleOperation: call.code = angleOperationCode(args, &call.onlyCakes); break;
    case Operation::IntoFanForm:
      call.sideways = hasFlag(args, S::kw_sideways.get());
      call.wave = hasFlag(args, S::kw_wave.get());
      break;
    case Operation::BreakApartGroup:
    case Operation::EditGroup: {
      U_val id = at(args, 0);
      // A missing or non-integer id becomes -1 and is passed on, so the chains' own status decides
      // the answer.
      call.groupId = id.isInt() ? id.getIntZ() : -1;
      break;
    }
    case Operation::RenamePosition:
      call.text = textOf(at(args, 0));
      // A rename without a text is refused here, before any session is asked for.
      if (!call.text) return 1;
      break;
    default: break;
  }
  *out = call;
  return Ok;
}

U_val perform(Vey_editHostApi* host, const Call& call) {
  Vey_sessionFace* session = Vey_editTargets::showSession(host, call.kind);
  if (!session) return error();
  switch (call.operation) {
    case Operation::AngleOperation:
      return okOrError(session->choreography().applyAngleOperation(call.code, call.onlyCakes));
    // The only case whose session method already answers with a value; the others turn a status
    // into ok or error.
    case Operation::IntoFanForm: return session->choreography().makeIntoFanFormFields(call.sideways, call.wave);
    case Operation::BreakApartGroup: return okOrError(session->chains().breakApartGroup(call.groupId));
    case Operation::EditGroup: return okOrError(session->chains().editGroup(call.groupId));
    case Operation::DeleteSelected: return okOrError(session->clipboard().deleteSelected(call.args));
    case Operation::RenamePosition: return okOrError(session->rowNaming().renamePosition(call.text));
  }
  // Reached only by an operation that has no case above.
  return error();
}

U_val forward(Vey_editHostApi* host, const char16_t* verb, U_array* args) {
  // The editors' table comes first, so a verb found in both tables would run its editor command.
  // Such a command gets the raw arguments and its answer is returned unchanged.
  if (const Vey_editorCommand* command = Vey_editorCommands::find(verb)) {
    Vey_sessionFace* session = Vey_editTargets::showSession(host, command->kind);
    return session ? command->run(*session, args) : error();
  }
  Call call;
  // A verb in neither table ends here as an error, as does a call whose arguments were refused.
  if (readCall(verb, args, &call) != Ok) return error();
  return perform(host, call);
}

}  // namespace Vey_editForwarding
