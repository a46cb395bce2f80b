// Named semaphores on sem_open; the list of names from the folder where the
// system keeps them.
#include "os/os_named_semaphore.h"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Wraps a sem_t pointer, held as void* so that semaphore.h stays out of the header, in an object
// that owns at most one open handle. open() or a move fills the handle, the count operations work
// on it and report failure when it is null, and close() or the destructor gives it up. The free
// functions need no handle: they go by name, and the listing and the age read /dev/shm directly.
sem_t* asSem(void* handle) { return static_cast<sem_t*>(handle); }

bool validName(const std::string& name) {
  // "/job" passes; "/", "job" and "/a/b" do not.
  return name.size() > 1 && name.size() < 250 && name[0] == '/' && name.find('/', 1) == std::string::npos;
}

}  // namespace

Os::NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

Os::NamedSemaphore& Os::NamedSemaphore::operator=(NamedSemaphore&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Os::NamedSemaphore::~NamedSemaphore() { close(); }

int Os::NamedSemaphore::open(const std::string& name, bool create) {
  // The old handle goes first, so after any failure below the object is closed, not still on its
  // former semaphore.
  close();
  if (!validName(name)) return EINVAL;
  // Without O_EXCL an existing semaphore is opened as it stands and keeps its count; the mode and
  // the 0 apply only to a new one.
  sem_t* sem = create ? ::sem_open(name.c_str(), O_CREAT | O_CLOEXEC, 0600, 0u) : ::sem_open(name.c_str(), 0);
  if (sem == SEM_FAILED) return errno ? errno : EINVAL;
  handle_ = sem;
  return 0;
}

void Os::NamedSemaphore::close() {
  if (handle_) ::sem_close(asSem(handle_));
  handle_ = nullptr;
}

int Os::NamedSemaphore::post() {
  if (!handle_) return EBADF;
  return ::sem_post(asSem(handle_)) == 0 ? 0 : errno;
}

bool Os::NamedSemaphore::tryWait() {
  if (!handle_) return false;
  for (;;) {
    if (::sem_trywait(asSem(handle_)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool Os::NamedSemaphore::timedWait(int milliseconds) {
  if (!handle_) return false;
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  // An absolute deadline, so a retry after EINTR does not lengthen the wait. At 100 s and
  // 700000000 ns, 1500 ms gives ns = 2200000000, carried over to 102 s and 200000000 ns.
  long long ns = deadline.tv_nsec + (milliseconds > 0 ? milliseconds : 0) * 1000000LL;
  deadline.tv_sec += time_t(ns / 1000000000LL);
  deadline.tv_nsec = long(ns % 1000000000LL);
  // The monotonic clock: setting the wall clock neither ends a wait early
  // nor makes it last for ever.
  for (;;) {
    if (::sem_clockwait(asSem(handle_), CLOCK_MONOTONIC, &deadline) == 0) return true;
    if (errno != EINTR) return false;
  }
}

int Os::NamedSemaphore::value() const {
  int count = -1;
  if (!handle_ || ::sem_getvalue(asSem(handle_), &count) != 0) return -1;
  return count;
}

int Os::unlinkNamedSemaphore(const std::string& name) {
  if (!validName(name)) return EINVAL;
  return ::sem_unlink(name.c_str()) == 0 ? 0 : errno;
}

std::vector<std::string> Os::namedSemaphores() {
  std::vector<std::string> names;
  DIR* dir = ::opendir("/dev/shm");
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // "sem.job" is listed as "/job"; a bare "sem." has no name and is skipped.
    if (std::strncmp(entry->d_name, "sem.", 4) == 0 && entry->d_name[4])
      names.push_back("/" + std::string(entry->d_name + 4));
  }
  ::closedir(dir);
  return names;
}

double Os::namedSemaphoreAgeSeconds(const std::string& name) {
  if (name.size() < 2 || name[0] != '/') return -1;
  struct stat st;
  if (::stat(("/dev/shm/sem." + name.substr(1)).c_str(), &st) != 0) return -1;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  double age = double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
  // A wall clock set back can make the age negative; 0 keeps -1 free to mean that there is no
  // semaphore.
  return age < 0 ? 0 : age;
}
