// Handing names and addresses to another program: which addresses are
// accepted, and that arguments reach the program without a shell.
#include <catch.hpp>

#include <sys/stat.h>
#include <sys/wait.h>

#include "k/platform/desktop/k_desktop_open.h"
#include "k_test_support.h"

TEST_CASE("Only http, https and file addresses may be opened", "[desktopOpen]") {
  struct Case {
    const char16_t* address;
    bool accepted;
  };
  // The scheme is compared without regard to case. The http and https forms need "//" and
  // something after it, while file needs only something after its colon, so "file:/tmp/a.pdf"
  // passes. A line break refuses the whole address. "$(x)" may stay, since arguments do not pass
  // through a shell.
  const Case cases[] = {
      {u"http://example.com/", true},
      {u"https://example.com/a?b=c&d=$(x)", true},
      {u"HTTPS://EXAMPLE.COM", true},
      {u"file:///home/user/show.corvel", true},
      {u"file:/tmp/a.pdf", true},
      {u"https://", false},
      {u"http:example.com", false},
      {u"file:", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.com/", false},
      {u"mailto:a@example.com", false},
      {u"/tmp/a.pdf", false},
      {u"-help", false},
      {u"httpx://example.com", false},
      {u"https://example.com/\nrm", false},
      {u"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.address));
    CHECK(K_desktopOpen::isOpenableUrl(c.address) == c.accepted);
  }
}

TEST_CASE("Arguments reach the program as they are, never through a shell", "[desktopOpen]") {
  std::string dir = newScratchFolder();
  REQUIRE_FALSE(dir.empty());
  // A shell would split or expand this name; finding a file with exactly these characters shows
  // that the argument arrived unchanged.
  const std::string plain = dir + "/a b;c$HOME`x`'q\"|&";
  // If a shell ever expanded this argument, the inner command would create the file "evil".
  const std::string injected = dir + "/x$(touch " + dir + "/evil)";
  pid_t pid = 0;
  REQUIRE(K_desktopOpen::spawnProgram({"touch", plain, injected}, &pid) == 0);
  int status = 0;
  // The program runs alongside the test, so it must have ended before the files are looked for.
  REQUIRE(waitpid(pid, &status, 0) == pid);
  struct stat st;
  CHECK(stat(plain.c_str(), &st) == 0);
  CHECK(stat((dir + "/evil").c_str(), &st) != 0);
}

TEST_CASE("Starting fails cleanly for bad programs and targets", "[desktopOpen]") {
  pid_t pid = 0;
  CHECK(K_desktopOpen::spawnProgram({}, &pid) == 1);
  CHECK(K_desktopOpen::spawnProgram({""}, &pid) == 1);
  // A program that cannot be found is reported by the call itself, not only by the child's exit
  // status.
  CHECK(K_desktopOpen::spawnProgram({"corvel-no-such-program-here"}, &pid) == 1);
  // A target with a leading dash is refused, since the program could take it for an option.
  CHECK(K_desktopOpen::openWith("true", u"-x") == 1);
  CHECK(K_desktopOpen::openWith("true", u"") == 1);
  CHECK(K_desktopOpen::openWith("true", nullptr) == 1);
  CHECK(K_desktopOpen::openWith(nullptr, u"/tmp") == 1);
  CHECK(K_desktopOpen::openWith("true", u"/tmp") == 0);
}
