// The operation forms' dispatch by keyword, and the forms that describe the
// show and its firing system: show information, firing system and module
// type, the fill-down start address, the custom module and the addressing
// and CSV export blueprint choices. Their choices come from the firing
// catalogue the application holds and the show's per-show settings; the
// dialog keeps them in step while open (handleAddressingDialogEvent).
#include "app/addressing/vey_addresser.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/session/forms/vey_session_forms.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_form_fields.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_form_description.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// Turns a dialog keyword into its list of fields and builds the forms for show settings. The
// dispatcher starts from the error symbol and replaces it with the builder's answer, so a
// builder's refusal reaches the caller unchanged. Selector lists come from the addresser or, for
// blueprints, from the show, and a stored choice is preselected only if its list offers it. Lists
// that depend on another choice, such as module types and time units, are fetched after the firing
// system has been settled.
U_val keyword(const U_symbolConstant& k) { return U_val(k.get()); }

// Each entry of a choice list is an array with its key symbol first. The answer is null for a
// value that is not an array, an empty list, or a first entry without such a symbol.
U_symbol* firstChoiceKey(const U_val& list) {
  U_array* first = list.isArray() && list.getArrayZ()->length() > 0 ? list.getArrayZ()->arrayAtIndexZ(0) : nullptr;
  return first ? first->symbolAtIndexZ(0) : nullptr;
}

// The choice when the list offers it, else the list's first.
U_symbol* offeredOrFirst(const U_val& list, U_symbol* choice) {
  // Still null when the list is empty, so callers may hand a null choice on to the selector.
  return choice && Vey_form::choicesHaveKey(list, choice) ? choice : firstChoiceKey(list);
}

// [key label choice :width w :menuItemHeightRemp 2.5 :selectorValues list
// :selectorValue choice :class cls].
void appendSelector(U_array* f, U_symbol* key, const char16_t* label, U_symbol* choice, const U_val& list, double width,
                    U_symbol* cls) {
  // The choice is written twice, as the field's value and as the selectorValue option, and the two
  // must agree. The class is separate from the key because the custom module form uses another
  // form's class.
  K_dialog::appendFormOption(
      f, key, label, U_val(choice),
      U_val::newArray({keyword(S::kw_width), U_val(width), keyword(S::kw_menuItemHeightRemp), U_val(2.5),
                       keyword(S::kw_selectorValues), list, keyword(S::kw_selectorValue), U_val(choice),
                       keyword(S::kw_class), U_val(cls)}));
}

}  // namespace

U_val Vey_sessionForms::operationFormFields(U_val* out, U_array* args) {
  *out = U_val(S::error.get());
  // Missing arguments count as a missing keyword and leave the error symbol in place.
  U_symbol* k = args ? args->symbolAtIndexZ(0) : nullptr;
  // Without a show each dialog is refused here, even those whose builders make do without one.
  if (!k || !s_.show()) return *out;
  // Two keywords share this builder; the flag decides whether the descriptive fields come before
  // the firing system.
  if (k == S::kw_showInformation.get() || k == S::kw_firingSystemAndModuleType.get()) {
    *out = showInformationFormFields(k == S::kw_showInformation.get());
  } else if (k == S::kw_fillDownStartAddress.get()) {
    *out = fillDownStartAddressFormFields();
  } else if (k == S::kw_customModule.get()) {
    *out = customModuleFormFields();
  } else if (k == S::kw_addressingBlueprint.get() || k == S::kw_csvExportBlueprint.get()) {
    *out = blueprintChoiceFormFields(k == S::kw_csvExportBlueprint.get());
  } else if (k == S::kw_makeFlightsIntoChains.get() || k == S::kw_duplicateIntoFlights.get() ||
             k == S::kw_duplicateIntoPairs.get() || k == S::kw_duplicateWithOffsets.get() ||
             k == S::kw_duplicateIntoChains.get()) {
    *out = duplicatingFormFields(k);
  } else if (k == S::kw_makeIntoLetters.get() || k == S::kw_makeIntoVerticalLetters.get()) {
    *out = lettersFormFields(k == S::kw_makeIntoVerticalLetters.get());
  } else if (k == S::kw_accelerating.get() || k == S::kw_withEaseInOut.get() || k == S::kw_evenly.get()) {
    *out = spreadingFormFields(k);
  } else if (k == S::kw_makeIntoSequence.get() || k == S::kw_makeFlightsIntoSequences.get()) {
    *out = sequenceFormFields(k == S::kw_makeFlightsIntoSequences.get());
  }
  return *out;
}

// Without the information part, just the firing system and module type selectors remain.
U_val Vey_sessionForms::showInformationFormFields(bool withInformation) {
  const Vey_perShowSettingsRecord* settings = nullptr;
  int changeCount = 0;
  // Both the status and the pointer are tested, since the code below reads the record directly.
  if (!s_.show() || s_.show()->settings().perShowSettings(&settings, &changeCount) != Ok || !settings)
    return U_val(S::error.get());
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  if (withInformation) {
    // sameLine puts each optional value beside its field name, and spaceAfter on the last row sets
    // the descriptive fields apart from the selectors.
    const struct {
      U_symbol* key;
      const char16_t* label;
      double width;
      bool sameLine, spaceAfter;
    } kInformation[] = {
        {S::showName.get(), u"||Show name", 40, false, false},
        {S::showDate.get(), u"||Show date", 20, false, false},
        {S::showLocation.get(), u"||Location", 20, false, false},
        {S::showOptionalFieldName1.get(), u"||Optional field name #1", 10, false, false},
        {S::showOptionalFieldValue1.get(), u"||Value", 20, true, false},
        {S::showOptionalFieldName2.get(), u"||Optional field name #2", 10, false, false},
        {S::showOptionalFieldValue2.get(), u"||Value", 20, true, true},
    };
    for (const auto& e : kInformation) {
      U_val value;
      s_.show()->settingValueOf(&value, e.key);
      // A setting that holds a symbol or no text shows as an empty field instead of refusing the
      // form.
      const char16_t* text = value.isSymbol() ? nullptr : value.stringOrArrayStringBuffer();
      U_val extras = U_val::newArray({keyword(S::kw_width), U_val(e.width), keyword(S::kw_class), U_val(e.key)});
      if (e.sameLine) extras.push(keyword(S::kw_sameLine));
      if (e.spaceAfter) extras.push(keyword(S::kw_extraSpaceAfter));
      K_dialog::appendFormOption(f, e.key, e.label, U_val::newText(text ? text : u""), extras);
    }
  }
  // Without an application or addresser the lists are empty, and the form still opens with nothing
  // to choose.
  Vey_addresser* addresser = s_.app() ? s_.app()->addresser() : nullptr;
  U_val controllers = addresser ? addresser->controllerChoices() : U_val::newArray();
  // The firing system is worked out from the stored default module type, so with no such type the
  // lookup is skipped and the first controller is used.
  U_symbol* controller =
      settings->defaultModuleType && addresser
          ? addresser->controllerTypeOfModuleType(settings->defaultModuleType, settings->customModuleControllerType)
          : nullptr;
  // A default module type of a controller the list does not offer (no
  // exporter writes for it) starts the form on the first one.
  if (!controller || !Vey_form::choicesHaveKey(controllers, controller)) controller = firstChoiceKey(controllers);
  appendSelector(f, S::controllerType.get(), u"||Firing system", controller, controllers, 30, S::controllerType.get());
  // Applies to the last item, so it must directly follow the firing system selector.
  K_dialog::appendToLastItem(f, keyword(S::kw_extraSpaceAfter));
  // Must come after the fallback above, because the list belongs to the controller finally chosen.
  // If the first controller replaced the stored one and its list lacks the stored module type, the
  // form starts on that list's first module.
  U_val modules = addresser ? addresser->moduleTypeChoices(controller) : U_val::newArray();
  appendSelector(f, S::moduleType.get(), u"||Module or slat type", offeredOrFirst(modules, settings->defaultModuleType),
                 modules, 30, S::moduleType.get());
  return fields;
}

// The two addresses start at "0" whatever the show holds; only the backfilling box reflects a
// stored setting. The per-show record is not read, so the show is the sole precondition.
U_val Vey_sessionForms::fillDownStartAddressFormFields() {
  if (!s_.show()) return U_val(S::error.get());
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  K_dialog::appendFormOption(f, S::fillDownStartRailAddress.get(), u"||Rail address", U_val::newText(u"0"),
                             U_val::newArray({keyword(S::kw_width), U_val(20)}));
  K_dialog::appendFormOption(f, S::fillDownStartPinAddress.get(), u"||Pin address", U_val::newText(u"0"),
                             U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_extraSpaceAfter)}));
  U_val allowed;
  s_.show()->settingValueOf(&allowed, S::addressingFillDownBackfillingAllowed.get());
  // Ticked only for a stored boolean true; a missing setting or a value of another type leaves the
  // box clear.
  K_dialog::appendFormOption(f, S::addressingFillDownBackfillingAllowed.get(), u"||Backfilling allowed",
                             U_val(allowed.isBool() && allowed.getBoolZ()),
                             U_val::newArray({keyword(S::kw_isCheckbox), U_val(true), keyword(S::kw_class),
                                              U_val(S::addressingFillDownBackfillingAllowed.get()),
                                              keyword(S::kw_footnoteRow), keyword(S::kw_labelFollowsField)}));
  return fields;
}

// Edits the custom module's firing system, rail address template and time unit, each starting from
// the per-show record where its stored value can be used.
U_val Vey_sessionForms::customModuleFormFields() {
  const Vey_perShowSettingsRecord* settings = nullptr;
  int changeCount = 0;
  if (!s_.show() || s_.show()->settings().perShowSettings(&settings, &changeCount) != Ok || !settings)
    return U_val(S::error.get());
  Vey_addresser* addresser = s_.app() ? s_.app()->addresser() : nullptr;
  U_val controllers = addresser ? addresser->controllerChoices() : U_val::newArray();
  // The order of the tests below matters: without an addresser the list is empty, so the offer
  // test fails before the addresser is dereferenced. A stored controller that is offered but has
  // no rail address template also gives way to the first one.
  U_symbol* stored = settings->customModuleControllerType;
  // Offered and known: a controller the catalogue has a template for.
  U_symbol* controller =
      stored && Vey_form::choicesHaveKey(controllers, stored) && addresser->railAddressTemplateOfController(stored)
          ? stored
          : firstChoiceKey(controllers);
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  // The key is the custom module's own, but the class is the one the show information form gives
  // its firing system selector.
  appendSelector(f, S::customModuleControllerType.get(), u"||Firing system", controller, controllers, 30,
                 S::controllerType.get());
  // A null or empty stored template starts the field on the fixed pattern.
  const char16_t* rat = settings->railAddressTemplateText();
  K_dialog::appendFormOption(f, S::customModuleRailAddressTemplate.get(), u"||Rail address template",
                             U_val::newText(rat && rat[0] ? rat : u"#999-#32"),
                             U_val::newArray({keyword(S::kw_width), U_val(20), keyword(S::kw_class),
                                              U_val(S::customModuleRailAddressTemplate.get())}));
  // Time units are asked of the catalogue type, not of the general addresser. The cast gives null
  // for a null addresser or one of another type, and the list is then empty.
  auto* catalogue = dynamic_cast<Vey_firingCatalogue*>(addresser);
  U_val units = catalogue ? catalogue->timeUnitChoices(controller) : U_val::newArray();
  // The units were fetched for the controller chosen above, so a stored unit that this controller
  // lacks is replaced by its first.
  appendSelector(f, S::customModuleTimeUnit.get(), u"||Time unit",
                 offeredOrFirst(units, settings->customModuleTimeUnit), units, 30, S::timeUnit.get());
  return fields;
}

// One selector serves both dialogs; the flag picks the key, the label and the stored choice.
U_val Vey_sessionForms::blueprintChoiceFormFields(bool csvExport) {
  const Vey_perShowSettingsRecord* settings = nullptr;
  int changeCount = 0;
  if (!s_.show() || s_.show()->settings().perShowSettings(&settings, &changeCount) != Ok || !settings)
    return U_val(S::error.get());
  // CSV export chooses among the addressing blueprints too.
  U_val choices = s_.show()->blueprintChoicesOfType(S::addressing.get());
  // Unlike the other selector forms, this one is refused when its list has nothing to offer.
  if (!firstChoiceKey(choices)) return U_val(S::error.get());
  // The key and the stored value must be picked by the same flag, or the dialog would open on the
  // other dialog's choice.
  U_symbol* key = csvExport ? S::csvExportBlueprint.get() : S::addressingBlueprint.get();
  U_symbol* stored = csvExport ? settings->csvExportBlueprint : settings->defaultAddressingBlueprint;
  U_val fields = U_val::newArray();
  appendSelector(fields.getArrayZ(), key, csvExport ? u"||CSV export blueprint" : u"||Addressing Blueprint",
                 offeredOrFirst(choices, stored), choices, 30, key);
  return fields;
}
