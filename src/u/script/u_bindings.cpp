// The core built-in functions of every evaluator (texts and symbols, map and
// array utilities, sorting, logging) and the routine that defines them, with
// the special forms and quoting built-ins, into a global environment in their
// fixed order, the step labels after them.
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_writer.h"
#include "u/value/u_comparator.h"
#include "u/value/u_intern.h"

using namespace U_builtins;

namespace {

// ---- Texts and symbols -------------------------------------------------------------------

U_array* newTextOf(const U_val& v, bool readable) {
  if (!readable) {
    // A value that already has characters gives a new array of just those characters; only a value
    // without them goes through the printer.
    if (const char16_t* text = v.stringOrArrayStringBuffer()) return U_array::newStringFromWcs(text);
    return U::newPrintifiedText(v);
  }
  return U::newStringifiedText(v);
}

// Without arguments this converts a default-constructed value instead of raising, and arguments
// after the first are ignored. Stringify follows the same two rules and differs only in asking for
// the readable form.
void printify(U_array* args, const U_val&, U_evaluator* ev) {
  ev->setValue(U_val(false, newTextOf(args->length() ? argAt(args, 0) : U_val(), false)));
}

void stringify(U_array* args, const U_val&, U_evaluator* ev) {
  ev->setValue(U_val(false, newTextOf(args->length() ? argAt(args, 0) : U_val(), true)));
}

void string(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) return ev->setValue(U_val());
  // Starts null so that a conversion that leaves it untouched still hands a defined pointer to the
  // result. The symbol built-in below does the same.
  const char16_t* text = nullptr;
  U_val::internedText(argAt(args, 0), &text);
  ev->setValue(U_val(text));
}

void symbol(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) return ev->setValue(U_val());
  U_symbol* s = nullptr;
  argAt(args, 0).toSymbolStatus(&s);
  ev->setValue(U_val(s));
}

// ---- Maps and arrays ------------------------------------------------------------------------

// Reserved object keys count as invalid: scripts never make object maps.
void booleanMapFromArray(U_array* args, const U_val&, U_evaluator* ev) {
  // The argument list itself is the array of keys, so the keys are passed one by one and not
  // wrapped in an array. A null map is the sign that some key was refused.
  U_map* m = U_array::newBooleanMap(args);
  if (!m) return ev->raise(U_val(args), u"Invalid map keys.");
  ev->setValue(U_val(false, m));
}

void keys(U_array* args, const U_val&, U_evaluator* ev) {
  // The count is tested first, so the argument is looked at only when it exists.
  if (args->length() != 1 || !argAt(args, 0).isMap())
    return ev->raise(U_val(args), u"Arg to keys function must be a map.");
  U_val result(false, new U_array);
  // The keys come out in the iteration order of the map; nothing sorts them. An empty map gives an
  // empty array.
  for (U_mapIterator it = argAt(args, 0).u_.map->begin(); !it.atEnd(); it.next()) result.u_.array->push(it.getKey());
  ev->setValue(result);
}

void length(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 1) return ev->raise(U_val(args), u"Wrong number of args to length function.");
  const U_val& v = argAt(args, 0);
  // The kind must be known before the union is read, since the array and map pointers are members
  // of the same value. Any other kind, undefined included, falls through to the error.
  if (v.isArray()) return ev->setValue(U_val(static_cast<int>(v.u_.array->length())));
  if (v.isMap()) return ev->setValue(U_val(static_cast<int>(v.u_.map->length())));
  ev->raise(U_val(args), u"Length arg must be array or map.");
}

void logValues(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) return ev->raise(U_val(args), u"Wrong number of args to log function.");
  // A single argument is logged as itself, while several are logged together as one array, so each
  // call makes one log entry. Either way the answer is a default-constructed value, not the logged
  // one.
  if (args->length() == 1) {
    U_LOG(argAt(args, 0));
  } else {
    U_LOG(U_val(args));
  }
  ev->setValue(U_val());
}

void removeAtIndex(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 2) return ev->raise(U_val(args), u"Wrong number of args to removeAtIndex function.");
  int index = args->intAtIndex(1);
  // Here -1 counts as no usable index and raises, unlike other negative numbers, which pass on to
  // the removal step and remove nothing.
  if (index == -1) return ev->raise(U_val(args), u"Bad index to removeAtIndex function.");
  if (!argAt(args, 0).isArray())
    return ev->raise(U_val(args), u"First arg to removeAtIndex function must be an array.");
  U_val array = argAt(args, 0);
  // The sign test must come before the cast: -2 as an unsigned index would be 4294967294. With the
  // test, -2 answers 0 and leaves the array as it was.
  int removed = index < 0 ? 0 : array.u_.array->removeAtIndex(static_cast<uint32_t>(index));
  ev->setValue(U_val(removed));
}

// ---- Sorting --------------------------------------------------------------------------------

void sort(U_array* args, const U_val&, U_evaluator* ev) {
  uint32_t n = args->length();
  if (n < 1 || n > 2) return ev->raise(U_val(args), u"Wrong number of args to sort.");
  // The order used when no function is given; a second argument replaces it.
  U_comparator0 comparator = U_comparator0::compareValues();
  bool ok = argAt(args, 0).isArray();
  // The map test guards the read of the map pointer, and the comparator is filled in only after
  // both hold. A function that cannot be turned into a comparator is refused here, before any
  // element has moved.
  if (ok && n == 2) ok = argAt(args, 1).isMap() && U::comparatorForFunction(argAt(args, 1).u_.map, &comparator) == Ok;
  if (!ok) return ev->raise(U_val(args), u"Args to sort are: array to be sorted, optional comparison function (< >).");
  U_val array = argAt(args, 0);
  // Sorts in place and answers the array it sorted, so a script that needs the old order must copy
  // the array beforehand.
  array.u_.array->sort(&comparator);
  ev->setValue(array);
}

// Shared by sortMaps and sortMapsByArrays, which both refuse arguments of the wrong shape with it.
const char16_t* const kSortMapsShape =
    u"Args to sortMaps are: array to be sorted, first key, second key, ...; or array to be sorted, array of keys, "
    u"optional array of comparison functions, optional array of reversals.";

// True for an empty array, so callers must cope with having no keys at all.
bool allValidKeys(const U_array* keys) {
  for (uint32_t i = 0; i < keys->length(); ++i)
    if (!U_map::isValidKey(keys->elementAsValue(i))) return false;
  return true;
}

// Expects keys that have already been checked. No keys leave the rows as they are, and one key
// takes the single-key sort. With several, a later key matters only between rows that tie on the
// earlier ones: for keys a and b, a row with a 1, b 2 comes after one with a 1, b 1.
void sortByKeys(U_array* rows, U_array* keys) {
  if (keys->length() == 1) {
    rows->sortAtKey(keys->elementAsValue(0));
  } else if (keys->length() > 1) {
    rows->sortAtKeysLexicographic(keys);
  }
}

// [sortMaps rows keys comparators reversals] with arrays after the rows.
void sortMapsByArrays(U_array* args, U_evaluator* ev) {
  uint32_t n = args->length();
  // Read without a test because sortMaps, the only caller, has already made sure that the first
  // two arguments exist and are arrays.
  U_array* rows = argAt(args, 0).u_.array;
  U_array* keys = argAt(args, 1).u_.array;
  bool shape = n <= 4;
  // Comparators and reversals must each pair up with the keys, so two keys with an array of one
  // comparator are refused. The loop stops at the first mismatch, and the array test precedes the
  // read of its length.
  for (uint32_t i = 2; shape && i < n; ++i)
    shape = argAt(args, i).isArray() && argAt(args, i).u_.array->length() == keys->length();
  if (!shape) return ev->raise(U_val(args), kSortMapsShape);
  // All checks come before the sorting, so an error raised here leaves the rows in their old
  // order.
  if (!allValidKeys(keys)) return ev->raise(U_val(args), u"Args to sortMaps include invalid key in array.");
  if (n == 2) {
    sortByKeys(rows, keys);
  } else {
    U_array* functions = argAt(args, 2).u_.array;
    for (uint32_t i = 0; i < functions->length(); ++i) {
      // Only a trial: the comparator made here is dropped, and the sort below receives the array
      // of functions itself. The trial lets a bad function raise before any row moves.
      U_comparator0 c;
      U_map* f = functions->mapAtIndexZ(i);
      if (!f || U::comparatorForFunction(f, &c) != Ok)
        return ev->raise(U_val(args), u"Invalid comparison function (< >) supplied to sortMaps.");
    }
    // With no keys there is nothing to order by, and the rows are answered unchanged. Three
    // arguments mean no reversals, passed as null.
    if (keys->length() > 0) rows->sortMaps(keys, functions, n == 4 ? argAt(args, 3).u_.array : nullptr);
  }
  ev->setValue(argAt(args, 0));
}

void sortMaps(U_array* args, const U_val&, U_evaluator* ev) {
  uint32_t n = args->length();
  if (n < 2) return ev->raise(U_val(args), u"Wrong number of args to sortMaps.");
  if (!argAt(args, 0).isArray()) return ev->raise(U_val(args), kSortMapsShape);
  // The kind of the second argument chooses between the two call forms, so an array there is taken
  // as the list of keys and never as a key itself.
  if (argAt(args, 1).isArray()) return sortMapsByArrays(args, ev);
  // Gathers the loose keys into an array so that both call forms end in sortByKeys. At least two
  // arguments are certain by now, so it receives at least one key. Each key is checked as it is
  // gathered, and an invalid one raises before the rows are touched.
  U_val keys(false, new U_array);
  for (uint32_t i = 1; i < n; ++i) {
    if (!U_map::isValidKey(argAt(args, i))) return ev->raise(U_val(args), u"Args to sortMaps include invalid key.");
    keys.u_.array->push(argAt(args, i));
  }
  sortByKeys(argAt(args, 0).u_.array, keys.u_.array);
  ev->setValue(argAt(args, 0));
}

// ---- Labels -------------------------------------------------------------------------------

void label(U_map* env, U_stepFunction step, U_symbol* name) {
  // The role and the label are both recorded under the address of the function, so the two calls
  // must be given the same step.
  U::registerNativeHandle(U::functionPointerValue(step), U::RoleStep);
  U::registerStepLabel(env, U::functionPointerValue(step), name);
}

// Gives the function a name but, unlike label, no step role.
void labelMacro(U_map* env, U_macroFunction macro, U_symbol* name) {
  U::registerStepLabel(env, U::functionPointerValue(macro), name);
}

}  // namespace

// Steps listed here get both their role and their label from label; a new step of a special form
// needs its own line to receive them.
void U::registerSpecialFormLabels(U_map* env) {
  label(env, U::evalLambdaBody, ES::evalLambdaBody);
  label(env, U_builtins::expandArg2, ES::expandArg2);
  label(env, U_builtins::evalSetqBody, ES::evalSetqBody);
  label(env, U_builtins::evalSetqBody2, ES::evalSetqBody2);
  label(env, U_builtins::evalSetfBody1, ES::evalSetfBody1);
  label(env, U_builtins::evalSetfBody2, ES::evalSetfBody2);
  label(env, U_builtins::evalSetfBody3, ES::evalSetfBody3);
  label(env, U_builtins::evalSetfBody4, ES::evalSetfBody4);
  label(env, U_builtins::expandLambda, ES::expandLambda);
  label(env, U_builtins::evalLetBindings, ES::evalLetBindings);
  label(env, U_builtins::evalLetBody, ES::evalLetBody);
  label(env, U_builtins::expandLetBindings, ES::expandLetBindings);
  label(env, U_builtins::expandLetBody, ES::expandLetBody);
  label(env, U_builtins::expandCond, ES::expandCond);
  label(env, U_builtins::expandArgs, ES::expandArgs);
  label(env, U_builtins::evalCond, ES::evalCond);
  label(env, U_builtins::evalProgn, ES::evalProgn);
}

void U::registerMacroLabels(U_map* env) {
  // Calls the registration directly, so evalLambda gets a label but no step role here, just like
  // the macros below it.
  U::registerStepLabel(env, U::functionPointerValue(U::evalLambda), ES::evalLambda);
  labelMacro(env, U_builtins::macroLambda, ES::macroLambda);
  labelMacro(env, U::macroExpandArgs, ES::macroExpandArgs);
  labelMacro(env, U_builtins::macroExpandArg2, ES::macroExpandArg2);
  labelMacro(env, U_builtins::macroLet, ES::macroLet);
  labelMacro(env, U_builtins::macroCond, ES::macroCond);
}

// The order of definition is the iteration order of the global environment.
void U::defineCoreBuiltins(U_map* env) {
  // Runs before the table is defined, which places the self-registered built-ins ahead of the core
  // ones; moving the call would change the iteration order.
  U::defineRegisteredBuiltins(env);
  struct Entry {
    U_symbol* name;
    // Null for n_if, which has only a macro and therefore no function of its own to run.
    U_nativeFunction function;
    // Whether the function receives evaluated arguments or the forms as written. It lets one
    // function serve two names: printify has true, while printifyQuote runs the same code with
    // false. Special forms such as setq and cond have false because they decide themselves what to
    // evaluate.
    bool evalArgs;
    // Expands the argument forms. It is separate from evalArgs: progn has its arguments expanded
    // but not evaluated beforehand. The quoting entries have null, so what they quote is not
    // expanded.
    U_macroFunction macro;
  };
  U_macroFunction args = U::macroExpandArgs;
  const Entry entries[] = {
      {ES::printify, printify, true, args},
      {ES::stringify, stringify, true, args},
      {ES::printifyQuote, printify, false, nullptr},
      {ES::stringifyQuote, stringify, false, nullptr},
      {ES::concat, U_builtins::concat, true, args},
      {ES::array, U_builtins::array, true, args},
      {S::symbol, symbol, true, args},
      {S::string, string, true, args},
      {ES::map, U_builtins::map, true, args},
      {ES::mapFromArray, U_builtins::mapFromArray, true, args},
      {ES::valueAt, U_builtins::valueAt, true, args},
      {ES::U_valueAt, U_builtins::valueAt, true, args},
      {ES::booleanMapFromArray, booleanMapFromArray, true, args},
      {S::length, length, true, args},
      {ES::n_log, logValues, true, args},
      {ES::removeAtIndex, removeAtIndex, true, args},
      {ES::keys, keys, true, args},
      {ES::source, U_builtins::source, true, args},
      {ES::sortMaps, sortMaps, true, args},
      {S::sort, sort, true, args},
      {S::progn, U_builtins::progn, false, args},
      {ES::n_if, nullptr, true, U_builtins::macroIf},
      {ES::lambda, U_builtins::lambda, false, U_builtins::macroLambda},
      {S::setq, U_builtins::setq, false, U_builtins::macroExpandArg2},
      {S::setf, U_builtins::setf, false, args},
      {ES::cond, U_builtins::cond, false, U_builtins::macroCond},
      {ES::n_or, U_builtins::orForm, false, args},
      {ES::n_and, U_builtins::andForm, false, args},
      {ES::U_bqArrayEval, U_builtins::array, true, args},
      {ES::U_bqArrayEvalAndConcat, U_builtins::concat, true, args},
      {ES::U_bqMapEval, U_builtins::map, true, args},
      {ES::U_bqMapEvalAndConcat, U_builtins::mapFromArray, true, args},
      {ES::U_bqArray, U_builtins::array, true, args},
      {ES::let, U_builtins::let, false, U_builtins::macroLet},
      {S::doTimes, U_builtins::doTimes, false, U_builtins::macroDoTimes},
      {ES::macroExpand1, U_builtins::macroExpand1, true, args},
      {ES::macroExpand, U_builtins::macroExpand, true, args},
      {ES::eval, U_builtins::eval, true, args},
      {S::quote, U_builtins::quote, false, nullptr},
      {ES::U_quote, U_builtins::quote, false, nullptr},
      {ES::U_bqQuote, U_builtins::quote, false, nullptr},
      {ES::U_vaQuote, U_builtins::quote, false, nullptr},
      {ES::U_backquote, U_builtins::quote, false, nullptr},
  };
  for (const Entry& e : entries) U_map::defineBuiltin(env, e.name, e.function, e.evalArgs, e.macro, U_val());
  // Quoting only hands its argument form back, and these only compute their
  // value from their arguments (new values, or ones read from them): no
  // evaluation, no change to anything a script can see.
  const U_nativeFunction pure[] = {U_builtins::quote,
                                   U_builtins::valueAt,
                                   U_builtins::array,
                                   U_builtins::concat,
                                   U_builtins::map,
                                   U_builtins::mapFromArray,
                                   length,
                                   keys,
                                   string,
                                   symbol};
  // The role belongs to the function and not to a name, so marking array also covers U_bqArrayEval
  // and U_bqArray. Functions that change an argument, such as sort and removeAtIndex, must stay
  // off the list.
  for (U_nativeFunction f : pure) U::registerNativeHandle(U::functionPointerValue(f), U::RolePure);
  // The labels are registered with the same environment, so these calls stay behind the loop to
  // keep the built-ins first.
  U::registerSpecialFormLabels(env);
  U::registerEvaluatorLabels(env);
  U::registerMacroLabels(env);
}
