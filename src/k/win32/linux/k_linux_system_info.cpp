// The machine's name, kernel, graphics devices, CUDA devices and the
// process's descriptors, as the system reports them.
#include "k/win32/linux/k_linux_system_info.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// A file that is missing or cannot be read gives an empty string, not an error. The newline is
// dropped, so callers can compare the text directly.
std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A hexadecimal sysfs id ("0x8086"); -1 when missing or malformed.
int hexId(const std::string& path) {
  std::string text = firstLine(path);
  if (text.empty()) return -1;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 16);
  // strtol in base 16 accepts the "0x" prefix: "0x8086" gives 32902. If end still points at the
  // start, no digit was read.
  return end && end != text.c_str() && value >= 0 && value <= 0xFFFF ? static_cast<int>(value) : -1;
}

// "card" and digits only.
int cardNumber(const std::string& name) {
  // The size check refuses a bare "card", so atoi below has at least one digit to read.
  // "card0-HDMI-A-1" passes here and fails the digit test.
  if (name.size() <= 4 || name.compare(0, 4, "card") != 0) return -1;
  if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  return std::atoi(name.c_str() + 4);
}

}  // namespace

bool K_linux::computerName(std::string* out) {
  char name[256] = {};
  // One byte less than the buffer is offered, so the last zero still ends a name that was cut
  // without a terminator.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return false;
  *out = std::string(name).substr(0, 15);
  return true;
}

void K_linux::releaseNumbers(const std::string& release, int* major, int* minor, int* build) {
  int* parts[3] = {major, minor, build};
  // All three are cleared first, since the loop below may stop before it reaches the later ones.
  for (int* part : parts) *part = 0;
  size_t at = 0;
  for (int* part : parts) {
    if (at >= release.size() || release[at] < '0' || release[at] > '9') break;
    int value = 0;
    // The bound keeps value at 999999999 or less, which fits an int. Digits beyond it stay unread,
    // and as they are not a dot the parse ends there.
    while (at < release.size() && release[at] >= '0' && release[at] <= '9' && value < 100000000)
      value = value * 10 + (release[at++] - '0');
    *part = value;
    if (at >= release.size() || release[at] != '.') break;
    ++at;
  }
}

bool K_linux::kernelRelease(KernelRelease* out) {
  struct utsname names;
  if (uname(&names) != 0) return false;
  out->system = names.sysname;
  out->release = names.release;
  out->version = names.version;
  releaseNumbers(out->release, &out->major, &out->minor, &out->build);
  return true;
}

std::vector<K_linux::DrmCard> K_linux::drmCards(const std::string& classFolder) {
  // The number travels with each card because readdir gives no useful order and sorting by name
  // would put card10 before card2.
  std::vector<std::pair<int, DrmCard>> found;
  if (DIR* dir = opendir(classFolder.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      int number = cardNumber(name);
      if (number < 0) continue;
      DrmCard card;
      card.name = name;
      card.sysfsPath = classFolder + "/" + name;
      std::string device = card.sysfsPath + "/device";
      card.vendor = hexId(device + "/vendor");
      card.device = hexId(device + "/device");
      card.bootVga = firstLine(device + "/boot_vga") == "1";
      char target[4096];
      // readlink adds no terminator, so the text is built from the returned length. A target
      // ending in "/drivers/i915" gives "i915"; one without a slash is kept whole, as npos + 1 is
      // 0.
      ssize_t n = readlink((device + "/driver").c_str(), target, sizeof target - 1);
      if (n > 0) {
        std::string link(target, static_cast<size_t>(n));
        card.driver = link.substr(link.find_last_of('/') + 1);
      }
      found.emplace_back(number, card);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DrmCard> cards;
  for (auto& entry : found) cards.push_back(entry.second);
  return cards;
}

int K_linux::openDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (struct dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  // The listing's own descriptor is not one of the process's.
  return count - 1;
}

bool K_linux::cudaDevices(int* outCount, std::vector<CudaDevice>* out) {
  *outCount = 0;
  out->clear();
  void* library = dlopen("libcuda.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  using InitFn = int (*)(unsigned);
  using CountFn = int (*)(int*);
  using GetFn = int (*)(int*, int);
  using NameFn = int (*)(char*, int, int);
  auto init = reinterpret_cast<InitFn>(dlsym(library, "cuInit"));
  auto count = reinterpret_cast<CountFn>(dlsym(library, "cuDeviceGetCount"));
  auto get = reinterpret_cast<GetFn>(dlsym(library, "cuDeviceGet"));
  auto name = reinterpret_cast<NameFn>(dlsym(library, "cuDeviceGetName"));
  int devices = 0;
  // The order matters: the entry points are checked before use, and cuInit has to succeed before
  // any other CUDA call.
  bool counted = init && count && init(0) == 0 && count(&devices) == 0 && devices >= 0;
  if (counted) {
    *outCount = devices;
    // A skipped device still counts in outCount, so the list can be shorter than the count. The
    // stored index is the driver's own number, not the position in the list.
    for (int i = 0; i < devices && get && name; ++i) {
      int device = 0;
      char text[257] = {};
      if (get(&device, i) != 0 || name(text, 256, device) != 0) continue;
      out->push_back({i, text});
    }
  }
  // A driver that started may run threads of its own: it stays loaded.
  return counted;
}
