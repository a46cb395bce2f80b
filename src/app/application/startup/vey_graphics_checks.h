// The start-up's graphics checks: the primary display device's driver facts
// logged, graphics drivers known to crash the program reported before they
// can, and the Intel HD 4000, whose own GL driver crashes, kept off GL. The
// checks read the platform's system information and reach GL through a
// small table of functions, so that tests give them any machine.
#pragma once

#include <functional>

#include "u/value/u_val.h"

class K_platformApi;

namespace Vey {

// What the checks ask of GL: whether the master context exists (it is made
// by the first ask), its GL information map (GL_VENDOR_ ...), and turning
// graphics off with a reason (the bad-GPU message armed for the next use).
struct GlAccess {
  std::function<bool()> hasMasterContext;
  std::function<U_val()> glInfo;
  std::function<void(const char* reason)> disableGraphics;
};
// The desktop's master GL context behind the table.
GlAccess desktopGlAccess();

// New map: per driver-file symbol {version [four integers, the first
// version that works] url (its maker's download page)}, in check order.
U_val newKnownBadDriverTable();

// The primary display device's facts, undefined where the information has
// none. On Linux the driver name is a text where the desktop keeps an
// array: the first element of an array, else the text.
struct DisplayDeviceFacts {
  U_val driverName;
  U_val driverVersion;
  U_val driverDate;
  U_val providerName;
  U_val deviceString;
};
DisplayDeviceFacts primaryDisplayDeviceFacts(const U_val& systemInfo);

// Logs the primary device's facts and each display device.
void logPrimaryDisplayDevice(const DisplayDeviceFacts& facts);
void logDisplayDevices(const U_val& systemInfo);

enum class DriverVerdict { Continue, Quit };
// A listed driver older than its first working version (or whose version
// does not read as four integers) shows the box: OK opens the maker's page
// and answers Quit; Cancel turns graphics off ("bad driver") and start-up
// continues.
DriverVerdict checkKnownBadDriver(K_platformApi* platform, const DisplayDeviceFacts& facts, const GlAccess& gl);
// A device string with both "intel" and "4000" turns graphics off
// ("intel_hd_4000") unless the master context's vendor is not Intel.
void checkIntelHd4000(const DisplayDeviceFacts& facts, const GlAccess& gl);

}  // namespace Vey
