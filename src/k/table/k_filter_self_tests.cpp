// Built-in self-tests of K_filter (syntax, evaluation, writing back):
// each runs the lines of tests/k/table/filter_cases.txt that exercise its
// operation, quoted here word for word (the table-driven test checks that
// every quoted line is a line of the table). Each answers the number of
// cases that failed and logs them. The column-value edits
// have no self-test name of their own: the table-driven test runs them.
// Regenerate the quotes after changing the table's lines of an operation.
#include <iterator>
#include <vector>

#include "k/table/k_filter.h"
#include "k/table/k_filter_cases.h"
#include "u/base/u_unit_test.h"

namespace {
// The left operand: a row map's cell value, or a column text of the filter text index (offsets past its end read as the
// empty text).
const char16_t* const k_testEvaluateRowFilterTermLeftOperand[] = {
    u"left apple :row {[apple 7]} \u2192 [none 7]",
    u"left banana :row {[apple 7]} \u2192 [none undefined]",
    u"left 0 :row {} :texts [\"bar\" \"x\"] \u2192 [#[\"bar\"] undefined]",
    u"left 1 :row {} :texts [\"bar\" \"x\"] \u2192 [#[\"x\"] undefined]",
    u"left 2 :row {} :texts [\"bar\" \"x\"] \u2192 1",
    u"left 0 :row {} \u2192 1",
    u"left #[\"x\"] :row {} :texts [\"bar\"] \u2192 1",
    u"left 0 :row {} :index [1 3 99 \"abc\"] \u2192 [#[\"\"] undefined]",
    u"left 3 :row {} :index [5 7 7 7 7 \"a\"] \u2192 [#[\"\"] undefined]",
    u"left 4 :row {} :index [5 7 7 7 7 \"a\"] \u2192 [#[\"\"] undefined]",
};

// The right operand: an item's value and its name.
const char16_t* const k_testEvaluateRowFilterTermRightOperand[] = {
    u"right [777 apple] \u2192 [#[\"apple\"] apple]",
    u"right [777 3] \u2192 [none 3]",
    u"right apple \u2192 1",
};

// Value lists: equality (not containment), exclusions and all.
const char16_t* const k_testPassesValueFilter[] = {
    u"valueListPasses [0 ( [\"apple\" apple] [\"banana\" banana]] :row {} :texts [\"apple\"] \u2192 true",
    u"valueListPasses [0 ( [\"apple\" apple] [\"banana\" banana]] :row {} :texts [\"kitten\"] \u2192 false",
    u"valueListPasses [0 ( [\"apple\" apple] [\"banana\" banana]] :row {} :texts [\"pineapple\"] \u2192 false",
    u"valueListPasses [apple ( [\"1\" 1] [\"2\" 2]] :row {[apple 1]} \u2192 true",
    u"valueListPasses [apple ( [\"1\" 1] [\"2\" 2]] :row {[apple 2]} \u2192 true",
    u"valueListPasses [apple ( [\"1\" 1] [\"2\" 2]] :row {[apple 3]} \u2192 false",
    u"valueListPasses [apple ( [\"0\" 0]] :row {} \u2192 false",
    u"valueListPasses [apple (] :row {[apple 1]} \u2192 false",
    u"valueListPasses [0 ( [\"-\" -] [\"meat\" meat]] :row {} :texts [\"fruit\"] \u2192 true",
    u"valueListPasses [0 ( [\"-\" -] [\"meat\" meat]] :row {} :texts [\"meat\"] \u2192 false",
    u"valueListPasses [0 ( [\"fruit\" fruit] [\"-\" -] [\"meat\" meat]] :row {} :texts [\"fish\"] \u2192 true",
    u"valueListPasses [0 ( [\"all\" all] [\"-\" -] [\"meat\" meat]] :row {} :texts [\"meat\"] \u2192 true",
    u"valueListPasses [0 ( 7 [\"meat\" meat]] :row {} :texts [\"fish\"] \u2192 true",
    u"valueListPasses [0 ( [\"meat\" meat]] :texts [\"fish\"] \u2192 true",
};

// Terms in value form and text form, operator by operator.
const char16_t* const k_testPassesRowFilterExpressionTerm[] = {
    u"termPasses [0 = [\"\" #<\"\">]] :row {} :index [1 3 99 \"abc\"] \u2192 true",
    u"termPasses [0 += [\"abc\" abc]] :row {} :index [1 3 99 \"abc\"] \u2192 false",
    u"termPasses [apple = [\"1\" 1]] :row {[apple 7]} \u2192 false",
    u"termPasses [apple = [\"1\" 1]] :row {[apple 1]} \u2192 true",
    u"termPasses [apple = [\"1\" 1.0]] :row {[apple 1]} \u2192 true",
    u"termPasses [apple = [\"0\" 0]] :row {} \u2192 true",
    u"termPasses [apple = [\"1\" 1]] \u2192 true",
    u"termPasses [apple = [\"1\" 1]] :row {[apple 7]} \u2192 false",
    u"termPasses [apple < [\"1\" 1]] :row {[apple 7]} \u2192 false",
    u"termPasses [apple <= [\"1\" 1]] :row {[apple 7]} \u2192 false",
    u"termPasses [apple >= [\"1\" 1]] :row {[apple 7]} \u2192 true",
    u"termPasses [apple != [\"1\" 1]] :row {[apple 7]} \u2192 true",
    u"termPasses [apple = [\"1\" 1]] :row {[apple -2]} \u2192 false",
    u"termPasses [apple < [\"1\" 1]] :row {[apple -2]} \u2192 true",
    u"termPasses [apple <= [\"1\" 1]] :row {[apple -2]} \u2192 true",
    u"termPasses [apple >= [\"1\" 1]] :row {[apple -2]} \u2192 false",
    u"termPasses [apple != [\"1\" 1]] :row {[apple -2]} \u2192 true",
    u"termPasses [apple = [\"1\" 1]] :row {[apple 1]} \u2192 true",
    u"termPasses [apple < [\"1\" 1]] :row {[apple 1]} \u2192 false",
    u"termPasses [apple <= [\"1\" 1]] :row {[apple 1]} \u2192 true",
    u"termPasses [apple >= [\"1\" 1]] :row {[apple 1]} \u2192 true",
    u"termPasses [apple != [\"1\" 1]] :row {[apple 1]} \u2192 false",
    u"termPasses [apple > [\"1\" 1]] :row {[apple #[\"x\"]]} \u2192 false",
    u"termPasses [apple += [\"1\" 1]] :row {[apple 1]} \u2192 false",
    u"termPasses [apple -= [\"1\" 1]] :row {[apple 1]} \u2192 false",
    u"termPasses [0 = [\"pineapple\" pineapple]] :row {} :texts [\"pineapple\"] \u2192 true",
    u"termPasses [0 != [\"pineapple\" pineapple]] :row {} :texts [\"pineapple\"] \u2192 false",
    u"termPasses [0 <= [\"pineapple\" pineapple]] :row {} :texts [\"pineapple\"] \u2192 true",
    u"termPasses [0 >= [\"pineapple\" pineapple]] :row {} :texts [\"pineapple\"] \u2192 true",
    u"termPasses [0 = [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 false",
    u"termPasses [0 != [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 true",
    u"termPasses [0 <= [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 true",
    u"termPasses [0 < [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 true",
    u"termPasses [0 >= [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 false",
    u"termPasses [0 > [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 false",
    u"termPasses [0 < [\"apple\" apple]] :row {} :texts [\"apple\" \"zebra\"] \u2192 false",
    u"termPasses [0 += [\"pineapple\" pineapple]] :row {} :texts [\"bigpineapples\"] \u2192 true",
    u"termPasses [0 -= [\"pineapple\" pineapple]] :row {} :texts [\"bigpineapples\"] \u2192 false",
    u"termPasses [0 += [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 false",
    u"termPasses [0 -= [\"pineapple\" pineapple]] :row {} :texts [\"apple\"] \u2192 true",
    u"termPasses [0 += [\"\" #<\"\">]] :row {} :texts [\"apple\"] \u2192 true",
    u"termPasses [0 += [\"x\" x]] :row {} :texts [\"apple\" \"x\"] \u2192 false",
    u"termPasses [0 = [\"3\" 3]] :row {} :texts [\"3\"] \u2192 false",
    u"termPasses [0 != [\"3\" 3]] :row {} :texts [\"3\"] \u2192 true",
    u"termPasses [0 += [\"3\" 3]] :row {} :texts [\"3\"] \u2192 false",
    u"termPasses [0 = [\"x\" x]] :row {} \u2192 true",
    u"termPasses [0 = 7] :row {} :texts [\"x\"] \u2192 true",
    u"termPasses [0 ? [\"x\" x]] :row {} :texts [\"y\"] \u2192 true",
    u"termPasses [0 ( [\"meat\" meat]] :row {} :texts [\"fish\"] \u2192 false",
};

// Rows against whole row filters: clauses, text patterns, edit groups, keeping rows.
const char16_t* const k_testPassesRowFilter[] = {
    u"passes [[abc]] :row {} :index [1 99 3 \"abc\"] \u2192 false",
    u"passes [[#<\"-abc\">]] :row {} :index [1 99 3 \"abc\"] \u2192 true",
    u"passes [[abc]] :row {} :index [1] \u2192 false",
    u"passes [[[apple = [\"1\" 1]] [banana = [\"2\" 2]]]] :row {[apple 1] [banana 2]} \u2192 true",
    u"passes [[[apple = [\"1\" 1]] [banana = [\"2\" 2]]]] :row {[apple 1] [banana 3]} \u2192 false",
    u"passes [[[apple = [\"1\" 1]] pear]] :row {[apple 1]} :texts [\"orange\" \"pear\"] \u2192 true",
    u"passes [[[apple = [\"1\" 1]] pear]] :row {[apple 1]} :texts [\"orange\" \"kiwi\"] \u2192 false",
    u"passes [[[apple = [\"1\" 1]] #<\"-pear\">]] :row {[apple 1]} :texts [\"orange\" \"pear\"] \u2192 false",
    u"passes [[[apple = [\"1\" 1]] #<\"-pear\">]] :row {[apple 1]} :texts [\"orange\" \"kiwi\"] \u2192 true",
    u"passes [[[apple = [\"1\" 1]] pear] [orange]] :row {[apple 1]} :texts [\"orange\" \"kiwi\"] \u2192 true",
    u"passes [[[apple = [\"1\" 1]] pear]] :row {[apple 1]} \u2192 true",
    u"passes [[ngeki]] :row {} \u2192 true",
    u"passes [[ngeki]] :row {} :texts [\"orange\" \"kiwi\"] \u2192 false",
    u"inEditGroup [a b] :row {[group [a b c]]} \u2192 true",
    u"inEditGroup [a b] :row {[group [a b]]} \u2192 true",
    u"inEditGroup [a b] :row {[group [a c]]} \u2192 false",
    u"inEditGroup [a b] :row {[group [a]]} \u2192 false",
    u"inEditGroup [a b] :row {} \u2192 false",
    u"inEditGroup [] :row {} \u2192 true",
    u"inEditGroup [] \u2192 false",
    u"passes [] :row {} \u2192 true",
    u"passes [[[apple = [\"1\" 1]]] editGroup [a]] :row {[apple 1] [group [a]]} \u2192 true",
    u"passes [[[apple = [\"1\" 1]]] editGroup [a]] :row {[apple 1] [group [b]]} \u2192 false",
    u"passes [editGroup [a]] :row {[group [a x]]} \u2192 true",
    u"passes [[foo] editGroup #[\"hello\"]] :row {} \u2192 false",
    u"passes [[[apple = [\"1\" 1]]] editGroup [a]] \u2192 false",
    u"passes [7] :row {} \u2192 false",
    u"passes [[]] :row {} \u2192 false",
    u"passes \"apple(fruit meat) || sort(apple)\" :row {} :texts [\"pineapple\" \"meat\"] \u2192 true",
    u"passes \"apple(fruit meat) || sort(apple)\" :row {} :texts [\"pineapple\" \"fish\"] \u2192 false",
    u"keep [] :rows [{[apple 1]} {[apple 2]}] \u2192 [{[apple 1]} {[apple 2]}]",
    u"keep [[[apple = [\"1\" 1]]]] :rows [{[apple 1]} {[apple 2]} {[apple 1] [b 2]}] \u2192 [{[apple 1]} {[apple 1] [b "
    u"2]}]",
    u"keep [[[apple = [\"1\" 1]]] editGroup []] :rows [7 {[apple 1]}] \u2192 [{[apple 1]}]",
    u"keep [[kiwi]] :rows [{[n 1]} {[n 2]} {[n 3]}] :rowTexts [[\"kiwi\"] [\"pear\"] [\"a kiwi\"]] \u2192 [{[n 1]} {[n "
    u"3]}]",
    u"usesTexts [] \u2192 false",
    u"usesTexts \"apple = apple\" \u2192 true",
    u"usesTexts \"blue\" \u2192 true",
    u"usesTexts \"apple = 3 apple(1 2)\" :reader \u2192 false",
    u"usesTexts \"apple = 3 // editgroup(a)\" :reader \u2192 false",
    u"usesTexts [[[apple = [\"1\" 1]]]] \u2192 false",
    u"usesTexts \"apple = 1.0 || apple = 1.1 apple > 0\" \u2192 true",
};

// Comparable values.
const char16_t* const k_testComparableValue[] = {
    u"comparable 3 \u2192 [0 3.0]",
    u"comparable 2.5 \u2192 [0 2.5]",
    u"comparable true \u2192 [0 true]",
    u"comparable #[\"x\"] \u2192 [1 untouched]",
    u"comparable undefined \u2192 [1 untouched]",
};

// Operator symbols and matching operators and keywords.
const char16_t* const k_testIsNonDashNonLeftParenthesisRowFilterOperator[] = {
    u"match \"sort(x)\" \u2192 [4 sort]",
    u"match \"sort (x)\" \u2192 [4 sort]",
    u"match \"editgroup(a)\" \u2192 [9 editGroup]",
    u"match \"editgroup  (a)\" \u2192 [9 editGroup]",
    u"match \"sorted\" \u2192 none",
    u"match \"sortie red\" \u2192 none",
    u"match \"sort\" \u2192 none",
    u"match \"editgroupie(a)\" \u2192 none",
    u"match \"!=\" \u2192 [2 !=]",
    u"match \"-=\" \u2192 [2 -=]",
    u"match \"<=1\" \u2192 [2 <=]",
    u"match \">=\" \u2192 [2 >=]",
    u"match \"+=\" \u2192 [2 +=]",
    u"match \"||\" \u2192 [2 ||]",
    u"match \"(\" \u2192 [1 (]",
    u"match \")\" \u2192 [1 )]",
    u"match \"<\" \u2192 [1 <]",
    u"match \"=\" \u2192 [1 =]",
    u"match \">\" \u2192 [1 >]",
    u"match \"-x\" \u2192 none",
    u"match \"-x\" :dash \u2192 [1 -]",
    u"match \"-4\" :dash \u2192 none",
    u"match \"-.3\" :dash \u2192 none",
    u"match \"+\" \u2192 none",
    u"match \"!\" \u2192 none",
    u"match \"|\" \u2192 none",
    u"isOperator pineapple \u2192 false",
    u"isOperator || \u2192 true",
    u"isOperator != \u2192 true",
    u"isOperator += \u2192 true",
    u"isOperator ( \u2192 false",
    u"isOperator - \u2192 false",
};

// Clauses and terms from tokens, with and without the reader.
const char16_t* const k_testNewTermsFromRowFilterClause[] = {
    u"clause [#[\"orange\"] a = #[\"apple\"]] :columns [a b] :reader \u2192 [orange [0 = [\"apple\" apple]]]",
    u"clause [#[\"orange\"] a += #[\"2.0\"]] :columns [a b] :reader \u2192 [orange [0 += [\"2.0\" #<\"2.0\">]]]",
    u"clause [#[\"orange\"] a = #[\"[]\"]] :columns [a b] :reader \u2192 [orange [0 = [\"[]\" #<\"[]\">]]]",
    u"clause [#[\"orange\"] a ( #[\"banana\"] #[\"apple\"] )] :columns [a b] :reader \u2192 [orange [0 ( [\"banana\" "
    u"banana] [\"apple\" apple]]]",
    u"clause [#[\"orange\"] a ( )] :columns [a b] :reader \u2192 [orange]",
    u"clause [#[\"orange\"] a ( x] :columns [a b] :reader \u2192 [orange [0 ( [\"x\" x]]]",
    u"clause [a = #[\"2.0\"] b < #[\"true\"]] :columns [a b] :reader \u2192 [[a = [\"2.0\" 2.0]] [b < [\"true\" "
    u"true]]]",
    u"clause [a ( #[\"1\"] #[\"2\"] ) #[\"x\"]] :columns [a b] :reader \u2192 [[a ( [\"1.0\" 1.0] [\"2.0\" 2.0]] x]",
    u"clause [a ( #[\"1\"] #[\"two\"] )] :columns [a b] :reader \u2192 [[0 ( [\"1\" #<\"1\">] [\"two\" two]]]",
    u"clause [#[\"pear\"] += #[\"apple\"] #[\"kiwi\"]] :columns [a b] \u2192 [kiwi]",
    u"clause [#[\"pear\"] ( #[\"x\"] ) #[\"kiwi\"]] :columns [a b] \u2192 [kiwi]",
    u"clause [#[\"pear\"] ( #[\"x\"]] :columns [a b] \u2192 []",
    u"clause [a =] :columns [a b] \u2192 []",
    u"clause [a] :columns [a b] \u2192 [a]",
    u"clause [#[\"x\"] =] :columns [a b] \u2192 []",
    u"clause [=] :columns [a b] \u2192 []",
    u"term [a = #[\"1\"]] :columns [a b] \u2192 [0 [0 = [\"1\" #<\"1\">]]]",
    u"term [a = #[\"1\"]] :columns [a b] :reader \u2192 [0 [a = [\"1.0\" 1.0]]]",
    u"term [c = #[\"1\"]] :columns [a b] \u2192 [1 [c = #[\"1\"]]]",
    u"term [a =] :columns [a b] \u2192 [1 [a =]]",
    u"term [a = 7] :columns [a b] \u2192 [1 [a = 7]]",
    u"vacuousClause [x [1 ( [\"all\" all]] [1 ( [\"all\" all] [\"y\" y]] [1 = [\"all\" all]]] \u2192 [x [1 ( [\"all\" "
    u"all] [\"y\" y]] [1 = [\"all\" all]]]",
};

// Spacing operators.
const char16_t* const k_testnewAddSpacesAroundOperators[] = {
    u"space \"eventTime<6\" \u2192 \"eventTime < 6\"",
    u"space \"x//sort(pin)\" \u2192 \"x // sort ( pin )\"",
    u"space \"e<=6 e<6 e!=6 e+=6 e-=6 e>=6 e=6 e>6||+()\" \u2192 \"e <= 6 e < 6 e != 6 e += 6 e -= 6 e >= 6 e = 6 e > "
    u"6 || + ( )\"",
    u"space \"sort(pin)\" \u2192 \"sort ( pin )\"",
    u"space \"//sort(pin)\" \u2192 \"// sort ( pin )\"",
    u"space \"eventTime <= 6\" \u2192 \"eventTime <= 6\"",
    u"space \"e <=6 e <6 e !=6 e +=6 e -=6 e >=6 e =6 e >6 || + ( )\" \u2192 \"e <= 6 e < 6 e != 6 e += 6 e -= 6 e >= "
    u"6 e = 6 e > 6 || + ( )\"",
    u"space \"a==b\" \u2192 \"a = = b\"",
    u"space \"sort(apple -pineapple -4)\" \u2192 \"sort ( apple - pineapple -4 )\"",
    u"space \"a-b -c (x -y -.3 -,3)\" \u2192 \"a-b -c ( x - y -.3 -,3 )\"",
    u"space \"a/b a|b !x\" \u2192 \"a/b a|b !x\"",
};

// Lexing with a translation table.
const char16_t* const k_testNewLexTokensAndTypesFromFilterPhrase[] = {
    u"lex \"\" :columns [apple banana pineapple eventTime] :french \u2192 []",
    u"lex \"   foo   bar   \" :columns [apple banana pineapple eventTime] :french \u2192 [#[\"foo\"] 2 #[\"bar\"] 2]",
    u"lex \"\\\"Red\\\" blue \\\"green two\\\" white\" :columns [apple banana pineapple eventTime] :french \u2192 "
    u"[#[\"red\"] 2 #[\"blue\"] 2 #[\"green two\"] 2 #[\"white\"] 2]",
    u"lex \"\\\"bat\\\"   apple temps d'allumage pomme  pomme+=  \" :columns [apple banana pineapple eventTime] "
    u":french \u2192 [#[\"bat\"] 2 apple 4 eventTime 4 apple 4 apple 4 += 3]",
    u"lex \"\\\"pomme\\\" eventTime\" :columns [apple banana pineapple eventTime] :french \u2192 [#[\"pomme\"] 2 "
    u"#[\"eventtime\"] 2]",
    u"lex \"APPLE=\\\"Fuji\\\"\" :columns [apple banana pineapple eventTime] \u2192 [apple 4 = 3 #[\"fuji\"] 2]",
};

// Classifying words.
const char16_t* const k_testParseUnknowns[] = {
    u"classify \"   \" :columns [apple banana pineapple] \u2192 []",
    u"classify \"   foo 00:00:00.003 -,3 -.3 -4 bar   \" :columns [apple banana pineapple] \u2192 [#[\"foo\"] 2 "
    u"#[\"00:00:00.003\"] 2 #[\"-,3\"] 2 #[\"-.3\"] 2 #[\"-4\"] 2 #[\"bar\"] 2]",
    u"classify \"foo + bar apple > 9.0 + sort(apple -pineapple) apple(fuji pippin) editgroup(a b)\" :columns [apple "
    u"banana pineapple] \u2192 [#[\"foo\"] 2 #[\"bar\"] 2 apple 4 > 3 #[\"9.0\"] 2 sort 3 ( 3 apple 4 - 3 pineapple 4 "
    u") 3 apple 4 ( 3 #[\"fuji\"] 2 #[\"pippin\"] 2 ) 3 editGroup 3 ( 3 #[\"a\"] 2 #[\"b\"] 2 ) 3]",
    u"classify \"-pear (x -y)\" :columns [apple] \u2192 [#[\"-pear\"] 2 ( 3 #[\"x\"] 2 #[\"-y\"] 2 ) 3]",
    u"classify \"sorted red\" :columns [apple] \u2192 [#[\"sorted\"] 2 #[\"red\"] 2]",
    u"classify \"sortie\" :columns [apple] \u2192 [#[\"sortie\"] 2]",
    u"classify \"sort (apple)\" :columns [apple] \u2192 [sort 3 ( 3 apple 4 ) 3]",
    u"classify \"editgroupie(a)\" :columns [apple] \u2192 [#[\"editgroupie\"] 2 ( 3 #[\"a\"] 2 ) 3]",
    u"classify \"x/y|z!w\" :columns [apple] \u2192 [#[\"x\"] 2 #[\"y\"] 2 #[\"z\"] 2 #[\"w\"] 2]",
    u"classify \"a\\rb\" :columns [apple] \u2192 [#[\"a\\rb\"] 2]",
};

// Token symbols of cell texts and quoting words.
const char16_t* const k_testLexTokenSymbolFromEditableText[] = {
    u"quote \"apple\" \u2192 \"apple\"",
    u"quote \"a b\" \u2192 \"\\\"a b\\\"\"",
    u"quote \"\" \u2192 \"\\\"\\\"\"",
    u"quote \"x\" :force \u2192 \"\\\"x\\\"\"",
    u"quote \"1,5\" \u2192 \"1,5\"",
    u"quote \"a,b\" \u2192 \"\\\"a,b\\\"\"",
    u"quote \"-\" \u2192 \"-\"",
    u"quote \"-pear\" \u2192 \"-pear\"",
    u"quote \"a/b\" \u2192 \"a/b\"",
    u"quote \"a//b\" \u2192 \"\\\"a//b\\\"\"",
    u"quote \"a||b\" \u2192 \"\\\"a||b\\\"\"",
    u"quote \"a+b\" \u2192 \"\\\"a+b\\\"\"",
    u"quote \"a<b\" \u2192 \"\\\"a<b\\\"\"",
    u"quote \"(\" \u2192 \"\\\"(\\\"\"",
    u"quote \"a\\\\b\" \u2192 \"\\\"a\\\\\\\\b\\\"\"",
    u"quote \"say \\\"hi\\\"\" \u2192 \"\\\"say \\\\\\\"hi\\\\\\\"\\\"\"",
    u"quote \"a\\\"b\" \u2192 \"a\\\"b\"",
    u"needsQuoting \"a\\\"b\" \u2192 false",
    u"needsQuoting \"\\\"b\" \u2192 true",
    u"needsQuoting \"-\\\"b\" \u2192 true",
    u"needsQuoting \"a\\\\b\" \u2192 true",
    u"needsQuoting \"a b\" \u2192 false",
    u"tokenSymbol \"a b\" \u2192 #<\"a b\">",
    u"tokenSymbol \"\" \u2192 #<\"\">",
    u"tokenSymbol \"Apple\" \u2192 apple",
    u"tokenSymbol \"2,5\" \u2192 #<\"2,5\">",
};

// The splitting table of quoted text.
const char16_t* const k_testParseQuotedStringsAndReplaceCommas[] = {
    u"split \"\" :keep \u2192 []",
    u"split \"foo\" :keep \u2192 [#[\"foo\"] 1]",
    u"split \"\\\"foo\\\"\" :keep \u2192 [#[\"foo\"] 2]",
    u"split \"3\\\"\" :keep \u2192 [#[\"3\\\\\\\"\"] 1]",
    u"split \"3\\\"\" \u2192 [#[\"3\\\"\"] 1]",
    u"split \"3\\\\\\\"\" :keep \u2192 [#[\"3\\\\\\\"\"] 1]",
    u"split \"3\\\\\\\"\" \u2192 [#[\"3\\\\\\\"\"] 1]",
    u"split \"\\\"3\\\\\\\"\\\"\" :keep \u2192 [#[\"3\\\\\\\"\"] 2]",
    u"split \"\\\"3\\\\\\\"\\\"\" \u2192 [#[\"3\\\"\"] 2]",
    u"split \"size=3 \\\"name=4\\\"\" :keep \u2192 [#[\"size=3 \"] 1 #[\"name=4\"] 2]",
    u"split \"size=3\\\"name=4\\\"\" :keep \u2192 [#[\"size=3\\\\\\\"name=4\\\\\\\"\"] 1]",
    u"split \"size = 3 \\\" + effect += 4\\\"\" :keep \u2192 [#[\"size = 3 \"] 1 #[\" + effect += 4\"] 2]",
    u"split \"size = 3\\\" + effect += \\\"4\\\"\" :keep \u2192 [#[\"size = 3\\\\\\\" + effect += \"] 1 #[\"4\"] 2]",
    u"split \"3\\\\\" :keep \u2192 [#[\"3\"] 1]",
    u"split \"3\\\\\\\\\\\\\" :keep \u2192 [#[\"3\\\\\\\\\"] 1]",
    u"split \"name=\\\"foo\\\"duration=9.5\" :keep \u2192 [#[\"name=\\\\\\\"foo\\\\\\\"duration=9.5\"] 1]",
    u"split \"name=\\\"foo\\\\\\\"duration=9.5\\\"\" :keep \u2192 [#[\"name=\"] 1 #[\"foo\\\\\\\"duration=9.5\"] 2]",
    u"split \"size=3 \\\"apple\\\"=name\" :keep \u2192 [#[\"size=3 \"] 1 #[\"apple\"] 2 #[\"=name\"] 1]",
    u"split \"name=\\\"3\\\\x chrys\\\"\" :keep \u2192 [#[\"name=\"] 1 #[\"3x chrys\"] 2]",
    u"split \"size + \\\"(\\\" + 3\\\" + 4\\\" + \\\")\\\"\" :keep \u2192 [#[\"size + \"] 1 #[\"(\"] 2 #[\" + "
    u"3\\\\\\\" + 4\\\\\\\" + \"] 1 #[\")\"] 2]",
    u"split \"chain != \\\"\\\"\" \u2192 [#[\"chain != \"] 1 #[\"\"] 2]",
    u"split \"1,000 a,b,2\" \u2192 [#[\"1,000 a b 2\"] 1]",
    u"split \"\\\"a,b\\\",c\" \u2192 [#[\"a,b\"] 2 #[\" c\"] 1]",
};

// Vacuous value lists and merging first clauses.
const char16_t* const k_testRemoveVacuousValueFilterTerms[] = {
    u"vacuous \"apple(all) 3\" \u2192 [[#<\"3\">]]",
    u"vacuous \"apple(all)\" \u2192 []",
    u"vacuous \"apple(all) 3\" :append [editGroup #[\"hello\"]] \u2192 [[#<\"3\">] editGroup #[\"hello\"]]",
    u"vacuous [[[1 ( [\"all\" all]]] editGroup [[1 ( [\"all\" all]]]] \u2192 [editGroup [[1 ( [\"all\" all]]]]",
    u"merge [[a]] :other [[b c] [d]] \u2192 [0 [[a b c]]]",
    u"merge [] :other [[b]] \u2192 [0 [[b]]]",
    u"merge [[a]] :other [] \u2192 [0 [[a]]]",
    u"merge [[a]] :other [[]] \u2192 [0 [[a]]]",
    u"merge [[a]] :other [x] \u2192 [1 [[a]]]",
    u"merge [x] :other [[b]] \u2192 [1 [x]]",
};

// Writing row filters back as phrases.
const char16_t* const k_testNewReconstructedFilterPhraseFromParts[] = {
    u"write \"apple = apple apple > 4 pear += apple 2.00 3\" \u2192 \"apple = apple + apple > 4 + 2.00 + 3\"",
    u"write \"apple = apple apple > 4 pear += apple 2.00 3 editGroup(a b)\" \u2192 \"apple = apple + apple > 4 + 2.00 "
    u"+ 3 // editgroup( a b )\"",
    u"write \"apple = apple apple > 4 pear += apple 2.00 3 editGroup(a b) sort(pineapple -apple)\" \u2192 \"apple = "
    u"apple + apple > 4 + 2.00 + 3 // editgroup( a b ) sort( pineapple -apple )\"",
    u"write \"apple = apple sort(-pineapple -apple)\" \u2192 \"apple = apple // sort( -pineapple -apple )\"",
    u"write \"apple = apple apple > 4 pear += apple 2.00 3 editGroup(a b) sort(pineapple -apple)\" :displayNames "
    u"[#<\"My Pineapple\"> #<\"My Apple\">] :french \u2192 \"ma pomme = apple + ma pomme > 4 + 2.00 + 3 // editgroup( "
    u"a b ) sort( mon ananas -ma pomme )\"",
    u"write \"apple += \\\"app\\\"\" \u2192 \"apple += \\\"app\\\"\"",
    u"write \"apple -= app\" \u2192 \"apple -= \\\"app\\\"\"",
    u"write \"apple( fruit -meat ) || blue || \\\"red one\\\" + x\" \u2192 \"apple( fruit -meat ) || blue || \\\"red "
    u"one\\\" + x\"",
    u"write \"sort(apple)\" \u2192 \"sort( apple )\"",
    u"write \"editgroup(a) sort(apple)\" \u2192 \"editgroup( a ) sort( apple )\"",
    u"write \"apple = 3 apple(1 2)\" :reader \u2192 \"apple = 3.0 + apple( 1.0 2.0 )\"",
    u"write \"chain != \\\"\\\"\" :columns [chain] \u2192 \"chain != \\\"\\\"\"",
    u"write [[[apple = [\"1\" 1]]]] :sort [apple kiwi] :reversals [true false] \u2192 \"apple = 1 // sort( -apple )\"",
    u"write [[[1 (]]] \u2192 \"apple()\"",
    u"write [[[1 = [\"A\" a]] 7 blue]] \u2192 \"apple = a + blue\"",
    u"write [[[7 = [\"1\" 1]]]] \u2192 1",
    u"write [[[kiwi = [\"1\" 1]]]] \u2192 1",
    u"write [[[#[\"x\"] = [\"1\" 1]]]] \u2192 1",
    u"write [blue] \u2192 1",
    u"write [[[apple = [1 1]]]] \u2192 1",
    u"write [[[apple = 7]]] \u2192 1",
    u"write [[[1 = [\"x\" x]]]] :displayNames [#<\"My Pineapple\">] \u2192 1",
};

// Parsing phrases, each with its round trip.
const char16_t* const k_testFormattedRowFilter[] = {
    u"parse \"\" \u2192 []",
    u"parse \"\" :parts \u2192 [[] [] [] []]",
    u"parse \"apple = apple apple != \\\"Two Words\\\" 2.00 3 || blue || red white\" \u2192 [[[1 = [\"apple\" apple]] "
    u"[1 != [\"two words\" #<\"two words\">]] #<\"2.00\"> #<\"3\">] [blue] [red white]]",
    u"parse \"1SHOT\" \u2192 [[#<\"1shot\">]]",
    u"parse \"\\\"1SHOT\\\"\" \u2192 [[#<\"1shot\">]]",
    u"parse \"1SHOT apple > 0\" \u2192 [[#<\"1shot\"> [1 > [\"0\" #<\"0\">]]]]",
    u"parse \"1.00 apple > 0\" \u2192 [[#<\"1.00\"> [1 > [\"0\" #<\"0\">]]]]",
    u"parse \"apple = 1.0 || apple = 1.1 apple > 0\" \u2192 [[[1 = [\"1.0\" #<\"1.0\">]]] [[1 = [\"1.1\" #<\"1.1\">]] "
    u"[1 > [\"0\" #<\"0\">]]]]",
    u"parse \"apple = 1.0 || apple += \\\"app\\\" apple > 0\" \u2192 [[[1 = [\"1.0\" #<\"1.0\">]]] [[1 += [\"app\" "
    u"app]] [1 > [\"0\" #<\"0\">]]]]",
    u"parse \"apple = apple apple > 4 pear += apple 2.00 3\" \u2192 [[[1 = [\"apple\" apple]] [1 > [\"4\" #<\"4\">]] "
    u"#<\"2.00\"> #<\"3\">]]",
    u"parse \"apple = apple editGroup(a b) apple > 4 2.00 3\" \u2192 [[[1 = [\"apple\" apple]] [1 > [\"4\" #<\"4\">]] "
    u"#<\"2.00\"> #<\"3\">] editGroup [a b]]",
    u"parse \"sort(pineapple,-apple)apple = apple editGroup(a b) apple > 4 2.00 3\" :parts \u2192 [[[[1 = [\"apple\" "
    u"apple]] [1 > [\"4\" #<\"4\">]] #<\"2.00\"> #<\"3\">] editGroup [a b]] [a b] [pineapple apple] [false true]]",
    u"parse \"apple=apple+//sort(-pineapple,-apple)\" :parts \u2192 [[[[1 = [\"apple\" apple]]]] [] [pineapple apple] "
    u"[true true]]",
    u"parse \"apple(fruit meat) 3\" \u2192 [[[1 ( [\"fruit\" fruit] [\"meat\" meat]] #<\"3\">]]",
    u"parse \"apple(all) 3\" \u2192 [[[1 ( [\"all\" all]] #<\"3\">]]",
    u"parse \"apple(all) 3\" :removeVacuous \u2192 [[#<\"3\">]]",
    u"parse \"apple(all) pineapple(all)\" :removeVacuous \u2192 []",
    u"parse \"apple( fruit -meat )\" \u2192 [[[1 ( [\"fruit\" fruit] [\"-\" -] [\"meat\" meat]]]]",
    u"parse \"used > 0 + apple != rack\" \u2192 [[[1 != [\"rack\" rack]]]]",
    u"parse \"used > 0 + apple != rack\" :columns [used apple] \u2192 [[[0 > [\"0\" #<\"0\">]] [1 != [\"rack\" "
    u"rack]]]]",
    u"parse \"apple = 3 apple > 2.5 pineapple = true\" :reader \u2192 [[[apple = [\"3.0\" 3.0]] [apple > [\"2.5\" "
    u"2.5]] [pineapple = [\"true\" true]]]]",
    u"parse \"apple = x apple += 3\" :reader \u2192 [[[1 = [\"x\" x]] [1 += [\"3\" #<\"3\">]]]]",
    u"parse \"apple =\" \u2192 []",
    u"parse \"apple\" \u2192 [[apple]]",
    u"parse \"|| blue ||\" \u2192 [[blue]]",
    u"parse \"editGroup( Apple b )\" :parts \u2192 [[editGroup [apple b]] [apple b] [] []]",
    u"parse \"sort( pineapple kiwi -apple\" :parts \u2192 [[] [] [pineapple apple] [false true]]",
    u"parse \"sort(--apple)\" :parts \u2192 [[] [] [apple] [false]]",
    u"parse \"a  \\\"b c\\\" -d\" \u2192 [[a #<\"b c\"> #<\"-d\">]]",
    u"parse \"chain != \\\"\\\"\" :columns [chain] \u2192 [[[0 != [\"\" #<\"\">]]]]",
    u"parse \"sorted apple = 1\" \u2192 [[sorted [1 = [\"1\" #<\"1\">]]]]",
    u"parse \"sorted = 1\" :columns [sorted apple] \u2192 [[[0 = [\"1\" #<\"1\">]]]]",
    u"parse \"sorted = 1\" \u2192 []",
    u"parse \"sortie red\" \u2192 [[sortie red]]",
    u"parse \"sort red\" \u2192 [[sort red]]",
    u"parse \"editgroup apple = 1\" \u2192 [[editgroup [1 = [\"1\" #<\"1\">]]]]",
    u"parse \"sort (apple) red\" :parts \u2192 [[[red]] [] [apple] [false]]",
};

// Colliding value lists.
const char16_t* const k_testRemoveCollidingExtractables[] = {
    u"colliding [[[apple ( d )]] [[apple ( a b c )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[apple ( d "
    u")]]]",
    u"colliding [[[apple ( d )]] [foo [apple ( a b c )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[apple ( d "
    u")]] [foo]]",
    u"colliding [[[apple ( d )]] [[banana ( e )]] [[banana ( f )] bar] [[berry ( e )]] [[berry ( f )] bar] [[apple ( e "
    u")]] [foo [apple ( a b c )]] [[banana ( e )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[apple ( d )]] "
    u"[[banana ( e )]] [bar] [[berry ( e )]] [[berry ( f )] bar] [foo]]",
    u"colliding [[[10 ( d )]] [[11 ( e )]] [[11 ( f )] bar] [[berry ( e )]] [[berry ( f )] bar] [[10 ( e )]] [foo [10 "
    u"( a b c )]] [[11 ( e )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[10 ( d )]] [[11 ( e )]] [bar] "
    u"[[berry ( e )]] [[berry ( f )] bar] [foo]]",
    u"colliding [[[apple ( d )]] [[10 ( d )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[apple ( d )]] [[10 ( "
    u"d )]]]",
    u"colliding [[[apple ( d )]] editGroup [a]] :symbols [apple banana] :indexes [10 11] \u2192 [[[apple ( d )]]]",
};

// Extracting value lists.
const char16_t* const k_testNewExtractionFromRowFilterWithExtractables[] = {
    u"extract [[[apple ( a b c )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[[apple ( a b c )]]] []]",
    u"extract [[[11 ( a b c )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[[11 ( a b c )]]] []]",
    u"extract [[[5 ( a b c )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[] [[[5 ( a b c )]]]]",
    u"extract [[foo [apple ( a b c )]] [bar]] :symbols [apple banana] :indexes [10 11] \u2192 [[[[apple ( a b c )]]] "
    u"[[foo] [bar]]]",
    u"extract [[[apple ( a b c )]] [bar]] :symbols [apple banana] :indexes [10 11] \u2192 [[[[apple ( a b c )]]] "
    u"[[bar]]]",
    u"extract [] :symbols [apple banana] :indexes [10 11] \u2192 [[] []]",
    u"extract [[[apple = x] [banana ( y )]]] :symbols [apple banana] :indexes [10 11] \u2192 [[[[banana ( y )]]] "
    u"[[[apple = x]]]]",
    u"extract [[foo] editGroup [a]] :symbols [apple banana] :indexes [10 11] \u2192 1",
};

}  // namespace

namespace K_filter {

// The lines pin down where a term's left side comes from. A symbol such as apple reads the row map
// and gives the pair [none 7], and an absent key still succeeds with [none undefined]. A number
// picks a column text instead: with the texts "bar" and "x", 1 gives "x", while 2 is past the last
// text and fails with 1. Offsets are more forgiving than column numbers: in :index [1 3 99 "abc"]
// the offset 99 lies past the end of "abc", yet column 0 reads as the empty text, not as a
// failure.
int testEvaluateRowFilterTermLeftOperand() {
  // std::size takes its count from the array's type, so the quoted lines must stay a real array
  // with a deduced bound; passed on as a plain pointer it would not compile. A long case is
  // written as several adjacent literals that the language joins into one element. The comma is
  // therefore what ends a case: a lost comma joins two cases into one string and lowers the count
  // by one, with no complaint from the compiler.
  return K_filterCases::runLines(k_testEvaluateRowFilterTermLeftOperand,
                                 std::size(k_testEvaluateRowFilterTermLeftOperand));
}
// In the pair [777 apple] the expected text is "apple", so the text operand is made from the
// second element and the 777 in front plays no part in it. With [777 3] the second element is a
// number, so there is no text and only the value 3 comes back. A bare apple, which is not a pair,
// is answered with 1.
int testEvaluateRowFilterTermRightOperand() {
  return K_filterCases::runLines(k_testEvaluateRowFilterTermRightOperand,
                                 std::size(k_testEvaluateRowFilterTermRightOperand));
}
// A lone - in the list turns the items after it into exclusions. With fruit, -, meat the text
// "fish" passes although it is not listed, because only meat is shut out; with all in front, even
// "meat" passes. Without a dash the text must equal an item, so "pineapple" fails against apple,
// and an empty list lets nothing through. An absent cell does not match the item 0 here, unlike
// the = operator in the term cases, where the same absent cell equals 0. A case without a row
// passes.
int testPassesValueFilter() {
  return K_filterCases::runLines(k_testPassesValueFilter, std::size(k_testPassesValueFilter));
}
// These cases fix what a term does when it cannot decide: a missing row, an unknown operator such
// as ?, an operand that is not a pair and a column with no text all let the row pass. An absent
// cell compares as 0, so apple = 0 holds for an empty row. Texts and numbers do not mix: the text
// "3" is not equal to the number 3, so = is false and != is true. The operators += and -= ask
// whether a text contains the operand or not; on a number both are false.
int testPassesRowFilterExpressionTerm() {
  return K_filterCases::runLines(k_testPassesRowFilterExpressionTerm, std::size(k_testPassesRowFilterExpressionTerm));
}
// Terms in a clause must all hold, and one passing clause is enough. For [[apple = 1, pear]
// [orange]] with the texts "orange" and "kiwi", the first clause fails on pear and the second
// finds orange, so the row passes. An empty filter passes a row, but [[]], a filter with one empty
// clause, rejects it, so the two are not interchangeable. A malformed filter such as [7] also
// rejects, while a malformed term passes. For edit groups the row's group must hold every wanted
// symbol: [a b] is found in [a b c] but not in [a c].
int testPassesRowFilter() { return K_filterCases::runLines(k_testPassesRowFilter, std::size(k_testPassesRowFilter)); }
// The first number of the result is the status. On 0 the value follows: 3 becomes 3.0, so that
// whole and fractional numbers compare alike, while true stays true and is not turned into a
// number. On 1, as for a text or undefined, the word untouched records that the output keeps what
// it held before the call, so a caller must look at the status before using it.
int testComparableValue() { return K_filterCases::runLines(k_testComparableValue, std::size(k_testComparableValue)); }
// A match gives the number of characters used and the operator's symbol. For "editgroup  (a)" that
// is 9, the keyword alone, without the spaces or the parenthesis that had to follow it; "sort" or
// "sorted" with no parenthesis after the word is no match. "<=1" must give 2 and <=, so the longer
// operator has to win over the plain <. A dash counts only when :dash is given, and not in front
// of a number, so -4 and -.3 keep their sign. The isOperator lines leave out both ( and -.
int testIsNonDashNonLeftParenthesisRowFilterOperator() {
  return K_filterCases::runLines(k_testIsNonDashNonLeftParenthesisRowFilterOperator,
                                 std::size(k_testIsNonDashNonLeftParenthesisRowFilterOperator));
}
// The reader decides the form of a term. With it, a = "2.0" keeps the column symbol a and the
// number 2.0; without it, or with +=, the column becomes its position 0 and the operand stays
// text. A value list converts as a whole: "1" and "2" become 1.0 and 2.0, but "1" and "two" both
// stay text. An unknown column is dropped together with its operator and operand, so that pear +=
// apple kiwi leaves just kiwi instead of stray words. A list that lacks its closing parenthesis is
// still accepted.
int testNewTermsFromRowFilterClause() {
  return K_filterCases::runLines(k_testNewTermsFromRowFilterClause, std::size(k_testNewTermsFromRowFilterClause));
}
// Text that is already spaced must come back unchanged, so a phrase can go through this step again
// without harm. Two-character operators stay together, as in "e <= 6", yet "a==b" becomes "a = =
// b" because == is not one of them. A dash is set apart only inside parentheses and not before a
// number: "sort(apple -pineapple -4)" gives "sort ( apple - pineapple -4 )", while "a-b -c"
// outside is left alone. Single /, | and ! are not spaced either; only // and || are.
int testnewAddSpacesAroundOperators() {
  return K_filterCases::runLines(k_testnewAddSpacesAroundOperators, std::size(k_testnewAddSpacesAroundOperators));
}
// In the expected tokens 2 follows a word, 3 an operator and 4 a column. Under :french, "pomme"
// and the phrase "temps d'allumage", which contains a space, become the columns apple and
// eventTime, so names have to be found before the text is cut at spaces. Quotes switch this off:
// the quoted "pomme" stays a word. Case is folded for words and columns alike, so APPLE="Fuji"
// gives the column apple and the word "fuji", and the column comes back as its own symbol and not
// as the typed text.
int testNewLexTokensAndTypesFromFilterPhrase() {
  return K_filterCases::runLines(k_testNewLexTokensAndTypesFromFilterPhrase,
                                 std::size(k_testNewLexTokensAndTypesFromFilterPhrase));
}
// The joining + disappears from the result, while sort, editGroup and the parentheses stay as
// operators. In "sort(apple -pineapple)" the dash becomes a token of its own in front of a known
// column, but in "(x -y)" it stays part of the word "-y", as y is no column. Words such as
// "00:00:00.003" and "-,3" must survive whole. A single /, | or ! separates words here even though
// the spacing step leaves it alone: "x/y|z!w" gives four words.
int testParseUnknowns() { return K_filterCases::runLines(k_testParseUnknowns, std::size(k_testParseUnknowns)); }
// Quoting has to undo what parsing would otherwise do to a word. "1,5" stays bare since a comma
// between digits is kept, but "a,b" needs quotes because its comma would turn into a space. A
// quote mark matters by its place: a"b is left bare, while one at the start, or right after a
// leading dash, would open a quoted piece. needsQuoting answers false for "a b" although quote
// does wrap it, so the two are not the same question. Token symbols fold case: "Apple" gives
// apple.
int testLexTokenSymbolFromEditableText() {
  return K_filterCases::runLines(k_testLexTokenSymbolFromEditableText, std::size(k_testLexTokenSymbolFromEditableText));
}
// Pieces come out with 1 when they were bare and 2 when they were quoted. A quote mark opens a
// quoted piece only where one may begin, so in size=3"name=4" the marks stay ordinary characters.
// With :keep the marks inside a piece carry a backslash; without it, an escaped mark in a quoted
// piece loses its backslash, while in a bare piece it stays. Commas become spaces except between
// two digits: "1,000 a,b,2" gives "1,000 a b 2". An empty quoted piece is kept, so that chain !=
// "" still has an operand.
int testParseQuotedStringsAndReplaceCommas() {
  return K_filterCases::runLines(k_testParseQuotedStringsAndReplaceCommas,
                                 std::size(k_testParseQuotedStringsAndReplaceCommas));
}
// A value list holding just all restricts nothing and is removed. When that empties its clause,
// the clause goes too: "apple(all)" must give [] and not [[]], because a filter with an empty
// clause rejects rows while an empty filter passes them. What follows editGroup is left alone even
// if it looks like such a list. Merging joins first clauses only: [[a]] with [[b c] [d]] gives [[a
// b c]], and d is not taken over. If a clause is not an array, the status is 1 and the filter
// stays as it was.
int testRemoveVacuousValueFilterTerms() {
  return K_filterCases::runLines(k_testRemoveVacuousValueFilterTerms, std::size(k_testRemoveVacuousValueFilterTerms));
}
// The written phrase is a normal form, not the typed text: terms are joined by +, clauses by ||,
// and // appears only when something stands before the edit group or sort part. With the reader,
// "apple = 3" returns as "apple = 3.0", since the number and not the typed word was stored.
// Operands of += and -= are quoted even when they are plain words. A column that cannot be named
// stops the writing with 1: number 7 is out of range, kiwi is unknown, and column 1 has no display
// name when just one is given.
int testNewReconstructedFilterPhraseFromParts() {
  return K_filterCases::runLines(k_testNewReconstructedFilterPhraseFromParts,
                                 std::size(k_testNewReconstructedFilterPhraseFromParts));
}
// With :parts the result has four pieces: the filter, the edit group, the sort columns and their
// reversal flags. The last two run in parallel, so "sort(pineapple,-apple)" gives [pineapple
// apple] and [false true], and an unknown sort column such as kiwi is left out of both. Parsing is
// lenient: empty clauses around || vanish, "apple =" yields no term, and an unclosed sort list
// still counts. Keywords need their parenthesis, so "sort red" is two search words. Without the
// reader "2.00" keeps its spelling and is not reduced to 2.
int testFormattedRowFilter() {
  return K_filterCases::runLines(k_testFormattedRowFilter, std::size(k_testFormattedRowFilter));
}
// The first value list on a listed column wins, and later lists on that column are taken out of
// their clauses. With [apple ( d )] first, [foo [apple ( a b c )]] shrinks to [foo], and a clause
// left with no terms is dropped. Columns outside :symbols and :indexes, such as berry, may repeat
// freely. A symbol and a number do not collide, even when they stand at the same place in the two
// arrays: apple and 10 both keep their list. The editGroup tail does not come back in the result.
int testRemoveCollidingExtractables() {
  return K_filterCases::runLines(k_testRemoveCollidingExtractables, std::size(k_testRemoveCollidingExtractables));
}
// The result is a pair: the value lists taken out, then what remains. From [[foo [apple ( a b c
// )]] [bar]] the list goes to the first part and [[foo] [bar]] stays, while a clause emptied by
// this does not remain. Only terms with ( on a listed symbol or number move: apple = x stays
// behind, and so does a list on column 5. A filter with an edit group is not split at all and
// answers 1, so a caller has to deal with the edit group beforehand.
int testNewExtractionFromRowFilterWithExtractables() {
  return K_filterCases::runLines(k_testNewExtractionFromRowFilterWithExtractables,
                                 std::size(k_testNewExtractionFromRowFilterWithExtractables));
}

}  // namespace K_filter

// Hands out the quoted lines of all the self-tests above as one array, so that a caller can go
// through them without knowing the separate arrays. The count is written through the pointer with
// no check, so it must not be null. The array and its strings stay owned by this code, and the
// caller only reads them.
const char16_t* const* K_filterCases::selfTestLines(size_t* count) {
  // The static is filled by the lambda on the first call and is not changed afterwards; the
  // language guarantees that simultaneous first calls build it once. Only pointers are copied, and
  // they point to string literals, which last as long as the program.
  static const std::vector<const char16_t*> all = [] {
    std::vector<const char16_t*> v;
    // The arrays are appended by hand, in the same order as the test functions. Nothing ties this
    // list to those functions: a new array that gets a function but no insert here would still run
    // as a self-test, yet its lines would be absent from the combined array.
    v.insert(v.end(), std::begin(k_testEvaluateRowFilterTermLeftOperand),
             std::end(k_testEvaluateRowFilterTermLeftOperand));
    v.insert(v.end(), std::begin(k_testEvaluateRowFilterTermRightOperand),
             std::end(k_testEvaluateRowFilterTermRightOperand));
    v.insert(v.end(), std::begin(k_testPassesValueFilter), std::end(k_testPassesValueFilter));
    // Lines are copied as they stand, without removing repeats. The term cases quote apple = 1
    // against a row with apple 7 twice, so the final count is the number of quoted lines and not
    // of different ones. A caller that looks lines up in the table must accept the same line more
    // than once.
    v.insert(v.end(), std::begin(k_testPassesRowFilterExpressionTerm), std::end(k_testPassesRowFilterExpressionTerm));
    v.insert(v.end(), std::begin(k_testPassesRowFilter), std::end(k_testPassesRowFilter));
    v.insert(v.end(), std::begin(k_testComparableValue), std::end(k_testComparableValue));
    v.insert(v.end(), std::begin(k_testIsNonDashNonLeftParenthesisRowFilterOperator),
             std::end(k_testIsNonDashNonLeftParenthesisRowFilterOperator));
    // The kinds of operation are mixed within an array, here clause, term and vacuousClause, so
    // the first word of each line and not its position tells what it exercises.
    v.insert(v.end(), std::begin(k_testNewTermsFromRowFilterClause), std::end(k_testNewTermsFromRowFilterClause));
    v.insert(v.end(), std::begin(k_testnewAddSpacesAroundOperators), std::end(k_testnewAddSpacesAroundOperators));
    v.insert(v.end(), std::begin(k_testNewLexTokensAndTypesFromFilterPhrase),
             std::end(k_testNewLexTokensAndTypesFromFilterPhrase));
    v.insert(v.end(), std::begin(k_testParseUnknowns), std::end(k_testParseUnknowns));
    v.insert(v.end(), std::begin(k_testLexTokenSymbolFromEditableText), std::end(k_testLexTokenSymbolFromEditableText));
    v.insert(v.end(), std::begin(k_testParseQuotedStringsAndReplaceCommas),
             std::end(k_testParseQuotedStringsAndReplaceCommas));
    v.insert(v.end(), std::begin(k_testRemoveVacuousValueFilterTerms), std::end(k_testRemoveVacuousValueFilterTerms));
    v.insert(v.end(), std::begin(k_testNewReconstructedFilterPhraseFromParts),
             std::end(k_testNewReconstructedFilterPhraseFromParts));
    v.insert(v.end(), std::begin(k_testFormattedRowFilter), std::end(k_testFormattedRowFilter));
    v.insert(v.end(), std::begin(k_testRemoveCollidingExtractables), std::end(k_testRemoveCollidingExtractables));
    v.insert(v.end(), std::begin(k_testNewExtractionFromRowFilterWithExtractables),
             std::end(k_testNewExtractionFromRowFilterWithExtractables));
    return v;
  }();
  *count = all.size();
  // The pointer stays valid after the return because the vector is static and const, so its
  // storage does not move once built. Were it an ordinary local, the caller would be left with a
  // pointer to freed memory.
  return all.data();
}

// Each test function is named here once more, apart from its definition and from the combined
// array. Adding a test therefore takes four matching edits: the array of lines, the function, the
// insert in selfTestLines and this entry. Renaming a function means changing its entry too.
U_REGISTER_SELF_TEST(K_filter, testEvaluateRowFilterTermLeftOperand);
U_REGISTER_SELF_TEST(K_filter, testEvaluateRowFilterTermRightOperand);
U_REGISTER_SELF_TEST(K_filter, testPassesValueFilter);
U_REGISTER_SELF_TEST(K_filter, testPassesRowFilterExpressionTerm);
U_REGISTER_SELF_TEST(K_filter, testPassesRowFilter);
U_REGISTER_SELF_TEST(K_filter, testComparableValue);
U_REGISTER_SELF_TEST(K_filter, testIsNonDashNonLeftParenthesisRowFilterOperator);
U_REGISTER_SELF_TEST(K_filter, testNewTermsFromRowFilterClause);
// The small n after test is part of the name and is spelled the same way in the array and the
// function, so the three have to change together.
U_REGISTER_SELF_TEST(K_filter, testnewAddSpacesAroundOperators);
U_REGISTER_SELF_TEST(K_filter, testNewLexTokensAndTypesFromFilterPhrase);
U_REGISTER_SELF_TEST(K_filter, testParseUnknowns);
U_REGISTER_SELF_TEST(K_filter, testLexTokenSymbolFromEditableText);
U_REGISTER_SELF_TEST(K_filter, testParseQuotedStringsAndReplaceCommas);
U_REGISTER_SELF_TEST(K_filter, testRemoveVacuousValueFilterTerms);
U_REGISTER_SELF_TEST(K_filter, testNewReconstructedFilterPhraseFromParts);
U_REGISTER_SELF_TEST(K_filter, testFormattedRowFilter);
U_REGISTER_SELF_TEST(K_filter, testRemoveCollidingExtractables);
U_REGISTER_SELF_TEST(K_filter, testNewExtractionFromRowFilterWithExtractables);
