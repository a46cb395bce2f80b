// Whole value files: the first value of a file's text, read in the text form
// of values (never as trusted input: a file cannot make live pointers) within
// the read budget.
#include "k/files/k_file.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_read_budget.h"
#include "u/value/u_symbols.h"

namespace {

int encodingHint(const U_val& encoding) {
  if (!encoding.isSymbol()) return U_string::EncodingDetect;
  U_symbol* s = encoding.getSymbolZ();
  if (s == S::utf8.get()) return U_string::EncodingUtf8;
  if (s == S::utf16.get()) return U_string::EncodingUtf16;
  if (s == S::ascii.get()) return U_string::EncodingAscii;
  if (s == S::codePage1252.get()) return U_string::EncodingCodePage1252;
  return U_string::EncodingDetect;
}

U_val readValueFile(K_platformApi* platform, const char16_t* resolved, const U_val& encoding) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform->newReadBinaryFile(&bytes, &length, resolved) != Ok) return U_val(S::error.get());
  char16_t* text =
      U_string::newInternalWcsFromEncodedText(bytes, length, encodingHint(encoding), nullptr, nullptr, nullptr);
  delete[] bytes;
  if (!text) return U_val(S::error.get());
  // A small file can spell out gigabytes of values ("{}" is a map): what it
  // makes counts against the read budget.
  U_val value;
  const int within = U::readWithinBudget([&] { value = U::read(text); });
  delete[] text;
  if (within != Ok) {
    U_LOG(u"ERROR: cannot read ~p: ~p", U_val(resolved), U_val(U::kReadBudgetError));
    return U_val(S::error.get());
  }
  return value;
}

bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->kind() == U_array::KindText); }

}  // namespace

U_val K_file::valueFromFile(K_platformApi* platform, const U_val& path, const U_val& encoding) {
  if (!platform || !isText(path)) return U_val(S::error.get());
  return readValueFile(platform, path.getWcsPermissive(), encoding);
}

U_val K_file::valueFromFileAppRelative(K_platformApi* platform, const U_val& path, const U_val& encoding) {
  if (!platform || !isText(path)) return U_val(S::error.get());
  char16_t* resolved = K_pathname::newAppRelativePathname(*platform, path.getWcsPermissive());
  U_val value = readValueFile(platform, resolved, encoding);
  delete[] resolved;
  return value;
}
