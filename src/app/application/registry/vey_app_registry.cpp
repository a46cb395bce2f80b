// The application object's interface registry (see vey_app_registry.h): the
// 151 registrations of its 150 interface names, in their order, each answered
// by a small adapter.
// Every adapter of a command whose operation is not built yet answers
// error (a self-completing one sets error), so that a script's call fails
// the way a call without an application fails.
#include "app/application/registry/vey_app_registry.h"

#include <memory>

#include "app/application/vey_app.h"
#include "app/clipboard/vey_clipboard_commands.h"
#include "app/collections/vey_parts_files.h"
#include "app/edit/vey_add_commands.h"
#include "app/edit/vey_add_racks_command.h"
#include "app/edit/vey_edit_forwarding.h"
#include "app/edit/vey_edit_host.h"
#include "app/popups/vey_transient_windows.h"
#include "app/props/vey_fill_down.h"
#include "app/props/vey_group_commands.h"
#include "app/props/vey_history_commands.h"
#include "app/props/vey_property_commands.h"
#include "app/props/vey_set_properties.h"
#include "app/timing/vey_operation_commands.h"
#include "app/timing/vey_timing_commands.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_copy_api.h"
#include "k/window/k_window_capability_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The shared failure answer, the symbol error wrapped in a U_val. Besides the pending macro forms,
// the hand-written adapters below return it when the object that would do the work is null, for
// example exportScript while fileOutputs() is null. It has to stand before the macro lists are
// expanded, since the expanded classes may call it.
U_val pending() { return U_val(S::error.get()); }

}  // namespace

// The commands whose operations are not built yet, each with the form of
// its arguments: one list, expanded once into adapter classes and once into
// the members that hold them. Every one is built now; the forms stay for
// the next command that comes before its operation.
#define VEY_PENDING_ADAPTERS

// The commands built on the application object's own operations, each
// with the arguments after the object (a rest array, an integer or none).
#define VEY_APP_REST_ADAPTERS \
  VEY_APP_REST(importExportOperation) \
  VEY_APP_REST(loadCachedNetworkParts)

// The edit commands, answered by the application's edit commands over
// their host (app/edit): the forwarding ones by their verb, the others by
// their own operation.
#define VEY_EDIT_ADAPTERS \
  VEY_EDIT_FORWARD(alignAtEarliest) \
  VEY_EDIT_FORWARD(reverseOrder) \
  VEY_EDIT_FORWARD(randomizeOrder) \
  VEY_EDIT_FORWARD(spreadOutEvenly) \
  VEY_EDIT_FORWARD(stretchTotalDuration) \
  VEY_EDIT_FORWARD(spreadOutBasedOnEffectDurations) \
  VEY_EDIT_FORWARD(alignNearlyEqualTimes) \
  VEY_EDIT_FORWARD(spreadOutAccelerating) \
  VEY_EDIT_FORWARD(spreadOutWithEaseInOut) \
  VEY_EDIT_FORWARD(applyAngleOperation) \
  VEY_EDIT_FORWARD(fanOut) \
  VEY_EDIT_FORWARD(makeIntoSequence) \
  VEY_EDIT_FORWARD(makeFlightsIntoFansFormFields) \
  VEY_EDIT_FORWARD(makeIntoFanFormFields) \
  VEY_EDIT_FORWARD(breakApartChain) \
  VEY_EDIT_FORWARD(combineAsChain) \
  VEY_EDIT_FORWARD(breakApartGroup) \
  VEY_EDIT_FORWARD(editGroup) \
  VEY_EDIT_FORWARD(removeModels) \
  VEY_EDIT_FORWARD(removePositions) \
  VEY_EDIT_FORWARD(removeSongs) \
  VEY_EDIT_FORWARD(renamePosition) \
  VEY_EDIT_FORWARD(adjustTimes) \
  VEY_EDIT_FORWARD(formattedSelectionMetric) \
  VEY_EDIT_REST(addEvent, Vey_addCommands::addEvent) \
  VEY_EDIT_REST(addRack, Vey_addCommands::addRack) \
  VEY_EDIT_REST(addBlueprint, Vey_addCommands::addBlueprint) \
  VEY_EDIT_REST(addModelInstance, Vey_addCommands::addModelInstance) \
  VEY_EDIT_REST(addSongInstance, Vey_addCommands::addSongInstance) \
  VEY_EDIT_REST(addRacks, Vey_addRacksCommand::addRacks) \
  VEY_EDIT_REST_EVALUATOR(addPosition, Vey_addCommands::addPosition) \
  VEY_EDIT_REST(combineAsGroup, Vey_groupCommands::combineAsGroup) \
  VEY_EDIT_REST(renameGroup, Vey_groupCommands::renameGroup) \
  VEY_EDIT_REST(nonNullEffectiveGroupSignature, Vey_groupCommands::nonNullEffectiveGroupSignature) \
  VEY_EDIT_REST(lockModels, Vey_groupCommands::lockModels) \
  VEY_EDIT_REST(lockPositions, Vey_groupCommands::lockPositions) \
  VEY_EDIT_REST(lockSongs, Vey_groupCommands::lockSongs) \
  VEY_EDIT_REST(readdress, Vey_groupCommands::readdress) \
  VEY_EDIT_REST(readdressUsingBlueprintAtIndex, Vey_fillDown::readdressUsingBlueprintAtIndex) \
  VEY_EDIT_REST(propertyValueEditableText, Vey_propertyCommands::propertyValueEditableText) \
  VEY_EDIT_REST(setProperties, Vey_setProperties::setProperties) \
  VEY_EDIT_REST_EVALUATOR(undo, Vey_historyCommands::undo) \
  VEY_EDIT_REST_EVALUATOR(redo, Vey_historyCommands::redo) \
  VEY_EDIT_REST(del, Vey_clipboardCommands::del) \
  VEY_EDIT_REST(offsetTimes, Vey_timingCommands::offsetTimes) \
  VEY_EDIT_REST(adjustTimeline, Vey_timingCommands::adjustTimeline) \
  VEY_EDIT_REST(arrangePositions, Vey_timingCommands::arrangePositions) \
  VEY_EDIT_REST(operationFormFields, Vey_operationCommands::operationFormFields) \
  VEY_EDIT_REST(applyOperation, Vey_operationCommands::applyOperation) \
  VEY_EDIT_REST(duplicateIntoFlights, Vey_clipboardCommands::duplicateIntoFlights) \
  VEY_EDIT_REST_PLATFORM(paste, Vey_clipboardCommands::paste) \
  VEY_EDIT_REST_PLATFORM(cut, Vey_clipboardCommands::cut) \
  VEY_EDIT_REST_PLATFORM(duplicate, Vey_clipboardCommands::duplicate)
// The commands answered by objects the application holds, each with the
// accessor of its object: the view and interaction modes
// (app/viewmodes/vey_view_modes.h), the filter bar and layout operations
// (app/tableops/vey_table_operations.h), the settings and the per-show
// settings (app/application/settings), the open shows
// (app/application/shows), the selection commands
// (app/application/selection/vey_app_selection.h), the window
// arrangements (app/application/windows/vey_window_arrangements.h) and the
// play commands (app/application/sound/vey_app_sound.h), with the
// arguments after the object (a rest array, an integer or none).
#define VEY_DELEGATED_ADAPTERS \
  VEY_DELEGATED(settings, toggleBoolSetting) \
  VEY_DELEGATED(settings, setPerMachineSetting) \
  VEY_DELEGATED(settings, getPerMachineSetting) \
  VEY_DELEGATED(settings, setPerUserSetting) \
  VEY_DELEGATED(settings, getPerUserSetting) \
  VEY_DELEGATED(settings, unsavedSessionSettingOrMissing) \
  VEY_DELEGATED(settings, updateDefaultSettingsFromUserInput) \
  VEY_DELEGATED(settings, getValue) \
  VEY_DELEGATED(perShowSettings, addPerShowSetting) \
  VEY_DELEGATED(perShowSettings, setModernRendererOutputPass) \
  VEY_DELEGATED(perShowSettings, setPerShowSetting) \
  VEY_DELEGATED(perShowSettings, perShowSetting) \
  VEY_DELEGATED(perShowSettings, perShowSettingOrMissing) \
  VEY_DELEGATED(perShowSettings, formattedPerShowSetting) \
  VEY_DELEGATED(perShowSettings, removePerShowSettings) \
  VEY_DELEGATED(shows, activeTable) \
  VEY_DELEGATED(shows, addNewInactiveShow) \
  VEY_DELEGATED(shows, newShow) \
  VEY_DELEGATED(shows, closeShow) \
  VEY_DELEGATED(shows, saveShow) \
  VEY_DELEGATED(shows, openShow) \
  VEY_DELEGATED(shows, nthShowHasUnsavedChanges) \
  VEY_DELEGATED(shows, showIndex) \
  VEY_DELEGATED(shows, showIdAtIndex) \
  VEY_DELEGATED(shows, showTitle) \
  VEY_DELEGATED(shows, numShows) \
  VEY_DELEGATED_INT(shows, activateShow) \
  VEY_DELEGATED_INT(shows, activateShowAtIndex) \
  VEY_DELEGATED_INT(shows, removeShow) \
  VEY_DELEGATED_NONE(shows, activeShowId) \
  VEY_DELEGATED(viewModes, adjustView) \
  VEY_DELEGATED(viewModes, set3dNavigationMode) \
  VEY_DELEGATED(viewModes, addCameraKeyFrameOrPreset) \
  VEY_DELEGATED(viewModes, setCameraKeyFramesVisible) \
  VEY_DELEGATED(viewModes, setCameraTracking) \
  VEY_DELEGATED(viewModes, setShowAllPositionToolTips) \
  VEY_DELEGATED(viewModes, setPositionDragMode) \
  VEY_DELEGATED(viewModes, setTerrainDrawMode) \
  VEY_DELEGATED(viewModes, modifyTerrain) \
  VEY_DELEGATED(viewModes, setSpecialInteractionMode) \
  VEY_DELEGATED(tableOperations, filterBarOperation) \
  VEY_DELEGATED(tableOperations, layoutOperation) \
  VEY_DELEGATED(selection, selectSimilar) \
  VEY_DELEGATED(selection, selectAllAtPosition) \
  VEY_DELEGATED(selection, selectAllAtModel) \
  VEY_DELEGATED(selection, invertSelectionOfEvents) \
  VEY_DELEGATED(selection, selectGroupSubtreeNoFilter) \
  VEY_DELEGATED(selection, selectMissingChainRows) \
  VEY_DELEGATED(selection, unselectChainRows) \
  VEY_DELEGATED(selection, numSelectedFlights) \
  VEY_DELEGATED(selection, numSelectedFlightsOrChains) \
  VEY_DELEGATED(selection, numRepresentedSelectedEvents) \
  VEY_DELEGATED(selection, numRepresentedSelectedPositions) \
  VEY_DELEGATED(selection, selectAllRepresentedEvents) \
  VEY_DELEGATED(selection, selectAllRepresentedPositions) \
  VEY_DELEGATED(selection, selectIfUnselected) \
  VEY_DELEGATED(selection, selectIfUnselectedAndSelectGroupsNoFilter) \
  VEY_DELEGATED(selection, convertBoxToRowSelection) \
  VEY_DELEGATED(selection, selectBoxOrRowIfUnselected) \
  VEY_DELEGATED(selection, selectAll) \
  VEY_DELEGATED(selection, unselectAll) \
  VEY_DELEGATED(selection, tableOperation) \
  VEY_DELEGATED(jobs, getNetworkSyncChangeSummary) \
  VEY_DELEGATED(jobs, syncManagerHasUnsavedChanges) \
  VEY_DELEGATED(arrangements, activateWindowType) \
  VEY_DELEGATED(arrangements, detachOrReattachWindowType) \
  VEY_DELEGATED(sound, playOrPause) \
  VEY_DELEGATED(sound, gotoTime)

// One adapter per form of the command's arguments.
#define VEY_ADAPTER_NAME(verb) verb##Adapter
// The interface type, its method and the adapter class are all pasted from the verb: for a verb
// foo this gives fooAdapter, derived from K_fooApi, overriding fooForScript. The override keyword
// ties the choice of form to the interface, so a verb listed under a form whose arguments differ
// from its interface's method fails to compile.
#define VEY_PENDING_REST(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_array*) override { return pending(); } \
  };
// The form for an interface whose script method takes no arguments.
#define VEY_PENDING_NONE(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript() override { return pending(); } \
  };
// The form for a single integer argument, which arrives as an int32_t and not as an element of a
// rest array.
#define VEY_PENDING_INT(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(int32_t) override { return pending(); } \
  };
// The form for a single symbol argument.
#define VEY_PENDING_SYMBOL(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_symbol*) override { return pending(); } \
  };
// The form for a command that is also handed the platform by its caller; the platform comes first
// and the rest array second.
#define VEY_PENDING_REST_PLATFORM(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(K_platformApi*, U_array*) override { return pending(); } \
  };
// The self-completing form: the method returns void, so the error has to be set on the evaluator.
// Returning without a setValue would leave the call with no answer from this adapter.
#define VEY_PENDING_REST_EVALUATOR(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    void verb##ForScript(U_evaluator* ev, U_array*) override { ev->setValue(pending()); } \
  };
// The verb is used both as code and as text. #verb makes a plain string literal, and the u""
// before it turns the joined literal into UTF-16, so fanOut calls forward(host_, u"fanOut", rest).
// Renaming a verb in the list therefore also changes the text that the forwarding code receives.
// host_ stays null until the Vey_appInterfaces constructor sets it.
#define VEY_EDIT_FORWARD(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_array* rest) override { return Vey_editForwarding::forward(host_, u"" #verb, rest); } \
    Vey_editHostApi* host_ = nullptr; \
  };
// Here the operation is named outright, so the verb and the function may differ. The function must
// accept (host_, rest) and return something that converts to U_val;
// readdressUsingBlueprintAtIndex, for instance, lands in Vey_fillDown and not in Vey_groupCommands
// as readdress does.
#define VEY_EDIT_REST(verb, operation) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_array* rest) override { return operation(host_, rest); } \
    Vey_editHostApi* host_ = nullptr; \
  };
// For edit commands that answer through the evaluator, here addPosition, undo and redo. The
// adapter sets no value of its own, so the operation is responsible for completing ev on each of
// its paths.
#define VEY_EDIT_REST_EVALUATOR(verb, operation) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    void verb##ForScript(U_evaluator* ev, U_array* rest) override { operation(host_, ev, rest); } \
    Vey_editHostApi* host_ = nullptr; \
  };
// For paste, cut and duplicate, whose interfaces receive the platform with the call. It is passed
// on as an argument between the host and the rest array, and the adapter keeps no copy of it.
#define VEY_EDIT_REST_PLATFORM(verb, operation) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(K_platformApi* platform, U_array* rest) override { \
      return operation(host_, platform, rest); \
    } \
    Vey_editHostApi* host_ = nullptr; \
  };
// The application object has a method of the same name as the interface's, so the call goes across
// unchanged. The form suits a verb only if Vey_app itself declares that ForScript method; a
// command of an object the application holds belongs in the delegated list.
#define VEY_APP_REST(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_array* rest) override { return app_->verb##ForScript(rest); } \
    Vey_app* app_ = nullptr; \
  };
// As VEY_APP_REST, for an interface whose method takes one integer.
#define VEY_APP_INT(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(int32_t value) override { return app_->verb##ForScript(value); } \
    Vey_app* app_ = nullptr; \
  };
// As VEY_APP_REST, for an interface whose method takes nothing.
#define VEY_APP_NONE(verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript() override { return app_->verb##ForScript(); } \
    Vey_app* app_ = nullptr; \
  };

// The owner is the name of an accessor on Vey_app, not an object. VEY_DELEGATED(shows, saveShow)
// becomes a saveShowAdapter whose saveShowForScript(rest) returns
// app_->shows()->saveShowForScript(rest). The accessor runs at each call, so the held object need
// not exist when the adapters are made, but it must be there by the time a script calls, since the
// result is not tested for null.
#define VEY_DELEGATED(owner, verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(U_array* rest) override { return app_->owner()->verb##ForScript(rest); } \
    Vey_app* app_ = nullptr; \
  };
// The integer form of the delegation, used for the show commands that take one number:
// activateShow, activateShowAtIndex and removeShow.
#define VEY_DELEGATED_INT(owner, verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript(int32_t value) override { return app_->owner()->verb##ForScript(value); } \
    Vey_app* app_ = nullptr; \
  };
// The form without arguments, used for activeShowId.
#define VEY_DELEGATED_NONE(owner, verb) \
  class VEY_ADAPTER_NAME(verb) final : public K_##verb##Api { \
   public: \
    U_val verb##ForScript() override { return app_->owner()->verb##ForScript(); } \
    Vey_app* app_ = nullptr; \
  };

namespace {

// First expansion of the lists: with the macros as defined above, each entry becomes a class
// definition. The lists hold no meaning of their own, because a macro name inside them is resolved
// where the list is used and not where it is written. The same four lists are expanded again below
// as members and, apart from the pending one, as assignments, after the entry macros have been
// redefined.
VEY_PENDING_ADAPTERS
VEY_APP_REST_ADAPTERS
VEY_EDIT_ADAPTERS
VEY_DELEGATED_ADAPTERS

// The application as the edit commands see it.
class Vey_appEditHost final : public Vey_editHostApi {
 public:
  // Stores the pointer and calls nothing on it, so the host can be built before the application's
  // own parts are ready. The application is not owned and must outlive the host.
  explicit Vey_appEditHost(Vey_app* app) : app_(app) {}
  Vey_show* activeShow() override { return app_->activeShow(); }
  int32_t activePartsCollectionId() override { return app_->activePartsCollectionId(); }
  // The editing session of the active parts comes from the open shows, whereas the id of the
  // active collection just above comes from the application itself.
  Vey_editSessionApi* activePartsSession() override { return app_->shows()->activePartsSession(); }
  // Asks the application's face, not the playback object, so the edit commands see the same play
  // state that the face reports.
  bool isPlaying() override { return app_->face().isPlaying(); }
  // Both out pointers must be valid, because they are written before anything is tested. The zeros
  // are the answer while the application has no playback object.
  void playbackStartAnchors(int64_t* outShowMs, double* outWallSeconds) override {
    *outShowMs = 0;
    *outWallSeconds = 0;
    // The playback shown above reports the values of its last resync and not the running time:
    // after play starts at show time 5000 ms it keeps giving 5000, with the platform's clock
    // reading in seconds from that moment, until the next resync.
    if (app_->playback()) app_->playback()->startAnchors(outShowMs, outWallSeconds);
  }
  // Without a parts registry the answer is an empty U_val, the same as
  // bestSelectedOrBoxedPartAdapter gives, so that absence reads as no part and not as an error
  // symbol.
  U_val bestSelectedOrBoxedPart() override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->bestSelectedOrBoxedPart()
                                                : U_val();
  }
  // Returns a status in the integer convention of this code: 1 when the application has no
  // transient windows, otherwise whatever openChooser reports.
  int openEffectChooser(int32_t count, const U_val& filterText) override {
    if (!app_->transients()) return 1;
    // The count is stored before the chooser is opened, so that the chooser does not come up with
    // the count of an earlier request still in place.
    app_->transients()->setInsertCount(count);
    return app_->transients()->openChooser(S::chooseEffectAndInsertEvent.get(), filterText);
  }
  // Lets the edit code show a dialog through the same path as a script. That path takes script
  // arguments, so the text is wrapped in an array of one element, and the outcome is delivered
  // through the evaluator and not returned.
  void messageDialog(U_evaluator* evaluator, const char16_t* text) override {
    // Kept in a named local because getArrayZ hands out a pointer into this value; args holds the
    // array until the dialog call has returned.
    U_val args = U_val::newArray({U_val::newText(text)});
    app_->veyMessageDialogForScript(evaluator, args.getArrayZ());
  }
  int activateAppWindow() override { return app_->arrangements()->activateAppWindow(); }
  int bringPositionsToFront() override { return app_->arrangements()->bringPositionsToFront(); }
  int bringModelsToFront() override { return app_->arrangements()->bringModelsToFront(); }
  // Goes to the application's own activateWindowType and returns an integer status. The script
  // command of the same name takes another way, through the ForScript method of the window
  // arrangements, so a change to one entry does not by itself change the other.
  int activateWindowType(U_symbol* type, U_symbol* arrangement) override {
    return app_->activateWindowType(type, arrangement);
  }
  void invalidateMenus() override { app_->invalidateMenus(); }
  // Zero, meaning no modifier bits set, stands in when there is no platform.
  uint32_t modifierKeys() override { return app_->platform() ? app_->platform()->modifierKeys() : 0; }
  // Searches the registry's network inventories for one that is both the own company's and the
  // master inventory. If several qualify, the first in list order is taken. The result is null
  // when there is no registry or no match, so callers must test it.
  Vey_auxParts* networkInventoryCollection() override {
    if (!app_->collections()->partsRegistry()) return nullptr;
    // Slots of the list may be empty, hence the test of the pointer before its flags are read.
    // What is returned is a borrowed raw pointer; the unique_ptr in the list stays the owner, and
    // a caller must not delete the result or keep it past the inventory's life.
    for (const std::unique_ptr<Vey_auxParts>& inventory : app_->collections()->partsRegistry()->networkInventories())
      if (inventory && inventory->isOwnCompany() && inventory->isMasterInventory()) return inventory.get();
    return nullptr;
  }
  // Passes the status of the settings through, so a failure to store the value reaches the edit
  // command.
  int setPerUserSetting(U_symbol* key, const U_val& value) override {
    return app_->settings()->setPerUserSetting(key, value);
  }
  // This and the setting reads below go to the settings object on each call. Nothing is cached in
  // the host, so an edit made after a setting changes works with what the settings object answers
  // then.
  bool distanceUnitsMetric() override { return app_->settings()->distanceUnitsMetric(); }
  Vey_addressing::JobHost* addressing() override { return app_->addressingHost(); }
  U_val perUserSettingValue(U_symbol* key) override { return app_->settings()->perUserSettingValue(key); }
  double defaultPan() override { return app_->settings()->defaultPan(); }
  double defaultTilt() override { return app_->settings()->defaultTilt(); }
  double defaultSpin() override { return app_->settings()->defaultSpin(); }
  double defaultTimeBetween() override { return app_->settings()->defaultTimeBetween(); }
  // Form values for the show go to the per-show settings, unlike the defaults above, which come
  // from the application's settings. The returned U_val is theirs, unaltered.
  U_val applyMovieRenderFormValues(U_map* values) override {
    return app_->perShowSettings()->applyMovieRenderFormValues(values);
  }
  U_val applySoundTrackFormValues(U_map* values) override {
    return app_->perShowSettings()->applySoundTrackFormValues(values);
  }

 private:
  // Borrowed, and set once by the constructor; the host has no state beyond this pointer.
  Vey_app* app_;
};

// The application commands by keyword (Vey_app::appCommand).
class appCommandAdapter final : public K_appCommandApi {
 public:
  // The keyword is part of the rest array and is not looked at here; the application picks the
  // command and also decides the answer for a keyword it does not know.
  U_val appCommandForScript(U_array* rest) override { return app_->appCommand(rest); }
  // Public and null at first: adapters of this style are default-constructed as members of
  // Vey_appInterfaces and get their pointer in its constructor body. An adapter added in this
  // style needs a line there too, or its first call goes through a null pointer. The adapters
  // further down that take the application in their constructor cannot be declared without it.
  Vey_app* app_ = nullptr;
};

// The firing-script and show exports and the print operation.
class exportScriptAdapter final : public K_exportScriptApi {
 public:
  // The file outputs may be absent, and then the script receives the error symbol. exportShow and
  // printOperation below follow the same pattern on the same object.
  U_val exportScriptForScript(U_array* rest) override {
    return app_->fileOutputs() ? app_->fileOutputs()->exportScript(rest) : pending();
  }
  Vey_app* app_ = nullptr;
};

class exportShowAdapter final : public K_exportShowApi {
 public:
  U_val exportShowForScript(U_array* rest) override {
    return app_->fileOutputs() ? app_->fileOutputs()->exportShow(rest) : pending();
  }
  Vey_app* app_ = nullptr;
};

class printOperationAdapter final : public K_printOperationApi {
 public:
  U_val printOperationForScript(U_array* rest) override {
    return app_->fileOutputs() ? app_->fileOutputs()->printOperation(rest) : pending();
  }
  Vey_app* app_ = nullptr;
};

// The part commands, answered by the registry of effect collections.
class addToPerShowPartsAdapter final : public K_addToPerShowPartsApi {
 public:
  // The parts registry is optional, so it is tested on each call and its absence is answered with
  // error. The object between, collections(), is not tested and has to exist whenever a script can
  // call.
  U_val addToPerShowPartsForScript(U_array* rest) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->addToPerShowParts(rest)
                                                : pending();
  }
  Vey_app* app_ = nullptr;
};

// Unlike its neighbours this interface returns nothing, so both branches must see to the
// evaluator: with a registry, ev is handed over and addPart answers on it; without one, the error
// is set here. Setting a value here as well after addPart would interfere with the registry's own
// answer.
class addPartAdapter final : public K_addPartApi {
 public:
  void addPartForScript(U_evaluator* ev, U_array* rest) override {
    if (app_->collections()->partsRegistry()) app_->collections()->partsRegistry()->addPart(ev, rest);
    else ev->setValue(pending());
  }
  Vey_app* app_ = nullptr;
};

class replacePartAdapter final : public K_replacePartApi {
 public:
  U_val replacePartForScript(U_array* rest) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->replacePart(rest) : pending();
  }
  Vey_app* app_ = nullptr;
};

// The one part command here that answers an empty U_val instead of error when there is no
// registry. A script can thus treat having no registry like having no part, and the arguments are
// ignored.
class bestSelectedOrBoxedPartAdapter final : public K_bestSelectedOrBoxedPartApi {
 public:
  U_val bestSelectedOrBoxedPartForScript(U_array*) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->bestSelectedOrBoxedPart()
                                                : U_val();
  }
  Vey_app* app_ = nullptr;
};

class selectPartsAdapter final : public K_selectPartsApi {
 public:
  // The argument is an integer id, handed on as it comes; what an unknown id yields is left to the
  // registry's selectParts.
  U_val selectPartsForScript(int32_t id) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->selectParts(id) : pending();
  }
  Vey_app* app_ = nullptr;
};

// Differs from selectPartsAdapter just in the registry method it calls, so that a selection for
// the effect chooser can be handled apart from the ordinary one.
class effectChooserSelectPartsAdapter final : public K_effectChooserSelectPartsApi {
 public:
  U_val effectChooserSelectPartsForScript(int32_t id) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->effectChooserSelectParts(id)
                                                : pending();
  }
  Vey_app* app_ = nullptr;
};

// The effects files' operation, answered by the registry's effects files.
class partsOperationAdapter final : public K_partsOperationApi {
 public:
  // One step deeper than the other part commands: the operation belongs to the registry's files
  // object. The registry is tested but partsFiles() is not, so a registry has to have its files
  // object for as long as it can be reached here.
  U_val partsOperationForScript(U_array* rest) override {
    return app_->collections()->partsRegistry() ? app_->collections()->partsRegistry()->partsFiles()->operation(rest)
                                                : pending();
  }
  Vey_app* app_ = nullptr;
};

// The forms of dialogs and panels by kind.
class objectFormFieldsAdapter final : public K_objectFormFieldsApi {
 public:
  U_val objectFormFieldsForScript(U_array* rest) override { return app_->objectFormFieldsForScript(rest); }
  Vey_app* app_ = nullptr;
};

// Signing in is the :getLoginTicket job's: this interface does no work.
class loginAdapter final : public K_loginApi {
 public:
  // The method returns void, so the refusal must be put on the evaluator for the script to get an
  // answer. No application pointer is needed, which is why this adapter has no field and no line
  // in the Vey_appInterfaces constructor.
  void loginForScript(U_evaluator* ev, U_array*) override { ev->setValue(U_val(S::error.get())); }
};

// The show copy; the table objects answer their own copies.
class copyAdapter final : public K_copyApi {
 public:
  // This interface has a shape of its own: a status is returned and the value goes through out,
  // which must not be null. The status is Ok in each case, so a copy that could not be made shows
  // in the value written to out and not in the returned number.
  int copy(U_val* out, K_platformApi* platform, U_array* options) override {
    *out = Vey_clipboardCommands::copy(host_, platform, options);
    return Ok;
  }
  // The edit host and not the application, because the clipboard commands work through
  // Vey_editHostApi. It is set in the body of the Vey_appInterfaces constructor.
  Vey_editHostApi* host_ = nullptr;
};

// Passes a DOM event to the transient windows, the context menus and choosers, and answers a
// boolean.
class handleDomEventAdapter final : public K_handleDomEventApi {
 public:
  explicit handleDomEventAdapter(Vey_app* app) : app_(app) {}
  U_val handleDomEvent(U_map* event) override {
    // With no transient windows the left side is already true, so the answer is true and the right
    // side is not evaluated. Otherwise the answer is the result of their handleDomEvent taken as a
    // boolean. The order of the two operands is what keeps the call from going through a null
    // pointer.
    return U_val(!app_->transients() || app_->transients()->handleDomEvent(event));
  }

 private:
  Vey_app* app_;
};

class veyMessageDialogAdapter final : public K_veyMessageDialogApi {
 public:
  // From here on the adapters take the application in their constructor and keep it private, so
  // none of them can exist without a pointer having been supplied.
  explicit veyMessageDialogAdapter(Vey_app* app) : app_(app) {}
  // The evaluator is passed along and the application answers on it.
  // Vey_appEditHost::messageDialog ends in the same application method, so scripts and edit
  // commands share one dialog path.
  void veyMessageDialogForScript(U_evaluator* ev, U_array* rest) override { app_->veyMessageDialogForScript(ev, rest); }

 private:
  Vey_app* app_;
};

class closeContextMenuOrChooserOrPreviewerAdapter final : public K_closeContextMenuOrChooserOrPreviewerApi {
 public:
  explicit closeContextMenuOrChooserOrPreviewerAdapter(Vey_app* app) : app_(app) {}
  // Answers ok whether or not something was open: with no transient windows there is nothing left
  // to close, which is the state the caller asked for. The arguments are ignored.
  U_val closeContextMenuOrChooserOrPreviewerForScript(U_array*) override {
    if (app_->transients()) app_->transients()->closePopupAndChooserWithRefresh();
    return U_val(S::ok.get());
  }

 private:
  Vey_app* app_;
};

class contextMenuItemActionAdapter final : public K_contextMenuItemActionApi {
 public:
  explicit contextMenuItemActionAdapter(Vey_app* app) : app_(app) {}
  U_val contextMenuItemActionForScript(U_array* rest) override {
    // Here the absence of transient windows is an error, in contrast to closing them, because an
    // item's action cannot be carried out without the menu's owner.
    return app_->transients() ? app_->transients()->contextMenuItemAction(rest) : U_val(S::error.get());
  }

 private:
  Vey_app* app_;
};

class jobServiceAdapter final : public K_jobServiceApi {
 public:
  explicit jobServiceAdapter(Vey_app* app) : app_(app) {}
  // The job comes back in a shared_ptr, so the caller shares in its ownership and may keep it
  // after this call. Which kinds exist is decided by the application's createJob.
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override {
    return app_->createJob(kind, arguments);
  }

 private:
  Vey_app* app_;
};

// The application's own callbacks (the windows' among them).
class callbackHandlerAdapter final : public K_callbackHandlerApi {
 public:
  explicit callbackHandlerAdapter(Vey_app* app) : app_(app) {}
  // Both results pass through untouched: the value is written to out by the application, and the
  // returned integer is its status.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override {
    return app_->handleCallback(out, id, subject, argument);
  }

 private:
  Vey_app* app_;
};

class quitAdapter final : public K_quitApi {
 public:
  explicit quitAdapter(Vey_app* app) : app_(app) {}
  U_val quitForScript() override { return app_->quitForScript(); }

 private:
  Vey_app* app_;
};

class addAppWindowAdapter final : public K_addAppWindowApi {
 public:
  explicit addAppWindowAdapter(Vey_app* app) : app_(app) {}
  U_val addAppWindowForScript() override {
    // addAppWindow reports an integer status, which a script cannot be given as it is, so Ok
    // becomes the symbol ok and any other number becomes error. The particular failure code is
    // lost at this point. setAppWindowTypeAdapter translates in the same way.
    return U_val(app_->windows()->addAppWindow() == Ok ? S::ok.get() : S::error.get());
  }

 private:
  Vey_app* app_;
};

class enqueueCommandFromPrototypeAdapter final : public K_enqueueCommandFromPrototypeApi {
 public:
  explicit enqueueCommandFromPrototypeAdapter(Vey_app* app) : app_(app) {}
  U_val enqueueCommandFromPrototypeForScript(U_array* rest) override {
    return app_->enqueueCommandFromPrototypeForScript(rest);
  }

 private:
  Vey_app* app_;
};

class setAppWindowTypeAdapter final : public K_setAppWindowTypeApi {
 public:
  explicit setAppWindowTypeAdapter(Vey_app* app) : app_(app) {}
  U_val setAppWindowTypeForScript(U_symbol* type) override {
    // The type symbol is not checked here; a type the application refuses comes back as a status
    // other than Ok and reaches the script as error.
    return U_val(app_->setAppWindowType(type) == Ok ? S::ok.get() : S::error.get());
  }

 private:
  Vey_app* app_;
};

class arrangeWindowsAdapter final : public K_arrangeWindowsApi {
 public:
  explicit arrangeWindowsAdapter(Vey_app* app) : app_(app) {}
  U_val arrangeWindowsForScript(U_symbol* arrangement) override {
    // No translation is needed here, unlike with setAppWindowType: the ForScript method already
    // answers in script values.
    return app_->arrangements()->arrangeWindowsForScript(arrangement);
  }

 private:
  Vey_app* app_;
};

class setLanguageAdapter final : public K_setLanguageApi {
 public:
  explicit setLanguageAdapter(Vey_app* app) : app_(app) {}
  // Changing the language is a matter for the object that holds the windows, so the call goes to
  // windows() and not to settings().
  U_val setLanguageForScript(U_symbol* language) override { return app_->windows()->setLanguageForScript(language); }

 private:
  Vey_app* app_;
};

class appWindowAdapter final : public K_appWindowApi {
 public:
  explicit appWindowAdapter(Vey_app* app) : app_(app) {}
  // Gives the script the window object itself as a value; the arguments play no part.
  U_val appWindowForScript(U_array*) override { return app_->appWindowObject(); }

 private:
  Vey_app* app_;
};

}  // namespace

#undef VEY_PENDING_REST
#undef VEY_PENDING_NONE
#undef VEY_PENDING_INT
#undef VEY_PENDING_SYMBOL
#undef VEY_PENDING_REST_PLATFORM
#undef VEY_PENDING_REST_EVALUATOR
#undef VEY_APP_REST
#undef VEY_APP_INT
#undef VEY_APP_NONE
#undef VEY_EDIT_FORWARD
#undef VEY_EDIT_REST
#undef VEY_EDIT_REST_EVALUATOR
#undef VEY_EDIT_REST_PLATFORM
#undef VEY_DELEGATED
#undef VEY_DELEGATED_INT
#undef VEY_DELEGATED_NONE

// The adapters, one of each, owned by the application object.
#define VEY_PENDING_REST(verb) VEY_ADAPTER_NAME(verb) verb;
// Second meaning of the entry macros: each entry now declares a member, for example
// saveShowAdapter saveShow;. The member bears the bare verb as its name, and both the
// constructor's assignments and the registration table rely on that.
#define VEY_PENDING_NONE(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_PENDING_INT(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_PENDING_SYMBOL(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_PENDING_REST_PLATFORM(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_PENDING_REST_EVALUATOR(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_APP_REST(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_APP_INT(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_APP_NONE(verb) VEY_ADAPTER_NAME(verb) verb;
// The operation is dropped in the edit forms from here on, since it was already built into the
// class and a member needs just the verb.
#define VEY_EDIT_FORWARD(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST(verb, operation) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST_EVALUATOR(verb, operation) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST_PLATFORM(verb, operation) VEY_ADAPTER_NAME(verb) verb;
// The owner is likewise dropped; the accessor call is inside the adapter class.
#define VEY_DELEGATED(owner, verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_DELEGATED_INT(owner, verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_DELEGATED_NONE(owner, verb) VEY_ADAPTER_NAME(verb) verb;
// Holds one adapter for each interface together with the edit host they share. The registry stores
// addresses of these members, and the edit adapters store the address of editHost, so an object of
// this type must stay where it was made: a copy would have adapters still pointing at the host of
// the original.
struct Vey_appInterfaces {
  // Wires the adapters in two ways: those with a constructor argument through the initialiser
  // list, the rest by assigning app_ or host_ in the body. It just copies pointers and calls
  // nothing on the application, so it may run while the application is still being set up. A
  // pending adapter needs no line here, having no pointer to set.
  explicit Vey_appInterfaces(Vey_app* app)
      : editHost(app),
        quit(app),
        setAppWindowType(app),
        arrangeWindows(app),
        setLanguage(app),
        addAppWindow(app),
        appWindow(app),
        enqueueCommandFromPrototype(app),
        handleDomEvent(app),
        veyMessageDialog(app),
        closeContextMenuOrChooserOrPreviewer(app),
        contextMenuItemAction(app),
        jobService(app),
        callbackHandler(app) {
    // The show copy is an edit command by nature but is written by hand because of its different
    // method, so the expansion of the edit list below does not reach it.
    copy.host_ = &editHost;
    appCommand.app_ = app;
    addToPerShowParts.app_ = app;
    addPart.app_ = app;
    replacePart.app_ = app;
    bestSelectedOrBoxedPart.app_ = app;
    selectParts.app_ = app;
    effectChooserSelectParts.app_ = app;
    partsOperation.app_ = app;
    objectFormFields.app_ = app;
#undef VEY_EDIT_FORWARD
#undef VEY_EDIT_REST
#undef VEY_EDIT_REST_EVALUATOR
#undef VEY_EDIT_REST_PLATFORM
// Third meaning, for the length of this one expansion: each entry becomes an assignment such as
// fanOut.host_ = &editHost;. The old definition must be removed first, because redefining a macro
// with a different body is ill-formed. Straight after the expansion the member-declaring form is
// put back, as the lists are still to be expanded as members at the end of the struct.
#define VEY_EDIT_FORWARD(verb) verb.host_ = &editHost;
#define VEY_EDIT_REST(verb, operation) verb.host_ = &editHost;
#define VEY_EDIT_REST_EVALUATOR(verb, operation) verb.host_ = &editHost;
#define VEY_EDIT_REST_PLATFORM(verb, operation) verb.host_ = &editHost;
    // Each verb in the edit list gets its host here, so adding a verb to the list is enough to
    // have it declared and wired. It still needs its own entry in kRegistrations to be found by
    // name.
    VEY_EDIT_ADAPTERS
#undef VEY_EDIT_FORWARD
#undef VEY_EDIT_REST
#undef VEY_EDIT_REST_EVALUATOR
#undef VEY_EDIT_REST_PLATFORM
#define VEY_EDIT_FORWARD(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST(verb, operation) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST_EVALUATOR(verb, operation) VEY_ADAPTER_NAME(verb) verb;
#define VEY_EDIT_REST_PLATFORM(verb, operation) VEY_ADAPTER_NAME(verb) verb;
    exportScript.app_ = app;
    exportShow.app_ = app;
    printOperation.app_ = app;
#undef VEY_DELEGATED
#undef VEY_DELEGATED_INT
#undef VEY_DELEGATED_NONE
// The same exchange for the delegated commands, which take the application instead of the edit
// host: activateShow.app_ = app; and so on. The owner is not needed, as the adapter calls the
// accessor itself.
#define VEY_DELEGATED(owner, verb) verb.app_ = app;
#define VEY_DELEGATED_INT(owner, verb) verb.app_ = app;
#define VEY_DELEGATED_NONE(owner, verb) verb.app_ = app;
    // The application's own rest commands are wired after this in the same way, again with the
    // macros restored afterwards for the member declarations.
    VEY_DELEGATED_ADAPTERS
#undef VEY_DELEGATED
#undef VEY_DELEGATED_INT
#undef VEY_DELEGATED_NONE
#define VEY_DELEGATED(owner, verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_DELEGATED_INT(owner, verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_DELEGATED_NONE(owner, verb) VEY_ADAPTER_NAME(verb) verb;
#undef VEY_APP_REST
#undef VEY_APP_INT
#undef VEY_APP_NONE
#define VEY_APP_REST(verb) verb.app_ = app;
#define VEY_APP_INT(verb) verb.app_ = app;
#define VEY_APP_NONE(verb) verb.app_ = app;
    VEY_APP_REST_ADAPTERS
#undef VEY_APP_REST
#undef VEY_APP_INT
#undef VEY_APP_NONE
#define VEY_APP_REST(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_APP_INT(verb) VEY_ADAPTER_NAME(verb) verb;
#define VEY_APP_NONE(verb) VEY_ADAPTER_NAME(verb) verb;
  }
  // The application's face for the edit commands; made first, as the edit
  // adapters hold it.
  Vey_appEditHost editHost;
  // Members are constructed in the order of declaration, whatever the order in the initialiser
  // list, so a new adapter with a constructor argument should take the same place in both.
  quitAdapter quit;
  setAppWindowTypeAdapter setAppWindowType;
  arrangeWindowsAdapter arrangeWindows;
  setLanguageAdapter setLanguage;
  addAppWindowAdapter addAppWindow;
  appWindowAdapter appWindow;
  enqueueCommandFromPrototypeAdapter enqueueCommandFromPrototype;
  // Default-constructed with a null host_, between members that are built with the application;
  // the constructor body fills it in.
  copyAdapter copy;
  handleDomEventAdapter handleDomEvent;
  veyMessageDialogAdapter veyMessageDialog;
  closeContextMenuOrChooserOrPreviewerAdapter closeContextMenuOrChooserOrPreviewer;
  contextMenuItemActionAdapter contextMenuItemAction;
  jobServiceAdapter jobService;
  callbackHandlerAdapter callbackHandler;
  // From this member on the adapters are default-constructed and depend on the assignments in the
  // constructor body, except login, which holds no pointer.
  appCommandAdapter appCommand;
  addToPerShowPartsAdapter addToPerShowParts;
  addPartAdapter addPart;
  replacePartAdapter replacePart;
  bestSelectedOrBoxedPartAdapter bestSelectedOrBoxedPart;
  selectPartsAdapter selectParts;
  effectChooserSelectPartsAdapter effectChooserSelectParts;
  partsOperationAdapter partsOperation;
  objectFormFieldsAdapter objectFormFields;
  exportScriptAdapter exportScript;
  exportShowAdapter exportShow;
  printOperationAdapter printOperation;
  loginAdapter login;
  // The lists are expanded as members here, so their macros must be back in the declaring form by
  // this line. Were the assignment form still in force, the struct would contain statements where
  // declarations belong and would not compile.
  VEY_PENDING_ADAPTERS
  VEY_APP_REST_ADAPTERS
  VEY_EDIT_ADAPTERS
  VEY_DELEGATED_ADAPTERS
};

namespace {

// The registrations in their order: the interface name and where its
// adapter is.
struct Registration {
  // Points at a string literal, so it stays valid for the whole run and needs no freeing.
  const char16_t* name;
  // A function that finds the adapter in a given Vey_appInterfaces, and not the address of an
  // adapter. The table can therefore be constant and serve whichever application's interfaces are
  // passed in.
  void* (*adapter)(Vey_appInterfaces& interfaces);
};
// Builds the name and the finder from one verb: quit gives u"quitApi" and a lambda returning the
// address of i.quit. The cast to K_quitApi* comes before the conversion to void* because whoever
// reads the registry can cast back just to the type that was put in, and knows the interface but
// not the adapter class. The lambda captures nothing, which is what lets it convert to a plain
// function pointer.
#define VEY_INTERFACE(verb) \
  { \
    u"" #verb "Api", [](Vey_appInterfaces& i) -> void* { return static_cast<K_##verb##Api*>(&i.verb); } \
  }
// An adapter can be reached by name only through an entry here; a member without one is built but
// not registered, while an entry without a member or with the wrong base fails to compile.
// formattedSelectionMetric stands twice, and both entries lead to the same member, so the second
// registration carries the same key and the same address as the first.
const Registration kRegistrations[] = {
    VEY_INTERFACE(quit),
    VEY_INTERFACE(jobService),
    VEY_INTERFACE(activeTable),
    VEY_INTERFACE(veyMessageDialog),
    VEY_INTERFACE(setLanguage),
    VEY_INTERFACE(setAppWindowType),
    VEY_INTERFACE(detachOrReattachWindowType),
    VEY_INTERFACE(activateWindowType),
    VEY_INTERFACE(arrangeWindows),
    VEY_INTERFACE(activateShow),
    VEY_INTERFACE(activeShowId),
    VEY_INTERFACE(activateShowAtIndex),
    VEY_INTERFACE(readdressUsingBlueprintAtIndex),
    VEY_INTERFACE(appCommand),
    VEY_INTERFACE(addAppWindow),
    VEY_INTERFACE(setSpecialInteractionMode),
    VEY_INTERFACE(addNewInactiveShow),
    VEY_INTERFACE(newShow),
    VEY_INTERFACE(closeShow),
    VEY_INTERFACE(addEvent),
    VEY_INTERFACE(addToPerShowParts),
    VEY_INTERFACE(addPerShowSetting),
    VEY_INTERFACE(addCameraKeyFrameOrPreset),
    VEY_INTERFACE(setCameraTracking),
    VEY_INTERFACE(getNetworkSyncChangeSummary),
    VEY_INTERFACE(loadCachedNetworkParts),
    VEY_INTERFACE(toggleBoolSetting),
    VEY_INTERFACE(setShowAllPositionToolTips),
    VEY_INTERFACE(enqueueCommandFromPrototype),
    VEY_INTERFACE(closeContextMenuOrChooserOrPreviewer),
    VEY_INTERFACE(adjustView),
    VEY_INTERFACE(contextMenuItemAction),
    VEY_INTERFACE(appWindow),
    VEY_INTERFACE(setTerrainDrawMode),
    VEY_INTERFACE(setModernRendererOutputPass),
    VEY_INTERFACE(syncManagerHasUnsavedChanges),
    VEY_INTERFACE(lockModels),
    VEY_INTERFACE(set3dNavigationMode),
    VEY_INTERFACE(lockSongs),
    VEY_INTERFACE(lockPositions),
    VEY_INTERFACE(setPositionDragMode),
    VEY_INTERFACE(setPerShowSetting),
    VEY_INTERFACE(setPerMachineSetting),
    VEY_INTERFACE(getPerMachineSetting),
    VEY_INTERFACE(setPerUserSetting),
    VEY_INTERFACE(getPerUserSetting),
    VEY_INTERFACE(perShowSetting),
    VEY_INTERFACE(perShowSettingOrMissing),
    VEY_INTERFACE(unsavedSessionSettingOrMissing),
    VEY_INTERFACE(formattedPerShowSetting),
    VEY_INTERFACE(numRepresentedSelectedPositions),
    VEY_INTERFACE(numRepresentedSelectedEvents),
    VEY_INTERFACE(modifyTerrain),
    VEY_INTERFACE(addModelInstance),
    VEY_INTERFACE(addSongInstance),
    VEY_INTERFACE(setCameraKeyFramesVisible),
    VEY_INTERFACE(addPart),
    VEY_INTERFACE(addPosition),
    VEY_INTERFACE(addBlueprint),
    VEY_INTERFACE(readdress),
    VEY_INTERFACE(exportShow),
    VEY_INTERFACE(exportScript),
    VEY_INTERFACE(saveShow),
    VEY_INTERFACE(openShow),
    VEY_INTERFACE(arrangePositions),
    VEY_INTERFACE(renamePosition),
    VEY_INTERFACE(makeIntoSequence),
    VEY_INTERFACE(duplicateIntoFlights),
    VEY_INTERFACE(makeIntoFanFormFields),
    VEY_INTERFACE(reverseOrder),
    VEY_INTERFACE(randomizeOrder),
    VEY_INTERFACE(adjustTimeline),
    VEY_INTERFACE(tableOperation),
    VEY_INTERFACE(filterBarOperation),
    VEY_INTERFACE(selectSimilar),
    VEY_INTERFACE(selectAllAtPosition),
    VEY_INTERFACE(selectAllAtModel),
    VEY_INTERFACE(invertSelectionOfEvents),
    VEY_INTERFACE(alignAtEarliest),
    VEY_INTERFACE(nthShowHasUnsavedChanges),
    VEY_INTERFACE(showIndex),
    VEY_INTERFACE(showIdAtIndex),
    VEY_INTERFACE(showTitle),
    VEY_INTERFACE(numShows),
    VEY_INTERFACE(applyAngleOperation),
    VEY_INTERFACE(makeFlightsIntoFansFormFields),
    VEY_INTERFACE(formattedSelectionMetric),
    VEY_INTERFACE(spreadOutEvenly),
    VEY_INTERFACE(spreadOutBasedOnEffectDurations),
    VEY_INTERFACE(spreadOutAccelerating),
    VEY_INTERFACE(combineAsChain),
    VEY_INTERFACE(combineAsGroup),
    VEY_INTERFACE(breakApartGroup),
    VEY_INTERFACE(selectGroupSubtreeNoFilter),
    VEY_INTERFACE(nonNullEffectiveGroupSignature),
    VEY_INTERFACE(renameGroup),
    VEY_INTERFACE(editGroup),
    VEY_INTERFACE(breakApartChain),
    VEY_INTERFACE(spreadOutWithEaseInOut),
    VEY_INTERFACE(stretchTotalDuration),
    VEY_INTERFACE(formattedSelectionMetric),
    VEY_INTERFACE(adjustTimes),
    VEY_INTERFACE(alignNearlyEqualTimes),
    VEY_INTERFACE(selectMissingChainRows),
    VEY_INTERFACE(unselectChainRows),
    VEY_INTERFACE(numSelectedFlights),
    VEY_INTERFACE(numSelectedFlightsOrChains),
    VEY_INTERFACE(playOrPause),
    VEY_INTERFACE(replacePart),
    VEY_INTERFACE(bestSelectedOrBoxedPart),
    VEY_INTERFACE(gotoTime),
    VEY_INTERFACE(fanOut),
    VEY_INTERFACE(selectAllRepresentedPositions),
    VEY_INTERFACE(selectAllRepresentedEvents),
    VEY_INTERFACE(removePositions),
    VEY_INTERFACE(selectIfUnselected),
    VEY_INTERFACE(selectBoxOrRowIfUnselected),
    VEY_INTERFACE(selectIfUnselectedAndSelectGroupsNoFilter),
    VEY_INTERFACE(objectFormFields),
    VEY_INTERFACE(operationFormFields),
    VEY_INTERFACE(updateDefaultSettingsFromUserInput),
    VEY_INTERFACE(applyOperation),
    VEY_INTERFACE(setProperties),
    VEY_INTERFACE(removeModels),
    VEY_INTERFACE(removeSongs),
    VEY_INTERFACE(propertyValueEditableText),
    VEY_INTERFACE(removePerShowSettings),
    VEY_INTERFACE(removeShow),
    VEY_INTERFACE(login),
    VEY_INTERFACE(selectParts),
    VEY_INTERFACE(effectChooserSelectParts),
    VEY_INTERFACE(paste),
    VEY_INTERFACE(duplicate),
    VEY_INTERFACE(offsetTimes),
    VEY_INTERFACE(copy),
    VEY_INTERFACE(cut),
    VEY_INTERFACE(del),
    VEY_INTERFACE(undo),
    VEY_INTERFACE(redo),
    VEY_INTERFACE(selectAll),
    VEY_INTERFACE(unselectAll),
    VEY_INTERFACE(getValue),
    VEY_INTERFACE(partsOperation),
    VEY_INTERFACE(importExportOperation),
    VEY_INTERFACE(convertBoxToRowSelection),
    VEY_INTERFACE(addRack),
    VEY_INTERFACE(addRacks),
    VEY_INTERFACE(printOperation),
    VEY_INTERFACE(layoutOperation),
    VEY_INTERFACE(callbackHandler),
    VEY_INTERFACE(handleDomEvent),
};
#undef VEY_INTERFACE

}  // namespace

namespace Vey_appRegistry {

// The caller receives ownership and must give the object back through deleteInterfaces. The struct
// is defined in this source file, so code elsewhere can hold a pointer to it but cannot construct
// or destroy it properly.
Vey_appInterfaces* newInterfaces(Vey_app* app) { return new Vey_appInterfaces(app); }

// Ends the life of the adapters and the edit host together. Registry values and the pointer from
// editHost() refer into this object and must not be used afterwards. A null pointer is accepted,
// as delete does nothing with it.
void deleteInterfaces(Vey_appInterfaces* interfaces) { delete interfaces; }

// Makes a new map on each call, from the interned interface name to the adapter's address. The map
// does not own the adapters: it holds bare addresses inside interfaces, which must therefore
// outlive any use of the map.
U_map* newRegistry(Vey_appInterfaces& interfaces) {
  U_map* registry = new U_map();
  // Runs through the table from the top, so the keys go in by table order, quitApi first.
  // Interning the name makes the key the same symbol that a lookup with an interned name will use.
  // Each finder is called here once, and its result is stored as a value.
  for (const Registration& r : kRegistrations)
    registry->setAtKey(U_val(U::internSymbol(r.name)), U_val(r.adapter(interfaces)));
  return registry;
}

// Lends the host that the edit adapters use, so that other code can run edit operations over the
// same view of the application. It lives as long as interfaces does.
Vey_editHostApi* editHost(Vey_appInterfaces& interfaces) { return &interfaces.editHost; }

// Counts table entries and not distinct names, so the repeated formattedSelectionMetric is counted
// twice and the result can be larger than the number of keys in the registry.
int32_t registrationCount() { return static_cast<int32_t>(sizeof kRegistrations / sizeof kRegistrations[0]); }

// Lists the verbs that go through Vey_editForwarding, drawn from the same list that makes their
// adapters, so the two cannot drift apart. The pointers refer to string literals and stay valid
// after the vector is gone.
std::vector<const char16_t*> forwardedVerbs() {
#undef VEY_EDIT_FORWARD
#undef VEY_EDIT_REST
#undef VEY_EDIT_REST_EVALUATOR
#undef VEY_EDIT_REST_PLATFORM
// Last meaning of the edit macros: a forwarding entry yields its name as a UTF-16 literal followed
// by a comma.
#define VEY_EDIT_FORWARD(verb) u"" #verb,
// The other three forms expand to nothing, so their entries vanish from the list and leave no
// stray comma behind.
#define VEY_EDIT_REST(verb, operation)
#define VEY_EDIT_REST_EVALUATOR(verb, operation)
#define VEY_EDIT_REST_PLATFORM(verb, operation)
  // The list expands to the 24 forwarded names, from u"alignAtEarliest" to
  // u"formattedSelectionMetric". The comma after the last name is allowed in a braced initialiser.
  // The order is that of VEY_EDIT_ADAPTERS and not that of the registrations.
  return {VEY_EDIT_ADAPTERS};
#undef VEY_EDIT_FORWARD
#undef VEY_EDIT_REST
#undef VEY_EDIT_REST_EVALUATOR
#undef VEY_EDIT_REST_PLATFORM
}

}  // namespace Vey_appRegistry
