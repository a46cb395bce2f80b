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
  // The encoder of the open document ("" or "##codePage...").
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
  };
  struct CachedImage {
    K_sha1Digest sha;
    HPDF_Image image;
  };

  static void pdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* self);
  void resetState();
  int setEncoder(const char16_t* encoder);
  // The fonts of the language under the twelve base keys; 1 when one cannot be had.
  int registerLanguageFonts();
  int registerFont(U_symbol* key, const char* name, const char* encoding);
  // The name libharu gives the embedded TrueType file of the fonts folder, or null.
  const char* loadTrueTypeFont(const char16_t* fileName);
  HPDF_Font resolveFont(U_symbol* family);
  // New bytes of the first count units in the document's code page (the
  // caller's, delete[]), with their length; null when they cannot be made.
  char* newTextBytes(const char16_t* text, int32_t count, size_t* outLength);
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
  int textWidth(HPDF_Font font, double size, const char16_t* text, int32_t count, double* outWidth);

  K_platformApi* platform_;
  U_symbol* language_ = nullptr;
  std::u16string lastError_;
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
