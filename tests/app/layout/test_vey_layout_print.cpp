// The known show's site layout printed: the element carrying the map's
// drawing goes through the desktop printer (the PDF back end), and the page,
// turned into pixels by poppler's pdftoppm, shows the positions' colour and
// the grid's grey. The PDF and its image stay in the build folder's
// test-output.
#include <catch.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/layout/vey_layout_gui.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "k/window/k_printer_api.h"
#include "u/value/u_symbols.h"

namespace fs = std::filesystem;

namespace {

// A binary PPM (P6, 255) read whole; empty when it is not one.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool near(int x, int y, int r, int g, int b, int tolerance) const {
    const unsigned char* p = &rgb[size_t(y * width + x) * 3];
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
  }
  int count(int r, int g, int b, int tolerance) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += near(x, y, r, g, b, tolerance);
    return n;
  }
};

Image readPpm(const std::string& path) {
  Image image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return Image{};
  image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  return in ? image : Image{};
}

}  // namespace

TEST_CASE("The known show's site layout printed into a PDF page", "[layout][pdf]") {
  KnownShow show;
  Vey_siteLayoutGui gui(2);
  gui.setPrintFlags(3);
  Vey_siteLayoutViewState state;
  state.setViewSize(1000, 600);
  state.resetZoom();
  U_val drawing;
  REQUIRE(gui.buildDomForShow(nullptr, &drawing, nullptr, show.show.get(), state, true) == 0);

  K_platformHolder<K_win32Platform> platform(new K_win32Platform(-1, -1, nullptr));
  K_printerApi* printer = platform->createPrinter();
  REQUIRE(printer);
  K_domApi* dom = printer->dom();
  U_map* root =
      dom->newNodeFromKmlText(u"[kml [body [style {[marginSize 0]}] [div [style {[width 500] [height 300]}]]]]");
  REQUIRE(root);
  dom->setDocument(root, true);
  K_domApi::releaseNode(&root);
  U_map* div = dom->findNodeWithTag(nullptr, S::n_div);
  REQUIRE(div);
  REQUIRE(dom->setStyleProperty(div, S::backgroundImageData, drawing, false) == Ok);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  REQUIRE(printer->printToFile(&bytes, &length, S::en.get(), 1, 1) == Ok);
  fs::create_directories("test-output");
  const std::string pdf = "test-output/site_layout_all.pdf";
  std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  K_releasePrinter(&printer);

  REQUIRE(std::system(
              ("pdftoppm -r 144 -f 1 -l 1 -singlefile '" + pdf + "' test-output/site_layout_all_pdf").c_str()) == 0);
  const Image page = readPpm("test-output/site_layout_all_pdf.ppm");
  REQUIRE(page.width > 0);
  CHECK(page.count(224, 224, 204, 8) > 20);    // the positions
  CHECK(page.count(192, 192, 192, 16) > 500);  // the grid lines
  CHECK(page.count(248, 248, 248, 0) > 100000);
}
