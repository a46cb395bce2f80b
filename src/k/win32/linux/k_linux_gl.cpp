// GLX and surfaceless EGL behind the steps of the master GL context. The
// loader's headers are the only GL headers here: the system's GL headers
// would declare the same names again.
#define EGL_NO_X11
#include "k/win32/linux/k_linux_gl.h"

#include <glad/egl.h>
#include <glad/gl.h>
#include <glad/glx.h>

#include <vector>

#include "k/win32/linux/k_linux_display.h"

namespace {

// One record for the whole process, filled by openMasterDrawable and read by the other steps.
// system decides which half is in use, GLX or EGL, and does not change once it is chosen. The
// handles stay null or 0 until their opening step succeeds, which is why later calls test config
// or eglConfig before creating anything. Nothing here is released or opened a second time.
struct State {
  bool opened = false;
  std::string openResult;
  K_linuxGl::WindowSystem system = K_linuxGl::WindowSystem::Unopened;
  // GLX.
  Display* display = nullptr;
  int screen = 0;
  GLXFBConfig config = nullptr;
  Window window = 0;
  Colormap colormap = 0;
  // EGL.
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLConfig eglConfig = nullptr;
};

// Built at the first call, so no static initialiser of another source depends on its order.
State& state() {
  static State s;
  return s;
}

// The configuration's sizes must be these exactly: the choosers treat them
// as minimums and may offer deeper ones first.
constexpr int kColourBits = 8;
// The colour and depth sizes are used twice: as minimums in the request, and as exact values when
// the answers are sifted.
constexpr int kDepthBits = 24;

// Takes the first offered configuration with exactly these sizes and an X visual, or null for
// none. The visual matters to openGlx, which uses it without a check.
GLXFBConfig chooseGlxConfig(Display* display, int screen) {
  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_X_VISUAL_TYPE,
                            GLX_TRUE_COLOR,
                            GLX_DOUBLEBUFFER,
                            True,
                            GLX_RED_SIZE,
                            kColourBits,
                            GLX_GREEN_SIZE,
                            kColourBits,
                            GLX_BLUE_SIZE,
                            kColourBits,
                            GLX_DEPTH_SIZE,
                            kDepthBits,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
  GLXFBConfig chosen = nullptr;
  for (int i = 0; configs && i < count && !chosen; ++i) {
    auto value = [&](int attribute) {
      // A query that fails leaves -1, which matches none of the wanted sizes.
      int v = -1;
      glXGetFBConfigAttrib(display, configs[i], attribute, &v);
      return v;
    };
    if (value(GLX_RED_SIZE) != kColourBits || value(GLX_GREEN_SIZE) != kColourBits ||
        value(GLX_BLUE_SIZE) != kColourBits || value(GLX_DEPTH_SIZE) != kDepthBits)
      continue;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
    if (!visual) continue;
    XFree(visual);
    chosen = configs[i];
  }
  // Frees the list only; the chosen handle stays valid.
  if (configs) XFree(configs);
  return chosen;
}

// Returns an empty string on success, else the name of the step that failed. The loader has to run
// before any glX call, since these are function pointers that it fills.
std::string openGlx(State& s, K_linuxDisplay* x) {
  s.display = static_cast<Display*>(x->xDisplay());
  s.screen = DefaultScreen(s.display);
  if (!gladLoaderLoadGLX(s.display, s.screen)) return "gladLoaderLoadGLX";
  if (!GLAD_GLX_VERSION_1_3) return "missing GLAD_GLX_VERSION_1_3";
  s.config = chooseGlxConfig(s.display, s.screen);
  if (!s.config) return "glXChooseFBConfig";
  XVisualInfo* visual = glXGetVisualFromFBConfig(s.display, s.config);
  Window root = RootWindow(s.display, s.screen);
  // The chosen visual need not be the root window's, so the window needs a colormap of its own
  // visual. The border pixel is given for the same reason: inherited from a parent of another
  // depth, the border would make the server refuse the window.
  s.colormap = XCreateColormap(s.display, root, visual->visual, AllocNone);
  XSetWindowAttributes attributes = {};
  attributes.colormap = s.colormap;
  attributes.border_pixel = 0;
  int errorsBefore = x->errorCount();
  // One pixel in size and not mapped here: it serves as a drawable for the context, not to be
  // seen.
  s.window = XCreateWindow(s.display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                           CWColormap | CWBorderPixel, &attributes);
  XFree(visual);
  x->sync();
  // Xlib hands out the window's id before the server has answered, so a refusal shows only in the
  // error count after the sync.
  if (!s.window || x->errorCount() != errorsBefore) return "XCreateWindow";
  return std::string();
}

std::string openEgl(State& s) {
  // Without a display the loader sees only the client extensions (EGL 1.0):
  // the display comes from the platform extension, and the rest is loaded
  // once it is initialised.
  if (!gladLoaderLoadEGL(EGL_NO_DISPLAY)) return "gladLoaderLoadEGL";
  // Both are needed for the next call: the first offers eglGetPlatformDisplayEXT, the second the
  // surfaceless platform passed to it.
  if (!GLAD_EGL_EXT_platform_base || !GLAD_EGL_MESA_platform_surfaceless)
    return "missing GLAD_EGL_MESA_platform_surfaceless";
  s.eglDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.eglDisplay == EGL_NO_DISPLAY) return "eglGetPlatformDisplayEXT";
  EGLint major = 0, minor = 0;
  if (!eglInitialize(s.eglDisplay, &major, &minor)) return "eglInitialize";
  // The second load sees the initialised display, so the version and the display extensions tested
  // below are known only from here on.
  if (!gladLoaderLoadEGL(s.eglDisplay)) return "gladLoaderLoadEGL";
  if (!GLAD_EGL_VERSION_1_5) return "missing GLAD_EGL_VERSION_1_5";
  // makeCurrent binds contexts without any surface, which EGL allows only with this extension.
  if (!GLAD_EGL_KHR_surfaceless_context) return "missing GLAD_EGL_KHR_surfaceless_context";
  // EGL starts with OpenGL ES as the current API; contexts created without this call would not be
  // desktop OpenGL. The setting belongs to the calling thread.
  if (!eglBindAPI(EGL_OPENGL_API)) return "eglBindAPI";
  // The surface type is named because EGL otherwise asks for window configurations, which a
  // display without windows need not have.
  const EGLint attributes[] = {
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, kColourBits, EGL_GREEN_SIZE,
      kColourBits,      EGL_BLUE_SIZE,   kColourBits,         EGL_DEPTH_SIZE, kDepthBits,   EGL_NONE};
  EGLint count = 0;
  // The first call only counts; the second fills the list and stores how many it really wrote,
  // which bounds the loop.
  if (!eglChooseConfig(s.eglDisplay, attributes, nullptr, 0, &count) || count <= 0) return "eglChooseConfig";
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(s.eglDisplay, attributes, configs.data(), count, &count);
  for (EGLint i = 0; i < count && !s.eglConfig; ++i) {
    auto value = [&](EGLint attribute) {
      EGLint v = -1;
      eglGetConfigAttrib(s.eglDisplay, configs[static_cast<size_t>(i)], attribute, &v);
      return v;
    };
    if (value(EGL_RED_SIZE) == kColourBits && value(EGL_GREEN_SIZE) == kColourBits &&
        value(EGL_BLUE_SIZE) == kColourBits && value(EGL_DEPTH_SIZE) == kDepthBits)
      s.eglConfig = configs[static_cast<size_t>(i)];
  }
  if (!s.eglConfig) return "eglChooseConfig";
  return std::string();
}

// Gives eglGetProcAddress the signature that gladLoadGL expects of a loader.
GLADapiproc eglProc(const char* name) { return eglGetProcAddress(name); }

}  // namespace

K_linuxGl::WindowSystem K_linuxGl::windowSystem() { return state().system; }

std::string K_linuxGl::openMasterDrawable(Drawable* outDrawable) {
  State& s = state();
  if (!s.opened) {
    // Set before the attempt, so a failure is remembered as well: later calls return the same
    // message without trying again.
    s.opened = true;
    // The presence of a display alone decides. A GLX step that fails is reported and does not lead
    // to EGL.
    if (K_linuxDisplay* x = K_linuxDisplay::shared()) {
      s.system = WindowSystem::Glx;
      s.openResult = openGlx(s, x);
    } else {
      s.system = WindowSystem::Egl;
      s.openResult = openEgl(s);
    }
  }
  *outDrawable = s.system == WindowSystem::Glx ? s.window : 0;
  return s.openResult;
}

// Asks for no version, profile or sharing, so the driver chooses what it gives. Null when the
// opening found no configuration or the creation fails.
K_linuxGl::NativeContext K_linuxGl::createLegacyContext() {
  State& s = state();
  if (s.system == WindowSystem::Glx && s.config)
    return glXCreateNewContext(s.display, s.config, GLX_RGBA_TYPE, nullptr, True);
  if (s.system == WindowSystem::Egl && s.eglConfig) {
    EGLContext context = eglCreateContext(s.eglDisplay, s.eglConfig, EGL_NO_CONTEXT, nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : context;
  }
  return nullptr;
}

// The name of what hasCoreContextExtension tests, for messages. Before opening it gives the GLX
// name.
const char* K_linuxGl::coreContextExtensionName() {
  return state().system == WindowSystem::Egl ? "GLAD_EGL_VERSION_1_5" : "GLAD_GLX_ARB_create_context";
}

bool K_linuxGl::hasCoreContextExtension() {
  State& s = state();
  // The flag says that the server lists the extension, the pointer that the function was found;
  // the call needs both.
  if (s.system == WindowSystem::Glx) return GLAD_GLX_ARB_create_context && glad_glXCreateContextAttribsARB;
  return s.system == WindowSystem::Egl && GLAD_EGL_VERSION_1_5;
}

// A 3.3 core context under either system. share may be null for a context that shares nothing;
// otherwise it must come from the same window system, as it is passed on as that system's handle.
K_linuxGl::NativeContext K_linuxGl::createCoreContext(NativeContext share) {
  State& s = state();
  if (s.system == WindowSystem::Glx && s.config && glad_glXCreateContextAttribsARB) {
    // Neither debug nor forward-compatible.
    const int attributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    GLXContext context =
        glXCreateContextAttribsARB(s.display, s.config, static_cast<GLXContext>(share), True, attributes);
    // A refused context is an X error: wait for it here, not at a later call.
    XSync(s.display, False);
    return context;
  }
  if (s.system == WindowSystem::Egl && s.eglConfig) {
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(s.eglDisplay, s.eglConfig, share ? share : EGL_NO_CONTEXT, attributes);
    return context == EGL_NO_CONTEXT ? nullptr : context;
  }
  return nullptr;
}

// False for null and before opening. GLX reports no result, so true there means only that the
// request was made; EGL's own answer is returned.
bool K_linuxGl::destroyContext(NativeContext context) {
  State& s = state();
  if (!context) return false;
  if (s.system == WindowSystem::Glx) {
    glXDestroyContext(s.display, static_cast<GLXContext>(context));
    return true;
  }
  return s.system == WindowSystem::Egl && eglDestroyContext(s.eglDisplay, context);
}

// GLX draws to and reads from the same drawable. EGL ignores the drawable, which
// openMasterDrawable reports as 0 there, and binds the context without surfaces.
bool K_linuxGl::makeCurrent(NativeContext context, Drawable drawable) {
  State& s = state();
  if (s.system == WindowSystem::Glx)
    return glXMakeContextCurrent(s.display, drawable, drawable, static_cast<GLXContext>(context));
  return s.system == WindowSystem::Egl && eglMakeCurrent(s.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

bool K_linuxGl::clearCurrent() {
  State& s = state();
  // The pointers are null until the loader has run. In that case no context can have been made
  // current through here, so the call has nothing to undo and ends with true.
  if (s.system == WindowSystem::Glx && glad_glXMakeContextCurrent)
    return glXMakeContextCurrent(s.display, None, None, nullptr);
  if (s.system == WindowSystem::Egl && glad_eglMakeCurrent && s.eglDisplay != EGL_NO_DISPLAY)
    return eglMakeCurrent(s.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  return true;
}

void K_linuxGl::current(NativeContext* outContext, Drawable* outDrawable) {
  State& s = state();
  *outContext = nullptr;
  *outDrawable = 0;
  // Both outputs are cleared first, so they stay null and 0 before loading. The drawable is asked
  // for only with a current context, and under EGL it stays 0.
  if (s.system == WindowSystem::Glx && glad_glXGetCurrentContext) {
    *outContext = glXGetCurrentContext();
    *outDrawable = *outContext ? glXGetCurrentDrawable() : 0;
  } else if (s.system == WindowSystem::Egl && glad_eglGetCurrentContext) {
    EGLContext context = eglGetCurrentContext();
    *outContext = context == EGL_NO_CONTEXT ? nullptr : context;
  }
}

// Needs a current context, as the functions are looked up for it. Returns the loader's version
// number, which glVersionMajor and glVersionMinor take apart, or 0 on failure.
int K_linuxGl::loadGl() {
  State& s = state();
  if (s.system == WindowSystem::Glx) return gladLoaderLoadGL();
  if (s.system == WindowSystem::Egl) return gladLoadGL(eglProc);
  return 0;
}

// Loads the window system's functions again for the display already opened. An empty string is
// success; before opening, the GLX name is returned as the failure.
std::string K_linuxGl::loadWindowSystemExtensions() {
  State& s = state();
  if (s.system == WindowSystem::Glx) return gladLoaderLoadGLX(s.display, s.screen) ? "" : "gladLoadGLX";
  if (s.system == WindowSystem::Egl) return gladLoaderLoadEGL(s.eglDisplay) ? "" : "gladLoadEGL";
  return "gladLoadGLX";
}

// The loader packs a version as major * 10000 + minor, so 3.3 arrives as 30003 and gives 3 and 3.
int K_linuxGl::glVersionMajor(int version) { return GLAD_VERSION_MAJOR(version); }
int K_linuxGl::glVersionMinor(int version) { return GLAD_VERSION_MINOR(version); }

// Uses the master's configuration and colormap, so contexts made from that configuration can draw
// to this window. Returns 0 under EGL, without a parent, or when the server refuses a request;
// otherwise the window is mapped and the caller has its id.
K_linuxGl::Drawable K_linuxGl::createChildWindow(uint64_t parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                                 const char* name) {
  State& s = state();
  K_linuxDisplay* x11 = K_linuxDisplay::shared();
  if (s.system != WindowSystem::Glx || !s.config || !x11 || !parent) return 0;
  XVisualInfo* visual = glXGetVisualFromFBConfig(s.display, s.config);
  if (!visual) return 0;
  XSetWindowAttributes attributes = {};
  // Without a background the server does not paint the window before GL does, which would flicker
  // on exposure and resizing.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = s.colormap;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  // Errors of earlier requests are not this window's.
  x11->sync();
  int errorsBefore = x11->errorCount();
  // X refuses a window with an empty side, so 0 or less becomes 1.
  Window window = XCreateWindow(s.display, parent, x, y, static_cast<unsigned>(width > 0 ? width : 1),
                                static_cast<unsigned>(height > 0 ? height : 1), 0, visual->depth, InputOutput,
                                visual->visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  XFree(visual);
  if (!window) return 0;
  // XClassHint takes writable char pointers, hence the local copy; null becomes an empty name.
  std::string text(name ? name : "");
  XClassHint classHint;
  classHint.res_name = text.data();
  classHint.res_class = text.data();
  XSetClassHint(s.display, window, &classHint);
  XStoreName(s.display, window, text.c_str());
  XMapWindow(s.display, window);
  x11->sync();
  if (x11->errorCount() != errorsBefore) {
    // The refused request may have been a later one, such as the mapping, with the window already
    // there. The second sync brings in an error of this call before anyone takes a new count.
    XDestroyWindow(s.display, window);
    x11->sync();
    return 0;
  }
  return window;
}

void K_linuxGl::swapBuffers(Drawable drawable) {
  State& s = state();
  // Without surfaces there is nothing to swap, so under EGL this does nothing.
  if (s.system == WindowSystem::Glx && drawable) glXSwapBuffers(s.display, drawable);
}

bool K_linuxGl::setSwapInterval(Drawable drawable, int interval) {
  State& s = state();
  if (s.system != WindowSystem::Glx) return false;
  // Xvfb's GLX offers neither extension: the pointers stay null.
  if (GLAD_GLX_EXT_swap_control && glad_glXSwapIntervalEXT) {
    // This function returns nothing, so true means that the interval was requested, not that it
    // was accepted.
    glXSwapIntervalEXT(s.display, drawable, interval);
    return true;
  }
  // The fallback applies to the current context instead of a drawable, so the drawable is not
  // used. It answers 0 on success.
  if (GLAD_GLX_MESA_swap_control && glad_glXSwapIntervalMESA)
    return glXSwapIntervalMESA(static_cast<unsigned>(interval)) == 0;
  return false;
}
