// What the open shows' service sees of the application object: the adapter
// over it that app/application/shows works through.
#include <memory>

#include "app/application/vey_app.h"

namespace {

// Each call is passed straight to the application or one of its services, so the adapter holds no
// state beyond the reference and its answers are as current as the application's.
class AppShowsHost final : public Vey_appShowsHost {
 public:
  // The adapter keeps a reference and does not own the application, which must outlive it.
  explicit AppShowsHost(Vey_app& app) : app_(app) {}
  K_platformApi* platform() override { return app_.platform(); }
  K_windowApi* appWindow() override { return app_.appWindow(); }
  U_map* currentTranslationTable() override { return app_.translationTable(); }
  int activePartsCollectionId() override { return app_.activePartsCollectionId(); }
  Vey_auxParts* activeCollection() override { return app_.collections()->activePartsCollection(); }
  std::vector<Vey_auxParts*> collectionsOfShows() override { return app_.collections()->partsCollections(); }
  Vey_playbackApi* showPlayback() override { return app_.playback(); }
  U_symbol* effectiveAppWindowType() override { return app_.effectiveAppWindowType(); }
  // The numbering of the window types is the application's static one, so no open window is needed
  // to ask for it.
  int32_t tableKindOfType(U_symbol* type) override { return Vey_app::windowTypeNumber(type); }
  void refreshShowViews() override { app_.refreshAllViews(); }
  void invalidateMenus() override { app_.invalidateMenus(); }
  void refreshCollectionsOfActiveShow() override { app_.collections()->refreshCollectionScriptBases(); }
  // With a null type and the three flags false, the title carries neither a window type in
  // brackets nor the mark for unsaved changes.
  U_val showFileTitle(Vey_show* show) override { return app_.windowTitle(show, nullptr, false, false, false); }
  const char16_t* localizeText(const char16_t* text) override { return app_.localize(text); }
  void playUiSound(U_symbol* sound) override { app_.playUiSound(sound); }

 private:
  Vey_app& app_;
};

}  // namespace

// The caller owns the adapter; the application is only referred to.
std::unique_ptr<Vey_appShowsHost> newAppShowsHost(Vey_app& app) { return std::make_unique<AppShowsHost>(app); }
