// Pin buckets: an exporter gathers the rows of its group into one bucket per
// firing address (or per firing address and firing time), holding the rows
// and the values a script line needs of them; it then derives one value per
// bucket (vey_bucket_consolidation.h) and writes one line per bucket.
//
// A bucket is a map. A new one holds, in this order, bucketSizes,
// bucketUniquePositions, bucketRailAddresses, bucketPinAddresses,
// bucketAdjustedPinAddresses, bucketDescriptions, bucketVdl,
// bucketPartTypes, bucketCustomPartFields, bucketModuleTypes (arrays),
// bucketEvents (the rows) and bucketNumDevices (0). A row adds
// bucketNonDmxAddressSignature (its pin key), bucketActionTime and
// bucketEventTime (the smallest action and firing times) with the rows that
// gave them (bucketEventForBucket...) and the flags
// bucketHasMultipleActionTimes / bucketHasMultipleEventTimes,
// bucketFirstTrack; DMX buckets carry bucketDmxChannel and bucketDmxValue.
//
// A row's firing time is its actionTime less its part's internalDelay and
// its own externalDelay, floored at 0. The catalogue, the show, the mode and
// the show's settings come from the run (vey_export_stages.h).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

struct Vey_exportRun;

namespace Vey_pinBuckets {

// Bucketing kinds: one bucket per pin, or per pin and firing time.
enum Kind : int { ByPin = 1, ByPinAndTime = 2 };

// A new bucket with the first twelve keys.
U_val newPinBucket();
// Adds the row to the bucket (see above). chainFollowers (chainRef -> array
// of the chain's other rows) adds their devices; pinKey, when given, becomes
// the bucket's bucketNonDmxAddressSignature. Always 0.
int addEventToBucket(const Vey_exportRun& run, U_map* bucket, U_map* row, U_map* chainFollowers, U_symbol* pinKey);
// The buckets of the rows in order of first appearance of their keys; rows
// whose addresses do not read have none. Buckets whose rows disagree on
// their firing or action time are counted and reported ("||Multiple event
// times on same pin", "||Multiple effect times on same pin", each when its
// flag asks) with the row of the earliest such bucket; the run's mode 2 (3)
// selects their rows in the show.
U_val bucketEventsByPin(const Vey_exportRun& run, U_array* rows, U_array* problems, bool reportEventTimes,
                        bool reportEffectTimes, int kind, U_map* chainFollowers);
// The row's firing time (0 without an actionTime).
int32_t firingTimeOfRow(U_map* row, U_map* partNumbers);

// The pin of a slatted module counted through the whole module (pins per
// rail x slat + pin, in the template's pin form), for controllers none of
// whose module types address slats. Ok when *out was replaced; 1 (the
// caller's value kept) when the row's addresses, template or controller
// do not allow it.
int adjustedPinAddress(const Vey_exportRun& run, U_val* out, U_map* row);
// Appends, for every bucket present at the start, the DMX buckets of its
// rows (addDmxBucketsOfBucket). customCountsAsDmx takes custom_module rows
// as DMX devices too. Always 0.
int addDmxBuckets(const Vey_exportRun& run, bool customCountsAsDmx, U_array* buckets, U_array* dmxModuleTypes,
                  U_map* positions, int32_t minimumDurationMs);
// The DMX buckets of one bucket's DMX device rows whose part has a
// dmxPatch: simpleBeginPatch (channel value ...) and simpleEndPatch pairs
// give one start or end bucket each, simpleBeginEndPatch triples (channel
// start end ...) both; channels count from the position's dmxChannelBase.
// An end lies the row's duration (at least the minimum) after the
// bucket's action time. Incomplete or non-integer groups add nothing.
int addDmxBucketsOfBucket(const Vey_exportRun& run, U_array* outBuckets, U_map* bucket, bool customCountsAsDmx,
                          U_array* dmxModuleTypes, U_map* positions, int32_t minimumDurationMs);

}  // namespace Vey_pinBuckets
