// When memory runs out: each case runs in a child process whose address
// space is limited (as under ulimit -v) a few hundred megabytes above what it
// uses, so that a script really takes all there is. The evaluation that ran
// out ends with "Out of memory", the next command runs, the evaluator ends
// without a throw, and outside a script the program stops with its message
// instead of recursing through the allocator.
//
// The address sanitizer reserves terabytes of shadow memory, so a limit on
// the address space cannot be set there: these cases run in the plain build.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "evaluator_test_support.h"
#include "u/value/u_storage_limit.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

struct ChildRun {
  std::string out;  // what the child wrote to its pipe
  std::string err;  // its standard error
  int status = 0;
};

// The address space in use now, in bytes.
size_t addressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

// Runs body(fd) in a child limited to headroom bytes above its present use;
// the child writes its findings to fd.
template <class Body>
ChildRun runLimited(size_t headroom, Body body) {
  int out[2], err[2];
  REQUIRE(pipe(out) == 0);
  REQUIRE(pipe(err) == 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    dup2(err[1], 2);
    // The test runner's own handlers would report a signal with memory that
    // is not there: the child ends as the system ends it.
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS}) signal(sig, SIG_DFL);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = addressSpaceInUse() + headroom;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(120);
    body(out[1]);
    close(out[1]);
    _exit(0);
  }
  close(out[1]);
  close(err[1]);
  ChildRun run;
  // The error pipe is read after the output pipe closes: a child's log
  // lines are few.
  run.out = readAll(out[0]);
  run.err = readAll(err[0]);
  close(out[0]);
  close(err[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

void say(int fd, const std::string& line) {
  std::string text = line + "\n";
  (void)!write(fd, text.data(), text.size());
}

// The outcome as one line: the error when there is one, else the value.
std::string outcome(U_evaluator& ev, const char16_t* text) {
  EvalOutcome o = evalOn(ev, text);
  if (o.error.rfind("Out of memory", 0) == 0) return "Out of memory";
  return o.error != "" ? "error " + o.error : o.value;
}

}  // namespace

TEST_CASE("A script that takes all memory ends with an error, and the next command runs", "[u_evaluator]") {
#ifdef CORVEL_ADDRESS_SANITIZER
  WARN("the address space cannot be limited under the address sanitizer");
#else
  ChildRun run = runLimited(size_t(400) << 20, [](int fd) {
    U_evaluator* ev = new U_evaluator;
    // Memory held by a global: the next command finds the reserve.
    say(fd, outcome(*ev, u"[progn [setq big [array]] [doTimes [i 1000000000] [pushEnd big [array i i i]]] 0]"));
    say(fd, outcome(*ev, u"[+ 2 2]"));
    say(fd, outcome(*ev, u"[progn [setq big undefined] 5]"));
    // Memory held by the evaluation's own frames and environments: it is
    // memory again once the evaluation has failed.
    say(fd, outcome(*ev, u"[let [[x [array]]] [doTimes [i 1000000000] [pushEnd x [map [array i i]]]] 0]"));
    say(fd, outcome(*ev, u"[* 6 7]"));
    // A runaway recursion whose environments and closures refer to each
    // other.
    say(fd, outcome(*ev, u"[progn [setq f [lambda [n] [let [[g [lambda [] n]]] [array g [f [+ n 1]]]]]] [f 0]]"));
    say(fd, outcome(*ev, u"[length [array 1 2 3]]"));
    // The evaluator's end collects its cycles, with what memory is left.
    U::deleteEvaluator(ev);
    say(fd, "ended");
  });
  INFO(run.err);
  CHECK(WIFEXITED(run.status));
  CHECK(WEXITSTATUS(run.status) == 0);
  CHECK(run.out == "Out of memory\n4\n5\nOut of memory\n42\nOut of memory\n3\nended\n");
#endif
}

TEST_CASE("Storage refused outside a script stops the program with its message", "[u_evaluator]") {
#ifdef CORVEL_ADDRESS_SANITIZER
  WARN("the address space cannot be limited under the address sanitizer");
#else
  ChildRun run = runLimited(size_t(256) << 20, [](int fd) {
    // Every block the system still gives is taken, then an array asks for
    // more: the refusal has no memory to build a log line of values with.
    static void* volatile last = nullptr;
    for (size_t block = size_t(1) << 20; block >= 16;) {
      void* p = std::malloc(block);
      if (p) last = p;
      else block /= 2;
    }
    (void)last;  // the stores keep the blocks from being optimised away
    say(fd, "exhausted");
    U_array a;
    a.setAtIndex(1u << 20, U_val(1));
    say(fd, "reserved");
  });
  INFO(run.err);
  CHECK(run.out == "exhausted\n");
  CHECK(WIFSIGNALED(run.status));
  if (WIFSIGNALED(run.status)) CHECK(WTERMSIG(run.status) == SIGABRT);
  CHECK(run.err.find("U_PANIC U_array: no memory for an array of this many bytes: ") != std::string::npos);
#endif
}
