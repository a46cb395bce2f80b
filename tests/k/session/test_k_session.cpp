// Session identity and the session log: the ids, the crash-log copy of the
// session id, the mapped log file and its sink, and the clean-up of the logs
// of earlier runs.
#include <catch.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "child_process.h"
#include "k/platform/k_folders.h"
#include "k/session/k_machine_record.h"
#include "k/session/k_session_log.h"
#include "k_session_test_support.h"
#include "u/value/u_intern.h"

namespace fs = std::filesystem;

namespace {

// Takes the accessor as a plain function pointer so that one helper serves the session, machine
// and build ids. Each call asks the platform again, so comparing two calls shows whether an id
// stays the same.
std::string idOf(void (*accessor)(K_platformApi&, U_val*), K_platformApi& platform) {
  U_val out;
  accessor(platform, &out);
  return textOf(out);
}

// Lower case digits only. It is used with regex_match, which must cover the whole text, so 39 or
// 41 digits fail too.
const std::regex kHex40("[0-9a-f]{40}");

}  // namespace

TEST_CASE("Session, machine and build ids have their forms and stay for the platform's life", "[session]") {
  UserDirScope user;
  FilePlatform platform;
  std::string session = idOf(&K_sessionId::sessionInfo, platform);
  std::string machine = idOf(&K_sessionId::machineInfo, platform);
  std::string build = idOf(&K_sessionId::buildId, platform);
  CHECK(std::regex_match(session, kHex40));
  CHECK(std::regex_match(machine, kHex40));
  CHECK(std::regex_match(build, std::regex("[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}-[0-9a-f]{8}")));
  // Four digits, a dot, two, a dot, two, a dash and eight hex digits: 4+1+2+1+2+1+8 = 19. The
  // sessionStart test below uses the same number as its lower bound.
  CHECK(build.size() == 19);
  CHECK(idOf(&K_sessionId::sessionInfo, platform) == session);
  CHECK(idOf(&K_sessionId::buildId, platform) == build);
  CHECK(u8(K_sessionId::crashLogSessionId()) == session);

  // A second platform in the same process has a session id of its own but shares the machine id.
  // crashLogSessionId() takes no platform, so the process has one copy, and it follows the session
  // id made last.
  FilePlatform second;
  CHECK(idOf(&K_sessionId::sessionInfo, second) != session);
  CHECK(idOf(&K_sessionId::machineInfo, second) == machine);
  CHECK(u8(K_sessionId::crashLogSessionId()) == idOf(&K_sessionId::sessionInfo, second));
}

TEST_CASE("The machine id is the same in another run on this machine", "[session]") {
  UserDirScope user;
  FilePlatform platform;
  std::string machine = idOf(&K_sessionId::machineInfo, platform);
  // The child sends its id through descriptor 2, which comes back as err. A raw write adds no
  // newline, so the whole of err has to equal the id; anything else the child printed there would
  // fail the comparison.
  ChildResult other = runInChild([] {
    FilePlatform fresh;
    std::string id = idOf(&K_sessionId::machineInfo, fresh);
    (void)!write(2, id.data(), id.size());
  });
  CHECK(other.err == machine);
}

TEST_CASE("The machine's name comes from the first usable machine id file", "[session]") {
  UserDirScope user;
  const std::string dir = user.path + "/ids";
  writeText(dir + "/empty", "");
  writeText(dir + "/odd", "not an id!\n");
  writeText(dir + "/short", "abc\n");
  writeText(dir + "/good", "0123456789abcdef0123456789abcdef\n");
  writeText(dir + "/other", "fedcba9876543210fedcba9876543210\n");
  struct Case {
    std::vector<std::string> files;
    std::string expected;
  };
  // The order of the list decides, and unusable files are passed over. In the second case empty,
  // odd and short are skipped and other wins because it stands before good. With no usable file
  // the result is an empty text.
  const Case cases[] = {
      {{"missing", "good"}, "0123456789abcdef0123456789abcdef"},
      {{"empty", "odd", "short", "other", "good"}, "fedcba9876543210fedcba9876543210"},
      {{"missing", "empty", "odd"}, ""},
  };
  for (const Case& c : cases) {
    // The pointers in names point into the strings of paths, so paths has to be complete before
    // the first c_str() is taken: a later push_back could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> paths;
    for (const std::string& f : c.files) paths.push_back(dir + "/" + f);
    std::vector<const char*> names;
    for (const std::string& p : paths) names.push_back(p.c_str());
    CHECK(K_machineRecord::firstMachineId(names.data(), names.size()) == c.expected);
  }
  std::u16string identity = K_machineRecord::identityText();
  CHECK(u8(identity).rfind("corvel3d-machine:", 0) == 0);
  // The prefix is 17 code units long, so at least 16 more must follow it; the prefix alone would
  // not tell machines apart.
  CHECK(identity.size() > 17 + 15);
  CHECK(identity == K_machineRecord::identityText());
}

// Run alone in a process of its own (below): no session id is made before it.
TEST_CASE("crash-log session id of a fresh process", "[.][fresh-process]") {
  // This holds only while no session id was made in the process, so it has to stay ahead of the
  // platform and of the first sessionInfo call.
  CHECK(u8(K_sessionId::crashLogSessionId()) == "uninitialized_crashlog_session_id");
  UserDirScope user;
  FilePlatform platform;
  CHECK(u8(K_sessionId::crashLogSessionId()) == idOf(&K_sessionId::sessionInfo, platform));
}

TEST_CASE("Before the session id is made the crash-log copy holds a placeholder", "[session]") {
  std::fflush(nullptr);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  // A fork alone would inherit the crash-log copy that earlier tests have set; execl starts the
  // program afresh. The hidden test is chosen by its exact name, so renaming it means changing the
  // argument here as well. Its output goes to /dev/null to stay out of this run's report, and 127
  // is returned only when execl fails.
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl("/proc/self/exe", "k_tests", "crash-log session id of a fresh process", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status means something only after a normal exit, so a child ended by a signal has to
  // stop the test here.
  REQUIRE(WIFEXITED(status));
  CHECK(WEXITSTATUS(status) == 0);
}

TEST_CASE("openLogFile maps a zeroed 5 MiB log whose first line says where it is", "[session][log]") {
  UserDirScope user;
  std::string path;
  {
    // The inner scope ends the platform's life, so that the checks after it see what is left once
    // the sink is gone.
    FilePlatform platform;
    K_sessionLog::openLogFile(platform);
    path = textOf(K_sessionLog::logFilePathname(platform));
    CHECK(path == user.logs() + "/log." + idOf(&K_sessionId::sessionInfo, platform) + ".txt");
    U_LOG(u"a second line");
    uint32_t written = platform.logBytesWritten();
    std::string text = fileText(path);
    // 5 * 1024 * 1024 bytes: the file has its full size from the start and does not grow with the
    // lines.
    REQUIRE(text.size() == 5242880);
    std::string firstLine = text.substr(0, text.find('\n'));
    CHECK(firstLine.size() > path.size());
    // "logging to " has 11 characters, so this compares the end of the line and leaves open what
    // the logger puts before it.
    CHECK(firstLine.substr(firstLine.size() - path.size() - 11) == "logging to " + path);
    // Together with the check for zeros below, this makes logBytesWritten() the exact border: no
    // zero byte before it, nothing but zeros from it on.
    CHECK(text.substr(0, written).find('\0') == std::string::npos);
    CHECK(text.find("a second line\n") < written);
    CHECK(std::all_of(text.begin() + written, text.end(), [](char c) { return c == 0; }));

    // Opening again while the log is mapped changes nothing: the path is the same and not even
    // another "logging to" line is written.
    K_sessionLog::openLogFile(platform);
    CHECK(textOf(K_sessionLog::logFilePathname(platform)) == path);
    CHECK(platform.logBytesWritten() == written);
  }
  // The platform is gone and so is its sink; the file stays.
  std::string before = fileText(path);
  // With the platform gone this line must not reach the file. The comparison covers the whole
  // file, so a change anywhere in it would show.
  U_LOG(u"after the platform");
  CHECK(fileText(path) == before);
  CHECK(before.find("after the platform") == std::string::npos);
}

TEST_CASE("A second opening in a broken state, or a failed map, stops the program", "[session][log][death]") {
  struct Case {
    const char* name;
    std::function<void(FilePlatform&)> prepare;
    const char* message;
  };
  // Each message is the text of the condition expected to fail, as it appears in the child's error
  // output. Rewording such a condition in openLogFile means changing it here too.
  const Case cases[] = {
      {"ring without map", [](FilePlatform& p) { p.setLogRingOnly(); }, "!log_buffer_"},
      {"name without map", [](FilePlatform& p) { p.setLogFileNameOnly(); }, "!log_filename_"},
      {"map fails", [](FilePlatform& p) { p.mapsWork = false; },
       "log_mmap_ = mmapFile(log_filename_->stringBuffer(), LogFileSize, false)"},
  };
  UserDirScope user;
  for (const Case& c : cases) {
    INFO(c.name);
    // The abort takes place in a child process, so the test run itself survives it and can read
    // what was printed.
    ChildResult result = runInChild([&] {
      FilePlatform platform;
      c.prepare(platform);
      K_sessionLog::openLogFile(platform);
    });
    CHECK(result.aborted());
    CHECK(result.err.find(c.message) != std::string::npos);
  }
}

TEST_CASE("Threads logging at once into the session log each land whole and inside the map",
          "[session][log][threads]") {
  UserDirScope user;
  FilePlatform platform;
  K_sessionLog::openLogFile(platform);
  // 1200 lines in all. They would have to average more than 4369 bytes to fill the 5242880 byte
  // map, so the log does not wrap and each line can still be found.
  constexpr int threads = 4, lines = 300;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < lines; ++i) U_LOG(u"worker line ~p of ~p", U_val(i), U_val(t));
    });
  // Both the byte count and the file are read only after all writers have ended; earlier they
  // could disagree.
  for (std::thread& worker : workers) worker.join();
  uint32_t written = platform.logBytesWritten();
  CHECK(platform.logPosition() == written % K_sessionLog::LogFileSize);
  std::string text = fileText(textOf(K_sessionLog::logFilePathname(platform)));
  REQUIRE(text.size() == K_sessionLog::LogFileSize);
  // Every 37th line is looked up, from 0 to 296, which is nine per thread and 36 in all. The
  // newline at the end of the searched text shows that the line was not cut or mixed with another.
  for (int t = 0; t < threads; ++t)
    for (int i = 0; i < lines; i += 37) {
      std::string line = "worker line " + std::to_string(i) + " of " + std::to_string(t) + "\n";
      INFO(line);
      CHECK(text.find(line) != std::string::npos);
    }
  // Equal counts mean that no newline lies beyond the written part, so no thread wrote a line past
  // the reported end.
  CHECK(std::count(text.begin(), text.end(), '\n') == std::count(text.begin(), text.begin() + written, '\n'));
}

TEST_CASE("A run that ends cleanly marks its log; the next start deletes the log and the mark", "[session][log]") {
  UserDirScope user;
  std::string log, mark;
  {
    // The mark appears only when the platform is destroyed: it is absent inside this scope and
    // present after it. The next start pairs mark and log by the session id in their names.
    FilePlatform platform;
    K_sessionLog::openLogFile(platform);
    log = textOf(K_sessionLog::logFilePathname(platform));
    mark = user.logs() + "/cleanlog." + idOf(&K_sessionId::sessionInfo, platform) + ".txt";
    CHECK_FALSE(fs::exists(mark));
  }
  CHECK(fs::exists(log));
  CHECK(fs::exists(mark));
  FilePlatform next;
  K_sessionLog::openLogFile(next);
  K_sessionLog::deleteOldLogFiles(next);
  CHECK_FALSE(fs::exists(log));
  CHECK_FALSE(fs::exists(mark));
}

TEST_CASE("deleteOldLogFiles keeps this run's log, held logs and unreported crash logs", "[session][log]") {
  UserDirScope user;
  // a ended cleanly; b crashed; c is running; d was killed a moment ago, e
  // was killed longer ago than the retention.
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c'), d(40, 'd'), e(40, 'e');
  REQUIRE(K_folders::makeUserFolders() == Ok);
  const std::string logs = user.logs();
  for (const std::string& name :
       std::vector<std::string>{"log." + a + ".txt", "cleanlog." + a + ".txt", "notes.txt", "crashlog." + b + ".txt",
                                "log." + b + ".txt", "log." + c + ".txt", "other.dat", "crash-report." + a + ".txt",
                                "crash-report." + b + ".txt", "log." + d + ".txt", "log." + e + ".txt"})
    writeText(logs + "/" + name, "old");
  const std::string expired = logs + "/log." + e + ".txt";
  // Log e is moved one hour past the retention while d keeps the time it was just written. Age is
  // the only difference between the two.
  fs::last_write_time(
      expired, fs::last_write_time(expired) - std::chrono::seconds(K_sessionLog::kUncleanLogRetentionSeconds + 3600));

  // Another process keeps log c open and locked, as a running session does.
  int ready[2], done[2];
  REQUIRE(pipe(ready) == 0);
  REQUIRE(pipe(done) == 0);
  std::fflush(nullptr);
  pid_t holder = fork();
  // The lock lasts as long as this process keeps the descriptor, so it waits for a byte before
  // leaving. _exit skips the destructors, which would otherwise clean up the parent's scratch
  // folder from here.
  if (holder == 0) {
    int fd = K_posix::openLocked(wide(logs + "/log." + c + ".txt").c_str());
    char byte = fd >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  REQUIRE(read(ready[0], &byte, 1) == 1);
  REQUIRE(byte == 'y');

  FilePlatform platform;
  K_sessionLog::openLogFile(platform);
  std::string own = textOf(K_sessionLog::logFilePathname(platform));
  // Capturing starts after openLogFile, so only the messages of the deletion are looked at.
  LogCapture capture;
  K_sessionLog::deleteOldLogFiles(platform);
  (void)!write(done[1], "x", 1);
  waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

  struct Expect {
    std::string name;
    bool kept;
  };
  // The mark of a takes its log along. b stays because its crash log is unreported, c because it
  // is locked, and d because it is recent and has no mark. notes.txt goes although it names no
  // session, while other.dat stays.
  const Expect expected[] = {{"log." + a + ".txt", false},
                             {"cleanlog." + a + ".txt", false},
                             {"notes.txt", false},
                             {"crashlog." + b + ".txt", true},
                             {"log." + b + ".txt", true},
                             {"log." + c + ".txt", true},
                             {"other.dat", true},
                             // A report the agent kept stays as long as its crash log.
                             {"crash-report." + a + ".txt", false},
                             {"crash-report." + b + ".txt", true},
                             {"log." + d + ".txt", true},
                             {"log." + e + ".txt", false}};
  for (const Expect& x : expected) {
    INFO(x.name);
    CHECK(fs::exists(logs + "/" + x.name) == x.kept);
    // The log has to agree with the disk both ways: a deleted file is announced and a kept one is
    // not.
    CHECK(capture.contains("deleting " + logs + "/" + x.name) == !x.kept);
  }
  CHECK(fs::exists(own));
  CHECK(capture.contains("keeping " + logs + "/log." + d + ".txt: its run did not end cleanly"));

  // Catch runs the test case again from the top for each section, so each one starts with a new
  // set of files and its own holder process.
  SECTION("a reported crash log goes with its session's log") {
    CHECK(K_sessionLog::crashLogReported(platform, wide(b).c_str()) == Ok);
    CHECK_FALSE(fs::exists(logs + "/crashlog." + b + ".txt"));
    CHECK_FALSE(fs::exists(logs + "/log." + b + ".txt"));
  }
  SECTION("a malformed or the running session's id deletes nothing") {
    // The id becomes part of file names, so only the exact form is accepted. The third has the
    // right length but upper case, the fourth is one digit too long, and the last is well formed
    // but belongs to the running session.
    const std::u16string refused[] = {u"../../etc/passwd", u"", wide(std::string(40, 'B')), wide(b + "0"),
                                      wide(idOf(&K_sessionId::sessionInfo, platform))};
    for (const std::u16string& id : refused) {
      INFO(u8(id));
      CHECK(K_sessionLog::crashLogReported(platform, id.c_str()) == 1);
    }
    CHECK(K_sessionLog::crashLogReported(platform, nullptr) == 1);
    CHECK(fs::exists(logs + "/crashlog." + b + ".txt"));
    CHECK(fs::exists(own));
  }
}

TEST_CASE("sessionStart carries the ids, made on the spot when nothing asked for them yet", "[session]") {
  UserDirScope user;
  FilePlatform platform;
  int stand = 0;
  U_val start;
  platform.services().makeSessionEventRecorder = [&](K_platformApi*) {
    // The recorder itself is not needed here: an address that is never used.
    return std::shared_ptr<K_sessionEventRecorder>(reinterpret_cast<K_sessionEventRecorder*>(&stand),
                                                   [](K_sessionEventRecorder*) {});
  };
  // Only the first event is kept; start being undefined serves as the flag for that.
  platform.services().recordSessionEvent = [&](K_sessionEventRecorder&, U_symbol*, const U_val& data) {
    if (start.isUndefined()) start = data;
  };
  // Asking for the recorder is what makes it and records sessionStart. The test asks for no id
  // before this, so the ids in the event had to be made at that moment.
  REQUIRE(platform.sessionEventRecorder());
  REQUIRE(start.isMap());
  struct Field {
    const char16_t* key;
    void (*accessor)(K_platformApi&, U_val*);
  };
  const Field fields[] = {{u"sessionId", &K_sessionId::sessionInfo},
                          {u"machineId", &K_sessionId::machineInfo},
                          {u"buildId", &K_sessionId::buildId}};
  for (const Field& f : fields) {
    INFO(u8(f.key));
    const U_val* value = valueAt(start.getMapZ(), U::internSymbol(f.key));
    REQUIRE(value);
    CHECK(textOf(*value) == idOf(f.accessor, platform));
    // Two empty texts would be equal as well. The build id is the shortest of the three with 19
    // characters, the others have 40.
    CHECK(textOf(*value).size() >= 19);
  }
}
