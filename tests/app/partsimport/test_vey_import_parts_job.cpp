// The parts importer's job: construction errors, the preflight summary and
// form, start options kept as settings, batches with their pauses, progress,
// and hostile files refused with a clear message.
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/partsimport/vey_import_parts_job.h"
#include "app/partsimport/vey_parts_import_file.h"
#include "import_table_support.h"
#include "k/text/k_time_text.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

using namespace Vey_partsImport;
using import_test::cellsOf;
using import_test::columnCells;

namespace {

// Real files; the pauses are recorded, not waited.
class PausePlatform : public K_win32Platform {
 public:
  // One entry for each sleep call, in call order, so a test can check both how many pauses a job
  // made and how long each was without spending the time.
  std::vector<int> pauses;
  void sleep(int milliseconds) override { pauses.push_back(milliseconds); }
};

// Stands in for the application around the importer. It answers from plain fields and records what
// it is asked, so a test can set the answers beforehand and read the requests afterwards.
class JobHostDouble : public Vey_importJobHost {
 public:
  // This pointer and parser are not owned. They stay null until Fixture fills them in, which must
  // happen before a job is made.
  PausePlatform* platformDouble = nullptr;
  Vdl_builder* parser = nullptr;
  // Keyed by the symbol's address. This works because interning gives one symbol per name, so a
  // test finds a setting again through the same S:: symbol.
  std::map<U_symbol*, U_val> settings;
  bool iconsReady = false;
  std::vector<std::string> icons;
  int32_t askedCollection = 0;

  // Drops a leading "||", so "||Quantity" becomes "Quantity" and other names pass unchanged. The
  // expected messages therefore carry the mark once at their start and not again before a column
  // name inside them.
  std::u16string translatedColumnName(const char16_t* name) override {
    std::u16string text(name);
    return text.starts_with(u"||") ? text.substr(2) : text;
  }
  // Claims that each part number handed in already exists in the collection. The overwrite count
  // in a summary is then simply the length of the list the job passed: two part numbers give 2.
  int32_t countRowsWithPartNumbers(int32_t collectionId, const std::vector<U_symbol*>& partNumbers) override {
    askedCollection = collectionId;
    return int32_t(partNumbers.size());
  }
  K_platformApi* platform() override { return platformDouble; }
  Vdl_builder* builder() override { return parser; }
  // Looks with count first because operator[] would insert an empty entry for a missing key. An
  // unset key answers an undefined value.
  U_val perUserSetting(U_symbol* key) override { return settings.count(key) ? settings[key] : U_val(); }
  void setPerUserSetting(U_symbol* key, const U_val& value) override { settings[key] = value; }
  bool rendererReadyForIcons() override { return iconsReady; }
  void requestIcon(const char16_t* effect, double, double, double duration, double, int32_t) override {
    icons.push_back(u8(effect) + "@" + std::to_string(duration));
  }
};

// The order of the members matters. They are destroyed from last to first, so the importer and
// this reference to the host go before the builder and the platform, which the host reaches
// through raw pointers.
struct Fixture {
  std::unique_ptr<PausePlatform> platform = std::make_unique<PausePlatform>();
  Vdl_builder builder;
  std::shared_ptr<JobHostDouble> host = std::make_shared<JobHostDouble>();
  Vey_partsImporter importer{host};

  // The importer already holds the host when this body runs, but the host's pointers are still
  // null. They are set here, before a test can create its first job.
  Fixture() {
    REQUIRE(builder.init(platform.get()) == 0);
    host->platformDouble = platform.get();
    host->parser = &builder;
  }

  // Writes the bytes under the test user directory and returns the path. A second call with the
  // same name replaces the earlier contents, so files needed together in one test have different
  // names.
  std::string file(const char* name, const std::string& bytes) const {
    const char* base = std::getenv("CORVEL3D_USER_DIR");
    REQUIRE(base);
    const std::string path = std::string(base) + "/" + name;
    // Binary mode keeps line ends and zero bytes exactly as given. The stream is a temporary and
    // closes at the end of this statement, so the file is complete before a job opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Builds the argument list the importer expects: the pathname, the encoding (0 here), then
  // optional key and value pairs. A collection of 0 means that no target collection is passed at
  // all.
  std::shared_ptr<K_job> job(U_symbol* kind, const std::string& path, int32_t collection = 0) {
    U_val args = U_val::newArray({U_val::newTextFromUtf8(path.c_str()), U_val(0)});
    if (collection != 0) {
      args.push(U_val(S::kw_partsCollectionId.get()));
      args.push(U_val(collection));
    }
    return importer.createJob(kind, args.getArrayZ());
  }
  std::shared_ptr<K_job> parts(const std::string& path, int32_t collection = 0) {
    return job(S::kw_importParts.get(), path, collection);
  }
};

std::string printed(const U_val& value) { return U_val(false, U::newStringifiedText(value)).toStdString(); }

std::string errorText(K_job& job) {
  U_val error = job.errorResult();
  if (!error.isMap()) return "<none>";
  const char16_t* text = K_string::scriptText(error.getMapZ()->valAtKey(S::errorMessageBig.get()));
  return text ? u8(text) : "<no text>";
}

// Requires status 0 even for files with a missing column or no rows. Those problems are reported
// inside the returned map; only a job that already holds an error refuses the preflight itself.
U_val preflightOf(K_job& job) {
  U_map* out = nullptr;
  REQUIRE(job.preflight(&out) == 0);
  REQUIRE(out);
  return U_val(false, out);
}

std::string mapText(const U_val& map, const char16_t* key) {
  const char16_t* text = K_string::scriptText(map.getMapZ()->valAtKey(U::internSymbol(key)));
  return text ? u8(text) : "<none>";
}

// The paragraph lines of a parts preflight's form, joined with newlines.
std::string formText(const U_val& preflight) {
  // A parts preflight gives its message as an array of form fields, a quotas preflight as one
  // text. This helper accepts only the array and prints it whole, so tests search the result for
  // pieces, selectors included.
  U_val fields = preflight.getMapZ()->valAtKey(S::preflightMessage.get());
  REQUIRE(fields.isArray());
  return printed(fields);
}

// Builds start options as an array of two-element arrays, each a key and a value. The values are
// interned because options are given as symbols, not as texts.
U_val pairs(std::initializer_list<std::pair<U_symbol*, const char16_t*>> options) {
  U_val out = U_val::newArray();
  for (const auto& [key, value] : options) out.push(U_val::newArray({U_val(key), U_val(U::internSymbol(value))}));
  return out;
}

// Polls until the job ends; the number of polls.
int runToEnd(K_job& job, std::vector<U_val>* progress = nullptr) {
  int polls = 0;
  // The limit keeps a job that never ends from hanging the test. Reaching it is no failure here:
  // the function returns 100000 and the caller's later checks have to notice. The poll that ends
  // the job is counted too.
  for (bool finished = false; !finished && polls < 100000; ++polls) {
    U_map* p = nullptr;
    REQUIRE(job.poll(&finished, nullptr, nullptr, &p) == 0);
    U_val held = p ? U_val(false, p) : U_val();
    // A poll may give no progress map, as the last one does, so the vector can be shorter than the
    // number of polls.
    if (progress && held.isMap()) progress->push_back(held);
  }
  return polls;
}

// Call this only after runToEnd. It polls the ended job once more, because runToEnd passes null
// for the success map, and requires that the result is still handed out then.
U_val preparedOf(K_job& job) {
  bool finished = false;
  U_map* success = nullptr;
  REQUIRE(job.poll(&finished, &success, nullptr, nullptr) == 0);
  REQUIRE(success);
  U_val held(false, success);
  U_val rows = success->valAtKey(S::preparedCsv.get());
  REQUIRE(rows.isArray());
  return rows;
}

// Makes a header and n rows with different part numbers. Each duration is the four-digit 0105,
// which is guessed as seconds and frames: 1 second and 5 frames of 30, about 1.166 seconds.
std::string partRows(int n) {
  std::string text = "Item code,Effect Description,DUR\n";
  for (int i = 0; i < n; ++i) text += "N" + std::to_string(i) + ",red peony,0105\n";
  return text;
}

}  // namespace

TEST_CASE("An import job made from a bad file holds its error", "[import_job]") {
  Fixture f;
  struct Case {
    U_symbol* kind;
    std::string path;
    const char* error;
  };
  // The seed file exists only to provide a path in the test directory. Adding "-missing.csv" to it
  // names a file that this test never writes.
  const std::string base = f.file("seed", "");
  // The refused files contain well-formed CSV text, so it is the extension that decides. The
  // quotas kind is checked with two further extensions.
  const Case cases[] = {
      {S::kw_importParts.get(), base + "-missing.csv", "||File not found."},
      {S::kw_importParts.get(), f.file("x.xlsx", "Part Number\nA1\n"), "||File type not recognized."},
      {S::kw_importQuotas.get(), f.file("q.fdb", "Part Number,QTY\nA1,2\n"), "||File type not recognized."},
      {S::kw_importQuotas.get(), f.file("q.gs2", "Part Number,QTY\nA1,2\n"), "||File type not recognized."},
  };
  for (const Case& c : cases) {
    INFO(c.path);
    // A bad file still yields a job. The error is stored in it, and both start and preflight then
    // answer 1, with the preflight leaving its output pointer null.
    std::shared_ptr<K_job> job = f.job(c.kind, c.path);
    REQUIRE(job);
    CHECK(errorText(*job) == c.error);
    CHECK(job->start(U_val()) == 1);
    U_map* out = nullptr;
    CHECK(job->preflight(&out) == 1);
    CHECK(out == nullptr);
  }
}

// Wrong arguments are treated differently from a bad file: the importer returns no job at all, so
// there is nothing that could hold an error.
TEST_CASE("The importer makes jobs only of its kinds with a pathname and an encoding", "[import_job]") {
  Fixture f;
  const std::string path = f.file("kinds.csv", "Part Number\nA1\n");
  U_val good = U_val::newArray({U_val::newTextFromUtf8(path.c_str()), U_val(0)});
  CHECK(f.importer.createJob(S::kw_importParts.get(), good.getArrayZ()));
  CHECK(f.importer.createJob(S::kw_importQuotas.get(), good.getArrayZ()));
  CHECK_FALSE(f.importer.createJob(S::kw_loadSong.get(), good.getArrayZ()));
  U_val noEncoding = U_val::newArray({U_val::newTextFromUtf8(path.c_str())});
  CHECK_FALSE(f.importer.createJob(S::kw_importParts.get(), noEncoding.getArrayZ()));
  // The list has the right length, but its first element is a number instead of text, so the count
  // of arguments alone is not enough.
  U_val noPath = U_val::newArray({U_val(3), U_val(0)});
  CHECK_FALSE(f.importer.createJob(S::kw_importParts.get(), noPath.getArrayZ()));
  CHECK_FALSE(f.importer.createJob(S::kw_importParts.get(), nullptr));
}

TEST_CASE("The preflight answers what the table lacks", "[import_job]") {
  Fixture f;
  struct Case {
    U_symbol* kind;
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {S::kw_importParts.get(), "header.csv", "Item code,DUR\n", "||File does not have any data rows!"},
      {S::kw_importParts.get(), "nopart.csv", "Colour,DUR\nred,3\n", "||File does not have a 'Part Number' column."},
      {S::kw_importQuotas.get(), "noqty.csv", "Part Number,Colour\nA1,red\n",
       "||File does not have a 'Quantity' column."},
      {S::kw_importQuotas.get(), "qty.csv", "Part Number,QTY\nA1,2\n", "<none>"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::shared_ptr<K_job> job = f.job(c.kind, f.file(c.name, c.text));
    U_val preflight = preflightOf(*job);
    CHECK(mapText(preflight, u"errorMessageBig") == c.error);
    // The error key and the big message go together: the key is defined exactly when a message is
    // expected, and absent for the good quotas file.
    CHECK(preflight.getMapZ()->valAtKey(S::error.get()).isDefined() == (std::string(c.error) != "<none>"));
    // A preflight error leaves the job able to start.
    CHECK(errorText(*job) == "<none>");
  }
  // The quotas summary keeps its message as a text.
  std::shared_ptr<K_job> quotas = f.job(S::kw_importQuotas.get(), f.file("qty2.csv", "Part Number,QTY\nA1,2\n"));
  // One row with no duplicates gives a total of 1, 0 rejected and 1 ready. The whole text is
  // compared, so a change in wording or line breaks shows up here.
  CHECK(mapText(preflightOf(*quotas), u"preflightMessage") ==
        "||All columns recognized.\nTotal rows in file: {{1}}\nRows with duplicate or invalid part numbers: {{0}}\n"
        "\nRows ready to import: {{1}}");
}

TEST_CASE("The preflight summary counts the rows and names the columns as the file gave them", "[import_job]") {
  Fixture f;
  SECTION("all columns recognised, one repeated part number") {
    std::shared_ptr<K_job> job =
        f.parts(f.file("dup.csv", "Item code,Effect Description\nA1,red peony\nA1,blue peony\n"));
    U_val preflight = preflightOf(*job);
    U_map* map = preflight.getMapZ();
    // The header is not counted. Of the two A1 rows only the second counts as a duplicate, leaving
    // 2 - 1 = 1 row ready, which is also the number in the summary message below.
    CHECK(printed(map->valAtKey(S::numRows.get())) == "2");
    CHECK(printed(map->valAtKey(U::internSymbol(u"numDuplicatePartNumbers"))) == "1");
    CHECK(printed(map->valAtKey(U::internSymbol(u"numEmptyOrInvalidPartNumbers"))) == "0");
    CHECK(mapText(preflight, u"summaryMessage") == "||Success!\nTotal rows imported: {{1}}");
    CHECK(mapText(preflight, u"matchingRules") ==
          "||Match column names; infer values for missing columns from description.");
    const std::string form = formText(preflight);
    for (const char* line :
         {"||All columns recognized.", "||Total rows in file: {{2}}",
          "||Rows with duplicate or invalid part numbers: {{1}}", "||A1", "||Rows ready to import: {{1}}"}) {
      INFO(line);
      CHECK(form.find(line) != std::string::npos);
    }
    // The selectors follow the text, each at guess without a setting.
    for (const char* key : {"prefireUnits", "durationUnits", "partTypePolicy"})
      CHECK(form.find(key) != std::string::npos);

    // The same job goes on from preflight to start, so asking for the summary must not use up the
    // rows.
    REQUIRE(job->start(U_val()) == 0);
    runToEnd(*job);
    // The prepared table still has both rows although only one counts as imported. The first got
    // its part type from the description.
    U_val rows = preparedOf(*job);
    // The repeated row stays as read: not completed.
    CHECK(columnCells(rows, importColumnOfKey(rows.getArrayZ(), u"partType")) == cellsOf({"shell", ""}));
  }
  SECTION("ignored columns and the overwrite count of a target collection") {
    std::shared_ptr<K_job> job =
        f.parts(f.file("ign.csv", "Item code,Supplier,Effect Description\nA1,x,red peony\nB2,y,red peony\n"), 7);
    // Checked before the preflight is asked for: the job has already queried the host about the
    // collection while being created.
    CHECK(f.host->askedCollection == 7);
    const std::string form = formText(preflightOf(*job));
    for (const char* line : {"||Used columns: {{Item code, Effect Description}}", "||Ignored columns: {{Supplier}}",
                             "||Rows that will overwrite existing rows with same part numbers: {{2}}",
                             "||File contains {{2}} total rows - {{0}} invalid rows = {{2}} rows ready to import."}) {
      INFO(line);
      CHECK(form.find(line) != std::string::npos);
    }
    // Without a rejected row the whole section is left out, not printed with an empty list.
    CHECK(form.find("Duplicate or invalid") == std::string::npos);
  }
  SECTION("texts from the file are taken literally") {
    // In a quoted CSV field a doubled quote stands for one quote. The third column is therefore
    // named Name"]][error true, and both rows have the part number A"1, which makes the second a
    // duplicate.
    std::shared_ptr<K_job> job = f.job(S::kw_importQuotas.get(), f.file("hostile.csv",
                                                                        "Part Number,QTY,\"Name\"\"]][error true\"\n"
                                                                        "\"A\"\"1\",1,x\n\"A\"\"1\",2,y\n"));
    U_val preflight = preflightOf(*job);
    // The column name contains brackets and the word error. If it were read as structure and not
    // as text, an error entry could appear in the map, so this key must stay undefined.
    CHECK(preflight.getMapZ()->valAtKey(S::error.get()).isUndefined());
    const std::string text = mapText(preflight, u"preflightMessage");
    CHECK(text.find("Ignored columns: {{Name\"]][error true}}") != std::string::npos);
    CHECK(text.find("Duplicate or invalid part numbers: {{A\"1}}") != std::string::npos);
  }
}

TEST_CASE("Start options are applied, kept as settings and preset the next preflight", "[import_job]") {
  Fixture f;
  const std::string path = f.file(
      "opts.csv", "Item code,Effect Description,Type,PFT,DUR\nA1,red peony,cake,25,350\nA2,blue peony,cake,30,12000\n");
  struct Case {
    const char16_t* policy;
    const char* partTypes;
  };
  // Both cases share one host, so the second policy replaces the first in the settings.
  // readFromFile has to come last, because the form is checked for it at the end of the test.
  const Case cases[] = {{u"guess", "shell"}, {u"readFromFile", "cake"}};
  for (const Case& c : cases) {
    INFO(u8(c.policy));
    std::shared_ptr<K_job> job = f.parts(path);
    REQUIRE(job->start(pairs({{S::prefireUnits.get(), u"tenths"},
                              {S::durationUnits.get(), u"ms"},
                              {S::partTypePolicy.get(), c.policy}})) == 0);
    // A job starts only once; the second call answers 1 and the run goes on with the options of
    // the first.
    CHECK(job->start(U_val()) == 1);
    runToEnd(*job);
    U_val rows = preparedOf(*job);
    U_array* table = rows.getArrayZ();
    // The file says cake in both rows. With guess the description wins and gives shell; with
    // readFromFile the cell is kept.
    CHECK(columnCells(rows, importColumnOfKey(table, u"partType")) == cellsOf({c.partTypes, c.partTypes}));
    // The PFT cells 25 and 30 are read as tenths, giving 2.5 and 3.0 seconds, and end up in the
    // prefire column. The durations 350 and 12000 are milliseconds, giving 0.35 and 12.0.
    CHECK(columnCells(rows, importColumnOfKey(table, u"internalDelay")) == cellsOf({"2.5", "3.0"}));
    CHECK(columnCells(rows, importColumnOfKey(table, u"duration")) == cellsOf({"0.35", "12.0"}));
    CHECK(printed(f.host->settings[S::partTypePolicy.get()]) == u8(c.policy));
  }
  CHECK(printed(f.host->settings[S::prefireUnits.get()]) == "tenths");
  CHECK(printed(f.host->settings[S::durationUnits.get()]) == "ms");
  // An unknown value is neither applied nor kept.
  std::shared_ptr<K_job> job = f.parts(path);
  // An unknown unit does not stop the job from starting. The ms kept by the earlier runs stays in
  // the settings.
  REQUIRE(job->start(pairs({{S::durationUnits.get(), u"fortnights"}})) == 0);
  CHECK(printed(f.host->settings[S::durationUnits.get()]) == "ms");
  // The next preflight's selectors start at the kept values.
  const std::string form = formText(preflightOf(*f.parts(path)));
  CHECK(form.find(":selectorValue tenths") != std::string::npos);
  CHECK(form.find(":selectorValue ms") != std::string::npos);
  CHECK(form.find(":selectorValue readFromFile") != std::string::npos);
}

TEST_CASE("Rows are read in batches with their pauses and progress", "[import_job]") {
  Fixture f;
  f.host->iconsReady = true;
  std::shared_ptr<K_job> job = f.parts(f.file("big.csv", partRows(2000)));
  auto* importJob = dynamic_cast<ImportPartsJob*>(job.get());
  REQUIRE(importJob);
  CHECK(importJob->batchSize() == 5);
  // Not started: polling does nothing.
  bool finished = true;
  // finished was set to true beforehand, so the check below proves that the poll itself writes
  // false. A poll before the start must not pause either.
  REQUIRE(job->poll(&finished, nullptr, nullptr, nullptr) == 0);
  CHECK_FALSE(finished);
  CHECK(f.platform->pauses.empty());
  REQUIRE(job->start(U_val()) == 0);
  std::vector<U_val> progress;
  // 2000 data rows at five a step take 400 polls, with one pause for each. The last poll ends the
  // job without a progress map, which leaves 399.
  CHECK(runToEnd(*job, &progress) == 400);
  REQUIRE(f.platform->pauses.size() == 400);
  // Only the first four steps wait 400 ms; from the fifth on the pause is 20 ms.
  CHECK(std::vector<int>(f.platform->pauses.begin(), f.platform->pauses.begin() + 5) ==
        std::vector<int>({400, 400, 400, 400, 20}));
  CHECK(f.platform->pauses.back() == 20);
  REQUIRE(progress.size() == 399);
  U_map* first = progress[0].getMapZ();
  // The fraction counts the header as a row already done: after the first batch that is 1 + 5 = 6
  // of 2001 rows.
  CHECK(first->valAtKey(S::progressFraction.get()).getDoubleZ() == Approx(6.0 / 2001));
  CHECK(u8(K_string::scriptText(first->valAtKey(S::progressMessageBig.get()))) == "||Reading rows.");
  // The small message shows the first row of the batch, so it moves from N0 to N5 between two
  // polls.
  CHECK(u8(K_string::scriptText(first->valAtKey(S::progressMessageSmall.get()))) == "N0: red peony");
  CHECK(u8(K_string::scriptText(progress[1].getMapZ()->valAtKey(S::progressMessageSmall.get()))) == "N5: red peony");
  U_val rows = preparedOf(*job);
  CHECK(rows.getArrayZ()->length() == 2001);
  // One icon is asked for per data row, not per batch, while the table above also includes the
  // header row.
  CHECK(f.host->icons.size() == 2000);
  INFO(f.host->icons.front());
  CHECK(f.host->icons.front().starts_with("Red Peony@1.166"));
}

TEST_CASE("A quotas job goes one row a step, spread over about a second", "[import_job]") {
  Fixture f;
  std::string text = "Part Number,QTY\n";
  // The quantity is one more than the row's index, so row Q0 has 1 and the progress text "Q0: 1"
  // shows the part number followed by the quantity.
  for (int i = 0; i < 10; ++i) text += "Q" + std::to_string(i) + "," + std::to_string(i + 1) + "\n";
  std::shared_ptr<K_job> job = f.job(S::kw_importQuotas.get(), f.file("quotas.csv", text));
  REQUIRE(job->start(U_val()) == 0);
  std::vector<U_val> progress;
  CHECK(runToEnd(*job, &progress) == 10);
  // (1500 - 400) / 11 rows, after four rows at 400.
  CHECK(f.platform->pauses == std::vector<int>({400, 400, 400, 400, 100, 100, 100, 100, 100, 100}));
  CHECK(u8(K_string::scriptText(progress[0].getMapZ()->valAtKey(S::progressMessageSmall.get()))) == "Q0: 1");
  CHECK(preparedOf(*job).getArrayZ()->length() == 11);
}

TEST_CASE("A running import job can be cancelled", "[import_job]") {
  Fixture f;
  std::shared_ptr<K_job> job = f.parts(f.file("cancel.csv", partRows(50)));
  REQUIRE(job->start(U_val()) == 0);
  bool finished = false;
  // One poll gets the job under way, so the cancel below meets a running job and not one that has
  // merely been started.
  REQUIRE(job->poll(&finished, nullptr, nullptr, nullptr) == 0);
  REQUIRE(job->cancel() == 0);
  CHECK(errorText(*job) == "||Cancelled.");
  // The cancelled key tells a cancelled job from one that failed, since both carry a big message.
  // A second cancel finds nothing to stop and answers 1.
  CHECK(job->errorResult().getMapZ()->valAtKey(S::cancelled.get()).isDefined());
  CHECK(job->cancel() == 1);
}

TEST_CASE("Hostile files end in a clear error and nothing imported", "[import_job]") {
  Fixture f;
  // The length is given because the data contains zero bytes; without it the string would end at
  // the first of them.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);
  // The two bytes are the UTF-16 little-endian mark. Each ASCII character is then written with a
  // zero byte after it, and the final x makes the length odd: 2 + 2 * 15 + 1 = 33 bytes.
  std::string odd = "\xff\xfe";
  for (char c : std::string("Part Number\nA1\n")) odd += std::string(1, c) + '\0';
  odd += 'x';
  std::string wide = "Part Number";
  // Gives 10001 columns in the header, while the data row has a single cell, so a row shorter than
  // the header has to be accepted as well.
  for (int i = 0; i < 10000; ++i) wide += ",c" + std::to_string(i);
  wide += "\nA1\n";
  const std::string huge = f.file("huge.csv", "");
  // Growing an empty file makes it exactly one byte larger than the limit without building that
  // much text in memory.
  std::filesystem::resize_file(huge, std::uintmax_t(kImportFileSizeLimit) + 1);
  struct Case {
    std::string path;
    const char* jobError;
    // Without an error: the part number of the one data row it imports.
    const char* partNumber;
  };
  const char* unreadable = "||Unable to read file.  Is it open in another application?";
  // The 50 MiB cell is refused for the length of its value and huge.csv for the size of the file,
  // with different messages, while the empty file and the image share one.
  const Case cases[] = {
      {f.file("empty.csv", ""), unreadable, ""},
      {f.file("image.csv", png), unreadable, ""},
      // The odd last byte is no character: the rows before it are read.
      {f.file("odd16.csv", odd), "<none>", "A1"},
      {f.file("longline.csv", "Part Number,Effect Description\nB2," + std::string(50 * 1024 * 1024, 'a') + "\n"),
       "||File has a value that is too long to import.", ""},
      {f.file("wide.csv", wide), "<none>", "A1"},
      {huge, "||File is too large to import.", ""},
  };
  for (const Case& c : cases) {
    INFO(c.path);
    std::shared_ptr<K_job> job = f.parts(c.path);
    REQUIRE(job);
    CHECK(errorText(*job) == c.jobError);
    if (std::string(c.jobError) != "<none>") {
      // A refused file must not start, and there is no preflight or result to look at after that.
      CHECK(job->start(U_val()) == 1);
      continue;
    }
    CHECK(mapText(preflightOf(*job), u"errorMessageBig") == "<none>");
    REQUIRE(job->start(U_val()) == 0);
    runToEnd(*job);
    U_val rows = preparedOf(*job);
    CHECK(columnCells(rows, importColumnOfKey(rows.getArrayZ(), u"partNumber")) == cellsOf({c.partNumber}));
  }
  // The shared disk keeps none of the big files.
  for (const Case& c : cases) std::filesystem::remove(c.path);
}

TEST_CASE("A file of a million short rows is imported whole", "[import_job]") {
  Fixture f;
  std::string text = "Part Number,QTY\n";
  // The longest row, "P999999,1" with its line end, takes 10 bytes, so 12 per row is enough to
  // keep the string from being moved while it grows.
  text.reserve(12 * 1000000);
  for (int i = 0; i < 1000000; ++i) text += "P" + std::to_string(i) + ",1\n";
  const std::string path = f.file("million.csv", text);
  std::shared_ptr<K_job> job = f.parts(path);
  // The file is deleted before the job starts, so this test requires that the contents were read
  // when the job was created. Moving the reading to start or poll would break it.
  std::filesystem::remove(path);
  // clear alone keeps the capacity. Asking to shrink as well lets go of the text before the import
  // needs memory of its own.
  text.clear();
  text.shrink_to_fit();
  REQUIRE(errorText(*job) == "<none>");
  REQUIRE(job->start(U_val()) == 0);
  // runToEnd gives up after 100000 polls, so a million rows must go at ten or more a step. At the
  // five of the 2000-row test it would stop halfway.
  runToEnd(*job);
  U_val rows = preparedOf(*job);
  REQUIRE(rows.getArrayZ()->length() == 1000001);
  // Row 0 is the header, so index 1000000 is the last data row, whose number is 999999.
  CHECK(u8(importCell(rows.getArrayZ(), 1000000, importColumnOfKey(rows.getArrayZ(), u"partNumber"))) == "P999999");
}
