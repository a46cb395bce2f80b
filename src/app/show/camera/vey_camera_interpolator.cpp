// The camera path of a show's key frames (see vey_camera_interpolator.h).
#include "app/show/camera/vey_camera_interpolator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_show_functions.h"
#include "app/show/vey_show_tables_text.h"
#include "k/files/k_file.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
// Must divide kSampleMs, or some samples would never be filled. The follower's factors in
// ensureSamples apply per step, so another step length would also change how fast the eye moves.
constexpr int64_t kStepMs = 10;

}  // namespace

uint32_t Vey_cameraInterpolator::optionsFromSymbol(U_symbol* options) {
  if (options == S::kw_stop.get()) return OptionStop;
  if (options == S::kw_off.get()) return OptionOff;
  if (options == S::kw_stopOff.get()) return OptionStopOff;
  // Null and unknown symbols mean no option. OptionStopOff has the OptionStop bit set, so the
  // tests for a stop cover it as well.
  return OptionNone;
}

void Vey_cameraInterpolator::freeSamples() {
  samples_.reset();
  sampleCount_ = 0;
}

int Vey_cameraInterpolator::setKeyFrameCount(uint32_t n) {
  // The old key frames are dropped, not carried over, and the new ones start at time 0. Samples
  // refer to this array by index and are not freed here, so call clear() first if a path has
  // already been built.
  keyFrames_.reset(n ? new KeyFrame[n] : nullptr);
  keyFrameCount_ = n;
  return 0;
}

int Vey_cameraInterpolator::setKeyFrame(uint32_t index, int64_t timeMs, const U_dvec3& eye, const U_dvec3& lookAt,
                                        U_symbol* options) {
  if (index >= keyFrameCount_) return 1;
  KeyFrame& k = keyFrames_[index];
  // The clamp works on 64 bits before the narrowing, so -500 becomes 0 instead of a huge unsigned
  // time.
  k.keyFrameTime = uint32_t(std::clamp<int64_t>(timeMs, 0, kMaxKeyFrameTimeMs));
  k.cameraCoordinates = eye;
  k.lookAtCoordinates = lookAt;
  k.options = optionsFromSymbol(options);
  return 0;
}

int Vey_cameraInterpolator::clear() {
  // The samples go together with the key frames, because their keyIndex values point into that
  // array.
  freeSamples();
  keyFrames_.reset();
  keyFrameCount_ = 0;
  return 0;
}

// Where the eye heads for at time t while key frame i is current and next
// is the one after it (or the count, past the last).
U_dvec3 Vey_cameraInterpolator::goalEye(uint32_t i, uint32_t next, int64_t t) const {
  const KeyFrame& start = keyFrames_[i];
  // A stop key and the last key are their own end, which makes the times equal below and holds the
  // eye still. The same happens before the first key is due, when i and next are both 0.
  const KeyFrame& end = next < keyFrameCount_ && !(start.options & OptionStop) ? keyFrames_[next] : start;
  if (start.keyFrameTime == end.keyFrameTime) return start.cameraCoordinates;
  // The times are unsigned, so the differences are taken in 64 bits. f runs from 0 at the start
  // key to 1 at the end key.
  double f = double(t - int64_t(start.keyFrameTime)) / double(int64_t(end.keyFrameTime) - start.keyFrameTime);
  U_dvec3 lookAt = start.lookAtCoordinates + (end.lookAtCoordinates - start.lookAtCoordinates) * f;
  double h0 = 0, p0 = 0, d0 = 0, h1 = 0, p1 = 0, d1 = 0;
  Vey_cameraController::aimParametersRadians(start.cameraCoordinates, start.lookAtCoordinates, &h0, &p0, &d0);
  Vey_cameraController::aimParametersRadians(end.cameraCoordinates, end.lookAtCoordinates, &h1, &p1, &d1);
  // Turn the short way round.
  auto shortWay = [](double delta) {
    // From 170 to -170 degrees the difference is -340; adding a full turn gives 20, so the eye
    // passes through 180 instead of swinging back through 0.
    if (delta >= kPi) return delta - kTwoPi;
    if (delta <= -kPi) return delta + kTwoPi;
    return delta;
  };
  double heading = h0 + f * shortWay(h1 - h0);
  double pitch = p0 + f * shortWay(p1 - p0);
  double distance = d0 + f * (d1 - d0);
  // The eye is rebuilt around the moving look-at point, so it circles the subject instead of
  // cutting straight across between the two eyes.
  return lookAt +
         U_dvec3{std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading)} * distance;
}

int Vey_cameraInterpolator::ensureSamples() {
  if (samples_) return 0;
  sampleCount_ = 0;
  // With fewer than two key frames there is no path to simulate; evaluate answers a single key
  // frame directly.
  if (keyFrameCount_ < 2) return 0;
  // Times are within [0, kMaxKeyFrameTimeMs] (setKeyFrame clamps), so the
  // count stays below a million samples; 64 bits keep the sum exact anyway.
  const int64_t lastTime = std::min<int64_t>(keyFrames_[keyFrameCount_ - 1].keyFrameTime, kMaxKeyFrameTimeMs);
  // One past the last time, so that the loop also runs at the last time itself when it falls on a
  // step.
  const int64_t end = lastTime + 1;
  // One sample at 0 and one at each full 100 ms up to the last time: both 200 and 250 give 3
  // samples, at 0, 100 and 200.
  const uint32_t count = uint32_t((lastTime + kSampleMs) / kSampleMs);
  // Filled locally and handed to samples_ only at the end, so samples_ never holds a half-built
  // path.
  std::unique_ptr<Sample[]> samples(new Sample[count]);
  uint32_t i = 0, next = 0;
  U_dvec3 position, velocity;
  bool previousStop = false;
  int64_t previousIndex = -1;
  for (int64_t t = 0; t < end; t += kStepMs) {
    // Every key frame that is due by t is passed at once, so of several with the same time the
    // last one counts. Afterwards i is the current key and next the one after it.
    if (next < keyFrameCount_ && t >= int64_t(keyFrames_[next].keyFrameTime)) {
      while (next < keyFrameCount_ && int64_t(keyFrames_[next].keyFrameTime) <= t) i = next++;
    }
    U_dvec3 goal = goalEye(i, next, t);
    if (t == 0) {
      position = goal;
      velocity = U_dvec3::zero();
    } else {
      U_dvec3 d = goal - position;
      double length = d.length();
      // The pull is a thousandth of the gap per step, and the length test avoids dividing by zero
      // at the goal. From rest and 10 away, the eye moves 0.01 in the first step and keeps a
      // velocity of 0.009 for the next, so it trails the goal smoothly.
      if (length >= 1e-6) velocity = velocity + d * (1.0 / length) * (0.001 * length);
      position = position + velocity;
      velocity = velocity * 0.9;
    }
    if (t % kSampleMs == 0) {
      uint32_t k = uint32_t(t / kSampleMs);
      // Checked only at whole samples, since just those are kept. With a stop key at 0 and others
      // at 250 and 1000, the change is seen at 300 and the sample at 200 is rewritten, so evaluate
      // does not slide from the old eye to the new one.
      if (previousStop && int64_t(i) != previousIndex) {
        // Leaving a stop key: cut to the next key frame's eye, shown from the
        // last whole sample before it.
        position = keyFrames_[i].cameraCoordinates;
        velocity = U_dvec3::zero();
        if (k > 0) samples[k - 1] = {keyFrames_[i].cameraCoordinates, i};
      }
      samples[k] = {position, i};
      previousStop = (keyFrames_[i].options & OptionStop) != 0;
      previousIndex = i;
    }
  }
  samples_ = std::move(samples);
  sampleCount_ = count;
  return 0;
}

int Vey_cameraInterpolator::evaluate(int32_t timeMs, U_dvec3* outEye, U_dvec3* outLookAt) {
  ensureSamples();
  if (keyFrameCount_ == 1) {
    *outEye = keyFrames_[0].cameraCoordinates;
    *outLookAt = keyFrames_[0].lookAtCoordinates;
    return 0;
  }
  if (keyFrameCount_ == 0 || !samples_ || sampleCount_ == 0) return 1;
  const int64_t t = timeMs;
  // Times before 0 use the first sample, and times past the end use the last.
  int64_t c = t < 0 ? 0 : t / kSampleMs;
  if (c > int64_t(sampleCount_) - 1) c = int64_t(sampleCount_) - 1;
  const uint32_t k = samples_[c].keyIndex;

  U_dvec3 lookAt;
  // The sample's key can lie later than t: before the first key frame, or in a sample rewritten by
  // a cut. That key's look-at point is then held, matching its eye.
  if (t < int64_t(keyFrames_[k].keyFrameTime)) {
    lookAt = keyFrames_[k].lookAtCoordinates;
  } else {
    // The key can change between two samples: with a key at 250, time 270 falls in the sample
    // taken at 200, which may still name the key before it, so the search moves on from there.
    uint32_t j = k;
    while (j + 1 < keyFrameCount_ && int64_t(keyFrames_[j + 1].keyFrameTime) <= t) ++j;
    uint32_t other = j + 1 < keyFrameCount_ && !(keyFrames_[j].options & OptionStop) ? j + 1 : j;
    const KeyFrame& a = keyFrames_[j];
    const KeyFrame& b = keyFrames_[other];
    // Equal times mean that a is the last key or a stop key, so its look-at point is held and
    // nothing is divided by zero.
    if (b.keyFrameTime > a.keyFrameTime) {
      double f = double(t - int64_t(a.keyFrameTime)) / double(b.keyFrameTime - a.keyFrameTime);
      lookAt = a.lookAtCoordinates + (b.lookAtCoordinates - a.lookAtCoordinates) * f;
    } else {
      lookAt = a.lookAtCoordinates;
    }
  }

  U_dvec3 eye = samples_[c].eye;
  // A sample of a stop key is not blended, otherwise the eye would drift towards the next key's
  // eye before the cut. Elsewhere the 0.01 is one over the sample length: time 270 lies 0.7 of the
  // way from sample 2 to sample 3.
  if (c + 1 < int64_t(sampleCount_) && !(keyFrames_[k].options & OptionStop)) {
    double f = std::clamp(double(t - c * int64_t(kSampleMs)) * 0.01, 0.0, 1.0);
    eye = eye + (samples_[c + 1].eye - eye) * f;
  }
  *outEye = eye;
  *outLookAt = lookAt;
  return 0;
}

int Vey_cameraInterpolator::cameraAtTime(int32_t timeMs, U_dvec3* outEye, U_fori* outOrientation) {
  U_dvec3 eye, lookAt;
  // On failure the outputs are not touched.
  if (evaluate(timeMs, &eye, &lookAt) != 0) return 1;
  return Vey_cameraController::aimFromEyeAndLookAt(outEye, outOrientation, eye, lookAt);
}

int Vey_cameraInterpolator::viewMatrixAtTime(int32_t timeMs, glm::mat4* out) {
  U_dvec3 eye;
  U_fori orientation;
  if (cameraAtTime(timeMs, &eye, &orientation) != 0) return 1;
  // A view matrix undoes the camera's pose. For a unit quaternion the conjugate is the inverse
  // rotation, and turning -eye by it gives the translation that brings the eye to the origin.
  U_fori inverse = orientation.conjugate();
  U_dvec3 translation;
  U_math::rotateByQuaternion(-eye, inverse, translation);
  U_math::transformMatrixFromQuaternion(inverse, *out, translation, U_dvec3::ones());
  return 0;
}

int Vey_cameraInterpolator::setKeyFramesFromCsv(const uint8_t* bytes, size_t length, int fallbackEncoding) {
  char16_t* text = U_string::newInternalWcsFromEncodedText(bytes, length, fallbackEncoding, nullptr, nullptr, nullptr);
  U_val rows(false, K_file::newCsvFromText(text ? text : u"", K_file::CsvDetect, false));
  delete[] text;
  U_array* tables = nullptr;
  int status = splitShowTablesCsv(&tables, rows.isArray() ? rows.getArrayZ() : nullptr);
  U_val tablesValue(false, tables);
  // The old path is dropped before the result is checked, and the method returns 0 even for a text
  // without usable camera rows; callers learn that from keyFrameCount().
  clear();
  if (status != Ok || !tables) return 0;
  U_array* camera = tables->arrayAtIndexZ(uint32_t(Vey_showTablesText::textIndexOfKind(Vey_tables::KindCamera)));
  // A header and at least one row are needed.
  if (!camera || camera->length() < 2) return 0;
  U_array* header = camera->arrayAtIndexZ(0);
  int timeColumn = -1, eyeColumn = -1, lookAtColumn = -1;
  for (uint32_t c = 0; header && c < header->length(); ++c) {
    const char16_t* name = header->valAtIndex(c).getWcsPermissive();
    if (!name) continue;
    std::u16string n(name);
    // If a column name occurs twice, the first one is used.
    if (n == u"keyFrameTime" && timeColumn < 0) timeColumn = int(c);
    if (n == u"cameraCoordinates" && eyeColumn < 0) eyeColumn = int(c);
    if (n == u"lookAtCoordinates" && lookAtColumn < 0) lookAtColumn = int(c);
  }
  if (timeColumn < 0 || eyeColumn < 0 || lookAtColumn < 0) return 0;

  struct Row {
    int32_t timeMs;
    U_dvec3 eye, lookAt;
  };
  auto cell = [](U_array* row, int column) -> const char16_t* {
    // A row may be shorter than the header; its missing cells read as empty text.
    if (!row || uint32_t(column) >= row->length()) return u"";
    const char16_t* cellText = row->valAtIndex(uint32_t(column)).getWcsPermissive();
    return cellText ? cellText : u"";
  };
  std::vector<Row> read;
  for (uint32_t r = 1; r < camera->length(); ++r) {
    U_array* row = camera->arrayAtIndexZ(r);
    Row k{};
    // A row with an unreadable time is kept at time 0, so it moves to the front of the path.
    if (K_string::readMsGeneralStrict(&k.timeMs, cell(row, timeColumn)) != Ok) k.timeMs = 0;
    U_val mode(S::kw_defaultIfInvalid.get());
    k.eye = Vey_functions::newPointFromVal(
        Vey_showFunctions::readStandardCoordinatesMeters(U_val(cell(row, eyeColumn)), mode));
    k.lookAt = Vey_functions::newPointFromVal(
        Vey_showFunctions::readStandardCoordinatesMeters(U_val(cell(row, lookAtColumn)), mode));
    read.push_back(k);
  }
  // ensureSamples and evaluate only step forward through the keys, so they must be in time order.
  // The stable sort keeps rows of equal time in text order, and the last of them then wins. The
  // later clamp in setKeyFrame cannot upset the order.
  std::stable_sort(read.begin(), read.end(), [](const Row& a, const Row& b) { return a.timeMs < b.timeMs; });
  setKeyFrameCount(uint32_t(read.size()));
  // The null symbol gives OptionNone, so a path read from text has no stop keys.
  for (uint32_t i = 0; i < read.size(); ++i) setKeyFrame(i, read[i].timeMs, read[i].eye, read[i].lookAt, nullptr);
  return 0;
}
