// The platform's own script functions (windows, documents, printing, the
// current directory, the clipboard, whole files, the timing built-ins), each
// a thin entry of the built-in table that finds the platform in platform_,
// and the installation of the table (UI thread only).
#include "k/dom/k_platform_script_functions.h"

#include "k/api/k_builtin_functions.h"

#include "k/files/k_file.h"
#include "k/files/k_file_text.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// Carries out the script calls for windows, the current directory, the clipboard, files and
// timing. A call enters at a K_builtin function; those that use an entry template have the
// arguments checked as far as that template does, the platform bound to the evaluator looked up,
// and the function's value set as the result. Failure travels as a value, either the symbol error
// or, from the two file readers, an undefined value. Buffers that a function receives as its own
// are copied into a value and deleted before it returns.
U_val errorValue() { return U_val(S::error.get()); }

// A missing argument array counts as empty, so the helpers below need no null check of their own.
uint32_t argumentCount(const U_array* args) { return args ? args->length() : 0; }

// Past the end the answer is an undefined value, so a function may ask for the value after a
// keyword even when the keyword stands last.
U_val argumentAt(const U_array* args, uint32_t index) {
  return index < argumentCount(args) ? args->elementAsValue(index) : U_val();
}

// A wide text or a text array, else null.
const char16_t* textOf(const U_val& value) { return K_file::fieldText(value); }

// The index of the keyword among the arguments from the first index on, or -1.
int optionIndex(const U_array* args, U_symbol* keyword, uint32_t first) {
  // Symbols are compared by pointer, and the first match wins when a keyword is given twice.
  for (uint32_t i = first; i < argumentCount(args); ++i)
    if (args->symbolAtIndexZ(i) == keyword) return static_cast<int>(i);
  return -1;
}

bool hasOption(const U_array* args, U_symbol* keyword, uint32_t first) {
  return optionIndex(args, keyword, first) >= 0;
}

// The thin entries: the live platform of platform_ runs the function;
// without one the answer is error.
template <U_val (*Function)(K_platformApi&, const U_array*)>
void entryWithArguments(U_array* args, U_evaluator* ev) {
  // Looked up at each call, not kept from the installation, so the entry follows whatever
  // platform_ holds at that moment.
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  ev->setValue(platform ? Function(*platform, args) : errorValue());
}

// Takes no argument: any argument answers error before the platform is
// looked up.
template <U_val (*Function)(K_platformApi&)>
void entryWithoutArguments(const U_array* args, U_evaluator* ev) {
  // A null platform stands for both failures, unwanted arguments and no platform, so one test
  // below covers them.
  K_platformApi* platform = argumentCount(args) == 0 ? K_platformApi::boundPlatform(ev) : nullptr;
  ev->setValue(platform ? Function(*platform) : errorValue());
}

// Takes exactly one text (a wide text or a text array).
template <U_val (*Function)(K_platformApi&, const U_array*)>
void entryWithOneText(const U_array* args, U_evaluator* ev) {
  // The count is tested first, so args is known to be there when its element is read. The text is
  // only tested here; the function reads it again from args.
  bool fits = argumentCount(args) == 1 && textOf(args->elementAsValue(0));
  K_platformApi* platform = fits ? K_platformApi::boundPlatform(ev) : nullptr;
  ev->setValue(platform ? Function(*platform, args) : errorValue());
}

// Takes from least to most arguments.
template <U_val (*Function)(K_platformApi&, const U_array*), uint32_t least, uint32_t most>
void entryWithCount(const U_array* args, U_evaluator* ev) {
  uint32_t n = argumentCount(args);
  // Both limits are included: with 1 and 2, a call with none or with three arguments answers error
  // and the platform is not looked up.
  K_platformApi* platform = n >= least && n <= most ? K_platformApi::boundPlatform(ev) : nullptr;
  ev->setValue(platform ? Function(*platform, args) : errorValue());
}

// Reference times of the timing workload in seconds.
constexpr double kMapReferenceSeconds = 5.55;
// A run of both workloads is measured against the sum, 5.55 + 5.23 = 10.78 seconds.
constexpr double kArrayReferenceSeconds = 5.23;

// The reference seconds belong to exactly this amount of work. Another size or repeat count would
// shift the results of speedFunction unless kArrayReferenceSeconds changed with it.
void runArrayWorkload() {
  U_array::exerciseBigArray(16000, 9, false, 10);
  for (int i = 0; i < 50; ++i) U_array::exerciseBigArray(130, 3, false, 10);
}

// Tied to kMapReferenceSeconds in the same way as the array workload is to its constant.
void runMapWorkload() {
  U_map::exerciseBigMaps(160, 9, false, 20);
  for (int i = 0; i < 4; ++i) U_map::exerciseBigMaps(60, 3, false, 20);
}

}  // namespace

// ---- Windows ---------------------------------------------------------------------

U_val K_platformScript::windowFunction(K_platformApi& platform, const U_array* args) {
  uint32_t style = 0;
  // The keywords may stand in any order, since each is searched from index 0. Each sets its own
  // bit: :noTitle with :thinBorder gives 1 | 4 = 5.
  if (hasOption(args, S::kw_noTitle.get(), 0)) style |= 1;
  if (hasOption(args, S::kw_noBorder.get(), 0)) style |= 2;
  if (hasOption(args, S::kw_thinBorder.get(), 0)) style |= 4;
  if (hasOption(args, S::kw_isParentRelative.get(), 0)) style |= 8;
  bool visible = true;
  int at = optionIndex(args, S::kw_visible.get(), 0);
  // The value is the argument right after the keyword. With :visible in last place it is undefined
  // and the window starts hidden; without the keyword the window is visible.
  if (at >= 0 && argumentAt(args, static_cast<uint32_t>(at) + 1).isFalseOrUndefined()) visible = false;
  K_windowApi* parent = nullptr;
  at = optionIndex(args, S::kw_parent.get(), 0);
  U_val parentValue = at >= 0 ? argumentAt(args, static_cast<uint32_t>(at) + 1) : U_val();
  // Anything but a map leaves the parent null. The pointer is borrowed, and parentValue keeps its
  // map alive until createWindow has returned.
  if (parentValue.isMap())
    parent = static_cast<K_windowApi*>(U::apiFromObjectMap(parentValue.getMapZ(), S::windowApi.get()));
  K_windowApi* window = platform.createWindow(visible, style, parent);
  if (!window) return errorValue();
  // The map takes a reference of its own; the creation's goes, so that the
  // map holds the window's only one.
  U_val map = U_val::newObjectMap(S::window.get(), static_cast<void*>(window), static_cast<U_objectApi*>(window));
  window->release();
  return map;
}

// ---- Directories and the clipboard --------------------------------------------------

U_val K_platformScript::cdFunction(K_platformApi& platform, const U_array* args) {
  const char16_t* pathname = textOf(argumentAt(args, 0));
  if (pathname) {
    // Both buffers belong to this function. The current directory is needed first, because the
    // given pathname is resolved against it.
    char16_t* current = platform.currentDirectory();
    char16_t* resolved = K_pathname::newPathnameInDirectory(platform, current, pathname);
    // The platform has to keep a copy of its own, since resolved is deleted in the next step.
    platform.setCurrentDirectory(resolved);
    delete[] resolved;
    delete[] current;
  }
  return U_val(S::ok.get());
}

U_val K_platformScript::pwdFunction(K_platformApi& platform) {
  char16_t* current = platform.currentDirectory();
  // A null directory becomes an empty text, so a script gets a text either way.
  U_val text = U_val::newText(current ? current : u"");
  delete[] current;
  return text;
}

// A copy, never the platform's own buffer: a value may outlive the platform
// (self-tests make and release platforms in turn).
U_val K_platformScript::appDirectoryFunction(K_platformApi& platform) {
  const char16_t* directory = platform.appDirectoryPath();
  return U_val::newText(directory ? directory : u"");
}

U_val K_platformScript::clipboardFunction(K_platformApi& platform) {
  char16_t* text = platform.newClipboardWcs();
  // An empty clipboard and one without text look the same to a script: both give an empty text.
  U_val value = U_val::newText(text ? text : u"");
  delete[] text;
  return value;
}

U_val K_platformScript::setClipboardFunction(K_platformApi& platform, const U_array* args) {
  // Held in a local so that the text taken from it stays valid until the platform has written it.
  U_val argument = argumentAt(args, 0);
  const char16_t* text = textOf(argument);
  if (!text) return errorValue();
  // The length counts char16_t units without the terminating zero.
  platform.writeClipboardWchars(text, static_cast<uint32_t>(U_char::wcsLength(text)));
  return U_val(S::ok.get());
}

U_val K_platformScript::clearClipboardFunction(K_platformApi& platform) {
  // Clearing means writing a text of length 0.
  platform.writeClipboardWchars(u"", 0);
  return U_val(S::ok.get());
}

// ---- Files -------------------------------------------------------------------------

U_val K_platformScript::readBinaryFileFunction(K_platformApi& platform, const U_array* args) {
  U_val bytes;
  // A failed read answers undefined, not error, and whatever was put into bytes by then is
  // dropped.
  if (platform.readBinaryFile(&bytes, argumentAt(args, 0)) != Ok) return U_val();
  return bytes;
}

U_val K_platformScript::readTextFileFunction(K_platformApi& platform, const U_array* args) {
  const char16_t* pathname = argumentAt(args, 0).getWcsPermissive();
  if (!pathname) return U_val();
  U_val encoding = argumentAt(args, 1);
  // An encoding that is left out or is no symbol goes to readEncodingKind as null.
  char16_t* text = K_fileText::newTextFromFile(
      platform, pathname, K_file::readEncodingKind(encoding.isSymbol() ? encoding.getSymbolZ() : nullptr));
  if (!text) return U_val();
  // The value gets its own copy, so the buffer can be deleted at once.
  U_val value = U_val::newText(text);
  delete[] text;
  return value;
}

// Takes the evaluator as well, which the entry templates do not pass on; openFolderBuiltin
// therefore looks the platform up itself.
U_val K_platformScript::openFolderFunction(K_platformApi& platform, U_evaluator* context, U_array* args) {
  return platform.openFolder(context, args) == Ok ? U_val(S::ok.get()) : errorValue();
}

U_val K_platformScript::parentDirectoryFromPathFunction(K_platformApi&, const U_array* args) {
  const char16_t* pathname = textOf(argumentAt(args, 0));
  if (!pathname) return errorValue();
  // A null parent gives an empty text, while an argument that is no text gives error, so a script
  // can tell the two apart. The platform parameter is there only to fit the entry template.
  char16_t* parent = K_file::newParentDirectoryFromPathname(pathname);
  U_val value = U_val::newText(parent ? parent : u"");
  delete[] parent;
  return value;
}

// ---- Timing ------------------------------------------------------------------------

int K_platformScript::profileSeconds(K_platformApi& platform, double* out, bool longRun, bool mapOnly, bool arrayOnly) {
  K_timerApi* timer = platform.createTimer();
  if (!out || !timer) {
    // The timer is made before out is tested, so it must be released here too when only out is
    // null.
    if (timer) timer->release();
    return 1;
  }
  // The result is the total over all rounds, not an average; speedFunction multiplies its
  // reference by the same 10.
  const int rounds = longRun ? 10 : 1;
  double start = timer->elapsedSeconds();
  for (int round = 0; round < rounds; ++round) {
    // With neither flag both workloads run. With both flags set the map wins: the first condition
    // holds and the second does not.
    if (!arrayOnly || mapOnly) runMapWorkload();
    if (!mapOnly) runArrayWorkload();
  }
  *out = timer->elapsedSeconds() - start;
  timer->release();
  return Ok;
}

U_val K_platformScript::profileFunction(K_platformApi& platform, const U_array* args) {
  double seconds = 0;
  if (profileSeconds(platform, &seconds, hasOption(args, S::kw_long.get(), 0), hasOption(args, S::kw_map.get(), 0),
                     hasOption(args, S::kw_array.get(), 0)) != Ok)
    return errorValue();
  // The answer is in seconds, so a smaller number is better, the reverse of speedFunction.
  return U_val(seconds);
}

U_val K_platformScript::speedFunction(K_platformApi& platform, const U_array* args) {
  bool longRun = hasOption(args, S::kw_long.get(), 0);
  bool mapOnly = hasOption(args, S::kw_map.get(), 0);
  // Cleared when :map is given too, which matches profileSeconds, where the map wins. Workload and
  // reference time then always belong together.
  bool arrayOnly = !mapOnly && hasOption(args, S::kw_array.get(), 0);
  double seconds = 0;
  // Written as a negation so that NaN is refused along with zero and negative times, before the
  // division below.
  if (profileSeconds(platform, &seconds, longRun, mapOnly, arrayOnly) != Ok || !(seconds > 0)) return errorValue();
  double reference = mapOnly     ? kMapReferenceSeconds
                     : arrayOnly ? kArrayReferenceSeconds
                                 : kMapReferenceSeconds + kArrayReferenceSeconds;
  // Higher is faster, and 1 is the reference speed: a default run of 5.39 seconds gives 10.78 /
  // 5.39 = 2, and a long map run of 27.75 seconds gives 55.5 / 27.75 = 2.
  return U_val(reference * (longRun ? 10 : 1) / seconds);
}

// ---- The table's entries -------------------------------------------------------------

void K_builtin::windowBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  // The function is a template argument, so each entry is an instance of its own with the
  // signature the table needs.
  entryWithArguments<&K_platformScript::windowFunction>(args, ev);
}
void K_builtin::displayBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithArguments<&K_platformScript::displayFunction>(args, ev);
}
void K_builtin::printBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithArguments<&K_platformScript::printFunction>(args, ev);
}
void K_builtin::cdBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  // Called without an argument, cd answers error here, although cdFunction by itself would answer
  // ok.
  entryWithOneText<&K_platformScript::cdFunction>(args, ev);
}
void K_builtin::pwdBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithoutArguments<&K_platformScript::pwdFunction>(args, ev);
}
void K_builtin::appDirectoryBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithoutArguments<&K_platformScript::appDirectoryFunction>(args, ev);
}
void K_builtin::clipboardBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithoutArguments<&K_platformScript::clipboardFunction>(args, ev);
}
void K_builtin::setClipboardBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithOneText<&K_platformScript::setClipboardFunction>(args, ev);
}
void K_builtin::clearClipboardBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithoutArguments<&K_platformScript::clearClipboardFunction>(args, ev);
}
void K_builtin::readBinaryFileBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithCount<&K_platformScript::readBinaryFileFunction, 1, 1>(args, ev);
}
void K_builtin::readTextFileBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  // The pathname is required; the second argument, the encoding, may be left out.
  entryWithCount<&K_platformScript::readTextFileFunction, 1, 2>(args, ev);
}
void K_builtin::openFolderBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  ev->setValue(platform ? K_platformScript::openFolderFunction(*platform, ev, args) : errorValue());
}
void K_builtin::parentDirectoryFromPathBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  // No count is checked here: without a pathname the function finds no text and answers error
  // itself, and further arguments are ignored.
  entryWithArguments<&K_platformScript::parentDirectoryFromPathFunction>(args, ev);
}
void K_builtin::profileBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithArguments<&K_platformScript::profileFunction>(args, ev);
}
void K_builtin::speedBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  entryWithArguments<&K_platformScript::speedFunction>(args, ev);
}

// ---- Installing ----------------------------------------------------------------------

void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi*) {
  // The platform parameter is unused, since the entries find the platform through platform_.
  // Installing does not set that variable; the caller must, as ScriptedPlatform does. A null
  // evaluator is ignored.
  if (evaluator) evaluator->definePlatformFunctions();
}
