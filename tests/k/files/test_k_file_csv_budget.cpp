// The read budget on CSV texts: rows that would pass it are refused with
// nothing kept (the budget's own count of what is held comes back to where
// it was), texts within it read as before, and in a child process whose
// address space is limited the default budget stops a table long before the
// allocator fails. Tables of millions of blank or one-cell rows read whole
// within a gigabyte more than the child had.
#include <sys/resource.h>

#include <catch.hpp>

#include <fstream>
#include <string>

#include "child_process.h"
#include "k/files/k_file.h"
#include "k_test_support.h"
#include "u/array/u_array_blocks.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace {

// Sets the budget for one test and restores the default after it.
struct BudgetOf {
  explicit BudgetOf(uint64_t bytes) { U::setReadBudgetBytes(bytes); }
  ~BudgetOf() { U::setReadBudgetBytes(0); }
};

struct BigText {
  const char* what;
  std::u16string text;
};

std::u16string repeated(const std::u16string& piece, size_t times) {
  std::u16string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Texts of a few megabytes that make hundreds of megabytes of cells.
std::vector<BigText> bigTexts() {
  return {
      {"5M one-cell rows (10 MB)", repeated(u"a\n", 5'000'000)},
      {"one 10 MB line of tabs", std::u16string(10'000'000, u'\t')},
      {"one 10 MB line of commas", std::u16string(10'000'000, u',')},
      {"a line of 2M tabs padding 1000 short rows", std::u16string(2'000'000, u'\t') + u"\n" + repeated(u"x\n", 1000)},
  };
}

}  // namespace

TEST_CASE("CSV texts past the read budget are refused and keep nothing", "[csv][budget]") {
  BudgetOf budget(64u << 20);
  for (const BigText& big : bigTexts()) {
    INFO(big.what);
    U_readBudgetScope outer;
    const int64_t before = U_readBudgetScope::used();
    CHECK(K_file::newCsvFromText(big.text.c_str(), K_file::CsvDetect, true) == nullptr);
    CHECK(U_readBudgetScope::refused());
    // Everything the refused read had made was given back.
    if (U_arrayBlocks::knowsGivenSizes()) CHECK(U_readBudgetScope::used() - before < 4096);
  }
  SECTION("the script function answers error") {
    U_val text = U_val::newText(std::u16string(10'000'000, u'\t').c_str());
    U_val arguments = U_val::newArray({text});
    CHECK(K_file::csvFromText(arguments.getArrayZ()) == U_val(S::error.get()));
  }
  SECTION("a text within the budget reads whole") {
    std::u16string table = u"a\tb\tc\n" + repeated(u"1\t2\n", 10000);
    U_val rows(false, K_file::newCsvFromText(table.c_str(), K_file::CsvDetect, true));
    REQUIRE(rows.isArray());
    CHECK(rows.length() == 10001);
    CHECK(rows[10000].length() == 3);
    CHECK(!U_readBudgetScope::refused());
  }
}

TEST_CASE("the default read budget holds under a limited address space", "[csv][budget]") {
  CHECK(U::defaultReadBudgetBytes() > 0);
  ChildResult child = runInChild([] {
    struct rlimit limit {};
    REQUIRE(getrlimit(RLIMIT_AS, &limit) == 0);
    // The room the child has now, and one gigabyte more for the reads.
    uint64_t mapped = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
    REQUIRE(mapped > 0);
    limit.rlim_cur = mapped + (uint64_t(1) << 30);
    REQUIRE(setrlimit(RLIMIT_AS, &limit) == 0);
    REQUIRE(U::defaultReadBudgetBytes() <= limit.rlim_cur / 4);
    // 50 MB of tabs: fifty million cells, gigabytes without the budget.
    std::u16string tabs(50'000'000, u'\t');
    REQUIRE(K_file::newCsvFromText(tabs.c_str(), K_file::CsvTab, false) == nullptr);
    for (const BigText& big : bigTexts()) {
      U_val rows(false, K_file::newCsvFromText(big.text.c_str(), K_file::CsvDetect, true));
      REQUIRE((rows.isUndefined() || rows.isArray()));
    }
  });
  INFO(child.err);
  CHECK(WIFEXITED(child.status));
  CHECK(WEXITSTATUS(child.status) == 0);
}

// The address sanitizer reserves terabytes of shadow memory and bypasses the
// pool of small blocks: what a read takes is measured in the plain build.
#if !defined(__SANITIZE_ADDRESS__)
TEST_CASE("tables of blank cells and one-cell rows read whole within a gigabyte", "[csv][budget]") {
  struct Table {
    const char* what;
    std::u16string text;
    uint32_t rows, width;
    const char* firstCell;
  };
  const Table tables[] = {
      {"50 MB of tabs: one row of fifty million blank cells", std::u16string(50'000'000, u'\t'), 1, 50'000'001, ""},
      {"5M one-cell rows (10 MB)", repeated(u"a\n", 5'000'000), 5'000'000, 1, "a"},
      {"a name over a 10 MB line of tabs", u"name\n" + std::u16string(10'000'000, u'\t'), 2, 10'000'001, "name"},
  };
  for (const Table& table : tables) {
    INFO(table.what);
    ChildResult child = runInChild([&table] {
      // The budget stays out of the way: the child's room is the limit.
      U::setReadBudgetBytes(uint64_t(64) << 30);
      struct rlimit limit {};
      REQUIRE(getrlimit(RLIMIT_AS, &limit) == 0);
      uint64_t mapped = 0;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
      REQUIRE(mapped > 0);
      limit.rlim_cur = mapped + (uint64_t(1) << 30);
      REQUIRE(setrlimit(RLIMIT_AS, &limit) == 0);
      U_val rows(false, K_file::newCsvFromText(table.text.c_str(), K_file::CsvDetect, true));
      REQUIRE(rows.isArray());
      REQUIRE(rows.length() == table.rows);
      for (uint32_t r : {0u, table.rows - 1}) REQUIRE(rows[int(r)].length() == table.width);
      U_val first = rows[0][0], last = rows[int(table.rows - 1)][int(table.width - 1)];
      REQUIRE(first.toStdString() == table.firstCell);
      REQUIRE(last.isArray());
      REQUIRE(last.getArrayZ()->isString());
      REQUIRE(last.toStdString() == (table.width == 1 ? table.firstCell : ""));
    });
    INFO(child.err);
    CHECK(WIFEXITED(child.status));
    CHECK(WEXITSTATUS(child.status) == 0);
  }
}
#endif
