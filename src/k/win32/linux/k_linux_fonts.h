// The fonts the GDI drawing layer stands on: fontconfig's faces for a
// language (the desktop system's character sets, each turned into the
// language fontconfig knows), each with the family class the desktop system
// would give it (sans-serif, monospace, serif, from fontconfig's own lists
// of those generic families), and a face opened at a pixel size through
// Cairo and FreeType, with the integer metrics a GDI text-metrics query
// answers. Texts are UTF-8 here; the callers convert.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One face as fontconfig lists it.
struct K_linuxFace {
  std::string family;
  // The desktop system's family class: 32 sans-serif, 48 monospace, 16
  // serif, 0 when fontconfig does not say.
  int32_t pitchAndFamily = 0;
  // The OpenType scale: 400 regular, 700 bold.
  int32_t weight = 400;
  bool italic = false;
  std::string file;
  int32_t index = 0;
  // The fontconfig language the face was listed for ("" for none): a
  // character the face lacks is looked for in a face of that language first.
  std::string language;
};

namespace K_linuxFonts {

constexpr int32_t kFamilySwiss = 32;
constexpr int32_t kFamilyModern = 48;
constexpr int32_t kFamilyRoman = 16;

// The fontconfig language of a desktop character set: 128 ja, 204 ru, 136
// zh-tw, 134 zh-cn, 129 ko, 162 tr, 238 pl, 163 vi; any other (0, western)
// en.
const char* languageOfCharset(int32_t charset);
// Every scalable face that covers the language, grouped by family (families
// in name order; in each the regular face first); empty without fonts.
std::vector<K_linuxFace> faces(const char* language);
// The families fontconfig would use for the generic family ("sans-serif",
// "monospace", "serif") in the language, best first, each once: how the
// desktop tells a Japanese face from a Chinese one when both cover the same
// characters.
std::vector<std::string> preferredFamilies(const char* generic, const char* language);
// The family to draw the text in: the preferred one when it has every
// character, else the face fontconfig finds for the characters it lacks
// (a Chinese or Japanese name in a Latin face draws as boxes). The
// preferred family when nothing covers them better.
std::string familyCovering(const std::string& utf8, const char* preferred);
// Tests: fontconfig without any font (true) until the default is restored
// (false).
void useEmptyConfiguration(bool empty);

}  // namespace K_linuxFonts

// A face at a size in pixels (the em), opened once; measuring and drawing
// use the same instance.
class K_linuxFont {
 public:
  // Null when the face cannot be opened.
  static K_linuxFont* open(const K_linuxFace& face, double pixelSize, bool underline);
  ~K_linuxFont();
  K_linuxFont(const K_linuxFont&) = delete;
  K_linuxFont& operator=(const K_linuxFont&) = delete;

  // Whole pixels, as GDI's text metrics: ascent (at least as high as the
  // accented capitals of the face's scripts reach: Å, Ё, Й, É, drawn
  // whole below a line's top) and descent rounded up,
  // the widest advance, internal leading = ascent + descent - em.
  int32_t ascent() const { return ascent_; }
  int32_t descent() const { return descent_; }
  int32_t maxCharWidth() const { return maxCharWidth_; }
  int32_t internalLeading() const { return internalLeading_; }

  double pixelSize() const { return pixelSize_; }
  bool underline() const { return underline_; }
  // The advance of the text in pixels (glyph advances hinted to whole pixels),
  // each run in the face that has its characters.
  double advance(const std::string& utf8) const;
  // One piece of a text in one face: this font where it has the characters,
  // else an installed face fontconfig finds for them (Japanese in a Latin
  // face, say), at the same size; never null.
  struct Run {
    const K_linuxFont* font;
    std::string utf8;
  };
  std::vector<Run> runs(const std::string& utf8) const;
  const K_linuxFace& face() const { return face_; }
  // The cairo_font_face_t* and cairo_font_options_t*, for the drawing layer.
  void* cairoFace() const { return cairoFace_; }
  void* cairoOptions() const { return options_; }

 private:
  K_linuxFont() = default;
  K_linuxFace face_;
  double pixelSize_ = 0;
  bool underline_ = false;
  void* cairoFace_ = nullptr;
  void* options_ = nullptr;
  void* scaled_ = nullptr;
  // Whether the face has the character.
  bool covers(uint32_t codePoint) const;
  // The installed face at this size that has the character, opened once; null for none.
  const K_linuxFont* fallbackFor(uint32_t codePoint) const;
  // By the file and index of the face fontconfig chose; null where none opens.
  mutable std::map<std::string, std::unique_ptr<K_linuxFont>> fallbacks_;
  mutable std::map<uint32_t, const K_linuxFont*> fallbackOfCharacter_;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t maxCharWidth_ = 0;
  int32_t internalLeading_ = 0;
};
