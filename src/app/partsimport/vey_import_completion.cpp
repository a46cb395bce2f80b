// Completion of import rows from their descriptions.
#include "app/partsimport/vey_import_completion.h"

#include <cmath>
#include <string>
#include <tuple>

#include "app/addressing/vey_part_templates.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_import_units.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_builder.h"

namespace Vey_partsImport {

namespace {

constexpr double kDefaultSizeMeters = 0.0762;  // 3 inches

const char16_t* const kRealPartTypes[] = {u"cake",  u"candle", u"shell", u"ground", u"other_effect",
                                          u"flame", u"rocket", u"mine",  u"comet",  u"single_shot"};

class Row {
 public:
  Row(U_array* row, const U_val& keyColumns) : row_(row), keyColumns_(keyColumns) {}

  int32_t column(const char16_t* key) const {
    U_val at = keyColumns_.isMap() ? U_val::access(U_val(), keyColumns_, {U_val(U::internSymbol(key))}) : U_val();
    return at.isInt() && uint32_t(at.getIntZ()) < row_->length() ? at.getIntZ() : -1;
  }
  bool has(const char16_t* key) const { return column(key) >= 0; }
  const char16_t* text(const char16_t* key) const { return importCellOfRow(row_, column(key)); }
  bool empty(const char16_t* key) const {
    const char16_t* t = text(key);
    return !t || !*t;
  }
  void set(const char16_t* key, const U_val& value) const {
    const int32_t c = column(key);
    if (c >= 0) row_->setAtIndex(uint32_t(c), value);
  }

 private:
  U_array* row_;
  U_val keyColumns_;
};

U_val templateValue(const U_val& partTemplate, U_symbol* key) {
  return partTemplate.isMap() ? U_val::access(U_val(), partTemplate, {U_val(key)}) : U_val();
}

// The text of a template value: texts and symbols as they are, numbers
// with "~p"; undefined for a missing value.
U_val printed(const U_val& value) {
  if (value.isUndefined()) return U_val();
  if (value.isSymbol()) return U_val::newText(value.getSymbolZ()->name_);
  if (const char16_t* t = value.getWcsPermissive()) return U_val::newText(t);
  return U_val(false, U::format(u"~p", value));
}

bool isRealPartType(U_symbol* type) {
  if (!type) return false;
  for (const char16_t* name : kRealPartTypes)
    if (std::u16string(type->name_) == name) return true;
  return false;
}

U_symbol* partTypeOf(const char16_t* text) {
  U_val type;
  if (!text || Vey_functions::partTypeFromDescription(&type, text) != Ok || !type.isSymbol()) return nullptr;
  return type.getSymbolZ();
}

int32_t roundedMs(double seconds) { return int32_t(std::floor(seconds * 1000.0 + 0.5)); }

}  // namespace

U_val ImportTemplates::templateOf(Vdl_builder& builder, const std::u16string& parseText) {
  auto found = byText_.find(parseText);
  if (found != byText_.end()) return found->second;
  if (byText_.size() >= kMaxTexts) byText_.clear();
  ++reads_;
  U_val made = Vey_functions::newPartTemplateFromInputDescription(builder, parseText.c_str());
  byText_.emplace(parseText, made);
  return made;
}

int completeRowFromDescription(U_array* rowArray, Vdl_builder& builder, const ImportCompletionArgs& args) {
  if (!rowArray || !args.info) return Ok;
  const ImportFillFlags& fill = args.info->fill;
  Row row(rowArray, args.keyColumns);
  // 1. The effect text.
  std::u16string effect;
  if (!row.empty(u"vdl")) effect = row.text(u"vdl");
  else if (!row.empty(u"description")) effect = row.text(u"description");
  if (effect.empty()) return Ok;

  // 2. The size and its text.
  double sizeMeters = kDefaultSizeMeters;
  std::u16string sizeText;
  double typed = 0;
  if (const char16_t* size = row.text(u"size"); size && K_string::readDistance(&typed, size) == Ok) {
    sizeMeters = K_string::metersFromMicrons(typed);
    U_val text(false, K_string::newFormatTypedMicrons(typed));
    if (const char16_t* t = text.getWcsPermissive()) sizeText = t;
  }
  // 3. The template of the parse text.
  const std::u16string parseText = sizeText.empty() ? effect : sizeText + u" " + effect;
  U_val partTemplate = args.templates ? args.templates->templateOf(builder, parseText)
                                      : Vey_functions::newPartTemplateFromInputDescription(builder, parseText.c_str());
  const U_val templateVdl = templateValue(partTemplate, S::vdl.get());
  const U_val templateType = templateValue(partTemplate, S::partType.get());
  U_symbol* templatePartType = templateType.isSymbol() ? templateType.getSymbolZ() : nullptr;

  // 4. The vdl.
  if (fill.vdl && row.has(u"vdl") && row.empty(u"vdl") && templateVdl.isDefined())
    row.set(u"vdl", printed(templateVdl));

  // 5. The device of a chain.
  int32_t chainDeviceMs = -1;
  int32_t chain = 0;
  if (args.chainMode && args.chainDevices && row.has(u"chainDeviceVdl") &&
      K_string::readIntStrict(&chain, row.text(u"chainRef")) == Ok && chain != 0) {
    const int32_t k = (*args.chainDevices)[chain]++;
    const char16_t* vdl = templateVdl.getWcsPermissive();
    U_symbol* part = nullptr;
    if (vdl && Vdl_descriptions::nthCompositeDescriptionPart(&part, k, vdl) == Ok && part) {
      row.set(u"chainDeviceVdl", U_val::newText(part->name_));
      const double seconds = builder.nominalDurationOfDescription(sizeMeters, U_val::newText(part->name_),
                                                                  templateValue(partTemplate, S::height.get()));
      if (seconds >= 0) chainDeviceMs = roundedMs(seconds);
    }
  }

  // 6. Size, colour, subtype and part type.
  const U_val templateSize = templateValue(partTemplate, S::size.get());
  if (fill.size && row.has(u"size") && row.empty(u"size") && templateSize.isNumber()) {
    U_val text(false, K_string::newFormatTypedMicrons(templateSize.doublePermissiveZ()));
    row.set(u"size", text);
  }
  const bool described = templateValue(partTemplate, S::description.get()).isDefined();
  const bool templateTypeFits = !templatePartType || isRealPartType(templatePartType);
  for (const auto& [flag, key, symbol] :
       {std::tuple{fill.color, u"color", S::color.get()}, std::tuple{fill.subtype, u"subtype", S::subtype.get()}}) {
    U_val value = templateValue(partTemplate, symbol);
    if (flag && row.has(key) && row.empty(key) && described && templateTypeFits && value.isDefined())
      row.set(key, printed(value));
  }
  if (fill.partType && row.has(u"partType") && row.empty(u"partType") && templatePartType)
    row.set(u"partType", printed(templateType));

  // 7. The row's part type.
  U_symbol* rowType = partTypeOf(row.text(u"partType"));
  const bool real = isRealPartType(rowType);
  const bool cakeOrCandle =
      rowType && (std::u16string(rowType->name_) == u"cake" || std::u16string(rowType->name_) == u"candle");

  // 8. The number of devices.
  int32_t numDevices = -1;
  if (!row.empty(u"numDevices")) {
    if (K_string::readIntRounding(&numDevices, row.text(u"numDevices")) != Ok) numDevices = -1;
  } else if (fill.numDevices && row.has(u"numDevices")) {
    const U_val n = templateValue(partTemplate, S::numDevices.get());
    if (n.isDefined()) {
      row.set(u"numDevices", printed(n));
      numDevices = n.isInt() ? n.getIntZ() : -1;
    }
  }

  // 9. The duration.
  if (fill.duration && real && row.has(u"duration") && (row.empty(u"duration") || chainDeviceMs >= 0)) {
    int32_t ms = -1;
    if (chainDeviceMs >= 0) {
      ms = chainDeviceMs;
    } else if (!args.chainMode && numDevices >= 1 && Vdl_descriptions::descriptionImpliesChain(effect.c_str())) {
      if (Vey_functions::nominalDurationFromDescription(&ms, builder, effect.c_str(), numDevices) != Ok) ms = -1;
    }
    if (ms < 0) {
      const U_val d = templateValue(partTemplate, S::duration.get());
      if (d.isNumber()) ms = int32_t(d.doublePermissiveZ());
    }
    if (ms >= 0) row.set(u"duration", secondsText(ms));
  }

  // 10. The height.
  const U_val height = templateValue(partTemplate, S::height.get());
  if (fill.height && real && row.has(u"height") && row.empty(u"height") && templateVdl.isDefined() &&
      isRealPartType(templatePartType) && height.isNumber() && height.doublePermissiveZ() >= 0)
    row.set(u"height", printed(height));

  // 11. The prefire.
  const U_val prefire = templateValue(partTemplate, S::internalDelay.get());
  const bool fromFile = fill.internalDelay && real && (row.empty(u"internalDelay") || args.prefireUnits == UnitsIgnore);
  if ((fromFile || (cakeOrCandle && args.fromHbs)) && prefire.isNumber())
    row.set(u"internalDelay", secondsText(int64_t(prefire.doublePermissiveZ())));
  return Ok;
}

}  // namespace Vey_partsImport
