// The texts of captured log lines, without their prefixes (thread, time,
// source file and line), for the platform libraries' tests.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> logLineTexts(const std::string& log) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // The prefix ends with the source line's "]" and a blank.
    size_t close = line.find("] ", line.find(']') + 1);
    texts.push_back(close == std::string::npos ? line : line.substr(close + 2));
    start = end + 1;
  }
  return texts;
}

// How many of the texts contain the part.
inline int countContaining(const std::vector<std::string>& texts, const std::string& part) {
  int n = 0;
  for (const std::string& t : texts) n += t.find(part) != std::string::npos;
  return n;
}
