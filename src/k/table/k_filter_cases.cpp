// The case-table runner of the filter language (see k_filter_cases.h).
#include "k/table/k_filter_cases.h"

#include <string>
#include <vector>

#include "k/table/k_filter_internal.h"
#include "k/text/k_number_text.h"
#include "k/text/k_translate.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_val_build.h"

using namespace K_filterInternal;

namespace K_filterCases {

// Tries the two booleans, then a number, then falls back: "12" becomes a number, while "abc"
// becomes a text, or the error symbol if errorIfInvalid is set. The column plays no part.
U_val TestReader::cellValueFromText(uint32_t, const char16_t* text, bool errorIfInvalid) {
  if (!text) text = u"";
  std::u16string t(text);
  if (t == u"true") return U_val(true);
  if (t == u"false") return U_val(false);
  double d = 0;
  if (K_string::readDoubleStrict(&d, text) == Ok) return U_val(d);
  return errorIfInvalid ? U_val(sym().error) : newTextVal(text);
}

// Columns have no formats of their own here, so the index is ignored.
U_val TestReader::formattedCellValue(uint32_t, const U_val& value) { return U::printified(value); }

// On failure *out keeps its old value; the sign is tested before the cast, which would turn -1
// into a huge index.
int TestReader::filterColumnIndexOfKey(U_symbol* key, uint32_t* out) {
  int i = columnIndexOf(columns_, key);
  if (i < 0) return 1;
  *out = uint32_t(i);
  return Ok;
}

// Fails, leaving *out alone, when there is no column list or no symbol at the index.
int TestReader::filterColumnKeyAt(uint32_t columnIndex, U_symbol** out) {
  U_symbol* s = columns_ ? columns_->symbolAtIndexZ(columnIndex) : nullptr;
  if (!s) return 1;
  *out = s;
  return Ok;
}

namespace {

// The spaces belong to the separator, so neither the case nor the expected text keeps one from it.
const char16_t* kArrow = u" \u2192 ";

// The translation table of the cases: French words for columns and titles.
U_map* frenchTable() {
  // Built on first use and kept for the life of the process; callers borrow it and must not
  // release it.
  static U_map* table = [] {
    U_val map = U::read(
        u"{[\"pomme\" \"apple\"] [\"temps d'allumage\" \"eventTime\"] [\"My Pineapple\" \"Mon Ananas\"] "
        u"[\"My Apple\" \"Ma Pomme\"]}");
    return K_translate::newTranslationTable(map.isMap() ? map.getMapZ() : nullptr);
  }();
  return table;
}

// The options of a case: keyword symbols, each valued one followed by its value.
struct Options {
  // The whole line, borrowed; from is the index of the first option, after the operation and its
  // input.
  U_array* values;
  uint32_t from;
  // The element after the keyword, or undefined.
  U_val get(const char16_t* name) const {
    // The first match wins. The scan looks at each element from there on, values included, so a
    // value that is the same symbol as a keyword would be taken for it. In ":column apple :add",
    // get of ":column" gives apple.
    U_symbol* key = U::internSymbol(name);
    for (uint32_t i = from; i < values->length(); ++i)
      if (values->symbolAtIndexZ(i) == key) return values->valAtIndex(i + 1);
    return U_val();
  }
  // Meant for bare flags, but it is also true for a keyword that has a value.
  bool has(const char16_t* name) const {
    U_symbol* key = U::internSymbol(name);
    for (uint32_t i = from; i < values->length(); ++i)
      if (values->symbolAtIndexZ(i) == key) return true;
    return false;
  }
};

// Keeps a missing text apart from an empty one in the printed result.
U_val newTextOrNone(const char16_t* text) { return text ? newTextVal(text) : U_val(U::internSymbol(u"none")); }

// A filter text index from a list of column texts, or from raw units (ints
// and texts) given as :index.
U_val newRowText(const U_val& texts, const U_val& raw) {
  std::u16string units;
  // The raw form wins over the list of texts. An int becomes one unit and a text its characters,
  // so a case can spell out an index by hand, offsets included.
  if (U_array* r = listOf(raw)) {
    for (uint32_t i = 0; i < r->length(); ++i) {
      U_val v = r->valAtIndex(i);
      if (v.isInt()) units.push_back(char16_t(v.getIntZ()));
      else if (const char16_t* t = textOf(v)) units += t;
    }
    return newTextValN(units.data(), uint32_t(units.size()));
  }
  U_array* list = listOf(texts);
  // Without either option the result is undefined, and run() then passes a null row text.
  if (!list) return U_val();
  uint32_t n = list->length();
  // The units are the column count, the start of the body, one offset for each column, then the
  // body. For the texts "ab" and "c" that is 2, 4, 4, 8 and then the five characters of the body,
  // with "c" at index 8.
  units.push_back(char16_t(n));
  // Holds the place of the body's start, so that the offsets can be pushed after it; filled in
  // below.
  units.push_back(0);
  std::u16string body;
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < n; ++i) {
    // The two separator characters stand between columns only, not after the last.
    if (i) body += u"\t\x7f";
    offsets.push_back(uint32_t(body.size()));
    const char16_t* t = textOf(list->valAtIndex(i));
    // An element without text still keeps its offset, as an empty column, so later columns do not
    // shift.
    body += t ? t : u"";
  }
  uint32_t base = n + 2;
  units[1] = char16_t(base);
  // The stored offsets count from the start of the whole text, not of the body, and each must fit
  // in one 16-bit unit.
  for (uint32_t o : offsets) units.push_back(char16_t(base + o));
  units += body;
  // The length is passed because a unit can be zero, which would end a terminated string: an empty
  // list gives the units 0 and 2.
  return newTextValN(units.data(), uint32_t(units.size()));
}

// The pointer is borrowed from v, and null if v is no list.
U_array* arrayOr(const U_val& v) { return listOf(v); }

U_val printedText(U_array* text) {
  // With false the value takes over the caller's reference instead of adding one, so text is
  // released on return and callers must not release it again. U_val(pointer) adds its own, hence
  // the releaseZ() calls after such uses below.
  U_val v(false, text);
  return U_val(U::internString(text->stringBuffer()));
}

// Lets a case check the returned status and what the call left in its argument in one printed
// result.
U_val statusAnd(int status, const U_val& v) {
  U_array* a = newList();
  a->push(U_val(status));
  a->push(v);
  return U_val(false, a);
}

// Runs one case. runLine() initializes it by position, so the order of the members matters, and
// the list behind line must outlive it.
struct Runner {
  U_array* line;  // [operation input options...]
  Options options;
  U_array* columns;
  // Nonempty fails the case even if the printed result is the expected one.
  std::u16string failure;

  U_map* table() { return options.has(u":french") ? frenchTable() : nullptr; }
  // A missing or non-integer option means column 0.
  uint32_t columnIndex() {
    U_val i = options.get(u":columnIndex");
    return i.isInt() ? uint32_t(i.getIntZ()) : 0;
  }
  U_symbol* symbolOption(const char16_t* name) {
    U_val v = options.get(name);
    return v.isSymbol() ? v.getSymbolZ() : nullptr;
  }

  // Parses the phrase as the options say; checks the round trip.
  void parse(const char16_t* phrase, U_array** filter, U_array** group, U_array** keys, U_array** reversals,
             K_filterValueReader* reader, bool roundTrip) {
    // Used for both readings below; if only one dropped vacuous terms, the filters would differ
    // for that reason alone.
    bool vacuous = options.has(u":removeVacuous");
    K_filter::formattedRowFilter(filter, group, keys, reversals, phrase, columns, table(), reader, vacuous);
    if (!roundTrip) return;
    // The round trip writes the parts without display names or translation, reads that text again
    // with the same options and compares filter, sort keys and reversals. The group is read but
    // not compared.
    U_array* written = nullptr;
    if (K_filter::newReconstructedFilterPhraseFromParts(&written, *filter, *keys, *reversals, columns, nullptr, nullptr,
                                                        false) != Ok) {
      failure = u"the row filter does not write back";
      return;
    }
    U_array *f2 = nullptr, *g2 = nullptr, *k2 = nullptr, *r2 = nullptr;
    K_filter::formattedRowFilter(&f2, &g2, &k2, &r2, written->stringBuffer(), columns, table(), reader, vacuous);
    if (!U_val::equalDeep(U_val(*filter), U_val(f2)) || !U_val::equalDeep(U_val(*keys), U_val(k2)) ||
        !U_val::equalDeep(U_val(*reversals), U_val(r2))) {
      // Records the phrase as written and what it read back as, which runLine() adds to its
      // message.
      failure = std::u16string(u"round trip through ") + written->stringBuffer() + u" gives " +
                U::internStringified(U_val(f2));
    }
    releaseZ(written);
    releaseZ(f2);
    releaseZ(g2);
    releaseZ(k2);
    releaseZ(r2);
  }

  // Picks the operation by name; each branch returns, so only an unknown name reaches the end. The
  // input is the second element of the line, and its meaning depends on the operation.
  U_val run() {
    U_symbol* op = line->symbolAtIndexZ(0);
    U_val input = line->valAtIndex(1);
    // Null when the input is no text. Several operations use this to choose between reading a
    // phrase and taking the input as a filter already in list form.
    const char16_t* text = textOf(input);
    std::u16string name = op ? op->name_ : u"";
    // Lives on the stack for the whole run. Operations that can do without a reader get it only
    // with :reader; the column edits further down get it regardless.
    TestReader testReader(columns);
    K_filterValueReader* reader = options.has(u":reader") ? &testReader : nullptr;
    // rowText has to stay in scope, since rowTextArray is only a borrowed pointer into it.
    U_val rowText = newRowText(options.get(u":texts"), options.get(u":index"));
    U_array* rowTextArray = rowText.isArray() ? rowText.getArrayZ() : nullptr;
    U_val rowVal = options.get(u":row");
    U_map* row = rowVal.isMap() ? rowVal.getMapZ() : nullptr;

    // ---- Syntax ----
    if (name == u"split") {
      U_array* pieces = newList();
      K_filter::parseQuotedStringsAndReplaceCommas(pieces, text, options.has(u":keep"));
      return U_val(false, pieces);
    }
    if (name == u"space") {
      U_array* out = nullptr;
      K_filter::newAddSpacesAroundOperators(&out, text);
      return printedText(out);
    }
    if (name == u"lex") {
      U_array* out = nullptr;
      K_filter::newLexTokensAndTypesFromFilterPhrase(&out, text, table(), columns);
      return U_val(false, out);
    }
    if (name == u"classify") {
      U_array* out = newList();
      K_filter::parseUnknowns(out, text, columns);
      return U_val(false, out);
    }
    if (name == u"match") {
      uint32_t length = 0;
      U_symbol* found = nullptr;
      // No operator at the start is a result a case can expect, not a failure of the case.
      if (K_filter::matchOperatorAt(text, &length, &found, options.has(u":dash")) != Ok)
        return U_val(U::internSymbol(u"none"));
      return U_val::newArray({U_val(int(length)), U_val(found)});
    }
    if (name == u"quote") {
      U_array* out = U_array::newEmptyString();
      K_filter::appendFilterWord(out, text, options.has(u":force"));
      return printedText(out);
    }
    if (name == u"needsQuoting") return U_val(K_filter::needsQuoting(text));
    if (name == u"tokenSymbol") return U_val(K_filter::lexTokenSymbolFromEditableText(text));
    // An input that is no symbol is tested as a null symbol.
    if (name == u"isOperator")
      return U_val(
          K_filter::isNonDashNonLeftParenthesisRowFilterOperator(input.isSymbol() ? input.getSymbolZ() : nullptr));
    if (name == u"parse") {
      U_array *filter = nullptr, *group = nullptr, *keys = nullptr, *reversals = nullptr;
      // This operation always checks the round trip, so a case can fail here although its filter
      // prints as expected.
      parse(text, &filter, &group, &keys, &reversals, reader, true);
      U_val result;
      if (options.has(u":parts")) {
        result = U_val::newArray({U_val(filter), U_val(group), U_val(keys), U_val(reversals)});
      } else {
        result = U_val(filter);
      }
      // The result holds references of its own by now, so the four made by the parse can go.
      releaseZ(filter);
      releaseZ(group);
      releaseZ(keys);
      releaseZ(reversals);
      return result;
    }
    if (name == u"clause") {
      U_array* clause = K_filter::newTermsFromRowFilterClause(arrayOr(input), columns, reader);
      return U_val(false, clause);
    }
    if (name == u"term") {
      U_array* tokens = arrayOr(input);
      // The tokens are changed in place. They are borrowed from input, so returning input shows
      // the finished term.
      int status = K_filter::termFromTokens(tokens, columns, reader);
      return statusAnd(status, input);
    }
    if (name == u"vacuousClause") {
      // Also works in place, so the input itself is the result.
      K_filter::removeVacuousClauseTerms(arrayOr(input));
      return input;
    }

    // ---- Testing rows ----
    if (name == u"passes") {
      U_array* filter = arrayOr(input);
      U_array* parsed = nullptr;
      // Vacuous terms are kept here, so the row is tested against the phrase as it was read.
      if (text) K_filter::formattedRowFilter(&parsed, nullptr, nullptr, nullptr, text, columns, table(), reader, false);
      bool passes = K_filter::passesRowFilter(row, parsed ? parsed : filter, rowTextArray);
      releaseZ(parsed);
      return U_val(passes);
    }
    if (name == u"termPasses") return U_val(K_filter::passesRowFilterExpressionTerm(row, arrayOr(input), rowTextArray));
    if (name == u"valueListPasses") return U_val(K_filter::passesValueFilter(row, arrayOr(input), rowTextArray));
    if (name == u"left") {
      const char16_t* t = nullptr;
      U_val v;
      int status = K_filter::evaluateRowFilterTermLeftOperand(input, row, rowTextArray, &t, &v);
      if (status != Ok) return U_val(status);
      std::u16string column;
      // The text points into the row's text index and runs on into the next columns, so it is cut
      // at the tab that starts a separator: from "ab", separator, "c" only "ab" is kept.
      for (const char16_t* p = t; p && *p && *p != u'\t'; ++p) column.push_back(*p);
      // A null text prints as none, while an empty column prints as an empty text.
      return U_val::newArray({t ? newTextValN(column.data(), uint32_t(column.size())) : newTextOrNone(nullptr), v});
    }
    if (name == u"right") {
      const char16_t* t = nullptr;
      U_val v;
      int status = K_filter::evaluateRowFilterTermRightOperand(input, &t, &v);
      if (status != Ok) return U_val(status);
      return U_val::newArray({newTextOrNone(t), v});
    }
    if (name == u"comparable") {
      // A marker that shows whether the call wrote its output, also when it fails.
      U_val v(U::internSymbol(u"untouched"));
      int status = K_filter::comparableValue(input, &v);
      return statusAnd(status, v);
    }
    if (name == u"inEditGroup") return U_val(K_filter::rowIsInEditGroup(row, arrayOr(input)));
    if (name == u"keep") {
      U_val rows = options.get(u":rows");
      // Stays null without :rowTexts; otherwise it gets one text index for each row's list of
      // column texts.
      U_array* texts = nullptr;
      if (U_array* lists = listOf(options.get(u":rowTexts"))) {
        texts = newList();
        for (uint32_t i = 0; i < lists->length(); ++i) texts->push(newRowText(lists->valAtIndex(i), U_val()));
      }
      // Rows are taken out of the list in place, so the list from the options is returned.
      K_filter::keepRowsPassingFilter(arrayOr(rows), arrayOr(input), texts);
      releaseZ(texts);
      return rows;
    }
    if (name == u"usesTexts") {
      U_array* parsed = nullptr;
      if (text) K_filter::formattedRowFilter(&parsed, nullptr, nullptr, nullptr, text, columns, table(), reader, false);
      bool uses = K_filter::rowFilterUsesRowTexts(parsed ? parsed : arrayOr(input));
      releaseZ(parsed);
      return U_val(uses);
    }

    // ---- Writing back ----
    if (name == u"write") {
      U_array *filter = nullptr, *group = nullptr, *keys = nullptr, *reversals = nullptr;
      U_array* names = listOf(options.get(u":displayNames"));
      if (text) {
        // With display names the round trip check is skipped, as the case is then about the text
        // written below.
        parse(text, &filter, &group, &keys, &reversals, reader, !names);
      } else {
        filter = arrayOr(input);
        // These lists are borrowed from the case, whereas parse() hands over new ones. Retaining
        // them lets the releases below serve both branches.
        if (filter) filter->retain();
        keys = listOf(options.get(u":sort"));
        reversals = listOf(options.get(u":reversals"));
        if (keys) keys->retain();
        if (reversals) reversals->retain();
      }
      U_array* out = nullptr;
      int status = K_filter::newReconstructedFilterPhraseFromParts(&out, filter, keys, reversals, columns, names,
                                                                   table(), names != nullptr);
      releaseZ(filter);
      releaseZ(group);
      releaseZ(keys);
      releaseZ(reversals);
      if (status != Ok) return U_val(status);
      return printedText(out);
    }
    // Both are null if not given; they serve the two operations that follow.
    U_array* symbols = listOf(options.get(u":symbols"));
    U_array* indexes = listOf(options.get(u":indexes"));
    if (name == u"extract") {
      U_array *extracted = nullptr, *remaining = nullptr;
      int status = K_filter::newExtractionFromRowFilterWithExtractables(&extracted, &remaining, arrayOr(input), symbols,
                                                                        indexes);
      if (status != Ok) return U_val(status);
      U_val result = U_val::newArray({U_val(extracted), U_val(remaining)});
      releaseZ(extracted);
      releaseZ(remaining);
      return result;
    }
    if (name == u"colliding") {
      // Changes the filter in place, like the clause operation above.
      K_filter::removeCollidingExtractables(arrayOr(input), symbols, indexes);
      return input;
    }
    if (name == u"vacuous") {
      U_array* parsed = nullptr;
      if (text) K_filter::formattedRowFilter(&parsed, nullptr, nullptr, nullptr, text, columns, table(), reader, false);
      // The value takes over the parsed filter, so there is no release here as there is after the
      // other parses.
      U_val filter = parsed ? U_val(false, parsed) : input;
      // Adds the extra elements before the removal, so a case can combine a phrase with parts
      // given as lists.
      if (U_array* extra = listOf(options.get(u":append"))) arrayOr(filter)->extend(extra);
      K_filter::removeVacuousValueFilterTerms(arrayOr(filter));
      return filter;
    }
    if (name == u"merge") {
      // The terms of :other are added to the input, which is returned with the status to show the
      // merged filter.
      int status = K_filter::appendFirstClauseTerms(arrayOr(input), listOf(options.get(u":other")));
      return statusAnd(status, input);
    }

    // ---- Column value edits (always with the reader) ----
    U_array* term = arrayOr(input);
    U_val value = options.get(u":value");
    U_val itemVal = options.get(u":item");
    // A missing item means the first one, index 0.
    uint32_t item = itemVal.isInt() ? uint32_t(itemVal.getIntZ()) : 0;
    if (name == u"toggle") {
      int status = K_filter::toggleColumnValueFilter(term, &testReader, symbolOption(u":column"), value,
                                                     options.has(u":add"), options.has(u":keepOthers"));
      return statusAnd(status, input);
    }
    if (name == u"addValue")
      return statusAnd(K_filter::addTermValue(term, value, &testReader, columnIndex(), options.has(u":replaceAll")),
                       input);
    if (name == u"removeValue")
      return statusAnd(K_filter::removeTermValue(term, item, &testReader, columnIndex()), input);
    if (name == u"setValue")
      return statusAnd(K_filter::setTermValue(term, item, value, &testReader, columnIndex()), input);
    if (name == u"toText") return statusAnd(K_filter::convertTermToTextForm(term, columnIndex()), input);
    if (name == u"toValue") return statusAnd(K_filter::convertTermToValueForm(term, &testReader, columnIndex()), input);
    if (name == u"readNumeric") {
      // The marker again, to show whether a text that does not read as a number leaves the output
      // alone.
      U_val v(U::internSymbol(u"untouched"));
      int status = K_filter::readNumericCellText(text, &testReader, columnIndex(), &v);
      return statusAnd(status, v);
    }
    if (name == u"findTerm") {
      // The term found is not new, so the value adds a reference and nothing is released here.
      U_array* found = K_filter::findColumnTerm(term, symbolOption(u":column"), columnIndex());
      return found ? U_val(found) : U_val(U::internSymbol(u"none"));
    }
    if (name == u"hasTerm") return U_val(K_filter::hasColumnTerm(term, symbolOption(u":column"), columnIndex()));
    if (name == u"findValue") {
      uint32_t n = 0;
      int status = K_filter::findTermValue(&n, term, value, &testReader, columnIndex());
      // The index is shown only on success; a failed search would otherwise print 0 and look like
      // a match on the first value.
      return statusAnd(status, status == Ok ? U_val(int(n)) : U_val(U::internSymbol(u"none")));
    }
    if (name == u"numValues") return U_val(int(K_filter::numTermValues(term)));
    if (name == u"isAll") return U_val(K_filter::isTermValueAll(term, item));
    if (name == u"allValue") return K_filter::newAllValue(nullptr);
    if (name == u"numFirstClauseTerms") return U_val(int(K_filter::numFirstClauseTerms(term)));
    if (name == u"columnSymbolOf") {
      U_symbol* s = K_filter::columnSymbolOfFirstClauseTerm(item, term, columns);
      return s ? U_val(s) : U_val(U::internSymbol(u"none"));
    }
    if (name == u"hasClauses") return U_val(K_filter::hasClauses(term));
    if (name == u"operation") {
      U_val code = options.get(u":code");
      U_array* filter = term;
      // The call gets the address of the pointer and may put another filter there. Holding a
      // reference first means that whatever is in filter afterwards can be released below.
      if (filter) filter->retain();
      int status = K_filter::modifyRowFilterForOperation(&filter, code.isInt() ? code.getIntZ() : 0, columnIndex(),
                                                         symbolOption(u":column"), listOf(options.get(u":values")),
                                                         columns, &testReader);
      // A filter that ends up null prints as none.
      U_val result = statusAnd(status, filter ? U_val(filter) : U_val(U::internSymbol(u"none")));
      releaseZ(filter);
      return result;
    }
    if (name == u"appendTerm")
      return statusAnd(K_filter::appendColumnTermToFirstClause(term, symbolOption(u":column"), symbolOption(u":op"),
                                                               listOf(options.get(u":values")), columns, &testReader),
                       input);
    if (name == u"removeTerms")
      return statusAnd(K_filter::removeColumnTermsFromFirstClause(term, columnIndex(), symbolOption(u":column"),
                                                                  options.has(u":keepValueLists")),
                       input);
    if (name == u"valueTexts" || name == u"valuesPhrase") {
      // The wording for an all value; a case can replace it, and the default is "all".
      const char16_t* all = textOf(options.get(u":allText"));
      U_array* out = nullptr;
      int status = name == u"valueTexts" ? K_filter::newTermValueTexts(&out, term, all ? all : u"all")
                                         : K_filter::newTermValuesPhrase(&out, term, all ? all : u"all");
      if (status != Ok) return U_val(status);
      // The first operation makes a list of texts and the second a single text, so they print by
      // different routes.
      return name == u"valueTexts" ? U_val(false, out) : printedText(out);
    }
    // Makes a misspelled operation fail the case, even if the expected text is what an undefined
    // result prints.
    failure = u"unknown operation " + name;
    return U_val();
  }
};

}  // namespace

// Returns Ok for a case that passes and for blank lines and those starting with #; otherwise 1,
// with the reason in *message if the caller wants one.
int runLine(const char16_t* line, std::u16string* message) {
  // Line ends and trailing spaces are cut so they do not count as expected text. A case with
  // nothing after its arrow therefore loses the arrow's last space and is reported as having none.
  std::u16string l(line ? line : u"");
  while (!l.empty() && (l.back() == u'\r' || l.back() == u'\n' || l.back() == u' ')) l.pop_back();
  size_t start = l.find_first_not_of(u" \t");
  if (start == std::u16string::npos || l[start] == u'#') return Ok;
  // The last arrow splits the line, so the input may contain arrows but the expected result may
  // not.
  size_t arrow = l.rfind(kArrow);
  if (arrow == std::u16string::npos) {
    if (message) *message = u"no \u2192 in the case: " + l;
    return 1;
  }
  std::u16string expected = l.substr(arrow + std::char_traits<char16_t>::length(kArrow));
  // The brackets turn the case into one list: parse "x" :parts is read as [parse "x" :parts].
  U_val parts = U::read((u"[" + l.substr(0, arrow) + u"]").c_str());
  U_array* values = listOf(parts);
  // An input is required even for an operation that ignores it, such as allValue, which needs some
  // placeholder there.
  if (!values || values->length() < 2 || !values->valAtIndex(0).isSymbol()) {
    if (message) *message = u"the case does not read: " + l;
    return 1;
  }
  // The options start at index 2. The runner only borrows values, so parts has to stay alive until
  // the result is printed.
  Runner runner{values, Options{values, 2}, nullptr, {}};
  U_val columns = runner.options.get(u":columns");
  // Held in a variable because the runner borrows its array; it puts pineapple at index 0 and
  // apple at index 1.
  U_val defaultColumns = U::read(u"[pineapple apple]");
  runner.columns = listOf(columns) ? listOf(columns) : listOf(defaultColumns);
  U_val result = runner.run();
  // Results are compared in printed form, so the expected text must match the printer's spacing
  // and quoting exactly.
  std::u16string printed = U::internStringified(result);
  if (runner.failure.empty() && printed == expected) return Ok;
  if (message) {
    *message = l + u"\n  gave " + printed;
    // The round trip's reason goes on a line of its own, after the result, which may itself be
    // right.
    if (!runner.failure.empty()) *message += u"\n  " + runner.failure;
  }
  return 1;
}

// Runs every line even after a failure and returns how many failed, so 0 means all passed. A line
// that does not read counts as a failure; blank and comment lines do not.
int runLines(const char16_t* const* lines, size_t count) {
  int failures = 0;
  for (size_t i = 0; i < count; ++i) {
    std::u16string message;
    if (runLine(lines[i], &message) != Ok) {
      U_LOG(u"self-test check failed: filter case ~p", U_val(U::internString(message.c_str())));
      ++failures;
    }
  }
  return failures;
}

}  // namespace K_filterCases
