// The event-map accessors and the clipped box rectangles of event owners.
#include "k/dom/k_input_event.h"

#include <algorithm>

#include <glm/common.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "u/value/u_symbols.h"

namespace {

// The pointer leads into the map's own slot and is null for a null map or an absent key. A key
// that is present but holds an undefined value still gives a non-null pointer, so callers must
// test the value's kind as well.
const U_val* slotValue(const U_map* map, U_symbol* key) {
  if (!map) return nullptr;
  const U_mapSlot* slot = map->findSlot(U_mapKey(key));
  return slot ? &slot->value : nullptr;
}

bool isPointerType(U_symbol* type) {
  return type == S::buttonDown.get() || type == S::rightButtonDown.get() || type == S::scrollWheelDelta.get() ||
         type == S::cursorPosition.get() || type == S::buttonStateUp.get();
}

// The element must exist, be a number and convert to an integer. For eventData [10 20 1], index 2
// gives 1, while index 3 meets a length of 3 and answers 1 as its status without writing *out.
int dataIntAt(const U_map* event, uint32_t index, int32_t* out) {
  const U_val* data = slotValue(event, S::eventData.get());
  if (!data || !data->isArray() || data->u_.array->length() <= index) return 1;
  U_val v = data->u_.array->elementAsValue(index);
  int value = 0;
  if (!v.isNumber() || v.intPermissive(&value) != Ok) return 1;
  *out = value;
  return Ok;
}

using BoxRect = int (*)(const U_map*, glm::dvec2*, glm::dvec2*, int);

// Works in corner coordinates, lo and hi, so that each clip is a max and a min. A node spanning x
// 0 to 100 under an ancestor spanning 50 to 200 becomes 50 to 100, reported as position 50 and
// size 50.
int visibleRect(BoxRect box, const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  glm::dvec2 lo, size;
  if (box(node, &lo, &size, skipCheck) != Ok) return 1;
  glm::dvec2 hi = lo + size;
  for (const U_map* up = nodeParent(node); up; up = nodeParent(up)) {
    glm::dvec2 p, s;
    // The caller's skipCheck applies to the node's own box only; ancestors are always asked with
    // 1. The first ancestor without a box ends the walk, so those above it no longer clip.
    if (box(up, &p, &s, 1) != Ok) break;
    glm::dvec2 nlo = glm::max(lo, p), nhi = glm::min(hi, p + s);
    // Leaves before lo and hi are overwritten, so the last non-empty rectangle is the answer.
    // Boxes that merely touch count as empty: 0 to 10 against 10 to 20 gives nlo 10 and nhi 10,
    // and the result stays 0 to 10.
    if (nhi.x <= nlo.x || nhi.y <= nlo.y) break;
    lo = nlo;
    hi = nhi;
  }
  // Either output may be null when the caller wants only the other.
  if (outPosition) *outPosition = lo;
  if (outSize) *outSize = hi - lo;
  return Ok;
}

}  // namespace

int eventPosition(const U_map* event, glm::dvec2* out) {
  if (!isPointerType(eventType(event))) return 1;
  const U_val* data = slotValue(event, S::eventData.get());
  if (!data || !data->isArray() || data->u_.array->length() < 2) return 1;
  // Both coordinates are converted into locals first, so a good x followed by a bad y leaves *out
  // as it was.
  double x = 0, y = 0;
  if (data->u_.array->elementAsValue(0).doublePermissive(&x) != Ok ||
      data->u_.array->elementAsValue(1).doublePermissive(&y) != Ok)
    return 1;
  *out = glm::dvec2(x, y);
  return Ok;
}

int getEventButtons(const U_map* event, int32_t* out) {
  U_symbol* type = eventType(event);
  // Only a missing type, or an unreadable eventData[2] on the two types that carry the state
  // there, is a failure. Any other type, such as a key event, succeeds with 0.
  if (!type) return 1;
  if (type == S::buttonDown.get()) *out = 1;
  else if (type == S::rightButtonDown.get()) *out = 2;
  else if (type == S::buttonStateUp.get() || type == S::cursorPosition.get()) return dataIntAt(event, 2, out);
  else *out = 0;
  return Ok;
}

int32_t eventButtons(const U_map* event) {
  // This 0 is also the answer when getEventButtons fails, so a caller that must tell "no buttons"
  // from "not readable" needs the status form.
  int32_t buttons = 0;
  getEventButtons(event, &buttons);
  return buttons;
}

int eventDataInt(const U_map* event, int32_t* out) {
  const U_val* data = slotValue(event, S::eventData.get());
  int value = 0;
  if (!data || !data->isNumber() || data->intPermissive(&value) != Ok) return 1;
  *out = value;
  return Ok;
}

int eventDataInt2(const U_map* event, int32_t* out) { return dataIntAt(event, 2, out); }
int eventDataInt3(const U_map* event, int32_t* out) { return dataIntAt(event, 3, out); }

bool eventDoubleClick(const U_map* event) {
  if (eventType(event) != S::buttonDown.get()) return false;
  const U_val* data = slotValue(event, S::eventData.get());
  // The length test lets a press with only [x y] count as a single click.
  return data && data->isArray() && data->u_.array->length() > 2 && data->u_.array->elementAsValue(2).isTruthy();
}

uint32_t eventModifiers(const U_map* event) {
  // Stays 0, meaning no modifiers, for a null event.
  int32_t modifiers = 0;
  if (event) event->intAtKeyPermissive(S::modifiers.get(), &modifiers);
  return static_cast<uint32_t>(modifiers);
}

U_symbol* eventType(const U_map* event) { return event ? event->symbolAtKey(S::eventType.get()) : nullptr; }

U_map* eventDeepestHandlerNode(const U_map* event) {
  return event ? event->mapAtKey(S::deepestHandlerNode.get()) : nullptr;
}

K_domApi* domOfEventHandlerNode(const U_map* event) {
  K_nob* nob = K_nob::of(eventDeepestHandlerNode(event));
  return nob ? nob->dom_ : nullptr;
}

int clearEventNodePaths(U_map* event) {
  if (!event) return Ok;
  // Keys never leave a map: the entries become undefined.
  if (event->containsKey(S::fullNodePath.get())) event->setAtKey(S::fullNodePath.get(), U_val());
  // The containsKey test keeps a map that never had the entry from gaining an undefined one.
  if (event->containsKey(S::deepestHandlerNode.get())) event->setAtKey(S::deepestHandlerNode.get(), U_val());
  return Ok;
}

bool eventHasNodePaths(const U_map* event) {
  const U_val* path = slotValue(event, S::fullNodePath.get());
  const U_val* node = slotValue(event, S::deepestHandlerNode.get());
  // Presence of the keys is not enough here: after clearEventNodePaths they are still in the map
  // with undefined values, and such an event must count as having no paths.
  return (path && path->isDefined()) || (node && node->isDefined());
}

int nodeVisibleBorderBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  // The box function is used for the ancestors too, so border boxes are clipped by border boxes
  // and content boxes by content boxes.
  return visibleRect(nodeBorderBoxRect, node, outPosition, outSize, skipCheck);
}

int nodeVisibleContentBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return visibleRect(nodeContentBoxRect, node, outPosition, outSize, skipCheck);
}

int nodeVisiblePaddingBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck) {
  return visibleRect(nodePaddingBoxRect, node, outPosition, outSize, skipCheck);
}
