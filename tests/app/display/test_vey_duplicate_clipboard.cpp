// Duplicating rows leaves the system clipboard as the user had it: with
// another program (xclip) holding an image there, a duplicated position and
// its events change nothing the clipboard offers.
#include <catch.hpp>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "app/show/vey_table_templates.h"
#include "k/win32/display/display_test_support.h"
#include "session/real_show_fixture.h"

namespace {

// What xclip reads of the clipboard as the target, while the platform runs
// its loop (an owner in this process must answer).
std::string clipboardAs(DisplayPlatform& platform, const std::string& target, const std::string& file) {
  std::string line = "xclip -o -selection clipboard -t " + target + " > " + file + " 2>/dev/null";
  std::atomic<bool> done{false};
  std::thread reader([&] {
    command(line);
    done = true;
  });
  while (!done) {
    platform.pumpMessage(1000);
    platform.sleep(5);
  }
  reader.join();
  return commandOutput("od -An -tx1 " + file);
}

}  // namespace

TEST_CASE("Duplicating rows keeps an image on the clipboard", "[display][clipboard][session]") {
  requireDisplay();
  DisplayPlatform platform;
  const std::string image = screenshotPath("duplicate_clipboard_image.png");
  const std::string scratch = screenshotPath("duplicate_clipboard_read");
  {
    std::FILE* file = std::fopen(image.c_str(), "wb");
    REQUIRE(file != nullptr);
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 1, 2, 3};
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
  }
  REQUIRE(command("xclip -i -selection clipboard -t image/png " + image) == 0);
  // xclip takes the clipboard from a process of its own once its command
  // returned: the image once it is there.
  std::string before = clipboardAs(platform, "image/png", scratch);
  for (double deadline = U::nowSeconds() + kDisplayWaitSeconds; before.empty() && U::nowSeconds() < deadline;) {
    platform.sleep(20);
    before = clipboardAs(platform, "image/png", scratch);
  }
  REQUIRE(!before.empty());

  RealShow f(&platform);
  f.add(Vey_tables::KindPositions, u"position\tcoordinates\tsize\nA-1\t0 0 0\t3");
  f.add(Vey_tables::KindScript, u"position\tactionTime\nA-1\t0\nA-1\t0.5");
  f.select(Vey_tables::KindPositions, {0});
  U_val none = U_val::newArray();
  REQUIRE(f.session(Vey_tables::KindPositions)->clipboard().duplicateSelected(none.getArrayZ()) == Ok);
  CHECK(f.count(Vey_tables::KindScript) == 4);
  f.select(Vey_tables::KindScript, {0});
  REQUIRE(f.session(Vey_tables::KindScript)->clipboard().duplicateSelected(none.getArrayZ()) == Ok);
  CHECK(f.count(Vey_tables::KindScript) == 5);

  CHECK(clipboardAs(platform, "TARGETS", scratch).size() > 0);
  CHECK(commandOutput("cat " + scratch).find("image/png") != std::string::npos);
  CHECK(clipboardAs(platform, "image/png", scratch) == before);
}
