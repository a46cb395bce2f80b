// The platform script functions of every interpreter that needs them (each
// document's own, the console program's, among others): the input built-ins
// handleInputEvent and handleDomEvent, and the platform's own functions
// (window, display, print, cd, pwd, appDirectory, clipboard, setClipboard,
// clearClipboard, readBinaryFile, readTextFile, openFolder,
// parentDirectoryFromPath, profile and speed), which find the platform in the
// interpreter's platform_. The library below the application cannot name the
// application's functions, so the application installs one installer at
// start-up.
#pragma once

class K_platformApi;
class U_evaluator;

using K_platformScriptInstaller = void (*)(U_evaluator* evaluator, K_platformApi* platform);

// Defines the input built-ins, the platform's functions and, when an
// installer is set, the application's platform script functions in the
// interpreter.
void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform);
// Replaces the installer (null: none) and answers the previous one.
K_platformScriptInstaller setPlatformScriptInstaller(K_platformScriptInstaller installer);
