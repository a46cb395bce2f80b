// The show's script context: the one map the nine tables take as their
// bindings. It names the show's tables, maps and settings, the script
// functions the columns format and read with (chosen by the show's time
// format and its format overrides), and per table the rules that merge a
// column when rows are consolidated. A context is built whole and never
// changed; a new one replaces it.
#include "app/show/vey_show.h"
#include "k/text/k_time_text.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// clang-format off
// Column and rule pairs per table, beside k_originals = concatOrAddRows.
constexpr const char16_t* kScriptRules =
    u"eventTime firstRow externalDelay firstRow internalDelay firstRow actionTime firstRow partNumber firstRow "
    u"size mixRows partType mixRows duration mixRows position groupifyRowsOptionalSymbol "
    u"pan mixRows tilt mixRows spin mixRows universe mixRows section mixRows moduleType mixRows "
    u"railAddress rangifyRowsStringy pinAddress rangifyRowsStringy "
    u"rack mixRows tube mixRows track mixRows lockout mixRows chainRef mixRows "
    u"group intersectOptionalSymbolArrayFirstElement numDevices sumRows stdLocation mixRows manufacturer mixRows "
    u"stdPrice sumRows category mixRows customPartField mixRows customScriptField mixRows "
    u"scriptNotes unionRowsOptionalSymbol chainDeviceVdl mixRows rackType mixRows "
    u"description firstAndCountOptionalSymbol addressFlags intersectOptionalBits angleGraphics angleGraphics "
    u"icon firstRow fullAddress mixRowsStringy pitch mixRows roll mixRows";
// Adjacent string pieces join with nothing between them, so each piece but the last must end in a
// space. Without it the two words at a join would fuse, and every later column would be read as a
// rule and every rule as a column. Rules belong to one table: stdPrice and numDevices are summed
// for script rows but take mixRows here.
constexpr const char16_t* kPartsRules =
    u"partNumber firstRow used sumRows quota sumRows qoh sumRows available sumRows "
    u"description firstAndCountOptionalSymbol size mixRows internalDelay mixRows duration mixRows height mixRows "
    u"numDevices mixRows color mixRows subtype mixRows vdl mixRows manufacturerPartNumber mixRows "
    u"manufacturer mixRows partType mixRows stdPrice mixRows stdLocation mixRows lockoutDefault mixRows "
    u"numTubes mixRows category mixRows customPartField mixRows rackType mixRows "
    u"partNotes unionRowsOptionalSymbol dmxPatch firstRow exNumber mixRows ceNumber mixRows unNumber mixRows "
    u"stdCost mixRows safetyDistance mixRows fuseDelay mixRows";
// The closing angleGraphicsHpr angleGraphicsHpr is one pair, a column whose rule has the same
// name, not a repeated word; dropping one would leave the other without a partner.
constexpr const char16_t* kLayoutRules =
    u"position mixRows rack firstRow size mixRows numTubes mixRows usedTubes sumRows partNumber mixRows "
    u"description firstAndCountOptionalSymbol vdl mixRows tubeAddresses firstRow category mixRows "
    u"customRackField mixRows customPartField mixRows rackAngle mixRowsArray1 coordinates firstRow "
    u"rackType mixRows rackNotes unionRowsOptionalSymbol railAddress rangifyRowsStringy clusterRef mixRows "
    u"quantity sumRows angleGraphicsHpr angleGraphicsHpr";
// The position column takes a different rule in each table that has it: groupifyRowsOptionalSymbol
// for script, mixRows for layout and firstRow here.
constexpr const char16_t* kPositionsRules =
    u"position firstRow modelRef firstRow size mixRows coordinates firstRow angle mixRowsArray1 "
    u"moduleType mixRows universe mixRows section mixRows startModule mixRowsStringy dmxChannelBase mixRows "
    u"addressingBlueprint mixRows positionNotes unionRowsOptionalSymbol customPositionField mixRows tags firstRow";
constexpr const char16_t* kModelsRules =
    u"modelRef firstRow modelName mixRows coordinates firstRow angle mixRowsArray1 modelNotes unionRowsOptionalSymbol";
// Apart from songName and songNotes, a merged row takes its values from firstRow, duration
// included, which is mixRows for script and parts.
constexpr const char16_t* kSongsRules =
    u"songRef firstRow songName mixRows startTime firstRow duration firstRow cropStart firstRow cropEnd firstRow "
    u"volume firstRow fadeInDuration firstRow fadeOutDuration firstRow outputChannel firstRow "
    u"songNotes unionRowsOptionalSymbol";
constexpr const char16_t* kBlueprintsRules =
    u"type mixRows blueprint firstRow filter firstRow sort firstRow consolidation firstRow format firstRow "
    u"pinIncrementsOnChangeOf firstRow railSlatIncrementsOnChangeOf firstRow railModuleIncrementsOnChangeOf firstRow "
    u"hiddenColumns firstRow columnWidths firstRow blueprintNotes unionRowsOptionalSymbol";
constexpr const char16_t* kCameraRules =
    u"keyFrameTime firstRow cameraCoordinates firstRow lookAtCoordinates firstRow options firstRow "
    u"cameraNotes unionRowsOptionalSymbol";
constexpr const char16_t* kPerShowSettingsRules = u"settingName firstRow settingValue firstRow";
// clang-format on

const char16_t* rulesOfTable(U_symbol* table) {
  // Holds the constant's address rather than its symbol, so the symbol is fetched with get() when
  // a lookup is made and not when the static array is set up.
  struct Entry {
    const U_symbolConstant* table;
    const char16_t* rules;
  };
  static const Entry entries[] = {
      {&S::script, kScriptRules},         {&S::parts, kPartsRules},   {&S::layout, kLayoutRules},
      {&S::positions, kPositionsRules},   {&S::models, kModelsRules}, {&S::songs, kSongsRules},
      {&S::blueprints, kBlueprintsRules}, {&S::camera, kCameraRules}, {&S::perShowSettings, kPerShowSettingsRules}};
  // Symbols are compared by pointer, which works because an interned name has a single symbol.
  for (const Entry& entry : entries)
    if (entry.table->get() == table) return entry.rules;
  // A table that is not listed gets empty text rather than null, so words() can still walk it and
  // the table ends up with the k_originals rule alone.
  return u"";
}

// Each whitespace-separated word of the text, interned, in order.
std::vector<U_symbol*> words(const char16_t* text) {
  std::vector<U_symbol*> out;
  std::u16string word;
  // The loop has no end condition because the terminating zero must go through the body too: it
  // ends the last word just as a space does. Only the space character separates words here; a tab
  // or line break would become part of a word.
  for (const char16_t* p = text;; ++p) {
    if (*p && *p != u' ') {
      word += *p;
      continue;
    }
    // The test for an empty word makes leading, trailing and repeated spaces harmless.
    if (!word.empty()) out.push_back(U::internSymbol(word.c_str()));
    word.clear();
    // Leaving comes after the push, so the last word is kept without a trailing space: for "a b"
    // the space stores a and the zero stores b.
    if (!*p) break;
  }
  return out;
}

// The function the evaluator binds to the name, or undefined.
U_val boundFunction(U_evaluator* ev, U_symbol* name) {
  // A null evaluator or null name gives undefined instead of a failed lookup. Whatever map is
  // bound to the name is accepted; the check that it is a function is made for overrides only.
  U_map* f = ev && name ? ev->lookupMap(name) : nullptr;
  return f ? U_val(f) : U_val();
}

}  // namespace

// Builds the map from column symbol to rule symbol for one table. The k_originals rule is put in
// first and is present even for a table without rules of its own.
U_val Vey_show::consolidationActions(U_symbol* table) {
  U_val actions = U_val::newMap(S::k_originals.get(), U_val(S::concatOrAddRows.get()));
  std::vector<U_symbol*> pairs = words(rulesOfTable(table));
  // Even positions are columns and odd ones their rules. The perShowSettings text has four words,
  // so i takes 0 and 2 and the map ends with three keys, k_originals included. The bound i + 1
  // leaves out a last word that has no partner.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) actions.getMapZ()->setAtKey(pairs[i], U_val(pairs[i + 1]));
  return actions;
}

// Fills a new map and hands it to the caller, which must keep or release it. It also changes the
// show: positionGroupInfoCount_ goes back to -1 and moduleTypeToIsHex_ is replaced, so a call has
// effects beyond the map it returns.
U_map* Vey_show::newScriptContext() {
  using namespace Vey_tables;
  U_evaluator* ev = app_->evaluator();
  U_map* context = new U_map;
  auto set = [context](const U_symbolConstant& key, const U_val& value) { context->setAtKey(key.get(), value); };
  auto bind = [&](const U_symbolConstant& key, const U_symbolConstant& function) {
    set(key, boundFunction(ev, function.get()));
  };

  // bind looks the function up now and stores the map it finds. If the evaluator later binds the
  // name to another map, tables see that only through a newly built context.
  bind(S::consolidateScriptRows, S::consolidateScriptRows);
  bind(S::consolidateNonScriptRows, S::consolidateNonScriptRows);
  set(S::scriptConsolidationParms_, U_val(tables_.session(KindScript)->consolidationBox()));
  set(S::partsConsolidationParms_, U_val(tables_.session(KindParts)->consolidationBox()));
  set(S::layoutConsolidationParms_, U_val(tables_.session(KindLayout)->consolidationBox()));
  set(S::positionsConsolidationParms_, U_val(tables_.session(KindPositions)->consolidationBox()));
  set(S::modelsConsolidationParms_, U_val(tables_.session(KindModels)->consolidationBox()));
  set(S::songsConsolidationParms_, U_val(tables_.session(KindSongs)->consolidationBox()));
  set(S::blueprintsConsolidationParms_, U_val(tables_.session(KindBlueprints)->consolidationBox()));
  set(S::cameraConsolidationParms_, U_val(tables_.session(KindCamera)->consolidationBox()));
  set(S::perShowSettingsConsolidationParms_, U_val(tables_.session(KindPerShowSettings)->consolidationBox()));
  set(S::scriptConsolidationActions_, consolidationActions(S::script.get()));

  set(S::positionGroupInfo_, U_val(positionGroupInfo_));
  positionGroupInfoCount_ = -1;

  // Without an addresser, or when it gives no map, an empty map stands in, so the pointer taken
  // below is not null and the context holds a map under this key.
  U_val isHex = app_->addresser() ? app_->addresser()->newModuleTypeToIsHexMap() : U_val();
  if (!isHex.isMap()) isHex = U_val::newMap();
  // The previous map must be released before the member is overwritten, since the member is the
  // show's only pointer to it.
  U::releaseMap(&moduleTypeToIsHex_);
  moduleTypeToIsHex_ = isHex.getMapZ();
  // The show counts a reference of its own, because the member outlives the local isHex value.
  ++moduleTypeToIsHex_->refCount_;
  set(S::moduleTypeToIsHex_, isHex);

  set(S::partsConsolidationActions_, consolidationActions(S::parts.get()));
  set(S::layoutConsolidationActions_, consolidationActions(S::layout.get()));
  set(S::positionsConsolidationActions_, consolidationActions(S::positions.get()));
  set(S::modelsConsolidationActions_, consolidationActions(S::models.get()));
  set(S::songsConsolidationActions_, consolidationActions(S::songs.get()));
  set(S::blueprintsConsolidationActions_, consolidationActions(S::blueprints.get()));
  set(S::cameraConsolidationActions_, consolidationActions(S::camera.get()));
  set(S::perShowSettingsConsolidationActions_, consolidationActions(S::perShowSettings.get()));

  set(S::scriptBasisRows_, U_val(tables_.triggeredActions()));
  set(S::intrinsicPropertiesPartsMap_, U_val(tables_.keyIndexMap(KindParts)));
  set(S::positionPropertiesMap_, U_val(tables_.keyIndexMap(KindPositions)));
  set(S::perUserSettings_, U_val(app_->perUserSettingsMap()));
  set(S::quotaPartsMap_, U_val(tables_.keyIndexMap(KindParts)));
  set(S::perShowSettingsMap_, U_val(tables_.keyIndexMap(KindPerShowSettings)));
  set(S::corvelApp_, U_val(app_->scriptObjectMap()));

  for (const U_symbolConstant* name : {&S::extendTriggeredActions, &S::consolidate, &S::extendRacks, &S::extendParts,
                                       &S::formatRailAddress, &S::formatPinAddress, &S::formatQuoteSymbolLocalized})
    bind(*name, *name);
  // The key differs from the function here: columns ask for formatInsertButton and get
  // formatInsertButtonSpecial.
  bind(S::formatInsertButton, S::formatInsertButtonSpecial);
  for (const U_symbolConstant* name :
       {&S::formatQuoteArrayOfNumbers, &S::formatReference, &S::readRailAddress, &S::readPinAddress})
    bind(*name, *name);

  // The time format chooses the time functions.
  const Vey_perShowSettingsRecord* record = nullptr;
  settings_.perShowSettings(&record, nullptr);
  // The millisecond format is the starting choice and stands for any time format without a case
  // below.
  const U_symbolConstant* formatEffectTime = &S::formatMsOptionalHHColonMMColonSSPeriodDDD;
  switch (record->timeFormat) {
    case K_string::TimeFormat30Fps:
      formatEffectTime = &S::formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder;
      break;
    // Drop-frame time skips some frame labels to stay with the clock. Counting 29.97 frames per
    // second with 30 fps labels would fall about 3.6 seconds behind in an hour, hence a separate
    // function.
    case K_string::TimeFormat2997FpsDropFrame:
      formatEffectTime = &S::formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder;
      break;
    case K_string::TimeFormat25Fps:
      formatEffectTime = &S::formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder;
      break;
    case K_string::TimeFormat24Fps:
      formatEffectTime = &S::formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder;
      break;
    default: break;
  }
  // An override replaces a default only when the evaluator binds its symbol
  // to a function.
  auto overridable = [&](const U_symbolConstant& key, const U_symbolConstant& overrideKey,
                         const U_symbolConstant& function) {
    // The overrides map an override key to the symbol of a function, not to the function itself,
    // so a second lookup in the evaluator follows.
    U_symbol* chosen = formatOverrides_ ? formatOverrides_->symbolAtKey(overrideKey.get()) : nullptr;
    U_map* f = chosen && ev ? ev->lookupMap(chosen) : nullptr;
    // The default is bound when there is no overrides map, no symbol under the key, no evaluator,
    // or a name bound to nothing or to a map that is not a function. A bad override therefore
    // falls back instead of leaving the key without a function.
    if (f && U::isFunctionMap(f)) set(key, U_val(f));
    else bind(key, function);
  };
  set(S::readEffectTime, settings_.timeReadFunction());
  // This default is the same for every time format; of the functions bound here, only
  // formatEffectTime follows the switch above.
  bind(S::readEventTimeDefault, S::readEventTimeMsHHpMMpSSpFFF);
  bind(S::formatEffectTime, *formatEffectTime);
  overridable(S::formatShortDurationDefault, S::formatShortDuration, S::formatMsSf);
  // Shown text and editable text have separate override keys, so overriding formatAngle leaves
  // editableTextAngle at its default. The shown default is the Round2 function, the editable one
  // is not. Coordinates follow the same pattern.
  overridable(S::formatAngleDefault, S::formatAngle, S::formatStandardAngleUp0Left90Round2);
  overridable(S::editableTextAngleDefault, S::editableTextAngle, S::formatStandardAngleUp0Left90);
  overridable(S::formatCoordinatesDefault, S::formatCoordinates, S::formatStandardCoordinatesMetersRound0);
  overridable(S::editableTextCoordinatesDefault, S::editableTextCoordinates, S::formatStandardCoordinatesMeters);
  bind(S::formatEditableTextEventTimeDefault, S::formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD);
  bind(S::readOptionalTimeDefault, S::readOptionalMsHHpMMpSSpFFF);
  bind(S::readOptionalFullAddress, S::readOptionalFullAddress);
  // Distances use plain bind, so the format overrides have no influence on them.
  bind(S::readOptionalDistanceDefault, S::readOptionalDistanceMeters);
  bind(S::formatDistanceDefault, S::formatDistanceMetersRound2);
  bind(S::editableTextDistanceDefault, S::formatDistanceMeters);
  // Reading has its own override key as well: an override of the angle text alone leaves this
  // default reader in place.
  overridable(S::readAngleDefault, S::readAngle, S::readStandardAngleUp0Left90);
  bind(S::readKeyFrameOptions, S::readKeyFrameOptions);
  bind(S::formatKeyFrameOptions, S::formatKeyFrameOptions);
  overridable(S::readCoordinatesDefault, S::readCoordinates, S::readStandardCoordinatesMeters);

  for (const U_symbolConstant* name :
       {&S::readOptionalPartType, &S::formatPartType, &S::formatAddressingComponent, &S::formatScriptRowNumber,
        &S::formatQuota, &S::formatAlertableRemainingQuantity})
    bind(*name, *name);
  return context;
}

// Builds one context and gives it to all nine tables, or to the parts table alone when partsOnly
// is set. The tables take the new map before the show releases the old one, and that order should
// be kept so that no table is left bound to a released map.
int Vey_show::refreshScriptContexts(bool partsOnly, bool refreshTables) {
  using namespace Vey_tables;
  U_map* context = newScriptContext();
  if (!partsOnly)
    for (int kind : {KindScript, KindLayout, KindPositions, KindModels, KindSongs, KindBlueprints, KindPerShowSettings,
                     KindCamera})
      tables_.session(kind)->setTableBindings(context);
  tables_.session(KindParts)->setTableBindings(context);
  // The parts table alone took the new context: the show keeps the one
  // the other tables hold.
  if (partsOnly) {
    // scriptContext_ is left alone in this branch because the other eight tables are still bound
    // to it.
    U::releaseMap(&partsScriptContext_);
    partsScriptContext_ = context;
  } else {
    // All tables now share the new context, so the separate one from an earlier parts-only refresh
    // is released along with the old shared one.
    U::releaseMap(&scriptContext_);
    U::releaseMap(&partsScriptContext_);
    scriptContext_ = context;
  }
  // partsOnly wins over refreshTables: with both set, nothing is invalidated. Otherwise five kinds
  // are, while parts, songs, blueprints and per-show settings take the new bindings without being
  // invalidated here.
  if (refreshTables && !partsOnly)
    for (int kind : {KindScript, KindLayout, KindModels, KindCamera, KindPositions})
      tables_.invalidateTable(kind, InvalidateTable);
  return Ok;
}
