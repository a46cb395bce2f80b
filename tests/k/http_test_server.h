// The tests' HTTP server (http_test_server.py), run as a child process on
// 127.0.0.1: scripted answers per path and the requests it received. Also a
// scoped environment variable, for pointing the program at the server and at
// a fresh per-user folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <catch.hpp>

#include "test_support.h"

extern char** environ;

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of the first header of that name (any case), or nothing.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
      if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    }
    return std::nullopt;
  }
};

class HttpTestServer {
 public:
  HttpTestServer() {
    int toChild[2], fromChild[2];
    REQUIRE(pipe2(toChild, O_CLOEXEC) == 0);
    REQUIRE(pipe2(fromChild, O_CLOEXEC) == 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::string script = sourceTreeFile("tests/k/http_test_server.py");
    REQUIRE(!script.empty());
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    REQUIRE(rc == 0);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    REQUIRE((in_ && out_));
    std::string first = readLine();
    port_ = atoi(first.c_str());
    REQUIRE(port_ > 0);
  }
  ~HttpTestServer() {
    if (in_) fclose(in_);
    if (out_) fclose(out_);
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Answer forms for answer().
  static std::string reply(int status, const std::string& body = "") {
    return std::to_string(status) + ":" + toHex(body);
  }
  static std::string redirect(int status, const std::string& location) {
    return std::to_string(status) + "::" + toHex(location);
  }
  static std::string hang(double seconds) { return "hang:" + std::to_string(seconds); }
  // The form's answer after a pause: keeps a transfer in flight for a test
  // that acts meanwhile, however fast the machine answers.
  static std::string delayed(double seconds, const std::string& form) {
    return "delay:" + std::to_string(seconds) + "/" + form;
  }

  // A body of the given size, the pattern's bytes over and over, sent in
  // pieces with its Content-Length (bulk) or without one, ending with the
  // connection (streamed): a large answer without holding it in the test.
  static std::string bulk(int status, size_t bytes, const std::string& pattern) {
    return "bulk:" + std::to_string(status) + ":" + std::to_string(bytes) + ":" + toHex(pattern);
  }
  static std::string streamed(int status, size_t bytes, const std::string& pattern) {
    return "stream:" + std::to_string(status) + ":" + std::to_string(bytes) + ":" + toHex(pattern);
  }

  // POSTs to the path get these answers in turn, the last one repeating.
  void answer(const std::string& path, const std::vector<std::string>& forms) {
    std::string line = "answer " + path;
    for (const std::string& form : forms) line += " " + form;
    command(line);
  }
  std::vector<ReceivedRequest> requests() {
    std::vector<ReceivedRequest> out;
    for (const std::string& line : command("requests")) {
      if (line.rfind("REQUEST ", 0) == 0) {
        ReceivedRequest r;
        size_t space = line.find(' ', 8);
        r.method = line.substr(8, space - 8);
        r.path = line.substr(space + 1);
        out.push_back(r);
      } else if (line.rfind("H ", 0) == 0 && !out.empty()) {
        size_t colon = line.find(": ");
        out.back().headers.emplace_back(line.substr(2, colon - 2),
                                        colon == std::string::npos ? "" : line.substr(colon + 2));
      } else if (line.rfind("B ", 0) == 0 && !out.empty()) {
        out.back().body = fromHex(line.substr(2));
      }
    }
    return out;
  }
  void clear() { command("clear"); }

 private:
  std::string readLine() {
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n = getline(&line, &capacity, out_);
    std::string text = n > 0 ? std::string(line, size_t(n)) : std::string();
    free(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::vector<std::string> command(const std::string& line) {
    fprintf(in_, "%s\n", line.c_str());
    fflush(in_);
    std::vector<std::string> lines;
    for (std::string reply = readLine(); reply != "DONE"; reply = readLine()) {
      REQUIRE(!feof(out_));
      lines.push_back(reply);
    }
    return lines;
  }

  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int port_ = 0;
};
