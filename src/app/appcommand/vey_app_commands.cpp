// The application commands by keyword (see vey_app_commands.h).
#include "app/appcommand/vey_app_commands.h"

#include "app/session/chains/vey_session_chains.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/session/selection/vey_session_selection.h"
#include "app/session/vey_editor_commands.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/script/u_task.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }
U_val okOrError(bool succeeded) { return succeeded ? ok() : error(); }

// The menus' own scenery and configuration commands.
U_symbolConstant kSetSkyImage(u":setSkyImage");
U_symbolConstant kSaveAsDefaultConfiguration(u":saveAsDefaultConfiguration");
U_symbolConstant kDialogEventNotification(u":dialogEventNotification");
U_symbolConstant kSetGroundImage(u":setGroundImage");
U_symbolConstant kClearSatelliteImagery(u":clearSatelliteImagery");

// The keywords in the order they are tested.
U_symbolConstant* const kKeywords[Vey_appCommands::kNumKeywords] = {
    &S::activePartsId,
    &S::cameraPresetName,
    &S::kw_installLanguageTranslationFile,
    &S::kw_updateLanguageTranslationFile,
    &S::positionNameFromSid,
    &S::renameOrDeleteCameraPreset,
    &S::renameOrDeletePositionGroupPreset,
    &S::regeneratePartsIcons,
    &S::kw_breakApartAssortmentQuotasPreflight,
    &S::kw_breakApartAssortmentQuotas,
    &S::kw_clearAllTubeAssignments,
    &S::kw_clearTubeAssignmentsOfSelectedEvents,
    &S::kw_selectEventsMissingTubeAssignments,
    &S::kw_showMetrics,
    &S::kw_selectedRowInEffectsWindowIsRack,
    &S::kw_selectLocation,
    &S::kw_eventSelectionMetrics,
    &S::kw_deleteUnreferencedEffects,
    &S::kw_clearQuotas,
    &S::kw_addTemporaryStateLease,
    &S::kw_matchingEffectCounts,
    &S::kw_updateMyEffects,
    &S::kw_updatePerShowEffects,
    &S::download,
    &S::downloadPath,
    &S::kw_partsWindowContentIsEditable,
    &S::kw_selectEffectReferencedByScriptEvent,
    &S::kw_selectEffectReferencedByScriptEventWarning,
    &S::kw_formattedSelectedPositionsNameStem,
    &S::kw_createPositionGroup,
    &S::kw_selectPositionGroup,
    &S::kw_deletePositionGroup,
    &S::kw_updatePositionGroup,
    &S::kw_selectPositionsByName,
    &S::kw_subtractUsedFromAvailable,
    &S::kw_closeContextMenuOrChooserOrPreviewer,
    &S::kw_applyOrderQuotas,
    &S::kw_updateOrder,
    &S::kw_subtractUsedFromAvailablePreflight,
    &S::kw_triggerChooser,
    &S::kw_numSelectedPositions,
    &S::windowTypeVisible,
    &S::sortCriteriaIncludeAddress,
    &S::fillDown,
    &kSetSkyImage,
    &kSaveAsDefaultConfiguration,
    &kDialogEventNotification,
    &kSetGroundImage,
    &kClearSatelliteImagery,
};

// Elements by type; a missing one or one of another type is absent.
U_val at(U_array* args, uint32_t index) { return args && index < args->length() ? args->valAtIndex(index) : U_val(); }
const char16_t* textOf(const U_val& value) {
  if (value.isWcs()) return value.stringOrArrayStringBuffer();
  if (value.isArray() && value.getArrayZ()->kind() == U_array::KindText) return value.stringOrArrayStringBuffer();
  return nullptr;
}
U_symbol* symbolAt(U_array* args, uint32_t index) {
  U_val v = at(args, index);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}
bool intAt(U_array* args, uint32_t index, int32_t* out) {
  U_val v = at(args, index);
  if (!v.isInt()) return false;
  *out = v.getIntZ();
  return true;
}
U_map* mapOf(const U_val& value) { return value.isMap() ? value.getMapZ() : nullptr; }
U_array* valueArrayOf(const U_val& value) {
  return value.isArray() && value.getArrayZ()->kind() != U_array::KindText ? value.getArrayZ() : nullptr;
}

Vey_editSessionApi* sessionOf(Vey_show* show, int kind) { return show ? show->tables().session(kind) : nullptr; }
Vey_sessionFace* editSessionOf(Vey_show* show, int kind) {
  return dynamic_cast<Vey_sessionFace*>(sessionOf(show, kind));
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

U_val Vey_appCommandsHost::applyOrderQuotas(U_array*) { return error(); }

U_symbol* Vey_appCommands::dialogEventNotificationKeyword() { return kDialogEventNotification.get(); }

U_symbol* Vey_appCommands::keywordAt(int index) {
  return index >= 0 && index < kNumKeywords ? kKeywords[index]->get() : nullptr;
}

U_val Vey_appCommands::formValue(U_array* args) {
  if (!args) return U_val();
  for (uint32_t i = 0; i + 1 < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->symbolAtIndexZ(i) == S::kw_formValues.get())
      return args->valAtIndex(i + 1);
  return U_val();
}

std::u16string Vey_appCommands::positionGroupNameOfForm(const char16_t* text) {
  std::u16string_view rest(text ? text : u"");
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
  const bool hasAtSign = !rest.empty() && rest.front() == u'@';
  std::u16string name(hasAtSign ? 0 : 1, u'@');
  name.append(rest.data(), rest.size());
  return name;
}

U_val Vey_appCommands::cameraPresetName(int32_t sid) {
  Vey_editSessionApi* session = sessionOf(host_->activeShow(), Vey_tables::KindCamera);
  U_map* row = nullptr;
  if (!session || session->rowStore()->findRowWithSid(sid, &row) != 0 || !row) return U_val::newText(u"");
  const char16_t* name = textOf(row->valAtKey(S::name.get()));
  if (!name) {
    U_val symbol = row->valAtKey(S::name.get());
    name = symbol.isSymbol() ? symbol.getSymbolZ()->name_ : u"";
  }
  return U_val::newText(name);
}

U_val Vey_appCommands::positionNameFromSid(int32_t sid) {
  Vey_editSessionApi* session = sessionOf(host_->activeShow(), Vey_tables::KindPositions);
  U_map* row = nullptr;
  if (!session || session->rowStore()->findRowWithSid(sid, &row) != 0 || !row) return U_val();
  U_val position = row->valAtKey(S::position.get());
  return position.isSymbol() ? position : U_val();
}

U_val Vey_appCommands::appCommand(U_array* args) {
  U_symbol* keyword = symbolAt(args, 0);
  if (!keyword) return error();
  int index = 0;
  while (index < kNumKeywords && kKeywords[index]->get() != keyword) ++index;
  Vey_show* show = host_->activeShow();
  const U_val form = formValue(args);
  int32_t sid = -1;
  switch (index) {
    case 0:  // activePartsId
      return U_val(host_->activePartsId());
    case 1:  // cameraPresetName
      intAt(args, 1, &sid);
      return cameraPresetName(sid);
    case 2:    // :installLanguageTranslationFile
    case 3: {  // :updateLanguageTranslationFile
      const char16_t* path = textOf(at(args, 1));
      if (!path) return error();
      return index == 2 ? host_->installLanguageTranslationFile(path) : host_->updateLanguageTranslationFile(path);
    }
    case 4:  // positionNameFromSid
      if (!intAt(args, 1, &sid)) return U_val();
      return positionNameFromSid(sid);
    case 5: {  // renameOrDeleteCameraPreset: ok only when a preset changed
      if (!intAt(args, 1, &sid)) return error();
      U_val what = at(args, 2);
      if (what.isSymbol() && what.getSymbolZ() == S::no.get()) return okOrError(host_->deleteCameraPreset(sid) == 0);
      const char16_t* text = textOf(what);
      return okOrError(text && host_->renameCameraPreset(sid, text) == 0);
    }
    case 6: {  // renameOrDeletePositionGroupPreset: ok only when a group changed
      U_symbol* group = symbolAt(args, 1);
      if (!show || !group) return error();
      U_val groups = show->positionGroupsMap();
      if (!groups.isMap() || !groups.getMapZ()->containsKey(U_val(group))) return error();
      U_val what = at(args, 2);
      U_val message;
      if (what.isSymbol() && what.getSymbolZ() == S::no.get()) {
        message = show->deletePositionGroup(group);
      } else if (const char16_t* text = textOf(what)) {
        message = show->renamePositionGroup(group, text);
      } else {
        return error();
      }
      return okOrError(textOf(message) != nullptr);
    }
    case 7:  // regeneratePartsIcons
      return U_val(host_->regeneratePartsIcons());
    case 8:    // :breakApartAssortmentQuotasPreflight
    case 9: {  // :breakApartAssortmentQuotas
      if (!show) return error();
      U_val message;
      if (show->parts().redistributeAssortmentQuotas(index == 8, &message, 0) != 0) return error();
      return message.isDefined() ? message : ok();
    }
    case 10:    // :clearAllTubeAssignments
    case 11: {  // :clearTubeAssignmentsOfSelectedEvents
      Vey_sessionFace* script = editSessionOf(show, Vey_tables::KindScript);
      if (!script) return error();
      script->racks().clearAddressFieldsOfAllRows(false, false, true, index == 11);
      return ok();
    }
    case 12: {  // :selectEventsMissingTubeAssignments
      Vey_sessionFace* script = editSessionOf(show, Vey_tables::KindScript);
      if (!script) return error();
      script->selection().selectEventsMissingTubeAssignments();
      return ok();
    }
    case 13:  // :showMetrics
      return show ? show->parts().showMetrics() : U_val::newMap();
    case 14: {  // :selectedRowInEffectsWindowIsRack
      host_->activatePartsWindow();
      Vey_editSessionApi* parts = show ? host_->activePartsSession() : nullptr;
      if (!parts || parts->rowStore()->numSelectedRows() != 1) return U_val(false);
      U_array* selected = parts->rowStore()->newSelectedRows();
      U_map* row = selected && selected->length() == 1 ? selected->mapAtIndexZ(0) : nullptr;
      U_val type = row ? row->valAtKey(S::partType.get()) : U_val();
      U_array::release(selected);
      return U_val(type.isSymbol() && type.getSymbolZ() == S::rack.get());
    }
    case 15: {  // :selectLocation
      U_symbol* location = symbolAt(args, 1);
      if (!location) return error();
      host_->selectLocation(location);
      return ok();
    }
    case 16: {  // :eventSelectionMetrics
      Vey_sessionFace* script = editSessionOf(show, Vey_tables::KindScript);
      return script ? script->chains().eventSelectionMetrics() : U_val::newMap();
    }
    case 17:  // :deleteUnreferencedEffects
      return show ? okOrError(show->parts().deleteUnreferencedEffects() == 0) : error();
    case 18:  // :clearQuotas
      return show ? okOrError(show->parts().clearQuotas(false) == 0) : error();
    case 19: {  // :addTemporaryStateLease
      U_symbol* key = symbolAt(args, 1);
      if (!key) return error();
      U_val seconds = at(args, 3);
      const double s = seconds.isInt() ? seconds.getIntZ() : seconds.isDouble() ? seconds.getDoubleZ() : 0.0;
      host_->addTemporaryStateLease(key, at(args, 2), s);
      return ok();
    }
    case 20: {  // :matchingEffectCounts
      Vey_editSessionApi* parts = sessionOf(show, Vey_tables::KindParts);
      if (!parts) return U_val::newArray({U_val(0), U_val(0), U_val(0)});
      const int32_t rows = int32_t(parts->rowStore()->rows() ? parts->rowStore()->rows()->length() : 0);
      return U_val::newArray(
          {U_val(rows), U_val(host_->quotaUpdateCount(show)), U_val(host_->perShowEffectsUpdateCount(show))});
    }
    case 21: {  // :updateMyEffects
      U_map* changes = mapOf(at(args, 1));
      return okOrError(changes && host_->updateMyEffects(changes) == 0);
    }
    case 22: {  // :updatePerShowEffects: ok after a refresh
      U_map* changes = mapOf(at(args, 1));
      int32_t id = -1;
      if (!changes || !intAt(args, 2, &id) || id == -1) return error();
      return okOrError(host_->updatePerShowEffectsOfAllShows(changes) == 0);
    }
    case 23: {  // download [system port]: port 3 when none is given
      int32_t port = 3;
      intAt(args, 2, &port);
      return host_->downloadScriptToFiringSystem(symbolAt(args, 1), port);
    }
    case 24:  // downloadPath
      return host_->chooseFiringSystemScriptFile();
    case 25:  // :partsWindowContentIsEditable
      return U_val(true);
    case 26:    // :selectEffectReferencedByScriptEvent
    case 27: {  // :selectEffectReferencedByScriptEventWarning
      std::u16string warning;
      if (host_->selectEffectReferencedByScriptEvent(&warning, index == 27) != 0) return error();
      if (index == 27 && !warning.empty()) return U_val::newText(warning.c_str());
      return ok();
    }
    case 28: {  // :formattedSelectedPositionsNameStem
      Vey_sessionFace* positions = editSessionOf(show, Vey_tables::KindPositions);
      return positions ? positions->choreography().selectedPositionsNameStem() : U_val::newText(u"");
    }
    case 29: {  // :createPositionGroup
      const char16_t* name = textOf(form);
      if (!show || !name) return error();
      return show->createPositionGroup(positionGroupNameOfForm(name).c_str());
    }
    case 30:    // :selectPositionGroup
    case 31:    // :deletePositionGroup
    case 32: {  // :updatePositionGroup
      // A group's symbol, or a name as a person types it (written as the
      // created groups are).
      U_symbol* group = form.isSymbol() ? form.getSymbolZ() : nullptr;
      if (const char16_t* name = group ? nullptr : textOf(form)) {
        char16_t normalised[Vey_show::kGroupNameCapacity];
        if (Vey_show::positionGroupNameText(normalised, Vey_show::kGroupNameCapacity, name) == 0)
          group = U::internSymbol(normalised);
      }
      if (!show || !group) return error();
      // Deleting a group no position is in would report a success that
      // did nothing.
      if (index == 31 && !show->positionGroupsMap().getMapZ()->containsKey(U_val(group))) return error();
      if (index == 31) return show->deletePositionGroup(group);
      if (index == 32) return show->updatePositionGroup(group);
      U_val message;
      show->selectPositionGroup(&message, group);
      return message;
    }
    case 33: {  // :selectPositionsByName
      const char16_t* names = textOf(form);
      if (!show || !names) return error();
      U_val message;
      show->selectPositionsByName(&message, names);
      return message;
    }
    case 34:    // :subtractUsedFromAvailable
    case 38: {  // :subtractUsedFromAvailablePreflight
      if (!show) return error();
      U_val message;
      show->parts().subtractUsedFromAvailable(&message, host_->activePartsId(), index == 38);
      return message;
    }
    case 35:  // :closeContextMenuOrChooserOrPreviewer
      host_->closeContextMenuOrChooserOrPreviewer();
      return ok();
    case 36: {  // :applyOrderQuotas
      U_array* rows = valueArrayOf(at(args, 1));
      if (!show || !rows) return error();
      return host_->applyOrderQuotas(rows);
    }
    case 37: {  // :updateOrder
      U_val orderId = at(args, 1);
      U_val rows = at(args, 2);
      if (!orderId.isSymbol() || !valueArrayOf(rows)) return Result2::Err(U_val()).toVal();
      return host_->updateOrder(orderId, rows);
    }
    case 39:  // :triggerChooser
      return triggerChooser(args);
    case 40: {  // :numSelectedPositions
      Vey_editSessionApi* positions = sessionOf(show, Vey_tables::KindPositions);
      return U_val(positions ? int32_t(positions->rowStore()->numSelectedRows()) : 0);
    }
    case 41: {  // windowTypeVisible
      U_symbol* type = symbolAt(args, 1);
      bool visible = false;
      if (!type || host_->isWindowTypeVisible(type, &visible) != 0) return U_val(false);
      return U_val(visible);
    }
    case 42:  // sortCriteriaIncludeAddress
      return U_val(show ? show->sortCriteriaIncludeAddress() : false);
    case 43: {  // fillDown
      U_array* values = valueArrayOf(form);
      return okOrError(values && host_->fillDownAddresses(values) == 0);
    }
    case 44:    // :setSkyImage, the image's path (undefined: the built-in sky)
    case 47: {  // :setGroundImage, the image's path (undefined: the built-in grass)
      const U_val path = at(args, 1);
      const char16_t* text = textOf(path);
      if (!text && path.isDefined()) return error();
      return okOrError((index == 44 ? host_->setSkyImage(text) : host_->setGroundImage(text)) == 0);
    }
    case 45:  // :saveAsDefaultConfiguration
      return okOrError(show && host_->saveAsDefaultConfiguration() == 0);
    case 46: {  // :dialogEventNotification event dialog
      U_symbol* dialog = symbolAt(args, 2);
      return mapOf(at(args, 1)) && dialog ? host_->handleDialogEventNotification(at(args, 1), dialog) : U_val(true);
    }
    case 48:  // :clearSatelliteImagery
      return okOrError(show && host_->clearSatelliteImagery() == 0);
    default: return editorCommand(show, keyword, args);
  }
}

U_val Vey_appCommands::editorCommand(Vey_show* show, U_symbol* keyword, U_array* args) {
  const Vey_editorCommand* command = Vey_editorCommands::findKeyword(keyword);
  Vey_sessionFace* session = command ? editSessionOf(show, command->kind) : nullptr;
  if (!session) return error();
  // The options after the keyword, as the built-in of the same name gets them.
  U_val options(false, args->newSlice(1, args->length()));
  return command->run(*session, options.getArrayZ());
}
