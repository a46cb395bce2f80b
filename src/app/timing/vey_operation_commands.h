// The operation dialogs of the script table as commands: the fields of a
// dialog's form, and the submitted form turned into the keyword arguments
// of the operation it stands for (spreading, sequences, fans, flights,
// letters, address locks and hiding, the custom module's defaults), which
// is then called. The render and sound-track forms write their values
// through the application instead. Each answers error without an active
// show (the import settings form excepted).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;

namespace Vey_operationCommands {

// The longest name a position list may give; longer ones are skipped.
constexpr uint32_t kMaxPositionNameLength = 511;

// [:importSettings fileType] the import settings form (no show needed);
// else [keyword options...] the form of that operation's dialog, built by
// the script session. The field array, or error.
U_val operationFormFields(Vey_editHostApi* host, U_array* args);

// The map from each comma-separated name of the text (trimmed, an empty
// name between two commas counting as one) to its index among the names
// taken; a name longer than kMaxPositionNameLength is skipped.
U_val positionListOrderMap(const char16_t* text);

// The operation's arguments from submitted form values [[key value] ...]:
// booleans, symbols and texts (read as reals, the devices as an integer)
// become keywords with their values, the duration the first positional
// element; an unreadable number adds nothing.
U_val operationArguments(Vey_editHostApi* host, U_array* formValues);

// [formValues :writeMovieRenderFormFieldValues map ...] (and the sound-track
// and custom render settings forms), or [formValues :operation flags...]:
// the result of the operation called, or error.
U_val applyOperation(Vey_editHostApi* host, U_array* args);

// The letters (or the vertical letter pattern) of the options written by
// the selected events of the script table: ok or error.
U_val makeIntoLetters(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_operationCommands
