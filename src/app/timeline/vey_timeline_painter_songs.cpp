// Vey_timelinePainter: the songs in the image: each loaded song's waveform as
// columns about the middle row (ramped by its fades), the shading of a fade
// being dragged, and the clip outline on one of the two song lines, with
// solid edges, a dashed middle, square end markers and fade triangles. The
// peaks are made only for the columns a song covers in view.
#include <algorithm>
#include <cmath>

#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/timeline/vey_timeline_painter.h"
#include "k/pixmap/k_argb.h"
#include "u/base/u_base.h"

namespace {

constexpr int64_t kOffset = Vey_timeline::kOffsetMs;
constexpr int64_t kFar = int64_t(1) << 30;

// Far zoom can push pixel positions beyond 32 bits. The limit of 2^30 leaves outlineSongClip room
// to add its margins of up to 18 pixels in int without overflow.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kFar, kFar)); }

// Drawing of one outline into the part of the image [from, to) that the
// clock label's box leaves free; coordinates are the image's.
struct OutlinePainter {
  K_pixmap area;
  // The image x of the area's column 0. Each drawing method subtracts it, so callers can work in
  // image coordinates for either side of the clock box.
  int64_t from;

  void rect(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) const {
    // Callers rely on this: an edge or a dashed middle that has no room arrives with a width of 0
    // or less and draws nothing.
    if (w <= 0 || h <= 0) return;
    K_pixmap::fillWithMode(K_pixmap::clippedView(area, clamp32(x - from), clamp32(y), clamp32(w), clamp32(h)), colour,
                           2);
  }
  // Columns X (image x) with (X - phase) mod period < width.
  void stripes(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour, int width, int64_t phase,
               int period) const {
    if (w <= 0 || h <= 0) return;
    const int64_t first = std::max<int64_t>(x - from, 0);  // the view's first column, in the area
    K_pixmap view = K_pixmap::clippedView(area, clamp32(x - from), clamp32(y), clamp32(w), clamp32(h));
    const int64_t origin = first + from;  // image x of the view's column 0
    // The pattern is tied to the image, not to the view, so the dashes on both sides of the clock
    // box line up. With phase 109, a view starting at image x 200 and period 6, the remainder of
    // -91 is -1, which becomes 5. The first stripe then starts at x 205, which is 16 whole periods
    // after 109.
    const int offset = int(((phase - origin) % period + period) % period);
    K_pixmap::fillVerticalStripes(view, colour, 2, width, offset, period);
  }
  void triangle(int64_t x, int64_t y, uint32_t colour, int side) const {
    K_pixmap::fillTriangleWideBottom(K_pixmap::clippedView(area, clamp32(x - from), clamp32(y), 7, 7), colour, 2, side);
  }
  void edge(int64_t x, int64_t w, int64_t y, uint32_t colour, bool highlighted) const {
    if (highlighted) rect(x, y - 1, w, 3, colour);
    rect(x, y, w, 1, colour);
  }
  void band(int64_t x, int64_t w, int64_t y, uint32_t colour, bool highlighted, int64_t origin) const {
    if (highlighted) {
      // The dashes are 3 columns on and 3 off. A highlighted line is three rows high, gets the
      // middle column of each dash filled again, and then the middle row as in the plain line.
      stripes(x, y - 1, w, 3, colour, 3, origin, 6);
      stripes(x, y - 1, w, 3, colour, 1, origin + 1, 6);
    }
    stripes(x, y, w, 1, colour, 3, origin, 6);
  }
  void marker(int64_t x, int64_t y, uint32_t colour, bool highlighted) const {
    if (highlighted) rect(x, y - 3, 7, 7, colour);
    // Columns 0, 3 and 6 of the marker. The phase is the marker's own x, so the pattern moves with
    // it.
    stripes(x, y - 3, 7, 7, colour, 1, x, 3);
  }
};

}  // namespace

// From each end inward come a 7-pixel marker, a 2-pixel gap, the solid fade edge, a 7-pixel
// triangle, another 2-pixel gap and the dashes. For a clip from 100 to 300 with fades ending at
// 150 and starting at 250, the solid edges cover 109 to 158 and 241 to 290. The triangles start at
// 159 and 234, and the dashes cover 168 to 231.
void Vey_timelinePainter::outlineSongClip(const K_pixmap& img, int clockLeft, int clockRight, int start, int end,
                                          int fadeInEnd, int fadeOutStart, int y, uint32_t colour, bool highlighted) {
  const int W = img.width_;
  // A clip of 18 pixels or less has no room between its markers and gets no outline at all.
  if (end - 9 <= start + 9) return;
  const int64_t a = std::max(0, start + 9), b = std::min(W, end - 9);
  auto outline = [&](const OutlinePainter& o) {
    o.edge(a, std::min<int64_t>(b, fadeInEnd + 9) - a, y, colour, highlighted);
    const int64_t outFrom = std::max<int64_t>(a, fadeOutStart - 9);
    o.edge(outFrom, b - outFrom, y, colour, highlighted);
    const int64_t mid = std::max(0, fadeInEnd + 18), midEnd = std::min(W, fadeOutStart - 18);
    o.band(mid, midEnd - mid, y, colour, highlighted, a);
    o.marker(start, y, colour, highlighted);
    o.marker(int64_t(end) - 7, y, colour, highlighted);
    // A highlighted outline paints its triangles twice. Each one is left out when its fade
    // position leaves no place for it on the line.
    for (int pass = 0; pass < (highlighted ? 2 : 1); ++pass) {
      if (int64_t(fadeInEnd) + 9 < b - 7) o.triangle(int64_t(fadeInEnd) + 9, y - 3, colour, 1);
      if (int64_t(fadeOutStart) - 9 >= a) o.triangle(int64_t(fadeOutStart) - 16, y - 3, colour, 2);
    }
  };
  // The outline leaves the clock label's box free.
  if (clockLeft >= clockRight) {
    outline({img, 0});
    return;
  }
  const int left = std::clamp(clockLeft, 0, W), right = std::clamp(clockRight, 0, W);
  // The same outline is drawn twice, once into the part left of the box and once into the part
  // right of it. The second view starts at image column right, so that is passed as its offset.
  outline({K_pixmap::clippedView(img, 0, 0, left, img.height_), 0});
  outline({K_pixmap::clippedView(img, right, 0, W - right, img.height_), right});
}

// Each column gets one line from the top of the lanes and one of equal length up from their
// bottom. With lanes 120 high and 4 rising columns the lengths are 15, 30, 45 and 60, so the last
// column is fully shaded. A count of 0 or less draws nothing and never reaches the division.
void Vey_timelinePainter::drawFadeRamp(const K_pixmap& img, int x, int count, bool rising) {
  const Vey_timelineMetrics& m = timeline_->metrics();
  const uint32_t colour = makeRgb(32, 28, 20);
  for (int i = 0; i < count; ++i) {
    const int k = rising ? i : count - i - 1;
    const int e = int(int64_t(m.lanesHeight) * (k + 1) / count / 2);
    K_pixmap::drawVerticalLine(img, colour, x + i, m.bandHeight, e, 2, 0);
    K_pixmap::drawVerticalLine(img, colour, x + i, m.bandHeight + m.lanesHeight - e, e, 2, 0);
  }
}

void Vey_timelinePainter::drawSongs(const K_pixmap& img, int clockLeft, int clockRight) {
  if (!show_) return;
  const int W = img.width_, H = img.height_;
  const double p = double(W) / timeline_->visibleSpan();
  const int64_t J = int64_t(std::floor(double(timeline_->visibleStart()) * p));
  // The scroll position is floored on its own, so scrolling shifts everything by the same whole
  // number of pixels and the songs keep their widths. At 0.1 pixels per ms and a view starting at
  // 2503, J is 250 and time 3008 falls on pixel 50.
  auto px = [&](int64_t c) { return int64_t(std::floor(double(c) * p)) - J; };
  // The pixel where the show ends. Waveforms stop here, and songs that start at or after it are
  // skipped.
  const int64_t K = px(int64_t(timeline_->durationMs()) + kOffset);
  if (K <= 0) return;
  const std::vector<Vey_representedSong*>* songs = nullptr;
  Vey_show::SongsView view(show_, &songs, nullptr);
  if (view.status() != Ok || !songs) return;
  const int P = int(std::floor(0.85 * H + 0.5));
  for (size_t i = 0; i < songs->size(); ++i) {
    const Vey_representedSong& song = *(*songs)[i];
    Vey_loadedAudioResource* audio = show_->songAudioResource(song.songName);
    if (!audio) continue;
    const int64_t length = song.clampedOffsetInSong(uint32_t(std::max(audio->durationMs, 0)));
    const int64_t start = int64_t(song.startTime) + kOffset;
    // o is where the uncropped song would begin. The peaks are counted from there, so cropping the
    // start hides columns without shifting the waveform.
    const int64_t o = px(start - song.cropStart), s = px(start), C = px(start + length);
    // A fade can't be negative or longer than the audible part.
    const int64_t fadeIn = std::min<int64_t>(length, std::max(song.fadeInDuration, 0));
    const int64_t fadeOut = std::min<int64_t>(length, std::max(song.fadeOutDuration, 0));
    const int64_t fadeInEnd = px(start + fadeIn), fadeOutStart = px(start + length - fadeOut);
    if (!(C > 0 && s < K)) continue;
    uint32_t c[4];
    paletteOf(song.songRef + 5, c);
    const uint32_t N = song.selected ? addArgbSaturated(c[2], makeRgb(22, 31, 18))
                                     : mixArgb(0, mixArgb(c[1], makeRgb(66, 79, 36), 128), 96);
    const int64_t first = std::max<int64_t>(s, 0), last = std::min<int64_t>({C, K, int64_t(W)});
    if (first < last) {
      // Asks only for the columns in view, at p * 1000 pixels per second. If o is -40 and the
      // first column is 0, the window starts at bin 40.
      audio->updateWaveformPeaksInWindow(p * 1000, first - o, last - first);
      const bool fades = fadeIn > 0 || fadeOut > 0;
      for (int64_t x = first; x < last; ++x) {
        const int64_t k = x - o - audio->peaksFirstBin;
        if (k < 0) continue;
        // The index grows with x, so no later column can have a peak either.
        if (k >= int64_t(audio->extra.size())) break;
        double v = std::floor(audio->extra[size_t(k)] * song.gain + 0.5);
        if (fades) {
          // The factor climbs from 0 at the song's start to 1 at the end of the fade, and a fade
          // with no width counts as 1. Where both fades overlap the smaller factor applies.
          const double in = fadeInEnd > s ? double(x - s) / double(fadeInEnd - s) : 1.0;
          const double out = C > fadeOutStart ? double(C - x) / double(C - fadeOutStart) : 1.0;
          v *= std::clamp(std::min(in, out), 0.0, 1.0);
        }
        // Half the column's height: at image height 200, P is 170 and a value of 255 gives 85, so
        // 171 rows about the middle. Values that come to 0 draw nothing, so silence leaves a gap.
        const int half = int(v * P / 510);
        if (half <= 0) continue;
        K_pixmap::setVerticalLine(img, N, int32_t(x), H / 2 - half, 2 * half + 1);
      }
    }
    if (timeline_->interactionMode() == Vey_timeline::DragSongFade && song.selected) {
      if (timeline_->input().fadeDragOutEnd())
        drawFadeRamp(img, clamp32(fadeOutStart), clamp32(C - fadeOutStart), true);
      else drawFadeRamp(img, clamp32(s), int(std::floor(double(fadeIn) * p)), false);
    }
    const bool highlighted = song.sid == timeline_->input().hoveredSongSid() || song.selected;
    // The line is chosen by the song's index in the whole list, skipped songs included, so a song
    // does not jump to the other line when its neighbour scrolls out of view.
    outlineSongClip(img, clockLeft, clockRight, clamp32(s), clamp32(C), clamp32(fadeInEnd), clamp32(fadeOutStart),
                    i % 2 == 0 ? timeline_->metrics().songStripTop : timeline_->metrics().songStripBottom,
                    highlighted ? c[1] : c[0], highlighted);
  }
}
