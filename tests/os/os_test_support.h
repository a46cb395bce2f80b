// A scratch folder for the os layer's tests, removed with everything in it at
// the end of the scope.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <catch.hpp>

#include "test_support.h"

class OsScratch {
 public:
  OsScratch() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/os_test_XXXXXX";
    REQUIRE(mkdtemp(pattern.data()) != nullptr);
    folder_ = pattern;
  }
  ~OsScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  OsScratch(const OsScratch&) = delete;
  OsScratch& operator=(const OsScratch&) = delete;

  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};
