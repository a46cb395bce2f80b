// The process's serial port tools, filled by the platform library that has them.
#include "k/platform/desktop/k_serial_port_tools.h"

K_serialPortTools& K_serialPortTools::installed() {
  static K_serialPortTools table;
  return table;
}
