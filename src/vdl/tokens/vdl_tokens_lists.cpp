// Token lists: the tokenizer (read, join multi-word terms, translate, and-words
// and to-words) and the small operations on lists that every later stage
// uses. A token has a property when its dictionary entry is a map holding the
// key, whatever the value; numbers, bracketed lists and unknown words have
// none. Operations that change a list change the shared array in place.
#include "vdl/tokens/vdl_tokens.h"

#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// Turns text into a token list and answers property questions about such lists. Reading fills one
// array, and joining terms, translating, replacing and-words and collapsing to-words then rewrite
// that same array in turn. Translation follows the joining, so it looks up whole terms, and
// precedes the last two steps, so they also see words that translations brought in. The dictionary
// lookups in tokenProperty and tokenHasProperty underlie the searches, splits and substitutions as
// well as the rewriting steps.
std::vector<U_val> elementsOf(U_array* list) {
  std::vector<U_val> out;
  out.reserve(list->length());
  for (uint32_t i = 0; i < list->length(); ++i) out.push_back(list->valAtIndex(i));
  return out;
}

// The tokens must be held apart from the list, since it is emptied before they are pushed back.
void refill(U_array* list, const std::vector<U_val>& tokens) {
  list->setLength(0);
  for (const U_val& t : tokens) list->push(t);
}

bool isSymbolToken(U_array* list, uint32_t i) { return i < list->length() && list->symbolAtIndexZ(i); }

}  // namespace

// ---- Property tests ------------------------------------------------------------------

int Vdl_tokens::tokenProperty(const Vdl_vocabulary& vocab, const U_val& token, U_symbol* property, U_val* out,
                              U_map* terms) {
  if (!terms) terms = vocab.vdlProps();
  // A token that cannot be a map key counts as having no property, so callers may pass list
  // elements without testing their kind.
  if (!terms || !U_map::isValidKey(token)) return 1;
  U_val entry;
  if (terms->getValAtKey(token, &entry) != Ok || entry.isUndefined()) return 1;
  // The vocabulary check makes every term a map: anything else here is a
  // dictionary that bypassed it.
  U_VERIFY(entry.isMap());
  return entry.getMapZ()->getValAtKey(U_val(property), out);
}

bool Vdl_tokens::tokenHasProperty(const Vdl_vocabulary& vocab, const U_val& token, U_symbol* property, U_map* terms) {
  if (!terms) terms = vocab.vdlProps();
  if (!terms || !U_map::isValidKey(token)) return false;
  U_val entry;
  if (terms->getValAtKey(token, &entry) != Ok || entry.isUndefined()) return false;
  U_VERIFY(entry.isMap());
  return entry.getMapZ()->containsKey(U_val(property));
}

U_symbol* Vdl_tokens::firstTokenWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    // Tokens that are not symbols are passed over here, whereas firstTokenValWithProperty can
    // return any token that has the property.
    U_symbol* word = list->symbolAtIndexZ(i);
    if (word && tokenHasProperty(vocab, U_val(word), property)) return word;
  }
  return nullptr;
}

U_val Vdl_tokens::firstTokenValWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val token = list->valAtIndex(i);
    if (tokenHasProperty(vocab, token, property)) return token;
  }
  return U_val();
}

bool Vdl_tokens::hasTokenWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i)
    if (tokenHasProperty(vocab, list->valAtIndex(i), property)) return true;
  return false;
}

bool Vdl_tokens::hasSoleRemainingTokensImplier(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  int found = 0;
  // Two finds already settle the answer, so the search stops there; only exactly one gives true.
  for (uint32_t i = 0; i < list->length() && found < 2; ++i)
    found += tokenHasProperty(vocab, list->valAtIndex(i), S::impliesSomethingAboutRemainingTokens.get());
  return found == 1;
}

bool Vdl_tokens::startsRowDescriptions(const Vdl_vocabulary& vocab, const U_val& token, bool soleImplier,
                                       const U_val& next) {
  if (!tokenHasProperty(vocab, token, S::impliesRemainingTokensAreRowDescriptionAndNotToBeTranslated.get()))
    return false;
  // An integer right after the word is enough on its own. Otherwise the word must be the list's
  // only implier, and the next token must be neither another number nor a piece token.
  if (next.isInt()) return true;
  return soleImplier && !next.isNumber() && !tokenHasProperty(vocab, next, S::isPieceToken.get());
}

// ---- Splitting, substituting, extracting ---------------------------------------------

U_val Vdl_tokens::newSplitOnTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  U_val pieces = U_val::newArray();
  U_val piece = U_val::newArray();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val token = list->valAtIndex(i);
    if (tokenHasProperty(vocab, token, property)) {
      pieces.push(piece);
      piece = U_val::newArray();
    } else {
      piece.push(token);
    }
  }
  pieces.push(piece);
  return pieces;
}

int Vdl_tokens::substituteForTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property,
                                                const U_val& value) {
  U_array* list = tokens.getArrayZ();
  int count = 0;
  for (uint32_t i = 0; i < list->length(); ++i) {
    if (!tokenHasProperty(vocab, list->valAtIndex(i), property)) continue;
    // The inserted value is not tested again, even if it has the property itself.
    list->setAtIndex(i, value);
    ++count;
  }
  return count;
}

int Vdl_tokens::extractTokenWithProperty(const Vdl_vocabulary& vocab, U_val* out, const U_val& tokens,
                                         U_symbol* property) {
  U_array* list = tokens.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val token = list->valAtIndex(i);
    if (!tokenHasProperty(vocab, token, property)) continue;
    // Removal shifts the later tokens down, which is harmless because the loop ends here. When
    // nothing matches, out is left unwritten.
    list->removeAtIndex(i);
    *out = token;
    return Ok;
  }
  return 1;
}

// ---- The tokenizer -------------------------------------------------------------------

U_val Vdl_tokens::newTokenList(const Vdl_vocabulary& vocab, bool ready, const char16_t* text,
                               const U_val& consumedWords, bool translateLanguageTagged, int translationMode) {
  U_val tokens = newReadTokens(vocab, ready, text, consumedWords);
  finishTokenList(vocab, tokens, translateLanguageTagged, translationMode);
  return tokens;
}

U_val Vdl_tokens::newReadTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text,
                                const U_val& consumedWords) {
  U_val tokens = U_val::newArray();
  U_array* normalised = nullptr;
  if (!ready) {
    normalised = newReadyToReadString(vocab, false, text ? text : u"", true, true);
    text = normalised->stringBuffer();
  }
  // A text that does not read (a stray bracket, nesting beyond the reader's
  // limit) leaves the list empty: the steps below then have nothing to do.
  if (text) U::readAll(text, tokens.getArrayZ());
  // Released only after the reading, because text points into this array's buffer.
  if (normalised) U_array::release(normalised);
  compoundTokens(vocab, tokens, consumedWords.isMap() ? consumedWords.getMapZ() : nullptr);
  return tokens;
}

void Vdl_tokens::finishTokenList(const Vdl_vocabulary& vocab, const U_val& tokens, bool translateLanguageTagged,
                                 int translationMode) {
  translateTokens(vocab, tokens, translateLanguageTagged, translationMode);
  convertAndToAmpersand(vocab, tokens);
  fixToTo(vocab, tokens);
}

// Joins terms in one pass with a read and a write index on the same array. The table maps a first
// word to a flat list of pairs, tail then replacement; the first pair that matches wins, so their
// order matters. With the pair [b c], X under a, the list [a b c d] becomes [X d].
void Vdl_tokens::compoundTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_map* consumedWords) {
  U_array* list = tokens.getArrayZ();
  U_map* table = vocab.compoundTermTable();
  uint32_t write = 0;
  uint32_t read = 0;
  while (read < list->length()) {
    U_symbol* word = list->symbolAtIndexZ(read);
    U_val entries;
    bool matched = false;
    if (word && table && isSymbolToken(list, read + 1) && table->getValAtKey(U_val(word), &entries) == Ok &&
        entries.isArray()) {
      for (uint32_t e = 0; e + 1 < entries.length(); e += 2) {
        U_val tail = entries[int(e)];
        uint32_t tailLength = tail.isSymbol() ? 1 : tail.isArray() ? tail.length() : 0;
        // read + tailLength is the index of the last token the tail needs, so a tail running past
        // the end is skipped. With three tokens and read 1, a tail of two would need index 3.
        if (tailLength == 0 || read + tailLength >= list->length()) continue;
        bool same = true;
        for (uint32_t k = 0; k < tailLength && same; ++k) {
          U_symbol* want = tail.isSymbol() ? tail.getSymbolZ() : tail.getArrayZ()->symbolAtIndexZ(k);
          // The extra test on want keeps two non-symbols, both null here, from passing as equal.
          same = list->symbolAtIndexZ(read + 1 + k) == want && want;
        }
        if (!same) continue;
        if (consumedWords) {
          // A one-symbol tail records the first word too; a tail given as an array records only
          // its own words.
          if (tail.isSymbol()) consumedWords->setAtKey(U_val(word), U_val(true));
          for (uint32_t k = 0; k < tailLength; ++k)
            consumedWords->setAtKey(list->valAtIndex(read + 1 + k), U_val(true));
        }
        // The replacement is not looked up again in this pass, since read moves beyond the whole
        // term. write never overtakes read, so no unread token is overwritten.
        list->setAtIndex(write++, entries[int(e + 1)]);
        read += 1 + tailLength;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (write != read) list->setAtIndex(write, list->valAtIndex(read));
    ++write;
    ++read;
  }
  list->setLength(write);
}

// Each pass rebuilds the list from a copy, and words brought in by one pass are looked up in the
// next. With a translated to b and b to c, the first pass gives b, the second c, and the third
// changes nothing and ends the loop.
void Vdl_tokens::translateTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool translateLanguageTagged,
                                 int translationMode) {
  U_array* list = tokens.getArrayZ();
  U_map* dictionary = vocab.vdlProps();
  if (!dictionary) return;
  // Taken once from the untranslated list, so words that translations add or remove do not alter
  // it in later passes.
  bool soleImplier = hasSoleRemainingTokensImplier(vocab, tokens);
  for (int pass = 0;; ++pass) {
    // Only a vocabulary that bypassed the loader's cycle check gets here; a
    // translation into several words that leads back would also double the
    // list on every pass, hence the length bound as well.
    if (pass == kMaxTranslationPasses || list->length() > kMaxTranslatedTokens) {
      U_LOG(
          u"ERROR: translations still change a token list of ~p tokens after ~p passes: a translation leads "
          u"back to the word it came from",
          U_val(int(list->length())), U_val(pass));
      return;
    }
    std::vector<U_val> copy = elementsOf(list);
    list->setLength(0);
    bool rows = false;
    bool translated = false;
    for (size_t i = 0; i < copy.size(); ++i) {
      const U_val& t = copy[i];
      // Everything behind the word that starts the row descriptions is copied unchanged; the word
      // itself may still be translated, because rows is tested before it is set.
      if (rows) {
        list->push(t);
        continue;
      }
      rows = startsRowDescriptions(vocab, t, soleImplier, i + 1 < copy.size() ? copy[i + 1] : U_val());
      U_map* entry = t.isSymbol() ? dictionary->mapAtKey(t) : nullptr;
      U_val translation;
      if (!entry || entry->getValAtKey(U_val(S::translation.get()), &translation) != Ok ||
          (!translateLanguageTagged && entry->containsKey(U_val(S::language.get())))) {
        list->push(t);
        continue;
      }
      bool reformulation = entry->containsKey(U_val(S::reformulation.get()));
      // Mode 0 applies every translation and mode 1 leaves reformulations alone. Other modes leave
      // them alone too, unless the entry's isVdlExpansion is truthy.
      bool apply = translationMode == 0   ? true
                   : translationMode == 1 ? !reformulation
                                          : entry->valAtKey(S::isVdlExpansion.get()).isTruthy() || !reformulation;
      if (!apply) {
        list->push(t);
        continue;
      }
      // An array of words is spliced in one by one, and an empty one removes the token. A string
      // is an array too, so it is excepted and pushed whole.
      if (translation.isArray() && !translation.getArrayZ()->isString()) {
        for (uint32_t k = 0; k < translation.length(); ++k) list->push(translation[int(k)]);
      } else {
        list->push(translation);
      }
      translated = true;
    }
    if (!translated) return;
  }
}

void Vdl_tokens::convertAndToAmpersand(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  if (list->length() <= 2) return;
  auto isColor = [&vocab, list](uint32_t i) {
    U_val t = list->valAtIndex(i);
    return t.isSymbol() &&
           (tokenHasProperty(vocab, t, S::isTipColor.get()) || tokenHasProperty(vocab, t, S::isTrailColor.get()));
  };
  // The bounds guarantee two neighbours, so an and-word at either end of the list stays as it is.
  for (uint32_t i = 1; i + 1 < list->length(); ++i) {
    U_val t = list->valAtIndex(i);
    if (!t.isSymbol() || !tokenHasProperty(vocab, t, S::isAnd.get())) continue;
    // An and-word between two tip or trail colors becomes tx_amp; one such neighbour or none gives
    // tx_plus.
    list->setAtIndex(i, U_val(isColor(i - 1) && isColor(i + 1) ? S::tx_amp.get() : S::tx_plus.get()));
  }
}

void Vdl_tokens::fixToTo(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  auto isToWord = [&vocab](const U_val& t) {
    if (!t.isSymbol() || !tokenHasProperty(vocab, t, S::isTo.get())) return false;
    U_val language;
    // A to-word tagged with a language other than English does not count, so it neither is dropped
    // nor causes the next one to be.
    return tokenProperty(vocab, t, S::language.get(), &language) != Ok ||
           U_val::equalShallow(language, U_val(S::english.get()));
  };
  std::vector<U_val> kept;
  for (const U_val& t : elementsOf(list)) {
    // Keeps the first of a run: with to-words t, [a t t t b] becomes [a t b]. Comparing with the
    // last kept token rather than the previous one handles runs of any length.
    if (!kept.empty() && isToWord(t) && isToWord(kept.back())) continue;
    kept.push_back(t);
  }
  // Tokens are only ever dropped, so an equal length means nothing changed and the list can stay
  // untouched.
  if (kept.size() != list->length()) refill(list, kept);
}
