// The particle physics of every particle program: the vertex id is the
// particle's index within its kind, and the instructions of the kind (one
// texel each: opcode, a, b, c) lead from the launch to the particle.
//
//   0 branch  indices below a take the next b instructions, the others
//             (less a) the instructions after those
//   2 break   at the end of the parent's life: direction c + index / b,
//             the index kept mod b, with the emitter record a
//   3 emit    child index / b of c, released at the record's emit curve at
//             child / c of the parent's life; the index kept mod b
//   4 draw    the particle is drawn with record a
//
// Every body flies under gravity with linear drag towards the wind:
// dv/dt = g + k (w - v), k = 100 x wind friction (at least 0.01 in size),
// in the closed form the shell ballistics use. Children start from their
// parent's state at the break or at their release. particleAt() leaves the
// drawn particle in the globals below; vPosition is its world position.

uniform int uParticleType;
uniform samplerBuffer uInstructionTexture;
uniform samplerBuffer uBreakSpherePointsTexture;
uniform samplerBuffer uInfosTexture;
uniform sampler2D uCurveTexture;
uniform uint uShotRandomSeed;
uniform vec3 uShotPos;
uniform vec3 uShotVel;
uniform float uShotT0;
uniform float uShotDuration;
uniform float uShotWindFriction;
uniform float uShotGravityFactor;
uniform int uShotMotionFlags;
uniform int uProgramParticleCount;
uniform int uInstructionCount;
uniform float uTimeInstant;
uniform vec3 uWindVelocity;

out vec3 vPosition;

const int C_op_branch_particles = 0;
const int C_op_break_sphere = 2;
const int C_op_emit = 3;
const int C_op_draw = 4;

const int C_EmitFlag_Serpent = 2;
const int C_EmitFlag_Spinner = 4;
const int C_EmitFlag_Whirl = 8;
const int C_EmitFlag_Meteor = 16;
const int C_EmitFlag_Swimming = 32;
const int C_EmitFlag_MotionStatic = 64;
const int C_EmitFlag_Whistle = 128;
const int C_EmitFlag_RandomizeBreakPatternOrientation = 256;
const int C_SparkFlag_LoopIntensity = 8;

// Texel offsets of the records within a row of 32 texels (id mod 64).
const int kSparkColor = 1, kSparkRadius = 2, kSparkCurve = 3, kSparkIntensity = 4, kSparkFlags = 5;
const int kSmokeEndSizeTime = 6, kSmokeSizeCurve = 7, kSmokeStartSize = 8, kSmokeEndSize = 9, kSmokeDensity = 10;
const int kFlameStartSize = 11, kFlameEndSize = 12, kFlameSizeCurve = 13, kFlameTempCurve = 14, kFlameAlphaCurve = 15;
const int kEmitLifetime = 16, kEmitWindFriction = 17, kEmitVel = 18, kEmitInherit = 19, kEmitTaper = 20;
const int kEmitDiscRadius = 21, kEmitCurve = 22, kEmitStyle = 23, kEmitStyleArg0 = 24, kEmitFlags = 25;
const int kBreakRandomTweak = 26;
const int kSmokeStarLight = 27, kSmokeBurstLight = 28, kSmokeBurstStars = 29;

// The longest chain of instructions one particle walks.
const int kMaxSteps = 32;

// What particleAt() leaves for the billboard stages.
bool pAlive;
vec3 pPosition;
vec3 pVelocity;
float pAge;       // seconds since its birth
float pLifetime;  // seconds
int pInfo;        // the record it is drawn with
uint pSeed;       // its own random stream
int pMotionFlags;
// The body that emitted it last (a star trailing smoke), when one did:
// whether that body still burns at the frame's time, and where it is.
bool pHasEmitter;
bool pEmitterBurning;
vec3 pEmitterPosition;
// The point of the last break on its way, when there was one.
bool pHasBreak;
vec3 pBreakPoint;

vec4 infoTexel(int id, int offset) { return texelFetch(uInfosTexture, (id - (id / 64) * 64) * 32 + offset); }

// A curve's value at x in [0, 1], linear between its samples.
float curveAt(int id, float x) {
  float u = saturate(x) * 1023.0;
  int i = int(floor(u));
  int j = min(i + 1, 1023);
  float a = texelFetch(uCurveTexture, ivec2(i, id), 0).r;
  float b = texelFetch(uCurveTexture, ivec2(j, id), 0).r;
  return mix(a, b, u - float(i));
}

// Normal by Box and Muller from two draws of the stream, mean and sigma.
float gaussian(vec2 meanSigma, uint seed, uint index) {
  if (meanSigma.y == 0.0) return meanSigma.x;
  float u1 = max(randomFloat(seed, index), 1e-7);
  float u2 = randomFloat(seed, index + 1u);
  return meanSigma.x + meanSigma.y * sqrt(-2.0 * log(u1)) * cos(TWO_PI * u2);
}

vec3 randomDirection(uint seed, uint index) {
  float z = randomFloat(seed, index) * 2.0 - 1.0;
  float a = randomFloat(seed, index + 1u) * TWO_PI;
  float r = sqrt(max(0.0, 1.0 - z * z));
  return vec3(r * cos(a), z, r * sin(a));
}

// A uniformly random rotation applied to v (a random axis and angle).
vec3 randomlyRotated(vec3 v, uint seed) {
  vec3 axis = randomDirection(seed, 11u);
  float angle = randomFloat(seed, 13u) * TWO_PI;
  float c = cos(angle), s = sin(angle);
  return v * c + cross(axis, v) * s + axis * dot(axis, v) * (1.0 - c);
}

struct Body {
  vec3 pos;
  vec3 vel;
  vec3 acc;
  float k;
};

float dragOf(float windFriction) {
  float k = 100.0 * windFriction;
  return k >= 0.0 ? max(k, 0.01) : min(k, -0.01);
}

Body newBody(vec3 pos, vec3 vel, float windFriction, float gravityFactor) {
  Body b;
  b.k = dragOf(windFriction);
  b.pos = pos;
  b.vel = vel;
  // Drag towards the wind: the wind's pull joins the constant acceleration.
  b.acc = vec3(0.0, -9.8 * gravityFactor, 0.0) + b.k * uWindVelocity;
  return b;
}

// (1 - e^(-kt)) / k and (t - that) / k, by their series where kt is small.
void dragTerms(float k, float t, out float g, out float h) {
  float x = k * t;
  if (abs(x) < 1e-2) {
    g = t * (1.0 - x * (0.5 - x * (1.0 / 6.0 - x / 24.0)));
    h = t * t * (0.5 - x * (1.0 / 6.0 - x * (1.0 / 24.0 - x / 120.0)));
  } else {
    g = (1.0 - exp(-x)) / k;
    h = (t - g) / k;
  }
}

vec3 bodyPosition(Body b, float t) {
  float g, h;
  dragTerms(b.k, t, g, h);
  return b.pos + b.vel * g + b.acc * h;
}

vec3 bodyVelocity(Body b, float t) {
  float g, h;
  dragTerms(b.k, t, g, h);
  return b.vel * exp(-b.k * t) + b.acc * g;
}

// The visible wobble of a motion: serpents snake, spinners corkscrew tightly,
// whirls circle wide, swimmers zigzag, whistles shiver; meteors are drawn
// larger (see the billboards) and static bodies never move.
vec3 motionOffset(int flags, vec3 vel, float age, uint seed) {
#ifdef DISABLE_MOTION_PATHS
  return vec3(0.0);
#else
  vec3 forward = length(vel) > 1e-4 ? normalize(vel) : vec3(0.0, 1.0, 0.0);
  vec3 side = normalize(abs(forward.y) < 0.99 ? cross(forward, vec3(0.0, 1.0, 0.0)) : vec3(1.0, 0.0, 0.0));
  vec3 up = cross(side, forward);
  float phase = randomFloat(seed, 17u) * TWO_PI;
  float grow = saturate(age * 2.0);
  vec3 offset = vec3(0.0);
  if ((flags & C_EmitFlag_Serpent) != 0) offset += side * 0.8 * grow * sin(age * 9.0 + phase);
  if ((flags & C_EmitFlag_Spinner) != 0)
    offset += (side * cos(age * 25.0 + phase) + up * sin(age * 25.0 + phase)) * 0.3 * grow;
  if ((flags & C_EmitFlag_Whirl) != 0)
    offset += (side * cos(age * 6.0 + phase) + up * sin(age * 6.0 + phase)) * 1.5 * grow;
  if ((flags & C_EmitFlag_Swimming) != 0) offset += side * 0.6 * grow * sign(sin(age * 5.0 + phase));
  if ((flags & C_EmitFlag_Whistle) != 0) offset += up * 0.15 * sin(age * 80.0 + phase);
  return offset;
#endif
}

vec3 placed(Body b, float age, int flags, uint seed) {
  if ((flags & C_EmitFlag_MotionStatic) != 0) return b.pos;
  return bodyPosition(b, age) + motionOffset(flags, b.vel, age, seed);
}

// A child of the emitter record: its speed, inherited share, drag and
// lifetime drawn from the record's Gaussians.
Body childBody(int info, vec3 parentPos, vec3 parentVel, vec3 direction, uint seed, out float lifetime) {
  float speed = gaussian(infoTexel(info, kEmitVel).xy, seed, 1u);
  float inherit = gaussian(infoTexel(info, kEmitInherit).xy, seed, 3u);
  float friction = gaussian(infoTexel(info, kEmitWindFriction).xy, seed, 5u);
  lifetime = max(gaussian(infoTexel(info, kEmitLifetime).xy, seed, 7u), 0.01);
  return newBody(parentPos, parentVel * inherit + direction * speed, friction, 1.0);
}

// The direction an emitter throws a child in, by its style: uniform and
// turbulent all round, a helix turning about the parent's path, a fountain
// round the up direction within the style's angle.
vec3 emitDirection(int info, vec3 parentVel, float releaseAge, uint seed) {
  int style = int(infoTexel(info, kEmitStyle).x);
  float arg = infoTexel(info, kEmitStyleArg0).x;
  if (style == 2) {
    vec3 forward = length(parentVel) > 1e-4 ? normalize(parentVel) : vec3(0.0, 1.0, 0.0);
    vec3 side = normalize(abs(forward.y) < 0.99 ? cross(forward, vec3(0.0, 1.0, 0.0)) : vec3(1.0, 0.0, 0.0));
    vec3 up = cross(side, forward);
    float a = releaseAge * arg * TWO_PI;
    return side * cos(a) + up * sin(a);
  }
  if (style == 4) {
    float spread = radians(arg) * abs(gaussian(vec2(0.0, 1.0), seed, 21u));
    float around = randomFloat(seed, 23u) * TWO_PI;
    return vec3(sin(spread) * cos(around), cos(spread), sin(spread) * sin(around));
  }
  return randomDirection(seed, 25u);
}

void particleAt(int particleIndex) {
  int index = particleIndex;
  float now = uTimeInstant;
  Body body = newBody(uShotPos, uShotVel, uShotWindFriction, uShotGravityFactor);
  float birth = uShotT0;
  float lifetime = uShotDuration;
  int flags = uShotMotionFlags;
  uint seed = randomUint(uShotRandomSeed, 0u);
  pInfo = -1;
  pAlive = false;
  pHasEmitter = false;
  pHasBreak = false;
  pBreakPoint = vec3(0.0);
  Body emitter = body;
  float emitterBirth = 0.0, emitterLifetime = 0.0;
  int emitterFlags = 0;
  uint emitterSeed = 0u;
  int pc = 0;
  bool living = index < uProgramParticleCount;
  for (int step = 0; step < kMaxSteps && living && pc < uInstructionCount; ++step) {
    vec4 instruction = texelFetch(uInstructionTexture, pc);
    int op = int(instruction.x);
    int a = int(instruction.y), b = int(instruction.z), c = int(instruction.w);
    if (op == C_op_branch_particles) {
      if (index < a) {
        pc += 1;
      } else {
        index -= a;
        pc += 1 + b;
      }
    } else if (op == C_op_break_sphere || op == C_op_emit) {
      // A break and an emit share their costly steps, the parent's place
      // and velocity at the child's start and the child's body: a software
      // renderer runs every branch of the loop for every particle.
      bool isBreak = op == C_op_break_sphere;
      int per = max(b, 1);
      int q = index / per;  // the direction past c of a break, the child of an emit
      index -= q * per;
      float fraction = c > 0 ? float(q) / float(c) : 0.0;
      float startAge = isBreak ? lifetime : curveAt(int(infoTexel(a, kEmitCurve).x), fraction) * lifetime;
      vec3 parentPos = placed(body, startAge, flags, seed);
      vec3 parentVel = (flags & C_EmitFlag_MotionStatic) != 0 ? vec3(0.0) : bodyVelocity(body, startAge);
      uint childSeed = isBreak ? randomUint(seed ^ uint(int(infoTexel(a, kBreakRandomTweak).x)), uint(c + q) + 101u)
                               : randomUint(seed, uint(q) + 7919u);
      vec3 d;
      int childFlags = 0;
      if (isBreak) {
        pHasEmitter = false;
        pHasBreak = true;
        pBreakPoint = parentPos;
        d = texelFetch(uBreakSpherePointsTexture, c + q).xyz;
        int emitFlags = int(infoTexel(a, kEmitFlags).x);
        if ((emitFlags & C_EmitFlag_RandomizeBreakPatternOrientation) != 0) d = randomlyRotated(d, seed);
        childFlags = emitFlags & (C_EmitFlag_Serpent | C_EmitFlag_Spinner | C_EmitFlag_Whirl | C_EmitFlag_Meteor |
                                  C_EmitFlag_Swimming | C_EmitFlag_Whistle);
      } else {
        d = emitDirection(a, parentVel, startAge, childSeed);
        float radius = infoTexel(a, kEmitDiscRadius).x;
        parentPos += randomDirection(childSeed, 31u) * radius * randomFloat(childSeed, 33u);
        // A child released after its parent's end never lives.
        living = startAge <= lifetime;
        pHasEmitter = true;
        emitter = body;
        emitterBirth = birth;
        emitterLifetime = lifetime;
        emitterFlags = flags;
        emitterSeed = seed;
      }
      birth += startAge;
      body = childBody(a, parentPos, parentVel, d, childSeed, lifetime);
      flags = childFlags;
      seed = childSeed;
      pc += 1;
    } else if (op == C_op_draw) {
      pInfo = a;
      break;
    } else {
      pc += 1;
    }
    // The draw that ends the walk is taken here rather than at the top of
    // one more turn: a software renderer runs the whole body of a turn, the
    // costly break and emit too, while any particle of the batch is in the
    // loop, so the turn that only drew cost as much as a break.
    if (step + 1 < kMaxSteps && living && pc < uInstructionCount) {
      vec4 next = texelFetch(uInstructionTexture, pc);
      if (int(next.x) == C_op_draw) {
        pInfo = int(next.y);
        break;
      }
    }
  }
  float age = now - birth;
  pAge = age;
  pLifetime = lifetime;
  pSeed = seed;
  pMotionFlags = flags;
  pAlive = living && pInfo >= 0 && age >= 0.0 && age < lifetime;
  float clamped = clamp(age, 0.0, lifetime);
  pPosition = placed(body, clamped, flags, seed);
  pVelocity = bodyVelocity(body, clamped);
  vPosition = pPosition;
  float emitterAge = now - emitterBirth;
  pEmitterBurning = pHasEmitter && emitterAge >= 0.0 && emitterAge < emitterLifetime;
  pEmitterPosition = placed(emitter, clamp(emitterAge, 0.0, emitterLifetime), emitterFlags, emitterSeed);
}

// A spark's intensity over its life: its record's curve, looping once a
// second when the record says so.
float sparkIntensityCurve(int info) {
  int curve = int(infoTexel(info, kSparkCurve).x);
  int sparkFlags = int(infoTexel(info, kSparkFlags).x);
  float x = (sparkFlags & C_SparkFlag_LoopIntensity) != 0 ? fract(pAge) : pAge / pLifetime;
  return curveAt(curve, x);
}
