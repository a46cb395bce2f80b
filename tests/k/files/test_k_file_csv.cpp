// CSV values: splitting lines, cutting texts into rows, the table test,
// encodings of files, the writer's quoting and its round trip through the
// reader, the column and row operations, and the script functions.
#include <catch.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "k/files/k_file_text.h"
#include "k_test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// A cell that is not text becomes a marker, so a wrong type shows up as a failed comparison that
// names it instead of a read through null.
Row cellsOfRow(const U_array* row) {
  Row out;
  for (uint32_t f = 0; f < row->length(); ++f) {
    const char16_t* text = K_file::fieldText(row->elementAsValue(f));
    out.push_back(text ? u8(text) : "<not text>");
  }
  return out;
}

// A null CSV gives an empty table, the same as one without rows; tests that care about the
// difference check the pointer first. An element that is not a row gives a marker row.
Table cells(const U_array* csv) {
  Table out;
  for (uint32_t r = 0; csv && r < csv->length(); ++r) {
    U_array* row = csv->arrayAtIndexZ(r);
    out.push_back(row ? cellsOfRow(row) : Row{"<not a row>"});
  }
  return out;
}

// Takes the new array and answers its cells.
Table take(U_array* csv) {
  // The value takes over the caller's reference and releases it on return. By then the cells have
  // been copied into strings, so the result does not point into the array.
  U_val held(false, csv);
  return cells(csv);
}

Row split(const char16_t* line, int kind, bool strip) {
  // The splitter answers a new array, which this value releases once its cells are copied.
  U_val held(false, K_file::newSplitCsvFields(line, kind, strip));
  return cellsOfRow(held.getArrayZ());
}

// A CSV value of the cells (texts as text arrays).
U_array* newCsv(const std::vector<std::vector<std::u16string>>& rows) {
  // The caller takes over the reference. Rows get exactly the cells listed, without padding, so
  // ragged tables can be built on purpose.
  U_array* csv = new U_array();
  for (const auto& r : rows) {
    U_array* row = new U_array();
    for (const std::u16string& cell : r) row->push(U_val(false, U_array::newStringFromWcs(cell.c_str())));
    csv->push(U_val(false, row));
  }
  return csv;
}

// Encodings are 1 UTF-8, 2 UTF-16, 3 ASCII and 4 code page 1252; line endings are 1 CR, 2 CR LF
// and 3 LF. A failure gives "<failed>", which cannot be mistaken for the empty output of a CSV
// without rows.
std::string bytesOfCsv(const U_array* csv, U_symbol* format, int encoding, bool bom, int lineEnding,
                       bool bigEndian = false, int* status = nullptr) {
  // Starts as null so that the delete below is harmless when the writer fails without making a
  // buffer.
  uint8_t* bytes = nullptr;
  size_t length = 0;
  int s = K_file::newCsvBytes(&bytes, &length, csv, format, encoding, bom, lineEnding, bigEndian, u'?');
  if (status) *status = s;
  // Built from pointer and length, because UTF-16 output contains zero bytes that would end a
  // plain C string early.
  std::string out = s == 0 ? std::string(reinterpret_cast<char*>(bytes), length) : "<failed>";
  delete[] bytes;
  return out;
}

// The encoding is passed as 0, leaving it to be worked out from the bytes, marked or not. The new
// buffer belongs to this function and is freed after copying.
std::u16string decoded(const std::string& bytes) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           0, nullptr, nullptr, nullptr);
  std::u16string out(text);
  delete[] text;
  return out;
}

bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

// Short names for the two kinds used most, which keep the case tables below readable.
const int kDetect = K_file::CsvDetect, kTab = K_file::CsvTab;

}  // namespace

TEST_CASE("Lines split into fields by their kind", "[csv]") {
  struct Case {
    const char16_t* line;
    // Besides the named kinds, the cases pass 0 and 9. Both act like CsvTabOrComma: "a;b,c" gives
    // "a;b" and "c".
    int kind;
    // In these cases the flag matters for tab-separated fields. There "3""" keeps all its quotes
    // with false and becomes 3" with true; the same field before a comma becomes 3" either way,
    // because its quotes are needed to find the separators.
    bool strip;
    Row expected;
  };
  // Q is a double quote below.
  // clang-format off
  const std::vector<Case> cases = {
      {u"  Dog  ,  \" \nCow \"  ,  Bird  ", kDetect, true, {"Dog", "Cow", "Bird"}},
      {u"  Dog \t  Cow  \t Bird  ", kDetect, true, {"Dog", "Cow", "Bird"}},
      {u"3\"\t4\"", kDetect, true, {"3\"", "4\""}},
      {u"3\"\t4\"", kDetect, false, {"3\"", "4\""}},
      {u"\"3\"\"\"\t4\"", kDetect, true, {"3\"", "4\""}},
      {u"\"3\"\"\"\t4\"", kDetect, false, {"\"3\"\"\"", "4\""}},
      {u"\"3\"\"\",\"4\"\"\"", kDetect, true, {"3\"", "4\""}},
      {u"\"3\"\"\",\"4\"\"\"", kDetect, false, {"3\"", "4\""}},
      {u"\"foo\"", kTab, false, {"\"foo\""}},
      {u"\"\"\"foo\"\"\"", kDetect, true, {"\"foo\""}},
      {u"\"\"\"foo\"\"\"", kDetect, false, {"\"foo\""}},
      {u"3\"", kTab, true, {"3\""}},
      {u"ab\"cd\",e", kDetect, true, {"cd", "e"}},
      // separators by kind
      {u"a;b,c", K_file::CsvSemicolon, true, {"a", "b,c"}},
      {u"a;b,c\td", kTab, true, {"a;b,c", "d"}},
      {u"a;b,c", kDetect, true, {"a", "b,c"}},         // a tie gives semicolons
      {u"a;b,c,d", kDetect, true, {"a;b", "c", "d"}},  // more commas
      {u"abc", kDetect, true, {"abc"}},
      {u"a;b,c", K_file::CsvTabOrComma, true, {"a;b", "c"}},
      {u"a;b\tc", K_file::CsvTabOrComma, true, {"a;b", "c"}},
      {u"a;b,c", 0, true, {"a;b", "c"}},
      {u"a;b,c", 9, true, {"a;b", "c"}},
      // every semicolon and comma counts toward the choice, quoted ones too
      {u"Red peony; 3 inch,\"$5,000\"", kDetect, true, {"Red peony; 3 inch", "$5,000"}},
      {u"a;\"b,c\";d", kDetect, true, {"a", "b,c", "d"}},
      // unless the choice would drop text next to a quote and the other would not
      {u"x,\"a;b\"", kDetect, true, {"x", "a;b"}},
      {u"\"a;b;c\",\"d;e\",f", kDetect, true, {"a;b;c", "d;e", "f"}},
      {u"\"a,b\";\"c,d\"", kDetect, true, {"a,b", "c,d"}},
      {u"a;b,\"c\"", kDetect, true, {"a;b", "c"}},
      {u"\"a\" ;b,c", kDetect, true, {"a", "b,c"}},  // white space around a quote is no text
      // edges: empty fields, unterminated quotes, text after a closing quote
      {u"", kDetect, true, {""}},
      {u",", K_file::CsvComma, true, {"", ""}},
      {u"a,", K_file::CsvComma, true, {"a", ""}},
      {u"\"a\",", K_file::CsvComma, true, {"a", ""}},
      {u"\"a\" junk ,b", K_file::CsvComma, true, {"a", "b"}},
      {u"\"a\" junk", K_file::CsvComma, true, {"a"}},
      {u"\"open, field", K_file::CsvComma, true, {"open, field"}},
      {u"\"", K_file::CsvComma, true, {""}},
      {u"a\tb\t", kTab, true, {"a", "b", ""}},
      {u"\"\"", kTab, true, {""}},
      {u"\"", kTab, true, {"\""}},
      // tab-separated fields: spaces at both ends go, a line feed inside goes
      // and the quotes of the field that is left
      {u"  a b  \t   \t c", kTab, true, {"a b", "", "c"}},
      {u" a\nb \t\n c \n", kTab, true, {"ab", "c"}},
      {u"  \"q r\"  \tz", kTab, true, {"q r", "z"}},
      {u"  \"q r\"  \tz", kTab, false, {"\"q r\"", "z"}},
      {u"\"a\n\"\"b\"\t\n\"c\"", kTab, true, {"a\"b", "c"}},
      // a CR is an ordinary character
      {u"a,b\r", K_file::CsvComma, true, {"a", "b\r"}},
      {u"a,\"b\"\r", K_file::CsvComma, true, {"a", "b"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.line) << " kind " << c.kind << " strip " << c.strip);
    // Detection in numbers: Red peony; 3 inch,"$5,000" has one semicolon and two commas, so commas
    // win. "a;b;c","d;e",f has three semicolons against two commas, but cutting there would lose
    // text beside a quote, so commas are used after all.
    CHECK(split(c.line, c.kind, c.strip) == c.expected);
  }
  // A null line counts as an empty one and gives a single empty field, never a row without fields.
  CHECK((split(nullptr, kDetect, true) == Row{""}));
}

TEST_CASE("Texts are cut into rectangular rows", "[csv]") {
  struct Case {
    const char16_t* text;
    // The kind is applied line by line. With detection the Horse line is cut at commas and the Dog
    // line after it at tabs, within one text.
    int kind;
    // Rows are padded to the widest: with "a,b,c" first, the line "d" becomes d and two blanks,
    // and an empty line three blanks. A final line feed ends a row and starts no new one, so "a"
    // and "a\n" both give one row and "a\n\n" two.
    Table expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {u"", kDetect, {}},
      {u"\n", kDetect, {{""}}},
      {u"a", kDetect, {{"a"}}},
      {u"a\n", kDetect, {{"a"}}},
      {u"a\n\n", kDetect, {{"a"}, {""}}},
      {u"a,b,c\nd\n\ne,f", kDetect, {{"a", "b", "c"}, {"d", "", ""}, {"", "", ""}, {"e", "f", ""}}},
      {u"Dog\tCow\n33\t22\n33\t21", kDetect, {{"Dog", "Cow"}, {"33", "22"}, {"33", "21"}}},
      {u"Horse,300,\"$5,000\"\nDog\t22\t$500", kDetect, {{"Horse", "300", "$5,000"}, {"Dog", "22", "$500"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_array* csv = K_file::newCsvFromText(c.text, c.kind, true);
    // An empty text must give an empty array and not null. The comparison below would not notice,
    // since both turn into an empty table.
    REQUIRE(csv);
    CHECK(take(csv) == c.expected);
  }
  // The width counts fields as split without stripping quotes.
  CHECK((take(K_file::newCsvFromText(u"\"a\"\"b\"\tc\nd", kTab, false)) == Table{{"\"a\"\"b\"", "c"}, {"d", ""}}));
}

TEST_CASE("Blank cells, read and padded, print and read back as blank texts", "[csv]") {
  // The blank cells of one read share one empty text; printed in the readable
  // form they must still read back as cells of their own.
  U_val csv(false, K_file::newCsvFromText(u"a,,b\n\t\nc\n\"\",x", kDetect, true));
  // The first line sets the width of three. The lone tab makes two blanks and is padded with a
  // third, c gets two, and the quoted empty field stays a blank in front of x.
  const Table expected{{"a", "", "b"}, {"", "", ""}, {"c", "", ""}, {"", "x", ""}};
  REQUIRE(cells(csv.getArrayZ()) == expected);
  // Printing and reading again goes through the script language's text form, where a shared value
  // could come back as a reference instead of a cell.
  U_val back = U::read(wide(stringified(csv)).c_str());
  REQUIRE(back.isArray());
  CHECK(cells(back.getArrayZ()) == expected);
  // Each cell must also be an array marked as text, since a blank one has no characters to tell it
  // from an empty list.
  for (uint32_t r = 0; r < back.length(); ++r)
    for (uint32_t f = 0; f < back[int(r)].length(); ++f) CHECK(back[int(r)][int(f)].getArrayZ()->isString());
}

namespace {

// Texts of 40 units drawn from separators, quotes, blanks and a letter.
std::vector<std::u16string> randomCsvTexts(uint32_t seed, int count) {
  // Exactly eight characters, which the remainder by 8 below depends on: a longer list would never
  // use its tail, and a shorter one would read past it.
  const char16_t alphabet[] = u"a,;\t\n\" \r";
  std::vector<std::u16string> texts(static_cast<size_t>(count));
  for (std::u16string& text : texts) {
    for (int i = 0; i < 40; ++i) {
      // Unsigned arithmetic wraps by definition, so a seed gives the same texts on every machine
      // and a failing one can be repeated.
      seed = seed * 1664525u + 1013904223u;
      // Takes the top byte, because the low bits of such a generator repeat after short periods
      // and would make the texts regular.
      text.push_back(alphabet[(seed >> 24) % 8]);
    }
  }
  return texts;
}

}  // namespace

TEST_CASE("Malformed CSV texts still give rectangular rows of texts", "[csv]") {
  const std::vector<std::u16string> texts = randomCsvTexts(7, 300);
  for (size_t round = 0; round < texts.size(); ++round) {
    const std::u16string& text = texts[round];
    for (int kind : {0, 2, 3, 4, 5}) {
      // Stripping alternates with the round, which covers both settings without doubling the run.
      U_val csv(false, K_file::newCsvFromText(text.c_str(), kind, round % 2 == 0));
      INFO(u8(text.c_str()));
      // The rectangle test answers false for a CSV without rows, so a text that gives none has to
      // be let through separately.
      CHECK((csv.getArrayZ()->length() == 0 || K_file::isRectangularCsv(csv.getArrayZ())));
    }
  }
}

TEST_CASE("Rows read as views of the text hold the cells rows of texts hold", "[csv][views]") {
  // Every kind of line the readers know, and random texts of separators,
  // quotes and blanks: the same rows, cell for cell, and borrowed texts.
  std::vector<std::u16string> texts = {u"",
                                       u"\n",
                                       u"a\n\n",
                                       u"a,b,c\nd\n\ne,f",
                                       u"partNumber\tdescription\n P1 \t 3 in red \t extra\nP2\n\t\t\n",
                                       u"Horse,300,\"$5,000\"\nDog\t22\t$500",
                                       u"x;\"a;b\";c\n\"q\"\"r\"\t\"\"\n",
                                       u"Z\u00fcrich\t\u20ac5\r\n"};
  // Another seed than in the test above, so these are new texts. With the eight fixed ones this
  // makes 208 texts, each read in ten combinations of kind and stripping.
  for (const std::u16string& text : randomCsvTexts(11, 200)) texts.push_back(text);
  for (const std::u16string& text : texts) {
    for (int kind : {0, 2, 3, 4, 5}) {
      for (bool strip : {false, true}) {
        INFO(u8(text.c_str()) << " kind " << kind << " strip " << strip);
        U_val owned(false, K_file::newCsvFromText(text.c_str(), kind, strip));
        // The text has to outlive the views, which it does here because it belongs to the vector
        // outside the loop. The owned rows above serve as the reference to compare with.
        K_file::CsvViews views(text.c_str(), kind, strip);
        REQUIRE(views.rows());
        CHECK(cells(views.rows()) == cells(owned.getArrayZ()));
        // Equal cells alone would not show that nothing was copied; a cell that is a bare wide
        // pointer does.
        for (uint32_t r = 0; r < views.rows()->length(); ++r)
          for (uint32_t f = 0; f < views.rows()->arrayAtIndexZ(r)->length(); ++f)
            CHECK(views.rows()->arrayAtIndexZ(r)->elementAsValue(f).isWcs());
      }
    }
  }
}

TEST_CASE("Rows read as views keep their texts when held past the views", "[csv][views]") {
  // The text is a literal and lives on, so what these sections test is the end of the views object
  // alone.
  const char16_t* text = u"a\tb\nc\td\ne\tf";
  const Table expected{{"a", "b"}, {"c", "d"}, {"e", "f"}};
  SECTION("the whole table") {
    // Declared outside the inner block, so it still holds the rows when the views object is
    // destroyed at the closing brace.
    U_val held;
    {
      K_file::CsvViews views(text, kTab, false);
      held = U_val(views.rows());
    }
    CHECK(cells(held.getArrayZ()) == expected);
    // While the views lived this cell was a bare pointer. Ending them has to turn the cells of
    // rows still held into texts of their own, or the table would be left with borrowed ones.
    CHECK_FALSE(held[1][0].isWcs());
  }
  SECTION("one row") {
    U_val row;
    {
      K_file::CsvViews views(text, kTab, false);
      // Holds one row but not the table around it, so the change to owned texts must look at the
      // rows one by one and not only at whether the whole table is still in use.
      row = U_val(views.rows()->arrayAtIndexZ(1));
      // Confirms the starting state; without it the last check could pass because the cell had
      // been owned from the beginning.
      CHECK(row[0].isWcs());
    }
    CHECK(cellsOfRow(row.getArrayZ()) == expected[1]);
    CHECK_FALSE(row[0].isWcs());
  }
}

TEST_CASE("The table test counts lines with several fields", "[csv]") {
  struct Case {
    const char16_t* text;
    bool table;
  };
  // A lone two-field line is no table, nor is a text where one line of three has several fields.
  // Two of four are enough, and blank lines at the end do not undo it.
  const Case cases[] = {
      {u"a,b\n", false},         {u"a,b\nc,d", true}, {u"a,b\nc\nd", false}, {u"a,b\nc\nd,e\nf", true},
      {u"a,b\nc,d\n\n\n", true}, {u"", false},        {u"a\nb", false},      {u"a\tb\n\"x,y\"", true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(K_file::countMultiFieldLines(c.text, kDetect) == c.table);
  }
}

TEST_CASE("Files are decoded by their marks, zero bytes and contents", "[csv][files]") {
  std::string dir = newScratchFolder();
  TestPlatform platform;
  struct Case {
    const char* what;
    std::string bytes;
    // The encoding asked for, with 0 for none. What the bytes show comes first: a UTF-8 mark wins
    // although 4 asks for code page 1252, and the zero bytes of unmarked UTF-16 win although 3
    // asks for ASCII.
    int kind;
    Table expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"code page 1252 detected",
       "Name\tPrice\r\nCaf\xe9\t\x80 5\r\n",
       0,
       {{"Name", "Price"}, {"Caf\xc3\xa9", "\xe2\x82\xac 5"}}},
      {"code page 1252 asked", "Caf\xe9\tx\n", 4, {{"Caf\xc3\xa9", "x"}}},
      {"UTF-8 without a mark", "Caf\xc3\xa9\tx\n", 0, {{"Caf\xc3\xa9", "x"}}},
      {"UTF-8 with a mark", "\xef\xbb\xbf" "Caf\xc3\xa9\tx\n", 4, {{"Caf\xc3\xa9", "x"}}},
      {"UTF-16 little-endian with a mark", std::string("\xff\xfe" "a\0\t\0\xe9\0\n\0", 10), 0, {{"a", "\xc3\xa9"}}},
      {"UTF-16 big-endian with a mark", std::string("\xfe\xff\0a\0\t\0\xe9\0\n", 10), 0, {{"a", "\xc3\xa9"}}},
      {"UTF-16 without a mark", std::string("a\0\t\0b\0\r\0\n\0", 10), 0, {{"a", "b"}}},
      {"UTF-16 big-endian without a mark", std::string("\0a\0\t\0b\0\n", 8), 3, {{"a", "b"}}},
      {"lone CR line ends", "a\tb\rc\td\r", 0, {{"a", "b"}, {"c", "d"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    std::string path = dir + "/table.txt";
    // Every case overwrites the same file. The stream is a temporary and closes with the
    // statement, so the reader below finds all the bytes.
    std::ofstream(path, std::ios::binary) << c.bytes;
    CHECK(take(K_fileText::newCsvFromFile(platform, wide(path).c_str(), c.kind, true, false)) == c.expected);
  }
  // Catch runs the test from the top for each section, so each one gets a new scratch folder and
  // repeats the loop above.
  SECTION("a .csv file is split with detection, any other at tabs") {
    const std::string bytes = "Animal,Cost\nHorse,\"$5,000\"\n\nA\tB\n";
    // The extension is compared without regard to case, so all three names must switch detection
    // on.
    for (const char* name : {"/t.csv", "/t.CSV", "/t.Csv"}) {
      std::ofstream(dir + name, std::ios::binary) << bytes;
      // The last argument drops blank rows: the empty line is gone here and kept in the .txt
      // reading below. The line with A and B is cut at its tab even in a .csv, as detection looks
      // at each line.
      CHECK((take(K_fileText::newCsvFromFile(platform, wide(dir + name).c_str(), 0, true, true)) ==
             Table{{"Animal", "Cost"}, {"Horse", "$5,000"}, {"A", "B"}}));
    }
    std::ofstream(dir + "/t.txt", std::ios::binary) << bytes;
    // Cut at tabs only, the Animal line is one field and gets a blank to match the two fields of
    // the last line. The quotes in the Horse line stay because they do not open the field.
    CHECK((take(K_fileText::newCsvFromFile(platform, wide(dir + "/t.txt").c_str(), 0, true, false)) ==
           Table{{"Animal,Cost", ""}, {"Horse,\"$5,000\"", ""}, {"", ""}, {"A", "B"}}));
  }
  SECTION("unreadable files give null") {
    CHECK(K_fileText::newCsvFromFile(platform, wide(dir + "/none.csv").c_str(), 0, true, false) == nullptr);
    // A folder's path must give null like a missing file, and not an empty CSV that would pass for
    // a file without rows.
    CHECK(K_fileText::newCsvFromFile(platform, wide(dir).c_str(), 0, true, false) == nullptr);
    CHECK(K_fileText::newTextFromFile(platform, wide(dir + "/none.csv").c_str(), 0) == nullptr);
    CHECK(K_fileText::newDecodedFileText(platform, wide(dir + "/none.csv").c_str(), 0) == nullptr);
  }
  SECTION("the decoded text reader inflates gzip files") {
    // "a\tb\n" compressed with gzip.
    const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0x4b, 0xe4,
                                0x4c, 0xe2, 0x02, 0x00, 0xce, 0x94, 0x11, 0x1a, 0x04, 0x00, 0x00, 0x00};
    // Written with its size, since the compressed bytes contain zeros.
    std::ofstream(dir + "/t.gz", std::ios::binary).write(reinterpret_cast<const char*>(gz), sizeof gz);
    char16_t* text = K_fileText::newDecodedFileText(platform, wide(dir + "/t.gz").c_str(), 0);
    REQUIRE(text);
    CHECK(u8(text) == "a\tb\n");
    // The decoded text is a new buffer that the caller frees, unlike a CSV, which is released
    // through a value.
    delete[] text;
  }
}

TEST_CASE("The csv writer quotes what its reader would split", "[csv][write]") {
  struct Case {
    std::u16string field;
    // Only the first field's bytes. Quotes are added for a comma, semicolon or quote and for a
    // space at either end, but not for a space inside. A tab, CR or LF becomes a space, so such a
    // field does not read back as it was.
    std::string written;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {u"plain", "plain"},
      {u"inner space", "inner space"},
      {u"", ""},
      {u"$5,000", "\"$5,000\""},
      {u"a;b", "\"a;b\""},
      {u"say \"hi\"", "\"say \"\"hi\"\"\""},
      {u"\"", "\"\"\"\""},
      {u" edge", "\" edge\""},
      {u"edge ", "\"edge \""},
      {u"tab\there", "\"tab here\""},
      {u"line\nfeed", "\"line feed\""},
      {u"carriage\rreturn", "\"carriage return\""},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"\uFEFFmark", "\"\xef\xbb\xbfmark\""},
      {u"mid\uFEFFdle", "mid\xef\xbb\xbf" "dle"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.field.c_str()));
    // The second cell puts a separator after the field under test. A leading U+FEFF is quoted
    // because its bytes would otherwise open the file and pass for a mark; in mid-field it stays
    // bare.
    U_val csv(false, newCsv({{c.field, u"x"}}));
    CHECK(bytesOfCsv(csv.getArrayZ(), S::csv.get(), 1, false, 3) == c.written + ",x\n");
  }
}

TEST_CASE("What the csv writer writes reads back as the same cells", "[csv][write]") {
  // clang-format off
  const std::vector<std::vector<std::vector<std::u16string>>> tables = {
      {{u"Animal", u"Weight", u"Cost"}, {u"Horse", u"300", u"$5,000"}, {u"Dog", u"22", u"$500"}},
      {{u"a;b", u"c"}, {u"x", u"y;z"}},
      {{u"x", u"a;b"}},
      {{u"a;b;c"}},
      {{u"only"}},
      {{u""}, {u""}},
      {{u"", u""}, {u"", u"x"}},
      {{u"say \"hi\", then go", u"\"\"\""}, {u"a\"b", u"\"lead"}},
      {{u"\"quoted\""}, {u"trail\""}},
      {{u"semi;colon, and comma", u"1;2;3;4"}},
      {{u"caf\u00e9 \u20ac5", u"\U0001F600 smile"}},
      {{u"\uFEFF", u"x"}, {u"\uFEFFy", u"z"}},
  };
  // clang-format on
  struct Encoding {
    int kind;
    bool bom;
    bool bigEndian;
  };
  const Encoding encodings[] = {
      {1, true, false}, {1, false, false}, {2, true, false}, {2, true, true}, {2, false, false}};
  std::string dir = newScratchFolder();
  TestPlatform platform;
  for (const auto& t : tables) {
    U_val csv(false, newCsv(t));
    // Taken from the CSV before it is written, so both sides of the comparisons go through the
    // same conversion.
    Table expected = cells(csv.getArrayZ());
    for (const Encoding& e : encodings) {
      for (int lineEnding : {1, 2, 3}) {
        // Each table needs a first row with a cell for this message, which all the tables above
        // have.
        INFO("encoding " << e.kind << " bom " << e.bom << " big-endian " << e.bigEndian << " line ending " << lineEnding
                         << " first cell " << expected[0][0]);
        std::string bytes = bytesOfCsv(csv.getArrayZ(), S::csv.get(), e.kind, e.bom, lineEnding, e.bigEndian);
        // Two ways back: here the bytes are decoded in memory with no hint about their encoding,
        // and below they pass through a file whose reader is told the kind.
        CHECK(take(K_file::newCsvFromText(decoded(bytes).c_str(), kDetect, true)) == expected);
        std::ofstream(dir + "/round.csv", std::ios::binary) << bytes;
        CHECK(take(K_fileText::newCsvFromFile(platform, wide(dir + "/round.csv").c_str(), e.kind, true, false)) ==
              expected);
      }
    }
  }
}

TEST_CASE("A first cell that starts like a byte-order mark is no mark when read back", "[csv][write]") {
  // The bytes of a UTF-8 or UTF-16 mark, as code page 1252 writes these cells.
  const std::u16string firstCells[] = {u"\u00ef\u00bb\u00bfcolour", u"\u00ff\u00fesize", u"\u00fe\u00ffname"};
  std::string dir = newScratchFolder();
  TestPlatform platform;
  for (const std::u16string& first : firstCells) {
    // The second cell has an accent too, so reading the file in the wrong encoding would damage
    // more than the start of the first cell.
    U_val csv(false, newCsv({{first, u"caf\u00e9"}, {u"1", u"2"}}));
    Table expected = cells(csv.getArrayZ());
    INFO(expected[0][0]);
    std::string bytes = bytesOfCsv(csv.getArrayZ(), S::csv.get(), 4, false, 2);
    // The quote puts byte 22 in front of EF BB BF, FF FE or FE FF. Without it the reader would
    // take those bytes for a mark, which overrules the encoding asked for.
    CHECK(bytes[0] == '"');
    std::ofstream(dir + "/marks.csv", std::ios::binary) << bytes;
    CHECK(take(K_fileText::newCsvFromFile(platform, wide(dir + "/marks.csv").c_str(), 4, true, false)) == expected);
  }
}

TEST_CASE("The writer's formats, encodings and line endings", "[csv][write]") {
  // One row tests separators and edge blanks; the other has characters that ASCII lacks altogether
  // and code page 1252 has in part.
  U_val csv(false, newCsv({{u"a b", u" c,d "}, {u"\u00e9\u20ac", u"\U0001F600"}}));
  U_array* rows = csv.getArrayZ();
  // txt has no quoting: the comma stays as it is and the blanks around c,d are trimmed. The csv
  // below keeps those blanks and puts the field in quotes.
  CHECK(bytesOfCsv(rows, S::txt.get(), 1, false, 3) == "a b\tc,d\n\xc3\xa9\xe2\x82\xac\t\xf0\x9f\x98\x80\n");
  CHECK(bytesOfCsv(rows, S::csv.get(), 1, true, 2) ==
        "\xef\xbb\xbf"
        "a b,\" c,d \"\r\n\xc3\xa9\xe2\x82\xac,\xf0\x9f\x98\x80\r\n");
  // One question mark stands for one character, not one code unit: the smiley takes two units in
  // UTF-16 and still gives a single mark.
  CHECK(bytesOfCsv(rows, S::txt.get(), 3, false, 1) == "a b\tc,d\r??\t?\r");
  CHECK(bytesOfCsv(rows, S::txt.get(), 4, false, 3) == "a b\tc,d\n\xe9\x80\t?\n");
  U_val small(false, newCsv({{u"a"}}));
  CHECK(bytesOfCsv(small.getArrayZ(), S::csv.get(), 2, true, 3) == std::string("\xff\xfe"
                                                                               "a\0\n\0",
                                                                               6));
  // Same table in the other byte order: the mark turns round together with the units, FE FF and
  // then 00 61.
  CHECK(bytesOfCsv(small.getArrayZ(), S::csv.get(), 2, true, 3, true) == std::string("\xfe\xff\0a\0\n", 6));
  CHECK(bytesOfCsv(small.getArrayZ(), S::csv.get(), 2, false, 2) == std::string("a\0\r\0\n\0", 6));
  U_val none(false, new U_array());
  // A CSV without rows is written as no bytes and counts as success, while a null CSV further down
  // fails.
  CHECK(bytesOfCsv(none.getArrayZ(), S::csv.get(), 1, false, 3).empty());
  U_val txtTrim(false, newCsv({{u"  a\tb\r\n  "}}));
  // txt removes a tab or line break inside a field, where csv puts a space: "a\tb\r\n" with blanks
  // around it becomes ab.
  CHECK(bytesOfCsv(txtTrim.getArrayZ(), S::txt.get(), 1, false, 3) == "ab\n");
  // txt fields kept as they are, and those losing a break or an edge blank.
  const struct {
    const char16_t* field;
    const char* written;
  } txtFields[] = {{u"", ""},    {u" ", ""},      {u"a", "a"},   {u"a b", "a b"}, {u"a ", "a"},
                   {u" a", "a"}, {u"a\tb", "ab"}, {u"\ra", "a"}, {u"a\n", "a"},   {u"\t a \n", "a"}};
  for (const auto& c : txtFields) {
    // With z behind it, a field that is trimmed to nothing still shows as an empty one before the
    // tab.
    U_val one(false, newCsv({{c.field, u"z"}}));
    INFO(c.written);
    CHECK(bytesOfCsv(one.getArrayZ(), S::txt.get(), 1, false, 3) == std::string(c.written) + "\tz\n");
  }

  SECTION("ragged or non-text CSVs, unknown formats and kinds write nothing") {
    int status = 0;
    U_val ragged(false, newCsv({{u"a", u"b"}, {u"c"}}));
    CHECK(bytesOfCsv(ragged.getArrayZ(), S::csv.get(), 1, false, 3, false, &status) == "<failed>");
    // The status is looked at as well as the bytes, so the refusal is seen as an answer of 1.
    CHECK(status == 1);
    U_val numbers(false, new U_array{U_val(false, new U_array{U_val(1)})});
    CHECK(bytesOfCsv(numbers.getArrayZ(), S::csv.get(), 1, false, 3) == "<failed>");
    U_val notRows(false, new U_array{U_val(3)});
    CHECK(bytesOfCsv(notRows.getArrayZ(), S::txt.get(), 1, false, 3) == "<failed>");
    // The arguments are checked as strictly as the rows. utf8 names an encoding and no format,
    // encodings 0 and 5 lie just outside 1 to 4, and line endings 0 and 4 just outside 1 to 3.
    CHECK(bytesOfCsv(rows, S::utf8.get(), 1, false, 3) == "<failed>");
    CHECK(bytesOfCsv(rows, S::csv.get(), 0, false, 3) == "<failed>");
    CHECK(bytesOfCsv(rows, S::csv.get(), 5, false, 3) == "<failed>");
    CHECK(bytesOfCsv(rows, S::csv.get(), 1, false, 0) == "<failed>");
    CHECK(bytesOfCsv(rows, S::csv.get(), 1, false, 4) == "<failed>");
    CHECK(bytesOfCsv(nullptr, S::csv.get(), 1, false, 3) == "<failed>");
  }
}

TEST_CASE("Writability, encoding symbols and line-ending symbols", "[csv][write]") {
  CHECK(K_file::testCsvWritableAs() == 0);
  U_val csv(false, newCsv({{u"caf\u00e9", u"\u20ac"}}));
  CHECK_FALSE(K_file::csvWritableAs(csv.getArrayZ(), S::csv.get(), S::ascii.get(), false));
  CHECK(K_file::csvWritableAs(csv.getArrayZ(), S::csv.get(), S::codePage1252.get(), false));
  CHECK(K_file::csvWritableAs(csv.getArrayZ(), S::csv.get(), S::utf16NoBom.get(), false));
  // utf8 fails as a format here and as an encoding below, because a write encoding has to say
  // whether a mark is written: utf8Bom or utf8NoBom.
  CHECK_FALSE(K_file::csvWritableAs(csv.getArrayZ(), S::utf8.get(), S::utf8Bom.get(), false));
  CHECK_FALSE(K_file::csvWritableAs(csv.getArrayZ(), S::csv.get(), S::utf8.get(), false));
  U_val greek(false, newCsv({{u"\u03b1"}}));
  CHECK_FALSE(K_file::csvWritableAs(greek.getArrayZ(), S::txt.get(), S::codePage1252.get(), false));
  // The last argument accepts losses. Code page 1252 has no Greek alpha, so the same table is
  // refused with false and allowed with true.
  CHECK(K_file::csvWritableAs(greek.getArrayZ(), S::txt.get(), S::codePage1252.get(), true));

  struct Enc {
    U_symbol* symbol;
    int kind;
    bool bom;
  };
  const Enc encs[] = {{S::utf8Bom, 1, true},     {S::utf8NoBom, 1, false}, {S::utf16Bom, 2, true},
                      {S::utf16NoBom, 2, false}, {S::ascii, 3, false},     {S::codePage1252, 4, false}};
  for (const Enc& e : encs) {
    int kind = 0;
    // Starts as the opposite of the expected value, so the check below passes only if the function
    // has set it.
    bool bom = !e.bom;
    U_symbol* back = nullptr;
    CHECK(K_file::encodingKindAndBom(e.symbol, &kind, &bom) == 0);
    CHECK(kind == e.kind);
    CHECK(bom == e.bom);
    // The way back from numbers to symbol must end at the same symbol, which holds the two
    // functions to one table.
    CHECK(K_file::writeEncodingSymbol(e.kind, e.bom, &back) == 0);
    CHECK(back == e.symbol);
    CHECK(K_file::isWriteEncoding(e.symbol));
  }
  U_symbol* none = nullptr;
  int kind = 0;
  bool bom = false;
  // ASCII has no byte-order mark, so this pair has no symbol.
  CHECK(K_file::writeEncodingSymbol(3, true, &none) == 1);
  CHECK(K_file::encodingKindAndBom(S::utf8.get(), &kind, &bom) == 1);
  CHECK_FALSE(K_file::isWriteEncoding(S::utf16.get()));

  // For reading, the plain names are the valid ones. The write names such as utf8Bom, and null,
  // give 0, the value that leaves the encoding to detection.
  const std::pair<U_symbol*, int> readKinds[] = {{S::utf8, 1},         {S::utf16, 2},   {S::ascii, 3},
                                                 {S::codePage1252, 4}, {S::utf8Bom, 0}, {nullptr, 0}};
  for (const auto& [symbol, n] : readKinds) CHECK(K_file::readEncodingKind(symbol) == n);
  // Answers the number itself when it is valid and 0 otherwise, so the result can serve both as a
  // test and as a kind.
  for (int n : {-1, 0, 1, 2, 3, 4, 5}) CHECK(K_file::isValidEncodingKind(n) == (n >= 1 && n <= 4 ? n : 0));

  const std::pair<U_symbol*, int> endings[] = {{S::cr, 1}, {S::crLf, 2}, {S::lf, 3}};
  for (const auto& [symbol, n] : endings) {
    int k = 0;
    U_symbol* back = nullptr;
    CHECK(K_file::lineEndingKind(symbol, &k) == 0);
    CHECK(k == n);
    CHECK(K_file::lineEndingSymbol(n, &back) == 0);
    CHECK(back == symbol);
  }
  CHECK(K_file::lineEndingKind(S::csv.get(), &kind) == 1);
  CHECK(K_file::lineEndingSymbol(4, &none) == 1);
}

TEST_CASE("Sorting, padding and renaming columns", "[csv][columns]") {
  CHECK(K_file::testSortCsvRows() == 0);
  CHECK(K_file::testReplaceCsvColumnName() == 0);
  U_val csv(false, K_file::newCsvFromText(u"h\tv\nb\t2\na\t9\nb\t1\na\t10\nb\t1", kTab, true));
  REQUIRE(K_file::sortCsvRows(csv.getArrayZ()) == 0);
  // The header stays on top. Cells compare as texts, so "10" comes before "9"; rows with the same
  // first cell are ordered by the next one, and the two equal rows b 1 are both kept.
  CHECK((cells(csv.getArrayZ()) == Table{{"h", "v"}, {"a", "10"}, {"a", "9"}, {"b", "1"}, {"b", "1"}, {"b", "2"}}));
  U_val header(false, newCsv({{u"z", u"y"}}));
  CHECK(K_file::sortCsvRows(header.getArrayZ()) == 0);
  CHECK((cells(header.getArrayZ()) == Table{{"z", "y"}}));
  // Unsigned code units: an accented letter sorts after z.
  U_val accents(false, newCsv({{u"h"}, {u"\u00e9"}, {u"z"}, {u"Z"}}));
  // In code units Z is 5A, z is 7A and the accented e is E9, which is the order expected here, not
  // that of a dictionary.
  K_file::sortCsvRows(accents.getArrayZ());
  CHECK((cells(accents.getArrayZ()) == Table{{"h"}, {"Z"}, {"z"}, {"\xc3\xa9"}}));
  U_val notRows(false, new U_array{U_val(false, new U_array()), U_val(2)});
  // An element that is not a row makes the sort answer 1, as does a null CSV.
  CHECK(K_file::sortCsvRows(notRows.getArrayZ()) == 1);
  CHECK(K_file::sortCsvRows(nullptr) == 1);

  U_val named(false, newCsv({{u"Stra\u00dfe", u"\u00c9t\u00e9"}, {u"1", u"2"}}));
  CHECK(K_file::replaceCsvColumnName(named.getArrayZ(), u"\u00e9T\u00c9", u"Summer") == 0);
  CHECK((cells(named.getArrayZ())[0] == Row{"Stra\xc3\x9f"
                                            "e",
                                            "Summer"}));
  CHECK(K_file::replaceCsvColumnName(named.getArrayZ(), u"missing", u"x") == 1);
  U_val noRows(false, new U_array());
  CHECK(K_file::replaceCsvColumnName(noRows.getArrayZ(), u"a", u"b") == 1);
}

TEST_CASE("Column and row operations", "[csv][columns]") {
  U_val held(
      false,
      newCsv({{u"name", u"size", u"note"}, {u"Rex", u"3.5", u" \t"}, {u"Tom", u"10", u""}, {u"  Cat  ", u"-2", u""}}));
  U_array* csv = held.getArrayZ();
  // A value no column here can have, so the check for 1 shows that the function wrote it.
  uint32_t index = 99;
  CHECK(K_file::columnIndexOfHeader(csv, u"size", &index) == 0);
  CHECK(index == 1);
  // Unlike the renaming above, this lookup is exact about case.
  CHECK(K_file::columnIndexOfHeader(csv, u"Size", &index) == 1);
  // Blank means no text besides white space, so the cell with a space and a tab counts as empty,
  // and the header "note" is left out. A column beyond the last, like 7, is empty too.
  CHECK(K_file::isColumnEmpty(csv, 2));
  CHECK(K_file::isColumnEmpty(csv, 7));
  CHECK_FALSE(K_file::isColumnEmpty(csv, 1));

  U_val joined(false, K_file::newJoinedColumnText(csv, u"name", u"|"));
  // The header is left out and the cells are joined as they are, with the blanks around Cat.
  CHECK(u8(joined.getArrayZ()->stringBuffer()) == "Rex|Tom|  Cat  ");
  CHECK(K_file::newJoinedColumnText(csv, u"absent", u"|") == nullptr);
  // These comparisons answer 0 for a match. An absent column counts as an empty text: it equals ""
  // and nothing longer.
  CHECK(K_file::columnJoinedEquals(csv, u"size", u",", u"3.5,10,-2", false) == 0);
  CHECK(K_file::columnJoinedEquals(csv, u"size", u",", u"3.5,10", false) == 1);
  CHECK(K_file::columnJoinedEquals(csv, u"absent", u",", u"", false) == 0);
  CHECK(K_file::columnJoinedEquals(csv, u"absent", u",", u"x", false) == 1);

  // Both limits belong to the range, as -2 and 10 are cells of the column. Raising the lower limit
  // to -1 fails on the last row.
  CHECK(K_file::allColumnValuesInRange(csv, u"size", -2, 10) == 0);
  CHECK(K_file::allColumnValuesInRange(csv, u"size", -1, 10) == 1);
  // The end row is not included: rows 1 and 2 hold 3.5 and 10, while row 3 holds -2 and would
  // fail. An end past the table, such as 99, is refused and not cut down.
  CHECK(K_file::columnValuesInRange(csv, 1, 3, u"size", 3, 10) == 0);
  CHECK(K_file::columnValuesInRange(csv, 1, 99, u"size", 3, 10) == 1);
  // Cells that are no numbers fail however wide the range is, and so does an absent column.
  CHECK(K_file::allColumnValuesInRange(csv, u"name", -1e9, 1e9) == 1);
  CHECK(K_file::allColumnValuesInRange(csv, u"absent", -1e9, 1e9) == 1);

  U_val keyed(false, K_file::newMapKeyedByColumn(csv, U::internSymbol(u"name")));
  REQUIRE(keyed.isMap());
  CHECK(keyed.getMapZ()->length() == 3);
  // The keys are trimmed, so "  Cat  " is found under Cat, although the joined text above kept its
  // blanks.
  for (const char16_t* name : {u"Rex", u"Tom", u"Cat"}) {
    const U_val* flag = valueAt(keyed.getMapZ(), U::internSymbol(name));
    CHECK((flag && readable(*flag) == "true"));
  }
  CHECK(K_file::newMapKeyedByColumn(csv, U::internSymbol(u"absent")) == nullptr);

  U_val picked(false, K_file::newRowsWithFirstField(csv, u"Tom", u"name"));
  // The header comes along, so the result is a CSV of its own; the source keeps all its rows, as
  // the checks below show.
  CHECK((cells(picked.getArrayZ()) == Table{{"name", "size", "note"}, {"Tom", "10", ""}}));

  CHECK(K_file::addCsvColumn(csv, u"id", u"0") == 0);
  // The new column goes in front and moves the others up by one. Every row below the header gets
  // the given text, here 0.
  CHECK((cells(csv)[0] == Row{"id", "name", "size", "note"}));
  CHECK((cells(csv)[3] == Row{"0", "  Cat  ", "-2", ""}));
  // Counted after the insertion, column 2 is size, so Rex keeps the 0, his name and the blank
  // note.
  CHECK(K_file::removeCsvColumn(csv, 2) == 0);
  CHECK((cells(csv)[1] == Row{"0", "Rex", " \t"}));
  CHECK(K_file::isRectangularCsv(csv));
  U_val noRows(false, new U_array());
  // Without a header row there is nowhere to put the name, so adding a column fails and the CSV
  // stays empty.
  CHECK(K_file::addCsvColumn(noRows.getArrayZ(), u"id", u"0") == 1);
  CHECK(K_file::addCsvColumn(csv, nullptr, u"0") == 1);
  CHECK_FALSE(K_file::isRectangularCsv(noRows.getArrayZ()));
  CHECK(K::testCsv() == 0);
}

TEST_CASE("Empty rows, empty CSVs and borrowed texts", "[csv][columns]") {
  U_val held(false, newCsv({{u"a", u""}, {u"", u""}, {}, {u"", u"b"}}));
  U_array* csv = held.getArrayZ();
  // A bare number between the rows, to show that the clean-up also copes with elements that are no
  // rows.
  csv->push(U_val(7));
  CHECK_FALSE(K_file::isRectangularCsv(csv));
  CHECK(K_file::removeEmptyCsvRows(csv) == 0);
  // Rows whose cells are all blank go, and so do the row without cells and the number; one filled
  // cell is enough to keep a row. The CSV is changed in place, and the padding below works on what
  // is left.
  CHECK((cells(csv) == Table{{"a", ""}, {"", "b"}}));
  CHECK(K_file::padCsvRows(csv, 3) == 0);
  CHECK((cells(csv) == Table{{"a", "", ""}, {"", "b", ""}}));

  U_val empty(false, K_file::newEmptyCsv(2));
  // An argument of 2 gives three rows, one more than asked, and none of them has a cell yet.
  CHECK((cells(empty.getArrayZ()) == Table{{}, {}, {}}));

  // Static, because the cell built from it only points at these characters until its text is
  // copied.
  static const char16_t borrowed[] = u"borrowed";
  U_val rows(false, new U_array{U_val(false, new U_array{U_val(borrowed)})});
  CHECK(K_file::ownCsvTexts(rows.getArrayZ()) == 0);
  U_val cell = rows.getArrayZ()->arrayAtIndexZ(0)->elementAsValue(0);
  // The cell has turned from a pointer into a text array with the same characters, so the row no
  // longer depends on the buffer.
  CHECK(cell.isArray());
  CHECK(u8(cell.getArrayZ()->stringBuffer()) == "borrowed");

  U_val mixed(false, new U_array{U_val(false, new U_array{U_val(1), U_val(u"x"), U_val(2.5)}), U_val(3),
                                 U_val(false, new U_array{U_val(S::csv.get())})});
  U_val tabText(false, K_file::newTabSeparatedText(mixed.getArrayZ()));
  // Numbers print as texts and the symbol by its name. The bare 3 is skipped without leaving a
  // line, rows are not padded, and each ends with a line feed.
  CHECK(u8(tabText.getArrayZ()->stringBuffer()) == "1\tx\t2.5\ncsv\n");
}

TEST_CASE("The CSV script functions", "[csv][script]") {
  U_val tab(false, new U_array{U_val(u"\"a,b\"\tc")});
  // By default only tabs separate, so the comma stays in the field and the quotes around it go.
  // The keywords below change one of these each.
  CHECK((cells(K_file::csvFromText(tab.getArrayZ()).getArrayZ()) == Table{{"a,b", "c"}}));
  U_val comma(false, new U_array{U_val(u"\"a\",b"), U_val(S::kw_allowCommaSeparation.get())});
  CHECK((cells(K_file::csvFromText(comma.getArrayZ()).getArrayZ()) == Table{{"a", "b"}}));
  U_val kept(false, new U_array{U_val(u"\"a\"\tb"), U_val(S::kw_preserveQuotes.get())});
  CHECK((cells(K_file::csvFromText(kept.getArrayZ()).getArrayZ()) == Table{{"\"a\"", "b"}}));
  U_val number(false, new U_array{U_val(3)});
  // A wrong argument to the text function gives undefined, whereas the file function below answers
  // the error symbol.
  CHECK(K_file::csvFromText(number.getArrayZ()).isUndefined());
  CHECK(K_file::csvFromText(nullptr).isUndefined());

  std::string dir = newScratchFolder();
  std::ofstream(dir + "/t.csv", std::ios::binary) << "x,y\n\n1,2\n";
  TestPlatform platform;
  // A relative path is looked up in the platform's application folder, which is pointed at the
  // scratch folder for this.
  platform.appDirectory = wide(dir);
  U_val relative(false, new U_array{U_val(u"t.csv")});
  // The blank line is kept and padded to two cells, so row numbers still match the lines of the
  // file.
  CHECK((cells(K_file::csvFromFile(&platform, relative.getArrayZ()).getArrayZ()) ==
         Table{{"x", "y"}, {"", ""}, {"1", "2"}}));
  U_val missing(false, new U_array{U_val(u"none.csv"), U_val(S::utf8.get())});
  CHECK(isError(K_file::csvFromFile(&platform, missing.getArrayZ())));
  CHECK(isError(K_file::csvFromFile(nullptr, relative.getArrayZ())));
  U_val noPath(false, new U_array());
  CHECK(isError(K_file::csvFromFile(&platform, noPath.getArrayZ())));
}

TEST_CASE("The CSV self-tests pass", "[csv][selftest]") {
  // Checked one by one with CHECK, so a self-test that answers non-zero does not stop those after
  // it.
  CHECK(K_file::testNewSplitCsvFields() == 0);
  CHECK(K_file::testCsvFromFile() == 0);
  CHECK(K::testTrimmingCsvFields() == 0);
  CHECK(K::testCommaSeparatedCsvFile() == 0);
}
