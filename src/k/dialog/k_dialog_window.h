// Dialog windows: every dialog (input boxes, forms, message boxes, progress
// boxes) is a KML document built from an options array (the message text
// first, then keyword options) and shown in a window of its own with the
// dialog style sheets, sized and centred on the layout monitor in the
// user's language, with its opening sound. Also the operations that change
// an open dialog in place (the progress bar and its two messages, span
// texts) and the switches of the interface sound player (uiSoundPlayer_).
// The user's answer is read from the finished document by the waiting
// dialogs, not here.
#pragma once

#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_windowApi;
class U_evaluator;

namespace K_dialog {

// The dialog's document ([kml [body ...]]), or undefined when element 0 is
// no text.
U_val newDialogKml(U_evaluator* ev, const U_array* options);
// Opens the dialog: its window value, or the symbol error (nothing is left
// open then).
U_val newDialog(K_platformApi* platform, U_evaluator* ev, const U_array* options);
// Sets the window's language and translated :title, and places it: the
// client area 525 x 326 points (at most 0.95 of the monitor) unless :width,
// :height (pixels) or :widthPoints, :heightPoints say otherwise, centred on
// the first layout monitor (never left of its left edge, at least 30 pixels
// below its top) unless both :x and :y are numbers. Without a layout monitor
// the window keeps its place. Ok.
int newDialogWindow(K_platformApi* platform, U_evaluator* ev, K_windowApi* window, const U_array* options);

// 1 when the window is gone or closed, or the dialog has no such element.
int setProgressDialogFraction(U_evaluator* ev, const U_val& windowValue, double fraction);
// The big message is translated, the small one shown as it is; null shows
// an empty line.
int setProgressDialogMessages(U_evaluator* ev, const U_val& windowValue, const char16_t* big, const char16_t* small);
// The user's answer to an open dialog: the symbol cancel once its window is
// closed or its Cancel button was applied. 1 (nothing answered) for a value
// that is no dialog, or while nothing is applied. The answers of the other
// buttons are read by the dialogs that wait for them.
int dialogResult(U_evaluator* ev, const U_val& windowValue, U_val* out);
// The translated text in place of the first child of the element's first
// child; 1 for a value that is no text or an element without those.
int setSpanTextTranslated(U_evaluator* ev, K_domApi* dom, U_map* element, const U_val& text);
// The text (untranslated) in place of the text of the span that is the first
// child of the first element with the class; 1 without one.
int setSpanTextOfClass(K_domApi* dom, U_symbol* cls, const char16_t* text);

// Through uiSoundPlayer_; 1 (nothing done) without a player.
int playUiSound(U_evaluator* ev, U_symbol* sound, const U_val& argument);
int setUiSoundsDisabled(U_evaluator* ev, bool disabled);
bool uiSoundsDisabled(U_evaluator* ev);

}  // namespace K_dialog
