// Writing one export group: the encodings and line ends of the four text
// kinds, part files split at their markers, the statuses of check runs and
// exports, and the safety of the user's previous files: nothing is deleted
// first, a failed or refused group leaves them as they were, and the Access
// route fills a copy of the template that replaces the target last.
#include <catch.hpp>

#include <sys/stat.h>

#include <cstdio>

#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// The manager gets the platform's address, so the platform has to be declared before it: members
// are built in this order and destroyed in reverse. The single row is enough for tests whose text
// comes from the fake exporter.
struct WriteFixture {
  std::string dir = newScratchFolder();
  RecordingPlatform platform;
  Vey_exporter manager{&platform, std::make_unique<FakeCatalogue>()};
  FakeExporter exporter;
  U_val rows = newRows({spec(1).type(u"csv_32ch")});
  U_val parts = U_val::newMap();
  U_val problems, summary;
  int32_t status = 0;

  WriteFixture() {
    REQUIRE_FALSE(dir.empty());
    // The scratch folder is also the application folder. Templates are therefore looked up in its
    // "translations" subfolder, which is why that name shows up in the folder listings of the
    // Access tests.
    platform.appDirectory = wide(dir);
  }
  // Runs the group with the base pathname dir/<base> (none when empty).
  int run(int kind, const std::string& base, const char16_t* extension, bool messagesOnly = false,
          int32_t mode = ExportModeExport) {
    std::u16string path = base.empty() ? u"" : wide(dir + "/" + base);
    Vey_exportRun run;
    run.catalogue = manager.catalogue();
    run.platform = manager.platform();
    run.partNumbers = parts.getMapZ();
    run.groupRows = rows.getArrayZ();
    run.mode = mode;
    run.textWanted = !messagesOnly;
    const int answer = manager.writeExport(&exporter, run, kind, path.c_str(), extension);
    // Results are taken over only when the answer is 0. Otherwise problems, summary and status
    // keep what they held before the call, such as the 77 set by the section for an exporter that
    // cannot run.
    if (answer == 0) {
      problems = run.result.problems;
      summary = run.result.summary;
      status = run.result.status;
    }
    return answer;
  }
  std::string file(const std::string& name) { return fileText(dir + "/" + name); }
};

}  // namespace

TEST_CASE("A multi-part text splits at its markers", "[export][parts]") {
  // Texts are appended to outTexts while outNames is overwritten, so a caller has to clear the
  // texts between calls but not the names.
  auto split = [](const std::string& bytes, const char16_t* extension, int kind, std::vector<std::string>* outTexts,
                  std::vector<std::string>* outNames) {
    U_val partTexts = U_val::newArray(), names = U_val::newArray();
    int status = Vey_exporter::extractMultiPartFiles(partTexts.getArrayZ(), names.getArrayZ(),
                                                     reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     uint32_t(bytes.size()), u"c:\\docs\\test", extension, kind);
    for (uint32_t i = 0; i < partTexts.length(); ++i) {
      U_array* part = partTexts.getArrayZ()->arrayAtIndexZ(i);
      outTexts->push_back(std::string(reinterpret_cast<const char*>(part->byteSlots()), part->length()));
    }
    *outNames = texts(names);
    return status;
  };
  std::vector<std::string> parts, names;
  // The name inside a marker goes between the base path and the extension: test, file1 and csv
  // make testfile1.csv. This function accepts a marker in the middle of a line, as #{file2}# is
  // here.
  REQUIRE(split("#{file1}#data1#{file2}#data2", u"csv", 1, &parts, &names) == 0);
  CHECK((parts == std::vector<std::string>{"data1", "data2"}));
  CHECK((names == std::vector<std::string>{"c:\\docs\\testfile1.csv", "c:\\docs\\testfile2.csv"}));

  parts.clear();
  // A marker with nothing after it still makes a part, with an empty text.
  REQUIRE(split("#{file1}#", u"csv", 1, &parts, &names) == 0);
  CHECK(parts == std::vector<std::string>{""});
  CHECK(names == std::vector<std::string>{"c:\\docs\\testfile1.csv"});

  parts.clear();
  // Four refusals: no marker at all, encoding kind 4, the extension fir, and a marker without its
  // closing #. None may add a part, which the one check after them covers for all four.
  CHECK(split("banana", u"csv", 1, &parts, &names) == 1);
  CHECK(split("#{file1}#data", u"csv", 4, &parts, &names) == 1);
  CHECK(split("#{file1}#data", u"fir", 1, &parts, &names) == 1);
  CHECK(split("#{file1}data", u"csv", 1, &parts, &names) == 1);
  CHECK(parts.empty());
}

TEST_CASE("Each encoding kind writes its bytes and line ends", "[export][write]") {
  WriteFixture f;
  SECTION("kind 1: ASCII with CR LF") {
    // A lone line feed gets a carriage return, but an existing CR LF must not get a second one.
    f.exporter.text = u"a\nb\r\nc";
    REQUIRE(f.run(1, "show.txt", u"txt") == 0);
    CHECK(f.file("show.txt") == "a\r\nb\r\nc");
    CHECK(f.status == 1);
  }
  SECTION("kind 3 keeps line feeds") {
    f.exporter.text = u"a\nb";
    REQUIRE(f.run(3, "show.shw", u"shw") == 0);
    CHECK(f.file("show.shw") == "a\nb");
  }
  SECTION("kind 2: code page 1252, '?' for what it cannot hold, and no message") {
    // The euro sign exists in code page 1252, as byte 0x80; the Chinese character does not and
    // becomes '?'. The loss does not change the status.
    f.exporter.text = u"\u20AC \u4E2D";
    REQUIRE(f.run(2, "show.gs2", u"gs2") == 0);
    CHECK(f.file("show.gs2") == "\x80 ?");
    CHECK(texts(f.problems).empty());
    CHECK(f.status == 1);
  }
  SECTION("kind 4: UTF-8 without a byte-order mark") {
    f.exporter.text = u"\u20AC\n";
    REQUIRE(f.run(4, "show.csv", u"csv") == 0);
    CHECK(f.file("show.csv") == "\xE2\x82\xAC\r\n");
  }
  SECTION("the group's extension replaces the base's known one") {
    REQUIRE(f.run(1, "show.sho", u"gs2") == 0);
    CHECK(f.exporter.calls.at(0).path == f.dir + "/show.gs2");
    CHECK(f.file("show.gs2") == "line");
  }
  SECTION("a base that ends in the group's own extension keeps it, known to the platform or not") {
    // The extension is compared without regard to case, and the file keeps the spelling the caller
    // gave, PTX2 included.
    for (const char* base : {"show.ptx2", "show.PTX2"}) {
      INFO(base);
      REQUIRE(f.run(1, base, u"ptx2") == 0);
      CHECK(f.exporter.calls.back().path == f.dir + "/" + base);
      CHECK(f.file(base) == "line");
      // The check at the end of the test expects exactly one file, so each pass removes its own.
      REQUIRE(std::remove((f.dir + "/" + base).c_str()) == 0);
    }
    // The ending pshow is neither the group's extension nor replaced as a known one, so it counts
    // as part of the name and psoft is added after it.
    REQUIRE(f.run(1, "show.pshow", u"psoft") == 0);
    CHECK(f.exporter.calls.back().path == f.dir + "/show.pshow.psoft");
  }
  CHECK(folderFiles(f.dir).size() == 1);  // no temporary file is left
}

TEST_CASE("A check run reports status 2 for problems; the export writes with status 1", "[export][write]") {
  WriteFixture f;
  f.exporter.problems = {u"||Invalid address"};
  f.exporter.status = ExportStatusDone;  // as the exporters set it in check runs
  REQUIRE(f.run(1, "show.txt", u"txt", true, ExportModeInvalidAddresses) == 0);
  // The exporter itself said done; the problems it listed are what turn the result of a check run
  // into 2. The same list in the export below leaves the status at 1, and the file is written.
  CHECK(f.status == 2);
  CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid address"});
  CHECK_FALSE(f.exporter.calls.at(0).textAsked);
  CHECK(folderFiles(f.dir).empty());

  f.exporter.status = ExportStatusDoneWithMessages;
  REQUIRE(f.run(1, "show.txt", u"txt") == 0);
  CHECK(f.status == 1);
  CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid address"});
  CHECK(f.file("show.txt") == "line");

  SECTION("the time-conflict modes write nothing either") {
    // Text is asked for here, so it is the mode alone that prevents the writing. The show.txt in
    // the folder comes from the export above, which runs again before each section.
    REQUIRE(f.run(1, "other.txt", u"txt", false, ExportModeEventTimeConflicts) == 0);
    CHECK(f.status == 2);
    CHECK(folderFiles(f.dir) == std::vector<std::string>{"show.txt"});
  }
  SECTION("an empty base pathname writes nothing") {
    REQUIRE(f.run(1, "", u"txt") == 0);
    CHECK(f.exporter.calls.back().path.empty());
    CHECK(f.status == 1);
  }
}

TEST_CASE("A group that fails or cannot run leaves the previous file", "[export][write]") {
  WriteFixture f;
  // Catch runs the test body anew for each section, so every failure meets this file, and the last
  // check finds it unchanged after each of them.
  writeText(f.dir + "/show.txt", "previous");
  SECTION("an exporter that refuses an address") {
    f.exporter.status = ExportStatusFailed;
    f.exporter.problems = {u"||Invalid address"};
    REQUIRE(f.run(1, "show.txt", u"txt") == 0);
    CHECK(f.status == 3);
    CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid address"});
  }
  SECTION("an exporter that cannot run: result 1, outs untouched") {
    f.exporter.result = 1;
    f.status = 77;
    REQUIRE(f.run(1, "show.txt", u"txt") == 1);
    CHECK(f.status == 77);
    CHECK(f.problems.isUndefined());
  }
  SECTION("a file that cannot be written") {
    // A folder that is not empty stands where the temporary file should go, so it can be neither
    // opened for writing nor simply replaced. The group fails before the real target is touched.
    std::filesystem::create_directory(f.dir + "/show_tmp~.txt");
    writeText(f.dir + "/show_tmp~.txt/block", "x");
    REQUIRE(f.run(1, "show.txt", u"txt") == 0);
    CHECK(f.status == 3);
    CHECK(texts(f.problems) == std::vector<std::string>{"||Error writing file.  Most likely cause is virus protection, "
                                                        "or file is open in another application."});
    CHECK(texts(f.summary).empty());
  }
  CHECK(f.file("show.txt") == "previous");
}

TEST_CASE("Part files are written only for a multi-file exporter, at line-start markers", "[export][parts]") {
  WriteFixture f;
  writeText(f.dir + "/showA.csv", "old A");
  writeText(f.dir + "/showB.csv", "old B");
  f.exporter.severalFiles = true;
  SECTION("all parts replace their files together") {
    // Text before the first marker goes into no file. Only the marker itself is cut out, so the
    // line end after it opens each part: part A is "\r\na1\r\n". No show.csv is written beside the
    // parts.
    f.exporter.text = u"dropped\n#{A}#\na1\n#{B}#\nb1";
    REQUIRE(f.run(1, "show.csv", u"csv") == 0);
    CHECK(f.status == 1);
    CHECK(f.file("showA.csv") == "\r\na1\r\n");
    CHECK(f.file("showB.csv") == "\r\nb1");
    CHECK((folderFiles(f.dir) == std::vector<std::string>{"showA.csv", "showB.csv"}));
  }
  SECTION("a failing part leaves every previous file and no temporary") {
    f.exporter.text = u"#{A}#\na2\n#{B}#\nb2";
    // Only part B's temporary name is blocked. Part A could be written, yet its old file must
    // stay, so no target may be replaced until every part has been written; A's temporary is
    // removed again.
    std::filesystem::create_directory(f.dir + "/showB_tmp~.csv");
    writeText(f.dir + "/showB_tmp~.csv/block", "x");
    REQUIRE(f.run(1, "show.csv", u"csv") == 0);
    CHECK(f.status == 3);
    CHECK(f.file("showA.csv") == "old A");
    CHECK(f.file("showB.csv") == "old B");
    CHECK_FALSE(std::filesystem::exists(f.dir + "/showA_tmp~.csv"));
  }
  SECTION("markers that could leave the folder or sit inside a line are refused") {
    // The names hold path separators, consist of dots, are empty or are 34 characters long; one
    // marker stands inside a line. Where the first part is fine and a later one is not, the whole
    // group is refused and part A is not written.
    for (const char16_t* bad : {u"#{/../x}#\nevil", u"#{A}#\nfine\n#{..}#\nx", u"#{A}#\nDesc #{B}# inline",
                                u"#{A}#\n#{}#\n", u"#{0123456789012345678901234567890123}#\n"}) {
      INFO(u8(bad));
      f.exporter.text = bad;
      REQUIRE(f.run(1, "show.csv", u"csv") == 0);
      CHECK(f.status == 3);
    }
    CHECK((folderFiles(f.dir) == std::vector<std::string>{"showA.csv", "showB.csv"}));
    CHECK(f.file("showA.csv") == "old A");
  }
  SECTION("another exporter's marker is data of its one file") {
    // Markers have a meaning only when the exporter declares several files. Without that, the same
    // text is an ordinary first line and gets the usual line ends.
    f.exporter.severalFiles = false;
    f.exporter.text = u"#{/../x}#\nrow";
    REQUIRE(f.run(1, "show.csv", u"csv") == 0);
    CHECK(f.status == 1);
    CHECK(f.file("show.csv") == "#{/../x}#\r\nrow");
  }
}

TEST_CASE("FireOne databases are a filled copy of the template", "[export][access]") {
  WriteFixture f;
  writeText(f.dir + "/translations/template_fireone.fir", "TEMPLATE\n");
  // Each line is one row of values. The second row's text looks like SQL, to show that it arrives
  // as a value and does not become part of the statement.
  f.exporter.text = u"(1, 'Red')\n(2, '); DELETE FROM FireData; --')";
  const std::string longName(60, 'n');

  SECTION("the SMPTE row, then the FireData rows, each text one bound value") {
    writeText(f.dir + "/" + longName + ".fir", "previous");
    REQUIRE(f.run(5, longName + ".fir", u"fir") == 0);
    CHECK(f.status == 1);
    REQUIRE(f.platform.inserts.size() == 2);
    const auto& smpte = f.platform.inserts[0];
    CHECK(smpte.statement == "INSERT INTO SMPTE (TimeBase, ShowName, CuesPerSlat, ReportTimeBase) VALUES %ls");
    // The show name is taken from the file name and cut to 50 characters; longName has 60.
    CHECK(smpte.rowsText == "('HH:MM:SS.XX', '" + longName.substr(0, 50) + "', 32, 'hh:mm:ss.x')");
    const auto& fireData = f.platform.inserts[1];
    CHECK(fireData.statement.rfind("INSERT INTO FireData (Position, Qty, Priority, LaunchTimeMS, ", 0) == 0);
    // The rows are inserted into a copy beside the target. The previous database stays complete
    // until the copy is filled and takes its place.
    CHECK(fireData.database == f.dir + "/" + longName + "_new~.fir");
    REQUIRE(fireData.boundArgument.isArray());
    U_val rowsBound = fireData.boundArgument[U_val(2)];
    REQUIRE(rowsBound.length() == 2);
    // The bound row is a number and a text. The quotes of the exporter's line are gone, and the
    // text is whole, semicolons included.
    CHECK(stringified(rowsBound[U_val(1)]) == "[2 #[\"); DELETE FROM FireData; --\"]]");
    CHECK(f.file(longName + ".fir") == "TEMPLATE\n" + smpte.rowsText + "\n" + fireData.rowsText + "\n");
    CHECK((folderFiles(f.dir) == std::vector<std::string>{longName + ".fir", "translations"}));
  }
  SECTION("a failed insert leaves the previous database and no copy") {
    writeText(f.dir + "/show.fir", "previous");
    // The insert fails while the filled copy is still a separate file, so removing the copy is
    // enough and the target needs no repair.
    f.platform.failInsertAt = 1;
    REQUIRE(f.run(5, "show.fir", u"fir") == 0);
    CHECK(f.status == 3);
    CHECK(f.file("show.fir") == "previous");
    CHECK((folderFiles(f.dir) == std::vector<std::string>{"show.fir", "translations"}));
  }
  SECTION("a missing template is reported") {
    std::filesystem::remove(f.dir + "/translations/template_fireone.fir");
    // The extension sem uses the same FireOne template as fir. Its absence is found before any
    // insert is tried.
    REQUIRE(f.run(5, "show.sem", u"sem") == 0);
    CHECK(f.status == 3);
    CHECK(texts(f.problems) == std::vector<std::string>{"||Template database not found: {{template_fireone.fir}}"});
    CHECK(f.platform.inserts.empty());
  }
  SECTION("Pyroseeking rows go into tb_Layout of its own template") {
    writeText(f.dir + "/translations/template_pyroseeking.mdb", "MDB\n");
    f.exporter.text = u"(1, 'a')";
    // The extension chooses the template and the table: mdb takes the Pyroseeking one and needs a
    // single insert, with no SMPTE row before it.
    REQUIRE(f.run(5, "show.mdb", u"mdb") == 0);
    CHECK(f.status == 1);
    REQUIRE(f.platform.inserts.size() == 1);
    CHECK(f.platform.inserts[0].statement.rfind("INSERT INTO tb_Layout (FlowID, ", 0) == 0);
    CHECK(f.file("show.mdb") == "MDB\n(1, 'a')\n");
  }
  SECTION("on a system without an Access writer nothing is written") {
    // The template is present here, so the refusal comes from the platform's answer alone, and it
    // comes before a copy is made: the folder holds nothing new.
    f.platform.accessWritable = false;
    REQUIRE(f.run(5, "show.fir", u"fir") == 0);
    CHECK(f.status == 3);
    CHECK(texts(f.problems) ==
          std::vector<std::string>{"||Access database files (fir, sem, mdb) cannot be written on this system."});
    CHECK(f.platform.inserts.empty());
    CHECK(folderFiles(f.dir) == std::vector<std::string>{"translations"});
  }
}

TEST_CASE("The base platform writes no Access databases", "[export][access]") {
  TestPlatform platform;
  // A platform that answers false takes the path of the section above: kind 5 ends with status 3
  // and a message, without a file.
  CHECK_FALSE(platform.canWriteAccessDatabases());
}
