// What the system tells about the machine the program runs on: its name, the
// kernel release, the graphics devices in sysfs, the CUDA driver's devices
// (when the driver library is installed) and the process's open descriptors.
// Every answer is read anew.
#pragma once

#include <string>
#include <vector>

namespace K_linux {

// The host name, cut to 15 characters; false when it cannot be read.
bool computerName(std::string* out);

// The kernel's name, release and version texts (uname), and the release's
// first three numbers ("6.1.0-13-amd64" gives 6, 1, 0; missing ones are 0).
struct KernelRelease {
  std::string system;
  std::string release;
  std::string version;
  int major = 0;
  int minor = 0;
  int build = 0;
};
bool kernelRelease(KernelRelease* out);
// The leading numbers of a release text, as kernelRelease reads them.
void releaseNumbers(const std::string& release, int* major, int* minor, int* build);

// One graphics device: a cardN entry of the DRM class folder.
struct DrmCard {
  std::string name;       // "card0"
  std::string sysfsPath;  // the entry's path under the class folder
  std::string driver;     // the kernel driver's name ("i915"), or empty
  int vendor = -1;        // PCI vendor and device ids, -1 when not PCI
  int device = -1;
  bool bootVga = false;  // the device the firmware booted on
};
// The cards under the DRM class folder (normally /sys/class/drm), in the
// order of their numbers; connectors (card0-HDMI-A-1) are not cards.
std::vector<DrmCard> drmCards(const std::string& classFolder);

// The process's open file descriptors; -1 when they cannot be counted.
int openDescriptorCount();

// The CUDA driver's devices, through libcuda.so.1 opened at the call. False
// when the count cannot be read (no driver, or it fails); names that cannot
// be read leave their device out.
struct CudaDevice {
  int index = 0;
  std::string name;
};
bool cudaDevices(int* outCount, std::vector<CudaDevice>* out);

}  // namespace K_linux
