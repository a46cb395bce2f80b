// Reading the event maps that input dispatch hands to handlers, and the
// clipped box rectangles event owners hit-test their own nodes with.
//
// An event map holds modifiers (1 Shift, 2 Control), eventType, eventData
// (an array [x y ...] in points for pointer events, a code for keys and
// characters) and, while a handler runs, deepestHandlerNode and fullNodePath.
// The status forms answer 0, or 1 when the key is missing or of another kind,
// leaving the output untouched.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_domApi;

// eventData[0] and [1] for buttonDown, rightButtonDown, scrollWheelDelta,
// cursorPosition and buttonStateUp.
int eventPosition(const U_map* event, glm::dvec2* out);
// 1 for buttonDown, 2 for rightButtonDown, eventData[2] for buttonStateUp
// and cursorPosition, else 0.
int32_t eventButtons(const U_map* event);
int getEventButtons(const U_map* event, int32_t* out);
// eventData as an integer (key and character codes).
int eventDataInt(const U_map* event, int32_t* out);
int eventDataInt2(const U_map* event, int32_t* out);
int eventDataInt3(const U_map* event, int32_t* out);
// buttonDown only: the truth of eventData[2].
bool eventDoubleClick(const U_map* event);
uint32_t eventModifiers(const U_map* event);
U_symbol* eventType(const U_map* event);
// Borrowed; null when missing.
U_map* eventDeepestHandlerNode(const U_map* event);
// The document owning the event's deepestHandlerNode, or null.
K_domApi* domOfEventHandlerNode(const U_map* event);
// Removes fullNodePath and deepestHandlerNode: the event is consumed. Ok.
int clearEventNodePaths(U_map* event);
bool eventHasNodePaths(const U_map* event);

// The node's box cut by the same box of every laid-out ancestor while the
// intersection stays non-empty; 1 when the node's own box is unavailable.
int nodeVisibleBorderBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
int nodeVisibleContentBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
int nodeVisiblePaddingBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
