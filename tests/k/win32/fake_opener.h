// A fake desktop opener: an xdg-open of the test's own first on PATH for as
// long as it lives (PATH is restored after). It records the arguments it
// was started with, one a line, and a line "--" after each start.
#pragma once

#include <catch.hpp>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

class FakeOpenerProgram {
 public:
  // The program goes into folder/bin, its record beside it.
  explicit FakeOpenerProgram(const std::string& folder) : bin_(folder + "/bin"), record_(folder + "/record.txt") {
    if (const char* path = getenv("PATH")) savedPath_ = path;
    std::error_code ignored;
    std::filesystem::create_directories(bin_, ignored);
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record_ +
                               ".part'; done\nprintf -- '--\\n' >> '" + record_ + ".part'\nmv '" + record_ +
                               ".part' '" + record_ + "'\n";
    {
      std::ofstream out(bin_ + "/xdg-open", std::ios::binary);
      out << script;
    }
    REQUIRE(chmod((bin_ + "/xdg-open").c_str(), 0700) == 0);
    const std::string path = bin_ + ":" + (savedPath_ ? *savedPath_ : std::string("/usr/bin:/bin"));
    setenv("PATH", path.c_str(), 1);
  }
  ~FakeOpenerProgram() {
    if (savedPath_) setenv("PATH", savedPath_->c_str(), 1);
    else unsetenv("PATH");
  }
  FakeOpenerProgram(const FakeOpenerProgram&) = delete;
  FakeOpenerProgram& operator=(const FakeOpenerProgram&) = delete;

  // The record once the fake ran (it renames its record into place last),
  // waiting on the file, never on a time; then removed for the next start.
  // Empty when nothing was started within half a minute.
  std::string takeRecord() {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      std::ifstream in(record_);
      if (in) {
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
        break;
      }
      usleep(10000);
    }
    unlink(record_.c_str());
    return text;
  }
  // Whether anything was started so far (without waiting).
  bool started() const { return access(record_.c_str(), F_OK) == 0 || access((record_ + ".part").c_str(), F_OK) == 0; }

 private:
  std::string bin_;
  std::string record_;
  std::optional<std::string> savedPath_;
};
