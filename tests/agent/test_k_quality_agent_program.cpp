// The built agent watching a program that acts out each way of ending: it
// starts the agent as the crash handler does, sets the named events it
// would set and exits with a code. The report goes to the tests' HTTP
// server; the credentials are fakes of the right shape.
#include <catch.hpp>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent_process_support.h"
#include "agent_test_support.h"
#include "k/http_test_server.h"
#include "k/win32/crash/k_quality_agent.h"
#include "os/os_named_semaphore.h"
#include "os/os_process.h"

using namespace agent_test;

namespace {

const std::string kAccessKeyId = "AKIAFAKE0123456789XY";
const std::string kPolicy = std::string(236, 'P') + "cG9s";
const std::string kSignature = "c2lnbmF0dXJlRkFLRTAxMjM0NTY=";
const std::string kSessionLog = std::string("new \xc3\xa9\n{loginTicket \"T-0001\" user \"ann\"}\npassword=hunter2\n") +
                                "\"apiKey\": \"k-42\"\n" + std::string(5, '\0') + "old\n";
const std::string kCrashLog = "CORVEL CRASH LOG\ncrashed here\nCORVEL CRASH LOG COMPLETE\n";

const std::vector<std::string> kFormOrder = {"key",       "AWSAccessKeyId", "acl", "policy",
                                             "signature", "Content-Type",   "file"};

struct Setup {
  fs::path user;
  bool credentials = true;
  bool crashLog = true;
  std::string sessionLog = kSessionLog;
};

fs::path crashLogPath(const fs::path& user, const std::string& id) {
  return logsOf(user) / ("crashlog." + id + ".txt");
}
fs::path sessionLogPath(const fs::path& user, const std::string& id) { return logsOf(user) / ("log." + id + ".txt"); }

fs::path prepare(const std::string& name, const Setup& setup = Setup()) {
  fs::path user = caseFolder(name);
  if (setup.credentials) {
    writeBytes(user / "crash_upload.txt", "{AWSAccessKeyId \"" + kAccessKeyId + "\" policy \"" + kPolicy +
                                              "\" signature \"" + kSignature + "\"}\n");
  }
  if (setup.crashLog) writeBytes(crashLogPath(user, kSessionId), kCrashLog);
  writeBytes(sessionLogPath(user, kSessionId), setup.sessionLog);
  return user;
}

// How the watched program ends.
struct Act {
  bool lastChance = false;
  bool cleanShutdown = false;
  int exitCode = 0;
};

// The program: points the agent at the folder and the server, starts it as
// the launcher does, acts, ends.
Watched watch(const fs::path& user, const std::string& apiBase, const Act& act,
              const std::string& sessionId = kSessionId) {
  return runWatched(
      [&] {
        setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
        setenv("CORVEL3D_API_BASE", apiBase.c_str(), 1);
        std::string pid = std::to_string(getpid());
        int agent = 0;
        if (Os::spawn(CORVEL_QUALITY_AGENT, {CORVEL_QUALITY_AGENT, "-pid", pid, "-sid", sessionId}, false, &agent))
          _exit(124);
        if (act.lastChance) signalProcessEvent(kLastChanceExceptionEventWord, getpid());
        if (act.cleanShutdown) signalProcessEvent(kCleanShutdownEventWord, getpid());
        _exit(act.exitCode);
      },
      user / "stderr.txt");
}

// The agent run directly with the arguments.
Watched runAgent(const fs::path& user, const std::string& apiBase, const std::vector<std::string>& args) {
  Watched run = runWatched(
      [&] {
        setenv("CORVEL3D_USER_DIR", user.c_str(), 1);
        setenv("CORVEL3D_API_BASE", apiBase.c_str(), 1);
        std::vector<std::string> argv = {CORVEL_QUALITY_AGENT};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
      },
      user / "stderr.txt");
  // The program is the agent.
  run.agentStatus = run.programStatus;
  return run;
}

struct Post {
  std::vector<std::pair<std::string, std::string>> parts;
  std::string part(const std::string& name) const {
    for (const auto& [n, v] : parts)
      if (n == name) return v;
    return "<missing>";
  }
};

std::vector<Post> posts(HttpTestServer& server) {
  std::vector<Post> out;
  for (const ReceivedRequest& r : server.requests()) {
    REQUIRE(r.method == "POST");
    REQUIRE(r.path == "/crash-report");
    Post post;
    post.parts = formParts(r.header("Content-Type").value_or(""), r.body);
    out.push_back(post);
  }
  return out;
}

bool eventNameExists(const char* word, int pid) {
  Os::NamedSemaphore event;
  return event.open(processEventName(word, pid), false) == 0;
}

}  // namespace

TEST_CASE("The agent reports each abnormal end once and an orderly end never", "[k_quality_agent_program]") {
  struct Case {
    const char* name;
    Act act;
    const char* crashType;  // null: no report
  };
  // clang-format off
  const Case cases[] = {
      {"last_chance",  {true, false, 3},  "LAST_CHANCE_EXCEPTION"},
      {"bad_exit",     {false, false, 3}, "BAD_EXIT_CODE"},
      {"clean",        {false, true, 0},  nullptr},
      // The crash handler's event wins: the crash log was written.
      {"both",         {true, true, 0},   "LAST_CHANCE_EXCEPTION"},
  };
  // clang-format on
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  for (const Case& c : cases) {
    INFO(c.name);
    server.clear();
    fs::path user = prepare(c.name);
    Watched run = watch(user, server.base(), c.act);
    REQUIRE(run.agentPid != 0);
    INFO(run.stderrText);
    CHECK(run.agentExit() == 0);
    std::vector<Post> sent = posts(server);
    // The names are gone with the agent.
    CHECK_FALSE(eventNameExists(kLastChanceExceptionEventWord, run.programPid));
    CHECK_FALSE(eventNameExists(kCleanShutdownEventWord, run.programPid));
    CHECK(run.stderrText.find("quality_agent_main(): process ended, clean_shutdown " +
                              std::to_string(int(c.act.cleanShutdown)) + " last_chance_exception " +
                              std::to_string(int(c.act.lastChance))) != std::string::npos);
    if (!c.crashType) {
      CHECK(sent.empty());
      // Nothing reported: the logs stay for the program's own clean-up.
      CHECK(fs::exists(sessionLogPath(user, kSessionId)));
      continue;
    }
    REQUIRE(sent.size() == 1);
    const Post& post = sent[0];
    std::vector<std::string> names;
    for (const auto& part : post.parts) names.push_back(part.first);
    CHECK(names == kFormOrder);
    CHECK(post.part("key") == "crash-report." + std::string(kSessionId) + ".txt");
    CHECK(post.part("AWSAccessKeyId") == kAccessKeyId);
    CHECK(post.part("acl") == "private");
    CHECK(post.part("policy") == kPolicy);
    CHECK(post.part("signature") == kSignature);
    CHECK(post.part("Content-Type") == "text/plain");
    std::string file = post.part("file");
    std::string head = "crash_type: " + std::string(c.crashType) + "\n" + crashLogPath(user, kSessionId).string() +
                       ":\n" + kCrashLog + "\n" + sessionLogPath(user, kSessionId).string() + ":\nold\nnew \xc3\xa9\n";
    CHECK(file.rfind(head, 0) == 0);
    // Secrets never leave: the logs' three go, the user stays.
    for (const char* secret : {"T-0001", "hunter2", "k-42"}) CHECK(file.find(secret) == std::string::npos);
    CHECK(occurrences(file, "<redacted>") == 3);
    CHECK(file.find("user \"ann\"") != std::string::npos);
    // The credentials are never logged.
    CHECK(run.stderrText.find(kPolicy) == std::string::npos);
    CHECK(run.stderrText.find(kSignature) == std::string::npos);
    CHECK(run.stderrText.find(kAccessKeyId) == std::string::npos);
    CHECK(run.stderrText.find("uploadLogfile(): response_code 200") != std::string::npos);
    // Delivered: both logs may go, and have.
    CHECK_FALSE(fs::exists(crashLogPath(user, kSessionId)));
    CHECK_FALSE(fs::exists(sessionLogPath(user, kSessionId)));
  }
}

TEST_CASE("The report carries the logs as they are on disk", "[k_quality_agent_program]") {
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  struct Case {
    const char* name;
    bool crashLog;
    std::string sessionLog;
    std::string expectedLogs;  // after "crash_type: BAD_EXIT_CODE\n"; <C> and <S> stand for the paths
  };
  // clang-format off
  const Case cases[] = {
      {"missing_crash_log", false, "only the session\n", "<C>: (file not found)\n<S>:\nonly the session\n\n"},
      {"ring_without_zero", true, "no zero byte\nat all\n", "<C>:\n" + kCrashLog + "\n<S>:\nno zero byte\nat all\n\n"},
      {"ring_wrapped", true, std::string("new\n\0\0\0\0\0old\n", 13), "<C>:\n" + kCrashLog + "\n<S>:\nold\nnew\n\n"},
      {"invalid_utf8", true, "bad \xff byte \xc3\xa9\n",
       "<C>:\n" + kCrashLog + "\n<S>:\nbad \xef\xbf\xbd byte \xc3\xa9\n\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    server.clear();
    Setup setup;
    setup.crashLog = c.crashLog;
    setup.sessionLog = c.sessionLog;
    fs::path user = prepare(c.name, setup);
    Watched run = watch(user, server.base(), Act{false, false, 3});
    INFO(run.stderrText);
    std::vector<Post> sent = posts(server);
    REQUIRE(sent.size() == 1);
    std::string expected = "crash_type: BAD_EXIT_CODE\n" + c.expectedLogs;
    for (auto [mark, path] : {std::pair<std::string, std::string>{"<C>", crashLogPath(user, kSessionId).string()},
                              {"<S>", sessionLogPath(user, kSessionId).string()}}) {
      size_t at = expected.find(mark);
      if (at != std::string::npos) expected.replace(at, mark.size(), path);
    }
    CHECK(sent[0].part("file") == expected);
  }
}

TEST_CASE("Every form of secret a log holds is redacted in the report that is posted", "[k_quality_agent_program]") {
  struct Case {
    std::string line;    // as the session log holds it
    std::string posted;  // as the posted report holds it
  };
  const std::string pemBody = "MIIEpAIBAAKCAQEA7fakeFAKEfake\nbWFkZSB1cCBmb3IgdGhlIHRlc3Q=\n";
  // clang-format off
  const std::vector<Case> cases = {
      {"{\"token\" : \"tok-1\", \"user\" : \"ann\"}", "{\"token\" : \"<redacted>\", \"user\" : \"ann\"}"},
      // Inside the value of a key that is no secret.
      {"request: {\"token\" : \"tok-13\"}", "request: {\"token\" : \"<redacted>\"}"},
      {"db pwd=pw-2 host=db1", "db pwd=<redacted> host=db1"},
      {"login?user=ann&pass=pw-3&lang=fr", "login?user=ann&pass=<redacted>&lang=fr"},
      {"sign key=key-4", "sign key=<redacted>"},
      {"access_key=key-5;region=eu", "access_key=<redacted>;region=eu"},
      {"proxy auth=auth-6", "proxy auth=<redacted>"},
      {"cookie-less session=sess-7 ok", "cookie-less session=<redacted> ok"},
      {"GET /a?sid=sid-8&x=1", "GET /a?sid=<redacted>&x=1"},
      {"fetch https://ann:pw-9@example.invalid/x", "fetch https://<redacted>@example.invalid/x"},
      {"url: ftp://tok-10@files.invalid", "url: ftp://<redacted>@files.invalid"},
      {"next=%2Fhome%3Fa%3D1%26password%3Dpw-11%26b%3D2", "next=%2Fhome%3Fa%3D1%26password%3D<redacted>%26b%3D2"},
      {"form a%3D1%26sid%3Dsid-12", "form a%3D1%26sid%3D<redacted>"},
      {"-----BEGIN RSA PRIVATE KEY-----\n" + pemBody + "-----END RSA PRIVATE KEY-----",
       "-----BEGIN RSA PRIVATE KEY-----\n<redacted>\n-----END RSA PRIVATE KEY-----"},
      {"keys AKIAIOSFODNN7EXAMPL3 and ASIAQWERTYUIOPASDFGH", "keys <redacted> and <redacted>"},
      // Blank-separated, and the password's name in other languages.
      {"secret s3cr3t-14 given", "secret <redacted> given"},
      {"auth_token tokfifteen", "auth_token <redacted>"},
      {"Passwort: pw-16", "Passwort: <redacted>"},
      {"mot de passe=pw-17", "mot de passe=<redacted>"},
      // Words that only hold the short names stay, and so do addresses
      // without user-info.
      {"keyboard=us passive=on inside=1 monkey=2", "keyboard=us passive=on inside=1 monkey=2"},
      {"see https://example.invalid/a@b and AKIASHORT", "see https://example.invalid/a@b and AKIASHORT"},
  };
  // clang-format on
  const char* const secrets[] = {"tok-1",     "pw-2",       "pw-3",      "key-4",      "key-5",  "auth-6", "sess-7",
                                 "sid-8",     "pw-9",       "tok-10",    "pw-11",      "sid-12", "tok-13", "7fakeFAKE",
                                 "IOSFODNN7", "QWERTYUIOP", "s3cr3t-14", "tokfifteen", "pw-16",  "pw-17"};
  std::string sessionLog, expected;
  for (const Case& c : cases) {
    sessionLog += c.line + "\n";
    expected += c.posted + "\n";
  }
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  Setup setup;
  setup.sessionLog = sessionLog;
  fs::path user = prepare("secret_forms", setup);
  Watched run = watch(user, server.base(), Act{true, false, 3});
  INFO(run.stderrText);
  CHECK(run.agentExit() == 0);
  std::vector<Post> sent = posts(server);
  REQUIRE(sent.size() == 1);
  std::string file = sent[0].part("file");
  for (const Case& c : cases) {
    INFO(c.line);
    CHECK(file.find(c.posted + "\n") != std::string::npos);
  }
  for (const char* secret : secrets) {
    INFO(secret);
    CHECK(file.find(secret) == std::string::npos);
  }
  // The session log's part is the table's lines, in order, and nothing else.
  CHECK(file.find(sessionLogPath(user, kSessionId).string() + ":\n" + expected + "\n") != std::string::npos);
}

TEST_CASE("A failed upload keeps the report and its logs, and the next start sends it", "[k_quality_agent_program]") {
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(500)});
  fs::path user = prepare("server_500");
  const fs::path kept = logsOf(user) / ("crash-report." + std::string(kSessionId) + ".txt");
  std::string report;
  {
    Watched run = watch(user, server.base(), Act{true, false, 3});
    INFO(run.stderrText);
    std::vector<Post> sent = posts(server);
    REQUIRE(sent.size() == 1);
    report = sent[0].part("file");
    CHECK(run.stderrText.find("uploadLogfile(): response_code 500") != std::string::npos);
    CHECK(run.agentExit() == 1);
    CHECK(fs::exists(crashLogPath(user, kSessionId)));
    CHECK(fs::exists(sessionLogPath(user, kSessionId)));
    // The report as it was posted, for the next start.
    REQUIRE(fs::exists(kept));
    CHECK(readBytes(kept) == report);
    CHECK(report.rfind("crash_type: LAST_CHANCE_EXCEPTION\n", 0) == 0);
  }
  // The next start's agent (another session, ending in order) tries again;
  // the store still fails: everything stays.
  const std::string nextSession = "fedcba9876543210fedcba9876543210fedcba98";
  server.clear();
  {
    Watched run = watch(user, server.base(), Act{false, true, 0}, nextSession);
    INFO(run.stderrText);
    CHECK(run.agentExit() == 0);
    std::vector<Post> sent = posts(server);
    REQUIRE(sent.size() == 1);
    CHECK(sent[0].part("key") == "crash-report." + std::string(kSessionId) + ".txt");
    CHECK(run.stderrText.find("retryKeptReports(): not delivered, kept for the next start") != std::string::npos);
    CHECK(fs::exists(kept));
    CHECK(fs::exists(crashLogPath(user, kSessionId)));
  }
  // The store answers again: the kept report arrives as it was made, once,
  // and it and its logs go.
  server.clear();
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  {
    Watched run = watch(user, server.base(), Act{false, true, 0}, nextSession);
    INFO(run.stderrText);
    CHECK(run.agentExit() == 0);
    std::vector<Post> sent = posts(server);
    REQUIRE(sent.size() == 1);
    CHECK(sent[0].part("key") == "crash-report." + std::string(kSessionId) + ".txt");
    CHECK(sent[0].part("AWSAccessKeyId") == kAccessKeyId);
    CHECK(sent[0].part("file") == report);
    CHECK(run.stderrText.find("quality_agent_main(): 1 kept crash reports delivered") != std::string::npos);
    CHECK_FALSE(fs::exists(kept));
    CHECK_FALSE(fs::exists(crashLogPath(user, kSessionId)));
    CHECK_FALSE(fs::exists(sessionLogPath(user, kSessionId)));
  }
  // Nothing is left to send.
  server.clear();
  {
    Watched run = watch(user, server.base(), Act{false, true, 0}, nextSession);
    CHECK(run.agentExit() == 0);
    CHECK(posts(server).empty());
  }
}

TEST_CASE("Without upload settings the report stays in the logs folder", "[k_quality_agent_program]") {
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});
  struct Case {
    const char* name;
    const char* settings;  // null: no file
  };
  // clang-format off
  const Case cases[] = {
      {"no_settings", nullptr},
      {"settings_not_a_map", "AWSAccessKeyId AKIA"},
      {"short_key_id", "{AWSAccessKeyId \"AKIA\" policy \"x\" signature \"y\"}"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    server.clear();
    Setup setup;
    setup.credentials = false;
    fs::path user = prepare(c.name, setup);
    if (c.settings) writeBytes(user / "crash_upload.txt", c.settings);
    Watched run = watch(user, server.base(), Act{false, false, 3});
    INFO(run.stderrText);
    CHECK(posts(server).empty());
    CHECK(run.agentExit() == 0);
    fs::path saved = logsOf(user) / ("crash-report." + std::string(kSessionId) + ".txt");
    REQUIRE(fs::exists(saved));
    std::string report = readBytes(saved);
    CHECK(report.rfind("crash_type: BAD_EXIT_CODE\n" + crashLogPath(user, kSessionId).string() + ":\n", 0) == 0);
    CHECK(report.find("hunter2") == std::string::npos);
    CHECK(run.stderrText.find("report saved as " + saved.string()) != std::string::npos);
    // Not delivered: the logs stay.
    CHECK(fs::exists(crashLogPath(user, kSessionId)));
  }
}

TEST_CASE("The agent's command line", "[k_quality_agent_program]") {
  HttpTestServer server;
  server.answer("/crash-report", {HttpTestServer::reply(200)});

  SECTION("no pid: nothing to watch") {
    fs::path user = prepare("no_pid");
    Watched run = runAgent(user, server.base(), {"-sid", kSessionId});
    CHECK(run.agentExit() == 0);
    CHECK(run.stderrText.find("quality_agent_main() cmdline: '-sid " + std::string(kSessionId) +
                              "' pid: 0 session_id: '" + kSessionId + "'") != std::string::npos);
    CHECK(run.stderrText.find("quality_agent_main() exiting, no pid to watch") != std::string::npos);
    CHECK(posts(server).empty());
  }
  SECTION("nothing at all") {
    fs::path user = prepare("no_args");
    Watched run = runAgent(user, server.base(), {});
    CHECK(run.stderrText.find("quality_agent_main() cmdline: '' pid: 0 session_id: ''") != std::string::npos);
    CHECK(run.stderrText.find("quality_agent_main() exiting, no pid to watch") != std::string::npos);
    CHECK(posts(server).empty());
  }
  SECTION("a session id that would leave the logs folder is refused") {
    // This process as the one to watch: an agent that took the id would
    // wait for the test itself.
    fs::path user = prepare("bad_sid");
    Watched run = runAgent(user, server.base(), {"-pid", std::to_string(getpid()), "-sid", "../../x"});
    INFO(run.stderrText);
    CHECK(run.agentExit() == 2);
    CHECK(posts(server).empty());
    CHECK(run.stderrText.find("report_crash") == std::string::npos);
    CHECK_FALSE(fs::exists(user / "x.txt"));
  }
  SECTION("a pid that cannot be a process is reported as OPEN_PROCESS_FAILED") {
    fs::path user = prepare("pid_too_large");
    int pidMax = std::atoi(readBytes("/proc/sys/kernel/pid_max").c_str());
    REQUIRE(pidMax > 0);
    int pid = pidMax + 1;
    Watched run = runAgent(user, server.base(), {"-pid", std::to_string(pid), "-sid", kSessionId});
    INFO(run.stderrText);
    CHECK(run.stderrText.find("quality_agent_main(): no corvel_process to watch") != std::string::npos);
    std::vector<Post> sent = posts(server);
    REQUIRE(sent.size() == 1);
    CHECK(sent[0].part("file").rfind("crash_type: OPEN_PROCESS_FAILED\n", 0) == 0);
    CHECK(run.agentExit() == 0);
    CHECK_FALSE(eventNameExists(kCleanShutdownEventWord, pid));
  }
  SECTION("a process that cannot be watched but said it ended cleanly is not reported") {
    fs::path user = prepare("gone_clean");
    // Ten digits: no process can have the id, and no start-up's clean-up of
    // ended processes' names (which runs beside the tests) takes it for one.
    int pid = 2000000000 + int(getpid() % 100000);
    signalProcessEvent(kCleanShutdownEventWord, pid);
    Watched run = runAgent(user, server.base(), {"-pid", std::to_string(pid), "-sid", kSessionId});
    INFO(run.stderrText);
    CHECK(run.stderrText.find("quality_agent_main(): no corvel_process to watch") != std::string::npos);
    CHECK(posts(server).empty());
    CHECK(run.agentExit() == 0);
    CHECK_FALSE(eventNameExists(kCleanShutdownEventWord, pid));
  }
}
