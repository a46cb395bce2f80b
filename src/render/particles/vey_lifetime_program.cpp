// Lifetime programs: their texts and buffers.
#include "render/particles/vey_lifetime_program.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "k/session/k_sha1.h"
#include "k/util/k_fireworks_util.h"
#include "k/util/k_log_printf.h"

namespace {

// Renders lifetime programs as debug text and packs their vectors into render buffers. Instruction
// texts are joined into a kind's text, and the program's own text puts the infos block's digest
// and records ahead of the kinds. Uploading is a separate path that reads the same vectors, so the
// text is the same before and after an upload. A vector changed after uploading needs another
// upload to reach its proxy.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintfC(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return std::string();
  // vsnprintf-style results give the length wanted, not the length written, so text that does not
  // fit is cut at 255 characters.
  return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

std::shared_ptr<RenderBufferProxy> bufferOf(const char16_t* name, const void* bytes, size_t count) {
  auto proxy = newRenderBufferProxy(name);
  proxy->setData(uint32_t(count), bytes);
  return proxy;
}

}  // namespace

std::string LifetimeProgram::Instruction::text() const {
  // Operands are stored as floats holding whole numbers; the casts let them print with %d.
  const int op = int(opcode), ia = int(a), ib = int(b), ic = int(c);
  switch (op) {
    case C_op_branch_particles: return formatted("(C_op_branch_particles :n_particles %d :skip %d)", ia, ib);
    case C_op_break_arm: return formatted("(C_op_break_arm :info_id %d :star_id %d)", ia, ib);
    case C_op_break_sphere:
      return formatted("(C_op_break_sphere :info_id %d :particles_per_child %d :initial_break_direction_id %d)", ia, ib,
                       ic);
    case C_op_emit: return formatted("(C_op_emit :info_id %d)", ia);
    case C_op_draw: return formatted("(C_op_draw :info_id %d)", ia);
    default: return formatted("(<unknown opcode %d> )", op);
  }
}

std::string LifetimeProgram::ParticleProgram::text() const {
  std::string text = formatted("(:max_child_duration %f :n_particles %d)", double(max_child_duration), n_particles);
  for (size_t i = 0; i < instructions.size(); ++i) text += formatted("\n    ixn-%d ", int(i)) + instructions[i].text();
  return text;
}

void LifetimeProgram::uploadBuffers() {
  // Every call makes new proxies, replacing the ones held before; an empty kind gets a buffer of
  // zero bytes.
  for (ParticleProgram& p : programs)
    p.instructions_buffer = bufferOf(u"LifetimeProgram::ParticleProgram::instructions_buffer", p.instructions.data(),
                                     p.instructions.size() * sizeof(Instruction));
  break_directions_buffer = break_directions.empty()
                                ? nullptr
                                : bufferOf(u"LifetimeProgram::break_directions_buffer", break_directions.data(),
                                           break_directions.size() * sizeof(glm::vec4));
}

std::string LifetimeProgram::text() const {
  std::string text = formatted("LifetimeProgram %p\n", static_cast<const void*>(this));
  // Cleared by memset because a default SparkInfo has intensity scale 1. All zeros matches a new
  // manager's block, so having no manager and having an empty one give the same digest.
  static const InfosBlock emptyBlock = [] {
    InfosBlock b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    return b;
  }();
  const InfosBlockManager* m = infos_block_manager.get();
  const InfosBlock& block = m ? m->block() : emptyBlock;
  K_sha1Digest digest;
  sha1OfBytesToDigest(&block, uint32_t(sizeof block), &digest);
  text += "  :infosBlock " + formatSha1Digest(digest, true) + "\n";
  if (m) {
    for (int32_t kind = 0; kind < C_NumParticleKinds; ++kind) {
      for (int32_t i = 0; i < m->count(kind); ++i) {
        std::string record;
        switch (kind) {
          case C_ParticleKind_Emitr: record = block.emitters[i].text(); break;
          case C_ParticleKind_Smoke: record = block.smokes[i].text(); break;
          case C_ParticleKind_Flame: record = block.flames[i].text(); break;
          default: record = block.sparks[i].text(); break;  // sparks and trails
        }
        // The printed number is the record's info id: smoke record 2 shows as 2 * 64 + 2 = 130,
        // the value seen in an instruction's :info_id.
        text += formatted("    %3d ", int(kind * C_MaxParticleInfos + i)) + record + "\n";
      }
    }
  }
  for (int32_t kind = 0; kind < C_NumParticleKinds; ++kind)
    text += std::string("  :") + particleKindName(kind) + " " + programs[kind].text() + "\n";
  return text;
}
