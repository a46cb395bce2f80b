// A document on a headless platform for the document tests, and a holder that
// gives a node's reference back when a test ends.
#pragma once

#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_null_platform.h"
#include "test_support.h"
#include "u/value_test_support.h"

// A headless platform that reads real files below the application folder
// it is given.
class FileReadingPlatform : public K_nullPlatform {
 public:
  std::u16string appDirectory;
  const char16_t* appDirectoryPath() override { return appDirectory.c_str(); }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

// A sheet of the application folder (the source tree's), read through a
// platform's file provider as the windows read it.
inline U_val applicationSheet(const char16_t* name) {
  K_platformHolder<FileReadingPlatform> platform{new FileReadingPlatform};
  std::string folder = sourceTreeFile("k_sig");
  REQUIRE(folder.size() > 6);
  folder.resize(folder.size() - 6);  // without "/k_sig"
  platform->appDirectory = std::u16string(folder.begin(), folder.end());
  return K_fileProviders::getFileProviderValue(*platform, name);
}

struct DomFixture {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_domApi dom{platform.get()};
};

// One reference on a node, given back at the end of the scope.
struct HeldNode {
  U_map* node;
  explicit HeldNode(U_map* n) : node(n) {}
  HeldNode(const HeldNode&) = delete;
  HeldNode& operator=(const HeldNode&) = delete;
  ~HeldNode() { K_domApi::releaseNode(&node); }
  U_map* get() const { return node; }
  operator U_map*() const { return node; }
};
