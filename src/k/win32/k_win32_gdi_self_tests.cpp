// Built-in self-tests of GDI drawing on the desktop platform: the font
// tables of a western language and of Japanese, and a document painted in
// a GDI window (on a display only).
#include <memory>

#include "k/dom/k_dom_api.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_self_test_support.h"
#include "k/win32/linux/k_linux_display.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A kind-1 context for the language; null when none can be made.
std::unique_ptr<K_win32GdiContext> contextFor(U_symbol* language) {
  // Starting from null makes reconfigure create the context. Scale 1.0 gives 96 pixels per inch,
  // and kind 1 is needed for the pixel check in testJapaneseFonts. The language is set before the
  // caller's first font query, since the font table is built for it.
  K_win32GdiContext* context = nullptr;
  if (K_win32GdiContext::reconfigure(false, &context, nullptr, nullptr, {64, 64}, 1, false, 1.0) != Ok) return nullptr;
  context->setLanguage(language);
  return std::unique_ptr<K_win32GdiContext>(context);
}

// Width in points of the whole text in the plain, not underlined, font; -1 when the font is
// refused. The font stays selected in the context afterwards, which testJapaneseFonts uses for its
// drawText.
double advanceOf(K_win32GdiContext* context, U_symbol* key, double size, const char16_t* text) {
  double advance = -1;
  if (context->selectFont(key, false, size) != Ok) return -1;
  context->measureText(nullptr, nullptr, &advance, text, -1);
  return advance;
}

}  // namespace

// Checks the table through its effects: face names first, then measured widths, then an alias.
// testCheck and its siblings give nonzero for a failed check, so the sum counts failures, while a
// missing context ends the test at once.
int K_win32Platform::testFontTranslationTable() {
  std::unique_ptr<K_win32GdiContext> context = contextFor(S::en.get());
  if (testCheck(context != nullptr, u"a drawing context")) return 1;
  int failed = 0;
  // The twelve keys are there, each family on a face of its own.
  for (U_symbol* key : allFontKeys()) failed += testCheck(!context->faceNameOf(key).empty(), key->name_);
  std::string sans = context->faceNameOf(S::Helvetica.get());
  std::string mono = context->faceNameOf(S::Courier.get());
  std::string serif = context->faceNameOf(S::tx_Times_dash_Roman.get());
  // All three pairs are compared, so two families that fell back on one common face are noticed.
  failed += testCheck(sans != mono && mono != serif && sans != serif, u"three faces");
  // Courier is monospaced, Helvetica is not; Helvetica measures as Arial.
  failed += testReal(advanceOf(context.get(), S::Courier.get(), 12, u"iiii"),
                     advanceOf(context.get(), S::Courier.get(), 12, u"MMMM"), u"Courier is monospaced");
  failed += testCheck(advanceOf(context.get(), S::Helvetica.get(), 12, u"iiii") <
                          advanceOf(context.get(), S::Helvetica.get(), 12, u"MMMM"),
                      u"Helvetica is proportional");
  double hello = advanceOf(context.get(), S::Helvetica.get(), 12, u"Hello");
  // With Helvetica's usual widths in thousandths of an em, H 722, e 556, twice l 222 and o 556
  // make 2278, which at 12 points is about 27.3. The range leaves room for rounding and hinting.
  failed += testCheck(hello >= 26.5 && hello <= 29, u"Hello in Helvetica 12 pt");
  // Other family names fall back on the table's keys.
  failed += testInt(context->selectFont(U::internSymbol(u"Times##bold"), false, 10), Ok, u"an alias of Times-Bold");
  // Asked after selectFont, because an alias enters the table on the family's first use. The name
  // is compared with the regular serif face: bold is a separate flag of the record, not expected
  // in the face name.
  failed += testCheck(context->faceNameOf(U::internSymbol(u"Times##bold")) == serif, u"on the serif face");
  return failed;
}

int K_win32Platform::testJapaneseFonts() {
  std::unique_ptr<K_win32GdiContext> context = contextFor(S::ja.get());
  if (testCheck(context != nullptr, u"a drawing context")) return 1;
  int failed =
      testCheck(context->faceNameOf(S::Helvetica.get()).find("CJK") != std::string::npos, u"a face covering Japanese");
  // Each ideograph is an em wide.
  double advance = advanceOf(context.get(), S::tx_Times_dash_Roman.get(), 12, u"\u65e5\u672c\u8a9e");
  // Three ems of 12 points are 36; the bounds allow 2 points either way.
  failed += testCheck(advance > 34 && advance < 38, u"three ideographs at 12 points");
  // Black text on a white ground, so that the count below can tell glyph pixels from background by
  // one threshold.
  failed += testInt(context->setTextColor(0xFF000000), Ok, u"setTextColor");
  failed += testInt(context->setFillColor(0xFFFFFFFF), Ok, u"setFillColor");
  failed += testInt(context->fillRect(0, 0, 64, 64), Ok, u"fillRect");
  // Uses the 12 point Times font left selected by advanceOf, 16 pixels high at 96 per inch. A kind
  // 1 context places text by its top left corner, so from (2, 2) the glyph falls within the 24 x
  // 24 pixels scanned below.
  failed += testInt(context->drawText(2, 2, u"\u65e5", 1), Ok, u"drawText");
  K_pixmap view;
  int dark = 0;
  // Drawing must be finished by now, as it is refused until releasePixels. If flush fails, dark
  // stays 0 and the check after it fails too.
  if (context->flush(&view) == Ok) {
    // Rows are stepped by the stride, not the width. Only the lowest byte, blue, is tested: the
    // alpha byte is undefined, and for black on white one channel is enough.
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x) dark += (view.pixels_[y * view.stride_ + x] & 0xFF) < 0x80;
    context->releasePixels(&view);
  }
  failed += testCheck(dark > 10, u"the ideograph is drawn");
  return failed;
}

int K_win32Platform::testBasicDom() {
  // Without a display the test counts as passed, having checked nothing.
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return 0;
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  K_windowApi* made = platform.createWindow(true, 0, nullptr);
  // The cast only gives access to the GDI window's own methods; the window is released through
  // made, on the failure path as well as at the end.
  auto* window = dynamic_cast<K_win32GdiWindow*>(made);
  if (testCheck(window != nullptr, u"createWindow makes a GDI window")) {
    K_releaseWindow(&made);
    return 1;
  }
  int failed = testInt(window->setClientRect({300, 200}), Ok, u"setClientRect");
  failed += testCheck(window->dom() == static_cast<K_domApi*>(window), u"the window is its document");
  // 150 points are the window's 200 pixels: the body fills it, no scroll bar.
  U_map* root = window->newNodeFromKmlText(
      u"[kml [body [style {[backgroundColor \"ff0000\"] [marginSize 0] [height 150]}] \"Hello\"]]");
  failed += testCheck(root != nullptr, u"the document builds");
  if (root) {
    failed += testInt(window->setDocument(root, true), Ok, u"setDocument");
    // The test gives up its node whether or not setDocument succeeded.
    K_domApi::releaseNode(&root);
  }
  window->invalidateWindow();
  display->sync();
  // Waits on the paint, never on time, with a generous limit: the machine
  // may be busy.
  double deadline = U::nowSeconds() + 30;
  // The condition also turns true at the deadline, so an Ok from runUntil does not prove a paint.
  // That is why renderedCount is checked once more below.
  bool rendered =
      platform.runUntil(nullptr, [&] { return window->renderedCount() > 0 || U::nowSeconds() > deadline; }) == Ok;
  failed += testCheck(rendered && window->renderedCount() > 0, u"the document was rendered");
  // The paint ran after the earlier sync, so another one precedes reading the window back.
  display->sync();
  uint32_t pixel = 0;
  // The point lies 10 pixels from the right and bottom edges of the 300 x 200 client area, far
  // from the text at the top. It is red only if the body reaches that corner and no scroll bar
  // covers it.
  failed += testCheck(K_linuxGdiSurface::readWindowPixel(window->handle(), 290, 190, &pixel), u"a pixel shown");
  failed += testInt(pixel, 0xFF0000, u"the body's red background in the window");
  K_fontMetrics metrics;
  failed += testInt(window->fontMetrics(window->fontFor(S::Helvetica.get(), 12, 0, 1, 1), &metrics), 1,
                    u"no metrics outside a paint");
  // Released before the count is read, since the platform should then have no windows left.
  K_releaseWindow(&made);
  failed += testInt(platform.numWin32Windows_, 0, u"no window left");
  return failed;
}

U_REGISTER_SELF_TEST(K_win32Platform, testFontTranslationTable);
U_REGISTER_SELF_TEST(K_win32Platform, testBasicDom);
U_REGISTER_SELF_TEST(K_win32Platform, testJapaneseFonts);
