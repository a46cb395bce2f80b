// Colours read from token lists and the star phrases of a phrase: one new
// token list per colour, holding the phrase's trail and extra tokens followed
// by that colour. Input lists are never changed; every result is new.
#include "vdl/stars/vdl_stars.h"

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;

namespace {

// Both colour readers below choose their list property here, so with the same flag they look at
// the same one.
U_symbol* colorListProperty(bool allowPolyColors) {
  return allowPolyColors ? S::polyColors.get() : S::multipleTipColors.get();
}

}  // namespace

// A token that carries a whole colour list wins over single colour tokens. Without one, the tip
// colours are gathered in token order, repeats included. The list is cloned so that a caller's
// changes do not reach the vocabulary.
U_val Vdl_stars::colorsFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool allowPolyColors) {
  U_val list;
  if (Vdl_tokens::getFirstPropertyValue(vocab, &list, tokens, colorListProperty(allowPolyColors)) == Ok)
    return list.clone(2);
  U_val colors = U_val::newArray();
  U_array* words = tokens.getArrayZ();
  for (uint32_t i = 0; i < words->length(); ++i) {
    U_val token = words->valAtIndex(i);
    if (Vdl_tokens::tokenHasProperty(vocab, token, S::isTipColor.get())) colors.push(token);
  }
  return colors;
}

// An index from 0 up asks for that colour, and -1 asks for the colour if there is exactly one. For
// the tokens red and blue, 0 gives red, 1 gives blue and -1 gives undefined; for red alone, -1
// gives red.
U_val Vdl_stars::singleTipColorFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, int colorIndex,
                                          bool allowPolyColors) {
  U_val list;
  if (Vdl_tokens::getFirstPropertyValue(vocab, &list, tokens, colorListProperty(allowPolyColors)) == Ok) {
    const uint32_t n = list.isArray() ? list.length() : 0;
    if (colorIndex < 0) return n == 1 ? list.getArrayZ()->valAtIndex(0) : U_val();
    // An index past the end of a colour list is a caller's error, whereas past the end of single
    // tokens the last colour is used.
    if (uint32_t(colorIndex) >= n) U::triggerAssert(__FILE__, __LINE__, u"Unexpected");
    return list.getArrayZ()->valAtIndex(uint32_t(colorIndex));
  }
  U_array* words = tokens.getArrayZ();
  U_val last;
  int seen = 0;
  for (uint32_t i = 0; i < words->length(); ++i) {
    U_val token = words->valAtIndex(i);
    if (!Vdl_tokens::tokenHasProperty(vocab, token, S::isTipColor.get())) continue;
    if (colorIndex == seen) return token;
    // A second colour has turned up, so there is no single one to return.
    if (colorIndex == -1 && seen == 1) return U_val();
    ++seen;
    last = token;
  }
  // Reached when the index was not met: the result is the last colour seen, or undefined if the
  // tokens hold none.
  return last;
}

U_val Vdl_stars::newTrailTokensAndTipExtrasAndSmokeExtras(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_symbol* const properties[] = {
      S::isTrailColor.get(),         S::isTipExtra.get(),   S::isSmokeExtra.get(),         S::isTipAdjustment.get(),
      S::impliesTip.get(),           S::isTrailExtra.get(), S::isTrailAdjustment.get(),    S::isTrailCanceller.get(),
      S::isCharcoalTrailColor.get(), S::impliesTrail.get(), S::impliesTrailForShell.get(), S::impliesFountain.get(),
      S::impliesCharcoalTrail.get()};
  U_val out = U_val::newArray();
  U_array* words = tokens.getArrayZ();
  for (uint32_t i = 0; i < words->length(); ++i) {
    U_val token = words->valAtIndex(i);
    for (U_symbol* property : properties) {
      // One matching property is enough. The break keeps a token with several of them, say a trail
      // colour that also implies a trail, from being added twice.
      if (!Vdl_tokens::tokenHasProperty(vocab, token, property)) continue;
      out.push(token);
      break;
    }
  }
  return out;
}

U_val Vdl_stars::newStarPhrasesFromPhrase(const Vdl_vocabulary& vocab, const U_val& previousStarPhrase,
                                          const U_val& finalShapePhrase, const U_val& phrases, int phraseIndex,
                                          int colorIndex, bool allowPolyColors, bool allowDefault) {
  U_val phrase = phrases.getArrayZ()->valAtIndex(uint32_t(phraseIndex));
  // A final shape phrase replaces the source of the trail and extras only; the colours below still
  // come from the indexed phrase.
  U_val extras =
      newTrailTokensAndTipExtrasAndSmokeExtras(vocab, finalShapePhrase.isDefined() ? finalShapePhrase : phrase);
  // "Same colour" repeats the previous star phrase whole, with its own trail, and the extras
  // gathered above go unused. With no previous phrase the token has no effect here.
  if (previousStarPhrase.isDefined() &&
      Vdl_tokens::firstTokenValWithProperty(vocab, phrase, S::isSameColor.get()).isDefined())
    return U_val::newArray({previousStarPhrase.clone(2)});
  U_val single = singleTipColorFromTokens(vocab, phrase, colorIndex, allowPolyColors);
  // When no single colour is found, one phrase is made for each colour: red and blue with index -1
  // give two phrases, with index 1 just the blue one.
  U_val colors = single.isDefined() ? U_val::newArray({single}) : colorsFromTokens(vocab, phrase, allowPolyColors);
  U_val result = U_val::newArray();
  for (uint32_t i = 0; colors.isArray() && i < colors.length(); ++i) {
    // Each phrase needs its own copy of the extras, or the colour pushed for one would show up in
    // the next.
    U_val starPhrase = extras.clone(2);
    starPhrase.push(colors.getArrayZ()->valAtIndex(i));
    result.push(starPhrase);
  }
  if (result.length() > 0) return result;
  // With no colour at all there is still one phrase, so the result is never an empty list. That
  // phrase may itself be empty when there are no extras and defaults are not allowed.
  U_val starPhrase = extras.clone(2);
  if (starPhrase.length() == 0 && allowDefault) {
    const bool trail = Vdl_tokens::firstTokenWithProperty(vocab, phrase, S::moreLikelyHasTrailThanTip.get()) != nullptr;
    starPhrase.push(U_val(trail ? S::gold.get() : S::gold_tip.get()));
  }
  result.push(starPhrase);
  return result;
}
