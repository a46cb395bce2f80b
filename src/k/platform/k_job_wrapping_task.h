// K_jobWrappingTask: a cooperative task (U_task) driven as a job. Each poll
// steps the task's promise once and hands out the task's state map while it
// runs, then its Ok value as the success map or its Err value as the error
// map. A cancel drops the task; the job then has nothing more to report.
//
// A task may complete with a value that is no map (a platform request hands
// out the server's error result exactly as it was sent): such a value is
// handed out inside a map, {[value v]}, and an Err one also gets the
// errorMessageBig "||Unexpected answer from the network.", so that a job's
// readers always get maps.
#pragma once

#include <memory>

#include "k/platform/k_job.h"

class U_task;

class K_jobWrappingTask : public K_job {
 public:
  explicit K_jobWrappingTask(std::shared_ptr<U_task> task);
  ~K_jobWrappingTask() override;

  // Nothing to start: the task is at work from its creation. Ok.
  int start(const U_val& properties) override;
  // Drops the task. Ok.
  int cancel() override;
  // 1 (nothing handed out) without a task; else one step, and Ok.
  int poll(bool* finished, U_map** success, U_map** error, U_map** progress) override;
  // A new empty map. Ok.
  int preflight(U_map** out) override;
  // The Err value of a completed task (as poll hands it out), else undefined.
  U_val errorResult() override;

  bool hasTask() const { return task_ != nullptr; }

 private:
  std::shared_ptr<U_task> task_;
};
