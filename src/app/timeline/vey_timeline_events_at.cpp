// Vey_timeline: the text of a time in the show's format, and the lists of
// events at a time that the show and the script table follow, with their
// caches.
#include <set>

#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"

namespace {

// Copies the characters into its own string before giving up the array, so the result outlives it.
// A null array gives an empty string.
std::u16string textOf(U_array* text) {
  std::u16string out = text ? std::u16string(text->stringBuffer()) : std::u16string();
  if (text) U_array::release(text);
  return out;
}

}  // namespace

// Each step returns a new array that textOf releases. The first result stays in a local because
// the second call reads it through c_str.
std::u16string Vey_timeline::timeText(int32_t ms) {
  if (!show_) return std::u16string();
  std::u16string text = textOf(show_->settings().newTimeTextInShowFormat(ms, 2));
  return textOf(show_->settings().newTimeTextWithoutZeroRemainder(text.c_str()));
}

// ---- Events at a time ---------------------------------------------------------------------

U_val Vey_timeline::latestEventSidsAtOrBefore(int32_t time, bool collapseChains) {
  U_val out = U_val::newArray({});
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok || !events) return out;
  // The loop stops at the first later event, so it relies on a list sorted by actionTime. With
  // times 0, 500, 500, 900 and time 600, first ends at 1 and end at 3, giving the two events at
  // 500. If nothing qualifies, first stays at size and end at 0.
  size_t first = events->size(), end = 0;
  for (size_t i = 0; i < events->size() && (*events)[i]->actionTime <= time; ++i) {
    if (first == events->size() || (*events)[i]->actionTime != (*events)[first]->actionTime) first = i;
    end = i + 1;
  }
  if (first >= end) return out;
  std::set<int> chains;
  // Starts at 0 rather than first so that earlier events register their chains. A chain that began
  // before the latest time is then left out when collapsing.
  for (size_t i = 0; i < end; ++i) {
    const Vey_representedEvent* e = (*events)[i];
    const bool firstOfChain = e->chainRef == 0 || chains.insert(e->chainRef).second;
    if (i < first) continue;
    if (collapseChains && !firstOfChain) continue;
    out.getArrayZ()->push(U_val(int32_t(e->sid)));
  }
  return out;
}

U_val Vey_timeline::cachedLatestEventSids(int32_t time) {
  // Stays -1 when there is no event list, which keeps that state apart from an empty list. The
  // inner block closes this view before latestEventSidsAtOrBefore opens its own.
  int count = -1;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (events) count = int(events->size());
  }
  if (latestCache_.valid && (latestCache_.frozen || (latestCache_.time == time && latestCache_.key == count)))
    return latestCache_.sids;
  latestCache_.sids = latestEventSidsAtOrBefore(time, true);
  latestCache_.time = time;
  latestCache_.key = count;
  latestCache_.valid = true;
  return latestCache_.sids;
}

U_val Vey_timeline::cachedGroupSidsAt(int32_t time) {
  K_table* table = scriptTable();
  const int changes = table ? table->rowsDataChangeCount() : -1;
  if (groupCache_.valid && (groupCache_.frozen || (groupCache_.time == time && groupCache_.key == changes)))
    return groupCache_.sids;
  groupCache_.sids = linkedSidsOfMomentAt(time);
  groupCache_.time = time;
  groupCache_.key = changes;
  groupCache_.valid = true;
  return groupCache_.sids;
}

void Vey_timeline::freezeSidCaches(bool frozen) {
  latestCache_.frozen = frozen;
  groupCache_.frozen = frozen;
}

// Clearing valid wins over freezing: the next request computes a list once, and a frozen cache
// then keeps that list for whatever time is asked.
void Vey_timeline::resetSidCaches(bool freezeGroups, bool freezeLatest) {
  groupCache_.valid = latestCache_.valid = false;
  groupCache_.frozen = freezeGroups;
  latestCache_.frozen = freezeLatest;
}
