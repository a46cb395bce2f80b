// The sample effect descriptions the benchmarks read: one a line of the file
// given, or of bench/data/vdl_descriptions.txt in the application folder;
// blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "k/files/k_file_text.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"

inline std::vector<std::u16string> readDescriptions(K_platformApi* platform, const char* path) {
  std::vector<std::u16string> out;
  char16_t* text = nullptr;
  if (path) {
    text = K_fileText::newDecodedFileText(*platform, U_string::fromUtf8String(path).c_str(), 0);
  } else {
    char16_t* pathname = K_pathname::newAppRelativePathname(*platform, u"bench/data/vdl_descriptions.txt");
    text = K_fileText::newDecodedFileText(*platform, pathname, 0);
    delete[] pathname;
  }
  if (!text) return out;
  std::u16string all(text);
  delete[] text;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string line = all.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!line.empty() && line[0] != u'#') out.push_back(line);
    start = end + 1;
  }
  return out;
}
