// Shot categories inferred from effect words (a peony breaks as a shell, a
// comet rises, a brocade mine is a mine), and the cutting of a piece's effect
// tokens into shot descriptions at plus words. Tokens without a dictionary
// entry play no part; the inference never answers null.
#include "vdl/shots/vdl_shots.h"

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

U_symbol* Vdl_shots::nominalShotCategoryFromShotTokens(const Vdl_vocabulary& vocab, const U_val& tokens,
                                                       bool cakeOrCandle) {
  U_array* list = tokens.getArrayZ();
  U_map* dictionary = vocab.vdlProps();
  U_symbol* result = S::null.get();
  bool withSeen = false;
  bool toSeen = false;
  bool finalPetalSeen = false;
  bool defaultPetalSeen = false;
  bool saluteSeen = false;
  const bool aerial = Vdl_tokens::hasTokenWithProperty(vocab, tokens, S::isAerialDesignation.get());
  for (uint32_t i = 0; dictionary && i < list->length(); ++i) {
    U_val t = list->valAtIndex(i);
    if (!U_map::isValidKey(t) || !dictionary->mapAtKey(t)) continue;
    auto has = [&](const auto& property) { return Vdl_tokens::tokenHasProperty(vocab, t, property.get()); };
    if (!withSeen && has(S::impliesSalute)) saluteSeen = true;
    if (has(S::definesFinalPetalShape)) {
      if (!withSeen) {
        result = S::shell.get();
        finalPetalSeen = true;
      }
    } else if (has(S::isWith)) {
      withSeen = true;
    } else if (has(S::isTo)) {
      toSeen = true;
    } else if (has(S::isAerialDesignation)) {
      return S::shell.get();
    } else if (!withSeen && has(S::definesDefaultPetalShape)) {
      if (toSeen && !has(S::impliesAerialAmbiguous)) result = S::shell.get();
      defaultPetalSeen = true;
    } else if (!withSeen && has(S::impliesSalute)) {
      return S::shell.get();
    } else if (has(S::impliesFountain)) {
      return S::ground.get();
    } else if (has(S::impliesOther)) {
      return S::other.get();
    } else if (has(S::impliesFlame)) {
      return S::flame.get();
    } else if (has(S::impliesRocket)) {
      return S::rocket.get();
    } else if (has(S::impliesMineConditionally)) {
      if (!withSeen) return S::mine.get();
    } else if (!withSeen && !finalPetalSeen && has(S::impliesRisingCategoryConditionally)) {
      result = S::rising.get();
    }
    // An ambiguous aerial word (a crossette) in a cake rises unless the
    // description says aerial somewhere.
    if (cakeOrCandle && !aerial && !withSeen && !finalPetalSeen && has(S::impliesAerialAmbiguous))
      result = S::rising.get();
  }
  if (result != S::null.get()) return result;
  return cakeOrCandle && !defaultPetalSeen && !saluteSeen ? S::rising.get() : S::shell.get();
}

U_val Vdl_shots::newShotPartsFromShotTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool isCake,
                                            bool isCandle, bool isChain) {
  U_val runs = isCake || isCandle || isChain ? Vdl_tokens::newSplitOnTokensWithProperty(vocab, tokens, S::isPlus.get())
                                             : U_val::newArray({tokens});
  U_val shots = U_val::newArray();
  for (uint32_t i = 0; i < runs.length(); ++i) {
    U_val run = runs[int(i)];
    shots.push(U_val::newMap({S::tokens.get(), run, S::shot_category.get(),
                              U_val(nominalShotCategoryFromShotTokens(vocab, run, isCake || isCandle))}));
  }
  return shots;
}
