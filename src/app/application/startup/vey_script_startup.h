// The script start-up: what the evaluator must hold before the first
// command. The platform's built-ins, the GUI services, the default per-user
// settings, the interface's message texts and character sets, the
// application main's own built-ins, and the script functions of
// kml/vey_script_functions.us, evaluated at once and again whenever the
// file is saved. In the interactive program it also queues the command
// that starts the application.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class U_evaluator;
class Vey_guiServices;

namespace Vey {

// The application file of the script functions.
inline constexpr char16_t kScriptFunctionsFile[] = u"kml/vey_script_functions.us";

// Binds the globals in the evaluator's current environment; in GUI mode
// also appends [progn [corvel]] to the command queue (commandQueue_). The
// services it made go to *services when asked. Always 0.
int init_script_globals(U_evaluator* evaluator, K_platformApi* platform, bool guiMode,
                        Vey_guiServices** services = nullptr);

// Evaluates the script-function file and keeps a listener (bound as
// apply_script_functions_listener) that evaluates it again after each
// change. Only a file that reads as exactly one value is evaluated: a file
// that does not read, or is half written, leaves the earlier definitions as
// they were. A failure is logged with the file's name.
void apply_script_functions(U_evaluator* evaluator, K_platformApi* platform);

// The default per-user settings map, read from its one text.
U_val newDefaultStationPrefs();
// The settings' emToPoints as a real; 5 when it is missing or no number.
double emToPointsOf(const U_val& prefs);

}  // namespace Vey
