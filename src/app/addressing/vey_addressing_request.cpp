// Addressing requests built from value texts.
#include "app/addressing/vey_addressing_request.h"

#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/addressing/vey_addressing_locked.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace Vey_addressing {

namespace {

// The text read as a value of the kind, else an empty one.
U_val readArray(const char16_t* text) {
  // Null text reads as an empty array, and text of another kind is replaced by one, so callers can
  // use getArrayZ() without a test.
  U_val v = U::read(text ? text : u"[]");
  return v.isArray() ? v : U_val::newArray();
}
U_val readMap(const char16_t* text) {
  U_val v = U::read(text ? text : u"{}");
  return v.isMap() ? v : U_val::newMap();
}

}  // namespace

// Reads the texts into members, points params_ at them and then takes in the locked addresses.
// params_ holds bare pointers into this object, so it is usable only while the object lives and
// its members are not replaced.
Request::Request(const Texts& texts) : catalogue_(std::make_unique<Vey_firingCatalogue>()) {
  rows_ = readArray(texts.rows);
  U_array* rows = rows_.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val row = rows->valAtIndex(i);
    if (!row.isMap()) continue;
    // The sid is the row's index, overwriting one from the text. It has to be set before the chain
    // maps are built, since the pass looks up leaders by sid. Entries that are not maps leave a
    // gap in the numbers.
    row.setAtKey(S::sid.get(), U_val(int32_t(i)));
    double time = 0;
    // Only a row with a readable event time gets an action time: 1000 gives 3800.
    if (row.getMapZ()->doubleAtKeyPermissive(S::eventTime.get(), &time) == Ok)
      row.setAtKey(S::actionTime.get(), U_val(time + 2800));
  }
  chainLeaders_ = U_val(false, Vey_functions::newChainLeaderSidMap(rows));
  chainRows_ = U_val(false, Vey_functions::newChainRowsMap(rows));

  parts_ = U_val::newMap();
  racks_ = U_val::newArray();
  rackRows_ = U_val::newMap();
  clusters_ = readMap(texts.rackClusters);
  if (texts.useRacks) {
    parts_ = readMap(texts.parts);
    racks_ = readArray(texts.racks);
    U_array* racks = racks_.getArrayZ();
    for (uint32_t j = 0; j < racks->length(); ++j) {
      U_val rack = racks->valAtIndex(j);
      if (!rack.isMap()) continue;
      // Rack sids continue after the row indexes, so the two cannot collide: with 10 rows the
      // first rack gets 10. Rack numbers start at 1000 and are also the keys of rackRows_, so the
      // third rack is found under 1002.
      rack.setAtKey(S::sid.get(), U_val(int32_t(rows->length() + j)));
      rack.setAtKey(S::rack.get(), U_val(int32_t(1000 + j)));
      rackRows_.setAtKey(U_val(int32_t(1000 + j)), rack);
    }
    rackTubes_ = U_val(false, Vey_racks::newRackInfoFromRows(racks, parts_.getMapZ()));
    clusterAngleCapacity_ =
        U_val(false, Vey_functions::newRackTubeAnglesMap(racks, clusters_.getMapZ(), parts_.getMapZ()));
    rackAngleCapacity_ = U_val(false, Vey_functions::newRackKindSignMap(racks, parts_.getMapZ()));
  } else {
    // Without racks the maps are empty but present, so the pointers taken from them below stay
    // valid.
    rackTubes_ = U_val::newMap();
    clusterAngleCapacity_ = U_val::newMap();
    rackAngleCapacity_ = U_val::newMap();
  }

  positions_ = U_val::newMap();
  U_val positionsRead = readMap(texts.positions);
  // Only the keys matter, because the pass asks just whether a position is contained; the values
  // read are dropped.
  for (U_mapIterator it = positionsRead.getMapZ()->begin(); !it.atEnd(); it.next())
    positions_.setAtKey(it.getKey(), U_val(true));

  pinKeys_ = readArray(texts.pinKeys);
  slatKeys_ = readArray(texts.slatKeys);
  moduleKeys_ = readArray(texts.moduleKeys);
  rackKeys_ = readArray(texts.rackConstraintKeys);
  template_ = U_val::newText(texts.railAddressTemplate ? texts.railAddressTemplate : u"");
  // t points into the buffer of template_, and setTemplate keeps that pointer, so template_ must
  // not change afterwards.
  const char16_t* t = template_.stringOrArrayStringBuffer();
  // Members of a synthetic row are ordered by time, and by sid where times are equal, which here
  // is the order of the input.
  memberSortKeys_ = U_val::newArray({U_val(S::eventTime.get()), U_val(S::sid.get())});
  results_ = U_val::newArray();
  resultRows_ = U_val::newArray();
  handledSids_ = U_val::newMap();
  troublePositions_ = U_val::newMap();

  U_symbol* controller = catalogue_->controllerTypeOfModuleType(texts.moduleType, S::fireone.get());
  // A module type without a controller falls back to fireone, so scope and params_ have a
  // controller in any case.
  if (!controller) controller = S::fireone.get();
  AddressingParams& p = params_;
  p.universe = S::banana.get();
  p.section = S::apple.get();
  p.moduleType = texts.moduleType;
  p.positions = positions_.getMapZ();
  p.memberSortKeys = memberSortKeys_.getArrayZ();
  p.maxRowsPerPin = texts.maxRowsPerPin;
  p.addressedCount = &addressedCount_;
  p.pinChangeKeys = pinKeys_.getArrayZ();
  p.slatChangeKeys = slatKeys_.getArrayZ();
  p.moduleChangeKeys = moduleKeys_.getArrayZ();
  p.rackConstraintKeys = rackKeys_.getArrayZ();
  p.handledCount = &handledCount_;
  p.results = results_.getArrayZ();
  p.resultRows = resultRows_.getArrayZ();
  p.handledSids = handledSids_.getMapZ();
  p.chainLeaders = chainLeaders_.getMapZ();
  p.chainRows = chainRows_.getMapZ();
  p.clusterAngleCapacity = clusterAngleCapacity_.getMapZ();
  p.rackAngleCapacity = rackAngleCapacity_.getMapZ();
  p.troublePositions = troublePositions_.getMapZ();
  p.rows = rows;
  p.setTemplate(t);
  p.pinsPerRail = Vey_firingCatalogue::numPinsPerRailFromRat(t);
  p.slatsPerModule = Vey_firingCatalogue::numSlatsPerModuleFromRat(t);
  p.moduleLimit = Vey_firingCatalogue::moduleLimitFromRat(t);
  p.lowestPin = catalogue_->lowestPinOfModuleType(texts.moduleType, t);
  currentRail_ = texts.startingRail;
  p.currentRail = &currentRail_;
  p.currentPin = &currentPin_;
  p.attemptedCount = &attemptedCount_;
  p.usage = &usage_;
  p.highestModule = &highestModule_;
  p.defaultControllerType = controller;
  p.racks = racks_.getArrayZ();
  p.rackTubes = rackTubes_.getMapZ();
  p.rackUsage = &rackUsage_;
  p.parts = parts_.getMapZ();
  p.rackRows = rackRows_.getMapZ();
  p.openRails = &openRails_;
  p.useRacks = texts.useRacks;
  p.errorCount = &errorCount_;
  p.noRackCount = &noRackCount_;
  p.railLimit = texts.railLimit;
  p.addressNonEffects = texts.addressNonEffects;
  p.rackClusters = clusters_.getMapZ();
  // With rail and pin 0 the start test in findFreePin holds back no pin, and with backfilling
  // allowed the pass may return to rails before the cursor.
  p.startRail = 0;
  p.startPin = 0;
  p.noBackfilling = false;

  // The scope repeats the defaults, leaders and sort keys of params_, so locked rows are read
  // under the same assumptions as the pass works with.
  CollectorScope scope;
  scope.universe = p.universe;
  scope.controller = controller;
  scope.defaultController = controller;
  scope.defaultUniverse = p.universe;
  scope.defaultSection = p.section;
  scope.chainLeaders = p.chainLeaders;
  scope.sortKeys = p.memberSortKeys;
  scope.defaultModuleType = texts.moduleType;
  lockedAddressMaps(*catalogue_, scope, rows, &usage_, nullptr);
  // p.openRails already points at this vector, so assigning to it here reaches the pass. It must
  // be filled before raiseHighestModule(), which walks these rails.
  openRails_ = lockedPinsInRailRange(*catalogue_, scope, rows, texts.startingRail, texts.railLimit, p.slatsPerModule);
  p.raiseHighestModule();
}

Request::~Request() = default;

// Copies each result into its row. Returns 1 and changes nothing if the two lists differ in
// length, because results are matched to rows by index alone; otherwise 0.
int Request::applyResults() {
  U_array* results = results_.getArrayZ();
  U_array* rows = resultRows_.getArrayZ();
  if (results->length() != rows->length()) return 1;
  for (uint32_t i = 0; i < results->length(); ++i) {
    U_val result = results->valAtIndex(i), row = rows->valAtIndex(i);
    if (!result.isMap() || !row.isMap()) continue;
    for (U_mapIterator it = result.getMapZ()->begin(); !it.atEnd(); it.next()) {
      // An undefined value means that the column is to be emptied, so the key is cleared and not
      // set; other values replace what the row had.
      if (it.getValue().isUndefined()) row.getMapZ()->clearAtKey(it.getKey(), false);
      else row.setAtKey(it.getKey(), it.getValue());
    }
  }
  return 0;
}

}  // namespace Vey_addressing
