// Waiting for a task on the calling thread, for callers that need its answer
// at once. The wait has a deadline: a task that never finishes (a step that
// waits for an answer that never comes) must not freeze the program.
#include <chrono>
#include <thread>

#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"

Result2 U::waitForTask(const std::shared_ptr<U_task>& task, double timeoutSeconds,
                       const std::function<void(int)>& sleepMilliseconds) {
  std::shared_ptr<U_task> keep = task;  // the task outlives every poll of its promise
  std::shared_ptr<U_promise> promise = keep->promise_;
  double deadline = U::nowSeconds() + timeoutSeconds;
  while (!promise->poll(1000)) {
    if (U::nowSeconds() >= deadline) {
      U_LOG(u"task timed out after ~p s", U_val(timeoutSeconds));
      promise->complete(Result2::Err(U_val(U::internSymbol(u"timeout"))));
      break;
    }
    if (sleepMilliseconds) {
      sleepMilliseconds(10);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return keep->getResult();
}
