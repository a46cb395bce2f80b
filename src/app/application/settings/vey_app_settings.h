// Settings helpers that need no application object: distances written for
// the station's preferences.
#pragma once

#include "u/value/u_val.h"

class Vey_appSettingsService;

namespace Vey_settings {

// The distance in metres (feet when not metric) rounded to the decimals
// code (0 whole numbers, 1 tenths, 2 hundredths, other codes keep it),
// with "m" or "'" when asked, "." written "," for the decimal comma.
U_val formatDistance(double metres, bool withUnitMark, int decimalsCode, bool metric, bool decimalComma);
// The application settings' decimal mark preference; false without them.
bool decimalMarkIsCommaForApp(Vey_appSettingsService* app);

}  // namespace Vey_settings
