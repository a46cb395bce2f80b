// Named process events on the os layer's named semaphores.
#include "k/win32/crash/k_quality_agent.h"

#include <cstdlib>

#include "k/util/k_log_printf.h"
#include "os/os_ids.h"
#include "os/os_process.h"

namespace {

const char* const kWords[] = {kHeartbeatEventWord, kCleanShutdownEventWord, kLastChanceExceptionEventWord,
                              kLastChanceExceptionEarlyEventWord};

// The process id of "/<word>-<digits>" for one of our words, else 0.
int processOfEventName(const std::string& name) {
  for (const char* word : kWords) {
    std::string prefix = std::string("/") + word + "-";
    // The prefix includes the hyphen, so a longer word that merely starts with one of ours does
    // not match.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    // The whole rest must be digits, and nine at most, so that atoi cannot overflow: 999999999
    // still fits an int.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(digits.c_str());
  }
  return 0;
}

}  // namespace

std::string processEventName(const char* word, int processId) {
  return "/" + std::string(word ? word : "") + "-" + std::to_string(processId);
}

std::unique_ptr<Os::NamedSemaphore> createProcessEvent(const char* word, int processId) {
  auto event = std::make_unique<Os::NamedSemaphore>();
  if (event->open(processEventName(word, processId), true) != 0) return nullptr;
  return event;
}

std::unique_ptr<Os::NamedSemaphore> createNewProcessEvent(const char* word, int processId) {
  // Must come before the creation, which would otherwise open the old semaphore with its old
  // count. The result is ignored because usually there is no such name.
  Os::unlinkNamedSemaphore(processEventName(word, processId));
  return createProcessEvent(word, processId);
}

void signalProcessEvent(const char* word, int processId) {
  K_LOG_PRINTF("signalProcessEvent(): %s.%d", word ? word : "", processId);
  // The handle closes on return, but the count stays with the name, so a process that opens the
  // event later still finds it set.
  std::unique_ptr<Os::NamedSemaphore> event = createProcessEvent(word, processId);
  // Set is set: a second signal leaves it as the first did.
  if (event && event->value() == 0) event->post();
}

void signalCurrentProcessEvent(const char* word) { signalProcessEvent(word, Os::processId()); }

int removeStaleProcessEvents(double graceSeconds) {
  int removed = 0;
  for (const std::string& name : Os::namedSemaphores()) {
    // Names that are not ours give 0 and are left alone. An id in use again by a running process
    // also keeps its names; createNewProcessEvent replaces those when that process makes its own.
    int pid = processOfEventName(name);
    // Only names actually unlinked are counted.
    if (pid > 0 && !Os::processIsRunning(pid) && Os::namedSemaphoreAgeSeconds(name) >= graceSeconds &&
        Os::unlinkNamedSemaphore(name) == 0)
      ++removed;
  }
  return removed;
}
