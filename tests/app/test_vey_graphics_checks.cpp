// The start-up's graphics checks on injected machines: the known-bad driver
// table against the primary device's driver and version, with scripted
// answers to the box, and the Intel HD 4000 check against the GL vendor.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/startup/vey_graphics_checks.h"
#include "k/platform/k_message_box.h"
#include "k/platform/k_platform_api.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Records the addresses it is asked to open.
class UrlRecordingPlatform : public K_platformApi {
 public:
  // Stands in for opening a browser: the address goes into the list and the answer is ok. A null
  // address is stored as an empty text, so the length of the list still equals the number of
  // calls.
  void openUrl(U_val* out, const char16_t* address) override {
    opened.push_back(address ? address : u"");
    *out = U_val(S::ok.get());
  }
  std::vector<std::u16string> opened;
};

struct LogLines {
  std::string text;
  LogLines() {
    // The sink keeps this object's address, so a LogLines has to stay where it was built for as
    // long as the sink is installed; a copy would not receive the lines.
    U::setLogSink([this](const char* bytes, int count) { text.append(bytes, size_t(count)); });
  }
  // Takes the sink away before the text it appends to is destroyed. It sets no sink instead of
  // putting an earlier one back, so two of these must not overlap.
  ~LogLines() { U::setLogSink(nullptr); }
  bool has(const std::string& part) const { return text.find(part) != std::string::npos; }
};

// GL as the test says, counting what the checks asked of it.
struct FakeGl {
  bool masterContext = true;
  std::u16string vendor = u"Mesa";
  std::vector<std::string> disabled;
  int infoReads = 0;
  // The three functions hold a pointer to this object and read its fields when they are called. A
  // test may therefore set the vendor or the context after the call to access(), but the FakeGl
  // must outlive the checks that use it.
  Vey::GlAccess access() {
    Vey::GlAccess gl;
    gl.hasMasterContext = [this] { return masterContext; };
    gl.glInfo = [this] {
      // Counted at each call, so that a test can prove the GL information was left alone when
      // there is no context to ask.
      ++infoReads;
      return U_val::newMap(S::GL_VENDOR_.get(), U_val::newText(vendor.c_str()));
    };
    gl.disableGraphics = [this](const char* reason) { disabled.push_back(reason); };
    return gl;
  }
};

// System information with one primary device (the driver name as Linux
// gives it, a text, or as an array).
U_val systemInfoWith(const U_val& driverName, const char16_t* version, const char16_t* deviceString) {
  // The driver name goes in just as the caller made it, so one helper serves both shapes, text and
  // array. The provider and the date are fixed here, and the message box text expected further
  // down repeats them.
  U_val registry = U_val::newMap({U_val(S::OpenGLDriverName.get()), driverName, U_val(S::DriverVersion.get()),
                                  U_val::newText(version), U_val(S::ProviderName.get()), U_val(u"Acme Graphics"),
                                  U_val(S::DriverDate.get()), U_val(u"5-23-2014")});
  U_val device = U_val::newMap(
      {U_val(S::DeviceString.get()), U_val::newText(deviceString), U_val(S::DeviceRegistryData.get()), registry});
  // The primary device is listed again as the first display device. The second has a device string
  // and no registry data, so it can show up only through the list.
  U_val devices = U_val::newArray({device, U_val::newMap(S::DeviceString.get(), U_val(u"second card"))});
  return U_val::newMap({U_val(S::primary_display_device.get()), device, U_val(S::display_devices.get()), devices});
}

std::string text8(const std::u16string& s) { return u8(s.c_str()); }

}  // namespace

TEST_CASE("known-bad drivers: the first working version decides, and the box's answer what follows", "[graphics]") {
  struct Case {
    const char16_t* driver;
    const char16_t* version;
    bool box;
  };
  const Case cases[] = {
      {u"nvoglv64", u"9.18.13.3221", false},      {u"nvoglv64", u"9.18.13.3220", true},
      {u"nvoglv64", u"9.18.14.0", false},         {u"nvoglv64", u"9.18.13", true},
      {u"nvoglv64", u"9.18.x.4000", true},        {u"ig7icd64.dll", u"10.18.10.3345", true},
      {u"ig7icd64.dll", u"10.18.10.3346", false}, {u"ig75icd64.dll", u"9.99.99.99", true},
      {u"NVOGLV64", u"1.0.0.0", false},
  };
  for (const Case& c : cases) {
    // Both shapes of the driver name must give the same outcome. In the array the tested driver
    // comes first, followed by a name that has no row in the table.
    for (bool asArray : {false, true}) {
      INFO(text8(c.driver) << " " << text8(c.version) << (asArray ? " (array)" : " (text)"));
      auto boxes = std::make_shared<K_scriptedMessageBoxes>();
      // Queued for each case, also for those that expect no box; there the answer stays unused and
      // the count of requests shows that nothing asked for it.
      boxes->queueAnswer(K_messageBoxAnswer::CancelAnswer);
      K_platformHolder<UrlRecordingPlatform> platform(new UrlRecordingPlatform());
      // The test and the platform share the one box object, which lets the test read the requests
      // after the check has run.
      platform->services().messageBoxes = boxes;
      FakeGl gl;
      LogLines log;
      U_val name = asArray ? U_val::newArray({U_val(c.driver), U_val(u"other.dll")}) : U_val(c.driver);
      Vey::DisplayDeviceFacts facts = Vey::primaryDisplayDeviceFacts(systemInfoWith(name, c.version, u"Acme GTX 780"));
      // Cancel and a working driver give the same verdict, so the verdict alone does not tell them
      // apart; the requests and the disabled list below do.
      CHECK(Vey::checkKnownBadDriver(platform.get(), facts, gl.access()) == Vey::DriverVerdict::Continue);
      // The right side is a std::u16string so that the characters are compared; two plain pointers
      // would compare addresses.
      bool listed = c.driver != std::u16string(u"NVOGLV64");
      CHECK(log.has("compare primary_driver_name") == listed);
      // A REQUIRE, since the first request is read below and must exist.
      REQUIRE(boxes->requests().size() == (c.box ? 1u : 0u));
      CHECK(platform->opened.empty());
      if (c.box) {
        CHECK(log.has("bad driver version"));
        const K_messageBoxRequest& box = boxes->requests()[0];
        CHECK(text8(box.title) == "Corvel3D");
        CHECK(box.icon == K_messageBoxIcon::ErrorIcon);
        CHECK(box.buttons == K_messageBoxButtons::OkCancelButtons);
        // The version appears in the text as the driver reported it, even when it does not parse,
        // as with 9.18.x.4000.
        CHECK(text8(box.text) ==
              "The drivers for your 'Acme Graphics' GPU 'Acme GTX 780' are version '" + text8(c.version) +
                  "', dated '5-23-2014'.\n\nThis driver version is known to crash when it tries to run "
                  "Corvel3D.\n\nPress OK to go to a webpage to download updated drivers.\n\nPress Cancel to run "
                  "Corvel3D with graphics disabled.");
        // Cancel keeps the program running but turns graphics off, once and with this reason.
        REQUIRE(gl.disabled.size() == 1);
        CHECK(gl.disabled[0] == "bad driver");
      } else {
        CHECK(gl.disabled.empty());
      }
    }
  }
}

TEST_CASE("known-bad drivers: OK opens the maker's page and ends the start-up", "[graphics]") {
  auto boxes = std::make_shared<K_scriptedMessageBoxes>();
  boxes->queueAnswer(K_messageBoxAnswer::OkAnswer);
  K_platformHolder<UrlRecordingPlatform> platform(new UrlRecordingPlatform());
  platform->services().messageBoxes = boxes;
  FakeGl gl;
  Vey::DisplayDeviceFacts facts =
      Vey::primaryDisplayDeviceFacts(systemInfoWith(U_val(u"ig7icd64.dll"), u"10.18.10.3345", u"Intel HD 4000"));
  CHECK(Vey::checkKnownBadDriver(platform.get(), facts, gl.access()) == Vey::DriverVerdict::Quit);
  U_val table = Vey::newKnownBadDriverTable();
  U_val row = U_val::access(U_val(), table, U_val(U::internSymbol(u"ig7icd64.dll")));
  REQUIRE(platform->opened.size() == 1);
  // Compares with the address in the table's own row, so the test holds when the address is
  // changed there and fails if another row's is opened.
  CHECK(U_val::newText(platform->opened[0].c_str()) == U_val::access(U_val(), row, U_val(S::url.get())));
  // The start-up ends here, so there are no graphics to turn off.
  CHECK(gl.disabled.empty());
}

TEST_CASE("the known-bad table: three rows in order, each a version of four integers and an address", "[graphics]") {
  U_val table = Vey::newKnownBadDriverTable();
  REQUIRE(table.isMap());
  std::vector<std::string> keys;
  for (U_mapIterator it = table.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push_back(it.getKey().toStdString());
  const std::vector<std::string> rows = {"nvoglv64", "ig7icd64.dll", "ig75icd64.dll"};
  // Comparing whole vectors checks the names, their number and the order in which the map gives
  // them back.
  CHECK(keys == rows);
  CHECK(U_val::access(U_val(), table, U_val(U::internSymbol(u"nvoglv64")), U_val(S::version.get())) ==
        U::read(u"[9 18 13 3221]"));
  CHECK(U_val::access(U_val(), table, U_val(U::internSymbol(u"ig75icd64.dll")), U_val(S::version.get())) ==
        U::read(u"[10 0 0 0]"));
  for (const char16_t* driver : {u"nvoglv64", u"ig7icd64.dll", u"ig75icd64.dll"}) {
    std::string url = U_val::access(U_val(), table, U_val(U::internSymbol(driver)), U_val(S::url.get())).toStdString();
    // A reverse search that starts at index 0 can match only there, so this tests the beginning of
    // the address.
    CHECK(url.rfind("https://", 0) == 0);
  }
}

TEST_CASE("Intel HD 4000: graphics go off unless GL comes from another vendor", "[graphics]") {
  struct Case {
    const char16_t* device;
    bool masterContext;
    const char16_t* vendor;
    bool disabled;
    bool applies;
  };
  // The device matches when its string holds both the maker's name and 4000, in either letter
  // case; a 3000 does not. For a match, graphics stay on only if a master context exists and names
  // another vendor. The fourth row has another vendor but no context, so nobody can ask and
  // graphics go off.
  const Case cases[] = {
      {u"Intel(R) HD Graphics 4000", true, u"Intel", true, true},
      {u"Intel(R) HD Graphics 4000", true, u"INTEL Open Source Technology Center", true, true},
      {u"Intel(R) HD Graphics 4000", true, u"Mesa", false, true},
      {u"intel hd graphics 4000", false, u"Mesa", true, true},
      {u"Intel(R) HD Graphics 3000", true, u"Intel", false, false},
      {u"llvmpipe (LLVM 15.0.6, 256 bits)", true, u"Mesa", false, false},
  };
  for (const Case& c : cases) {
    INFO(text8(c.device) << " / " << text8(c.vendor) << (c.masterContext ? "" : " / no context"));
    FakeGl gl;
    gl.masterContext = c.masterContext;
    gl.vendor = c.vendor;
    LogLines log;
    Vey::checkIntelHd4000(Vey::primaryDisplayDeviceFacts(systemInfoWith(U_val(u"x"), u"1.0.0.0", c.device)),
                          gl.access());
    // Holds one reason or none, so the comparison also fails if the check turns graphics off
    // twice.
    std::vector<std::string> expected;
    if (c.disabled) expected.push_back("intel_hd_4000");
    CHECK(gl.disabled == expected);
    CHECK(log.has("both 'intel' and '4000' in device string") == c.applies);
    // True for the third row alone: the device matches, a context exists and the vendor is another
    // one.
    CHECK(log.has("let's try to use GL anyway") == (c.applies && c.masterContext && !c.disabled));
    // The GL information is read once at most, and not at all when the device does not match or
    // there is no context.
    CHECK(gl.infoReads == (c.applies && c.masterContext ? 1 : 0));
  }
}

TEST_CASE("the primary device's facts are logged, and each display device", "[graphics]") {
  LogLines log;
  // The driver name is an array of one here, yet the log line below must show it as a bare name.
  U_val info = systemInfoWith(U_val::newArray({U_val(u"nvoglv64")}), u"9.18.13.3221", u"Acme GTX 780");
  Vey::logPrimaryDisplayDevice(Vey::primaryDisplayDeviceFacts(info));
  Vey::logDisplayDevices(info);
  CHECK(
      log.has("primary_display_device driver_name nvoglv64 driver_version 9.18.13.3221 driver_date 5-23-2014 "
              "provider_name Acme Graphics device_string Acme GTX 780"));
  CHECK(log.has("display_device {"));
  CHECK(log.has("second card"));
  // A machine without devices: nothing to compare, nothing listed.
  Vey::DisplayDeviceFacts none = Vey::primaryDisplayDeviceFacts(U_val::newMap());
  CHECK(none.driverName.isUndefined());
  FakeGl gl;
  // The platform is null, so with no driver name the check has to answer Continue without needing
  // it.
  CHECK(Vey::checkKnownBadDriver(nullptr, none, gl.access()) == Vey::DriverVerdict::Continue);
}
