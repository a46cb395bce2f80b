// Single facts about a description without its whole parse (save the
// nominal duration, which is the parse's): the language it is written in, its
// nominal colour and subtype named in that language, and the durations of a
// description and of a chain of shots.
#include "vdl/descriptions/vdl_descriptions.h"

#include <algorithm>
#include <vector>

#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "u/value/u_value_at_key.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/vdl_symbol_lists.h"

using Vdl_value::symbolsOf;

namespace {

// The name of the entry (a symbol) in the language from a table of entry ->
// {language name}; English when fallBackToEnglish and the language has none;
// else null.
U_symbol* nameIn(U_map* table, U_symbol* entry, U_symbol* language, bool fallBackToEnglish) {
  // A missing table and an entry without names both give null, so each caller picks its own
  // substitute.
  U_map* names = table ? table->mapAtKey(entry) : nullptr;
  if (!names) return nullptr;
  if (U_symbol* name = names->symbolAtKey(language)) return name;
  // English is not looked up a second time when it is the language that has just failed.
  if (fallBackToEnglish && language != S::english.get()) return names->symbolAtKey(S::english.get());
  return nullptr;
}

}  // namespace

// Gives the dictionary's property map for a token, or null when there is no dictionary, the token
// cannot be a key or no entry is defined. Callers take null as "not a known term" and skip the
// token. An entry that is defined but is not a map trips the verify.
U_map* Vdl_descriptions::termPropertyMap(const Vdl_vocabulary& vocab, const U_val& token) {
  U_map* dictionary = vocab.vdlProps();
  if (!dictionary || !U_map::isValidKey(token)) return nullptr;
  U_val entry;
  if (dictionary->getValAtKey(token, &entry) != Ok || entry.isUndefined()) return nullptr;
  U_VERIFY(entry.isMap());
  return entry.getMapZ();
}

// Each token gives one vote to every language its entry lists, and the language with most votes
// wins. English gets no votes, so one term tagged with another language outweighs any number of
// English ones; with no votes at all the answer is English.
U_symbol* Vdl_descriptions::languageGuessFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  // Kept in the order the languages are first met, which the tie rule below depends on.
  std::vector<std::pair<U_symbol*, int>> counts;
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_map* properties = termPropertyMap(vocab, tokens[int(i)]);
    if (!properties) continue;
    for (U_symbol* language : symbolsOf(properties->valAtKey(S::language.get()))) {
      if (language == S::english.get()) continue;
      auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == language; });
      if (found == counts.end()) {
        counts.emplace_back(language, 1);
      } else {
        ++found->second;
      }
    }
  }
  U_symbol* best = S::english.get();
  int most = 0;
  // The comparison is strict, so a tie goes to the language met first: counts of 2, 2 and 1 choose
  // the first.
  for (const auto& [language, count] : counts)
    if (count > most) {
      best = language;
      most = count;
    }
  return best;
}

// A tip colour beats a trail colour, which beats an implied nominal colour, and "other" stands in
// when none is found. Within each kind the first token wins.
U_symbol* Vdl_descriptions::colorFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* language) {
  U_symbol* nominal = nullptr;
  U_symbol* color = nullptr;
  bool tip = false;
  auto consider = [&](U_symbol* term, U_map* properties) {
    if (!nominal) nominal = properties->symbolAtKey(S::impliedNominalColor.get());
    if (!color && properties->containsKey(S::isTrailColor.get())) color = term;
    // The first tip colour replaces a trail colour found earlier. From then on color is set, so no
    // later trail colour can displace it.
    if (!tip && properties->containsKey(S::isTipColor.get())) {
      color = term;
      tip = true;
    }
  };
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_val token = tokens[int(i)];
    U_map* properties = termPropertyMap(vocab, token);
    if (!properties) continue;
    // A term whose language is a single symbol is judged through its translations, not by its own
    // properties. Any other language value, or none, leaves the token to be judged directly.
    if (!properties->valAtKey(S::language.get()).isSymbol()) {
      if (token.isSymbol()) consider(token.getSymbolZ(), properties);
      continue;
    }
    for (U_symbol* translation : symbolsOf(properties->valAtKey(S::translation.get())))
      if (U_map* translated = termPropertyMap(vocab, U_val(translation))) consider(translation, translated);
  }
  U_symbol* chosen = color ? color : nominal ? nominal : S::other.get();
  // The name falls back to English, and then to the colour's own symbol, so the result is not
  // null.
  U_symbol* named = nameIn(vocab.nominalColorTable(), chosen, language, true);
  return named ? named : chosen;
}

// The first token that leads to a subtype decides, either by its own property or through a
// translation. Unlike the colour, a subtype without a name in the wanted language keeps its own
// symbol instead of taking the English name.
U_symbol* Vdl_descriptions::subtypeFromTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* language,
                                              U_symbol* partType) {
  U_map* system = vocab.vdlProps() ? vocab.vdlProps()->mapAtKey(S::SYSTEM_PROPERTIES.get()) : nullptr;
  U_map* table = system ? system->mapAtKey(S::subtypeTranslations.get()) : nullptr;
  auto named = [&](U_symbol* subtype, U_symbol* in) {
    U_symbol* name = nameIn(table, subtype, in, false);
    return name ? name : subtype;
  };
  for (uint32_t i = 0; i < tokens.length(); ++i) {
    U_map* properties = termPropertyMap(vocab, tokens[int(i)]);
    if (!properties) continue;
    if (U_symbol* subtype = properties->symbolAtKey(S::subtype.get())) return named(subtype, language);
    std::vector<U_symbol*> languages = symbolsOf(properties->valAtKey(S::language.get()));
    if (languages.empty()) continue;
    for (U_symbol* translation : symbolsOf(properties->valAtKey(S::translation.get()))) {
      U_map* translated = termPropertyMap(vocab, U_val(translation));
      // A subtype reached through a translation is named in the first language of the term itself,
      // not in the language passed in.
      if (U_symbol* subtype = translated ? translated->symbolAtKey(S::subtype.get()) : nullptr)
        return named(subtype, languages.front());
    }
  }
  return named(partType == S::cake.get() ? S::cake.get() : S::other.get(), language);
}

// Runs a whole parse with the caliber and height as parameters and reads the duration from its
// piece info. A duration that is absent or not a number comes back as 0, so callers cannot tell it
// from a real zero.
double Vdl_descriptions::nominalDurationOfDescription(const Vdl_vocabulary& vocab, double caliber,
                                                      const U_val& description, const U_val& height) {
  U_val params = U_val::newMap({S::caliber.get(), U_val(caliber), S::height.get(), height});
  U_val parsed = Vdl_parse::parse(vocab, description, params);
  U_val duration =
      U::valueAtKeyOf(U::valueAtKeyOf(parsed, U_val(S::piece_info.get())), U_val(S::nominalDuration.get()));
  if (duration.isInt()) return double(duration.getIntZ());
  if (duration.isDouble()) return duration.getDoubleZ();
  return 0;
}
