// The serial download on pseudo-terminal pairs: the batches and their log
// lines, the bytes the far side reads, the errors of opening and writing
// (the first one kept), a far side that stops reading, a device that goes
// away, and the one-call form.
#include <catch.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/util/log_lines.h"
#include "k/win32/k_win32_serial_port_tools.h"
#include "k/win32/pty_test_support.h"

namespace {

// Steps until the download fails or completes (at most limit steps).
void runToEnd(K_serialDownload* d, int limit = 100000) {
  // Status is 0 while the download is under way, 1 once it is complete and 2 after an error. The
  // limit turns a download that never ends into a failed check instead of a hanging test.
  for (int i = 0; i < limit && d->status() == 0; ++i) d->writeNextBatch();
}

}  // namespace

// The expected values fit a byte counted as data, parity and stop bits without the start bit. At
// 9600 baud, 8 + 1 = 9 bits take 0.94 ms, six times that is 5.6, so 6. At 19200 baud with parity
// and two stop bits, 8 + 1 + 2 = 11 bits take 0.57 ms, which gives 3.4, so 4. Stop code 0 means
// one stop bit and 2 means two.
TEST_CASE("The per-byte time-out is six byte times, rounded up", "[serial]") {
  struct Case {
    int baud, dataBits, stopCode, parityCode, expected;
  };
  for (const Case& c : std::vector<Case>{{9600, 8, 0, 0, 6}, {19200, 8, 2, 2, 4}, {9600, 7, 0, 1, 6}}) {
    INFO(c.baud << " " << c.dataBits << " " << c.stopCode << " " << c.parityCode);
    CHECK(K_serialDownload::timeoutMultiplierMs(c.baud, c.dataBits, c.stopCode, c.parityCode) == c.expected);
  }
}

TEST_CASE("A download goes out in batches of at most 100 bytes", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(250);
  LogCapture log;
  K_serialDownload d;
  // Port number 7 is COM7, whose device path can be set through the environment variable
  // CORVEL3D_COM7.
  d.init(nullptr, 7, data.data(), uint32_t(data.size()), 9600, 8, 0, 0, 0);
  // The first step only opens the port.
  CHECK(d.writeNextBatch() == 0);
  CHECK(d.status() == 0);
  CHECK(d.transferred() == 0);
  CHECK(port.drain().empty());
  // 250 bytes go out as 100, 100 and 50. The step that sends the last batch still returns 0; only
  // a call made after the end returns 1, so the return value must not be read as the status.
  for (int i = 0; i < 3; ++i) CHECK(d.writeNextBatch() == 0);
  CHECK(d.status() == 1);
  CHECK(d.errorText() == nullptr);
  CHECK(d.writeNextBatch() == 1);
  CHECK(port.drain() == asString(data));

  std::vector<std::string> lines;
  // Other log lines are dropped, so only the order and wording of the batch lines matter here.
  for (const std::string& t : logLineTexts(log.text())) {
    if (t.rfind("Batch", 0) == 0 || t == "Finished writing!") lines.push_back(t);
  }
  // Each line gives the bytes sent before the batch and then the size of the batch. The texts are
  // compared letter by letter, including their spelling.
  const std::vector<std::string> expected = {"Batch 0, tranferred 0, transferring 100",
                                             "Batch 1, tranferred 100, transferring 100",
                                             "Batch 2, tranferred 200, transferring 50", "Finished writing!"};
  CHECK(lines == expected);
  d.close();
  // Closing a second time must do no harm.
  d.close();
}

TEST_CASE("An empty file is complete before the port is opened", "[serial]") {
  // Opening this device would fail and set status 2, so status 1 below shows that the port was
  // never tried.
  ScopedEnv missing("CORVEL3D_COM7", std::string("/dev/corvel-no-such-port"));
  K_serialDownload d;
  d.init(nullptr, 7, nullptr, 0, 9600, 8, 0, 0, 1);
  CHECK(d.status() == 1);
  CHECK(d.writeNextBatch() == 1);
  CHECK(d.status() == 1);
  CHECK(d.errorText() == nullptr);
}

TEST_CASE("Opening the port fails with the reason's text", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(10);
  struct Case {
    const char* name;
    bool missingDevice;
    int baud, dataBits, stopCode, parityCode, mode;
    const char* text;
  };
  // Mode 1 wants a CTS signal, which a pseudo-terminal does not have, so a valid setup ends there
  // with the carrier error. One and a half stop bits in mode 1 give the configuration error
  // instead, which shows that the settings are applied before the signal is checked.
  const std::vector<Case> cases = {
      {"no CTS on a pseudo-terminal", false, 9600, 8, 0, 0, 1, "||No carrier detected."},
      {"no such device", true, 9600, 8, 0, 0, 0, "||Serial port not found."},
      {"a rate the direct mode lacks", false, 14400, 8, 0, 0, 0, "||Bad BAUD RATE specified."},
      {"one and a half stop bits", false, 9600, 8, 1, 0, 0, "||Error configuring COM port."},
      {"one and a half stop bits from the text", false, 9600, 8, 1, 0, 1, "||Error configuring COM port."},
      {"nine data bits", false, 9600, 9, 0, 0, 0, "||Error configuring COM port."},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::unique_ptr<ScopedEnv> env;
    // The override lasts for one turn of the loop; when env is destroyed, the next case finds the
    // pseudo-terminal again.
    if (c.missingDevice) env = std::make_unique<ScopedEnv>("CORVEL3D_COM7", std::string("/dev/corvel-no-such-port"));
    K_serialDownload d;
    d.init(nullptr, 7, data.data(), uint32_t(data.size()), c.baud, c.dataBits, c.stopCode, c.parityCode, c.mode);
    // The step that fails returns 0 like a successful one, so the failure can be seen only in the
    // status and the text.
    CHECK(d.writeNextBatch() == 0);
    CHECK(d.status() == 2);
    REQUIRE(d.errorText() != nullptr);
    CHECK(u8(d.errorText()) == c.text);
    // Nothing more happens, and the first text stays.
    CHECK(d.writeNextBatch() == 1);
    CHECK(u8(d.errorText()) == c.text);
  }
  CHECK(port.drain().empty());
}

TEST_CASE("Every parity and both stop-bit counts can be set", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(150);
  for (int parity = 0; parity <= 4; ++parity) {
    // Stop code 1, one and a half bits, is left out because configuring the port with it fails.
    for (int stop : {0, 2}) {
      INFO("parity " << parity << " stop " << stop);
      K_serialDownload d;
      d.init(nullptr, 7, data.data(), uint32_t(data.size()), 19200, 8, stop, parity, 0);
      runToEnd(&d);
      CHECK(d.status() == 1);
      CHECK(port.drain() == asString(data));
    }
  }
}

TEST_CASE("A far side that stops reading ends the download within the time-out", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(4 << 20);
  // 4 MiB is far more than a pseudo-terminal buffers. Nobody drains the other end, so sooner or
  // later a write has to block.
  K_serialDownload d;
  d.init(nullptr, 7, data.data(), uint32_t(data.size()), 9600, 8, 0, 0, 0);
  double longest = 0;
  for (int i = 0; i < 100000 && d.status() == 0; ++i) {
    auto start = std::chrono::steady_clock::now();
    d.writeNextBatch();
    // Only the step that blocks waits for the time-out, so the longest step is the one to measure.
    longest =
        std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  REQUIRE(d.status() == 2);
  CHECK(u8(d.errorText()) == "||Error completing write operation.");
  CHECK(d.transferred() < data.size());
  // 200 ms and 100 times the multiplier, with room for a loaded machine.
  CHECK(longest >= 200);
  // With the multiplier 6 for these settings the time-out is 200 + 100 * 6 = 800 ms, and 500 ms
  // are added as slack.
  CHECK(longest < 200 + 100 * 6 + 500);
  CHECK(d.writeNextBatch() == 1);
  CHECK(u8(d.errorText()) == "||Error completing write operation.");
}

TEST_CASE("A device that goes away mid-transfer is a write error", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(1000);
  K_serialDownload d;
  d.init(nullptr, 7, data.data(), uint32_t(data.size()), 9600, 8, 0, 0, 0);
  d.writeNextBatch();
  // The first step opened the port and this one sends the first 100 bytes, so the device
  // disappears with 900 still to go.
  d.writeNextBatch();
  CHECK(d.transferred() == 100);
  port.closeMaster();
  auto start = std::chrono::steady_clock::now();
  runToEnd(&d, 20);
  const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A vanished device must be reported quickly and with a different text from the one for a far
  // side that is merely slow.
  CHECK(elapsed < 1000);
  REQUIRE(d.status() == 2);
  CHECK(u8(d.errorText()) == "||Error writing data.");
}

TEST_CASE("The one-call download", "[serial]") {
  PtyPort port;
  const std::vector<uint8_t> data = bytesOf(250);
  SECTION("writes everything, by COM name or device path") {
    // The same port is reached both by its COM name and by its device path.
    for (const std::string& name : {std::string("COM7"), port.device()}) {
      std::u16string error;
      CHECK(downloadFileToSerialPort(data.data(), uint32_t(data.size()), wide(name).c_str(), &error, 9600, 8, 0, 0,
                                     0) == 0);
      CHECK(error.empty());
      CHECK(port.drain() == asString(data));
    }
  }
  SECTION("refuses what it cannot send, with or without a place for the reason") {
    struct Case {
      const char* name;
      std::string port;
      int baud, dataBits, mode;
      const char* text;
    };
    // The one-call form accepts only 8 data bits, in either mode, and reports that with its own
    // text. The port field may hold a COM name or a path, so the missing device needs no
    // environment override here.
    const std::vector<Case> cases = {
        {"seven data bits", "COM7", 9600, 7, 0, "||Bad BITS PER BYTE specified."},
        {"seven data bits, mode 1", "COM7", 9600, 7, 1, "||Bad BITS PER BYTE specified."},
        {"14400 baud", "COM7", 14400, 8, 0, "||Bad BAUD RATE specified."},
        {"14400 baud, mode 1", "COM7", 14400, 8, 1, "||Bad BAUD RATE specified."},
        {"no carrier", "COM7", 9600, 8, 1, "||No carrier detected."},
        {"no such port", "/dev/corvel-no-such-port", 9600, 8, 0, "||Serial port not found."},
    };
    for (const Case& c : cases) {
      INFO(c.name);
      std::u16string error;
      CHECK(downloadFileToSerialPort(data.data(), uint32_t(data.size()), wide(c.port).c_str(), &error, c.baud,
                                     c.dataBits, 0, 0, c.mode) == 1);
      CHECK(u8(error) == c.text);
      // Same call without a place for the reason: the result must still be 1.
      CHECK(downloadFileToSerialPort(data.data(), uint32_t(data.size()), wide(c.port).c_str(), nullptr, c.baud,
                                     c.dataBits, 0, 0, c.mode) == 1);
    }
    CHECK(port.drain().empty());
  }
}
