// The filter language's case table: every line of filter_cases.txt is one
// case (operation, input, options → expected print), run by
// K_filterCases::runLine; and every line the built-in self-tests quote is a
// line of the table.
#include <catch.hpp>

#include <fstream>
#include <set>
#include <string>

#include "k/table/k_filter.h"
#include "k/table/k_filter_cases.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"

namespace {

// Finds the case file beside this source: "a/b/x.cpp" gives "a/b/filter_cases.txt". Without a
// slash find_last_of answers npos, and npos + 1 wraps to 0, which leaves the bare file name.
std::string casesPath() {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/') + 1) + "filter_cases.txt";
}

}  // namespace

TEST_CASE("every case of the filter case table holds") {
  std::ifstream in(casesPath());
  REQUIRE(in.good());
  std::string line;
  int cases = 0, number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so that a failure message names the real line of the
    // file.
    ++number;
    std::u16string wide = U_string::fromUtf8String(line);
    std::u16string message;
    // Blank lines and # lines are passed on as well, so runLine has to answer 0 for them.
    int status = K_filterCases::runLine(wide.c_str(), &message);
    if (status != 0) {
      INFO("line " << number << ": " << U_string::toUtf8String(message.c_str()));
      CHECK(status == 0);
    }
    if (!line.empty() && line[0] != '#') ++cases;
  }
  // A file that opens but is empty or cut short would fail no case, so a lower bound on the cases
  // is checked as well.
  CHECK(cases > 150);
}

TEST_CASE("the self-tests quote lines of the case table") {
  std::ifstream in(casesPath());
  REQUIRE(in.good());
  std::set<std::u16string> lines;
  std::string line;
  while (std::getline(in, line)) lines.insert(U_string::fromUtf8String(line));
  size_t count = 0;
  const char16_t* const* quoted = K_filterCases::selfTestLines(&count);
  CHECK(count >= 18);
  for (size_t i = 0; i < count; ++i) {
    INFO(U_string::toUtf8String(quoted[i]));
    // The comparison is of whole lines, so a quoted line that differs by one space is not found.
    CHECK(lines.count(quoted[i]) == 1);
  }
}

namespace {

// Parses the phrase with the column list [pineapple apple], writes it back
// and tests a row; answers the number of clauses.
size_t parseWriteAndTest(const std::u16string& phrase) {
  U_val columns = U::read(u"[pineapple apple]");
  K_filterCases::TestReader reader(columns.getArrayZ());
  // The parser fills these and the caller owns them. They start at null because the release loop
  // below skips what was not made.
  U_array *filter = nullptr, *group = nullptr, *keys = nullptr, *reversals = nullptr;
  K_filter::formattedRowFilter(&filter, &group, &keys, &reversals, phrase.c_str(), columns.getArrayZ(), nullptr,
                               &reader, false);
  U_array* written = nullptr;
  CHECK(K_filter::newReconstructedFilterPhraseFromParts(&written, filter, keys, reversals, columns.getArrayZ(), nullptr,
                                                        nullptr, false) == 0);
  U_val row = U::read(u"{[apple 1]}");
  // The answer is not checked, since the test asks only that a row can be run through the filter.
  K_filter::passesRowFilter(row.getMapZ(), filter, nullptr);
  // Read before the loop releases the filter.
  size_t clauses = filter->length();
  for (U_array* a : {filter, group, keys, reversals, written})
    if (a) U_array::release(a);
  return clauses;
}

}  // namespace

TEST_CASE("long phrases and unmatched quotes and parentheses parse without deep recursion") {
  std::u16string longPhrase;
  while (longPhrase.size() < 100000) longPhrase += u"apple > 1 || pear(a -b) \"x y\" sort(-apple) ";
  // The repeated piece has 43 characters, so about 2326 of them fill the phrase. The bound of 1000
  // clauses stays well below that and does not depend on how a piece is split.
  CHECK(parseWriteAndTest(longPhrase) > 1000);
  std::u16string unmatched;
  // Cycles through a quote, an opening parenthesis and a column with an opening parenthesis, so
  // that none of the parentheses is closed. A parser that called itself for each would go
  // thousands of levels deep.
  for (int i = 0; i < 10000; ++i) unmatched += i % 3 == 0 ? u"\"" : i % 3 == 1 ? u"(" : u"apple(";
  parseWriteAndTest(unmatched);
  parseWriteAndTest(std::u16string(10000, u'"'));
  parseWriteAndTest(std::u16string(10000, u'(') + u"x");
  parseWriteAndTest(u"sort" + std::u16string(10000, u'('));
  std::u16string quotes;
  for (int i = 0; i < 10000; ++i) quotes += u" \"a";
  parseWriteAndTest(quotes);
}
