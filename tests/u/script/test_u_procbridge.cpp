// The bridge launcher against a stand-in bridge (fake_procbridge.py beside
// this file): answers, failures and their log lines, the request file, time
// limits, and where the bridge and the exchange files are looked for.
#include <catch.hpp>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <list>
#include <optional>
#include <sstream>
#include <vector>

#include "u/base/u_user_folder.h"
#include "u/script/u_procbridge.h"
#include "value_test_support.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The stand-in bridge in the source tree.
std::string fakeBridge() { return sourceTreeFile("tests/u/fake_procbridge.py"); }

// mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array. A
// folder that cannot be made gives an empty string.
std::string newTempFolder() {
  char pattern[] = "/tmp/u_procbridge_XXXXXX";
  return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

// Sets environment variables for its lifetime and restores them after, the
// last set first.
class Environment {
 public:
  // A null value is passed on as nullopt, which keeps it distinct from an empty string; the case
  // tables below use both.
  void set(const char* name, const char* value) {
    scopes_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  // The standard does not say in which order a list destroys its elements, so they are popped from
  // the back. A variable set twice, as CORVEL3D_USER_DIR is in the per-user folder case, then goes
  // back through its first setting to what it was before.
  ~Environment() {
    while (!scopes_.empty()) scopes_.pop_back();
  }

 private:
  // A list builds each ScopedEnv in place and never moves it, so the type needs neither a copy nor
  // a move.
  std::list<ScopedEnv> scopes_;
};

U_procbridgeOptions optionsIn(const std::string& folder) {
  U_procbridgeOptions options;
  options.bridgePath = fakeBridge();
  options.tempFolder = folder;
  options.timeoutSeconds = 60;
  return options;
}

// Entries of the folder other than . and ..
size_t filesIn(const std::string& folder) {
  size_t n = 0;
  DIR* d = opendir(folder.c_str());
  // A folder that cannot be opened also counts as 0, so a caller expecting an empty folder has to
  // check separately that it exists.
  if (!d) return 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

}  // namespace

TEST_CASE("The bridge's answer, or undefined and a log line", "[procbridge]") {
  REQUIRE_FALSE(fakeBridge().empty());
  std::string folder = newTempFolder();
  struct Case {
    const char* answer;  // null: the bridge writes no answer
    const char* exitCode;
    const char* expected;
    const char* logged;
  };
  // An answer that parses is still dropped when the exit code is bad: ok with 103 gives undefined.
  Case cases[] = {
      {"ok", "0", "ok", "procbridge buflen 6"},
      {"[]", "0", "[]", "procbridge buflen 6"},
      {"[[\"a\" \"b\"] [1 2.5]]", "0", "[[\"a\" \"b\"] [1 2.5]]", "procbridge buflen"},
      {"ok", "103", "undefined", "procbridge bad exit code: 103"},
      {nullptr, "104", "undefined", "could not read procbridge output file contents"},
      {"[1 2", "0", "undefined", "could not parse procbridge output"},
      {"[1 2", "103", "undefined", "could not parse procbridge output"},
  };
  for (const Case& c : cases) {
    INFO((c.answer ? c.answer : "(no answer)") << " exit " << c.exitCode);
    // Declared inside the loop, so that each case starts from the restored variables and counts
    // only its own log lines.
    Environment env;
    env.set("FAKE_PROCBRIDGE_ANSWER", c.answer);
    env.set("FAKE_PROCBRIDGE_EXIT", c.exitCode);
    LogCapture log;
    U_val answer = U::runProcbridge(U::internSymbol(u"newMdbTableCsv"), U::read(u"[\"t.mdb\" \"Cues\" \"\" 4096]"),
                                    optionsIn(folder));
    CHECK(shown(answer) == c.expected);
    CHECK(log.count(c.logged) == 1);
    CHECK(log.count("procbridge func_to_run newMdbTableCsv func_args [\"t.mdb\" \"Cues\" \"\" 4096]") == 1);
    CHECK(log.count("procbridge_path: \"" + fakeBridge() + "\"") == 1);
    // An unparsable answer is reported as that, whatever the exit code.
    if (std::string(c.logged).find("parse") != std::string::npos) CHECK(log.count("bad exit code") == 0);
    CHECK(filesIn(folder) == 0);  // both exchange files are gone
  }
  // rmdir removes only an empty folder, so this relies on the exchange files being gone.
  rmdir(folder.c_str());
}

TEST_CASE("The request file holds the request's readable form in UTF-16LE", "[procbridge]") {
  std::string folder = newTempFolder();
  std::string record = newTempFolder() + "/record";
  Environment env;
  env.set("FAKE_PROCBRIDGE_ANSWER", "ok");
  env.set("FAKE_PROCBRIDGE_EXIT", "0");
  env.set("FAKE_PROCBRIDGE_RECORD", record.c_str());
  // C++ takes off one level of escapes and the reader the next: the reader sees C:\\shows and a
  // backslash followed by n.
  U_val rows = U::read(u"[\"C:\\\\shows\\\\a.fir\" \"INSERT %ls\" \"(1, 'x')\\n(2, 'y')\"]");
  LogCapture log;
  CHECK(shown(U::runProcbridge(U::internSymbol(u"mdbInsertRows"), rows, optionsIn(folder))) == "ok");

  std::string recorded = fileText(record);
  // The record is two lines, the second being the request's path, followed by the raw request
  // bytes. Everything after the second line end is taken as it is, so a byte 0x0A within the
  // UTF-16 text cannot cut it short.
  size_t firstLine = recorded.find('\n');
  size_t secondLine = recorded.find('\n', firstLine + 1);
  REQUIRE(secondLine != std::string::npos);
  std::string requestPath = recorded.substr(firstLine + 1, secondLine - firstLine - 1);
  std::string request = recorded.substr(secondLine + 1);
  CHECK(requestPath.rfind(folder + "/procbridge-input-", 0) == 0);
  CHECK_FALSE(exists(requestPath));
  CHECK(log.count("lpCommandLine: \"bogus_argv_0 \\\"" + requestPath + "\\\"\"") == 1);

  // The request names the answer file, so the expected bytes need that path. Both files share the
  // rest of their name: procbridge-input-N pairs with procbridge-output-N.
  std::string answerPath = requestPath;
  answerPath.replace(answerPath.find("-input-"), 7, "-output-");
  std::u16string answerText(answerPath.begin(), answerPath.end());  // ASCII
  U_val expected = U::newProcbridgeRequest(U_val(answerText.c_str()), U::internSymbol(u"mdbInsertRows"), rows);
  U_array* printed = U::newStringifiedText(expected);
  // The string takes its own copy of the text before the array is released.
  std::u16string text = printed->stringBuffer();
  U_array::release(printed);
  // The file ends with a zero code unit, which counts in the size compared below.
  text.push_back(0);
  std::string bytes;
  for (char16_t u : text) {
    // Low byte first: the opening bracket, U+005B, becomes 5B 00. These are the very first bytes,
    // as no byte order mark is expected.
    bytes.push_back(char(u & 0xFF));
    bytes.push_back(char(u >> 8));
  }
  CHECK(request.size() == 2 * text.size());
  CHECK(request == bytes);
  // The expected bytes come from newProcbridgeRequest itself, so its text is checked here on its
  // own.
  CHECK(shown(expected).find(" mdbInsertRows [\"C:\\\\shows") != std::string::npos);
}

TEST_CASE("A bridge that cannot be started or does not finish gives undefined", "[procbridge]") {
  std::string folder = newTempFolder();
  {
    U_procbridgeOptions options = optionsIn(folder);
    options.bridgePath = folder + "/no-such-bridge";
    LogCapture log;
    CHECK(U::runProcbridge(U::internSymbol(u"mdbInsertRows"), U_val(1), options).isUndefined());
    // 2 is ENOENT; the space after it keeps an error such as 20 from matching.
    CHECK(log.count("posix_spawn failed: 2 ") == 1);
    CHECK(filesIn(folder) == 0);
  }
  {
    Environment env;
    env.set("FAKE_PROCBRIDGE_SLEEP", "60");
    env.set("FAKE_PROCBRIDGE_ANSWER", "ok");
    U_procbridgeOptions options = optionsIn(folder);
    options.timeoutSeconds = 0.2;
    LogCapture log;
    CHECK(U::runProcbridge(U::internSymbol(u"mdbInsertRows"), U_val(1), options).isUndefined());
    CHECK(log.count("procbridge did not finish within 0.2 s and was stopped") == 1);
    CHECK(filesIn(folder) == 0);
  }
  rmdir(folder.c_str());
}

TEST_CASE("The bridge and the temp folder come from the environment when not given", "[procbridge]") {
  std::string user = newTempFolder();
  Environment env;
  env.set("CORVEL3D_USER_DIR", user.c_str());
  // The temporary path lives until the end of this statement, long enough for set to copy it.
  env.set("CORVEL3D_PROCBRIDGE", fakeBridge().c_str());
  env.set("FAKE_PROCBRIDGE_ANSWER", "[done]");
  env.set("FAKE_PROCBRIDGE_EXIT", "0");
  LogCapture log;
  CHECK(shown(U::runProcbridge(nullptr, U_val())) == "[done]");
  // Checked first, since filesIn would also give 0 for a missing folder.
  CHECK(exists(user + "/temp"));
  CHECK(filesIn(user + "/temp") == 0);
  CHECK(log.count("procbridge func_to_run undefined func_args undefined") == 1);
}

TEST_CASE("The bridge's place follows whole folder names of the executable's folder", "[procbridge]") {
  struct Case {
    const char16_t* folder;
    const char* expected;
  };
  // A whole folder name Debug, debug, Release or release selects that build two levels up;
  // otherwise the path goes one level up, without a build name. DEBUG and myDebug do not match,
  // and Debug wins over a later Release. A missing final slash is added, and a backslash also
  // separates names.
  Case cases[] = {
      {u"/opt/c/Debug/", "/opt/c/Debug/../../x86/Debug/procbridge"},
      {u"/opt/c/debug", "/opt/c/debug/../../x86/Debug/procbridge"},
      {u"/opt/Release/bin/", "/opt/Release/bin/../../x86/Release/procbridge"},
      {u"/opt/c/release/", "/opt/c/release/../../x86/Release/procbridge"},
      {u"/opt/Releases/bin/", "/opt/Releases/bin/../x86/procbridge"},
      {u"/opt/myDebug/", "/opt/myDebug/../x86/procbridge"},
      {u"/opt/DEBUG/", "/opt/DEBUG/../x86/procbridge"},
      {u"/b/Debug/Release/", "/b/Debug/Release/../../x86/Debug/procbridge"},
      {u"C:\\b\\Release\\", "C:\\b\\Release\\../../x86/Release/procbridge"},
      {u"", "../x86/procbridge"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.folder));
    CHECK(U::procbridgeExePathFor(c.folder).toStdString() == c.expected);
  }
  std::string own = U::procbridgeExePath().toStdString();
  CHECK(own.find("procbridge") != std::string::npos);
  CHECK(own[0] == '/');
}

TEST_CASE("A request is the answer path, the function and the argument", "[procbridge]") {
  U_val args = U::read(u"[\"a\" \"b\" \"c\"]");
  CHECK(shown(U::newProcbridgeRequest(U_val(u"P"), U::internSymbol(u"mdbInsertRows"), args)) ==
        "[\"P\" mdbInsertRows [\"a\" \"b\" \"c\"]]");
  // A null function becomes undefined and keeps its place, so the argument is still the third
  // element.
  CHECK(shown(U::newProcbridgeRequest(U_val(u"P"), nullptr, U_val(5))) == "[\"P\" undefined 5]");
}

TEST_CASE("The per-user folder and its temp folder", "[procbridge]") {
  std::string base = newTempFolder();
  struct Case {
    const char* own;
    const char* data;
    const char* home;
    std::string expected;
  };
  // These strings must outlive the table, which holds pointers into them.
  std::string own = base + "/own", data = base + "/data";
  // Without HOME the account's own home folder stands in.
  const passwd* account = getpwuid(getuid());
  std::string accountFolder = account && account->pw_dir && *account->pw_dir
                                  ? std::string(account->pw_dir) + "/.local/share/corvel3d"
                                  : std::string();
  // The first usable variable wins: CORVEL3D_USER_DIR as it stands, then XDG_DATA_HOME, then HOME.
  // An empty CORVEL3D_USER_DIR counts as not set, and a relative XDG_DATA_HOME is passed over.
  Case cases[] = {
      {own.c_str(), data.c_str(), "/home/x", own},
      {"", data.c_str(), "/home/x", data + "/corvel3d"},
      {nullptr, "relative/data", "/home/x", "/home/x/.local/share/corvel3d"},
      {nullptr, nullptr, "/home/x", "/home/x/.local/share/corvel3d"},
      {nullptr, nullptr, nullptr, accountFolder},
  };
  for (const Case& c : cases) {
    Environment env;
    env.set("CORVEL3D_USER_DIR", c.own);
    env.set("XDG_DATA_HOME", c.data);
    env.set("HOME", c.home);
    CHECK(U::userFolderPath() == c.expected);
  }
  Environment env;
  // Neither deep nor er exists yet, so the missing parents have to be made too.
  env.set("CORVEL3D_USER_DIR", (base + "/deep/er").c_str());
  CHECK(U::userTempFolderPath() == base + "/deep/er/temp");
  CHECK(exists(base + "/deep/er/temp"));
  // The temporary stream closes at the end of the statement. With a plain file in the user
  // folder's place, no temp folder can be made below it, and the path comes back empty.
  std::ofstream(base + "/file") << "x";
  env.set("CORVEL3D_USER_DIR", (base + "/file").c_str());
  CHECK(U::userTempFolderPath().empty());
}

TEST_CASE("Rows for inserting travel as values, not as SQL text", "[procbridge]") {
  // Blank lines, leading spaces and a carriage return are skipped between rows. A doubled quote
  // stands for one, NULL becomes undefined, and commas or brackets inside quotes stay part of the
  // text.
  U_val arg = U::newMdbInsertRowsArgument(u"/s/a.fir", u"INSERT INTO SMPTE (A, B, C, D) VALUES %ls",
                                          u"('HH:MM:SS.XX', 'O''Brien', 32, NULL)\n"
                                          u"\n"
                                          u" (1, -2.5 ,'', 'a,b); DROP TABLE x; --')\r\n");
  // Texts made here are text arrays, which print as #["..."].
  CHECK(shown(arg) ==
        "[#[\"/s/a.fir\"] #[\"INSERT INTO SMPTE (A, B, C, D) VALUES %ls\"] "
        "[[#[\"HH:MM:SS.XX\"] #[\"O'Brien\"] 32 undefined] [1 -2.5 #[\"\"] #[\"a,b); DROP TABLE x; --\"]]]]");
  // No rows is a valid request with an empty list, unlike a malformed row, which gives undefined.
  CHECK(shown(U::newMdbInsertRowsArgument(u"d", u"s", u"")) == "[#[\"d\"] #[\"s\"] []]");
  // One fault refuses the whole text, even after a good row, as in (1, 2) extra. A bare word other
  // than NULL, a missing value and an empty row are faults too.
  const char16_t* bad[] = {u"(1, 2", u"1, 2)", u"('x)", u"(1 2)", u"(1, 2) extra", u"(DROP)", u"(1,)", u"()"};
  for (const char16_t* rows : bad) {
    INFO(u8(rows));
    CHECK(U::newMdbInsertRowsArgument(u"d", u"s", rows).isUndefined());
  }
  CHECK(U::newMdbInsertRowsArgument(nullptr, u"s", u"(1)").isUndefined());
}
