// Term recognition: the words of a description the parser cannot use, shown
// as the user typed them, and the token list without them. Also the "wi"
// that a pistil named without a with-word gets.
#include "vdl/descriptions/vdl_descriptions.h"

#include <string>

#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Words longer than this are never traced back to the typed text.
constexpr size_t kWordCapacity = 100;

// The symbol's first 99 units lower-cased, re-interned.
U_symbol* lowerCasedSymbol(U_symbol* word) {
  std::u16string name(word->name_);
  if (name.size() > kWordCapacity - 1) name.resize(kWordCapacity - 1);
  char16_t lower[kWordCapacity];
  // When lower-casing fails the word is kept as it is.
  if (U_string::toLowerCaseUnicode(lower, kWordCapacity, name.c_str()) != Ok) return word;
  return U::internSymbol(lower);
}

// Every letter the rows name.
std::u16string rowLetters(const U_val& rows) {
  return Vdl_descriptions::newTubeLabelLettersFromRowDescriptions(rows).stringOrArrayStringBuffer();
}

}  // namespace

// The letter a becomes the symbol "(a)". Interning gives the same symbol for the same letter, so
// these tokens can serve as map keys.
U_symbol* Vdl_descriptions::tubeLabelToken(char16_t letter) {
  const char16_t name[] = {u'(', letter, u')', 0};
  return U::internSymbol(name);
}

// Compares both ways and pushes onto the caller's list: labels a and b with rows that use a and c
// add "(b)" and "(c)". Only the first letter of a label counts, and labels that are not symbols or
// have no name are skipped.
void Vdl_descriptions::appendTubeLabelMismatches(const U_val& list, const U_val& labels, const U_val& rows) {
  std::u16string used = rowLetters(rows);
  std::u16string labelInitials;
  for (uint32_t i = 0; i < labels.length(); ++i) {
    U_val label = labels[int(i)];
    if (!label.isSymbol() || !label.getSymbolZ()->name_[0]) continue;
    char16_t initial = label.getSymbolZ()->name_[0];
    labelInitials += initial;
    if (used.find(initial) == std::u16string::npos) list.push(U_val(tubeLabelToken(initial)));
  }
  // Row text may hold other characters, and only the letters a to z are reported here.
  for (char16_t c : used)
    if (c >= u'a' && c <= u'z' && labelInitials.find(c) == std::u16string::npos) list.push(U_val(tubeLabelToken(c)));
}

// Maps each row letter's token to itself, so that a mismatch found in the rows has a form to be
// shown in.
void Vdl_descriptions::addTubeLabelTokens(U_map* typedForms, const U_val& rows) {
  for (char16_t c : rowLetters(rows)) typedForms->setAtKey(tubeLabelToken(c), U_val(tubeLabelToken(c)));
}

// Reads the text anew for this one call; a caller that wants both lists can keep one TokenLists
// and have the text read once.
U_val Vdl_descriptions::newUnrecognizedTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text) {
  return TokenLists(vocab, ready, text).newUnrecognizedTokens();
}

U_val Vdl_descriptions::newRecognizedTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text,
                                            bool dropUnrecognized, bool translateLanguageTagged, int translationMode) {
  return TokenLists(vocab, ready, text).newRecognizedTokens(dropUnrecognized, translateLanguageTagged, translationMode);
}

// Reads the text once for all the lists made later. The read is handed consumed_, and
// unrecognized() takes the words found in that map as known.
Vdl_descriptions::TokenLists::TokenLists(const Vdl_vocabulary& vocab, bool ready, const char16_t* text)
    : vocab_(vocab), ready_(ready), text_(text ? text : u""), consumed_(U_val::newMap()) {
  read_ = Vdl_tokens::newReadTokens(vocab_, ready_, text_.c_str(), consumed_);
}

// Finishes a copy of the stored read for the wanted translation. Callers change the lists they
// get, so neither read_ nor translated_ is handed out itself.
U_val Vdl_descriptions::TokenLists::newTokenList(bool translateLanguageTagged, int translationMode) {
  // The fully translated list is asked for most: it is made once and copied.
  const bool full = translateLanguageTagged && translationMode == 0;
  if (full && translated_.isArray()) {
    U_val copy = translated_.clone(2);
    if (copy.isArray()) return copy;
  }
  // Deep copies, as a fresh read gives; a list the copy refuses is read again.
  U_val tokens = read_.clone(2);
  // This second read gets no map for consumed words, so consumed_ stays as the constructor's read
  // left it.
  if (!tokens.isArray()) tokens = Vdl_tokens::newReadTokens(vocab_, ready_, text_.c_str(), U_val());
  Vdl_tokens::finishTokenList(vocab_, tokens, translateLanguageTagged, translationMode);
  // Stored as a copy, because the caller goes on to use and perhaps change tokens.
  if (full && !translated_.isArray()) translated_ = tokens.clone(2);
  return tokens;
}

// The copy keeps a caller's changes out of the stored list, which newRecognizedTokens also uses.
U_val Vdl_descriptions::TokenLists::newUnrecognizedTokens() { return unrecognized().clone(2); }

// Works in three steps: collect the tokens nothing accounts for, map lower-case words to their
// typed forms, then swap each collected symbol for its typed form. The result is kept in the
// object, and the reference is good only as long as the object lives.
const U_val& Vdl_descriptions::TokenLists::unrecognized() {
  if (unrecognized_.isArray()) return unrecognized_;
  const Vdl_vocabulary& vocab = vocab_;
  const char16_t* text = text_.c_str();
  U_val consumed = consumed_;
  U_val tokens = newTokenList(true, 0);
  U_val pieceTokens = Vdl_shots::newExtractedPieceTokens(vocab, tokens, false, false, false);
  U_val rows = Vdl_rows::newRowDescriptionsFromPieceTokens(vocab, pieceTokens);
  bool isCake = Vdl_tokens::firstTokenValWithProperty(vocab, pieceTokens, S::impliesCake.get()).isDefined();
  bool isCandle = Vdl_tokens::firstTokenValWithProperty(vocab, pieceTokens, S::impliesCandle.get()).isDefined();
  bool isChain = Vdl_tokens::firstTokenValWithProperty(vocab, pieceTokens, S::impliesChain.get()).isDefined();
  // Labels are taken out of the shot parts' tokens: work on a copy so that
  // the effect tokens walked below stay as the text gave them.
  U_val shots = Vdl_shots::newShotPartsFromShotTokens(vocab, tokens.clone(1), isCake, isCandle, isChain);
  // Only cakes and candles have labels here. For anything else the list is empty, so every letter
  // a to z that the rows name counts as a mismatch.
  U_val labels = isCake || isCandle ? Vdl_shots::newShotDescLabels(vocab, shots) : U_val::newArray();

  U_map* dictionary = vocab.vdlProps();
  U_val list = U_val::newArray();
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_val t = tokens[int(i)];
    // A token is known when the dictionary has a map for it, when it is one of the labels or when
    // the read consumed it.
    bool known = U_map::isValidKey(t) && ((dictionary && dictionary->mapAtKey(t)) ||
                                          labels.getArrayZ()->indexOf(t) >= 0 || consumed.getMapZ()->containsKey(t));
    if (known) continue;
    // A number directly before a dimensional term belongs to that term and is not reported. For
    // the last token next stays undefined.
    if (t.isNumber()) {
      U_val next = i + 1 < tokens.length() ? tokens[int(i + 1)] : U_val();
      if (Vdl_tokens::tokenHasProperty(vocab, next, S::isUnspecialDimensionalProperty.get())) continue;
    }
    list.push(t);
  }
  appendTubeLabelMismatches(list, labels, rows);
  // An unknown word or letter that occurs several times is shown once.
  list = U_val(false, U_array::newUniqueStrings(list.getArrayZ()));

  // The words as the user typed them, to show them that way.
  U_val typedForms = U_val::newMap();
  // The tokens have lost the user's capitals, so the text is prepared and read a second time just
  // for the spelling.
  U_array* plain = Vdl_tokens::newReadyToReadString(vocab, false, text, false, false);
  U_val words = U_val::newArray();
  U::readAll(plain->stringBuffer(), words.getArrayZ());
  U_array::release(plain);
  for (uint32_t i = 0; i < words.length(); ++i) {
    U_symbol* word = words.getArrayZ()->symbolAtIndexZ(i);
    size_t length = word ? std::char_traits<char16_t>::length(word->name_) : 0;
    // lowerCasedSymbol cuts longer words, so their keys would not match the tokens.
    if (length < 1 || length >= kWordCapacity) continue;
    U_symbol* lower = lowerCasedSymbol(word);
    typedForms.setAtKey(U_val(lower), U_val(word));
    char16_t l = lower->name_[0];
    // A letter typed alone is also entered in its label form: a typed "A" makes "(a)" show as
    // "(A)".
    if (length == 1 && l >= u'a' && l <= u'z')
      typedForms.setAtKey(U_val(tubeLabelToken(l)), U_val(tubeLabelToken(word->name_[0])));
  }
  // Done after the typed words, so a letter the rows name is shown as the rows have it.
  addTubeLabelTokens(typedForms.getMapZ(), rows);

  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val t = list[int(i)];
    // Numbers and other values that are not symbols have no typed form and are shown as they are.
    if (!t.isSymbol()) {
      result.push(t);
      continue;
    }
    U_val typed;
    // A symbol that matches no typed word is left out, since there is nothing the user wrote to
    // show for it.
    if (typedForms.getMapZ()->getValAtKey(t, &typed) == Ok && typed.isDefined()) result.push(typed);
  }
  unrecognized_ = result;
  return unrecognized_;
}

// Builds a new token list and filters it. Symbols in the result are lower-case, and the
// unrecognized tokens go only when dropUnrecognized is set.
U_val Vdl_descriptions::TokenLists::newRecognizedTokens(bool dropUnrecognized, bool translateLanguageTagged,
                                                        int translationMode) {
  const Vdl_vocabulary& vocab = vocab_;
  U_val dropped = U_val::newMap();
  if (dropUnrecognized) {
    const U_val& unrecognized = this->unrecognized();
    for (uint32_t i = 0; i < unrecognized.length(); ++i) {
      U_val t = unrecognized[int(i)];
      if (!U_map::isValidKey(t)) continue;
      // The unrecognized list holds typed forms, so they are lower-cased again to match the
      // tokens, which are lower-cased below: a typed "Foo" drops the token "foo".
      dropped.setAtKey(t.isSymbol() ? U_val(lowerCasedSymbol(t.getSymbolZ())) : t, U_val(true));
    }
  }
  U_val tokens = newTokenList(translateLanguageTagged, translationMode);
  // Changes tokens in place, which is possible because newTokenList gave a copy.
  if (translateLanguageTagged) fixPistilWithoutWith(vocab, tokens);
  U_val result = U_val::newArray();
  bool rowSeen = false;
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_val t = tokens[int(i)];
    if (t.isSymbol()) {
      t = U_val(lowerCasedSymbol(t.getSymbolZ()));
      if (std::u16string_view(t.getSymbolZ()->name_).starts_with(u"row")) rowSeen = true;
      // Slashes are dropped until the first word that starts with "row"; after that they stay.
      if (!rowSeen && t.getSymbolZ() == S::tx_slash.get()) continue;
    }
    // A token that cannot be a map key cannot be in dropped either, so it is kept.
    if (U_map::isValidKey(t) && dropped.getMapZ()->containsKey(t)) continue;
    result.push(t);
  }
  return result;
}

bool Vdl_descriptions::describesStarColorOrExtra(const Vdl_vocabulary& vocab, const U_val& token) {
  return Vdl_tokens::tokenHasProperty(vocab, token, S::isTipColor.get()) ||
         Vdl_tokens::tokenHasProperty(vocab, token, S::isTrailColor.get()) ||
         Vdl_tokens::tokenHasProperty(vocab, token, S::isTipExtra.get()) ||
         Vdl_tokens::tokenHasProperty(vocab, token, S::nonExtraNonColorDescribesStars.get()) ||
         Vdl_tokens::tokenHasProperty(vocab, token, S::isTrailExtra.get());
}

bool Vdl_descriptions::definesPetalShape(const Vdl_vocabulary& vocab, const U_val& token) {
  return Vdl_tokens::tokenHasProperty(vocab, token, S::definesDefaultPetalShape.get()) ||
         Vdl_tokens::tokenHasProperty(vocab, token, S::definesFinalPetalShape.get());
}

// Inserts "wi" into the caller's list when it has a term for inside the petals but no with-word.
// The place depends on which side the pistil's own words stand. If peony defines a petal shape and
// blue is a star colour, "red peony pistil blue" becomes "red peony wi pistil blue", and "red
// peony blue pistil" becomes "red peony wi blue pistil".
void Vdl_descriptions::fixPistilWithoutWith(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  if (!Vdl_tokens::firstTokenWithProperty(vocab, tokens, S::insidePetal.get()) ||
      Vdl_tokens::firstTokenWithProperty(vocab, tokens, S::isWith.get()))
    return;
  int pistil = -1;
  int split = -1;
  int shape = -1;
  bool seenRight = false;
  // Goes from the right, so the last inside-petal term is the pistil, and the words to its right
  // have been seen by the time it is found.
  for (int i = int(list->length()) - 1; i >= 0; --i) {
    U_val t = list->valAtIndex(uint32_t(i));
    if (pistil < 0) {
      if (Vdl_tokens::tokenHasProperty(vocab, t, S::insidePetal.get())) {
        pistil = i;
        // Colours, extras or shapes to the right describe the pistil, so the split comes directly
        // before it.
        if (seenRight) split = i;
      } else if (describesStarColorOrExtra(vocab, t) || definesPetalShape(vocab, t)) {
        seenRight = true;
      }
    } else if (definesPetalShape(vocab, t)) {
      // One past the nearest petal shape to the left, so that words between that shape and the
      // pistil go with the pistil.
      shape = i + 1;
      break;
    }
  }
  // Words on the right decide first, then a shape on the left; with neither, "wi" goes directly
  // before the pistil.
  int position = split >= 0 ? split : shape >= 0 ? shape : pistil;
  // "wi" never comes first.
  if (position <= 0) return;
  list->insertAtIndex(uint32_t(position), U_val(S::wi.get()));
}
