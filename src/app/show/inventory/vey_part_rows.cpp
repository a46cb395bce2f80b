// The show's own parts rows: the fields a row lacks suggested from what its
// description says, the parts row of a script row, the part numbers the
// script uses but the parts table lacks, the usage count per part, the
// additions through the parts session.
#include <cmath>

#include "app/show/vey_show.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/text/k_number_text.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a symbol or text value, or null.
const char16_t* textOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return v.isArray() || v.isWcs() ? v.stringOrArrayStringBuffer() : nullptr;
}

// Null counts as blank, so the result of textOf can be passed straight in.
bool isBlank(const char16_t* text) { return !text || U_string::isAllWhitespace(text); }

// Missing, or a number equal to 0.
bool noneOrZero(U_map* row, const U_symbolConstant& key) {
  // A value that can't be read as a number is neither missing nor zero, so a suggestion won't
  // overwrite it.
  U_val v = row->valAtKey(key.get());
  double d = 0;
  return v.isUndefined() || (v.doublePermissive(&d) == Ok && d == 0);
}

}  // namespace

// A null type, a rack or not_an_effect answers false, which keeps heights, delays and durations
// from being suggested for them.
bool Vey_showParts::isPartType(U_symbol* type) {
  for (const U_symbolConstant* known : {&S::cake, &S::candle, &S::shell, &S::ground, &S::other_effect, &S::flame,
                                        &S::rocket, &S::mine, &S::comet, &S::single_shot})
    if (type && type == known->get()) return true;
  return false;
}

// On 1 the out pointer is left untouched, so a caller must check the answer before using it.
int Vey_showParts::partRowOfRow(U_map* row, U_map** out) {
  U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
  U_map* part = number && show_.tables_.partNumbersMap() ? show_.tables_.partNumbersMap()->mapAtKey(number) : nullptr;
  if (!part) return 1;
  *out = part;
  return Ok;
}

// The list matches the fields fillSuggestedPartFields can write; a field added there belongs here
// too.
bool Vey_showParts::isSuggestedPartField(U_symbol* key) {
  for (const U_symbolConstant* written : {&S::vdl, &S::internalDelay, &S::height, &S::numDevices, &S::duration,
                                          &S::partType, &S::color, &S::subtype, &S::size})
    if (key && key == written->get()) return true;
  return false;
}

// Works in two stages: it parses the text into a template and picks the suggestions while the row
// is still unchanged, then writes them. All the answers of 1 come before the first write, so a
// refused row stays as it was.
int Vey_showParts::fillSuggestedPartFields(U_map* row) {
  if (!row) return 1;
  U_symbol* rowType = row->symbolAtKey(S::partType.get());
  if (rowType == S::rack.get() || rowType == S::not_an_effect.get()) return 1;
  const char16_t* description = textOf(row->valAtKey(S::description.get()));
  if (isBlank(description)) return 1;
  const char16_t* vdl = textOf(row->valAtKey(S::vdl.get()));
  if (isBlank(vdl)) vdl = nullptr;
  std::u16string sizeText;
  U_val size = row->valAtKey(S::size.get());
  // A numeric size is put in front of the text, so the parser sees it together with the
  // description. The template's size is then not suggested, as the row already has one.
  if (size.isNumber()) {
    U_val formatted = K_string::formatTypedMicrons(size);
    if (const char16_t* t = textOf(formatted)) sizeText = t;
  }
  std::u16string text = sizeText.empty() ? u"" : sizeText + u" ";
  // The row's own vdl is parsed in preference to the description, though a blank description has
  // already ended the call.
  text += vdl ? vdl : description;

  Vey_descriptionParser* parser = show_.app_->descriptionParser();
  bool chain = parser && parser->descriptionImpliesChain(text.c_str());
  U_val parsed =
      show_.app_->rackFunctions()->newPartTemplateFromInputDescription(text.c_str(), show_.app_->decimalMarkIsComma());
  U_map* tmpl = parsed.isMap() ? parsed.getMapZ() : nullptr;
  U_val templateVdl = tmpl ? tmpl->valAtKey(S::vdl.get()) : U_val();
  // A template without a vdl counts as a failed parse unless the row brings its own vdl. In that
  // case the work goes on, even with no template at all.
  if (templateVdl.isUndefined() && !vdl) return 1;

  U_val suggestedSize, color, subtype, partType, height, internalDelay, duration;
  U_symbol* templateType = tmpl ? tmpl->symbolAtKey(S::partType.get()) : nullptr;
  if (tmpl) {
    if (sizeText.empty()) suggestedSize = tmpl->valAtKey(S::size.get());
    // A template without a type is accepted, but one of a type that isn't a part gives no color or
    // subtype.
    bool typeFits = !templateType || isPartType(templateType);
    if (typeFits && row->valAtKey(S::color.get()).isUndefined()) color = tmpl->valAtKey(S::color.get());
    if (typeFits && row->valAtKey(S::subtype.get()).isUndefined()) subtype = tmpl->valAtKey(S::subtype.get());
    if (!rowType) partType = tmpl->valAtKey(S::partType.get());
    // The row's own type outranks the template's. If neither has one, no height, delay or duration
    // is suggested.
    if (isPartType(rowType ? rowType : templateType)) {
      height = tmpl->valAtKey(S::height.get());
      internalDelay = tmpl->valAtKey(S::internalDelay.get());
      duration = tmpl->valAtKey(S::duration.get());
    }
  }

  if (!vdl && templateVdl.isDefined()) row->setAtKey(S::vdl.get(), templateVdl);
  // For delay and height a 0 counts as not filled in, so a suggestion replaces it.
  if (internalDelay.isDefined() && noneOrZero(row, S::internalDelay))
    row->setAtKey(S::internalDelay.get(), internalDelay);
  if (height.isDefined() && noneOrZero(row, S::height)) row->setAtKey(S::height.get(), height);
  int numDevices = 0;
  bool numDevicesKnown = row->intAtKeyPermissive(S::numDevices.get(), &numDevices) == Ok;
  // The row's own device count wins. The template's is taken only for a chain, and it is set
  // before the duration because the nominal duration below needs it.
  if (!numDevicesKnown && chain && tmpl && tmpl->intAtKeyPermissive(S::numDevices.get(), &numDevices) == Ok) {
    numDevicesKnown = true;
    row->setAtKey(S::numDevices.get(), U_val(numDevices));
  }
  auto writeDuration = [row](const U_val& ms) {
    int d = 0;
    // A duration of -1 stands for none and is not written.
    if (ms.isDefined() && !(ms.intPermissive(&d) == Ok && d == -1)) row->setAtKey(S::duration.get(), ms);
  };
  U_val rowDuration = row->valAtKey(S::duration.get());
  // A missing duration comes from the parser's nominal value for a chain with a known device
  // count, else from the template. A 0 is replaced only when the text is not a chain; a chain
  // keeps its 0.
  if (rowDuration.isUndefined()) {
    int32_t nominal = 0;
    if (chain && numDevicesKnown && parser &&
        parser->nominalDurationFromDescription(&nominal, text.c_str(), numDevices) == Ok)
      writeDuration(U_val(int(nominal)));
    else writeDuration(duration);
  } else if (noneOrZero(row, S::duration) && !chain) {
    writeDuration(duration);
  }
  // Writes the count back as an integer, whatever readable form the cell held before.
  if (numDevicesKnown) row->setAtKey(S::numDevices.get(), U_val(numDevices));
  if (partType.isDefined()) row->setAtKey(S::partType.get(), partType);
  if (color.isDefined()) row->setAtKey(S::color.get(), color);
  if (subtype.isDefined()) row->setAtKey(S::subtype.get(), subtype);
  double sizeValue = 0;
  // Reached with an undefined value when the row had a size of its own; the conversion then fails
  // and the cell is kept.
  if (suggestedSize.doublePermissive(&sizeValue) == Ok) row->setAtKey(S::size.get(), U_val(sizeValue));
  return Ok;
}

int Vey_showParts::addMissingPerShowParts(bool suppress) {
  if (suppress) return Ok;
  U_val missing = U_val::newArray();
  U_map* parts = show_.tables_.partNumbersMap();
  U_array* rows = show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    // Rows without a number, with the tx_empty placeholder or with a number already in the parts
    // table need nothing.
    if (!number || number == S::tx_empty.get() || (parts && parts->containsKey(number))) continue;
    missing.getArrayZ()->pushSymbol(number);
  }
  if (missing.getArrayZ()->length() == 0) return Ok;
  // The command is the list of numbers followed by the keyword that asks for suggested fields to
  // be filled in.
  U_val command = U_val::newArray({missing, U_val(S::kw_fillMissingSuggestedFields.get())});
  show_.app_->addToPerShowParts(command.getArrayZ());
  return Ok;
}

// Counts script rows per part number and answers a table of texts whose first row holds the column
// names. Numbers the parts table lacks are listed too, with their plain row count.
U_val Vey_showParts::partUsageRows(bool perDevice) {
  U_val counts = U_val::newMap();
  U_array* rows = show_.tables_.session(Vey_tables::KindScript)->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number) continue;
    int count = 0;
    // The count stays 0 when the number has no entry yet, so its first row stores 1.
    counts.getMapZ()->intAtKeyPermissive(number, &count);
    counts.getMapZ()->setAtKey(number, U_val(count + 1));
  }
  U_val out = U_val::newArray({U_val::newArray({U_val::newText(u"partNumber"), U_val::newText(u"quantity")})});
  for (U_mapIterator it = counts.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_symbol* number = it.getKey().getSymbolZ();
    U_val quantity = it.getValue();
    U_map* part = show_.tables_.partNumbersMap() ? show_.tables_.partNumbersMap()->mapAtKey(number) : nullptr;
    int devices = 0;
    // Ruling out 0 protects the division, which drops the remainder: 10 rows of a 5-device part
    // give 2. Three rows give 0, and the test below leaves such a part out.
    if (perDevice && part && part->intAtKeyPermissive(S::numDevices.get(), &devices) == Ok && devices != 0)
      quantity = U_val(quantity.getIntZ() / devices);
    double q = 0;
    if (quantity.doublePermissive(&q) != Ok || q <= 0) continue;
    out.getArrayZ()->push(U_val::newArray({U_val::newText(number->name_), U_val(false, U::format(u"~p", quantity))}));
  }
  return out;
}

// All the rows are made first and added in one call. A count of 0 adds none but still clears the
// selection and leaves the box.
int Vey_showParts::addPart(int count) {
  Vey_editSessionApi* session = show_.tables_.session(Vey_tables::KindParts);
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) rows.getArrayZ()->push(session->newRow());
  K_tableChangeScope scope(session->table());
  session->table()->unselectAll();
  session->table()->leaveBox();
  return session->rowStore()->addRows(nullptr, rows.getArrayZ());
}

// Hands the row to the parts session and passes its answer back unchanged.
int Vey_showParts::addToPerShowParts(U_map* row, bool fillSuggestions, bool quiet) {
  return show_.tables_.session(Vey_tables::KindParts)->addPart(row, fillSuggestions, quiet);
}
