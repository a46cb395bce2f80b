// What the platform tells about the machine: the order of displays and the
// automatic scale factor, the graphics devices read from a sysfs-like
// folder, the system and process maps, and the processor's identification.
#include <catch.hpp>

#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "child_process.h"
#include "gl_test_support.h"
#include "k/k_test_support.h"
#include "k/session/k_machine_record.h"
#include "k/session/k_session_log.h"
#include "k/util/k_fireworks_util.h"
#include "k/util/log_lines.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_system_info.h"
#include "k/win32/linux/k_linux_system_info.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace fs = std::filesystem;

namespace {

// Checks small functions with tables of literal input, and the platform's maps against what the
// same machine answers through uname, gethostname and /sys. Displays are compared as printed text,
// so one string covers order, number type and flags. Two inputs are made up so that the outcome
// does not depend on the machine: a folder laid out like /sys/class/drm and processor leaves held
// in a map. Cases that want no display clear DISPLAY before they construct a platform; the one
// that asks for a GL context does so in a child process, which hands its findings back as facts in
// its error output.
std::string printed(const U_val& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// A display prints as [left top width height primary], with the four numbers as floating point:
// 1920 shows as 1920.0. The expected strings in the tables depend on that form.
std::string printedDisplays(const std::vector<K_display>& displays) { return printed(displaysValue(displays)); }

// Only fixes the constructor arguments. It does nothing about the display itself, so a case that
// wants none has to clear DISPLAY first.
struct HeadlessPlatform : K_win32Platform {
  HeadlessPlatform() : K_win32Platform(-1, -1) {}
};

// The stream is a temporary, so it is flushed and closed when the statement ends and the text is
// on disk before the code under test reads it.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

// The order looks at the left edge alone and keeps ties as found: in the third row the display
// with top 500 stays ahead of the one with top 0. Duplicates are judged by left and top together,
// so those two both survive, while two displays at 0,0 collapse into the first.
TEST_CASE("Displays are ordered by their left edge and one origin counts once", "[win32][system]") {
  struct Case {
    const char* what;
    std::vector<K_display> found;
    const char* ordered;
  };
  // clang-format off
  const Case cases[] = {
      {"a second display left of the primary comes first",
       {{0, 0, 1920, 1040, true}, {-1920, 0, 1920, 1080, false}},
       "[[-1920.0 0.0 1920.0 1080.0 false] [0.0 0.0 1920.0 1040.0 true]]"},
      {"two monitors with the same origin give one display, the first found",
       {{0, 0, 1920, 1080, true}, {0, 0, 1280, 1024, false}},
       "[[0.0 0.0 1920.0 1080.0 true]]"},
      {"the same left edge with another top is another display, in the order found",
       {{0, 500, 800, 600, false}, {0, 0, 800, 500, true}, {800, 0, 800, 600, false}},
       "[[0.0 500.0 800.0 600.0 false] [0.0 0.0 800.0 500.0 true] [800.0 0.0 800.0 600.0 false]]"},
      {"none", {}, "[]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(printedDisplays(orderDisplays(c.found)) == c.ordered);
  }
}

TEST_CASE("Monitors become work areas, with a primary one, or the screen without monitors", "[win32][system]") {
  using Monitor = K_linuxDisplay::Monitor;
  // Ends at x 1920 and is 40 pixels shorter than the first monitor, which it clips from 1080 to
  // 1040. Its overlap with the monitor that begins at x 1920 is empty, and an empty overlap must
  // leave that monitor whole instead of giving a display without area.
  const Monitor panel{0, 0, 1920, 1040, false};
  const Monitor elsewhere{5000, 5000, 10, 10, false};
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    // Null when no work area is published; the monitors are then taken at their full size.
    const Monitor* workArea;
    const char* displays;
  };
  // clang-format off
  const Case cases[] = {
      {"no monitors: the screen", {}, nullptr, "[[0.0 0.0 1280.0 1024.0 true]]"},
      {"none marked primary: the first is",
       {{1920, 0, 1280, 1024, false}, {0, 0, 1920, 1080, false}}, nullptr,
       "[[1920.0 0.0 1280.0 1024.0 true] [0.0 0.0 1920.0 1080.0 false]]"},
      {"the marked one stays primary",
       {{1920, 0, 1280, 1024, false}, {0, 0, 1920, 1080, true}}, nullptr,
       "[[1920.0 0.0 1280.0 1024.0 false] [0.0 0.0 1920.0 1080.0 true]]"},
      {"a published work area clips each monitor",
       {{0, 0, 1920, 1080, true}, {1920, 0, 1280, 1024, false}}, &panel,
       "[[0.0 0.0 1920.0 1040.0 true] [1920.0 0.0 1280.0 1024.0 false]]"},
      {"a work area beside every monitor leaves them whole",
       {{0, 0, 1920, 1080, true}}, &elsewhere, "[[0.0 0.0 1920.0 1080.0 true]]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    // The screen size in the last two arguments becomes the answer only when the monitor list is
    // empty; the other rows pass it too and must not be affected by it.
    CHECK(printedDisplays(displaysOfMonitors(c.monitors, c.workArea, 1280, 1024)) == c.displays);
  }
}

// A side in points is pixels * 72 / dots per inch. 1040 pixels at 192 give 390 points, and 390 /
// 576 is 0.677; at 96 they give 780, whose 1.354 is cut to 1. The 480 pixels at 288 give 120
// points, and 0.208 is raised to 0.5. Without any probe the factor is 1.
TEST_CASE("The automatic scale is the smallest client side in points over 576, within 0.5 and 1", "[win32][system]") {
  struct Case {
    std::vector<K_displayProbe> probes;
    double factor;
  };
  // clang-format off
  const Case cases[] = {
      {{{1920, 1040, 96}}, 1.0},                    // 1440 x 780 points
      {{{1920, 1040, 192}}, 390.0 / 576.0},         // 0.677
      {{{1920, 1040, 96}, {1920, 1040, 192}}, 390.0 / 576.0},  // the smallest display counts
      {{{640, 480, 288}}, 0.5},                     // 120 points: never below a half
      {{}, 1.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.probes.size());
    CHECK(pixelsPerInchScaleFactor(c.probes) == Approx(c.factor));
  }
  // The table writes this expectation as a quotient; here the same input is held against a plain
  // decimal.
  CHECK(pixelsPerInchScaleFactor({{1920, 1040, 192}}) == Approx(0.677).epsilon(0.001));
}

// The two calls report the lack of a display differently: the getter falls back to 1.0, while the
// computing call returns a non-zero status and leaves the caller's variable alone.
TEST_CASE("Without a display there are no displays and the scale stays 1", "[win32][system]") {
  unsetenv("DISPLAY");
  HeadlessPlatform platform;
  U_val displays(false, platform.displays());
  CHECK(printed(displays) == "[]");
  CHECK(platform.automaticPixelsPerInchScaleFactor() == 1.0);
  // 0.25 is below the smallest scale the computation can give, so finding it unchanged proves that
  // the failed call wrote nothing.
  double factor = 0.25;
  CHECK(platform.computeAutomaticPixelsPerInchScaleFactor(&factor) == 1);
  CHECK(factor == 0.25);
}

TEST_CASE("Kernel releases give three numbers", "[win32][system]") {
  struct Case {
    const char* release;
    int major, minor, build;
  };
  // clang-format off
  const Case cases[] = {
      {"6.1.0-13-amd64", 6, 1, 0}, {"5.15", 5, 15, 0}, {"4.19.260-foo.1", 4, 19, 260},
      {"", 0, 0, 0}, {"abc", 0, 0, 0}, {"7", 7, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.release);
    // Starting at -1 shows that parts absent from the text are really written as 0: "5.15" must
    // set the build to 0, not skip it. Reading stops at the first text that does not continue the
    // number, so the 13 in "6.1.0-13-amd64" is not taken for a build.
    int major = -1, minor = -1, build = -1;
    K_linux::releaseNumbers(c.release, &major, &minor, &build);
    CHECK(major == c.major);
    CHECK(minor == c.minor);
    CHECK(build == c.build);
  }
}

TEST_CASE("Graphics cards become display-device maps in card order", "[win32][system]") {
  fs::path drm = fs::path(newScratchFolder()) / "drm";
  writeFile(drm / "card0/device/vendor", "0x8086\n");
  writeFile(drm / "card0/device/device", "0x46a6\n");
  writeFile(drm / "card0/device/boot_vga", "1\n");
  fs::create_directories(drm / "drivers/i915");
  // The target is made absolute because a relative one would be resolved from the folder that
  // holds the link, card0/device. The driver's name is the last part of the target, i915.
  fs::create_symlink(fs::absolute(drm / "drivers/i915"), drm / "card0/device/driver");
  // A card without a device folder must still be listed, with an empty DeviceID. Its number also
  // tells the two sort orders apart: as text, card10 would come before card2.
  fs::create_directories(drm / "card10");
  writeFile(drm / "card2/device/vendor", "0x10de\n");
  writeFile(drm / "card2/device/device", "0x1c82\n");
  writeFile(drm / "card2/device/boot_vga", "0\n");
  // A connector and a render node sit beside the cards in such a folder. Neither is a card, so the
  // list below must have three entries, not five.
  fs::create_directories(drm / "card0-HDMI-A-1");
  fs::create_directories(drm / "renderD128");

  // These strings come back in card0's map under other keys: the renderer as DeviceString, the
  // version as DriverVersion and the vendor as ProviderName.
  U_val glInfo = U_val::newMap({U_val(S::GL_VENDOR_.get()), U_val::newText(u"Intel"), U_val(S::GL_RENDERER_.get()),
                                U_val::newText(u"Mesa Intel(R) Graphics"), U_val(S::GL_VERSION_.get()),
                                U_val::newText(u"4.6 (Core Profile) Mesa 22.3.6")});
  U_val primary;
  U_val devices = displayDevicesValue(drm.string(), glInfo, &primary);
  U_array* list = devices.getArrayZ();
  REQUIRE(list->length() == 3);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < list->length(); ++i)
    names.push_back(U_val(list->valAtIndex(i).getMapZ()->wcsAtKey(S::DeviceName.get())).toStdString());
  CHECK((names == std::vector<std::string>{"card0", "card2", "card10"}));

  U_map* card0 = list->valAtIndex(0).getMapZ();
  CHECK(U_val(card0->wcsAtKey(S::DeviceString.get())).toStdString() == "Mesa Intel(R) Graphics");
  int32_t flags = 0;
  CHECK(card0->intAtKeyPermissive(S::StateFlags.get(), &flags) == Ok);
  // The boot card has 4 more than card2 below, whose boot_vga is 0 and whose flags are 1.
  CHECK(flags == 5);
  // The identifier is built from the two sysfs files: the 0x prefix and the newline are dropped
  // and the digits turned to upper case, so 0x46a6 becomes 46A6.
  CHECK(U_val(card0->wcsAtKey(S::DeviceID.get())).toStdString() == "PCI\\VEN_8086&DEV_46A6");
  CHECK(U_val(card0->wcsAtKey(S::DeviceKeyName.get())).toStdString() == (drm / "card0").string());
  U_map* registry = card0->mapAtKey(S::DeviceRegistryData.get());
  REQUIRE(registry);
  CHECK(U_val(registry->wcsAtKey(S::OpenGLDriverName.get())).toStdString() == "i915");
  CHECK(U_val(registry->wcsAtKey(S::DriverVersion.get())).toStdString() == "4.6 (Core Profile) Mesa 22.3.6");
  CHECK(U_val(registry->wcsAtKey(S::ProviderName.get())).toStdString() == "Intel");
  // Facts the folder and the GL strings cannot supply are left out of the map, so a reader sees an
  // undefined value and not an empty text.
  for (U_symbol* key : {S::OpenGLDriverNameSave.get(), S::UserModeDriverName.get(), S::DriverDate.get(),
                        S::DriverDesc.get(), U::internSymbol(u"HardwareInformation.AdapterString")})
    CHECK(registry->valAtKey(key).isUndefined());

  U_map* card2 = list->valAtIndex(1).getMapZ();
  CHECK(card2->intAtKeyPermissive(S::StateFlags.get(), &flags) == Ok);
  CHECK(flags == 1);
  CHECK(U_val(card2->wcsAtKey(S::DeviceID.get())).toStdString() == "PCI\\VEN_10DE&DEV_1C82");
  // card2 has no driver link: its registry map is still made, just without the driver's name.
  CHECK(card2->mapAtKey(S::DeviceRegistryData.get())->valAtKey(S::OpenGLDriverName.get()).isUndefined());
  U_map* card10 = list->valAtIndex(2).getMapZ();
  CHECK(U_val(card10->wcsAtKey(S::DeviceID.get())).toStdString() == "");

  // Compares addresses: the primary device is the very map in the list, not a copy with equal
  // content.
  REQUIRE(primary.getMapZ() == card0);

  // Without GL strings and without cards.
  U_val none = displayDevicesValue((drm / "missing").string(), U_val(), &primary);
  CHECK(printed(none) == "[]");
  // The variable still held card0 from the first call, so this shows that it is reset when no card
  // is found.
  CHECK(primary.isUndefined());
}

TEST_CASE("The system information map has every key, and reading it stops nothing", "[win32][system]") {
  unsetenv("DISPLAY");
  HeadlessPlatform platform;
  LogCapture log;
  U_val info;
  platform.systemInfo(&info);
  U_map* map = info.getMapZ();
  REQUIRE(map);

  // gethostname need not terminate a name it has to cut. The zeroed array and the byte held back
  // keep this a proper C string.
  char host[256] = {};
  REQUIRE(gethostname(host, sizeof host - 1) == 0);
  // The map holds at most 15 characters of the host name, so a longer one is compared by its
  // beginning.
  CHECK(U_val(map->wcsAtKey(S::computer_name.get())).toStdString() == std::string(host).substr(0, 15));
  U_val machine;
  K_sessionId::machineInfo(platform, &machine);
  CHECK(U_val(map->wcsAtKey(S::machine_id.get())).toStdString() == machine.toStdString());

  U_map* version = map->mapAtKey(S::version_info.get());
  REQUIRE(version);
  struct utsname names;
  REQUIRE(uname(&names) == 0);
  int major = 0, minor = 0, build = 0;
  K_linux::releaseNumbers(names.release, &major, &minor, &build);
  int32_t value = -1;
  CHECK(version->intAtKeyPermissive(S::dwMajorVersion.get(), &value) == Ok);
  CHECK(value == major);
  CHECK(version->intAtKeyPermissive(S::dwMinorVersion.get(), &value) == Ok);
  CHECK(value == minor);
  CHECK(version->intAtKeyPermissive(S::dwBuildNumber.get(), &value) == Ok);
  CHECK(value == build);
  // uname has no such fields. The keys are still present, with the unknown_value symbol, so that
  // the map keeps its full set.
  for (U_symbol* key : {S::dwPlatformId.get(), S::szCSDVersion.get(), S::wServicePackMajor.get(),
                        S::wServicePackMinor.get(), S::wSuiteMask.get(), S::wProductType.get(), S::wReserved.get()})
    CHECK(version->symbolAtKey(key) == S::unknown_value.get());

  // The devices of this machine's DRM folder; a primary one only when one
  // of them booted the machine.
  U_val primary;
  // Made without GL strings, so its maps may differ in content from the platform's. That is why
  // only the number of devices and the presence of a primary one are compared.
  U_val devices = displayDevicesValue("/sys/class/drm", U_val(), &primary);
  CHECK(map->arrayAtKey(S::display_devices.get())->length() == devices.getArrayZ()->length());
  CHECK(map->valAtKey(S::primary_display_device.get()).isDefined() == primary.isDefined());

  // Tried only after systemInfo has run, so this load cannot influence what the platform found.
  // The answer decides which expectation applies on this machine.
  void* cuda = dlopen("libcuda.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!cuda) {
    CHECK(printed(map->valAtKey(S::cuda_devices.get())) == "[]");
    std::vector<std::string> lines = logLineTexts(log.text());
    std::vector<std::string> cudaLines;
    for (const std::string& line : lines)
      if (line.find("CUDA") != std::string::npos || line.find("cuDevice") != std::string::npos)
        cudaLines.push_back(line);
    // A failed count is logged and then treated as zero devices. Both lines must appear once and
    // in this order; unrelated log lines were filtered out above.
    CHECK((cudaLines == std::vector<std::string>{"cuDeviceGetCount() failed", "CUDA device count: 0"}));
  } else {
    CHECK(map->arrayAtKey(S::cuda_devices.get()) != nullptr);
  }
}

TEST_CASE("The process information map without and with a master GL context", "[win32][system]") {
  unsetenv("DISPLAY");
  {
    HeadlessPlatform platform;
    U_val info;
    platform.processInfo(&info);
    U_map* map = info.getMapZ();
    REQUIRE(map);
    int32_t value = 0;
    for (U_symbol* key : {S::nvx_current_available_vidmem.get(), S::nvx_eviction_count.get(),
                          S::nvx_evicted_memory.get(), S::min_wss.get(), S::max_wss.get()}) {
      INFO(U_val(key).toStdString());
      CHECK(map->intAtKeyPermissive(key, &value) == Ok);
      // Without a master context the three NVX values read -1, and so do both working set limits:
      // the keys stay present and the number says that nothing is known.
      CHECK(value == -1);
    }
    CHECK(map->intAtKeyPermissive(S::handle_count.get(), &value) == Ok);
    // Standard input, output and error at least; the count is the system's.
    CHECK(value >= 3);
    // The count is taken again here, so nothing between processInfo and this line may open or
    // close a descriptor, or the two numbers part.
    CHECK(value == K_linux::openDescriptorCount());
  }
  // Mesa offers no NVX memory information.
  ChildResult run = runInChild([] {
    HeadlessPlatform platform;
    // Asked before processInfo, so that the map is filled while a master context exists.
    printFact("master", !getMasterGlContext().isNull());
    U_val info;
    platform.processInfo(&info);
    U_map* map = info.getMapZ();
    for (U_symbol* key :
         {S::nvx_current_available_vidmem.get(), S::nvx_eviction_count.get(), S::nvx_evicted_memory.get()}) {
      // Starts at 0, so a key that is missing or holds no integer prints 0 and fails the parent's
      // comparison with -1.
      int32_t value = 0;
      map->intAtKeyPermissive(key, &value);
      printFact(U_val(key).toStdString(), std::to_string(value));
    }
    // Reading the memory figures may need the context made current; afterwards the thread must
    // have none current again.
    printFact("currentAfter", K_glContext::getCurrent(true).isNull());
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "master") == "1");
  CHECK(fact(lines, "nvx_current_available_vidmem") == "-1");
  CHECK(fact(lines, "nvx_eviction_count") == "-1");
  CHECK(fact(lines, "nvx_evicted_memory") == "-1");
  CHECK(fact(lines, "currentAfter") == "1");
}

#if defined(__x86_64__) || defined(__i386__)
TEST_CASE("The processor's identification matches what the kernel shows", "[win32][system]") {
  std::map<std::string, std::string> shown;
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  // The kernel prints one block per processor with an empty line after each, so the loop ends with
  // the first processor.
  while (std::getline(in, line) && !line.empty()) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = trimStdString(line.substr(0, colon));
    if (!shown.count(key)) shown[key] = trimStdString(line.substr(colon + 1));
  }
  K_cpuInfo cpu;
  readCpuInfo(&cpu);
  CHECK(std::string(cpu.vendor) == shown["vendor_id"]);
  // A virtual machine's kernel may show a brand of its own choosing (this
  // one's shows "AMD EPYC" where the processor reports another text): the
  // brand is read as the processor reports it, printable and whole.
  std::string brand = trimStdString(cpu.brand);
  CHECK(!brand.empty());
  CHECK(std::all_of(brand.begin(), brand.end(), [](char c) { return c >= 0x20 && c < 0x7F; }));
  // Only a warning, because a differing brand is legitimate under virtualization.
  if (brand != shown["model name"]) WARN("the kernel shows the brand " << shown["model name"] << ", CPUID " << brand);
  // The kernel shows family and model with their extended parts already added, in decimal, which
  // is how the record holds them.
  CHECK(std::to_string(cpu.family) == shown["cpu family"]);
  CHECK(std::to_string(cpu.model) == shown["model"]);
  CHECK(cpu.maxLeaf >= 1);
  CHECK(cpu.maxExtendedLeaf >= 0x80000000u);
}
#endif

TEST_CASE("Processor fields are read as the leaves give them", "[win32][system]") {
  using Leaves = std::map<uint32_t, std::array<uint32_t, 4>>;
  // Stands in for the processor instruction. The four words are eax, ebx, ecx, edx, and a leaf
  // missing from the map answers four zeros, so a section lists only the leaves that matter to it.
  auto readFrom = [](const Leaves& leaves) {
    K_cpuInfo cpu;
    readCpuInfoFrom(
        [&](uint32_t leaf, uint32_t words[4]) {
          auto found = leaves.find(leaf);
          for (int i = 0; i < 4; ++i) words[i] = found == leaves.end() ? 0 : found->second[size_t(i)];
        },
        &cpu);
    return cpu;
  };
  // "GenuineIntel" is ebx, edx, ecx: "Genu", "ineI", "ntel".
  const uint32_t genu = 0x756E6547, inei = 0x49656E69, ntel = 0x6C65746E;
  // "AuthenticAMD": "Auth", "enti", "cAMD".
  const uint32_t auth = 0x68747541, enti = 0x69746E65, camd = 0x444D4163;

  SECTION("family 6 gains the extended model; no hyper-threading forces one logical processor") {
    // Stepping 10, model 14, family 6, type 0, extended model 9.
    Leaves leaves = {{0, {0x16, genu, ntel, inei}},
                     {1, {0x000906EA, 0x00100800, 0x7FFAFBFF, 0xAFEBFBFF & ~(1u << 28)}},
                     {0x80000000u, {0x80000008u, 0, 0, 0}},
                     {0x80000001u, {0, 0, 0x121, 0x2C100800}},
                     {0x80000002u, {0x65746E49, 0x2952286C, 0, 0}}};
    K_cpuInfo cpu = readFrom(leaves);
    CHECK(std::string(cpu.vendor) == "GenuineIntel");
    CHECK(cpu.maxLeaf == 0x16);
    CHECK(cpu.stepping == 10);
    CHECK(cpu.family == 6);
    CHECK(cpu.fpuFamily == 6);
    CHECK(cpu.model == 0x9E);
    // Bit 28 of edx is clear in leaf 1, so the byte at bits 16 to 23 is forced from 0x10 to 1; the
    // remaining bits of ebx stay.
    CHECK(cpu.basicInfo == 0x00010800);
    CHECK(cpu.features2 == 0x7FFAFBFF);
    CHECK(cpu.extendedFeatures == 0x2C100800);
    CHECK(cpu.extendedFamily == 0);
    uint32_t features = 0xAFEBFBFF & ~(1u << 28);
    // Works out as 0x09E3F3FF. The extended features, 0x2C100800, are not mixed in for this
    // vendor.
    CHECK(cpu.mergedFeatures == (0x400000u | (features & 0x19A7F7FFu)));
    // Words hold their text lowest byte first: 0x65746E49 is "Inte" and 0x2952286C is "l(R)". The
    // zeros that follow end the string.
    CHECK(std::string(cpu.brand) == "Intel(R)");
    CHECK(cpu.maxExtendedLeaf == 0x80000008u);
  }
  SECTION("family 15 adds the extended family; AMD reads the extended signature") {
    // Family 15 + 8 = 23, model 1 + 0x70, stepping 2; extended leaf: model 15
    // and family 15 widened.
    Leaves leaves = {{0, {0x10, auth, camd, enti}},
                     {1, {0x00870F12, 0x00020800, 0, 0x178BFBFF}},
                     {0x80000000u, {0x80000001u, 0, 0, 0}},
                     {0x80000001u, {0x00870FF3, 0, 0, 0x2FD3FBFF}}};
    K_cpuInfo cpu = readFrom(leaves);
    CHECK(std::string(cpu.vendor) == "AuthenticAMD");
    CHECK(cpu.family == 23);
    CHECK(cpu.model == 0x71);
    CHECK(cpu.stepping == 2);
    CHECK(cpu.extendedStepping == 3);
    CHECK(cpu.extendedModel == 0x70 + 15);
    CHECK(cpu.extendedFamily == 0x87 + 15);
    CHECK(cpu.extendedFeatures == 0);
    // For this vendor the extended leaf's edx is merged in as well: 0x2FD3FBFF with 0x11C3F3FF
    // gives 0x3FD3FBFF.
    CHECK(cpu.mergedFeatures == (0x2FD3FBFFu | 0x400000u | (0x178BFBFFu & 0x19A7F7FFu)));
    // Hyper-threading reported: the logical processor count stays.
    CHECK(cpu.basicInfo == 0x00020800);
    // The highest extended leaf is 0x80000001, so the brand leaves, which begin at 0x80000002, are
    // not available.
    CHECK(std::string(cpu.brand).empty());
  }
  SECTION("a processor without extended leaves") {
    Leaves leaves = {{0, {0, genu, ntel, inei}}, {0x80000000u, {0x12345, 0, 0, 0}}};
    K_cpuInfo cpu = readFrom(leaves);
    CHECK(cpu.maxLeaf == 0);
    CHECK(cpu.family == 0);
    // The answer 0x12345 lies below 0x80000000 and so cannot be an extended leaf number; it is
    // raised to that base, which means that no further extended leaf exists.
    CHECK(cpu.maxExtendedLeaf == 0x80000000u);
    CHECK(cpu.mergedFeatures == 0);
    // Leaf 1 is out of reach, so hyper-threading counts as absent and the logical processor count
    // becomes 1 in an otherwise zero word.
    CHECK(cpu.basicInfo == 0x00010000);
  }
}

TEST_CASE("The machine identity text is the machine record's", "[win32][system]") {
  std::u16string identity = K_machineRecord::identityText();
  U_val text = machineSidText();
  CHECK(std::u16string(text.getWcsPermissive()) == identity);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  CHECK(text.toStdString().rfind("corvel3d-machine:", 0) == 0);
}
