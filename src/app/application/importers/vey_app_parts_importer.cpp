// The application's parts importer (see vey_app_parts_importer.h).
#include "app/application/importers/vey_app_parts_importer.h"

#include <memory>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/partsimport/vey_import_parts_job.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/platform/k_platform_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// The application as the import jobs see it. A job a script keeps may
// outlive the application: the importer detaches the host when the
// application lets it go, and from then on the host answers as an absent
// application would and the jobs end in an error.
class AppImportHost final : public Vey_partsImport::Vey_importJobHost {
 public:
  explicit AppImportHost(Vey_app* app) : app_(app) {}
  void detach() { app_ = nullptr; }

  bool applicationPresent() override { return app_ != nullptr; }

  // Without a language table a text keeps its "||" mark, which no file's
  // header holds: the name is then matched as it is shown.
  std::u16string translatedColumnName(const char16_t* name) override {
    const char16_t* text = app_ ? app_->localize(name) : nullptr;
    std::u16string shown = text ? text : name;
    return shown.starts_with(u"||") ? shown.substr(2) : shown;
  }

  int32_t countRowsWithPartNumbers(int32_t collectionId, const std::vector<U_symbol*>& partNumbers) override {
    Vey_auxParts* collection = app_ ? app_->collections()->partsCollectionById(collectionId) : nullptr;
    if (!collection) return -1;
    U_map* rows = collection->partNumberMap();
    int32_t count = 0;
    for (U_symbol* number : partNumbers)
      if (rows && rows->valAtKey(number).isDefined()) ++count;
    return count;
  }

  K_platformApi* platform() override { return app_ ? app_->platform() : nullptr; }
  Vdl_builder* builder() override { return app_ ? app_->vdlBuilder() : nullptr; }
  U_val perUserSetting(U_symbol* key) override { return app_ ? app_->face().perUserSettingValue(key) : U_val(); }
  void setPerUserSetting(U_symbol* key, const U_val& value) override {
    if (app_) app_->settings()->setPerUserSetting(key, value);
  }
  bool rendererReadyForIcons() override { return app_ && app_->windows()->rendererReady(); }

  void requestIcon(const char16_t* effect, double sizeMeters, double prefireSeconds, double durationSeconds,
                   double height, int32_t numDevices) override {
    if (!app_ || !app_->platform()) return;
    U_symbol* description = U::internSymbol(effect);
    U_symbol* filename =
        app_->icons()->iconFilename(description, sizeMeters, durationSeconds, height, prefireSeconds, numDevices);
    U_val pathname = Vey_iconCache::iconPathname(filename);
    const char16_t* path = pathname.getWcsPermissive();
    if (!path || app_->platform()->fileExists(path)) return;
    if (!app_->icons()->iconCache().iconCacheFolderReady(filename)) return;
    app_->icons()->copyIconFileChecked(path, filename, description, sizeMeters, durationSeconds, height, prefireSeconds,
                                       numDevices);
  }

 private:
  Vey_app* app_;
};

// The importer the application owns; its end is the application's.
class AppPartsImporter final : public K_jobServiceApi {
 public:
  explicit AppPartsImporter(Vey_app* app) : host_(std::make_shared<AppImportHost>(app)), importer_(host_) {}
  ~AppPartsImporter() override { host_->detach(); }
  AppPartsImporter(const AppPartsImporter&) = delete;
  AppPartsImporter& operator=(const AppPartsImporter&) = delete;

  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override {
    return importer_.createJob(kind, arguments);
  }

 private:
  std::shared_ptr<AppImportHost> host_;
  Vey_partsImport::Vey_partsImporter importer_;
};

}  // namespace

void installAppPartsImporter(Vey_appFactories& factories) {
  factories.partsImporter = [](Vey_app* app) -> std::unique_ptr<K_jobServiceApi> {
    return std::make_unique<AppPartsImporter>(app);
  };
}
