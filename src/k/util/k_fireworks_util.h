// The small free functions the platform, the GL code, the renderer and the
// application share: system and GL error texts, SHA-1 digests as hexadecimal
// text, numbers and vectors as short texts, trimming, and PNG files from
// pixel buffers; with them the printf-style log lines and fatal errors of
// k/util/k_log_printf.h. Narrow texts are bytes (UTF-8 in practice). Numbers are
// formatted in the "C" locale whatever the process's locale is.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "k/session/k_sha1.h"
#include "k/util/k_log_printf.h"
#include "u/value/u_val.h"

// Dies with "win32 error: 0x%x %d - %s\n" and the system's text for the
// error number when it is not 0 (the caller captures errno right after the
// failing call: anything in between may change it).
void dieIfWin32Error(int errorNumber);

// "GL_INVALID_ENUM" and the like; "<no string for enum value>" for others.
const char* glErrorName(uint32_t error);

K_sha1Digest sha1OfStdString(const std::string& bytes);
// 40 lower-case hexadecimal digits as a wide text.
U_val sha1DigestToUval(const K_sha1Digest& digest);
// 40 digits, or with shortForm the first word's 8.
std::string formatSha1Digest(const K_sha1Digest& digest, bool shortForm);

std::string intToStdString(int32_t value);
std::string floatToStdString(float value);
// Six decimals, then trailing zeros and a trailing point dropped: 1.5 "1.5",
// 2.0 "2", 100 "100", 1e-7 "0".
std::string doubleToStdString(double value);
// "(1 2.5)" and "(1 2.5 3)".
std::string vec2ToStdString(const glm::vec2& v);
std::string vec3ToStdString(const glm::vec3& v);
// Without leading and trailing white space of the "C" locale (and NUL
// bytes); bytes from 0x80 up are never white space.
std::string trimStdString(const std::string& text);

// Writes an 8-bit RGB (or, with alpha, RGBA) PNG of a buffer whose first row
// is the image's bottom row (as GL reads pixels back), with an sRGB chunk of
// absolute colorimetric intent. The file is written beside its target and
// renamed over it when complete. Ok, or 1 (logged) when the file cannot be
// made or the PNG library reports an error; the target is then untouched.
int writePngFile(const char16_t* pathname, int width, int height, const uint8_t* pixels, bool alpha);
