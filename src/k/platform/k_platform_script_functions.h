// The hook through which the application's platform script functions reach
// every interpreter that needs them (each document's own, among others). The
// library below the application cannot name those functions, so the
// application installs one installer at start-up; until it does, installing
// defines nothing.
#pragma once

class K_platformApi;
class U_evaluator;

using K_platformScriptInstaller = void (*)(U_evaluator* evaluator, K_platformApi* platform);

// Defines the platform script functions in the interpreter (nothing while no
// installer is set).
void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform);
// Replaces the installer (null: none) and answers the previous one.
K_platformScriptInstaller setPlatformScriptInstaller(K_platformScriptInstaller installer);
