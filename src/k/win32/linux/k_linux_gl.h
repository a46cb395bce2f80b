// The window-system side of OpenGL: GLX on the process's X display, or EGL
// without one (Mesa's surfaceless platform, for headless runs). Both offer
// the same few steps the master GL context is built from: one framebuffer
// configuration (RGBA, double-buffered, 8 bits per colour, depth 24, exactly)
// chosen once, a hidden drawable of it, a temporary legacy context, a 3.2
// core context, making contexts current, and loading the GL entry points
// through the generated loader (which opens libGL.so.1 and libEGL.so.1 itself).
//
// Steps that can fail answer an empty text on success, else the name of the
// step that failed, for the caller's log. Which window system is used is
// decided once, by the first openMasterDrawable. UI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace K_linuxGl {

// Unopened until openMasterDrawable decides.
enum class WindowSystem { Unopened, Glx, Egl };

// A GLXContext or EGLContext.
using NativeContext = void*;
// A GLX drawable (an X window id); 0 for EGL's surfaceless drawing.
using Drawable = uint64_t;

WindowSystem windowSystem();

// Loads the window system's entry points, chooses the framebuffer
// configuration and makes the hidden 1 x 1 drawable (an X window that is
// never mapped; under EGL none is needed). Once; later calls answer the first
// result.
std::string openMasterDrawable(Drawable* outDrawable);

// A legacy context on the configuration; null on failure.
NativeContext createLegacyContext();
// A 3.3 core-profile context sharing objects with the given one (or none);
// null on failure.
NativeContext createCoreContext(NativeContext share);
// The loader's flag that core contexts can be asked for, as its name in the
// log ("GLAD_GLX_ARB_create_context"), and whether it is set.
const char* coreContextExtensionName();
bool hasCoreContextExtension();
bool destroyContext(NativeContext context);

bool makeCurrent(NativeContext context, Drawable drawable);
// True when nothing was current or the current context was released.
bool clearCurrent();
// The context current on this thread and its drawable (null and 0 for none).
void current(NativeContext* outContext, Drawable* outDrawable);

// The GL entry points for the context current now, and its version; 0 on
// failure.
int loadGl();
// The window system's extension entry points again, now that a context
// exists; empty or the failing step.
std::string loadWindowSystemExtensions();
int glVersionMajor(int version);
int glVersionMinor(int version);

// A mapped child window of the parent with the configuration's visual, for
// GL to draw into: no background (GL paints every pixel), class and title
// the name, and exposure, pointer motion and button events selected (keys
// go on to the parent). 0 without GLX, or when the server refuses it.
Drawable createChildWindow(uint64_t parent, int32_t x, int32_t y, int32_t width, int32_t height, const char* name);
// Shows the back buffer of the current context's drawable.
void swapBuffers(Drawable drawable);

// Waits for the vertical blank every interval frames (0: never). False where
// the driver offers no swap control (Xvfb), or under EGL.
bool setSwapInterval(Drawable drawable, int interval);

}  // namespace K_linuxGl
