// A show of real sessions over a terrain with a hill, for the geometry and
// drag edits: rows read back as points, angles and integers, and the whole
// table as text to compare two results.
#pragma once

#include <catch.hpp>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "render/terrain/terrain_mesh.h"
#include "session/real_show_fixture.h"
#include "u/text/u_writer.h"
#include "u/value/u_symbols.h"

struct TerrainShow : RealShow {
  // The base height with a wide hill of height 15 on it: the ground rises
  // from x = -40 towards x = 60.
  explicit TerrainShow(float base = 1) {
    show->terrain()->reset(base);
    REQUIRE(show->terrain()->modify(60, 0, 15, 100, kTerrainBump) == Ok);
  }
  double terrainAt(double x, double z) {
    double h = 0;
    REQUIRE(show->surfaceHeightAt(&h, nullptr, x, z, true, true, nullptr, false) == Ok);
    return h;
  }
  // Adds a row of the text's fields, unselected ("[modelRef 1]").
  // Positions get a name and models a reference when the fields give none.
  void addRow(int kind, const U_dvec3& at, std::string fields = "") {
    const std::string n = std::to_string(count(kind) + 1);
    if (kind == Vey_tables::KindPositions && fields.find("[position ") == std::string::npos)
      fields += " [position P" + n + "]";
    if (kind == Vey_tables::KindModels && fields.find("[modelRef ") == std::string::npos)
      fields += " [modelRef " + n + "]";
    std::string text =
        "[{[coordinates [" + number(at.x) + " " + number(at.y) + " " + number(at.z) + "]] " + fields + "}]";
    add(kind, std::u16string(text.begin(), text.end()).c_str());
  }
  static std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    std::string s = buffer;
    return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
  }
  U_map* row(int kind, uint32_t i) { return store(kind)->rows()->mapAtIndexZ(i); }
  U_dvec3 point(int kind, uint32_t i, const char* key = "coordinates") {
    return Vey_functions::newPointFromVal(row(kind, i)->valAtKey(U::internSymbolFromChars(key)));
  }
  std::string value(int kind, uint32_t i, const char* key) {
    return stringified(row(kind, i)->valAtKey(U::internSymbolFromChars(key)));
  }
  // The stored values the edits write, of every row (the table view adds
  // computed columns to the rows as it shows them).
  std::string rowsText(int kind) {
    std::string out;
    static const char* const keys[] = {"coordinates", "angle",     "rackAngle",      "modelRef",       "pan",
                                       "tilt",        "spin",      "position",       "actionTime",     "cropStart",
                                       "cropEnd",     "startTime", "fadeInDuration", "fadeOutDuration"};
    for (uint32_t i = 0; i < count(kind); ++i) {
      out += "{";
      for (const char* key : keys) out += std::string(key) + "=" + value(kind, i, key) + " ";
      out += "}";
    }
    return out;
  }
};

inline bool near(double a, double b, double tolerance = 1e-6) { return std::fabs(a - b) <= tolerance; }
inline double hundredths(double v) { return std::floor(v * 100 + 0.5) / 100; }
