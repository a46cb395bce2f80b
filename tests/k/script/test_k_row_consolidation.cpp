// Row consolidation as scripts call it: runs of adjacent rows merged under a
// rules map, the rules' results, the tally row and the calls refused.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/script/k_row_consolidation.h"
#include "script_case_support.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// Owns one evaluator with the built-in functions installed. The destructor gives it back with
// release(), and copying is deleted because two copies would release the same evaluator. Whatever
// one call binds or changes stays visible to later calls on the same Scripts.
struct Scripts {
  U_evaluator* ev = new U_evaluator();
  Scripts() { installPlatformScriptFunctions(ev); }
  ~Scripts() { ev->release(); }
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;
  void bind(const char16_t* name, const U_val& value) { ev->setVariable(U::internSymbol(name), value, false); }
  std::string run(const char16_t* text) { return scriptAnswer(ev, text); }
};

using Case = ScriptCase;

// Runs the cases in order in the one evaluator, so a later case can observe what earlier ones did
// to a bound variable.
void checkCases(Scripts& s, const std::vector<Case>& cases) { checkScriptCases(s.ev, cases); }

// One rule over the column x of the rows: the merged row's text.
std::string ruleOver(const char16_t* rule, const char16_t* rows, int angleFormat = 0) {
  // r and rules stay named locals because consolidateRows is handed plain pointers taken from
  // them, which must remain valid during the call.
  U_val r = U::read(rows);
  // For the rule sumRows this builds {[x sumRows]}. The text is read and not evaluated, so the
  // rule arrives as a plain symbol.
  U_val rules = U::read((std::u16string(u"{[x ") + rule + u"]}").c_str());
  REQUIRE(r.isArray());
  K_rowConsolidation::Context context;
  context.angleFormat = angleFormat;
  // Goes past the script function and its key columns: the whole range from 0 to the length is one
  // run, so rows merge however much they differ. The returned map is the caller's to release.
  U_map* merged =
      K_rowConsolidation::consolidateRows(r.getArrayZ(), 0, r.getArrayZ()->length(), rules.getMapZ(), context);
  U_val v = merged->valAtKey(U::internSymbol(u"x"));
  // A text, however it is held, in quotes.
  const bool isText = v.isWcs() || (v.isArray() && v.getArrayZ()->isString());
  // The quotes keep the text "k" apart from the symbol k, which the mixRowsStringy cases depend
  // on. Quotes inside a cell are not escaped.
  std::string text = isText ? "\"" + U_string::toUtf8String(v.getWcsPermissive()) + "\"" : stringified(v);
  // Released only after the answer has been turned into a std::string, so nothing returned refers
  // to the merged row.
  U_map::release(merged);
  return text;
}

}  // namespace

// Only neighbours merge: with keys b and c, rows whose c is 99, 3, 3, 99 give three rows, and the
// two 99 rows stay apart. A row alone in its run comes back whole, even columns without a rule,
// while a merged run keeps just the ruled columns. An empty key list, or a key that no row has,
// makes all rows one run. Keys compare by number, so 1 and 1.0 match.
TEST_CASE("consolidateMaps: runs of adjacent rows equal on the key columns merge", "[k][script][rows]") {
  Scripts s;
  // What the rules answer at the edges: mixRows gives undefined for differing or absent cells,
  // sumRows gives 0 for a column no row has and stays real for real cells (1.0 + 1.0 is 2.0, 3 + 3
  // is 6), and concatOrAddRows appends the whole row where the cell is absent. A rule that is
  // unknown or no symbol adds no column.
  checkCases(
      s,
      {
          {u"[consolidateMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '[d] {[a mixRows] [b mixRows] [c mixRows]}]",
           "[{[a undefined] [b 1] [c 3]}]"},
          {u"[consolidateMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '[]]", "[{}]"},
          {u"[consolidateMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '[a]]",
           "[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]}]"},
          {u"[consolidateMaps '[{[a 1][b 1][c 3]}] '[b c]]", "[{[a 1] [b 1] [c 3]}]"},
          {u"[consolidateMaps '[] '[b c]]", "[]"},
          {u"[consolidateMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] '[b c] {[a countRows] [b mixRows]}]",
           "[{[a 2] [b 1]}]"},
          {u"[consolidateMaps '[{[a 1] [b 1] [c 99]} {[a 1][b 1][c 3]}{[a 2][b 1][c 3]} {[a 1] [b 1] [c 99]}] '[b c] "
           u"{[a countRows] [b mixRows]}]",
           "[{[a 1] [b 1] [c 99]} {[a 2] [b 1]} {[a 1] [b 1] [c 99]}]"},
          {u"[consolidateMaps '[{[b 1][c 3]} {[b 1][c 3]} {[b 1][c 4][x [4]]} {[b 1][c 5]} {[b 1][c 5]} {[b 1][c 5]}] "
           u"'[b c] {[c countRows]}]",
           "[{[c 2]} {[b 1] [c 4] [x [4]]} {[c 3]}]"},
          {u"[consolidateMaps '[{[a 1][b 1.0][c 3]}{[a 2][b 1.0][c 3]}] '[] {[b sumRows] [c sumRows] [e sumRows] [d "
           u"countRows]}]",
           "[{[b 2.0] [c 6] [e 0] [d 2]}]"},
          {u"[consolidateMaps '[{[a 1][x [1]]}{[a 2][x [2]]}] '[] {[x concatRows]}]", "[{[x [1 2]]}]"},
          {u"[consolidateMaps '[{[x [1]]}{[a 2][b 1.0][c 3]}] '[] {[x concatOrAddRows]}]",
           "[{[x [1 {[a 2] [b 1.0] [c 3]}]]}]"},
          {u"[consolidateMaps '[{[a 1][d 1]}{[a 1]}] '[] {[d mixRows] [e mixRows]}]",
           "[{[d undefined] [e undefined]}]"},
          {u"[consolidateMaps '[{[a 1]} {[a 1]}] '[] {[a firstRow] [b noSuchRule] [c 5]}]", "[{[a 1]}]"},
          {u"[consolidateMaps '[{[a 1] [b 1]} {[a 1.0] [b \"x\"]}] '[a] {[a countRows]}]", "[{[a 2]}]"},
      });
}

TEST_CASE("consolidation rules: symbols, texts, bits and angle cells", "[k][script][rows]") {
  // Each case is rule, rows, answer. The bit rule takes a whole real too: 7 and 12.0 are 0111 and
  // 1100, leaving 0100, which is 4; no common bit, or an absent cell, gives undefined.
  // mixRowsArray1 refuses equal cells that are not arrays. For angles, a later row replaces the
  // angle of a direction already present (10° becomes 1°), and a direction without an angle keeps
  // an empty place, hence the two spaces.
  const std::vector<std::vector<const char16_t*>> cases = {
      {u"mixRowsStringy", u"[{[x \"k\"]} {[x \"k\"]}]", u"\"k\""},
      {u"mixRowsStringy", u"[{[x \"k\"]} {[x k]}]", u"\"\""},
      {u"mixRowsArray1", u"[{[x [1 a]]} {[x [1 a]]}]", u"[1 a]"},
      {u"mixRowsArray1", u"[{[x 1]} {[x 1]}]", u"undefined"},
      {u"intersectOptionalBits", u"[{[x 7]} {[x 12.0]}]", u"4"},
      {u"intersectOptionalBits", u"[{[x 3]} {[x 4]}]", u"undefined"},
      {u"intersectOptionalBits", u"[{[x 3]} {}]", u"undefined"},
      {u"intersectOptionalSymbolArrayFirstElement", u"[{[x [a 1]]} {[x [a 2]]}]", u"[a]"},
      {u"intersectOptionalSymbolArrayFirstElement", u"[{[x [a 1]]} {[x [b 2]]}]", u"undefined"},
      {u"angleGraphics", u"[{[x \"| 10°\"]} {[x \"/ 20°\"]}]", u"\"|/ 10° 20°\""},
      {u"angleGraphicsHpr", u"[{[x \"| 10°\"]} {[x \"/ 20°\"]}]", u"\"|/ 10° 20°\""},
      {u"angleGraphics", u"[{[x \"| 10°\"]} {[x \"|/ 1° 2°\"]}]", u"\"|/ 1° 2°\""},
      {u"angleGraphics", u"[{[x \"|\"]} {[x \"/ 20°\"]}]", u"\"|/  20°\""},
  };
  for (const auto& c : cases) {
    INFO(U_string::toUtf8String(c[0]) << " over " << U_string::toUtf8String(c[1]));
    CHECK(ruleOver(c[0], c[1]) == U_string::toUtf8String(c[2]));
  }
  // Angle format 4 puts the upward direction at 90 degrees.
  CHECK(ruleOver(u"angleGraphics", u"[{[x \"\"]} {[x \"/ 20°\"]}]", 4) == "\"|/ 90° 20°\"");
  // An absent cell counts like an empty one: as the upward direction, at 0° in format 0.
  CHECK(ruleOver(u"angleGraphics", u"[{} {[x \"/ 20°\"]}]") == "\"|/ 0° 20°\"");
}

namespace {

// The column x of rows holding the values; a text names a symbol.
U_val rowsOf(const std::vector<U_val>& cells) {
  U_array* rows = new U_array;
  for (const U_val& c : cells) {
    U_map* row = new U_map;
    // Symbols are interned directly because a name such as "(2) 1 ..." holds spaces and would not
    // read back as one symbol. The text "1" thus becomes a symbol named 1, while the number 1
    // stays a number.
    U_val v = c.isWcs() ? U_val(U::internSymbol(c.getWcsPermissive())) : c;
    row->setAtKey(U::internSymbol(u"x"), v);
    rows->push(U_val(false, row));
  }
  return U_val(false, rows);
}

// The name of the rule's symbol over the rows, "<undefined>" or "<other>".
std::string symbolRule(const char16_t* rule, const std::vector<U_val>& cells) {
  U_val rows = rowsOf(cells);
  U_val rules = U::read((std::u16string(u"{[x ") + rule + u"]}").c_str());
  U_map* merged = K_rowConsolidation::consolidateRows(rows.getArrayZ(), 0, rows.getArrayZ()->length(), rules.getMapZ(),
                                                      K_rowConsolidation::Context());
  U_val v = merged->valAtKey(U::internSymbol(u"x"));
  // Telling the three outcomes apart catches a rule that answers a text in place of a symbol: that
  // gives "<other>", which no case expects.
  std::string out = v.isUndefined() ? "<undefined>"
                    : v.isSymbol()  ? U_string::toUtf8String(v.getSymbolZ()->name_)
                                    : "<other>";
  U_map::release(merged);
  return out;
}

}  // namespace

TEST_CASE("consolidation rules: summaries of symbols read back", "[k][script][rows]") {
  // A summary in the form the rule itself produces, fed back as a cell to show that its count is
  // added and not taken as one more symbol.
  const char16_t* two = u"(2) 1 ...";
  struct SymbolCase {
    const char16_t* rule;
    std::vector<U_val> cells;
    const char* answer;
  };
  // Counts add up: two summaries of 2 make 4, and a summary plus x makes 3 under whichever name
  // came first. Numbers and blank names are not counted, and a single remaining symbol is given
  // without a count. The union keeps distinct names in order of first appearance, so a, blank, b,
  // a gives "a // b".
  const std::vector<SymbolCase> cases = {
      {u"firstAndCountOptionalSymbol", {U_val(u"1"), U_val(u"2")}, "(2) 1 ..."},
      {u"firstAndCountOptionalSymbol", {U_val(two), U_val(2)}, "(2) 1 ..."},
      {u"firstAndCountOptionalSymbol", {U_val(3), U_val(3)}, "<undefined>"},
      {u"firstAndCountOptionalSymbol", {U_val(two), U_val(two)}, "(4) 1 ..."},
      {u"firstAndCountOptionalSymbol", {U_val(two), U_val(u"x")}, "(3) 1 ..."},
      {u"firstAndCountOptionalSymbol", {U_val(u"x"), U_val(two)}, "(3) x ..."},
      {u"firstAndCountOptionalSymbol", {U_val(u"  "), U_val(u"x")}, "x"},
      // A count past 32 bits saturates instead of wrapping.
      {u"firstAndCountOptionalSymbol", {U_val(u"(99999999999) x ..."), U_val(u"y")}, "(2147483647) x ..."},
      {u"firstAndCountOptionalSymbol", {U_val(u"(2147483647) x ..."), U_val(u"y")}, "(2147483647) x ..."},
      {u"unionRowsOptionalSymbol", {U_val(u"a"), U_val(u" "), U_val(u"b"), U_val(u"a")}, "a // b"},
      {u"unionRowsOptionalSymbol", {U_val(u"a"), U_val(1)}, "a"},
      {u"unionRowsOptionalSymbol", {U_val(1), U_val(u"")}, "<undefined>"},
  };
  for (const SymbolCase& c : cases) {
    // c has to stay a reference into cases, since the index is worked out from its address.
    INFO(U_string::toUtf8String(c.rule) << " case " << (&c - cases.data()));
    CHECK(symbolRule(c.rule, c.cells) == c.answer);
  }
}

// The switch depends on the result, not on the cells: 2147483647 + 2147483647 and -2147483647 - 5
// leave the 32-bit range and turn real, while 2147483647 - 1 fits and stays an integer. The tally
// row follows the same rule.
TEST_CASE("consolidation sums: an integer sum past 32 bits is a real", "[k][script][rows]") {
  CHECK(ruleOver(u"sumRows", u"[{[x 2147483647]} {[x 2147483647]}]") == "4294967294.0");
  CHECK(ruleOver(u"sumRows", u"[{[x -2147483647]} {[x -5]}]") == "-2147483652.0");
  CHECK(ruleOver(u"sumRows", u"[{[x 2147483647]} {[x -1]}]") == "2147483646");
  Scripts s;
  CHECK(s.run(u"[tallyMaps '[{[a 2147483647]} {[a 1]}] {[a sumRows]}]") ==
        "[{[a 2147483647]} {[a 1]} {[a 2147483648.0]}]");
}

// The source rows come back unchanged and one more follows, holding just the ruled columns. One
// real cell makes the sum real (1.0 + 2 is 3.0), and emptyArray answers [] even for d, a column no
// row has.
TEST_CASE("tallyMaps: a tally row appended", "[k][script][rows]") {
  Scripts s;
  checkCases(s, {
                    {u"[tallyMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] {[a sumRows][c sumRows]}]",
                     "[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a 3] [c 6]}]"},
                    {u"[tallyMaps '[{[a 1.0][b 1][c 3]}{[a 2][b 1][c 3]}] {[a sumRows][c countRows]}]",
                     "[{[a 1.0] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a 3.0] [c 2]}]"},
                    {u"[tallyMaps '[{[a 1][b 1][c 3]}{[a 2][b 1][c 3]}] {[a emptyArray] [b sumRows] [d emptyArray]}]",
                     "[{[a 1] [b 1] [c 3]} {[a 2] [b 1] [c 3]} {[a []] [b 2] [d []]}]"},
                });
}

TEST_CASE("row consolidation: calls of another shape", "[k][script][rows]") {
  Scripts s;
  // Bound once for all the cases: the last one reads rows back to show that the refused calls left
  // it unchanged.
  s.bind(u"rows", U::read(u"[{[a 1]} {[a 1]}]"));
  checkCases(s, {
                    {u"[consolidateMaps rows]", "!Bad arguments to consolidateMaps()."},
                    {u"[consolidateMaps rows 5 {[a countRows]}]", "!Bad arguments to consolidateMaps()."},
                    {u"[consolidateMaps 5 '[]]", "!Bad arguments to consolidateMaps()."},
                    {u"[tallyMaps rows]", "!Bad arguments to tallyMaps()."},
                    {u"[tallyMaps rows '[]]", "!Bad arguments to tallyMaps()."},
                    {u"rows", "[{[a 1]} {[a 1]}]"},
                });
}
