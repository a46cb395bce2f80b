// The small records the timeline's layers pass between them: a ruler label,
// the hovered item as the layers read it, a moment flag drawn, and the
// hovered event's label that the render pass prepares and the event layer
// places.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

// A major tick's label: its x and a text of at most kCapacity units (empty
// when the text does not fit).
struct Vey_rulerLabel {
  static constexpr int kCapacity = 11;
  int x = 0;
  char16_t text[kCapacity + 1] = {};
};

// What the show reports under the pointer: the hovered event (sid -1 for
// none) with its position, group and chain, and the hovered time (-1 none).
struct Vey_timelineHover {
  int sid = -1;
  U_symbol* position = nullptr;
  U_symbol* group = nullptr;
  int chainRef = 0;
  int time = -1;
};

// The leading event whose flag stands at a moment's time, and whether it
// was drawn highlighted.
struct Vey_drawnMoment {
  int sid = -1;
  bool flagged = false;
};

// The hovered event's label. The render pass fills the texts, the font size
// and the measures; the event layer marks it present and places its
// rectangle over the hovered bar, and the note box beside it.
struct Vey_eventLabel {
  static constexpr int kTextCapacity = 99;
  bool present = false;
  std::u16string text;
  std::u16string note;   // empty: no note
  int memberCount = -1;  // events of the group or chain; -1 for a single event
  double fontSize = 0;
  int width = 0;   // the text's width: the bar's own painting starts after it
  int offset = 0;  // the rectangle's top above the bar's row
  int height = 0;
  int noteWidth = 0;
  int angleSign = 0;  // of the note's angle: its box's colour
  // Placed by the event layer.
  int x = 0, y = 0, w = 0, h = 0;
  int textX = 0, textY = 0;
  int noteX = 0;
  bool selected = false;
};

// Where the clock text goes: its x and y (the text's top), the font size,
// the text's width, and the box the song outlines keep clear of.
struct Vey_clockPlacement {
  int textX = 0, textY = 0;
  double fontSize = 0;
  int textWidth = 0;
  int boxLeft = 0, boxRight = 0;
};

// The time label under the hovered event or time, at the bottom of the
// image.
struct Vey_hoverTimeLabel {
  static constexpr size_t kCapacity = 128;  // units, the terminator included
  bool present = false;
  std::u16string text;
  int x = 0, textY = 0, width = 0;
  double fontSize = 0;
};

// A list of sids kept for one time and one state of the rows; a frozen
// cache answers as it is.
struct Vey_sidCache {
  bool valid = false;
  bool frozen = false;
  int32_t time = 0;
  int key = 0;
  U_val sids;
};
