// Shot descriptions: colour expansion (a word for several colours, or a run
// of tip colours joined by "&", becomes one shot per colour), the one-letter
// tube labels that rows refer to, and the split of a shot into a mine part
// and an aerial part. Labels are the interned symbols "a" to "z", kept in the
// parser's letter table once made.
#include "vdl/shots/vdl_shots.h"

#include <algorithm>
#include <string>

#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Turns one shot description into several, or into its parts, working on the token list the
// description map holds. The two expanding functions return a list of descriptions; when nothing
// multiplies, the given map itself is the only element. Labelling takes two steps: the letters are
// first cut out of the token lists, then gaps in the label list are filled. The split into parts
// gives back bare token lists, not maps.
constexpr int kNumLetters = 26;

// The single letter a to z a token is, or 0.
char16_t labelLetter(const U_val& token) {
  // name[1] is read only once name[0] is known to be a letter, so an empty name is not read past
  // its terminator.
  if (!token.isSymbol()) return 0;
  const char16_t* name = token.getSymbolZ()->name_;
  return name[0] >= u'a' && name[0] <= u'z' && name[1] == 0 ? name[0] : 0;
}

U_val copyWithTokens(const U_val& shotDesc, const U_val& tokens) {
  U_val copy = shotDesc.clone(2);
  copy.setAtKey(U_val(S::tokens.get()), tokens);
  return copy;
}

}  // namespace

U_val Vdl_shots::newShotDescsExpandedByProperty(const Vdl_vocabulary& vocab, const U_val& shotDesc,
                                                U_symbol* property) {
  U_VERIFY(shotDesc.isMap());
  U_val result = U_val::newArray({shotDesc});
  U_val tokens = shotDesc[U_val(S::tokens.get())];
  for (uint32_t i = 0; tokens.isArray() && i < tokens.length(); ++i) {
    U_val alternatives;
    // A text is an array too, so the isString test keeps a plain text value from being taken as a
    // list of alternatives.
    if (Vdl_tokens::tokenProperty(vocab, tokens[int(i)], property, &alternatives) != Ok || !alternatives.isArray() ||
        alternatives.getArrayZ()->isString() || alternatives.length() == 0)
      continue;
    for (uint32_t j = 1; j < alternatives.length(); ++j) {
      // The copy needs a token list of its own, since the next line writes into it. A token with
      // three alternatives gives three descriptions: copies with alternatives 1 and 2, and the
      // given one, which takes alternative 0 in place.
      U_val copy = shotDesc.clone(2);
      copy[U_val(S::tokens.get())].setAtIndex(i, alternatives[int(j)]);
      result.push(copy);
    }
    tokens.setAtIndex(i, alternatives[0]);
  }
  return result;
}

U_val Vdl_shots::newShotDescsFromTipColorRun(const Vdl_vocabulary& vocab, const U_val& shotDesc) {
  U_VERIFY(shotDesc.isMap());
  U_array* list = shotDesc[U_val(S::tokens.get())].getArrayZ();
  const uint32_t n = list->length();
  uint32_t first = n;
  uint32_t last = n;
  U_val colors = U_val::newArray();
  for (uint32_t i = 0; i < n; ++i) {
    U_val t = list->valAtIndex(i);
    bool tip = Vdl_tokens::tokenHasProperty(vocab, t, S::isTipColor.get());
    if (first == n) {
      if (!tip) continue;
      first = i;
    }
    if (tip) {
      colors.push(t);
    } else if (!Vdl_tokens::tokenHasProperty(vocab, t, S::isAmpersand.get())) {
      // i is past first here, so i - 1 cannot wrap.
      last = i - 1;
      break;
    }
  }
  // With an empty list n - 1 wraps, but colors is then empty and the next line returns before last
  // is used.
  if (last == n) last = n - 1;
  if (colors.length() < 2) return U_val::newArray({shotDesc});
  U_val baseTokens = U_val::newArray();
  // Keeps the slot at first for one colour and drops the rest of the run. With red and blue as tip
  // colours, "red & blue peony" has first 0 and last 2, so the copies read "red peony" and "blue
  // peony".
  for (uint32_t i = 0; i < n; ++i)
    if (i <= first || i > last) baseTokens.push(list->valAtIndex(i));
  U_val base = copyWithTokens(shotDesc, baseTokens);
  U_val result = U_val::newArray();
  for (uint32_t c = 0; c < colors.length(); ++c) {
    U_val copy = base.clone(2);
    copy[U_val(S::tokens.get())].setAtIndex(first, colors[int(c)]);
    result.push(copy);
  }
  return result;
}

U_val Vdl_shots::extractLabelFromShotDesc(const Vdl_vocabulary&, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  U_val label;
  uint32_t write = 0;
  // Closes the gaps in place; write never passes read, so no token is overwritten before it is
  // read.
  for (uint32_t read = 0; read < list->length(); ++read) {
    U_val t = list->valAtIndex(read);
    if (labelLetter(t)) {
      label = t;
      continue;
    }
    if (write != read) list->setAtIndex(write, t);
    ++write;
  }
  list->setLength(write);
  return label;
}

void Vdl_shots::blessShotDescLabels(const Vdl_vocabulary& vocab, const U_val& labels) {
  U_array* list = labels.getArrayZ();
  const uint32_t n = list->length();
  bool allUndefined = true;
  bool hasA = false;
  for (uint32_t i = 0; i < n; ++i) {
    U_val label = list->valAtIndex(i);
    allUndefined = allUndefined && label.isUndefined();
    hasA = hasA || labelLetter(label) == u'a';
  }
  if (n == 0) return;
  if (allUndefined) {
    // Past the 26th shot the label stays z: with 30 shots, indexes 25 to 29 share it.
    for (uint32_t i = 0; i < n; ++i) list->setAtIndex(i, U_val(vocab.letterLabel(int(std::min(i, 25u)))));
  } else if (!hasA && list->valAtIndex(0).isUndefined()) {
    // Only the first gap is filled: [undefined, b, undefined] becomes [a, b, undefined].
    list->setAtIndex(0, U_val(vocab.letterLabel(0)));
  }
}

U_val Vdl_shots::newShotDescLabels(const Vdl_vocabulary& vocab, const U_val& shotDescs) {
  U_array* list = shotDescs.getArrayZ();
  U_val labels = U_val::newArray();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val shotDesc = list->valAtIndex(i);
    U_VERIFY(shotDesc.isMap());
    // This cuts the letters out of the descriptions themselves, so a second call on the same list
    // no longer finds them.
    labels.push(extractLabelFromShotDesc(vocab, shotDesc[U_val(S::tokens.get())]));
  }
  // An undefined element is still an element: the labels stay one per shot.
  labels.setLength(list->length());
  blessShotDescLabels(vocab, labels);
  return labels;
}

U_val Vdl_shots::newPartsFromShotDesc(const Vdl_vocabulary& vocab, const U_val& shotDesc) {
  U_array* list = shotDesc[U_val(S::tokens.get())].getArrayZ();
  U_map* dictionary = vocab.vdlProps();
  int w = -1;
  int t = -1;
  bool mine = false;
  int split = -1;
  for (uint32_t i = 0; dictionary && i < list->length() && split < 0; ++i) {
    U_val token = list->valAtIndex(i);
    if (!U_map::isValidKey(token) || !dictionary->mapAtKey(token)) continue;
    auto has = [&](const auto& property) { return Vdl_tokens::tokenHasProperty(vocab, token, property.get()); };
    if (has(S::impliesMineConditionally)) {
      // A mine word after a "with" cuts there, which puts the mine in the second part; a mine word
      // before it only sets the flag for the branch below.
      if (w >= 0) split = w;
      mine = true;
    } else if (mine && (w >= 0 || t >= 0) &&
               ((has(S::definesDefaultPetalShape) && (t >= 0 || !has(S::impliesAerialAmbiguous))) ||
                has(S::isAerialDesignation) || has(S::definesFinalPetalShape) || has(S::impliesSalute))) {
      // The later joining word is the cut and goes into neither part: "mine to peony" gives "mine"
      // and "peony". An ambiguous aerial word with a default petal shape needs a "to" for this, a
      // "with" is not enough.
      split = std::max(w, t);
    } else if (has(S::isWith)) {
      w = int(i);
    } else if (has(S::isTo)) {
      t = int(i);
    }
  }
  if (split < 0) return U_val::newArray({shotDesc[U_val(S::tokens.get())].clone(1)});
  U_val before = U_val::newArray();
  U_val after = U_val::newArray();
  for (uint32_t i = 0; i < list->length(); ++i) {
    if (int(i) < split) before.push(list->valAtIndex(i));
    if (int(i) > split) after.push(list->valAtIndex(i));
  }
  return U_val::newArray({before, after});
}
