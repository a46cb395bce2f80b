// The show imports' printed numbers, kept in a bounded table per thread.
#include "app/showimport/numbers/vey_printed_numbers.h"

#include <cstring>
#include <unordered_map>

#include "u/value/u_val.h"

namespace Vey_showImport {

namespace {

template <typename Key, typename Number>
std::u16string printedOnce(Key key, Number n) {
  thread_local std::unordered_map<Key, std::u16string> texts;
  auto found = texts.find(key);
  if (found != texts.end()) return found->second;
  // Bounded, so that an import of many distinct numbers does not keep them.
  if (texts.size() >= 65536) texts.clear();
  U_val printed = U_val::newFormatted(u"~p", {U_val(n)});
  const char16_t* p = printed.stringOrArrayStringBuffer();
  return texts.emplace(key, p ? p : u"").first->second;
}

}  // namespace

std::u16string printedInt(int32_t n) { return printedOnce(n, n); }

std::u16string printedReal(double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return printedOnce(bits, d);
}

}  // namespace Vey_showImport
