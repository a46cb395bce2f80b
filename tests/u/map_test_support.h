// Helpers for the map tests: a small printer of the readable form (enough
// for ints, reals, symbols, texts, pointers, arrays and maps) and a check
// that a piece of code stops the program.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "test_support.h"
#include "u/value/u_val.h"

inline std::string quoted(const char16_t* s) {
  std::string out = "\"";
  for (char c : u8(s)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

inline std::string readable(const U_val& v) {
  char buf[64];
  switch (v.tag()) {
    case U_val::TagInt: return std::to_string(v.u_.i);
    case U_val::TagDouble: {
      std::snprintf(buf, sizeof buf, "%.15g", v.u_.d);
      std::string s = buf;
      return s.find('.') == std::string::npos ? s + ".0" : s;
    }
    case U_val::TagBool: return v.u_.b ? "true" : "false";
    case U_val::TagSymbol: return v.u_.sym->name_[0] ? u8(v.u_.sym->name_) : "#<\"\">";
    case U_val::TagWcs: return quoted(v.u_.wcs);
    case U_val::TagPointer:
      std::snprintf(buf, sizeof buf, "#<0x%llx>",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v.u_.ptr)));
      return buf;
    case U_val::TagArray: {
      U_array* a = v.u_.array;
      if (a->isString()) return "#[" + quoted(a->stringBuffer()) + "]";
      std::string s = "[";
      for (uint32_t i = 0; i < a->length(); ++i) s += (i ? " " : "") + readable(a->elementAsValue(i));
      return s + "]";
    }
    case U_val::TagMap: {
      std::string s = "{";
      bool first = true;
      for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next(), first = false)
        s += (first ? "[" : " [") + readable(it.getKey()) + " " + readable(it.getValue()) + "]";
      return s + "}";
    }
    case U_val::TagUndefined: return "undefined";
    default: return "?";
  }
}

inline std::string readable(U_map& m) { return readable(U_val(&m)); }

// Runs the code in a child process; true when the child died by SIGABRT.
inline bool stopsTheProgram(const std::function<void()>& code) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The test runner's own handlers and output stay out of the child.
    std::signal(SIGABRT, SIG_DFL);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    code();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
}

// Runs the code in a child process: what it wrote to standard error when it
// died by SIGABRT, or "(did not stop)" when it did not.
inline std::string stopOutput(const std::function<void()>& code) {
  std::fflush(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return "(no pipe)";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    std::signal(SIGABRT, SIG_DFL);
    std::freopen("/dev/null", "w", stdout);
    code();
    _exit(0);
  }
  close(fds[1]);
  std::string err;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT ? err : "(did not stop)";
}
