// The process's Access database readers, filled by the platform library that has them.
#include "k/platform/desktop/k_access_databases.h"

K_accessDatabases& K_accessDatabases::installed() {
  static K_accessDatabases table;
  return table;
}
