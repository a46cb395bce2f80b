// Named process events shared with the quality agent, which watches the
// program from another process and knows only its process id: an event is
// the POSIX named semaphore "/<word>-<pid>" (mode 0600), set when its count
// is above 0. The program creates and sets them; the agent opens and waits.
// A name outlives its handles until it is unlinked: start-up removes the
// names of processes that have gone, the platform unlinks its heartbeat.
#pragma once

#include <memory>
#include <string>

#include "os/os_named_semaphore.h"

// The words of the events.
constexpr const char* kHeartbeatEventWord = "CORVEL_heartbeat";
constexpr const char* kCleanShutdownEventWord = "CORVEL_clean_shutdown";
constexpr const char* kLastChanceExceptionEventWord = "CORVEL_last_chance_exception";
constexpr const char* kLastChanceExceptionEarlyEventWord = "CORVEL_LAST_CHANCE_EXCEPTION";

// "/<word>-<pid>".
std::string processEventName(const char* word, int processId);
// The event, made unset when it does not exist; null when the system refuses.
// The caller owns the handle.
std::unique_ptr<Os::NamedSemaphore> createProcessEvent(const char* word, int processId);
// The same, for a process making its own events before anyone could have
// opened them: a name left by an earlier process of the same id (ids are
// reused, names outlive their processes) is removed first, so the event starts
// unset and new.
std::unique_ptr<Os::NamedSemaphore> createNewProcessEvent(const char* word, int processId);
// Logs "signalProcessEvent(): <word>.<pid>", then sets the event (making it
// when needed) and closes the handle.
void signalProcessEvent(const char* word, int processId);
void signalCurrentProcessEvent(const char* word);
// Unlinks the events of the words above whose process no longer runs and
// that nobody wrote for the grace period (the quality agent of a program that
// just crashed may not have opened them yet); a process that holds one open
// keeps its handle. Answers how many went.
constexpr double kStaleEventGraceSeconds = 600;
int removeStaleProcessEvents(double graceSeconds = kStaleEventGraceSeconds);
