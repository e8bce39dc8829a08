#pragma once
// Files opened from the operating system wait here until the page listens for them.
#include <mutex>
#include <string>
#include <vector>

namespace qrl {

// The open-file state: a ready flag and the paths that arrived before the page was ready.
// Each field has its own lock; a lock is held for one read, write or take, never both at once.
class PendingOpen {
 public:
  // One notification's paths. Before the page is ready they are queued and the answer is
  // false. Once it is ready the answer is true: the caller brings the window "main" to the
  // front and emits "open-file" with these paths (both failures ignored; nothing is queued).
  // An empty list changes nothing and answers false.
  bool deliver(const std::vector<std::string>& paths);

  // The command frontend_ready: marks the page ready for the rest of the process and takes
  // out every queued path, in arrival order.
  std::vector<std::string> frontend_ready();

  bool ready() const;
  std::vector<std::string> queued() const;

 private:
  mutable std::mutex ready_mutex_;
  bool ready_ = false;
  mutable std::mutex paths_mutex_;
  std::vector<std::string> paths_;
};

}  // namespace qrl
