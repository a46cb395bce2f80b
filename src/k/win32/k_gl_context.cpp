// The window system's body of the GL context interface (k/platform/
// k_gl_context.h): the master GL context, the loader's per-call hooks, the
// record of a failed GL start with its message, and the GL information and
// object audit.
#include "k/platform/desktop/k_gl_context.h"

#include <glad/gl.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "k/platform/desktop/k_gl_census.h"
#include "k/platform/k_message_box.h"
#include "k/platform/k_platform_services.h"
#include "k/util/k_fireworks_util.h"
#include "k/win32/crash/k_win32_crash_handler.h"
#include "k/win32/linux/k_linux_gl.h"
#include "os/os_process.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// ---- GL start ----------------------------------------------------------------------

struct InitState {
  // Set by mark_gl_init_failure and not reset anywhere: after one failed start every later request
  // for a master or core context gets a null one.
  bool failed = false;
  // One shot: showBadGpuMessage clears it, so several callers that run into the same failure bring
  // up one box.
  bool messageArmed = false;
  U_val reason;
  // Set before the drawable is opened, so a failed attempt is not repeated.
  bool windowMade = false;
  // Filled by createMasterGlWindow; the temporary and the master context are both made current on
  // it.
  uint64_t masterDrawable = 0;
  // The loader's GL version of the last load.
  int glVersion = 0;
  // Makes createCoreGlContext take its missing-extension path even where the driver has the
  // extension.
  bool hideCoreContextExtension = false;
};

// Built on first use, so it is ready however early in the program's start a failure is marked.
InitState& initState() {
  static InitState s;
  return s;
}

std::once_flag gMasterOnce;
// Null until getMasterGlContext has run its one creation, and still null afterwards if that
// creation failed.
K_glContext gMaster;

// ---- Call hooks ----------------------------------------------------------------------

constexpr double kSlowGlCallSeconds = 0.05;

// GL_NVX_gpu_memory_info's three values.
constexpr GLenum kNvxCurrentAvailableVidmem = 0x9049;
constexpr GLenum kNvxEvictionCount = 0x904A;
constexpr GLenum kNvxEvictedMemory = 0x904B;

// What the two loader hooks pass to each other and keep for the query functions further down.
struct HookState {
  // Written by preCall and read by postCall, in the seconds of hookClock.
  double callStart = 0;
  // While set, postCall returns at once.
  bool inside = false;
  // The code of the latest checked call, GL_NO_ERROR included, so a good call wipes out an earlier
  // failure here.
  uint32_t lastError = 0;
  // Rewritten by each checked glUseProgram; other calls leave it alone.
  bool lastUseProgramFailed = false;
  // Stays set through later good calls until clearGlUseProgramFailed.
  bool anyUseProgramFailed = false;
  bool anyErrorSeen = false;
  // Unset: dying follows the build and the test runners.
  std::optional<bool> dieOnError;
  // A mask of K_glCallLog bits; at 0 postCall skips the name matching altogether.
  uint32_t logSwitches = 0;
  double (*clock)() = nullptr;
  K_glDrawObserver drawObserver = nullptr;
};

HookState gHooks;

// A replacement clock must count in seconds too, since the difference is compared with
// kSlowGlCallSeconds and multiplied by 1000 for the log.
double hookClock() { return gHooks.clock ? gHooks.clock() : U::nowSeconds(); }

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// clang-format off
struct LogSwitch {
  K_glCallLog bit;
  const char* name;
  // Spare places hold nullptr, which glCallLogKinds skips; a fourth prefix needs a larger array.
  const char* prefixes[3];
};
// Matching is by the start of the name, so one prefix covers a family: glTexImage2D counts as
// store creation, while glTexSubImage2D does not start with glTexImage and counts only as an
// upload.
const LogSwitch kLogSwitches[] = {
    {LogGlObjectCreation, "LogGlObjectCreation", {"glGen", "glCreate", nullptr}},
    {LogGlDataStoreCreation, "LogGlDataStoreCreation", {"glBufferData", "glTexImage", "glCompressedTexImage"}},
    {LogGlDataUpload, "LogGlDataUpload", {"glBufferSubData", "glTexSubImage", "glCompressedTexSubImage"}},
    {LogGlGet, "LogGlGet", {"glGet", "glRead", nullptr}},
};
// clang-format on

void preCall(const char*, GLADapiproc, int, ...) { gHooks.callStart = hookClock(); }

// The buffer bound to GL_ARRAY_BUFFER, its size and whether it is mapped
// (-1 for what is not read). The size and mapping are asked only of a bound
// buffer, and any error these queries raise is taken here, so that the
// next call is not blamed for it.
void logArrayBuffer() {
  GLint buffer = 0, size = -1, mapped = -1;
  // The glad_ names are the loader's raw function pointers; calls through them do not pass through
  // preCall and postCall.
  glad_glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  if (buffer != 0) {
    glad_glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glad_glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED, &mapped);
  }
  // GL can hold more than one error flag, so they are drained one by one. The limit of 16 ends the
  // loop where glGetError keeps on reporting an error, as it may without a usable context.
  for (int i = 0; i < 16 && glad_glGetError() != GL_NO_ERROR; ++i) {}
  K_LOG_PRINTF("    GL_ARRAY_BUFFER %d size %d mapped %d", buffer, size, mapped);
}

// The draw calls' primitive mode and count, for the observer: glDrawArrays
// (mode, first, count), glDrawElements (mode, count, type, indices).
void observeDraw(const char* name, va_list args) {
  // Only these two exact names are reported; instanced and other draw variants are passed over.
  bool arrays = std::strcmp(name, "glDrawArrays") == 0;
  if (!arrays && std::strcmp(name, "glDrawElements") != 0) return;
  // Variadic arguments can only be taken in order, so glDrawArrays must step over its first vertex
  // to reach the count. glDrawArrays(GL_TRIANGLES, 6, 36) and glDrawElements(GL_TRIANGLES, 36,
  // ...) both report a count of 36.
  uint32_t mode = va_arg(args, unsigned int);
  if (arrays) (void)va_arg(args, int);
  int32_t count = va_arg(args, int);
  gHooks.drawObserver(name, mode, count);
}

void postCall(void*, const char* name, GLADapiproc, int argCount, ...) {
  // The hook's own GL calls must not check themselves.
  if (gHooks.inside) return;
  // The call's own arguments follow argCount, the last named parameter, and are opened only when
  // somebody observes draws.
  if (gHooks.drawObserver) {
    va_list args;
    va_start(args, argCount);
    observeDraw(name, args);
    va_end(args);
  }
  gHooks.inside = true;
  double seconds = hookClock() - gHooks.callStart;
  if (seconds > kSlowGlCallSeconds) K_LOG_PRINTF("slow GL call %s() took %.1fms", name, seconds * 1000.0);
  if (gHooks.logSwitches) {
    for (const LogSwitch& s : kLogSwitches)
      if ((gHooks.logSwitches & s.bit) && (glCallLogKinds(name) & s.bit)) K_LOG_PRINTF("%s: %s", s.name, name);
  }
  // Reading the code also clears it in GL, so a glGetError by the caller after this finds nothing;
  // lastGlError gives the code instead.
  GLenum code = glad_glGetError();
  gHooks.lastError = code;
  bool useProgram = std::strcmp(name, "glUseProgram") == 0;
  if (useProgram) gHooks.lastUseProgramFailed = code != GL_NO_ERROR;
  // A bad glGetFloatv is a name the driver does not know: asked and ignored.
  if (code != GL_NO_ERROR && std::strcmp(name, "glGetFloatv") != 0) {
    gHooks.anyErrorSeen = true;
    if (useProgram) gHooks.anyUseProgramFailed = true;
    K_LOG_PRINTF("%s() gl error: 0x%x %s", name, code, glErrorName(code));
    // Logged before the possible die below, so that the buffer's state is in the log by then.
    logArrayBuffer();
    // A failed glUseProgram is left to callers, who ask through the two flags.
    // GL_INVALID_OPERATION (0x502) from glUseProgram is logged and the program goes on; the same
    // code from glDrawArrays leads to die when dieOnGlError says so.
    if (!useProgram && dieOnGlError()) die("%s() gl error: 0x%x %s", name, code, glErrorName(code));
  }
  gHooks.inside = false;
}

// ---- Messages and logs ------------------------------------------------------------------

const char16_t kBadGpuTitle[] = u"Corvel";
const char16_t kBadGpuText[] =
    u"Sorry, Corvel cannot render 3D graphics on this computer, because the GPU is not powerful enough.\n\nIf you "
    u"know that you have a powerful GPU, try right-clicking on the Corvel 3D icon or the desktop background and you "
    u"might have an option to run it with your more powerful GPU.\n\nPress OK to run without 3D graphics.";

// The bad-GPU message through the installed message-box service (made
// before any platform exists: the master context may be asked for first);
// true for OK.
bool askBadGpuMessage() {
  K_messageBoxRequest request;
  request.title = kBadGpuTitle;
  request.text = kBadGpuText;
  request.icon = K_messageBoxIcon::ErrorIcon;
  request.buttons = K_messageBoxButtons::OkCancelButtons;
  // The shared pointer keeps the provider alive for as long as its box is open.
  std::shared_ptr<K_messageBoxProvider> boxes = K_platformServices::installed().messageBoxes;
  K_streamMessageBoxes fallback;
  K_messageBoxAnswer answer = boxes ? boxes->showMessageBox(request) : fallback.showMessageBox(request);
  // Anything but OK counts as a refusal, on which showBadGpuMessage ends the program.
  return answer == K_messageBoxAnswer::OkAnswer;
}

// glGetString gives null on an error or without a current context; the empty string keeps null
// away from the %s formats and the text values.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

void logGlStrings() {
  K_LOG_PRINTF("GL_VENDOR: %s", glText(GL_VENDOR));
  K_LOG_PRINTF("GL_RENDERER: %s", glText(GL_RENDERER));
  K_LOG_PRINTF("GL_VERSION: %s", glText(GL_VERSION));
  K_LOG_PRINTF("GL_SHADING_LANGUAGE_VERSION: %s", glText(GL_SHADING_LANGUAGE_VERSION));
}

// Reports the version stored by the latest loadGlEntryPoints, not one asked of the current
// context, so it belongs right after that load.
void logGladVersion(const char* which) {
  int version = initState().glVersion;
  K_LOG_PRINTF("%s context gladGLversion: major: %d minor: %d", which, K_linuxGl::glVersionMajor(version),
               K_linuxGl::glVersionMinor(version));
}

const char* makeCurrentCallName() {
  return K_linuxGl::windowSystem() == K_linuxGl::WindowSystem::Egl ? "eglMakeCurrent" : "glXMakeContextCurrent";
}

// The query function of each object kind, in the census's order.
GLboolean isObject(size_t kind, GLuint id) {
  // The numbers must follow K::kGlObjectKinds, since auditGlObjects passes its index there. GL
  // answers false for a name that was generated but not yet bound, because the object does not
  // exist until then.
  switch (kind) {
    case 0: return glIsBuffer(id);
    case 1: return glIsFramebuffer(id);
    case 2: return glIsProgram(id);
    case 3: return glIsQuery(id);
    case 4: return glIsShader(id);
    case 5: return glIsTexture(id);
    default: return glIsVertexArray(id);
  }
}

// A null array gives an empty list, the same as an array without ids.
std::vector<int32_t> sortedInts(U_array* ids) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; ids && i < ids->length(); ++i) out.push_back(ids->intAtIndex(i));
  std::sort(out.begin(), out.end());
  return out;
}

U_val intArray(const std::vector<int32_t>& ids) {
  U_array* array = new U_array();
  for (int32_t id : ids) array->pushInt(id);
  return U_val(false, array);
}

// Contexts handed out by the services, kept so that their addresses stay
// valid: one record per context and drawable.
std::list<K_glContext>& knownContexts() {
  // A list does not move its elements when it grows, so pointers already handed out stay valid; a
  // vector would break them. Records are not removed here.
  static std::list<K_glContext> contexts;
  return contexts;
}

// Turns a context value into a lasting pointer. Both handles must match: one context seen with two
// drawables gets two records, because making it current needs the right drawable.
K_glContext* knownContext(const K_glContext& context) {
  if (context.isNull()) return nullptr;
  for (K_glContext& known : knownContexts())
    if (known.native_ctx_ == context.native_ctx_ && known.hdc_ == context.hdc_) return &known;
  knownContexts().push_back(context);
  return &knownContexts().back();
}

}  // namespace

// ---- The context operations -------------------------------------------------------------

void makeGlContextCurrent(const K_glContext& context) {
  // Failure is fatal here, unlike during the GL start: callers need not check, and the lines after
  // the call may rely on the context.
  if (K_linuxGl::makeCurrent(context.native_ctx_, context.hdc_)) return;
  std::string text = context.describe();
  K_LOG_PRINTF("%s() failed on %s", makeCurrentCallName(), text.c_str());
  die("%s() failed on %s", makeCurrentCallName(), text.c_str());
}

// The given drawable takes the place of the context's own hdc_, which stays unchanged.
void makeGlContextCurrentOnDc(const K_glContext& context, uint64_t drawable) {
  if (K_linuxGl::makeCurrent(context.native_ctx_, drawable)) return;
  std::string text = context.describe();
  K_LOG_PRINTF("%s() failed on %s hdc %p", makeCurrentCallName(), text.c_str(), reinterpret_cast<void*>(drawable));
  die("%s() failed on %s hdc %p", makeCurrentCallName(), text.c_str(), reinterpret_cast<void*>(drawable));
}

void clearCurrentGlContext() { K_linuxGl::clearCurrent(); }

K_glContext currentGlContext(bool allowNull) {
  K_glContext result;
  K_linuxGl::current(&result.native_ctx_, &result.hdc_);
  // With allowNull the caller gets a null context when none is current, and must test for it
  // before making it current again.
  if (!allowNull) U_VERIFY(result.native_ctx_);
  return result;
}

// ---- GL start ------------------------------------------------------------------------------

void mark_gl_init_failure(const char* reason, bool armMessage) {
  // Only records the failure; the user sees nothing until showBadGpuMessage is called. A second
  // failure replaces the reason and the arming of the first.
  K_LOG_PRINTF("mark_gl_init_failure: %s", reason);
  InitState& s = initState();
  s.failed = true;
  s.reason = U_val::newTextFromUtf8(reason);
  s.messageArmed = armMessage;
}

bool glInitFailed() { return initState().failed; }
U_val glInitFailureReason() { return initState().reason; }

void showBadGpuMessage() {
  InitState& s = initState();
  if (!s.messageArmed) return;
  U_LOG(u"showBadGpuMessage() K_GL_INIT_FAILURE_REASON ~p", s.reason);
  // Disarmed before the box opens, so a call that comes in while the user is still reading it
  // returns at once.
  s.messageArmed = false;
  if (askBadGpuMessage()) return;
  // The user chose not to go on: a clean end, not a crash.
  signalCleanShutdown();
  // The process ends just below, so buffered output is written out first.
  std::fflush(stdout);
  std::fflush(stderr);
  Os::exitNow(0);
}

void createMasterGlWindow() {
  InitState& s = initState();
  if (s.windowMade) return;
  s.windowMade = true;
  // An empty string means success; otherwise it names the step that failed, which becomes the
  // recorded reason.
  std::string failedStep = K_linuxGl::openMasterDrawable(&s.masterDrawable);
  if (!failedStep.empty()) mark_gl_init_failure(failedStep.c_str(), true);
}

// Both callers make a context current first and check glInitFailed afterwards, since a failure is
// reported only through the shared state.
void loadGlEntryPoints(uint64_t drawable) {
  (void)drawable;
  gladSetGLPreCallback(preCall);
  gladSetGLPostCallback(postCall);
  InitState& s = initState();
  // Replaces the version of the earlier load; 0 means that the load failed.
  s.glVersion = K_linuxGl::loadGl();
  if (!s.glVersion) {
    mark_gl_init_failure("gladLoadGL", true);
    return;
  }
  std::string failedStep = K_linuxGl::loadWindowSystemExtensions();
  if (!failedStep.empty()) mark_gl_init_failure(failedStep.c_str(), true);
}

// The returned context is not made current. Without share it shares objects with no other context,
// as for the master.
K_glContext createCoreGlContext(uint64_t drawable, const K_glContext* share) {
  // No new message here: whoever marked the failure has decided whether one is due.
  if (glInitFailed()) return K_glContext();
  if (initState().hideCoreContextExtension || !K_linuxGl::hasCoreContextExtension()) {
    std::string reason = std::string("missing ") + K_linuxGl::coreContextExtensionName();
    mark_gl_init_failure(reason.c_str(), true);
    showBadGpuMessage();
    return K_glContext();
  }
  K_glContext context;
  context.native_ctx_ = K_linuxGl::createCoreContext(share ? share->native_ctx_ : nullptr);
  if (!context.native_ctx_) {
    bool egl = K_linuxGl::windowSystem() == K_linuxGl::WindowSystem::Egl;
    mark_gl_init_failure(egl ? "eglCreateContext" : "glXCreateContextAttribsARB", true);
    showBadGpuMessage();
    return K_glContext();
  }
  // The drawable plays no part in the creation; it is kept for the later makeCurrent.
  context.hdc_ = drawable;
  return context;
}

// Works in two rounds: a temporary legacy context serves to load the entry points and
// window-system extensions that core context creation asks about, then the core context is made
// and the loading is repeated on it. Each failing step returns a null context.
K_glContext createMasterGlContext() {
  if (glInitFailed()) {
    showBadGpuMessage();
    return K_glContext();
  }
  createMasterGlWindow();
  InitState& s = initState();
  // A window system that cannot give a temporary context is a failed GL
  // start like any other: the program runs on without 3D graphics.
  auto fail = [](const char* step) {
    mark_gl_init_failure(step, true);
    showBadGpuMessage();
    return K_glContext();
  };
  // createMasterGlWindow returns nothing, so its outcome is read from the shared state.
  if (glInitFailed()) {
    showBadGpuMessage();
    return K_glContext();
  }
  bool egl = K_linuxGl::windowSystem() == K_linuxGl::WindowSystem::Egl;
  void* temporary = K_linuxGl::createLegacyContext();
  if (!temporary) return fail(egl ? "eglCreateContext" : "glXCreateNewContext");
  // A context that could not be made current is destroyed straight away; there is nothing to
  // release first.
  if (!K_linuxGl::makeCurrent(temporary, s.masterDrawable)) {
    K_linuxGl::destroyContext(temporary);
    return fail(makeCurrentCallName());
  }
  loadGlEntryPoints(s.masterDrawable);
  if (glInitFailed()) {
    // Released before it is destroyed: EGL and GLX put off the destruction of a context that is
    // still current.
    K_glContext::clearCurrent();
    K_linuxGl::destroyContext(temporary);
    showBadGpuMessage();
    return K_glContext();
  }
  K_LOG_PRINTF("temporary context:");
  logGlStrings();
  logGladVersion("temporary");
  // The temporary context has done its work once the extensions are loaded; from here until the
  // master is current, no GL call may be made on this thread.
  K_glContext::clearCurrent();
  K_linuxGl::destroyContext(temporary);

  K_glContext master = createCoreGlContext(s.masterDrawable, nullptr);
  // createCoreGlContext has already marked the failure and shown the message.
  if (master.isNull()) return master;
  master.makeCurrent();
  // Loaded again because the pointers and version so far came from the temporary context, and a
  // core context may offer a different set.
  loadGlEntryPoints(s.masterDrawable);
  if (glInitFailed()) {
    K_glContext::clearCurrent();
    showBadGpuMessage();
    return K_glContext();
  }
  K_LOG_PRINTF("master context:");
  logGlInfo();
  logGladVersion("master");
  // Ends with no context current, so users of the master must make it current themselves.
  K_glContext::clearCurrent();
  return master;
}

K_glContext getMasterGlContext() {
  // Tested before the once flag, so a failure marked from elsewhere also stops the creation and
  // brings up its pending message.
  if (glInitFailed()) {
    showBadGpuMessage();
    return K_glContext();
  }
  // Threads arriving together wait here for the one creation. Nothing called inside it may come
  // back to this function, since re-entering call_once on the same flag deadlocks; newGlInfo, for
  // one, does.
  std::call_once(gMasterOnce, [] { gMaster = createMasterGlContext(); });
  // The failure is tested again because it may have been marked during the creation or by another
  // caller since.
  return glInitFailed() ? K_glContext() : gMaster;
}

// ---- Information and audit ------------------------------------------------------------------

bool masterGlContextMade() { return !glInitFailed() && !gMaster.isNull(); }

// Gives -1 for whatever cannot be read. It does not create the master context, so asking for
// memory figures cannot start GL or open a message box.
void readGpuMemoryInfo(int32_t* available, int32_t* evictions, int32_t* evicted) {
  *available = *evictions = *evicted = -1;
  if (!masterGlContextMade()) return;
  K_glContext previous = K_glContext::getCurrent(true);
  gMaster.makeCurrent();
  GLint count = 0;
  // A core context no longer offers the extensions as one string; they are counted and then
  // fetched by index.
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  bool offered = false;
  for (GLint i = 0; i < count && !offered; ++i) {
    const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    offered = name && std::strcmp(reinterpret_cast<const char*>(name), "GL_NVX_gpu_memory_info") == 0;
  }
  if (offered) {
    // A failed glGet leaves its target untouched, so the value is set to -1 before each query;
    // otherwise the previous figure would be reported for the next one.
    GLint value = -1;
    glGetIntegerv(kNvxCurrentAvailableVidmem, &value);
    *available = value;
    value = -1;
    glGetIntegerv(kNvxEvictionCount, &value);
    *evictions = value;
    value = -1;
    glGetIntegerv(kNvxEvictedMemory, &value);
    *evicted = value;
  }
  // A null previous context cannot be made current, so having had none is restored by clearing.
  if (previous.isNull()) K_glContext::clearCurrent();
  else previous.makeCurrent();
}

// May create the master context, and so may show the bad-GPU message. The four keys are present
// either way, holding "invalid" when there is no master.
U_val newGlInfo() {
  U_val info = U_val::newMap();
  U_map* map = info.getMapZ();
  K_glContext master = getMasterGlContext();
  if (master.isNull()) {
    for (U_symbol* key :
         {S::GL_VENDOR_.get(), S::GL_RENDERER_.get(), S::GL_VERSION_.get(), S::GL_SHADING_LANGUAGE_VERSION_.get()})
      map->setAtKey(key, U_val::newText(u"invalid"));
    return info;
  }
  // Whatever the caller had current is current again afterwards.
  K_glContext previous = K_glContext::getCurrent(true);
  master.makeCurrent();
  map->setAtKey(S::GL_VENDOR_.get(), U_val::newTextFromUtf8(glText(GL_VENDOR)));
  map->setAtKey(S::GL_RENDERER_.get(), U_val::newTextFromUtf8(glText(GL_RENDERER)));
  map->setAtKey(S::GL_VERSION_.get(), U_val::newTextFromUtf8(glText(GL_VERSION)));
  map->setAtKey(S::GL_SHADING_LANGUAGE_VERSION_.get(), U_val::newTextFromUtf8(glText(GL_SHADING_LANGUAGE_VERSION)));
  if (previous.isNull()) K_glContext::clearCurrent();
  else previous.makeCurrent();
  return info;
}

// Needs a context current: the strings and the audit's glIs queries are both asked of it.
void logGlInfo() {
  logGlStrings();
  auditGlObjects();
}

// Compares the object ids GL knows with those the registered holders claim, kind by kind. A
// difference is only logged; the program goes on.
void auditGlObjects() {
  U_val census = U_val::newMap(
      {U_val(S::gl_object_names.get()), U_val::newMap(), U_val(S::gl_smartptr_infos.get()), U_val::newMap()});
  U_map* map = census.getMapZ();
  // kind is captured by value and picks the matching glIs query for the ids being probed.
  for (size_t kind = 0; kind < K::kNumGlObjectKinds; ++kind)
    K::probeGlIds(map, K::kGlObjectKinds[kind], [kind](uint32_t id) { return isObject(kind, id) == GL_TRUE; });
  for (size_t kind = 0; kind < K::kNumGlObjectKinds; ++kind)
    K::listGlHolders(map, K::kGlObjectKinds[kind], K::glHolderRegistry(kind));
  U_map* fromGl = map->mapAtKey(S::gl_object_names.get());
  U_map* fromHolders = map->mapAtKey(S::gl_smartptr_infos.get());
  for (const char16_t* kindName : K::kGlObjectKinds) {
    U_val kind(U::internSymbol(kindName));
    U_array* glIds = fromGl ? fromGl->arrayAtKey(kind) : nullptr;
    // The GL side must have a list for each kind, even an empty one; a missing list on the
    // holders' side simply counts as no ids.
    U_VERIFY(glIds);
    std::vector<int32_t> holderIds;
    if (U_array* infos = fromHolders ? fromHolders->arrayAtKey(kind) : nullptr) {
      for (uint32_t i = 0; i < infos->length(); ++i) {
        int32_t id = 0;
        // An entry that is not a map, or has no integer id, is left out of the comparison.
        if (U_map* info = infos->valAtIndex(i).getMapZ(); info && info->intAtKeyPermissive(S::id.get(), &id) == Ok)
          holderIds.push_back(id);
      }
    }
    // Sorting both sides makes the order irrelevant but keeps duplicates: holders listing 3, 3, 7
    // against GL's 3, 7 are reported as a difference, as is an id missing on either side.
    std::sort(holderIds.begin(), holderIds.end());
    std::vector<int32_t> ids = sortedInts(glIds);
    if (ids == holderIds) continue;
    U_LOG(u"[~p] DIFF ids_from_gl        ~p", kind, intArray(ids));
    U_LOG(u"[~p] DIFF ids_from_smartptrs ~p", kind, intArray(holderIds));
  }
}

// ---- Hook state and switches ----------------------------------------------------------------

bool lastGlUseProgramFailed() { return gHooks.lastUseProgramFailed; }
bool anyGlUseProgramFailed() { return gHooks.anyUseProgramFailed; }
// Clears only the lasting flag; the result of the last glUseProgram and anyErrorSeen stay as they
// are.
void clearGlUseProgramFailed() { gHooks.anyUseProgramFailed = false; }
bool anyGlErrorSeen() { return gHooks.anyErrorSeen; }
uint32_t lastGlError() { return gHooks.lastError; }
// Once called, the given value outranks the build and the test runners; there is no way back to
// unset.
void setDieOnGlError(bool dieOnError) { gHooks.dieOnError = dieOnError; }
bool dieOnGlError() {
#ifdef NDEBUG
  constexpr bool kDebugBuild = false;
#else
  constexpr bool kDebugBuild = true;
#endif
  // With nothing set, a release build outside the test runners gives false, and a debug build or a
  // test run gives true.
  return gHooks.dieOnError.value_or(kDebugBuild || U::runningTests);
}
// Replaces the whole mask rather than adding to it; 0 turns the logging off.
void setGlCallLogging(uint32_t switches) { gHooks.logSwitches = switches; }
// Null brings back U::nowSeconds.
void setGlCallClock(double (*clock)()) { gHooks.clock = clock; }

void setGlDrawObserver(K_glDrawObserver observer) { gHooks.drawObserver = observer; }
// Takes effect at the next createCoreGlContext; contexts already made are not touched.
void hideCoreContextExtensionForTests(bool hide) { initState().hideCoreContextExtension = hide; }

// A name may belong to several kinds or none. glGenBuffers gives LogGlObjectCreation;
// glGenerateMipmap also starts with glGen, but loses that bit below and ends at 0.
uint32_t glCallLogKinds(const char* functionName) {
  uint32_t kinds = 0;
  for (const LogSwitch& s : kLogSwitches)
    for (const char* prefix : s.prefixes)
      if (prefix && startsWith(functionName, prefix)) kinds |= s.bit;
  // Mipmaps are made from existing storage: no new object.
  if (startsWith(functionName, "glGenerateMipmap")) kinds &= ~uint32_t(LogGlObjectCreation);
  return kinds;
}

// ---- Services ------------------------------------------------------------------------------------

void installGlContextServices(K_platformServices& services) {
  // The services hand out pointers, so the context goes through knownContext for an address that
  // lasts; a failed GL start gives nullptr.
  services.masterGlContext = [] { return knownContext(getMasterGlContext()); };
  services.currentGlContext = [] { return knownContext(K_glContext::getCurrent(true)); };
  // Null means no context, which is also what currentGlContext gives when none is current, so a
  // caller can save that pointer and pass it back here to restore.
  services.makeGlContextCurrent = [](K_glContext* context) {
    if (context) context->makeCurrent();
    else K_glContext::clearCurrent();
  };
  services.lastGlUseProgramFailed = [] { return lastGlUseProgramFailed(); };
  services.anyGlUseProgramFailed = [] { return anyGlUseProgramFailed(); };
  services.clearGlUseProgramFailed = [] { clearGlUseProgramFailed(); };
  services.auditGlObjects = [] { auditGlObjects(); };
}
