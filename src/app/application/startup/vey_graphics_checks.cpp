// The graphics-driver checks of the start-up.
#include "app/application/startup/vey_graphics_checks.h"

#include <string>
#include <vector>

#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_message_box.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Decides at start-up whether the graphics driver can be used, working from the system information
// the platform reports. primaryDisplayDeviceFacts reduces that information to a few values, which
// both checks then read. checkKnownBadDriver compares the driver's version with a built-in table
// and may ask the user, ending in Quit or in Continue with graphics possibly disabled.
// checkIntelHd4000 goes by the device's name and the vendor that OpenGL reports. Both reach OpenGL
// only through the callables in GlAccess, so a caller can pass its own.
struct KnownBadDriver {
  // The whole driver name as it is looked up, file ending included where the row has one; a
  // partial match does not count.
  const char16_t* driver;
  const char16_t* row;  // {[version [...]] [url "..."]}
};

// The download pages are the makers' general driver pages: a user who
// presses OK finds the current driver for the card there.
// clang-format off
constexpr KnownBadDriver kKnownBadDrivers[] = {
    {u"nvoglv64", u"{[version [9 18 13 3221]] [url \"https://www.nvidia.com/Download/index.aspx\"]}"},
    {u"ig7icd64.dll", u"{[version [10 18 10 3346]] [url \"https://www.intel.com/content/www/us/en/download-center/home.html\"]}"},
    {u"ig75icd64.dll", u"{[version [10 0 0 0]] [url \"https://www.intel.com/content/www/us/en/support/detect.html\"]}"},
};
// clang-format on

constexpr char16_t kBadDriverMessage[] =
    u"The drivers for your '~p' GPU '~p' are version '~p', dated '~p'.\n\nThis driver version is known to crash when "
    u"it tries to run Corvel3D.\n\nPress OK to go to a webpage to download updated drivers.\n\nPress Cancel to run "
    u"Corvel3D with graphics disabled.";

// A version part that is missing or does not read.
constexpr int32_t kUnreadPart = 9999;

// A missing key is meant to yield the undefined value passed as the default, so callers need not
// test each level.
U_val registryEntry(const U_val& device, U_symbol* key) {
  return U_val::access(U_val(), device, U_val(S::DeviceRegistryData.get()), U_val(key));
}

// Arrays are let through because text may be held in one; an array that is not text gives null,
// which primaryDisplayDeviceFacts uses to recognise a list.
const char16_t* textOf(const U_val& v) { return v.isWcs() || v.isArray() ? v.getWcsPermissive() : nullptr; }

// Empty parts are kept, so "9..1" gives "9", "" and "1", and an empty text gives one empty part.
// Null gives no parts at all.
std::vector<std::u16string> splitAtDots(const char16_t* text) {
  std::vector<std::u16string> parts;
  if (!text) return parts;
  std::u16string all(text);
  size_t from = 0;
  for (;;) {
    size_t dot = all.find(u'.', from);
    parts.push_back(all.substr(from, dot == std::u16string::npos ? std::u16string::npos : dot - from));
    if (dot == std::u16string::npos) break;
    from = dot + 1;
  }
  return parts;
}

// Ok when the version reads as four integers at least as new as required.
bool versionIsGood(const U_val& driverVersion, const U_val& required, U_val* readNumbers) {
  std::vector<std::u16string> parts = splitAtDots(textOf(driverVersion));
  bool failed = false;
  int32_t numbers[4];
  // Exactly four parts are read and further ones ignored. "10.18.10" becomes 10, 18, 10, 9999 and
  // counts as failed.
  for (size_t i = 0; i < 4; ++i) {
    numbers[i] = kUnreadPart;
    if (i >= parts.size() || K_string::readIntStrict(&numbers[i], parts[i].c_str()) != Ok) {
      numbers[i] = kUnreadPart;
      failed = true;
    }
  }
  *readNumbers = U_val::newArray({U_val(numbers[0]), U_val(numbers[1]), U_val(numbers[2]), U_val(numbers[3])});
  // Must come before the comparison: the 9999 filler would otherwise pass as a newer version. The
  // numbers are handed out first so that the caller can log them even then.
  if (failed) return false;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t want = 0;
    U_val::access(U_val(0), required, U_val(i)).intPermissive(&want);
    if (numbers[i] != want) return numbers[i] > want;
  }
  return true;
}

}  // namespace

Vey::GlAccess Vey::desktopGlAccess() {
  GlAccess gl;
  gl.hasMasterContext = [] { return !getMasterGlContext().isNull(); };
  gl.glInfo = [] { return newGlInfo(); };
  gl.disableGraphics = [](const char* reason) { mark_gl_init_failure(reason, true); };
  return gl;
}

U_val Vey::newKnownBadDriverTable() {
  U_val table = U_val::newMap();
  // The key is interned as checkKnownBadDriver interns the name it looks up, and the row's text is
  // read into a map here.
  for (const KnownBadDriver& row : kKnownBadDrivers) table.setAtKey(U::internSymbol(row.driver), U::read(row.row));
  return table;
}

Vey::DisplayDeviceFacts Vey::primaryDisplayDeviceFacts(const U_val& systemInfo) {
  DisplayDeviceFacts facts;
  U_val device = U_val::access(U_val(), systemInfo, U_val(S::primary_display_device.get()));
  // Without a map for the primary device the facts keep their defaults, and there is nothing
  // further to look up.
  if (!device.isMap()) return facts;
  U_val name = registryEntry(device, S::OpenGLDriverName.get());
  // The registry may hold one name or a list of names; from a list the first is taken.
  facts.driverName = name.isArray() && !textOf(name) ? U_val::access(U_val(), name, U_val(0)) : name;
  facts.driverVersion = registryEntry(device, S::DriverVersion.get());
  facts.driverDate = registryEntry(device, S::DriverDate.get());
  facts.providerName = registryEntry(device, S::ProviderName.get());
  facts.deviceString = U_val::access(U_val(), device, U_val(S::DeviceString.get()));
  return facts;
}

void Vey::logPrimaryDisplayDevice(const DisplayDeviceFacts& facts) {
  U_LOG(u"primary_display_device driver_name ~p driver_version ~p driver_date ~p provider_name ~p device_string ~p",
        facts.driverName, facts.driverVersion, facts.driverDate, facts.providerName, facts.deviceString);
}

void Vey::logDisplayDevices(const U_val& systemInfo) {
  U_val devices = U_val::access(U_val(), systemInfo, U_val(S::display_devices.get()));
  if (!devices.isArray()) return;
  U_array* list = devices.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) U_LOG(u"display_device ~p", list->valAtIndex(i));
}

Vey::DriverVerdict Vey::checkKnownBadDriver(K_platformApi* platform, const DisplayDeviceFacts& facts,
                                            const GlAccess& gl) {
  U_val table = newKnownBadDriverTable();
  const char16_t* name = textOf(facts.driverName);
  // The name may also come as a symbol, whose own name then serves as the text.
  if (!name && facts.driverName.isSymbol()) name = facts.driverName.getSymbolZ()->name_;
  if (!name) return DriverVerdict::Continue;
  U_symbol* driver = U::internSymbol(name);
  U_map* row = table.getMapZ()->mapAtKey(driver);
  if (!row) return DriverVerdict::Continue;
  U_val required = U_val(true, row).at(U_val(S::version.get()));
  U_val numbers;
  // A listed driver whose version is missing or unreadable counts as bad, so the user is asked in
  // that case too.
  bool good = versionIsGood(facts.driverVersion, required, &numbers);
  U_LOG(u"compare primary_driver_name ~p required_version ~p version ~p", U_val(driver), required, numbers);
  if (good) return DriverVerdict::Continue;
  U_LOG(u"bad driver version");
  K_messageBoxRequest request;
  request.title = u"Corvel3D";
  U_val text = U_val::newFormatted(kBadDriverMessage, facts.providerName, facts.deviceString, facts.driverVersion,
                                   facts.driverDate);
  // Falls back to an empty text so that the request never gets a null pointer.
  request.text = textOf(text) ? textOf(text) : u"";
  request.icon = K_messageBoxIcon::ErrorIcon;
  request.buttons = K_messageBoxButtons::OkCancelButtons;
  // OK ends the start-up, since startPlatform returns false on Quit, and it does so even when
  // there is no page to open. Any other answer goes on with graphics disabled.
  if (K_showMessageBox(platform, request) == K_messageBoxAnswer::OkAnswer) {
    U_val opened;
    const char16_t* url = textOf(U_val(true, row).at(U_val(S::url.get())));
    if (platform && url) platform->openUrl(&opened, url);
    return DriverVerdict::Quit;
  }
  gl.disableGraphics("bad driver");
  return DriverVerdict::Continue;
}

void Vey::checkIntelHd4000(const DisplayDeviceFacts& facts, const GlAccess& gl) {
  const char16_t* device = textOf(facts.deviceString);
  // Both words must occur, in any case and position: "Intel(R) HD Graphics 4000" goes on to the
  // check below, "Intel(R) HD Graphics 530" returns here.
  if (!device || !U_string::findCaseless(device, u"intel") || !U_string::findCaseless(device, u"4000")) return;
  U_LOG(u"both 'intel' and '4000' in device string");
  // OpenGL is asked for its vendor only when a master context exists; without one, graphics are
  // disabled on the device name alone.
  if (gl.hasMasterContext()) {
    U_val info = gl.glInfo();
    U_LOG(u"getMasterContextGlInfo() ~p", info);
    const char16_t* vendor = textOf(U_val::access(U_val(), info, U_val(S::GL_VENDOR_.get())));
    // A vendor that is missing or not text is treated like a different vendor, so graphics stay
    // enabled.
    if (!vendor || !U_string::findCaseless(vendor, u"intel")) {
      U_LOG(u"detected non-intel GL_VENDOR, let's try to use GL anyway");
      return;
    }
  }
  gl.disableGraphics("intel_hd_4000");
}
