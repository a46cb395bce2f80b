// The effect creation form: an input description (the user's default, or
// one that reproduces the one selected part), a fresh part number, the
// collection to add to, and read-only boxes of what the program understands
// of the description, which the effect dialog's handler rewrites by class as
// the user types.
#include <string>

#include "app/session/forms/vey_session_forms.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_form_description.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the effect form as one array of fields: it settles the input description and part number,
// has the session's parts editor read that description, and appends the inputs followed by the
// read-only outputs. The description must be final before it is read, because the outputs are
// derived from it. Each output carries a class by which handleEffectDialogEvent later finds and
// rewrites it, so a class changed here must be changed there too.
U_val keyword(const U_symbolConstant& k) { return U_val(k.get()); }

// [dummyAttribute label text :width w :readOnly extras...].
void appendOutput(U_array* fields, const char16_t* label, const U_val& text, double width,
                  std::initializer_list<U_val> extras) {
  // The extras go on the end as they come, so an option that takes a value must be followed
  // directly by it, as kw_class is by its symbol.
  U_val all = U_val::newArray({keyword(S::kw_width), U_val(width), keyword(S::kw_readOnly)});
  for (const U_val& e : extras) all.getArrayZ()->push(e);
  K_dialog::appendFormOption(fields, S::dummyAttribute.get(), label, text, all);
}

}  // namespace

// Returns Ok in both outcomes. A refusal is told only by the symbol error in out, so a caller has
// to look there before using it as an array of fields.
int Vey_sessionForms::effectCalculatorFormFields(U_val* out, bool fromSelection, const EffectFormSources& sources) {
  U_val typed = s_.app() ? s_.app()->perUserSettingValue(S::defaultCreateEffectFormDescription.get()) : U_val();
  const char16_t* typedText = typed.stringOrArrayStringBuffer();
  if (typed.isSymbol()) typedText = typed.getSymbolZ()->name_;
  U_val input = U_val::newText(typedText ? typedText : u"");
  // Chosen before the selection is looked at, so a selected part without a number of its own still
  // gets a fresh one.
  U_symbol* number = s_.parts().newUniquePartNumber(sources.partNumbersInUse);
  if (fromSelection) {
    K_rowStoreApi* store = sources.partsTable ? sources.partsTable->rowStore() : nullptr;
    U_val selected(false, store ? store->newSelectedRows() : nullptr);
    // Exactly one selected row is accepted. A missing table or store, no selection, several rows
    // or a rack all end in the error symbol.
    U_map* part =
        selected.isArray() && selected.getArrayZ()->length() == 1 ? selected.getArrayZ()->mapAtIndexZ(0) : nullptr;
    if (!part || part->symbolAtKey(S::partType.get()) == S::rack.get()) {
      *out = U_val(S::error.get());
      return Ok;
    }
    std::u16string description;
    U_val size = part->valAtKey(S::size.get());
    // Only a numeric size is put in front, followed by a space; otherwise the description starts
    // directly with the part's vdl, given as a symbol or as text.
    if (size.isNumber()) {
      U_array* typedSize = K_string::newFormatTypedMicrons(size.isInt() ? size.getIntZ() : size.getDoubleZ());
      if (typedSize && typedSize->stringBuffer()) description = std::u16string(typedSize->stringBuffer()) + u" ";
      // The text has been copied into description by now, so the formatted array can be let go.
      if (typedSize) U_array::release(typedSize);
    }
    U_val vdl = part->valAtKey(S::vdl.get());
    if (vdl.isSymbol()) description += vdl.getSymbolZ()->name_;
    else if (const char16_t* t = vdl.stringOrArrayStringBuffer()) description += t;
    input = s_.parts().correctedDescriptionForPart(description.c_str(), part);
    if (U_symbol* own = part->symbolAtKey(S::partNumber.get())) number = own;
  }
  Vey_sessionParts::PartDescriptionProperties shown;
  // The same reading, with the same last argument, as in the dialog's handler, so the boxes open
  // with what an event on the unchanged description would write.
  s_.parts().partPropertiesFromDescription(input.stringOrArrayStringBuffer(), &shown, true);

  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  K_dialog::appendSubtitleFormField(f, u"||Inputs (Please type everything into these boxes!)");
  // The class matters as much as the key: handleEffectDialogEvent finds the input by it and does
  // nothing when no such node exists.
  K_dialog::appendFormOption(f, S::description.get(), u"||Input Description", input,
                             U_val::newArray({keyword(S::kw_width), U_val(60), keyword(S::kw_class),
                                              U_val(S::description.get()), keyword(S::kw_indent)}));
  K_dialog::appendFormOption(f, S::partNumber.get(), u"||Part Number", U_val::newText(number->name_),
                             U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_indent)}));
  // A form made from a selected part offers no choice of collection, so whoever reads its values
  // must not count on that field.
  if (!fromSelection)
    K_dialog::appendFormOption(
        f, S::collection.get(), u"||Add to this collection", U_val(true),
        U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_menuItemHeightRemp), U_val(2.5),
                         keyword(S::kw_selectorValues), sources.collectionOptions, keyword(S::kw_selectorValue),
                         U_val(3), keyword(S::kw_class), U_val(S::collection.get()), keyword(S::kw_indent)}));
  K_dialog::appendSubtitleFormField(f, u"||Outputs (Read-only boxes.  Do not type into these boxes!)");
  const char16_t* components = shown.partTypeAndComponents.stringOrArrayStringBuffer();
  // Same preference as in the handler; if the two differed, the type shown could change at the
  // first event with no change to the description.
  U_val type = components && components[0] ? shown.partTypeAndComponents : shown.partType;
  appendOutput(f, u"||VDL", shown.vdl, 60,
               {keyword(S::kw_heightShrinkToFit), keyword(S::kw_indent), keyword(S::kw_class), U_val(S::vdl.get())});
  appendOutput(f, u"||Effect Type", type, 20, {keyword(S::kw_class), U_val(S::partType.get()), keyword(S::kw_indent)});
  appendOutput(f, u"||Size", shown.size, 7, {keyword(S::kw_class), U_val(S::size.get()), keyword(S::kw_indent)});
  // The box labelled Prefire goes by the class delay, the one the handler writes the prefire to.
  appendOutput(f, u"||Prefire", shown.prefire, 7,
               {keyword(S::kw_sameLine), keyword(S::kw_class), U_val(S::delay.get())});
  appendOutput(f, u"||Duration", shown.duration, 7,
               {keyword(S::kw_sameLine), keyword(S::kw_class), U_val(S::duration.get())});
  appendOutput(f, u"||Height", shown.height, 7,
               {keyword(S::kw_sameLine), keyword(S::kw_class), U_val(S::height.get())});
  appendOutput(f, u"||Chain Number Of Devices", shown.numDevices, 7,
               {keyword(S::kw_sameLine), keyword(S::kw_class), U_val(S::numDevices.get())});
  *out = fields;
  return Ok;
}
