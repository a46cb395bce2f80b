// The platform base's whole-file services and console line input, on files in
// a scratch folder.
#include <catch.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "k/platform/k_platform_api.h"
#include "k_test_support.h"

namespace {}  // namespace

TEST_CASE("Whole files are written and read back", "[platform][files]") {
  std::string dir = newScratchFolder();
  REQUIRE_FALSE(dir.empty());
  TestPlatform platform;
  std::u16string path = wide(dir + "/data.bin");
  const uint8_t bytes[] = {'t', 'i', 0, 255, '\n'};

  REQUIRE(platform.writeBinaryFile(bytes, sizeof bytes, path.c_str()) == 0);
  CHECK(fileText(dir + "/data.bin") == std::string("ti\0\xff\n", 5));

  uint8_t* read = nullptr;
  uint32_t length = 0;
  REQUIRE(platform.newReadBinaryFile(&read, &length, path.c_str()) == 0);
  CHECK(length == 5);
  CHECK(std::string(reinterpret_cast<char*>(read), length) == std::string("ti\0\xff\n", 5));
  delete[] read;

  U_val value;
  REQUIRE(platform.readBinaryFile(&value, U_val(false, new U_array(path.c_str()))) == 0);
  REQUIRE(value.isArray());
  CHECK(value.getArrayZ()->kind() == U_array::KindBytes);
  CHECK(readable(value.getArrayZ()->elementAsValue(0)) == "116");
  CHECK(readable(value.getArrayZ()->elementAsValue(1)) == "105");

  SECTION("a length of 0 leaves an empty file, which reads as 0 bytes") {
    REQUIRE(platform.writeBinaryFile(nullptr, 0, path.c_str()) == 0);
    CHECK(fileText(dir + "/data.bin").empty());
    read = nullptr;
    length = 99;
    REQUIRE(platform.newReadBinaryFile(&read, &length, path.c_str()) == 0);
    CHECK(length == 0);
    delete[] read;
  }
  SECTION("a relative pathname is read from the current directory") {
    platform.appDirectory = wide(dir);
    read = nullptr;
    REQUIRE(platform.newReadBinaryFile(&read, &length, u"data.bin") == 0);
    CHECK(length == 5);
    delete[] read;
  }
}

TEST_CASE("Reading fails for missing files and folders and leaves the value", "[platform][files]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string missing = dir + "/missing.bin";
  for (const std::string& path : {missing, dir}) {
    INFO(path);
    uint8_t* read = nullptr;
    uint32_t length = 7;
    CHECK(platform.newReadBinaryFile(&read, &length, wide(path).c_str()) == 1);
    CHECK(read == nullptr);
    CHECK(length == 7);
    U_val value(5);
    CHECK(platform.readBinaryFile(&value, U_val(false, new U_array(wide(path).c_str()))) == 1);
    CHECK(readable(value) == "5");
  }
  U_val value(5);
  CHECK(platform.readBinaryFile(&value, U_val(3)) == 1);
  CHECK(platform.writeBinaryFile(reinterpret_cast<const uint8_t*>("x"), 1, wide(dir + "/no/such/file").c_str()) == 1);
}

TEST_CASE("compareFiles orders by length, then as byte texts", "[platform][files]") {
  struct Case {
    const char* name;
    std::string a, b;
    int sign;  // of the comparison
    int value;
  };
  const Case cases[] = {
      {"equal", "abc", "abc", 0, 0},
      {"first longer", "abcde", "abc", 1, 2},
      {"first shorter", "a", "abcd", -1, -3},
      {"first byte below", "abd", "abe", -1, -1},
      {"high bytes are unsigned", std::string("\xff"), std::string("\x01"), 1, 254},
      {"a zero byte in both ends the comparison", std::string("a\0x", 3), std::string("a\0y", 3), 0, 0},
  };
  std::string dir = newScratchFolder();
  TestPlatform platform;
  for (const Case& c : cases) {
    INFO(c.name);
    writeText(dir + "/a", c.a);
    writeText(dir + "/b", c.b);
    int comparison = 99;
    REQUIRE(platform.compareFiles(&comparison, wide(dir + "/a").c_str(), wide(dir + "/b").c_str()) == 0);
    CHECK(comparison == c.value);
  }
  int comparison = 99;
  CHECK(platform.compareFiles(&comparison, wide(dir + "/a").c_str(), wide(dir + "/none").c_str()) == 1);
  CHECK(platform.compareFiles(&comparison, wide(dir + "/none").c_str(), wide(dir + "/a").c_str()) == 1);
  CHECK(comparison == 99);
}

TEST_CASE("makeDirectory makes one level and accepts an existing folder", "[platform][files]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  CHECK(platform.makeDirectory(wide(dir + "/one").c_str()) == 0);
  CHECK(platform.makeDirectory(wide(dir + "/one").c_str()) == 0);
  CHECK(platform.makeDirectory(wide(dir + "/two/three").c_str()) == 1);
  writeText(dir + "/file", "x");
  CHECK(platform.makeDirectory(wide(dir + "/file").c_str()) == 1);
  CHECK(platform.makeDirectory(u"") == 1);
}

namespace {
double gCacheClock = 0;
double cacheClock() { return gCacheClock; }
}  // namespace

TEST_CASE("fileModTime asks the file system at most once a second per pathname", "[platform][files]") {
  TestPlatform platform;
  platform.setCacheClock(cacheClock);
  gCacheClock = 10.0;
  uint64_t time = 0;
  REQUIRE(platform.fileModTime(&time, u"/shaders/a.glsl") == 0);
  CHECK(time == 42);
  platform.fileTime = 43;
  gCacheClock = 10.9;
  REQUIRE(platform.fileModTime(&time, u"/shaders/a.glsl") == 0);
  CHECK(time == 42);
  CHECK(platform.fileTimeQueries == 1);
  REQUIRE(platform.fileModTime(&time, u"/shaders/b.glsl") == 0);
  CHECK(time == 43);
  CHECK(platform.fileTimeQueries == 2);
  gCacheClock = 11.0;
  REQUIRE(platform.fileModTime(&time, u"/shaders/a.glsl") == 0);
  CHECK(time == 43);
  CHECK(platform.fileTimeQueries == 3);

  SECTION("failures are not cached") {
    K_platformApi plain;
    CHECK(plain.fileModTime(&time, u"/shaders/a.glsl") == 1);
    CHECK(plain.fileModTime(&time, u"/shaders/a.glsl") == 1);
  }
}
