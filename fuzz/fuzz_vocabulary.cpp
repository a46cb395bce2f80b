// libFuzzer target for the effect vocabulary file: the input is the file's
// text (seeded with the shipped app/vdl_props.txt), checked line by line
// and loaded by a builder that loaded the shipped file before. A text that
// fails the checks is refused and the vocabulary and parser before stay in
// use, untouched; one that passes makes a parser that parses a description
// to a complete map. (A refused text leaves nothing new to parse with: the
// parser in use parsed the same description when it was made.)
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"

namespace {

struct Loader {
  K_platformApi* platform = newWin32Platform();
  Vdl_builder builder;
  std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz_vdl_props_" + std::to_string(std::random_device()()) + ".txt"))
          .string();
  U_val current;                       // the vocabulary in use
  std::shared_ptr<Vdl_parser> parser;  // and the parser made of it

  Loader() {
    if (!platform) std::abort();
    std::filesystem::path shipped =
        std::filesystem::path(U_string::toUtf8String(platform->appDirectoryPath())) / "app" / "vdl_props.txt";
    std::filesystem::copy_file(shipped, path, std::filesystem::copy_options::overwrite_existing);
    std::u16string wide = U_string::fromUtf8String(path);
    builder.setVdlPropsPathname(wide.c_str());
    if (builder.init(platform) != Ok) std::abort();
    current = builder.newVdlPropsMap();
    if (!current.isMap()) std::abort();
    parser = parseOne(builder);
  }

  static std::shared_ptr<Vdl_parser> parseOne(Vdl_builder& builder) {
    std::shared_ptr<Vdl_parser> made = builder.parser();
    if (!made) std::abort();
    U_val parse = made->parse(U_val::newText(u"red peony"), U_val());
    if (!parse.isMap() || !parse[U_val(S::effectDefs.get())].isArray()) std::abort();
    return made;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Loader* loader = new Loader();
  std::ofstream(loader->path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  std::u16string path = U_string::fromUtf8String(loader->path);
  int faults = -1;
  if (checkVdlPropsLines(loader->platform, path.c_str(), false, &faults) == Ok && faults < 0) std::abort();
  U_val loaded = loader->builder.newVdlPropsMap();
  if (!loaded.isMap()) std::abort();
  if (loaded.getMapZ() != loader->current.getMapZ()) {
    // A new vocabulary passed: it must serve a parse.
    loader->current = loaded;
    loader->builder.initFromVdlProps(loaded.getMapZ());
    loader->parser = Loader::parseOne(loader->builder);
  } else if (loader->builder.parser() != loader->parser) {
    std::abort();
  }
  return 0;
}
