// The master GL context as the renderer and the application see it: the one
// OpenGL 3.3 core context all GL work of the program uses, made once on a
// hidden drawable of its own and then made current on whatever needs GL (the
// hidden drawable, or a 3D window of the same framebuffer configuration). On
// an X display it is a GLX context; without one an EGL surfaceless context.
// This is the interface only: its window-system body is the desktop
// platform's (k/win32/k_gl_context.cpp), which every program that draws links.
//
// Every GL call runs the loader's per-call hooks: a call slower than 0.05 s
// is logged, and a GL error is logged and ends the program where dying on GL
// errors is switched on (debug builds and tests); elsewhere it sets a sticky
// flag the renderer reads and the program runs on. glGetFloatv's errors are
// ignored; glUseProgram's are logged and flagged, never fatal.
//
// A failed GL start is recorded once and for all (mark_gl_init_failure): the
// user is told once, through the message-box service, that 3D graphics are
// off, and from then on there is no master context. UI thread only, except
// that the master context is made exactly once whichever thread asks first.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

struct K_platformServices;

class K_glContext;

// The window system's side of a context's operations (the desktop
// platform's): making it current on its own drawable or on another, making
// none current, and the context current on this thread. The class's members
// forward to them, so that no member of it is defined outside this folder.
void makeGlContextCurrent(const K_glContext& context);
void makeGlContextCurrentOnDc(const K_glContext& context, uint64_t drawable);
void clearCurrentGlContext();
K_glContext currentGlContext(bool allowNull);

class K_glContext {
 public:
  // A GLXContext or EGLContext; null means no context.
  void* native_ctx_ = nullptr;
  // The drawable it is made current on: an X window, or 0 under EGL.
  uint64_t hdc_ = 0;

  bool isNull() const { return native_ctx_ == nullptr; }
  // On its own drawable, or on another of the same configuration; a failure
  // ends the program.
  void makeCurrent() const { makeGlContextCurrent(*this); }
  void makeCurrentOnDc(uint64_t drawable) const { makeGlContextCurrentOnDc(*this, drawable); }
  // Makes no context current on this thread.
  static void clearCurrent() { clearCurrentGlContext(); }
  // The context current on this thread; without allowNull, none is a failed
  // assertion.
  static K_glContext getCurrent(bool allowNull) { return currentGlContext(allowNull); }
  // "(K_glContext %p :hdc_ %p)".
  std::string describe() const;
};

// Makes the hidden master drawable and chooses the framebuffer
// configuration, once; a failure is recorded with the failing step.
void createMasterGlWindow();
// The master context, made on the first call; a null context once GL start
// failed (the message is shown first when one is armed).
K_glContext getMasterGlContext();
// The one-time work behind getMasterGlContext.
K_glContext createMasterGlContext();
// A 3.3 core context for the drawable, sharing objects with the given
// context (or none); a null context, recorded, on failure.
K_glContext createCoreGlContext(uint64_t drawable, const K_glContext* share);
// Installs the call hooks and loads the GL entry points for the context
// current now, then the window system's extension entry points.
void loadGlEntryPoints(uint64_t drawable);

// Records a failed GL start: logs "mark_gl_init_failure: <reason>", keeps
// the reason and arms the message when asked to.
void mark_gl_init_failure(const char* reason, bool armMessage);
// Shows the bad-GPU message when one is armed: OK runs on without 3D
// graphics, anything else ends the process with exit code 0.
void showBadGpuMessage();
bool glInitFailed();
// The reason of the first recorded failure as text; undefined before one.
U_val glInitFailureReason();

// Whether the master context was made (without making it).
bool masterGlContextMade();
// GL_NVX_gpu_memory_info's free video memory (KiB), eviction count and
// evicted memory, read on the master context when it exists and the driver
// offers the extension; each stays -1 otherwise.
void readGpuMemoryInfo(int32_t* available, int32_t* evictions, int32_t* evicted);

// {GL_VENDOR_ GL_RENDERER_ GL_VERSION_ GL_SHADING_LANGUAGE_VERSION_} of the
// master context (made current for the reads, none current after), or
// "invalid" for each without one.
U_val newGlInfo();
// The four strings of the current context into the log, then the audit.
void logGlInfo();
// For each kind of GL object, the names GL knows against those the
// renderer's handles hold; every difference is logged. On the context
// current now.
void auditGlObjects();

// ---- The per-call hooks' state and switches ------------------------------------
// Flags the renderer reads: whether the last glUseProgram failed, whether
// any did, and whether any GL error was seen.
bool lastGlUseProgramFailed();
bool anyGlUseProgramFailed();
// Clears the flag of any failed glUseProgram (the last one's stays).
void clearGlUseProgramFailed();
bool anyGlErrorSeen();
uint32_t lastGlError();
// Whether a GL error (other than glGetFloatv's and glUseProgram's) ends the
// program. Until it is set: on in debug builds and while the test runners
// run, off in the shipped program.
void setDieOnGlError(bool die);
bool dieOnGlError();
// The logging switches, all off: each logs the names of the calls of one
// kind as they return.
enum K_glCallLog : uint32_t {
  LogGlObjectCreation = 1,
  LogGlDataStoreCreation = 2,
  LogGlDataUpload = 4,
  LogGlGet = 8,
};
void setGlCallLogging(uint32_t switches);
// The switches whose kind the named call belongs to.
uint32_t glCallLogKinds(const char* functionName);
// The clock the slow-call check reads (tests); null for U::nowSeconds.
void setGlCallClock(double (*clock)());
// Told of every glDrawArrays and glDrawElements as it returns, with its
// primitive mode and vertex or index count (tests count draws by it); null
// for none.
using K_glDrawObserver = void (*)(const char* name, uint32_t mode, int32_t count);
void setGlDrawObserver(K_glDrawObserver observer);

// Tests: behaves as if the window system offered no core-context extension.
void hideCoreContextExtensionForTests(bool hide);

// The platform services masterGlContext, currentGlContext and
// makeGlContextCurrent (null: none current), the glUseProgram flags and the
// GL object audit.
void installGlContextServices(K_platformServices& services);
