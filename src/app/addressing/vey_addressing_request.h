// An addressing request: one group of rows addressed outside a show, built
// from value texts (rows, positions, parts, racks, blueprint key lists,
// template and limits). The caller runs the pass on params() and then copies
// the results into the rows with applyResults.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/addressing/vey_addressing_params.h"
#include "u/value/u_val.h"

class Vey_firingCatalogue;

namespace Vey_addressing {

class Request {
 public:
  struct Texts {
    bool useRacks = false;
    const char16_t* parts = u"{}";      // a map of parts (read only with racks)
    const char16_t* racks = u"[]";      // an array of rack rows (read only with racks)
    const char16_t* positions = u"{}";  // its keys are the positions to address
    const char16_t* rows = u"[]";
    const char16_t* pinKeys = u"[]";
    const char16_t* slatKeys = u"[]";
    const char16_t* moduleKeys = u"[]";
    const char16_t* rackConstraintKeys = u"[]";
    const char16_t* railAddressTemplate = u"#99-#32";
    int32_t maxRowsPerPin = 999999;
    U_symbol* moduleType = nullptr;
    uint32_t startingRail = 0;  // the first current rail; locked rails below it open none
    int64_t railLimit = -1;
    bool addressNonEffects = false;
    const char16_t* rackClusters = u"{}";  // rack number to cluster number
  };

  explicit Request(const Texts& texts);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  AddressingParams* params() { return &params_; }
  const Vey_firingCatalogue& catalogue() const { return *catalogue_; }
  // The rows as read (sids are their indexes).
  U_array* rows() const { return rows_.isArray() ? rows_.getArrayZ() : nullptr; }
  // Writes each key of results[i] into resultRows[i] (an undefined value
  // clears the key); 1, nothing changed, when the arrays differ in length.
  int applyResults();

 private:
  std::unique_ptr<Vey_firingCatalogue> catalogue_;
  AddressingParams params_;
  U_val rows_, parts_, racks_, positions_, pinKeys_, slatKeys_, moduleKeys_, rackKeys_, clusters_;
  U_val template_, memberSortKeys_, results_, resultRows_, handledSids_, chainLeaders_, chainRows_;
  U_val clusterAngleCapacity_, rackAngleCapacity_, troublePositions_, rackTubes_, rackRows_;
  AddressUsage usage_;
  RackUsage rackUsage_;
  std::vector<uint32_t> openRails_;
  uint32_t currentRail_ = 0;
  int32_t currentPin_ = 0;
  int64_t highestModule_ = -1;
  int32_t addressedCount_ = 0, handledCount_ = 0, attemptedCount_ = 0, errorCount_ = 0, noRackCount_ = 0;
};

}  // namespace Vey_addressing
