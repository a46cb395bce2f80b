// The synchronisation task: the change calls sent to the web service one
// after another, then one download of the user's blobs and the company's
// inventories, stored in the per-user cache and applied to the collections.
//
// Each accepted change call brings the cached text of its collection
// forward by exactly its chunk, so that a synchronisation that fails later
// does not send the accepted calls again the next time.
#include <memory>

#include "app/network/vey_sync_manager.h"
#include "k/session/k_http_request.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

// How long a download is expected to take, for its progress.
constexpr double kExpectedDownloadSeconds = 15.0;
// The download's fraction stays below complete until its answer is in.
constexpr double kDownloadFractionLimit = 0.99;

U_val errorMessage(const char16_t* text) { return U_val::newMap(S::errorMessageBig.get(), U_val::newText(text)); }

// The body travels as JSON text inside the request map, and the address entry holds only the
// service path.
U_val request(const char16_t* path, const U_val& body) {
  return U_val::newMap({S::corvel_api_url.get(), U_val::newText(path), S::postdata.get(), U::jsonified(body, 0)});
}

}  // namespace

// The progress of one synchronisation, kept alive by the step function that captures it. Since
// next is the index of the first unsent call, the call in flight is the one at next - 1. A request
// pointer is set only from the request's start until its result is taken.
struct Vey_syncManager::TaskState {
  std::vector<PlannedCall> calls;
  size_t next = 0;
  size_t callCount = 0;
  std::shared_ptr<U_task> changeblobHttpTask;
  std::shared_ptr<U_task> fetchHttpTask;
  double fetchStartedAt = 0;
};

// The cache is read again for every accepted call, not taken from the blob the plan was made with,
// because earlier chunks have already moved the text on. The second chunk of 100 added rows must
// land on a text that holds the first.
void Vey_syncManager::advanceCache(const PlannedCall& call) {
  if (call.myEffects) {
    U_val blob;
    if (host_->readUserBlob(U_val(S::myParts.get()), &blob) != Ok || !blob.isMap()) return;
    U_val text = applyChangesToText(entry(blob, S::blobData.get()), call.changes);
    // An undefined text means the changes could not be applied; storing it would wipe the old text
    // that the next comparison needs.
    if (!text.isDefined()) return;
    blob.setAtKey(S::blobData.get(), text);
    host_->writeUserBlob(U_val(S::myParts.get()), blob);
    return;
  }
  U_val cached;
  if (host_->readUserBlob(U_val(S::networkPartsCollections.get()), &cached) != Ok || !cached.isArray()) return;
  for (uint32_t i = 0; i < cached.length(); ++i) {
    U_val blob = cached.at(U_val(int(i)));
    if (!blob.isMap() || U_val::compareWithFlags(entry(blob, S::name.get()), call.name, 3) != 0) continue;
    U_val text = applyChangesToText(entry(blob, S::blobData.get()), call.changes);
    if (text.isDefined()) blob.setAtKey(S::blobData.get(), text);
  }
  host_->writeUserBlob(U_val(S::networkPartsCollections.get()), cached);
}

// Moves the task on by one stage at a time: take the result of the upload in flight, send the
// next, and only when none is left start and then poll the download. Uploads therefore never
// overlap, and the outcome is reported through the promise, not through the return value.
bool Vey_syncManager::stepSync(const std::shared_ptr<U_task>& task, TaskState* state) {
  std::shared_ptr<U_promise> promise = task->promise_;
  if (state->changeblobHttpTask) {
    state->changeblobHttpTask->promise_->poll(1);
    if (!state->changeblobHttpTask->isComplete()) return true;
    Result2 result = state->changeblobHttpTask->getResult();
    state->changeblobHttpTask = nullptr;
    if (!result.isOk()) {
      // The first failed upload ends the task: later calls are not sent and nothing is downloaded,
      // while the chunks accepted before it are already in the cached texts.
      promise->complete(result);
      return true;
    }
    advanceCache(state->calls[state->next - 1]);
  }
  if (state->next < state->calls.size()) {
    const PlannedCall& call = state->calls[state->next++];
    state->changeblobHttpTask = K_httpRequest::createHttpRequest(request(u"/v1/changeBlob", call.body));
    const size_t remaining = state->calls.size() - state->next;
    // The call being sent counts as done: with 4 calls the first shows 1/4 and the last 4/4 while
    // still running. The divisor is at least 1, as this branch needs an unsent call.
    const double fraction = double(state->callCount - remaining) / double(state->callCount);
    U_LOG(u"changeblob_calls.length ~p changeblob_call_count ~p fraction ~000f", U_val(int(remaining)),
          U_val(int(state->callCount)), U_val(fraction));
    task->state_ = U_val::newMap({S::progressFraction.get(), U_val(fraction), S::progressMessageBig.get(),
                                  U_val::newText(u"Uploading inventory changes...")});
    return true;
  }
  const double now = U::nowSeconds();
  // The clock starts at the first download step, so upload time does not count. After 3 seconds
  // the fraction is 3 / 15 = 0.2, and from 14.85 seconds on it stays at 0.99.
  if (state->fetchStartedAt == 0) state->fetchStartedAt = now;
  double fraction = (now - state->fetchStartedAt) / kExpectedDownloadSeconds;
  if (fraction > kDownloadFractionLimit) fraction = kDownloadFractionLimit;
  task->state_ = U_val::newMap({S::progressFraction.get(), U_val(fraction), S::progressMessageBig.get(),
                                U_val::newText(u"Downloading inventories...")});
  if (!state->fetchHttpTask) {
    U_val body =
        U_val::newMap({S::email.get(), host_->currentUsername(), S::auth_token.get(), host_->currentAuthToken()});
    state->fetchHttpTask = K_httpRequest::createHttpRequest(request(u"/v1/fetchUserBlobs", body));
    return true;
  }
  state->fetchHttpTask->promise_->poll(1);
  if (!state->fetchHttpTask->isComplete()) return true;
  Result2 result = state->fetchHttpTask->getResult();
  state->fetchHttpTask = nullptr;
  if (!result.isOk()) {
    promise->complete(result);
    return true;
  }
  U_val reply = result.okValue();
  U_val userBlobs = entry(reply, S::userBlobs.get());
  U_val inventories = entry(reply, S::networkPartsCollections.get());
  // Both lists are checked before anything is written, so a reply with only one of them leaves the
  // cache alone. The message says parse2 when the user blobs are unusable, even if both are, and
  // parse4 when only the inventories are.
  if (!userBlobs.isArray() || !inventories.isArray()) {
    U_LOG(u"ERROR response:\n~p", reply);
    promise->complete(Result2::Err(
        errorMessage(!userBlobs.isArray() ? u"||Error refreshing from network:  Could not parse2 server response."
                                          : u"||Error refreshing from network:  Could not parse4 server response.")));
    return true;
  }
  for (uint32_t i = 0; i < userBlobs.length(); ++i) {
    U_val blob = userBlobs.at(U_val(int(i)));
    U_val name = entry(blob, S::name.get());
    // Each blob is stored under its own name, and one without a name is skipped.
    if (name.isDefined()) host_->writeUserBlob(name, blob);
  }
  host_->writeUserBlob(U_val(S::networkPartsCollections.get()), inventories);
  // This has to follow the writes above, because broadcastBlobs takes its data from the cache and
  // not from the reply.
  U_val applied = broadcastBlobs();
  U_val success = U_val::newMap(S::successResult.get(), U_val(S::ok.get()));
  U_val kept = entry(applied, U::internSymbol(u"keptUnsaved"));
  if (kept.isArray()) success.setAtKey(U::internSymbol(u"keptUnsaved"), kept);
  promise->complete(Result2::Ok(success));
  return true;
}

std::shared_ptr<U_task> Vey_syncManager::createSyncWithNetworkTask(bool downloadOnly, bool second) {
  (void)second;  // not used by this synchronisation
  auto state = std::make_shared<TaskState>();
  // The changes are compared now, when the task is created, so edits made while it runs are not
  // part of its uploads.
  state->calls = plannedCalls(downloadOnly);
  state->callCount = state->calls.size();
  U_LOG(u"changeblob_calls: ~p", U_val(int(state->callCount)));
  std::shared_ptr<U_task> task = U_task::makeShared();
  task->state_ = U_val::newMap();
  // The task holds its step function, so a strong pointer captured there would form a cycle and
  // keep the task alive for good.
  std::weak_ptr<U_task> weak = task;
  // A task that outlives a shared manager ends with an error; a manager
  // owned otherwise (tests) outlives its tasks.
  std::weak_ptr<Vey_syncManager> owner = weak_from_this();
  // Recorded now because an expired pointer seen later could not tell a manager that was never
  // shared from one that has since been destroyed.
  const bool shared = !owner.expired();
  task->setStepFunction([this, weak, owner, shared, state] {
    std::shared_ptr<U_task> held = weak.lock();
    if (!held) return true;
    // The locked pointer also keeps a shared manager alive until this step returns, so the
    // captured this stays valid throughout stepSync.
    std::shared_ptr<Vey_syncManager> manager = owner.lock();
    if (shared && !manager) {
      held->promise_->complete(Result2::Err(U::newCancelledError()));
      return true;
    }
    return stepSync(held, state.get());
  });
  return task;
}
