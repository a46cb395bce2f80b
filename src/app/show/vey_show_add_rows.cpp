// The show's side of the application's add commands: events (one per device
// of a chain, at each selected position, in place of blank placeholders),
// positions lined up when a few are added, models placed on the ground,
// songs that lengthen the show, racks along a position's rack line,
// blueprints and camera key frames or presets. Each command is one undo
// step: the steps it made are merged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/show/vey_show.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/text/k_number_text.h"
#include "u/base/u_base.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The caliber used to time the devices of a chain when the part gives no size above 0.
constexpr double kDefaultSizeMeters = 0.0762;

// Halves up.
int roundHalfUp(double x) { return int(std::floor(x + 0.5)); }

// One day: no firework part lasts longer.
constexpr double kMaxPartDurationMs = 24.0 * 60 * 60 * 1000;

// Decides whether a new event gets a pan angle. A missing type counts as not aimable, so an event
// without a part gets none; a type outside the list below does.
bool isAimable(U_symbol* partType) {
  if (!partType) return false;
  for (const U_symbolConstant* fixed : {&S::cake, &S::rack, &S::flame, &S::other_effect, &S::not_an_effect})
    if (partType == fixed->get()) return false;
  return true;
}

// The smallest positive integer that is not a key of the map.
int firstFreeIndex(U_map* used) {
  // Keys 1, 2 and 4 give 3; an empty or null map gives 1. The index is not reserved here: the
  // caller must add it to the map before asking again, or it gets the same one.
  int i = 1;
  while (used && used->containsKey(i)) ++i;
  return i;
}

// The models and songs stores keep their rows by an integer reference and
// refuse a row without one: a row whose template gives none gets one above
// every reference stored.
void giveNextFreeReference(U_map* row, K_rowStoreApi* store, U_symbol* key) {
  // A reference the row already has is kept as it is, without a check against the stored ones.
  if (!row->valAtKey(key).isUndefined()) return;
  int32_t highest = 0;
  U_array* stored = store->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    int32_t ref = 0;
    if (U_map* r = stored->mapAtIndexZ(i); r && r->intAtKeyPermissive(key, &ref) == Ok)
      highest = std::max(highest, ref);
  }
  // Stored references 2 and 7 give 8. As highest starts at 0, an empty store gives 1 and negative
  // references have no influence.
  row->setAtKey(key, U_val(highest + 1));
}

// Merges the undo steps made since the count was taken into one.
void mergeStepsSince(K_rowStoreApi* store, int before) {
  // The count must come from this same store, taken before the command's first change. With 5
  // steps before and 8 now, the last 3 become one; with no step or a single one there is nothing
  // to merge.
  int made = store->numUndoSteps() - before;
  if (made > 1) store->combineUndoSteps(made);
}

}  // namespace

// Deselects the positions that are not represented, so that events do not land on them. Returns 1
// and leaves the selection alone when no position is represented.
int Vey_show::restrictPositionSelectionToRepresented() {
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  if (representedPositions(&positions, nullptr) != Ok || !positions || positions->empty()) return 1;
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  K_tableChangeScope scope(session->table());
  U_array* selected = session->rowStore()->newSelectedRows();
  // The loop walks a list fetched beforehand, because setSidSelected changes the selection while
  // it runs. A row without a readable sid stays selected.
  for (uint32_t i = 0; i < selected->length(); ++i) {
    int sid = 0;
    U_map* row = selected->mapAtIndexZ(i);
    if (row && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok && !represented_.positions.find(sid))
      session->rowStore()->setSidSelected(sid, false);
  }
  U_array::release(selected);
  // When the loop has deselected everything, or nothing was selected to begin with, the first
  // represented position is taken, so the command still has a target.
  if (session->rowStore()->numSelectedRows() == 0) session->rowStore()->setSidSelected((*positions)[0]->sid, true);
  return Ok;
}

// Names are compared by character code, not as numbers: "P10" comes before "P2". A position
// without a name counts as the empty text and so comes first, and of equal names the earlier in
// the list wins. The selection there is not cleared by this method.
int Vey_show::selectFirstPositionByName() {
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  if (representedPositions(&positions, nullptr) != Ok || !positions || positions->empty()) return 1;
  Vey_representedPosition* first = nullptr;
  std::u16string firstName;
  for (Vey_representedPosition* p : *positions) {
    std::u16string name = p->name.isSymbol() ? p->name.getSymbolZ()->name_ : u"";
    // The test of first is needed for the first pass: firstName is still empty then, and no name
    // is less than the empty text.
    if (!first || name < firstName) {
      first = p;
      firstName = name;
    }
  }
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  K_tableChangeScope scope(session->table());
  session->rowStore()->setSidSelected(first->sid, true);
  return Ok;
}

// ---- Events
// ------------------------------------------------------------------------

int Vey_show::addEvents(int eventsPerPosition, U_map* partRow, int32_t time, bool noPositions, bool keepPlaceholders,
                        int positionSid) {
  using namespace Vey_tables;
  Vey_editSessionApi* script = tables_.session(KindScript);
  K_rowStoreApi* scriptStore = script->rowStore();
  // Only a command that uses the selection as it stands narrows it. A given sid, an add without
  // positions or one that keeps placeholders leaves the user's selection alone.
  if (!noPositions && positionSid == -1 && !keepPlaceholders) restrictPositionSelectionToRepresented();

  // Read before any row is added: further down, a selected row with a sid from this number on
  // counts as new. If the data map has no such entry, 1 lets every positive sid count.
  int firstNewSid = 1;
  tables_.dataMap()->intAtKeyPermissive(S::nextSid.get(), &firstNewSid);
  // Taken before the placeholders are removed, so that their removal and the new events are undone
  // together.
  int stepsBefore = scriptStore->numUndoSteps();
  U_symbol* partNumber = partRow ? partRow->symbolAtKey(S::partNumber.get()) : nullptr;
  if (partNumber) {
    // The part is handed to the parts table before it is looked up in partNumbersMap below, as the
    // events take their values from that map and not from partRow.
    tables_.session(KindParts)->addPart(partRow, true, true);
    // The stamp only grows, so a higher one means a part used more recently.
    partUseStamps_[partNumber] = ++lastPartUseStamp_;
  }
  // A time of -1 stands for the timeline's current time, or 0 when there is no timeline.
  if (time == -1) time = timeline() ? timeline()->currentTimeMs() : 0;

  // The positions: the selection, or the one of the sid.
  U_val positions = U_val::newArray();
  if (!noPositions) {
    U_array* selected = tables_.session(KindPositions)->rowStore()->newSelectedRows();
    // The value takes over the new array, so unlike the placeholder selection below it needs no
    // release. With a sid given, the selection is replaced by that one row once it is found.
    positions = U_val(false, selected);
    if (positionSid != -1) {
      U_array* all = tables_.session(KindPositions)->rowStore()->rows();
      for (uint32_t i = 0; all && i < all->length(); ++i) {
        int sid = 0;
        U_map* row = all->mapAtIndexZ(i);
        if (row && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok && sid == positionSid) {
          positions = U_val::newArray({U_val(row)});
          break;
        }
      }
    }
    if (autoCreatePositionGroup(positions.getArrayZ()) == Ok) app_->playUiSound(S::pickupBright.get());
  }

  // Blank placeholder events give their times and their number. One at a
  // position is filled there, once: nine blanks on nine positions become
  // nine events, not nine on each. One without a position gives its time to
  // every position, as a beat marked on the timeline does.
  std::vector<int32_t> placeholderTimes;
  std::vector<std::pair<U_symbol*, int32_t>> placedPlaceholders;
  bool anyPlaceholder = false;
  if (!keepPlaceholders) {
    U_array* selected = scriptStore->newSelectedRows();
    U_val placeholders = U_val::newArray();
    for (uint32_t i = 0; i < selected->length(); ++i) {
      U_map* row = selected->mapAtIndexZ(i);
      // A selected event with a part number is no placeholder: it is neither removed nor read for
      // its time.
      if (!row || row->symbolAtKey(S::partNumber.get())) continue;
      int t = 0;
      row->intAtKeyPermissive(S::actionTime.get(), &t);
      if (U_symbol* at = row->symbolAtKey(S::position.get())) placedPlaceholders.push_back({at, t});
      else placeholderTimes.push_back(t);
      placeholders.getArrayZ()->pushMap(row);
    }
    U_array::release(selected);
    anyPlaceholder = placeholders.getArrayZ()->length() > 0;
    if (anyPlaceholder) {
      // The positions and times have been copied out by now, so the rows can go before the new
      // events are built.
      scriptStore->removeRows(placeholders.getArrayZ());
      // Replaces the number the caller asked for by the count of placeholders without a position.
      // It is 0 when each has its own position, and then the loop below makes no slots. It also
      // keeps the index into placeholderTimes in range.
      eventsPerPosition = int(placeholderTimes.size());
    }
  }
  // Each new event: its position (or none) and its time.
  std::vector<std::pair<U_symbol*, int32_t>> slots;
  {
    // At least one pass is made, so that events can be added without any position. With two
    // positions, two loose placeholders at 1000 and 1500 and one placed at 3000, the loop makes 2
    // x 2 slots and the insert after it adds the fifth.
    uint32_t passes = positions.getArrayZ()->length() ? positions.getArrayZ()->length() : 1;
    for (uint32_t p = 0; p < passes; ++p) {
      U_map* positionRow = positions.getArrayZ()->mapAtIndexZ(p);
      U_symbol* position = positionRow ? positionRow->symbolAtKey(S::position.get()) : nullptr;
      for (int k = 0; k < eventsPerPosition; ++k)
        slots.push_back({position, anyPlaceholder ? placeholderTimes[size_t(k)] : time});
    }
    slots.insert(slots.end(), placedPlaceholders.begin(), placedPlaceholders.end());
  }

  // What the part gives every event.
  U_map* part = nullptr;
  // Stays null when the number is not in the show's map; the events are then added without a part
  // number or any of the part's values.
  if (partNumber && tables_.partNumbersMap()) part = tables_.partNumbersMap()->mapAtKey(partNumber);
  double sizeMeters = kDefaultSizeMeters;
  double typedSize = 0;
  // The part's size is in microns: 76200 becomes 0.0762 m. A size that is missing, 0 or negative
  // keeps the default.
  if (part && part->doubleAtKeyPermissive(S::size.get(), &typedSize) == Ok && typedSize > 0)
    sizeMeters = K_string::metersFromMicrons(typedSize);
  U_val lockout = part ? part->valAtKey(S::lockoutDefault.get()) : U_val();
  U_val fuseDelay = part ? part->valAtKey(S::fuseDelay.get()) : U_val();
  U_val rackType = part ? part->valAtKey(S::rackType.get()) : U_val();
  U_symbol* vdl = part ? part->symbolAtKey(S::vdl.get()) : nullptr;
  U_symbol* description = part ? part->symbolAtKey(S::description.get()) : nullptr;
  double height = 0;
  if (part) part->doubleAtKeyPermissive(S::height.get(), &height);
  U_symbol* partType = part ? part->symbolAtKey(S::partType.get()) : nullptr;
  int duration = 0;
  double givenDuration = 0;
  bool hasDuration = part && part->doubleAtKeyPermissive(S::duration.get(), &givenDuration) == Ok;
  // Parts files and shared shows are not trusted: a duration that is no
  // number, negative or longer than a day would put the devices of a chain
  // at absurd times, so it counts as 0 and every device fires at the event.
  if (hasDuration) {
    // The range is checked while the value is still a double, since converting one that does not
    // fit an int is undefined. One day is 86,400,000 ms, which fits.
    if (std::isfinite(givenDuration) && givenDuration >= 0 && givenDuration <= kMaxPartDurationMs) {
      duration = int(givenDuration);
    } else {
      U_LOG(u"the part ~p has the unusable duration ~p ms; its devices are placed as if it were 0", U_val(partNumber),
            part->valAtKey(S::duration.get()));
      duration = 0;
    }
  }
  int numDevices = 0;
  if (part) part->intAtKeyPermissive(S::numDevices.get(), &numDevices);
  Vey_descriptionParser* parser = app_->descriptionParser();
  // The effect text decides whether the part is a chain, and the description does so only when
  // there is none. The texts of the single devices are read from the effect text alone, further
  // down.
  U_symbol* chainText = vdl ? vdl : description;
  bool chain = part && chainText && parser && parser->descriptionImpliesChain(chainText->name_);
  // A chain whose device count is missing or outside 1 to 100 gets one event per slot. It still
  // takes a chain number, and the limit bounds how many rows one slot can make.
  int devices = chain && numDevices >= 1 && numDevices <= 100 ? numDevices : 1;

  U_val usedChains = chain ? script->newUsedChainNumbersMap() : U_val();
  if (chain && !usedChains.isMap()) usedChains = U_val::newMap();
  U_val rows = U_val::newArray();
  for (const auto& [position, eventTime] : slots) {
    int chainNumber = 0;
    if (chain) {
      // Each slot is a chain of its own. The number is marked as used at once, so that the next
      // slot gets another: with 1, 2 and 4 in use, three slots get 3, 5 and 6.
      chainNumber = firstFreeIndex(usedChains.getMapZ());
      usedChains.getMapZ()->setAtKey(chainNumber, U_val(true));
    }
    for (int i = 0; i < devices; ++i) {
      U_val row = script->newRow();
      if (!row.isMap()) row = U_val::newMap();
      U_map* r = row.getMapZ();
      // Drawn inside the device loop, so the devices of one chain do not share a seed.
      r->setAtKey(S::randomSeed.get(), U_val(platform_->newRandomSeed()));
      if (position) r->setAtKey(S::position.get(), U_val(position));
      r->setAtKey(S::railAddress.get(), U_val::newText(u""));
      r->setAtKey(S::pinAddress.get(), U_val::newText(u""));
      // Spreads the devices evenly from the event time to the part's duration: 4 devices over 1000
      // ms fire at 0, 333, 667 and 1000. The test for more than one device avoids dividing by 0,
      // and multiplying as double matters because 99 times a day's milliseconds would overflow an
      // int.
      int offset = chain && devices > 1 ? roundHalfUp(double(i) * duration / (devices - 1)) : 0;
      r->setAtKey(S::actionTime.get(), U_val(int(eventTime) + offset));
      if (part) {
        r->setAtKey(S::partNumber.get(), U_val(partNumber));
        if (lockout.isDefined()) r->setAtKey(S::lockout.get(), lockout);
        if (rackType.isDefined()) r->setAtKey(S::rackType.get(), rackType);
        // A fuse delay of -1 is treated as not given and is not written to the row, nor is one
        // that is not a number.
        double delay = 0;
        if (fuseDelay.isNumber() && fuseDelay.doublePermissive(&delay) == Ok && delay != -1)
          r->setAtKey(S::externalDelay.get(), U_val(int(delay)));
      }
      U_symbol* devicePart = nullptr;
      // A chain device gets its own piece of the effect text and the duration of that piece,
      // turned from seconds into milliseconds: 2.5 s is stored as 2500. The part's duration is not
      // written to it, as for a chain that is the time over which the devices are spread. The
      // parser needs no null test here, since chain is true only with one.
      if (chain && vdl && parser->nthCompositeDescriptionPart(&devicePart, i, vdl->name_) == Ok && devicePart) {
        r->setAtKey(S::chainDeviceVdl.get(), U_val(devicePart));
        double seconds = 0;
        if (parser->effectDurationSeconds(&seconds, devicePart->name_, sizeMeters, height) == Ok)
          r->setAtKey(S::duration.get(), U_val(roundHalfUp(1000.0 * seconds)));
      } else if (hasDuration && !chain) {
        r->setAtKey(S::duration.get(), U_val(duration));
      }
      if (chain) r->setAtKey(S::chainRef.get(), U_val(chainNumber));
      // Set only for types that can be aimed; for the others the row keeps whatever newRow gave
      // it.
      if (isAimable(partType)) r->setAtKey(S::pan.get(), U_val(90.0));
      rows.getArrayZ()->push(row);
    }
  }

  int status = script->addRowsReplacingSelection(rows.getArrayZ());
  // The new rows arrive selected, and only they.
  U_val sids = U_val::newMap();
  // After a failed add the list is empty, so nothing is reported to the design window or to
  // playback as new. Either array is owned here and released after the loop.
  U_array* added = status == Ok ? scriptStore->newSelectedRows() : new U_array;
  for (uint32_t i = 0; i < added->length(); ++i) {
    int sid = 0;
    if (added->mapAtIndexZ(i)->intAtKeyPermissive(S::sid.get(), &sid) == Ok && sid >= firstNewSid)
      sids.getMapZ()->setAtKey(sid, U_val(true));
  }
  U_array::release(added);
  // The design window is told only when this show is the active one.
  if (isActiveShow() && designWindow_) designWindow_->setNewEventSids(sids.getMapZ());
  // Events added while the show plays are registered one by one with the running playback.
  if (app_->isPlaying())
    for (U_mapIterator it = sids.getMapZ()->begin(); !it.atEnd(); it.next())
      app_->registerPlaybackSid(it.getKey().getIntZ());
  // Covers the removal of the placeholders and the adding of the rows. It runs after a failed add
  // too, so steps already made are still merged.
  mergeStepsSince(scriptStore, stepsBefore);
  return status;
}

// ---- Positions, models and songs
// -----------------------------------------------------------

int Vey_show::addPositions(int count, const U_dvec3* point) {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  // The width of the number in the names follows the count: 24 positions get 2 digits, 150 get 3
  // and 1000 get 4.
  int digits = count < 100 ? 2 : count < 1000 ? 3 : 4;
  Vey_cameraController* camera = designWindow_ ? designWindow_->cameraController() : nullptr;
  bool close = camera && camera->distance() < 50;
  // Seen from less than 50 away the positions go 4 apart; otherwise 10 apart for more than nine
  // and 20 for fewer. Without a camera the view counts as far.
  double spacing = close ? 4 : count > 9 ? 10 : 20;
  // A given point wins over the camera's target, and the origin is the last resort. The last
  // argument of newPositionRows tells it whether the start was chosen here and not by the caller.
  U_dvec3 start = point ? *point : camera ? camera->target() : U_dvec3::zero();
  int stepsBefore = session->rowStore()->numUndoSteps();
  U_val rows = session->newPositionRows(count, digits, start, point == nullptr);
  int status = rows.isArray() ? session->addRowsReplacingSelection(rows.getArrayZ()) : 1;
  if (status == Ok && count >= 2 && count <= 24) {
    // The argument is the count times the spacing: 5 positions seen from afar give 100, 12 seen
    // close up give 48. A single position, or more than 24, stay where newPositionRows put them.
    // Arranging adds undo steps after the add, hence the merge.
    session->arrangePositions(count * spacing);
    mergeStepsSince(session->rowStore(), stepsBefore);
  }
  return status;
}

int Vey_show::uniqueAssetName(U_symbol** out, const char16_t* path) {
  std::u16string key = path ? path : u"";
  if (auto it = assetNames_.find(key); it != assetNames_.end()) {
    *out = it->second;
    return Ok;
  }
  char16_t* filename = K_file::newFilenameFromPathname(key.c_str());
  // Copied before the buffer is deleted. A path that yields no file name is used whole.
  std::u16string base = filename ? filename : key;
  delete[] filename;
  auto taken = [this](U_symbol* candidate) {
    // Symbols are interned, so comparing pointers compares the names.
    for (const auto& entry : assetNames_)
      if (entry.second == candidate) return true;
    return false;
  };
  U_symbol* name = U::internSymbol(base.c_str());
  for (int n = 1; taken(name); ++n) {
    U_array* text = U::format(u"~p (~p)", base.c_str(), n);
    name = U::internSymbol(text->stringBuffer());
    U_array::release(text);
  }
  // Recording the name is what makes it taken for the next path and found again for this one.
  assetNames_[key] = name;
  *out = name;
  return Ok;
}

int Vey_show::addModelInstance(const char16_t* modelPath, U_symbol* fileName) {
  U_symbol* reference = nullptr;
  uniqueAssetName(&reference, modelPath);
  // The row stores only the reference name; this map leads from it to the file.
  assetFileNames_[reference] = fileName;
  Vey_cameraController* camera = designWindow_ ? designWindow_->cameraController() : nullptr;
  U_dvec3 at = camera ? camera->target() : U_dvec3::zero();
  double height = 0;
  double normal[3] = {0, 1, 0};
  // The model stands on the terrain, but never lower than -0.5: a height of 2 is kept, one of -3
  // becomes -0.5. Without terrain, or where it gives no height, the camera target's own height
  // stays.
  if (terrain_ && terrain_->heightAt(&height, normal, at.x, at.z) == Ok) at.y = height < -0.5 ? -0.5 : height;
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindModels);
  U_val row = session->newRow();
  if (!row.isMap()) row = U_val::newMap();
  row.getMapZ()->setAtKey(S::modelName.get(), U_val(reference));
  row.getMapZ()->setAtKey(S::coordinates.get(), U_val::newArray({U_val(at.x), U_val(at.y), U_val(at.z)}));
  giveNextFreeReference(row.getMapZ(), session->rowStore(), S::modelRef.get());
  U_val rows = U_val::newArray({row});
  return session->addRowsReplacingSelection(rows.getArrayZ());
}

int Vey_show::modelBounds(U_symbol* modelName, U_dvec3* outMin, U_dvec3* outMax) {
  // The shared pointer keeps the mesh alive during the call. Without a mesh the result is 1 and
  // both corners are left as they were.
  std::shared_ptr<Vey_meshList> mesh = modelMeshByModelName(modelName);
  return mesh ? mesh->bounds(outMin, outMax) : 1;
}

int Vey_show::addSongInstance(const char16_t* songPath, U_symbol* fileName) {
  U_symbol* reference = nullptr;
  uniqueAssetName(&reference, songPath);
  assetFileNames_[reference] = fileName;
  // A song whose audio is not found is still added, with length 0 for its duration and crop end,
  // and it does not lengthen the show.
  Vey_loadedAudioResource* audio = fileName ? audioResourceByName(fileName->name_) : nullptr;
  int32_t length = audio ? audio->durationMs : 0;
  if (length < 0) length = 0;
  // The song starts where the designer stands on the timeline.
  const int32_t start = timeline() ? std::max(0, timeline()->currentTimeMs()) : 0;
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindSongs);
  int stepsBefore = session->rowStore()->numUndoSteps();
  U_val row = session->newRow();
  if (!row.isMap()) row = U_val::newMap();
  U_map* r = row.getMapZ();
  r->setAtKey(S::songName.get(), U_val(reference));
  r->setAtKey(S::duration.get(), U_val(int(length)));
  // The whole song, at full volume, without fades, on the first output.
  for (auto [key, value] : {std::pair{S::cropStart.get(), 0},
                            {S::cropEnd.get(), length},
                            {S::startTime.get(), start},
                            {S::volume.get(), 10},
                            {S::fadeInDuration.get(), 0},
                            {S::fadeOutDuration.get(), 0},
                            {S::outputChannel.get(), 0}})
    r->setAtKey(key, U_val(int(value)));
  giveNextFreeReference(r, session->rowStore(), S::songRef.get());
  // Playback finds the song's audio through its name.
  setSongArchivalName(reference, fileName);
  U_val rows = U_val::newArray({row});
  int status = session->addRowsReplacingSelection(rows.getArrayZ());
  // The show lasts at least to the song's end.
  const int64_t end = int64_t(start) + length;
  // The show is only ever lengthened: a song of 200000 ms at 60000 makes a show of 180000 last
  // 260000, while one of 300000 stays. The sum is made in 64 bits because start plus length can
  // pass the int range, and it is capped before it is stored.
  if (length > 0 && int64_t(settings_.durationMs()) < end)
    settings_.setPerShowSetting(S::durationMs.get(), U_val(int(std::min<int64_t>(end, INT32_MAX))));
  mergeStepsSince(session->rowStore(), stepsBefore);
  // The add leaves the new song selected, so the selection is cleared once the row is in.
  tables_.unselectAllSongs();
  return status;
}

// ---- Racks
// ------------------------------------------------------------------------

int Vey_show::addRacks(int count, U_map* partRow, bool atSelectedPosition) {
  using namespace Vey_tables;
  U_symbol* position = nullptr;
  if (atSelectedPosition) {
    U_array* selected = tables_.session(KindPositions)->rowStore()->newSelectedRows();
    bool one = selected->length() == 1;
    // Exactly one position must be selected, since all the racks go on its line. The refusal below
    // comes before any part or row is added, so it leaves the show unchanged.
    if (one) position = selected->mapAtIndexZ(0)->symbolAtKey(S::position.get());
    U_array::release(selected);
    if (!one) return 1;
  }
  Vey_editSessionApi* layout = tables_.session(KindLayout);
  int stepsBefore = layout->rowStore()->numUndoSteps();
  U_symbol* partNumber = partRow ? partRow->symbolAtKey(S::partNumber.get()) : nullptr;
  U_val rackType;
  if (partNumber) {
    tables_.session(KindParts)->addPart(partRow, true, false);
    U_map* part = tables_.partNumbersMap() ? tables_.partNumbersMap()->mapAtKey(partNumber) : nullptr;
    // The show's own entry for the part is preferred; the row passed in serves when the map has
    // none.
    rackType = part ? part->valAtKey(S::rackType.get()) : partRow->valAtKey(S::rackType.get());
  }
  Vey_rackPlacer* placer = app_->rackPlacer();
  // Called once before the loop with the racks already in the layout. The new racks are not in
  // those rows yet, so the placer itself has to remember each one it places.
  if (placer) placer->prepare(position, layout->rowStore()->rows(), tables_.partNumbersMap());
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    U_val row = layout->newRow();
    if (!row.isMap()) row = U_val::newMap();
    U_map* r = row.getMapZ();
    if (partNumber) r->setAtKey(S::partNumber.get(), U_val(partNumber));
    if (rackType.isDefined()) r->setAtKey(S::rackType.get(), rackType);
    if (position) {
      double x = 0;
      // A rack for which there is no placer or no room is still added, at the middle of the line.
      // Without a position a rack gets no coordinates here.
      if (!placer || placer->placeRack(&x, partNumber) != Ok) x = 0;
      r->setAtKey(S::position.get(), U_val(position));
      r->setAtKey(S::coordinates.get(), U_val::newArray({U_val(x), U_val(0.0), U_val(0.0)}));
    }
    rows.getArrayZ()->push(row);
  }
  int status = layout->addRowsReplacingSelection(rows.getArrayZ());
  mergeStepsSince(layout->rowStore(), stepsBefore);
  return status;
}

int Vey_show::addRacksFromRows(U_array* rows, U_map* partsMap) {
  using namespace Vey_tables;
  Vey_editSessionApi* layout = tables_.session(KindLayout);
  int stepsBefore = layout->rowStore()->numUndoSteps();
  U_val added = U_val::newMap();
  U_val layoutRows = U_val::newArray();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    U_map* part = number && partsMap ? partsMap->mapAtKey(number) : nullptr;
    // A row whose part is not in the given map is skipped, as a rack needs its part.
    if (!part) continue;
    // Several racks of the same part hand it to the parts table just once.
    if (!added.getMapZ()->containsKey(number)) {
      added.getMapZ()->setAtKey(number, U_val(true));
      tables_.session(KindParts)->addPart(part, true, false);
    }
    U_val layoutRow = layout->newRow();
    if (!layoutRow.isMap()) layoutRow = U_val::newMap();
    // The values are copied over a fresh row, replacing its defaults. The sid and the selection
    // mark belong to the source row and are left out, so the new rack keeps its own identity.
    for (U_mapIterator it = row->begin(); !it.atEnd(); it.next())
      if (!(it.getKey() == U_val(S::sid.get())) && !(it.getKey() == U_val(S::k_localSelected.get())))
        layoutRow.getMapZ()->setAtKey(it.getKey(), it.getValue());
    layoutRows.getArrayZ()->push(layoutRow);
  }
  layout->addRowsReplacingSelection(layoutRows.getArrayZ());
  mergeStepsSince(layout->rowStore(), stepsBefore);
  return Ok;
}

// Kind 2 gives the selected events, 3 those at the selected positions and 4 all of them; another
// kind gives an undefined value, not an empty list. In each case the caller gets a list of its
// own.
U_val Vey_show::scriptRowsForRacks(int kind) {
  using namespace Vey_tables;
  K_rowStoreApi* store = tables_.session(KindScript)->rowStore();
  if (kind == 2) return U_val(false, store->newSelectedRows());
  if (kind == 4) return U_val(false, store->rows() ? store->rows()->newClone() : new U_array);
  if (kind != 3) return U_val();
  U_val chosen = U_val::newMap();
  U_array* selected = tables_.session(KindPositions)->rowStore()->newSelectedRows();
  for (uint32_t i = 0; i < selected->length(); ++i)
    if (U_symbol* p = selected->mapAtIndexZ(i)->symbolAtKey(S::position.get()))
      chosen.getMapZ()->setAtKey(p, U_val(true));
  U_array::release(selected);
  U_val out = U_val::newArray();
  // A shown row can stand for several stored ones, so each is expanded to its originals and these
  // are tested one by one. A combined row thus contributes only the events that are at a chosen
  // position.
  U_array* shown = tables_.session(KindScript)->table()->assembledRows();
  auto take = [&](U_map* row) {
    U_symbol* p = row ? row->symbolAtKey(S::position.get()) : nullptr;
    if (p && chosen.getMapZ()->containsKey(p)) out.getArrayZ()->pushMap(row);
  };
  for (uint32_t i = 0; shown && i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    // Holding the new array in a value frees it at the end of each pass; a null row gives an empty
    // one.
    U_val originals(false, row ? K_rowStoreApi::newOriginalRows(row) : new U_array);
    for (uint32_t j = 0; j < originals.getArrayZ()->length(); ++j) take(originals.getArrayZ()->mapAtIndexZ(j));
  }
  return out;
}

// ---- Blueprints
// ---------------------------------------------------------------

int Vey_show::addBlueprints(int count) {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindBlueprints);
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) rows.getArrayZ()->push(session->newRow());
  // All the rows go in with a single call, so there are no steps to merge as in the other add
  // commands.
  return session->addRowsReplacingSelection(rows.getArrayZ());
}
