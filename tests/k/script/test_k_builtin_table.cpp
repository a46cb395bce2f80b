// The built-in table: its rows against the vocabulary they must hold, and
// what installing it into an evaluator binds.
#include <catch.hpp>

#include <set>
#include <sstream>
#include <string>

#include "k/dom/k_platform_script_functions.h"
#include "k/script/k_builtin_catalogue.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/script/u_platform_functions.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The vocabulary as it was agreed, kept here by hand so that a row added to
// or dropped from the data file by mistake shows.
// clang-format off
const char16_t kDispatchNames[] =
    u"activateShow activateShowAtIndex activateWindowType activeShowId activeTable addAppWindow addAudio "
    u"addBlueprint addCameraKeyFrameOrPreset addEmptyRows addEvent addModelInstance addNewInactiveShow addPart "
    u"addPerShowSetting addPosition addRack addRacks addRows addSongInstance addToPerShowParts adjustTimeline "
    u"adjustTimes adjustView alignAtEarliest alignNearlyEqualTimes appCommand appWindow applyAngleOperation "
    u"applyOperation arrangePositions arrangeWindows bestSelectedOrBoxedPart breakApartChain breakApartGroup "
    u"buttonDownDataRow buttonDownWhitespace buttonStateUpDataRow buttonStateUpWhitespace clearBox clientRect close "
    u"closeContextMenuOrChooserOrPreviewer closeShow closed combineAsChain combineAsGroup commitEditCellText "
    u"contextMenuItemAction convertBoxToRowSelection copy csvFromFormattedAssembledRows cursorPositionDataRow "
    u"cursorPositionWhitespace cut del detachOrReattachWindowType drawRect duplicate duplicateIntoFlights "
    u"editCellActive editCellAssembledPosX editCellAssembledPosY editGroup editableText effectChooserSelectParts "
    u"enqueueCommandFromPrototype escape executeSynchronousCommand exportScript exportShow fanOut filterBarOperation "
    u"formatTable formattedPerShowSetting formattedSelectionMetric formattedText framePos frameRect "
    u"getNetworkSyncChangeSummary getPerMachineSetting getPerUserSetting getValue gotoTime guts handleDomEvent "
    u"handleDomEventLayout handleDomEventOptionalArgs handleInputEvent hideColumn importExportOperation "
    u"incrementScaleIndex initialEditCellText invertSelectionOfEvents kml language layoutOperation "
    u"loadCachedNetworkParts lockModels lockPositions lockSongs logging login makeFlightsIntoFansFormFields "
    u"makeIntoFanFormFields makeIntoSequence modifyTerrain moveSelectedRow newShow nonNullEffectiveGroupSignature "
    u"nthShowHasUnsavedChanges numRepresentedSelectedEvents numRepresentedSelectedPositions numSelectedFlights "
    u"numSelectedFlightsOrChains numSelectedRows numShows objectFormFields offsetTimes openShow operationFormFields "
    u"partsOperation paste pasteBox perShowSetting perShowSettingOrMissing playOrPause printOperation "
    u"propertyValueEditableText quit randomizeOrder readdress readdressUsingBlueprintAtIndex redo removeModels "
    u"removePerShowSettings removePositions removeRows removeShow removeSongs renameGroup renamePosition replacePart "
    u"reverseOrder save saveShow scrollPosSuggestedMaxX scrollPosSuggestedMaxY scrollPosX scrollPosY selectAll "
    u"selectAllAtModel selectAllAtPosition selectAllRepresentedEvents selectAllRepresentedPositions "
    u"selectBoxOrRowIfUnselected selectGroupSubtreeNoFilter selectIfUnselected "
    u"selectIfUnselectedAndSelectGroupsNoFilter selectMissingChainRows selectParts selectSimilar set3dNavigationMode "
    u"setAppWindowType setBox setCameraKeyFramesVisible setCameraTracking setClientPos setClientRect setClosed "
    u"setEditCellActive setEditCellAssembledPosX setEditCellAssembledPosY "
    u"setFilterPhraseToTableTemplateInitialFilterPhrase setFramePos setFrameRect setInitialEditCellText setLanguage "
    u"setLogging setModernRendererOutputPass setPerMachineSetting setPerShowSetting setPerUserSetting setPixelFormat "
    u"setPositionDragMode setProperties setRect setRowsProps setScrollPosX setScrollPosY setScrollRangeExtensionY "
    u"setShowAllPositionToolTips setSizing setSpecialInteractionMode setTableBindings setTableFilterPhrase "
    u"setTableId setTableRectX setTableRectY setTableTemplate setTerrainDrawMode setTranslationTable setVisible "
    u"showIdAtIndex showIndex showTitle sizing spreadOutAccelerating spreadOutBasedOnEffectDurations spreadOutEvenly "
    u"spreadOutWithEaseInOut stretchTotalDuration syncManagerHasUnsavedChanges tableBindings tableFilter "
    u"tableFilterPhrase tableOperation tableRectX tableRectY toggleBoolSetting undo unhideColumns "
    u"unsavedSessionSettingOrMissing unselectAll unselectChainRows updateDefaultSettingsFromUserInput "
    u"veyMessageDialog visible ";

const char16_t kEvaluatedNames[] =
    u"absolutePath appDirectory applySelectorChoice cancelJob cd changeNotificationEventFromParts clearClipboard "
    u"clipboard consolidate consolidateMaps consolidateNonScriptRows consolidateScriptRows contextMenu corvelApp "
    u"crash csvFromFile csvFromText destroy dialog display ee effectEditorCommand elapsed exec extendParts "
    u"extendRacks extendTriggeredActions filterFromFilterPhrase filterMaps filterTextIndexes formatBoolAsCheckmark "
    u"formatCurrencyDashDollarPenny formatCurrencyDashPenny formatEditableTextEventTimeMsHHColonMMColonSSPeriodDDD "
    u"formatEditableTextEventTimeMsHHpMMpSSpFFF "
    u"formatMs24FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"formatMs25FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"formatMs30FpsOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"formatMsOptionalHHColonMMColonSSPeriodDDD formatMsOptionalHHcMMcSScFFF formatMsOptionalHHpMMpSSpFFF formatMsSf "
    u"formatNumberDecimalOptional formatNumberRound0 formatNumberZeroOptional formatPinAddress formatRailAddress "
    u"formatTypedMicrons getFilenameToOpen getFilenameToSave getUserInput getUserInputHandleEventNotification "
    u"isWhitespace jobInfo jobStatus localize messageDialog modeQuitPanel newJob openBrowserWithUrl openFolder "
    u"parentDirectoryFromPath pixelEdit pixelEditOpen pixelStore print profile pwd readBinaryFile readCurrency "
    u"readDistance readDouble readEventTimeMsHHcMMcSScFFF readEventTimeMsHHpMMpSSpFFF readInt readKeyFrameOptions "
    u"readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder "
    u"readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder readMsHHcMMcSScFFF readMsHHpMMpSSpFFF readMsSf "
    u"readOptionalCountingNumber readOptionalCurrency readOptionalDistanceMeters readOptionalDouble "
    u"readOptionalFullAddress readOptionalInt readOptionalMsHHpMMpSSpFFF readOptionalNonNegativeInteger "
    u"readOptionalNumberArray readOptionalPartType readOptionalReference readOptionalRestrictedNameSymbol "
    u"readOptionalStandardNameSymbol readOptionalString readOptionalSymbolArray readOptionalTypedMicrons "
    u"readPinAddress readRailAddress readReference readStandardAngleUp0Left90 readStandardCoordinatesMeters "
    u"readStandardNameSymbol readString readTextFile readTime readUint readVal removeWchars replay saveForReplay "
    u"setClipboard setColumnPropertiesToTableTemplateInitialColumnProperties setGroundToLatLong "
    u"setSortToTableTemplateInitialSort setTableColumnsVisible setTableSort speed startJob table tableEdit "
    u"tableEditOpen tableSort tallyMaps toImplicitStationPrefsDistanceUnits translate translatePhrase "
    u"translationTable valueFromFile valueFromFileAppRelative vdlPreviewer waitJob window ";

const char16_t kUnevaluatedNames[] =
    u"formatAddressingComponent formatAlertableRemainingQuantity formatDistanceMeters formatDistanceMetersRound2 "
    u"formatFullStandardAngleUp0Left90 formatFullStandardAngleUp0Left90Round0 formatFullStandardAngleUp0Left90Round2 "
    u"formatKeyFrameOptions formatNumberArraySpecial formatPartType formatQuota formatQuoteAsKmlTdTextWithErrorClass "
    u"formatScriptRowNumber formatStandardAngleUp0Left90 formatStandardAngleUp0Left90Round0 "
    u"formatStandardAngleUp0Left90Round2 formatStandardCoordinatesMeters formatStandardCoordinatesMetersRound0 "
    u"formatStandardCoordinatesMetersRound2 formatSymbolArraySpecial ";
// clang-format on

std::set<std::u16string> words(const char16_t* text) {
  std::set<std::u16string> out;
  std::u16string word;
  for (const char16_t* c = text;; ++c) {
    if (*c == u' ' || !*c) {
      if (!word.empty()) out.insert(word);
      word.clear();
      if (!*c) break;
    } else {
      word += *c;
    }
  }
  return out;
}

std::set<std::u16string> catalogueSection(const char* section) {
  std::set<std::u16string> out;
  for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries)
    if (std::string(entry.section) == section) out.insert(entry.name);
  return out;
}

std::string utf8(const std::u16string& text) { return U_string::toUtf8String(text.c_str()); }

// The function map bound to the name in the environment itself, or null.
U_map* boundFunction(U_map* env, const char16_t* name) { return env->mapAtKey(U::internSymbol(name)); }

}  // namespace

TEST_CASE("built-in table: the data file holds the vocabulary name for name", "[script][builtins]") {
  struct Section {
    const char* name;
    const char16_t* expected;
    size_t count;
    bool evaluateArgs;
  };
  const Section sections[] = {{"dispatch", kDispatchNames, 228, true},
                              {"evaluated", kEvaluatedNames, 136, true},
                              {"unevaluated", kUnevaluatedNames, 20, false}};
  for (const Section& s : sections) {
    INFO(s.name);
    std::set<std::u16string> expected = words(s.expected);
    CHECK(expected.size() == s.count);
    CHECK(catalogueSection(s.name) == expected);
    for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries)
      if (std::string(entry.section) == s.name) CHECK(entry.evaluateArgs == s.evaluateArgs);
  }
  // Every verb has a form, every other row a home.
  for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries) {
    INFO(utf8(entry.name));
    if (std::string(entry.section) == "dispatch") CHECK(std::string(entry.form) != "");
    else CHECK(std::string(entry.home) != "");
  }
}

TEST_CASE("built-in table: the records are linked before main, one per name", "[script][builtins]") {
  std::set<std::u16string> recorded;
  int records = 0;
  for (const K_platformFunctionNode* node = K_platformFunctionList::first; node; node = node->next) {
    ++records;
    recorded.insert(node->name->name_);
    CHECK(node->function != nullptr);
    if (!node->next) CHECK(node == K_platformFunctionList::last);
  }
  CHECK(size_t(records) == recorded.size());
  // The platform library's records, the verbs among them, are all there; a
  // pending name has none.
  for (const K_builtinCatalogue::Entry& entry : K_builtinCatalogue::kEntries) {
    INFO(utf8(entry.name));
    if (std::string(entry.home) == "k") CHECK(recorded.count(entry.name) == 1);
    if (std::string(entry.home) == "pending") CHECK(recorded.count(entry.name) == 0);
  }
}

TEST_CASE("built-in table: installing binds each record once, with its flag", "[script][builtins]") {
  U_evaluator* ev = new U_evaluator();
  uint32_t before = ev->globalEnv_->length();
  installPlatformScriptFunctions(ev);
  uint32_t once = ev->globalEnv_->length();
  int records = 0;
  for (const K_platformFunctionNode* node = K_platformFunctionList::first; node; node = node->next) {
    ++records;
    INFO(utf8(node->name->name_));
    U_map* f = ev->globalEnv_->mapAtKey(node->name);
    REQUIRE(f);
    CHECK(f->symbolAtKey(S::u_name.get()) == node->name);
    CHECK(U_evaluator::nativeFunctionOf(f) == node->function);
    U_val evalArgs = f->valAtKey(ES::U_funcEvalArgs.get());
    CHECK(evalArgs.isTruthy() == node->evaluateArgs);
    // Unevaluated arguments have no macro step: expansion leaves the call.
    bool present = false;
    U_evaluator::macroFunctionOf(f, &present);
    CHECK(present == node->evaluateArgs);
    CHECK(f->valAtKey(ES::U_funcConfig.get()).isUndefined());
  }
  CHECK(once - before == uint32_t(records));
  // A second installation replaces the first's maps: one binding per name.
  installPlatformScriptFunctions(ev);
  CHECK(ev->globalEnv_->length() == once);
  // Bound per table only.
  CHECK(boundFunction(ev->globalEnv_, u"tableFilterTextIndexes") == nullptr);
  ev->release();
}

TEST_CASE("built-in table: traces name native steps by their labels", "[script][builtins]") {
  U_evaluator* ev = new U_evaluator();
  installPlatformScriptFunctions(ev);
  U_map* labels = ev->globalEnv_->mapAtKey(ES::U_labels.get());
  REQUIRE(labels);
  for (const K_platformFunctionNode* node = K_platformFunctionList::first; node; node = node->next) {
    INFO(utf8(node->name->name_));
    CHECK(labels->symbolAtKey(U::functionPointerValue(node->function)) == node->name);
  }
  ev->release();
}
