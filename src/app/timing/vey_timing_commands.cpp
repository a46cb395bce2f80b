// Moving the selected events in time: the offset read as a signed time of
// the show's format, or made from an absolute start, then one retiming of
// the script table (one undo step, the session's); the timeline's zoom;
// and the arrangement of the selected positions.
#include "app/timing/vey_timing_commands.h"

#include <cmath>
#include <string>

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_distance.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace A = Vey_editArguments;

namespace Vey_timingCommands {

// A real is converted by arithmetic and needs no show; symbols and texts share the second path,
// which fails without one. outMs is written only on success.
int readSignedTimeValueMs(Vey_show* show, const U_val& value, int32_t* outMs) {
  if (value.isDouble()) {
    // Adding 0.5 before the floor sends halves upward for negative times too: 0.0625 s is 62.5 and
    // gives 63 ms, while -0.0625 s gives -62 ms.
    double ms = std::floor(value.getDoubleZ() * 1000.0 + 0.5);
    // The range is tested while the value is still a double, because casting one that does not fit
    // into int32_t is undefined behaviour.
    if (!std::isfinite(ms) || ms < INT32_MIN || ms > INT32_MAX) return 1;
    *outMs = int32_t(ms);
    return Ok;
  }
  const char16_t* text = value.isSymbol() ? value.getSymbolZ()->name_ : A::textOf(value);
  if (!text || !show) return 1;
  while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\r') ++text;
  // The sign is taken off here and put back after the reading, so the show's format reader gets
  // the text without it.
  bool negative = *text == u'-';
  if (negative) ++text;
  int32_t ms = 0;
  // Empty text, or a "-" with nothing after it, is refused before the format reader is called.
  if (!*text || show->settings().readTimeInShowFormat(text, &ms) != Ok) return 1;
  *outMs = negative ? -ms : ms;
  return Ok;
}

U_val offsetTimes(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  Vey_sessionCore* script = show ? Vey_editTargets::showCore(host, Vey_tables::KindScript) : nullptr;
  if (!script) return A::error();
  U_val v = A::at(args, 0);
  int64_t offset = 0;
  if (v.isInt()) {
    offset = v.getIntZ();
  } else {
    int32_t ms = 0;
    // Reals are turned away although the reader would take them as seconds; a number given to this
    // command has to be an integer in ms.
    if (v.isDouble() || readSignedTimeValueMs(show, v, &ms) != Ok) return A::error();
    offset = ms;
  }
  // Here the value is the wanted start, so subtracting the earliest selected time turns it into a
  // shift: 5000 wanted with the earliest at 2000 moves the selection by 3000 ms.
  if (A::hasFlag(args, S::kw_absolute.get())) {
    int32_t earliest = 0;
    if (offset < 0 || script->timing().earliestSelectedValue(&earliest, S::actionTime.get()) != Ok) return A::error();
    offset -= earliest;
  }
  return A::okOrError(script->viewEdits().offsetSelectedTimes(offset, S::actionTime.get(),
                                                              A::hasFlag(args, S::kw_alignToSnapToFps.get())));
}

// Takes the timeline directly, so it works without a show; adjustTimeline passes null when any
// link from host to timeline is missing, and that ends in error here.
U_val adjustTimelineOf(Vey_timelineApi* timeline, U_array* args) {
  if (!timeline) return A::error();
  if (A::hasFlag(args, S::kw_zoomIn.get())) {
    timeline->zoomBySteps(-kZoomSteps);
  } else if (A::hasFlag(args, S::kw_zoomOut.get())) {
    timeline->zoomBySteps(kZoomSteps);
  } else if (A::hasFlag(args, S::kw_zoomInMax.get())) {
    timeline->setVisibleSpanMs(kZoomInMaxSpanMs);
  } else if (A::hasFlag(args, S::kw_zoomOutMax.get())) {
    timeline->setVisibleSpanMs(kZoomOutMaxSpanMs);
  } else if (A::hasFlag(args, S::kw_zoomNormal.get())) {
    timeline->setVisibleSpanMs(kZoomNormalSpanMs);
  } else {
    return A::error();
  }
  return A::ok();
}

U_val adjustTimeline(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  return adjustTimelineOf(design ? design->timeline() : nullptr, args);
}

// The result is built in a separate array and handed over at the end, so one unreadable text
// leaves out as it was. Null args give an empty array and Ok.
int distancesInMetres(U_array* args, bool metric, U_val* out) {
  U_val converted = U_val::newArray();
  // The units settle only texts without a unit of their own: "10" stays 10 m when metric and
  // becomes 3.048 m otherwise.
  const int units = metric ? K_dialog::UnitsMetres : K_dialog::UnitsFeet;
  for (uint32_t i = 0; args && i < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    // Only texts are converted; a value that is already a number passes through unchanged,
    // whatever the units.
    if (const char16_t* text = A::textOf(v)) {
      double metres = 0;
      // The units are given, so the reading needs no evaluator.
      if (K_dialog::readDistanceText(nullptr, &metres, text, units) != Ok || !std::isfinite(metres)) return 1;
      v = U_val(metres);
    }
    converted.push(v);
  }
  *out = converted;
  return Ok;
}

U_val arrangePositions(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host ? host->activeShow() : nullptr;
  Vey_sessionCore* positions = show ? Vey_editTargets::showCore(host, Vey_tables::KindPositions) : nullptr;
  // A session is found only through a non-null host, so host needs no check of its own below.
  if (!positions) return A::error();
  U_val arrangement;
  if (distancesInMetres(args, host->distanceUnitsMetric(), &arrangement) != Ok) return A::error();
  return A::okOrError(positions->choreography().arrangePositions(arrangement));
}

}  // namespace Vey_timingCommands
