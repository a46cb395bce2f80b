// The PDF back end's documents and pages, its fonts per language, the state
// it issues to the page, text, metrics, the render pass's transformations and
// the finished bytes. Boxes and background images are in
// k_haru_dom_paint.cpp, the vector face in k_haru_dom_kvg.cpp.
#include "k/dom/k_haru_dom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include "k/dom/k_dom_api.h"
#include "k/pixmap/k_font_keys.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_transform2d.h"
#include "k/window/k_printer_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// The installed TrueType faces a character the application's faces lack is
// set in, by script: libharu embeds TrueType outlines only, never the CFF of
// the CJK faces the windows use. A face that is not installed is left out.
struct FallbackFaceFile {
  const char* path;
  int index;  // within a collection, -1 for a single face
};
const FallbackFaceFile kFallbackFaces[] = {
    {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", -1},  // Japanese (and the Han characters)
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},      // Chinese
    {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", -1},    // Korean
};

// The order the fallback faces are asked in: the face of the document's own
// language first, so that shared Han characters take its shapes.
std::array<int, 3> fallbackOrder(U_symbol* language) {
  if (language == S::zhHans.get() || language == S::zhHant.get()) return {1, 0, 2};
  if (language == S::ko.get()) return {2, 0, 1};
  return {0, 1, 2};
}

double red(uint32_t argb) { return ((argb >> 16) & 0xFF) / 255.0; }
double green(uint32_t argb) { return ((argb >> 8) & 0xFF) / 255.0; }
double blue(uint32_t argb) { return (argb & 0xFF) / 255.0; }

// libharu gives a UTF-8 face a copy of its encoding CMap as ToUnicode map,
// whose cidrange operator readers refuse, so copy and search found no text.
// The codes on the page are the characters' UTF-16 units (the encoding maps
// code to CID one to one, and CID to glyph through the face's own map), so
// the true map is the identity over the basic plane: one bfrange a high
// byte (a range may change only its last byte), at most 100 to a block,
// surrogate halves left out.
std::string identityUnicodeMap() {
  std::vector<int> highBytes;
  for (int high = 0; high < 256; ++high)
    if (high < 0xD8 || high > 0xDF) highBytes.push_back(high);
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char line[40];
  for (size_t first = 0; first < highBytes.size(); first += 100) {
    const size_t count = std::min<size_t>(100, highBytes.size() - first);
    map += std::to_string(count) + " beginbfrange\n";
    for (size_t i = first; i < first + count; ++i) {
      std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
      map += line;
    }
    map += "endbfrange\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

// Rewrites the face's ToUnicode stream in place (the font dictionary keeps
// its reference); 1 when the face has none to rewrite.
int writeUnicodeMap(HPDF_Font font) {
  HPDF_Dict map = font ? static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT)) : nullptr;
  if (!map || !map->stream) return 1;
  static const std::string text = identityUnicodeMap();
  HPDF_MemStream_FreeData(map->stream);
  return HPDF_Stream_WriteStr(map->stream, text.c_str()) == HPDF_OK ? 0 : 1;
}

}  // namespace

K_haruDom::K_haruDom(K_platformApi* platform, K_domApi* dom)
    : platform_(platform), canvas_(new K_canvasApi()), dom_(dom) {
  resetState();
}

K_haruDom::~K_haruDom() {
  endPdfDocument();
  delete canvas_;
}

// ---- Errors ------------------------------------------------------------------------------------

void K_haruDom::pdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* self) {
  auto* renderer = static_cast<K_haruDom*>(self);
  U_val text = U_val::newFormatted(u"Error_no: ~p, detail_no: ~p", static_cast<int>(error), static_cast<int>(detail));
  if (renderer) renderer->lastError_ = text.getWcsPermissive();
  U_LOG(u"K_haruDom: ~p", text);
}

// ---- Documents ---------------------------------------------------------------------------------

void K_haruDom::resetState() {
  state_ = DrawingState();
  state_.family = S::Helvetica.get();
  state_.transforms = U_val::newArray();
}

int K_haruDom::beginPdfDocument(U_symbol* language) {
  if (state_.document) endPdfDocument();
  language_ = language;
  resetState();
  lastError_.clear();
  missingCharacters_ = 0;
  HPDF_Doc document = HPDF_New(&K_haruDom::pdfErrorHandler, this);
  if (!document) {
    lastError_ = u"Failed to initialize";
    return 1;
  }
  HPDF_ResetError(document);
  state_.document = document;
  HPDF_SetCompressionMode(document, HPDF_COMP_ALL);
  HPDF_SetInfoAttr(document, HPDF_INFO_CREATOR, "");
  if (dom_) setCurrentDom(&domHolder_, dom_, this);
  if (registerLanguageFonts() != Ok) {
    // The document cannot be set in its language: nothing of it is kept.
    std::u16string error = lastError_;
    endPdfDocument();
    lastError_ = error;
    return 1;
  }
  state_.textMode = HPDF_FILL;
  state_.size = 9;
  state_.font = resolveFont(S::Helvetica.get());
  state_.dirty = true;
  imageCache_.clear();
  return Ok;
}

int K_haruDom::registerLanguageFonts() {
  // Texts go to the page as UTF-8 through TrueType faces, in every language.
  HPDF_UseUTFEncodings(state_.document);
  state_.encoder = u"UTF-8";
  // Every key's face is embedded, so what a reader shows never depends on
  // the fonts of the reader's machine; keys sharing a file share its face.
  std::map<std::u16string, std::string> loaded;  // file, libharu's name of its face
  for (const K_fontKey& k : K_fontKeys::kTable) {
    auto face = loaded.find(k.trueTypeFile);
    if (face == loaded.end()) {
      const char* name = loadTrueTypeFont(k.trueTypeFile);
      if (!name) return 1;
      face = loaded.emplace(k.trueTypeFile, name).first;
    }
    if (registerFont(k.key.get(), face->second.c_str(), "UTF-8") != Ok) return 1;
  }
  return Ok;
}

int K_haruDom::registerFont(U_symbol* key, const char* name, const char* encoding) {
  HPDF_Font font = HPDF_GetFont(state_.document, name, encoding);
  state_.fonts[key] = font;
  if (font && !state_.fontDefs.count(font)) {
    state_.fontDefs[font] = HPDF_GetFontDef(state_.document, name);
    if (std::strcmp(encoding, "UTF-8") == 0) writeUnicodeMap(font);
  }
  if (font) return Ok;
  lastError_ = U_string::fromUtf8String(std::string("HPDF_GetFont failed: ") + name + " " + encoding);
  U_LOG(u"K_haruDom: ~p (encoder ~p)", U_val::newText(lastError_.c_str()), U_val::newText(state_.encoder.c_str()));
  return 1;
}

const char* K_haruDom::loadTrueTypeFont(const char16_t* fileName) {
  std::u16string relative = std::u16string(u"fonts/") + fileName;
  char16_t* pathname = platform_ ? K_pathname::newAppRelativePathname(*platform_, relative.c_str()) : nullptr;
  std::string path = U_string::toUtf8String(pathname ? pathname : relative.c_str());
  delete[] pathname;
  const char* name = HPDF_LoadTTFontFromFile(state_.document, path.c_str(), HPDF_TRUE);
  if (name) return name;
  lastError_ = U_string::fromUtf8String("HPDF_LoadTTFontFromFile failed: " + path);
  U_LOG(u"K_haruDom: ~p", U_val::newText(lastError_.c_str()));
  return nullptr;
}

std::string K_haruDom::fontNameFor(U_symbol* key) {
  HPDF_Font font = state_.document ? resolveFont(key) : nullptr;
  const char* name = font ? HPDF_Font_GetFontName(font) : nullptr;
  return name ? name : "";
}

HPDF_Font K_haruDom::resolveFont(U_symbol* family) {
  if (!family) return nullptr;
  if (auto found = state_.fonts.find(family); found != state_.fonts.end()) return found->second;
  HPDF_Font font = nullptr;
  if (auto found = state_.fonts.find(fontKeyFromName(family)); found != state_.fonts.end()) font = found->second;
  state_.fonts[family] = font;
  return font;
}

int K_haruDom::endPdfDocument() {
  paged_ = keeping_ = false;
  kept_.clear();
  if (!state_.document) return 1;
  imageCache_.clear();
  if (domHolder_) clearCurrentDom(&domHolder_);
  HPDF_Free(state_.document);
  state_.document = nullptr;
  state_.page = nullptr;
  state_.font = nullptr;
  state_.fonts.clear();
  state_.fontDefs.clear();
  for (DrawingState::FallbackFace& face : state_.fallbacks) face = DrawingState::FallbackFace();
  return Ok;
}

double K_haruDom::pdfDotsPerInch() { return kDotsPerInch; }

int K_haruDom::newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) {
  if (!state_.document || !outBytes || !outLength) return 1;
  HPDF_Doc document = state_.document;
  auto failed = [&](const char16_t* step) {
    HPDF_STATUS error = HPDF_GetError(document);
    if (error == HPDF_OK) return false;
    U_LOG(u"K_haruDom: no PDF (~p): Error_no: ~p, detail_no: ~p", step, static_cast<int>(error),
          static_cast<int>(HPDF_GetErrorDetail(document)));
    return true;
  };
  if (failed(u"an error while drawing")) return 1;
  if (HPDF_SaveToStream(document) != HPDF_OK || failed(u"saving")) return 1;
  HPDF_UINT32 size = HPDF_GetStreamSize(document);
  if (size == 0) return 1;
  auto* bytes = new uint8_t[size];
  HPDF_UINT32 read = size;
  HPDF_STATUS status = HPDF_ReadFromStream(document, bytes, &read);
  HPDF_ResetStream(document);
  if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || read != size) {
    U_LOG(u"K_haruDom: short read of the PDF, ~p of ~p bytes", static_cast<double>(read), static_cast<double>(size));
    HPDF_ResetError(document);
    delete[] bytes;
    return 1;
  }
  *outBytes = bytes;
  *outLength = size;
  return Ok;
}

// ---- Pages -------------------------------------------------------------------------------------

int K_haruDom::beginPdfPage(int32_t orientation, int32_t pageType, double rotation, double widthMm, double heightMm) {
  if (!state_.document) return 1;
  if (pageType == 3 && !(widthMm > 0 && heightMm > 0)) return 1;
  HPDF_Page page = HPDF_AddPage(state_.document);
  if (!page) return 1;
  orientation_ = orientation;
  pageType_ = pageType;
  widthMm_ = pageType == 3 ? widthMm : -1;
  heightMm_ = pageType == 3 ? heightMm : -1;
  rotation_ = rotation;
  if (pageType == 3) {
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(widthMm * 72 / 25.4));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(heightMm * 72 / 25.4));
  } else {
    HPDF_Page_SetSize(page, pageType == 2 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_LETTER,
                      orientation == 2 ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT);
  }
  HPDF_Page_SetRotate(page, static_cast<HPDF_UINT16>(static_cast<int>(rotation)));
  HPDF_Page_SetGrayFill(page, 0);
  HPDF_Page_SetGrayStroke(page, 0);
  HPDF_Page_Concat(page, 1, 0, 0, 1, 0, static_cast<HPDF_REAL>(paperHeight()));
  state_.page = page;
  state_.transforms = U_val::newArray();
  state_.transforms.push(U_val(false, K::newTransform2d(0, 0, 0, 1)));
  state_.depth = 0;
  state_.inText = false;
  state_.dirty = true;
  return Ok;
}

double K_haruDom::paperWidth() const { return pagePointsWidth(pageType_, orientation_, widthMm_, heightMm_); }
double K_haruDom::paperHeight() const { return pagePointsHeight(pageType_, orientation_, widthMm_, heightMm_); }

// A kept render is laid out inside the margins and as tall as it needs.
double K_haruDom::pageWidth() { return keeping_ ? paperWidth() - 2 * marginPoints_ : paperWidth(); }
double K_haruDom::pageHeight() { return keeping_ ? kKeptRenderHeight : paperHeight(); }
double K_haruDom::emToPoints() { return emToPoints_; }

int K_haruDom::setEmToPoints(double points) {
  emToPoints_ = points;
  return Ok;
}

double K_haruDom::pixelsPerInch() { return kDotsPerInch; }
U_symbol* K_haruDom::language() { return language_; }
int K_haruDom::invalidate() { return Ok; }

void* K_haruDom::backEndFor(U_symbol* kind) {
  return kind == S::k_haruDom.get() ? static_cast<K_domRendererApi*>(this) : nullptr;
}

K_canvasApi* K_haruDom::temporaryCanvas() { return canvas_; }

int K_haruDom::releaseTemporaryCanvas(K_canvasApi** place) {
  if (place) *place = nullptr;
  return Ok;
}

// ---- The state issued to the page --------------------------------------------------------------

int K_haruDom::applyState() {
  HPDF_Page page = state_.page;
  if (!page) return 1;
  if (!state_.dirty) return Ok;
  if (state_.font) HPDF_Page_SetFontAndSize(page, state_.font, std::max(state_.size, 1.0f));
  HPDF_Page_SetTextRenderingMode(page, state_.textMode);
  HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(red(state_.fillColor)),
                       static_cast<HPDF_REAL>(green(state_.fillColor)), static_cast<HPDF_REAL>(blue(state_.fillColor)));
  HPDF_Page_SetRGBStroke(page, static_cast<HPDF_REAL>(red(state_.strokeColor)),
                         static_cast<HPDF_REAL>(green(state_.strokeColor)),
                         static_cast<HPDF_REAL>(blue(state_.strokeColor)));
  HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(state_.lineWidth));
  state_.dirty = false;
  return Ok;
}

void K_haruDom::setFamily(U_symbol* family) {
  if (family == state_.family) return;
  state_.family = family;
  state_.font = resolveFont(family);
  state_.dirty = true;
}

void K_haruDom::setSize(double size) {
  auto single = static_cast<float>(size);
  if (single == state_.size) return;
  state_.size = single;
  state_.dirty = true;
}

void K_haruDom::setFill(uint32_t argb) {
  if ((argb & 0xFFFFFF) == (state_.fillColor & 0xFFFFFF)) return;
  state_.fillColor = argb;
  state_.dirty = true;
}

void K_haruDom::setStrokeColour(uint32_t argb) {
  if ((argb & 0xFFFFFF) == (state_.strokeColor & 0xFFFFFF)) return;
  state_.strokeColor = argb;
  state_.dirty = true;
}

void K_haruDom::setLineWidth(double points) {
  if (points == state_.lineWidth) return;
  state_.lineWidth = points;
  state_.dirty = true;
}

void K_haruDom::clipTo(int32_t x, int32_t y, int32_t w, int32_t h) {
  HPDF_Page page = state_.page;
  HPDF_Page_GSave(page);
  ++state_.depth;
  rectanglePath(x, y, w, h);
  HPDF_Page_Clip(page);
  HPDF_Page_EndPath(page);
}

void K_haruDom::restore() {
  if (state_.depth <= 0 || !state_.page) return;
  HPDF_Page_GRestore(state_.page);
  --state_.depth;
  // The restored state is the page's again, whatever was issued inside.
  state_.dirty = true;
}

void K_haruDom::rectanglePath(double x, double y, double w, double h) {
  HPDF_Page_Rectangle(state_.page, static_cast<HPDF_REAL>(x * kPointsPerDot),
                      static_cast<HPDF_REAL>(-(y + h) * kPointsPerDot), static_cast<HPDF_REAL>(w * kPointsPerDot),
                      static_cast<HPDF_REAL>(h * kPointsPerDot));
}

// ---- Text ----------------------------------------------------------------------------------------

HPDF_Font K_haruDom::fallbackFontFor(uint32_t codePoint) {
  if (codePoint > 0xFFFF || !state_.document) return nullptr;
  for (int index : fallbackOrder(language_)) {
    DrawingState::FallbackFace& face = state_.fallbacks[size_t(index)];
    if (face.tried && !face.font) continue;
    if (!face.tried) {
      face.tried = true;
      const FallbackFaceFile& file = kFallbackFaces[index];
      // Asked only when the file is there: a failed load would fail the
      // whole document.
      if (!std::ifstream(file.path).good()) continue;
      const char* name = file.index < 0 ? HPDF_LoadTTFontFromFile(state_.document, file.path, HPDF_TRUE)
                                        : HPDF_LoadTTFontFromFile2(state_.document, file.path,
                                                                   static_cast<HPDF_UINT>(file.index), HPDF_TRUE);
      HPDF_Font font = name ? HPDF_GetFont(state_.document, name, "UTF-8") : nullptr;
      if (!font) {
        U_LOG(u"K_haruDom: the face ~p cannot be embedded",
              U_val::newText(U_string::fromUtf8String(file.path).c_str()));
        HPDF_ResetError(state_.document);
        continue;
      }
      face.font = font;
      state_.fontDefs[font] = HPDF_GetFontDef(state_.document, name);
      writeUnicodeMap(font);
    }
    if (covers(face.font, codePoint)) return face.font;
  }
  return nullptr;
}

bool K_haruDom::covers(HPDF_Font font, uint32_t codePoint) {
  if (!font || codePoint > 0xFFFF) return false;
  // Spaces and controls are the run's own font's business.
  if (codePoint < 0x21) return true;
  auto found = state_.fontDefs.find(font);
  if (found == state_.fontDefs.end() || !found->second) return false;
  return HPDF_TTFontDef_GetGlyphid(found->second, static_cast<HPDF_UINT16>(codePoint)) != 0;
}

std::vector<K_haruDom::TextSegment> K_haruDom::textSegments(HPDF_Font font, const char16_t* text, int32_t count) {
  std::vector<TextSegment> segments;
  if (!text || !font) return segments;
  if (count < 0) count = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
  for (int32_t i = 0; i < count; ++i) {
    uint32_t c = text[i];
    int32_t units = 1;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    HPDF_Font face = covers(font, c) ? font : fallbackFontFor(c);
    std::string bytes = U_string::toUtf8String(text + i, size_t(units));
    if (!face) {
      // No installed face has it: a visible mark, counted, so that the
      // print can say so.
      ++missingCharacters_;
      face = font;
      bytes.assign(1, '?');
    }
    if (segments.empty() || segments.back().font != face) segments.push_back({face, std::string()});
    segments.back().bytes += bytes;
    i += units - 1;
  }
  return segments;
}

int K_haruDom::addContentRenderOp(const K_contentRenderOp& op) {
  if (!state_.page) return 1;
  if (keeping_) {
    KeptOp kept;
    kept.kind = KeptOp::Text;
    kept.content = op;
    keep(std::move(kept));
    return Ok;
  }
  return drawContent(op);
}

int K_haruDom::drawContent(const K_contentRenderOp& op) {
  U_symbol* key = nullptr;
  double size = 1;
  if (lookupFont(op.font, &key, &size, nullptr, nullptr, nullptr) == Ok) {
    setFamily(key);
    setSize(size);
  }
  setFill(op.color);
  // The line's ascent is the size less the descent, so the accents over
  // capitals (Ё, Ż, İ) rise above the line box; a run at the top of its clip,
  // as the first line of a page is, would lose them. The clip reaches up by
  // as much as the face's own top lies above the ascent; the layout stays.
  const int32_t above = state_.font ? dotsAboveAscent(state_.font, state_.size) : 0;
  clipTo(op.clipPosition.x, op.clipPosition.y - above, op.clipSize.x, op.clipSize.y + above);
  if (state_.font) showText(op.text, op.count, op.origin.x * kPointsPerDot, -op.origin.y * kPointsPerDot);
  if (state_.depth > 0) restore();
  return Ok;
}

int32_t K_haruDom::dotsAboveAscent(HPDF_Font font, double size) {
  const double top = HPDF_Font_GetBBox(font).top / 1000.0 * size;
  const double above = top - (size - descentOf(font, size));
  return above > 0 ? static_cast<int32_t>(std::ceil(above / kPointsPerDot)) : 0;
}

double K_haruDom::descentOf(HPDF_Font font, double size) {
  double descent = -HPDF_Font_GetDescent(font) / 1000.0 * size;
  return language_ == S::ru.get() ? descent / 2 : descent;
}

int K_haruDom::fontMetrics(U_symbol* font, K_fontMetrics* out) {
  if (!out) return 1;
  U_symbol* key = nullptr;
  double size = 1;
  if (lookupFont(font, &key, &size, nullptr, nullptr, nullptr) != Ok || !key) return 1;
  HPDF_Font pdfFont = state_.document ? resolveFont(key) : nullptr;
  if (!pdfFont) return 1;
  double descent = descentOf(pdfFont, size);
  out->ascent = size - descent;
  out->descent = descent;
  out->maxCharWidth = size;
  out->internalLeading = 0;
  return Ok;
}

int K_haruDom::textWidth(HPDF_Font font, double size, const char16_t* text, int32_t count, double* outWidth) {
  if (!font || !text) return 1;
  // Measuring must not count what only drawing reports.
  int32_t missing = missingCharacters_;
  double width = 0;
  for (const TextSegment& segment : textSegments(font, text, count)) width += segmentWidth(segment, size);
  missingCharacters_ = missing;
  *outWidth = width;
  return Ok;
}

double K_haruDom::segmentWidth(const TextSegment& segment, double size) {
  HPDF_TextWidth width = HPDF_Font_TextWidth(segment.font, reinterpret_cast<const HPDF_BYTE*>(segment.bytes.data()),
                                             static_cast<HPDF_UINT>(segment.bytes.size()));
  return width.width / 1000.0 * size;
}

void K_haruDom::showText(const char16_t* text, int32_t count, double x, double y) {
  HPDF_Page page = state_.page;
  if (!page || !state_.font) return;
  if (!state_.inText) HPDF_Page_BeginText(page);
  state_.inText = true;
  applyState();
  float size = std::max(state_.size, 1.0f);
  for (const TextSegment& segment : textSegments(state_.font, text, count)) {
    if (segment.font != state_.font) HPDF_Page_SetFontAndSize(page, segment.font, size);
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), segment.bytes.c_str());
    if (segment.font != state_.font) {
      HPDF_Page_SetFontAndSize(page, state_.font, size);
    }
    x += segmentWidth(segment, size);
  }
  HPDF_Page_EndText(page);
  state_.inText = false;
}

int K_haruDom::textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) {
  if (!out || !text) return 1;
  U_symbol* key = nullptr;
  double size = 1;
  int32_t axis = 0, direction = 0;
  if (lookupFont(font, &key, &size, &axis, &direction, nullptr) != Ok || axis != 1 || direction != 1) return 1;
  double width = 0;
  if (textWidth(state_.document ? resolveFont(key) : nullptr, size, text, count, &width) != Ok) return 1;
  out->inkStart = 0;
  out->inkEnd = width;
  out->advance = width;
  return Ok;
}

// ---- Transformations of the render pass --------------------------------------------------------

int32_t K_haruDom::transformDepth() const {
  U_array* stack = state_.transforms.getArrayZ();
  return stack ? static_cast<int32_t>(stack->length()) : 0;
}

void* K_haruDom::addNewBegunTransformation(void*, glm::dvec2 position, double angle, double second, bool) {
  if (keeping_ && state_.page) {
    KeptOp kept;
    kept.kind = KeptOp::Begin;
    kept.position = position;
    kept.angle = angle;
    kept.second = second;
    keep(std::move(kept));
    ++keptTransformDepth_;
    // Only ended again while kept; never drawn through.
    return &kept_;
  }
  U_array* stack = state_.transforms.getArrayZ();
  if (!state_.page || !stack || stack->length() == 0) return nullptr;
  U_array* top = stack->arrayAtIndexZ(stack->length() - 1);
  if (!top || top->length() < 4) return nullptr;
  U_array* transform =
      K::newTransform2d(top->doubleAtIndex(0), top->doubleAtIndex(1), top->doubleAtIndex(2), top->doubleAtIndex(3));
  K::translateTransform2d(transform, position.x, position.y);
  K::rotateTransform2d(transform, angle);
  K::scaleTransform2d(transform, second);
  stack->push(U_val(false, transform));
  double a = -angle * std::numbers::pi / 180, s = second;
  HPDF_Page_GSave(state_.page);
  HPDF_Page_Concat(state_.page, static_cast<HPDF_REAL>(s * std::cos(a)), static_cast<HPDF_REAL>(s * std::sin(a)),
                   static_cast<HPDF_REAL>(-s * std::sin(a)), static_cast<HPDF_REAL>(s * std::cos(a)),
                   static_cast<HPDF_REAL>(position.x), static_cast<HPDF_REAL>(-position.y));
  return transform;
}

int K_haruDom::endTransformation(void* handle) {
  if (keeping_ && handle == &kept_) {
    if (keptTransformDepth_ <= 0) return 1;
    --keptTransformDepth_;
    KeptOp kept;
    kept.kind = KeptOp::End;
    keep(std::move(kept));
    return Ok;
  }
  U_array* stack = state_.transforms.getArrayZ();
  if (!state_.page || !handle || !stack || stack->length() < 2) return 1;
  if (stack->arrayAtIndexZ(stack->length() - 1) != handle) return 1;
  stack->removeAtIndex(stack->length() - 1);
  HPDF_Page_GRestore(state_.page);
  state_.dirty = true;
  return Ok;
}
