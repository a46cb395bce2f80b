// Operations on filter phrases with the table's own columns: filtering on
// the values of the selected cells, dropping a column's filter, replacing the
// edit group or the sort, moving the terms of selector columns from one
// phrase to another, and a phrase's parts. Each parses the phrase against the
// column keys and the column name table, changes the parsed filter with
// K_filter's rewrites and writes it back; the result is a new phrase text,
// and the table itself is never changed here (setting the phrase is the
// caller's step).
#include "k/table/k_table_phrase_ops.h"

#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Takes the addresses of the pointers, so one call on an error path can list each local array,
// including those still null because the failing step never filled them.
void releaseAll(std::initializer_list<U_array**> arrays) {
  for (U_array** a : arrays) U::releaseArray(a);
}

// Hands the new array to *out, or releases it when nobody asked.
void handOver(U_array** out, U_array* a) {
  if (out) *out = a;
  else if (a) U::releaseArray(&a);
}

// The edit group is recognised only as the last two entries, the editGroup symbol and then its
// list. For [clause, editGroup, list] the length is 3 and the symbol is looked for at index 1. A
// null or shorter array has no group, so whatever adds clauses must keep the pair at the end.
bool isEditGroupPair(U_array* clauses) {
  uint32_t n = clauses ? clauses->length() : 0;
  return n >= 2 && clauses->valAtIndex(n - 2).isSymbol() &&
         clauses->valAtIndex(n - 2).getSymbolZ() == S::editGroup.get();
}

// Takes the trailing editGroup and its list off the clauses (a new array
// holding the two, or null when there was none).
U_array* newDetachedEditGroup(U_array* clauses) {
  // Null here also means the clauses were left as they were. Otherwise they are shortened in place
  // and the caller has to release the pair.
  if (!isEditGroupPair(clauses)) return nullptr;
  uint32_t n = clauses->length();
  U_array* pair = clauses->newSlice(n - 2, n);
  clauses->setLength(n - 2);
  return pair;
}

// Accepts a null pair and then does nothing, so callers can pass on what newDetachedEditGroup
// returned without testing it. The pair array itself stays with the caller, who still releases it.
void reattachEditGroup(U_array* clauses, U_array* pair) {
  for (uint32_t i = 0; pair && i < pair->length(); ++i) clauses->push(pair->valAtIndex(i));
}

}  // namespace

U_array* K_tablePhraseOps::newSortFilterPhrase(const char16_t* text) {
  // A null text is formatted as an empty one, so the caller gets a phrase in either case.
  return U::format(u"sort( ~p )", U_val(U::internString(text ? text : u"")));
}

int K_tablePhraseOps::formattedRowFilterOfPhrase(U_array** out, const char16_t* phrase) {
  if (!phrase) return 1;
  // The parser is handed the column keys and the translation table below, so both are brought up
  // to date before they are read.
  table_.updateTemplate();
  table_.updateColumnNameTable();
  U_array* clauses = nullptr;
  if (K_filter::formattedRowFilter(&clauses, nullptr, nullptr, nullptr, phrase, table_.columnKeys(),
                                   table_.translationTable(), &table_, false) != Ok) {
    // A failed parse may already have filled the array, so it is released here and *out keeps its
    // old value.
    U::releaseArray(&clauses);
    return 1;
  }
  handOver(out, clauses);
  return Ok;
}

// Parses the phrase into its clauses, sort keys and reversals (new arrays).
int K_tablePhraseOps::parsePhraseParts(const char16_t* phrase, U_array** clauses, U_array** keys, U_array** reversals) {
  if (!phrase) return 1;
  table_.updateTemplate();
  table_.updateColumnNameTable();
  // Parsing goes into locals, and the caller's pointers are written only after success. An output
  // passed as null has its array released by handOver.
  U_array *c = nullptr, *k = nullptr, *r = nullptr;
  if (K_filter::formattedRowFilter(&c, nullptr, &k, &r, phrase, table_.columnKeys(), table_.translationTable(), &table_,
                                   false) != Ok) {
    releaseAll({&c, &k, &r});
    return 1;
  }
  handOver(clauses, c);
  handOver(keys, k);
  handOver(reversals, r);
  return Ok;
}

// The inverse of parsePhraseParts: clauses, sort keys and reversals become one phrase text. It
// reads the user translation table, while parsing uses translationTable().
int K_tablePhraseOps::writePhraseBack(U_array** out, U_array* clauses, U_array* keys, U_array* reversals,
                                      bool useDisplayNames) {
  table_.updateTemplate();
  table_.updateColumnNameTable();
  U_array* text = nullptr;
  if (K_filter::newReconstructedFilterPhraseFromParts(&text, clauses, keys, reversals, table_.columnKeys(),
                                                      table_.columnNames(), table_.userTranslationTable(),
                                                      useDisplayNames) != Ok) {
    U::releaseArray(&text);
    return 1;
  }
  handOver(out, text);
  return Ok;
}

int K_tablePhraseOps::reconstructedFilterPhrase(U_array** out, U_array* clauses, bool useDisplayNames) {
  // Null keys and reversals mean that only the clauses reach the writer. A caller that wants to
  // keep a phrase's sort has to go through writePhraseBack with the parsed sort parts, as
  // newModifiedFilterPhrase does.
  return writePhraseBack(out, clauses, nullptr, nullptr, useDisplayNames);
}

U_array* K_tablePhraseOps::newRowsPassingFilter(U_array* clauses) {
  table_.update();
  table_.updateFilterTextIndexes();
  U_array* store = table_.storeRowsArray();
  // The filter below removes rows from the array it is given, so it works on a clone and the row
  // store keeps its own. Without a store the result is an empty array, not null.
  U_array* rows = store ? store->newClone() : new U_array;
  // Null or empty clauses filter nothing, and the clone goes back with all the store's rows.
  if (clauses && clauses->length()) {
    U_array* indexes = table_.filterTextIndexesArray();
    // The text indexes are matched to the rows by position, so they are used only when both arrays
    // have the same length. With 100 rows and 99 indexes null is passed and the filter runs
    // without them.
    U_array* texts = indexes && indexes->length() == rows->length() ? indexes : nullptr;
    K_filter::keepRowsPassingFilter(rows, clauses, texts);
  }
  return rows;
}

U_array* K_tablePhraseOps::newRowsPassingFilterPhrase(const char16_t* phrase) {
  table_.updateTemplate();
  table_.updateColumnNameTable();
  U_array* clauses = nullptr;
  bool parsed = phrase && K_filter::formattedRowFilter(&clauses, nullptr, nullptr, nullptr, phrase, table_.columnKeys(),
                                                       table_.translationTable(), &table_, true) == Ok;
  // A null phrase or one that does not parse is treated as no filter: the caller gets all the rows
  // and no error.
  U_array* rows = newRowsPassingFilter(parsed ? clauses : nullptr);
  U::releaseArray(&clauses);
  return rows;
}

// Splits parsed clauses into the selector columns' value lists (one clause,
// in *selectorTerms) and the rest; the rest keeps the edit group.
int K_tablePhraseOps::splitSelectorClauses(U_array* clauses, bool removeColliding, U_array** rest,
                                           U_array** selectorTerms) {
  table_.updateTemplate();
  // The edit group is taken off so that the extraction sees only filter clauses. It goes back on
  // the input straight after the call, before the status is looked at, so the caller's array has
  // its group again on failure too.
  U_array* group = newDetachedEditGroup(clauses);
  U_array *extracted = nullptr, *remaining = nullptr;
  int status = K_filter::newExtractionFromRowFilterWithExtractables(
      &extracted, &remaining, clauses, table_.selectorColumnKeys(), table_.selectorColumnIndexes());
  reattachEditGroup(clauses, group);
  if (status != Ok) {
    releaseAll({&group, &extracted, &remaining});
    return 1;
  }
  // The extracted value lists as one clause.
  U_array* terms = new U_array;
  // The lists of all extracted clauses are flattened into one. If they are [a, b] and [c], the
  // clause is [a, b, c] and terms holds that single entry. With nothing extracted, terms stays an
  // empty array, which newPhraseWithoutColumnSelectorTerms tests for.
  U_array* clause = new U_array;
  for (uint32_t c = 0; c < extracted->length(); ++c) {
    U_array* from = extracted->arrayAtIndexZ(c);
    for (uint32_t k = 0; k < from->length(); ++k) clause->push(from->valAtIndex(k));
  }
  if (clause->length()) terms->pushArray(clause);
  U::releaseArray(&clause);
  U::releaseArray(&extracted);
  if (removeColliding)
    K_filter::removeCollidingExtractables(terms, table_.selectorColumnKeys(), table_.selectorColumnIndexes());
  // The rest was built while the group was off, so it gets the pair here, at its end where
  // isEditGroupPair looks for it.
  reattachEditGroup(remaining, group);
  U::releaseArray(&group);
  handOver(rest, remaining);
  handOver(selectorTerms, terms);
  return Ok;
}

// Parses the phrase, splits it and, if asked, writes the rest back as text. The three outputs are
// set only once every step has succeeded, so a failure leaves them untouched and nothing for the
// caller to release.
int K_tablePhraseOps::splitSelectorTerms(const char16_t* phrase, bool removeColliding, bool useDisplayNames,
                                         U_array** rest, U_array** restPhrase, U_array** selectorTerms) {
  U_array* clauses = nullptr;
  if (formattedRowFilterOfPhrase(&clauses, phrase) != Ok) return 1;
  U_array *r = nullptr, *terms = nullptr;
  int status = splitSelectorClauses(clauses, removeColliding, &r, &terms);
  U::releaseArray(&clauses);
  if (status != Ok) return 1;
  U_array* text = nullptr;
  // The text is built only when restPhrase is given; a caller that goes on changing the rest
  // passes null and writes the phrase itself at the end.
  if (restPhrase && reconstructedFilterPhrase(&text, r, useDisplayNames) != Ok) {
    releaseAll({&r, &terms});
    return 1;
  }
  handOver(rest, r);
  handOver(restPhrase, text);
  handOver(selectorTerms, terms);
  return Ok;
}

int K_tablePhraseOps::newPhraseWithSelectorTermsOf(U_array** out, const char16_t* fromPhrase,
                                                   const char16_t* intoPhrase, bool removeColliding,
                                                   bool useDisplayNames) {
  // Both phrases are split, their selector terms are joined, and the joined terms are put back
  // into the rest of the into-phrase. The rest of the from-phrase is dropped, its edit group
  // included.
  U_array *fromTerms = nullptr, *intoRest = nullptr, *intoTerms = nullptr;
  if (splitSelectorTerms(fromPhrase, false, useDisplayNames, nullptr, nullptr, &fromTerms) != Ok) return 1;
  if (splitSelectorTerms(intoPhrase, false, useDisplayNames, &intoRest, nullptr, &intoTerms) != Ok) {
    U::releaseArray(&fromTerms);
    return 1;
  }
  // The into-phrase's own selector terms first, then the from-phrase's.
  int status = K_filter::appendFirstClauseTerms(intoTerms, fromTerms);
  // Both splits above keep colliding terms, because collisions between the two phrases can be
  // found only after the lists are joined.
  if (status == Ok && removeColliding)
    status =
        K_filter::removeCollidingExtractables(intoTerms, table_.selectorColumnKeys(), table_.selectorColumnIndexes());
  // The pair must stay last, so it is off while terms are appended. A rest of [clause, editGroup,
  // list] shrinks to one entry, takes the terms, and then gets the two entries back.
  U_array* group = newDetachedEditGroup(intoRest);
  if (status == Ok) status = K_filter::appendFirstClauseTerms(intoRest, intoTerms);
  reattachEditGroup(intoRest, group);
  U_array* text = nullptr;
  if (status == Ok) status = reconstructedFilterPhrase(&text, intoRest, useDisplayNames);
  releaseAll({&fromTerms, &intoRest, &intoTerms, &group});
  if (status != Ok) return 1;
  handOver(out, text);
  return Ok;
}

// Splits off the selector terms, removes those of one column, or of all columns when column is
// negative, and puts what is left back into the rest of the phrase.
int K_tablePhraseOps::newPhraseWithoutColumnSelectorTerms(U_array** out, const char16_t* phrase, int32_t column,
                                                          bool useDisplayNames) {
  U_array *rest = nullptr, *terms = nullptr;
  if (splitSelectorTerms(phrase, true, useDisplayNames, &rest, nullptr, &terms) != Ok) return 1;
  int status = Ok;
  // Works on terms, not on rest, so clauses outside the selector columns' value lists are not
  // touched by the removal.
  auto removeColumn = [&](uint32_t index) {
    U_symbol* key = nullptr;
    if (table_.columnKeyAt(index, &key) != Ok) return 1;
    // The selector terms are value lists only; once they are gone there is
    // nothing left to remove.
    if (!terms->length()) return int(Ok);
    return K_filter::removeColumnTermsFromFirstClause(terms, index, key, false);
  };
  if (column >= 0) {
    U_symbol* key = nullptr;
    // A single column that has no key makes the whole call fail, whereas the loop over all columns
    // below skips such a column and carries on.
    status = table_.columnKeyAt(uint32_t(column), &key) == Ok ? removeColumn(uint32_t(column)) : 1;
  } else {
    for (uint32_t i = 0; i < table_.numColumns() && status == Ok; ++i) {
      U_symbol* key = nullptr;
      if (table_.columnKeyAt(i, &key) == Ok) status = removeColumn(i);
    }
  }
  U_array* group = status == Ok ? newDetachedEditGroup(rest) : nullptr;
  if (status == Ok) status = K_filter::appendFirstClauseTerms(rest, terms);
  // After a failed removal the group was never detached and is null, so this changes nothing.
  if (rest) reattachEditGroup(rest, group);
  U_array* text = nullptr;
  if (status == Ok) status = reconstructedFilterPhrase(&text, rest, useDisplayNames);
  releaseAll({&rest, &terms, &group});
  if (status != Ok) return 1;
  handOver(out, text);
  return Ok;
}

// Gives the values of the column's term as text under the column's translated name. It fails
// without writing *out when the key is not a column, the clauses hold no term for it, or the name
// is missing.
int K_tablePhraseOps::newColumnTermText(U_array** out, U_symbol* key, U_array* clauses) {
  uint32_t column = 0;
  if (!key || table_.columnIndexOfKey(key, &column) != Ok) return 1;
  U_array* term = K_filter::findColumnTerm(clauses, key, column);
  const char16_t* name = table_.translatedColumnName(key);
  if (!term || !name) return 1;
  U_array* text = nullptr;
  if (K_filter::newTermValuesPhrase(&text, term, name) != Ok) return 1;
  handOver(out, text);
  return Ok;
}

// The formatted cell of the column in every row the operation applies to: the
// selected rows when the row is selected, the box's rows when the cell lies
// in the box, else the row alone.
U_array* K_tablePhraseOps::newOperationCellTexts(int32_t column, int32_t row, U_symbol* key) {
  U_array* texts = new U_array;
  table_.update();
  U_array* rows = table_.assembledRows();
  auto push = [&](int32_t r) {
    // A row outside the assembled rows, or one without a map, adds no text, so the result can be
    // shorter than the number of rows gone through.
    U_map* shown = rows && r >= 0 && uint32_t(r) < rows->length() ? rows->mapAtIndexZ(uint32_t(r)) : nullptr;
    if (shown) texts->push(table_.formattedCellValue(shown, uint32_t(column), shown->valAtKey(key)));
  };
  // An invalid row gives an empty array, never null; the caller owns the array in all cases.
  if (!rows || row < 0 || uint32_t(row) >= rows->length()) return texts;
  // Row selection is tested before the box, so a selected row wins even if its cell also lies in
  // the box.
  if (table_.assembledRowSelected(uint32_t(row))) {
    for (uint32_t r = 0; r < rows->length(); ++r)
      if (table_.assembledRowSelected(r)) push(int32_t(r));
  } else if (table_.isCellInBox(column, row)) {
    int32_t left = -1, top = -1, width = 0, height = 0;
    table_.boxBounds(&left, &top, &width, &height);
    // Only the box's vertical extent counts: top 2 and height 3 give rows 2, 3 and 4. A box
    // several columns wide still yields texts from the one column asked for.
    for (int32_t r = top; r < top + height; ++r) push(r);
  } else {
    push(row);
  }
  return texts;
}

// The changes are applied in a fixed order to one parsed filter: edit group, sort, the given
// values, then the operation on the cells. Each is optional, and the first failure skips those
// after it, but the cleanup at the end still runs.
int K_tablePhraseOps::newModifiedFilterPhrase(U_array** out, const char16_t* phrase, bool replaceEditGroup,
                                              U_array* editGroup, bool replaceSort, U_array* sortKeys,
                                              U_array* sortReversals, int operation, int32_t column, int32_t row,
                                              U_array* values, U_symbol* valuesKey, bool useDisplayNames) {
  U_array *clauses = nullptr, *keys = nullptr, *reversals = nullptr;
  if (parsePhraseParts(phrase, &clauses, &keys, &reversals) != Ok) return 1;
  int status = Ok;
  if (replaceEditGroup) {
    if (!clauses) {
      status = 1;
    } else {
      // An empty edit group counts as none, and replacing with none removes the pair. From
      // [clause, editGroup, old], a given group overwrites index 2, while an empty one cuts the
      // length to 1. The list is cloned, so the caller's array does not become part of the
      // clauses.
      bool given = editGroup && editGroup->length();
      if (isEditGroupPair(clauses)) {
        if (given) clauses->setAtIndex(clauses->length() - 1, U_val(false, editGroup->newClone()));
        else clauses->setLength(clauses->length() - 2);
      } else if (given) {
        clauses->pushSymbol(S::editGroup.get());
        clauses->push(U_val(false, editGroup->newClone()));
      }
    }
  }
  // Replacing with null sort keys drops the sort. Without replaceSort the keys and reversals
  // parsed from the phrase are written back.
  if (status == Ok && replaceSort) {
    U::releaseArray(&keys);
    U::releaseArray(&reversals);
    keys = sortKeys ? sortKeys->newClone() : nullptr;
    reversals = sortReversals ? sortReversals->newClone() : nullptr;
  }
  uint32_t valuesColumn = 0;
  // A valuesKey that is not a column is passed over without an error, and the phrase is still
  // rebuilt. The clauses go in by address, so the rewrite can replace the array.
  if (status == Ok && values && valuesKey && table_.columnIndexOfKey(valuesKey, &valuesColumn) == Ok)
    status = K_filter::modifyRowFilterForOperation(&clauses, 2, valuesColumn, valuesKey, values, table_.columnKeys(),
                                                   &table_);
  if (status == Ok && operation != 0) {
    U_symbol* key = nullptr;
    // A negative column, or one without a key, becomes -1. The operation still runs, with no cell
    // texts.
    if (column < 0 || table_.columnKeyAt(uint32_t(column), &key) != Ok) column = -1;
    U_array* texts = column >= 0 ? newOperationCellTexts(column, row, key) : new U_array;
    status = K_filter::modifyRowFilterForOperation(&clauses, operation, uint32_t(column), key, texts,
                                                   table_.columnKeys(), &table_);
    U::releaseArray(&texts);
  }
  // The result is written, parsed again and written a second time, to check that the text survives
  // its own parser. A difference between the two texts is only logged, and a failed second pass
  // does not fail the call.
  U_array *pass1 = nullptr, *pass2 = nullptr;
  if (status == Ok && writePhraseBack(&pass1, clauses, keys, reversals, useDisplayNames) == Ok) {
    U_array *clauses2 = nullptr, *keys2 = nullptr, *reversals2 = nullptr;
    if (parsePhraseParts(pass1->stringBuffer(), &clauses2, &keys2, &reversals2) == Ok)
      writePhraseBack(&pass2, clauses2, keys2, reversals2, useDisplayNames);
    releaseAll({&clauses2, &keys2, &reversals2});
    if (pass2 && !U_array::equal(pass1, pass2)) {
      U_LOG(u"WARNING: reconstructed filterPhrase produces different filter");
      U_LOG(u"~p", U_val(U::internString(phrase)));
      U_LOG(u"filterPass1 = ~p", U_val(pass1));
      U_LOG(u"reconstructedPhrasePass1 = ~p", U_val(pass1));
      U_LOG(u"reconstructedPhrasePass2 = ~p", U_val(pass2));
    }
  }
  releaseAll({&clauses, &keys, &reversals});
  // The second text is preferred and the first is the fallback. Both are null if a step above or
  // the first write failed, and then the call returns 1.
  U_array* result = pass2 ? pass2 : pass1;
  if (pass2) U::releaseArray(&pass1);
  if (!result) return 1;
  handOver(out, result);
  return Ok;
}

// ---- Phrase parts ---------------------------------------------------------------------

int K_tablePhraseOps::editGroupAndSortFromFilterPhrase(const char16_t* phrase, U_val* outEditGroup, U_val* outKeys,
                                                       U_val* outReversals) {
  if (!phrase) return 1;
  table_.updateTemplate();
  table_.updateColumnNameTable();
  U_array *rowFilter = nullptr, *editGroup = nullptr, *keys = nullptr, *reversals = nullptr;
  int status = K_filter::formattedRowFilter(&rowFilter, &editGroup, &keys, &reversals, phrase, table_.columnKeys(),
                                            table_.translationTable(), &table_, false);
  // The parser delivers the clauses along with the other parts, but they are not wanted here and
  // are released whether or not the parse succeeded.
  U::releaseArray(&rowFilter);
  if (status != Ok) {
    U::releaseArray(&editGroup);
    U::releaseArray(&keys);
    U::releaseArray(&reversals);
    return 1;
  }
  // A part the phrase does not have comes back as an empty array, so after Ok the caller can read
  // lengths without a null test. On failure the outputs keep their old values.
  U_val group(false, editGroup ? editGroup : new U_array);
  U_val k(false, keys ? keys : new U_array);
  U_val r(false, reversals ? reversals : new U_array);
  if (outEditGroup) *outEditGroup = group;
  if (outKeys) *outKeys = k;
  if (outReversals) *outReversals = r;
  return Ok;
}

int K_tablePhraseOps::sortFromFilterPhrase(const char16_t* phrase, U_val* outKeys, U_val* outReversals) {
  // The edit group is parsed as well but not handed out; failure and empty results are as in the
  // call it forwards to.
  return editGroupAndSortFromFilterPhrase(phrase, nullptr, outKeys, outReversals);
}
