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
// its own externalDelay, floored at 0. The manager's own bucket operations
// (the slat-adjusted pin and the DMX buckets) are Vey_exporter members.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_exporter;
class Vey_exportShowApi;

namespace Vey_pinBuckets {

// Bucketing kinds: one bucket per pin, or per pin and firing time.
enum Kind : int { ByPin = 1, ByPinAndTime = 2 };

// A new bucket with the first twelve keys.
U_val newPinBucket();
// Adds the row to the bucket (see above). chainFollowers (chainRef -> array
// of the chain's other rows) adds their devices; pinKey, when given, becomes
// the bucket's bucketNonDmxAddressSignature. Always 0.
int addEventToBucket(Vey_exporter& manager, U_map* bucket, U_map* row, const char16_t* customModuleRailAddressTemplate,
                     U_symbol* defaultModuleType, U_symbol* customModuleControllerType, U_map* partNumbers,
                     U_map* chainFollowers, U_symbol* pinKey);
// The buckets of the rows in order of first appearance of their keys; rows
// whose addresses do not read have none. Buckets whose rows disagree on
// their firing or action time are counted and reported ("||Multiple event
// times on same pin", "||Multiple effect times on same pin", each when its
// flag asks) with the row of the earliest such bucket; mode 2 (3) selects
// their rows in the show. (newBucketsByPin elsewhere.)
U_val bucketEventsByPin(Vey_exporter& manager, Vey_exportShowApi* show, const char16_t* customModuleRailAddressTemplate,
                        U_symbol* defaultModuleType, U_map* partNumbers, U_array* rows, U_array* problems,
                        bool reportEventTimes, bool reportEffectTimes, int32_t mode,
                        U_symbol* customModuleControllerType, int kind, U_map* chainFollowers);
// The row's firing time (0 without an actionTime).
int32_t firingTimeOfRow(U_map* row, U_map* partNumbers);

}  // namespace Vey_pinBuckets
