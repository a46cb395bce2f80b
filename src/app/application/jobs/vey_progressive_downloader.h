// The serial download of a firing script as a job: the file is read whole at
// creation, the first step opens the port, each later step sends one batch
// and reports the bytes sent so far; the job ends with the download.
#pragma once

#include <memory>

#include "k/platform/desktop/k_serial_port_tools.h"
#include "k/platform/k_job.h"

class K_platformApi;

class Vey_progressiveDownloader : public K_jobBase {
 public:
  // The controllers take 9600 baud, 8 data bits, no parity and one stop bit;
  // mode 1 configures the port from its settings text and requires CTS
  // (another mode sets the fields directly and does without the modem lines).
  Vey_progressiveDownloader(K_platformApi* platform, int portNumber, const char16_t* path, int mode = 1);
  ~Vey_progressiveDownloader() override;

  int start(const U_val& properties) override;
  bool awaitsStart() const override { return !started_ && !isFinished(); }
  int step() override;

 private:
  void setProgressFromDownload();

  K_platformApi* platform_;
  U_val path_;
  uint8_t* bytes_ = nullptr;
  uint32_t length_ = 0;
  int portNumber_;
  // Null when the program has no serial port tools.
  std::unique_ptr<K_serialDownloadApi> download_;
  bool started_ = false;
  bool ready_ = false;
};

// A new download job of the file to COM portNumber.
std::shared_ptr<Vey_progressiveDownloader> newProgressiveDownloader(K_platformApi* platform, int portNumber,
                                                                    const char16_t* path, int mode = 1);
