// The agent as the programs start it: the crash trigger crashes with the
// real crash handler, which starts the built agent (named by
// CORVEL3D_QUALITY_AGENT); the console program, ended with quit, starts the
// agent beside it. The sanitizer build's own handlers take the crash
// signals and start no agent: there the crash case is skipped.
#include <catch.hpp>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "agent_process_support.h"
#include "agent_test_support.h"
#include "k/http_test_server.h"
#include "k/win32/crash/k_quality_agent.h"

#if defined(__SANITIZE_ADDRESS__)
#define AGENT_CRASH_TESTS_RUN 0
#else
#define AGENT_CRASH_TESTS_RUN 1
#endif

using namespace agent_test;

namespace {

const std::string kSettings = "{[AWSAccessKeyId \"AKIAFAKE0123456789XY\"] [policy \"" + std::string(240, 'p') +
                              "\"] [signature \"c2lnbmF0dXJlRkFLRTAxMjM0NTY=\"]}\n";

void execProgram(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  execv(raw[0], raw.data());
}

// The names of the logs folder's files.
std::vector<std::string> logNames(const fs::path& user) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(logsOf(user)))
    names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST_CASE("A crash with the real crash handler is reported once and its logs go", "[k_quality_agent_end_to_end]") {
  if (!AGENT_CRASH_TESTS_RUN) return;
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  fs::path user = caseFolder("crash_trigger");
  writeBytes(user / "crash_upload.txt", kSettings);
  std::string base = server.base();
  Watched run = runWatched(
      [&] {
        setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
        setenv("CORVEL3D_API_BASE", base.c_str(), 1);
        setenv("CORVEL3D_QUALITY_AGENT", CORVEL_QUALITY_AGENT, 1);
        // No core file of the crash on purpose.
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        execProgram(CORVEL_CRASH_TRIGGER, {"dereference_null"});
      },
      user / "stderr.txt");
  INFO(run.stderrText);
  CHECK(WIFSIGNALED(run.programStatus));
  REQUIRE(run.agentPid != 0);
  CHECK(run.agentExit() == 0);
  std::vector<ReceivedRequest> requests;
  for (const ReceivedRequest& request : server.requests())
    if (request.path == "/crash-report") requests.push_back(request);
  REQUIRE(requests.size() == 1);
  auto parts = formParts(requests[0].header("Content-Type").value_or(""), requests[0].body);
  std::string key, file;
  for (const auto& [name, content] : parts) {
    if (name == "key") key = content;
    if (name == "file") file = content;
  }
  CHECK(file.rfind("crash_type: LAST_CHANCE_EXCEPTION\n", 0) == 0);
  CHECK(file.find("\nCORVEL CRASH LOG\n") != std::string::npos);
  CHECK(file.find("\nCORVEL CRASH LOG COMPLETE\n") != std::string::npos);
  CHECK(file.find("doCrash(): :dereference_null") != std::string::npos);
  // "crash-report.<session id>.txt": after the 200 answer neither log of
  // that session is left.
  REQUIRE(key.size() == 13 + 40 + 4);
  std::string sessionId = key.substr(13, 40);
  for (const std::string& name : logNames(user)) {
    CHECK(name != "crashlog." + sessionId + ".txt");
    CHECK(name != "log." + sessionId + ".txt");
  }
}

TEST_CASE("The console program ended with quit starts the agent, which sends nothing", "[k_quality_agent_end_to_end]") {
  if (!AGENT_CRASH_TESTS_RUN) return;
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  fs::path user = caseFolder("console_quit");
  writeBytes(user / "crash_upload.txt", kSettings);
  writeBytes(user / "input.txt", "q\nquit\n");
  std::string base = server.base();
  Watched run = runWatched(
      [&] {
        setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
        setenv("CORVEL3D_API_BASE", base.c_str(), 1);
        // The agent beside the program, where the launcher looks first.
        unsetenv("CORVEL3D_QUALITY_AGENT");
        execProgram(CORVEL_CONSOLE, {"console"});
      },
      user / "stderr.txt", (user / "input.txt").string());
  INFO(run.stderrText);
  CHECK(WIFEXITED(run.programStatus));
  CHECK(WEXITSTATUS(run.programStatus) == 0);
  REQUIRE(run.agentPid != 0);
  CHECK(run.agentExit() == 0);
  CHECK(run.stderrText.find("quality_agent_main(): process ended, clean_shutdown 1 last_chance_exception 0") !=
        std::string::npos);
  // The session events go to the same server; no crash report does.
  for (const ReceivedRequest& request : server.requests()) CHECK(request.path != "/crash-report");
}

TEST_CASE("A console program that is killed is reported, whatever an earlier process of its id left",
          "[k_quality_agent_end_to_end]") {
  if (!AGENT_CRASH_TESTS_RUN) return;
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  fs::path user = caseFolder("console_killed");
  writeBytes(user / "crash_upload.txt", kSettings);
  std::string base = server.base();
  fs::path errFile = user / "stderr.txt";
  Watched run = runWatched(
      [&] {
        setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
        setenv("CORVEL3D_API_BASE", base.c_str(), 1);
        unsetenv("CORVEL3D_QUALITY_AGENT");
        // The console's input never ends: it runs until it is killed.
        int input[2];
        if (pipe(input) != 0) _exit(123);
        dup2(input[0], 0);
        // A clean shutdown left set under this id, as by an earlier
        // process that had it: the id stays the same across exec.
        signalProcessEvent(kCleanShutdownEventWord, getpid());
        execProgram(CORVEL_CONSOLE, {"console"});
      },
      errFile, "/dev/null",
      [&](int pid) {
        // Killed once the agent has started.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGiveUpSeconds);
        while (readBytes(errFile).find("quality_agent_main() cmdline") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGKILL);
      });
  INFO(run.stderrText);
  CHECK(WIFSIGNALED(run.programStatus));
  REQUIRE(run.agentPid != 0);
  CHECK(run.agentExit() == 0);
  CHECK(run.stderrText.find("quality_agent_main(): process ended, clean_shutdown 0 last_chance_exception 0") !=
        std::string::npos);
  int reports = 0;
  for (const ReceivedRequest& request : server.requests()) {
    if (request.path != "/crash-report") continue;
    ++reports;
    auto parts = formParts(request.header("Content-Type").value_or(""), request.body);
    REQUIRE(parts.size() == 7);
    CHECK(parts[6].second.rfind("crash_type: BAD_EXIT_CODE\n", 0) == 0);
  }
  CHECK(reports == 1);
}
