// The PDF back end's paged printing: a render is kept instead of drawn, laid
// out at the width of the paper inside its margins, then set onto as many
// pages as it needs. Pages break between lines of text and between table
// rows, never through one, unless a single line or row is taller than a
// page; a table's header row comes again at the top of every page the table
// continues on.
#include <algorithm>
#include <climits>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_haru_dom.h"
#include "k/dom/k_nob.h"
#include "u/value/u_symbols.h"

namespace {

using Band = K_haruDom::Band;

struct HeaderRow {
  Band row;
  Band table;
};

bool isHeaderRow(const K_nob* row) {
  for (const K_nob* cell : row->children_)
    if (cell->tag_ == S::th.get()) return true;
  return false;
}

// The painted bands of the table rows (never split) and of the header rows
// with the table they head.
void gatherRows(const K_nob* nob, const K_nob* table, std::vector<Band>* rows, std::vector<HeaderRow>* headers) {
  if (!nob) return;
  if (nob->tag_ == S::table.get()) table = nob;
  if (nob->tag_ == S::tr.get() && nob->paintedRect_[3] > 0) {
    Band band{nob->paintedRect_[1], nob->paintedRect_[1] + nob->paintedRect_[3]};
    rows->push_back(band);
    if (table && isHeaderRow(nob))
      headers->push_back({band, {table->paintedRect_[1], table->paintedRect_[1] + table->paintedRect_[3]}});
  }
  for (const K_nob* child : nob->children_) gatherRows(child, table, rows, headers);
}

Band opBand(const K_haruDom::KeptOp& op) {
  if (op.kind == K_haruDom::KeptOp::Text) return {op.content.position.y, op.content.position.y + op.content.size.y};
  return {op.border.position.y, op.border.position.y + op.border.size.y};
}

bool overlaps(Band a, Band b) { return a.top < b.bottom && b.top < a.bottom; }

// Narrows a clip rectangle (position, size) to the rows top..bottom.
void clipToBand(glm::ivec2* position, glm::ivec2* size, Band band) {
  int32_t top = std::max(position->y, band.top);
  int32_t bottom = std::min(position->y + size->y, band.bottom);
  position->y = top;
  size->y = std::max(0, bottom - top);
}

}  // namespace

double K_haruDom::marginPoints() const { return paged_ ? marginPoints_ : 0; }

int K_haruDom::beginPagedRender(double marginPoints) {
  if (!state_.page) return 1;
  paged_ = true;
  keeping_ = true;
  keptTransformDepth_ = 0;
  marginPoints_ = std::max(0.0, marginPoints);
  kept_.clear();
  return Ok;
}

void K_haruDom::keep(KeptOp op) {
  op.transformDepth = keptTransformDepth_;
  if (op.kind == KeptOp::Text) {
    op.text.assign(op.content.text ? op.content.text : u"",
                   op.content.count < 0 ? std::char_traits<char16_t>::length(op.content.text ? op.content.text : u"")
                                        : size_t(op.content.count));
    op.content.text = nullptr;
  }
  kept_.push_back(std::move(op));
}

int K_haruDom::finishPagedRender(int32_t* outPages) {
  if (!paged_ || !state_.page) return 1;
  keeping_ = false;
  const int32_t margin = static_cast<int32_t>(marginPoints_ / kPointsPerDot + 0.5);
  const int32_t height = static_cast<int32_t>((paperHeight() - 2 * marginPoints_) / kPointsPerDot);
  const int32_t keptHeight = static_cast<int32_t>(kKeptRenderHeight / kPointsPerDot / 2);
  if (height <= 0) {
    paged_ = false;
    return 1;
  }

  std::vector<Band> keepWhole;
  std::vector<HeaderRow> headers;
  if (dom_) gatherRows(K_nob::of(dom_->root()), nullptr, &keepWhole, &headers);
  int32_t end = 0;
  for (const KeptOp& op : kept_) {
    if (op.kind == KeptOp::Begin || op.kind == KeptOp::End) continue;
    Band band = opBand(op);
    if (op.kind == KeptOp::Text) keepWhole.push_back(band);
    // A box stretched to the kept page's height (a body filling it) says
    // nothing of where the document ends.
    if (op.kind == KeptOp::Box && band.bottom >= keptHeight) continue;
    end = std::max(end, band.bottom);
  }

  // Where each page begins and ends in the kept render, and its header.
  struct Page {
    Band band;
    const HeaderRow* header;
  };
  std::vector<Page> pages;
  int32_t top = 0;
  while (true) {
    const HeaderRow* header = nullptr;
    for (const HeaderRow& h : headers)
      if (h.row.bottom <= top && h.table.bottom > top) header = &h;
    int32_t headerHeight = header ? header->row.bottom - header->row.top : 0;
    if (headerHeight * 2 > height) header = nullptr, headerHeight = 0;
    int32_t bottom = top + height - headerHeight;
    if (bottom >= end) {
      pages.push_back({{top, std::max(end, top)}, header});
      break;
    }
    // Up to the start of whatever the break would cut, while that starts
    // below the page's top.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Band& band : keepWhole)
        if (band.top < bottom && band.bottom > bottom && band.top > top) {
          bottom = band.top;
          moved = true;
        }
    }
    pages.push_back({{top, bottom}, header});
    top = bottom;
  }

  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0 && beginPdfPage(orientation_, pageType_, rotation_, widthMm_, heightMm_) != Ok) {
      paged_ = false;
      return 1;
    }
    const Page& page = pages[i];
    int32_t y = margin;
    if (page.header) {
      drawKept(page.header->row, glm::ivec2(margin, y - page.header->row.top));
      y += page.header->row.bottom - page.header->row.top;
    }
    drawKept(page.band, glm::ivec2(margin, y - page.band.top));
  }
  kept_.clear();
  paged_ = false;
  if (outPages) *outPages = static_cast<int32_t>(pages.size());
  return Ok;
}

void K_haruDom::drawKept(Band band, glm::ivec2 offset) {
  // Each begun transformation, and whether what it holds is on this page:
  // inside one the coordinates are its own, so its contents go with it,
  // whole, to the page its position is on.
  struct Open {
    void* handle;
    bool shown;
  };
  std::vector<Open> open;
  const glm::dvec2 shift = glm::dvec2(offset) * kPointsPerDot;
  for (const KeptOp& op : kept_) {
    if (op.kind == KeptOp::Begin) {
      bool outerShown = open.empty() || open.back().shown;
      auto y = static_cast<int32_t>(op.position.y / kPointsPerDot);
      bool shown = outerShown && (!open.empty() || (y >= band.top && y < band.bottom));
      void* handle = shown ? addNewBegunTransformation(nullptr, op.position + (open.empty() ? shift : glm::dvec2(0)),
                                                       op.angle, op.second, false)
                           : nullptr;
      open.push_back({handle, shown});
      continue;
    }
    if (op.kind == KeptOp::End) {
      if (!open.empty()) {
        if (open.back().handle) endTransformation(open.back().handle);
        open.pop_back();
      }
      continue;
    }
    bool inside = !open.empty();
    if (inside ? !open.back().shown : !overlaps(opBand(op), band)) continue;
    if (op.kind == KeptOp::Text) {
      K_contentRenderOp content = op.content;
      content.text = op.text.c_str();
      content.count = static_cast<int32_t>(op.text.size());
      if (!inside) {
        clipToBand(&content.clipPosition, &content.clipSize, band);
        content.origin += offset;
        content.position += offset;
        content.clipPosition += offset;
      }
      drawContent(content);
    } else {
      K_borderRenderOp border = op.border;
      if (!inside) {
        clipToBand(&border.clipPosition, &border.clipSize, band);
        border.position += offset;
        border.clipPosition += offset;
      }
      drawBorder(border);
    }
  }
  for (; !open.empty(); open.pop_back())
    if (open.back().handle) endTransformation(open.back().handle);
}
