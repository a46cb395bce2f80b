// What the tests of the application's exports, prints and downloads share:
// an application with scripted file dialogs, real files, a translation table
// (so "||" texts come back without their bars) and a folder of its own; a
// show with a few parts and addressed Cobra cues; the handlers called as the
// built-ins call them.
#pragma once

#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_platform_services.h"
#include "k/table/k_row_store_api.h"
#include "k/win32/k_win32_dom_printer.h"
#include "session/print_test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace outputTest {

namespace fs = std::filesystem;

inline std::string u8(const U_val& v) {
  const char16_t* text = v.isDefined() ? v.getWcsPermissive() : nullptr;
  return text ? U_string::toUtf8String(text) : "";
}
inline bool isSym(const U_val& v, const U_symbolConstant& s) { return v.isSymbol() && v.getSymbolZ() == s.get(); }
inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline std::string u8s(const std::u16string& s) { return U_string::toUtf8String(s.c_str()); }

// The Cobra cues of the tests: rail 10 of an 18-module system in hundredths.
inline const char16_t* const kParts =
    u"[{[partNumber p10000] [description \"E-peony\"] [partType shell]}"
    u" {[partNumber p10001] [description \"F-peony\"] [partType shell]}"
    u" {[partNumber p10002] [description \"G-peony\"] [partType shell]}"
    u" {[partNumber p10003] [description \"H-peony\"] [partType shell]}]";

// The windows tests' headless platform with the desktop's PDF printer (and
// the application folder's fonts); a file it is asked to open or a folder
// to show is recorded, never opened.
class OutputPlatform : public appWindowsTest::WindowsPlatform {
 public:
  OutputPlatform() {
    appDirectory = applicationFolder();
    realFiles = true;
  }
  K_printerApi* createPrinter() override { return new K_win32DomPrinter(this); }
  void openFileWithDefaultApp(U_val* out, const char16_t* pathname) override {
    opened.push_back(U_string::toUtf8String(pathname));
    if (out) *out = U_val(S::ok.get());
  }
  int openFolder(U_evaluator*, U_array* arguments) override {
    const char16_t* folder =
        arguments && arguments->length() > 0 ? arguments->valAtIndex(0).getWcsPermissive() : nullptr;
    if (folder) folders.push_back(U_string::toUtf8String(folder));
    return folder ? Ok : 1;
  }
  std::vector<std::string> opened, folders;
};

// An evaluator with the platform, a command queue, a window list and a
// translation table bound, and the application made on it without a window.
struct OutputFixture {
  OutputPlatform* platform = new OutputPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  U_array* windows = new U_array();
  Vey_app* app = nullptr;
  std::shared_ptr<K_scriptedFileDialogs> dialogs = std::make_shared<K_scriptedFileDialogs>();
  fs::path folder;
  explicit OutputFixture(const char16_t* phrases = u"{}") {
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
    ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
    U_val map = U::read(phrases);
    U_val table(false, K_translate::newTranslationTable(map.getMapZ()));
    ev.setVariable(S::translationTableHandle_.get(), U_val::newArray({table, U_val(S::en.get())}), false);
    installPlatformScriptFunctions(&ev, platform);
    platform->services().fileDialogs = dialogs;
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val object = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* pointer = nullptr;
    if (object.isMap() && U_map::getObjectPointerOfType(object.getMapZ(), S::corvelApp.get(), &pointer) == Ok)
      app = static_cast<Vey_app*>(pointer);
    REQUIRE(app);
    const char* user = std::getenv("CORVEL3D_USER_DIR");
    folder = fs::path(user ? user : "/tmp") / "outputs";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~OutputFixture() {
    fs::remove_all(folder);
    while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    U_array::release(queue);
    U_array::release(windows);
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  template <class Api>
  Api* api(const char16_t* name) {
    return static_cast<Api*>(app->queryInterface(U::internSymbol(name), app->scriptObjectMap(), app));
  }
  std::string p(const char* name) const { return (folder / name).string(); }

  Vey_show* newShow() {
    U_val rest = U::read(u"[]");
    app->shows()->newShow(rest.getArrayZ());
    return app->activeShow();
  }
  K_rowStoreApi* store(int kind) { return app->activeShow()->tables().session(kind)->rowStore(); }
  void addRows(int kind, const char16_t* rows) {
    U_val value = U::read(rows);
    REQUIRE(value.isArray());
    REQUIRE(store(kind)->addRows(nullptr, value.getArrayZ()) == Ok);
  }
  // A show with the four peonies and cues on pins 1 to 4 of rail 10.
  Vey_show* cobraShow(const char16_t* cues) {
    Vey_show* show = newShow();
    REQUIRE(show);
    addRows(Vey_tables::KindParts, kParts);
    addRows(Vey_tables::KindScript, cues);
    show->tables().unselectAllScriptRows();
    return show;
  }
  int selectedScriptRows() { return int(store(Vey_tables::KindScript)->numSelectedRows()); }

  // The handlers as the built-ins reach them: the arguments after the object.
  U_val call(const char16_t* api, const U_val& rest) {
    U_array* args = rest.getArrayZ();
    const std::u16string name(api);
    if (name == u"exportScriptApi") return this->api<K_exportScriptApi>(api)->exportScriptForScript(args);
    if (name == u"exportShowApi") return this->api<K_exportShowApi>(api)->exportShowForScript(args);
    return this->api<K_printOperationApi>(api)->printOperationForScript(args);
  }
  U_val exportScript(const char16_t* rest) { return call(u"exportScriptApi", U::read(rest)); }
  U_val exportShow(const U_val& rest) { return call(u"exportShowApi", rest); }
  U_val printOperation(const U_val& rest) { return call(u"printOperationApi", rest); }
};

// [ok text] / [error text]: the symbol and the text.
inline bool isPair(const U_val& v, const U_symbolConstant& s, std::string* text) {
  if (!v.isArray() || v.getArrayZ()->isString() || v.getArrayZ()->length() != 2) return false;
  *text = u8(v.getArrayZ()->valAtIndex(1));
  return isSym(v.getArrayZ()->valAtIndex(0), s);
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace outputTest
