// Writes Galaxis show files for the tests and the import benchmark: the
// version line and two header lines, 15,000 cue records of 70 lines (the
// ones not given all empty) and, for version 2.6 files, the position blocks
// (names, ten device numbers and type codes per position, hazard zones per
// device number, rotation angles, X, Y and Z in millimetres).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GalaxisPosition {
  std::u16string name;
  std::array<int32_t, 10> devices{};  // 0: an empty slot
  std::array<int32_t, 10> types{};
  int32_t angle = 0;
  int32_t x = 0, y = 0, z = 0;  // millimetres
};

struct GalaxisFile {
  std::u16string versionLine = u"V2.6";
  std::vector<std::array<std::u16string, 70>> cues;
  bool positionBlocks = true;
  std::vector<GalaxisPosition> positions;
  std::vector<std::u16string> hazards;  // one per device number, from 0
  std::u16string tail;                  // after the Z block

  // A cue with its time fields and the position and device fields set.
  static std::array<std::u16string, 70> cue(int32_t n, const std::u16string& position, const std::u16string& device) {
    std::array<std::u16string, 70> f;
    std::u16string number = digits(n);
    f[0] = number;
    f[1] = u"0";
    f[2] = number + u"00";
    f[3] = number + u"50";
    f[11] = u"Name " + number;
    f[12] = u"Red peony " + number;
    f[22] = position;
    f[28] = device;
    f[29] = digits(n % 100);
    return f;
  }

  std::u16string text() const {
    std::u16string t = versionLine + u"\nheader one\nheader two\n";
    t.reserve(size_t(15000) * 70 * 6);
    for (size_t r = 0; r < 15000; ++r)
      for (size_t f = 0; f < 70; ++f) {
        if (r < cues.size()) t += cues[r][f];
        t += u'\n';
      }
    if (!positionBlocks) return t;
    auto block = [&t](size_t lines, auto line) {
      for (size_t i = 0; i < lines; ++i) t += line(i) + u"\n";
    };
    auto at = [this](size_t i) -> const GalaxisPosition* { return i < positions.size() ? &positions[i] : nullptr; };
    block(1000, [&](size_t i) { return at(i) ? at(i)->name : u""; });
    block(10000, [&](size_t i) { return at(i / 10) ? digits(at(i / 10)->devices[i % 10]) : u"0"; });
    block(10000, [&](size_t i) { return at(i / 10) ? digits(at(i / 10)->types[i % 10]) : u"0"; });
    block(1000, [&](size_t i) { return i < hazards.size() ? hazards[i] : u""; });
    block(1000, [&](size_t i) { return at(i) ? digits(at(i)->angle) : u""; });
    block(1000, [&](size_t i) { return at(i) ? digits(at(i)->x) : u""; });
    block(1000, [&](size_t i) { return at(i) ? digits(at(i)->y) : u""; });
    block(1000, [&](size_t i) { return at(i) ? digits(at(i)->z) : u""; });
    return t + tail;
  }

  static std::u16string digits(int64_t n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }
};
