// The show's neighbour services over the parser, the rack functions and the
// show itself.
#include "app/show/vey_show_adapters.h"

#include <cmath>
#include <string>

#include "app/addressing/vey_caliber_colors.h"
#include "app/addressing/vey_part_templates.h"
#include "app/show/vey_show.h"
#include "k/files/k_file_val_provider.h"
#include "k/table/k_row_store_api.h"
#include "u/value/u_symbols.h"
#include "vdl/descriptions/vdl_descriptions.h"

// ---- Description parser -------------------------------------------------------------------

Vey_vdlDescriptionParser::Vey_vdlDescriptionParser(K_platformApi* platform) : platform_(platform) {}

// Answers that need the vocabulary go through here, as this call is what notices a changed file.
// Without a platform the builder is handed out as constructed and loadCount_ stays 0.
Vdl_builder& Vey_vdlDescriptionParser::builder() {
  if (!platform_) return builder_;
  // The provider re-reads the file only after its change event, so this is
  // a lookup on every call but the first after a save.
  U_val current = K_fileProviders::vdlPropsValue(*platform_);
  // Maps are compared by identity, not by content: the same map object means nothing changed. Two
  // values that are not maps count as the same, so a file that stays unreadable does not cause a
  // new init on every call, while loaded_ still forces the first one.
  bool same = loaded_ &&
              (current.isMap() ? loadedFor_.isMap() && current.getMapZ() == loadedFor_.getMapZ() : !loadedFor_.isMap());
  if (!same) {
    loadedFor_ = current;
    loaded_ = true;
    ++loadCount_;
    builder_.init(platform_);
  }
  return builder_;
}

bool Vey_vdlDescriptionParser::descriptionImpliesChain(const char16_t* text) {
  return text && Vdl_descriptions::descriptionImpliesChain(text);
}

int Vey_vdlDescriptionParser::nthCompositeDescriptionPart(U_symbol** out, int i, const char16_t* text) {
  if (!text || i < 0) return 1;
  // A null text or a negative index is turned away before the parse; a failure of the parse itself
  // is folded into 1.
  return Vdl_descriptions::nthCompositeDescriptionPart(out, i, text) == 0 ? Ok : 1;
}

int Vey_vdlDescriptionParser::effectDurationSeconds(double* out, const char16_t* text, double sizeMeters,
                                                    double heightMeters) {
  if (!text) return 1;
  double seconds = builder().nominalDurationOfDescription(sizeMeters, U_val::newText(text), U_val(heightMeters));
  // A NaN or infinite duration also counts as no answer, and *out is left as the caller set it.
  if (!std::isfinite(seconds) || seconds <= 0) return 1;
  *out = seconds;
  return Ok;
}

int Vey_vdlDescriptionParser::nominalDurationFromDescription(int32_t* out, const char16_t* text, int numDevices) {
  return Vey_functions::nominalDurationFromDescription(out, builder(), text, numDevices);
}

// ---- Rack functions -----------------------------------------------------------------------------

void Vey_showRackFunctions::rackLayoutFromDescription(Vey_rackLayout* out, int numTubes, const char16_t* description,
                                                      double size) {
  Vey_racks::RackLayout layout;
  Vey_racks::rackLayoutFromDescription(&layout, numTubes, description ? description : u"", size);
  out->rows = int(layout.rows);
  // The first row's pitch stands for the whole rack; a layout without rows gives 0 instead of
  // reading row[0].
  out->tubeSpacing = layout.rows ? layout.row[0].pitch : 0;
  out->width = layout.width;
  out->depth = layout.length;
}

int Vey_showRackFunctions::caliberClassColors(double caliberMeters, uint32_t* fill, uint32_t* outline,
                                              uint32_t* light) {
  return Vey_functions::caliberClassColors(caliberMeters, fill, outline, light);
}

namespace {

bool isBlank(const char16_t* text) {
  for (; *text; ++text)
    if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r') return false;
  return true;
}

}  // namespace

U_val Vey_showRackFunctions::newPartTemplateFromInputDescription(const char16_t* text, bool) {
  if (!text || !parser_) return U_val();
  // The builder first loads a vocabulary saved since; templates read with
  // the one before no longer hold.
  Vdl_builder& builder = parser_->builder();
  // The builder() call above must come first, since it is what raises the load count.
  // templatesLoad_ starts at -1, which no count equals, so the first call takes this branch too
  // and clears an empty map.
  if (parser_->loadCount() != templatesLoad_) {
    templates_.clear();
    templatesLoad_ = parser_->loadCount();
  }
  auto found = templates_.find(text);
  if (found == templates_.end()) {
    // The map is emptied as a whole, not trimmed. That invalidates found, which emplace below sets
    // again before it is read.
    if (templates_.size() >= kMaxKeptTemplates) templates_.clear();
    ++templateReads_;
    U_val made = Vey_functions::newPartTemplateFromInputDescription(builder, text);
    // A text without a word the parser knows gets an empty effect text.
    U_val vdl = made.isMap() ? made.getMapZ()->valAtKey(S::vdl.get()) : U_val();
    const char16_t* effect = vdl.isSymbol() ? vdl.getSymbolZ()->name_ : vdl.stringOrArrayStringBuffer();
    // The undefined result is stored as well, so repeating a text that names no effect costs a
    // lookup and not another parse.
    if (!effect || isBlank(effect)) made = U_val();
    found = templates_.emplace(text, made).first;
  }
  // Callers complete and keep the part they get: each gets its own.
  const U_val& kept = found->second;
  return kept.isMap() ? U_val(false, kept.getMapZ()->newCloneDeep()) : U_val();
}

// ---- Rack placer ----------------------------------------------------------------------------------

void Vey_lineRackPlacer::prepare(U_symbol* position, U_array* layoutRows, U_map* partNumbers) {
  // Starts from an empty line, so footprints reserved for an earlier command or position do not
  // carry over.
  finder_ = Vey_racks::GapFinder();
  partNumbers_ = partNumbers ? U_val(partNumbers) : U_val();
  if (position) Vey_racks::reserveFootprintsAtPosition(&finder_, position, layoutRows, partNumbers);
}

int Vey_lineRackPlacer::placeRack(double* outX, U_symbol* partNumber) {
  U_map* parts = partNumbers_.isMap() ? partNumbers_.getMapZ() : nullptr;
  U_map* part = parts && partNumber ? parts->mapAtKey(partNumber) : nullptr;
  double x = 0;
  if (!part || Vey_racks::gapCentreForRack(finder_, part, &x) != Ok) return 1;
  // Reserving the footprint straight away is what makes the next placeRack look elsewhere after
  // the same prepare. On the failure return above nothing is reserved and *outX is untouched.
  Vey_racks::reserveRackFootprint(&finder_, U_dvec3{x, 0, 0}, part);
  *outX = x;
  return Ok;
}

// ---- The show for the catalogue -----------------------------------------------------------------

const char16_t* Vey_showAddressingApi::customModuleRailAddressTemplate() {
  // Cleared first, so that an absent setting does not give back the text of the call before.
  customTemplate_ = U_val();
  if (show_) show_->settings().perShowSettingValue(S::customModuleRailAddressTemplate.get(), &customTemplate_);
  if (customTemplate_.isSymbol()) return customTemplate_.getSymbolZ()->name_;
  return customTemplate_.stringOrArrayStringBuffer();
}

U_symbol* Vey_showAddressingApi::defaultModuleType() {
  U_val value;
  if (show_) show_->settings().perShowSettingValue(S::defaultModuleType.get(), &value);
  return value.isSymbol() ? value.getSymbolZ() : nullptr;
}

U_array* Vey_showAddressingApi::blueprintRows() {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindBlueprints) : nullptr;
  return session && session->rowStore() ? session->rowStore()->rows() : nullptr;
}

U_val Vey_showAddressingApi::newBlueprintChoices(U_symbol* blueprintType) {
  return show_ ? show_->blueprintChoicesOfType(blueprintType) : U_val::newArray();
}
