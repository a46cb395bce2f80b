// Error names, digests and short number texts.
#include "k/util/k_fireworks_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "k/session/k_sha1.h"
#include "u/base/u_log.h"
#include "u/text/u_c_locale.h"

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format.
std::string formatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatToString(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = vsnprintfC(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return std::string();
  // n is the length the whole text would have, not what was stored. A text of 200 bytes is
  // therefore returned as its first 127, the buffer's last byte being the terminator.
  return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
// Testing by value keeps the process's locale out of it.
bool isCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0; }

}  // namespace

void dieIfWin32Error(int errorNumber) {
  if (errorNumber == 0) return;
  // The description alone, the same in every locale and safe on any thread.
  const char* text = strerrordesc_np(errorNumber);
  // The number appears in hexadecimal and in decimal; error 2 starts "win32 error: 0x2 2 - ". The
  // description is null for numbers the C library does not know.
  die("win32 error: 0x%x %d - %s\n", unsigned(errorNumber), errorNumber, text ? text : "Unknown error");
}

const char* glErrorName(uint32_t error) {
  // Values without a case, 0x503 and 0x504 among them, get the default text. The results are
  // string literals, so callers never free them.
  switch (error) {
    case 0: return "GL_NO_ERROR";
    case 0x500: return "GL_INVALID_ENUM";
    case 0x501: return "GL_INVALID_VALUE";
    case 0x502: return "GL_INVALID_OPERATION";
    case 0x505: return "GL_OUT_OF_MEMORY";
    case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "<no string for enum value>";
  }
}

// ---- SHA-1 -----------------------------------------------------------------------------

K_sha1Digest sha1OfStdString(const std::string& bytes) {
  K_sha1Digest digest;
  sha1OfBytesToDigest(bytes.data(), uint32_t(bytes.size()), &digest);
  return digest;
}

std::string formatSha1Digest(const K_sha1Digest& digest, bool shortForm) {
  const uint32_t* w = digest.words;
  // Padding to 8 digits keeps leading zeros: a word of 0x1f gives "0000001f". Without it the
  // digest's length would vary and its words could not be told apart.
  if (shortForm) return formatToString("%08x", unsigned(w[0]));
  return formatToString("%08x%08x%08x%08x%08x", unsigned(w[0]), unsigned(w[1]), unsigned(w[2]), unsigned(w[3]),
                        unsigned(w[4]));
}

U_val sha1DigestToUval(const K_sha1Digest& digest) {
  std::string hex = formatSha1Digest(digest, false);
  // Hexadecimal digits are ASCII, so widening byte by byte gives correct UTF-16.
  std::u16string wide(hex.begin(), hex.end());
  return U_val::newText(wide.c_str());
}

// ---- Short texts -----------------------------------------------------------------------

std::string intToStdString(int32_t value) { return formatToString("%d", int(value)); }

std::string doubleToStdString(double value) {
  std::string text = formatToString("%f", value);
  // Only a text with a point loses zeros: "100" and "inf" stay whole.
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point can go only once the zeros behind it have gone: "2.000000" becomes "2." and then
  // "2", while "1.500000" stops at "1.5".
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A negative value that rounds to nothing prints as "-0": keep the sign
  // off a zero.
  if (text == "-0") text = "0";
  return text;
}

// Widening to double is exact, and six decimals hide the float's own error: 0.1f is about
// 0.1000000015 and still prints as "0.1".
std::string floatToStdString(float value) { return doubleToStdString(double(value)); }

std::string vec2ToStdString(const glm::vec2& v) {
  return "(" + floatToStdString(v.x) + " " + floatToStdString(v.y) + ")";
}

std::string vec3ToStdString(const glm::vec3& v) {
  return "(" + floatToStdString(v.x) + " " + floatToStdString(v.y) + " " + floatToStdString(v.z) + ")";
}

std::string trimStdString(const std::string& text) {
  // begin and end bound the kept part, end excluded. In a text of white space alone begin reaches
  // end, the second loop does not run, and the result is empty.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isCSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isCSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}
