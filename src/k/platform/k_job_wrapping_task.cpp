// The task adapter of the job protocol.
#include "k/platform/k_job_wrapping_task.h"

#include "u/array/u_array.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The value as a map: a map as it is, anything else inside a new one.
U_val asMap(const U_val& value, bool isError) {
  if (value.isMap()) return value;
  U_map* map = new U_map();
  if (isError)
    map->setAtKey(S::errorMessageBig.get(), U_val(false, new U_array(u"||Unexpected answer from the network.")));
  map->setAtKey(S::value.get(), value);
  return U_val(false, map);
}

void handOut(U_map** out, const U_val& value) {
  if (!out || !value.isMap()) return;
  *out = value.getMapZ();
  ++(*out)->refCount_;
}

}  // namespace

K_jobWrappingTask::K_jobWrappingTask(std::shared_ptr<U_task> task) : task_(std::move(task)) {}

K_jobWrappingTask::~K_jobWrappingTask() = default;

int K_jobWrappingTask::start(const U_val&) { return Ok; }

int K_jobWrappingTask::cancel() {
  task_.reset();
  return Ok;
}

int K_jobWrappingTask::poll(bool* finished, U_map** success, U_map** error, U_map** progress) {
  if (!task_ || !task_->promise_) return 1;
  // Kept for the poll: a step may let go of the job's last holder.
  std::shared_ptr<U_task> task = task_;
  task->promise_->poll(1);
  const bool complete = task->isComplete();
  if (finished) *finished = complete;
  if (complete) {
    Result2 result = task->getResult();
    if (result.isOk()) handOut(success, asMap(result.okValue(), false));
    else handOut(error, asMap(result.errValue(), true));
  } else {
    // A state that is no map is no progress to show.
    handOut(progress, task->state_);
  }
  return Ok;
}

int K_jobWrappingTask::preflight(U_map** out) {
  if (out) *out = new U_map();
  return Ok;
}

U_val K_jobWrappingTask::errorResult() {
  if (!task_ || !task_->isComplete()) return U_val();
  Result2 result = task_->getResult();
  return result.isOk() ? U_val() : asMap(result.errValue(), true);
}
