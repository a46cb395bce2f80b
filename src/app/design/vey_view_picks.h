// What the 3D view's picking asks of the world its show holds: the first
// model a ray meets, the origin figure, the terrain and the surface height
// under a point. The view's own source reads the show; tests hand the view
// a source of their own so that every distance rule can be tried with hits
// placed exactly. Also the result of a combined pick.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"

struct U_symbol;

class Vey_show;
struct Vey_representedEvent;

class Vey_viewPickSource {
 public:
  // The first model the ray meets: Ok with its sid, the part the model test
  // reports, the hit point and the surface normal; 1 on a miss.
  virtual int pickModel(int* outSid, int* outPart, U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                        const U_dvec3& direction) = 0;
  // The origin figure, only while the show draws it: Ok with the hit point.
  virtual int pickOriginFigure(U_dvec3* outHit, const U_dvec3& origin, const U_dvec3& direction) = 0;
  // The nearest terrain hit: Ok, or 1 on a miss or without a terrain.
  virtual int terrainHit(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction) = 0;
  // The height of the ground, or of a model's top when higher, under (x,
  // z): Ok, or 1 when nothing answers.
  virtual int surfaceHeight(double* outHeight, double x, double z) = 0;
  virtual ~Vey_viewPickSource() = default;
};

// The source a show gives: its represented models, its default model as
// the origin figure (while drawOriginMan), its terrain mesh.
class Vey_showPickSource : public Vey_viewPickSource {
 public:
  explicit Vey_showPickSource(Vey_show* show) : show_(show) {}
  int pickModel(int* outSid, int* outPart, U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                const U_dvec3& direction) override;
  int pickOriginFigure(U_dvec3* outHit, const U_dvec3& origin, const U_dvec3& direction) override;
  int terrainHit(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction) override;
  int surfaceHeight(double* outHeight, double x, double z) override;

 private:
  Vey_show* show_;
};

// The combined pick under the pointer. Every field is written by each pick.
struct Vey_viewPick {
  enum Kind : int32_t { Nothing = 0, Effect = 1, Model = 2, Position = 3, RotationHandle = 4, Ground = 5, Figure = 6 };
  int32_t kind = Nothing;
  int32_t sid = -1;
  U_dvec3 hitPoint;
  U_dvec3 hitNormal;
  int32_t modelPart = 0;
  const Vey_representedEvent* effectItem = nullptr;
  int32_t effectPart = 0;  // 1 the burst point, 2 the flight line
  double effectLineFraction = 0;
  int32_t effectExtra = 0;
  // What the hover publishes with an effect: its group, chain and the
  // description of its part (null without a part number).
  U_symbol* effectGroup = nullptr;
  int32_t effectChain = 0;
  U_symbol* effectDescription = nullptr;
  // Exclusion flags.
  static constexpr int32_t kNoModels = 1;
  static constexpr int32_t kNoPositions = 2;
  static constexpr int32_t kNoEffects = 4;
  static constexpr int32_t kNoFigure = 8;
};
