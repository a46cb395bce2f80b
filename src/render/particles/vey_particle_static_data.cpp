// The curve table: the built-in curves, named curves from the effect
// properties, and the name lookups.
#include "render/particles/vey_particle_static_data.h"

#include <cmath>

#include "k/util/k_log_printf.h"
#include "render/particles/vey_particle_tables.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps a square table of sampled curves, one curve per row, and copies it to a texture. The
// constructor computes the built-in curves and adds them first, so their rows equal their
// constants; named curves then take the following rows through the same addCurve. That method also
// records each name's row and looping flag, which the two lookups read back. Emission rates become
// emission times in a free function, used here for the ground strobe curve.
constexpr int32_t kWidth = Vey_particleStaticData::C_CurveTextureWidth;

// Sample j of a curve of x = j/1023, computed in double, stored as float.
template <class F>
std::vector<float> sampled(F f) {
  std::vector<float> samples(kWidth);
  // Dividing by 1023 rather than 1024 makes the last sample fall exactly on x = 1.
  for (int32_t j = 0; j < kWidth; ++j) samples[size_t(j)] = float(f(double(j) / 1023.0));
  return samples;
}

}  // namespace

Vey_particleStaticData::Vey_particleStaticData()
    : samples_(size_t(kWidth) * kWidth, 0.0f),
      curve_texture_(newRenderTexture2dProxy(u"Vey_particleStaticData::curve_texture_")),
      curveIds_(U_val::newMap()),
      curveLooping_(U_val::newMap()) {
  // Each setting is a plain member, so every write is followed by a step of generation_; keep the
  // pair together when adding one. Clamping holds lookups outside 0 to 1 at the edge samples.
  curve_texture_->wrapS_ = GL_CLAMP_TO_EDGE;
  ++curve_texture_->generation_;
  curve_texture_->wrapT_ = GL_CLAMP_TO_EDGE;
  ++curve_texture_->generation_;
  curve_texture_->minFilter_ = GL_NEAREST;
  ++curve_texture_->generation_;
  // Linear filtering also blends between rows, so a lookup away from a row's centre mixes
  // neighbouring curves.
  curve_texture_->magFilter_ = GL_LINEAR;
  ++curve_texture_->generation_;
  curve_texture_->generateMipmaps_ = false;
  ++curve_texture_->generation_;

  const std::vector<float> Zero = sampled([](double) { return 0.0; });
  const std::vector<float> One = sampled([](double) { return 1.0; });
  // The constants are -tan(-1.3) and tan(1.4) - tan(-1.3), which shift and scale the tangent to
  // run from 0 to 1.
  const std::vector<float> EmitCurve_Taper1 =
      sampled([](double x) { return (std::tan(2.7 * x - 1.3) + 3.6021024479679786) / 9.399986163450865; });
  const std::vector<float> EmitCurve_Linear = sampled([](double x) { return x; });
  const std::vector<float> EmitCurve_Linear20 = sampled([](double x) { return std::pow(x, 1.5); });
  // The tangent is scaled to 0 to 1 and then squeezed into 0.05 to 1, so the curve never starts at
  // zero.
  const std::vector<float> EmitCurve_Farfalle = sampled(
      [](double x) { return (std::tan(2.0 * x - 1.0) + 1.5574077246549023) / 3.1148154493098046 * 0.95 + 0.05; });
  const std::vector<float> EmitCurve_Spinner = sampled([](double x) { return 0.23 * x + 0.77; });
  // Sized beforehand because the conversion takes its number of output points from the vector.
  std::vector<float> EmitCurve_GroundStrobe(kWidth);
  convert_emit_rate_curve_to_emit_time_curve(groundStrobeRatePattern(), EmitCurve_GroundStrobe);

#define VEY_BUILT_IN_CURVE(id, name, samples) \
  if (id != addCurve(name, false, samples)) die("%s", #id " == addCurve(" #name ", false, " #samples " )")
  // These calls must stay in the order of the constants: addCurve hands out the next free row, and
  // the macro stops the program if that row is not the constant.
  VEY_BUILT_IN_CURVE(C_Curve_Zero, U::internSymbol(u"zero"), Zero.data());
  VEY_BUILT_IN_CURVE(C_Curve_One, U::internSymbol(u"one"), One.data());
  VEY_BUILT_IN_CURVE(C_Curve_Gaussian, U::internSymbol(u"gaussian"), gaussianCurveSamples());
  VEY_BUILT_IN_CURVE(C_Curve_GaussianSigma, U::internSymbol(u"gaussian_sigma"), gaussianSigmaCurveSamples());
  VEY_BUILT_IN_CURVE(C_EmitCurve_Taper1, S::C_EmitCurve_Taper1, EmitCurve_Taper1.data());
  VEY_BUILT_IN_CURVE(C_EmitCurve_Linear, S::C_EmitCurve_Linear, EmitCurve_Linear.data());
  VEY_BUILT_IN_CURVE(C_EmitCurve_Linear20, S::C_EmitCurve_Linear20, EmitCurve_Linear20.data());
  VEY_BUILT_IN_CURVE(C_EmitCurve_Farfalle, S::C_EmitCurve_Farfalle, EmitCurve_Farfalle.data());
  VEY_BUILT_IN_CURVE(C_EmitCurve_Spinner, S::C_EmitCurve_Spinner, EmitCurve_Spinner.data());
  VEY_BUILT_IN_CURVE(C_EmitCurve_GroundStrobe, S::C_EmitCurve_GroundStrobe, EmitCurve_GroundStrobe.data());
#undef VEY_BUILT_IN_CURVE
}

// Expects kWidth floats in samples. A null name still takes a row, but the curve can then be
// reached only by the returned id.
int32_t Vey_particleStaticData::addCurve(U_symbol* name, bool looping, const float* samples) {
  const int32_t curve_id = count_;
  // Row 1024 would lie past the table: refused before anything is copied.
  if (curve_id >= C_CurveTextureWidth) die("curve_id <= C_CurveTextureWidth");
  std::copy(samples, samples + kWidth, samples_.begin() + ptrdiff_t(curve_id) * kWidth);
  ++count_;
  // The whole table is sent again for each curve, 1024 * 1024 floats or 4 MiB.
  curve_texture_->setData(GL_R32F, kWidth, kWidth, GL_RED, GL_FLOAT, uint32_t(samples_.size() * sizeof(float)),
                          samples_.data());
  if (name) {
    curveIds_.getMapZ()->setAtKey(name, U_val(int(curve_id)));
    curveLooping_.getMapZ()->setAtKey(name, U_val(looping));
  }
  return curve_id;
}

int32_t Vey_particleStaticData::addNamedCurve(const U_val& definition) {
  U_VERIFY(definition.isArray());
  U_val nameValue = definition[0];
  U_VERIFY(nameValue.isSymbol());
  bool looping = false;
  std::vector<double> xs, ys;
  // After the name come [x, y] pairs, with the looping symbol allowed anywhere among them.
  // Anything else ends in die.
  for (uint32_t e = 1; e < definition.length(); ++e) {
    U_val el = definition[int(e)];
    if (el.isSymbol() && el.getSymbolZ() == S::looping.get()) {
      looping = true;
      continue;
    }
    if (!(el.isArray() && el.length() == 2)) die("el.isArray() && el.length() == 2");
    xs.push_back(el[0].doublePermissiveZ());
    ys.push_back(el[1].doublePermissiveZ());
  }
  std::vector<float> samples(kWidth, 0.0f);
  const size_t n = xs.size();
  if (n > 0) {
    // Scales x by the largest one, but never by less than 1: points at 0, 2 and 4 move to 0, 0.5
    // and 1, while a curve ending at 0.5 keeps its positions.
    double u = 1.0;
    for (double x : xs) u = std::max(u, x);
    const float step = 1.0f / 1023.0f;
    // The segment index only moves forward and the points are not sorted, so they are expected in
    // rising x.
    size_t i = 0;
    for (int32_t j = 0; j < kWidth; ++j) {
      const float v = float(j) * step;
      while (i + 1 < n && double(v) >= xs[i + 1] / u) ++i;
      if (i + 1 < n) {
        // With points (0, 1) and (2, 3), u is 2; at v = 0.25 this gives 1 + 0.25 / 1 * 2 = 1.5.
        const float numerator = float(double(v) - xs[i] / u);
        const float denominator = float((xs[i + 1] - xs[i]) / u);
        const float rise = float(ys[i + 1] - ys[i]);
        samples[size_t(j)] = float(ys[i] + double(numerator / denominator * rise));
      } else {
        // Past the last point its y is held to the end of the row; a single point gives a constant
        // curve.
        samples[size_t(j)] = float(ys[i]);
      }
    }
  }
  return addCurve(nameValue.getSymbolZ(), looping, samples.data());
}

int Vey_particleStaticData::getCurveId(U_symbol* name, int32_t* out) const {
  if (name && curveIds_.getMapZ()->intAtKeyPermissive(name, out) == Ok) return Ok;
  U_LOG(u"Vdl_builder references undefined curve ~p", U_val(name));
  die("error");
}

int Vey_particleStaticData::getCurveLooping(U_symbol* name, bool* out) const {
  U_map* map = curveLooping_.getMapZ();
  // Presence is tested apart from the value, since false is a valid entry for a known curve.
  if (name && map->containsKey(U_val(name))) {
    *out = map->valAtKey(name).isTruthy();
    return Ok;
  }
  U_LOG(u"Vdl_builder references undefined curve ~p", U_val(name));
  die("error");
}

std::vector<float> Vey_particleStaticData::groundStrobeRatePattern() {
  std::vector<float> rate;
  rate.reserve(kWidth);
  float onLength = 10.0f;
  float offLength = 10.0f;
  bool on = true;
  while (rate.size() < size_t(kWidth)) {
    // Lengths are rounded up, so the runs go 10 on, 10 off, 12 on, 15 off, 13 on, 19 off; the last
    // is cut at the table's width.
    const int run = int(std::ceil(on ? onLength : offLength));
    for (int r = 0; r < run && rate.size() < size_t(kWidth); ++r) rate.push_back(on ? 1.0f : 0.0f);
    if (on) onLength += 1.5f;
    else offLength = float(double(offLength) + 4.1);
    on = !on;
  }
  return rate;
}

void convert_emit_rate_curve_to_emit_time_curve(const std::vector<float>& in, std::vector<float>& out) {
  const size_t n = in.size();
  const size_t m = out.size();
  // This clears out before in is read, so the two must be different vectors.
  std::fill(out.begin(), out.end(), 0.0f);
  if (n < 2 || m < 2) return;
  std::vector<float> cum(n, 0.0f);
  // Running trapezoid area, in units of one input step: cum[k] is the emission up to sample k.
  for (size_t k = 1; k < n; ++k) cum[k] = cum[k - 1] + (0.5f * in[k - 1] + 0.5f * in[k]);
  const float total = cum[n - 1];
  // Nothing is emitted: there is no time at which a share of it happens.
  if (total == 0.0f) return;
  const float outStep = 1.0f / float(m - 1);
  const float inStep = 1.0f / float(n - 1);
  size_t i = 0;
  for (size_t k = 0; k < m; ++k) {
    // Targets rise with k, which is why i carries over from one output point to the next.
    const float target = (float(k) * outStep) * total;
    if (target > total) die("target_area_for_this_point <= total_area_under_curve");
    while (i < n - 2 && (target == 0.0f ? cum[i + 1] <= 0.0f : target > cum[i + 1])) ++i;
    // For rates that are not negative, the search stops on a segment where the area grows, so the
    // divisor is above zero. A target equal to cum[i + 1] stays in the earlier segment, before any
    // gap of zero rate.
    out[k] = (float(i) + (target - cum[i]) / (cum[i + 1] - cum[i])) * inStep;
  }
}
