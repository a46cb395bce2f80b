// Cue tables of other programs made into show tables: preparation (the
// columns recognised, counts cut from descriptions, rows expanded by chain
// quantity and into devices, units converted), then each row's times,
// angles, module type, addresses, position and part, and at the end the
// positions without coordinates laid out and the three tables tagged.
#include "app/showimport/vey_show_tables_import.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/addressing/vey_angle_texts.h"
#include "app/addressing/vey_part_templates.h"
#include "app/export/vey_export_helpers.h"
#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_import_units.h"
#include "app/partsimport/vey_parts_import.h"
#include "app/show/vey_show_functions.h"
#include "app/show/vey_table_templates.h"
#include "app/showimport/numbers/vey_printed_numbers.h"
#include "app/showimport/vey_show_import_rules.h"
#include "k/text/k_names.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_builder.h"

namespace Vey_showImport {

namespace {

using Vey_partsImport::importCellOfRow;
using Vey_partsImport::importRow;

constexpr int32_t kFileKindScx = 7;
constexpr int32_t kFileKindFir = 8;
constexpr int32_t kDefaultActionMs = 10000;
constexpr double kLeanDegrees = 30;

// ---- Cells ------------------------------------------------------------------------------

bool isBlankText(const char16_t* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n') return false;
  return true;
}

U_val text(const std::u16string& s) { return U_val::newText(s.c_str(), int(s.size())); }

// The columns of the prepared table by key. Every cell of every row is
// found through here: a key is looked for as it stands, never copied.
class Columns {
 public:
  explicit Columns(U_array* header) {
    for (uint32_t i = 0; header && i < header->length(); ++i)
      if (const char16_t* key = importCellOfRow(header, int32_t(i))) at_.emplace(key, int32_t(i));
  }
  int32_t operator[](std::u16string_view key) const {
    auto found = at_.find(key);
    return found == at_.end() ? -1 : found->second;
  }
  bool has(std::u16string_view key) const { return (*this)[key] >= 0; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
  };
  std::unordered_map<std::u16string, int32_t, Hash, std::equal_to<>> at_;
};

// One data row seen through the column map.
class Cells {
 public:
  Cells(U_array* row, const Columns& columns) : row_(row), columns_(columns) {}
  bool has(std::u16string_view key) const { return columns_[key] >= 0; }
  const char16_t* get(std::u16string_view key) const { return importCellOfRow(row_, columns_[key]); }
  std::u16string str(std::u16string_view key) const {
    const char16_t* t = get(key);
    return t ? t : u"";
  }
  bool blank(std::u16string_view key) const { return isBlankText(get(key)); }
  void set(std::u16string_view key, const std::u16string& value) const {
    const int32_t c = columns_[key];
    if (c >= 0 && uint32_t(c) < row_->length()) row_->setAtIndex(uint32_t(c), text(value));
  }
  U_array* row() const { return row_; }

 private:
  U_array* row_;
  const Columns& columns_;
};

// The seconds text of milliseconds ("2.85", "3.0").
std::u16string seconds(int64_t ms) { return printedReal(double(ms) / 1000.0); }

bool readWhole(int32_t* out, const char16_t* t) { return t && K_string::readIntStrict(out, t) == Ok; }

bool readGeneralTime(int32_t* ms, const char16_t* t) {
  return t && !isBlankText(t) && K_string::readMsTimeFormatGeneral(ms, t) == Ok;
}

// The effect text a row is parsed by: its vdl, else its description.
std::u16string effectTextOf(const Cells& row) { return row.blank(u"vdl") ? row.str(u"description") : row.str(u"vdl"); }

// The answers of a test of effect texts, each text tested once: an import
// asks them of every row, and rows of one product repeat their texts.
class TextTests {
 public:
  template <typename Test>
  bool answer(const std::u16string& text, Test test) {
    auto found = answers_.find(text);
    if (found != answers_.end()) return found->second;
    const bool yes = test(text.c_str());
    answers_.emplace(text, yes);
    return yes;
  }

 private:
  std::unordered_map<std::u16string, bool> answers_;
};

// ---- Preparation ------------------------------------------------------------------------

// The row counts of one cell, cut to the bound; cuts are logged with the
// row's number in the prepared table.
int32_t cappedCount(int32_t n, uint32_t rowNumber, const char16_t* what) {
  if (n <= kMaxDevicesOfOneRow) return n;
  U_LOG(u"show import: row ~p asks for ~p ~p, cut to ~p", U_val(int32_t(rowNumber)), U_val(n), U_val(what),
        U_val(kMaxDevicesOfOneRow));
  return kMaxDevicesOfOneRow;
}

// Descriptions lose a leading count in parentheses ("3 (2) Red" is "Red").
void removeDescriptionCounts(U_array* rows, const Columns& columns) {
  const int32_t at = columns[u"description"];
  if (at < 0) return;
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_array* row = importRow(rows, r);
    const char16_t* t = importCellOfRow(row, at);
    if (!t || !*t) continue;
    U_val copy = U_val::newText(t);
    if (Vey_exportHelpers::removeCount(copy.getArrayZ()) == Ok) row->setAtIndex(uint32_t(at), copy);
  }
}

struct Preparation {
  Vdl_builder& builder;
  const ShowImportOptions& options;
  int32_t durationUnits;  // as given, else guessed from the column
  int32_t chainCounter;
  // Chain spans already found, by effect text, devices and whether the
  // file gave them: copies of one row, and rows of one product, parse once.
  std::map<std::u16string, int64_t> spans;
  TextTests chainWords;
  bool impliesChainWord(const std::u16string& description) {
    return chainWords.answer(description,
                             [](const char16_t* t) { return Vdl_descriptions::descriptionImpliesChain(t); });
  }
};

// The devices of a chain from the part template of its effect text; 1 when
// it names none.
int32_t chainDevicesOf(Vdl_builder& builder, const std::u16string& effect) {
  U_val partTemplate = Vey_functions::newPartTemplateFromInputDescription(builder, effect.c_str());
  U_val n = partTemplate.isMap() ? U_val::access(U_val(), partTemplate, {U_val(S::numDevices.get())}) : U_val();
  return n.isInt() && n.getIntZ() > 0 ? n.getIntZ() : 1;
}

// A rebuilt table of the header and the rows each step gives.
template <typename Step>
void replaceRows(U_array* rows, Step step) {
  U_val out = U_val::newArray();
  out.getArrayZ()->push(rows->valAtIndex(0));
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_array* row = importRow(rows, r);
    if (!row) continue;
    step(r, row, out.getArrayZ());
  }
  rows->setLength(0);
  for (uint32_t r = 0; r < out.getArrayZ()->length(); ++r) rows->push(out.getArrayZ()->valAtIndex(r));
}

U_val clonedRow(U_array* row) { return U_val(false, row->newClone()); }

// Quantity meaning chains: a row of a chain effect with quantity q and no
// chain of its own becomes q rows, each counting the devices of one chain.
void expandByChainQuantity(Preparation& prep, U_array* rows, const Columns& columns) {
  replaceRows(rows, [&](uint32_t r, U_array* row, U_array* out) {
    Cells cells(row, columns);
    int32_t q = -1;
    if (!readWhole(&q, cells.get(u"numDevices"))) q = -1;
    const std::u16string effect = cells.str(u"description");
    if (!prep.impliesChainWord(effect) || !cells.blank(u"chainRef")) {
      out->push(U_val(row));
      return;
    }
    const int32_t copies = q < 0 ? 1 : cappedCount(q, r, u"chains");
    const std::u16string vdl = cells.blank(u"vdl") ? effect : cells.str(u"vdl");
    const std::u16string devices = printedInt(chainDevicesOf(prep.builder, vdl));
    for (int32_t i = 0; i < copies; ++i) {
      U_val copy = clonedRow(row);
      Cells(copy.getArrayZ(), columns).set(u"numDevices", devices);
      out->push(copy);
    }
  });
}

// The span in ms over which the n > 1 copies of a chain row are spread:
// the row's duration, else the duration its effect states, else the
// effect's nominal duration; -1 when none of them is known, and the copies
// then follow the default delay between shots.
int64_t parsedChainSpanMs(Preparation& prep, const std::u16string& effect, int32_t n, bool fileGaveDevices);

int64_t chainSpanMs(Preparation& prep, const Cells& row, int32_t n, bool fileGaveDevices) {
  int32_t durationMs = 0;
  if (!row.blank(u"duration") &&
      Vey_partsImport::readTimeInUnits(&durationMs, row.get(u"duration"), prep.durationUnits) == Ok)
    return durationMs;
  const std::u16string effect = effectTextOf(row);
  const std::u16string key = effect + u"#" + printedInt(n) + (fileGaveDevices ? u"#file" : u"#");
  auto found = prep.spans.find(key);
  if (found != prep.spans.end()) return found->second;
  const int64_t span = parsedChainSpanMs(prep, effect, n, fileGaveDevices);
  prep.spans.emplace(key, span);
  return span;
}

int64_t parsedChainSpanMs(Preparation& prep, const std::u16string& effect, int32_t n, bool fileGaveDevices) {
  U_val explicitDuration;
  U_val partTemplate =
      Vey_functions::newPartTemplateFromInputDescription(prep.builder, effect.c_str(), &explicitDuration);
  const U_val vdl = partTemplate.isMap() ? U_val::access(U_val(), partTemplate, {U_val(S::vdl.get())}) : U_val();
  if (!vdl.isDefined()) return -1;
  if (explicitDuration.isNumber()) return int64_t(std::floor(explicitDuration.doublePermissiveZ() * 1000 + 0.5));
  int32_t devices = n;
  if (!fileGaveDevices) {
    const U_val t = U_val::access(U_val(), partTemplate, {U_val(S::numDevices.get())});
    devices = t.isInt() ? t.getIntZ() : -1;
  }
  int32_t nominalMs = 0;
  if (Vey_functions::nominalDurationFromDescription(&nominalMs, prep.builder, effect.c_str(), devices) != Ok) return -1;
  return nominalMs;
}

// The device delay in ms of copy i of n of a chain row (span as above).
int64_t chainCopyDelayMs(Preparation& prep, int64_t spanMs, int32_t i, int32_t n) {
  if (n > 1 && spanMs >= 0) return int64_t(std::floor(double(spanMs) * i / (n - 1) + 0.5));
  return int64_t(std::floor(prep.builder.chainDurationOfShots(i) * 1000 + 0.5));
}

// A chain word, or effects of several devices listed with "+" (one
// effect per device of the chain).
bool impliesChain(Preparation& prep, const std::u16string& description, int32_t devices) {
  return prep.impliesChainWord(description) || (devices >= 2 && description.find(u'+') != std::u16string::npos);
}

// The text of the first count angles of a fan. The cut is found on the
// text as it stands (a dash then starts the next number) and the dashes are
// made blanks only in what is kept: a fan of 100,000 angles is never
// rewritten whole.
std::u16string firstAngles(const char16_t* text, int32_t count) {
  const char16_t* p = text;
  double value = 0;
  const char16_t* end = nullptr;
  for (int32_t i = 0; i < count && K_string::readFirstNumber(&value, &end, p) == Ok; ++i) p = end;
  std::u16string kept(text, size_t(p - text));
  Vey_functions::convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(kept.data());
  return kept;
}

// Each row becomes one row per device: fan angles spread over the copies,
// a new chain numbered after the file's, chain copies delayed in turn.
void expandIntoDevices(Preparation& prep, U_array* rows, const Columns& columns) {
  replaceRows(rows, [&](uint32_t r, U_array* row, U_array* out) {
    Cells cells(row, columns);
    int32_t n = -1;
    const bool fileGaveDevices = readWhole(&n, cells.get(u"numDevices"));
    if (!fileGaveDevices) n = -1;
    const char16_t* tilt = cells.get(u"tilt");
    const int32_t angles = tilt ? Vey_functions::countAngles(tilt) : 0;
    if (angles >= 2) n = angles;
    const bool hasChain = !cells.blank(u"chainRef");
    const int32_t policy = prep.options.impliedChainPolicy;
    const bool newChain =
        columns.has(u"chainRef") && !hasChain &&
        ((policy >= 1 && policy <= 3 && n >= policy + 1) || impliesChain(prep, cells.str(u"description"), n));
    if (n == -1) {
      cells.set(u"numDevices", u"1");
      n = 1;
    }
    if (n <= 0 || (n == 1 && hasChain)) {
      out->push(U_val(row));
      return;
    }
    n = cappedCount(n, r, u"devices");
    // A fan longer than the cut is read from its first angles only: each
    // copy's angle is found from the start of the text.
    const std::u16string fan = tilt && angles > n ? firstAngles(tilt, n) : std::u16string(tilt ? tilt : u"");
    const std::u16string chain = newChain ? printedInt(++prep.chainCounter) : u"";
    const int64_t spanMs = (newChain || hasChain) && n > 1 ? chainSpanMs(prep, cells, n, fileGaveDevices) : -1;
    for (int32_t i = 0; i < n; ++i) {
      U_val copy = clonedRow(row);
      Cells c(copy.getArrayZ(), columns);
      c.set(u"numDevices", u"1");
      if (tilt && columns.has(u"tilt")) {
        U_val angle(false, Vey_functions::newAngleStringFromNthAngle(i, n, fan.c_str()));
        const char16_t* a = angle.stringOrArrayStringBuffer();
        c.set(u"tilt", a ? a : u"");
      }
      if (newChain) c.set(u"chainRef", chain);
      if (newChain || hasChain) {
        const int64_t delay = chainCopyDelayMs(prep, spanMs, i, n);
        c.set(u"externalDelay", printedInt(int32_t(-std::min<int64_t>(delay, INT32_MAX))));
      }
      out->push(copy);
    }
  });
}

bool isZeroOrBlank(const char16_t* t) { return isBlankText(t) || std::u16string_view(t) == u"0"; }

// Addresses come from addr when no module, slat or pin cell holds one.
void cleanUpAddressColumns(U_array* rows, const Columns& columns) {
  if (!columns.has(u"addr")) return;
  bool addrUsed = false;
  for (uint32_t r = 1; r < rows->length(); ++r) {
    Cells c(importRow(rows, r), columns);
    for (const char16_t* key : {u"moduleAddress", u"slatAddress", u"pinAddress"})
      if (!isZeroOrBlank(c.get(key))) return;
    const char16_t* a = c.get(u"addr");
    if (!isZeroOrBlank(a) && std::u16string_view(a) != u"000") addrUsed = true;
  }
  if (!addrUsed) return;
  for (const char16_t* key : {u"moduleAddress", u"slatAddress", u"pinAddress"})
    Vey_partsImport::clearColumn(rows, columns[key]);
}

void removeEmptyCues(U_array* rows, const Columns& columns) {
  replaceRows(rows, [&](uint32_t, U_array* row, U_array* out) {
    Cells c(row, columns);
    if (!(c.blank(u"position") && c.blank(u"description") && c.blank(u"vdl"))) out->push(U_val(row));
  });
}

// ---- The three tables' keys -------------------------------------------------------------

std::unordered_set<std::u16string> keySetOf(int kind, std::initializer_list<const char16_t*> leftOut) {
  std::unordered_set<std::u16string> keys;
  const U_array* columns = tableColumnsOfKind(kind);
  for (uint32_t i = 0; columns && i < columns->length(); ++i) {
    Vey_tables::Column column = Vey_tables::Column::fromMap(columns->mapAtIndexZ(i));
    if (column.propertyKey) keys.insert(column.propertyKey->name_);
  }
  for (const char16_t* key : leftOut) keys.erase(key);
  return keys;
}

// The prepared header's keys that are in the set, in the header's order.
std::vector<std::u16string> projectedHeader(U_array* header, const std::unordered_set<std::u16string>& keys) {
  std::vector<std::u16string> out;
  for (uint32_t i = 0; i < header->length(); ++i) {
    const char16_t* key = importCellOfRow(header, int32_t(i));
    if (key && keys.count(key) && std::u16string_view(key) != u"quota") out.push_back(key);
  }
  return out;
}

// ---- Per row ------------------------------------------------------------------------------

struct RowContext {
  Vey_showImportHost* host;
  Vdl_builder& builder;
  const ShowImportOptions& options;
  const Columns& columns;
  bool filePan;  // the file had a pan column
  TextTests& cakeWords;
};

void convertTimes(const RowContext& ctx, const Cells& row) {
  int32_t v = 0;
  bool hasA = false, hasP = false, hasT = false;
  int64_t a = 0, p = 0, t = 0, x = 0;
  if (readGeneralTime(&v, row.get(u"actionTime"))) {
    a = v;
    hasA = true;
  } else if (readWhole(&v, row.get(u"scriptTimeMs"))) {
    a = v;
    hasA = true;
  } else {
    int32_t h = 0, m = 0, s = 0, f = 0;
    int64_t ms = 0;
    if (readWhole(&h, row.get(u"hh")) && readWhole(&m, row.get(u"mm")) && readWhole(&s, row.get(u"ss")) &&
        readWhole(&f, row.get(u"ff")) && h >= 0 && m >= 0 && s >= 0 && f >= 0 &&
        Vey_showFunctions::smpteToMs(&ms, uint32_t(h), uint32_t(m), uint32_t(s), uint32_t(f), ctx.options.timeBase,
                                     false) == Ok) {
      a = ms;
      hasA = true;
    }
  }
  if (readGeneralTime(&v, row.get(u"internalDelay"))) {
    p = v;
    hasP = true;
  } else if (readWhole(&v, row.get(u"delayTimeMs"))) {
    p = v;
    hasP = true;
  }
  if (readGeneralTime(&v, row.get(u"eventTime"))) {
    t = v;
    hasT = true;
  }
  if (readWhole(&v, row.get(u"externalDelay")) && v < 0) {
    x = -int64_t(v);
    row.set(u"externalDelay", seconds(x));
    if (hasA) a += x;
  } else if (readGeneralTime(&v, row.get(u"externalDelay"))) {
    x = v;
    if (x == 0) row.set(u"externalDelay", u"");
  }
  if (!hasA) {
    a = hasT ? t + x + (hasP ? p : 0) : kDefaultActionMs;
  } else if (hasT && a >= t) {
    p = a < t + x ? 0 : a - x - t;
    hasP = true;
  }
  if (!hasP) p = 0;
  row.set(u"actionTime", seconds(a));
  row.set(u"internalDelay", seconds(p));
}

bool isKnownPartTypeName(std::u16string_view name) {
  for (const char16_t* known : {u"cake", u"candle", u"shell", u"ground", u"other_effect", u"flame", u"rocket", u"mine",
                                u"comet", u"single_shot", u"not_an_effect", u"rack"})
    if (name == known) return true;
  return false;
}

bool isAimable(const RowContext& ctx, const Cells& row) {
  bool aimable = true;
  if (ctx.host) {
    std::shared_ptr<const Vdl_vocabulary> vocab = ctx.builder.vocabulary();
    const auto impliesCake = [&](const char16_t* t) { return Vdl_descriptions::descriptionImpliesCake(*vocab, t); };
    if (vocab && (ctx.cakeWords.answer(row.str(u"vdl"), impliesCake) ||
                  ctx.cakeWords.answer(row.str(u"description"), impliesCake)))
      aimable = false;
  }
  const std::u16string type = row.str(u"partType");
  if (isKnownPartTypeName(type))
    aimable =
        type != u"cake" && type != u"rack" && type != u"flame" && type != u"other_effect" && type != u"not_an_effect";
  return aimable;
}

// The first number of a cell: a digit, or a sign or point right before a
// digit; a comma is a decimal point.
bool firstNumber(double* out, const char16_t* t) {
  if (!t) return false;
  std::u16string s(t);
  std::replace(s.begin(), s.end(), u',', u'.');
  for (size_t i = 0; i < s.size(); ++i) {
    const auto digit = [&](size_t k) { return k < s.size() && s[k] >= u'0' && s[k] <= u'9'; };
    size_t start = std::u16string::npos;
    if (digit(i)) start = i;
    else if ((s[i] == u'-' || s[i] == u'+') && (digit(i + 1) || (i + 1 < s.size() && s[i + 1] == u'.' && digit(i + 2))))
      start = i;
    else if (s[i] == u'.' && digit(i + 1)) start = i;
    if (start == std::u16string::npos) continue;
    return K_string::readDoubleLeading(out, s.c_str() + start, true) == Ok && std::isfinite(*out);
  }
  return false;
}

// Exactly three numbers separated by commas or blanks.
bool threeNumbers(double v[3], const char16_t* t) {
  if (!t) return false;
  std::u16string word;
  int count = 0;
  auto flush = [&]() {
    if (word.empty()) return true;
    if (count >= 3 || K_string::readDoubleStrict(&v[count], word.c_str()) != Ok || !std::isfinite(v[count]))
      return false;
    ++count;
    word.clear();
    return true;
  };
  for (const char16_t* p = t; *p; ++p) {
    if (*p == u',' || *p == u' ' || *p == u'\t') {
      if (!flush()) return false;
    } else {
      word += *p;
    }
  }
  return flush() && count == 3;
}

void convertAngles(const RowContext& ctx, const Cells& row) {
  const bool aimable = isAimable(ctx, row);
  double tilt = 0;
  bool fromDirection = false;
  bool hasDirectionPan = false;
  double directionPan = 0;
  if (row.has(u"tilt")) {
    const char16_t* cell = row.get(u"tilt");
    double v[3] = {0, 0, 0};
    if (ctx.options.angleConvention != Up90LeftMinus0Right0 && threeNumbers(v, cell)) {
      fromDirection = true;
      if (std::fabs(v[1]) > std::fabs(v[2])) {
        tilt = v[1];
        directionPan = 90;
        hasDirectionPan = true;
      } else if (v[1] != 0 || v[2] != 0) {
        tilt = -v[2];
      } else {
        directionPan = v[0] != 0 ? v[0] : (aimable ? 90 : 0);
        hasDirectionPan = true;
      }
    } else if (double first = 0; firstNumber(&first, cell)) {
      tilt = U_string::convertAngle(first, ctx.options.angleConvention, Up0LeftMinus90Right90);
    } else {
      for (const char16_t* p = cell ? cell : u""; *p; ++p) {
        if (*p == u'L' || *p == u'l' || *p == u'\\') {
          tilt = -kLeanDegrees;
          break;
        }
        if (*p == u'/' || *p == u'R' || *p == u'r') {
          tilt = kLeanDegrees;
          break;
        }
        if (*p == u'I' || *p == u'|') break;
      }
    }
    row.set(u"tilt", tilt != 0 ? printedReal(tilt) : u"");
  }
  if (!row.has(u"pan")) return;
  double pan = 0;
  if (ctx.filePan && !ctx.options.ignorePan) {
    if (!firstNumber(&pan, row.get(u"pan"))) pan = 0;
  } else if (hasDirectionPan) {
    pan = directionPan;
  } else {
    pan = tilt != 0 || (aimable && !fromDirection) ? 90 : 0;
  }
  row.set(u"pan", pan != 0 ? printedReal(pan) : u"");
}

U_symbol* pyrodigitalModuleType(int32_t timeBase) {
  switch (timeBase) {
    case 1: return U::internSymbol(u"pyrodigital_fm_30fps");
    case 2: return U::internSymbol(u"pyrodigital_fm_2997fps");
    case 3: return U::internSymbol(u"pyrodigital_fm_25fps");
    case 4: return U::internSymbol(u"pyrodigital_fm_24fps");
    default: return nullptr;
  }
}

void convertModuleType(const RowContext& ctx, const Cells& row) {
  if (!row.has(u"moduleType")) return;
  if (ctx.options.fileKind == kFileKindScx) {
    U_symbol* type = pyrodigitalModuleType(ctx.options.timeBase);
    row.set(u"moduleType", type ? type->name_ : u"");
  } else if (ctx.options.fileKind == kFileKindFir) {
    row.set(u"moduleType", u"fireone_fm");
  } else if (!ctx.host || row.blank(u"moduleType") || !ctx.host->isModuleTypeName(row.get(u"moduleType"))) {
    row.set(u"moduleType", u"");
  }
}

std::u16string withoutDollars(std::u16string s) {
  s.erase(std::remove(s.begin(), s.end(), u'$'), s.end());
  return s;
}

std::u16string upperHex(uint64_t n, size_t width) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string s;
  do {
    s.insert(s.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n);
  while (s.size() < width) s.insert(s.begin(), u'0');
  return s;
}

// A whole number of decimal or hexadecimal digits (blanks around it).
bool readAddrNumber(uint64_t* out, const char16_t* t, bool decimal) {
  std::u16string s(t ? t : u"");
  const size_t first = s.find_first_not_of(u" \t");
  const size_t last = s.find_last_not_of(u" \t");
  if (first == std::u16string::npos) return false;
  s = s.substr(first, last - first + 1);
  if (s.size() > 15) return false;
  uint64_t n = 0;
  for (char16_t c : s) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (!decimal && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (!decimal && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return false;
    n = n * (decimal ? 10 : 16) + uint64_t(d);
  }
  *out = n;
  return true;
}

void convertAddresses(const RowContext& ctx, const Cells& row) {
  if (row.has(u"pinAddress")) row.set(u"pinAddress", withoutDollars(row.str(u"pinAddress")));
  if (!row.has(u"railAddress")) return;
  const std::u16string module = withoutDollars(row.str(u"moduleAddress"));
  const std::u16string slat = withoutDollars(row.str(u"slatAddress"));
  if (!module.empty() || !slat.empty()) {
    row.set(u"railAddress", module.empty() ? slat : slat.empty() ? module : module + u"-" + slat);
    return;
  }
  uint64_t n = 0;
  if (row.blank(u"addr") || !readAddrNumber(&n, row.get(u"addr"), ctx.options.fileKind == kFileKindScx)) return;
  row.set(u"railAddress", upperHex(n / 16, 2));
  if (row.has(u"pinAddress")) row.set(u"pinAddress", upperHex(n % 16, 1));
}

struct PositionRecord {
  std::u16string coordinates;
  double sizeMeters = 0;
};

std::vector<std::u16string> projected(const Cells& row, const std::vector<std::u16string>& keys) {
  std::vector<std::u16string> cells;
  cells.reserve(keys.size());
  for (const std::u16string& key : keys) cells.push_back(row.str(key));
  return cells;
}

U_val taggedRow(const char16_t* tag, const std::vector<std::u16string>& cells, uint32_t width) {
  U_val out = U_val::newArray();
  U_array* a = out.getArrayZ();
  a->reserve(width);
  a->push(U_val::newText(tag));
  // Most cells are empty: they share one empty text, as the padding does.
  const U_val empty = U_val::newText(u"");
  for (const std::u16string& c : cells) a->push(c.empty() ? empty : text(c));
  while (a->length() < width) a->push(empty);
  return out;
}

// Completion parses the row's effect text; rows of one product outside a
// chain complete alike, so the cells completion reads and writes are kept
// by their values before it and copied to the next such row.
class CompletionCache {
 public:
  explicit CompletionCache(const Columns& columns) {
    for (const char16_t* key : {u"vdl", u"description", u"size", u"color", u"subtype", u"partType", u"numDevices",
                                u"duration", u"height", u"internalDelay", u"chainDeviceVdl"})
      if (columns.has(key)) keys_.push_back(key);
  }
  // Completes the row, from the cache when a row of the same cells came
  // before. A row of a chain takes the next device of its chain: the
  // device's place in the chain is part of what it is kept by.
  void complete(const Cells& row, Vdl_builder& builder, const Vey_partsImport::ImportCompletionArgs& args) {
    std::u16string key;
    int32_t chain = 0;
    int32_t* counter = nullptr;
    if (!row.blank(u"chainRef")) {
      if (!args.chainDevices || !row.has(u"chainDeviceVdl") ||
          K_string::readIntStrict(&chain, row.get(u"chainRef")) != Ok || chain == 0) {
        Vey_partsImport::completeRowFromDescription(row.row(), builder, args);
        return;
      }
      counter = &(*args.chainDevices)[chain];
      key = printedInt(*counter) + u'\x1e';
    }
    for (const std::u16string& k : keys_) {
      if (const char16_t* cell = row.get(k)) key += cell;
      key += u'\x1f';
    }
    auto found = done_.find(key);
    if (found == done_.end()) {
      Vey_partsImport::completeRowFromDescription(row.row(), builder, args);
      std::vector<std::u16string> cells;
      for (const std::u16string& k : keys_) cells.push_back(row.str(k));
      done_.emplace(std::move(key), std::move(cells));
      return;
    }
    for (size_t i = 0; i < keys_.size(); ++i) row.set(keys_[i], found->second[i]);
    if (counter) ++*counter;
  }

 private:
  std::vector<std::u16string> keys_;
  std::unordered_map<std::u16string, std::vector<std::u16string>> done_;
};

}  // namespace

U_val newShowTablesFromImportCsv(Vey_showImportHost* host, Vdl_builder& builder, const U_val& table,
                                 const ShowImportOptions& options) {
  U_array* source = table.isArray() ? table.getArrayZ() : nullptr;
  if (!source || source->length() == 0 || !importRow(source, 0) || importRow(source, 0)->length() == 0) return U_val();
  // A copy: rows are cloned and cells replaced, never changed in place.
  U_val copy = U_val::newArray();
  for (uint32_t r = 0; r < source->length(); ++r) {
    U_array* row = importRow(source, r);
    copy.getArrayZ()->push(row ? clonedRow(row) : U_val::newArray());
  }

  // Preparation.
  Vey_partsImport::ImportAnalysisArgs args;
  args.kind = Vey_partsImport::ImportKindShow;
  args.fileKind = options.fileKind;
  Vey_partsImport::ImportAnalysis analysis;
  if (Vey_partsImport::analyzeCsvForImport(nullptr, args, &copy, &analysis) != Ok) return U_val();
  U_array* rows = copy.getArrayZ();
  const Columns columns(importRow(rows, 0));
  removeDescriptionCounts(rows, columns);
  int32_t durationUnits = options.durationUnits;
  Vey_partsImport::guessDurationUnits(&durationUnits, rows, analysis.info.durationColumn, options.durationUnits);
  Preparation prep{builder, options, durationUnits, analysis.info.chainCounterStart, {}, {}};
  if (options.chainQuantityMeaning == 1) expandByChainQuantity(prep, rows, columns);
  expandIntoDevices(prep, rows, columns);
  Vey_partsImport::PartsImportOptions units;
  units.prefireUnits = options.prefireUnits;
  units.durationUnits = durationUnits;
  units.partTypePolicy = options.partTypePolicy;
  Vey_partsImport::applyImportOptions(rows, analysis.info, units);
  if (options.ignoreEmptyCues) removeEmptyCues(rows, columns);
  cleanUpAddressColumns(rows, columns);

  const std::vector<std::u16string> partsKeys = projectedHeader(
      importRow(rows, 0),
      keySetOf(Vey_tables::KindParts,
               {u"sid", u"k_localSelected", u"k_originals", u"k_lineNumber", u"icon", u"insertButton", u"used",
                u"quota", u"qoh", u"available", u"remainingQuota", u"remainingQoh", u"remainingAvailable"}));
  const std::vector<std::u16string> scriptKeys = projectedHeader(
      importRow(rows, 0),
      keySetOf(Vey_tables::KindScript,
               {u"sid", u"k_localSelected", u"k_originals", u"k_lineNumber", u"eventTime", u"internalDelay", u"size",
                u"partType", u"stdLocation", u"manufacturer", u"stdPrice", u"category", u"customPartField"}));
  const std::vector<std::u16string> positionKeys = projectedHeader(importRow(rows, 0), {u"position", u"coordinates"});
  const uint32_t width = uint32_t(std::max({partsKeys.size(), scriptKeys.size(), positionKeys.size()})) + 1;
  const auto indexOf = [](const std::vector<std::u16string>& keys, const char16_t* key) {
    auto at = std::find(keys.begin(), keys.end(), key);
    return at == keys.end() ? -1 : int32_t(at - keys.begin());
  };
  const int32_t partsNumberAt = indexOf(partsKeys, u"partNumber");
  const int32_t partsDurationAt = indexOf(partsKeys, u"duration");
  const int32_t scriptNumberAt = indexOf(scriptKeys, u"partNumber");

  // Per row.
  Vey_partsImport::ImportCompletionArgs completion;
  completion.keyColumns = analysis.keyColumns;
  completion.info = &analysis.info;
  completion.chainMode = true;
  std::map<int32_t, int32_t> chainDevices;
  completion.chainDevices = &chainDevices;
  completion.prefireUnits = options.prefireUnits;
  completion.fromHbs = options.fromHbs;
  TextTests cakeWords;
  const RowContext ctx{host, builder, options, columns, !analysis.info.noPanColumn, cakeWords};
  const std::u16string defaultPosition = host ? host->defaultPositionName() : u"||Default";
  CompletionCache completions(columns);
  Vey_importPartNumbers partNumbers;
  std::unordered_map<U_symbol*, PositionRecord> positionsSeen;
  std::vector<U_symbol*> positionOrder;
  U_val partsOut = U_val::newArray(), scriptOut = U_val::newArray();
  for (uint32_t r = 1; r < rows->length(); ++r) {
    U_array* rowArray = importRow(rows, r);
    if (!rowArray) continue;
    const Cells row(rowArray, columns);
    completions.complete(row, builder, completion);
    convertTimes(ctx, row);
    convertAngles(ctx, row);
    convertModuleType(ctx, row);
    convertAddresses(ctx, row);
    if (!row.blank(u"notes") && row.has(u"scriptNotes")) row.set(u"scriptNotes", row.str(u"notes"));
    // Position.
    U_symbol* position = nullptr;
    if (K_string::readStandardNameSymbol(row.str(u"position").c_str(), &position) != Ok || !position) {
      row.set(u"position", defaultPosition);
      K_string::readStandardNameSymbol(defaultPosition.c_str(), &position);
    }
    if (position && !positionsSeen.count(position)) {
      PositionRecord record;
      if (row.str(u"position") != defaultPosition) record.coordinates = row.str(u"coordinates");
      positionsSeen.emplace(position, record);
      positionOrder.push_back(position);
    }
    double typed = 0;
    if (position && !row.blank(u"size") && K_string::readDistance(&typed, row.get(u"size")) == Ok) {
      PositionRecord& record = positionsSeen[position];
      record.sizeMeters = std::max(record.sizeMeters, K_string::metersFromMicrons(typed));
    }
    // Projection and the part.
    std::vector<std::u16string> partsCells = projected(row, partsKeys);
    std::vector<std::u16string> scriptCells = projected(row, scriptKeys);
    if (!row.blank(u"chainRef") && partsDurationAt >= 0) partsCells[size_t(partsDurationAt)] = u"0.0";
    std::u16string identity;
    for (size_t i = 0; i < partsCells.size(); ++i) identity += (i ? u"##" : u"") + partsCells[i];
    bool isNew = false;
    U_symbol* number = partNumbers.partNumber(identity, row.str(u"partNumber").c_str(), &isNew);
    const std::u16string numberText = number ? number->name_ : u"";
    if (partsNumberAt >= 0) partsCells[size_t(partsNumberAt)] = numberText;
    if (scriptNumberAt >= 0) scriptCells[size_t(scriptNumberAt)] = numberText;
    if (isNew) partsOut.getArrayZ()->push(taggedRow(u"##partsRow", partsCells, width));
    scriptOut.getArrayZ()->push(taggedRow(u"##scriptRow", scriptCells, width));
  }

  // Positions without coordinates laid out.
  std::vector<ImportedPosition> positions;
  for (U_symbol* p : positionOrder) {
    const PositionRecord& record = positionsSeen[p];
    positions.push_back({p->name_, record.sizeMeters, record.coordinates});
    if (isBlankText(positions.back().coordinates.c_str())) positions.back().coordinates.clear();
  }
  layOutPositions(&positions);

  U_val out = U_val::newArray();
  U_array* o = out.getArrayZ();
  o->push(taggedRow(u"##partsHeader", partsKeys, width));
  for (uint32_t i = 0; i < partsOut.getArrayZ()->length(); ++i) o->push(partsOut.getArrayZ()->valAtIndex(i));
  o->push(taggedRow(u"##positionsHeader", positionKeys, width));
  const int32_t coordinatesAt = indexOf(positionKeys, u"coordinates");
  const int32_t positionAt = indexOf(positionKeys, u"position");
  for (const ImportedPosition& p : positions) {
    std::vector<std::u16string> cells(positionKeys.size());
    if (positionAt >= 0) cells[size_t(positionAt)] = p.name;
    if (coordinatesAt >= 0) cells[size_t(coordinatesAt)] = p.coordinates;
    o->push(taggedRow(u"##positionsRow", cells, width));
  }
  o->push(taggedRow(u"##scriptHeader", scriptKeys, width));
  for (uint32_t i = 0; i < scriptOut.getArrayZ()->length(); ++i) o->push(scriptOut.getArrayZ()->valAtIndex(i));
  return out;
}

}  // namespace Vey_showImport
