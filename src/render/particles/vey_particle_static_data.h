// Vey_particleStaticData: the shared table of particle curves (1024 curves of
// 1024 samples, sample j at normalised time j/1023) that the particle records
// name by row, its single-channel float texture proxy, and the maps from a
// curve's name to its id and to its looping flag. Ten curves are built in
// (ids 0 to 9); named curves of the effect properties come after them.
//
// The emit curves turn a child's fraction of an emitter's output into the
// fraction of the emission time at which it leaves;
// convert_emit_rate_curve_to_emit_time_curve makes one from a rate curve.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/proxy/k_render_proxy.h"
#include "u/value/u_val.h"

class U_symbol;

class Vey_particleStaticData {
 public:
  static constexpr int32_t C_CurveTextureWidth = 1024;
  // The built-in curves' ids.
  enum : int32_t {
    C_Curve_Zero = 0,
    C_Curve_One = 1,
    C_Curve_Gaussian = 2,
    C_Curve_GaussianSigma = 3,
    C_EmitCurve_Taper1 = 4,
    C_EmitCurve_Linear = 5,
    C_EmitCurve_Linear20 = 6,
    C_EmitCurve_Farfalle = 7,
    C_EmitCurve_Spinner = 8,
    C_EmitCurve_GroundStrobe = 9,
  };

  // Builds the ten built-in curves in id order.
  Vey_particleStaticData();

  // Copies the 1024 samples into the next row and returns its id; the texture
  // takes the whole table again. A name (may be null) maps to the id and the
  // looping flag, a later curve of the same name replacing them. The 1025th
  // curve stops the program ("curve_id <= C_CurveTextureWidth") before
  // anything is written.
  int32_t addCurve(U_symbol* name, bool looping, const float* samples);
  // [name [x y] [x y] ... looping]: control points in increasing x, scaled so
  // that the largest x (at least 1) is time 1, sampled piecewise linearly,
  // held flat after the last point and extrapolated before the first. A
  // malformed element stops the program; a curve without points is all zero.
  int32_t addNamedCurve(const U_val& definition);

  // Ok and the id or flag of a named curve; an unknown name is logged
  // ("Vdl_builder references undefined curve ~p") and stops the program.
  int getCurveId(U_symbol* name, int32_t* out) const;
  int getCurveLooping(U_symbol* name, bool* out) const;

  int32_t curveCount() const { return count_; }
  // Sample j of curve id (ids below the count).
  float sample(int32_t id, int32_t j) const { return samples_[size_t(id) * C_CurveTextureWidth + size_t(j)]; }
  const float* curve(int32_t id) const { return samples_.data() + size_t(id) * C_CurveTextureWidth; }

  // The ground strobe's emission rate: runs of ones and zeros, the runs
  // growing, 1024 samples.
  static std::vector<float> groundStrobeRatePattern();

  int32_t count_ = 0;
  std::vector<float> samples_;
  std::shared_ptr<RenderTexture2dProxy> curve_texture_;
  U_val curveIds_;      // map: curve name -> id
  U_val curveLooping_;  // map: curve name -> looping flag
};

// Fills out (its length preset) with the emission-time curve of the rate
// curve in: out[k] is the time (0 to 1) by which the fraction k/(m-1) of all
// emission has happened. With fewer than two samples on either side, or no
// emission at all, out is all zero.
void convert_emit_rate_curve_to_emit_time_curve(const std::vector<float>& in, std::vector<float>& out);
