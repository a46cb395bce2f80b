// The PDF back end on the desktop platform: documents and pages, libharu's
// errors, transformations, boxes, background drawings and images, fonts per
// language. The PDFs are read back with poppler's tools (pdfinfo, pdffonts,
// pdftotext) and rendered with pdftoppm, whose pixels the checks count.
#include <array>
#include <catch.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_haru_dom.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/dom/k_printer_print.h"
#include "k/k_test_support.h"
#include "k/pdf_tool_check.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/pixmap/k_pixmap.h"
#include "k/win32/k_win32_dom_printer.h"
#include "k/win32/k_win32_platform.h"
#include "k/window/k_printer_api.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Standard output of a shell command line (the arguments are the tests' own).
// A poppler tool's warning fails the check (k_test_support.h).
std::string runTool(const std::string& command) { return runToolQuietly(command); }

// Pixels of a rendered page: 1 (gray) or 3 (RGB) channels a pixel.
struct Raster {
  int width = 0, height = 0, channels = 1;
  std::vector<uint8_t> bytes;
  const uint8_t* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * channels]; }
  int gray(int x, int y) const { return at(x, y)[0]; }
  // Pixels darker than the middle of the gray scale.
  int darkCount() const {
    int n = 0;
    for (size_t i = 0; i < bytes.size(); i += channels) n += bytes[i] < 128;
    return n;
  }
  int countColour(uint8_t r, uint8_t g, uint8_t b) const {
    int n = 0;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
      n += bytes[i] > r - 40 && bytes[i] < r + 40 && bytes[i + 1] > g - 40 && bytes[i + 1] < g + 40 &&
           bytes[i + 2] > b - 40 && bytes[i + 2] < b + 40;
    return n;
  }
};

// The page rendered by pdftoppm at 72 dots per inch (one pixel a point).
Raster render(const std::string& pdf, bool gray) {
  std::string stem = pdf + (gray ? ".gray" : ".rgb");
  runTool("pdftoppm -r 72 -singlefile " + std::string(gray ? "-gray " : "") + "'" + pdf + "' '" + stem + "'");
  std::ifstream in(stem + (gray ? ".pgm" : ".ppm"), std::ios::binary);
  Raster r;
  std::string magic;
  int maxValue = 0;
  in >> magic >> r.width >> r.height >> maxValue;
  in.get();
  r.channels = gray ? 1 : 3;
  r.bytes.resize(size_t(r.width) * r.height * r.channels);
  in.read(reinterpret_cast<char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
  if (!in || magic != (gray ? "P5" : "P6")) r = Raster();
  return r;
}

// A desktop platform of the program's application folder (with its fonts),
// a PDF back end on it, and a scratch folder for the files.
struct PdfFixture {
  std::string folder = newScratchFolder();
  K_platformHolder<K_win32Platform> platform;
  std::unique_ptr<K_haruDom> pdf;

  explicit PdfFixture(K_win32Platform* desktop = nullptr)
      : platform(desktop ? desktop : new K_win32Platform(-1, -1, nullptr)),
        pdf(std::make_unique<K_haruDom>(platform.get(), nullptr)) {
    REQUIRE(!folder.empty());
  }

  // The document's bytes written to the scratch folder; its pathname.
  std::string save(const char* name) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    REQUIRE(pdf->newPdfDocumentBinary(&bytes, &length) == Ok);
    std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
    delete[] bytes;
    return path;
  }

  void beginLetter(U_symbol* language) {
    REQUIRE(pdf->beginPdfDocument(language) == Ok);
    REQUIRE(pdf->beginPdfPage(1, 1, 0, -1, -1) == Ok);
  }

  // One line of text at the page's device position, in the font key.
  void text(const char16_t* line, U_symbol* key, double size, glm::ivec2 origin) {
    K_contentRenderOp op;
    op.text = line;
    op.count = -1;
    op.font = pdf->fontFor(key, size, 0, 1, 1);
    op.color = 0xFF000000u;
    op.origin = origin;
    op.clipPosition = glm::ivec2(0, 0);
    op.clipSize = glm::ivec2(2550, 3300);
    REQUIRE(pdf->addContentRenderOp(op) == Ok);
  }

  // A page with only the line, large, in Helvetica: its dark pixels.
  int darkPixelsOf(U_symbol* language, const char16_t* line, const char* name) {
    beginLetter(language);
    text(line, S::Helvetica.get(), 60, glm::ivec2(300, 600));
    std::string path = save(name);
    pdf->endPdfDocument();
    return render(path, true).darkCount();
  }
};

// A box of the page in device pixels, the whole page its clip.
K_borderRenderOp box(glm::ivec2 position, glm::ivec2 size, uint32_t background) {
  K_borderRenderOp op;
  op.position = position;
  op.size = size;
  op.backgroundColor = background;
  op.clipPosition = glm::ivec2(0, 0);
  op.clipSize = glm::ivec2(2550, 3300);
  return op;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A field of pdfinfo's answer for the PDF, without the blanks around it.
std::string pdfInfo(const std::string& pdf, const std::string& field) {
  std::string info = runTool("pdfinfo '" + pdf + "'");
  size_t at = info.find("\n" + field + ":");
  if (at == std::string::npos) return "";
  std::string value = info.substr(at + field.size() + 2);
  value = value.substr(0, value.find('\n'));
  return value.substr(std::min(value.find_first_not_of(' '), value.size()));
}

}  // namespace

TEST_CASE("PDF documents and pages", "[haruDom]") {
  PdfFixture f;
  K_haruDom& pdf = *f.pdf;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  CHECK(pdf.beginPdfPage(1, 1, 0, -1, -1) == 1);
  CHECK(pdf.newPdfDocumentBinary(&bytes, &length) == 1);
  CHECK(pdf.endPdfDocument() == 1);
  CHECK(pdf.pdfDotsPerInch() == 300);

  REQUIRE(pdf.beginPdfDocument(S::en.get()) == Ok);
  // A custom page without a width is refused and adds nothing.
  CHECK(pdf.beginPdfPage(1, 3, 0, 0, 100) == 1);
  CHECK(pdf.beginPdfPage(1, 3, 0, 100, -1) == 1);
  CHECK_FALSE(pdf.hasPage());
  REQUIRE(pdf.beginPdfPage(2, 2, 0, -1, -1) == Ok);
  CHECK(pdf.pageWidth() == Approx(841.824));
  CHECK(pdf.pageHeight() == Approx(595.224));
  std::string a4 = f.save("a4.pdf");
  CHECK(pdfInfo(a4, "Pages") == "1");
  CHECK(pdfInfo(a4, "Page size") == "841.89 x 595.276 pts (A4)");
  CHECK(pdf.endPdfDocument() == Ok);

  // Custom pages take their millimetres.
  REQUIRE(pdf.beginPdfDocument(S::en.get()) == Ok);
  REQUIRE(pdf.beginPdfPage(1, 3, 0, 100, 50) == Ok);
  CHECK(pdf.pageWidth() == Approx(100 * 72 / 25.4));
  CHECK(pdf.pageHeight() == Approx(50 * 72 / 25.4));
  CHECK(pdfInfo(f.save("custom.pdf"), "Page size") == "283.465 x 141.732 pts");
}

TEST_CASE("A libharu error fails the document, and the next one comes out whole", "[haruDom]") {
  PdfFixture f;
  K_haruDom& pdf = *f.pdf;
  LogCapture log;
  REQUIRE(pdf.beginPdfDocument(S::en.get()) == Ok);
  // libharu refuses a rotation that is not a multiple of 90 degrees.
  pdf.beginPdfPage(1, 1, 45, -1, -1);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  CHECK(pdf.newPdfDocumentBinary(&bytes, &length) == 1);
  CHECK(bytes == nullptr);
  CHECK(u8(pdf.lastError()).rfind("Error_no: ", 0) == 0);
  CHECK(contains(u8(pdf.lastError()), ", detail_no: "));
  CHECK(log.contains("Error_no: "));
  pdf.endPdfDocument();

  f.beginLetter(S::en.get());
  CHECK(pdf.lastError().empty());
  CHECK(pdfInfo(f.save("after_error.pdf"), "Pages") == "1");
}

TEST_CASE("Transformations of the render pass end newest first", "[haruDom]") {
  PdfFixture f;
  K_haruDom& pdf = *f.pdf;
  CHECK(pdf.addNewBegunTransformation(nullptr, glm::dvec2(1, 2), 30, 1, false) == nullptr);
  f.beginLetter(S::en.get());
  CHECK(pdf.transformDepth() == 1);
  void* outer = pdf.addNewBegunTransformation(nullptr, glm::dvec2(10, 20), 30, 1, false);
  void* inner = pdf.addNewBegunTransformation(outer, glm::dvec2(5, 5), 0, 2, false);
  REQUIRE(outer);
  REQUIRE(inner);
  CHECK(pdf.transformDepth() == 3);
  CHECK(pdf.endTransformation(outer) == 1);
  CHECK(pdf.transformDepth() == 3);
  CHECK(pdf.endTransformation(nullptr) == 1);
  CHECK(pdf.endTransformation(inner) == Ok);
  CHECK(pdf.endTransformation(outer) == Ok);
  CHECK(pdf.transformDepth() == 1);
  // The page's own transform is never ended.
  CHECK(pdf.endTransformation(outer) == 1);
  CHECK(pdf.transformDepth() == 1);
  CHECK(pdfInfo(f.save("transforms.pdf"), "Pages") == "1");
}

TEST_CASE("Boxes: rounded only when every side has the same style", "[haruDom]") {
  struct Case {
    uint32_t styles;
    int32_t radius;
    bool cornerWhite;
  };
  const Case cases[] = {
      {0x02020202u, 20, true},  {0x03030303u, 20, true},  {0u, 20, true},
      {0x01010101u, 20, false}, {0x02020102u, 20, false}, {0x02020202u, 0, false},
  };
  PdfFixture f;
  int n = 0;
  for (const Case& c : cases) {
    INFO("styles " << std::hex << c.styles << " radius " << std::dec << c.radius);
    f.beginLetter(S::en.get());
    // 300 device pixels are 72 points: the box covers points 72 to 216.
    K_borderRenderOp op = box(glm::ivec2(300, 300), glm::ivec2(600, 600), 0xFF000000u);
    op.borderStyles = c.styles;
    op.radius = c.radius;
    REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
    std::string path = f.save(("box" + std::to_string(n++) + ".pdf").c_str());
    f.pdf->endPdfDocument();
    Raster page = render(path, true);
    REQUIRE(page.width == 612);
    CHECK((page.gray(72, 72) > 200) == c.cornerWhite);
    CHECK(page.gray(144, 144) < 50);
    CHECK(page.gray(71, 144) > 200);
  }
}

TEST_CASE("Boxes: borders, inner borders, the clip and colours that repeat", "[haruDom]") {
  PdfFixture f;
  f.beginLetter(S::en.get());
  K_borderRenderOp op = box(glm::ivec2(300, 300), glm::ivec2(600, 600), 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) {
    op.borderWidths[i] = 50;
    op.borderColors[i] = 0xFF0000FFu;
    op.innerBorderWidths[i] = 50;
    op.innerBorderColors[i] = 0xFF00FF00u;
  }
  op.borderStyles = 0x01010101u;
  REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
  // A second box of the same colour after the first restored its state.
  K_borderRenderOp same = box(glm::ivec2(1200, 300), glm::ivec2(300, 300), 0xFF0000FFu);
  REQUIRE(f.pdf->addBorderRenderOp(same) == Ok);
  // Clipped to its left half.
  K_borderRenderOp clipped = box(glm::ivec2(300, 1200), glm::ivec2(600, 300), 0xFFFF0000u);
  clipped.clipPosition = glm::ivec2(300, 1200);
  clipped.clipSize = glm::ivec2(300, 300);
  REQUIRE(f.pdf->addBorderRenderOp(clipped) == Ok);
  // Outside its clip: nothing.
  K_borderRenderOp hidden = box(glm::ivec2(1500, 1500), glm::ivec2(300, 300), 0xFFFF0000u);
  hidden.clipSize = glm::ivec2(100, 100);
  REQUIRE(f.pdf->addBorderRenderOp(hidden) == Ok);
  Raster page = render(f.save("borders.pdf"), false);
  auto is = [&](int x, int y, int r, int g, int b) {
    const uint8_t* p = page.at(x, y);
    return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
  };
  CHECK(is(78, 144, 0, 0, 255));  // left border (12 points wide)
  CHECK(is(90, 144, 0, 255, 0));  // inner border inside it
  CHECK(is(144, 144, 255, 255, 255));
  CHECK(is(324, 108, 0, 0, 255));  // the second box, blue again
  CHECK(is(100, 320, 255, 0, 0));  // the clipped box's left half
  CHECK(is(180, 320, 255, 255, 255));
  CHECK(is(400, 400, 255, 255, 255));
}

TEST_CASE("Background drawings are drawn over their own background", "[haruDom]") {
  PdfFixture f;
  struct Case {
    const char16_t* drawing;
    uint8_t behind[3];
  };
  const Case cases[] = {
      {u"{[kvg [[fillColor \"00f\"] [rect 0 0 36 36]]] [width 72] [height 72] [identifier d1]}", {255, 255, 255}},
      {u"{[kvg [[fillColor \"00f\"] [rect 0 0 36 36]]] [width 72] [height 72] [identifier d2] "
       u"[backgroundColor \"0f0\"]}",
       {0, 255, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    INFO(u8(c.drawing));
    f.beginLetter(S::en.get());
    K_nobStyle style;
    U_val drawing;
    REQUIRE(U::readStatus(c.drawing, &drawing) == Ok);
    style.backgroundImageData = drawing;
    K_borderRenderOp op = box(glm::ivec2(300, 300), glm::ivec2(600, 600), 0xFFFF0000u);
    op.style = &style;
    op.canvas = f.pdf->temporaryCanvas();
    REQUIRE(op.canvas);
    REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
    Raster page = render(f.save(("drawing" + std::to_string(n++) + ".pdf").c_str()), false);
    f.pdf->endPdfDocument();
    REQUIRE(page.width == 612);
    // The drawing covers the box: its upper-left quarter blue, the rest its
    // background, no red of the box left.
    const uint8_t* drawn = page.at(100, 100);
    CHECK((drawn[0] < 40 && drawn[1] < 40 && drawn[2] > 215));
    const uint8_t* rest = page.at(190, 190);
    CHECK(std::abs(rest[0] - c.behind[0]) < 40);
    CHECK(std::abs(rest[1] - c.behind[1]) < 40);
    CHECK(std::abs(rest[2] - c.behind[2]) < 40);
    CHECK(page.countColour(255, 0, 0) == 0);
  }
}

TEST_CASE("Drawing commands become PDF paths and text", "[haruDom]") {
  // Each program on a white drawing of 72 units over a box of 144 points:
  // something dark inside the box, nothing outside it, and no libharu error.
  const char16_t* const programs[] = {
      u"[[fillColor \"000\"] [circle 36 36 20]]",
      u"[[fillColor \"000\"] [polygon 10 10 60 10 36 60]]",
      u"[[strokeColor \"000\"] [strokeWidth 3] [lines 0 0 72 72 0 72 72 0]]",
      u"[[strokeColor \"000\"] [strokeWidth 1] [grid 0 0 12 12 7 7 true]]",
      u"[[fillColor \"000\"] [grid 0 0 36 36 3 3 false 1 0 0 1]]",
      u"[[fontSize 30] [textColor \"000\"] [text 5 5 \"Ab\"]]",
      u"[[transform 36 36 45 [[fillColor \"000\"] [rect -10 -10 20 20]]]]",
      u"[[fillColor transparent] [strokeColor \"000\"] [strokeWidth 2] [rect 10 10 50 50]]",
  };
  PdfFixture f;
  int n = 0;
  for (const char16_t* program : programs) {
    INFO(u8(program));
    f.beginLetter(S::en.get());
    K_nobStyle style;
    U_val drawing;
    std::u16string text = std::u16string(u"{[width 72] [height 72] [identifier d] [kvg ") + program + u"]}";
    REQUIRE(U::readStatus(text.c_str(), &drawing) == Ok);
    style.backgroundImageData = drawing;
    K_borderRenderOp op = box(glm::ivec2(300, 300), glm::ivec2(600, 600), 0xFFFFFFFFu);
    op.style = &style;
    op.canvas = f.pdf->temporaryCanvas();
    REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
    Raster page = render(f.save(("commands" + std::to_string(n++) + ".pdf").c_str()), true);
    f.pdf->endPdfDocument();
    REQUIRE(page.width == 612);
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        if (page.gray(x, y) >= 128) continue;
        bool in = x >= 71 && x <= 217 && y >= 71 && y <= 217;
        ++(in ? inside : outside);
      }
    CHECK(inside > 20);
    CHECK(outside == 0);
  }
}

namespace {

// The desktop platform with a raster image service of one image: a 4 x 4
// pixmap, its left half opaque blue, its right half transparent.
class OneImagePlatform : public K_win32Platform {
 public:
  OneImagePlatform() : K_win32Platform(-1, -1, nullptr) {
    image_ = K_pixmap::newPixmap(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 2; ++x) *K_pixmap::pixelAt(image_, x, y) = 0xFF0000FFu;
  }
  ~OneImagePlatform() override { K_pixmap::freePixmap(&image_); }
  int rasterImage(const U_val& image, const U_val&, glm::ivec2, K_pixmap** outImage, bool* outHasAlpha,
                  const U_val& owner) override {
    ++requests;
    lastOwner = owner;
    if (!image.isSymbol() || image.getSymbolZ() != U::internSymbol(u"logo.png")) return 1;
    *outImage = &image_;
    *outHasAlpha = true;
    return Ok;
  }
  int requests = 0;
  U_val lastOwner;

 private:
  K_pixmap image_;
};

}  // namespace

TEST_CASE("Raster backgrounds come from the platform, composed over the box's colour", "[haruDom]") {
  auto* platform = new OneImagePlatform();
  PdfFixture f(platform);
  f.beginLetter(S::de.get());
  K_nobStyle style;
  style.backgroundImageData = U_val(U::internSymbol(u"logo.png"));
  K_borderRenderOp op = box(glm::ivec2(300, 300), glm::ivec2(600, 600), 0xFFFF0000u);
  op.style = &style;
  op.canvas = f.pdf->temporaryCanvas();
  REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
  // The same image again makes no second PDF image; a missing one leaves
  // the box without an image.
  REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
  style.backgroundImageData = U_val(U::internSymbol(u"missing.png"));
  op.position = glm::ivec2(300, 1200);
  REQUIRE(f.pdf->addBorderRenderOp(op) == Ok);
  CHECK(platform->requests == 3);
  CHECK(platform->lastOwner.isSymbol());
  CHECK(platform->lastOwner.getSymbolZ() == S::de.get());
  CHECK(f.pdf->cachedImageCount() == 1);
  Raster page = render(f.save("raster.pdf"), false);
  const uint8_t* left = page.at(100, 144);
  const uint8_t* right = page.at(190, 144);
  CHECK((left[0] < 40 && left[2] > 215));
  CHECK((right[0] > 215 && right[1] < 40 && right[2] < 40));
  const uint8_t* plain = page.at(100, 360);
  CHECK((plain[0] > 215 && plain[1] < 40 && plain[2] < 40));
}

TEST_CASE("One PDF image per distinct pixmap of a document", "[haruDom]") {
  PdfFixture f;
  K_pixmap red = K_pixmap::newPixmap(8, 8);
  K_pixmap::fill(red, 0xFFFF0000u);
  CHECK(f.pdf->imageFromPixmap(red) == nullptr);
  f.beginLetter(S::en.get());
  HPDF_Image first = f.pdf->imageFromPixmap(red);
  REQUIRE(first);
  CHECK(f.pdf->imageFromPixmap(red) == first);
  K_pixmap copy = K_pixmap::newCopy(red);
  CHECK(f.pdf->imageFromPixmap(copy) == first);
  K_pixmap::fill(copy, 0xFF00FF00u);
  CHECK(f.pdf->imageFromPixmap(copy) != first);
  CHECK(f.pdf->imageFromPixmap(K_pixmap()) == nullptr);
  CHECK(f.pdf->cachedImageCount() == 2);
  f.pdf->endPdfDocument();
  CHECK(f.pdf->cachedImageCount() == 0);
  K_pixmap::freePixmap(&red);
  K_pixmap::freePixmap(&copy);
}

TEST_CASE("Every language sets its texts as UTF-8 in the embedded FreeSans faces", "[haruDom]") {
  const std::array<U_symbol*, 12>& keys = allFontKeys();
  PdfFixture f;
  for (U_symbol* language : {S::ja.get(), S::zhHans.get(), S::zhHant.get(), S::ru.get(), S::tr.get(), S::pl.get(),
                             S::de.get(), S::en.get(), S::ko.get()}) {
    INFO(u8(language->name_));
    REQUIRE(f.pdf->beginPdfDocument(language) == Ok);
    CHECK(u8(f.pdf->encoder()) == "UTF-8");
    // The names libharu gives the TrueType files; bold-slanted keys take the bold face.
    for (int k = 0; k < 12; ++k) {
      const char* expected = k % 4 == 0 ? "FreeSans" : k % 4 == 2 ? "FreeSansOblique,Oblique" : "FreeSansBold,Bold";
      CHECK(f.pdf->fontNameFor(keys[size_t(k)]) == expected);
    }
    // Other families by words of their names.
    CHECK(f.pdf->fontNameFor(U::internSymbol(u"Courier##bold")) == "FreeSansBold,Bold");
    CHECK(f.pdf->fontNameFor(U::internSymbol(u"Times##italic##bold")) == "FreeSansBold,Bold");
    CHECK(f.pdf->fontNameFor(U::internSymbol(u"Arial##oblique")) == "FreeSansOblique,Oblique");
    CHECK(f.pdf->fontNameFor(U::internSymbol(u"Verdana")) == "FreeSans");
    f.pdf->endPdfDocument();
  }
}

// The lines of pdffonts' table below its heading.
std::vector<std::string> fontLines(const std::string& fonts) {
  std::vector<std::string> lines;
  std::istringstream in(fonts);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i)
    if (i >= 2 && !line.empty()) lines.push_back(line);
  return lines;
}

TEST_CASE("Characters FreeSans lacks come from an installed CJK face, embedded", "[haruDom]") {
  struct Case {
    U_symbol* language;
    const char16_t* text;
    const char* face;  // the CJK face pdffonts names, null for none
  };
  const Case cases[] = {
      {S::ja.get(), u"Mixed \u65E5\u672C\u8A9E", "IPAGothic"},
      // No language: Cyrillic, Polish and the arrow in FreeSans, the rest in the first CJK face.
      {S::en.get(), u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u017B\u00F3\u0142\u0107 \u2192 \u65E5\u672C\u8A9E",
       "IPAGothic"},
      {S::zhHans.get(), u"\u4E2D\u6587 text", "WenQuanYi"},
      {S::ko.get(), u"\uD55C\uAD6D\uC5B4", "Nanum"},
      {S::ru.get(), u"\u0401\u043B\u043A\u0430", nullptr},
  };
  PdfFixture f;
  for (const Case& c : cases) {
    INFO(u8(c.language->name_) << " " << u8(c.text));
    f.beginLetter(c.language);
    f.text(c.text, S::tx_Times_dash_Roman.get(), 24, glm::ivec2(300, 300));
    CHECK(f.pdf->missingCharacters() == 0);
    std::string path = f.save("cjk.pdf");
    f.pdf->endPdfDocument();
    std::vector<std::string> lines = fontLines(runTool("pdffonts '" + path + "'"));
    REQUIRE(lines.size() == (c.face ? 2u : 1u));
    CHECK(contains(lines[0], "FreeSans"));
    if (c.face) CHECK(contains(lines[1], c.face));
    for (const std::string& line : lines) {
      INFO(line);
      CHECK(contains(line, " yes yes "));  // embedded, as a subset
    }
    std::string text = runTool("pdftotext '" + path + "' -");
    CHECK(contains(text, u8(c.text)));
    CHECK_FALSE(contains(text, "?"));
  }
}

TEST_CASE("A character no installed face has is drawn as ? and counted", "[haruDom]") {
  PdfFixture f;
  f.beginLetter(S::en.get());
  // U+10348 (outside the faces' tables) and an unpaired surrogate.
  f.text(
      u"a\U00010348b"
      u"\xD800"
      u"c",
      S::Helvetica.get(), 24, glm::ivec2(300, 300));
  CHECK(f.pdf->missingCharacters() == 2);
  // Measuring is no drawing: it counts nothing.
  K_textMeasure measure;
  REQUIRE(f.pdf->textMeasurements(f.pdf->fontFor(S::Helvetica.get(), 10, 0, 1, 1), u"\U00010348", -1, &measure) == Ok);
  CHECK(measure.advance > 0);
  CHECK(f.pdf->missingCharacters() == 2);
  std::string text = runTool("pdftotext '" + f.save("missing.pdf") + "' -");
  CHECK(contains(text, "a?b?c"));
  f.pdf->endPdfDocument();
  f.beginLetter(S::en.get());
  CHECK(f.pdf->missingCharacters() == 0);
}

TEST_CASE("Metrics come from the document's fonts", "[haruDom]") {
  PdfFixture f;
  K_haruDom& pdf = *f.pdf;
  U_symbol* helvetica = pdf.fontFor(S::Helvetica.get(), 10, 0, 1, 1);
  K_fontMetrics metrics;
  K_textMeasure measure;
  CHECK(pdf.fontMetrics(helvetica, &metrics) == 1);
  f.beginLetter(S::en.get());
  REQUIRE(pdf.fontMetrics(helvetica, &metrics) == Ok);
  CHECK(metrics.descent == Approx(2.0));  // FreeSans's descent is -200
  CHECK(metrics.ascent == Approx(10 - 2.0));
  CHECK(metrics.maxCharWidth == 10);
  REQUIRE(pdf.textMeasurements(helvetica, u"ii", -1, &measure) == Ok);
  CHECK(measure.advance == Approx(2 * 2.22));  // i is 222 wide
  CHECK(measure.inkEnd == measure.advance);
  CHECK(measure.inkStart == 0);
  REQUIRE(pdf.textMeasurements(helvetica, u"iiii", 2, &measure) == Ok);
  CHECK(measure.advance == Approx(2 * 2.22));
  // Only fonts laid out along the usual axes are measured.
  CHECK(pdf.textMeasurements(pdf.fontFor(S::Helvetica.get(), 10, 0, 2, 1), u"i", -1, &measure) == 1);
  CHECK(pdf.fontMetrics(U::internSymbol(u"never made"), &metrics) == 1);
  // Russian halves the descent.
  pdf.endPdfDocument();
  f.beginLetter(S::ru.get());
  REQUIRE(pdf.fontMetrics(helvetica, &metrics) == Ok);
  CHECK(metrics.descent > 0);
  CHECK(metrics.ascent == Approx(10 - metrics.descent));
}

TEST_CASE("Accented letters of embedded fonts keep their accents", "[haruDom]") {
  struct Case {
    U_symbol* language;
    const char16_t* accented;
    const char16_t* plain;
  };
  const Case cases[] = {
      {S::ru.get(), u"\u0401\u0401\u0401\u0401", u"\u0415\u0415\u0415\u0415"},
      {S::tr.get(), u"\u015E\u011E\u00DC", u"SGU"},
      {S::pl.get(), u"\u017B\u0104\u0118", u"ZAE"},
  };
  PdfFixture f;
  for (const Case& c : cases) {
    INFO(u8(c.language->name_) << " " << u8(c.accented));
    int plain = f.darkPixelsOf(c.language, c.plain, "plain.pdf");
    int accented = f.darkPixelsOf(c.language, c.accented, "accented.pdf");
    CHECK(plain > 100);
    CHECK(accented > plain);
  }
  f.beginLetter(S::ru.get());
  f.text(u"\u0401\u043B\u043A\u0430 \u0438 \u0439\u043E\u0434", S::Helvetica.get(), 24, glm::ivec2(300, 300));
  std::string path = f.save("ru.pdf");
  std::string fonts = runTool("pdffonts '" + path + "'");
  std::string line = fonts.substr(std::min(fonts.find("FreeSans"), fonts.size()));
  line = line.substr(0, line.find('\n'));
  CHECK(contains(line, "TrueType"));
  CHECK(contains(line, " yes "));
  CHECK(contains(runTool("pdftotext '" + path + "' -"), "\u0401\u043B\u043A\u0430 \u0438 \u0439\u043E\u0434"));
}

namespace {

// The dark pixels of rows first..last (inclusive) of a gray page.
int darkInRows(const Raster& r, int first, int last) {
  int n = 0;
  for (int y = std::max(first, 0); y <= std::min(last, r.height - 1); ++y)
    for (int x = 0; x < r.width; ++x) n += r.bytes[size_t(y) * size_t(r.width) + size_t(x)] < 128;
  return n;
}

}  // namespace

TEST_CASE("Accents over capitals stay on a line at the very top of its clip", "[haruDom]") {
  // The first line of a page: its line box starts where the page's clip
  // does, half an inch down. The same line 20 points lower, with the clip
  // where it was, shows the accents whole; the accents of the first line
  // must show as much.
  struct Case {
    U_symbol* language;
    const char16_t* line;
    const char* name;
  };
  const Case cases[] = {
      {S::ru.get(), u"\u0401\u0416\u0418\u041A", "accents_top_ru"},
      {S::pl.get(), u"\u017BUBR \u015AL\u0104SK", "accents_top_pl"},
  };
  constexpr double kSize = 40;               // points
  constexpr int kClipTop = 150;              // device dots (300 a inch)
  constexpr int kLower = 20 * 300 / 72 + 1;  // 20 points, in dots, rounded up
  PdfFixture f;
  for (const Case& c : cases) {
    INFO(c.name);
    K_fontMetrics metrics;
    f.beginLetter(c.language);
    REQUIRE(f.pdf->fontMetrics(f.pdf->fontFor(S::Helvetica.get(), kSize, 0, 1, 1), &metrics) == Ok);
    const int ascent = int(std::lround(metrics.ascent * 300 / 72));
    int dark[2] = {0, 0};
    for (int lower : {0, 1}) {
      if (lower) f.beginLetter(c.language);
      const int baseline = kClipTop + ascent + lower * kLower;
      K_contentRenderOp op;
      op.text = c.line;
      op.count = -1;
      op.font = f.pdf->fontFor(S::Helvetica.get(), kSize, 0, 1, 1);
      op.color = 0xFF000000u;
      op.origin = glm::ivec2(300, baseline);
      op.clipPosition = glm::ivec2(0, kClipTop);
      op.clipSize = glm::ivec2(2550, 3300 - 2 * kClipTop);
      REQUIRE(f.pdf->addContentRenderOp(op) == Ok);
      const std::string name = std::string(c.name) + (lower ? "_lower" : "");
      const std::string path = f.save((name + ".pdf").c_str());
      f.pdf->endPdfDocument();
      // At 150 dots an inch, kept in the build folder for a person to look at.
      runTool("pdftoppm -r 150 -gray -singlefile '" + path + "' '" + path + "'");
      runTool("pdftoppm -r 150 -png -singlefile '" + path + "' '" + name + "'");
      std::ifstream in(path + ".pgm", std::ios::binary);
      Raster r;
      std::string magic;
      int maxValue = 0;
      in >> magic >> r.width >> r.height >> maxValue;
      in.get();
      r.bytes.resize(size_t(r.width) * size_t(r.height));
      in.read(reinterpret_cast<char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
      REQUIRE(in);
      // The rows above the capitals: from well over the line to its cap
      // height (0.7 of the size above the baseline), at half the dots.
      const int base = baseline / 2;
      const int capTop = base - int(kSize * 0.7 * 150 / 72);
      dark[lower] = darkInRows(r, capTop - int(kSize * 150 / 72), capTop);
    }
    CHECK(dark[1] > 20);
    CHECK(std::abs(dark[0] - dark[1]) <= dark[1] / 20);
  }
}

TEST_CASE("Without the font files a document fails, the program goes on", "[haruDom]") {
  std::string app = newScratchFolder();
  REQUIRE(!app.empty());
  std::ofstream(app + "/k_sig").put('\n');
  LogCapture log;
  PdfFixture f(new K_win32Platform(-1, -1, wide(app).c_str()));
  CHECK(f.pdf->beginPdfDocument(S::ru.get()) == 1);
  CHECK_FALSE(f.pdf->hasDocument());
  CHECK(contains(u8(f.pdf->lastError()), "fonts/FreeSans.ttf"));
  CHECK(log.contains("fonts/FreeSans.ttf"));
  // The printer reports it.
  K_printerApi* printer = f.platform->createPrinter();
  REQUIRE(printer);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  CHECK(printer->printToFile(&bytes, &length, S::ru.get(), 1, 1) == 1);
  CHECK(bytes == nullptr);
  K_releasePrinter(&printer);
  // Every language sets its texts in those faces.
  CHECK(f.pdf->beginPdfDocument(S::en.get()) == 1);
  CHECK_FALSE(f.pdf->hasDocument());
}

TEST_CASE("The desktop printer prints its document through the PDF back end", "[haruDom]") {
  PdfFixture f;
  K_printerApi* printer = f.platform->createPrinter();
  REQUIRE(printer);
  auto* desktop = dynamic_cast<K_win32DomPrinter*>(printer);
  REQUIRE(desktop);
  CHECK(printer->dom() == static_cast<K_domApi*>(desktop));
  CHECK(printer->pdfCreator() == static_cast<K_domPdfCreatorApi*>(desktop->haruDom()));
  CHECK(printer->setEmToPoints(15) == Ok);
  CHECK(printer->emToPoints() == 15);
  CHECK(desktop->haruDom()->emToPoints() == 15);
  U_map* node = nullptr;
  REQUIRE(K_platformScript::newDisplayNode(*f.platform, printer->dom(), &node, U_val(u"printed words"), false, false) ==
          Ok);
  printer->dom()->setDocument(node, true);
  K_domApi::releaseNode(&node);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  REQUIRE(printer->printToFile(&bytes, &length, S::en.get(), 2, 2) == Ok);
  std::string path = f.folder + "/printed.pdf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  CHECK(contains(runTool("pdftotext '" + path + "' -"), "printed words"));
  CHECK(contains(pdfInfo(path, "Page size"), "(A4)"));
  // The document's renderer link ends with the document.
  CHECK(printer->dom()->renderer() == nullptr);
  K_releasePrinter(&printer);
}

namespace {

// The document printed by the desktop printer through printPages; the PDF's
// pathname and the report.
std::string printPaged(PdfFixture& f, const std::u16string& kml, const char* name, K_domPrinting::Report* report,
                       double margin = -1) {
  K_printerApi* printer = f.platform->createPrinter();
  REQUIRE(printer);
  U_map* node = printer->dom()->newNodeFromKmlText(kml.c_str());
  REQUIRE(node);
  printer->dom()->setDocument(node, true);
  K_domApi::releaseNode(&node);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  REQUIRE(K_domPrinting::printPages(*printer, &bytes, &length, S::en.get(), 1, 1, margin, report) == Ok);
  std::string path = f.folder + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  K_releasePrinter(&printer);
  return path;
}

// The text of each page.
std::vector<std::string> pageTexts(const std::string& path) {
  std::vector<std::string> pages;
  std::string text = runTool("pdftotext '" + path + "' -");
  size_t start = 0;
  for (size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
    pages.push_back(text.substr(start, end - start));
  return pages;
}

}  // namespace

TEST_CASE("Paged printing breaks between rows, never through one", "[haruDom][pages]") {
  // Rows three lines tall (three words in a narrow column): a break through
  // one would put its lines on two pages.
  std::u16string kml = u"[kml [body [table [tr [th \"Head\"] [th [style {[width 58]}] \"Lines\"]]";
  for (int i = 1; i <= 60; ++i) {
    std::u16string n = U_string::fromUtf8String(std::to_string(i));
    kml +=
        u"[tr [td \"row " + n + u"\"] [td [style {[width 60]}] \"first" + n + u" second" + n + u" third" + n + u"\"]]";
  }
  kml += u"]]]";
  PdfFixture f;
  K_domPrinting::Report report;
  std::string path = printPaged(f, kml, "rows.pdf", &report);
  std::vector<std::string> pages = pageTexts(path);
  REQUIRE(report.pages > 1);
  CHECK(pdfInfo(path, "Pages") == std::to_string(report.pages));
  REQUIRE(pages.size() == size_t(report.pages));
  // The words of each page.
  std::vector<std::set<std::string>> words;
  for (const std::string& page : pages) {
    std::istringstream in(page);
    words.emplace_back(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  }
  for (int i = 1; i <= 60; ++i) {
    std::string n = std::to_string(i);
    INFO("row " << n);
    int found = 0;
    for (const std::set<std::string>& page : words) {
      bool first = page.count("first" + n), second = page.count("second" + n), third = page.count("third" + n);
      CHECK(first == second);
      CHECK(second == third);
      found += first;
    }
    CHECK(found == 1);
  }
  // The header row heads every page.
  for (const std::string& page : pages) CHECK(contains(page, "Head"));
}

TEST_CASE("Paged printing: the margin is the document's or half an inch", "[haruDom][pages]") {
  struct Case {
    const char16_t* kml;
    double margin;
    double expectedLeft;  // points from the page's left edge to the text
  };
  const Case cases[] = {
      {u"[kml [body \"Margins\"]]", -1, 36},
      {u"[kml [style {[marginSize 0]}] [body \"Margins\"]]", -1, 0},
      {u"[kml [body \"Margins\"]]", 72, 72},
  };
  PdfFixture f;
  for (const Case& c : cases) {
    INFO(u8(c.kml) << " margin " << c.margin);
    K_domPrinting::Report report;
    std::string path = printPaged(f, c.kml, "margin.pdf", &report, c.margin);
    CHECK(report.pages == 1);
    // pdftotext's bounding boxes give the word's corner in points.
    std::string box = runTool("pdftotext -bbox '" + path + "' -");
    size_t at = box.find("xMin=\"");
    REQUIRE(at != std::string::npos);
    double left = std::stod(box.substr(at + 6));
    at = box.find("yMin=\"", at);
    double top = std::stod(box.substr(at + 6));
    CHECK(left == Approx(c.expectedLeft).margin(2));
    CHECK(top >= c.expectedLeft - 3);
    CHECK(top <= c.expectedLeft + 14);
  }
}
