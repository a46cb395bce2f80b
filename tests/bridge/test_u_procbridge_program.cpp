// The built bridge run directly, as the launcher runs it: its command line,
// the request file, the answer file and the exit codes with their log lines.
#include <unistd.h>

#include "bridge_test_support.h"

using namespace bridge_test;

TEST_CASE("The bridge refuses a bad command line, request or answer path with its exit code", "[bridge]") {
  Scratch scratch;
  std::string request = scratch.path("in.txt");
  std::string answer = scratch.path("out.txt");
  std::string fixture = scratch.path("f.sqlite");
  makeFixture(fixture);
  // These arguments name a real table, so in the cases about the answer path nothing else is wrong
  // with the request.
  std::string readArgs = "[" + readableText(fixture) + " \"t\" \"\" 4096]";
  // A read request answered at the path.
  auto readAnswering = [&](const std::string& path) {
    return "[" + readableText(path) + " newMdbTableCsv " + readArgs + "]";
  };
  std::string outside = scratch.path("sub");
  std::filesystem::create_directory(outside);
  writeText(scratch.path("taken.txt"), "keep");
  std::filesystem::create_symlink(scratch.path("taken.txt"), scratch.path("link.txt"));
  // The target is never created. A test that followed the link would find nothing there, yet the
  // bridge has to see the link itself and refuse it.
  std::filesystem::create_symlink(scratch.path("nowhere.txt"), scratch.path("dangling.txt"));

  struct Case {
    const char* what;
    std::vector<std::string> argv;  // empty: the bridge and the request file
    std::string request;            // the request file's text when argv is empty
    int exitCode;
    std::string line;
  };
  const std::string bridge = bridgeProgram();
  // clang-format off
  Case cases[] = {
      {"no argument", {bridge}, "", 100, "argc != 2, return 100"},
      {"two arguments", {bridge, request, request}, "", 100, "argc != 2, return 100"},
      {"a missing request file", {bridge, scratch.path("missing.txt")}, "", 101,
       "input_filename open failed, return 101"},
      {"a folder as the request", {bridge, outside}, "", 101, "input_filename open failed, return 101"},
      {"an unknown function", {}, "[" + readableText(answer) + " frobnicate []]", 104,
       "ERROR: unknown func_to_run frobnicate, return 104"},
      {"an empty request", {}, "", 105, "input is not [output path, func_to_run, func_args], return 105"},
      {"numbers", {}, "[1 2 3]", 105, "input is not [output path, func_to_run, func_args], return 105"},
      {"a text", {}, "\"x\"", 105, "input is not [output path, func_to_run, func_args], return 105"},
      {"a text as the function", {}, "[" + readableText(answer) + " \"newMdbTableCsv\" " + readArgs + "]", 105,
       "input is not [output path, func_to_run, func_args], return 105"},
      {"four elements", {}, "[" + readableText(answer) + " newMdbTableCsv " + readArgs + " 1]", 105,
       "input is not [output path, func_to_run, func_args], return 105"},
      {"arguments that are no array", {}, "[" + readableText(answer) + " newMdbTableCsv 5]", 105,
       "input is not [output path, func_to_run, func_args], return 105"},
      {"a pointer literal", {}, "[" + readableText(answer) + " newMdbTableCsv [#<0x1234>]]", 105,
       "input is not [output path, func_to_run, func_args], return 105"},
      {"an answer in another folder", {}, readAnswering(outside + "/out.txt"),
       106, "output file is not in the input file's folder, return 106"},
      {"an answer path up and back", {},
       readAnswering(outside + "/../out.txt"), 106,
       "output file is not in the input file's folder, return 106"},
      {"the folder as the answer", {}, readAnswering(scratch.path("..")), 106,
       "output file is not in the input file's folder, return 106"},
      {"an existing answer file", {}, readAnswering(scratch.path("taken.txt")),
       106, "output file already exists, return 106"},
      {"a link as the answer", {}, readAnswering(scratch.path("link.txt")),
       106, "output file already exists, return 106"},
      {"a dangling link as the answer", {},
       readAnswering(scratch.path("dangling.txt")), 106,
       "output file already exists, return 106"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    // The command-line cases thus run with no request file present: two arguments still give 100
    // and not 101, which shows that the count is judged before a file is opened.
    std::filesystem::remove(request);
    Run run;
    if (c.argv.empty()) {
      run = runRequest(request, c.request);
    } else {
      run = runProgram(c.argv);
    }
    CHECK(run.exitCode == c.exitCode);
    std::vector<std::string> lines = run.lines();
    REQUIRE_FALSE(lines.empty());
    // The reason for the exit code has to be the very last line, with nothing logged after it.
    CHECK(lines.back() == c.line);
    // The count includes the program's own name: the bridge alone logs 1, and a run through
    // runRequest, which passes the request path, logs 2.
    CHECK(lines.front() == "u_procbridge_main mainfunc argc " + std::to_string(c.argv.empty() ? 2 : c.argv.size()));
    // Nothing was written: no answer, the taken file and the links as they were.
    CHECK_FALSE(exists(answer));
    // The plain path into the other folder would have created this file; the one that goes up and
    // back would have created the answer checked above.
    CHECK_FALSE(exists(outside + "/out.txt"));
    CHECK(fileText(scratch.path("taken.txt")) == "keep");
    // is_symlink looks at the link and not its target, so a link replaced by an ordinary file
    // would be noticed.
    CHECK(std::filesystem::is_symlink(scratch.path("link.txt")));
    // Opening the dangling link for writing with creation allowed would have made this file.
    CHECK_FALSE(exists(scratch.path("nowhere.txt")));
  }
  // The command-line failures do not touch the request file.
  writeText(request, "untouched");
  // This time the request file exists, so its text can show that the refused run left it alone.
  CHECK(runProgram({bridge, request, request}).exitCode == 100);
  CHECK(fileText(request) == "untouched");
}

TEST_CASE("The bridge logs its arguments and reads a request up to 64 MiB", "[bridge]") {
  Scratch scratch;
  // The name holds a character outside ASCII, and the logged argument below must show it with the
  // same bytes.
  std::string request = scratch.path("in \u00e9.txt");
  Run run = runProgram({bridgeProgram(), request});
  CHECK(run.exitCode == 101);
  std::vector<std::string> lines = run.lines();
  // One line for argc, one for each of the two arguments, and the failure itself.
  REQUIRE(lines.size() == 4);
  CHECK(lines[0] == "u_procbridge_main mainfunc argc 2");
  CHECK(lines[1] == "u_procbridge_main argv[0] " + bridgeProgram());
  CHECK(lines[2] == "u_procbridge_main argv[1] " + request);

  // 64 MiB of zeros is read (and holds no request); one unit more is not.
  struct Case {
    size_t bytes;
    int exitCode;
    const char* line;
  };
  // The limit is 64 * 1048576 = 67108864 bytes. The second size is 2 bytes larger because a UTF-16
  // unit takes two.
  Case cases[] = {
      {size_t(64) << 20, 105, "input is not [output path, func_to_run, func_args], return 105"},
      {(size_t(64) << 20) + 2, 101, "fread failed, return 101"},
  };
  for (const Case& c : cases) {
    INFO(c.bytes);
    std::filesystem::remove(request);
    // resize_file needs an existing file, and the bytes it adds read as zeros, so no 64 MiB text
    // has to be built in memory.
    writeText(request, "");
    std::filesystem::resize_file(request, c.bytes);
    Run big = runProgram({bridgeProgram(), request});
    CHECK(big.exitCode == c.exitCode);
    CHECK(big.lines().back() == c.line);
    // The "fread failed" line alone would not tell a size refusal from another read error, so the
    // line that gives the limit is looked for as well.
    if (c.exitCode == 101) CHECK(big.has("input file is larger than 67108864 bytes"));
  }
}

TEST_CASE("A successful read writes its answer as UTF-16LE without a mark, ending in one 0 unit", "[bridge]") {
  Scratch scratch;
  std::string fixture = scratch.path("f.sqlite");
  makeFixture(fixture);
  std::string answer = scratch.path("out.txt");
  // The request may or may not end in its 0 unit; both read alike.
  for (bool terminator : {true, false}) {
    INFO("terminator " << terminator);
    // The answer of the first round has to go, since the bridge refuses an existing answer file
    // with 106.
    std::filesystem::remove(answer);
    std::string request = scratch.path("in.txt");
    writeText(request, utf16le("[" + readableText(answer) + " newMdbTableCsv [" + readableText(fixture) +
                                   " \"we\\\"ird t\" \"-\" 4096]]",
                               terminator));
    Run run = runProgram({bridgeProgram(), request});
    CHECK(run.exitCode == 0);
    std::vector<std::string> lines = run.lines();
    REQUIRE(lines.size() >= 2);
    CHECK(lines[lines.size() - 2] == "processing complete, write output file");
    CHECK(lines.back() == "all done, return 0");

    std::string bytes = fileText(answer);
    // The checks below take the last two units apart, which needs at least 4 bytes.
    REQUIRE(bytes.size() >= 4);
    CHECK(bytes.size() % 2 == 0);
    // The length 2 is given because a string made from the bare literal would stop at the 0 byte.
    // "[" is 5B 00 with the low byte first.
    CHECK(bytes.substr(0, 2) == std::string("[\0", 2));  // no byte-order mark
    CHECK(bytes.substr(bytes.size() - 2) == std::string("\0\0", 2));
    CHECK(bytes.substr(bytes.size() - 4, 2) != std::string("\0\0", 2));  // exactly one 0 unit
    std::u16string units;
    // Puts the units together low byte first, so 5B 00 becomes 0x005B. The casts to uint8_t keep a
    // byte above 7F from being sign-extended into the high half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      units.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    // The 0 unit read from the file is still in the string and is where the reader stops.
    U_val table = U::read(units.c_str());
    // The table has one column "x" and one record "w"; the column names come first as a row of
    // their own.
    CHECK(rowsOf(table) == (Rows{{"x"}, {"w"}}));
    struct stat st;
    REQUIRE(stat(answer.c_str(), &st) == 0);
    // The mask drops the file type bits; what remains must let the owner alone read and write.
    CHECK((st.st_mode & 0777) == 0600);
  }
}
