// The curve table: the built-in curves and their texture, the ground strobe,
// named curves from the effect properties, and the lookups' failures.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "child_process.h"
#include "k/k_test_support.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/particles/vey_particle_static_data.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

namespace {

using Data = Vey_particleStaticData;

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Fit only for names the table holds: an unknown name ends the process inside getCurveId instead
// of returning an error. The id starts at -1, which no curve has, so a lookup that wrote nothing
// would show up in the caller's comparison.
int32_t idOf(const Data& data, const char16_t* name) {
  int32_t id = -1;
  REQUIRE(data.getCurveId(sym(name), &id) == 0);
  return id;
}

// Reference for the gaussian_sigma curve: the quantile of a standard normal restricted to -3..3,
// found by bisection. An x of 0 gives -3, 0.5 gives 0 and 1 gives 3.
double restrictedNormalQuantile(double x) {
  auto phi = [](double y) { return 0.5 * (1.0 + std::erf(y / std::sqrt(2.0))); };
  double lo = -3, hi = 3;
  // A hundred halvings of a width of 6 go far below what a double can resolve, so the loop needs
  // no test for convergence.
  for (int i = 0; i < 100; ++i) {
    // The conditional below yields lo or hi itself, not a copy, so its single assignment moves one
    // end of the bracket. As phi rises steadily, the answer stays between the two ends.
    double mid = 0.5 * (lo + hi);
    ((phi(mid) - phi(-3)) / (phi(3) - phi(-3)) < x ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

TEST_CASE("The built-in curves have their ids, names and texture", "[particle_static_data]") {
  Data data;
  // The ids are row numbers and named curves are appended after these, so one more built-in curve
  // would shift the 10 that later tests expect for the first named curve.
  CHECK(data.curveCount() == 10);
  struct Case {
    const char16_t* name;
    int32_t id;
  } cases[] = {{u"zero", 0},
               {u"one", 1},
               {u"gaussian", 2},
               {u"gaussian_sigma", 3},
               {u"C_EmitCurve_Taper1", 4},
               {u"C_EmitCurve_Linear", 5},
               {u"C_EmitCurve_Linear20", 6},
               {u"C_EmitCurve_Farfalle", 7},
               {u"C_EmitCurve_Spinner", 8},
               {u"C_EmitCurve_GroundStrobe", 9}};
  for (const Case& c : cases) {
    INFO(c.id);
    CHECK(idOf(data, c.name) == c.id);
    // Starts as the opposite of the expected answer, so the check also fails if the lookup
    // succeeds without writing the flag.
    bool looping = true;
    CHECK(data.getCurveLooping(sym(c.name), &looping) == 0);
    CHECK_FALSE(looping);
  }
  const RenderTexture2dProxy& t = *data.curve_texture_;
  // The extra parentheses hand Catch a plain bool, so it doesn't have to take apart and print a
  // std::u16string.
  CHECK((std::u16string(t.name_) == u"Vey_particleStaticData::curve_texture_"));
  CHECK(t.generation_ == 15);  // five settings, ten uploads
  CHECK(t.internalFormat_ == GL_R32F);
  CHECK(t.width_ == 1024);
  CHECK(t.height_ == 1024);
  CHECK(t.format_ == GL_RED);
  CHECK(t.type_ == GL_FLOAT);
  // 1024 rows of 1024 samples at four bytes for each GL_R32F texel.
  CHECK(t.data_.size() == 4194304);
  CHECK(t.wrapS_ == GL_CLAMP_TO_EDGE);
  CHECK(t.wrapT_ == GL_CLAMP_TO_EDGE);
  CHECK(t.minFilter_ == GL_NEAREST);
  CHECK(t.magFilter_ == GL_LINEAR);
  CHECK_FALSE(t.generateMipmaps_);
  // The texture holds the table: row 2 is the gaussian.
  float texel = 0;
  // The offset is in bytes: row 2, column 511 is texel 2 * 1024 + 511 = 2559, so the float starts
  // at byte 10236. Copying it out avoids reading a float through a byte pointer.
  std::memcpy(&texel, t.data_.data() + (2 * 1024 + 511) * 4, 4);
  CHECK(texel == data.sample(2, 511));
  // Rows past the curves are zero.
  CHECK(data.sample(10, 0) == 0.0f);
  // The last texel of the last row: sample() reads the whole table, not just the rows that hold
  // curves.
  CHECK(data.sample(1023, 1023) == 0.0f);
}

TEST_CASE("The built-in curves' samples", "[particle_static_data]") {
  Data data;
  CHECK(data.sample(0, 500) == 0.0f);
  CHECK(data.sample(1, 500) == 1.0f);
  CHECK(data.sample(2, 0) == 1.0f);
  CHECK(data.sample(2, 1) == 0.9999828f);
  CHECK(data.sample(2, 511) == 0.01120711f);
  // exp(-18) is about 1.523e-8, so the stored 2e-8 is some 4.8e-9 off. That is why the formula
  // check in the loop below needs a margin of 5e-9.
  CHECK(data.sample(2, 1023) == 2e-8f);
  CHECK(data.sample(3, 0) == -3.0f);
  CHECK(data.sample(3, 1023) == 3.0f);
  for (int j = 0; j < 1024; ++j) {
    INFO(j);
    // Exact equality, with no margin: the two halves mirror each other bit for bit. The count is
    // even, so samples pair up (511 with 512) and none sits on the centre. REQUIRE stops at the
    // first bad sample instead of reporting up to a thousand.
    REQUIRE(data.sample(3, 1023 - j) == -data.sample(3, j));
    REQUIRE(data.sample(2, j) == Approx(std::exp(-18.0 * (j / 1023.0) * (j / 1023.0))).margin(5e-9));
    REQUIRE(data.sample(3, j) == Approx(restrictedNormalQuantile(j / 1023.0)).margin(2e-5));
  }
  CHECK(data.sample(4, 0) == Approx(0.0).margin(1e-6));
  CHECK(data.sample(4, 1023) == Approx(1.0).margin(1e-6));
  CHECK(data.sample(5, 1023) == 1.0f);
  // 341 / 1023 is one third. The division is done in double and rounded to float once, and the
  // exact comparison holds only while the table is built with the same rounding.
  CHECK(data.sample(5, 341) == float(341 / 1023.0));
  CHECK(data.sample(6, 1023) == 1.0f);
  // This curve is the position to the power 1.5: 256 / 1023 is about 0.25, which gives about
  // 0.125.
  CHECK(data.sample(6, 256) == float(std::pow(256 / 1023.0, 1.5)));
  CHECK(data.sample(7, 0) == Approx(0.05).margin(1e-6));
  CHECK(data.sample(7, 1023) == Approx(1.0).margin(1e-6));
  CHECK(data.sample(8, 0) == 0.77f);
  CHECK(data.sample(8, 1023) == 1.0f);
}

TEST_CASE("The ground strobe alternates growing runs and becomes a rising time curve", "[particle_static_data]") {
  std::vector<float> rate = Data::groundStrobeRatePattern();
  REQUIRE(rate.size() == 1024);
  // Lengths of the stretches of equal samples, in order. The pattern starts with a one, so even
  // indices are runs of ones and odd indices runs of zeros.
  std::vector<int> runs;
  float area = 0;
  for (size_t j = 0; j < rate.size(); ++j) {
    REQUIRE((rate[j] == 0.0f || rate[j] == 1.0f));
    // At j == 0 the first condition decides alone, so rate[j - 1] is never read before the start.
    // The new run begins at 0 and the increment below counts its first sample.
    if (j == 0 || rate[j] != rate[j - 1]) runs.push_back(0);
    ++runs.back();
    // A trapezoid between neighbouring samples. An inner run of n ones adds n - 1 full steps and
    // two halves, so n. The first run has no rising edge and the last no falling one: their 10 and
    // 20 ones add 9.5 and 19.5, which makes the sum 364 - 1. Halves of this size are exact in
    // float, so it can be compared with ==.
    if (j > 0) area += 0.5f * rate[j - 1] + 0.5f * rate[j];
  }
  CHECK(rate[0] == 1.0f);
  // Split by kind, the ones last 10, 12, 13, 15 samples and the zeros 10, 15, 19, 23, so the gaps
  // grow faster than the flashes.
  CHECK((std::vector<int>(runs.begin(), runs.begin() + 8) == std::vector<int>{10, 10, 12, 15, 13, 19, 15, 23}));
  CHECK(runs.size() % 2 == 1);  // ends inside a run of ones
  CHECK(runs.back() == 20);
  // The pattern's area is its emitting samples: 364 by the rule of the runs.
  // The conversion integrates by trapezoids, where each run's two edges
  // count half, and the last run ends the table, so its integral is one less.
  CHECK(std::count(rate.begin(), rate.end(), 1.0f) == 364);
  CHECK(area == 363.0f);

  Data data;
  const float* strobe = data.curve(Data::C_EmitCurve_GroundStrobe);
  CHECK(strobe[0] == 0.0f);
  CHECK(strobe[1023] == 1.0f);
  for (int j = 1; j < 1024; ++j) {
    INFO(j);
    REQUIRE(strobe[j] >= strobe[j - 1]);
  }
}

TEST_CASE("Conversions without a usable rate give zeros", "[particle_static_data]") {
  // In order: no samples, one sample (no interval to integrate), a single output, no outputs at
  // all, and a rate whose area is zero.
  struct Case {
    std::vector<float> in;
    size_t outputs;
  } cases[] = {
      {{}, 17}, {{1}, 17}, {{1, 1}, 1}, {{1, 1}, 0}, {{0, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    INFO(c.in.size() << " -> " << c.outputs);
    // Filled with 9 so that zeros in the result must have been written by the conversion.
    std::vector<float> out(c.outputs, 9.0f);
    convert_emit_rate_curve_to_emit_time_curve(c.in, out);
    CHECK(out == std::vector<float>(c.outputs, 0.0f));
  }
  // The smallest usable case: two samples in and two out, where a constant rate runs straight from
  // 0 to 1.
  std::vector<float> two(2);
  convert_emit_rate_curve_to_emit_time_curve({1, 1}, two);
  CHECK((two == std::vector<float>{0, 1}));
}

TEST_CASE("Named curves are sampled from their control points", "[particle_static_data]") {
  Data data;
  const float* linear = data.curve(Data::C_EmitCurve_Linear);
  // After its name a definition holds [time height] points, and the word looping may stand
  // anywhere among them. n2 ends at time 2 and must match n1, n3 has a single point, and n7 shows
  // that heights above 1 are not clamped.
  struct Case {
    const char* definition;
    bool linear;     // equal to C_EmitCurve_Linear within float rounding
    float constant;  // else every sample
    bool looping;
  } cases[] = {
      {"[n1 [0 0] [1 1]]", true, 0, false},
      {"[n2 [0 0] [2 1]]", true, 0, false},
      {"[n3 [0 0.5]]", false, 0.5f, false},
      {"[n4 looping [0 0] [1 1]]", true, 0, true},
      {"[n5 [0 0] looping [1 1]]", true, 0, true},
      {"[n6 [0 0] [1 1] looping]", true, 0, true},
      {"[n7 [0 2] [0.5 2] [1 2]]", false, 2.0f, false},
  };
  int32_t next = 10;
  for (const Case& c : cases) {
    INFO(c.definition);
    U_val definition = U::read(c.definition);
    int32_t id = data.addNamedCurve(definition);
    // Every definition takes the next row, from 10 on, whether or not it loops.
    CHECK(id == next++);
    // Repeated after each addition: a later curve must not move the id of an earlier one.
    CHECK(idOf(data, u"n1") == 10);
    int32_t found = -1;
    REQUIRE(data.getCurveId(definition[0].getSymbolZ(), &found) == 0);
    CHECK(found == id);
    bool looping = !c.looping;
    REQUIRE(data.getCurveLooping(definition[0].getSymbolZ(), &looping) == 0);
    CHECK(looping == c.looping);
    for (int j = 0; j < 1024; ++j) {
      INFO(j);
      // Interpolated heights carry float rounding and get a margin, while a flat curve must give
      // its height exactly.
      if (c.linear) REQUIRE(data.sample(id, j) == Approx(linear[j]).margin(1e-6));
      else REQUIRE(data.sample(id, j) == c.constant);
    }
  }
  // Points beyond 1 are scaled into the curve's time; before the first point
  // the first segment goes on, after the last its height holds.
  int32_t held = data.addNamedCurve(U::read("[held [0.5 0] [1 1]]"));
  // The segment rises 1 over half the time, a slope of 2, so carried back from 0.5 to 0 it reaches
  // 0 - 0.5 * 2 = -1.
  CHECK(data.sample(held, 0) == Approx(-1.0).margin(1e-6));
  CHECK(data.sample(held, 1023) == 1.0f);
  int32_t scaled = data.addNamedCurve(U::read("[scaled [0 0] [4 1]]"));
  // The last point's time of 4 becomes 1, so the curve reaches its full height at the last sample.
  // Without the scaling it would only get to 0.25 there.
  CHECK(data.sample(scaled, 1023) == 1.0f);
  CHECK(data.sample(scaled, 512) == Approx(512 / 1023.0).margin(1e-6));
  // A curve without points is flat at zero.
  int32_t empty = data.addNamedCurve(U::read("[empty looping]"));
  CHECK(data.sample(empty, 0) == 0.0f);
  CHECK(data.sample(empty, 1023) == 0.0f);
}

TEST_CASE("A name added twice keeps the later curve", "[particle_static_data]") {
  Data data;
  data.addNamedCurve(U::read("[twice [0 1] [1 1] looping]"));
  int32_t later = data.addNamedCurve(U::read("[twice [0 0] [1 0]]"));
  // The second definition gets a row of its own, 11, and the name now leads there. Ids handed out
  // earlier keep pointing at row 10.
  CHECK(later == 11);
  CHECK(idOf(data, u"twice") == 11);
  // The first definition loops and the second doesn't, so a false here shows that the flag was
  // replaced along with the id.
  bool looping = true;
  data.getCurveLooping(sym(u"twice"), &looping);
  CHECK_FALSE(looping);
  CHECK(data.curveCount() == 12);
  CHECK(data.sample(10, 5) == 1.0f);  // the first stays in its row
}

TEST_CASE("Unknown names, malformed points and a full table stop the program", "[particle_static_data]") {
  auto data = std::make_shared<Data>();
  // Failed lookups end the process, so each runs in a child whose exit and error output are
  // examined here.
  ChildResult unknownId = runInChild([&] {
    int32_t id = 0;
    data->getCurveId(sym(u"no_such_curve"), &id);
  });
  CHECK(unknownId.aborted());
  CHECK(unknownId.err.find("Vdl_builder references undefined curve no_such_curve") != std::string::npos);
  CHECK(unknownId.err.find("DIE: error") != std::string::npos);

  ChildResult unknownLooping = runInChild([&] {
    bool looping = false;
    data->getCurveLooping(sym(u"no_such_curve"), &looping);
  });
  CHECK(unknownLooping.aborted());
  CHECK(unknownLooping.err.find("Vdl_builder references undefined curve no_such_curve") != std::string::npos);
  CHECK(unknownLooping.err.find("DIE: error") != std::string::npos);

  // Four ways to fail the same check: a point with one number, a bare number, a point with three
  // numbers, and a word other than looping. Whatever follows the name and isn't looping must be an
  // array of two.
  for (const char* bad : {"[bad [0 0] [1]]", "[bad [0 0] 5]", "[bad [0 0 1]]", "[bad [0 0] other]"}) {
    INFO(bad);
    ChildResult malformed = runInChild([&] { data->addNamedCurve(U::read(bad)); });
    CHECK(malformed.aborted());
    CHECK(malformed.err.find("DIE: el.isArray() && el.length() == 2") != std::string::npos);
  }

  // One row's worth of samples. The loop adds it under a null name until rows 10 to 1023 are
  // taken.
  std::vector<float> samples(1024, 0.25f);
  while (data->curveCount() < 1024) data->addCurve(nullptr, false, samples.data());
  CHECK(data->sample(1023, 1023) == 0.25f);
  const int32_t generation = data->curve_texture_->generation_;
  // The 1025th curve: the table has 1024 rows, with 1023 the last valid id.
  ChildResult full = runInChild([&] { data->addCurve(sym(u"one_too_many"), false, samples.data()); });
  CHECK(full.aborted());
  CHECK(full.err.find("DIE: curve_id <= C_CurveTextureWidth") != std::string::npos);
  CHECK(data->curveCount() == 1024);
  CHECK(data->curve_texture_->generation_ == generation);
}

TEST_CASE("The shipped named curves all fit the table, in file order", "[particle_static_data]") {
  const U_val props = U::read(wide(fileText(sourceTreeFile("app/vdl_props.txt"))).c_str());
  const U_val named = props[U_val(sym(u"SYSTEM_PROPERTIES"))][U_val(sym(u"namedCurves"))];
  REQUIRE(named.isArray());
  // An empty list would let the loop below pass without checking anything.
  REQUIRE(named.length() > 0);
  Data data;
  for (uint32_t i = 0; i < named.length(); ++i) {
    INFO(i);
    // Ids follow the list's order without gaps, so an entry that was skipped or took two rows
    // would fail at its own index.
    REQUIRE(data.addNamedCurve(named[int(i)]) == int32_t(10 + i));
  }
  bool looping = false;
  data.getCurveLooping(sym(u"strobe"), &looping);
  CHECK(looping);
  const int32_t constant = idOf(data, u"constant");
  // Holds while constant comes first in the shipped list; putting another curve before it shifts
  // its id.
  CHECK(constant == 10);
  CHECK(data.sample(constant, 0) == 1.0f);
  CHECK(data.sample(constant, 1023) == 1.0f);
}

// The vocabulary missing, damaged (read as something else than a map),
// without its list, or with entries that are no curves (a map that did not
// pass the vocabulary's checks): the renderer runs on with the built-in
// curves and skips what is not a curve, where adding it would stop the
// program.
TEST_CASE("Effect properties without a list of named curves give the built-in curves alone", "[particle_static_data]") {
  // The rows up to the one with 7 for namedCurves offer no list. The rest have a list with one bad
  // entry: a name that is a number or a string instead of a symbol, an empty entry, an entry that
  // is no array, points of the wrong shape, and coordinates that are not numbers.
  const char* const props[] = {"undefined",
                               "42",
                               "\"not a map\"",
                               "{}",
                               "{[SYSTEM_PROPERTIES {}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves 7]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[7 [0 1] [1 1]]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[\"flat\" [0 1] [1 1]]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [\"flat\"]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1] [1]]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1] 5]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1 1]]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1] other]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 one] [1 1]]]]}]}",
                               "{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 \"1\"] [1 1]]]]}]}"};
  for (const char* text : props) {
    INFO(text);
    std::shared_ptr<Data> data = newParticleStaticData(U::read(text));
    REQUIRE(data);
    CHECK(data->curveCount() == 10);
    CHECK(idOf(*data, u"gaussian") == Data::C_Curve_Gaussian);
  }
  // The counterpart of the rows above: the same nesting with a sound entry is accepted, so those
  // were skipped for their defects and not for the way the map is built.
  std::shared_ptr<Data> named =
      newParticleStaticData(U::read("{[SYSTEM_PROPERTIES {[namedCurves [[flat [0 1] [1 1]]]]}]}"));
  CHECK(named->curveCount() == 11);
  // The curves among the others are kept, in their order.
  std::shared_ptr<Data> mixed = newParticleStaticData(U::read(
      "{[SYSTEM_PROPERTIES {[namedCurves [[7 [0 1]] [flat [0 1] [1 1]] [bad [0 0 1]] [blink [0 0] looping]]]}]}"));
  // Skipped entries use up no row: flat and blink are second and fourth in the list but get ids 10
  // and 11.
  CHECK(mixed->curveCount() == 12);
  CHECK(idOf(*mixed, u"flat") == 10);
  CHECK(idOf(*mixed, u"blink") == 11);
}
