// Built-in self-tests of the CSV services: splitting quoted and trimmed
// fields, sorting and padding, renaming columns, writability, and the CSV
// files of the application folder's test/ folder. Each answers 0 when every
// expectation holds, else logs what differed and answers 1.
#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "k/files/k_file_text.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

int fail(const char16_t* what) {
  U_LOG(u"CSV self-test failed: ~p", U_val(what));
  return 1;
}

// The fields of a row joined by "|".
std::u16string rowText(const U_array* row) {
  // Bars inside a field are not escaped, and a row without fields looks the same as one blank
  // field. Checks that depend on the difference must look at the row's length.
  std::u16string out;
  for (uint32_t f = 0; f < row->length(); ++f) {
    const char16_t* text = K_file::fieldText(row->elementAsValue(f));
    out += (f ? u"|" : u"");
    out += text ? text : u"<not text>";
  }
  return out;
}

// The rows of a CSV as rowText, joined by " / ".
std::u16string csvText(const U_array* csv) {
  std::u16string out;
  for (uint32_t r = 0; r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    out += (r ? u" / " : u"");
    out += row ? rowText(row) : u"<not a row>";
  }
  return out;
}

// Answers 0 when equal, so callers treat a nonzero result as failure. The csv must not be null.
int expectCsv(const U_array* csv, const char16_t* expected) { return testWcscmp(csvText(csv).c_str(), expected); }

// Takes the new row.
int expectRow(U_array* row, const char16_t* expected) {
  U_val held(false, row);
  return testWcscmp(rowText(row).c_str(), expected);
}

// One line to split and its fields as rowText joins them, so two blank fields are expected as "|".
struct SplitCase {
  const char16_t* line;
  int kind;
  bool stripQuotes;
  const char16_t* expected;
};

// Stops at the first mismatch and logs that case's line. expectRow takes each new row and drops it
// after comparing.
int runSplitCases(const SplitCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (expectRow(K_file::newSplitCsvFields(cases[i].line, cases[i].kind, cases[i].stripQuotes), cases[i].expected))
      return fail(cases[i].line);
  return 0;
}

// The application folder above the program, else the current directory.
std::u16string applicationFolder() {
  std::string folder = K_folders::applicationFolder();
  return folder.empty() ? std::u16string(u".") : std::u16string(folder.begin(), folder.end());
}

// A platform whose current directory is the application folder.
class AppFolderPlatform : public K_platformApi {
 public:
  AppFolderPlatform() : folder_(applicationFolder()) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  // Kept as a member because appDirectoryPath hands out a pointer into it, which must last as long
  // as the platform.
  std::u16string folder_;
};

// The platform can end here because the CSV owns its texts. Quotes are stripped and empty rows
// dropped, so blank lines in a test file do not count as rows.
U_array* newTestFileCsv(const char16_t* name) {
  AppFolderPlatform platform;
  return K_fileText::newCsvFromFile(platform, name, 0, true, true);
}

// A file of the test folder: rectangular, of the given row count.
int expectTestFile(const U_array* csv, uint32_t rows, const char16_t* name) {
  // The null test comes first, as the later ones read the csv. The count includes the header: 3
  // means two data rows.
  return csv && K_file::isRectangularCsv(csv) && csv->length() == rows ? 0 : fail(name);
}

}  // namespace

int K_file::testNewSplitCsvFields() {
  // The last three cases pin the separator choice. The peony line has one semicolon and two
  // commas, so commas win. In the next there is one of each: the tie picks the semicolon, which
  // would lose the x, so the comma is taken. The last has two semicolons against one comma and
  // keeps "b,c" whole.
  static const SplitCase cases[] = {
      {u"\"3\"\"\"\t4\"", CsvDetect, true, u"3\"|4\""},
      {u"\"3\"\"\"\t4\"", CsvDetect, false, u"\"3\"\"\"|4\""},
      {u"3\"\t4\"", CsvDetect, true, u"3\"|4\""},
      {u"3\"\t4\"", CsvDetect, false, u"3\"|4\""},
      {u"\"3\"\"\",\"4\"\"\"", CsvDetect, false, u"3\"|4\""},
      {u"\"foo\"", CsvTab, false, u"\"foo\""},
      {u"\"\"\"foo\"\"\"", CsvDetect, true, u"\"foo\""},
      {u"\"\"\"foo\"\"\"", CsvDetect, false, u"\"foo\""},
      {u"3\"", CsvTab, true, u"3\""},
      {u"Red peony; 3 inch,\"$5,000\"", CsvDetect, true, u"Red peony; 3 inch|$5,000"},
      {u"x,\"a;b\"", CsvDetect, true, u"x|a;b"},
      {u"a;\"b,c\";d", CsvDetect, true, u"a|b,c|d"},
  };
  return runSplitCases(cases, sizeof cases / sizeof cases[0]);
}

int K_file::testSortCsvRows() {
  // Both data rows begin with 33, so the second field decides: 21 must move above 22 while the
  // header stays first.
  U_val csv(false, newCsvFromText(u"Dog\tCow\n33\t22\n33\t21", CsvDetect, true));
  U_array* rows = csv.getArrayZ();
  if (sortCsvRows(rows) != Ok || expectCsv(rows, u"Dog|Cow / 33|21 / 33|22")) return fail(u"sortCsvRows");
  if (padCsvRows(rows, 0) != Ok || expectCsv(rows, u"Dog|Cow / 33|21 / 33|22")) return fail(u"padCsvRows 0");
  // Works on the rows already sorted above, so the order of these checks matters. Each row grows
  // from two fields to four, the header included.
  if (padCsvRows(rows, 4) != Ok || expectCsv(rows, u"Dog|Cow|| / 33|21|| / 33|22||")) return fail(u"padCsvRows 4");
  U_val empty(false, new U_array());
  // Without even a header there is nothing to sort, and sortCsvRows must answer failure.
  if (sortCsvRows(empty.getArrayZ()) == Ok) return fail(u"sortCsvRows of no rows");
  return 0;
}

int K_file::testReplaceCsvColumnName() {
  // The final line feed adds no row: the empty rest after it is dropped, leaving the two rows
  // expected below.
  U_val csv(false, newCsvFromText(u"hammer\tnail\n1\t2\n", CsvTab, true));
  U_array* rows = csv.getArrayZ();
  if (replaceCsvColumnName(rows, u"HAMMER", u"FOOT") != Ok) return fail(u"HAMMER to FOOT");
  if (expectCsv(rows, u"FOOT|nail / 1|2")) return 1;
  if (replaceCsvColumnName(rows, u"nail", u"HAND") != Ok) return fail(u"nail to HAND");
  // Must fail because the step before has already renamed the only nail column.
  if (replaceCsvColumnName(rows, u"nail", u"HAND") == Ok) return fail(u"nail to HAND again");
  // One unit over the 500 that replaceCsvColumnName accepts, so it is refused before any header is
  // compared.
  std::u16string tooLong(501, u'a');
  if (replaceCsvColumnName(rows, tooLong.c_str(), u"x") == Ok) return fail(u"501 characters");
  return 0;
}

int K_file::testCsvWritableAs() {
  U_val csv(false, newCsvFromText(u"Dog\tCow\n33\t22", CsvDetect, true));
  U_array* rows = csv.getArrayZ();
  if (!csvWritableAs(rows, S::txt.get(), S::ascii.get(), false)) return fail(u"txt ascii");
  if (!csvWritableAs(rows, S::txt.get(), S::utf8Bom.get(), false)) return fail(u"txt utf8Bom");
  if (csvWritableAs(nullptr, S::txt.get(), S::ascii.get(), false)) return fail(u"null CSV");
  if (csvWritableAs(rows, S::txt.get(), nullptr, false)) return fail(u"null encoding");
  // Changes the cell's text in place. That is fine for "33", which has a text of its own, but in a
  // blank cell the change would show in others sharing the same empty text. The character lies
  // outside ASCII and takes two UTF-16 units.
  rows->arrayAtIndexZ(1)->arrayAtIndexZ(0)->appendWcs(u"\U0001F600");
  if (csvWritableAs(rows, S::txt.get(), S::ascii.get(), false)) return fail(u"astral character as ascii");
  // The same rows and encoding as the check before; only the last argument differs, and it turns
  // the refusal into acceptance.
  if (!csvWritableAs(rows, S::txt.get(), S::ascii.get(), true)) return fail(u"ascii unchecked");
  if (!csvWritableAs(rows, S::txt.get(), S::utf8Bom.get(), false)) return fail(u"astral character as utf8Bom");
  return 0;
}

int K_file::testCsvFromFile() {
  const char16_t* name = u"test/test_ascii_tab_separated_csv.csv";
  U_array* csv = newTestFileCsv(name);
  // Takes the reference before the first check, so each return below releases the CSV.
  U_val held(false, csv);
  if (expectTestFile(csv, 3, name)) return 1;
  if (testWcscmp(csv->arrayAtIndexZ(1)->wcsAtIndexZ(0), u"Dog") ||
      testWcscmp(csv->arrayAtIndexZ(1)->wcsAtIndexZ(1), u"33.0"))
    return 1;
  // The script function resolves the path against the current directory.
  AppFolderPlatform platform;
  // Only the path is given, so the encoding kind is 0. Unlike newTestFileCsv, csvFromFile keeps
  // empty rows.
  U_val args(false, new U_array{U_val(name)});
  U_val read = csvFromFile(&platform, args.getArrayZ());
  if (!read.isArray() || !isRectangularCsv(read.getArrayZ())) return fail(u"csvFromFile");
  return 0;
}

U_REGISTER_SELF_TEST(K_file, testSortCsvRows);
U_REGISTER_SELF_TEST(K_file, testNewSplitCsvFields);
U_REGISTER_SELF_TEST(K_file, testReplaceCsvColumnName);
U_REGISTER_SELF_TEST(K_file, testCsvWritableAs);
U_REGISTER_SELF_TEST(K_file, testCsvFromFile);

namespace K {

// A CSV without rows has no header to measure against, so isRectangularCsv must answer false.
int testCsv() {
  U_val none(false, new U_array());
  return K_file::isRectangularCsv(none.getArrayZ()) ? fail(u"zero rows are rectangular") : 0;
}

int testTrimmingCsvFields() {
  // The first line has spaces around the quotes and a line feed inside them, and all of these must
  // go. In the last, the comma reading drops the ab before the quote; the semicolon reading would
  // drop it too, so the comma stays and cd|e results.
  static const SplitCase cases[] = {
      {u"  Dog  ,  \" \nCow \"  ,  Bird  ", K_file::CsvDetect, true, u"Dog|Cow|Bird"},
      {u"  Dog \t  Cow  \t Bird  ", K_file::CsvDetect, true, u"Dog|Cow|Bird"},
      {u"ab\"cd\",e", K_file::CsvDetect, true, u"cd|e"},
  };
  if (runSplitCases(cases, sizeof cases / sizeof cases[0])) return 1;
  const char16_t* name = u"test/test_simple_csv.csv";
  U_array* csv = newTestFileCsv(name);
  U_val held(false, csv);
  if (expectTestFile(csv, 4, name)) return 1;
  // Compares the whole table, so the comma in $5,000 must survive as part of its field.
  return expectCsv(csv, u"Animal|Weight|Cost / Horse|300|$5,000 / Dog|22|$500 / Cat|5kg|$500");
}

int testCommaSeparatedCsvFile() {
  const char16_t* name = u"test/test_ascii_comma_separated_csv.csv";
  U_array* csv = newTestFileCsv(name);
  U_val held(false, csv);
  if (expectTestFile(csv, 3, name)) return 1;
  // Row 2 is the second data row. Its first field holds both quotes and a comma, so it comes out
  // whole only if the quotes are resolved before the line is cut.
  return testWcscmp(csv->arrayAtIndexZ(2)->wcsAtIndexZ(0), u"Big \"Red\", the dog") ||
         testWcscmp(csv->arrayAtIndexZ(2)->wcsAtIndexZ(1), u"9.0");
}

U_REGISTER_SELF_TEST(K, testCsv);
U_REGISTER_SELF_TEST(K, testTrimmingCsvFields);
U_REGISTER_SELF_TEST(K, testCommaSeparatedCsvFile);

}  // namespace K
