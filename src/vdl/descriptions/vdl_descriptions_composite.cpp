// Composite descriptions and effect text: chain and cake words found in a
// description, the n-th part of "red peony + blue peony chain", tube labels
// given to the parts of a token list, and the readable text written back from
// tokens in English or in the description's own language.
#include "vdl/descriptions/vdl_descriptions.h"

#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_value_at_key.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_functions.h"

namespace {

// Tokens longer than this are written as they stand.
constexpr size_t kTokenCapacity = 1000;

// Null reads as empty. The change is made in place, so the copy keeps the length of the input;
// nthCompositeDescriptionPart relies on that when it cuts the original text at offsets found in
// the copy.
std::u16string lowerCased(const char16_t* text) {
  std::u16string lower(text ? text : u"");
  U_string::toLowerCaseUnicodeInPlace(lower.data());
  return lower;
}

bool isWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Words that make the devices of a description a chain, in several
// languages. The mis-decoded "chaîne" is what a French text read in the
// wrong code page shows.
const char16_t* const kChainWords[] = {
    u"chain",      u"kette",       u"ketti",
    u"streng",     u"seri",        u"cuch",
    u"flight",     u"flt",         u"\u0426\u0435\u043F\u044C",
    u"caten",      u"cadena",      u"cadeia",
    u"corrente",   u"retardo",     u"entrada",
    u"mecanizado", u"cha\u00EEne", u"cha\u00C3\u00AEne",
    u"chaine",     u"secuencia",   u"corvel",
};

// The letter of a one-letter lower-case (a to z) symbol, else 0.
char16_t loneLetter(const U_val& token) {
  // An empty name fails the range test on its first unit, so the second is never read. The symbol
  // a gives the letter a; ab and A give 0.
  if (!token.isSymbol()) return 0;
  const char16_t* name = token.getSymbolZ()->name_;
  return name[0] >= u'a' && name[0] <= u'z' && !name[1] ? name[0] : 0;
}

// The name is built on the stack, which is enough because a symbol keeps its own copy.
U_symbol* letterSymbol(char16_t letter) {
  const char16_t name[] = {letter, 0};
  return U::internSymbol(name);
}

// The text of a symbol or a text value; null for anything else.
const char16_t* tokenText(const U_val& token) { return token.getWcsPermissive(); }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would never end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A token and the ways it is written. The english form is null in kFixedForms, so it may be read
// only for rows of kLiteralWords.
struct Written {
  const char16_t* token;
  const char16_t* plain;
  const char16_t* english;
};

// clang-format off
const Written kLiteralWords[] = {
    {u"lita", u"a", u"To"},  {u"lite", u"e", u"And"}, {u"liti", u"i", u"And"}, {u"lity", u"y", u"And"},
    {u"litz", u"z", u"w/"},  {u"litw", u"w", u"w"},   {u"lito", u"o", u"o"},   {u"litdapos", u"d'", u"d'"},
};
// Consulted by newTextFromTokens when kLiteralWords has no row for the token. These spellings are
// used as they stand, whatever capitalise says.
const Written kFixedForms[] = {
    {u"au_dessus", u"Au-Dessus", nullptr},           {u"pot_\u00E0_feu", u"Pot-\u00C0-Feu", nullptr},
    {u"pot_\u00E0_feux", u"Pot-\u00C0-Feux", nullptr}, {u"pots_\u00E0_feux", u"Pots-\u00C0-Feux", nullptr},
    {u"multi_color", u"Multi-Color", nullptr},       {u"demi_anneaux", u"Demi-Anneaux", nullptr},
    {u"triple_demi_anneaux", u"Triple Demi-Anneaux", nullptr}, {u"essuie_glace", u"Essuie-Glace", nullptr},
    {u"ultra_rapid", u"Ultra-Rapid", nullptr},       {u"ultra_rapide", u"Ultra-Rapide", nullptr},
    {u"arc_en_ciel", u"Arc-En-Ciel", nullptr},       {u"half_and_half", u"Half-And-Half", nullptr},
    {u"shell_of_shells", u"Shell-Of-Shells", nullptr}, {u"dur", u"DUR", nullptr},
};
// clang-format on

// A word of the token as it reads: "_lity" "~y" and the like, "_" and "~"
// blanks; capitalised, every word upper-cased at its start except those
// after "~" and a leading "d'".
std::u16string writtenWord(std::u16string text, bool capitalise) {
  // A "~" stands for a blank whose following word keeps its lower case. Capitalised,
  // rouge_lite_bleu becomes rouge~e_bleu and ends as "Rouge e Bleu".
  replaceAll(text, u"_lity", u"~y");
  replaceAll(text, u"_lita", u"~a");
  replaceAll(text, u"_lite", u"~e");
  // Must run before the shorter replacement below, which would otherwise match inside it and leave
  // "_d'", whose d would then be upper-cased. In this order pluie_litdapos_or becomes pluie~d'or
  // and ends as "Pluie d'Or".
  replaceAll(text, u"_litdapos_", u"~d'");
  replaceAll(text, u"litdapos_", u"d'");
  if (text == u"wi") return u"w/";
  // Uncapitalised and overlong texts leave here with only the replacements above applied.
  if (!capitalise || text.size() > kTokenCapacity) return text;
  U_string::toLowerCaseUnicodeInPlace(text.data());
  // An upper case of two units leaves the letter as it is.
  auto upper = [](char16_t c) { return U_char::toUpperUnit(c); };
  // The letter after "d'" has no separator before it, so the word loop below would miss it. The
  // size test covers a text that ends in "d'".
  for (size_t at = text.find(u"d'"); at != std::u16string::npos; at = text.find(u"d'", at + 2))
    if (at + 2 < text.size()) text[at + 2] = upper(text[at + 2]);
  // Keeps the first d small when the text starts with the elision: d'or becomes "d'Or".
  bool leadingElision = text.starts_with(u"d'");
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t before = i ? text[i - 1] : 0;
    bool wordStart = i == 0 || before == u' ' || before == u'_' || before == u'~';
    if (!wordStart || before == u'~' || (i == 0 && leadingElision)) continue;
    text[i] = upper(text[i]);
  }
  // Has to follow the loop above, which still needs to tell "_" from "~".
  for (char16_t& c : text)
    if (c == u'_' || c == u'~') c = u' ';
  return text;
}

}  // namespace

// ---- Chains and cakes ----------------------------------------------------------------

bool Vdl_descriptions::descriptionImpliesChain(const char16_t* text) {
  // A word counts wherever it occurs, also inside a longer one: seri is found in series.
  std::u16string lower = lowerCased(text);
  // The table words pass through the same lower-casing as the text, since the Cyrillic one is
  // stored with a capital letter.
  for (const char16_t* word : kChainWords)
    if (lower.find(lowerCased(word)) != std::u16string::npos) return true;
  return false;
}

// For "Red Peony + Blue Peony chain" and n = 1, the start moves behind the plus, the end moves
// back to the chain word, and the trimmed rest gives the symbol "Blue Peony" in its original case.
int Vdl_descriptions::nthCompositeDescriptionPart(U_symbol** out, int n, const char16_t* text) {
  if (!text || !*text) return 1;
  std::u16string lower = lowerCased(text);
  size_t start = 0;
  // Stops at the last plus when n is too large, so the last part is used.
  for (int k = 0; k < n; ++k) {
    size_t plus = lower.find(u'+', start);
    if (plus == std::u16string::npos) break;
    start = plus + 1;
  }
  while (start < lower.size() && isWhite(lower[start])) ++start;
  size_t end = lower.find(u'+', start);
  if (end == std::u16string::npos) end = lower.size();
  // A chain word at the head of the part is stepped over, so that "chain red peony" gives "red
  // peony". Anywhere later in the part it ends the part instead.
  if (lower.compare(start, 5, u"chain") == 0) {
    start += 5;
    while (start < end && lower[start] == u' ') ++start;
  } else if (size_t chain = lower.find(u"chain", start); chain != std::u16string::npos && chain < end) {
    // The test against end matters because the search runs on into later parts, whose chain word
    // must not move this end.
    end = chain;
  }
  // Searching was done in the lower-cased copy, but the part is cut from the text as it was given,
  // so its case is kept.
  std::u16string_view part(text + start, end - start);
  while (!part.empty() && isWhite(part.front())) part.remove_prefix(1);
  while (!part.empty() && isWhite(part.back())) part.remove_suffix(1);
  // Returns before out is written: "red + + blue" with n = 1 ends here.
  if (part.empty()) return 1;
  *out = U::internSymbol(std::u16string(part).c_str());
  return Ok;
}

// Only the text is lower-cased, so a term can match only if its name is stored in lower case. A
// null or empty text and a vocabulary without the list both give false.
bool Vdl_descriptions::descriptionImpliesCake(const Vdl_vocabulary& vocab, const char16_t* text) {
  if (!text || !*text || !vocab.cakeTermList()) return false;
  std::u16string lower = lowerCased(text);
  U_array* terms = vocab.cakeTermList();
  for (uint32_t i = 0; i < terms->length(); ++i) {
    U_symbol* term = terms->symbolAtIndexZ(i);
    if (term && lower.find(term->name_) != std::u16string::npos) return true;
  }
  return false;
}

// ---- Tube labels of the parts --------------------------------------------------------

U_val Vdl_descriptions::newTubeLabelLettersFromRowDescriptions(const U_val& rowDescriptions) {
  std::u16string letters;
  // Anything but an array gives an empty text. A row that is no map or has no labels yields a null
  // pointer below and is skipped. Rows labelled ab and bc together give abc.
  for (uint32_t r = 0; rowDescriptions.isArray() && r < rowDescriptions.length(); ++r) {
    U_val row = rowDescriptions[int(r)];
    const char16_t* labels = tokenText(U::valueAtKeyOf(row, U_val(S::tubeLabels.get())));
    for (; labels && *labels; ++labels)
      if (letters.find(*labels) == std::u16string::npos) letters += *labels;
  }
  return U_val::newText(letters.c_str());
}

uint32_t Vdl_descriptions::rowDescriptionBoundary(const Vdl_vocabulary& vocab, const U_val& tokens) {
  U_array* list = tokens.getArrayZ();
  // Asked once for the whole list, as the answer applies to each token tested below.
  bool sole = Vdl_tokens::hasSoleRemainingTokensImplier(vocab, tokens);
  // Gives undefined past the end, so the look-ahead by one and two tokens needs no bounds checks.
  auto at = [list](uint32_t i) { return i < list->length() ? list->valAtIndex(i) : U_val(); };
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val t = at(i);
    if (t.isSymbol() && Vdl_tokens::startsRowDescriptions(vocab, t, sole, at(i + 1))) return i;
    // A number belongs to the row word after it, so the boundary is the number. For red, peony, 10
    // and then a word that starts the rows, the answer is 2.
    if (t.isNumber() && at(i + 1).isSymbol() && Vdl_tokens::startsRowDescriptions(vocab, at(i + 1), sole, at(i + 2)))
      return i;
  }
  return list->length();
}

namespace {

// The one-letter lower-case symbols before the boundary, the boundary token
// included when it is one.
std::u16string lettersBefore(U_array* list, uint32_t boundary) {
  std::u16string letters;
  // The boundary equals the length when there are no rows, hence the second condition.
  for (uint32_t i = 0; i <= boundary && i < list->length(); ++i)
    if (char16_t c = loneLetter(list->valAtIndex(i))) letters += c;
  return letters;
}

// Parts as slots (a letter or 0) and their tokens, written back into the
// list with the tokens from the boundary on.
struct Part {
  // Written in front of the tokens; 0 writes no label.
  char16_t slot = 0;
  std::vector<U_val> tokens;
};

// Empties the list before refilling it, so parts and rest must already hold every token that is to
// survive. A plus is kept as the last token of the part it ends, which puts the next part's label
// right behind it.
void writeParts(U_array* list, const std::vector<Part>& parts, const std::vector<U_val>& rest) {
  list->setLength(0);
  for (const Part& part : parts) {
    if (part.slot) list->push(U_val(letterSymbol(part.slot)));
    for (const U_val& t : part.tokens) list->push(t);
  }
  for (const U_val& t : rest) list->push(t);
}

}  // namespace

// For red + blue and the wanted letters ab, the parts become "red +" and "blue", and the list ends
// as a red + b blue. The tokens from the boundary on keep their place after them.
int Vdl_descriptions::addTubeLabelsToParts(const Vdl_vocabulary& vocab, const U_val& tokens,
                                           const char16_t* labelLetters) {
  U_VERIFY(tokens.isArray());
  U_array* list = tokens.getArrayZ();
  uint32_t boundary = rowDescriptionBoundary(vocab, tokens);
  std::u16string present = lettersBefore(list, boundary);
  std::u16string_view wanted(labelLetters ? labelLetters : u"");
  // Null or empty letters leave this true, so the list is returned unchanged.
  bool allPresent = true;
  for (char16_t c : wanted) allPresent = allPresent && present.find(c) != std::u16string::npos;
  if (allPresent) return Ok;
  // One label already given is enough to leave the whole list alone, so that given and generated
  // letters never mix.
  for (uint32_t i = 0; i < boundary; ++i)
    if (char16_t c = loneLetter(list->valAtIndex(i)); c && !Vdl_functions::isNotTubeLabelLetter(c, false)) return Ok;
  std::vector<Part> parts(1);
  // Letters are dealt out from a in the order of the parts; labelLetters only decides whether
  // anything is done.
  char16_t next = u'a';
  for (uint32_t i = 0; i < boundary; ++i) {
    U_val t = list->valAtIndex(i);
    if (t.isSymbol() && t.getSymbolZ() == S::tx_plus.get()) {
      parts.back().slot = next++;
      parts.back().tokens.push_back(t);
      parts.emplace_back();
    } else {
      parts.back().tokens.push_back(t);
    }
  }
  // No plus closes the last part, so it gets its letter here.
  parts.back().slot = next;
  std::vector<U_val> rest;
  for (uint32_t i = boundary; i < list->length(); ++i) rest.push_back(list->valAtIndex(i));
  writeParts(list, parts, rest);
  return Ok;
}

// For red + blue and the letters abc, a goes to the first part at the plus, b to the last part
// after the loop, and c to a new part, which gives a red + b blue + c placeholder.
int Vdl_descriptions::addMissingTubeLabelParts(const Vdl_vocabulary& vocab, const U_val& tokens,
                                               const char16_t* labelLetters) {
  U_VERIFY(tokens.isArray());
  U_array* list = tokens.getArrayZ();
  uint32_t boundary = rowDescriptionBoundary(vocab, tokens);
  std::u16string present = lettersBefore(list, boundary);
  std::u16string missing;
  for (const char16_t* c = labelLetters; c && *c; ++c)
    if (present.find(*c) == std::u16string::npos) missing += *c;
  size_t nextMissing = 0;
  std::vector<Part> parts(1);
  // Speaks of the current part only and is reset at each plus.
  bool labelled = false;
  for (uint32_t i = 0; i < boundary; ++i) {
    U_val t = list->valAtIndex(i);
    char16_t letter = loneLetter(t);
    if (letter && !Vdl_functions::isNotTubeLabelLetter(letter, true)) {
      labelled = true;
      parts.back().tokens.push_back(t);
    } else if (t.isSymbol() && t.getSymbolZ() == S::tx_plus.get()) {
      // A part that ends without a label of its own takes the next missing letter. A labelled part
      // uses none up.
      if (nextMissing < missing.size() && !labelled) parts.back().slot = missing[nextMissing++];
      parts.back().tokens.push_back(t);
      parts.emplace_back();
      labelled = false;
    } else {
      parts.back().tokens.push_back(t);
    }
  }
  // The last part is still open here. If it has no label it takes the first letter left over, and
  // setting labelled then sends the remaining letters to new parts.
  for (; nextMissing < missing.size(); ++nextMissing) {
    if (labelled) {
      parts.back().tokens.push_back(U_val(S::tx_plus.get()));
      parts.emplace_back();
      parts.back().tokens = {U_val(letterSymbol(missing[nextMissing])), U_val(S::placeholder.get())};
    } else {
      parts.back().slot = missing[nextMissing];
      labelled = true;
    }
  }
  // Saved before writeParts empties the list. If no letter was missing, the same tokens are
  // written back in the same order.
  std::vector<U_val> rest;
  for (uint32_t i = boundary; i < list->length(); ++i) rest.push_back(list->valAtIndex(i));
  writeParts(list, parts, rest);
  return Ok;
}

// ---- Effect text ---------------------------------------------------------------------

U_val Vdl_descriptions::newTextFromTokens(const U_val& tokens, bool englishWords, bool capitalise, bool unitMarks) {
  U_VERIFY(tokens.isArray());
  std::u16string out;
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_val token = tokens[int(i)];
    const char16_t* text = tokenText(token);
    std::u16string word;
    bool blankBefore = i > 0;
    if (!text) {
      // Numbers and other values without a text are printed. The units are copied into word while
      // printed still holds them.
      U_val printed(false, U::newPrintifiedText(token));
      word = printed.stringOrArrayStringBuffer();
    } else if (std::u16string_view name(text);
               unitMarks && (name == u"in" || name == u"s" || name == u"mm" || name == u"'" || name == u"ft")) {
      // Unit marks join the token before them: 3 in red reads 3" red, and 2 s reads 2s. Only in
      // and ft change their spelling.
      word = name == u"in" ? u"\"" : name == u"ft" ? u"'" : std::u16string(name);
      blankBefore = false;
    } else {
      // The literal words come first, then the fixed spellings, and the general rule of
      // writtenWord applies to what is left. The language matters only for literal words: lity
      // reads And in English and y otherwise.
      const Written* fixed = nullptr;
      for (const Written& w : kLiteralWords)
        if (name == w.token) fixed = &w;
      if (fixed) {
        word = englishWords ? fixed->english : fixed->plain;
      } else {
        for (const Written& w : kFixedForms)
          if (name == w.token) fixed = &w;
        word = fixed ? fixed->plain : writtenWord(std::u16string(name), capitalise);
      }
    }
    if (blankBefore) out += u' ';
    out += word;
  }
  return U_val::newText(out.c_str());
}

// Takes the piece words out of a copy of the list, rebuilds the copy with labels, placeholders and
// the added texts in place, and lets newTextFromTokens write it.
U_val Vdl_descriptions::newEffectText(const Vdl_vocabulary& vocab, const U_val& tokens, const EffectText& how) {
  U_VERIFY(tokens.isArray());
  const bool englishWords = how.englishWords;
  const bool capitalise = how.capitalise;
  const bool separatePiece = how.separatePiece;
  // On this short way the labels, the cake token and the added texts of how play no part.
  if (!separatePiece && !how.rearrange) return newTextFromTokens(tokens, englishWords, capitalise, true);
  // The steps below take tokens out and refill the list, so they work on a copy and the caller's
  // list stays as it is.
  U_val copy = tokens.clone(2);
  Vdl_shots::newExtractedPieceTokens(vocab, copy, true, !separatePiece, how.tidyParts);
  U_val cakeToken;
  // The candle word is looked for only if no cake word was found. With neither, cakeToken stays
  // undefined and missingCakeToken can stand in for it.
  if (separatePiece && Vdl_tokens::extractTokenWithProperty(vocab, &cakeToken, copy, S::impliesCake.get()) != Ok)
    Vdl_tokens::extractTokenWithProperty(vocab, &cakeToken, copy, S::impliesCandle.get());
  U_array* list = copy.getArrayZ();
  auto isLabel = [](const U_val& t) {
    char16_t c = loneLetter(t);
    return c && Vdl_functions::isTubeLabelLetter(c);
  };
  auto isPlus = [](const U_val& t) { return t.isSymbol() && t.getSymbolZ() == S::tx_plus.get(); };
  if (separatePiece && how.tidyParts) {
    // Within each part, labels move to its front in their order.
    std::vector<U_val> tidied;
    // Index in tidied where the current part begins. A label goes behind the labels already there,
    // so with a, b and c as labels, red b a + blue c becomes b a red + c blue.
    size_t partStart = 0;
    for (uint32_t i = 0; i < list->length(); ++i) {
      U_val t = list->valAtIndex(i);
      if (isPlus(t)) {
        tidied.push_back(t);
        partStart = tidied.size();
      } else if (isLabel(t)) {
        size_t at = partStart;
        while (at < tidied.size() && isLabel(tidied[at])) ++at;
        tidied.insert(tidied.begin() + std::ptrdiff_t(at), t);
      } else {
        tidied.push_back(t);
      }
    }
    list->setLength(0);
    for (const U_val& t : tidied) list->push(t);
  }
  // A label directly before a plus names an empty part, so a placeholder is put between them: a +
  // b blue becomes a placeholder + b blue.
  std::vector<U_val> rebuilt;
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val t = list->valAtIndex(i);
    rebuilt.push_back(t);
    if (isLabel(t) && i + 1 < list->length() && isPlus(list->valAtIndex(i + 1)))
      rebuilt.push_back(U_val(S::placeholder.get()));
  }
  // Comes after the label tests, because a bracketed label is a text value that loneLetter no
  // longer recognises. The letters m and s stay bare; newTextFromTokens treats s as a unit mark.
  if (how.bracketLabels)
    for (U_val& t : rebuilt)
      if (char16_t c = loneLetter(t); c && c != u'm' && c != u's') {
        const char16_t bracketed[] = {u'(', c, u')', 0};
        t = U_val::newText(bracketed);
      }
  auto nonEmpty = [](const char16_t* text) { return text && *text; };
  // Each insertion goes to the very front, so the texts are added from the last to the first. The
  // result reads lead, the piece word if it comes first, second, third, then the words.
  if (nonEmpty(how.thirdText)) rebuilt.insert(rebuilt.begin(), U_val::newText(how.thirdText));
  if (nonEmpty(how.secondText)) rebuilt.insert(rebuilt.begin(), U_val::newText(how.secondText));
  // A word found in the list wins over the one supplied for a list without any.
  U_val piece = cakeToken.isDefined() ? cakeToken : how.missingCakeToken ? U_val(how.missingCakeToken) : U_val();
  if (piece.isDefined()) {
    if (how.cakeTokenFirst) {
      rebuilt.insert(rebuilt.begin(), piece);
    } else {
      rebuilt.push_back(piece);
    }
  }
  if (nonEmpty(how.leadText)) rebuilt.insert(rebuilt.begin(), U_val::newText(how.leadText));
  // Added after the piece word, so the tail stays last even when the piece word goes to the end.
  if (nonEmpty(how.tailText)) rebuilt.push_back(U_val::newText(how.tailText));
  list->setLength(0);
  for (const U_val& t : rebuilt) list->push(t);
  // The added texts are tokens of the list by now, so they get the same casing and unit marks as
  // the rest.
  return newTextFromTokens(copy, englishWords, capitalise, true);
}
