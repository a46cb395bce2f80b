// Lifetime programs: their buffers and their debug text.
#include <catch.hpp>

#include <cstring>
#include <memory>
#include <string>

#include "render/particles/vey_lifetime_program.h"

namespace {

using Instruction = LifetimeProgram::Instruction;

// A spark record whose numbers print briefly, so that its text can be written out in the expected
// strings below.
SparkInfo exampleSpark() {
  SparkInfo s;
  s.aColor = glm::vec3(1.0f, 0.5f, 0.0f);
  s.aSparkScaleIntensity = 2.0f;
  s.aRadiusGaussian = glm::vec2(0.02f, 0.005f);
  s.aIntensityCurve = 2;
  s.aSparkFlags = 8;
  return s;
}

// A new program with its own empty block manager attached. The tests add records through that
// pointer, so it has to be set first.
std::shared_ptr<LifetimeProgram> newProgram() {
  auto program = std::make_shared<LifetimeProgram>();
  program->infos_block_manager = std::make_shared<InfosBlockManager>();
  return program;
}

// compare looks at the first start.size() characters; a text shorter than start gives false.
bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

TEST_CASE("An empty program still gets an empty buffer per kind and no break directions", "[lifetime_program]") {
  auto program = newProgram();
  program->uploadBuffers();
  for (const LifetimeProgram::ParticleProgram& p : program->programs) {
    // Required, because the next two lines read through it. An empty program has buffers of no
    // bytes, while its break directions have no buffer at all.
    REQUIRE(p.instructions_buffer);
    CHECK(p.instructions_buffer->data_.empty());
    // The extra brackets make Catch see a plain bool, so it does not try to print the 16-bit
    // strings.
    CHECK((std::u16string(p.instructions_buffer->name_) == u"LifetimeProgram::ParticleProgram::instructions_buffer"));
  }
  // Each kind has a buffer of its own; one shared empty buffer would fail here.
  CHECK(program->programs[0].instructions_buffer != program->programs[1].instructions_buffer);
  CHECK_FALSE(program->break_directions_buffer);
}

TEST_CASE("Uploading copies the instructions and the break directions", "[lifetime_program]") {
  auto program = newProgram();
  LifetimeProgram::ParticleProgram& spark = program->programs[C_ParticleKind_Spark];
  // Sphere break: record 0, one particle per child, directions from 0. Draw: record 64, the first
  // spark id.
  spark.instructions = {{C_op_break_sphere, 0, 1, 0}, {C_op_draw, 64, 0, 0}};
  program->break_directions = {glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0)};
  program->uploadBuffers();
  // An instruction is four floats, 16 bytes, so two make 32.
  REQUIRE(spark.instructions_buffer->data_.size() == 32);
  float floats[8];
  std::memcpy(floats, spark.instructions_buffer->data_.data(), 32);
  // The opcode is stored as a float in front of its three operands. The second instruction
  // therefore starts at floats[4], with its record id in floats[5].
  CHECK(floats[0] == 2.0f);
  CHECK(floats[2] == 1.0f);
  CHECK(floats[4] == 4.0f);
  CHECK(floats[5] == 64.0f);
  CHECK(program->programs[C_ParticleKind_Smoke].instructions_buffer->data_.empty());
  REQUIRE(program->break_directions_buffer);
  CHECK((std::u16string(program->break_directions_buffer->name_) == u"LifetimeProgram::break_directions_buffer"));
  // Three directions of four floats: 3 x 16 = 48 bytes.
  REQUIRE(program->break_directions_buffer->data_.size() == 48);
  float directions[12];
  std::memcpy(directions, program->break_directions_buffer->data_.data(), 48);
  // Index 5 is y of the second direction and index 10 is z of the third, which shows that the
  // order is kept.
  CHECK(directions[5] == 1.0f);
  CHECK(directions[10] == 1.0f);

  // Uploading again replaces the buffers; without directions there is none.
  auto before = spark.instructions_buffer;
  // The instructions stay as they are, so the second upload must give the same 32 bytes in a new
  // buffer while the directions' buffer goes back to null.
  program->break_directions.clear();
  program->uploadBuffers();
  CHECK(spark.instructions_buffer != before);
  CHECK(spark.instructions_buffer->data_.size() == 32);
  CHECK_FALSE(program->break_directions_buffer);
}

TEST_CASE("Instructions print their opcode's operands, truncated", "[lifetime_program]") {
  struct Case {
    Instruction instruction;
    const char* text;
  } cases[] = {
      {{0, 12, 3, 0}, "(C_op_branch_particles :n_particles 12 :skip 3)"},
      {{1, 5, 2, 0}, "(C_op_break_arm :info_id 5 :star_id 2)"},
      {{2, 0, 1, 0}, "(C_op_break_sphere :info_id 0 :particles_per_child 1 :initial_break_direction_id 0)"},
      {{2, 3.9f, 10.5f, 7.2f}, "(C_op_break_sphere :info_id 3 :particles_per_child 10 :initial_break_direction_id 7)"},
      {{3, 1, 0, 0}, "(C_op_emit :info_id 1)"},
      {{4, 64, 0, 0}, "(C_op_draw :info_id 64)"},
      {{4.7f, 130, 0, 0}, "(C_op_draw :info_id 130)"},
      {{7, 1, 2, 3}, "(<unknown opcode 7> )"},
      {{-1, 0, 0, 0}, "(<unknown opcode -1> )"},
  };
  for (const Case& c : cases) CHECK(c.instruction.text() == c.text);
}

TEST_CASE("A program's text names the block, its records and every kind", "[lifetime_program]") {
  auto empty = newProgram();
  const std::string emptyText = empty->text();
  char address[64];
  // The first line holds the object's address, which changes from run to run, so the expected line
  // is built here with the same %p form.
  std::snprintf(address, sizeof address, "LifetimeProgram %p\n", static_cast<void*>(empty.get()));
  CHECK(startsWith(emptyText, address));
  CHECK(startsWith(emptyText, "LifetimeProgram 0x"));
  // The block's line is followed at once by the first kind, which shows that no record lines are
  // printed for an empty block.
  CHECK(emptyText.find("\n  :infosBlock 34e163be\n  :emitr ") != std::string::npos);

  auto program = newProgram();
  // The first spark gets id 64, the id that the draw instruction below names.
  CHECK(program->infos_block_manager->addSparkInfo(exampleSpark()) == 64);
  LifetimeProgram::ParticleProgram& spark = program->programs[C_ParticleKind_Spark];
  spark.max_child_duration = 2.5f;
  spark.n_particles = 120;
  spark.instructions = {{C_op_break_sphere, 0, 1, 0}, {C_op_draw, 64, 0, 0}};
  const std::string text = program->text();
  const std::string head =
      "  :infosBlock 93c40b66\n"
      "     64 (SparkInfo :aColor (1 0.5 0) :aSparkScaleIntensity 2 :aRadiusGaussian (0.02 0.005) "
      ":aIntensityCurve 2 :aSparkFlags 8)\n";
  // Without a line break find gives npos, and npos + 1 is 0, so the comparison below would take in
  // the whole text.
  REQUIRE(text.find('\n') != std::string::npos);
  CHECK(startsWith(text, "LifetimeProgram 0x"));
  // All after the address line is compared exactly. Kinds without instructions still print their
  // line. Durations have six decimals, while the record's floats print in their short form.
  CHECK(text.substr(text.find('\n') + 1) ==
        head +
            "  :emitr (:max_child_duration 0.000000 :n_particles 0)\n"
            "  :spark (:max_child_duration 2.500000 :n_particles 120)\n"
            "    ixn-0 (C_op_break_sphere :info_id 0 :particles_per_child 1 :initial_break_direction_id 0)\n"
            "    ixn-1 (C_op_draw :info_id 64)\n"
            "  :smoke (:max_child_duration 0.000000 :n_particles 0)\n"
            "  :flame (:max_child_duration 0.000000 :n_particles 0)\n"
            "  :trail (:max_child_duration 0.000000 :n_particles 0)\n");
}

TEST_CASE("Records print in kind order with their ids", "[lifetime_program]") {
  auto program = newProgram();
  InfosBlockManager& m = *program->infos_block_manager;
  // Added out of kind order on purpose: the text must go by id and not by the order of adding.
  m.addSmokeInfo(SmokeInfo{1, 2, 3, 4, 5});
  m.addSparkInfo(exampleSpark());
  m.addFlameInfo(FlameInfo{1, 2, 3, 4, 5});
  m.addEmitterInfo(EmitterInfo());
  // One field differs from the default record; an equal one would share id 0 and there would be no
  // entry 1.
  m.addEmitterInfo(EmitterInfo{{1, 1}});
  const std::string text = program->text();
  // Ids are right-aligned to seven columns, hence six spaces before 0, five before 64 and four
  // before 128.
  const size_t e0 = text.find("\n      0 (EmitterInfo "), e1 = text.find("\n      1 (EmitterInfo ");
  const size_t s = text.find("\n     64 (SparkInfo "), sm = text.find("\n    128 (SmokeInfo ");
  const size_t f = text.find("\n    192 (FlameInfo ");
  CHECK(e0 != std::string::npos);
  // A text that is not found gives npos, the largest size_t, so a missing entry fails the
  // comparison with the one after it.
  CHECK(e0 < e1);
  CHECK(e1 < s);
  CHECK(s < sm);
  CHECK(sm < f);
  CHECK(f < text.find("\n  :emitr "));
}
