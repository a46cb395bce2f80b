// The process-wide table of services that higher subsystems install.
#include "k/platform/k_platform_services.h"

std::function<void(const std::string& message)> audiere_log_endpoint;

K_platformServices& K_platformServices::installed() {
  static K_platformServices table;
  return table;
}
