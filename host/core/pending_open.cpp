/*
 * Holds opened paths back until the page reports ready. deliver queues them while the flag is
 * down; frontend_ready raises it and hands over the queue.
 */
#include "core/pending_open.h"

#include <utility>

namespace qrl {

bool PendingOpen::deliver(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  bool is_ready;
  {
    std::lock_guard lock(ready_mutex_);
    is_ready = ready_;
  }
  if (is_ready) return true;
  std::lock_guard lock(paths_mutex_);
  paths_.insert(paths_.end(), paths.begin(), paths.end());
  return false;
}

std::vector<std::string> PendingOpen::frontend_ready() {
  {
    std::lock_guard lock(ready_mutex_);
    ready_ = true;
  }
  std::lock_guard lock(paths_mutex_);
  // exchange leaves the queue empty, so a second call does not return the same paths again.
  return std::exchange(paths_, {});
}

bool PendingOpen::ready() const {
  std::lock_guard lock(ready_mutex_);
  return ready_;
}

std::vector<std::string> PendingOpen::queued() const {
  std::lock_guard lock(paths_mutex_);
  return paths_;
}

}  // namespace qrl
