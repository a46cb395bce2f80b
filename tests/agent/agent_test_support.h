// Helpers of the quality agent's tests: a fresh per-user folder per case
// (the environment points the program's folders at it), files written as
// bytes, and the session ids the cases use.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <catch.hpp>

namespace agent_test {

namespace fs = std::filesystem;

constexpr const char* kSessionId = "0123456789abcdef0123456789abcdef01234567";

// <tests' user folder>/agent/<name>, empty.
inline fs::path caseFolder(const std::string& name) {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  REQUIRE(base);
  fs::path folder = fs::path(base) / "agent" / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "corvel3d-files" / "logs");
  return folder;
}

inline fs::path logsOf(const fs::path& user) { return user / "corvel3d-files" / "logs"; }

inline void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  REQUIRE(out.good());
}

inline std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace agent_test
