// Pathname arithmetic beside the platform: splitting at either separator,
// folding ".." and blanks, appending parts, and resolving against the current
// or the application directory. Linux rules first: a text is rooted when it
// starts with the separator and keeps that root through every step; a drive
// is recognised only as the letter-and-colon that texts from Windows files
// begin with, never at a colon inside a name ("12:30 show.vey").
#include "k/platform/k_pathname.h"

#include "k/platform/k_platform_api.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t* newWcs(const std::u16string& s) { return U_string::newWcsFromWchars(s.data(), s.size()); }

std::vector<std::u16string> splitParts(const std::u16string& text) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isSeparator(text[i])) continue;
    if (i > 0) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (!text.empty() && !isSeparator(text.back())) parts.push_back(text.substr(start));
  return parts;
}

std::u16string trimBlanks(const std::u16string& part) {
  size_t b = 0, e = part.size();
  while (b < e && U_char::isWhitespace(part[b])) ++b;
  while (e > b && U_char::isWhitespace(part[e - 1])) --e;
  return part.substr(b, e - b);
}

// False, out untouched, when the text cannot be normalised.
bool normalizeText(const std::u16string& text, char16_t separator, std::u16string* out) {
  const bool rooted = !text.empty() && text[0] == separator;
  std::vector<std::u16string> kept;
  bool drive = false;
  std::vector<std::u16string> parts = splitParts(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::u16string part = trimBlanks(parts[i]);
    if (part.empty()) return false;
    if (part == u"..") {
      // Nothing lies above the root or a drive. A ".." kept at the start of
      // a relative text climbs above it; a later one climbs further.
      if (kept.empty() ? rooted : (drive && kept.size() == 1)) return false;
      if (!kept.empty() && kept.back() != u"..") {
        kept.pop_back();
        continue;
      }
    }
    if (i == 0 && !rooted && K_pathname::isDrivePart(part.data(), uint32_t(part.size()))) drive = true;
    kept.push_back(std::move(part));
  }
  std::u16string result = rooted ? std::u16string(1, separator) : std::u16string();
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result.push_back(separator);
    result += kept[i];
  }
  *out = std::move(result);
  return true;
}

// The part after the pathname with one separator between them: one trailing
// separator of the pathname (not a lone root) and one leading separator of
// the part go. An empty pathname takes the part whole, root and all.
std::u16string joinPart(std::u16string copy, const char16_t* part, char16_t separator) {
  if (copy.size() > 1 && isSeparator(copy.back())) copy.pop_back();
  if (!copy.empty() && isSeparator(part[0])) ++part;
  if (!copy.empty() && part[0] && !isSeparator(copy.back())) copy.push_back(separator);
  return copy + part;
}

std::u16string textOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

// ---- Parts ------------------------------------------------------------------------

std::vector<std::u16string> K_pathname::parts(const char16_t* pathname) { return splitParts(textOf(pathname)); }

bool K_pathname::isDrivePart(const char16_t* part, uint32_t length) {
  return part && length == 2 && U_char::isAsciiLetter(part[0]) && part[1] == u':';
}

// ---- Normalising and appending ----------------------------------------------------

bool K_pathname::isAbsolutePathname(K_platformApi& platform, const char16_t* pathname) {
  if (!pathname || !pathname[0]) return false;
  if (pathname[0] == platform.pathSeparator()) return true;
  return K_pathname::isDrivePart(pathname, 2) && (pathname[2] == 0 || isSeparator(pathname[2]));
}

int K_pathname::normalizePathname(K_platformApi& platform, U_array* pathname) {
  if (!pathname || pathname->kind() != U_array::KindText) return 1;
  std::u16string result;
  if (!normalizeText(pathname->stringBuffer(), platform.pathSeparator(), &result)) return 1;
  pathname->setWcs(result.c_str());
  return Ok;
}

int K_pathname::appendPathnameComponent(K_platformApi& platform, U_array* pathname, const char16_t* part) {
  if (!pathname || pathname->kind() != U_array::KindText) return 1;
  std::u16string joined = joinPart(pathname->stringBuffer(), part ? part : u"", platform.pathSeparator());
  std::u16string result;
  if (!normalizeText(joined, platform.pathSeparator(), &result)) return 1;
  pathname->setWcs(result.c_str());
  return Ok;
}

// ---- Resolving -------------------------------------------------------------------------

char16_t* K_pathname::newPathnameInDirectory(K_platformApi& platform, const char16_t* directory,
                                             const char16_t* pathname) {
  const char16_t* part = pathname ? pathname : u"";
  std::u16string base = isAbsolutePathname(platform, part) ? std::u16string() : textOf(directory);
  std::u16string joined = joinPart(base, part, platform.pathSeparator());
  std::u16string result;
  return newWcs(normalizeText(joined, platform.pathSeparator(), &result) ? result : joined);
}

char16_t* K_pathname::newAppRelativePathname(K_platformApi& platform, const char16_t* pathname) {
  return newPathnameInDirectory(platform, platform.appDirectoryPath(), pathname);
}

char16_t* K_pathname::newAbsolutePathname(K_platformApi& platform, const char16_t* pathname) {
  char16_t* directory = platform.currentDirectory();
  char16_t* result = newPathnameInDirectory(platform, directory, pathname);
  delete[] directory;
  return result;
}

char16_t* K_pathname::newAppDirectory(K_platformApi& platform) { return newWcs(textOf(platform.appDirectoryPath())); }
