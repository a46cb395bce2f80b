// Program-wide state of the graphics layer: the text of a failed graphics
// start-up, and registries of live handles of one kind, held weakly in
// creation order so that an audit can report what is still alive.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

namespace U {

// The text of a failed graphics start-up, undefined while none failed.
U_val& glInitFailure();
void markGlInitFailure(const U_val& text);

}  // namespace U

// The audit reports each live handle and drops the entries of dead ones.
template <class Handle>
class U_handleRegistry {
 public:
  void add(const std::shared_ptr<Handle>& handle) { entries_.push_back(handle); }
  void audit(const std::function<void(const Handle&)>& report) {
    std::vector<std::weak_ptr<Handle>> live;
    for (auto& weak : entries_) {
      if (auto h = weak.lock()) {
        report(*h);
        live.push_back(weak);
      }
    }
    entries_.swap(live);
  }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::weak_ptr<Handle>> entries_;
};
