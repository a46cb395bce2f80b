// Helpers for the bridge's tests: the built bridge (beside the test program,
// where the build puts both), scratch folders, request files, runs of the
// bridge with its standard error and exit code, fixtures made by python3's
// sqlite3, and tables turned into plain strings for comparing.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace bridge_test {

// The folder of the running test program, with a trailing '/'.
inline std::string ownFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = n > 0 ? std::string(buffer, size_t(n)) : std::string();
  return path.substr(0, path.rfind('/') + 1);
}

inline std::string bridgeProgram() { return ownFolder() + "procbridge"; }

// A new folder under /tmp, removed with everything in it at the end.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/corvel_bridge_XXXXXX";
    REQUIRE(mkdtemp(pattern) != nullptr);
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// UTF-16LE bytes of the UTF-8 text, and of a 0 unit after it when asked.
inline std::string utf16le(const std::string& utf8, bool terminator = true) {
  std::u16string units = U_string::fromUtf8String(utf8);
  if (terminator) units.push_back(0);
  std::string bytes;
  for (char16_t u : units) {
    bytes.push_back(char(u & 0xFF));
    bytes.push_back(char(u >> 8));
  }
  return bytes;
}

// A readable-form text holding the path as a quoted text.
inline std::string readableText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Run {
  int exitCode = -1;
  std::string err;
  bool has(const std::string& piece) const { return err.find(piece) != std::string::npos; }
  // The log lines' texts (after the prefix, which ends in "] "), in order.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < err.size()) {
      size_t end = err.find('\n', at);
      if (end == std::string::npos) end = err.size();
      std::string line = err.substr(at, end - at);
      size_t text = line.find("] ", line.find("] ") + 2);
      out.push_back(text == std::string::npos ? line : line.substr(text + 2));
      at = end + 1;
    }
    return out;
  }
};

// Runs the program with the arguments (argv[0] included), standard error
// captured.
inline Run runProgram(const std::vector<std::string>& argv) {
  int fds[2];
  REQUIRE(pipe(fds) == 0);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(argv[0].c_str(), args.data());
    _exit(127);
  }
  close(fds[1]);
  Run run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Writes the request (UTF-8 readable form) as the launcher does and runs the
// bridge on it.
inline Run runRequest(const std::string& requestPath, const std::string& request) {
  writeText(requestPath, utf16le(request));
  return runProgram({bridgeProgram(), requestPath});
}

// A fresh copy of the test database (make_fixture.py) at the path.
inline void makeFixture(const std::string& path) {
  std::string script = sourceTreeFile("tests/bridge/make_fixture.py");
  REQUIRE_FALSE(script.empty());
  std::string command = "python3 '" + script + "' '" + path + "'";
  REQUIRE(std::system(command.c_str()) == 0);
}

// The rows of a table answer as UTF-8 strings; a cell that is not a text
// shows as "<not a text>", a row that is not an array as one such cell.
inline std::vector<std::vector<std::string>> rowsOf(const U_val& table) {
  std::vector<std::vector<std::string>> rows;
  if (!table.isArray()) return rows;
  for (uint32_t i = 0; i < table.length(); ++i) {
    U_val row = table[int(i)];
    std::vector<std::string> cells;
    if (!row.isArray()) {
      cells.push_back("<not a text>");
    } else {
      for (uint32_t j = 0; j < row.length(); ++j) {
        U_val cell = row[int(j)];
        bool text = cell.isWcs() || (cell.isArray() && cell.getArrayZ()->isString());
        cells.push_back(text ? cell.toStdString() : std::string("<not a text>"));
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

using Rows = std::vector<std::vector<std::string>>;

}  // namespace bridge_test
