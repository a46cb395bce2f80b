// Ctrl-C on a terminal while a command runs: the console program runs on a
// pseudo-terminal, as on a user's screen, and a command that would run for
// hours is stopped with "Evaluation error: interrupted"; the prompt then
// answers [+ 2 2] with 4, and Ctrl-C at the idle prompt interrupts nothing.
#include <catch.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console_program.h"

namespace {

// The program on the terminal whose controlling side is master_.
class TerminalConsole {
 public:
  TerminalConsole() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    REQUIRE(master_ >= 0);
    REQUIRE(grantpt(master_) == 0);
    REQUIRE(unlockpt(master_) == 0);
    std::string slave = ptsname(master_);
    std::string program = consoleProgram();
    std::fflush(nullptr);
    pid_ = fork();
    REQUIRE(pid_ >= 0);
    if (pid_ == 0) {
      setsid();
      int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(125);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1);
      execl(program.c_str(), program.c_str(), "console", static_cast<char*>(nullptr));
      _exit(126);
    }
  }
  ~TerminalConsole() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void type(const std::string& keys) { REQUIRE(write(master_, keys.data(), keys.size()) == ssize_t(keys.size())); }

  // Reads what the program writes until the text appears after position
  // from (true), or the program has been silent for a long time (false).
  bool waitFor(const std::string& text, size_t from = 0) {
    for (int silent = 0; silent < 600 * 10;) {
      if (out_.find(text, from) != std::string::npos) return true;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        ++silent;
        continue;
      }
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return out_.find(text, from) != std::string::npos;
      out_.append(buffer, size_t(n));
    }
    return false;
  }
  const std::string& output() const { return out_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

}  // namespace

TEST_CASE("console: Ctrl-C stops the command that runs, and the prompt goes on", "[console][interrupt]") {
  TerminalConsole console;
  REQUIRE(console.waitFor("> "));
  console.type("[doTimes [i 2000000000] 0]\r");
  REQUIRE(console.waitFor("[doTimes [i 2000000000] 0]"));
  console.type("\x03");
  INFO(console.output());
  CHECK(console.waitFor("Evaluation error: interrupted"));
  size_t after = console.output().size();
  console.type("[+ 2 2]\r");
  CHECK(console.waitFor("\n4\r\n", after));

  // Ctrl-C at the idle prompt stops nothing: the line typed so far stays, and
  // the next command, long enough for the loop to look for an interrupt,
  // runs to its end.
  after = console.output().size();
  console.type("[+ 3");
  console.type("\x03");
  console.type(" 4]\r");
  CHECK(console.waitFor("\n7\r\n", after));
  after = console.output().size();
  console.type("[progn [doTimes [i 5000000] 0] 5]\r");
  CHECK(console.waitFor("\n5\r\n", after));
  CHECK(console.output().find("interrupted", after) == std::string::npos);
}
