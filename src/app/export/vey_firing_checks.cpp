// The firing checks of an export (see vey_firing_checks.h).
#include "app/export/vey_firing_checks.h"

#include <set>
#include <string>
#include <vector>

#include "app/addressing/vey_address_template.h"
#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_rows.h"
#include "app/export/vey_export_sources.h"
#include "app/export/vey_export_stages.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_exportHelpers::mapAt;
using Vey_exportHelpers::textAtKey;

constexpr int kLastSection = 9;

const char16_t* wcsAt(U_map* map, U_symbol* key) { return map ? map->wcsAtKey(key) : nullptr; }

bool holds(const std::vector<U_symbol*>& list, U_symbol* symbol) {
  for (U_symbol* s : list)
    if (s == symbol) return true;
  return false;
}

// The row's effect time in milliseconds of the show, the offset added;
// false when the row has no time that reads. Times far outside any show
// are kept far outside it, not wrapped.
bool rowActionTime(const Vey_exportRun& run, U_map* row, int64_t* outAction) {
  double action = 0;
  if (!row || row->doubleAtKeyPermissive(S::actionTime.get(), &action) != Ok) return false;
  *outAction = int64_t(action < -1e15 ? -1e15 : action > 1e15 ? 1e15 : action) + run.offsetMs;
  return true;
}

// Whether the module type's outputs may fire at several times (DMX
// devices): their rails and pins name channels, not a module's pins.
bool firesRepeatedly(const Vey_exportStageValues& values, U_symbol* type) {
  return holds(values.dmxModuleTypes, type) || holds(values.repeatableModuleTypes, type) ||
         (values.customModulesAreDmx && type == S::custom_module.get());
}

// Whether a pin text is the pin its exporter will write: the readers take a
// letter for its place in the alphabet and a decimal number as far as it
// reads ("1e1" is 10), but exporters write the text or its plain digits. So
// a pin is decimal digits (hexadecimal digits under a '$' field), or one
// letter under a letter field, whose outputs a digit names too; blanks round
// it are allowed.
bool pinTextIsPlain(const char16_t* pinText, const char16_t* templateText) {
  if (!pinText || !templateText) return false;
  int start = 0;
  for (int i = 0; templateText[i]; ++i)
    if (templateText[i] == u'-') start = i + 1;
  bool hex = false, hash = false;
  int fieldStart = -1, fieldLength = 0;
  Vey_functions::scanTemplateSection(templateText, start, &hex, &hash, &fieldStart, &fieldLength);
  if (fieldStart < 0) return false;
  const char16_t body = templateText[fieldStart];
  const bool letterField = !hex && !(body >= u'0' && body <= u'9');
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  auto digit = [&](char16_t c) {
    return (c >= u'0' && c <= u'9') || (hex && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')));
  };
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  const char16_t* p = pinText;
  while (blank(*p)) ++p;
  const char16_t* first = p;
  if (letterField && letter(*p)) {
    ++p;
  } else {
    while (digit(*p)) ++p;
  }
  const bool read = p > first;
  while (blank(*p)) ++p;
  return read && *p == 0;
}

// A row the checks refuse, with the rule it breaks.
struct Offence {
  U_map* row;
  const char16_t* rule;
};

}  // namespace

namespace Vey_firingChecks {

bool moduleInRange(const char16_t* templateText, uint32_t rail, int32_t sectionOffset) {
  if (Vey_functions::templateFieldCount(templateText) < 2) return true;
  Vey_functions::Vey_templateFieldInfo field;
  if (Vey_functions::railTemplateModuleInfo(templateText, &field) != Ok) return false;
  const uint64_t module = rail / 100, capacity = field.capacity;
  if (module < capacity) return true;
  if (sectionOffset <= 0) return false;
  for (uint64_t section = 1; section <= kLastSection; ++section) {
    const uint64_t first = section * uint64_t(sectionOffset);
    if (module >= first && module - first < capacity) return true;
  }
  return false;
}

U_val rowRuleMessage(Vey_exportShowApi* show, const char16_t* rule, U_map* row) {
  // Without a show (a test's direct call) messages carry no row context.
  if (!show) return Vey_exportRows::eventMessage(nullptr, rule, -1, row);
  std::u16string message = rule ? rule : u"";
  std::u16string prefix;
  if (message.rfind(u"||", 0) == 0) {
    prefix = u"||";
    message.erase(0, 2);
  }
  std::u16string time;
  int32_t sid = 0;
  double readMs = 0;
  // A time that does not read is not shown as the time the table makes of it.
  const bool timeReads = row && row->doubleAtKeyPermissive(S::actionTime.get(), &readMs) == Ok;
  if (timeReads && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok) {
    U_val shown = show->actionTimeText(sid);
    if (shown.isDefined()) time = Vey_exportHelpers::textOfValue(shown);
  }
  if (time.empty()) {
    double ms = 0;
    time = row && row->doubleAtKeyPermissive(S::actionTime.get(), &ms) == Ok
               ? Vey_exportHelpers::textOfValue(row->valAtKey(S::actionTime.get())) + u" ms"
               : u"(no time)";
  }
  std::vector<std::u16string> context;
  auto add = [&](const char16_t* label, U_symbol* key) {
    if (!row || !row->containsKey(key)) return;
    context.push_back(std::u16string(label) + u" " + textAtKey(row, key));
  };
  add(u"position", S::position.get());
  add(u"part", S::partNumber.get());
  add(u"rail", S::railAddress.get());
  add(u"pin", S::pinAddress.get());
  std::u16string text = prefix + time;
  if (!context.empty()) text += u" (" + Vey_exportHelpers::joinedFields(context, u", ") + u")";
  text += u" " + message;
  return U_val::newText(text.c_str(), int(text.size()));
}

bool checkRows(Vey_exportRun& run, const Vey_exportStageValues& values, U_array* unreadable) {
  std::vector<Offence> offences;
  for (uint32_t i = 0; unreadable && i < unreadable->length(); ++i)
    if (U_map* row = mapAt(unreadable, i)) offences.push_back({row, kInvalidAddress});

  U_array* rows = run.rows.getArrayZ();
  Vey_exportCatalogueApi* catalogue = run.catalogue;
  // The section size of the last module type met: rows mostly share one.
  U_symbol* sectionType = nullptr;
  int32_t sectionOffset = 0;
  const uint32_t count = rows ? rows->length() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    U_map* row = mapAt(rows, i);
    if (!row) continue;
    U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, run.defaultModuleType);
    uint32_t rail = 0;
    int32_t pin = 0;
    const char16_t* templateText = nullptr;
    if (catalogue->readRailAndPinAddress(run.customModuleRailAddressTemplate, run.defaultModuleType, type,
                                         wcsAt(row, S::railAddress.get()), wcsAt(row, S::pinAddress.get()), &rail, &pin,
                                         &templateText) != Ok) {
      offences.push_back({row, kInvalidAddress});
      continue;
    }
    if (!pinTextIsPlain(wcsAt(row, S::pinAddress.get()), templateText)) {
      offences.push_back({row, kInvalidAddress});
      continue;
    }
    if (type != sectionType || !sectionType) {
      sectionType = type;
      sectionOffset = 0;
      U_symbol* controller =
          type ? catalogue->controllerTypeOfModuleType(type, run.customModuleControllerType) : nullptr;
      if (U_map* info = controller ? catalogue->controllerInfo(controller) : nullptr)
        info->intAtKeyPermissive(S::sectionModuleNumberOffset.get(), &sectionOffset);
    }
    const bool repeats = firesRepeatedly(values, type);
    const bool outOfRange = !values.anyModuleNumber && !moduleInRange(templateText, rail, sectionOffset);
    if (!repeats && (outOfRange || (values.pinsCountFromOne && pin < 1))) {
      offences.push_back({row, kInvalidAddress});
      continue;
    }
    int64_t action = 0;
    if (rowActionTime(run, row, &action)) {
      // A firing time before the start (a lift longer than the effect's
      // time) is the script's to clamp: the cue fires at the start.
      if (action < 0) {
        offences.push_back({row, kBeforeShowStart});
        continue;
      }
      if (action >= values.longestShowMs) {
        offences.push_back({row, kPastControllerLimit});
        continue;
      }
    } else {
      // A time that did not read would fire at the start.
      offences.push_back({row, kTimeUnreadable});
      continue;
    }
  }

  if (offences.empty()) return false;
  std::set<U_map*> refused;
  for (const Offence& o : offences) {
    refused.insert(o.row);
    run.problems.push(rowRuleMessage(run.show, o.rule, o.row));
  }
  U_val kept = U_val::newArray();
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (!refused.count(mapAt(rows, i))) kept.push(rows->valAtIndex(i));
  run.rows = kept;
  run.refused = true;
  return true;
}

}  // namespace Vey_firingChecks
