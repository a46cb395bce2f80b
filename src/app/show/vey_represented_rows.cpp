// The show's represented rows: the request rule every cache shares (rebuild
// when the table re-assembled or a dependency moved, refresh the selection
// when only the change count moved) and the record of each kind.
#include "app/show/vey_represented_rows.h"

#include <algorithm>
#include <set>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_functions.h"
#include "k/table/k_row_store_api.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

using Vey_functions::newPointFromVal;

namespace Vey_represented {

// Turns table rows into typed records that are cached per kind and looked up by sid, name or
// reference. Each request goes through one template that returns at once, refreshes the selection
// or rebuilds, according to the counts it saw last. Events ask for positions and positions ask for
// models first, passing the generation they get as their dependency, so a change below forces a
// rebuild above. Records belong to their cache, and lists and maps hold plain pointers to them, so
// a pointer must not be kept across a later request.
U_symbol* firstDifferingSymbol(const U_val& symbols, const U_val& other) {
  if (!symbols.isArray()) return nullptr;
  U_array* a = symbols.getArrayZ();
  U_array* b = other.isArray() ? other.getArrayZ() : nullptr;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val element = a->valAtIndex(i);
    if (!element.isSymbol()) return nullptr;
    if (!b || i >= b->length() || !(b->valAtIndex(i) == element)) return element.getSymbolZ();
  }
  return nullptr;
}

// Compares as unsigned, so negative times come after all others: -5 becomes 4294967291 and sorts
// behind 1000. Equal times fall back to the sid, also unsigned, which makes the order repeatable.
bool timeSidBefore(int32_t timeA, int sidA, int32_t timeB, int sidB) {
  uint32_t ta = uint32_t(timeA), tb = uint32_t(timeB);
  if (ta != tb) return ta < tb;
  return uint32_t(sidA) < uint32_t(sidB);
}

// Reduces an assembled row to the rows it stands for. A row with an integer sid is itself a
// member; one without a sid is taken as a combination and gives its originals instead. Null rows
// and null originals add nothing.
void appendOriginalRows(std::vector<U_map*>* out, U_map* row) {
  if (!row) return;
  if (row->valAtKey(S::sid.get()).isInt()) {
    out->push_back(row);
    return;
  }
  if (U_array* originals = row->arrayAtKey(S::k_originals.get()))
    for (uint32_t i = 0; i < originals->length(); ++i)
      if (U_map* original = originals->mapAtIndexZ(i)) out->push_back(original);
}

// True when the part is no effect or the row is in a chain. A chain reference of 0, or one that is
// not a number, means unchained. A null part type asks about the chain alone.
bool isNonEffectOrChained(U_symbol* partType, const U_val& chainRef) {
  if (partType == S::other_effect.get() || partType == S::not_an_effect.get()) return true;
  return (chainRef.isInt() && chainRef.getIntZ() != 0) || (chainRef.isDouble() && chainRef.getDoubleZ() != 0);
}

// An angle that cannot be read as a point gives the identity, so such a row is simply unrotated.
U_fori quaternionFromVal(const U_val& angle) {
  U_dvec3 hpr;
  U_fori q = U_fori::identity();
  if (Vey_functions::pointFromVal(&hpr, angle) == Ok) U_math::quaternionFromHprDegrees(q, hpr.x, hpr.y, hpr.z);
  return q;
}

}  // namespace Vey_represented

// Combines the event's own rotation with that of its position, in the same argument order in which
// representedPositions combines a position with its model. Quaternion products depend on order, so
// the two must agree.
U_fori Vey_representedEvent::worldRotation() const {
  U_fori out;
  U_math::multiplyQuaternions(rotation, positionRotation, out);
  return out;
}

// Returns how much of the song is left to play after cropping. With 60000 ms of audio and a crop
// start of 5000, 55000 remain; a cropped length of 20000 lowers that to 20000, and -1 means no
// crop at the end.
uint32_t Vey_representedSong::clampedOffsetInSong(uint32_t audioDurationMs) const {
  uint32_t start = uint32_t(cropStart);
  // The test keeps the unsigned subtraction from wrapping when the crop starts at or past the end;
  // the length is then 0.
  uint32_t length = audioDurationMs > start ? audioDurationMs - start : 0;
  if (croppedLength != -1 && uint32_t(croppedLength) < length) length = uint32_t(croppedLength);
  return length;
}

namespace {

using namespace Vey_represented;

// Gives the fallback for a null row and for a value that cannot be read as an integer, so callers
// need no check of their own.
int intOr(U_map* row, U_symbol* key, int fallback) {
  int32_t value = fallback;
  return row && row->intAtKeyPermissive(key, &value) == Ok ? value : fallback;
}

double doubleOr(U_map* row, U_symbol* key, double fallback) {
  double value = fallback;
  return row && row->doubleAtKeyPermissive(key, &value) == Ok ? value : fallback;
}

// Once per part and run: a part without an effect text draws no burst, and
// a show whose parts carry only descriptions would otherwise look empty
// without a word.
void noteUndrawnPart(const U_val& partNumber, U_map* part) {
  static std::set<U_symbol*> noted;
  U_symbol* number = partNumber.isSymbol() ? partNumber.getSymbolZ() : nullptr;
  U_symbol* type = part->symbolAtKey(S::partType.get());
  // The insert comes last in the test, so a part enters the set only once the other reasons to
  // stay silent are ruled out. The set is static and keyed by symbol, hence shared by all shows in
  // the process.
  if (!number || type == S::rack.get() || type == S::not_an_effect.get() || !noted.insert(number).second) return;
  U_val description = part->valAtKey(S::description.get());
  if (description.isDefined())
    U_LOG(u"part ~p draws no burst: it has no effect text (VDL), only the description ~p", partNumber, description);
  else U_LOG(u"part ~p draws no burst: it has no effect text (VDL)", partNumber);
}

bool isSelected(U_map* row) { return K_rowStoreApi::isRowLocalSelected(row); }

// The request rule common to every cache. build(members) makes the records
// (into cache.records / list) from the member rows of the assembled rows.
template <class Record, class Build>
int request(Vey_representedCache<Record>& cache, K_table* table, int dependencyGeneration, Build build) {
  // On failure the cache is left as it was and 1 is returned. On success it matches the table,
  // whichever of the three paths was taken.
  U_array* rows = nullptr;
  int assembly = 0;
  if (!table || table->assembledRowsAndCount(&rows, &assembly) != Ok) return 1;
  const int change = table->rowStore()->changeCount();
  const bool dependencySame = cache.seenDependencyGeneration == dependencyGeneration;
  // -1 marks a cache that has not been built, so the first request always takes the rebuild path.
  const bool assemblySame = cache.seenAssemblyGeneration != -1 && cache.seenAssemblyGeneration == assembly;
  // Nothing has moved: the records and the generation stay as they are, and caches that depend on
  // this one stay valid too.
  if (dependencySame && assemblySame && cache.seenChangeCount != -1 && cache.seenChangeCount == change) return Ok;
  // Only the change count moved, so just the selected flag is read again. The other fields are
  // kept, which relies on the assembly count moving whenever the rows behind them change.
  if (dependencySame && assemblySame) {
    for (Record* record : cache.list) record->selected = isSelected(record->row.getMapZ());
  } else {
    // Drops the old records, so pointers handed out earlier end here.
    cache.clear();
    std::vector<U_map*> members;
    for (uint32_t i = 0; rows && i < rows->length(); ++i) appendOriginalRows(&members, rows->mapAtIndexZ(i));
    // The builder must leave cache.list in its final order, because the sid index is filled from
    // that list afterwards.
    build(members);
    // A later record with an equal key replaces an earlier one.
    for (Record* record : cache.list) cache.bySid[record->sid] = record;
    // Written after the build, so the cache counts as current only once its records are in place.
    cache.seenAssemblyGeneration = assembly;
    cache.seenDependencyGeneration = dependencyGeneration;
    ++cache.rebuilds;
  }
  cache.seenChangeCount = change;
  // Rises for a selection refresh as well as for a rebuild. Selecting a model therefore raises the
  // models' generation, which rebuilds the positions and in turn the events.
  ++cache.generation;
  return Ok;
}

// Ownership goes into records while list takes a plain pointer. The record itself does not move
// when the vectors grow or when the list is sorted, so that pointer stays good until the cache is
// cleared.
template <class Record>
Record* add(Vey_representedCache<Record>& cache, std::unique_ptr<Record> record) {
  Record* raw = record.get();
  cache.records.push_back(std::move(record));
  cache.list.push_back(raw);
  return raw;
}

// Stable, so records with the same time and the same sid keep the order of their rows.
template <class Record, class Time>
void sortByTimeThenSid(std::vector<Record*>& list, Time time) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const Record* a, const Record* b) { return timeSidBefore(time(a), a->sid, time(b), b->sid); });
}

}  // namespace

// ---- Requests
// ------------------------------------------------------------------------

int Vey_show::representedModels(const std::vector<Vey_representedModel*>** out, int* outGeneration) {
  auto& cache = represented_.models;
  int status =
      request(cache, tables_.session(Vey_tables::KindModels)->table(), 0, [&](const std::vector<U_map*>& rows) {
        // Cleared inside the builder, so this map is emptied exactly when the records it points to
        // are replaced.
        represented_.modelsByRef.clear();
        for (U_map* row : rows) {
          auto r = std::make_unique<Vey_representedModel>();
          r->row = U_val(row);
          r->sid = intOr(row, S::sid.get(), 0);
          r->point = newPointFromVal(row->valAtKey(S::coordinates.get()));
          r->rotation = quaternionFromVal(row->valAtKey(S::angle.get()));
          r->modelRef = intOr(row, S::modelRef.get(), -1);
          r->modelName = row->symbolAtKey(S::modelName.get());
          r->selected = isSelected(row);
          add(cache, std::move(r));
        }
        // Of several models with one reference the last in the list wins. Models without a
        // readable reference share the key -1.
        for (Vey_representedModel* r : cache.list) represented_.modelsByRef[r->modelRef] = r;
      });
  if (status != Ok) return 1;
  // Both outputs may be null; a caller that depends on this cache passes null here and takes only
  // the generation.
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

int Vey_show::representedPositions(const std::vector<Vey_representedPosition*>** out, int* outGeneration) {
  int modelsGeneration = 0;
  // Has to come first: the builder below looks models up by reference, and that lookup does not
  // bring the models up to date by itself.
  if (representedModels(nullptr, &modelsGeneration) != Ok) return 1;
  auto& cache = represented_.positions;
  K_table* table = tables_.session(Vey_tables::KindPositions)->table();
  int status = request(cache, table, modelsGeneration, [&](const std::vector<U_map*>& rows) {
    represented_.positionsByName.clear();
    for (U_map* row : rows) {
      auto r = std::make_unique<Vey_representedPosition>();
      r->row = U_val(row);
      r->sid = intOr(row, S::sid.get(), 0);
      r->name = row->valAtKey(S::position.get());
      r->rotation = quaternionFromVal(row->valAtKey(S::angle.get()));
      r->point = newPointFromVal(row->valAtKey(S::coordinates.get()));
      // A position without a readable size counts as 3.0.
      r->size = doubleOr(row, S::size.get(), 3.0);
      r->selected = isSelected(row);
      U_val modelRef = row->valAtKey(S::modelRef.get());
      // Without a numeric model reference the coordinates and angle are used as they stand in the
      // row.
      if (modelRef.isNumber()) {
        int ref = 0;
        modelRef.intPermissive(&ref);
        if (Vey_representedModel* model = representedModelByRef(ref)) {
          U_fori rotation;
          // Takes the position from the model's frame into the show's: the rotations are combined,
          // then the point is turned by the model's rotation and moved by the model's point.
          // Moving first would turn the offset as well and put the position elsewhere.
          U_math::multiplyQuaternions(r->rotation, model->rotation, rotation);
          r->rotation = rotation;
          U_dvec3 rotated;
          U_math::rotateByQuaternion(r->point, model->rotation, rotated);
          r->point = rotated + model->point;
        } else if (ref != 0) {
          // Only a nonzero reference drops the position. With reference 0 and no such model it
          // stays, at its own coordinates.
          continue;  // on a model that is not there
        }
      }
      add(cache, std::move(r));
    }
    // Run once the list is complete; on equal names the last position wins. A position whose name
    // has no text stays in the list but cannot be found by name.
    for (Vey_representedPosition* r : cache.list)
      if (const char16_t* name = r->name.getWcsPermissive()) represented_.positionsByName[name] = r;
  });
  if (status != Ok) return 1;
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

int Vey_show::representedEvents(const std::vector<Vey_representedEvent*>** out, int* outGeneration) {
  int positionsGeneration = 0;
  // The builder finds positions by name, so these must be current before it runs.
  if (representedPositions(nullptr, &positionsGeneration) != Ok) return 1;
  auto& cache = represented_.events;
  K_table* table = tables_.session(Vey_tables::KindScript)->table();
  U_map* parts = tables_.dataMap()->mapAtKey(S::partNumbers.get());
  // Decides below whether a price is taken as the price of the whole part and shared out among its
  // devices.
  const bool perDevice = !app_->perUserSettingValue(S::interpretChainPricesAsPerShell.get()).isTruthy();
  U_array* group = nullptr;
  U_val editGroup(table->filterEditGroup(&group) == Ok ? group : nullptr);
  int status = request(cache, table, positionsGeneration, [&](const std::vector<U_map*>& rows) {
    for (U_map* row : rows) {
      U_val sid = row->valAtKey(S::sid.get());
      U_val actionTime = row->valAtKey(S::actionTime.get());
      // An event needs an integer sid and an integer action time; rows still lacking either are
      // passed over.
      if (!sid.isInt() || !actionTime.isInt()) continue;
      if (intOr(row, S::addressFlags.get(), 0) & 2) continue;  // hidden
      auto r = std::make_unique<Vey_representedEvent>();
      r->row = U_val(row);
      r->sid = sid.getIntZ();
      r->actionTime = actionTime.getIntZ();
      // -1 stands for unknown and lets the part's duration fill in further down.
      r->duration = intOr(row, S::duration.get(), -1);
      U_val chainRef = row->valAtKey(S::chainRef.get());
      U_val partNumber = row->valAtKey(S::partNumber.get());
      r->partNumber = partNumber.isSymbol() ? partNumber.getSymbolZ() : nullptr;
      U_map* part = parts && partNumber.isDefined() ? parts->mapAtKey(partNumber) : nullptr;
      if (part) {
        // The event's own burn time wins over its part's, as in its script.
        if (r->duration == -1 && !isNonEffectOrChained(part->symbolAtKey(S::partType.get()), chainRef))
          r->duration = intOr(part, S::duration.get(), -1);
        int32_t internalDelay = 0;
        // A delay is set only for a part with an internal delay. The row's external delay is added
        // unless the event is chained: 2500 and 500 give 3000 for a single event, but 2500 within
        // a chain.
        if (part->intAtKeyPermissive(S::internalDelay.get(), &internalDelay) == Ok) {
          bool chained = isNonEffectOrChained(nullptr, chainRef);
          r->delay = internalDelay + (chained ? 0 : intOr(row, S::externalDelay.get(), 0));
        }
        double size = 0;
        if (part->doubleAtKeyPermissive(S::size.get(), &size) == Ok) r->caliber = K_string::metersFromMicrons(size);
        r->height = doubleOr(part, S::height.get(), -1);
        r->effectDescription = part->symbolAtKey(S::vdl.get());
        // Asked before the chain's own description is looked at, so the note concerns the part
        // alone.
        if (!r->effectDescription) noteUndrawnPart(partNumber, part);
        r->numDevices = intOr(part, S::numDevices.get(), -1);
        double price = 0;
        if (part->doubleAtKeyPermissive(S::stdPrice.get(), &price) == Ok) {
          // A price of 10 for a part with 5 devices becomes 2. Counts of 1 and below, with -1 for
          // unknown, leave the price as it is.
          if (perDevice && r->numDevices > 1) price /= r->numDevices;
          r->price = price;
        }
      }
      // A chain description on the row overrides the part's, and serves even when the part is not
      // in the catalogue.
      if (U_symbol* chainVdl = row->symbolAtKey(S::chainDeviceVdl.get())) r->effectDescription = chainVdl;
      double pan = 0, tilt = 0, spin = 0;
      Vey_functions::panTiltSpinFromRow(row, &pan, &tilt, &spin);
      U_math::quaternionFromPanTiltSpinDegrees(r->rotation, pan, tilt, spin);
      const char16_t* positionName = row->valAtKey(S::position.get()).getWcsPermissive();
      if (positionName && *positionName) {
        auto it = represented_.positionsByName.find(positionName);
        // A name that leads to no represented position drops the event, which includes positions
        // dropped for a missing model. An event with no position name is kept, with the position
        // fields at their starting values.
        if (it == represented_.positionsByName.end()) continue;
        // The values are copied, so the event holds no pointer into the positions cache. A moved
        // position reaches it through the rebuild that the new generation causes.
        r->positionPoint = it->second->point;
        r->positionRotation = it->second->rotation;
        r->positionSize = it->second->size;
        r->positionSid = it->second->sid;
      }
      // Fire time is action time less delay, held at 0: action 5000 with delay 2500 fires at 2500,
      // action 1000 with the same delay at 0. With delay -1 no fire time is computed.
      if (r->delay != -1)
        r->fireTime = uint32_t(r->delay) >= uint32_t(r->actionTime) ? 0 : uint32_t(r->actionTime - r->delay);
      r->chainRef = intOr(row, S::chainRef.get(), 0);
      r->randomSeed = intOr(row, S::randomSeed.get(), 0);
      r->selected = isSelected(row);
      // Gives the first level at which the event's groups leave the group being edited. Groups A,
      // B while A is edited give B; with A, B edited as well the result is null.
      r->group = firstDifferingSymbol(row->valAtKey(S::n_group.get()), editGroup);
      add(cache, std::move(r));
    }
    // Must precede the chain pass, which numbers members in the order of the list.
    sortByTimeThenSid(cache.list, [](const Vey_representedEvent* e) { return e->actionTime; });
    // Chains: the earliest known fire time, and each member's place in
    // order.
    std::map<int, int32_t> chainFireTimes;
    std::map<int, int> chainCounts;
    for (Vey_representedEvent* e : cache.list) {
      // Members outside a chain or without a known fire time do not count towards the earliest
      // time.
      if (e->chainRef == 0 || e->fireTime == uint32_t(-1)) continue;
      auto it = chainFireTimes.find(e->chainRef);
      if (it == chainFireTimes.end() || uint32_t(it->second) > e->fireTime)
        chainFireTimes[e->chainRef] = int32_t(e->fireTime);
    }
    // A second pass, since the earliest time of a chain is known only after all its members have
    // been seen.
    for (Vey_representedEvent* e : cache.list) {
      if (e->chainRef == 0) continue;
      auto it = chainFireTimes.find(e->chainRef);
      if (it != chainFireTimes.end()) e->chainFireTime = it->second;
      // Counts from 0 for each chain in time order, so members at 1000, 1200 and 1400 get 0, 1 and
      // 2. A member without a fire time is numbered too.
      e->chainIndex = chainCounts[e->chainRef]++;
    }
  });
  if (status != Ok) return 1;
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

int Vey_show::representedPlacedEquipment(const std::vector<Vey_representedPlacedEquipment*>** out, int* outGeneration) {
  auto& cache = represented_.placedEquipment;
  U_map* parts = tables_.dataMap()->mapAtKey(S::partNumbers.get());
  Vey_rackFunctions* racks = app_->rackFunctions();
  int status =
      request(cache, tables_.session(Vey_tables::KindLayout)->table(), 0, [&](const std::vector<U_map*>& rows) {
        for (U_map* row : rows) {
          auto r = std::make_unique<Vey_representedPlacedEquipment>();
          r->row = U_val(row);
          r->sid = intOr(row, S::sid.get(), -1);
          r->selected = isSelected(row);
          r->positionName = row->symbolAtKey(S::position.get());
          r->rack = intOr(row, S::rack.get(), 0);
          U_val partNumber = row->valAtKey(S::partNumber.get());
          U_map* part = parts && partNumber.isDefined() ? parts->mapAtKey(partNumber) : nullptr;
          // Without a catalogue entry the size, tube count and description keep their starting
          // values, and the record is still made.
          if (part) {
            r->size = doubleOr(part, S::size.get(), 0);
            r->numTubes = intOr(part, S::numTubes.get(), 0);
            r->effectDescription = part->symbolAtKey(S::vdl.get());
          }
          U_val tubes = row->valAtKey(S::tubeAddresses.get());
          // Anything but an array is ignored, so readers of tubeAddresses need not expect another
          // type from the row.
          if (tubes.isArray()) r->tubeAddresses = tubes;
          U_dvec3 angles;
          if (Vey_functions::pointFromVal(&angles, row->valAtKey(S::rackAngle.get())) == Ok) {
            r->rackAngles[0] = angles.x;
            r->rackAngles[1] = angles.y;
            r->rackAngles[2] = angles.z;
          }
          U_dvec3 ground = newPointFromVal(row->valAtKey(S::coordinates.get()));
          r->groundX = ground.x;
          r->groundZ = ground.z;
          if (racks) {
            // Needs the tube count, size and description from the part, so it has to follow the
            // part lookup. A missing description is passed as an empty text.
            racks->rackLayoutFromDescription(&r->layout, r->numTubes,
                                             r->effectDescription ? r->effectDescription->name_ : u"", r->size);
            racks->caliberClassColors(K_string::metersFromMicrons(r->size), &r->fillColor, &r->outlineColor,
                                      &r->lightColor);
          }
          // The bounds are a square around the ground point with the larger of width and depth as
          // its side. A rack 2 wide and 1 deep at (10, 5) gets the corner (9, 4) and extent 2,
          // which also covers it after a quarter turn.
          const double half = std::max(r->layout.width, r->layout.depth) * 0.5;
          r->boundsX = r->groundX - half;
          r->boundsZ = r->groundZ - half;
          r->boundsExtent = 2 * half;
          // Fill and light colours are scaled to 0.9 after the caliber colours are in; the outline
          // colour is left at full strength.
          r->fillColor = Vey_showFunctions::scaleArgbRgb(r->fillColor, 0.9);
          r->lightColor = Vey_showFunctions::scaleArgbRgb(r->lightColor, 0.9);
          add(cache, std::move(r));
        }
      });
  if (status != Ok) return 1;
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

int Vey_show::representedSongs(const std::vector<Vey_representedSong*>** out, int* outGeneration) {
  auto& cache = represented_.songs;
  int status = request(cache, tables_.session(Vey_tables::KindSongs)->table(), 0, [&](const std::vector<U_map*>& rows) {
    represented_.songsByRef.clear();
    for (U_map* row : rows) {
      auto r = std::make_unique<Vey_representedSong>();
      r->row = U_val(row);
      r->sid = intOr(row, S::sid.get(), 0);
      // Maps a volume of 0 to 10 onto a gain of 0 to 1: 7 gives 0.7, 15 is held at 1, and a row
      // without a volume plays at full gain.
      r->gain = std::clamp(doubleOr(row, S::volume.get(), 10) * 0.1, 0.0, 1.0);
      r->songRef = intOr(row, S::songRef.get(), -1);
      r->songName = row->symbolAtKey(S::songName.get());
      r->selected = isSelected(row);
      r->startTime = intOr(row, S::startTime.get(), 0);
      r->cropStart = intOr(row, S::cropStart.get(), 0);
      int32_t cropEnd = 0;
      // A crop end before the crop start is ignored. Otherwise 5000 to 20000 gives a length of
      // 15000, and equal ends give 0.
      if (row->intAtKeyPermissive(S::cropEnd.get(), &cropEnd) == Ok && uint32_t(cropEnd) >= uint32_t(r->cropStart))
        r->croppedLength = cropEnd - r->cropStart;
      r->fadeInDuration = intOr(row, S::fadeInDuration.get(), 0);
      r->fadeOutDuration = intOr(row, S::fadeOutDuration.get(), 0);
      r->outputChannel = intOr(row, S::outputChannel.get(), 3);
      add(cache, std::move(r));
    }
    // Sorted before the reference map is filled, so among songs sharing a reference the one latest
    // in this order is found.
    sortByTimeThenSid(cache.list, [](const Vey_representedSong* s) { return s->startTime; });
    for (Vey_representedSong* r : cache.list) represented_.songsByRef[r->songRef] = r;
  });
  if (status != Ok) return 1;
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

int Vey_show::representedCameraKeyFrames(const std::vector<Vey_representedCameraKeyFrame*>** out, int* outGeneration) {
  auto& cache = represented_.cameraKeyFrames;
  K_table* table = tables_.session(Vey_tables::KindCamera)->table();
  int status = request(cache, table, 0, [&](const std::vector<U_map*>& rows) {
    for (U_map* row : rows) {
      // Presets live in the same table but are not key frames on the timeline, so they get no
      // record.
      if (row->symbolAtKey(S::type.get()) == S::preset.get()) continue;
      auto r = std::make_unique<Vey_representedCameraKeyFrame>();
      r->row = U_val(row);
      r->sid = intOr(row, S::sid.get(), 0);
      r->selected = isSelected(row);
      r->cameraPoint = newPointFromVal(row->valAtKey(S::cameraCoordinates.get()));
      r->lookAtPoint = newPointFromVal(row->valAtKey(S::lookAtCoordinates.get()));
      r->keyFrameTime = intOr(row, S::keyFrameTime.get(), 0);
      r->options = row->symbolAtKey(S::options.get());
      add(cache, std::move(r));
    }
    sortByTimeThenSid(cache.list, [](const Vey_representedCameraKeyFrame* k) { return k->keyFrameTime; });
  });
  if (status != Ok) return 1;
  if (out) *out = &cache.list;
  if (outGeneration) *outGeneration = cache.generation;
  return Ok;
}

// ---- Lookups
// -----------------------------------------------------------------------------

int Vey_show::representedEventBySid(int sid, Vey_representedEvent** out, int* outGeneration) {
  // The request comes before the find, so the record returned belongs to the current build. When
  // the request fails or the sid is unknown, 1 is returned and out is not written.
  if (representedEvents(nullptr, outGeneration) != Ok) return 1;
  Vey_representedEvent* r = represented_.events.find(sid);
  if (!r) return 1;
  *out = r;
  return Ok;
}

int Vey_show::representedModelBySid(int sid, Vey_representedModel** out, int* outGeneration) {
  if (representedModels(nullptr, outGeneration) != Ok) return 1;
  Vey_representedModel* r = represented_.models.find(sid);
  if (!r) return 1;
  *out = r;
  return Ok;
}

int Vey_show::representedPositionBySid(int sid, Vey_representedPosition** out, int* outGeneration) {
  if (representedPositions(nullptr, outGeneration) != Ok) return 1;
  Vey_representedPosition* r = represented_.positions.find(sid);
  if (!r) return 1;
  *out = r;
  return Ok;
}

int Vey_show::representedSongBySid(int sid, Vey_representedSong** out, int* outGeneration) {
  if (representedSongs(nullptr, outGeneration) != Ok) return 1;
  Vey_representedSong* r = represented_.songs.find(sid);
  if (!r) return 1;
  *out = r;
  return Ok;
}

// Reads the map as last built, without a request. representedPositions calls it while building its
// own cache, after it has brought the models up to date.
Vey_representedModel* Vey_show::representedModelByRef(int modelRef) {
  auto it = represented_.modelsByRef.find(modelRef);
  return it == represented_.modelsByRef.end() ? nullptr : it->second;
}

// Also makes no request, so it may answer from an older build; callers that need the current state
// use representedPositionBySid.
Vey_representedPosition* Vey_show::lookUpRepresentedPosition(int sid) { return represented_.positions.find(sid); }
