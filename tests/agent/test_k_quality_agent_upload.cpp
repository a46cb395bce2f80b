// The upload settings: their file's form and the shapes of the three
// credentials; what is refused says why without repeating a value.
#include <catch.hpp>

#include "agent/k_quality_agent_upload.h"

using namespace K_qualityAgentUpload;

namespace {

const std::string kKeyId = "AKIAFAKE0123456789XY";
const std::string kPolicy = std::string(236, 'P') + "cG9s";
const std::string kSignature = "c2lnbmF0dXJlRkFLRTAxMjM0NTY=";

std::u16string settings(const std::string& keyId, const std::string& policy, const std::string& signature) {
  std::string text = "{AWSAccessKeyId \"" + keyId + "\" policy \"" + policy + "\" signature \"" + signature + "\"}";
  return std::u16string(text.begin(), text.end());
}

}  // namespace

TEST_CASE("Credential shapes", "[k_quality_agent_upload]") {
  CHECK(isAccessKeyId(kKeyId));
  CHECK_FALSE(isAccessKeyId("AKIAFAKE0123456789X"));   // 19
  CHECK_FALSE(isAccessKeyId("akiafake0123456789xy"));  // lower case
  CHECK_FALSE(isAccessKeyId("AKIAFAKE0123456789X+"));  // not a letter or digit
  CHECK(isBase64OfLength(kPolicy, 240));
  CHECK(isBase64OfLength(kSignature, 28));
  CHECK(isBase64OfLength("ab+/cd==", 8));
  CHECK_FALSE(isBase64OfLength("ab+/cd==", 12));  // wrong length
  CHECK_FALSE(isBase64OfLength("ab=/cd==", 8));   // '=' inside
  CHECK_FALSE(isBase64OfLength("abc=====", 8));   // too much padding
  CHECK_FALSE(isBase64OfLength("ab c d==", 8));
}

TEST_CASE("parseCredentials takes a readable map of the three settings", "[k_quality_agent_upload]") {
  std::string reason;
  // The entries written flat, and the readable map of [key value] pairs.
  std::string pairs =
      "{[AWSAccessKeyId \"" + kKeyId + "\"] [signature \"" + kSignature + "\"] [policy \"" + kPolicy + "\"]}\n";
  for (const std::u16string& text :
       {settings(kKeyId, kPolicy, kSignature), std::u16string(pairs.begin(), pairs.end())}) {
    Credentials out;
    REQUIRE(parseCredentials(text.c_str(), &out, &reason) == 0);
    CHECK(out.accessKeyId == kKeyId);
    CHECK(out.policy == kPolicy);
    CHECK(out.signature == kSignature);
  }

  struct Case {
    std::u16string text;
    const char* reasonStart;
  };
  const Case refused[] = {
      {u"", "it does not read as a map"},
      {u"[AWSAccessKeyId \"x\"]", "it does not read as a map"},
      {u"{AWSAccessKeyId}", "it does not read as a map"},
      {u"{\"AWSAccessKeyId\" \"x\"}", "it does not read as a map"},
      {u"{policy \"x\"}", "AWSAccessKeyId"},
      {settings("AKIA", kPolicy, kSignature), "AWSAccessKeyId"},
      {settings(kKeyId, kPolicy.substr(1), kSignature), "policy"},
      {settings(kKeyId, kPolicy, kSignature + "AAAA"), "signature"},
  };
  for (const Case& c : refused) {
    Credentials untouched;
    untouched.accessKeyId = "kept";
    CHECK(parseCredentials(c.text.c_str(), &untouched, &reason) == 1);
    CHECK(reason.rfind(c.reasonStart, 0) == 0);
    CHECK(untouched.accessKeyId == "kept");
    // The reason never carries a value.
    CHECK(reason.find(kPolicy) == std::string::npos);
  }
}
