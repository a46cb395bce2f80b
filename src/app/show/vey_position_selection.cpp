// Selecting positions by group or by name (the appCommand keywords
// :selectPositionGroup and :selectPositionsByName), the show's yes-no
// queries (does the script table sort by address; are models locked), and
// the script expression through which the show hears its dialogs.
#include <string_view>

#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

namespace {

// Picks out position rows by group tag or by a search text, and answers a few small questions for
// the rest of the show. Both selections walk the rows of the positions session, gather the
// matching sids as keys of a map and hand that map to selectSids, where the table is changed. The
// text search ignores case because the search and the candidates are both lower-cased first. The
// selection methods return Ok even when they refuse; the outcome symbol is in out.
constexpr size_t kSearchCapacity = 200;

// The text lower-cased into the buffer; false when it does not fit.
bool lowered(char16_t (&out)[kSearchCapacity], const char16_t* text) {
  // A null text gives false with the buffer unwritten, so callers may read the buffer only after
  // true.
  return text && U_string::toLowerCaseUnicode(out, kSearchCapacity, text) == Ok;
}

bool hasIntSid(U_map* row) { return row && row->valAtKey(S::sid.get()).isInt(); }

// Sets the rows of the sids selected; unless shift is held the others are
// unselected first. One change scope.
void selectSids(Vey_editSessionApi* session, K_platformApi* platform, U_map* sids) {
  // Opened before the unselect, so that clearing the old rows and setting the new ones both fall
  // inside it.
  K_tableChangeScope scope(session->table());
  if (!platform->isShiftDown()) session->table()->unselectAll();
  session->rowStore()->setRowsWithSidsSelected(sids, true);
}

}  // namespace

int Vey_show::selectPositionGroup(U_val* out, U_symbol* group) {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  U_val sids = U_val::newMap();
  U_array* rows = session->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_array* tags = row ? row->arrayAtKey(S::tags.get()) : nullptr;
    if (hasIntSid(row) && tags && tags->indexOf(U_val(group)) >= 0)
      sids.getMapZ()->setAtKey(row->valAtKey(S::sid.get()), U_val(true));
  }
  selectSids(session, platform_, sids.getMapZ());
  *out = U_val(S::ok.get());
  return Ok;
}

int Vey_show::selectPositionsByName(U_val* out, const char16_t* text) {
  char16_t search[kSearchCapacity];
  // An empty search is refused here, since find would locate it in every name and so select every
  // named position.
  if (!lowered(search, U_string::skipWhitespace(text)) || !search[0]) {
    *out = U_val(S::error.get());
    return Ok;
  }
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  U_val sids = U_val::newMap();
  U_array* rows = session->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!hasIntSid(row)) continue;
    U_symbol* position = row->symbolAtKey(S::position.get());
    char16_t name[kSearchCapacity];
    // A name too long for the buffer does not match by itself; its row is still tried by its tags.
    bool chosen = position && lowered(name, position->name_) &&
                  std::u16string_view(name).find(search) != std::u16string_view::npos;
    // The tag list is searched as one printed text, so part of a tag is enough, unlike the
    // whole-symbol indexOf in selectPositionGroup.
    U_array* tags = chosen ? nullptr : row->arrayAtKey(S::tags.get());
    if (tags) {
      U_array* printed = U::newPrintifiedText(U_val(tags));
      U_string::toLowerCaseUnicodeInPlace(printed->stringBuffer());
      chosen = std::u16string_view(printed->stringBuffer()).find(search) != std::u16string_view::npos;
      // The view above points into this buffer, so the search has to finish before the release.
      U_array::release(printed);
    }
    if (chosen) sids.getMapZ()->setAtKey(row->valAtKey(S::sid.get()), U_val(true));
  }
  selectSids(session, platform_, sids.getMapZ());
  *out = U_val(S::ok.get());
  return Ok;
}

bool Vey_show::sortCriteriaIncludeAddress() {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindScript);
  U_val phrase = session->currentFilterBarPhrase();
  U_val keys, descending;
  if (!phrase.stringOrArrayStringBuffer() ||
      session->table()->phraseOps().sortFromFilterPhrase(phrase.stringOrArrayStringBuffer(), &keys, &descending) !=
          Ok ||
      !keys.isArray())
    return false;
  // A key counts at any depth of the sort, not just as the first one.
  for (const U_symbolConstant* key : {&S::railAddress, &S::pinAddress, &S::moduleType, &S::rack, &S::tube})
    if (keys.getArrayZ()->indexOf(U_val(key->get())) >= 0) return true;
  return false;
}

bool Vey_show::modelsLockedInPlace() { return settings_.perShowSettingFlag(S::modelsLockedInPlace.get()); }

U_val Vey_show::newDialogEventHandler(U_symbol* key, U_array* extra) {
  U_val expression = U_val::newArray(
      {U_val(S::handleDomEventOptionalArgs.get()), U_val(scriptObjectMap_), U_val(S::event_.get()), U_val(key)});
  // Extra values follow the four fixed elements; a null extra leaves just those four.
  for (uint32_t i = 0; extra && i < extra->length(); ++i) expression.getArrayZ()->push(extra->valAtIndex(i));
  return expression;
}
