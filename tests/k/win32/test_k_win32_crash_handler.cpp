// The crash handler end to end: the crash trigger program starts as the
// console program does and crashes as its command line says, in a child
// process of its own; the tests read the crash log, the session log, the
// named events and what a stub agent beside the program was given. The
// sanitizer build's own handlers take these signals: there the tests are
// skipped.
#include <catch.hpp>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "k/win32/crash/k_quality_agent.h"
#include "os/os_named_semaphore.h"

#if defined(__SANITIZE_ADDRESS__)
// The cases test this with a plain if, not with the preprocessor, so their bodies still compile in
// the sanitizer build; a case that returns there makes no assertion at all.
#define CRASH_TESTS_RUN 0
#else
#define CRASH_TESTS_RUN 1
#endif

namespace fs = std::filesystem;

namespace {

// A finished crash log begins and ends with this exact run of hyphens. Nothing follows the closing
// one, not even a newline, because the last bytes of the log are compared with it.
const char kHyphens[] = "-------------------------------------------------";

// What one run of the trigger left behind. The paths and the pid come first, then the status and
// the events from waitChild, then the texts from collect and collectAgent. A field whose file was
// not found stays empty, so an empty crashLogName means that no crash log was written.
struct Run {
  int pid = 0;
  // The raw wait status, not an exit code: read it through the WIF macros.
  int status = 0;
  fs::path logs;
  fs::path user;
  std::string crashLogName;
  std::string crashLog;
  std::string sessionLog;
  std::string agentArgs;
  // The events as they stood when the child had ended, read before it was
  // reaped: until then its id cannot be taken by a new process whose crash
  // handler would make the names anew.
  bool earlySet = false;
  bool lastChanceSet = false;

  // WTERMSIG has a meaning only when WIFSIGNALED holds, hence the order. A child that reports its
  // crash and then exits normally does not pass: it must die of the signal itself.
  bool endedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
  bool hasLog(const std::string& text) const { return sessionLog.find(text) != std::string::npos; }
  bool inCrashLog(const std::string& text) const { return crashLog.find(text) != std::string::npos; }
};

// A missing file gives an empty string, the same as an empty one; callers rely on that after a
// timeout.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name must be unique among the cases, since the folder of that name is emptied here. A
// missing environment variable ends the case at the REQUIRE.
fs::path caseFolder(const std::string& name) {
  const char* base = std::getenv("CORVEL3D_USER_DIR");
  REQUIRE(base);
  fs::path folder = fs::path(base) / "crash" / name;
  // Logs of an earlier run must go, or collect could take an old crash log for the new one.
  fs::remove_all(folder);
  fs::create_directories(folder / "program");
  fs::create_directories(folder / "user");
  return folder;
}

// The trigger in a folder of the case's own, with a stub agent that writes
// its arguments into the user folder. A hard link where the file system
// allows one: a copy of the trigger per case filled gigabytes a run.
fs::path placeProgram(const fs::path& folder, bool withAgent) {
  fs::path program = folder / "program" / "corvel_crash_trigger";
  // A hard link cannot be made over an existing name, so the place is cleared first.
  fs::remove(program);
  std::error_code linkError;
  fs::create_hard_link(CORVEL_CRASH_TRIGGER, program, linkError);
  // Linking fails for instance when the two paths lie on different file systems; a copy then does
  // the same job.
  if (linkError) fs::copy_file(CORVEL_CRASH_TRIGGER, program, fs::copy_options::overwrite_existing);
  if (withAgent) {
    fs::path agent = folder / "program" / "corvel_quality_agent";
    // The stub writes to a temporary name and then renames it, so agent_args.txt appears with its
    // whole content or not at all; collectAgent depends on this, as it waits only for the file to
    // exist. The stream is a temporary and closes at the end of the statement, before the script
    // can be started. The user folder reaches the stub through the environment set in startChild.
    std::ofstream(agent) << "#!/bin/sh\necho \"$@\" > \"$CORVEL3D_USER_DIR/agent.tmp\"\n"
                            "mv \"$CORVEL3D_USER_DIR/agent.tmp\" \"$CORVEL3D_USER_DIR/agent_args.txt\"\n";
    // A newly written file has no execute permission, and without it the trigger could not start
    // the stub.
    fs::permissions(agent, fs::perms::owner_all);
  }
  return program;
}

// Returns as soon as the child is forked, without waiting for it to start the program. The caller
// must reap the pid, through waitChild or by itself as the hang case does.
pid_t startChild(const fs::path& program, const fs::path& user, const std::vector<std::string>& args, bool traced) {
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  // From here on this is the child, a copy of the test process. It must leave by execv or _exit:
  // returning would run the remaining tests a second time, and a plain exit would flush copied
  // output buffers and run the exit handlers of the tests.
  if (pid == 0) {
    setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
    // A loopback base keeps requests built on it on this machine.
    setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1);
    // No core files of the crashes on purpose.
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // The error output is kept beside the logs for a look after a failure, while standard output
    // is dropped so that it does not mix with the test report.
    std::string errPath = (user / "stderr.txt").string();
    FILE* err = std::freopen(errPath.c_str(), "w", stderr);
    FILE* out = std::freopen("/dev/null", "w", stdout);
    FILE* in = std::freopen("/dev/null", "r", stdin);
    (void)err, (void)out, (void)in;
    // Asked for before execv, so the successful execv stops the child with SIGTRAP and waitChild
    // lets it on. Exit code 125 tells the tracer case that tracing was refused; 127 below means
    // the program could not be started.
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
    // The pointers lead into the strings of argv, which must stay unchanged until execv, and the
    // list must end with a null pointer.
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  return pid;
}

bool eventIsSet(const char* word, int pid) {
  Os::NamedSemaphore event;
  // An event that cannot be opened counts as not set, so false does not tell a missing event from
  // one whose value is zero.
  if (event.open(processEventName(word, pid), false) != 0) return false;
  return event.value() > 0;
}

// Waits for the child, at most a minute (then it is killed); a traced child
// is let on with each signal it stops for, as a debugger that does nothing.
// beforeReap runs once the child has ended, while its id is still held.
int waitChild(pid_t pid, bool traced, const std::function<void()>& beforeReap) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  for (;;) {
    // With WNOHANG, waitid also returns 0 when the child is still running and then leaves the pid
    // zero; clearing the structure and comparing the pid tells the two apart. WNOWAIT leaves an
    // ended child unreaped for the waitpid below.
    siginfo_t ended = {};
    if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) beforeReap();
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      if (traced && WIFSTOPPED(status)) {
        // The SIGTRAP of the exec is swallowed by continuing with 0. Other signals are handed on:
        // a stop for SIGSEGV continues with SIGSEGV, so the child still meets its crash and the
        // final status can show that signal.
        int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        continue;
      }
      return status;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This wait may block, as SIGKILL cannot be caught; it keeps the killed child from staying
      // as a zombie. FAIL then throws, so the loop is not entered again.
      waitpid(pid, &status, 0);
      FAIL("the crash trigger did not end");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Overwrites the texts on each call, so it can be repeated while a log still grows. The logs
// folder must exist, because the directory iterator throws otherwise.
void collect(Run* run) {
  for (const fs::directory_entry& entry : fs::directory_iterator(run->logs)) {
    std::string name = entry.path().filename().string();
    // A match at position 0 is a test for the start of the name; "crashlog." does not start with
    // "log.", so the two kinds are not mixed up.
    if (name.rfind("crashlog.", 0) == 0) {
      run->crashLogName = name;
      run->crashLog = readFile(entry.path());
    } else if (name.rfind("log.", 0) == 0) {
      run->sessionLog = readFile(entry.path());
    }
  }
}

// The agent starts before the crash but may write after it: wait for it a
// while.
void collectAgent(Run* run) {
  fs::path args = run->user / "agent_args.txt";
  // When the time runs out the arguments stay empty, and the comparison in the case fails instead
  // of hanging.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(args) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  run->agentArgs = readFile(args);
}

Run runTrigger(const std::string& name, const std::vector<std::string>& args, bool withAgent = true,
               bool traced = false) {
  fs::path folder = caseFolder(name);
  fs::path program = placeProgram(folder, withAgent);
  Run run;
  run.user = folder / "user";
  run.logs = run.user / "corvel3d-files" / "logs";
  run.pid = startChild(program, run.user, args, traced);
  // The events are read inside the callback, but the logs only after the child has ended, when it
  // can write no more to them.
  run.status = waitChild(run.pid, traced, [&run] {
    run.earlySet = eventIsSet(kLastChanceExceptionEarlyEventWord, run.pid);
    run.lastChanceSet = eventIsSet(kLastChanceExceptionEventWord, run.pid);
  });
  collect(&run);
  // Skipped where no agent output is expected, or the run would sit out the full wait for nothing.
  if (withAgent && !traced) collectAgent(&run);
  return run;
}

// The names outlast the child, so they are removed by hand once the flags are stored in Run. The
// result is ignored, since in some cases the events were not made.
void removeEvents(int pid) {
  for (const char* word : {kLastChanceExceptionEventWord, kLastChanceExceptionEarlyEventWord})
    Os::unlinkNamedSemaphore(processEventName(word, pid));
}

// 0xE06D7363 has the facility bits of FACILITY_VISUALCPP (0x6D).
std::string exceptionLine(const std::string& code, const std::string& name) {
  // The codes passed here all start with 0xc or 0xe, so their two top bits are set, which is
  // severity error. The facility bits of 0xc0000005 or 0xe0000002 are zero, hence FACILITY_NULL.
  const char* facility = code == "0xe06d7363" ? "FACILITY_VISUALCPP" : "FACILITY_NULL";
  return "    ExceptionCode: " + code + " (" + name + ") severity: SEVERITY_ERROR facility: " + facility + "\n";
}

// The lines of the named thread blocks: each block is its header line and
// what follows up to the empty line.
std::vector<std::string> blocks(const std::string& log, const std::string& label) {
  std::vector<std::string> out;
  // The newline before the label keeps "THREAD" from matching inside "CRASHING_THREAD".
  for (size_t at = log.find("\n" + label + ": "); at != std::string::npos; at = log.find("\n" + label + ": ", at + 1)) {
    size_t end = log.find("\n\n", at + 1);
    // For "x\nTHREAD: 7\n  a\n\n", at is 1 and end is 15, so 13 characters are taken from 2:
    // "THREAD: 7\n  a". The block has no newline at its end. Without an empty line after it, a
    // block runs to the end of the log.
    out.push_back(log.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
  }
  return out;
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_CASE("A null dereference leaves one complete crash log and tells the agent", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  Run run = runTrigger("dereference_null", {"dereference_null"});
  CHECK(run.endedBy(SIGSEGV));
  REQUIRE(!run.crashLog.empty());
  // Takes off "crashlog." (9 characters) and ".txt" (4): a name of 53 characters leaves an id of
  // 40. The REQUIRE above matters here, since an empty name would make the length wrap and substr
  // throw.
  std::string sessionId = run.crashLogName.substr(9, run.crashLogName.size() - 9 - 4);
  CHECK(sessionId.size() == 40);
  const std::string& log = run.crashLog;
  CHECK(log.rfind(std::string(kHyphens) + "\nCORVEL CRASH LOG\n    time: ", 0) == 0);
  CHECK(log.find("\n\nEXCEPTION:\n  FPU control word: ") != std::string::npos);
  CHECK(log.find("\n  FPU status word:  ") != std::string::npos);
  CHECK(log.find("\n  ExceptionRecord: 0x") != std::string::npos);
  CHECK(run.inCrashLog(exceptionLine("0xc0000005", "EXCEPTION_ACCESS_VIOLATION")));
  // For an access violation the first parameter is 1 for a write and the second is the address
  // touched, here null.
  CHECK(run.inCrashLog("    Parameters: [0x0000000000000001, 0x0000000000000000]\n"));
  std::vector<std::string> crashing = blocks(log, "CRASHING_THREAD");
  REQUIRE(crashing.size() == 1);
  CHECK(crashing[0].find(" (current)\n") != std::string::npos);
  CHECK(crashing[0].find(" doCrash(") != std::string::npos);
  CHECK(crashing[0].find(" CRASH(") != std::string::npos);
  size_t modules = log.find("\nMODULES:\n");
  // Required, since the searches below start at this offset to keep names in the stacks above from
  // counting as modules.
  REQUIRE(modules != std::string::npos);
  CHECK(log.find("szModule             corvel_crash_trigger", modules) != std::string::npos);
  CHECK(log.find("libc.so.6 modCheckSum", modules) != std::string::npos);
  CHECK(log.find("\nSYSTEM_INFO:\n  wProcessorArchitecture:       9 _PROCESSOR_ARCHITECTURE_AMD64\n") !=
        std::string::npos);
  CHECK(log.find("\nPROCESS INFO:\n  Process ID: " + std::to_string(run.pid) + "\n") != std::string::npos);
  std::string ending = "\nCORVEL CRASH LOG COMPLETE\n" + std::string(kHyphens);
  // Keeps the subtraction below from wrapping on a short log.
  REQUIRE(log.size() > ending.size());
  CHECK(log.substr(log.size() - ending.size()) == ending);
  CHECK(countOf(log, "CORVEL CRASH LOG COMPLETE") == 1);
  // The threads section names no thread "(current)".
  for (const std::string& block : blocks(log, "THREAD")) CHECK(block.find("(current)") == std::string::npos);

  CHECK(run.hasLog("init_win32_crash_handler()"));
  CHECK(run.hasLog("CRASH() crash_type: :dereference_null crash_where: undefined"));
  CHECK(run.hasLog("doCrash(): :dereference_null"));
  CHECK(run.hasLog("launch_win32_quality_agent() cmdline: '\""));
  // The stub's echo joins the arguments with spaces and adds the newline. The id must be the one
  // in the crash log's name, which ties the agent's run to that file.
  CHECK(run.agentArgs == "-pid " + std::to_string(run.pid) + " -sid " + sessionId + "\n");
  CHECK(run.earlySet);
  CHECK(run.lastChanceSet);
  removeEvents(run.pid);
}

TEST_CASE("Each crash kind reaches the log with its code", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  // The signal alone does not tell the kinds apart: an uncaught exception, a pure call and an
  // abort all end in SIGABRT, and only the code in the log differs.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;
    const char* code;
    const char* codeName;
    std::vector<std::string> sessionLines;
  };
  const Case cases[] = {
      {"call_die", {"call_die"}, SIGABRT, "0xe0000001", "EXC_SIGNAL_ABORT", {"DIE: CRASH_call_die()"}},
      {"throw_std_exception",
       {"throw_std_exception"},
       SIGABRT,
       "0xe06d7363",
       "EXC_UNCAUGHT_CPP_EXCEPTION",
       {"uncaught exception: CRASH_throw_std_exception"}},
      {"throw_0", {"throw_0"}, SIGABRT, "0xe06d7363", "EXC_UNCAUGHT_CPP_EXCEPTION", {"doCrash(): :throw_0"}},
      {"unknown",
       {"no_such_kind"},
       SIGABRT,
       "0xe0000001",
       "EXC_SIGNAL_ABORT",
       {"doCrash(): :no_such_kind", "unhandled crash_type, we'll just :call_die", "DIE: CRASH_call_die()"}},
      {"new_thread",
       {"dereference_null", "new_thread"},
       SIGABRT,
       "0xe0000001",
       "EXC_SIGNAL_ABORT",
       {"crash_where: :new_thread", "launching crash thread", "thread launch not supported"}},
      {"pure_call", {"pure_call"}, SIGABRT, "0xe0000002", "EXC_PURE_CALL", {}},
      {"recurse", {"recurse"}, SIGSEGV, "0xc00000fd", "EXCEPTION_STACK_OVERFLOW", {}},
  };
  for (const Case& c : cases) {
    // Catch runs the whole case again for each section, so one pass of the loop starts one
    // trigger. The name is also the folder's name.
    SECTION(c.name) {
      Run run = runTrigger(c.name, c.args);
      CHECK(run.endedBy(c.signal));
      CHECK(run.inCrashLog(exceptionLine(c.code, c.codeName)));
      CHECK(run.inCrashLog("CORVEL CRASH LOG COMPLETE\n"));
      for (const std::string& line : c.sessionLines) {
        INFO(line);
        CHECK(run.hasLog(line));
      }
      // The thread is not launched, so the null dereference asked for is not reached; this is why
      // the row expects an abort and not an access violation.
      if (std::string(c.name) == "new_thread") CHECK(!run.hasLog("doCrash()"));
      CHECK(run.lastChanceSet);
      removeEvents(run.pid);
    }
  }
}

TEST_CASE("Other threads' stacks are in the log, the crashing one apart", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  Run run = runTrigger("threads", {"--threads", "3", "dereference_null"});
  CHECK(run.endedBy(SIGSEGV));
  std::vector<std::string> threads = blocks(run.crashLog, "THREAD");
  // Only blocks with the test's own thread function are counted, so further threads in the process
  // do not upset the total.
  int blocked = 0;
  for (const std::string& block : threads) {
    CHECK(block.find("(current)") == std::string::npos);
    if (block.find("blockedThreadOfCrashTest") != std::string::npos) {
      ++blocked;
      CHECK(block.find("\n  Priority: ") != std::string::npos);
    }
  }
  CHECK(blocked == 3);
  removeEvents(run.pid);
}

TEST_CASE("A crash names its frames once the symbol table is ready, and before that logs them bare",
          "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool named;
  };
  const Case cases[] = {
      {"symbols_ready", {"dereference_null"}, true},
      {"symbols_pending", {"--symbols-pending", "dereference_null"}, false},
  };
  const std::string pending = "Symbol table not ready yet. Dumping unresolved backtrace:\n";
  // The newline after a frame is only looked at, not consumed, because it also begins the next
  // match. In "\n    0x1a\n    0x2b" both frames are counted; consuming it would skip every second
  // one. The end of the text is allowed because a block has no last newline.
  const std::regex bareFrame("\n    0x[0-9a-f]+(?=\n|$)");
  // A dot and 16 hex digits, then the name and a decimal offset, as in "    .00007f0000001234
  // doCrash(int) +42".
  const std::regex namedFrame("\n    \\.[0-9a-f]{16} (\\S.*) \\+[0-9]+(?=\n|$)");
  for (const Case& c : cases) {
    SECTION(c.name) {
      Run run = runTrigger(c.name, c.args);
      CHECK(run.endedBy(SIGSEGV));
      // Complete either way, with every section after the stacks.
      CHECK(run.inCrashLog("\nMODULES:\n"));
      CHECK(run.inCrashLog("\nPROCESS INFO:\n"));
      CHECK(run.inCrashLog("CORVEL CRASH LOG COMPLETE\n"));
      CHECK(run.lastChanceSet);
      std::vector<std::string> crashing = blocks(run.crashLog, "CRASHING_THREAD");
      REQUIRE(crashing.size() == 1);
      const std::string& block = crashing[0];
      INFO(block);
      // Comparing with c.named checks both ways: the name must be there when symbols are ready and
      // must be absent when they are not.
      CHECK((block.find(" doCrash(") != std::string::npos) == c.named);
      CHECK((block.find(pending) != std::string::npos) == !c.named);
      CHECK(std::regex_search(block, namedFrame) == c.named);
      // Bare frames are the frames still: the crash point's stack is there.
      if (!c.named)
        CHECK(std::distance(std::sregex_iterator(block.begin(), block.end(), bareFrame), std::sregex_iterator()) >= 3);
      // A table that is still pending must not be reported as one that failed to load.
      CHECK(!run.inCrashLog("Error initializing symbols"));
      removeEvents(run.pid);
    }
  }
}

TEST_CASE("Before the session id exists the log and the agent carry the placeholder", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  Run run = runTrigger("before_session", {"--before-session", "dereference_null"});
  CHECK(run.endedBy(SIGSEGV));
  // The same placeholder stands in the file name and in the agent's arguments, so the two still
  // match.
  CHECK(run.crashLogName == "crashlog.uninitialized_crashlog_session_id.txt");
  CHECK(run.inCrashLog("CORVEL CRASH LOG COMPLETE\n"));
  CHECK(run.agentArgs == "-pid " + std::to_string(run.pid) + " -sid uninitialized_crashlog_session_id\n");
  removeEvents(run.pid);
}

TEST_CASE("Without the agent program the program runs on and still logs its crash", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  Run run = runTrigger("no_agent", {"dereference_null"}, false);
  // Error 2 is ENOENT: there is no such file beside the program.
  CHECK(run.hasLog("launch_win32_quality_agent(): error creating process: 2"));
  CHECK(run.hasLog("doCrash(): :dereference_null"));
  CHECK(run.endedBy(SIGSEGV));
  CHECK(run.inCrashLog("CORVEL CRASH LOG COMPLETE\n"));
  removeEvents(run.pid);
}

TEST_CASE("A fault inside the report ends the log and still sets the agent's event", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  Run run = runTrigger("fault_in_handler", {"--fault-in-handler", "dereference_null"});
  CHECK(run.endedBy(SIGSEGV));
  // The error line directly follows the section header, so the report stopped there and was not
  // taken up again.
  CHECK(run.inCrashLog("\nMODULES:\nERROR WRITING CRASH LOG\n"));
  CHECK(!run.inCrashLog("CORVEL CRASH LOG COMPLETE"));
  // 24 is the length of that line with its newline, so nothing may come after it.
  CHECK(run.crashLog.substr(run.crashLog.size() - 24) == "ERROR WRITING CRASH LOG\n");
  CHECK(run.lastChanceSet);
  removeEvents(run.pid);
}

TEST_CASE("Under a tracer the handler stays out of the way", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  // The stub is put in place although it must not run; otherwise its missing output would prove
  // nothing.
  Run run = runTrigger("traced", {"dereference_null"}, true, true);
  // 125 is the child's own exit code for a refused trace request, given before the trigger was
  // started.
  if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 125) {
    WARN("tracing is not permitted here: the tracer case is not checked");
    return;
  }
  CHECK(run.endedBy(SIGSEGV));
  CHECK(run.hasLog("debugger is present, skip crash handler"));
  CHECK(!run.hasLog("launch_win32_quality_agent()"));
  CHECK(run.crashLogName.empty());
  CHECK(!fs::exists(run.user / "agent_args.txt"));
  CHECK(!run.lastChanceSet);
  removeEvents(run.pid);
}

TEST_CASE("A hang logs each whole second until it is killed", "[k_win32_crash]") {
  if (!CRASH_TESTS_RUN) return;
  fs::path folder = caseFolder("hang");
  fs::path program = placeProgram(folder, false);
  fs::path user = folder / "user";
  pid_t pid = startChild(program, user, {"hang"}, false);
  // Filled by hand, because runTrigger waits for the child to end and a hang would run into its
  // time limit. The pid is kept outside, so run.pid stays 0.
  Run run;
  run.user = user;
  run.logs = user / "corvel3d-files" / "logs";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!run.hasLog("CRASH_hang 1 seconds") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The child makes the logs folder some time after its start, and collect throws without it.
    if (fs::exists(run.logs)) collect(&run);
  }
  // Killed before any check and also after a timeout, so no hanging child is left behind.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Read once more, now that the log can no longer change.
  collect(&run);
  CHECK(run.hasLog("doCrash(): :hang"));
  // One line for a second also shows that the hang does not repeat its message within that second.
  CHECK(countOf(run.sessionLog, "CRASH_hang 0 seconds") == 1);
  CHECK(countOf(run.sessionLog, "CRASH_hang 1 seconds") == 1);
  CHECK(run.sessionLog.find("CRASH_hang 0 seconds") < run.sessionLog.find("CRASH_hang 1 seconds"));
  // Killed from outside: no report.
  CHECK(run.crashLogName.empty());
  removeEvents(pid);
}
