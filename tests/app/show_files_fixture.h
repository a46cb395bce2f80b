// What the show-file tests share: an application with scripted file dialogs
// and a folder of its own, the save and open operations called as scripts
// call them, and the archive's entries read back.
#pragma once

#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_zip_image.h"
#include "k/platform/k_platform_services.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace showFilesTest {

namespace fs = std::filesystem;
using appWindowsTest::AppFixture;

// An undefined value reads as empty text, so a missing message compares equal to "".
inline std::string u8(const U_val& v) {
  return v.isDefined() ? U_string::toUtf8String(v.stringOrArrayStringBuffer()) : "";
}
inline bool isSym(const U_val& v, U_symbol* s) { return v.isSymbol() && v.getSymbolZ() == s; }

// Binary mode keeps CR LF and zero bytes as they are on disk. A file that cannot be opened reads
// as "", the same as an empty one.
inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

struct FilesFixture : AppFixture {
  std::shared_ptr<K_scriptedFileDialogs> dialogs = std::make_shared<K_scriptedFileDialogs>();
  fs::path folder;
  FilesFixture() : AppFixture(true) {
    // The column functions the tables read and write their cells with, as
    // the program has them.
    installPlatformScriptFunctions(&ev, platform);
    // The scripted dialogs are put in place before a test calls save or open, so the answers come
    // from the test and not from a user.
    platform->services().fileDialogs = dialogs;
    const char* user = std::getenv("CORVEL3D_USER_DIR");
    folder = fs::path(user ? user : "/tmp") / "show_files";
    // Leftovers of an earlier run go first, so a test cannot pass on a file it did not write.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // Runs before the base fixture is torn down, so the application still exists while the folder
  // goes.
  ~FilesFixture() { fs::remove_all(folder); }
  U_val call(bool save, const U_val& rest) {
    if (save) return api<K_saveShowApi>(u"saveShowApi")->saveShowForScript(U_val(rest).getArrayZ());
    return api<K_openShowApi>(u"openShowApi")->openShowForScript(U_val(rest).getArrayZ());
  }
  U_val save(const std::string& path, const char16_t* options = u"") {
    U_val rest = U::read((std::u16string(u"[") + options + u"]").c_str());
    // The path is added as a value after the options are parsed, so backslashes and quotes in it
    // need no escaping: save("/tmp/a.x", u":b") passes ["/tmp/a.x" :b]. An empty path adds
    // nothing, and the operation sees the options alone.
    if (!path.empty()) rest.getArrayZ()->insertAtIndex(0, U_val::newTextFromUtf8(path.c_str()));
    return call(true, rest);
  }
  U_val open(const std::string& path, const char16_t* options = u"") {
    U_val rest = U::read((std::u16string(u"[") + options + u"]").c_str());
    if (!path.empty()) rest.getArrayZ()->insertAtIndex(0, U_val::newTextFromUtf8(path.c_str()));
    return call(false, rest);
  }
  // Asks through the same save or open call, so the flag must name the operation whose message is
  // wanted.
  std::string lastMessage(bool save) { return u8(call(save, U::read(u"[:lastMessage]"))); }
  Vey_show* newShow() {
    U_val rest = U::read(u"[:addInitialBlueprints :addInitialLaunchPosition]");
    app->shows()->newShow(rest.getArrayZ());
    return app->activeShow();
  }
  std::string p(const char* name) const { return (folder / name).string(); }
};

inline std::string tablesText(Vey_show* show) {
  U_val csv;
  REQUIRE(show->tables().showTablesCsv(&csv, true, true, nullptr) == Ok);
  return u8(U_val(false, U::newStringifiedText(csv)));
}

inline std::vector<std::string> entryNames(const std::string& path) {
  K_zipImage::Reader archive(path);
  REQUIRE(archive.isOpen());
  return archive.names();
}

inline std::string entry(const std::string& path, const char* name) {
  K_zipImage::Reader archive(path);
  std::vector<uint8_t> bytes;
  // An entry that is missing or cannot be read ends the test here. The size limit is 1 << 30
  // bytes, 1 GiB.
  REQUIRE(archive.read(name, size_t(1) << 30, &bytes) == K_zipImage::Reader::Read);
  return std::string(bytes.begin(), bytes.end());
}

// An archive of the given entries, as the show file writer makes them.
inline std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<K_zipImage::Entry> list;
  // Binds by reference because the list keeps pointers into these strings' bytes; a copy made in
  // each pass would be gone before newArchiveBytes reads it.
  for (const auto& [name, bytes] : entries)
    list.push_back({name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false});
  std::vector<uint8_t> out;
  std::string error;
  REQUIRE(K_zipImage::newArchiveBytes(&out, list, &error) == 0);
  return std::string(out.begin(), out.end());
}

}  // namespace showFilesTest
