// What the desktop platform tells about the machine: the displays and the
// automatic scale of the user interface drawn from them, the system and
// process information maps, the processor's identification (CPUID) and the
// machine identity text. The platform's operations (displays, systemInfo,
// processInfo) are built from the pieces here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "k/win32/linux/k_linux_display.h"
#include "u/value/u_val.h"

// A display's work area in virtual-screen pixels, and whether it is the
// primary one.
struct K_display {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool primary = false;
};

// The displays of the monitors RandR reports, each clipped to the work area
// when a window manager published one; the first is primary when none is
// marked; without monitors, the whole screen.
std::vector<K_display> displaysOfMonitors(const std::vector<K_linuxDisplay::Monitor>& monitors,
                                          const K_linuxDisplay::Monitor* workArea, int32_t screenWidth,
                                          int32_t screenHeight);
// Ordered by left edge (the first of equals first); a display whose left
// and top equal those of one already taken is left out.
std::vector<K_display> orderDisplays(const std::vector<K_display>& displays);
// [left top width height isPrimary] per display.
U_val displaysValue(const std::vector<K_display>& displays);

// What a probe window shows on one display.
struct K_displayProbe {
  double clientWidth = 0;
  double clientHeight = 0;
  double pixelsPerInch = 96;
};
// The smallest client side in points over all displays, over 576, kept
// within 0.5 and 1; 1 without displays.
double pixelsPerInchScaleFactor(const std::vector<K_displayProbe>& probes);

// The display-device maps of the graphics cards under the DRM class folder
// (one per card, in card order), with the GL strings of glInfo (a newGlInfo
// map, or undefined) for the renderer and driver texts; *primary becomes the
// map of the last card the firmware booted on, undefined when none.
U_val displayDevicesValue(const std::string& drmClassFolder, const U_val& glInfo, U_val* primary);
// The version map of the kernel release: its three numbers, unknown_value
// where the system has no counterpart.
U_val versionInfoValue();
// The CUDA devices as [{name}...], logging the count and each device.
U_val cudaDevicesValue();

// The processor's identification, read with CPUID. Every field 0 unless set.
struct K_cpuInfo {
  uint8_t family = 0;
  uint8_t fpuFamily = 0;
  uint8_t model = 0;
  uint8_t extendedFamily = 0;
  uint8_t extendedModel = 0;
  uint8_t extendedStepping = 0;
  uint8_t stepping = 0;
  uint8_t type = 0;
  uint32_t basicInfo = 0;
  uint32_t features = 0;
  uint32_t features2 = 0;
  uint32_t extendedFeatures = 0;
  uint32_t mergedFeatures = 0;
  uint32_t maxLeaf = 0;
  uint32_t maxExtendedLeaf = 0;
  char vendor[13] = {};
  char brand[49] = {};
};
void readCpuInfo(K_cpuInfo* out);
// The same from the given leaves: the function answers the four result words
// (eax, ebx, ecx, edx) of a leaf.
void readCpuInfoFrom(const std::function<void(uint32_t leaf, uint32_t words[4])>& cpuid, K_cpuInfo* out);

// The text that names this machine (the machine identity's own text).
U_val machineSidText();
