// The base canvas and the headless platform's inert canvas face: every
// operation refuses except the one that receives a host window.
#include <catch.hpp>

#include <functional>
#include <memory>

#include "k/platform/k_canvas_api.h"
#include "k/platform/k_null_platform.h"
#include "u/value/u_symbols.h"

namespace {

// Calls the canvas operations through the base interface, so one list of expectations serves both
// the plain base class and a platform that inherits from it. Status 1 means refused.
void expectInert(K_canvasApi* canvas) {
  // The sizes start at values other than zero so that a write by the refused canvasSize would
  // show: w must still be 5 afterwards.
  int32_t w = 5, h = 6, first = 0, second = 0;
  double third = 0;
  CHECK(canvas->canvasSize(&w, &h) == 1);
  CHECK(w == 5);
  CHECK(canvas->setRenderer(U_val(1)) == 1);
  CHECK(canvas->lockPixels(nullptr) == 1);
  CHECK(canvas->unlockPixels(nullptr) == 1);
  CHECK(canvas->setFillColor(0xff000000u) == 1);
  CHECK(canvas->fillRect(0, 0, 2, 2) == 1);
  CHECK(canvas->reservedSlot6() == 1);
  CHECK(canvas->setPixelsPerInch(96) == 1);
  CHECK(canvas->setTextColor(0) == 1);
  CHECK(canvas->selectFont(S::Helvetica, S::normal, 12) == 1);
  CHECK(canvas->drawText(0, 0, u"x") == 1);
  CHECK(canvas->drawTextN(0, 0, u"xy", 1) == 1);
  CHECK(canvas->measureText(&first, &second, &third, u"xy", 2) == 1);
  CHECK(canvas->setClipRect(0, 0, 1, 1) == 1);
  CHECK(canvas->clearClip() == 1);
  CHECK(canvas->release() == 1);
  // The one operation expected to answer 0, even when the window value holds a null pointer.
  CHECK(canvas->releaseGlResources(U_val(static_cast<void*>(nullptr))) == 0);
  CHECK(canvas->setCanvasType(S::a) == 1);
  CHECK(canvas->setCallbackHandler(1, nullptr) == 1);
  CHECK(canvas->setCanvasSize(3, 4) == 1);
  CHECK(canvas->setOwner(nullptr) == 1);
}

}  // namespace

TEST_CASE("The base canvas refuses all but the host window", "[platform][canvas]") {
  K_canvasApi canvas;
  expectInert(&canvas);
}

TEST_CASE("The headless platform is its own inert canvas", "[platform][canvas]") {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  K_canvasApi* canvas = platform->createCanvas();
  // The cast converts the platform pointer to its canvas base before comparing, so both sides
  // point to the same base part of the object.
  REQUIRE(canvas == static_cast<K_canvasApi*>(platform.get()));
  CHECK(platform->createCanvas() == canvas);
  expectInert(canvas);
  // Releasing the canvas face leaves the platform alive.
  U_val displays(false, platform->displays());
  // expectInert has already called release() on this same object, so an answer here shows that the
  // platform outlived it.
  CHECK(displays.length() == 1);
}
