// The add commands: events, positions, racks one by one, blueprints, models
// and songs.
#include "app/edit/vey_add_commands.h"

#include <algorithm>
#include <cmath>

#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/model/vey_mesh_list.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_addCommands {

namespace {

using namespace Vey_editArguments;

// A count in [1, limit]; fallback for anything else (or nothing).
int32_t countOr(const U_val& value, int32_t limit, int32_t fallback) {
  // A count out of range becomes the fallback, not the nearest bound: with limit 10000 and
  // fallback 1, a count of 10001 gives 1.
  int32_t count = 0;
  if (readCount(value, &count) != Ok || count < 1 || count > limit) return fallback;
  return count;
}

// The part offered by the effects window, when it is a map.
U_val bestSelectedPart(Vey_editHostApi* host) {
  // Anything but a map turns into an undefined value, so callers only need to test isMap before
  // they use it.
  U_val part = host->bestSelectedOrBoxedPart();
  return part.isMap() ? part : U_val();
}

}  // namespace

int32_t playbackTimeOfTimestamp(int64_t startShowMs, double startWallSeconds, double timestamp) {
  // The negated less-than also sends a NaN timestamp to -1, which a plain "timestamp <= start"
  // would let through.
  if (!(startWallSeconds < timestamp)) return -1;
  // With a start of 5000 ms at 10 s, a timestamp of 12.3456 s gives floor(5000 + 2345.6 + 0.5) =
  // 7346.
  const double ms = std::floor(double(startShowMs) + (timestamp - startWallSeconds) * 1000.0 + 0.5);
  // Tested while still a double, because converting a value beyond the int32 range is undefined.
  return ms > 2147483647.0 ? -1 : int32_t(ms);
}

EventRequest readEventRequest(Vey_editHostApi* host, U_array* args) {
  EventRequest r;
  const U_val first = at(args, 0);
  // A leading map shifts the count by one element: [part 3] and [3] both ask for three events.
  const bool partGiven = first.isMap();
  r.chooseEffect = hasFlag(args, S::kw_chooseEffect.get());
  r.ignorePositions = hasFlag(args, S::kw_ignorePositions.get());
  // Without a given part the placeholders are kept whatever the flags say; with one, only
  // :ignoreEmptyEvents keeps them.
  r.keepPlaceholders = partGiven ? hasFlag(args, S::kw_ignoreEmptyEvents.get()) : true;
  r.count = countOr(at(args, partGiven ? 1 : 0), kMaxEvents, 1);
  int32_t sid = -1;
  if (intAfter(args, S::kw_position.get(), &sid) == Ok) r.positionSid = sid;
  // A part given as an argument wins over the selected effect, even when :withSelectedEffect is
  // there too.
  if (partGiven) r.part = first;
  else if (hasFlag(args, S::kw_withSelectedEffect.get())) r.part = bestSelectedPart(host);
  double timestamp = 0;
  if (host->isPlaying() && numberAfter(args, S::kw_timestamp.get(), &timestamp) == Ok) {
    int64_t startMs = 0;
    double startSeconds = 0;
    host->playbackStartAnchors(&startMs, &startSeconds);
    r.timeMs = playbackTimeOfTimestamp(startMs, startSeconds, timestamp);
  }
  // Read after the timestamp so that an explicit time replaces it, and it counts whether or not
  // the show is playing.
  int32_t timeMs = 0;
  if (intAfter(args, S::kw_timeMs.get(), &timeMs) == Ok) r.timeMs = timeMs;
  return r;
}

U_val addEvent(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  if (!show) return error();
  EventRequest r = readEventRequest(host, args);
  // -1 means the cursor and must not be snapped. The clamp keeps a snapped time from going below
  // 0, where it could be taken for that -1, and from overflowing the int32.
  if (r.timeMs != -1 && hasFlag(args, S::kw_alignToSnapToFps.get()))
    if (Vey_sessionCore* script = Vey_editTargets::showCore(host, Vey_tables::KindScript))
      r.timeMs = int32_t(std::clamp<int64_t>(script->timing().snapTimeToTimeline(r.timeMs), 0, 2147483647));
  if (r.chooseEffect) {
    // The chooser opens with the filter it was last given in this show.
    U_val filter = show->partsFacetFilter().chooserFilterText;
    if (!filter.getWcsPermissive()) filter = U_val::newText(u"");
    host->openEffectChooser(r.count, filter);
    return ok();
  }
  show->tables().unselectAllSongs();
  // Borrowed from r.part, which therefore has to live until the part number has been noted below.
  U_map* part = r.part.isMap() ? r.part.getMapZ() : nullptr;
  const int status = show->addEvents(r.count, part, r.timeMs, r.ignorePositions, r.keepPlaceholders, r.positionSid);
  // The effect chooser lists the show's parts most recently inserted first.
  if (status == Ok && part)
    if (U_symbol* number = part->symbolAtKey(S::partNumber.get())) show->partsFacetFilter().notePartInserted(number);
  // The window comes forward whether or not the events were added; only the answer tells the two
  // apart.
  host->activateAppWindow();
  return okOrError(status);
}

void addPosition(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args) {
  Vey_show* show = host->activeShow();
  if (!show) {
    host->messageDialog(evaluator, u"||Please create a show and try again.");
    return;
  }
  int32_t count = 1;
  const U_val first = at(args, 0);
  // Stricter than countOr: a missing count means 1, but one that is present and unreadable or out
  // of range, such as 501, is refused before anything is added.
  if (first.isDefined() && (readCount(first, &count) != Ok || count < 1 || count > kMaxPositions)) {
    evaluator->setValue(error());
    return;
  }
  U_dvec3 point = U_dvec3::zero();
  bool located = false;
  if (U_val where = at(args, 1); where.isMap()) {
    double c[3] = {0, 0, 0};
    // Starts true and is cleared by a single missing or non-numeric coordinate, so a map with only
    // x and z counts as no location at all and the show gets a null point.
    located = true;
    const U_symbolConstant* keys[3] = {&S::x, &S::y, &S::z};
    for (int i = 0; i < 3; ++i) {
      U_val v = where.getMapZ()->valAtKey(keys[i]->get());
      if (v.isNumber()) c[i] = v.isInt() ? double(v.getIntZ()) : v.getDoubleZ();
      else located = false;
    }
    point = U_dvec3{c[0], c[1], c[2]};
  }
  const int status = show->addPositions(count, located ? &point : nullptr);
  if (status == Ok) host->bringPositionsToFront();
  evaluator->setValue(okOrError(status));
}

U_val addRack(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  if (!show) return error();
  // The placement flags, tested in order; :preflight changes nothing.
  int mode = 1;
  // The first flag found wins. Below, only mode 1 is told apart from the others, so 2, 3 and 4
  // have the same effect here.
  if (hasFlag(args, S::kw_forSelectedEvents.get())) mode = 2;
  else if (hasFlag(args, S::kw_forSelectedPositions.get())) mode = 3;
  else if (hasFlag(args, S::kw_forShow.get())) mode = 4;
  const U_val first = at(args, 0);
  int status = 1;
  if (first.isMap()) {
    // The show places racks at the one selected position (mode 1) or
    // leaves them unplaced.
    status = show->addRacks(1, first.getMapZ(), mode == 1);
  } else {
    // The placement flags play no part without a leading map: the show is always told to place
    // these racks.
    const int32_t count = countOr(first, kMaxRacks, 1);
    U_val part = hasFlag(args, S::kw_withSelectedPart.get()) ? bestSelectedPart(host) : U_val();
    status = show->addRacks(count, part.isMap() ? part.getMapZ() : nullptr, true);
  }
  if (status != Ok) return error();
  host->activateWindowType(S::layout.get(), S::layoutScriptParts.get());
  return ok();
}

U_val addBlueprint(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  if (!show) return error();
  int32_t count = 1;
  // An empty argument array means one blueprint, but an element that is present must read as a
  // count, so an undefined first element is an error here, unlike in addPosition.
  if (args && args->length() > 0 && (readCount(at(args, 0), &count) != Ok || count < 1 || count > kMaxBlueprints))
    return error();
  if (show->addBlueprints(count) != Ok) return error();
  host->activateWindowType(S::blueprints.get(), nullptr);
  return ok();
}

U_val addModelInstance(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  const char16_t* asset = textOf(at(args, 0));
  const char16_t* modelName = textOf(at(args, 1));
  if (!show || !asset || !modelName) return error();
  U_symbol* assetName = U::internSymbol(asset);
  // Holding the shared pointer keeps the resource alive while its mesh list is measured below.
  std::shared_ptr<Vey_loadedModelResource> model = show->modelResourceByName(assetName);
  if (!model) return error();
  // The 3D view backs off to take the whole model in.
  U_dvec3 low, high;
  Vey_designWindow* window = show->designWindow();
  // The longest side of the bounding box sets the distance: a model of 4 x 10 x 6 asks for at
  // least 10. A model without bounds leaves the camera alone and is still added.
  if (window && model->meshList && model->meshList->bounds(&low, &high) == Ok)
    window->ensureCameraDistance(std::max({high.x - low.x, high.y - low.y, high.z - low.z}));
  if (show->addModelInstance(modelName, assetName) != Ok) return error();
  // The new row, selected by the add, plays and draws the asset.
  Vey_editSessionApi* models = show->tables().session(Vey_tables::KindModels);
  U_array* added = models->rowStore()->newSelectedRows();
  // The new rows are found by their selection alone, so nothing may change the selection between
  // the add and this loop.
  for (uint32_t i = 0; i < added->length(); ++i)
    if (U_map* row = added->mapAtIndexZ(i)) show->setModelArchivalName(row->symbolAtKey(S::modelName.get()), assetName);
  // newSelectedRows hands over an array of its own, which has to be released once the rows are
  // named.
  U_array::release(added);
  // Has to follow the loop above, which would find no rows once the selection is cleared.
  if (show->modelsLockedInPlace()) show->tables().unselectAllModels();
  host->bringModelsToFront();
  return ok();
}

U_val addSongInstance(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  const char16_t* asset = textOf(at(args, 0));
  const char16_t* songName = textOf(at(args, 1));
  // The asset is looked up before anything is added, so an unknown song leaves the show as it was.
  if (!show || !asset || !songName || !show->audioResourceByName(asset)) return error();
  if (show->addSongInstance(songName, U::internSymbol(asset)) != Ok) return error();
  // With songs locked in place the new song does not stay selected, as with models above.
  if (show->settings().songsLockedInPlace()) show->tables().unselectAllSongs();
  return ok();
}

}  // namespace Vey_addCommands
