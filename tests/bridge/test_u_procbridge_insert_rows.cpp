// Inserting rows: no library here writes Access files, so the bridge checks
// the argument, says so and fails, and leaves the database file as it was.
#include <fcntl.h>
#include <unistd.h>

#include "bridge/u_procbridge_operations.h"
#include "bridge_test_support.h"
#include "u/script/u_procbridge.h"
#include "u/value/u_symbols.h"

using namespace bridge_test;

namespace {

// Standard error goes to a file while it lives (the bridge inherits it).
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) {
    // Text still buffered for the old target has to go out before descriptor 2 changes, or it
    // would end up in the file.
    fflush(stderr);
    saved_ = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    REQUIRE(fd >= 0);
    dup2(fd, 2);
    // Descriptor 2 now refers to the open file by itself, so the extra descriptor can go without
    // ending the redirection.
    close(fd);
  }
  ~StderrToFile() {
    // The same order in reverse: what was buffered during the capture goes to the file before
    // descriptor 2 returns to its old target.
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

}  // namespace

TEST_CASE("Inserting rows through the launcher answers undefined and changes no file", "[bridge]") {
  Scratch scratch;
  std::string db = scratch.path("copy.sqlite");
  makeFixture(db);
  std::string before = fileText(db);
  // An unreadable fixture must stop the test here, since two empty texts would compare equal at
  // the end and prove nothing.
  REQUIRE_FALSE(before.empty());
  U_val argument =
      U::newMdbInsertRowsArgument(U_string::fromUtf8String(db).c_str(), u"INSERT INTO tb_Layout VALUES %ls",
                                  u"(0, 'HOST', 1, 3000, '01', '00', 0, 0)");
  REQUIRE(argument.isArray());
  U_val answer;
  {
    ScopedEnv noOverride("CORVEL3D_PROCBRIDGE", std::nullopt);
    U_procbridgeOptions options;
    options.tempFolder = scratch.path();
    // Declared last in the block, so it is destroyed first: standard error is back in place before
    // the file is read below.
    StderrToFile capture(scratch.path("stderr.txt"));
    answer = U::runProcbridge(S::mdbInsertRows, argument, options);
  }
  CHECK(answer.isUndefined());
  // The Run is put together by hand just to use has(). Its exit code 0 is a filler: the launcher
  // hides the real one, so 103 is looked for in the log text.
  Run run{0, fileText(scratch.path("stderr.txt"))};
  CHECK(run.has("mdbInsertRows_impl() writing Access databases is not supported on this system"));
  CHECK(run.has("ERROR: mdbInsertRows_impl failed, return 103"));
  CHECK(fileText(db) == before);
  // SQLite names its rollback journal after the database with "-journal" added, so a leftover one
  // would show that a write had begun.
  CHECK_FALSE(exists(db + "-journal"));
}

TEST_CASE("The insert argument is checked before the insert is refused", "[bridge]") {
  Scratch scratch;
  const std::string notSupported = "mdbInsertRows_impl() writing Access databases is not supported on this system";
  const std::string malformed = "mdbInsertRows_impl() arguments are not [database path, statement with one %ls, rows]";
  struct Case {
    const char* args;
    // Refers to one of the two strings above, which outlive the array of cases.
    const std::string& line;
  };
  Case cases[] = {
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [[1 \"x\" undefined 2.5]]]", notSupported},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" []]", notSupported},
      // The rows as text, one tuple a line, read by the same grammar.
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" \"(1, 'it''s', NULL)\\n\\n(2, 'b', -1.5)\"]", notSupported},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" \"\"]", notSupported},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" \"(1, 'x'); DROP TABLE t\"]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES\" [[1]]]", malformed},
      {"[\"a.mdb\" \"INSERT %ls %ls\" [[1]]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [[1 sym]]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [[1 [2]]]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [[]]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [1]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\"]", malformed},
      {"[5 \"INSERT INTO t VALUES %ls\" [[1]]]", malformed},
      {"[\"a.mdb\" \"INSERT INTO t VALUES %ls\" [[1]] 4]", malformed},
  };
  for (const Case& c : cases) {
    INFO(c.args);
    // Called in this process, the operation returns 1 for a malformed argument and for a
    // well-formed one alike; just the logged line tells them apart.
    CHECK(U_procbridge::mdbInsertRows_impl(U::read(U_string::fromUtf8String(c.args).c_str())) == 1);
    std::filesystem::remove(scratch.path("in.txt"));
    Run run = runRequest(scratch.path("in.txt"),
                         "[" + readableText(scratch.path("out.txt")) + " mdbInsertRows " + c.args + "]");
    CHECK(run.exitCode == 103);
    std::vector<std::string> lines = run.lines();
    // The checks below count back from the end, so fewer than three lines would index before the
    // start.
    REQUIRE(lines.size() >= 3);
    // Just the beginning is compared, because the rest of the line depends on the arguments of the
    // case.
    CHECK(lines[lines.size() - 3].rfind("mdbInsertRows_impl() args [", 0) == 0);
    CHECK(lines[lines.size() - 2] == c.line);
    CHECK(lines.back() == "ERROR: mdbInsertRows_impl failed, return 103");
    CHECK_FALSE(exists(scratch.path("out.txt")));
    CHECK_FALSE(exists(scratch.path("a.mdb")));
  }
}
