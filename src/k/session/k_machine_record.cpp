// The machine id record: processor fields read with CPUID, and the system's
// machine id. The id is kept stable on one machine; the program's prefix keeps
// its digest from matching any other program's use of the same id.
#include "k/session/k_machine_record.h"

#include <cctype>
#include <cstring>
#include <fstream>

#include "k/platform/k_folders.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "os/os_random.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

void putWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, 4); }

// The per-core fields (the APIC id in leaf 1's EBX) stay out: the id must not
// depend on the core the program runs on.
void fillProcessor(uint8_t* record) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  unsigned maxBasic = __get_cpuid_max(0, nullptr);
  unsigned maxExtended = __get_cpuid_max(0x80000000u, nullptr);
  if (maxBasic >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    const uint8_t id[9] = {uint8_t(a & 0xF),         uint8_t((a >> 4) & 0xF),  uint8_t((a >> 8) & 0xF),
                           uint8_t((a >> 12) & 0x3), uint8_t((a >> 16) & 0xF), uint8_t((a >> 20) & 0xFF),
                           uint8_t(b & 0xFF),        uint8_t(maxBasic),        uint8_t(maxExtended)};
    std::memcpy(record, id, sizeof id);
    putWord(record + 12, c);
    putWord(record + 16, d);
  }
  if (maxBasic >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    putWord(record + 20, b);
    putWord(record + 24, c);
  }
  if (maxExtended >= 0x80000004u) {
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
      uint32_t words[4] = {a, b, c, d};
      std::memcpy(record + 28 + 16 * leaf, words, 16);
    }
  }
#else
  (void)record;
#endif
}

// An id is a line of letters and digits (a hexadecimal one, on a system that
// keeps one); blank or other files do not count.
std::string usableId(const std::string& line) {
  std::string id;
  for (char ch : line) {
    if (std::isspace(static_cast<unsigned char>(ch))) continue;
    if (!std::isalnum(static_cast<unsigned char>(ch))) return std::string();
    id += ch;
  }
  return id.size() >= 16 && id.size() <= 128 ? id : std::string();
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Made once per user and kept, for systems without a machine id.
std::string keptUserId() {
  std::string path = K_folders::inUserFolder(u"corvel3d-files/machine-id").toStdString();
  std::string id = usableId(firstLine(path));
  if (!id.empty() || K_folders::makeUserFolders() != Ok) return id;
  uint8_t bytes[16];
  if (Os::randomBytes(bytes, sizeof bytes) != 0) return id;
  static const char digits[] = "0123456789abcdef";
  for (uint8_t byte : bytes) id += {digits[byte >> 4], digits[byte & 15]};
  // O_EXCL: when another run made it first, its id is the one to use.
  int fd = -1;
  if (Os::createNew(path, 0600, &fd) != 0) return usableId(firstLine(path));
  std::string text = id + "\n";
  bool written = Os::writeAll(fd, text.data(), text.size()) == 0;
  Os::closeFd(fd);
  return written ? id : std::string();
}

}  // namespace

std::string K_machineRecord::firstMachineId(const char* const* pathnames, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::string id = usableId(firstLine(pathnames[i]));
    if (!id.empty()) return id;
  }
  return std::string();
}

std::u16string K_machineRecord::identityText() {
  static const char* const systemIds[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
  std::string id = firstMachineId(systemIds, std::size(systemIds));
  if (id.empty()) id = keptUserId();
  std::string text = "corvel3d-machine:" + id;
  return std::u16string(text.begin(), text.end());
}

void K_machineRecord::fill(uint8_t record[Size]) {
  std::memset(record, 0, Size);
  fillProcessor(record);
  std::u16string identity = identityText();
  size_t units = std::min(identity.size(), IdentityUnits);
  std::memcpy(record + IdentityOffset, identity.data(), units * sizeof(char16_t));
}
