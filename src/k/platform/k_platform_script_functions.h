// The platform script functions of every interpreter that needs them (each
// document's own, among others): the input built-ins handleInputEvent and
// handleDomEvent are defined here; the library below the application cannot
// name the application's functions, so the application installs one installer
// at start-up, and until it does only the input built-ins are defined.
#pragma once

class K_platformApi;
class U_evaluator;

using K_platformScriptInstaller = void (*)(U_evaluator* evaluator, K_platformApi* platform);

// Defines the input built-ins and, when an installer is set, the
// application's platform script functions in the interpreter.
void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform);
// Replaces the installer (null: none) and answers the previous one.
K_platformScriptInstaller setPlatformScriptInstaller(K_platformScriptInstaller installer);
