// What a kill loses: the console program, fed commands through a pipe
// that stays open, is killed with SIGKILL. The session events of the run must
// be in session.db already, and the killed run's log must survive the next
// start, which keeps it because the run did not end cleanly.
#include <catch.hpp>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "console_program.h"

namespace {

// Rows in the session-event table of the database that record one of the
// piped commands, or -1 when it cannot be read.
int storedCommandEvents(const std::string& path) {
  sqlite3* db = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM session_events2 WHERE v LIKE '%replCommand%' AND v LIKE '%doTimes%'",
                           -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return rows;
}

// The pathname after "logging to " in the log lines.
std::string logPathname(const std::string& err) {
  const std::string marker = "logging to ";
  size_t at = err.find(marker);
  if (at == std::string::npos) return std::string();
  at += marker.size();
  return err.substr(at, err.find('\n', at) - at);
}

}  // namespace

TEST_CASE("console: a kill after 100,000 piped commands loses neither the events nor the log", "[console][kill]") {
  const char* userDir = getenv("CORVEL3D_USER_DIR");
  REQUIRE(userDir);
  const std::string database = std::string(userDir) + "/session.db";
  std::filesystem::remove(database);

  int fds[2];
  REQUIRE(pipe(fds) == 0);
  std::string outPath = consoleScratch("kill.out");
  std::string errPath = consoleScratch("kill.err");
  pid_t pid = startConsole("", outPath, errPath, fds[0]);
  close(fds[0]);
  // Commands, then one whose result tells that all have run; the pipe stays
  // open, so the program waits for more rather than ending. Each command does
  // a little work, and commands keep coming (at least 100,000, then more in
  // batches) until the recorder's 1-second timer has stored events while
  // input was still waiting: how long 100,000 commands take depends on the
  // machine and on how fast the evaluator is, so the test asks for the state,
  // not for a time.
  auto send = [&](const std::string& text) {
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(fds[1], text.data() + at, text.size() - at);
      REQUIRE(n > 0);
      at += size_t(n);
    }
  };
  std::string batch;
  for (int i = 0; i < 10000; ++i) batch += "[doTimes [i 200] [+ i 1]]\n";
  const auto start = std::chrono::steady_clock::now();
  for (int sent = 0; sent < 10 || (storedCommandEvents(database) <= 0 &&
                                   std::chrono::steady_clock::now() - start < std::chrono::seconds(120));
       ++sent)
    send(batch);
  send("[+ 1234 1]\n");
  bool ran = false;
  for (int waited = 0; waited < 600 * 1000 && !ran; waited += 50) {
    ran = slurp(outPath).find("\n1235\n") != std::string::npos;
    if (!ran) usleep(50 * 1000);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[1]);
  REQUIRE(ran);
  CHECK(WIFSIGNALED(status));
  std::string err = slurp(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());

  // The events were written while the commands kept coming (none came after
  // them: the program was killed as soon as the last one had run).
  CHECK(storedCommandEvents(database) > 0);

  std::string killedLog = logPathname(err);
  REQUIRE_FALSE(killedLog.empty());
  CHECK(std::filesystem::exists(killedLog));
  ConsoleRun next = runConsole("");
  CHECK(next.exitedCleanly());
  CHECK(std::filesystem::exists(killedLog));
  CHECK(next.err.find("keeping " + killedLog + ": its run did not end cleanly") != std::string::npos);
}
