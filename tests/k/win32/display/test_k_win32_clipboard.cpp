// The X clipboard shared with another program (xclip): what the program
// writes is read there while the program runs its loop, what xclip puts is
// read here with the program's line ends, and large texts cross whole.
#include <catch.hpp>

#include <atomic>
#include <string>
#include <thread>

#include "display_test_support.h"
#include "u/text/u_string.h"

namespace {

std::string readText(DisplayPlatform& platform) {
  char16_t* text = platform.newClipboardWcs();
  std::string utf8 = U_string::toUtf8String(text);
  delete[] text;
  return utf8;
}

// xclip takes the clipboard in a process of its own, after its command has
// returned: the text once it is no longer the one before.
std::string readTextOnceChanged(DisplayPlatform& platform, const std::string& before) {
  double deadline = U::nowSeconds() + kDisplayWaitSeconds;
  std::string text = readText(platform);
  while (text == before && U::nowSeconds() < deadline) {
    platform.sleep(20);
    text = readText(platform);
  }
  return text;
}

// xclip's reading of the clipboard, taken while the program runs its loop
// (the owner must answer).
std::string readByXclip(DisplayPlatform& platform, const std::string& file) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    command("xclip -o -selection clipboard > " + file);
    done = true;
  });
  // The loop would end at once without a window to wait for: the events
  // are pumped here until xclip is done.
  while (!done) {
    platform.pumpMessage(1000);
    platform.sleep(5);
  }
  reader.join();
  std::string out = commandOutput("cat " + file);
  return out;
}

}  // namespace

TEST_CASE("The clipboard crosses to and from another program", "[display][clipboard]") {
  requireDisplay();
  DisplayPlatform platform;
  std::string scratch = screenshotPath("clipboard");
  // Nobody owns the clipboard yet: the empty text.
  CHECK(readText(platform).empty());

  REQUIRE(platform.writeClipboardWchars(u"a\nb", 3) == Ok);
  CHECK(readByXclip(platform, scratch) == "a\nb");
  CHECK(readText(platform) == "a\nb");

  REQUIRE(command("printf 'caf\\303\\251\\r\\nx' | xclip -i -selection clipboard") == 0);
  CHECK(readTextOnceChanged(platform, "a\nb") == "caf\xC3\xA9\nx");

  // 1 MiB each way.
  std::string big(1 << 20, 'q');
  for (size_t i = 0; i < big.size(); i += 1000) big[i] = char('a' + (i / 1000) % 26);
  std::u16string wide = U_string::fromUtf8String(big);
  REQUIRE(platform.writeClipboardWchars(wide.c_str(), uint32_t(wide.size())) == Ok);
  CHECK(readByXclip(platform, scratch) == big);
  {
    std::FILE* file = std::fopen(scratch.c_str(), "wb");
    REQUIRE(file != nullptr);
    std::string reversed(big.rbegin(), big.rend());
    std::fwrite(reversed.data(), 1, reversed.size(), file);
    std::fclose(file);
    REQUIRE(command("xclip -i -selection clipboard < " + scratch) == 0);
    CHECK(readTextOnceChanged(platform, big) == reversed);
  }
  CHECK(platform.writeClipboardWchars(nullptr, 2) == 1);
}
