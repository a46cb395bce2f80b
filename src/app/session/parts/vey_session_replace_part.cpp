// Putting an effect on the selected events (the part joins the show's own
// parts, the events take its number, lockout, rack type and duration, a
// first aimable part points up-range, events without a position take the
// selected one; one undo step), the row of a new song, and the fresh names
// and rows of new per-show settings.
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

int Vey_sessionParts::replacePart(U_map* part, bool keepPositions) {
  if (core_.kind() != Vey_tables::KindScript || !core_.rowStore() || !core_.show()) return 1;
  U_symbol* number = part ? part->symbolAtKey(S::partNumber.get()) : nullptr;
  if (!number) return 1;
  U_val selected(false, core_.rowStore()->newSelectedRows());
  if (!selected.isArray() || selected.getArrayZ()->length() == 0) return 1;
  Vey_undoStepScope step(core_.rowStore());
  if (core_.show()->parts().addToPerShowParts(part, true, true) != Ok) return 1;
  U_symbol* position = nullptr;
  Vey_editSessionApi* positions = core_.show()->tables().session(Vey_tables::KindPositions);
  if (!keepPositions && positions && positions->table()) {
    core_.show()->restrictPositionSelectionToRepresented();
    U_map* first = positions->table()->firstSelectedStoreRow();
    position = first ? first->symbolAtKey(S::position.get()) : nullptr;
  }
  U_val lockout = part->valAtKey(S::lockoutDefault.get());
  U_val rackType = part->valAtKey(S::rackType.get());
  U_val duration = part->valAtKey(S::duration.get());
  bool aimable = Vey_functions::isAimablePartType(part->symbolAtKey(S::partType.get()));
  U_array* rows = selected.getArrayZ();
  U_val changes = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val change = U_val::newMap(S::partNumber.get(), U_val(number));
    U_map* c = change.getMapZ();
    if (lockout.isDefined()) c->setAtKey(S::lockout.get(), lockout);
    if (rackType.isDefined()) c->setAtKey(S::rackType.get(), rackType);
    if (duration.isDefined()) c->setAtKey(S::duration.get(), duration);
    if (aimable && row && !row->valAtKey(S::partNumber.get()).isDefined()) c->setAtKey(S::pan.get(), U_val(90.0));
    if (position && row && !row->valAtKey(S::position.get()).isDefined())
      c->setAtKey(S::position.get(), U_val(position));
    changes.getArrayZ()->push(change);
  }
  core_.rowStore()->setRowsProps(rows, changes.getArrayZ(), false);
  core_.table()->invalidate(1, true, false);
  return Ok;
}

U_val Vey_sessionParts::songRowFields(U_array* assigned, U_symbol* songName, int32_t durationMs) {
  int32_t ref = core_.rowNaming().firstFreeNumberAt(assigned, S::songRef.get());
  return U_val::newMap({S::songRef,        U_val(ref),         S::songName, U_val(songName),  S::duration,
                        U_val(durationMs), S::cropStart,       U_val(0),    S::cropEnd,       U_val(durationMs),
                        S::startTime,      U_val(0),           S::volume,   U_val(10),        S::fadeInDuration,
                        U_val(0),          S::fadeOutDuration, U_val(0),    S::outputChannel, U_val(0)});
}

U_symbol* Vey_sessionParts::uniqueSettingName() {
  U_array* translated = core_.app() ? core_.app()->newLocalized(u"||Name") : nullptr;
  std::u16string base = translated && translated->stringBuffer() ? translated->stringBuffer() : u"Name";
  if (translated) U_array::release(translated);
  U_map* index = core_.rowStore() ? core_.rowStore()->keyIndex() : nullptr;
  // A name holds fewer than 50 code units with its terminator: a long
  // translation is cut at a whole character so that "base (n)" fits.
  constexpr size_t kLimit = 48;
  for (int32_t n = 1; n <= kMaxSettingNameCandidates; ++n) {
    std::u16string suffix = u" (";
    for (char c : std::to_string(n)) suffix += char16_t(c);
    suffix += u")";
    if (suffix.size() >= kLimit) return nullptr;
    std::u16string head = base;
    if (head.size() + suffix.size() > kLimit) {
      size_t cut = kLimit - suffix.size();
      // A low surrogate at the cut belongs to the character before it.
      if (cut > 0 && cut < head.size() && head[cut] >= 0xDC00 && head[cut] <= 0xDFFF) --cut;
      head.resize(cut);
    }
    U_symbol* name = U::internSymbol((head + suffix).c_str());
    if (!index || !index->containsKey(name)) return name;
  }
  return nullptr;
}

U_val Vey_sessionParts::newPerShowSettingRowTable() {
  U_symbol* name = uniqueSettingName();
  if (!name) return U_val();
  return U_val::newArray(
      {U_val::newArray({U_val::newText(u"settingName")}), U_val::newArray({U_val::newText(name->name_)})});
}

U_val Vey_sessionParts::optionalArgsEventAction(U_symbol* keyword, U_array* rest) {
  U_val action = U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), U_val(core_.scriptObject()),
                                  U_val(S::event_.get()), U_val(keyword)});
  for (uint32_t i = 0; rest && i < rest->length(); ++i) action.getArrayZ()->push(rest->valAtIndex(i));
  return action;
}
