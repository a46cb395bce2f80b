// The displays, the automatic scale factor, the system and process
// information maps, the processor's identification and the machine identity
// text.
#include "k/win32/k_win32_system_info.h"

#include <cpuid.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "k/platform/desktop/k_gl_context.h"
#include "k/session/k_machine_record.h"
#include "k/session/k_session_log.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_system_info.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The points of the smallest screen side the interface is laid out for at
// scale 1.
constexpr double kReferencePoints = 576.0;
// The two limits are met at 288 points (half of 576) and at 576 points; the factor moves only
// between them.
constexpr double kMinimumScale = 0.5;
constexpr double kMaximumScale = 1.0;

// The display-device state flags the desktop system sets.
constexpr int32_t kAttachedToDesktop = 1;
constexpr int32_t kPrimaryDevice = 4;

U_val text(const std::string& utf8) { return U_val::newTextFromUtf8(utf8.c_str()); }

// The GL string of the info map, or undefined.
U_val glString(const U_val& glInfo, U_symbol* key) {
  // Without a GL info map or without the key the result is undefined, so callers can store it
  // unchecked.
  U_map* map = glInfo.getMapZ();
  const char16_t* value = map ? map->wcsAtKey(key) : nullptr;
  return value ? U_val::newText(value) : U_val();
}

// The eight driver keys, undefined where the system has nothing to say.
U_val registryValue(const K_linux::DrmCard& card, const U_val& glInfo) {
  // The eight keys are stored as undefined first, so every card's map has the same keys; at most
  // three are then filled. The GL strings come from the one glInfo map and are the same for every
  // card.
  U_val registry = U_val::newMap();
  U_map* map = registry.getMapZ();
  for (U_symbol* key : {S::OpenGLDriverName.get(), S::OpenGLDriverNameSave.get(), S::UserModeDriverName.get(),
                        S::DriverDate.get(), S::DriverVersion.get(), S::DriverDesc.get(), S::ProviderName.get(),
                        U::internSymbol(u"HardwareInformation.AdapterString")})
    map->setAtKey(key, U_val());
  if (!card.driver.empty()) map->setAtKey(S::OpenGLDriverName.get(), text(card.driver));
  map->setAtKey(S::DriverVersion.get(), glString(glInfo, S::GL_VERSION_.get()));
  map->setAtKey(S::ProviderName.get(), glString(glInfo, S::GL_VENDOR_.get()));
  return registry;
}

std::string pciId(const K_linux::DrmCard& card) {
  // A negative number marks an identifier that is not known, and gives the empty text. Vendor
  // 0x1234 with device 0xAB gives PCI\VEN_1234&DEV_00AB. Even with eight digits for each number,
  // the 29 characters and the terminator fit in the buffer.
  if (card.vendor < 0 || card.device < 0) return std::string();
  char id[40];
  std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", card.vendor, card.device);
  return id;
}

void cpuid(uint32_t leaf, uint32_t words[4]) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(leaf, a, b, c, d);
  words[0] = a;
  words[1] = b;
  words[2] = c;
  words[3] = d;
#else
  (void)leaf;
  // Zero words make readCpuInfoFrom see no leaf above the first in either range, so it asks for
  // neither the family nor the brand leaves.
  std::memset(words, 0, 4 * sizeof(uint32_t));
#endif
}

}  // namespace

// ---- Displays ------------------------------------------------------------------------------

std::vector<K_display> displaysOfMonitors(const std::vector<K_linuxDisplay::Monitor>& monitors,
                                          const K_linuxDisplay::Monitor* workArea, int32_t screenWidth,
                                          int32_t screenHeight) {
  std::vector<K_display> displays;
  std::vector<K_linuxDisplay::Monitor> shown = monitors;
  if (shown.empty()) shown.push_back({0, 0, screenWidth, screenHeight, true});
  bool anyPrimary = std::any_of(shown.begin(), shown.end(), [](const auto& m) { return m.primary; });
  for (size_t i = 0; i < shown.size(); ++i) {
    const K_linuxDisplay::Monitor& m = shown[i];
    int32_t left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
    // The overlap is worked out on edges, not sizes: the larger left and top, the smaller right
    // and bottom. A 1920 by 1080 monitor at 0,0 with a work area of 1920 by 1050 at 0,30 gets top
    // 30 and height 1050.
    if (workArea) {
      int32_t l = std::max(left, workArea->x), t = std::max(top, workArea->y);
      int32_t r = std::min(right, workArea->x + workArea->width), b = std::min(bottom, workArea->y + workArea->height);
      // A work area that misses the monitor leaves it whole.
      if (r > l && b > t) left = l, top = t, right = r, bottom = b;
    }
    displays.push_back(
        {double(left), double(top), double(right - left), double(bottom - top), m.primary || (!anyPrimary && i == 0)});
  }
  return displays;
}

// Repeatedly takes the leftmost display still left. min_element returns the first of equals, so
// displays with the same left edge keep their incoming order. Of displays with the same corner,
// such as mirrored monitors, the first one taken stays, with its own size and primary mark.
std::vector<K_display> orderDisplays(const std::vector<K_display>& displays) {
  std::vector<K_display> rest = displays, ordered;
  while (!rest.empty()) {
    auto leftmost = std::min_element(rest.begin(), rest.end(),
                                     [](const K_display& a, const K_display& b) { return a.left < b.left; });
    // Copied before the erase, which invalidates the iterator.
    K_display next = *leftmost;
    rest.erase(leftmost);
    bool seen = std::any_of(ordered.begin(), ordered.end(),
                            [&](const K_display& d) { return d.left == next.left && d.top == next.top; });
    if (!seen) ordered.push_back(next);
  }
  return ordered;
}

// computeAutomaticPixelsPerInchScaleFactor reads these elements back by index, 0 to 3 for the
// rectangle and 4 for the primary mark, so the order must stay the same in both places.
U_val displaysValue(const std::vector<K_display>& displays) {
  U_array* array = new U_array();
  for (const K_display& d : displays)
    array->push(U_val::newArray({U_val(d.left), U_val(d.top), U_val(d.width), U_val(d.height), U_val(d.primary)}));
  return U_val(false, array);
}

// Sides are converted to points, 72 to the inch, so that a dense display does not count as a large
// one. A client area of 1024 by 600 at 96 pixels per inch is 768 by 450 points; 450 / 576 gives a
// factor of about 0.78.
double pixelsPerInchScaleFactor(const std::vector<K_displayProbe>& probes) {
  if (probes.empty()) return 1.0;
  double smallest = 0;
  bool first = true;
  for (const K_displayProbe& p : probes) {
    // A resolution of zero or less counts as 96, which also keeps the division below valid.
    double ppi = p.pixelsPerInch > 0 ? p.pixelsPerInch : 96.0;
    for (double side : {p.clientWidth * 72.0 / ppi, p.clientHeight * 72.0 / ppi}) {
      if (first || side < smallest) smallest = side;
      first = false;
    }
  }
  return std::clamp(smallest / kReferencePoints, kMinimumScale, kMaximumScale);
}

U_array* K_win32Platform::displays() {
  K_linuxDisplay* x = K_linuxDisplay::shared();
  // With no display connection the array is empty, which computeAutomaticPixelsPerInchScaleFactor
  // turns into an error status.
  if (!x) return new U_array();
  K_linuxDisplay::Monitor area;
  bool published = x->workArea(&area.x, &area.y, &area.width, &area.height);
  std::vector<K_display> found = orderDisplays(
      displaysOfMonitors(x->monitors(), published ? &area : nullptr, x->screenWidth(), x->screenHeight()));
  U_val value = displaysValue(found);
  U_array* array = value.getArrayZ();
  // The extra reference keeps the array alive once the local value is gone; it passes to the
  // caller.
  array->retain();
  return array;
}

// Rounds to the nearest whole number, so 95.6 becomes 96. On failure *out is left as it was.
int K_win32Platform::screenDpi(double* out) {
  K_linuxDisplay* x = K_linuxDisplay::shared();
  if (!x || !out) return 1;
  *out = std::floor(x->pixelsPerInch() + 0.5);
  return Ok;
}

// Measures each display with a temporary window given that display's rectangle, then derives the
// factor from all the measurements. *out is written only on success.
int K_win32Platform::computeAutomaticPixelsPerInchScaleFactor(double* out) {
  // The value takes over the reference that displays() returns.
  U_val all(false, displays());
  U_array* ds = all.getArrayZ();
  if (!ds || ds->length() == 0) return 1;
  bool quiet = U::runningTests;
  if (!quiet) U_LOG(u"Num displays detected: ~p", U_val(int(ds->length())));
  std::vector<K_displayProbe> probes;
  for (uint32_t i = 0; i < ds->length(); ++i) {
    U_array* d = ds->valAtIndex(i).getArrayZ();
    double left = 0, top = 0, width = 0, height = 0;
    d->getDoubleAtIndex(0, &left);
    d->getDoubleAtIndex(1, &top);
    d->getDoubleAtIndex(2, &width);
    d->getDoubleAtIndex(3, &height);
    K_windowApi* probe = createWindow(false, 0, nullptr);
    // A display whose probe window cannot be made is passed over; the call fails only when no
    // display could be measured.
    if (!probe) continue;
    probe->setSizingState(S::normal.get());
    // Position and size are set before anything is read, so that the client area and the
    // resolution belong to this display.
    probe->setFramePos(glm::dvec2(left, top));
    probe->setFrameRect(glm::dvec2(width, height));
    glm::dvec2 client = probe->clientRect();
    K_displayProbe p{client.x, client.y, probe->pixelsPerInch()};
    probes.push_back(p);
    if (!quiet)
      U_LOG(u"Display #~p rect = ~p,~p. PixelsPerInch = ~p. isMain = ~p", U_val(int(i)), U_val(p.clientWidth),
            U_val(p.clientHeight), U_val(p.pixelsPerInch), d->valAtIndex(4));
    K_releaseWindow(&probe);
  }
  if (probes.empty()) return 1;
  *out = pixelsPerInchScaleFactor(probes);
  return Ok;
}

// ---- System and process information ---------------------------------------------------------------

U_val displayDevicesValue(const std::string& drmClassFolder, const U_val& glInfo, U_val* primary) {
  *primary = U_val();
  U_array* devices = new U_array();
  for (const K_linux::DrmCard& card : K_linux::drmCards(drmClassFolder)) {
    // The flags are bits: every card gets 1, and a card the firmware booted on gets 1 + 4 = 5.
    int32_t flags = kAttachedToDesktop | (card.bootVga ? kPrimaryDevice : 0);
    U_val device =
        U_val::newMap({U_val(S::DeviceName.get()), text(card.name), U_val(S::DeviceString.get()),
                       glString(glInfo, S::GL_RENDERER_.get()), U_val(S::StateFlags.get()), U_val(flags),
                       U_val(S::DeviceID.get()), text(pciId(card)), U_val(S::DeviceKeyName.get()), text(card.sysfsPath),
                       U_val(S::DeviceRegistryData.get()), registryValue(card, glInfo)});
    devices->push(device);
    if (flags & kPrimaryDevice) *primary = device;
  }
  return U_val(false, devices);
}

U_val versionInfoValue() {
  K_linux::KernelRelease kernel;
  // On failure the result is a symbol, not a map, so a reader must check the kind before looking
  // up keys.
  if (!K_linux::kernelRelease(&kernel)) return U_val(S::GetVersionEx_failed.get());
  U_val unknown(S::unknown_value.get());
  return U_val::newMap({U_val(S::dwMajorVersion.get()),    U_val(kernel.major),
                        U_val(S::dwMinorVersion.get()),    U_val(kernel.minor),
                        U_val(S::dwBuildNumber.get()),     U_val(kernel.build),
                        U_val(S::dwPlatformId.get()),      unknown,
                        U_val(S::szCSDVersion.get()),      unknown,
                        U_val(S::wServicePackMajor.get()), unknown,
                        U_val(S::wServicePackMinor.get()), unknown,
                        U_val(S::wSuiteMask.get()),        unknown,
                        U_val(S::wProductType.get()),      unknown,
                        U_val(S::wReserved.get()),         unknown});
}

U_val cudaDevicesValue() {
  int count = 0;
  std::vector<K_linux::CudaDevice> devices;
  // A failed query is only logged. The count of 0 and the empty list then stand unless the query
  // changed them, and the result is still an array.
  if (!K_linux::cudaDevices(&count, &devices)) U_LOG(u"cuDeviceGetCount() failed");
  U_LOG(u"CUDA device count: ~p", U_val(count));
  U_array* array = new U_array();
  for (const K_linux::CudaDevice& device : devices) {
    U_LOG(u"CUDA device ~p: ~p", U_val(device.index), text(device.name));
    array->push(U_val::newMap(S::name.get(), text(device.name)));
  }
  return U_val(false, array);
}

void K_win32Platform::systemInfo(U_val* out) {
  U_val info = U_val::newMap();
  U_map* map = info.getMapZ();
  // What cannot be read is recorded as such; it never stops the program.
  std::string name;
  map->setAtKey(S::computer_name.get(), K_linux::computerName(&name) ? text(name) : U_val(S::error.get()));
  U_val machine;
  K_sessionId::machineInfo(*this, &machine);
  // An identity that was not filled in is still undefined here and is recorded as the error
  // symbol.
  map->setAtKey(S::machine_id.get(), machine.isDefined() ? machine : U_val(S::error.get()));
  map->setAtKey(S::version_info.get(), versionInfoValue());
  // The GL strings describe the device once the master context exists; the
  // system information alone never makes it.
  U_val glInfo = masterGlContextMade() ? newGlInfo() : U_val();
  U_val primary;
  map->setAtKey(S::display_devices.get(), displayDevicesValue("/sys/class/drm", glInfo, &primary));
  // With no boot card the key is absent from the map, rather than present and undefined.
  if (primary.isDefined()) map->setAtKey(S::primary_display_device.get(), primary);
  map->setAtKey(S::cuda_devices.get(), cudaDevicesValue());
  *out = info;
}

void K_win32Platform::processInfo(U_val* out) {
  // -1 stands for a value that was not read. The three memory figures keep it when no master
  // context exists, and the two wss entries below are -1 in every case.
  int32_t available = -1, evictions = -1, evicted = -1;
  if (masterGlContextMade()) readGpuMemoryInfo(&available, &evictions, &evicted);
  *out = U_val::newMap({U_val(S::nvx_current_available_vidmem.get()), U_val(available),
                        U_val(S::nvx_eviction_count.get()), U_val(evictions), U_val(S::nvx_evicted_memory.get()),
                        U_val(evicted), U_val(S::min_wss.get()), U_val(-1), U_val(S::max_wss.get()), U_val(-1),
                        U_val(S::handle_count.get()), U_val(K_linux::openDescriptorCount())});
}

// ---- Processor and machine ------------------------------------------------------------------------

void readCpuInfoFrom(const std::function<void(uint32_t leaf, uint32_t words[4])>& cpuidOf, K_cpuInfo* out) {
  *out = K_cpuInfo();
  uint32_t w[4] = {};
  cpuidOf(0, w);
  out->maxLeaf = w[0];
  // CPUID gives the vendor text in the order ebx, edx, ecx, hence words 1, 3, 2: "Auth", "enti",
  // "cAMD". The 13th byte stays zero and ends the text.
  std::memcpy(out->vendor, &w[1], 4);
  std::memcpy(out->vendor + 4, &w[3], 4);
  std::memcpy(out->vendor + 8, &w[2], 4);
  if (out->maxLeaf >= 1) {
    cpuidOf(1, w);
    uint32_t a = w[0];
    // The signature packs its fields in groups of bits. For 0x000906EA the stepping is 10, the
    // model 14, the family 6 and the type 0; the next step adds the extended model 9 as the high
    // digit, giving model 0x9E.
    out->stepping = uint8_t(a & 0xF);
    out->model = uint8_t((a >> 4) & 0xF);
    out->family = uint8_t((a >> 8) & 0xF);
    out->type = uint8_t((a >> 12) & 0x3);
    out->basicInfo = w[1];
    out->features2 = w[2];
    out->features = w[3];
    // Must come before the family is extended, because it tests for the base value 15. For
    // 0x00800F12 the model stays 1, and the family then becomes 15 + 8 = 23.
    if (out->family == 6 || out->family == 15) out->model = uint8_t(out->model + ((a >> 12) & 0xF0));
    if (out->family == 15) out->family = uint8_t(15 + ((a >> 20) & 0xFF));
    // Bit 0 reports a floating-point unit; without one fpuFamily stays 0.
    if (out->features & 1) out->fpuFamily = out->family;
  }
  cpuidOf(0x80000000u, w);
  // An answer without the top bit means there are no extended leaves. The base number stands in
  // for it, so the brand and feature steps below are skipped.
  out->maxExtendedLeaf = (w[0] & 0x80000000u) ? w[0] : 0x80000000u;
  // Each leaf gives 16 bytes of the name; leaf 0x80000003 fills bytes 16 to 31. All three fill 48
  // of the 49 bytes, leaving the final zero.
  for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u && leaf <= out->maxExtendedLeaf; ++leaf) {
    cpuidOf(leaf, w);
    std::memcpy(out->brand + 16 * (leaf - 0x80000002u), w, 16);
  }
  if (out->maxExtendedLeaf >= 0x80000001u) {
    cpuidOf(0x80000001u, w);
    uint32_t a = w[0];
    // The edx word goes to mergedFeatures for this vendor and to extendedFeatures for any other,
    // so only one of the two receives it.
    if (std::memcmp(out->vendor, "AuthenticAMD", 12) == 0) {
      out->extendedStepping = uint8_t(a & 0xF);
      out->extendedModel = uint8_t((a >> 4) & 0xF);
      out->extendedFamily = uint8_t((a >> 8) & 0xF);
      if (out->extendedModel == 15) out->extendedModel = uint8_t(((a >> 12) & 0xF0) + 15);
      if (out->extendedFamily == 15) out->extendedFamily = uint8_t(((a >> 16) & 0xFF) + 15);
      out->mergedFeatures = w[3];
    } else {
      out->extendedFeatures = w[3];
    }
  }
  // Bit 25 is SSE, which includes the MMX extensions that AMD reports in bit 22, so that bit is
  // set for any vendor. This must follow the assignment from the extended leaf, which would
  // overwrite it.
  if (out->features & (1u << 25)) out->mergedFeatures |= 0x400000;
  // Without the HTT bit (28) the logical processor count in bits 16 to 23 is not meaningful, so it
  // becomes 1: 0x12345678 turns into 0x12015678. This also applies when leaf 1 was never read.
  if (!(out->features & (1u << 28))) out->basicInfo = (out->basicInfo & ~0x00FF0000u) | 0x00010000u;
  out->mergedFeatures |= out->features & 0x19A7F7FF;
}

// Supplies the real instruction; readCpuInfoFrom takes the source as a function so that the
// decoding can also run on prepared words.
void readCpuInfo(K_cpuInfo* out) { readCpuInfoFrom(cpuid, out); }

U_val machineSidText() {
  std::u16string identity = K_machineRecord::identityText();
  return U_val::newText(identity.c_str(), static_cast<int>(identity.size()));
}
