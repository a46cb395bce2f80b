// Peak memory of hostile file reads: an effects file of about 50 KB whose
// parts.txt inflates to 50 MB of tabs, a 10 MB CSV of five million one-cell
// rows, and one 10 MB line. Each is read as an import by a process of its own
// (the program run again with --read), so one read's peak does not hide
// another's, and the outcome (rows and cells read, or the error) and that
// process's peak resident memory are printed. BUDGET_MB sets the read budget (default: the program's own);
// LIMIT_MB limits each reading process's address space to what it holds and
// that much more.
//   corvel_read_budget_bench [BUDGET_MB [LIMIT_MB]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/addressing/vey_import_readers.h"
#include "k/files/k_zip_archive.h"
#include "k/platform/k_platform_api.h"
#include "os/os_mmap.h"
#include "os/os_process.h"
#include "u/text/u_string.h"
#include "u/value/u_read_budget.h"

namespace {

// The platform base alone: files read from the disk.
class FilePlatform : public K_platformApi {};

std::u16string wide(const std::string& s) { return U_string::fromUtf8String(s); }

std::string statusLine(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return line.substr(std::string(key).size());
  return "?";
}

// The reading process: one import, its outcome and its peak.
int readOne(const std::string& path, uint64_t budgetMb, uint64_t limitMb) {
  if (limitMb && Os::limitAddressSpaceRoom(limitMb << 20) != 0) return 2;
  if (budgetMb) U::setReadBudgetBytes(budgetMb << 20);
  K_platformApi* platform = new FilePlatform();
  uint64_t budget = U::readBudgetBytes();
  Vey_functions::Vey_importSources sources;
  Vey_functions::ImportResult result;
  int status = Vey_functions::readImportFile(platform, sources, wide(path).c_str(), 0, Vey_functions::ImportParts,
                                             nullptr, false, &result);
  std::string error = U_string::toUtf8String(result.error.c_str(), result.error.size());
  uint32_t rows = result.rows.isArray() ? result.rows.length() : 0;
  uint64_t cells = 0;
  for (uint32_t r = 0; r < rows; ++r) cells += result.rows[int(r)].length();
  std::printf("  %-10s budget %5llu MB  status %d  rows %7u  cells %8llu  peak resident%s  %s\n",
              std::filesystem::path(path).filename().c_str(), static_cast<unsigned long long>(budget >> 20), status,
              rows, static_cast<unsigned long long>(cells), statusLine("VmHWM:").c_str(), error.c_str());
  K_platformApi::releasePlatform(&platform);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--read")
    return readOne(argv[2], std::strtoull(argv[3], nullptr, 10), std::strtoull(argv[4], nullptr, 10));
  std::string budgetMb = argc > 1 ? argv[1] : "0", limitMb = argc > 2 ? argv[2] : "0";

  std::string folder = (std::filesystem::temp_directory_path() / "corvel_read_budget_bench").string();
  std::filesystem::create_directories(folder);
  {
    K_platformApi* platform = new FilePlatform();
    K_zipArchive zip(platform, wide(folder + "/tabs.fdb").c_str());
    const std::string version = std::string("3.1", 3) + '\0', tabs(50'000'000, '\t');
    zip.writeEntry(reinterpret_cast<const uint8_t*>(version.data()), uint32_t(version.size()), u"version.txt", false);
    zip.writeEntry(reinterpret_cast<const uint8_t*>(tabs.data()), uint32_t(tabs.size()), u"parts.txt", false);
    K_platformApi::releasePlatform(&platform);
    std::ofstream rows(folder + "/rows.csv", std::ios::binary);
    for (int i = 0; i < 5'000'000; ++i) rows << "a\n";
    std::ofstream(folder + "/line.txt", std::ios::binary) << "name\n" << std::string(10'000'000, '\t');
  }
  std::printf("effects file of %ju bytes; limit %s MB\n",
              std::uintmax_t(std::filesystem::file_size(folder + "/tabs.fdb")), limitMb.c_str());
  for (const char* name : {"tabs.fdb", "rows.csv", "line.txt"}) {
    std::string output;
    int exitCode = 0;
    int error = Os::runCollectingOutput({argv[0], "--read", folder + "/" + name, budgetMb, limitMb}, 1 << 16, &output,
                                        &exitCode);
    std::printf("%s", output.c_str());
    if (error || exitCode) std::printf("  %-10s the reading process failed (%d, exit %d)\n", name, error, exitCode);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
