// fontconfig faces for the GDI layer and faces opened through Cairo's
// FreeType back end.
#include "k/win32/linux/k_linux_fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// clang-format off
const struct { int32_t charset; const char* language; } kCharsetLanguages[] = {
  {128, "ja"}, {204, "ru"}, {136, "zh-tw"}, {134, "zh-cn"}, {129, "ko"}, {162, "tr"}, {238, "pl"}, {163, "vi"},
};
// clang-format on

FcConfig* savedConfiguration = nullptr;

// Takes value 0, the first one, so a face with several family names goes by its first. The string
// belongs to the pattern, so it is copied out before the caller destroys the pattern. A missing
// object gives an empty string.
std::string stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return std::string();
  return reinterpret_cast<const char*>(value);
}

int32_t intOf(FcPattern* pattern, const char* object, int32_t fallback) {
  int value = 0;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

// The families fontconfig lists for the generic family in the language,
// up to the generic name itself (what follows it are last resorts).
std::vector<std::string> genericFamilies(const char* generic, const char* language) {
  // Runs only the configuration's substitution rules, with no font lookup: the rules put the
  // families they prefer around the generic name in the pattern. A resulting list of A, B, serif,
  // C yields A and B for "serif".
  std::vector<std::string> out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  // The language has to be in the pattern before the substitution, since rules that depend on a
  // language test for it.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    std::string name = reinterpret_cast<const char*>(family);
    if (name == generic) break;
    out.push_back(name);
  }
  FcPatternDestroy(pattern);
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The class the desktop system would give the family: monospaced faces are
// modern; then fontconfig's serif, monospace and sans-serif lists; then the
// family's own name.
int32_t familyClass(const std::string& family, int32_t spacing, const char* language) {
  // The face's own spacing decides before any name does, so a fixed-pitch face is modern whatever
  // lists it appears in.
  if (spacing == FC_MONO) return K_linuxFonts::kFamilyModern;
  // The three lists are kept per language, because listFaces asks for every face it finds. While
  // all three are still empty they are asked for again on the next call.
  static std::map<std::string, std::vector<std::string>[3]> lists;
  auto& generic = lists[language];
  if (generic[0].empty() && generic[1].empty() && generic[2].empty()) {
    generic[0] = genericFamilies("serif", language);
    generic[1] = genericFamilies("monospace", language);
    generic[2] = genericFamilies("sans-serif", language);
  }
  if (contains(generic[0], family)) return K_linuxFonts::kFamilyRoman;
  // A family on both the monospace and the sans-serif list tells nothing about its pitch, so it
  // falls through to the next line and counts as Swiss.
  if (contains(generic[1], family) && !contains(generic[2], family)) return K_linuxFonts::kFamilyModern;
  if (contains(generic[2], family)) return K_linuxFonts::kFamilySwiss;
  // The order of the name tests matters. "DejaVu Sans Mono" is modern because Mono is looked for
  // before Sans, and "MS Sans Serif" is Swiss because the Serif test steps aside when Sans is
  // there too. A name with none of these words gives 0.
  if (family.find("Mono") != std::string::npos) return K_linuxFonts::kFamilyModern;
  if (family.find("Serif") != std::string::npos && family.find("Sans") == std::string::npos)
    return K_linuxFonts::kFamilyRoman;
  if (family.find("Sans") != std::string::npos) return K_linuxFonts::kFamilySwiss;
  return 0;
}

// Every scalable face covering the language.
std::vector<K_linuxFace> listFaces(const char* language) {
  std::vector<K_linuxFace> out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontList returns just the objects named here, so a field read in the loop below must also be
  // in this list, or its fallback value is used for every face.
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      K_linuxFace face;
      face.family = stringOf(font, FC_FAMILY);
      face.file = stringOf(font, FC_FILE);
      // Without a family the face cannot be chosen by name, and without a file K_linuxFont::open
      // refuses it.
      if (face.family.empty() || face.file.empty()) continue;
      face.index = intOf(font, FC_INDEX, 0);
      // fontconfig has its own weight scale; the conversion gives the 100 to 900 style of number,
      // where regular is 400 and bold 700. The sort below relies on that.
      face.weight = static_cast<int32_t>(FcWeightToOpenType(intOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR)));
      // Oblique counts as italic too: anything but roman does.
      face.italic = intOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
      face.pitchAndFamily = familyClass(face.family, intOf(font, FC_SPACING, FC_PROPORTIONAL), language);
      face.language = language;
      out.push_back(face);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // fontconfig's list has no order of its own: by family, then regular
  // before bold, upright before italic, then by file.
  std::sort(out.begin(), out.end(), [](const K_linuxFace& a, const K_linuxFace& b) {
    if (a.family != b.family) return a.family < b.family;
    // Distance from 400, so 400 comes first, then 300 (100 away), then 700 (300 away). Weights
    // equally far, such as 300 and 500, are told apart by the later keys.
    int wa = std::abs(a.weight - 400), wb = std::abs(b.weight - 400);
    if (wa != wb) return wa < wb;
    if (a.italic != b.italic) return !a.italic;
    if (a.file != b.file) return a.file < b.file;
    // Faces of one collection file share the file name; the index settles their order, so the
    // result is the same from run to run.
    return a.index < b.index;
  });
  return out;
}

}  // namespace

// Never null: a charset outside the table gets "en". The result points at a literal, so callers
// need not copy or free it.
const char* K_linuxFonts::languageOfCharset(int32_t charset) {
  for (const auto& entry : kCharsetLanguages)
    if (entry.charset == charset) return entry.language;
  return "en";
}

std::vector<K_linuxFace> K_linuxFonts::faces(const char* language) { return listFaces(language); }

std::vector<std::string> K_linuxFonts::preferredFamilies(const char* generic, const char* language) {
  std::vector<std::string> out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  // Fills in what the pattern leaves open, such as weight, slant and size. FcFontSort expects this
  // step after the substitution.
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Sorted as a match would choose: faces of the language ahead, then the
  // families the configuration prefers for it.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    // The sorted set holds one entry per face, so a family turns up again for its bold and italic.
    // The first, best-placed entry keeps its place and the later ones are dropped.
    std::string family = stringOf(sorted->fonts[i], FC_FAMILY);
    if (!family.empty() && !contains(out, family)) out.push_back(family);
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return out;
}

namespace {

// The family fontconfig matches for the pattern, or "".
std::string matchedFamily(FcPattern* pattern, FcCharSet** outCharset) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (!match) return std::string();
  std::string family = stringOf(match, FC_FAMILY);
  FcCharSet* charset = nullptr;
  // The charset read from the match belongs to the match, which is destroyed below; FcCharSetCopy
  // gives the caller a reference that outlives it.
  if (outCharset)
    *outCharset =
        FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch ? FcCharSetCopy(charset) : nullptr;
  FcPatternDestroy(match);
  return family;
}

}  // namespace

// Keeps the preferred family unless its match lacks a character of the text and another single
// family has them all. A text no one family covers also stays with the preferred one, and
// characters are then left to the per-character fallback of runs().
std::string K_linuxFonts::familyCovering(const std::string& utf8, const char* preferred) {
  FcCharSet* needed = FcCharSetCreate();
  const FcChar8* at = reinterpret_cast<const FcChar8*>(utf8.data());
  int left = int(utf8.size());
  while (left > 0) {
    FcChar32 c = 0;
    const int length = FcUtf8ToUcs4(at, &c, left);
    // A malformed sequence ends the scan: the choice then rests on the characters before it.
    if (length <= 0) break;
    if (c > 0x7F) FcCharSetAddChar(needed, c);
    at += length;
    left -= length;
  }
  std::string family = preferred;
  if (FcCharSetCount(needed) > 0) {
    FcPattern* asked = FcPatternCreate();
    FcPatternAddString(asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred));
    FcCharSet* has = nullptr;
    matchedFamily(asked, &has);
    FcPatternDestroy(asked);
    // fontconfig answers with its nearest face even for an unknown name, so the coverage is tested
    // on the face the name leads to.
    if (!has || !FcCharSetIsSubset(needed, has)) {
      FcPattern* covering = FcPatternCreate();
      FcPatternAddCharSet(covering, FC_CHARSET, needed);
      FcPatternAddBool(covering, FC_SCALABLE, FcTrue);
      FcPatternAddString(covering, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      FcCharSet* found = nullptr;
      std::string other = matchedFamily(covering, &found);
      FcPatternDestroy(covering);
      // The match is a best effort and may still lack some of the characters, so its charset is
      // tested before the family replaces the preferred one.
      if (!other.empty() && found && FcCharSetIsSubset(needed, found)) family = other;
      if (found) FcCharSetDestroy(found);
    }
    if (has) FcCharSetDestroy(has);
  }
  FcCharSetDestroy(needed);
  return family;
}

// The saved pointer also serves as the switch's state: a second call with the same value does
// nothing, so the empty configuration is never saved over the real one.
void K_linuxFonts::useEmptyConfiguration(bool empty) {
  if (empty && !savedConfiguration) {
    // This reference keeps the real configuration alive while the empty one is current, since
    // making another current releases the previous one.
    savedConfiguration = FcConfigReference(nullptr);
    FcConfig* none = FcConfigCreate();
    FcConfigSetCurrent(none);
    FcConfigDestroy(none);
  } else if (!empty && savedConfiguration) {
    FcConfigSetCurrent(savedConfiguration);
    FcConfigDestroy(savedConfiguration);
    savedConfiguration = nullptr;
  }
}

// ---- K_linuxFont ---------------------------------------------------------------------------

K_linuxFont* K_linuxFont::open(const K_linuxFace& face, double pixelSize, bool underline) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (face.file.empty() || !(pixelSize > 0)) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face.file.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, face.index);
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  // Cairo reports failure through an object in an error state rather than a null pointer, so the
  // status has to be read as well.
  if (!cairoFace || cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
    if (cairoFace) cairo_font_face_destroy(cairoFace);
    return nullptr;
  }
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Metrics are rounded to whole pixels, so text measured by advance() agrees with glyphs placed
  // on the pixel grid.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_matrix_t fontMatrix, identity;
  cairo_matrix_init_scale(&fontMatrix, pixelSize, pixelSize);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(cairoFace, &fontMatrix, &identity, options);
  if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    if (scaled) cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(cairoFace);
    return nullptr;
  }
  // Made only once all three Cairo objects are valid. The font owns them from here on, and the
  // destructor releases them without null checks.
  auto* font = new K_linuxFont();
  font->face_ = face;
  font->pixelSize_ = pixelSize;
  font->underline_ = underline;
  font->cairoFace_ = cairoFace;
  font->options_ = options;
  font->scaled_ = scaled;
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(scaled, &extents);
  // The ink of the tallest accented capitals, hinted as they are drawn, may
  // rise above the face's ascent; a pixel row above it keeps a first line's
  // accents off the window's top row (at 12 and 13 pixels they reach the
  // ascent exactly and read as cut off).
  cairo_text_extents_t accents;
  cairo_scaled_font_text_extents(scaled, "\u00C5\u00C9\u0401\u0419\u00D1", &accents);
  // y_bearing is negative for ink above the baseline: -11.2 gives 12, and 13 with the spare row.
  // The 1e-6 keeps a rounding error such as 12.0000001 from adding a pixel.
  const double accentInk = std::ceil(-accents.y_bearing - 1e-6) + 1;
  font->ascent_ = static_cast<int32_t>(std::max(std::ceil(extents.ascent - 1e-6), accentInk));
  font->descent_ = static_cast<int32_t>(std::ceil(extents.descent - 1e-6));
  font->maxCharWidth_ = static_cast<int32_t>(std::ceil(extents.max_x_advance - 1e-6));
  // What the line height has beyond the nominal size, rounded to the nearest pixel: ascent 13 and
  // descent 3 at size 12 leave 4. Never below zero.
  font->internalLeading_ =
      std::max(0, font->ascent_ + font->descent_ - static_cast<int32_t>(std::floor(pixelSize + 0.5)));

  return font;
}

K_linuxFont::~K_linuxFont() {
  cairo_scaled_font_destroy(static_cast<cairo_scaled_font_t*>(scaled_));
  cairo_font_options_destroy(static_cast<cairo_font_options_t*>(options_));
  cairo_font_face_destroy(static_cast<cairo_font_face_t*>(cairoFace_));
}

double K_linuxFont::advance(const std::string& utf8) const {
  double total = 0;
  // Measured run by run with the font that will draw it, so the width includes the fallback faces.
  // The run's font is used directly, with no further fallback.
  for (const Run& run : runs(utf8)) {
    if (run.utf8.empty()) continue;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(static_cast<cairo_scaled_font_t*>(run.font->scaled_), run.utf8.c_str(), &extents);
    total += extents.x_advance;
  }
  return total;
}

bool K_linuxFont::covers(uint32_t codePoint) const {
  // Controls and spaces are the run's own.
  if (codePoint < 0x21) return true;
  auto* scaled = static_cast<cairo_scaled_font_t*>(scaled_);
  FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
  // With no FreeType face to ask, the character counts as covered, which spares a fallback search
  // for every character.
  if (!face) return true;
  // Glyph index 0 is the missing glyph. The lock must be released after the lookup, before Cairo
  // uses the face again.
  bool has = FT_Get_Char_Index(face, codePoint) != 0;
  cairo_ft_scaled_font_unlock_face(scaled);
  return has;
}

const K_linuxFont* K_linuxFont::fallbackFor(uint32_t codePoint) const {
  // A null entry is an answer too: a character no face has is searched for once, not each time it
  // is drawn.
  if (auto found = fallbackOfCharacter_.find(codePoint); found != fallbackOfCharacter_.end()) return found->second;
  const K_linuxFont* chosen = nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, codePoint);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  // A Han character in a Chinese document comes from a Chinese face, in a
  // Japanese one from a Japanese face.
  if (!face_.language.empty() && face_.language != "en")
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(face_.language.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The whole sorted list is needed rather than the single best match, because the best one may
  // lack the character, be this very file or fail to open.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont && !chosen; ++i) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
        !FcCharSetHasChar(has, codePoint))
      continue;
    K_linuxFace face;
    face.file = stringOf(sorted->fonts[i], FC_FILE);
    face.index = intOf(sorted->fonts[i], FC_INDEX, 0);
    face.family = stringOf(sorted->fonts[i], FC_FAMILY);
    face.language = face_.language;
    // This font's own file has already failed covers(), so it cannot be the fallback.
    if (face.file.empty() || face.file == face_.file) continue;
    std::string key = face.file + "#" + std::to_string(face.index);
    auto found = fallbacks_.find(key);
    // One font per file and index, shared by all characters that need it and owned by this font. A
    // face that fails to open is kept as null, so chosen stays null and the loop tries the next
    // one.
    if (found == fallbacks_.end())
      found = fallbacks_.emplace(key, std::unique_ptr<K_linuxFont>(open(face, pixelSize_, underline_))).first;
    chosen = found->second.get();
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  fallbackOfCharacter_[codePoint] = chosen;
  return chosen;
}

// Splits the text into the longest stretches drawn with one font; joined in order they give the
// text back byte for byte. The font pointers are this font or fallbacks it owns, so the runs must
// not outlive it.
std::vector<K_linuxFont::Run> K_linuxFont::runs(const std::string& utf8) const {
  std::vector<Run> out;
  size_t i = 0;
  while (i < utf8.size()) {
    // One UTF-8 sequence and its code point (a malformed byte stands alone).
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is read as single bytes, so nothing past the end
    // is touched.
    if (i + length > utf8.size()) length = 1;
    // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 shifted by 6 plus 0x29, which is U+00E9.
    uint32_t codePoint = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    const K_linuxFont* font = this;
    // When no fallback exists the character stays with this font, which shows its missing glyph.
    if (!covers(codePoint))
      if (const K_linuxFont* other = fallbackFor(codePoint)) font = other;
    if (out.empty() || out.back().font != font) out.push_back({font, std::string()});
    out.back().utf8.append(utf8, i, length);
    i += length;
  }
  return out;
}
