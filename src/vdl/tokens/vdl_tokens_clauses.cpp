// Token-list operations of the clause parsers: property values of the first
// token that has them, extraction by property, the phrases of a clause and
// the in-place token conversions the shell and star builders apply. Lists and
// phrase lists change in place where an operation says so; new lists are new
// arrays.
#include "vdl/tokens/vdl_tokens.h"

#include "u/value/u_symbols.h"

// Selects, counts and replaces tokens by the properties their dictionary entries hold, asking
// tokenHasProperty and tokenProperty about one token at a time. Extraction, convertCountedSalutes
// and convertToTipColors change the arrays they are handed, so every holder of those arrays sees
// the result; the other functions only read their input. Extraction gives back the removed tokens
// in text order and leaves the rest in theirs.
U_val Vdl_tokens::newExtractedTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  U_val extracted = U_val::newArray();
  uint32_t write = 0;
  for (uint32_t read = 0; read < list->length(); ++read) {
    U_val token = list->valAtIndex(read);
    if (tokenHasProperty(vocab, token, property)) {
      extracted.push(token);
    } else {
      // Kept tokens slide down over the gaps: extracting b from [a b c] moves c to index 1, and
      // setLength then cuts the stale last slot.
      if (write != read) list->setAtIndex(write, token);
      ++write;
    }
  }
  list->setLength(write);
  return extracted;
}

int Vdl_tokens::getFirstPropertyValue(const Vdl_vocabulary& vocab, U_val* out, const U_val& tokens,
                                      U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i)
    if (tokenProperty(vocab, list->valAtIndex(i), property, out) == Ok) return Ok;
  return 1;
}

U_val Vdl_tokens::firstPropertyValue(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_val value;
  // The result code is dropped here; a caller that must know whether a token had the property
  // needs getFirstPropertyValue.
  getFirstPropertyValue(vocab, &value, tokens, property);
  return value;
}

int Vdl_tokens::numPhrasesBeforeReport(const Vdl_vocabulary& vocab, const U_val& phrases, int start) {
  U_array* list = phrases.getArrayZ();
  int n = int(list->length());
  if (start < 0 || start >= n) return 0;
  int count = 0;
  for (int i = start; i < n; ++i) {
    ++count;
    // Looks one phrase ahead, so the phrase at start is counted even if it implies a report
    // itself. With four phrases and a report only at index 2, start 0 gives 2, and start 2 also
    // gives 2.
    if (i + 1 < n && hasTokenWithProperty(vocab, list->valAtIndex(uint32_t(i + 1)), S::impliesReport.get())) break;
  }
  return count;
}

void Vdl_tokens::convertCountedSalutes(const Vdl_vocabulary& vocab, const U_val& clauses) {
  U_array* list = clauses.getArrayZ();
  // Begins at 1: the first clause is never converted.
  for (uint32_t c = 1; c < list->length(); ++c) {
    U_val clause = list->valAtIndex(c);
    // One token with numTimes anywhere in the clause opens all of its tokens to conversion.
    if (!hasTokenWithProperty(vocab, clause, S::numTimes.get())) continue;
    U_array* tokens = clause.getArrayZ();
    for (uint32_t i = 0; i < tokens->length(); ++i) {
      U_val converted;
      if (tokenProperty(vocab, tokens->valAtIndex(i), S::saluteConvertsTo.get(), &converted) == Ok)
        tokens->setAtIndex(i, converted);
    }
  }
}

bool Vdl_tokens::clauseImpliesTrail(const Vdl_vocabulary& vocab, const U_val& clause) {
  if (hasTokenWithProperty(vocab, clause, S::clauseScopeImpliesFountainParticlesLeavePassiveTrails.get())) return true;
  return hasTokenWithProperty(vocab, clause, S::impliesTrail.get());
}

void Vdl_tokens::convertToTipColors(const Vdl_vocabulary& vocab, const U_val& phrases) {
  U_array* list = phrases.getArrayZ();
  for (uint32_t p = 0; p < list->length(); ++p) {
    // The phrase arrays are shared with the outer list, so writing into them is enough and nothing
    // is stored back.
    U_array* tokens = list->valAtIndex(p).getArrayZ();
    for (uint32_t i = 0; i < tokens->length(); ++i) {
      U_val converted;
      if (tokenProperty(vocab, tokens->valAtIndex(i), S::convertsToTipColor.get(), &converted) == Ok)
        tokens->setAtIndex(i, converted);
    }
  }
}

U_val Vdl_tokens::newTipTrailAndReportTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_symbol* const properties[] = {S::isTrailColor.get(),  S::isCharcoalTrailColor.get(), S::isTipColor.get(),
                                  S::impliesReport.get(), S::flashColor.get(),           S::isReportExtra.get()};
  U_array* list = tokens.getArrayZ();
  U_val out = U_val::newArray();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val token = list->valAtIndex(i);
    for (U_symbol* property : properties) {
      if (!tokenHasProperty(vocab, token, property)) continue;
      out.push(token);
      // Stops at the first matching property so that a token with several of them is added once.
      break;
    }
  }
  return out;
}

U_val Vdl_tokens::newPhrasesFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& clause) {
  U_val prepend;
  U_val tokens = clause;
  if (getFirstPropertyValue(vocab, &prepend, clause, S::prependPhrase.get()) == Ok && prepend.isArray() &&
      !prepend.getArrayZ()->isString()) {
    // Works on a clone, because extendFront would otherwise add the phrase to the caller's clause.
    // Without a usable prependPhrase the clause itself can be split, as the split only reads it.
    // To-words inside the prepended phrase cut as well.
    tokens = clause.clone(2);
    tokens.extendFront(prepend.clone(2));
  }
  return newSplitOnTokensWithProperty(vocab, tokens, S::isTo.get());
}
