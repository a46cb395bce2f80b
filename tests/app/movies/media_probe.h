// What the movie tests read back from the files the jobs write: ffprobe's
// description of a stream or of the container, and a frame of a movie
// decoded by ffmpeg.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mediaProbe {

inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// ffprobe's key=value lines of the file's streams of the kind ("a" or
// "v"), the first stream's values; empty when it cannot read the file.
inline std::map<std::string, std::string> stream(const std::string& path, const char* kind) {
  std::map<std::string, std::string> out;
  const std::string lines = commandOutput(std::string("ffprobe -v error -count_frames -select_streams ") + kind +
                                          " -show_streams -of default=noprint_wrappers=1 '" + path + "'");
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && !out.count(line.substr(0, eq))) out[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return out;
}

// ffprobe's key=value lines of the file's container (its duration among
// them); empty when it cannot read the file.
inline std::map<std::string, std::string> format(const std::string& path) {
  std::map<std::string, std::string> out;
  const std::string lines =
      commandOutput("ffprobe -v error -show_format -of default=noprint_wrappers=1 '" + path + "'");
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return out;
}

// The frame at the time, RGB 8 bits a channel, rows top first.
inline std::string frameAt(const std::string& path, double seconds) {
  char at[32];
  std::snprintf(at, sizeof at, "%.3f", seconds);
  return commandOutput(std::string("ffmpeg -v error -ss ") + at + " -i '" + path +
                       "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

}  // namespace mediaProbe
