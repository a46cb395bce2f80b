// Sending a firing script's bytes, unchanged, to a controller on a serial
// (COM) port: K_serialDownload in steps of at most 100 bytes, so that a job
// can report progress between them, and downloadFileToSerialPort in one call.
// Nothing is framed, acknowledged or checksummed.
//
// Mode 1 configures the port from a settings text with CTS flow control and
// requires CTS on (a controller connected and ready); any other mode sets the
// fields directly (9600 or 19200 baud) without flow control. Parity codes:
// 0 none, 1 odd, 2 even, 3 mark, 4 space; stop codes: 0 one stop bit, 1 one
// and a half (which Linux cannot set), 2 two. Error texts begin with "||",
// the translation prefix; the first error is kept, the port closed, and
// nothing more is sent. A step waits at most 200 ms plus the per-byte
// multiplier times its bytes. These are the serial port tools the application
// reaches through K_serialPortTools.
#pragma once

#include <cstdint>
#include <string>

#include "k/platform/desktop/k_serial_port_tools.h"

class K_serialDownload : public K_serialDownloadApi {
 public:
  static constexpr uint32_t kBatchBytes = 100;
  static constexpr int kConstantTimeoutMs = 200;

  K_serialDownload() = default;
  ~K_serialDownload() override;
  K_serialDownload(const K_serialDownload&) = delete;
  K_serialDownload& operator=(const K_serialDownload&) = delete;

  // Fills the record (the data stays the caller's); the port is not touched.
  void init(void* ignored, int portNumber, const uint8_t* data, uint32_t size, int baud, int dataBits, int stopCode,
            int parityCode, int mode) override;
  // One step: the first opens the port only, each later one writes a batch.
  // 1 when already failed or complete, else Ok (also when this step failed).
  int writeNextBatch() override;
  // 2 failed, 1 every byte written, else 0.
  int status() const override;
  // The first error's text when failed, else null.
  const char16_t* errorText() const override;
  // Closes the port if open and forgets the error text.
  void close() override;
  // Opens and configures the port; an error is recorded and closes it.
  void openPort();

  uint32_t transferred() const override { return transferred_; }
  uint32_t size() const override { return size_; }

  // Six times the time one byte takes on the line, in whole milliseconds.
  static int timeoutMultiplierMs(int baud, int dataBits, int stopCode, int parityCode);

 private:
  void recordError(const char16_t* text);

  int fd_ = -1;
  bool failed_ = false;
  uint32_t transferred_ = 0;
  uint32_t batches_ = 0;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  std::u16string errorText_;
  int baud_ = 9600;
  int dataBits_ = 8;
  int stopCode_ = 0;
  int parityCode_ = 0;
  int mode_ = 1;
  int portNumber_ = 0;
};

// The whole transfer to the port named (COM<n>, or a device path): 0 when
// every byte was written, else 1 with the reason in *errorText when given.
// The baud must be 9600 or 19200 and the data bits 8, in both modes; the port
// is closed at the end in every case.
int downloadFileToSerialPort(const uint8_t* data, uint32_t size, const char16_t* portName, std::u16string* errorText,
                             int baud, int dataBits, int stopCode, int parityCode, int mode);
