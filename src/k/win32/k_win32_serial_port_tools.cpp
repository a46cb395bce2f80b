// The serial download: opening and configuring the port, batches, the
// one-call form.
#include "k/win32/k_win32_serial_port_tools.h"

#include "k/win32/linux/k_linux_serial_port.h"
#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"

namespace {

const char* parityLetter(int code) {
  static const char* kLetters[] = {"n", "o", "e", "m", "s"};
  // The code is an index into the table; anything outside 0 to 4 counts as "n".
  return code >= 0 && code <= 4 ? kLetters[code] : "n";
}

// A code, not a number of bits: 1 means one and a half, 2 means two, and every other value means
// one.
const char* stopText(int code) { return code == 1 ? "1.5" : code == 2 ? "2" : "1"; }

// Opens the device and sets the line up; null and *fd open, or the error
// text with the port closed.
const char16_t* openAndConfigure(const std::string& device, int baud, int dataBits, int stopCode, int parityCode,
                                 int mode, int* fd) {
  using namespace K_linuxSerial;
  // These failures return directly, since no port is open yet that would need closing.
  switch (K_linuxSerial::open(device, fd)) {
    case OpenResult::ok: break;
    case OpenResult::notFound: return u"||Serial port not found.";
    case OpenResult::failed: return u"||Serial communication error.";
  }
  const char16_t* error = nullptr;
  Settings settings;
  // The current settings are read first and then changed, so whatever neither branch below sets
  // keeps the port's value.
  if (readSettings(*fd) != 0) {
    error = u"||Error reading COM port.";
  } else if (mode == 1) {
    // Mode 1 goes through a settings text that also switches output flow control by CTS on. The
    // rate is not limited to two values here; parsing and canSet decide whether it is accepted.
    U_val text(false, U::format(u"baud=~p parity=~p data=~p stop=~p octs=on", baud,
                                U_val::newTextFromUtf8(parityLetter(parityCode)), dataBits,
                                U_val::newTextFromUtf8(stopText(stopCode))));
    if (parseSettingsText(text.toStdString().c_str(), &settings) != 0) error = u"||Error configuring COM port.";
  } else if (baud != 9600 && baud != 19200) {
    error = u"||Bad BAUD RATE specified.";
  } else {
    settings.baud = baud;
    settings.dataBits = dataBits;
    settings.stopCode = stopCode;
    settings.parityCode = parityCode;
    settings.ctsFlowControl = false;
  }
  // What the line cannot take at all (one and a half stop bits, a rate
  // termios lacks) is a configuration error; a refusal to set what it can
  // take is the port's.
  if (!error && !canSet(settings)) {
    error = u"||Error configuring COM port.";
  } else if (!error && configure(*fd, settings) != 0) {
    error = u"||Error reading COM port.";
  }
  bool cts = false;
  // Tested only after the line is configured. A failure to read the signal and a signal that is
  // off give the same error.
  if (!error && mode == 1 && (readCts(*fd, &cts) != 0 || !cts)) error = u"||No carrier detected.";
  if (error) {
    // The one exit for every error after opening: the port is closed and the caller's descriptor
    // reset to -1, so the caller has nothing to clean up.
    K_linuxSerial::close(*fd);
    *fd = -1;
  }
  return error;
}

// Writes one batch; null, or the error text (the port is left to the caller).
const char16_t* writeBatch(int fd, const uint8_t* bytes, uint32_t count, int multiplierMs) {
  size_t written = 0;
  // The allowance grows with the batch: at 6 ms per byte, 100 bytes get 600 ms on top of the
  // constant.
  const int timeout = K_serialDownload::kConstantTimeoutMs + multiplierMs * int(count);
  switch (K_linuxSerial::write(fd, bytes, count, timeout, &written)) {
    case K_linuxSerial::WriteResult::ok: return nullptr;
    case K_linuxSerial::WriteResult::incomplete: return u"||Error completing write operation.";
    case K_linuxSerial::WriteResult::failed: return u"||Error writing data.";
  }
  // Reached only for a result outside the enumerators above, since the switch has no default.
  return u"||Error writing data.";
}

}  // namespace

K_serialDownload::~K_serialDownload() { close(); }

int K_serialDownload::timeoutMultiplierMs(int baud, int dataBits, int stopCode, int parityCode) {
  if (baud <= 0) return 0;
  const int bits = dataBits + 1 + (parityCode != 0 ? 1 : 0) + (stopCode != 0 ? 1 : 0);
  return (6 * bits * 1000 + baud - 1) / baud;
}

void K_serialDownload::init(void*, int portNumber, const uint8_t* data, uint32_t size, int baud, int dataBits,
                            int stopCode, int parityCode, int mode) {
  // Closes the port of a previous download before its state is overwritten, so the object can be
  // used again.
  close();
  failed_ = false;
  transferred_ = 0;
  batches_ = 0;
  portNumber_ = portNumber;
  // The bytes are not copied: the caller's buffer must stay alive and unchanged until the last
  // batch is written.
  data_ = data;
  size_ = size;
  baud_ = baud;
  dataBits_ = dataBits;
  stopCode_ = stopCode;
  parityCode_ = parityCode;
  mode_ = mode;
}

void K_serialDownload::recordError(const char16_t* text) {
  // The first error wins; a later one does not replace its text.
  if (!failed_) errorText_ = text;
  failed_ = true;
  if (fd_ >= 0) K_linuxSerial::close(fd_);
  fd_ = -1;
}

void K_serialDownload::openPort() {
  if (failed_ || fd_ >= 0) return;
  const std::string device = K_linuxSerial::deviceForComPort(portNumber_);
  int fd = -1;
  if (const char16_t* error = openAndConfigure(device, baud_, dataBits_, stopCode_, parityCode_, mode_, &fd)) {
    recordError(error);
    return;
  }
  fd_ = fd;
}

// Does one step per call, so a caller can do other work in between. The first call only opens the
// port, and each later one writes a batch: two and a half batches of data take four calls. It
// returns 1 when the download is already finished or failed. An error met during the step still
// returns 0 and shows up in status.
int K_serialDownload::writeNextBatch() {
  if (status() != 0) return 1;
  if (fd_ < 0) {
    openPort();
    return 0;
  }
  // The subtraction cannot wrap, because status was 0 above and so transferred_ is less than
  // size_.
  const uint32_t batch = size_ - transferred_ < kBatchBytes ? size_ - transferred_ : kBatchBytes;
  U_LOG(u"Batch ~p, tranferred ~p, transferring ~p", int(batches_), int(transferred_), int(batch));
  const int multiplier = timeoutMultiplierMs(baud_, dataBits_, stopCode_, parityCode_);
  if (const char16_t* error = writeBatch(fd_, data_ + transferred_, batch, multiplier)) {
    recordError(error);
    return 0;
  }
  // Advances by whole batches only; a batch that was partly written is an error and is not
  // counted.
  transferred_ += batch;
  ++batches_;
  if (transferred_ == size_) U_LOG(u"Finished writing!");
  return 0;
}

int K_serialDownload::status() const {
  // Failure outranks completion. With size 0 the answer is 1 from the start, so writeNextBatch
  // never opens the port.
  if (failed_) return 2;
  return transferred_ >= size_ ? 1 : 0;
}

const char16_t* K_serialDownload::errorText() const { return failed_ ? errorText_.c_str() : nullptr; }

void K_serialDownload::close() {
  // May be called repeatedly, as the descriptor is set to -1. The failure flag and the progress
  // stay, so status answers as before.
  if (fd_ >= 0) K_linuxSerial::close(fd_);
  fd_ = -1;
  errorText_.clear();
}

// Blocks until everything is written or an error occurs. The arguments are checked before the port
// is opened, and the two rates are enforced here for every mode, mode 1 included.
int downloadFileToSerialPort(const uint8_t* data, uint32_t size, const char16_t* portName, std::u16string* errorText,
                             int baud, int dataBits, int stopCode, int parityCode, int mode) {
  auto failWith = [&](const char16_t* text) {
    if (errorText) *errorText = text;
    return 1;
  };
  if (baud != 9600 && baud != 19200) return failWith(u"||Bad BAUD RATE specified.");
  if (dataBits != 8) return failWith(u"||Bad BITS PER BYTE specified.");
  const std::string name = portName ? U_string::toUtf8String(portName) : std::string();
  std::string device = name;
  // "COM7" or "com7" is mapped through its number. Anything else, such as "COM" alone or a device
  // path, is passed on as the device name unchanged.
  if (name.size() > 3 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0) &&
      name.find_first_not_of("0123456789", 3) == std::string::npos) {
    device = K_linuxSerial::deviceForComPort(std::stoi(name.substr(3)));
  }
  int fd = -1;
  if (const char16_t* error = openAndConfigure(device, baud, dataBits, stopCode, parityCode, mode, &fd)) {
    return failWith(error);
  }
  const int multiplier = K_serialDownload::timeoutMultiplierMs(baud, dataBits, stopCode, parityCode);
  uint32_t transferred = 0, batches = 0;
  const char16_t* error = nullptr;
  // With size 0 the loop is skipped: the port has still been opened and configured, and the result
  // is 0.
  while (transferred < size && !error) {
    const uint32_t batch =
        size - transferred < K_serialDownload::kBatchBytes ? size - transferred : K_serialDownload::kBatchBytes;
    U_LOG(u"Batch ~p, tranferred ~p, transferring ~p", int(batches), int(transferred), int(batch));
    error = writeBatch(fd, data + transferred, batch, multiplier);
    if (!error) {
      transferred += batch;
      ++batches;
      if (transferred == size) U_LOG(u"Finished writing!");
    }
  }
  // writeBatch leaves the port open on errors, so this single close serves both outcomes.
  K_linuxSerial::close(fd);
  return error ? failWith(error) : 0;
}

namespace {

// Filled before main, so that the downloads of every program linking the
// desktop platform find them.
const bool kToolsInstalled = [] {
  // The constant exists for the effect of its initialiser, which fills the shared table; the value
  // true carries no information.
  K_serialPortTools& tools = K_serialPortTools::installed();
  // Each call makes a new download, owned by the caller; destroying it closes its port.
  tools.newDownload = [] { return std::unique_ptr<K_serialDownloadApi>(new K_serialDownload()); };
  tools.downloadFile = downloadFileToSerialPort;
  return true;
}();

}  // namespace
