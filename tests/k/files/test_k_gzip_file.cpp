// Gzip files: the platform's reader answers plain files as they are and
// inflates gzip files, refusing any whose stream or trailer is wrong.
#include <zlib.h>
#include <catch.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_gzip.h"
#include "k_test_support.h"

namespace {

// Compresses the text in one call into a single complete gzip member. Joining several results
// gives a file of several members.
std::string gzipped(const std::string& plain) {
  z_stream z{};
  // The window bits are 15 for the largest window plus 16, which asks zlib for a gzip header and
  // trailer instead of its own wrapper.
  REQUIRE(deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  // deflateBound needs the initialised stream, so the order matters. With room for the worst case,
  // one deflate with Z_FINISH reaches Z_STREAM_END; a smaller buffer would stop it early.
  std::string out(deflateBound(&z, plain.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  REQUIRE(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bytes that do not compress, so the stream is about as long as they are.
std::string noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  return s;
}

// A gzip member ends with its plain size in four bytes, lowest first: 250000 is 0x0003D090 and is
// stored as 90 D0 03 00. The text must hold at least four bytes, or the index wraps.
void setTrailerSize(std::string& gz, uint32_t size) {
  for (int i = 0; i < 4; ++i) gz[gz.size() - 4 + i] = char((size >> (8 * i)) & 0xFF);
}

// The bytes are empty after a failure as well as for an empty file, so the status has to be looked
// at too.
struct Read {
  int status;
  std::string bytes;
};

Read readGunzipping(TestPlatform& platform, const std::string& path, const std::string& contents) {
  // The stream is a temporary that closes at the end of this statement, so the contents are on
  // disk before the reader opens the file.
  std::ofstream(path, std::ios::binary) << contents;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int status = K_gzip::readFileGunzipping(platform, &bytes, &length, wide(path).c_str());
  Read r{status, status == 0 ? std::string(reinterpret_cast<char*>(bytes), length) : ""};
  // On success the caller owns the buffer and frees it with delete[]. After a failure nothing is
  // taken over and nothing is freed.
  if (status == 0) delete[] bytes;
  return r;
}

}  // namespace

TEST_CASE("The gzip-aware reader inflates gzip files and passes others through", "[gzip]") {
  std::string dir = newScratchFolder();
  std::string path = dir + "/file.txt";
  TestPlatform platform;

  SECTION("gzip files of several sizes are inflated") {
    // The sizes run from nothing to 300000 bytes. The run of 'z' inflates to far more than its
    // file holds, while the noise stays about as long as it was. An empty text has a true trailer
    // size of 0, which must be accepted here.
    for (const std::string& plain : {std::string(), std::string("a"), std::string("abcdef"), std::string("abcdefg"),
                                     std::string(100000, 'z'), noise(300000)}) {
      INFO(plain.size());
      Read r = readGunzipping(platform, path, gzipped(plain));
      CHECK(r.status == 0);
      CHECK(r.bytes == plain);
    }
  }
  // The texts with zero bytes carry their length, as the literal would otherwise end at the first
  // zero. Each near miss departs from a gzip start in one point: the length, the method byte or
  // the second magic byte.
  SECTION("files that are not gzip are answered as read") {
    // clang-format off
    const std::string cases[] = {
        "",
        "plain text",
        std::string("\x1f\x8b\x08\x00\x00\x00", 6),        // 6 bytes: too short to be gzip
        std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00", 8),  // another method byte
        std::string("\x1f\x8a\x08\x00\x00\x00\x00\x00", 8),
    };
    // clang-format on
    for (const std::string& c : cases) {
      INFO(c.size());
      Read r = readGunzipping(platform, path, c);
      CHECK(r.status == 0);
      CHECK(r.bytes == c);
    }
  }
  SECTION("a missing file answers the reader's failure") {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    CHECK(K_gzip::readFileGunzipping(platform, &bytes, &length, wide(dir + "/none.gz").c_str()) == 1);
    CHECK(bytes == nullptr);
  }
}

TEST_CASE("Gzip files whose stream or trailer is wrong answer 1", "[gzip]") {
  std::string dir = newScratchFolder();
  std::string path = dir + "/file.gz";
  TestPlatform platform;
  // The plain text is 250000 bytes. Its noise keeps the stream long, so a cut at the half or a
  // change at a third falls inside compressed data and not in the header or trailer.
  const std::string plain = noise(200000) + std::string(50000, 'x');
  const std::string good = gzipped(plain);

  // These files all begin like gzip, so they may not pass as plain text: the reader has to answer
  // 1. Taking 8 bytes off the end removes exactly the checksum and the size; the 12 bytes kept of
  // a second member are its 10-byte header and two bytes of stream.
  struct Case {
    const char* what;
    std::string bytes;
  };
  // clang-format off
  std::vector<Case> cases = {
      {"7 bytes with the magic", std::string("\x1f\x8b\x08\x00\x00\x00\x00", 7)},
      {"a cut stream", good.substr(0, good.size() / 2)},
      {"a stream without its trailer", good.substr(0, good.size() - 8)},
      {"trailing bytes", good + "extra"},
      {"two members, the second cut", good + gzipped("more").substr(0, 12)},
      {"a member and bytes that are not one", good + std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00", 8)},
  };
  // clang-format on
  for (int64_t delta : {-1, 1, -100000}) {
    std::string g = good;
    // The three deltas give 249999, 250001 and 150000 in place of 250000, so sizes just beside the
    // truth are refused like one far from it.
    setTrailerSize(g, static_cast<uint32_t>(plain.size() + delta));
    cases.push_back({"a trailer size that is off", g});
  }
  std::string huge = good;
  setTrailerSize(huge, 0xFFFFFFF0u);
  cases.push_back({"a trailer size over the limit", huge});
  std::string zero = good;
  // Zero is right for an empty member but wrong for this one, so it must not be taken to mean that
  // the size is unknown.
  setTrailerSize(zero, 0);
  cases.push_back({"a trailer size of 0", zero});
  std::string crc = good;
  // The last eight bytes are four of checksum and four of size, so the sixth from the end belongs
  // to the checksum. XOR with a nonzero value is sure to change it.
  crc[crc.size() - 6] ^= 0x55;
  cases.push_back({"a wrong checksum", crc});
  std::string flipped = good;
  flipped[good.size() / 3] ^= 0x10;
  cases.push_back({"a changed byte", flipped});

  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(readGunzipping(platform, path, c.bytes).status == 1);
  }
  // The unspoiled file still reads whole, which shows that the refusals above come from the
  // changes made to it.
  CHECK(readGunzipping(platform, path, good).bytes == plain);
}

TEST_CASE("Gzip files of several members inflate to their members one after another", "[gzip]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  const std::string big = noise(150000) + std::string(70000, 'y');
  // The last trailer speaks for the last member alone: for "a", "" and "b" it says 1 while the
  // file inflates to 3 bytes. The total can therefore not be read off the end of the file.
  struct Case {
    const char* what;
    std::vector<std::string> members;
  };
  // clang-format off
  const Case cases[] = {
      {"two short members", {"first line\n", "second line\n"}},
      {"an empty member between two", {"a", "", "b"}},
      {"members larger than the first output block", {big, noise(90000), big}},
      {"two empty members", {"", ""}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    std::string file, plain;
    for (const std::string& m : c.members) {
      file += gzipped(m);
      plain += m;
    }
    Read r = readGunzipping(platform, dir + "/members.gz", file);
    CHECK(r.status == 0);
    CHECK(r.bytes.size() == plain.size());
    CHECK(r.bytes == plain);
  }
  SECTION("a wrong checksum in the first of two members is refused") {
    std::string first = gzipped(big);
    // The second member is intact, so the refusal must come from checking the first one's checksum
    // at its own end.
    first[first.size() - 6] ^= 0x55;
    CHECK(readGunzipping(platform, dir + "/members.gz", first + gzipped("tail")).status == 1);
  }
}

TEST_CASE("The inflater refuses what does not look like gzip", "[gzip]") {
  uint8_t* out = nullptr;
  uint32_t length = 0;
  const uint8_t text[] = "hello there";
  CHECK(K_gzip::newGunzipped(text, sizeof text, &out, &length) == 1);
  CHECK(K_gzip::newGunzipped(nullptr, 0, &out, &length) == 1);
  CHECK(out == nullptr);
  CHECK_FALSE(K_gzip::looksGzipped(reinterpret_cast<const uint8_t*>("\x1f\x8b\x08\0\0\0"), 6));
  // Seven bytes are the least that can look like gzip. The test goes by the start alone: the same
  // seven bytes are refused above when they are to be inflated.
  CHECK(K_gzip::looksGzipped(reinterpret_cast<const uint8_t*>("\x1f\x8b\x08\0\0\0\0"), 7));
}
