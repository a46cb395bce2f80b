// Galaxis show files (gs2): a text of one value per line, three header
// lines, 15,000 cue records of 70 lines and, from version 2.6 on, blocks of
// position names, devices, device types, hazard zones, angles and
// coordinates. importGalaxisPositions turns such a file into one
// tab-separated table text (a header line and one line per cue record) for
// the ordinary table splitter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vey_functions {

inline constexpr int32_t kGalaxisFieldsPerRecord = 70;
inline constexpr int32_t kGalaxisRecords = 15000;
inline constexpr int32_t kGalaxisPositions = 1000;

// Reads groups of inFields delimiter-ended fields from the input and
// appends each to the output, padded with delimiters to outFields per
// group. A group is empty when each field is empty or the empty token
// (when given). After all groups: the count of groups up to the last
// non-empty one and, with trim, the output cut back to that group's end.
// 1 (output as it was, count untouched) when the input ends first.
int readFieldsAndExtend(std::u16string* output, int32_t* count, char16_t delimiter, int32_t outFields,
                        std::u16string_view input, int32_t inFields, int32_t groups, bool trim,
                        const char16_t* emptyToken);

// The table text of a Galaxis file: in position mode the records
// unchanged and the position blocks with their reports as further lines;
// otherwise fields 50 to 52 of each record replaced by its module type,
// coordinates and hazard letter.
std::u16string importGalaxisPositions(std::u16string_view file, bool positionMode);

// Whether the file holds its whole structure: the three header lines, the
// cue records (from version 2.6 on all 15,000; before it the number the
// third line gives past 10000, when it gives one) and, when anything
// follows the records of a 2.6 file, the position blocks whole. A file cut
// short reads as a shorter show otherwise.
bool galaxisFileIsWhole(std::u16string_view file);

// Built-in self-test of the block reader.
int testReadFieldsAndExtend();

}  // namespace Vey_functions
