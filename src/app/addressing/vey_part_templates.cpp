// Part templates from free-text effect descriptions, part types of texts,
// rack part rows and nominal durations.
#include "app/addressing/vey_part_templates.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/addressing/racks/vey_rack_layout.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/math/u_math_scalar.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/stars/vdl_launch_defs.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace Vey_functions {

namespace {

constexpr double kMetersPerInch = 0.0254;
constexpr int kUnitInches = K_string::UnitInches;
constexpr int kUnitMillimeters = K_string::UnitMillimeters;

bool isBlankText(const char16_t* text) { return !text || U_string::isAllWhitespace(text); }

// Seconds as milliseconds in steps of 10 ms, hundredths rounded half up.
int32_t msInTensFromSeconds(double seconds) { return int32_t(std::floor(seconds * 100 + 0.5)) * 10; }

std::u16string textOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  const char16_t* units = v.stringOrArrayStringBuffer();
  return units ? units : u"";
}

// The piece category as a part type: rising is comet, other other_effect,
// a candle of one shot single_shot.
U_symbol* partTypeOfCategory(U_symbol* category, int32_t numShots) {
  if (category == S::rising.get()) return S::comet.get();
  if (category == S::other.get()) return S::other_effect.get();
  if (category == S::candle.get() && numShots == 1) return S::single_shot.get();
  return category;
}

// A component's shot category as a part type: every candle counts as a
// single shot.
U_symbol* partTypeOfComponent(U_symbol* category) {
  if (category == S::candle.get()) return S::single_shot.get();
  return partTypeOfCategory(category, 0);
}

// Inches unless the ready text names millimetres; a double quote anywhere
// forces inches.
int caliberUnitOfReadyText(std::u16string_view ready) {
  if (ready.find(u'"') != std::u16string_view::npos) return kUnitInches;
  bool mm = ready.find(u"mm ") != std::u16string_view::npos || ready.find(u"MM ") != std::u16string_view::npos ||
            (ready.size() >= 3 && (ready.ends_with(u"mm") || ready.ends_with(u"MM")));
  return mm ? kUnitMillimeters : kUnitInches;
}

double typedMicronsOfCaliber(double meters, int unit) {
  if (unit == kUnitInches) meters = U_math::roundToHundredths(meters / kMetersPerInch) * kMetersPerInch;
  return K_string::typedMicronsFromMeters(meters, unit);
}

std::u16string formatted(const char16_t* format, const U_val& value) {
  U_array* text = U::format(format, value);
  std::u16string s = text->stringBuffer();
  U_array::release(text);
  return s;
}

// "~p Shot" in the language of the display text.
const char16_t* shotFormatOfLanguage(U_symbol* language) {
  if (language == S::french.get()) return u"~p Tir";
  if (language == S::spanish.get()) return u"~p Tiro";
  if (language == S::portuguese.get()) return u"~p Disparo";
  return u"~p Shot";
}

bool holdsToken(const U_val& tokens, U_symbol* token) {
  for (uint32_t i = 0; tokens.isArray() && i < tokens.length(); ++i)
    if (tokens[int(i)] == U_val(token)) return true;
  return false;
}

int32_t intOr(const U_val& v, int32_t fallback) {
  int out = 0;
  return v.isNumber() && v.intPermissive(&out) == Ok ? out : fallback;
}

// The part type, then the distinct part types of the components in
// parentheses.
U_val formattedComponentTypes(U_symbol* partType, const U_val& effectDefs) {
  std::vector<U_symbol*> components;
  for (uint32_t i = 0; i < effectDefs.length(); ++i) {
    U_symbol* category = nullptr;
    if (Vdl_launchDefs::shotCategoryOfEffectDef(&category, effectDefs[int(i)]) != Ok || !category) continue;
    U_symbol* type = partTypeOfComponent(category);
    bool seen = false;
    for (U_symbol* c : components) seen = seen || c == type;
    if (!seen) components.push_back(type);
  }
  std::u16string text = partType->name_;
  if (!components.empty()) {
    text += u" (";
    for (size_t i = 0; i < components.size(); ++i) text += (i ? u" " : u"") + std::u16string(components[i]->name_);
    text += u")";
  }
  return U_val::newText(text.c_str());
}

// Keywords tested in order; the first rule with one of them decides.
struct PartTypeRule {
  std::initializer_list<std::u16string_view> keywords;
  const U_symbolConstant* partType;
};

}  // namespace

U_val newPartTemplateFromInputDescription(Vdl_builder& builder, const char16_t* description,
                                          U_val* explicitVdlDuration) {
  if (explicitVdlDuration) *explicitVdlDuration = U_val();
  U_val result = U_val::newMap();
  std::shared_ptr<Vdl_parser> parserPtr = builder.parser();
  if (isBlankText(description) || !parserPtr) return result;
  Vdl_parser& parser = *parserPtr;

  U_val copy = U_val::newText(description);
  U_val bracedSuffix = Vdl_parse::extractBlobText(copy);

  U_val first = U_val(
      false, Vdl_tokens::newReadyToReadString(parser.vocabulary(), true, copy.stringOrArrayStringBuffer(), true, true));
  U_val numbered =
      U_val(false, Vdl_descriptions::newAddMissingRowNumbers(parser.vocabulary(), first.stringOrArrayStringBuffer()));
  U_val readyText = U_val(false, Vdl_tokens::newReadyToReadString(parser.vocabulary(), false,
                                                                  numbered.stringOrArrayStringBuffer(), false, true));
  const char16_t* ready = readyText.stringOrArrayStringBuffer();
  if (!ready) ready = u"";

  // The three lists of one ready text: read and checked for unknown words once.
  Vdl_descriptions::TokenLists lists(parser.vocabulary(), true, ready);
  U_val effectTokens = lists.newRecognizedTokens(true, true, 2);
  U_val wordTokens = lists.newRecognizedTokens(false, false, 1);
  U_val parseTokens = lists.newRecognizedTokens(true, true, 0);
  U_symbol* chainToken = Vdl_tokens::firstTokenWithProperty(parser.vocabulary(), wordTokens, S::impliesChain.get());
  std::u16string chainWord = chainToken ? chainToken->name_ : u"chain";
  U_symbol* language = Vdl_descriptions::languageGuessFromTokens(parser.vocabulary(), wordTokens);
  result.setAtKey(S::languageGuess.get(), U_val(language));

  std::u16string joined;
  for (uint32_t i = 0; i < parseTokens.length(); ++i) {
    if (i) joined += u' ';
    U_array* printed = U::newPrintifiedText(parseTokens[int(i)]);
    joined += printed->stringBuffer();
    U_array::release(printed);
  }
  // A part row takes piece_info, the rows and counts and the launch
  // categories: the parse is built that far.
  U_val parse =
      Vdl_parse::parse(parser.vocabulary(), U_val::newText(joined.c_str()), U_val(), Vdl_parse::Reach::PartFields);
  U_val pieceInfo = parse.isMap() ? U_val::access(U_val(), parse, {U_val(S::piece_info.get())}) : U_val();
  U_val missing =
      pieceInfo.isMap() ? U_val::access(U_val(), pieceInfo, {U_val(S::missingCakeOrCandleToken.get())}) : U_val();
  U_symbol* missingToken = missing.isSymbol() ? missing.getSymbolZ() : nullptr;
  if (explicitVdlDuration && pieceInfo.isMap())
    *explicitVdlDuration = U_val::access(U_val(), pieceInfo, {U_val(S::explicitVdlDuration.get())});
  U_val category = pieceInfo.isMap() ? U_val::access(U_val(), pieceInfo, {U_val(S::piece_category.get())}) : U_val();
  U_val height = pieceInfo.isMap() ? U_val::access(U_val(), pieceInfo, {U_val(S::height.get())}) : U_val();
  // The texts need both; a parse without them makes no template.
  if (!category.isSymbol() || !height.isNumber()) return result;

  U_val rowDescriptions = U_val::access(U_val(), parse, {U_val(S::rowDescriptions.get())});
  int32_t numShots = intOr(U_val::access(U_val(), parse, {U_val(S::numShots.get())}), 1);
  int32_t numDevices = intOr(U_val::access(U_val(), parse, {U_val(S::numDevices.get())}), 1);
  int32_t numRows = intOr(U_val::access(U_val(), parse, {U_val(S::numRows.get())}), 1);
  bool hasRows = rowDescriptions.isArray() && rowDescriptions.length() > 0;
  if (hasRows) {
    U_val letters = Vdl_descriptions::newTubeLabelLettersFromRowDescriptions(rowDescriptions);
    const char16_t* labelLetters = letters.stringOrArrayStringBuffer();
    if (labelLetters && *labelLetters)
      Vdl_descriptions::addTubeLabelsToParts(parser.vocabulary(), effectTokens, labelLetters);
    Vdl_descriptions::addMissingTubeLabelParts(parser.vocabulary(), effectTokens, labelLetters ? labelLetters : u"");
  }

  U_val caliber = U_val::access(U_val(), pieceInfo, {U_val(S::caliber.get())});
  if (caliber.isNumber())
    result.setAtKey(S::size.get(),
                    U_val(typedMicronsOfCaliber(caliber.doublePermissiveZ(), caliberUnitOfReadyText(ready))));
  U_val nominal = U_val::access(U_val(), pieceInfo, {U_val(S::nominalDuration.get())});
  if (nominal.isNumber())
    result.setAtKey(S::duration.get(), U_val(int(msInTensFromSeconds(nominal.doublePermissiveZ()))));
  U_val prefire = U_val::access(U_val(), pieceInfo, {U_val(S::prefire.get())});
  if (prefire.isNumber())
    result.setAtKey(S::internalDelay.get(), U_val(int(msInTensFromSeconds(prefire.doublePermissiveZ()))));

  U_symbol* partType = partTypeOfCategory(category.getSymbolZ(), numShots);
  result.setAtKey(S::partType.get(), U_val(partType));
  if (U_symbol* subtype = Vdl_descriptions::subtypeFromTokens(parser.vocabulary(), wordTokens, language, partType)) {
    result.setAtKey(S::subtype.get(), U_val(subtype));
    result.setAtKey(S::color.get(),
                    U_val(Vdl_descriptions::colorFromTokens(parser.vocabulary(), wordTokens, language)));
  }
  result.setAtKey(S::numDevices.get(), U_val(int(numDevices)));
  result.setAtKey(S::height.get(), U_val(U_math::roundToDecimals(height.doublePermissiveZ(), 1)));

  bool shots = partType == S::cake.get() || partType == S::candle.get();
  std::u16string englishShot = shots ? formatted(u"~p Shot", U_val(int(numShots))) : u"";
  std::u16string displayShot = shots ? formatted(shotFormatOfLanguage(language), U_val(int(numShots))) : u"";
  std::u16string englishChain = numDevices > 1 ? u"Chain" : u"";
  std::u16string displayChain;
  if (numDevices > 1) {
    displayChain = chainWord;
    std::u16string head = displayChain.substr(0, 1);
    U_string::toUpperCaseUnicodeInPlace(head.data());
    displayChain.replace(0, head.size(), head);
  }
  bool plus = holdsToken(effectTokens, S::tx_plus.get());

  // The English text and the display text are laid out alike: only the
  // language of the words and the texts around them differ.
  Vdl_descriptions::EffectText how{.capitalise = true,
                                   .separatePiece = true,
                                   .rearrange = true,
                                   .tidyParts = true,
                                   .bracketLabels = true,
                                   .cakeTokenFirst = plus,
                                   .missingCakeToken = missingToken};
  how.englishWords = true;
  how.leadText = englishShot.c_str();
  how.tailText = englishChain.c_str();
  U_val english = builder.newEffectTextFromTokens(effectTokens, how);
  std::u16string vdl = textOf(english);
  if (hasRows) {
    vdl += u", " + textOf(Vdl_rows::newRowDescriptionsText(rowDescriptions, numRows));
  } else if (partType == S::cake.get()) {
    vdl += formatted(u" (~p Row", U_val(int(numRows))) + (numRows >= 2 ? u"s)" : u")");
  }
  if (bracedSuffix.isDefined()) vdl += u" " + textOf(bracedSuffix);
  result.setAtKey(S::vdl.get(), U_val(U::internSymbol(vdl.c_str())));

  how.englishWords = false;
  how.leadText = displayShot.c_str();
  how.tailText = displayChain.c_str();
  U_val display = builder.newEffectTextFromTokens(wordTokens, how);
  result.setAtKey(S::description.get(), U_val(U::internSymbol(textOf(display).c_str())));

  U_val effectDefs = U_val::access(U_val(), parse, {U_val(S::effectDefs.get())});
  if ((category.getSymbolZ() == S::cake.get() || category.getSymbolZ() == S::candle.get()) &&
      U_val::access(U_val(), parse, {U_val(S::effectInstanceSequences.get())}).isDefined() && effectDefs.isArray())
    result.setAtKey(S::formattedPartTypeAndComponentTypes.get(), formattedComponentTypes(partType, effectDefs));
  return result;
}

int partTypeFromDescription(U_val* out, const char16_t* text) {
  const char16_t* rest = text ? text : u"";
  while (*rest == u' ' || *rest == u'\t' || *rest == u'\n') ++rest;
  if (!*rest) return *out = U_val(), Ok;
  // Long texts and texts beyond plain ASCII are not matched at all.
  std::u16string lower;
  std::u16string_view view(rest);
  bool plain = view.size() < 100;
  for (char16_t c : view) plain = plain && c < 0x80;
  if (plain)
    for (char16_t c : view) lower += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
  // clang-format off
  static const PartTypeRule kRules[] = {
    {{u"("}, &S::kw_hint},
    {{u"cak"}, &S::cake},
    {{u"single"}, &S::single_shot},
    {{u"cand", u"roman", u"bundl", u"multishot"}, &S::candle},
    {{u"shell", u"peo", u"chry", u"will", u"kamu", u"salu", u"diad", u"dahlia", u"palm", u"broc", u"smiley", u"cross",
      u"tte"}, &S::shell},
    {{u"fount", u"gerb", u"jet", u"ground", u"strobe", u"flare", u"pot"}, &S::ground},
    {{u"other", u"lance"}, &S::other_effect},
    {{u"rocket"}, &S::rocket},
    {{u"mine"}, &S::mine},
    {{u"comet", u"rising", u"meteor"}, &S::comet},
    {{u"non", u"not"}, &S::not_an_effect},
    {{u"flam"}, &S::flame},
    {{u"rack"}, &S::rack},
  };
  // clang-format on
  for (const PartTypeRule& rule : kRules) {
    bool matches = rule.partType == &S::single_shot && lower == u"ss";
    for (std::u16string_view keyword : rule.keywords) matches = matches || lower.find(keyword) != std::u16string::npos;
    if (matches) return *out = U_val(rule.partType->get()), Ok;
  }
  *out = U_val(S::kw_hint.get());
  return Ok;
}

U_val readOptionalPartType(U_array* args) {
  return readOptionalPartTypeCell(args && args->length() > 0 ? args->valAtIndex(0) : U_val(), U_val());
}

U_val readOptionalPartTypeCell(const U_val& text, const U_val&) {
  const char16_t* units = text.isSymbol() ? nullptr : text.stringOrArrayStringBuffer();
  if (!units) return U_val(S::kw_hint.get());
  U_val out;
  partTypeFromDescription(&out, units);
  return out;
}

void rackTubesAndSizeFromDescription(const char16_t* text, int32_t* numTubes, double* size, U_symbol** normalized) {
  std::u16string trimmed = text ? text : u"";
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.pop_back();
  size_t start = 0;
  while (start < trimmed.size() && blank(trimmed[start])) ++start;
  trimmed.erase(0, start);
  // A size and a count written in front ("50mm 3 tubes") hold over what
  // the rows give: the layout of a text without row groups counts its
  // numbers, the size among them.
  U_val front = U_val::newText(trimmed.c_str());
  U_val written(false, Vdl_shots::newExtractedFixedSizeFromFront(front));
  int32_t count = 0;
  if (Vdl_shots::extractedQualifiedUintFromFront(&count, front.getArrayZ(), u"tube", u"tubes") != Ok) count = 0;
  Vey_racks::RackLayout layout;
  U_val sizeText = U_val::newText(u"");
  Vey_racks::rackLayoutFromDescription(&layout, 0, trimmed.c_str(), 0, &sizeText);
  *numTubes = count > 0 ? count : int32_t(Vey_racks::totalTubesOfLayout(layout));
  double typed = 0;
  const char16_t* named =
      written.isArray() ? written.stringOrArrayStringBuffer() : sizeText.stringOrArrayStringBuffer();
  if (!named || !*named || K_string::readDistance(&typed, named) != Ok)
    typed = K_string::typedMicronsFromMeters(3 * kMetersPerInch, K_string::UnitInches);
  *size = typed;
  *normalized = U::internSymbol(trimmed.c_str());
}

U_val newRackPartTemplate(const char16_t* rackDescription, U_symbol* description) {
  U_val result = U_val::newMap();
  if (description) result.setAtKey(S::description.get(), U_val(description));
  result.setAtKey(S::partType.get(), U_val(S::rack.get()));
  if (isBlankText(rackDescription)) {
    result.setAtKey(S::vdl.get(), U_val(U::internSymbol(u"")));
    return result;
  }
  int32_t numTubes = 0;
  double size = 0;
  U_symbol* normalized = nullptr;
  rackTubesAndSizeFromDescription(rackDescription, &numTubes, &size, &normalized);
  result.setAtKey(S::numTubes.get(), U_val(int(numTubes)));
  result.setAtKey(S::size.get(), U_val(size));
  result.setAtKey(S::vdl.get(), U_val(normalized));
  return result;
}

int nominalDurationFromDescription(int32_t* out, Vdl_builder& builder, const char16_t* description,
                                   int32_t numDevices) {
  std::shared_ptr<Vdl_parser> parser = builder.parser();
  if (!parser) return 1;
  U_val params = numDevices == -1 ? U_val() : U_val::newMap(S::numDevices.get(), U_val(int(numDevices)));
  U_val parse = Vdl_parse::parse(parser->vocabulary(), U_val::newText(description ? description : u""), params,
                                 Vdl_parse::Reach::PartFields);
  U_val seconds = U_val::access(U_val(-1), parse, {U_val(S::piece_info.get()), U_val(S::nominalDuration.get())});
  double s = -1;
  if (seconds.doublePermissive(&s) != Ok || s < 0) return 1;
  *out = msInTensFromSeconds(s);
  return Ok;
}

}  // namespace Vey_functions
