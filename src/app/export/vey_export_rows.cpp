// The rows of an export (see vey_export_rows.h): module types of rows and
// groups, the conflicts between module-type groups, and row messages.
#include "app/export/vey_export_rows.h"

#include "app/export/vey_export_sources.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Works out which module type a row counts as, measures how far a set of rows is spread over
// groups of module types, and words the messages that name a row or a time. Both counting
// functions are thin fronts to one walk, countOutsideReference, which gets each type from
// moduleTypeOfRow. Both message functions leave the layout to timedMessage and differ in where the
// time text comes from. Nothing here keeps state between calls.
U_map* mapAt(U_array* array, uint32_t i) {
  U_map* m = nullptr;
  return array && array->getMapAtIndex(i, &m) == Ok ? m : nullptr;
}

}  // namespace

// ---- Module types of rows ----------------------------------------------------------------

namespace Vey_exportRows {

bool isBlankText(const U_val& value) {
  if (value.isUndefined()) return true;
  // A symbol is judged by its name; other values by the text they give. No text at all counts as
  // blank, just as an undefined value does.
  const char16_t* text = value.isSymbol() ? value.getSymbolZ()->name_ : value.getWcsPermissive();
  return !text || U_string::isAllWhitespace(text);
}

U_symbol* moduleTypeOfRow(U_map* row, U_symbol* defaultModuleType) {
  if (!row) return nullptr;
  // The row's own type wins even when its pin address is blank; the address matters only for
  // falling back to the default.
  if (U_symbol* own = row->symbolAtKey(S::moduleType.get())) return own;
  if (row->containsKey(S::pinAddress.get()) && !isBlankText(row->valAtKey(S::pinAddress.get())))
    return defaultModuleType;
  return nullptr;
}

U_symbol* firstModuleTypeOfRows(U_array* rows, U_symbol* defaultModuleType) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_symbol* type = moduleTypeOfRow(mapAt(rows, i), defaultModuleType);
    if (type && type != S::custom_module.get()) return type;
  }
  return nullptr;
}

namespace {

bool groupHolds(U_array* group, U_symbol* type) {
  for (uint32_t i = 0; group && i < group->length(); ++i) {
    U_symbol* s = nullptr;
    if (group->getSymbolAtIndex(i, &s) == Ok && s == type) return true;
  }
  return false;
}

// Walks the rows that have a module type and the groups that hold it (every
// such group, or only the first one when firstGroupOnly): the first group met
// is the reference, and every other (row, group) pair counts; the first row of
// such a pair is kept.
void countOutsideReference(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                           U_symbol* defaultModuleType, bool firstGroupOnly) {
  // With groups {a,b} and {b,c} and rows of types a, b, c, group 0 becomes the reference. Counting
  // every group gives 2 (b and c through group 1) and keeps row b; firstGroupOnly gives 1 and
  // keeps row c, because b stops at group 0.
  int32_t count = 0;
  U_val first;
  int reference = -1;
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = mapAt(rows, r);
    U_symbol* type = moduleTypeOfRow(row, defaultModuleType);
    for (uint32_t g = 0; type && groups && g < groups->length(); ++g) {
      U_array* group = nullptr;
      if (groups->getArrayAtIndex(g, &group) != Ok || !groupHolds(group, type)) continue;
      // Set once and kept for all later rows, so row order decides which group the others are
      // measured against.
      if (reference < 0) reference = int(g);
      if (int(g) != reference) {
        ++count;
        if (first.isUndefined()) first = U_val(true, row);
      }
      if (firstGroupOnly) break;
    }
  }
  *outCount = count;
  *outFirstRow = first;
}

}  // namespace

int moduleTypeGroupConflicts(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* groups,
                             U_symbol* defaultModuleType) {
  countOutsideReference(outCount, outFirstRow, rows, groups, defaultModuleType, false);
  return Ok;
}

int countIncompatibleModuleTypes(int32_t* outCount, U_val* outFirstRow, U_array* rows, U_array* classes,
                                 U_symbol* defaultModuleType) {
  countOutsideReference(outCount, outFirstRow, rows, classes, defaultModuleType, true);
  return Ok;
}

// ---- Messages about rows ----------------------------------------------------------------

namespace {

U_val timedMessage(U_val timeText, const char16_t* message, int32_t count) {
  // "||Empty event" with time text 0:05 and count 3 becomes "||0:05 (3) Empty event": the marker
  // moves ahead of the time.
  if (timeText.isUndefined()) timeText = U_val(u"||(no time)");
  const char16_t* prefix = u"";
  if (message[0] == u'|' && message[1] == u'|') {
    prefix = u"||";
    message += 2;
  }
  if (count == -1) return U_val(false, U::format(u"~p~p ~p", U_val(prefix), timeText, U_val(message)));
  return U_val(false, U::format(u"~p~p (~p) ~p", U_val(prefix), timeText, U_val(count), U_val(message)));
}

}  // namespace

U_val eventMessage(Vey_exportShowApi* show, const char16_t* message, int32_t count, U_map* row) {
  if (!message) message = u"";
  if (!show) return U_val(false, U::format(u"Show=NULL (test case) ~p", U_val(message)));
  int32_t sid = 0;
  // The show is tested first, so a null row matters only when there is a show to look the sid up
  // in.
  if (!row || row->intAtKeyPermissive(S::sid.get(), &sid) != Ok) return U_val::newText(u"||Internal error");
  return timedMessage(show->actionTimeText(sid), message, count);
}

U_val eventMessageAtTime(Vey_exportShowApi* show, const char16_t* message, int32_t count, int32_t ms) {
  if (!message) message = u"";
  if (!show) return U_val(false, U::format(u"Show=NULL (test case) ~p", U_val(message)));
  return timedMessage(show->timeText(ms), message, count);
}

}  // namespace Vey_exportRows
