// The serial port tools as the application reaches them: a firing script's
// bytes sent, unchanged, to a controller on a serial (COM) port, in steps a
// job can report between (K_serialDownloadApi) or in one call. The desktop
// platform's tools on termios (K_serialDownload) fill the table when the
// program loads; without them every download fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class K_serialDownloadApi {
 public:
  virtual ~K_serialDownloadApi() = default;

  // Fills the record (the data stays the caller's); the port is not touched.
  virtual void init(void* ignored, int portNumber, const uint8_t* data, uint32_t size, int baud, int dataBits,
                    int stopCode, int parityCode, int mode) = 0;
  // One step: the first opens the port only, each later one writes a batch.
  // 1 when already failed or complete, else Ok (also when this step failed).
  virtual int writeNextBatch() = 0;
  // 2 failed, 1 every byte written, else 0.
  virtual int status() const = 0;
  // The first error's text when failed, else null.
  virtual const char16_t* errorText() const = 0;
  // Closes the port if open and forgets the error text.
  virtual void close() = 0;
  virtual uint32_t transferred() const = 0;
  virtual uint32_t size() const = 0;
};

struct K_serialPortTools {
  // A new download, not yet started.
  std::function<std::unique_ptr<K_serialDownloadApi>()> newDownload;
  // The whole transfer to the port named (COM<n>, or a device path): 0 when
  // every byte was written, else 1 with the reason in *errorText when given.
  std::function<int(const uint8_t* data, uint32_t size, const char16_t* portName, std::u16string* errorText, int baud,
                    int dataBits, int stopCode, int parityCode, int mode)>
      downloadFile;

  static K_serialPortTools& installed();
};
