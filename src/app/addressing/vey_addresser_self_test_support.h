// The addressing cases the addresser's self-tests and the unit tests share:
// requests built from value texts (rows, positions, parts and racks) on the
// real firing-system catalogue, each compared as the comma-joined columns of
// its rows after the results are applied ("undefined" for a missing value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vey_addresserSelfTests {

// One request of the addressing pass without racks.
struct PassCase {
  const char* name;
  const char16_t* moduleType;
  const char16_t* railTemplate;
  const char16_t* pinKeys;
  const char16_t* moduleKeys;
  int32_t maxRowsPerPin;
  std::u16string rows;
  std::string rails;
  std::string pins;
  int64_t railLimit = -1;
};

// One request with racks: every row at posa, pin keys eventTime, at most
// two rows a pin, fireone_fm modules.
struct RackCase {
  const char* name;
  const char16_t* parts;
  std::u16string racks;
  std::u16string rows;
  const char16_t* moduleKeys;
  std::string pins, racksColumn, tubesColumn;
  bool addressNonEffects = true;
};

// What a request gave: the columns of its rows, or why it could not run.
struct Columns {
  std::string rails, pins, racks, tubes;
  std::string failure;  // empty when the request ran
};

// The pass cases and the locked-row cases, in the order the unit tests
// list them.
const std::vector<PassCase>& passCases();
const std::vector<PassCase>& lockedCases();
const std::vector<RackCase>& rackCases();
// The case of that name from any of the lists; null when none has it.
const PassCase* passCaseNamed(const char* name);
const RackCase* rackCaseNamed(const char* name);

Columns runPassCase(const PassCase& c);
Columns runRackCase(const RackCase& c);

// Checks a case's columns against its expectation, logging what differs;
// the number of columns that differ (a missing case counts 1).
int checkPassCase(const char* name);
int checkRackCase(const char* name);
// The same for the rows the case expects in the given racks only.
int checkRackCaseRows(const char* name, const std::vector<std::string>& racks);

}  // namespace Vey_addresserSelfTests
