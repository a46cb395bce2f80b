// The timing editor's command table: one row per command on the script's
// selected events, each calling one member of Vey_sessionTiming (see
// core/vey_editor_command.h). A new command is its member and its row here;
// a row with a menu item puts the item in the menu bar too.
#include "app/session/timing/vey_timing_commands.h"

#include "app/session/core/vey_session_core.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/show/vey_table_templates.h"

namespace Vey_timingCommands {

namespace {

using Vey_tables::KindScript;

template <auto Member, int... Code>
U_val timing(Vey_sessionCore& session, U_array* args) {
  return Vey_editorCommands::safeEditorCommand<&Vey_sessionCore::timing, Member, Code...>(session, args);
}

using T = Vey_sessionTiming;

// The spreading codes of spreadOutSelectedEvents.
constexpr int kEvenly = 3, kStretch = 4, kByDurations = 9, kNearlyEqual = 12, kAccelerating = 13, kEaseInOut = 14;

// clang-format off
const Vey_editorCommand kRows[] = {
    {u"adjustTimes",                     KindScript, timing<&T::adjustTimes>},
    {u"alignAtEarliest",                 KindScript, timing<&T::alignAtEarliest>},
    {u"reverseOrder",                    KindScript, timing<&T::reverseOrder>},
    {u"randomizeOrder",                  KindScript, timing<&T::randomizeOrder>},
    {u"spreadOutEvenly",                 KindScript, timing<&T::spreadOutSelectedEvents, kEvenly>},
    {u"stretchTotalDuration",            KindScript, timing<&T::spreadOutSelectedEvents, kStretch>},
    {u"spreadOutBasedOnEffectDurations", KindScript, timing<&T::spreadOutSelectedEvents, kByDurations>},
    {u"alignNearlyEqualTimes",           KindScript, timing<&T::spreadOutSelectedEvents, kNearlyEqual>},
    {u"spreadOutAccelerating",           KindScript, timing<&T::spreadOutSelectedEvents, kAccelerating>},
    {u"spreadOutWithEaseInOut",          KindScript, timing<&T::spreadOutSelectedEvents, kEaseInOut>},
    {u"makeIntoSequence",                KindScript, timing<&T::makeIntoSequence>},
    {u"formattedSelectionMetric",        KindScript, timing<&T::formattedSelectionMetric>},
};
// clang-format on

}  // namespace

std::span<const Vey_editorCommand> rows() { return kRows; }

}  // namespace Vey_timingCommands
