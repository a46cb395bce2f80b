// The synchronisation manager double (app_sync_double.h).
#include "app_sync_double.h"

#include "u/script/u_task.h"
#include "u/text/u_reader.h"

namespace {

class SyncManager : public Vey_syncManagerApi {
 public:
  explicit SyncManager(SyncDoubleCalls* calls) : calls_(calls) {}
  std::shared_ptr<U_task> createSyncWithNetworkTask(bool first, bool second) override {
    calls_->flags = {first, second};
    auto task = U_task::makeShared();
    task->state_ = U::read(u"{[progressFraction 0.3]}");
    // The step captures this pointer and not the manager, so a task may outlive the manager but
    // not the SyncDoubleCalls.
    SyncDoubleCalls* calls = calls_;
    // A shared pointer captured in the task's own step would make the task own itself and never be
    // freed.
    U_task* raw = task.get();
    task->setStepFunction([calls, raw] {
      // Looked at anew on each step, so a test can let a running task finish by setting completes.
      if (!calls->completes) return true;
      switch (calls->result) {
        case SyncDoubleCalls::OkUndefined: raw->promise_->complete(Result2::Ok(U_val())); break;
        case SyncDoubleCalls::ErrFortyTwo: raw->promise_->complete(Result2::Err(U_val(42))); break;
        case SyncDoubleCalls::OkMap: raw->promise_->complete(Result2::Ok(U::read(u"{[changed 2]}"))); break;
      }
      return true;
    });
    return task;
  }

 private:
  SyncDoubleCalls* calls_;
};

}  // namespace

std::shared_ptr<Vey_syncManagerApi> newSyncManagerDouble(SyncDoubleCalls* calls) {
  return std::make_shared<SyncManager>(calls);
}
