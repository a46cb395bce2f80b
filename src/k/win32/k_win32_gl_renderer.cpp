// Placeholder bodies: the host's behaviour comes in the next change.
#include "k/win32/k_win32_gl_renderer.h"

#include "u/script/u_task.h"
#include "u/value/u_map.h"

K_win32GlRenderer::K_win32GlRenderer(K_win32Platform* platform)
    : platform_(platform), subject_(std::make_shared<int32_t>(0)), stateMap_(false, new U_map()) {}
K_win32GlRenderer::~K_win32GlRenderer() = default;
int K_win32GlRenderer::pixelSize(int32_t*, int32_t*) { return 1; }
int K_win32GlRenderer::pointSize(double*, double*) { return 1; }
double K_win32GlRenderer::pixelsPerInch() { return pixelsPerInch_; }
int K_win32GlRenderer::setDrawParams(const DrawParams&) { return 1; }
int K_win32GlRenderer::paint(uint64_t) { return 1; }
void K_win32GlRenderer::setCallbackHandler(int32_t, K_callbackHandlerApi*) {}
void K_win32GlRenderer::setOwnerWindow(K_win32WindowApi*) {}
void K_win32GlRenderer::setPixelsPerInch(double) {}
int K_win32GlRenderer::setPosition(int32_t, int32_t) { return 1; }
int K_win32GlRenderer::setSize(int32_t, int32_t) { return 1; }
int K_win32GlRenderer::update() { return 1; }
void K_win32GlRenderer::createWindow() {}
void K_win32GlRenderer::releaseWindow() {}
void K_win32GlRenderer::present() {}
K_win32GlRenderer* K_win32GlRenderer::fromHandle(K_linuxWindowHandle) { return nullptr; }
void K_win32GlRenderer::handleDisplayEvent(const K_linuxEvent&) {}
void K_win32GlRenderer::paintMessage() {}
bool K_win32GlRenderer::paintPendingHosts() { return false; }
bool K_win32GlRenderer::anyPaintPending() { return false; }
std::string K_win32GlRenderer::initScreenTextFor(int32_t) { return std::string(); }
