// libFuzzer target for translators' files: the input (UTF-8) is read in
// both modes, then installed from a file of a temporary application folder.
// A read gives the phrase map with its language, or a report without one;
// an install that fails leaves the installed translation as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "app/addressing/vey_translation_files.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

class FolderPlatform : public K_platformApi {
 public:
  std::u16string folder;
  // The pointer stays valid only while folder is unchanged, so folder is set once, before the
  // first install.
  const char16_t* appDirectoryPath() override { return folder.c_str(); }
};

// Holds what installs share from one input to the next: the folder on disk, the language tables
// and the text of the last accepted French file.
struct Application {
  std::string folder;
  FolderPlatform platform;
  U_val tables = U::read(
      u"{[nl {}] [en {}] [fr {}] [ja {}] [es {}] [ru {}] [de {}] [it {}] [pl {}] [pt {}] [tr {}] [zhHant {}] "
      u"[zhHans {}]}");
  // Takes its map from tables, so it must stay declared after it: members are initialised in order
  // of declaration.
  Vey_functions::Vey_translationContext context{tables.getMapZ(), nullptr};
  std::string installed;  // the French translation file

  Application() {
    // The random number keeps fuzzing processes that run side by side out of each other's folders.
    folder = (std::filesystem::temp_directory_path() / ("fuzz_translation_" + std::to_string(std::random_device()())))
                 .string();
    // Opening an output stream creates no directories, so both levels must exist before the first
    // write.
    std::filesystem::create_directories(folder + "/translations");
    platform.folder = U_string::fromUtf8String(folder);
    // A small valid file is installed first, so that there is a translation which a failed install
    // could damage.
    write("chosen.txt", "fr\n0. ||Open\nOuvrir\n1. ||Save\nEnregistrer\n");
    if (install() != S::ok.get()) std::abort();
    installed = read("translations/translations_fr.txt");
  }
  ~Application() { std::filesystem::remove_all(folder); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before an install reads them. Binary mode keeps line ends as given.
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a translation that vanished also
    // shows up as a change.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Gives null when the result is no map or holds no symbol, which callers treat as neither ok nor
  // error.
  U_symbol* install() {
    std::u16string path = U_string::fromUtf8String(folder + "/chosen.txt");
    U_val result = Vey_functions::installTranslationFile(path.c_str(), context, &platform);
    U_val answer = result.isMap() ? result.getMapZ()->valAtKey(S::result.get()) : U_val();
    return answer.isSymbol() ? answer.getSymbolZ() : nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Application* app = new Application();
  char16_t* text = U_string::newInternalWcsFromUtf8EncodedText(data, size);
  for (int mode : {Vey_functions::TranslationLenient, Vey_functions::TranslationStrict}) {
    // Starts as a symbol and not as null, so a read that reports a problem must clear it itself to
    // pass the check below.
    U_symbol* language = S::error.get();
    U_val read = Vey_functions::readTranslationFile(mode, &language, text ? text : u"", app->context);
    if (read.isMap() != (language != nullptr)) std::abort();
    if (!read.isMap() && !read.stringOrArrayStringBuffer()) std::abort();
  }
  delete[] text;

  app->write("chosen.txt", std::string(reinterpret_cast<const char*>(data), size));
  U_symbol* answer = app->install();
  if (answer != S::ok.get() && answer != S::error.get()) std::abort();
  const std::string now = app->read("translations/translations_fr.txt");
  // After a success the French file may have changed, or stayed the same if the input was for
  // another language, so only failures are compared.
  if (answer != S::ok.get() && now != app->installed) {
    std::fprintf(stderr, "a failed install changed the installed translation\n");
    std::abort();
  }
  // The next input is measured against what this one left behind.
  app->installed = now;
  return 0;
}
