// The SHA-1 digest behind the session and machine ids: the standard test
// messages, and the same digest however the bytes are handed in.
#include <catch.hpp>

#include <string>

#include "k/session/k_sha1.h"

TEST_CASE("SHA-1 digests of the standard messages", "[sha1]") {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    INFO("message of " << c.message.size() << " bytes");
    CHECK(K_sha1::hexDigest(c.message.data(), c.message.size()) == c.digest);
  }
}

TEST_CASE("SHA-1 gives one digest however the message is cut into updates", "[sha1]") {
  // Long enough to cross block and padding boundaries at every cut.
  std::string message;
  for (int i = 0; i < 150; ++i) message += char('A' + i % 53);
  std::string whole = K_sha1::hexDigest(message.data(), message.size());
  for (size_t cut = 0; cut <= message.size(); ++cut) {
    K_sha1 sha;
    sha.update(message.data(), cut);
    sha.update(message.data() + cut, message.size() - cut);
    uint32_t w[5];
    sha.finish(w);
    char text[41];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", w[0], w[1], w[2], w[3], w[4]);
    INFO("cut at " << cut);
    CHECK(whole == text);
  }
}
