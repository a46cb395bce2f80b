// Built-in self-tests of row consolidation and tallying: each expression is
// evaluated with the platform's script functions and its readable result
// compared with the text it must print, then the counted-symbol rule on rows
// of symbols. Each answers 0 when every expectation holds, else logs what
// differed and answers 1.
#include <initializer_list>
#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/script/k_row_consolidation.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

struct Case {
  const char16_t* expression;
  const char16_t* printed;  // the readable form of the result
};

// R and M of the consolidation table, spelled out in each expression.
#define ROWS_R u"'[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}]"
#define RULES_M u"{[a mixRows] [b mixRows] [c mixRows]}"

int runCases(const char16_t* test, std::initializer_list<Case> cases) {
  U_evaluator* ev = new U_evaluator();
  installPlatformScriptFunctions(ev);
  int failures = 0;
  for (const Case& c : cases) {
    U_val out;
    U_val error;
    ev->evaluateReportingError(&out, U::read(c.expression), &error);
    const char16_t* got = error.isUndefined() ? U::internStringified(out) : u"(error)";
    if (!(U_val(got) == U_val(c.printed))) {
      U_LOG(u"~p: ~p printed ~p, expected ~p", U_val(test), U_val(c.expression), U_val(got), U_val(c.printed));
      ++failures;
    }
  }
  ev->release();
  return failures;
}

// One cell of a row: a text names a symbol, anything else is the value.
struct Cell {
  const char16_t* column;
  U_val value;
};

// The readable form of column `column` once the rows are consolidated on the
// key columns with firstAndCountOptionalSymbol on every column.
struct SymbolCase {
  std::vector<std::vector<Cell>> rows;
  const char16_t* keys;
  std::vector<std::pair<const char16_t*, const char16_t*>> expected;  // column, printed value
};

int runSymbolCase(const SymbolCase& c) {
  U_array* rows = new U_array;
  for (const auto& cells : c.rows) {
    U_map* row = new U_map;
    for (const Cell& cell : cells) {
      U_val v = cell.value.isWcs() ? U_val(U::internSymbol(cell.value.getWcsPermissive())) : cell.value;
      row->setAtKey(U::internSymbol(cell.column), v);
    }
    rows->push(U_val(false, row));
  }
  U_val held(false, rows);
  U_val keys = U::read(c.keys);
  U_val rules =
      U::read(u"{[a firstAndCountOptionalSymbol] [b firstAndCountOptionalSymbol] [c firstAndCountOptionalSymbol]}");
  K_rowConsolidation::consolidateAdjacentRows(rows, keys.getArrayZ(), rules.getMapZ(), K_rowConsolidation::Context());
  int failures = 0;
  U_map* merged = rows->length() == 1 ? rows->mapAtIndexZ(0) : nullptr;
  if (!merged) {
    U_LOG(u"K::testConsolidateMaps: counted symbols gave ~p rows, expected one", int(rows->length()));
    return 1;
  }
  for (const auto& [column, printed] : c.expected) {
    const char16_t* got = U::internStringified(merged->valAtKey(U::internSymbol(column)));
    if (!(U_val(got) == U_val(printed))) {
      U_LOG(u"K::testConsolidateMaps: counted symbols, column ~p printed ~p, expected ~p", U_val(column), U_val(got),
            U_val(printed));
      ++failures;
    }
  }
  return failures;
}

}  // namespace

namespace K {

int testConsolidateMaps() {
  // clang-format off
  int failures = runCases(u"K::testConsolidateMaps", {
      {u"[consolidateMaps " ROWS_R u" '[d] " RULES_M u"]", u"[{[a undefined] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[]]", u"[{}]"},
      {u"[consolidateMaps " ROWS_R u" '[] " RULES_M u"]", u"[{[a undefined] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[a]]", u"[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[b] " RULES_M u"]", u"[{[a undefined] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[a b]]", u"[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[b c] " RULES_M u"]", u"[{[a undefined] [b 1] [c 3]}]"},
      {u"[consolidateMaps '[] '[b c]]", u"[]"},
      {u"[consolidateMaps '[{[a 1][b 1][c 3]}] '[b c]]", u"[{[a 1] [b 1] [c 3]}]"},
      {u"[consolidateMaps " ROWS_R u" '[b c] {[a countRows] [b mixRows]}]", u"[{[a 2] [b 1]}]"},
      {u"[consolidateMaps '[{[a 1] [b 1] [c 99]} {[a 1][b 1][c 3]}{[a 2][b 1][c 3]} {[a 1] [b 1] [c 99]}] '[b c] "
       u"{[a countRows] [b mixRows]}]",
       u"[{[a 1] [b 1] [c 99]} {[a 2] [b 1]} {[a 1] [b 1] [c 99]}]"},
      {u"[consolidateMaps " ROWS_R u" '[b c] {[a countRows][b sumRows][c sumRows]}]", u"[{[a 2] [b 2] [c 6]}]"},
      {u"[consolidateMaps '[{[a 1][b 1.0][c 3]}{[a 2][b 1.0][c 3]}] '[b c] "
       u"{[a countRows][b sumRows][c sumRows][d countRows][e sumRows]}]",
       u"[{[a 2] [b 2.0] [c 6] [d 2] [e 0]}]"},
      {u"[consolidateMaps '[{[a 1][b 1.0][c 3]}{[a 2][b 1.0][c 3]}{[a 2][b 1.0][c 4]}{[a 2][b 1.0][c 5]}"
       u"{[a 2][b 1.0][c 5]}{[a 2][b 1.0][c 5]}] '[b c] "
       u"{[a countRows][b sumRows][c sumRows][d countRows][e sumRows]}]",
       u"[{[a 2] [b 2.0] [c 6] [d 2] [e 0]} {[a 2] [b 1.0] [c 4]} {[a 3] [b 3.0] [c 15] [d 3] [e 0]}]"},
      {u"[consolidateMaps '[{[a 1][b 1.0][c 3][x [1]]}{[a 2][b 1.0][c 3][x [2]]}{[a 2][b 1.0][c 4][x [4]]}"
       u"{[a 2][b 1.0][c 5][x [5]]}{[a 2][b 1.0][c 5][x [6]]}{[a 2][b 1.0][c 5][x [7]]}] '[b c] "
       u"{[a countRows][b sumRows][c sumRows][d countRows][e sumRows][x concatRows]}]",
       u"[{[a 2] [b 2.0] [c 6] [d 2] [e 0] [x [1 2]]} {[a 2] [b 1.0] [c 4] [x [4]]} "
       u"{[a 3] [b 3.0] [c 15] [d 3] [e 0] [x [5 6 7]]}]"},
      {u"[consolidateMaps '[{[a 1][b 1.0][c 3][x [1]]}{[a 2][b 1.0][c 3]}{[a 2][b 1.0][c 4][x [4]]}"
       u"{[a 2][b 1.0][c 5]}{[a 2][b 1.0][c 5][x [6]]}{[a 2][b 1.0][c 5][x [7]]}] '[b c] "
       u"{[a countRows][b sumRows][c sumRows][d countRows][e sumRows][x concatOrAddRows]}]",
       u"[{[a 2] [b 2.0] [c 6] [d 2] [e 0] [x [1 {[a 2] [b 1.0] [c 3]}]]} {[a 2] [b 1.0] [c 4] [x [4]]} "
       u"{[a 3] [b 3.0] [c 15] [d 3] [e 0] [x [{[a 2] [b 1.0] [c 5]} 6 7]]}]"},
      {u"[consolidateMaps '[{[a 1][b 1.0][c 3]}{[a 2][b 1.0][c 3][d 99]}] '[b c] "
       u"{[a mixRows][b mixRows][c mixRows][d mixRows][e mixRows]}]",
       u"[{[a undefined] [b 1.0] [c 3] [d undefined] [e undefined]}]"},
  });
  // clang-format on
  // A counted value adds its count, a plain symbol adds one, a number nothing.
  const SymbolCase symbolCases[] = {
      {{{{u"a", U_val(u"1")}, {u"b", U_val(u"1")}, {u"c", U_val(u"3")}},
        {{u"a", U_val(u"2")}, {u"b", U_val(u"1")}, {u"c", U_val(u"3")}}},
       u"[b c]",
       {{u"a", u"#<\"(2) 1 ...\">"}, {u"b", u"#<\"(2) 1 ...\">"}, {u"c", u"#<\"(2) 3 ...\">"}}},
      {{{{u"a", U_val(u"(2) 1 ...")}, {u"b", U_val(u"(2) 1 ...")}, {u"c", U_val(3)}},
        {{u"a", U_val(2)}, {u"b", U_val(u"(2) 1 ...")}, {u"c", U_val(u"(99) 1 ...")}}},
       u"[b]",
       {{u"a", u"#<\"(2) 1 ...\">"}, {u"b", u"#<\"(4) 1 ...\">"}, {u"c", u"#<\"(99) 1 ...\">"}}},
      {{{{u"a", U_val(u"(2) 1 ...")}, {u"b", U_val(u"x")}, {u"c", U_val(3)}},
        {{u"a", U_val(u"x")}, {u"b", U_val(u"(2) 1 ...")}, {u"c", U_val(3)}}},
       u"[c]",
       {{u"a", u"#<\"(3) 1 ...\">"}, {u"b", u"#<\"(3) x ...\">"}, {u"c", u"undefined"}}},
  };
  for (const SymbolCase& c : symbolCases) failures += runSymbolCase(c);
  return failures ? 1 : 0;
}

int testTallyMaps() {
  // clang-format off
  return runCases(u"K::testTallyMaps", {
      {u"[tallyMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '{[a sumRows][c sumRows]}]",
       u"[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a 3] [c 6]}]"},
      {u"[tallyMaps '[{[a 1.0][b 1][c 3]}{[a 2][b 1][c 3]}] '{[a sumRows][c countRows]}]",
       u"[{[a 1.0] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a 3.0] [c 2]}]"},
      {u"[tallyMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '{[a emptyArray] [b sumRows] [d emptyArray]}]",
       u"[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a []] [b 2] [d []]}]"},
  }) ? 1 : 0;
  // clang-format on
}

U_REGISTER_SELF_TEST(K, testConsolidateMaps);
U_REGISTER_SELF_TEST(K, testTallyMaps);

}  // namespace K
