// Vdl_descriptions: what the program asks of a description besides its
// parse, on the stages before it. The words the parser cannot use and the
// token list without them (vdl_descriptions_terms.cpp), chain and composite
// parts, tube labels of parts and the readable effect text
// (vdl_descriptions_composite.cpp), a description's language, colour,
// subtype and nominal duration (vdl_descriptions_facts.cpp), and the row
// words added to compact row labels (vdl_descriptions_row_numbers.cpp).
// Every function reads the vocabulary it is given and changes nothing but
// the lists it is handed. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_descriptions {

// ---- Term recognition (vdl_descriptions_terms.cpp) ----------------------------------
// The words the parser cannot use, as the user typed them, each once, then
// "(x)" for a shot label that no row uses or a row letter that no shot
// labels; ready says the text is normalised already. A new list.
U_val newUnrecognizedTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text);
// The token list without those words (when dropUnrecognized), lower case,
// without slashes before the first row word.
U_val newRecognizedTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text, bool dropUnrecognized,
                          bool translateLanguageTagged, int translationMode);
// Both of the above for several lists of one text: the text is read and its
// multi-word terms joined once, the words the parser cannot use found once
// and the fully translated list made once. Every list asked for is a new
// list equal to what the functions above give. Keeps a copy of the text.
class TokenLists {
 public:
  TokenLists(const Vdl_vocabulary& vocab, bool ready, const char16_t* text);
  U_val newUnrecognizedTokens();
  U_val newRecognizedTokens(bool dropUnrecognized, bool translateLanguageTagged, int translationMode);

 private:
  // A new list of the read tokens, finished as newTokenList does.
  U_val newTokenList(bool translateLanguageTagged, int translationMode);
  const U_val& unrecognized();

  const Vdl_vocabulary& vocab_;
  bool ready_;
  std::u16string text_;
  U_val read_;      // read, multi-word terms joined
  U_val consumed_;  // the words those terms swallowed
  U_val translated_;
  U_val unrecognized_;
};
// Puts "wi" before a pistil named without a with-word, in place.
void fixPistilWithoutWith(const Vdl_vocabulary& vocab, const U_val& tokens);
bool describesStarColorOrExtra(const Vdl_vocabulary& vocab, const U_val& token);
bool definesPetalShape(const Vdl_vocabulary& vocab, const U_val& token);
// The symbol "(x)" of a tube label.
U_symbol* tubeLabelToken(char16_t letter);
void appendTubeLabelMismatches(const U_val& list, const U_val& labels, const U_val& rows);
void addTubeLabelTokens(U_map* typedForms, const U_val& rows);

// ---- Composite descriptions and effect text (vdl_descriptions_composite.cpp) --------
// The lower-cased text holds a term whose impliesCake is true.
bool descriptionImpliesCake(const Vdl_vocabulary& vocab, const char16_t* text);
// Each tube-label letter the row descriptions name, once, in order of
// first appearance; a new text.
U_val newTubeLabelLettersFromRowDescriptions(const U_val& rowDescriptions);
// The index of the token that starts the row descriptions (a row word
// that starts them, or a number before one); the length when none does.
uint32_t rowDescriptionBoundary(const Vdl_vocabulary& vocab, const U_val& tokens);
// Label letters a, b, ... for the parts (split at "+") of a list that
// names none of its labels itself, in place. Always 0.
int addTubeLabelsToParts(const Vdl_vocabulary& vocab, const U_val& tokens, const char16_t* labelLetters);
// The letters no part carries go to unlabelled parts in turn, then to new
// parts "+ x placeholder" before the rows, in place. Always 0.
int addMissingTubeLabelParts(const Vdl_vocabulary& vocab, const U_val& tokens, const char16_t* labelLetters);
// The readable text of a token list; with unitMarks "3 in" reads 3".
U_val newTextFromTokens(const U_val& tokens, bool englishWords, bool capitalise, bool unitMarks);
// The description holds a word that makes its devices a chain (any length,
// compared lower-cased).
bool descriptionImpliesChain(const char16_t* text);
// 0 and the n-th part (from 0) of a composite description split at "+",
// without a chain word; a large n gives the last part. 1 (out untouched)
// for an empty text or an empty part.
int nthCompositeDescriptionPart(U_symbol** out, int n, const char16_t* text);

// How newEffectText writes a token list.
struct EffectText {
  bool englishWords = false;  // literal words in English
  bool capitalise = false;
  // The piece words dropped and the cake (or candle) word taken out, to
  // come first or last.
  bool separatePiece = false;
  bool rearrange = false;  // rewritten even without separatePiece
  bool tidyParts = false;  // labels moved to the front of their parts
  // Texts put around the words (null or empty for none): lead, second and
  // third before them, tail after.
  const char16_t* leadText = nullptr;
  const char16_t* secondText = nullptr;
  const char16_t* thirdText = nullptr;
  const char16_t* tailText = nullptr;
  bool bracketLabels = false;            // "(a)" for a label a
  bool cakeTokenFirst = false;           // the cake word first, else last
  U_symbol* missingCakeToken = nullptr;  // the piece word when the list has none
};
// The readable effect text of a token list (not changed).
U_val newEffectText(const Vdl_vocabulary& vocab, const U_val& tokens, const EffectText& how);

// ---- Description facts (vdl_descriptions_facts.cpp) ---------------------------------
// The term's property map; null for a token without one.
U_map* termPropertyMap(const Vdl_vocabulary& vocab, const U_val& token);
// The language most words name (english never counted; a tie goes to the
// language counted first); english without any.
U_symbol* languageGuessFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
// The first tip colour, else trail colour, else implied nominal colour,
// else other, named in the language.
U_symbol* colorFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* language);
// The first subtype the words give, named in the language; else cake for
// a cake part type and other for the rest.
U_symbol* subtypeFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* language, U_symbol* partType);
// The nominalDuration (seconds) the parse gives the description at the
// caliber (metres) and height; 0 without one.
double nominalDurationOfDescription(const Vdl_vocabulary& vocab, double caliber, const U_val& description,
                                    const U_val& height);

// ---- Missing row numbers (vdl_descriptions_row_numbers.cpp) -------------------------
// The description text with a row word and number before every compact
// row word of a cake or candle, and the row count made to match; a new
// text array.
U_array* newAddMissingRowNumbers(const Vdl_vocabulary& vocab, const char16_t* text);
// The word the token stands for, following translation lists by their
// first element; a cycle stops after kMaxTranslationPasses steps.
U_val translatedWord(const Vdl_vocabulary& vocab, const U_val& token);

}  // namespace Vdl_descriptions
