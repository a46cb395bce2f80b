// Vey_timeline: the toolbar buttons' state, the current-time grip, the song
// strips and their handles, and snapping a time to a nearby event. The
// selections a press or the rubber band makes are the input's
// (vey_timeline_input_select.cpp).
#include <algorithm>
#include <cmath>
#include <set>

#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Added to a show time before visibleStart_ is subtracted, here and in the song extents. A time t
// therefore sits on the left edge when t + kOffset equals visibleStart_, and leaving the offset
// out of one side would shift the grip against the songs.
constexpr int64_t kOffset = Vey_timeline::kOffsetMs;

}  // namespace

// Keeps at most one button armed by disarming and releasing the others first. The loop compares
// the index field while the button itself is taken by its place in buttons_, so the two must
// agree. Disarming another button or a new pressed state counts as a change; a new armed state of
// this button alone is stored without sound or redraw.
void Vey_timeline::setButtonState(int index, bool armed, bool pressed) {
  if (index < 0 || index >= int(buttons_.size())) return;
  bool changed = false;
  for (Vey_timelineButton& b : buttons_) {
    if (b.index == index || !b.armed) continue;
    b.armed = false;
    b.pressed = false;
    changed = true;
  }
  Vey_timelineButton& b = buttons_[size_t(index)];
  b.armed = armed;
  if (b.pressed != pressed) {
    b.pressed = pressed;
    changed = true;
  }
  if (!changed) return;
  if (app_) app_->playUiSound(S::hoverOn.get());
  requestRedraw();
}

// The grip answers only in the top and bottom 9 percent of the height: at height 200 that is dy
// from 0 up to 18 and from 182 up to 200, upper ends excluded. outDx gets the signed distance from
// the cursor whenever the pointer is in a strip, even if the result is then false for being 5
// pixels or more away.
bool Vey_timeline::hitCurrentTimeGrip(double* outDx, double x, double left, double width, double y, double top,
                                      double height) {
  const double dx = x - left, dy = y - top;
  if (!(dx >= 0 && dx <= width)) return false;
  const double strip = 0.09 * height;
  if (!((dy >= 0 && dy < strip) || (dy >= height - strip && dy < height))) return false;
  // The sum is made in 64-bit signed integers so that a cursor left of the view comes out negative
  // instead of wrapping. With a width of 1000 and a span of 20000, a cursor 5000 past the visible
  // start lies at 250.
  const double cursor = double(int64_t(currentTime_) + kOffset - int64_t(visibleStart_)) * width / visibleSpan_;
  if (outDx) *outDx = dx - cursor;
  return std::fabs(dx - cursor) < 5;
}

// ---- Songs ------------------------------------------------------------------------

void Vey_timeline::songPixelExtents(int64_t start, int64_t played, int64_t fadeIn, int64_t fadeOut, double r,
                                    int* outLeft, int* outRight, int* outFadeInEnd, int* outFadeOutStart) const {
  // Both the time and the visible start are floored to pixels before they are subtracted, so
  // scrolling moves a song by whole pixels and its width stays the same. With r = 0.05, a start of
  // 1010 gives 50 and a time of 3030 gives 151, so x is 101.
  const int64_t q = int64_t(std::floor(double(visibleStart_) * r));
  auto x = [&](int64_t c) { return int(int64_t(std::floor(double(c) * r)) - q); };
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds are reversed.
  fadeIn = std::clamp<int64_t>(fadeIn, 0, std::max<int64_t>(played, 0));
  fadeOut = std::clamp<int64_t>(fadeOut, 0, std::max<int64_t>(played, 0));
  if (outLeft) *outLeft = x(start + kOffset);
  if (outRight) *outRight = x(start + played + kOffset);
  // The fade marks sit 9 pixels inward, so a song without fades still has them clear of its edges.
  if (outFadeInEnd) *outFadeInEnd = x(start + fadeIn + kOffset) + 9;
  if (outFadeOutStart) *outFadeOutStart = x(start + played - fadeOut + kOffset) - 9;
}

// Returns 1 and leaves both outputs untouched when the song has no audio resource. The duration is
// raised to 0 before the unsigned cast, or a negative one would become a huge length.
int Vey_timeline::songLengths(const Vey_representedSong& song, int* outAudio, int* outPlayed) {
  Vey_loadedAudioResource* audio = show_->songAudioResource(song.songName);
  if (!audio) return 1;
  *outAudio = audio->durationMs;
  *outPlayed = int(song.clampedOffsetInSong(uint32_t(std::max(audio->durationMs, 0))));
  return Ok;
}

// A miss is Ok with outSid at -1, so callers must look at the sid and not only at the status. Just
// a failed pixel conversion returns 1.
int Vey_timeline::hitTestSongs(int* outSid, int* outPart, int* outSide, int* outAudioLength, int* outPlayedLength,
                               const glm::dvec2& pointer, const glm::dvec2& origin, const glm::dvec2& size) {
  *outSid = -1;
  *outPart = *outSide = *outAudioLength = *outPlayedLength = 0;
  if (size.x < 1e-6 || size.y < 1e-6 || !layoutValid_) return Ok;
  int64_t px = 0, py = 0;
  int at = imagePixelOf(pointer, origin, size, &px, &py);
  if (at == -1) return Ok;
  if (at != Ok) return 1;
  const std::vector<Vey_representedSong*>* songs = nullptr;
  if (show_->representedSongs(&songs, nullptr) != Ok || !songs) return Ok;
  const double r = double(imageWidth_) / visibleSpan_;
  const Vey_representedSong* hit = nullptr;
  int hitLeft = 0, hitRight = 0, hitFadeIn = 0, hitFadeOut = 0, hitAudio = 0, hitPlayed = 0;
  for (size_t i = 0; i < songs->size(); ++i) {
    const Vey_representedSong* song = (*songs)[i];
    int audio = 0, played = 0;
    if (songLengths(*song, &audio, &played) != Ok) continue;
    // Songs alternate between the two strips by their place in the list. The index also counts
    // songs passed over for want of audio, so these don't move the later ones to the other strip.
    const int line = i % 2 == 0 ? metrics_.songStripTop : metrics_.songStripBottom;
    if (std::llabs(py - line) > 5) continue;
    int left = 0, right = 0, fadeInEnd = 0, fadeOutStart = 0;
    songPixelExtents(song->startTime, played, song->fadeInDuration, song->fadeOutDuration, r, &left, &right, &fadeInEnd,
                     &fadeOutStart);
    if (px < left - 2 || px > right + 2) continue;
    // A later song replaces an earlier hit, except that an unselected one never displaces a
    // selected one.
    if (hit && hit->selected && !song->selected) continue;
    hit = song;
    hitLeft = left, hitRight = right, hitFadeIn = fadeInEnd, hitFadeOut = fadeOutStart;
    hitAudio = audio, hitPlayed = played;
  }
  if (!hit) return Ok;
  *outSid = hit->sid;
  *outAudioLength = hitAudio;
  *outPlayedLength = hitPlayed;
  // Crop is tested before fade, and left before right, which decides very short songs. For a song
  // from 100 to 300 without fades the marks are 109 and 291: up to 109 is the left crop, 110 to
  // 118 the fade-in, 119 to 281 the body, 282 to 290 the fade-out and from 291 the right crop.
  const bool nearLeft = std::llabs(px - hitLeft) <= 9, nearRight = std::llabs(px - hitRight) <= 9;
  if (nearLeft || nearRight) {
    *outPart = SongCrop;
    *outSide = nearLeft ? 0 : 1;
  } else if (px >= hitFadeIn && px - hitFadeIn <= 9) {
    *outPart = SongFade;
    *outSide = 0;
  } else if (px <= hitFadeOut && hitFadeOut - px <= 9) {
    *outPart = SongFade;
    *outSide = 1;
  } else {
    *outPart = SongBody;
    *outSide = 0;
  }
  return Ok;
}

// ---- Snapping to events -------------------------------------------------------------

int Vey_timeline::snapToNearestEvent(int64_t t, int32_t* outSnapped, double p, bool skipSelected) {
  U_val disabled;
  if (show_->settings().perShowSettingValue(S::disableSnapCuesAndEvents.get(), &disabled) == Ok && disabled.isTruthy())
    return 1;
  // No scale, no distance: nothing is near.
  if (!(p > 0) || !std::isfinite(p)) return 1;
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return 1;
  const Vey_representedEvent* best = nullptr;
  int64_t bestDistance = INT64_MAX;
  for (const Vey_representedEvent* e : *events) {
    if (skipSelected && e->selected) continue;
    const int64_t d = std::llabs(int64_t(e->actionTime) - t);
    // The strict comparison lets the first of several equally distant events win.
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  // Six pixels turned into milliseconds and rounded. At p = 0.05 the limit is 120, so an event 119
  // away snaps and one 120 away does not; above p = 12 the limit is 0 and nothing snaps.
  const double limit = std::floor(6 / p + 0.5);
  if (!best || !(double(bestDistance) < limit)) return 1;
  if (outSnapped) *outSnapped = best->actionTime;
  return Ok;
}
