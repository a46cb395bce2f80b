// Serial ports through termios: the device that stands for COM n, opening it
// for the download alone, raw line settings (no echo, no line discipline),
// the CTS line, and writes that give up at a deadline.
//
// COM n is the device $CORVEL3D_COM<n> names when set, else /dev/ttyUSB<n-1>
// when it exists (a USB adapter), else /dev/ttyS<n-1>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace K_linuxSerial {

std::string deviceForComPort(int portNumber);

enum class OpenResult { ok, notFound, failed };
// Opens for reading and writing, exclusively, without becoming the
// controlling terminal; *fd is -1 unless ok.
OpenResult open(const std::string& device, int* fd);
void close(int fd);

struct Settings {
  int baud = 9600;
  int dataBits = 8;    // 5 to 8
  int stopCode = 0;    // 0 one stop bit, 1 one and a half, 2 two
  int parityCode = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  bool ctsFlowControl = false;
};

// Ok when the line's present settings can be read (the device is a terminal).
int readSettings(int fd);
// Ok with the settings of a text "baud=B parity=P data=D stop=S [octs=on|off]"
// (parity one of n o e m s; stop 1, 1.5 or 2); 1 for a text it cannot take.
int parseSettingsText(const char* text, Settings* out);
// False for settings no line can take here: a baud rate termios lacks, one
// and a half stop bits, data bits outside 5 to 8, an unknown parity code.
bool canSet(const Settings& settings);
// Ok once the line runs raw with the settings; 1 for settings canSet refuses
// (nothing is changed then), or when the change fails.
int configure(int fd, const Settings& settings);
// Ok with *ctsOn from the modem lines; 1 when the device has no modem lines.
int readCts(int fd, bool* ctsOn);

enum class WriteResult { ok, incomplete, failed };
// Writes the bytes, waiting for room until timeoutMs has passed; incomplete
// when the time ran out first (*written tells how far it got), failed when the
// device reports an error or has gone away.
WriteResult write(int fd, const uint8_t* bytes, size_t size, int timeoutMs, size_t* written);

}  // namespace K_linuxSerial
