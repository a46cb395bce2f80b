// The diffraction debug mode: the default rows, the wavelengths, the checked
// parameters, the steps (tiles, budget, logs, the result pass), the status
// image, the EXR file of the result and its failures.
#include <glad/gl.h>
#include <tinyexr.h>
#include <unistd.h>

#include <catch.hpp>
#include <cmath>
#include <filesystem>
#include <map>

#include "../passes/scene_pass_support.h"
#include "k/files/k_file_val_provider.h"
#include "render/renderer/k_diffraction.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/k_renderer_host_api.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"

namespace {

// The defaults describe a 4 x 4 detector, 8 x 8 aperture samples that fit in one tile, and two
// wavelengths, so a test sets just the fields it is about. rects and base are text because they
// are pasted into the configuration as they stand; false for rects asks for the default rows. The
// aperture names a file the tests do not create, which selects the white texel.
struct DiffractionSetup {
  int32_t width = 4;
  int32_t samples = 8;
  int32_t tile = 8;
  int32_t steps = 2;
  int32_t pixelsPerStep = 1000000;
  std::string rects = "false";
  std::string aperture = "textures/missing_aperture.exr";
  std::string base = "0.00039";
  bool normalise = false;
};

// The base entries; an override replaces a key's value, or leaves the key
// out when empty.
std::string configOf(const DiffractionSetup& d, const std::map<std::string, std::string>& overrides = {}) {
  // The four filter entries at the end and the name diffraction_aperture_texture belong to the
  // configuration alone: the parameters made from it have no filter keys and call the texture
  // aperture_texture_name.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"detector_rects", d.rects},
      {"diffraction_aperture_texture", "\"" + d.aperture + "\""},
      {"R_accumulate_tile_size", "64"},
      {"R_diffraction_tile_size", std::to_string(d.tile)},
      {"R_diffraction_pixels_per_step", std::to_string(d.pixelsPerStep)},
      {"R_diffraction_rotate", "0.0"},
      {"R_diffraction_aperture_width", "4.0"},
      {"R_diffraction_detector_texture_width", std::to_string(d.width)},
      {"R_diffraction_aperture_samples", std::to_string(d.samples)},
      {"R_diffraction_detector_width", "0.06"},
      {"R_diffraction_focal_length", "50.0"},
      {"R_diffraction_base_wavelength", d.base},
      {"R_diffraction_wavelength_steps", std::to_string(d.steps)},
      {"R_diffraction_normalize_wavelength_intensity", d.normalise ? "true" : "false"},
      {"R_diffraction_square_factor", "0.0"},
      {"R_diffraction_circle_factor", "1.0"},
      {"R_diffraction_circle_scale", "1.0"},
      {"R_diffraction_task_aperture_mag_filter", "GL_NEAREST_"},
      {"R_diffraction_task_aperture_min_filter", "GL_NEAREST_"},
      {"R_diffraction_task_output_mag_filter", "GL_NEAREST_"},
      {"R_diffraction_task_output_min_filter", "GL_NEAREST_"},
  };
  std::string out;
  for (const auto& [key, value] : entries) {
    // The lookup runs over the entries, so an override whose key is not among them has no effect
    // and leaves the good configuration as it was.
    auto over = overrides.find(key);
    const std::string v = over == overrides.end() ? value : over->second;
    if (!v.empty()) out += "[" + key + " " + v + "] ";
  }
  return out;
}

// The application folder with the configuration and a textures folder for
// the result.
void prepare(GpuFolder& folder, const DiffractionSetup& d) {
  folder.writeRenderConfig(configOf(d));
  // The task does not make this folder itself. Without it the write of the result fails, and the
  // task with it.
  std::filesystem::create_directories(folder.path("textures"));
}

// For configurations that are meant to be good. A fault stops the test here, and the INFO line
// shows the key that newDiffractionParms named.
U_val parmsOf(SceneFixture& s) {
  std::u16string fault;
  U_val parms = newDiffractionParms(*s.renderer.platform_, &fault);
  INFO(u8(fault));
  REQUIRE(parms.isMap());
  return parms;
}

// Polls the task to its end; answers whether it completed Ok.
bool runToEnd(const std::shared_ptr<U_task>& task) {
  // The limit turns a task that never completes into a failed REQUIRE instead of a hang.
  // Completion alone is not success: a failed task completes too, and isOk tells the two apart.
  for (int i = 0; i < 10000 && !task->promise_->isComplete(); ++i) task->promise_->stepOnce();
  REQUIRE(task->promise_->isComplete());
  return task->promise_->getResult().isOk();
}

// fbo starts out null, so a key that yields no framebuffer stops the test here rather than at a
// later use of the pointer.
std::shared_ptr<FboInfo> stateFbo(const U_val& state, const U_symbolConstant& key) {
  std::shared_ptr<FboInfo> fbo;
  fboInfoFromVal(U_val::access(U_val(), state, key.get()), &fbo);
  REQUIRE(fbo);
  return fbo;
}

std::vector<float> loadExr(const std::string& path, int* width, int* height) {
  float* rgba = nullptr;
  const char* error = nullptr;
  int ret = LoadEXR(&rgba, width, height, path.c_str(), &error);
  // The message is freed before the REQUIRE, because a failed REQUIRE throws and would skip
  // anything after it.
  if (error) FreeEXRErrorMessage(error);
  REQUIRE(ret == 0);
  // LoadEXR gives four floats per pixel in memory the caller has to free, so the pixels are copied
  // out before that.
  std::vector<float> out(rgba, rgba + size_t(*width) * size_t(*height) * 4);
  std::free(rgba);
  return out;
}

// Files' times are asked again once their answer is a second old.
void waitOutFileTimes() { usleep(1100 * 1000); }

// The reductions draw GL_POINTS and are left out of this count, which leaves the tile, intensity,
// accumulation and result draws.
size_t stripDraws() {
  size_t n = 0;
  for (const RecordedDraw& d : recordedDraws()) n += d.mode == GL_TRIANGLE_STRIP ? 1 : 0;
  return n;
}

// glUniform1f calls of the bound program, recorded through the loader.
struct UniformCall {
  GLint program, location;
  float value;
};
// The hook is a plain function that can capture nothing, so it reports through this shared list.
// The list grows until a test clears it.
std::vector<UniformCall>& uniformCalls() {
  static std::vector<UniformCall> calls;
  return calls;
}
PFNGLUNIFORM1FPROC gRealUniform1f = nullptr;
// Stands in for the loader's pointer, so its signature and calling convention have to match
// PFNGLUNIFORM1FPROC. It passes the call on to the real function; without that the uniforms would
// stay unset and the draws would change.
void GLAD_API_PTR recordUniform1f(GLint location, GLfloat value) {
  GLint program = 0;
  // glUniform1f acts on the current program, which is not among its arguments, so the program has
  // to be asked for.
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  uniformCalls().push_back(UniformCall{program, location, value});
  gRealUniform1f(location, value);
}

}  // namespace

// The order starts at row W / 2 and then alternates below and above it, one row further out each
// time: for W = 6 it is 3, then 2 and 4, then 1 and 5, then 0. An even width has one more row
// below the middle than above, so it ends on row 0.
TEST_CASE("Default detector rows run from the middle outward", "[diffraction]") {
  struct Case {
    int32_t width;
    std::vector<int> rows;
  };
  for (const Case& c :
       {Case{1, {0}}, Case{2, {1, 0}}, Case{4, {2, 1, 3, 0}}, Case{5, {2, 1, 3, 0, 4}}, Case{6, {3, 2, 4, 1, 5, 0}}}) {
    INFO("W = " << c.width);
    U_val rects = defaultDetectorRects(c.width);
    REQUIRE(rects.length() == c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      U_val r = rects[int(i)];
      // A rectangle is x, y, width and height. For W = 4 the first one is 0, 2, 4, 1: the full
      // width of row 2, one pixel high.
      CHECK(stringified(r) == stringified(U_val::newArray(0.0, double(c.rows[i]), double(c.width), 1.0)));
    }
  }
}

TEST_CASE("Wavelength fractions: three fixed ones up to three steps, even ones above", "[diffraction]") {
  // A single step takes the first of the three fixed wavelengths.
  CHECK(accumulateWavelengthNm(diffractionWavelengthFraction(0, 1)) == Approx(650));
  std::vector<double> three, four;
  for (int j = 0; j < 3; ++j) three.push_back(accumulateWavelengthNm(diffractionWavelengthFraction(j, 3)));
  for (int j = 0; j < 4; ++j) four.push_back(accumulateWavelengthNm(diffractionWavelengthFraction(j, 4)));
  CHECK(three == std::vector<double>({650, 550, 450}));
  // Above three steps the wavelengths are 390 + 320 * j / steps, so four steps lie 80 nm apart and
  // the upper end, 710 nm, is not reached.
  CHECK(four == std::vector<double>({390, 470, 550, 630}));
  // The base stands for 390 nm and a fraction of 1 for 710 nm.
  CHECK(diffractionWavelength(0.00039, 0.0) == Approx(0.00039));
  // The result is in the unit of the base: as 390 nm is written 0.00039, 710 nm comes out as
  // 0.00071.
  CHECK(diffractionWavelength(0.00039, 1.0) == Approx(0.00071));
}

TEST_CASE("The EXR writer puts the top row first and reports a failed write", "[diffraction]") {
  ShaderFolder folder;
  // Two rows, bottom row first as GL gives them.
  std::vector<float> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::string error;
  REQUIRE(saveFloatImageExr(folder.path("out.exr"), 2, 2, rgba, &error));
  int w = 0, h = 0;
  std::vector<float> back = loadExr(folder.path("out.exr"), &w, &h);
  CHECK(w == 2);
  CHECK(h == 2);
  // A row is 2 pixels x 4 floats = 8 values. The file's first row has to be 9 to 16, the upper row
  // in GL's order, so the writer turns the rows over. Whole numbers this small survive even a half
  // float file, which allows the exact comparison.
  CHECK(std::vector<float>(back.begin(), back.begin() + 8) == std::vector<float>(rgba.begin() + 8, rgba.end()));
  CHECK(std::vector<float>(back.begin() + 8, back.end()) == std::vector<float>(rgba.begin(), rgba.begin() + 8));

  // A failed write has to answer false, fill in the error text and leave no file behind.
  CHECK_FALSE(saveFloatImageExr(folder.path("no/such/folder/out.exr"), 2, 2, rgba, &error));
  CHECK_FALSE(error.empty());
  CHECK_FALSE(std::filesystem::exists(folder.path("no/such/folder/out.exr")));
  // 3 x 3 pixels need 36 floats and the vector holds 16, so the size is refused and no file
  // appears.
  CHECK_FALSE(saveFloatImageExr(folder.path("short.exr"), 3, 3, rgba, &error));
  CHECK_FALSE(std::filesystem::exists(folder.path("short.exr")));
}

TEST_CASE("The parameters keep their order and name the key at fault", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup good;
  prepare(folder, good);
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    U_val parms = parmsOf(s);
    std::vector<std::string> keys;
    // Walks the map in its own order, so the list below pins the order of the 17 keys as well as
    // the set of them.
    for (U_mapIterator it = parms.getMapZ()->begin(); !it.atEnd(); it.next()) keys.push_back(stringified(it.getKey()));
    CHECK(keys == std::vector<std::string>(
                      {"detector_rects", "aperture_texture_name", "R_accumulate_tile_size", "R_diffraction_tile_size",
                       "R_diffraction_pixels_per_step", "R_diffraction_rotate", "R_diffraction_aperture_width",
                       "R_diffraction_detector_texture_width", "R_diffraction_aperture_samples",
                       "R_diffraction_detector_width", "R_diffraction_focal_length", "R_diffraction_base_wavelength",
                       "R_diffraction_wavelength_steps", "R_diffraction_normalize_wavelength_intensity",
                       "R_diffraction_square_factor", "R_diffraction_circle_factor", "R_diffraction_circle_scale"}));
    // The configuration says false for the rectangles; the parameters already hold the default
    // rows for the width of 4.
    CHECK(stringified(U_val::access(U_val(), parms, S::detector_rects.get())) == stringified(defaultDetectorRects(4)));
  });

  struct Fault {
    std::string key, value;
  };
  // Every row spoils one key of a good configuration. An empty value drops the key, and the others
  // are out of range or of the wrong type: 1.5 is no whole tile size, 1 is no truth value, and a
  // whole 1 is refused as the base wavelength, which is otherwise written with a decimal point.
  const std::vector<Fault> faults = {
      {"R_diffraction_detector_texture_width", ""},
      {"R_diffraction_detector_texture_width", "0"},
      {"R_diffraction_detector_texture_width", "4097"},
      {"R_diffraction_detector_texture_width", "1000000000"},
      {"R_diffraction_detector_texture_width", "\"wide\""},
      {"R_diffraction_tile_size", "0"},
      {"R_diffraction_tile_size", "1.5"},
      {"R_diffraction_aperture_samples", ""},
      {"R_diffraction_base_wavelength", "1"},
      {"R_diffraction_wavelength_steps", "false"},
      {"R_diffraction_normalize_wavelength_intensity", "1"},
      {"R_diffraction_focal_length", "\"far\""},
      {"diffraction_aperture_texture", "3"},
  };
  for (const Fault& f : faults) {
    INFO(f.key << " = " << f.value);
    // A folder of its own for each fault, so one spoiled configuration cannot carry over into the
    // next.
    GpuFolder broken;
    broken.writeRenderConfig(configOf(good, {{f.key, f.value}}));
    runWithScene(broken, 8, 8, [&](SceneFixture& s) {
      std::u16string fault;
      CHECK(newDiffractionParms(*s.renderer.platform_, &fault).isUndefined());
      // The fault is the bare key as the configuration spells it, also for
      // diffraction_aperture_texture, which has another name in the parameters.
      CHECK(u8(fault) == f.key);
    });
  }
}

TEST_CASE("A missing aperture file gives a white texel and a log line", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  prepare(folder, d);
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    // Makes the state without a task and without running a step, so the values checked below are
    // the starting ones.
    U_val state = s.renderer.initialDiffractionState(parmsOf(s));
    std::shared_ptr<GLTexture> aperture = textureFromVal(U_val::access(U_val(), state, S::aperture_texture.get()));
    REQUIRE(aperture);
    // Size and colour are read back from GL, not from the GLTexture object, to show that the white
    // texel was really uploaded.
    glBindTexture(GL_TEXTURE_2D, aperture->id_);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // Starts as zeros, so a read that writes nothing cannot pass for white.
    float texel[4] = {0, 0, 0, 0};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texel);
    CHECK(w == 1);
    CHECK(h == 1);
    CHECK(std::vector<float>(texel, texel + 4) == std::vector<float>({1, 1, 1, 1}));
    // The targets: W x W for the images, 1 x 1 for the reductions.
    CHECK(stateFbo(state, S::propagation_fbo)->width_ == 4);
    // The sizes follow the detector width, 4 here. The two reductions boil the whole image down to
    // one texel each.
    CHECK(stateFbo(state, S::detector_fbo)->height_ == 4);
    CHECK(stateFbo(state, S::sum_fbo)->width_ == 1);
    CHECK(stateFbo(state, S::minmax_fbo)->width_ == 1);
    // dst_tile is the index of the next rectangle to draw, so a new state begins with the first
    // one.
    CHECK(U_val::access(U_val(), state, S::dst_tile.get()) == U_val(0));
    CHECK(U_val::access(U_val(), state, S::is_done.get()) == U_val(false));
  });
  // The text ends in a minus sign because TinyEXR's error codes are negative; which of them comes
  // back is left open.
  CHECK(hasLineContaining(lines, "error from LoadEXR() ret -"));
  CHECK(hasLineContaining(lines, "width 0 height 0 filename " + folder.path("textures/missing_aperture.exr")));
  CHECK(hasLineContaining(lines, "initial diffraction_state"));
}

TEST_CASE("Each wavelength of a rectangle draws n x n source tiles", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  d.width = 2;
  // 100 samples in tiles of 32 need 4 tiles a side, since 3 would cover just 96. That gives n = 4
  // and 16 tile draws for each wavelength.
  d.samples = 100;
  d.tile = 32;
  d.steps = 2;
  d.rects = "[[0 1 2 1]]";
  prepare(folder, d);
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    U_val state = s.renderer.initialDiffractionState(parmsOf(s));
    // The recorder starts after the state is made, so the count covers the step alone.
    DrawRecorder draws;
    REQUIRE(s.renderer.diffractionStep(state));
    // 16 tiles, the intensity and the accumulation per wavelength, and the
    // result.
    CHECK(stripDraws() == size_t(2 * (16 + 2) + 1));
    CHECK(U_val::access(U_val(), state, S::is_done.get()) == U_val(true));
  });
  // 32 source tiles are 2 wavelengths x 16, and 36 draw calls are 2 x (16 + 2). The strip of the
  // result pass is not in this counter, which is why the recorder above counted 37.
  CHECK(hasLineContaining(lines, "num_rects_this_step 1 num_src_tiles_this_step 32 num_draw_calls_this_step 36"));
  // Two pixels x 32 x 32 per tile draw.
  CHECK(hasLineContaining(lines, "num_pixels_this_step 65536 "));
  CHECK(hasLineContaining(lines, "full accumulation sum_fbo "));
  // 65536 pixels stay below the 1000000 allowed per step, so no flush is due.
  CHECK_FALSE(hasLineContaining(lines, "flush "));
}

TEST_CASE("The accumulation wavelengths follow the fractions in order", "[diffraction]") {
  struct Case {
    int32_t steps;
    std::vector<float> nm;
  };
  for (const Case& c : {Case{3, {650, 550, 450}}, Case{4, {390, 470, 550, 630}}, Case{1, {650}}}) {
    INFO(c.steps << " steps");
    GpuFolder folder;
    DiffractionSetup d;
    d.width = 2;
    d.steps = c.steps;
    // With a single rectangle each wavelength is accumulated once, so the recorded values are
    // exactly the list of wavelengths.
    d.rects = "[[0 0 2 1]]";
    prepare(folder, d);
    runWithScene(folder, 8, 8, [&](SceneFixture& s) {
      U_val state = s.renderer.initialDiffractionState(parmsOf(s));
      // The program is looked up before the step, so that the calls meant for the accumulation can
      // be told from those of the other passes.
      const GLint program =
          GLint(s.programId(u"gpu/shader_fullscreen.vert", u"gpu/shader_accumulate_wavelengths.frag"));
      const GLint at = glGetUniformLocation(GLuint(program), "uAccumulateWavelength");
      // GL silently ignores a uniform set at location -1, so an absent name has to stop the test
      // here.
      REQUIRE(at != -1);
      // The list is static and outlives a scenario, so earlier calls have to go first.
      uniformCalls().clear();
      gRealUniform1f = glad_glUniform1f;
      // glUniform1f is called through this loader pointer, so replacing it is enough to see every
      // such call. The real pointer has to be saved first, because the hook calls it.
      glad_glUniform1f = recordUniform1f;
      const bool ok = s.renderer.diffractionStep(state);
      // Put back before the REQUIRE, since a failure there throws and would leave the hook in
      // place.
      glad_glUniform1f = gRealUniform1f;
      REQUIRE(ok);
      std::vector<float> seen;
      for (const UniformCall& u : uniformCalls())
        if (u.program == program && u.location == at) seen.push_back(u.value);
      CHECK(seen == c.nm);
    });
  }
}

TEST_CASE("An empty rectangle list is done at the first step and still writes the file", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  // An empty list is kept as it is. Unlike false, it does not bring in the default rows.
  d.rects = "[]";
  prepare(folder, d);
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    std::shared_ptr<U_task> task = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
    DrawRecorder draws;
    // One step does everything: with no rectangle to draw it goes straight to the reductions, the
    // result pass and the file.
    REQUIRE(task->promise_->stepOnce());
    REQUIRE(task->promise_->isComplete());
    CHECK(task->promise_->getResult().isOk());
    CHECK(U_val::access(U_val(), task->state_, S::is_done.get()) == U_val(true));
    // The two reductions' points and the result's strip, nothing else.
    REQUIRE(draws.count() == 3);
    CHECK(recordedDraws()[0].mode == GL_POINTS);
    CHECK(recordedDraws()[1].mode == GL_POINTS);
    CHECK(recordedDraws()[2].mode == GL_TRIANGLE_STRIP);
    CHECK(std::filesystem::exists(folder.path("textures/impulse_texture_1.exr")));
  });
  CHECK(hasLineContaining(lines, "num_rects_this_step 0 num_src_tiles_this_step 0"));
}

TEST_CASE("The finished result is written top row first and does not depend on the steps it took", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  d.width = 16;
  d.samples = 16;
  d.tile = 8;
  d.steps = 4;
  prepare(folder, d);
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    const int32_t w = d.width;
    // Runs a whole task under the given step budget and reads back the finished detector image.
    // The budget is a field of the renderer and outlasts a task, so each run sets it anew.
    auto run = [&](double budget, int* steps) {
      s.renderer.diffractionStepBudget_ = budget;
      std::shared_ptr<U_task> task = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
      *steps = 0;
      while (!task->promise_->isComplete() && *steps < 1000) {
        task->promise_->stepOnce();
        ++*steps;
      }
      REQUIRE(task->promise_->isComplete());
      CHECK(task->promise_->getResult().isOk());
      return stateFbo(task->state_, S::detector_fbo)->readColorPixels(0);
    };
    int oneStep = 0, rowSteps = 0;
    // A budget of 100 lets all 16 rows fit in one step. A budget of 0 is used up after the first
    // rectangle, so the later run takes one step per row.
    std::vector<float> whole = run(100.0, &oneStep);
    int fw = 0, fh = 0;
    // Read before the second run, which writes its result to the same path.
    std::vector<float> file = loadExr(folder.path("textures/impulse_texture_1.exr"), &fw, &fh);
    std::vector<float> rows = run(0.0, &rowSteps);
    CHECK(oneStep == 1);
    CHECK(rowSteps == w);

    REQUIRE(fw == w);
    REQUIRE(fh == w);
    // File row 0 is the detector's top row, GL row W - 1.
    for (int32_t y = 0; y < w; ++y)
      for (int32_t x = 0; x < w * 4; ++x)
        REQUIRE(file[size_t(y) * size_t(w) * 4 + size_t(x)] == whole[size_t(w - 1 - y) * size_t(w) * 4 + size_t(x)]);
    // Not the sum of every step's result: the same image within float error.
    double total = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      // The relative tolerance shrinks to nothing for values near zero, so the margin of 1e-7
      // covers those.
      REQUIRE(rows[i] == Approx(whole[i]).epsilon(1e-4).margin(1e-7));
      // Every fourth value is alpha and is left out of the total, which then covers three
      // channels.
      if (i % 4 != 3) total += whole[i];
    }
    // The result sums to 1 per channel on average, brightest in the middle.
    CHECK(total / 3 == Approx(1.0).epsilon(1e-3));
    const float centre = texel(whole, w, w / 2, w / 2)[1];
    CHECK(centre > texel(whole, w, 0, 0)[1]);
    CHECK(centre > texel(whole, w, w / 2, 0)[1]);
    keepPng(u"diffraction_result.png", whole, w, w, centre);
  });
}

TEST_CASE("Steps log their counters and a flush past the pixels per step", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  d.width = 4;
  d.samples = 8;
  d.tile = 4;
  d.steps = 1;
  d.pixelsPerStep = 100;
  prepare(folder, d);
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    // With no budget the step ends after one rectangle, which leaves the other three rows for
    // later steps.
    s.renderer.diffractionStepBudget_ = 0.0;
    U_val state = s.renderer.initialDiffractionState(parmsOf(s));
    // True means that the step did not fail, not that the work is finished: is_done is still false
    // below.
    REQUIRE(s.renderer.diffractionStep(state));
    CHECK(U_val::access(U_val(), state, S::dst_tile.get()) == U_val(1));
    CHECK(U_val::access(U_val(), state, S::is_done.get()) == U_val(false));
  });
  // One row of 4 pixels, 4 tiles of 4 x 4 samples: 256 > 100.
  CHECK(hasLineContaining(lines, "flush 256 > 100"));
  // The 6 draw calls are the 4 tiles plus the intensity and the accumulation of the single
  // wavelength.
  CHECK(hasLineContaining(lines,
                          "ms num_pixels_this_step 256 num_rects_this_step 1 num_src_tiles_this_step 4 "
                          "num_draw_calls_this_step 6"));
  CHECK(linesStartingWith(lines, {"total_time "}).size() == 1);
}

TEST_CASE("A result that cannot be written, or a program that cannot be used, fails the task", "[diffraction]") {
  SECTION("no textures folder") {
    GpuFolder folder;
    DiffractionSetup d;
    // With no rectangles there is nothing to draw first, so the case comes straight to the write.
    d.rects = "[]";
    // Writes the configuration without prepare, which would also create the textures folder.
    folder.writeRenderConfig(configOf(d));
    std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
      std::shared_ptr<U_task> task = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
      CHECK_FALSE(runToEnd(task));
    });
    CHECK(hasLineContaining(lines, "the diffraction image was not written to"));
  }
  // Each shader gets a section of its own. Catch runs the test case from the top for each, so
  // every broken file starts with a fresh folder.
  for (const char* file : {"shader_diffraction.frag", "shader_complex_to_intensity.frag",
                           "shader_accumulate_wavelengths.frag", "shader_diffraction_result.frag"}) {
    SECTION(file) {
      GpuFolder folder;
      DiffractionSetup d;
      prepare(folder, d);
      folder.breakFile(file);
      runWithScene(folder, 8, 8, [&](SceneFixture& s) {
        std::shared_ptr<U_task> task = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
        CHECK_FALSE(runToEnd(task));
        // A failed task must not leave a file that looks like a result.
        CHECK_FALSE(std::filesystem::exists(folder.path("textures/impulse_texture_1.exr")));
        // The status shows the signal colour.
        s.renderer.drawDiffractionTaskStatus(s.params(U_val()), s.cache, task->state_);
        std::vector<float> status = s.base->readColorPixels(0);
        CHECK(std::vector<float>(status.begin(), status.begin() + 4) == std::vector<float>({1, 0, 0, 1}));

        // Mended, the next task builds the program again and runs.
        std::filesystem::copy_file(sourceTreeFile(std::string("gpu/") + file), folder.path(std::string("gpu/") + file),
                                   std::filesystem::copy_options::overwrite_existing);
        // The mended file needs a later time to count as changed, and the wait after it outlasts
        // the second for which an earlier answer about file times is reused. Without both, the
        // next task could still meet the failed program.
        folder.touchLater(std::string("gpu/") + file);
        waitOutFileTimes();
        // The failed task is over, so the retry needs a new task with a state of its own.
        std::shared_ptr<U_task> next = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
        CHECK(runToEnd(next));
        s.renderer.drawDiffractionTaskStatus(s.params(U_val()), s.cache, next->state_);
        status = s.base->readColorPixels(0);
        // The first texel lies in the lower left quarter, which shows the aperture, so white here
        // means that the red is gone.
        CHECK(std::vector<float>(status.begin(), status.begin() + 4) == std::vector<float>({1, 1, 1, 1}));
      });
    }
  }
}

TEST_CASE("The status image shows the four buffers, and red without a usable state", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  d.width = 16;
  d.samples = 16;
  d.tile = 16;
  d.steps = 3;
  prepare(folder, d);
  // A 64 x 64 target gives each of the four buffers a quarter of 32 x 32, with the middles at 16
  // and 48 on both axes.
  runWithScene(folder, 64, 64, [&](SceneFixture& s) {
    std::shared_ptr<U_task> task = s.renderer.createDiffractionTask(s.params(U_val()), parmsOf(s), s.cache);
    REQUIRE(runToEnd(task));
    s.renderer.drawDiffractionTaskStatus(s.params(U_val()), s.cache, task->state_);
    std::vector<float> status = s.base->readColorPixels(0);
    keepPng(u"diffraction_status.png", status, 64, 64, 1.0f);
    // Lower left: the white aperture.
    CHECK(texel(status, 64, 5, 5)[0] == Approx(1.0f));
    // Each other quarter is brightest at its middle, and no texel is red.
    for (auto [x, y] : {std::pair{48, 16}, std::pair{16, 48}, std::pair{48, 48}}) {
      INFO(x << ", " << y);
      // The signal colour has no green, so any green at all rules out red at this texel.
      CHECK(texel(status, 64, x, y)[1] > 0.0f);
      // Going 15 texels down and left stays in the same quarter: from (48, 16) to (33, 1), next to
      // the corner at (32, 0).
      CHECK(texel(status, 64, x, y)[1] > texel(status, 64, x - 15, y - 15)[1]);
    }
    // Two states that cannot be shown: no state at all, and a map that records a failed program.
    // The target still holds the good status from above, so red shows that it was drawn over.
    for (const U_val& state : {U_val(), U_val::newMap()}) {
      // The reference is const, but that covers just the handle; the map behind it can still be
      // changed.
      if (state.isMap()) state.getMapZ()->setAtKey(U::internSymbol(u"program_failed"), U_val(true));
      s.renderer.drawDiffractionTaskStatus(s.params(U_val()), s.cache, state);
      std::vector<float> red = s.base->readColorPixels(0);
      CHECK(std::vector<float>(red.begin(), red.begin() + 4) == std::vector<float>({1, 0, 0, 1}));
    }
  });
}

TEST_CASE("Through the host face, parameters at fault make no task and a red status", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  prepare(folder, d);
  // Replaces the configuration prepare wrote with one that lacks the key for the wavelength steps.
  folder.writeRenderConfig(configOf(d, {{"R_diffraction_wavelength_steps", ""}}));
  std::vector<std::string> lines = runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    // A shared pointer with an empty owner: it points at the fixture's renderer without owning it,
    // so the host face does not delete it. The fixture has to outlive the host.
    RendererHostApi host(std::shared_ptr<Renderer>(std::shared_ptr<Renderer>(), &s.renderer));
    U_val parms = host.diffractionParmsFromConfig(s.renderer.platform_);
    CHECK(parms.isUndefined());
    // Undefined parameters give a null task instead of one that fails later, so a caller has to
    // check the pointer. Drawing the status with an undefined state still works and gives red.
    CHECK(host.createDiffractionTask(s.params(U_val()), parms, s.cache.getMapZ()) == nullptr);
    host.drawDiffractionTaskStatus(s.params(U_val()), s.cache.getMapZ(), U_val());
    std::vector<float> red = s.base->readColorPixels(0);
    CHECK(std::vector<float>(red.begin(), red.begin() + 4) == std::vector<float>({1, 0, 0, 1}));
  });
  // Here the fault goes to the log with the name of the key, while the caller sees just the
  // undefined value.
  CHECK(hasLineContaining(lines, "render_config.txt base key R_diffraction_wavelength_steps is missing"));
}

TEST_CASE("Through the host face, good parameters make a task that writes the result", "[diffraction]") {
  GpuFolder folder;
  DiffractionSetup d;
  prepare(folder, d);
  runWithScene(folder, 8, 8, [&](SceneFixture& s) {
    RendererHostApi host(std::shared_ptr<Renderer>(std::shared_ptr<Renderer>(), &s.renderer));
    U_val parms = host.diffractionParmsFromConfig(s.renderer.platform_);
    REQUIRE(parms.isMap());
    // The host face is given the cache as its map pointer, where the renderer's own method takes
    // the value.
    std::shared_ptr<U_task> task = host.createDiffractionTask(s.params(U_val()), parms, s.cache.getMapZ());
    REQUIRE(task);
    CHECK(runToEnd(task));
    CHECK(std::filesystem::exists(folder.path("textures/impulse_texture_1.exr")));
    // The finished task still holds its state, and the status is drawn from that.
    host.drawDiffractionTaskStatus(s.params(U_val()), s.cache.getMapZ(), task->state_);
    std::vector<float> status = s.base->readColorPixels(0);
    // The lower left quarter shows the white aperture.
    CHECK(std::vector<float>(status.begin(), status.begin() + 4) == std::vector<float>({1, 1, 1, 1}));
  });
}
