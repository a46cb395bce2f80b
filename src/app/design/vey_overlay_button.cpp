// The geometry of the 3D view's button bars: size steps by canvas height,
// the two styles, the six placements with the column wrap, and the hit
// circle.
#include "app/design/vey_overlay_button.h"

#include <algorithm>
#include <cmath>

namespace Vey_overlayButtons {

namespace {

// The height of a caption's label texture, before its scale.
constexpr double kCaptionTextureHeight = 32;

// One row of the control bar's table. controlBar numbers the rows from 0, so their order has to
// match ControlId.
struct ControlRow {
  int32_t placement, sizeClass, action, icon;
};
// id order; the lock's icons are set again every frame from the show.
constexpr ControlRow kControlBar[] = {
    {Vey_overlayButton::BottomCentre, 1, Vey_overlayButton::SelectTool, IconSelection},
    {Vey_overlayButton::BottomCentre, 1, Vey_overlayButton::SelectTool, IconMove},
    {Vey_overlayButton::BottomCentre, 1, Vey_overlayButton::SelectTool, IconRotate},
    {Vey_overlayButton::BottomRight, 1, Vey_overlayButton::OneShot, IconUnlocked},
    {Vey_overlayButton::BottomLeft, 1, Vey_overlayButton::OneShot, IconRewind},
    {Vey_overlayButton::BottomLeft, 2, Vey_overlayButton::Toggle, IconPlay},
};

// Ids are compared only with the index of the button's own kind, since each bar has its own lit
// index. Toggles and one-shot buttons go by their own flag instead.
bool shownSelected(const Vey_overlayButton& b, const LitIndices& lit) {
  switch (b.action) {
    case Vey_overlayButton::SelectTool: return b.id == lit.control;
    case Vey_overlayButton::SelectPreset: return b.id == lit.preset;
    case Vey_overlayButton::SelectGroup: return b.id == lit.group;
    default: return b.toggled;
  }
}

// Size, factors and edge flag of a bottom-left button by its size class.
struct LeftRowSize {
  // z is the size in pixels; a and b shift the button right and up as fractions of z, so a
  // negative b lowers it. f selects the spacing with a border and a positive gap.
  double z, a, b;
  bool f;
  int32_t iconShift;
};
LeftRowSize leftRowSize(int32_t sizeClass, const Metrics& m) {
  const double s = m.size;
  if (sizeClass == 2)
    return m.large ? LeftRowSize{2 * s, -0.19, -0.09, false, kLargeIconOffset} : LeftRowSize{s, 0.1, -0.02, true, 0};
  // Class 0 is one step smaller: a large look of 32 becomes the normal look at 32, and a normal
  // look of 32 becomes the large look at 16.
  if (sizeClass == 0)
    return m.large ? LeftRowSize{s, -0.03, 0.66, false, 0} : LeftRowSize{s / 2, 0.35, 1.1, true, kLargeIconOffset};
  return LeftRowSize{s, 0, 0, m.large, m.large ? kLargeIconOffset : 0};
}

}  // namespace

Metrics metricsFor(double h) {
  Metrics m;
  // The bounds are exclusive, so a height of exactly 400 already gets size 32 with the large look.
  if (h < 150) {
    m.size = 16;
  } else if (h < 250) {
    m.size = 16, m.large = true;
  } else if (h < 400) {
    m.size = 32;
  } else if (h < 700) {
    m.size = 32, m.large = true;
  } else if (h < 1000) {
    m.size = 64;
  } else {
    m.size = 64, m.large = true;
  }
  if (m.large) {
    m.gap = 0.12 * m.size;
    m.margin = 0.15 * m.size;
    m.inset = 0;
  } else {
    // The normal icons carry a transparent border of 0.135 on each side, so overlapping them by
    // 0.15 leaves a visible gap of 0.27 - 0.15 = 0.12, the same as in the large style.
    m.gap = -0.15 * m.size;
    m.margin = 0;
    m.inset = 0.135;
  }
  m.pitch = m.size + m.gap;
  // The minimum of 1 matters most for the column capacity below, by which layoutBar divides.
  m.capacity = std::max(1, int32_t(0.7 * h / m.pitch));
  // A caption hangs from the bottom of its icon's image, (1 - inset) of
  // the size down; the next icon's image shows from inset of the size.
  const double caption = kCaptionTextureHeight * captionScale(m.size, m.inset);
  // For a height of 800 the size is 64 and the pitch 54.4, but the visible icon of 46.7 plus a
  // caption of 21.8 needs 68.5, so a column holds 8 buttons instead of 10.
  m.columnPitch = std::max(m.pitch, (1 - 2 * m.inset) * m.size + caption);
  m.columnCapacity = std::max(1, int32_t(0.7 * h / m.columnPitch));
  return m;
}

// The scale stays at 0.7 while the visible icon is at least 48 pixels, and shrinks in proportion
// below that.
double captionScale(double size, double inset) { return 0.7 * std::min(1.0, (1 - 2 * inset) * size / 48); }

Vey_buttonBar controlBar() {
  Vey_buttonBar bar;
  int32_t id = 0;
  for (const ControlRow& row : kControlBar) {
    auto b = std::make_unique<Vey_overlayButton>();
    b->id = id++;
    b->placement = row.placement;
    b->sizeClass = row.sizeClass;
    b->action = row.action;
    b->icon = row.icon;
    // The down look is expected right after the normal one in the icon table.
    b->iconDown = row.icon + 1;
    bar.push_back(std::move(b));
  }
  return bar;
}

void layoutBar(Vey_buttonBar& bar, double w, double h, const LitIndices& lit) {
  const Metrics m = metricsFor(h);
  const double s = m.size, g = m.gap, p = m.pitch, cp = m.columnPitch;
  const int32_t capacity = m.columnCapacity;
  // Counting comes first because the centred row and the columns need their totals before the
  // first button can be placed.
  int32_t counts[6] = {0, 0, 0, 0, 0, 0};
  for (const auto& b : bar)
    if (b->placement >= 0 && b->placement <= 5) ++counts[b->placement];
  int32_t running[6] = {0, 0, 0, 0, 0, 0};
  bool leftRowStarted = false;
  double leftX = 0;
  for (const auto& bp : bar) {
    Vey_overlayButton& b = *bp;
    const int32_t icon = shownSelected(b, lit) ? b.iconDown : b.icon;
    double size = s;
    int32_t iconShift = m.large ? kLargeIconOffset : 0;
    bool known = true;
    const int32_t c = (b.placement >= 0 && b.placement <= 5) ? running[b.placement]++ : 0;
    switch (b.placement) {
      case Vey_overlayButton::BottomCentre: {
        const int32_t n = counts[0];
        // Three buttons of 64 with a gap of -9.6 take 172.8 pixels, so on a width of 1000 the row
        // starts at 413.6.
        b.x = w / 2 - ((n - 1) * g + n * s) / 2 + c * p;
        b.y = h - s - m.margin;
        break;
      }
      case Vey_overlayButton::BottomLeft: {
        const LeftRowSize r = leftRowSize(b.sizeClass, m);
        size = r.z;
        iconShift = r.iconShift;
        if (!leftRowStarted) {
          leftRowStarted = true;
          leftX = r.f ? 0.15 * r.z : 0;
        }
        b.x = r.a * r.z + leftX;
        b.y = h - r.z - (r.f ? 0.15 * r.z : 0) - r.b * r.z;
        // The cursor advances by this button's own size, because sizes differ within the row. The
        // shift r.a moves only the button itself, not those after it.
        leftX += r.f ? r.z + 0.12 * r.z : r.z - 0.15 * r.z;
        break;
      }
      case Vey_overlayButton::BottomRight:
        // Slots count from the right edge, so the first button in the bar is the rightmost.
        b.x = w - g - (c + 1) * s - c * m.margin;
        b.y = h - s - m.margin;
        break;
      case Vey_overlayButton::TopRight: {
        const double t = 0.1 * s + g;
        b.x = w - t - (c + 1) * s - c * m.margin;
        b.y = t;
        break;
      }
      case Vey_overlayButton::RightColumn:
      case Vey_overlayButton::LeftColumn: {
        const int32_t n = counts[b.placement];
        const int32_t rest = n % capacity;
        int32_t k = c / capacity, r = c % capacity;
        int32_t q = c < n - rest ? capacity : rest;
        // A single leftover joins the end of the previous column instead of starting its own. With
        // 9 buttons and a capacity of 8 it gets row 8, while q stays 8 so that the others keep
        // their places.
        if (k > 0 && rest == 1 && c == n - 1) {
          k -= 1;
          r = capacity;
          q = capacity;
        }
        // A short column with the same parity as a full one would line up with it row by row; half
        // a pitch staggers them. With different parity the centring already does that.
        const double shift = (k > 0 && q < capacity && (q % 2) == (capacity % 2)) ? cp / 2 : 0;
        b.y = h / 2 + shift - ((q - 1) * cp + s) / 2 + r * cp;
        b.x = b.placement == Vey_overlayButton::RightColumn ? w - s - m.margin - 1.2 * k * s : 1.2 * k * s + m.margin;
        break;
      }
      default: known = false; break;
    }
    b.laidOut = true;
    b.inset = m.inset;
    // An unknown placement keeps its old position but still counts as laid out; the -1 marks it as
    // having no icon.
    b.iconInUse = known ? icon + iconShift : -1;
    b.width = b.height = size;
  }
}

bool hit(const Vey_overlayButton& b, double cx, double cy) {
  if (!b.laidOut) return false;
  // The circle spans the middle three quarters of the button: at a width of 64 its radius is 24
  // and its centre lies 32 pixels from the corner. u and v are measured from the corner of the
  // square around it, so negative values are already outside.
  const double u = cx - (b.x + b.offsetX) - 0.125 * b.width;
  const double v = cy - (b.y + b.offsetY) - 0.125 * b.height;
  if (u < 0 || v < 0) return false;
  const double r = 0.375 * b.width;
  const double du = u - r, dv = v - r;
  return du * du + dv * dv <= r * r;
}

}  // namespace Vey_overlayButtons
