// The services the platform object makes or reaches in subsystems built above
// this library: the renderer and the particle-effect services, the desktop
// platform's OpenGL contexts and the session-event recorder. Each
// subsystem installs its entries into K_platformServices::installed() at
// start-up; a platform copies that table when it is made. An empty entry
// means the service is not available in this program (a test, a tool).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class K_nullPlatform;
class K_printerApi;
class K_windowApi;
class K_glContext;
class K_fileDialogProvider;
class K_messageBoxProvider;
class K_userInputProvider;
class K_sessionEventRecorder;
class K_rendererApi;
class Renderer;
class Vey_parseCache;
class Vey_launchDefCompiler;
class Vey_particleDefinitionBuilder;
class Vey_particleStaticData;

struct K_platformServices {
  // Particle effects, renderer and models. The renderer is made only while
  // the master OpenGL context exists, and destroyed with it current.
  std::function<std::shared_ptr<Renderer>(K_platformApi*)> makeRenderer;
  // The renderer as the 3D canvases drive it (k_renderer_api.h): the shared
  // renderer's face, or empty while there is none.
  std::function<std::shared_ptr<K_rendererApi>(K_platformApi*)> rendererApi;
  std::function<std::shared_ptr<Vey_parseCache>(K_platformApi*)> makeParseCache;
  std::function<std::shared_ptr<Vey_launchDefCompiler>(K_platformApi*)> makeLaunchDefCompiler;
  std::function<std::shared_ptr<Vey_particleDefinitionBuilder>(K_platformApi*)> makeParticleDefinitionBuilder;
  // From the value of app/vdl_props.txt, which the factory reads.
  std::function<std::shared_ptr<Vey_particleStaticData>(K_platformApi*)> makeParticleStaticData;

  // OpenGL contexts: the process's master context (null when OpenGL could not
  // start), the context current on this thread, and making one current.
  std::function<K_glContext*()> masterGlContext;
  std::function<K_glContext*()> currentGlContext;
  std::function<void(K_glContext*)> makeGlContextCurrent;
  // The GL call hook's glUseProgram flags: whether the last one raised a GL
  // error, whether any did since the flag was last cleared, and clearing it
  // (the renderer does at the start of every frame).
  std::function<bool()> lastGlUseProgramFailed;
  std::function<bool()> anyGlUseProgramFailed;
  std::function<void()> clearGlUseProgramFailed;
  // Compares the GL objects the current context knows with the live handles
  // of the renderer's registries, logging each difference.
  std::function<void()> auditGlObjects;

  // The session-event recorder and how an event reaches it.
  std::function<std::shared_ptr<K_sessionEventRecorder>(K_platformApi*)> makeSessionEventRecorder;
  std::function<void(K_sessionEventRecorder&, U_symbol* eventName, const U_val& data)> recordSessionEvent;
  // The data of the recorder's first event, sessionStart: the session,
  // machine and build ids, made here at the latest. The session services fill
  // this entry of installed() when the program loads, so that every platform
  // starts its events with them.
  std::function<U_val(K_platformApi*)> sessionStartData;

  // The open and save dialogs: scripted answers in tests, a real dialog for
  // people. Without one the dialogs answer cancelled.
  std::shared_ptr<K_fileDialogProvider> fileDialogs;
  // The platform script object's event operation on documents
  // (handleDomEventOptionalArgs, args [event map, window id]); the document
  // library fills this entry of installed() when the program loads. Without
  // one the operation only answers true.
  std::function<U_val(K_platformApi*, U_array* args)> domEventOperation;
  // The headless platform's windows and printers (K_nullWindow); the
  // document library fills these entries of installed() when the program
  // loads. Without them the headless platform makes none.
  std::function<K_windowApi*(K_nullPlatform*, K_windowApi* parent)> makeHeadlessWindow;
  std::function<K_printerApi*(K_nullPlatform*)> makeHeadlessPrinter;
  // Message boxes (k_message_box.h): scripted answers in tests, a window of
  // the desktop platform for people. Without one they go to standard error.
  std::shared_ptr<K_messageBoxProvider> messageBoxes;
  // Waiting dialogs and script message boxes (k_user_input_provider.h):
  // scripted answers in tests. Without one they open their window.
  std::shared_ptr<K_userInputProvider> userInputs;

  // The table subsystems fill at start-up.
  static K_platformServices& installed();
};

// The audio engine hands each of its log messages to this function when one
// is set. The platform sets it for its lifetime.
extern std::function<void(const std::string& message)> audiere_log_endpoint;
