// K_haruDom: the PDF back end. It draws a laid-out document onto PDF pages
// held in memory by libharu, through three faces: the document renderer
// (boxes, text, transforms, metrics), the PDF creator a printer drives
// (documents, pages, the finished bytes) and the vector renderer that inline
// drawings used as backgrounds are drawn through.
//
// Coordinates arrive in device pixels of 300 per inch with y downwards; each
// becomes points (x 0.24) with y negated, and every page starts moved down by
// its height, so device (0, 0) is the page's top-left corner. Colours are
// ARGB; only red, green and blue reach the page.
//
// Invariants: drawing needs an open document and a page (else 1); the font,
// size, colours and line width are issued to the page only when they changed
// or a saved graphics state was restored (which takes them back); each
// document starts with libharu's error state cleared, and an error the
// library reported makes the finished bytes a failure. A font that cannot be
// had fails the document, never the program. UI thread only.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/session/k_sha1.h"

class K_canvasApi;
class K_domApi;
class K_pixmap;
class K_platformApi;

class K_haruDom : public K_domRendererApi, public K_domPdfCreatorApi, public K_kvgRendererApi {
 public:
  // Device pixels per inch of the page, and points per device pixel.
  static constexpr double kDotsPerInch = 300;
  static constexpr double kPointsPerDot = 72 / kDotsPerInch;

  // Draws the document (which the caller keeps) with the platform's texts,
  // images and application folder.
  K_haruDom(K_platformApi* platform, K_domApi* dom);
  ~K_haruDom() override;

  // ---- PDF creator ----------------------------------------------------------------
  // 1 when libharu cannot start a document or a font of the language cannot
  // be had (lastError() then names it). A document still open is ended first.
  int beginPdfDocument(U_symbol* language) override;
  int beginPdfPage(int32_t orientation, int32_t pageType, double rotation, double widthMm, double heightMm) override;
  // 1 without a document, when nothing was produced, or when libharu
  // reported an error while the document was made (logged with its numbers).
  int newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) override;
  int endPdfDocument() override;
  double pdfDotsPerInch() override;
  // The render that follows is kept, laid out inside margins of the given
  // points and as tall as it needs; finishPagedRender sets it onto the
  // current page and as many more as it needs, and answers their count.
  int beginPagedRender(double marginPoints) override;
  int finishPagedRender(int32_t* outPages) override;

  // ---- Document renderer ------------------------------------------------------------
  double pageWidth() override;
  double pageHeight() override;
  double emToPoints() override;
  int setEmToPoints(double points) override;
  // Also the vector face's resolution.
  double pixelsPerInch() override;
  U_symbol* language() override;
  int invalidate() override;
  int addBorderRenderOp(const K_borderRenderOp& op) override;
  // The handle is the pushed transform; only the newest can end.
  void* addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double second, bool flag) override;
  int endTransformation(void* handle) override;
  int fontMetrics(U_symbol* font, K_fontMetrics* out) override;
  int textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) override;
  int addContentRenderOp(const K_contentRenderOp& op) override;
  void* backEndFor(U_symbol* kind) override;
  K_canvasApi* temporaryCanvas() override;
  int releaseTemporaryCanvas(K_canvasApi** place) override;

  // ---- Vector renderer (coordinates in device pixels) ---------------------------------
  int setFillColor(uint32_t argb) override;
  int setTextColor(uint32_t rgb) override;
  int measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text, int32_t count) override;
  int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) override;
  int selectFont(U_symbol* fontKey, int32_t variant, double sizePoints) override;
  int fontMetrics(int32_t* outAscent, int32_t* outLeading) override;
  int saveState() override;
  int restoreState() override;
  int translate(double dx, double dy) override;
  int rotate(double degrees) override;
  int scale(double factor) override;
  int circle(int32_t cx, int32_t cy, int32_t radius) override;
  int rect(int32_t x, int32_t y, int32_t w, int32_t h) override;
  int grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows, glm::ivec2 origin,
           glm::ivec2 extent, const int32_t* cellFlags) override;
  int gridCell(int32_t x0, int32_t y0, double dx, double dy, int32_t column, int32_t row, bool filled) override;
  int polygon(const glm::ivec2* points, int32_t count) override;
  int lines(const glm::ivec2* points, int32_t count) override;
  int noStroke() override;
  int setStroke(uint32_t rgb, int32_t width) override;

  // ---- State the printer and the tests read ----------------------------------------------
  // The last error: "Error_no: ..., detail_no: ..." from libharu, or the font
  // or file that could not be had.
  const std::u16string& lastError() const { return lastError_; }
  bool hasDocument() const { return state_.document != nullptr; }
  bool hasPage() const { return state_.page != nullptr; }
  // How many transforms the stack holds (1 on a fresh page).
  int32_t transformDepth() const;
  // A band of device-pixel rows of a kept render, top included, bottom not.
  struct Band {
    int32_t top;
    int32_t bottom;
  };
  // One drawing call of a kept render.
  struct KeptOp {
    enum Kind { Box, Text, Begin, End } kind = Box;
    K_borderRenderOp border;
    K_contentRenderOp content;
    std::u16string text;
    glm::dvec2 position{0, 0};
    double angle = 0;
    double second = 1;
    int32_t transformDepth = 0;
  };
  // The margin of the paged render under way (0 outside one), in points.
  double marginPoints() const;
  // Characters drawn as "?" since the open document began: no installed face has them.
  int32_t missingCharacters() override { return missingCharacters_; }
  // The encoding of the open document's texts ("UTF-8").
  const std::u16string& encoder() const { return state_.encoder; }
  // The PDF font name the key resolves to in the open document ("" for none).
  std::string fontNameFor(U_symbol* key);
  // Distinct PDF images made for the open document.
  size_t cachedImageCount() const { return imageCache_.size(); }
  // The pixmap as an image of the open document, made once per SHA-1 of its
  // pixels; null without a document or for an empty pixmap.
  HPDF_Image imageFromPixmap(const K_pixmap& pixmap);

 private:
  struct DrawingState {
    std::u16string encoder;
    HPDF_Doc document = nullptr;
    HPDF_Page page = nullptr;
    int32_t depth = 0;
    bool stroke = true;
    bool fill = true;
    HPDF_Font font = nullptr;
    U_symbol* family = nullptr;
    float size = 0;
    uint32_t fillColor = 0;
    uint32_t strokeColor = 0;
    uint32_t textColor = 0;
    double lineWidth = 1.0;
    HPDF_TextRenderingMode textMode = HPDF_FILL;
    bool dirty = true;
    bool inText = false;
    // [angle x y scale] per begun transformation, the page's own first.
    U_val transforms;
    std::map<U_symbol*, HPDF_Font> fonts;
    // The glyph tables of the faces, to know which characters each has.
    std::map<HPDF_Font, HPDF_FontDef> fontDefs;
    struct FallbackFace {
      bool tried = false;
      HPDF_Font font = nullptr;
    };
    FallbackFace fallbacks[3];
  };
  struct CachedImage {
    K_sha1Digest sha;
    HPDF_Image image;
  };

  static void pdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* self);
  void resetState();
  // The fonts of the language under the twelve base keys; 1 when one cannot be had.
  int registerLanguageFonts();
  // The paper's size in points, whatever is laid out on it.
  double paperWidth() const;
  double paperHeight() const;
  int drawBorder(const K_borderRenderOp& op);
  int drawContent(const K_contentRenderOp& op);
  void keep(KeptOp op);
  // Draws the kept calls that reach into the band, clipped to it and moved
  // by the offset (device pixels).
  void drawKept(Band band, glm::ivec2 offset);
  int registerFont(U_symbol* key, const char* name, const char* encoding);
  // The name libharu gives the embedded TrueType file of the fonts folder, or null.
  const char* loadTrueTypeFont(const char16_t* fileName);
  HPDF_Font resolveFont(U_symbol* family);
  // A run of a text in one face, as UTF-8.
  struct TextSegment {
    HPDF_Font font;
    std::string bytes;
  };
  // The first count units (all for -1) cut into runs of the faces that have
  // their characters: the font's own where it has them, else the first
  // installed fallback face that does; a character no face has becomes "?"
  // and is counted in missingCharacters().
  std::vector<TextSegment> textSegments(HPDF_Font font, const char16_t* text, int32_t count);
  bool covers(HPDF_Font font, uint32_t codePoint);
  // The fallback face that has the character (loaded and embedded on first
  // use), or null.
  HPDF_Font fallbackFontFor(uint32_t codePoint);
  double segmentWidth(const TextSegment& segment, double size);
  // Draws the text with its baseline start at (x, y) in page points, run by
  // run, in the current font and size.
  void showText(const char16_t* text, int32_t count, double x, double y);
  int applyState();
  void setFamily(U_symbol* family);
  void setSize(double size);
  void setFill(uint32_t argb);
  void setStrokeColour(uint32_t argb);
  void setLineWidth(double points);
  // Saves the graphics state and clips to the rectangle (device pixels).
  void clipTo(int32_t x, int32_t y, int32_t w, int32_t h);
  // Restores one saved state; what the page holds is issued again later.
  void restore();
  void rectanglePath(double x, double y, double w, double h);
  void fillRectangle(double x, double y, double w, double h, uint32_t argb);
  void paintPath();
  void paintSquareBox(const K_borderRenderOp& op, HPDF_Image image, const U_val& drawing);
  void paintRoundedBox(const K_borderRenderOp& op, double radius, HPDF_Image image, const U_val& drawing);
  void paintBackgroundImage(const K_borderRenderOp& op, HPDF_Image image, const U_val& drawing);
  // The raster image of the box as a PDF image (composed over the background
  // colour when it has alpha), or null.
  HPDF_Image rasterBackground(const K_borderRenderOp& op, const U_val& image);
  // The descent of the current or given font at the size, in points.
  double descentOf(HPDF_Font font, double size);
  // How far, in whole device dots, the font's bounding box rises above the
  // ascent the metrics give (size less descent) at the size; 0 when it does not.
  int32_t dotsAboveAscent(HPDF_Font font, double size);
  int textWidth(HPDF_Font font, double size, const char16_t* text, int32_t count, double* outWidth);

  K_platformApi* platform_;
  U_symbol* language_ = nullptr;
  std::u16string lastError_;
  int32_t missingCharacters_ = 0;
  // A paged render: its margin, whether calls are being kept, and the kept calls.
  static constexpr double kKeptRenderHeight = 1.0e6;
  bool paged_ = false;
  bool keeping_ = false;
  double marginPoints_ = 0;
  int32_t keptTransformDepth_ = 0;
  std::vector<KeptOp> kept_;
  DrawingState state_;
  K_canvasApi* canvas_;
  double emToPoints_ = 12;
  int32_t orientation_ = 1;
  int32_t pageType_ = 1;
  double widthMm_ = -1;
  double heightMm_ = -1;
  double rotation_ = 0;
  K_domApi* dom_;
  // The holder of the current-document slot while a document is open.
  K_domApi* domHolder_ = nullptr;
  std::vector<CachedImage> imageCache_;
};
