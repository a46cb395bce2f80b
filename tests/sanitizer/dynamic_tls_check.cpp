// LeakSanitizer's checker against threads whose dynamic TLS block (that of a
// library opened with dlopen) starts 16 bytes past a page boundary.
//
// GCC 12's runtime takes such a block for one of glibc 2.19's, reads the two
// words before it as the block's size and start, and gets the allocator's own
// chunk header instead: the checker is handed a range near address zero and
// dies with "Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
// error". The GUI hit it about once in a hundred ends, on the main thread's
// block of LLVM (loaded by Mesa's driver). The sanitizer tests run with
// intercept_tls_get_addr=0 (tests/CMakeLists.txt), so that the checker keeps
// no record of these blocks; it still reaches them through glibc's own
// pointers, which is what the second half of this check shows.
//
// Each thread, the main one too, takes blocks of the library's TLS size until the allocator's
// next one starts 16 bytes past a page, then reaches the library's block,
// which glibc's malloc places there, and hands the library a block that only
// the library's thread-local pointer holds. With the threads alive, a leak
// check must end and report nothing.
//
//   dynamic_tls_check LIBRARY [THREADS]
// Exit 0 when the check passed, 1 when it found leaks, 77 when no block could
// be placed (an allocator that no longer hands out blocks in steps).
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Touch = void* (*)();
using Hold = void (*)(void*);
using Take = void* (*)();

Touch gTouch = nullptr;
Hold gHold = nullptr;
Take gTake = nullptr;
size_t gBlockSize = 0;
pthread_barrier_t gBarrier;
std::atomic<int> gPlaced{0};
constexpr size_t kHeldSize = 1000;
constexpr int kMaxProbes = 100000;

struct Search {
  const char* name;
  size_t size;
};

// The size of the library's TLS segment: glibc allocates exactly that.
int findTlsSize(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, search->name)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_TLS) search->size = info->dlpi_phdr[i].p_memsz;
  return 1;
}

// Places the calling thread's block of the library and hands the library a
// block of its own to hold.
void placeAndHold(std::vector<void*>* probes) {
  // Successive blocks of one size come in equal steps from the thread's own
  // cache: stop where the next one would start 16 bytes past a page.
  probes->reserve(kMaxProbes + 1);
  uintptr_t last = reinterpret_cast<uintptr_t>(std::malloc(gBlockSize));
  probes->push_back(reinterpret_cast<void*>(last));
  for (int i = 0; i < kMaxProbes; ++i) {
    uintptr_t next = reinterpret_cast<uintptr_t>(std::malloc(gBlockSize));
    probes->push_back(reinterpret_cast<void*>(next));
    uintptr_t step = next - last;
    last = next;
    if ((next + step) % 4096 == 16) break;
  }
  if (reinterpret_cast<uintptr_t>(gTouch()) % 4096 == 16) gPlaced.fetch_add(1);
  gHold(std::malloc(kHeldSize));
}

void* run(void* probes) {
  placeAndHold(static_cast<std::vector<void*>*>(probes));
  pthread_barrier_wait(&gBarrier);
  // Held until the main thread's leak check is over.
  pthread_barrier_wait(&gBarrier);
  std::free(gTake());
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dynamic_tls_check LIBRARY [THREADS]\n");
    return 2;
  }
  const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  gTouch = reinterpret_cast<Touch>(dlsym(library, "corvelTouchThreadLocal"));
  gHold = reinterpret_cast<Hold>(dlsym(library, "corvelHoldInThreadLocal"));
  gTake = reinterpret_cast<Take>(dlsym(library, "corvelTakeFromThreadLocal"));
  std::string base(argv[1]);
  base = base.substr(base.find_last_of('/') + 1);
  Search search{base.c_str(), 0};
  dl_iterate_phdr(findTlsSize, &search);
  if (!gTouch || !gHold || !gTake || search.size == 0) {
    std::fprintf(stderr, "%s: no thread-local block or functions\n", argv[1]);
    return 2;
  }
  gBlockSize = search.size;
  pthread_barrier_init(&gBarrier, nullptr, static_cast<unsigned>(threads + 1));
  std::vector<pthread_t> ids(static_cast<size_t>(threads));
  // The main thread's own block as well, as the GUI's was.
  std::vector<std::vector<void*>> probes(static_cast<size_t>(threads + 1));
  for (int i = 0; i < threads; ++i)
    pthread_create(&ids[static_cast<size_t>(i)], nullptr, run, &probes[static_cast<size_t>(i)]);
  placeAndHold(&probes.back());
  pthread_barrier_wait(&gBarrier);
  const int placed = gPlaced.load();
  std::printf("%d of %d threads have their %zu-byte thread-local block 16 bytes past a page\n", placed, threads + 1,
              gBlockSize);
  std::fflush(stdout);
  int leaks = placed > 0 ? __lsan_do_recoverable_leak_check() : 0;
  pthread_barrier_wait(&gBarrier);
  for (pthread_t id : ids) pthread_join(id, nullptr);
  std::free(gTake());
  for (auto& list : probes)
    for (void* block : list) std::free(block);
  if (placed == 0) {
    std::printf("no block could be placed: nothing checked\n");
    return 77;
  }
  if (leaks) {
    std::printf("the leak check reported blocks held by the library's thread-local pointers\n");
    return 1;
  }
  std::printf("the leak check ended and found every block the threads' library pointers hold\n");
  return 0;
}
