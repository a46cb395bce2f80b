// The job built-ins: newJob asks an object's job service for a job of a
// kind, startJob, cancelJob, jobInfo and jobStatus drive it, and waitJob
// polls it one evaluator step at a time until it ends, optionally behind a
// progress dialog with a Cancel button; a job still waiting for its start
// would never end, so waiting for one is an error at once. They live with the dialogs because
// waitJob opens one. Every failure answers the symbol error, never an
// evaluation error.
//
// The progress dialog stays at least kMinimumDialogSeconds on the screen,
// and during that time its bar shows at most two thirds of the elapsed
// seconds: a quick job neither flashes a window nor jumps to the end.
#include <algorithm>
#include <memory>

#include "k/api/k_builtin_functions.h"
#include "k/api/k_capability_apis.h"
#include "k/dialog/k_dialog_window.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kMinimumDialogSeconds = 1.5;

U_val errorValue() { return U_val(S::error.get()); }
U_val okValue() { return U_val(S::ok.get()); }

U_val argumentAt(const U_array* args, uint32_t index) {
  return args && index < args->length() ? args->elementAsValue(index) : U_val();
}

// A job value is a shared object of exactly the job type.
std::shared_ptr<K_job> jobOf(const U_val& value) {
  std::shared_ptr<K_job> job;
  value.getSharedPtr(&job);
  return job;
}

K_jobServiceApi* jobServiceOf(const U_val& value) {
  return value.isMap() ? static_cast<K_jobServiceApi*>(U::apiFromObjectMap(value.getMapZ(), S::jobServiceApi.get()))
                       : nullptr;
}

K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

// Takes over a map poll handed out.
U_val taken(U_map* map) { return map ? U_val(false, map) : U_val(); }

bool readClock(const U_evaluator* ev, double* now) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  return platform && platform->nowSeconds(now) == Ok;
}

// The application window of an object that answers appWindowApi, or
// undefined.
U_val appWindowOf(const U_val& object) {
  auto* api = object.isMap()
                  ? static_cast<K_appWindowApi*>(U::apiFromObjectMap(object.getMapZ(), S::appWindowApi.get()))
                  : nullptr;
  if (!api) return U_val();
  U_val none = U_val::newArray();
  U_val window = api->appWindowForScript(none.getArrayZ());
  return windowOf(window) ? window : U_val();
}

// The wait state: [job service (raw, not used again) job dialog-or-undefined
// start seconds].
enum WaitSlot : uint32_t { kService, kJob, kDialog, kStart, kWaitSlots };

void waitStep(U_val& value, const U_val& datum, U_evaluator* ev);

void waitAnotherStep(U_evaluator* ev, const U_val& state) {
  ev->pushFrame(&waitStep, state, ev->env_);
  ev->evalValue(U_val());
}

// The user ended the wait: a running job is cancelled.
void endByUser(U_evaluator* ev, K_job& job, bool finished) {
  if (finished) return ev->setValue(okValue());
  job.cancel();
  ev->setValue(errorValue());
}

void waitStep(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* state = datum.isArray() ? datum.getArrayZ() : nullptr;
  std::shared_ptr<K_job> job = state && state->length() == kWaitSlots ? jobOf(state->elementAsValue(kJob)) : nullptr;
  double now = 0;
  if (!job || !K_platformApi::boundPlatform(ev) || !readClock(ev, &now)) return ev->setValue(errorValue());
  bool finished = false;
  U_map* handedOut = nullptr;
  if (job->poll(&finished, nullptr, nullptr, &handedOut) != Ok) {
    taken(handedOut);
    return ev->setValue(errorValue());
  }
  U_val progress = taken(handedOut);
  U_val dialog = state->elementAsValue(kDialog);
  const bool withDialog = dialog.isDefined();
  if (withDialog) {
    K_windowApi* window = windowOf(dialog);
    if (!window || window->closed()) return endByUser(ev, *job, finished);
  }
  double elapsed = now - state->elementAsValue(kStart).getDoubleZ();
  const bool early = withDialog && !(elapsed > kMinimumDialogSeconds);
  const double cap = early ? elapsed * 2 / 3 : 1.0;
  if (finished && !early) return ev->setValue(okValue());
  if (withDialog) {
    double fraction = 1.0;
    U_map* map = progress.isMap() ? progress.getMapZ() : nullptr;
    U_val given = map ? map->valAtKey(S::progressFraction.get()) : U_val();
    if (given.isNumber()) given.doublePermissive(&fraction);
    const char16_t* big = map ? K_string::scriptText(map->valAtKey(S::progressMessageBig.get())) : nullptr;
    const char16_t* small = map ? K_string::scriptText(map->valAtKey(S::progressMessageSmall.get())) : nullptr;
    if (big || small) K_dialog::setProgressDialogMessages(ev, dialog, big, small);
    K_dialog::setProgressDialogFraction(ev, dialog, std::min(fraction, cap));
    U_val answer;
    if (K_dialog::dialogResult(ev, dialog, &answer) == Ok && answer.isSymbol() &&
        (answer.getSymbolZ() == S::cancel.get() || answer.getSymbolZ() == S::error.get())) {
      job->cancel();
      return ev->setValue(errorValue());
    }
  }
  waitAnotherStep(ev, datum);
}

// The progress dialog's options: the message and the caller's further
// options, then the progress dialog's own.
U_val progressDialogOptions(const U_array* args, const U_val& parent) {
  U_val options = U_val::newArray();
  for (uint32_t i = 3; i < args->length(); ++i) options.push(args->elementAsValue(i));
  options.push(U_val(S::kw_noInput.get()));
  options.push(U_val(S::kw_progress.get()));
  options.push(U_val(0.0));
  options.push(U_val(S::kw_title.get()));
  options.push(U_val::newText(u"||Progress"));
  if (parent.isDefined()) {
    options.push(U_val(S::kw_parent.get()));
    options.push(parent);
  }
  options.push(U_val(S::kw_buttons.get()));
  options.push(U_val::newArray({U_val::newText(u"||Cancel")}));
  return options;
}

}  // namespace

void K_builtin::newJobBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_jobServiceApi* service = jobServiceOf(argumentAt(args, 0));
  U_val kind = argumentAt(args, 1);
  if (!service || !kind.isSymbol()) return ev->setValue(errorValue());
  U_val rest = U_val::newArray();
  for (uint32_t i = 2; i < args->length(); ++i) rest.push(args->elementAsValue(i));
  std::shared_ptr<K_job> job = service->createJob(kind.getSymbolZ(), rest.getArrayZ());
  ev->setValue(job ? U_val(job) : errorValue());
}

void K_builtin::startJobBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  std::shared_ptr<K_job> job = jobOf(argumentAt(args, 1));
  ev->setValue(job && job->start(argumentAt(args, 2)) == Ok ? okValue() : errorValue());
}

void K_builtin::cancelJobBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  std::shared_ptr<K_job> job = jobOf(argumentAt(args, 1));
  ev->setValue(job && job->cancel() == Ok ? okValue() : errorValue());
}

void K_builtin::jobInfoBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  std::shared_ptr<K_job> job = jobOf(argumentAt(args, 1));
  if (!job) return ev->setValue(errorValue());
  U_map* info = nullptr;
  if (job->preflight(&info) == Ok) return ev->setValue(info ? U_val(false, info) : U_val(false, new U_map()));
  taken(info);
  U_val error = job->errorResult();
  U_val message = error.isMap() ? error.getMapZ()->valAtKey(S::errorMessageBig.get()) : U_val();
  U_map* answer = new U_map();
  answer->setAtKey(S::errorMessageBig.get(),
                   K_string::scriptText(message) ? message : U_val::newText(u"||Unknown error."));
  answer->setAtKey(S::error.get(), U_val(true));
  ev->setValue(U_val(false, answer));
}

void K_builtin::jobStatusBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  std::shared_ptr<K_job> job = jobOf(argumentAt(args, 1));
  if (!job) return ev->setValue(errorValue());
  bool finished = false;
  U_map* success = nullptr;
  U_map* error = nullptr;
  U_map* progress = nullptr;
  int status = job->poll(&finished, &success, &error, &progress);
  U_val held[] = {taken(success), taken(error), taken(progress)};
  if (status != Ok) return ev->setValue(errorValue());
  U_symbol* keys[] = {S::successResult.get(), S::errorResult.get(), S::progressResult.get()};
  U_map* answer = new U_map();
  for (int i = 0; i < 3; ++i)
    if (held[i].isMap()) answer->setAtKey(keys[i], held[i]);
  ev->setValue(U_val(false, answer));
}

void K_builtin::waitJobBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  U_val object = argumentAt(args, 0);
  K_jobServiceApi* service = jobServiceOf(object);
  if (!service) return ev->setValue(errorValue());
  U_val parent = appWindowOf(object);
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  std::shared_ptr<K_job> job = jobOf(argumentAt(args, 1));
  if (!platform || !job) return ev->setValue(errorValue());
  if (job->awaitsStart()) {
    U_LOG(u"waitJob: the job was never started (startJob starts it)");
    return ev->setValue(errorValue());
  }
  U_val progressOption = argumentAt(args, 2);
  const bool wanted = progressOption.isSymbol() && progressOption.getSymbolZ() == S::kw_progress.get() &&
                      K_string::scriptText(argumentAt(args, 3)) != nullptr;
  bool finished = false;
  if (job->poll(&finished, nullptr, nullptr, nullptr) != Ok || finished)
    return ev->setValue(finished ? okValue() : errorValue());
  double start = 0;
  if (!readClock(ev, &start)) return ev->setValue(errorValue());
  U_val dialog;
  if (wanted) {
    U_val options = progressDialogOptions(args, parent);
    U_val window = K_dialog::newDialog(platform, ev, options.getArrayZ());
    // Without a window to show (no display) the wait goes on unseen.
    if (windowOf(window)) dialog = window;
  }
  U_val state = U_val::newArray({U_val(static_cast<void*>(service)), U_val(job), dialog, U_val(start)});
  waitAnotherStep(ev, state);
}
