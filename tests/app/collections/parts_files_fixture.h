// What the effects-file and effect-chooser tests share: the collections'
// application with scripted file dialogs, the table column functions, a
// folder of its own, and the parts operation called as scripts call it.
#pragma once

#include <catch.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/collections/vey_parts_files.h"
#include "collections_fixture.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_zip_image.h"
#include "k/platform/k_platform_services.h"

namespace partsFilesTest {

namespace fs = std::filesystem;
using namespace collectionsTest;

// Supplies byte-level file and zip helpers and a fixture for tests that move parts through files.
// PartsFilesFixture builds on the collections' application, gives its platform scripted file
// dialogs and works in a folder that is emptied at the start and removed at the end. A test can
// fill a collection with fileWith, call op as a script would, and compare the written bytes
// through readFile or entry.
inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that could not be opened gives an empty string, the same as an empty file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const fs::path& p, const std::string& bytes) {
  // Replaces an existing file's content. The stream closes on return, so the bytes can be read
  // back at once.
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}
inline std::string text(const U_val& v) {
  return v.getWcsPermissive() ? U_string::toUtf8String(v.getWcsPermissive()) : "";
}
inline bool isSym(const U_val& v, U_symbol* s) { return v.isSymbol() && v.getSymbolZ() == s; }

// An archive of the given entries, in order.
inline std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<K_zipImage::Entry> list;
  // Bound by reference because the list keeps raw pointers into these strings, which must stay
  // alive until the archive is built.
  for (const auto& [name, bytes] : entries)
    list.push_back({name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false});
  std::vector<uint8_t> out;
  std::string error;
  REQUIRE(K_zipImage::newArchiveBytes(&out, list, &error) == 0);
  return std::string(out.begin(), out.end());
}

inline std::string entry(const std::string& path, const char* name) {
  K_zipImage::Reader archive(path);
  std::vector<uint8_t> bytes;
  // Ends the test on any other result, so a missing entry is not mistaken for an empty one.
  REQUIRE(archive.read(name, size_t(1) << 30, &bytes) == K_zipImage::Reader::Read);
  return std::string(bytes.begin(), bytes.end());
}

// A part row with a type.
inline U_val typedPart(const char16_t* number, const char16_t* description, U_symbol* type) {
  return U_val::newMap(
      {S::partNumber, U_val(sym(number)), S::description, U_val(sym(description)), S::partType, U_val(type)});
}

struct PartsFilesFixture : CollectionsFixture {
  std::shared_ptr<K_scriptedFileDialogs> dialogs = std::make_shared<K_scriptedFileDialogs>();
  fs::path folder;
  PartsFilesFixture() {
    installPlatformScriptFunctions(&base.ev, base.platform);
    // The platform and the fixture share one object, so what a test sets on dialogs is what the
    // application's dialogs use.
    base.platform->services().fileDialogs = dialogs;
    const char* user = std::getenv("CORVEL3D_USER_DIR");
    folder = fs::path(user ? user : "/tmp") / "parts_files";
    // Clears what an interrupted run may have left. The path is the same for every test under one
    // user directory, so tests running at the same time need different ones.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~PartsFilesFixture() { fs::remove_all(folder); }
  std::string p(const char* name) const { return (folder / name).string(); }

  // [partsOperation corvel_ ...] with the arguments after the object.
  U_val op(const U_val& args) {
    return base.api<K_partsOperationApi>(u"partsOperationApi")->partsOperationForScript(U_val(args).getArrayZ());
  }
  U_val op(const char16_t* rest) { return op(U::read(rest)); }
  U_val op(const char16_t* keyword, const std::string& pathname) {
    // The path goes in as a text value and not through U::read, so spaces or brackets in it cannot
    // split or change the argument.
    return op(U_val::newArray({U_val(sym(keyword)), U_val::newTextFromUtf8(pathname.c_str())}));
  }
  Vey_partsFiles* files() { return registry->partsFiles(); }
  // A new active effects file holding the parts.
  Vey_auxParts* fileWith(std::initializer_list<const char16_t*> numbers) {
    Vey_auxParts* file = byId(newFile());
    // Number P1 gets the description "desc P1". The temporary string lives until put returns,
    // which keeps its c_str() valid.
    for (const char16_t* number : numbers) put(file, number, (std::u16string(u"desc ") + number).c_str());
    return file;
  }
  U_val table(Vey_auxParts* collection) {
    return Vey_partsFiles::partsFileTable(collection->editSession(), base.platform);
  }
};

}  // namespace partsFilesTest
