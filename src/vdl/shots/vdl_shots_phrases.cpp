// Phrases: the stages of a star, one token list each. processPhrases rewrites
// a clause's phrases so that each says one stage completely: a report riding
// with colours gets a phrase of its own, a lone report a dark phase before
// it, and a transition effect (crossette, shuttle, cycas) is split into the
// stage before the transition and the stage after it. Phrase lists change in
// place; the phrases the rebuilt list holds are copies.
#include "vdl/shots/vdl_shots.h"

#include <vector>

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Rewrites lists of phrases and clauses in place, so a caller that holds the list sees the result.
// The usual pattern is to take the elements into a vector, decide on them one by one, and refill
// the same list. processPhrases runs three repairs in a fixed order, then empties the phrase list
// and rebuilds it, splitting transition effects and moving trail words between the last two
// phrases. Joining report clauses and counting prefix phrases are separate steps that it does not
// call.
std::vector<U_val> elementsOf(const U_val& list) {
  std::vector<U_val> out;
  for (uint32_t i = 0; i < list.length(); ++i) out.push_back(list[int(i)]);
  return out;
}

// elements must be held apart from list, because the list is emptied before they are pushed back.
void refill(const U_val& list, const std::vector<U_val>& elements) {
  list.setLength(0);
  for (const U_val& e : elements) list.push(e);
}

U_val phraseOf(U_symbol* word) { return U_val::newArray({U_val(word)}); }

}  // namespace

void Vdl_shots::fixCrackleFlowersInPistil(const Vdl_vocabulary& vocab, const U_val& phrases) {
  if (phrases.length() == 0) return;
  U_val tkl = phrases.last();
  U_VERIFY(tkl.isArray());
  // Only the last phrase is looked at, and without an inside-petal word in it nothing is replaced.
  if (!Vdl_tokens::firstTokenWithProperty(vocab, tkl, S::insidePetal.get())) return;
  Vdl_tokens::substituteForTokensWithProperty(vocab, tkl, S::convertsToCrackleFlowersInPistil.get(),
                                              U_val(S::crackle_flowers.get()));
}

void Vdl_shots::fixFatSingletonReportPhrases(const Vdl_vocabulary& vocab, const U_val& phrases) {
  U_symbol* const starWords[] = {S::isTrailColor.get(),         S::isTrailExtra.get(),        S::isTipColor.get(),
                                 S::isTipExtra.get(),           S::impliesTip.get(),          S::impliesTrail.get(),
                                 S::isCharcoalTrailColor.get(), S::impliesCharcoalTrail.get()};
  for (uint32_t p = 0; p < phrases.length(); ++p) {
    U_val phrase = phrases[int(p)];
    U_array* tokens = phrase.getArrayZ();
    int report = -1;
    for (uint32_t i = 0; i < tokens->length() && report < 0; ++i)
      if (Vdl_tokens::tokenHasProperty(vocab, tokens->valAtIndex(i), S::impliesReport.get())) report = int(i);
    // A phrase whose first report token is not a symbol is passed over; later phrases are still
    // tried.
    if (report < 0 || !tokens->valAtIndex(uint32_t(report)).isSymbol()) continue;
    bool starWord = false;
    // The report token is tested as well, so one that itself carries a star property counts as a
    // star word.
    for (uint32_t i = 0; i < tokens->length() && !starWord; ++i)
      for (U_symbol* property : starWords)
        starWord = starWord || Vdl_tokens::tokenHasProperty(vocab, tokens->valAtIndex(i), property);
    if (!starWord) continue;
    U_val token = tokens->valAtIndex(uint32_t(report));
    tokens->removeAtIndex(uint32_t(report));
    // The report goes to the end of the whole list, not behind its own phrase: a report taken from
    // the first of three phrases becomes the fourth. The return limits a call to one such move.
    phrases.push(U_val::newArray({token}));
    return;
  }
}

void Vdl_shots::addDarkBeforeSingletonReport(const Vdl_vocabulary& vocab, const U_val& phrases) {
  // Exactly one phrase is required, so a report that already follows another stage gets no dark
  // phase.
  if (phrases.length() != 1 || !Vdl_tokens::firstTokenWithProperty(vocab, phrases[0], S::impliesReport.get())) return;
  phrases.getArrayZ()->pushFront(phraseOf(S::dark.get()));
}

void Vdl_shots::convertCompoundColorsToSameColor(const Vdl_vocabulary& vocab, const U_val& phrase) {
  std::vector<U_val> tokens = elementsOf(phrase);
  std::vector<U_val> kept;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!kept.empty() && Vdl_tokens::tokenHasProperty(vocab, tokens[i], S::isAmpersand.get())) {
      // The token before the ampersand is replaced whatever it is. In "red & blue & green" the
      // first ampersand leaves same_color, and the second replaces that with same_color again, so
      // the chain folds into one token. An ampersand at the very start is kept.
      kept.back() = U_val(S::same_color.get());
      ++i;  // the colour after the ampersand joins the same colour
      continue;
    }
    kept.push_back(tokens[i]);
  }
  refill(phrase, kept);
}

void Vdl_shots::hoistTrailColorsAndExtras(const Vdl_vocabulary& vocab, const U_val& previous, const U_val& phrase) {
  U_symbol* const trailWords[] = {S::isTrailColor.get(), S::isCharcoalTrailColor.get(), S::isTrailExtra.get(),
                                  S::isTrailAdjustment.get(), S::impliesTrailForShell.get()};
  std::vector<U_val> stay;
  for (const U_val& t : elementsOf(phrase)) {
    bool trail = false;
    for (U_symbol* property : trailWords) trail = trail || Vdl_tokens::tokenHasProperty(vocab, t, property);
    if (trail) {
      // previous must be a different list from phrase; if they were the same, the refill below
      // would drop the tokens pushed here.
      previous.push(t);
    } else {
      stay.push_back(t);
    }
  }
  refill(phrase, stay);
}

void Vdl_shots::removeTipColorsAndExtras(const Vdl_vocabulary& vocab, const U_val& phrase) {
  std::vector<U_val> stay;
  for (const U_val& t : elementsOf(phrase))
    if (!Vdl_tokens::tokenHasProperty(vocab, t, S::isTipColor.get()) &&
        !Vdl_tokens::tokenHasProperty(vocab, t, S::isTipExtra.get()))
      stay.push_back(t);
  refill(phrase, stay);
}

void Vdl_shots::fixSingletonReportClauses(const Vdl_vocabulary& vocab, const U_val& clauses) {
  if (clauses.length() < 2) return;
  U_symbol* const keepApart[] = {S::isTo.get(), S::numTimes.get(), S::isAerialDesignation.get(),
                                 S::definesDefaultPetalShape.get(), S::definesFinalPetalShape.get()};
  // The first clause is taken as it is, so there is a clause to append to even when it is itself a
  // report.
  std::vector<U_val> joined = {clauses[0]};
  for (uint32_t c = 1; c < clauses.length(); ++c) {
    U_val clause = clauses[int(c)];
    bool single = Vdl_tokens::firstTokenWithProperty(vocab, clause, S::impliesReport.get()) != nullptr;
    for (U_symbol* property : keepApart)
      single = single && !Vdl_tokens::firstTokenWithProperty(vocab, clause, property);
    if (!single) {
      joined.push_back(clause);
      continue;
    }
    // Appends to the clause in place: "red peony" and "report" become "red peony to report".
    // Several report clauses in a row all end up in the same clause.
    joined.back().push(U_val(S::to.get()));
    joined.back().extend(clause);
  }
  refill(clauses, joined);
}

// Answers the index of the first phrase with a petal shape, provided that it and the phrases
// before it have a tip color and none of the barred words. "red", "blue", "green peony" gives 2.
// Zero stands both for a shape in the first phrase and for a list that does not qualify.
int Vdl_shots::numPrefixPhrases(const Vdl_vocabulary& vocab, const U_val& phrases) {
  U_symbol* const notPrefix[] = {S::isTrailCanceller.get(), S::isTrailColor.get(), S::isCharcoalTrailColor.get(),
                                 S::isTipExtra.get(),       S::isTrailExtra.get(), S::isTrailAdjustment.get()};
  for (uint32_t p = 0; p < phrases.length(); ++p) {
    U_val phrase = phrases[int(p)];
    U_VERIFY(phrase.isArray());
    for (U_symbol* property : notPrefix)
      if (Vdl_tokens::hasTokenWithProperty(vocab, phrase, property)) return 0;
    if (!Vdl_tokens::hasTokenWithProperty(vocab, phrase, S::isTipColor.get())) return 0;
    if (Vdl_tokens::hasTokenWithProperty(vocab, phrase, S::definesFinalPetalShape.get()) ||
        Vdl_tokens::hasTokenWithProperty(vocab, phrase, S::definesDefaultPetalShape.get()))
      return int(p);
  }
  return 0;
}

void Vdl_shots::processPhrases(const Vdl_vocabulary& vocab, const U_val& phrases) {
  // The order matters. The crackle flower fix reads the last phrase, so it must run before a
  // report phrase can be appended there. The report must be split off before the dark phase is
  // considered, or "red report" would still be a single phrase and get a dark one in front.
  fixCrackleFlowersInPistil(vocab, phrases);
  fixFatSingletonReportPhrases(vocab, phrases);
  addDarkBeforeSingletonReport(vocab, phrases);
  std::vector<U_val> copy = elementsOf(phrases);
  phrases.setLength(0);
  auto sameColored = [&vocab](const U_val& phrase) {
    Vdl_tokens::substituteForTokensWithProperty(vocab, phrase, S::multipleTipColors.get(), U_val(S::same_color.get()));
    Vdl_tokens::substituteForTokensWithProperty(vocab, phrase, S::polyColors.get(), U_val(S::same_color.get()));
  };
  for (size_t i = 0; i < copy.size(); ++i) {
    const U_val& phrase = copy[i];
    U_val transition = Vdl_tokens::firstTokenValWithProperty(vocab, phrase, S::requiresTransition.get());
    U_val required;
    if (transition.isUndefined() ||
        Vdl_tokens::tokenProperty(vocab, transition, S::requiresTransition.get(), &required) != Ok ||
        !required.isTruthy()) {
      phrases.push(phrase.clone(1));
      continue;
    }
    auto has = [&](const auto& property) { return Vdl_tokens::tokenHasProperty(vocab, transition, property.get()); };
    U_val ignored;
    // A following report phrase is no stage to change into, so the transition is treated as if it
    // ended the list.
    const bool endsHere =
        i + 1 == copy.size() || Vdl_tokens::hasTokenWithProperty(vocab, copy[i + 1], S::impliesReport.get());
    if (endsHere && phrases.length() > 0) {
      // The phrase already rebuilt serves as the stage before the transition; it is a copy, so the
      // input phrase is not touched.
      if (has(S::fromThick)) phrases.last().push(U_val(S::thick.get()));
      phrases.push(phrase.clone(1));
    } else if (endsHere) {
      if (has(S::fromDarkDefault)) {
        phrases.push(phraseOf(S::dark.get()));
        phrases.push(phrase.clone(1));
      } else if (has(S::fromThick)) {
        phrases.push(phraseOf(S::thick.get()));
        phrases.push(phrase.clone(1));
      } else {
        // With no earlier stage, the phrase supplies both: "red & blue crossette" becomes "red &
        // blue" and then "same_color crossette".
        U_val before = phrase.clone(1);
        Vdl_tokens::extractTokenWithProperty(vocab, &ignored, before, S::requiresTransition.get());
        phrases.push(before);
        U_val after = phrase.clone(1);
        sameColored(after);
        convertCompoundColorsToSameColor(vocab, after);
        phrases.push(after);
      }
    } else {
      U_val before = phrase.clone(1);
      if (has(S::fromThick)) before.push(U_val(S::thick.get()));
      Vdl_tokens::extractTokenWithProperty(vocab, &ignored, before, S::requiresTransition.get());
      phrases.push(before);
      U_val after = copy[i + 1].clone(1);
      // The transition word moves to the next stage: "red crossette" followed by "blue" becomes
      // "red" and "blue crossette".
      after.push(transition);
      sameColored(after);
      phrases.push(after);
      // The next phrase has been used up as the second stage; without this step it would be added
      // again.
      ++i;
    }
    if (has(S::fromTrail)) {
      uint32_t n = phrases.length();
      // Every branch above leaves at least two phrases, so n - 2 is a valid index. Trail words of
      // the last stage move back to the stage before it, which then loses its tip colors and
      // extras.
      hoistTrailColorsAndExtras(vocab, phrases[int(n - 2)], phrases[int(n - 1)]);
      removeTipColorsAndExtras(vocab, phrases[int(n - 2)]);
    }
  }
}
