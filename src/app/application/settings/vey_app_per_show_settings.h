// Vey_appPerShowSettings: the settings of the active show as the
// application's commands reach them: the defaults a new or opened show
// receives, get, set (a duration read as a time among them), add and
// remove, the formatted values, the render forms and their custom render
// settings fields, the renderer output pass, the sky and ground images every
// renderer takes, and the default configuration new shows start from. The
// per-machine and per-user settings it reads are the settings service's;
// the rest comes through Vey_appPerShowSettingsHost.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

class U_array;
class U_map;
class Vey_appSettingsService;
class Vey_show;
class Vey_showRenderer;
struct U_symbol;

// What the per-show settings ask of the application: the shows, the windows
// and menus that follow a changed setting, the tick, the app window's type,
// and the one show renderer.
class Vey_appPerShowSettingsHost {
 public:
  virtual Vey_show* activeShow() = 0;
  virtual std::vector<Vey_show*> openShows() = 0;
  virtual void invalidateWindows() = 0;
  virtual void invalidateMenus() = 0;
  virtual void setTickTimerActive(bool active) = 0;
  virtual int setAppWindowType(U_symbol* type) = 0;
  virtual std::shared_ptr<Vey_showRenderer> sharedShowRenderer() = 0;
  // A new show renderer in place of the current one; false, and nothing
  // changes, when the application makes none.
  virtual bool replaceShowRenderer() = 0;
  virtual ~Vey_appPerShowSettingsHost() = default;
};

class Vey_appPerShowSettings {
 public:
  Vey_appPerShowSettings(Vey_appPerShowSettingsHost* host, Vey_appSettingsService* settings)
      : host_(host), settings_(settings) {}
  Vey_appPerShowSettings(const Vey_appPerShowSettings&) = delete;
  Vey_appPerShowSettings& operator=(const Vey_appPerShowSettings&) = delete;

  // The defaults, the scratch keys of admin mode and the machine's render
  // switches into the show; keep leaves the values the show holds (the
  // switches excepted). A duration of -1 is 120000 ms.
  int initialPerShowSettings(Vey_show* show, bool keep, int32_t durationMs);
  // Ok with the active show's setting when it is an int; 1 otherwise.
  int perShowSettingInt(int32_t* out, U_symbol* key);
  // The setting as a number ("~p"), the fallback outside [minimum, maximum],
  // for NaN, for no number and without a show.
  U_val formattedPerShowSettingNumber(U_symbol* key, double fallback, double minimum, double maximum);
  // Appends the render settings fields (the first three left out for the
  // movie form).
  void customRenderSettingsFormFields(U_array* fields, bool movie);
  // The movie and soundtrack render forms of the active show (error without
  // one), and their values written into its settings as one undo step (ok,
  // or error without a show or its settings).
  U_val movieRenderFormFields();
  U_val soundTrackFormFields();
  U_val applyMovieRenderFormValues(U_map* values);
  U_val applySoundTrackFormValues(U_map* values);
  // A real is seconds, a text a time in the active show's format. 1 when
  // neither reads.
  int readTimeValueMs(const U_val& value, int32_t* outMs);
  U_symbol* rendererOutputPass() const { return rendererOutputPass_; }
  U_val perShowSettingForScript(U_array* rest);
  U_val perShowSettingOrMissingForScript(U_array* rest);
  U_val setPerShowSettingForScript(U_array* rest);
  U_val addPerShowSettingForScript(U_array* rest);
  U_val removePerShowSettingsForScript(U_array* rest);
  U_val formattedPerShowSettingForScript(U_array* rest);
  U_val setModernRendererOutputPassForScript(U_array* rest);

  // A new show renderer in place of the current one, taken by every open
  // show's 3D view (the render settings it caches apply afresh). Views and
  // jobs that still hold the previous one keep it alive until they let go.
  void resetShowRenderer();
  // The sky of every 3D view and render: the image file of the path, kept
  // as the per-user setting skyImage so that renderers made later take it
  // too; null or empty gives back the built-in sky. 1, and nothing
  // changes, without a renderer or when the image cannot be used.
  int setSkyImage(const char16_t* path);
  // The ground's texture the same way, kept as the per-user setting
  // groundImage (the built-in grass for null or empty).
  int setGroundImage(const char16_t* path);
  // The per-user sky image given to the present renderer (at start and to
  // each new one); an image that no longer loads leaves the built-in sky.
  void applySkyImageSetting();
  // The active show's settings (but its name, date, place, optional
  // fields, duration and this machine's render switches) and its
  // blueprints kept as the per-user setting defaultShowConfiguration, which
  // every new show starts from (applyDefaultConfiguration). 1 without a
  // show.
  int saveAsDefaultConfiguration();
  // The saved configuration given to a new show: its settings, and with
  // blueprints its blueprints in place of the built-in ones of the same
  // name. Entries of the wrong shape are skipped (logged once).
  void applyDefaultConfiguration(Vey_show* show, bool settings, bool blueprints);

 private:
  Vey_show* activeShow() { return host_->activeShow(); }
  // The sky's or the ground's image through the renderer function apply,
  // kept as the per-user setting and redrawn in every open 3D view.
  int setSceneImage(U_symbol* setting, int (Vey_showRenderer::*apply)(const char16_t*), const char16_t* path);

  Vey_appPerShowSettingsHost* host_;
  Vey_appSettingsService* settings_;
  U_symbol* rendererOutputPass_ = nullptr;
};
