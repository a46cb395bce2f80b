// Value files past the read budget: eight megabytes of "{}" spell out four
// million maps, about a gigabyte. Both readers of value files from disk (the
// valueFromFile built-ins and the file providers) refuse such a file with the
// budget's message and keep nothing of it; in a child whose address space is
// limited, the default budget refuses it before memory runs out.
#include <sys/resource.h>

#include <catch.hpp>

#include <fstream>
#include <functional>
#include <string>

#include "child_process.h"
#include "k/files/k_file.h"
#include "k/files/k_file_val_provider.h"
#include "k_session_test_support.h"
#include "u/array/u_array_blocks.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace {

struct BudgetOf {
  explicit BudgetOf(uint64_t bytes) { U::setReadBudgetBytes(bytes); }
  ~BudgetOf() { U::setReadBudgetBytes(0); }
};

// An array of four million empty maps.
std::string manyMaps() {
  std::string text = "[";
  text.reserve(8'000'002);
  for (int i = 0; i < 4'000'000; ++i) text += "{}";
  return text + "]";
}

struct ValueFileReader {
  const char* name;
  // Readies the reader of the file (a provider registers itself with the
  // platform) and hands back its read.
  std::function<std::function<U_val()>(K_platformApi&, const std::u16string&)> open;
  // What the read answers past the budget, and the start of its log line.
  U_val refused;
  const char* logged;
};

std::vector<ValueFileReader> readers() {
  return {
      {"valueFromFile",
       [](K_platformApi& platform, const std::u16string& path) {
         return std::function<U_val()>(
             [&platform, path] { return K_file::valueFromFile(&platform, U_val::newText(path.c_str()), U_val()); });
       },
       U_val(S::error.get()), "ERROR: cannot read "},
      {"a file provider",
       [](K_platformApi& platform, const std::u16string& path) {
         std::shared_ptr<U_valProvider> provider = K_fileProviders::getFileProvider(platform, path.c_str());
         return std::function<U_val()>([provider] {
           U_val value;
           provider->getValue(&value);
           return value;
         });
       },
       U_val(), "ERROR: FileUvalProvider cannot read file "},
  };
}

// Limits the calling process's address space to what it maps now and the
// bytes more.
void limitAddressSpace(uint64_t more) {
  struct rlimit limit {};
  REQUIRE(getrlimit(RLIMIT_AS, &limit) == 0);
  uint64_t mapped = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
  REQUIRE(mapped > 0);
  limit.rlim_cur = mapped + more;
  REQUIRE(setrlimit(RLIMIT_AS, &limit) == 0);
}

}  // namespace

TEST_CASE("value files past the read budget are refused with its message and keep nothing", "[provider][budget]") {
  UserDirScope user;
  const std::string folder = newScratchFolder();
  writeText(folder + "/maps.txt", manyMaps());
  writeText(folder + "/small.txt", "[{[a 1]} {}]");
  BudgetOf budget(64u << 20);
  for (const ValueFileReader& reader : readers()) {
    INFO(reader.name);
    FilePlatform platform;
    std::function<U_val()> read = reader.open(platform, wide(folder + "/maps.txt"));
    LogCapture log;
    {
      U_readBudgetScope outer;
      const int64_t before = U_readBudgetScope::used();
      U_val value = read();
      CHECK(value == reader.refused);
      if (U_arrayBlocks::knowsGivenSizes()) CHECK(U_readBudgetScope::used() - before < 4096);
    }
    CHECK(log.contains(reader.logged));
    CHECK(log.contains(u8(U::kReadBudgetError)));
    // A file within the budget reads whole, and nothing is left refused.
    U_val small = reader.open(platform, wide(folder + "/small.txt"))();
    REQUIRE(small.isArray());
    CHECK(small.length() == 2);
    CHECK(small[0].isMap());
    CHECK(!U_readBudgetScope::refused());
  }
}

TEST_CASE("the default read budget refuses a value file before a limited address space runs out",
          "[provider][budget]") {
  UserDirScope user;
  const std::string folder = newScratchFolder();
  writeText(folder + "/maps.txt", manyMaps());
  for (const ValueFileReader& reader : readers()) {
    INFO(reader.name);
    ChildResult child = runInChild([&reader, &folder] {
      FilePlatform platform;
      std::function<U_val()> read = reader.open(platform, wide(folder + "/maps.txt"));
      // Half of what the maps would take.
      limitAddressSpace(uint64_t(512) << 20);
      REQUIRE(read() == reader.refused);
    });
    INFO(child.err);
    CHECK(WIFEXITED(child.status));
    CHECK(WEXITSTATUS(child.status) == 0);
  }
}
