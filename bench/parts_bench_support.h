// What the parts benchmarks share: numbered part rows and the headless
// platform on the application folder, whose effect vocabulary is read so
// that derived part fields are filled as in the program.
#pragma once

#include <cstdint>
#include <string>

#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace partsBench {

// The part number "P<n>".
inline U_symbol* numbered(int n) {
  std::u16string name(u"P");
  for (char c : std::to_string(n)) name += char16_t(c);
  return U::internSymbol(name.c_str());
}

// A shell part row numbered n with the description.
inline U_val part(int n, const char16_t* description) {
  return U_val::newMap({S::partNumber.get(), U_val(numbered(n)), S::description.get(),
                        U_val(U::internSymbol(description)), S::partType.get(), U_val(S::shell.get()),
                        S::duration.get(), U_val(2000)});
}

// The n-th of more than 500 different descriptions: calibres, colours and
// break types crossed, every tenth a cake of its own shot count.
inline std::u16string distinctDescription(int n) {
  static const char* const sizes[] = {"2", "2.5", "3", "4", "5", "6", "8", "10", "12"};
  static const char* const colours[] = {"red",   "green",  "blue", "gold",   "silver", "purple",
                                        "white", "orange", "pink", "yellow", "lemon",  "aqua"};
  static const char* const breaks[] = {"peony", "chrysanthemum", "willow", "palm",   "crossette",
                                       "ring",  "brocade",       "dahlia", "kamuro", "strobe"};
  std::string text;
  if (n % 10 == 9) {
    text = std::to_string(9 + n / 10) + " shot " + colours[n % 12] + " " + breaks[(n / 12) % 10] + " cake";
  } else {
    text = std::string(sizes[n % 9]) + " in " + colours[(n / 9) % 12] + " " + breaks[(n / 108) % 10];
  }
  return std::u16string(text.begin(), text.end());
}

class FolderPlatform : public K_nullPlatform {
 public:
  std::u16string folder = U_string::fromUtf8String(K_folders::applicationFolder());
  const char16_t* appDirectoryPath() override { return folder.c_str(); }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

}  // namespace partsBench
