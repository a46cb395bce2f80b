// The built-ins that do their own work with time, the replay file and native
// objects: sleep waits by re-entering the evaluator once a step until its
// deadline (so the main loop keeps pumping window messages between steps),
// elapsed reads the platform clock, saveForReplay and replay keep one command
// in the per-user temp/ folder, and destroy releases the object a map carries.
#include <string>

#include "k/api/k_builtin_functions.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/script/k_timing_builtins.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

U_val errorValue() { return U_val(S::error.get()); }

uint32_t argumentCount(const U_array* args) { return args ? args->length() : 0; }

double numberOf(const U_val& value) { return value.isInt() ? value.getIntZ() : value.getDoubleZ(); }

// The platform clock of platform_; false without a platform or when the
// clock cannot be read.
bool readClock(const U_evaluator* ev, double* now) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  return platform && platform->nowSeconds(now) == Ok;
}

void sleepStep(U_val& value, const U_val& datum, U_evaluator* ev);

// The wait goes on in a frame of its own; the trivial value ends this step.
void waitAnotherStep(U_evaluator* ev, const U_val& state) {
  ev->pushFrame(&sleepStep, state, ev->env_);
  ev->evalValue(U_val(0));
}

// The state is [configuration arguments deadline].
void sleepStep(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* state = datum.isArray() ? datum.getArrayZ() : nullptr;
  double now = 0;
  if (!state || state->length() != 3 || !readClock(ev, &now)) {
    ev->raise(state && state->length() > 1 ? state->elementAsValue(1) : U_val(), u"Error.");
    return;
  }
  double deadline = numberOf(state->elementAsValue(2));
  if (deadline - now >= 0) return waitAnotherStep(ev, datum);
  ev->setValue(U_val(S::ok.get()));
}

// The longest replay file read: one command, never a document.
constexpr int64_t kMaxReplayBytes = 1 << 20;

}  // namespace

std::u16string K_timing::replayPathname() {
  std::string folder = U::userTempFolderPath();
  if (folder.empty()) return std::u16string();
  return U_string::fromUtf8String(folder + "/replay.txt");
}

// ---- sleep and elapsed ------------------------------------------------------------------

void K_builtin::sleepBuiltin(U_array* args, const U_val& config, U_evaluator* ev) {
  double now = 0;
  if (argumentCount(args) != 1 || !args->elementAsValue(0).isNumber() || !readClock(ev, &now))
    return ev->raise(U_val(true, args), u"Error.");
  double seconds = numberOf(args->elementAsValue(0));
  // 0, or no number to compare (NaN): at once.
  if (!(seconds < 0 || seconds > 0)) return ev->setValue(U_val(S::ok.get()));
  waitAnotherStep(ev, U_val::newArray({config, U_val(true, args), U_val(now + seconds)}));
}

void K_builtin::elapsedBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  double now = 0;
  if (argumentCount(args) != 0 || !readClock(ev, &now)) return ev->raise(U_val(true, args), u"Error.");
  ev->setValue(U_val(now));
}

// ---- The replay file ----------------------------------------------------------------------
// temp/replay.txt of the per-user folder (which other users cannot write):
// one command in the readable text form, UTF-8 with a byte-order mark.

void K_builtin::saveForReplayBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  if (argumentCount(args) != 1 || !platform || !args->elementAsValue(0).isArray()) return ev->setValue(errorValue());
  std::u16string pathname = K_timing::replayPathname();
  uint8_t* text = nullptr;
  size_t size = 0;
  if (pathname.empty() || U_string::newStandardEncodedTextFromVal(&text, &size, args->elementAsValue(0)) != Ok)
    return ev->setValue(errorValue());
  std::string bytes = "\xEF\xBB\xBF";
  bytes.append(reinterpret_cast<const char*>(text), size);
  U_string::releaseChars(&text);
  int status = K_file::writeFileSafely(platform, reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size()), pathname.c_str());
  ev->setValue(status == Ok ? U_val(S::ok.get()) : errorValue());
}

int K_timing::readReplayCommand(K_platformApi& platform, U_val* out) {
  std::u16string pathname = replayPathname();
  Os::FileInfo info;
  if (pathname.empty() || Os::stat(U_string::toUtf8String(pathname.c_str()), &info) != 0 || !info.isRegular ||
      info.size <= 0 || info.size > kMaxReplayBytes)
    return 1;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform.newReadBinaryFile(&bytes, &length, pathname.c_str()) != Ok) return 1;
  char16_t* text = length <= kMaxReplayBytes
                       ? U_string::newInternalWcsFromEncodedText(bytes, length, 0, nullptr, nullptr, nullptr)
                       : nullptr;
  delete[] bytes;
  if (!text) return 1;
  // One value and nothing after it: a cut or damaged file runs nothing.
  U_val command;
  bool trailing = true;
  int status = U::readStatus(text, &command, &trailing);
  delete[] text;
  if (status != Ok || trailing || !command.isArray()) return 1;
  *out = command;
  return Ok;
}

void K_builtin::replayBuiltin(U_array*, const U_val&, U_evaluator* ev) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  U_val command;
  if (!platform || K_timing::readReplayCommand(*platform, &command) != Ok) return ev->setValue(errorValue());
  U_array* queue = ev->lookupArray(S::commandQueue_.get());
  if (!queue) return ev->setValue(errorValue());
  U_val shown(false, U::newStringifiedText(command));
  U::writeConsole(shown.getWcsPermissive());
  U::writeConsole(u"\n");
  queue->push(command);
  ev->setValue(U_val(S::ok.get()));
}

// ---- destroy ----------------------------------------------------------------------------

// The object is released and the map forgets it: neither its pointer nor its
// handler stays behind, so a second destroy, or a call through the map, finds
// nothing to reach.
void K_builtin::destroyBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  U_map* map = nullptr;
  void* object = nullptr;
  U_objectApi* handler = nullptr;
  if (!args || args->unpackObjectMap(&map, &object, &handler) != Ok) return ev->setValue(errorValue());
  map->releaseObject();
  map->setAtKey(U::objectPointerKey(), U_val(static_cast<void*>(nullptr)));
  map->setAtKey(U::objectApiKey(), U_val(static_cast<void*>(nullptr)));
  ev->setValue(U_val(S::ok.get()));
}
