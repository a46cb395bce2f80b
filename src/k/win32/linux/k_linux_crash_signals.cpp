// The crash signals on sigaction with SA_SIGINFO | SA_ONSTACK | SA_NODEFER:
// NODEFER lets a fault inside the report reach the handler again, where the
// owner's thread id tells it from a second crashing thread.
#include "k/win32/linux/k_linux_crash_signals.h"

#include <cpuid.h>
#include <fcntl.h>
#include <link.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Installation fills the globals below and gives the calling thread an alternate stack before it
// registers onCrashSignal, so a signal arriving right afterwards finds everything ready. The
// handler claims gOwner with its thread id, turns siginfo and registers into a CrashSignal, passes
// that to gReport and leaves through endBySignal, which does not return. gOwner is never released,
// so a process makes at most one report. The query functions further down serve that report from
// system calls, the loader's module list and the values prepared here.
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS};

// A fault this close to the stack pointer is the stack running into its
// guard: nothing else lies just below a thread's stack.
constexpr uint64_t kStackOverflowReach = 64 * 1024;
// How long a second crashing thread waits for the first to end the process.
constexpr int kSecondCrashWaitMs = 30000;

K_linux::CrashReporter gReport = nullptr;
K_linux::NestedFaultReporter gNestedFault = nullptr;
// 0 means no thread has crashed yet; Linux gives no thread the id 0.
std::atomic<int> gOwner{0};
// Counts faults inside the report, so that gNestedFault is called for the first one only.
std::atomic<int> gDepth{0};
int gFirstSignal = 0;

char gProgramPath[4096] = "";
K_linux::SystemInfo gSystemInfo;
bool gSystemInfoReady = false;
int64_t gUtcOffset = 0;

// nanosleep writes the time left back into t, so a sleep cut short by a signal resumes with the
// remainder instead of starting over.
void sleepMs(int ms) {
  struct timespec t = {ms / 1000, long(ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

[[noreturn]] void endBySignal(int signal) {
  struct sigaction action = {};
  // With the handler still in place, the signal sent below would enter onCrashSignal again instead
  // of ending the process.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // A blocked signal would stay pending, and the process would leave through _exit with an exit
  // code instead of dying by the signal.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal);
  // A signal whose default does not end the process (none of ours) or one
  // still blocked: end anyway, as a shell reports a signal.
  ::_exit(128 + signal);
}

// Runs at installation or on the first systemInfo() call, whichever comes first. The ready flag is
// a plain bool set last, so the first call must be over before other threads ask.
void prepareSystemInfo() {
  if (gSystemInfoReady) return;
  K_linux::SystemInfo& info = gSystemInfo;
  long page = ::sysconf(_SC_PAGESIZE);
  info.pageSize = page > 0 ? uint32_t(page) : 4096;
  info.allocationGranularity = info.pageSize;
  info.minimumApplicationAddress = info.pageSize;
  // If the file cannot be read or says 0, the one-page minimum set above stands.
  int fd = ::open("/proc/sys/vm/mmap_min_addr", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[32] = {};
    if (::read(fd, text, sizeof text - 1) > 0) {
      uint64_t value = 0;
      // The text is digits and a line feed: "65536\n" gives 65536. The zeroed buffer, read one
      // byte short, ends the loop in any case.
      for (const char* c = text; *c >= '0' && *c <= '9'; ++c) value = value * 10 + uint64_t(*c - '0');
      if (value > 0) info.minimumApplicationAddress = value;
    }
    ::close(fd);
  }
  // The top of the 47-bit user address space, less its last page.
  info.maximumApplicationAddress = 0x00007FFFFFFFEFFFull;
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  info.numberOfProcessors = processors > 0 ? uint32_t(processors) : 1;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    // CPUID leaf 1 packs these in eax: 0x000906EA gives family 6, model 0xE and stepping 0xA; the
    // extended model 9 then makes the model 0x9E and the revision 0x9E0A.
    unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF, stepping = eax & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
    // The family is already summed here, hence >= 0xF: eax 0x00A20F10 has family 0xF + 0xA = 0x19
    // and model 0x21.
    if (family == 0x6 || family >= 0xF) model |= ((eax >> 16) & 0xF) << 4;
    info.processorLevel = family;
    info.processorRevision = (model << 8) | stepping;
  }
  // Done ahead of any crash because localtime_r may take locks and read time zone files, which a
  // signal handler must not do.
  time_t now = ::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local)) gUtcOffset = local.tm_gmtoff;
  // readlink adds no terminator, so one byte is kept for it; on failure the path becomes empty.
  ssize_t n = ::readlink("/proc/self/exe", gProgramPath, sizeof gProgramPath - 1);
  gProgramPath[n > 0 ? n : 0] = 0;
  gSystemInfoReady = true;
}

void onCrashSignal(int signal, siginfo_t* info, void* contextPointer) {
  int self = int(::syscall(SYS_gettid));
  int expected = 0;
  // A failed exchange stores the current owner in expected, which tells a nested fault in this
  // thread from a crash in another.
  if (!gOwner.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      // A fault while reporting: the report ends here, once.
      if (gDepth.fetch_add(1) == 0 && gNestedFault) gNestedFault();
      // A SIGBUS inside the report of a SIGSEGV still ends the process by SIGSEGV. gFirstSignal is
      // 0 only if the fault came before it was stored.
      endBySignal(gFirstSignal ? gFirstSignal : signal);
    }
    // Another thread reports and will end the process; should it never do
    // so, end by this signal rather than hang.
    for (int waited = 0; waited < kSecondCrashWaitMs; waited += 50) sleepMs(50);
    endBySignal(signal);
  }
  gFirstSignal = signal;
  auto* context = static_cast<ucontext_t*>(contextPointer);
  K_linux::CrashSignal crash;
  crash.signal = signal;
  crash.context = context;
  uint64_t stackPointer = 0;
  if (context) {
    crash.instructionAddress = uint64_t(context->uc_mcontext.gregs[REG_RIP]);
    stackPointer = uint64_t(context->uc_mcontext.gregs[REG_RSP]);
    if (context->uc_mcontext.fpregs) {
      crash.fpuControlWord = context->uc_mcontext.fpregs->cwd;
      crash.fpuStatusWord = context->uc_mcontext.fpregs->swd;
    }
    // Bit 1 of the page fault's error code: the access was a write.
    if (signal == SIGSEGV) crash.faultIsWrite = (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
  }
  // For other signals these bytes of siginfo can hold something else, such as the sender's process
  // id for SIGABRT.
  bool hasAddress = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
  crash.faultAddress = hasAddress && info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
  crash.kind = K_linux::crashKindOf(signal, info ? info->si_code : 0, crash.faultAddress, stackPointer);
  if (gReport) gReport(crash);
  endBySignal(signal);
}

// The module spans its lowest to its highest loadable address: segments at 0 (0x1000 bytes) and
// 0x3000 (0x800 bytes) give a size of 0x3800. Returning 0 keeps the walk going.
int visitModule(struct dl_phdr_info* info, size_t, void* data) {
  auto* call = static_cast<std::pair<void (*)(const K_linux::ModuleInfo&, void*), void*>*>(data);
  uint64_t low = UINT64_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    if (header.p_vaddr < low) low = header.p_vaddr;
    if (header.p_vaddr + header.p_memsz > high) high = header.p_vaddr + header.p_memsz;
  }
  if (low == UINT64_MAX) return 0;
  K_linux::ModuleInfo module;
  module.base = info->dlpi_addr + low;
  module.size = high - low;
  // The loader lists the program itself with an empty name.
  module.path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : gProgramPath;
  call->first(module, call->second);
  return 0;
}

}  // namespace

K_linux::CrashKind K_linux::crashKindOf(int signal, int code, uint64_t faultAddress, uint64_t stackPointer) {
  switch (signal) {
    case SIGSEGV: {
      // With the stack pointer at 0x7FFC00010000, a fault at 0x7FFC0000FFF8 is a stack overflow,
      // while one at address 0 is an access violation. Adding the reach instead of subtracting it
      // avoids wrapping below zero. An unknown stack pointer (0) never counts as near.
      bool nearStack = stackPointer != 0 && faultAddress + kStackOverflowReach >= stackPointer &&
                       faultAddress < stackPointer + kStackOverflowReach;
      return nearStack ? CrashKind::StackOverflow : CrashKind::AccessViolation;
    }
    case SIGBUS: return CrashKind::BusError;
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? CrashKind::PrivilegedInstruction
                                                      : CrashKind::IllegalInstruction;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return CrashKind::IntDivideByZero;
        case FPE_INTOVF: return CrashKind::IntOverflow;
        case FPE_FLTDIV: return CrashKind::FloatDivideByZero;
        case FPE_FLTOVF: return CrashKind::FloatOverflow;
        case FPE_FLTUND: return CrashKind::FloatUnderflow;
        case FPE_FLTRES: return CrashKind::FloatInexact;
        case FPE_FLTSUB: return CrashKind::FloatSubscript;
        // Takes FPE_FLTINV and codes that name no arithmetic fault, such as that of a SIGFPE sent
        // by kill.
        default: return CrashKind::FloatInvalid;
      }
    case SIGTRAP: return CrashKind::Breakpoint;
    case SIGSYS: return CrashKind::BadSystemCall;
    default: return CrashKind::Abort;
  }
}

// An alternate stack belongs to one thread, so each thread that should survive its own stack
// overflow has to call this itself.
int K_linux::giveThreadAlternateStack(size_t stackBytes) {
  if (stackBytes < kMinimumCrashStackBytes) stackBytes = kMinimumCrashStackBytes;
  void* memory = ::mmap(nullptr, stackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return errno;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = stackBytes;
  if (::sigaltstack(&stack, nullptr) != 0) {
    // Saved first, since munmap may overwrite errno.
    int error = errno;
    ::munmap(memory, stackBytes);
    return error;
  }
  return 0;
}

int K_linux::installCrashSignals(CrashReporter report, NestedFaultReporter nestedFault, size_t stackBytes) {
  prepareSystemInfo();
  gReport = report;
  gNestedFault = nestedFault;
  if (int error = giveThreadAlternateStack(stackBytes)) return error;
  struct sigaction action = {};
  action.sa_sigaction = onCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals)
    if (::sigaction(signal, &action, nullptr) != 0) return errno;
  return 0;
}

int K_linux::currentThreadId() { return int(::syscall(SYS_gettid)); }

// Reads the directory with the raw system call because opendir would allocate memory. Once out is
// full, further threads are passed over and not counted.
int K_linux::threadIds(int* out, int capacity) {
  int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  alignas(8) char buffer[4096];
  int count = 0;
  for (;;) {
    long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      unsigned short length;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      const char* name = buffer + at + 19;
      int id = 0;
      bool digits = name[0] != 0;
      for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') {
          // Drops the entries "." and "..".
          digits = false;
          break;
        }
        id = id * 10 + (*c - '0');
      }
      if (digits && count < capacity) out[count++] = id;
      at += length;
    }
  }
  ::close(fd);
  return count;
}

int K_linux::threadPriority(int threadId, int* priority) {
  // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
  errno = 0;
  int value = ::getpriority(PRIO_PROCESS, id_t(threadId));
  if (value == -1 && errno != 0) return errno;
  *priority = value;
  return 0;
}

void K_linux::forEachModule(void (*visit)(const ModuleInfo& module, void* context), void* context) {
  std::pair<void (*)(const ModuleInfo&, void*), void*> call(visit, context);
  ::dl_iterate_phdr(visitModule, &call);
}

const K_linux::SystemInfo& K_linux::systemInfo() {
  prepareSystemInfo();
  return gSystemInfo;
}

// Asks for the calling thread's affinity; 0 means the query failed or none of the first 64
// processors is allowed.
uint64_t K_linux::activeProcessorMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) mask |= uint64_t(1) << i;
  return mask;
}

int64_t K_linux::nowSeconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec);
}

// Stays 0 until the system information is prepared, and does not follow a later daylight saving
// change.
int64_t K_linux::localTimeOffsetSeconds() { return gUtcOffset; }
