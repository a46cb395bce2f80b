// Helpers shared by the unit tests. Catch cannot print UTF-16 text, so tests
// compare wide texts through their UTF-8 form.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "catch.hpp"
#include "u/text/u_writer.h"
#include "u/u_built_app_folder.h"
#include "u/value/u_val.h"

inline std::string u8(const char16_t* s) {
  if (!s) return "<null>";
  std::string out;
  for (; *s; ++s) {
    uint32_t c = static_cast<uint16_t>(*s);
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(s[1]) - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
inline std::string u8(const std::u16string& s) { return u8(s.c_str()); }

// A file of the source tree, found by walking up from the test program to the
// folder marked by k_sig (a build folder inside the tree), else in the source
// tree's application folder that the build named (a build folder elsewhere).
// Paths compiled into the program (__FILE__) cannot be used: the compiler
// cache may make them relative to the build folder. Empty when no marked
// folder is found.
inline std::string sourceTreeFile(const std::string& relative) {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string dir = n > 0 ? std::string(buffer, size_t(n)) : std::string();
  while (dir.find('/') != std::string::npos) {
    dir = dir.substr(0, dir.rfind('/'));
    if (access((dir + "/k_sig").c_str(), F_OK) == 0) return dir + "/" + relative;
  }
  const std::string built(U::kBuiltAppFolder);
  if (!built.empty() && access((built + "/k_sig").c_str(), F_OK) == 0) return built + "/" + relative;
  return std::string();
}

// Sets (or, with no value, unsets) an environment variable and puts the old
// value back at the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = std::string(old);
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The whole file as bytes (empty when it cannot be read).
inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes, making the missing folders of the path.
inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The UTF-8 form of a new text the caller was handed (its only reference);
// the text is released.
inline std::string takeText(U_array* text) {
  REQUIRE(text != nullptr);
  CHECK(text->refCount() == 1);
  std::string s = u8(text->stringBuffer());
  U_array::release(text);
  return s;
}

// A value in its readable text form (texts quoted).
inline std::string stringified(const U_val& v) { return takeText(U::newStringifiedText(v)); }
