// addRacks: the show's events matched to the rack parts of the active
// effects collection, and the racks added to the layout, or only what that
// would do reported (the error, warning, details and preflight texts), or
// the unused racks removed first. Everything one call changes is one undo
// step. Texts keep their "||" and "{{ }}" for the interface to translate.
#pragma once

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_addRacksCommand {

// The texts, formatted with U::format.
constexpr const char16_t* kRemovalWarning = u"||Racks to be removed {{~p}}.\nContinue?";
constexpr const char16_t* kNoSelectedRacks = u"||No racks are selected in Effects window.";
constexpr const char16_t* kNoRacks =
    u"||Effects window does not contain any racks.\nPlease choose 'Generic effects' or another collection that has "
    u"racks using the blue selector in the upper right of the Effects window, and try again.\nYou can define your "
    u"own racks with 'Racks > Create rack...'.";
constexpr const char16_t* kLeftoverWarning =
    u"||Because of the matching requirements, {{~p}} devices will remain without racks.  Does the Effects window "
    u"contain the racks you want to use?\nClick 'Details' for more information.  Or you can continue to add racks "
    u"for the matching devices, or cancel to examine the script.\nIf you cancel, the rows in the script without "
    u"racks will be left selected so you can identify them.";
constexpr const char16_t* kTotalAdded = u"||Total racks added: {{~p}}";

// Appends the rows of the active collection's parts session (the show's own
// while collection 2 is active) whose partType is rack, only the selected
// ones when asked. 1 without a collection.
int collectRackParts(Vey_editHostApi* host, U_array* out, bool onlySelected);

U_val addRacks(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_addRacksCommand
