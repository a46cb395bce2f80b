// Vector, orientation and colour conversions to and from values.
#include "k/platform/support/k_vector_values.h"

#include <cfloat>
#include <cmath>

namespace {

// Carries vectors, orientations and colours across to array values and back through overloads
// chosen by type. The outward ones of real components build their array here; the inward ones for
// vectors and orientations take an array of exactly the right length through readReals and then
// round to float where the target needs it. They assign the target only after every component has
// been read, so a failure answers 1 and leaves it as it was.
U_val realsArray(std::initializer_list<double> components) {
  U_array* array = new U_array();
  uint32_t i = 0;
  for (double c : components) array->setDoubleAtIndex(i++, c);
  return U_val(false, array);
}

// The n numbers of an n-element array value, as reals. A text is no vector,
// although its code units would read as integers.
template <size_t N>
int readReals(double (&out)[N], const U_val& value) {
  if (!value.isArray()) return 1;
  U_array* array = value.getArrayZ();
  // The length must match exactly: a four-element array is refused as a three-element vector, not
  // cut short.
  if (array->isString() || array->length() != N) return 1;
  // Collected here first, so that an element that is no number leaves out untouched, even when
  // earlier ones were read.
  double read[N];
  for (uint32_t i = 0; i < N; ++i)
    if (array->elementAsValue(i).doublePermissive(&read[i]) != Ok) return 1;
  for (size_t i = 0; i < N; ++i) out[i] = read[i];
  return Ok;
}

// Beyond the float range a double has no float to round to; it becomes the
// infinity of its sign, as the hardware gives it, without relying on it.
float narrow(double d) {
  // NaN needs its own test: it compares false with everything, so it would otherwise fall through
  // to the last line and become minus infinity. A double such as 1e39 becomes plus infinity.
  if (std::isnan(d) || std::fabs(d) <= FLT_MAX) return static_cast<float>(d);
  return d > 0 ? HUGE_VALF : -HUGE_VALF;
}

}  // namespace

U_val convert_to_uval(const glm::vec3& v) { return realsArray({v.x, v.y, v.z}); }
U_val convert_to_uval(const glm::vec4& v) { return realsArray({v.x, v.y, v.z, v.w}); }
U_val convert_to_uval(const std::pair<double, double>& v) { return realsArray({v.first, v.second}); }
U_val convert_to_uval(const U_dvec3& v) { return realsArray({v.x, v.y, v.z}); }
U_val convert_to_uval(const U_dvec4& v) { return realsArray({v.x, v.y, v.z, v.w}); }
// The scalar part w goes first, before x, y and z.
U_val convert_to_uval(const U_fori& q) { return realsArray({q.w, q.x, q.y, q.z}); }

U_val convert_to_uval(const std::pair<int32_t, int32_t>& v) {
  return U_val(false, new U_array(static_cast<int>(v.first), static_cast<int>(v.second)));
}

U_val convert_to_uval(K_argb color) {
  uint32_t argb = static_cast<uint32_t>(color);
  // Dividing by 255.0 maps 0 to 0 and 255 to exactly 1, in double arithmetic.
  auto channel = [argb](int shift) { return ((argb >> shift) & 0xFF) / 255.0; };
  // Alpha sits in the top byte but goes last in the array: 0x80FF0000 gives [1 0 0 0.502].
  return realsArray({channel(16), channel(8), channel(0), channel(24)});
}

int convert_from_uval(int32_t& out, const U_val& value) { return value.intPermissive(&out); }

int convert_from_uval(float& out, const U_val& value) {
  // Read as a double first, so that narrow decides what happens to numbers beyond the float range.
  double d = 0;
  if (value.doublePermissive(&d) != Ok) return 1;
  out = narrow(d);
  return Ok;
}

int convert_from_uval(glm::vec2& out, const U_val& value) {
  double c[2];
  if (readReals(c, value) != Ok) return 1;
  out = glm::vec2(narrow(c[0]), narrow(c[1]));
  return Ok;
}

int convert_from_uval(glm::vec3& out, const U_val& value) {
  double c[3];
  if (readReals(c, value) != Ok) return 1;
  out = glm::vec3(narrow(c[0]), narrow(c[1]), narrow(c[2]));
  return Ok;
}

int convert_from_uval(glm::vec4& out, const U_val& value) {
  double c[4];
  if (readReals(c, value) != Ok) return 1;
  out = glm::vec4(narrow(c[0]), narrow(c[1]), narrow(c[2]), narrow(c[3]));
  return Ok;
}

int convert_from_uval(U_dvec3& out, const U_val& value) {
  double c[3];
  if (readReals(c, value) != Ok) return 1;
  // The components stay doubles here, so nothing is rounded or turned into infinity.
  out = U_dvec3{c[0], c[1], c[2]};
  return Ok;
}

int convert_from_uval(U_dvec4& out, const U_val& value) {
  double c[4];
  if (readReals(c, value) != Ok) return 1;
  out = U_dvec4{c[0], c[1], c[2], c[3]};
  return Ok;
}

int convert_from_uval(U_fori& out, const U_val& value) {
  double c[4];
  if (readReals(c, value) != Ok) return 1;
  // Elements are taken in array order, and each is narrowed to float like the vector components.
  // The length is not brought to 1, so the caller gets the orientation as it was given.
  out = U_fori{narrow(c[0]), narrow(c[1]), narrow(c[2]), narrow(c[3])};
  return Ok;
}
