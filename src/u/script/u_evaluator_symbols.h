// The evaluator's own vocabulary: the keys of function maps and
// environments, the step labels of its traces and the names of built-ins
// that the program-wide vocabulary (namespace S) does not list. Each name is
// one constant of namespace ES, interned on first use (ES::U_parentEnv,
// ES::evalExpr, ES::n_if for "if").
#pragma once

#include "u/value/u_symbols.h"

// Each entry pairs a C++ identifier with the text of the symbol, and the caller passes in X to
// decide what an entry turns into. The two differ where the text can't serve as an identifier: if,
// or and and are reserved in C++, hence n_if, n_or and n_and. An identifier may appear once only,
// since a repeat would be defined twice in the source file. Every entry but the last needs its
// trailing backslash, and a // comment inside the list would swallow the entries after it, because
// lines are joined before comments are removed.
#define U_EVALUATOR_SYMBOLS(X) \
  X(U_funcEvalArgs, u"U_funcEvalArgs") \
  X(U_funcPointer, u"U_funcPointer") \
  X(U_macroFuncPointer, u"U_macroFuncPointer") \
  X(U_funcConfig, u"U_funcConfig") \
  X(U_parentEnv, u"U_parentEnv") \
  X(U_labels, u"U_labels") \
  X(rest, u"rest") \
  X(lambda, u"lambda") \
  X(evalExpr, u"evalExpr") \
  X(macroExpand1Expr, u"macroExpand1Expr") \
  X(macroExpand1NestedExpr, u"macroExpand1NestedExpr") \
  X(initialEval, u"initialEval") \
  X(initialMacroExpand1, u"initialMacroExpand1") \
  X(initialMacroExpand, u"initialMacroExpand") \
  X(initialMacroExpandAndEval, u"initialMacroExpandAndEval") \
  X(macroExpandIterate, u"macroExpandIterate") \
  X(macroExpandAndEvalIterate, u"macroExpandAndEvalIterate") \
  X(evalLambdaBody, u"evalLambdaBody") \
  X(expandArg2, u"expandArg2") \
  X(evalSetqBody, u"evalSetqBody") \
  X(evalSetqBody2, u"evalSetqBody2") \
  X(evalSetfBody1, u"evalSetfBody1") \
  X(evalSetfBody2, u"evalSetfBody2") \
  X(evalSetfBody3, u"evalSetfBody3") \
  X(evalSetfBody4, u"evalSetfBody4") \
  X(expandLambda, u"expandLambda") \
  X(evalLetBindings, u"evalLetBindings") \
  X(evalLetBody, u"evalLetBody") \
  X(expandLetBindings, u"expandLetBindings") \
  X(expandLetBody, u"expandLetBody") \
  X(expandCond, u"expandCond") \
  X(expandArgs, u"expandArgs") \
  X(evalCond, u"evalCond") \
  X(evalProgn, u"evalProgn") \
  X(evalLambda, u"evalLambda") \
  X(macroLambda, u"macroLambda") \
  X(macroExpandArgs, u"macroExpandArgs") \
  X(macroExpandArg2, u"macroExpandArg2") \
  X(macroLet, u"macroLet") \
  X(macroCond, u"macroCond") \
  X(printify, u"printify") \
  X(stringify, u"stringify") \
  X(printifyQuote, u"printifyQuote") \
  X(stringifyQuote, u"stringifyQuote") \
  X(concat, u"concat") \
  X(array, u"array") \
  X(map, u"map") \
  X(mapFromArray, u"mapFromArray") \
  X(valueAt, u"valueAt") \
  X(U_valueAt, u"U_valueAt") \
  X(booleanMapFromArray, u"booleanMapFromArray") \
  X(n_log, u"log") \
  X(removeAtIndex, u"removeAtIndex") \
  X(keys, u"keys") \
  X(source, u"source") \
  X(sortMaps, u"sortMaps") \
  X(n_if, u"if") \
  X(cond, u"cond") \
  X(n_or, u"or") \
  X(n_and, u"and") \
  X(U_bqArrayEval, u"U_bqArrayEval") \
  X(U_bqArrayEvalAndConcat, u"U_bqArrayEvalAndConcat") \
  X(U_bqMapEval, u"U_bqMapEval") \
  X(U_bqMapEvalAndConcat, u"U_bqMapEvalAndConcat") \
  X(U_bqArray, u"U_bqArray") \
  X(let, u"let") \
  X(macroExpand1, u"macroExpand1") \
  X(macroExpand, u"macroExpand") \
  X(eval, u"eval") \
  X(U_quote, u"U_quote") \
  X(U_bqQuote, u"U_bqQuote") \
  X(U_vaQuote, u"U_vaQuote") \
  X(U_backquote, u"U_backquote")

namespace ES {
// Only id is used here; the text goes into the constinit definition, which is initialised
// statically and so doesn't depend on the order in which source files initialise their globals.
#define U_EVALUATOR_SYMBOL_DECLARE(id, name) extern U_symbolConstant id;
// X(n_if, u"if") becomes extern U_symbolConstant n_if; here and constinit U_symbolConstant
// n_if(u"if"); in the source file, so a new entry in the list is declared and defined together.
U_EVALUATOR_SYMBOLS(U_EVALUATOR_SYMBOL_DECLARE)
#undef U_EVALUATOR_SYMBOL_DECLARE
}  // namespace ES
