// File names and their types: pathname parts, the program's known extensions,
// the format groups they form, names with a new or replaced extension, names
// for people, and paths resolved against the working, application or cache
// folder.
#include <string>
#include <vector>

#include "k/files/k_file_names.h"

#include "k/files/k_file.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Every entry has a bar on both sides, the first and last included, because isKnownExtension
// searches for the text with its bars: "|xls|" cannot match inside "|xlsx|". New entries must be
// lower case and shorter than kExtensionLimit, or they are never found.
const char16_t K_file::kKnownExtensions[] =
    u"|vey|hbs|pdf|txt|csv|sho|gs2|fdb|pdm|shw|ptx|fir|scx|efx|sem|scr|mdb|kvg|mp4|mp3|wav|bin|exe|png|jpg|xml|"
    u"psoft|star|bat|doc|xls|xlsx|log|dot|csw|";

namespace {

// Extensions are short: anything from 10 units on is no extension.
constexpr size_t kExtensionLimit = 10;

char16_t* newWcs(const std::u16string& s) { return U_string::newWcsFromWchars(s.data(), s.size()); }

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

std::u16string textOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The units after the last separator.
const char16_t* fileNameStart(const char16_t* path) {
  // A path that ends in a separator gives a pointer to its terminating zero, that is an empty file
  // name, not null.
  const char16_t* start = path;
  for (const char16_t* p = path; *p; ++p)
    if (isSeparator(*p)) start = p + 1;
  return start;
}

// Compares symbols by address, which works because equal texts intern to the same symbol. A null
// format belongs to no group.
bool inGroup(U_symbol* format, std::initializer_list<const U_symbolConstant*> group) {
  if (!format) return false;
  for (const U_symbolConstant* member : group)
    if (member->get() == format) return true;
  return false;
}

}  // namespace

// ---- Known extensions ---------------------------------------------------------------

bool K_file::isKnownExtension(const char16_t* text) {
  size_t n = U_char::wcsLength(text);
  if (n == 0 || n >= kExtensionLimit) return false;
  std::u16string entry = u"|";
  for (size_t i = 0; i < n; ++i) {
    // A bar inside the text would let it span two entries: "pdf|txt" is short enough and would be
    // found as "|pdf|txt|".
    if (text[i] == u'|') return false;
    entry.push_back(U_char::toLowerUnit(text[i]));
  }
  entry.push_back(u'|');
  return std::u16string_view(kKnownExtensions).find(entry) != std::u16string_view::npos;
}

// Does not ask whether the extension is known: "abc" gets a symbol as well. Callers that need a
// known one go through knownExtension first. Text of 10 units or more, or with a unit outside
// ASCII, returns 1 and leaves *out alone.
int K_file::extensionSymbolFromText(const char16_t* text, U_symbol** out) {
  size_t n = U_char::wcsLength(text);
  if (!text || !out || n >= kExtensionLimit) return 1;
  std::u16string lower;
  for (size_t i = 0; i < n; ++i) {
    if (!U_char::isAscii(text[i])) return 1;
    lower.push_back(U_char::toLowerAscii(text[i]));
  }
  *out = U::internSymbol(lower.c_str());
  return Ok;
}

bool K_file::isKvgExtension(const char16_t* text) {
  return text && text[0] == u'k' && (text[1] == u'v' || text[1] == u'V') && (text[2] == u'g' || text[2] == u'G') &&
         text[3] == 0;
}

bool K_file::isTableFileFormat(U_symbol* format) {
  return inGroup(format, {&S::txt, &S::csv, &S::sho, &S::gs2, &S::fdb, &S::pdm, &S::shw, &S::ptx});
}

bool K_file::isScriptFileFormat(U_symbol* format) {
  return inGroup(format, {&S::fir, &S::scx, &S::efx, &S::sem, &S::scr, &S::mdb});
}

// Narrower than isKnownExtension: png and xlsx are known extensions but belong to none of these
// groups.
bool K_file::isKnownFileFormat(U_symbol* format) {
  return inGroup(format, {&S::vey, &S::hbs, &S::pdf}) || isTableFileFormat(format) || isScriptFileFormat(format);
}

const char16_t* K_fileNames::knownExtension(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* start = fileNameStart(path);
  // Walks back over the dots of the file name only, so a dot in a folder name never counts. The
  // whole remainder behind a dot must be known: for "a.csv.bak" both "bak" and "csv.bak" fail and
  // the result is null. The start itself is tested too, so ".pdf" yields "pdf".
  for (const char16_t* p = start + U_char::wcsLength(start); p > start;) {
    --p;
    if (*p == u'.' && K_file::isKnownExtension(p + 1)) return p + 1;
  }
  return nullptr;
}

int K_fileNames::extensionSymbol(const char16_t* path, U_symbol** out) {
  const char16_t* ext = knownExtension(path);
  return ext ? K_file::extensionSymbolFromText(ext, out) : 1;
}

bool K_fileNames::hasExtension(const char16_t* path, const char16_t* ext) {
  const char16_t* known = knownExtension(path);
  return known && ext && U_char::wcsCaseCompareAscii(known, ext) == 0;
}

// ---- Building names ---------------------------------------------------------------------

char16_t* K_fileNames::newPathnameWithoutExtension(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* ext = knownExtension(path);
  // ext points just behind the dot, so ext - 1 cuts the dot off as well: in "dir/a.pdf" ext is at
  // 6 and 5 units remain, "dir/a". An unknown extension stays, and "a.bak" is copied whole.
  return ext ? U_string::newWcsFromWchars(path, size_t(ext - 1 - path)) : newWcs(path);
}

char16_t* K_fileNames::newPathnameWithExtension(const char16_t* path, const char16_t* ext) {
  char16_t* stem = newPathnameWithoutExtension(path);
  if (!stem) return nullptr;
  std::u16string name = stem;
  delete[] stem;
  // Only a known extension was removed above, so "a.pdf" with "csv" becomes "a.csv", but "a.bak"
  // becomes "a.bak.csv".
  if (ext && ext[0]) name += std::u16string(u".") + ext;
  return newWcs(name);
}

char16_t* K_file::newPathnameWithExtension(K_platformApi*, const char16_t* path, const char16_t* ext) {
  if (!path) return nullptr;
  // Unlike the K_fileNames function of the same name, this one appends without looking at what is
  // there: "a.pdf" with "csv" gives "a.pdf.csv".
  std::u16string name = path;
  if (ext && ext[0]) name += std::u16string(u".") + ext;
  return newWcs(name);
}

char16_t* K_file::newPathnameWithExtensionSymbol(K_platformApi* platform, const char16_t* path, U_symbol* ext) {
  // A null symbol gives null here, while a null text in newPathnameWithExtension gives a plain
  // copy of the path.
  return ext ? newPathnameWithExtension(platform, path, ext->name_) : nullptr;
}

char16_t* K_file::newPathnameFromParts(K_platformApi* platform, const char16_t* path, U_symbol* ext) {
  if (!path || !ext || !platform) return nullptr;
  const char16_t* known = K_fileNames::knownExtension(path);
  // The prefix up to known still ends in the dot, so only a path without a known extension needs
  // one added: "a.pdf" and "a" both become "a." before the new extension follows.
  std::u16string name = known ? std::u16string(path, size_t(known - path)) : std::u16string(path) + u".";
  return newWcs(name + ext->name_);
}

// ---- Resolving ------------------------------------------------------------------------------

char16_t* K_file::absolutePath(K_platformApi* platform, const char16_t* path, U_symbol* base) {
  if (!platform || !path) return nullptr;
  if (base == S::models.get()) return K_pathname::newAppRelativePathname(*platform, path);
  // Any base other than models and cache, null included, resolves as an ordinary absolute
  // pathname.
  if (base != U::internSymbol(u"cache")) return K_pathname::newAbsolutePathname(*platform, path);
  // The cache is the temp folder under the application folder: the path is appended to "temp" and
  // the sum resolved like a models path.
  U_val inTemp(false, new U_array(u"temp"));
  // A part that cannot be normalised names no file: not the cache folder itself.
  if (K_pathname::appendPathnameComponent(*platform, inTemp.getArrayZ(), path) != Ok) return nullptr;
  return K_pathname::newAppRelativePathname(*platform, inTemp.getWcsPermissive());
}

// Takes the path as argument 0 and the base from symbols among the arguments. Unusable arguments
// answer the error symbol, whereas a path that does not resolve answers an empty U_val, so callers
// can tell the two apart.
U_val K_file::absolutePath(K_platformApi* platform, U_array* arguments) {
  const char16_t* path = nullptr;
  if (!platform || !arguments || arguments->length() == 0) return U_val(S::error.get());
  U_val first = arguments->elementAsValue(0);
  if (!(first.isWcs() || (first.isArray() && first.getArrayZ()->kind() == U_array::KindText)))
    return U_val(S::error.get());
  path = first.getWcsPermissive();
  U_symbol* base = S::kw_working.get();
  U_symbol* cache = U::internSymbol(u"cache");
  for (uint32_t i = 0; i < arguments->length(); ++i) {
    U_val v = arguments->elementAsValue(i);
    if (!v.isSymbol()) continue;
    // Cache wins over models in whatever order they come, since models is taken only while base is
    // not cache. Other symbols are ignored, and without either the base stays kw_working.
    if (v.getSymbolZ() == cache) base = cache;
    else if (v.getSymbolZ() == S::models.get() && base != cache) base = S::models.get();
  }
  char16_t* result = absolutePath(platform, path, base);
  if (!result) return U_val();
  U_val text(false, new U_array(result));
  delete[] result;
  return text;
}

// ---- Parts ------------------------------------------------------------------------

U_array* K_file::newSplitPathname(const char16_t* pathname) {
  U_array* out = new U_array();
  for (const std::u16string& part : K_pathname::parts(pathname)) out->push(U_val(false, new U_array(part.c_str())));
  return out;
}

char16_t* K_file::newFilenameFromPathname(const char16_t* pathname) {
  std::vector<std::u16string> parts = K_pathname::parts(pathname);
  // back() on an empty vector is undefined, so a pathname without parts gives an empty text, which
  // the caller still has to free.
  return newWcs(parts.empty() ? std::u16string() : parts.back());
}

char16_t* K_file::newParentDirectoryFromPathname(const char16_t* pathname) {
  std::u16string text = textOf(pathname);
  // Cuts at the last separator and drops it: "a/b" gives "a", "a/b/" gives "a/b", and both "/a"
  // and "a" give an empty text. A null pathname counts as empty.
  size_t last = text.find_last_of(u"/\\");
  return newWcs(last == std::u16string::npos ? std::u16string() : text.substr(0, last));
}

bool K_file::isDrivePart(const char16_t* part, uint32_t length) { return K_pathname::isDrivePart(part, length); }

// ---- Names for people and types -----------------------------------------------------------

char16_t* K_fileNames::newDisplayFilename(const char16_t* pathname, U_array* translation, bool modified) {
  std::u16string name;
  if (pathname) {
    char16_t* file = K_file::newFilenameFromPathname(pathname);
    name = file;
    delete[] file;
  } else if (translation) {
    U_map* table = nullptr;
    translation->getMapAtIndex(0, &table);
    name = K_translate::translateWithHoles(U::internSymbol(u"||Unnamed file"), table);
  } else {
    // Without a translation array the phrase keeps its leading bars.
    name = u"||Unnamed file";
  }
  if (modified) name += u" *";
  return newWcs(name);
}

int K_fileNames::fileTypeOfPathname(U_symbol** out, bool defaultToText, const char16_t* pathname) {
  if (!out) return 1;
  char16_t* file = K_file::newFilenameFromPathname(pathname);
  const char16_t* ext = knownExtension(file);
  U_symbol* symbol = nullptr;
  // ext points into file, so the symbol has to be made before file is freed.
  int status = ext ? K_file::extensionSymbolFromText(ext, &symbol) : 1;
  delete[] file;
  if (status == Ok) *out = symbol;
  else if (defaultToText) *out = S::txt.get();
  // For "a.bak" the default gives txt and Ok; without it the result is 1 and *out is untouched.
  return defaultToText ? Ok : status;
}
