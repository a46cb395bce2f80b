// The built-in self-tests of the address templates, the angle texts and the
// duration arithmetic, in the catalogue's order; each answers the number of
// its checks that failed.
#pragma once

namespace Vey_functions {

int testFormatStandardAngleUp0Left90();
int testNewAngleStringFromNthAngle();
int testAngleFromGalaxisAngle();
int testParseAddressPartNumber();
int testMsFromDurationAndDurationTimeUnit();
int testReadPinAddress();
int testSetRailAddressTemplate();
int testRailAddressFormatting();
int testReadRailAddress();
int testPinAddressFormatting();
int testAngles();
int testConvertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ();
int testRailAndPinAddressFromFullAddress();
int testAngleGraphicsFromStandardAngleRoll();
int testAngleGraphicsHprFromStandardAngle();

}  // namespace Vey_functions
