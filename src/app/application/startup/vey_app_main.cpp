// The application main: brings up the platform and the script evaluator, runs
// the read-eval-print loop, and tears everything down in a fixed order.
#include <clocale>

#include "app/application/importers/vey_app_model_loader.h"
#include "app/application/importers/vey_app_parts_importer.h"
#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/scene/vey_show_scene_adapter.h"
#include "app/application/startup/vey.h"
#include "app/application/startup/vey_graphics_checks.h"
#include "app/application/startup/vey_script_startup.h"
#include "app/application/vey_app.h"
#include "app/application/vey_background_task_timer.h"
#include "app/collections/vey_collections_install.h"
#include "app/core/vey_gui_services.h"
#include "app/design/vey_design_window.h"
#include "app/layout/vey_layout_install.h"
#include "app/network/vey_satellite_ground.h"
#include "app/network/vey_sync_manager.h"
#include "app/preview/vey_vdl_previewer.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_song_import.h"
#include "k/dialog/k_dialog_operations.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_app_folders.h"
#include "k/platform/desktop/k_crash_report.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_conversation_api.h"
#include "k/platform/k_message_box.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_repl.h"
#include "k/session/k_session_event_recorder.h"
#include "k/session/k_session_log.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/k_renderer_host_api.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// How long the platform may go on handling messages at shutdown.
constexpr int kShutdownPumpMs = 5000;

struct AppState {
  U_array* appWindows = nullptr;
  K_platformApi* platform = nullptr;
  // The platform's console: the loop's commands and its output.
  K_conversationApi* conversation = nullptr;
  U_evaluator* evaluator = nullptr;
  Vey_guiServices* guiServices = nullptr;
};

// ~p: the folder that cannot be written.
const char16_t kCacheFolderMessage[] =
    u"Error:  Corvel3D was not able to write to its cache folder\n\n~p\n\nThis usually means the folder, or one "
    u"above it, belongs to another user or is not writable. Give it to your user (chown -R \"$USER\" on the folder) "
    u"or make it writable (chmod -R u+rwX), or point CORVEL3D_USER_DIR at a folder of your own.";

// The platform, its log and crash handler, the cache folders and the
// graphics checks: false when start-up ends here.
bool startPlatform(AppState* app) {
  // The platform copies the service table when it is made.
  K_sessionEventRecorder::installService(K_platformServices::installed());
  K_desktopPlatform::installDialogsInto(K_platformServices::installed());
  installGlContextServices(K_platformServices::installed());
  installRendererService(K_platformServices::installed());
  installRendererHostService(K_platformServices::installed());
  installParticleServices(K_platformServices::installed());
  app->platform = K_desktopPlatform::newPlatform();
  if (!app->platform) {
    U_LOG(u"app_main(): the platform could not be created");
    return false;
  }
  app->conversation = K_desktopPlatform::conversationOf(app->platform);
  U_LOG(u"appDirectory: ~p", U_val(app->platform->appDirectoryPath()));
  K_sessionLog::openLogFile(*app->platform);
  // From here on a crash leaves a crash log beside the session log.
  K_crashReport::start();
  app->platform->sessionEventRecorder();
  K_sessionLog::deleteOldLogFiles(*app->platform);
  if (U_val folder; !K_appFolders::checkTempFolders(*app->platform, &folder)) {
    U_val message = U_val::newFormatted(kCacheFolderMessage, folder.isDefined() ? folder : U_val(u"?"));
    U_LOG(u"~p", message);
    K_messageBoxRequest request;
    request.title = u"Corvel3D";
    request.text = message.getWcsPermissive();
    request.icon = K_messageBoxIcon::ErrorIcon;
    K_showMessageBox(app->platform, request);
    return false;
  }
  U_val info;
  app->platform->systemInfo(&info);
  U_map* event = new U_map();
  event->setAtKey(S::systemInfo.get(), info);
  app->platform->recordSessionEvent(S::systemInfo.get(), U_val(false, event));
  Vey::DisplayDeviceFacts facts = Vey::primaryDisplayDeviceFacts(info);
  Vey::logPrimaryDisplayDevice(facts);
  Vey::GlAccess gl = Vey::desktopGlAccess();
  if (Vey::checkKnownBadDriver(app->platform, facts, gl) == Vey::DriverVerdict::Quit) return false;
  Vey::logDisplayDevices(info);
  Vey::checkIntelHd4000(facts, gl);
  return true;
}

// The evaluator and the scripts' globals; in GUI mode the command that
// starts the application waits on the queue.
void createEvaluator(AppState* app, bool guiMode) {
  Vey_app::installCorvelAppOperation();
  Vey::installAppNeighbours(Vey_appFactories::installed());
  Vey_sceneFunctions::install([](void* object) -> Vey_appApi* { return &static_cast<Vey_app*>(object)->face(); });
  K_dialog::installOperations();
  K_tableEdit::installOperations();
  Vey_vdlPreviewers::install();
  app->evaluator = new U_evaluator();
  app->evaluator->setVariable(S::commandQueue_, U_val(true, app->conversation->commandQueue()), false);
  app->evaluator->setVariable(S::appWindows_, U_val(true, app->appWindows), false);
  Vey::init_script_globals(app->evaluator, app->platform, guiMode, &app->guiServices);
}

// The services this start-up made go, whatever a script bound to the name
// meanwhile: the binding is never trusted as a pointer to free.
void destroyGuiServices(AppState* app) {
  if (Vey_guiServices::isLive(app->guiServices)) delete app->guiServices;
  app->guiServices = nullptr;
  app->evaluator->setVariable(S::internalCorvelGuiServices, U_val(static_cast<void*>(nullptr)), false);
}

void shutDown(AppState* app) {
  if (app->evaluator) {
    destroyGuiServices(app);
    app->conversation->commandQueue()->setLength(0);
    app->appWindows->setLength(0);
    app->evaluator->setVariable(S::corvel_, U_val(), false);
    // The script-function file's listener holds the evaluator: it goes
    // before the evaluator does, whatever else keeps the environment.
    app->evaluator->setVariable(S::apply_script_functions_listener, U_val(), false);
    U::countApiObjects(app->evaluator->globalEnv_);
    U::deleteEvaluator(app->evaluator);
  }
  if (app->platform) {
    // Events of this session reach the database, and the service if it
    // answers in time; what it does not take waits for the next session.
    if (std::shared_ptr<K_sessionEventRecorder> recorder = app->platform->sessionEventRecorder())
      recorder->flushToNetwork();
    app->platform->pumpMessage(kShutdownPumpMs);
    K_platformApi::releasePlatform(&app->platform);
    K_desktopPlatform::pumpWindowMessages(kShutdownPumpMs);
  }
  U_array::release(app->appWindows);
}

}  // namespace

void Vey::installAppNeighbours(Vey_appFactories& factories) {
  Vey_app::installStoresAndSessions(factories);
  installAppModelLoader(factories);
  installAppAudioImporter(factories);
  installAppPartsImporter(factories);
  installAppPlayback(factories);
  installBackgroundTaskTimers(factories);
  installSessionMenus(factories);
  Vey_appDesignWindow::install(factories);
  installAppShowRenderer(factories);
  Vey_layoutViews::install(factories);
  Vey_effectCollections::install(factories);
  installAppSyncManager(factories);
}

void Vey::selectLocale() {
  const char* chosen = std::setlocale(LC_ALL, "en_US.UTF-8");
  if (!chosen) chosen = std::setlocale(LC_ALL, "C.UTF-8");
  if (!chosen) chosen = std::setlocale(LC_ALL, nullptr);
  U_LOG(u"locale: ~p", U_val::newTextFromUtf8(chosen));
}

bool Vey::startForTests() {
  // Never shut down: the programs that use it end by crashing.
  static AppState app;
  app.appWindows = new U_array();
  if (!startPlatform(&app)) return false;
  createEvaluator(&app, false);
  return true;
}

void Vey::app_main(bool consoleMode) {
  U::writeConsole(u"Corvel 3D console\n");
  AppState app;
  app.appWindows = new U_array();
  if (startPlatform(&app)) {
    createEvaluator(&app, !consoleMode);
    U::repl(app.platform, app.evaluator, app.conversation, u"q");
  }
  shutDown(&app);
}
