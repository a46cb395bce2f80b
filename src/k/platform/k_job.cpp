// The job protocol's defaults and the result keeping of K_jobBase.
#include "k/platform/k_job.h"

#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

K_job::~K_job() = default;

int K_job::start(const U_val&) { return 1; }

int K_job::cancel() { return 1; }

int K_job::poll(bool*, U_map**, U_map**, U_map**) { return 1; }

bool K_job::awaitsStart() const { return false; }

namespace {

// Hands a member's map to the caller with a reference of its own.
void handOut(U_map** out, const U_val& member) {
  if (!out || !member.isMap()) return;
  U_VERIFY(*out == nullptr);
  *out = member.getMapZ();
  ++(*out)->refCount_;
}

// What the log keeps of an error: the entries that say what failed, and how
// many others there were. The rest stays in the job's result only: a web
// service's error may echo the request it answers, and a request's body may
// hold the user's password.
U_val loggedError(const U_val& value) {
  if (!value.isMap()) return U_val::newText(u"(an error that is no map)");
  U_map* map = value.getMapZ();
  U_symbol* const kept[] = {S::t.get(), S::res.get(), S::errorMessageBig.get(), S::cancelled.get()};
  U_map* out = new U_map();
  uint32_t count = 0;
  for (U_symbol* key : kept) {
    if (!map->containsKey(key)) continue;
    out->setAtKey(key, map->valAtKey(key));
    ++count;
  }
  if (map->length() > count) out->setAtKey(U::internSymbol(u"notLogged"), U_val(int32_t(map->length() - count)));
  return U_val(false, out);
}

U_val newCancelledError() {
  U_map* error = new U_map();
  error->setAtKey(S::errorMessageBig.get(), U_val(false, new U_array(u"||Cancelled.")));
  error->setAtKey(S::cancelled.get(), U_val(true));
  return U_val(false, error);
}

}  // namespace

void K_jobBase::setSuccess(const U_val& value) {
  U_VERIFY(errorResult_.isUndefined());
  successResult_ = value;
  progressResult_ = U_val();
}

void K_jobBase::setError(const U_val& value) {
  U_VERIFY(successResult_.isUndefined());
  errorResult_ = value;
  progressResult_ = U_val();
  U_LOG(u"K_jobBase::setError(): ~p", loggedError(value));
}

void K_jobBase::setProgress(const U_val& value) {
  U_VERIFY(successResult_.isUndefined());
  U_VERIFY(errorResult_.isUndefined());
  progressResult_ = value;
}

int K_jobBase::cancel() {
  if (isFinished()) return 1;
  setError(newCancelledError());
  return Ok;
}

int K_jobBase::poll(bool* finished, U_map** success, U_map** error, U_map** progress) {
  if (!isFinished()) step();
  if (finished) *finished = isFinished();
  handOut(success, successResult_);
  handOut(error, errorResult_);
  handOut(progress, progressResult_);
  return Ok;
}

int K_jobBase::preflight(U_map** out) {
  if (errorResult().isDefined()) return 1;
  if (!out) return Ok;
  U_VERIFY(*out == nullptr);
  U_map* ready = new U_map();
  ready->setAtKey(S::preflightMessage.get(), U_val(U::internString(u"||Ready to start job.")));
  *out = ready;
  return Ok;
}

U_val K_jobBase::errorResult() { return errorResult_; }
