// libFuzzer target for pathname arithmetic. The input is taken twice as
// UTF-16: a unit per byte (so separators, dots and blanks come easily) and a
// unit per byte pair. A zero unit splits it into a pathname, a part to append
// and a directory. What must hold: normalising agrees with a plain model of
// the documented rules (parts trimmed, ".." folding the part before it, never
// climbing above the root or a drive) and is idempotent; a failed call leaves
// the text alone; an absolute pathname stays absolute through normalising and
// appending; the file name is the last part; the parent, the separator and
// the file name rebuild the pathname.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "k/files/k_file.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_char.h"
#include "u/value/u_val.h"

namespace {

std::string shown(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Aborting is what makes libFuzzer keep the input. As it never returns, the checks below can go on
// as though the tested condition holds.
[[noreturn]] void fail(const char* what, const std::u16string& input, const std::u16string& got) {
  std::fprintf(stderr, "%s\n  input: '%s'\n  got:   '%s'\n", what, shown(input).c_str(), shown(got).c_str());
  std::abort();
}

// Made on first use and kept for the whole run; the static pointer keeps it reachable, so it does
// not count as a leak.
K_platformApi& platform() {
  static K_platformApi* p = new K_platformApi();
  return *p;
}

// Both characters part a pathname, whichever of them the platform writes.
bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// ---- The model ---------------------------------------------------------------

std::vector<std::u16string> modelParts(const std::u16string& text) {
  // Parts are kept raw: "/a//b/" gives "a", "" and "b". The empty part in the middle must survive,
  // since modelNormalize refuses a text because of it.
  std::vector<std::u16string> parts;
  std::u16string current;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isSeparator(text[i])) {
      current.push_back(text[i]);
    } else {
      // A separator at the very start marks the root and ends no part.
      if (i > 0) parts.push_back(current);
      current.clear();
    }
  }
  // A text that ends in a separator has already had its last part pushed, so "a/" gives just "a".
  if (!text.empty() && !isSeparator(text.back())) parts.push_back(current);
  return parts;
}

// An all-blank part ends with b equal to e and gives an empty string, which modelNormalize then
// refuses.
std::u16string trimmed(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && U_char::isWhitespace(s[b])) ++b;
  while (e > b && U_char::isWhitespace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Writes out only on success. With '/' as separator, "/a/ b /../c" keeps a and b, drops b at the
// "..", and gives "/a/c".
bool modelNormalize(const std::u16string& text, std::u16string* out) {
  const char16_t sep = platform().pathSeparator();
  // Only the platform's own separator makes a root here, although modelParts splits at both kinds.
  const bool rooted = !text.empty() && text[0] == sep;
  std::vector<std::u16string> parts = modelParts(text), kept;
  bool drive = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::u16string part = trimmed(parts[i]);
    if (part.empty()) return false;
    if (part == u"..") {
      // Nothing is left to fold under the root, so "/a/../.." is refused at its second "..".
      if (kept.empty() && rooted) return false;
      // The drive can only be the first kept part, so a count of one means that this ".." would
      // fold the drive itself.
      if (drive && kept.size() == 1) return false;
      // In a relative pathname a ".." with nothing to fold is kept, and a later one must not
      // cancel it: "a/../../b" gives "../b", and "../.." stays as it is.
      if (!kept.empty() && kept.back() != u"..") {
        kept.pop_back();
        continue;
      }
    }
    if (i == 0 && !rooted && K_file::isDrivePart(part.data(), uint32_t(part.size()))) drive = true;
    kept.push_back(part);
  }
  // The root is put back even when every part was folded: "/a/.." gives "/", while "a/.." succeeds
  // with an empty text.
  std::u16string result = rooted ? std::u16string(1, sep) : std::u16string();
  for (size_t i = 0; i < kept.size(); ++i) result += (i ? std::u16string(1, sep) : std::u16string()) + kept[i];
  *out = result;
  return true;
}

// ---- The checks ----------------------------------------------------------------

// Status and text after normalising in place.
int normalized(const std::u16string& text, std::u16string* out) {
  // The text is copied out whatever the status, because callers also compare it after a failure.
  U_array* a = U_array::newStringFromWcs(text.c_str());
  int status = K_pathname::normalizePathname(platform(), a);
  *out = a->stringBuffer();
  U_array::release(a);
  return status;
}

void checkNormalize(const std::u16string& text) {
  std::u16string result, expected;
  int status = normalized(text, &result);
  bool modelOk = modelNormalize(text, &expected);
  // The statuses must agree in both directions: refusing what the model accepts is as much an
  // error as accepting what it refuses.
  if ((status == Ok) != modelOk) fail(modelOk ? "normalising failed" : "normalising should have failed", text, result);
  if (status != Ok) {
    if (result != text) fail("a failed normalisation changed the text", text, result);
    return;
  }
  if (result != expected) fail("normalised text differs from the model's", text, result);
  std::u16string again;
  if (normalized(result, &again) != Ok || again != result) fail("normalising is not idempotent", result, again);
  if (K_pathname::isAbsolutePathname(platform(), text.c_str()) &&
      !K_pathname::isAbsolutePathname(platform(), result.c_str()))
    fail("an absolute pathname lost its root", text, result);
}

// There is no model of appending; the result is held only to properties that any successful append
// must have.
void checkAppend(const std::u16string& text, const std::u16string& part) {
  U_array* a = U_array::newStringFromWcs(text.c_str());
  int status = K_pathname::appendPathnameComponent(platform(), a, part.c_str());
  std::u16string result = a->stringBuffer();
  U_array::release(a);
  if (status != Ok) {
    if (result != text) fail("a failed append changed the text", text, result);
    return;
  }
  std::u16string again;
  // Normalising serves as the test here: a text already in normal form comes back unchanged.
  if (normalized(result, &again) != Ok || again != result)
    fail("an appended pathname is not normalised", result, again);
  if (K_pathname::isAbsolutePathname(platform(), text.c_str()) &&
      !K_pathname::isAbsolutePathname(platform(), result.c_str()))
    fail("appending lost the root", text, result);
}

void checkParts(const std::u16string& text) {
  U_array* parts = K_file::newSplitPathname(text.c_str());
  std::vector<std::u16string> model = modelParts(text);
  // Comparing the counts first keeps model[i] in range in the loop below.
  if (parts->length() != model.size()) fail("split gives another number of parts", text, u"");
  for (uint32_t i = 0; i < parts->length(); ++i)
    if (model[i] != K_file::fieldText(parts->elementAsValue(i))) fail("split gives another part", text, model[i]);
  U_array::release(parts);
  char16_t* file = K_file::newFilenameFromPathname(text.c_str());
  char16_t* parent = K_file::newParentDirectoryFromPathname(text.c_str());
  std::u16string name = file, up = parent;
  delete[] file;
  delete[] parent;
  // For "a/" the name must be "a", but for "a//" it must be empty, as the last part there is the
  // empty one between the separators.
  if (name != (model.empty() ? u"" : model.back())) fail("the file name is not the last part", text, name);
  size_t last = text.find_last_of(u"/\\");
  // The tail is taken from the text and not from name, because "a/" has the name "a" but nothing
  // after its separator. This pins the parent to everything before the last separator: "/a" for
  // "/a/b".
  std::u16string rebuilt = last == std::u16string::npos ? text : up + text[last] + text.substr(last + 1);
  if (rebuilt != text) fail("parent and file name do not rebuild the pathname", text, rebuilt);
}

void checkResolve(const std::u16string& directory, const std::u16string& text) {
  char16_t* joined = K_pathname::newPathnameInDirectory(platform(), directory.c_str(), text.c_str());
  std::u16string result = joined;
  delete[] joined;
  if (K_pathname::isAbsolutePathname(platform(), directory.c_str()) &&
      !K_pathname::isAbsolutePathname(platform(), result.c_str()))
    fail("resolving against an absolute directory gave a relative pathname", directory + u"|" + text, result);
}

// Only the first two zero units split; later ones are dropped, so a 0 b 0 c 0 d gives "a", "b" and
// "cd". No piece then holds a zero, which would cut it short when passed on with c_str().
void exercise(const std::u16string& input) {
  std::vector<std::u16string> pieces(3);
  size_t k = 0;
  for (char16_t c : input) {
    if (c == 0 && k < 2) ++k;
    else if (c != 0) pieces[k].push_back(c);
  }
  checkNormalize(pieces[0]);
  checkParts(pieces[0]);
  checkAppend(pieces[0], pieces[1]);
  checkResolve(pieces[2], pieces[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  // Each byte is widened to one unit, so this pass sees only units up to 255.
  exercise(std::u16string(data, data + size));
  std::u16string pairs;
  // The low byte comes first: 2F 00 gives '/'. An odd last byte is left out, and only a pair of
  // two zero bytes splits the input.
  for (size_t i = 0; i + 1 < size; i += 2) pairs.push_back(char16_t(data[i] | data[i + 1] << 8));
  exercise(pairs);
  return 0;
}
