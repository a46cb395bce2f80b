// K_lineBuilder: fills the content box of a block with inline content with
// line boxes: text runs that fit the line (wrapped or clipped), inline boxes
// around their content with their edges (continued onto the next line when
// they wrap), inline-blocks as atomic boxes, then horizontal and vertical
// alignment of every finished line.
//
// Invariants: the builder owns the open line and the finished lines until
// takeLines hands them over; the open-box stack only holds entries of the
// open line; advance, inkStart and inkEnd are relative to the line's start.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/dom/k_layout.h"

class K_lineBuilder {
 public:
  K_lineBuilder(K_domRendererApi* renderer, K_nob* block, glm::dvec2 contentOrigin, glm::dvec2 contentSize);
  ~K_lineBuilder();
  K_lineBuilder(const K_lineBuilder&) = delete;
  K_lineBuilder& operator=(const K_lineBuilder&) = delete;

  // Inline layout of a text node, inline box or inline-block.
  void layoutChild(K_nob* child);
  // Finishes the open line with every edge kept; answers whether a line
  // reported a baseline (the last line's, relative to the content box).
  bool finish(double* baseline);
  // The finished lines, handed over to the caller.
  K_lineBox* takeLines();
  double linesHeight() const { return linesHeight_; }

 private:
  struct VerticalExtents {
    double above = 0;
    double below = 0;
    double bottomAligned = 0;
    double topAligned = 0;
  };

  void startLine();
  // The wrap: continuations of the open boxes go on to a new line.
  void closeLine();
  void finishLine(uint32_t mask);
  void closeEntry(uint32_t mask);
  void openEntry(std::unique_ptr<K_lineEntry> entry);
  K_lineEntry* innermost() const;
  double remaining() const;

  void layoutText(K_nob* node);
  // One piece from *position; false when nothing is left.
  bool flowTextPiece(K_nob* node, const char16_t* text, int32_t length, int32_t* position);
  void layoutInlineBox(K_nob* box);
  void layoutInlineBlock(K_nob* block);

  VerticalExtents extents(K_lineEntry* entry, double halfFontSize, double ascent, double descent);
  void position(K_lineEntry* entry, double x, double parentBaseline, double top, double bottom, int32_t align);

  K_domRendererApi* renderer_;
  K_nob* block_;
  glm::dvec2 origin_;
  glm::dvec2 size_;
  double lineLength_;
  int32_t textAlign_;
  int32_t textOverflow_;
  int32_t inlineBlockOverflow_;
  bool lineFull_ = false;
  K_lineBox* currentLine_ = nullptr;
  double inkStart_ = 0;
  double inkEnd_ = 0;
  double advance_ = 0;
  double linesHeight_ = 0;
  K_strut strut_;
  K_lineBox* first_ = nullptr;
  K_lineBox* last_ = nullptr;
  bool hasBaseline_ = false;
  double lastBaseline_ = 0;
};
