// Helpers of the description parser's tests: a parser on a dictionary read
// from text, a platform on the application folder for a test, and values in
// their readable form for comparison.
#pragma once

#include <catch.hpp>

#include <memory>
#include <string>

#include "k/k_test_support.h"
#include "k/platform/k_folders.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_shipped_vocabulary.h"

// The readable form of a value as UTF-8.
inline std::string shown(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  return out;
}

// A parser without a platform, on the dictionary the text reads as.
inline std::unique_ptr<Vdl_parser> parserOn(const char16_t* dictionary) {
  auto parser = std::make_unique<Vdl_parser>(nullptr);
  U_val map = U::read(dictionary);
  REQUIRE(map.isMap());
  parser->setVdlProps(map.getMapZ());
  return parser;
}

// A plain platform on the application folder (K_folders::applicationFolder):
// it reads and writes real files, and has no display. The parser's tests
// need no more, and its library no desktop platform.
class AppFolderPlatform : public K_platformApi {
 public:
  AppFolderPlatform() : folder_(U_string::fromUtf8String(K_folders::applicationFolder())) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

// A new platform on the application folder, for Vdl_shippedVocabulary.
inline K_platformApi* newAppFolderPlatform() { return new AppFolderPlatform; }

// A platform on the application folder, released at the end of the scope.
struct PlatformScope {
  K_platformApi* platform = newAppFolderPlatform();
  PlatformScope() { REQUIRE(platform); }
  ~PlatformScope() { K_platformApi::releasePlatform(&platform); }
  PlatformScope(const PlatformScope&) = delete;
  PlatformScope& operator=(const PlatformScope&) = delete;
};

// The shipped vocabulary's parser on a platform on the application folder,
// for the length of a test case.
struct ShippedParser {
  PlatformScope scope;
  Vdl_builder builder;
  std::shared_ptr<Vdl_parser> parser;
  ShippedParser() {
    REQUIRE(builder.init(scope.platform) == 0);
    parser = builder.parser();
    REQUIRE(parser);
  }
};

// The words of a text as a token list (the test terms are single words).
inline U_val tokenList(const char16_t* text) {
  U_val tokens = U_val::newArray();
  REQUIRE(U::readAll(text, tokens.getArrayZ()) == Ok);
  return tokens;
}
