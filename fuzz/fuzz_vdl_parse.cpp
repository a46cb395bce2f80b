// libFuzzer target for the whole description parse on the shipped
// vocabulary, effect blobs included. The first byte picks the caller's
// measurements (well formed, integers, odd kinds, out of range); the rest up
// to a NUL byte is the description in UTF-8, and the bytes after it, when
// there is a NUL, become the description's effect blob (their Base64 between
// braces), so the fuzzer writes override lists directly. Every input must
// parse to a complete map whose item info names only launch definitions it
// lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_base64.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace {

const char16_t* const kInputs[] = {
    nullptr,
    u"{}",
    u"{[caliber 0.1] [height 120.0] [duration 30.0] [prefire 1.5]}",
    u"{[caliber 3] [height 100] [duration 200] [prefire 0]}",
    u"{[numDevices 10] [duration 9.0]}",
    u"{[numDevices -1]}",
    u"{[numDevices 0] [duration 0.0]}",
    u"{[numDevices 1e9] [caliber -0.1] [height 0.0]}",
    u"{[caliber big] [height \"10\"] [duration [1 2]] [numDevices seven]}",
    u"{[caliber 1e300] [height 1e-300] [duration -5.0] [prefire -1.0]}",
};

Vdl_parser* shippedParser() {
  static K_platformApi* platform = newWin32Platform();
  static Vdl_builder* builder = [] {
    auto* b = new Vdl_builder;
    if (!platform || b->init(platform) != 0) std::abort();
    return b;
  }();
  static std::shared_ptr<Vdl_parser> parser = builder->parser();
  if (!parser) std::abort();
  return parser.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Vdl_parser* parser = shippedParser();
  const char16_t* inputText = kInputs[data[0] % (sizeof kInputs / sizeof kInputs[0])];
  U_val input = inputText ? U::read(inputText) : U_val();
  const uint8_t* text = data + 1;
  const size_t rest = size - 1;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(text, 0, rest));
  const size_t textLength = nul ? size_t(nul - text) : rest;
  char16_t* decoded = U_char::newWcsFromUtf8(text, textLength);
  std::u16string description(decoded ? decoded : u"");
  delete[] decoded;
  if (nul) {
    const std::string blob = U::base64(nul + 1, rest - textLength - 1);
    description += u" {" + std::u16string(blob.begin(), blob.end()) + u"}";
  }

  U_val parse = parser->parse(U_val::newText(description.c_str()), input);
  if (!parse.isMap()) std::abort();
  U_val defs = parse[U_val(S::effectDefs.get())];
  if (!defs.isArray() || !parse[U_val(S::piece_info.get())].isMap()) std::abort();
  U_val info = Vdl_parse::newItemInfo(parse);
  const uint32_t numLaunchDefs = info[U_val(S::launchDefInfos.get())].length();
  U_val instances = info[U_val(S::launchInstances.get())];
  for (uint32_t i = 0; i < instances.length(); ++i) {
    U_val index = instances[int(i)][U_val(S::launchDefIndex.get())];
    if (!index.isInt() || index.getIntZ() < 0 || uint32_t(index.getIntZ()) >= numLaunchDefs) std::abort();
  }
  return 0;
}
