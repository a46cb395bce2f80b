// The crash handler's installation, the report it writes and the agent's
// start. The report's sections follow one another in a fixed order; each is
// written line by line, so a report cut short by a second fault still holds
// every line before it.
#include "k/win32/crash/k_win32_crash_handler.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

#include "k/platform/desktop/k_crash_report.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_session_log.h"
#include "k/util/k_log_printf.h"
#include "k/win32/crash/k_crash.h"
#include "k/win32/crash/k_quality_agent.h"
#include "k/win32/crash/k_win32_crash_log.h"
#include "k/win32/crash/k_win32_crash_names.h"
#include "k/win32/crash/k_win32_stacktrace.h"
#include "k/win32/linux/k_linux_crash_signals.h"
#include "k/win32/linux/k_linux_thread_sampler.h"
#include "os/os_ids.h"
#include "os/os_io.h"
#include "os/os_named_semaphore.h"
#include "os/os_process.h"
#include "u/base/u_log.h"

namespace {

constexpr int kMaxOtherThreads = 128;
// The threads a report looks at; those past the first 128 others are left
// out.
constexpr int kThreadListCapacity = 1024;
// How long a report waits for one other thread's stack.
constexpr int kThreadSampleMs = 100;
constexpr size_t kAlternateStackBytes = 256 * 1024;
const char kHyphens[] = "-------------------------------------------------";
static_assert(sizeof kHyphens == 50, "49 hyphens");

// The record a crash report describes, in static storage: its address is the
// one the log gives.
struct CrashRecord {
  uint32_t code = 0;
  uint32_t flags = 0;
  uint64_t address = 0;
  int parameterCount = 0;
  uint64_t parameters[2] = {0, 0};
};

CrashRecord gRecord;
std::atomic<uint32_t> gPendingCode{0};
std::atomic<bool> gInstalled{false};
bool gInstallTried = false;
std::atomic<bool> gAgentStarted{false};
Os::NamedSemaphore* gEarlyEvent = nullptr;
Os::NamedSemaphore* gLastChanceEvent = nullptr;
std::atomic<bool> gFaultForTesting{false};
int gThreadIds[kThreadListCapacity];
// The thread that ran the program's static initialisation.
const int gMainThreadId = K_linux::currentThreadId();

void setEvent(Os::NamedSemaphore* event) {
  // Set is set: a second crash leaves it as the first did.
  if (event && event->value() == 0) event->post();
}

void print(const K_crashText& text) { crashLogPrint(text); }

void logExceptionRecord(const CrashRecord& record, int indentation) {
  K_crashText line;
  line.spaces(indentation).text("ExceptionRecord: 0x").hex(uint64_t(reinterpret_cast<uintptr_t>(&record)), 16);
  print(line.character('\n'));
  K_crashText code;
  code.spaces(indentation)
      .text("  ExceptionCode: 0x")
      .hex(record.code, 8)
      .text(" (")
      .text(exceptionCodeName(record.code));
  code.text(") severity: ").text((record.code & 0x80000000u) ? "SEVERITY_ERROR" : "SEVERITY_SUCCESS");
  code.text(" facility: ").text(hresultFacilityName((record.code >> 16) & 0x1FFF));
  print(code.character('\n'));
  K_crashText flags;
  print(flags.spaces(indentation).text("  ExceptionFlags: 0x").hex(record.flags, 8).character('\n'));
  K_crashText address;
  print(address.spaces(indentation).text("  ExceptionAddress: 0x").hex(record.address, 16).character('\n'));
  K_crashText parameters;
  parameters.spaces(indentation).text("  Parameters: [");
  for (int i = 0; i < record.parameterCount; ++i) {
    if (i > 0) parameters.text(", ");
    parameters.text("0x").hex(record.parameters[i], 16);
  }
  print(parameters.text("]\n"));
}

void logThreadHeader(const char* label, int threadId) {
  K_crashText line;
  line.text(label).text(": 0x").hex(uint32_t(threadId), 8).character(' ');
  line.text(threadId == K_linux::currentThreadId() ? "(current)" : "");
  print(line.character('\n'));
}

void logPriority(int threadId) {
  int priority = 0;
  if (K_linux::threadPriority(threadId, &priority) != 0) return;
  K_crashText line;
  print(line.text("  Priority: ").dec(priority).character('\n'));
}

void logCrashingThread(const K_linux::CrashSignal& crash, int symbolStatus) {
  int self = K_linux::currentThreadId();
  logThreadHeader("CRASHING_THREAD", self);
  logPriority(self);
  K_stackTrace trace;
  if (crash.context) {
    captureStackTraceFromContext(&trace, crash.context);
    writeStackTraceToCrashLog(symbolStatus, trace, false);
  }
  crashLogPrint("\n");
}

void logThreads(int symbolStatus) {
  int count = K_linux::threadIds(gThreadIds, kThreadListCapacity);
  int self = K_linux::currentThreadId();
  int written = 0;
  for (int i = 0; i < count && written < kMaxOtherThreads; ++i) {
    int id = gThreadIds[i];
    if (id == self) continue;
    ++written;
    K_stackTrace trace;
    int frames = 0;
    K_linux::SampleResult result =
        K_linux::sampleThreadStack(id, trace.addresses, K_stackTrace::kCapacity, &frames, kThreadSampleMs);
    logThreadHeader("THREAD", id);
    if (result != K_linux::SampleResult::Done) {
      crashLogPrint("  (thread handle not available)\n\n");
      continue;
    }
    logPriority(id);
    trace.count = frames;
    writeStackTraceToCrashLog(symbolStatus, trace, false);
    crashLogPrint("\n");
  }
  crashLogPrint("\n");
}

const char* baseName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/') name = c + 1;
  return name;
}

void logModule(const K_linux::ModuleInfo& module, void*) {
  if (gFaultForTesting.load()) {
    // The pointer is read at run time: the compiler cannot turn the store
    // into something else.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
  K_crashText line;
  line.text("modBaseAddr ").hex(module.base, 16).text(" modBaseSize ").hex(module.size, 8);
  line.text(" szModule ").rightAligned(baseName(module.path), 32);
  // No checksum is kept in an ELF file; version numbers neither.
  line.text(" modCheckSum ").hex(0, 8).text(" modVersion ").rightAligned("<unavailable>", 20);
  print(line.character('\n'));
}

void logModules() {
  crashLogPrint("MODULES:\n");
  K_linux::forEachModule(logModule, nullptr);
}

void logSystemInfo() {
  const K_linux::SystemInfo& info = K_linux::systemInfo();
  crashLogPrint("SYSTEM_INFO:\n");
  K_crashText a;
  a.text("  wProcessorArchitecture:       ").dec(info.processorArchitecture).character(' ');
  print(a.text(processorArchitectureName(info.processorArchitecture)).character('\n'));
  K_crashText b;
  print(b.text("  dwPageSize:                   ").dec(info.pageSize).character('\n'));
  K_crashText c;
  print(c.text("  lpMinimumApplicationAddress:  0x").hex(info.minimumApplicationAddress, 16).character('\n'));
  K_crashText d;
  print(d.text("  lpMaximumApplicationAddress:  0x").hex(info.maximumApplicationAddress, 16).character('\n'));
  K_crashText e;
  print(e.text("  dwActiveProcessorMask:        0x").hex(K_linux::activeProcessorMask(), 16).character('\n'));
  K_crashText f;
  print(f.text("  dwNumberOfProcessors:         ").dec(info.numberOfProcessors).character('\n'));
  K_crashText g;
  print(g.text("  dwProcessorType:              ").dec(info.processorType).character('\n'));
  K_crashText h;
  print(h.text("  dwAllocationGranularity:      ").dec(info.allocationGranularity).character('\n'));
  K_crashText i;
  print(i.text("  wProcessorLevel:              ").dec(info.processorLevel).character('\n'));
  K_crashText j;
  print(j.text("  wProcessorRevision:           ").dec(info.processorRevision).character('\n'));
  crashLogPrint("\n");
}

void logProcessInfo() {
  crashLogPrint("PROCESS INFO:\n");
  K_crashText a;
  print(a.text("  Process ID: ").dec(Os::processId()).character('\n'));
  K_crashText b;
  print(b.text("  Main thread ID: 0x").hex(uint32_t(gMainThreadId), 8).character('\n'));
  K_crashText c;
  print(c.text("  Current thread ID: 0x").hex(uint32_t(K_linux::currentThreadId()), 8).text("\n\n"));
}

void reportCrash(const K_linux::CrashSignal& crash) {
  setEvent(gEarlyEvent);
  writeCrashLog(crash);
  setEvent(gLastChanceEvent);
}

// A fault inside the report: what stands is kept, and the agent still
// learns of the crash.
void reportNestedFault() {
  crashLogPrint("ERROR WRITING CRASH LOG\n");
  crashLogClose();
  setEvent(gLastChanceEvent);
}

[[noreturn]] void terminateHandler() {
  uint32_t code = kExcTerminate;
  if (std::exception_ptr exception = std::current_exception()) {
    code = kExcUncaughtCppException;
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      K_LOG_PRINTF("terminateHandler(): uncaught exception: %s", e.what());
    } catch (...) {
      K_LOG_PRINTF("terminateHandler(): uncaught exception of a type not derived from std::exception");
    }
  }
  gPendingCode.store(code);
  std::abort();
}

void logNoCrashLogSymbols(int status) {
  K_LOG_PRINTF("init_win32_crash_handler(): no symbols for the crash log: %d", status);
}

std::string sessionIdUtf8() { return U_val::newText(K_sessionId::crashLogSessionId()).toStdString(); }

}  // namespace

// The run time's pure virtual slot: with the handler in place a pure call is
// a crash of its own code.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
  static const char message[] = "pure virtual method called\n";
  Os::writeAll(2, message, sizeof message - 1);
  if (!gInstalled.load()) std::terminate();
  gPendingCode.store(kExcPureCall);
  std::abort();
}

uint32_t crashExceptionCode(const K_linux::CrashSignal& crash, uint32_t pendingCode, uint64_t* parameters,
                            int* parameterCount) {
  using K_linux::CrashKind;
  *parameterCount = 0;
  uint32_t code = 0;
  switch (crash.kind) {
    case CrashKind::AccessViolation:
    case CrashKind::StackOverflow:
      parameters[0] = crash.faultIsWrite ? 1 : 0;
      parameters[1] = crash.faultAddress;
      *parameterCount = 2;
      return crash.kind == CrashKind::StackOverflow ? 0xC00000FDu : 0xC0000005u;
    case CrashKind::BusError:
      parameters[0] = crash.faultIsWrite ? 1 : 0;
      parameters[1] = crash.faultAddress;
      *parameterCount = 2;
      return 0xC0000006u;
    case CrashKind::IllegalInstruction: code = 0xC000001Du; break;
    case CrashKind::PrivilegedInstruction:
    case CrashKind::BadSystemCall: code = 0xC0000096u; break;
    case CrashKind::IntDivideByZero: code = 0xC0000094u; break;
    case CrashKind::IntOverflow: code = 0xC0000095u; break;
    case CrashKind::FloatDivideByZero: code = 0xC000008Eu; break;
    case CrashKind::FloatOverflow: code = 0xC0000091u; break;
    case CrashKind::FloatUnderflow: code = 0xC0000093u; break;
    case CrashKind::FloatInexact: code = 0xC000008Fu; break;
    case CrashKind::FloatInvalid: code = 0xC0000090u; break;
    case CrashKind::FloatSubscript: code = 0xC000008Cu; break;
    case CrashKind::Breakpoint: code = 0x80000003u; break;
    case CrashKind::Abort: code = pendingCode ? pendingCode : kExcSignalAbort; break;
  }
  return code;
}

void writeCrashLog(const K_linux::CrashSignal& crash) {
  gRecord.address = crash.instructionAddress;
  gRecord.code = crashExceptionCode(crash, gPendingCode.load(), gRecord.parameters, &gRecord.parameterCount);
  K_crashText head;
  head.text(kHyphens).text("\nCORVEL CRASH LOG\n    time: ");
  char time[32];
  formatCrashTime(K_linux::nowSeconds(), K_linux::localTimeOffsetSeconds(), time);
  print(head.text(time));
  crashLogPrint("\nEXCEPTION:\n");
  K_crashText fpu;
  fpu.text("  FPU control word: ").hex(crash.fpuControlWord).text("\n  FPU status word:  ").hex(crash.fpuStatusWord);
  print(fpu.character('\n'));
  logExceptionRecord(gRecord, 2);
  crashLogPrint("\n");
  // Read once, so that a table published during the report does not give
  // it named and bare blocks side by side.
  const int symbolStatus = crashLogSymbolStatus();
  logCrashingThread(crash, symbolStatus);
  logThreads(symbolStatus);
  crashLogPrint("\n");
  logModules();
  crashLogPrint("\n");
  logSystemInfo();
  logProcessInfo();
  crashLogPrint("CORVEL CRASH LOG COMPLETE\n");
  crashLogPrint(kHyphens);
  crashLogClose();
}

void setCrashLogFaultForTesting(bool on) { gFaultForTesting.store(on); }

bool crashHandlerInstalled() { return gInstalled.load(); }

void init_win32_crash_handler() {
  U_LOG(u"init_win32_crash_handler()");
  if (gInstallTried) return;
  gInstallTried = true;
  if (Os::tracerProcessId() != 0) {
    U_LOG(u"debugger is present, skip crash handler");
    return;
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own handlers take these signals and say more.
  U_LOG(u"sanitizer build: its handlers take the crash signals");
  return;
#endif
  K_folders::makeUserFolders();
  std::string folder = K_folders::logsFolder().toStdString();
  if (!setCrashLogFolder(folder.c_str())) K_LOG_PRINTF("init_win32_crash_handler(): logs folder too long");
  int pid = Os::processId();
  gEarlyEvent = createNewProcessEvent(kLastChanceExceptionEarlyEventWord, pid).release();
  gLastChanceEvent = createNewProcessEvent(kLastChanceExceptionEventWord, pid).release();
  // A clean-shutdown name an earlier process of this id left set would tell
  // the agent that this run ended in order, whatever its end.
  Os::unlinkNamedSemaphore(processEventName(kCleanShutdownEventWord, pid));
  initStackTraceSymbols();
  // Off the start's path: the table is made beside the program's start.
  startCrashLogSymbols(logNoCrashLogSymbols);
  if (!K_linux::prepareThreadSampler()) K_LOG_PRINTF("init_win32_crash_handler(): no stacks of other threads");
  if (int error = K_linux::installCrashSignals(reportCrash, reportNestedFault, kAlternateStackBytes)) {
    K_LOG_PRINTF("init_win32_crash_handler(): signal handlers not installed: %d", error);
    return;
  }
  std::set_terminate(terminateHandler);
  gInstalled.store(true);
  launch_win32_quality_agent();
}

void launch_win32_quality_agent() {
  // Beside the program, unless the environment names another (tests, and
  // builds whose programs lie apart).
  const char* named = std::getenv("CORVEL3D_QUALITY_AGENT");
  std::string agent = named && *named ? std::string(named) : K_folders::programFolder() + "/corvel_quality_agent";
  std::string pid = std::to_string(Os::processId());
  std::string session = sessionIdUtf8();
  std::string commandLine = "\"" + agent + "\" -pid " + pid + " -sid " + session;
  K_LOG_PRINTF("launch_win32_quality_agent() cmdline: '%s'", commandLine.c_str());
  int child = 0;
  if (int error = Os::spawn(agent, {agent, "-pid", pid, "-sid", session}, false, &child)) {
    K_LOG_PRINTF("launch_win32_quality_agent(): error creating process: %d", error);
    return;
  }
  gAgentStarted.store(true);
  // Reaped when it ends, never waited for.
  Os::reapInBackground(child);
}

void signalCleanShutdown() {
  if (gAgentStarted.load()) signalCurrentProcessEvent(kCleanShutdownEventWord);
}

namespace {

// Filled before main, so that every program linking the desktop platform
// reaches its crash handler.
const bool kCrashReportInstalled = [] {
  K_crashReport& report = K_crashReport::installed();
  report.startHandler = init_win32_crash_handler;
  report.signalCleanShutdown = signalCleanShutdown;
  report.crash = CRASH;
  return true;
}();

}  // namespace
