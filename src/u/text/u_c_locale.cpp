// The process-wide "C" locale object for locale-free number texts.
#include "u/text/u_c_locale.h"

namespace U {

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace U
