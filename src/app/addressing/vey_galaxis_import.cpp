// Galaxis show files into table text.
#include "app/addressing/vey_galaxis_import.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_val.h"

namespace Vey_functions {

namespace {

// Every reader below counts fields by line feeds, so text after the last one never forms a line.
constexpr char16_t kLineFeed = u'\n';
// Lines of the cue records before the position blocks of version 2.6.
constexpr size_t kRecordLines = size_t(kGalaxisRecords) * kGalaxisFieldsPerRecord;

// Galaxis device type codes and the module types they stand for.
struct DeviceType {
  int32_t code;
  const char16_t* moduleType;
};
// clang-format off
constexpr DeviceType kDeviceTypes[] = {
  {6, u"galaxis_10ch_v2p6"}, {7, u"galaxis_50ch_v2p6"}, {8, u"galaxis_100ch_v2p6"}, {9, u"galaxis_flame_v2p6"},
  {12, u"galaxis_5ch_v2p6"},
};
// The header's named fields; every other field is named by its number.
struct HeaderName {
  // Used unchecked as an index into the header's names, so it must stay below
  // kGalaxisFieldsPerRecord.
  int32_t field;
  const char16_t* name;
};
constexpr HeaderName kHeaderNames[] = {
  {1, u"Dt"}, {2, u"Event Time"}, {3, u"Effect Time"}, {4, u"Delay"}, {5, u"Duration"}, {8, u"Step Cue"},
  {9, u"Step Delay"}, {10, u"Category"}, {11, u"Name"}, {12, u"Description"}, {13, u"Size"}, {21, u"Quantity"},
  {22, u"Position"}, {23, u"Angle"}, {28, u"Device Number"}, {29, u"Output Number"}, {30, u"SC-ID"},
  {42, u"Part Number"},
};
// Named only outside position mode, where importGalaxisPositions overwrites these three fields
// with values it works out itself.
constexpr HeaderName kInternalHeaderNames[] = {
  {50, u"internal_module_type"}, {51, u"internal_coordinates"}, {52, u"internal_hazard"},
};
// clang-format on

const char16_t* moduleTypeOfCode(int32_t code) {
  for (const DeviceType& t : kDeviceTypes)
    if (t.code == code) return t.moduleType;
  return nullptr;
}

// The line at pos (without its line feed), pos moved past the line feed;
// false when no line feed follows.
bool nextLine(std::u16string_view text, size_t* pos, std::u16string_view* line) {
  size_t end = text.find(kLineFeed, *pos);
  // On failure neither pos nor line changes, so a caller still holds the last whole line.
  if (end == std::u16string_view::npos) return false;
  *line = text.substr(*pos, end - *pos);
  *pos = end + 1;
  return true;
}

// Moves pos only when all n lines are there; on failure it stays put, so callers can test for a
// block without losing their place.
bool skipLines(std::u16string_view text, size_t* pos, size_t n) {
  size_t p = *pos;
  for (size_t i = 0; i < n; ++i) {
    size_t end = text.find(kLineFeed, p);
    if (end == std::u16string_view::npos) return false;
    p = end + 1;
  }
  *pos = p;
  return true;
}

// A whole number written with a leading digit or minus sign.
std::optional<int32_t> integerOfLine(std::u16string_view line) {
  if (line.empty() || !(line[0] == u'-' || (line[0] >= u'0' && line[0] <= u'9'))) return std::nullopt;
  // The view is not null-terminated, and the number reader takes a C string.
  std::u16string copy(line);
  int32_t value = 0;
  if (K_string::readIntStrict(&value, copy.c_str()) != 0) return std::nullopt;
  return value;
}

std::u16string decimal(int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// What the position blocks say about positions and devices.
struct Positions {
  // A name's place here is its position row, and x, y and z are indexed by the same row. Each list
  // may end early, because trailing empty rows are dropped block by block.
  std::vector<std::u16string> names;
  std::unordered_map<std::u16string, size_t> indexOfName;
  std::unordered_map<int32_t, const char16_t*> moduleTypeOfDevice;
  std::vector<std::u16string> hazards;
  std::vector<std::optional<int32_t>> x, y, z;
};

// The first n lines from pos.
std::vector<std::u16string_view> firstLines(std::u16string_view text, size_t pos, size_t n) {
  // The returned views point into the file text, which must outlive them.
  std::vector<std::u16string_view> lines;
  std::u16string_view line;
  while (lines.size() < n && nextLine(text, &pos, &line)) lines.push_back(line);
  return lines;
}

// Keeps one entry per line, empty where the line is no number, so that indexes still match the
// rows of the block.
std::vector<std::optional<int32_t>> integersOf(const std::vector<std::u16string_view>& lines) {
  std::vector<std::optional<int32_t>> values;
  for (std::u16string_view line : lines) values.push_back(integerOfLine(line));
  return values;
}

// One block into the side text and its report line; false when the block
// is not there.
bool readBlock(std::u16string_view file, size_t* pos, int32_t inFields, const char16_t* emptyToken,
               const char16_t* report, std::u16string* side, std::vector<std::u16string_view>* lines) {
  // The row number of the last row that is not empty, not how many rows are filled. With 10 fields
  // per row and a count of 3, lines receives the first 30 lines.
  int32_t count = 0;
  if (readFieldsAndExtend(side, &count, kLineFeed, kGalaxisFieldsPerRecord, file.substr(*pos), inFields,
                          kGalaxisPositions, true, emptyToken) != 0)
    return false;
  *lines = firstLines(file, *pos, size_t(count) * inFields);
  *side += report + decimal(count);
  // The report text fills the first field and these line feeds end it and the empty ones after it,
  // so the side text stays a whole number of rows.
  side->append(kGalaxisFieldsPerRecord, kLineFeed);
  // The block takes up all kGalaxisPositions rows in the file, however few were kept, so the skip
  // must not use count.
  return skipLines(file, pos, size_t(inFields) * kGalaxisPositions);
}

// Reads the position blocks from pos; what was read before a missing block
// stays.
void readPositionBlocks(std::u16string_view file, size_t pos, Positions* positions, std::u16string* side) {
  std::vector<std::u16string_view> lines;
  if (!readBlock(file, &pos, 1, nullptr, u"Position rows: ", side, &lines)) return;
  for (std::u16string_view name : lines) {
    // The first row of a repeated name wins here, while names takes every row so that its size
    // remains the next row number.
    positions->indexOfName.emplace(std::u16string(name), positions->names.size());
    positions->names.emplace_back(name);
  }
  std::vector<std::u16string_view> idLines, typeLines;
  if (!readBlock(file, &pos, 10, u"0", u"Device IDs at position rows: ", side, &idLines)) return;
  bool typesRead = readBlock(file, &pos, 10, u"0", u"Device names at position rows: ", side, &typeLines);
  std::vector<std::optional<int32_t>> ids = integersOf(idLines), types = integersOf(typeLines);
  // The same index in both blocks is one device slot: id 12 beside code 7 makes device 12 a
  // galaxis_50ch_v2p6. The first slot with a known code decides; an unknown code leaves the id
  // open for a later slot.
  for (size_t i = 0; i < ids.size() && i < types.size(); ++i) {
    if (!ids[i] || !types[i] || positions->moduleTypeOfDevice.count(*ids[i])) continue;
    if (const char16_t* moduleType = moduleTypeOfCode(*types[i]))
      positions->moduleTypeOfDevice.emplace(*ids[i], moduleType);
  }
  if (!typesRead) return;
  if (!readBlock(file, &pos, 1, nullptr, u"Hazard zone per device rows: ", side, &lines)) return;
  for (std::u16string_view hazard : lines) positions->hazards.emplace_back(hazard);
  // The angles go only into the side text, but the block has to be read to reach the coordinates
  // behind it.
  if (!readBlock(file, &pos, 1, nullptr, u"Position rotation angle rows: ", side, &lines)) return;
  if (!readBlock(file, &pos, 1, nullptr, u"Position X rows: ", side, &lines)) return;
  positions->x = integersOf(lines);
  if (!readBlock(file, &pos, 1, nullptr, u"Position Y rows: ", side, &lines)) return;
  positions->y = integersOf(lines);
  if (!readBlock(file, &pos, 1, nullptr, u"Position Z rows: ", side, &lines)) return;
  positions->z = integersOf(lines);
  *side += u"Remaining characters in file: " + decimal(int64_t(file.size() - pos));
  side->append(kGalaxisFieldsPerRecord, kLineFeed);
}

bool isBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') return false;
  return true;
}

std::u16string coordinatesOf(const Positions& positions, std::u16string_view name) {
  if (isBlank(name)) return u"";
  auto found = positions.indexOfName.find(std::u16string(name));
  if (found == positions.indexOfName.end()) return u"";
  size_t i = found->second;
  // The row may lie past the end of a trimmed coordinate list, so the bound is tested before the
  // value. All three coordinates are needed, else the text is empty.
  auto known = [i](const std::vector<std::optional<int32_t>>& mm) { return i < mm.size() && mm[i]; };
  if (!known(positions.x) || !known(positions.y) || !known(positions.z)) return u"";
  auto metres = [i](const std::vector<std::optional<int32_t>>& mm) {
    // Millimetres to metres, rounded to two decimals: 1237 becomes 123.7, plus 0.5 and floored
    // 124, so 1.24.
    return U_val(std::floor(*mm[i] * 0.001 * 100 + 0.5) / 100);
  };
  // The formatted array is owned here, so its text is copied out before the release.
  U_array* text = U::format(u"~p ~p ~p", metres(positions.x), metres(positions.y), metres(positions.z));
  std::u16string s = text->stringBuffer();
  U_array::release(text);
  return s;
}

// Only the first character of the hazard line counts, in either case: "c2" gives C. A line that is
// missing, empty or outside A to P gives A, and a device number of zero or less gives no hazard at
// all.
std::u16string hazardOf(const Positions& positions, int32_t device) {
  if (device <= 0) return u"";
  if (size_t(device) < positions.hazards.size() && !positions.hazards[device].empty()) {
    char16_t c = positions.hazards[device][0];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c >= u'A' && c <= u'P') return std::u16string(1, c);
  }
  return u"A";
}

// Appends the fields, tabs inside them turned into blanks, each followed
// by a tab, the last by a line feed.
void appendRow(std::u16string* out, const std::u16string_view* fields) {
  for (int32_t i = 0; i < kGalaxisFieldsPerRecord; ++i) {
    // The field is a read-only view, so tabs are replaced in the copy just appended, starting from
    // here.
    size_t start = out->size();
    out->append(fields[i]);
    for (size_t k = start; k < out->size(); ++k)
      if ((*out)[k] == u'\t') (*out)[k] = u' ';
    out->push_back(i + 1 < kGalaxisFieldsPerRecord ? u'\t' : kLineFeed);
  }
}

std::u16string headerLine(bool positionMode) {
  std::vector<std::u16string> names(kGalaxisFieldsPerRecord);
  // Numbers go in first, because the named fields then overwrite theirs.
  for (int32_t i = 0; i < kGalaxisFieldsPerRecord; ++i) names[i] = decimal(i);
  names[0] = positionMode ? u"Cue" : u"Event Time Count";
  for (const HeaderName& h : kHeaderNames) names[h.field] = h.name;
  if (!positionMode)
    for (const HeaderName& h : kInternalHeaderNames) names[h.field] = h.name;
  std::u16string line;
  for (int32_t i = 0; i < kGalaxisFieldsPerRecord; ++i)
    line += names[i] + (i + 1 < kGalaxisFieldsPerRecord ? u"\t" : u"\n");
  return line;
}

double versionOf(std::u16string_view firstLine) {
  // "V2.6" reads as 2.6, and a line without the V counts as 2.4, which is below the version that
  // has position blocks.
  if (firstLine.empty() || (firstLine[0] != u'V' && firstLine[0] != u'v')) return 2.4;
  std::u16string number;
  for (size_t i = 1; i < firstLine.size() && ((firstLine[i] >= u'0' && firstLine[i] <= u'9') || firstLine[i] == u'.');
       ++i)
    number += firstLine[i];
  double version = 0;
  return K_string::readDoubleStrict(&version, number.c_str()) == 0 ? version : 2.4;
}

}  // namespace

// Copies groups of inFields fields and pads each to outFields. With a line feed as delimiter, 1
// field widened to 3 and 4 groups, the lines A, empty, B, empty give count 3 and, when trimmed,
// nine line feeds: the gap in the middle stays and the last group goes.
int readFieldsAndExtend(std::u16string* output, int32_t* count, char16_t delimiter, int32_t outFields,
                        std::u16string_view input, int32_t inFields, int32_t groups, bool trim,
                        const char16_t* emptyToken) {
  const size_t before = output->size();
  std::u16string_view token = emptyToken ? std::u16string_view(emptyToken) : std::u16string_view();
  size_t pos = 0;
  int32_t lastNonEmpty = 0;
  size_t endOfLastNonEmpty = before;
  for (int32_t g = 0; g < groups; ++g) {
    bool empty = true;
    size_t groupStart = pos;
    for (int32_t f = 0; f < inFields; ++f) {
      size_t end = input.find(delimiter, pos);
      if (end == std::u16string_view::npos) {
        // Takes back the groups already appended, so a failed call leaves both output and count as
        // they were.
        output->resize(before);
        return 1;
      }
      std::u16string_view field = input.substr(pos, end - pos);
      // A field equal to the empty token is still copied, but does not keep its group from being
      // trimmed.
      if (!field.empty() && !(emptyToken && field == token)) empty = false;
      pos = end + 1;
    }
    // The slice includes the delimiter after each field, so only the added fields need their own.
    output->append(input.substr(groupStart, pos - groupStart));
    if (outFields > inFields) output->append(size_t(outFields - inFields), delimiter);
    if (!empty) lastNonEmpty = g + 1, endOfLastNonEmpty = output->size();
  }
  *count = lastNonEmpty;
  if (trim) output->resize(endOfLastNonEmpty);
  return 0;
}

bool galaxisFileIsWhole(std::u16string_view file) {
  // Names, ten device numbers and ten type codes per position, hazard zones,
  // angles and the three coordinates.
  constexpr size_t kBlockLines = size_t(kGalaxisPositions) * (1 + 10 + 10 + 1 + 1 + 3);
  // Record ids start at this number in the third line.
  constexpr int32_t kRecordIdBase = 10000;
  const double version = versionOf(file.substr(0, file.find(kLineFeed)));
  size_t pos = 0;
  std::u16string_view line;
  // After the loop, line holds the third line, which the older format's record count is read from.
  for (int i = 0; i < 3; ++i)
    if (!nextLine(file, &pos, &line)) return false;
  // The small tolerance keeps a version read as 2.6 from failing on floating-point rounding.
  if (version >= 2.6 - 1e-9) {
    if (!skipLines(file, &pos, kRecordLines)) return false;
    // A file may end right after the records or hold all the blocks; text beyond the blocks is
    // accepted.
    return pos == file.size() || skipLines(file, &pos, kBlockLines);
  }
  std::optional<int32_t> count = integerOfLine(line);
  // Without a usable count there is nothing to measure against, so the file passes. A third line
  // of 10025 means 25 records, whose lines must all be present.
  if (!count || *count < kRecordIdBase || *count - kRecordIdBase > kGalaxisRecords) return true;
  return skipLines(file, &pos, size_t(*count - kRecordIdBase) * kGalaxisFieldsPerRecord);
}

std::u16string importGalaxisPositions(std::u16string_view file, bool positionMode) {
  size_t pos = 0;
  std::u16string_view line;
  std::u16string_view firstLine = file.substr(0, file.find(kLineFeed));
  double version = versionOf(firstLine);
  // A file of fewer than three lines skips the record loop and yields only the header.
  if (!skipLines(file, &pos, 3)) pos = file.size();
  const size_t recordsStart = pos;

  Positions positions;
  std::u16string side;
  // A separate position, because the blocks lie behind the records but are needed before the rows
  // can be written.
  size_t blocksStart = recordsStart;
  if (version >= 2.6 - 1e-9 && skipLines(file, &blocksStart, kRecordLines))
    readPositionBlocks(file, blocksStart, &positions, &side);
  // The blocks are read in both modes for the device and coordinate lookups, but their text is
  // output only in position mode.
  if (!positionMode) side.clear();

  std::u16string out = headerLine(positionMode);
  out.reserve(file.size() / 8);
  std::u16string_view fields[kGalaxisFieldsPerRecord];
  // Declared outside the loop body's branch because fields holds views of them until appendRow has
  // copied the row.
  std::u16string module, coordinates, hazard;
  for (int32_t record = 0; record < kGalaxisRecords && pos < file.size(); ++record) {
    size_t p = pos;
    int32_t n = 0;
    while (n < kGalaxisFieldsPerRecord && nextLine(file, &p, &line)) fields[n++] = line;
    // The first record that is cut short or has both time fields empty ends the table; later ones
    // are not looked at.
    if (n < kGalaxisFieldsPerRecord || (fields[1].empty() && fields[2].empty())) break;
    pos = p;
    if (!positionMode) {
      std::u16string_view device = fields[28];
      int32_t deviceNumber = 0;
      // A device field that is empty, negative or not a number becomes 0, for which hazardOf
      // returns an empty text.
      if (!device.empty() && device[0] >= u'0' && device[0] <= u'9') deviceNumber = integerOfLine(device).value_or(0);
      auto m = positions.moduleTypeOfDevice.find(deviceNumber);
      module = m == positions.moduleTypeOfDevice.end() ? u"" : m->second;
      coordinates = coordinatesOf(positions, fields[22]);
      hazard = hazardOf(positions, deviceNumber);
      // Set after fields 22 and 28 have been read, and replaces whatever the file held in these
      // columns.
      fields[50] = module;
      fields[51] = coordinates;
      fields[52] = hazard;
    }
    appendRow(&out, fields);
  }
  if (!side.empty()) {
    // An empty line sets the side text apart from the records.
    out.push_back(kLineFeed);
    size_t field = 0;
    for (char16_t c : side) {
      if (c == kLineFeed) {
        // The side text has one field per line; its line feeds become tabs, except that every
        // kGalaxisFieldsPerRecord-th one ends a table row.
        out.push_back(++field % kGalaxisFieldsPerRecord == 0 ? kLineFeed : u'\t');
      } else {
        out.push_back(c == u'\t' ? u' ' : c);
      }
    }
  }
  return out;
}

}  // namespace Vey_functions
