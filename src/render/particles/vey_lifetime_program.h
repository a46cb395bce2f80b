// LifetimeProgram: what one launch definition's particles do over their
// lives, compiled for the graphics card. For each particle kind a short list
// of instructions that every particle of the kind runs (its index picks the
// emitters and breaks it descends from, its break direction and the record it
// is drawn with), the break directions those instructions refer to, and the
// compile's infos block. The proxies carry the lists to the card.
//
// breakPattern gives the break directions of one break: one list per star.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "render/particles/vey_particle_infos.h"
#include "render/particles/vey_particle_kinds.h"
#include "render/proxy/k_render_proxy.h"

class K_platformApi;
class U_symbol;
class U_val;
class Vey_particleStaticData;

// The opcodes; every operand travels as a float holding a whole number.
enum : int32_t {
  C_op_branch_particles = 0,  // a: particles of the first branch, b: its instruction count
  C_op_break_arm = 1,         // a: info id, b: star id
  C_op_break_sphere = 2,      // a: info id, b: particles per child, c: first break direction id
  C_op_emit = 3,              // a: info id
  C_op_draw = 4,              // a: info id
};

struct LifetimeProgram {
  struct Instruction {
    float opcode = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    // "(C_op_draw :info_id 64)"; "(<unknown opcode 7> )" for others.
    std::string text() const;
  };
  static_assert(sizeof(Instruction) == 16);

  struct ParticleProgram {
    int32_t n_particles = 0;
    float max_child_duration = 0.0f;  // seconds
    std::vector<Instruction> instructions;
    std::shared_ptr<RenderBufferProxy> instructions_buffer;

    // "(:max_child_duration %f :n_particles %d)" and "\n    ixn-%d %s" per
    // instruction.
    std::string text() const;
  };

  ParticleProgram programs[C_NumParticleKinds];
  std::shared_ptr<InfosBlockManager> infos_block_manager;
  std::vector<glm::vec4> break_directions;  // w is 0
  std::shared_ptr<RenderBufferProxy> break_directions_buffer;

  // The program of a launch definition info ({spawn_info, launch_star_record,
  // ...}): its star record compiled at depth 2 with the launch's speed and
  // duration, uploaded (vey_star_record_compiler.cpp). Curve names resolve
  // through the definition's static data, or the platform's when it has
  // none. Malformed parser output stops the program.
  static std::shared_ptr<LifetimeProgram> compile(K_platformApi* platform,
                                                  std::shared_ptr<Vey_particleStaticData> staticData,
                                                  const U_val& launchDefInfo);

  // One instruction buffer per kind (also for an empty kind), and a break
  // directions buffer when there are directions (else null).
  void uploadBuffers();
  // The multi-line debug text: address, the block's digest, every used
  // record, then every kind's program.
  std::string text() const;
};

// S lists of directions (x, y, z, 0), y up: the children star s supplies for
// a break of the shape with N children. An unknown shape panics ("invalid
// break_shape ~p"); with no star there is nowhere to put a child, and the
// result is empty.
std::vector<std::vector<glm::vec4>> breakPattern(U_symbol* shape, int32_t S, int32_t N);
// The letters of a text, lines separated by white space: letter a a child
// of star 0, b of star 1 and so on (modulo S), in the vertical plane.
std::vector<std::vector<glm::vec4>> textBreakPattern(const char* text, int32_t S);
