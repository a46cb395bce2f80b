// The application's parts importer as scripts reach it: newJob on corvel_
// makes the import job, jobInfo gives its preflight form, startJob keeps its
// options as per-user settings, and jobStatus ends with the prepared rows;
// a job a script keeps after the application is gone ends in an error.
#include <catch.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/application/importers/vey_app_parts_importer.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "k/platform/k_job_service_api.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Real files; the pauses are not waited.
class QuickPlatform : public K_win32Platform {
 public:
  int pauses = 0;
  void sleep(int) override { ++pauses; }
};

struct ImporterApp {
  Vey_appFactories saved = Vey_appFactories::installed();
  QuickPlatform* platform = new QuickPlatform();
  U_evaluator ev;
  Vey_app* app = nullptr;
  // Without installImporter the factory table's importer is taken as it is.
  explicit ImporterApp(bool installImporter = true) {
    if (installImporter) installAppPartsImporter(Vey_appFactories::installed());
    ev.definePlatformFunctions();
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  ~ImporterApp() {
    for (U_symbol* name : {S::corvel_.get(), S::commandQueue_.get(), S::appWindows_.get()})
      ev.setVariable(name, U_val(), false);
    ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
    Vey_appFactories::installed() = saved;
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  ImporterApp(const ImporterApp&) = delete;
  ImporterApp& operator=(const ImporterApp&) = delete;
  U_val eval(const std::string& text) {
    U_val out;
    const std::u16string wide(text.begin(), text.end());
    ev.evaluateText(&out, wide.c_str());
    return out;
  }
  std::string run(const std::string& text) { return U_val(false, U::newStringifiedText(eval(text))).toStdString(); }
};

std::string userFile(const char* name, const std::string& text) {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  REQUIRE(base);
  const std::string path = std::string(base) + "/" + name;
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST_CASE("Vey_app: an import job from a script reads, summarises and prepares the rows", "[import_job]") {
  ImporterApp a;
  REQUIRE(a.app);
  const std::string path = userFile("app_import.csv", "Item code,Effect Description,DUR\nA1,red peony,0105\n");
  REQUIRE(a.eval("[setq job_ [newJob corvel_ :importParts \"" + path + "\" 0 :partsCollectionId 2]]").isSharedPtr());
  const std::string info = a.run("[jobInfo corvel_ job_]");
  CHECK(info.find("Rows ready to import: {{1}}") != std::string::npos);
  CHECK(info.find(":selectorValue guess") != std::string::npos);
  CHECK(a.run("[startJob corvel_ job_ [array [array [quote durationUnits] [quote ssff]]]]") == "ok");
  CHECK(a.run("[startJob corvel_ job_ [array]]") == "error");
  CHECK(U_val(false, U::newStringifiedText(a.app->face().perUserSettingValue(S::durationUnits.get()))).toStdString() ==
        "ssff");
  std::string status;
  for (int i = 0; i < 10 && status.find("successResult") == std::string::npos; ++i)
    status = a.run("[jobStatus corvel_ job_]");
  CHECK(status.find("preparedCsv") != std::string::npos);
  CHECK(status.find("\"1.166\"") != std::string::npos);
  CHECK(a.platform->pauses == 1);
  // The next job's form starts at the kept units.
  REQUIRE(a.eval("[setq job_ [newJob corvel_ :importParts \"" + path + "\" 0]]").isSharedPtr());
  CHECK(a.run("[jobInfo corvel_ job_]").find(":selectorValue ssff") != std::string::npos);
  // A missing file is the job's error; without a pathname there is no job.
  REQUIRE(a.eval("[setq job_ [newJob corvel_ :importQuotas \"" + path + ".missing\" 0]]").isSharedPtr());
  CHECK(a.run("[jobInfo corvel_ job_]").find("||File not found.") != std::string::npos);
  CHECK(a.run("[newJob corvel_ :importParts]") == "error");
}

TEST_CASE("Vey_app: import jobs a script keeps past the application end in an error", "[import_job]") {
  // The importer the application owns, watched for its end.
  struct WatchedImporter final : K_jobServiceApi {
    std::unique_ptr<K_jobServiceApi> inner;
    bool* gone;
    WatchedImporter(std::unique_ptr<K_jobServiceApi> service, bool* flag) : inner(std::move(service)), gone(flag) {}
    ~WatchedImporter() override {
      inner.reset();
      *gone = true;
    }
    std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override {
      return inner->createJob(kind, arguments);
    }
  };
  bool importerGone = false;
  Vey_appFactories saved = Vey_appFactories::installed();
  installAppPartsImporter(Vey_appFactories::installed());
  auto real = Vey_appFactories::installed().partsImporter;
  Vey_appFactories::installed().partsImporter = [&](Vey_app* app) -> std::unique_ptr<K_jobServiceApi> {
    return std::make_unique<WatchedImporter>(real(app), &importerGone);
  };
  {
    ImporterApp a(false);
    REQUIRE(a.app);
    std::string rows = "Item code,Effect Description\n";
    for (int i = 0; i < 12; ++i) rows += "A" + std::to_string(i) + ",red peony\n";
    const std::string path = userFile("app_import_kept.csv", rows);
    REQUIRE(a.eval("[setq job_ [newJob corvel_ :importParts \"" + path + "\" 0]]").isSharedPtr());
    REQUIRE(a.eval("[setq waiting_ [newJob corvel_ :importParts \"" + path + "\" 0]]").isSharedPtr());
    REQUIRE(a.run("[startJob corvel_ job_ [array]]") == "ok");
    // One step of three rows: the job is under way.
    CHECK(a.run("[jobStatus corvel_ job_]").find("progressResult") != std::string::npos);
    // The application goes; the script keeps both jobs.
    a.ev.setVariable(S::corvel_.get(), U_val(), false);
    a.app = nullptr;
    REQUIRE(importerGone);
    const std::string status = a.run("[jobStatus 0 job_]");
    CHECK(status.find("errorResult") != std::string::npos);
    CHECK(status.find("||The application has closed.") != std::string::npos);
    CHECK(status.find("preparedCsv") == std::string::npos);
    // Polled again it stays at its error.
    CHECK(a.run("[jobStatus 0 job_]") == status);
    // The job not yet started can neither describe a start nor start.
    CHECK(a.run("[jobInfo 0 waiting_]").find("||The application has closed.") != std::string::npos);
    CHECK(a.run("[startJob 0 waiting_ [array]]") == "error");
    CHECK(a.run("[jobStatus 0 waiting_]").find("||The application has closed.") != std::string::npos);
    a.ev.setVariable(U::internSymbolFromChars("waiting_"), U_val(), false);
    std::remove(path.c_str());
  }
  Vey_appFactories::installed() = saved;
}
