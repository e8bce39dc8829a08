#include "core/pending_open.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {
using Paths = std::vector<std::string>;

TEST(PendingOpen, QueuesUntilReadyThenForwards) {
  PendingOpen pending;
  EXPECT_FALSE(pending.ready());
  EXPECT_FALSE(pending.deliver({"/a/first.qrlproj", "/a/second.qrlproj"}));
  EXPECT_FALSE(pending.deliver({"/a/third.QRLDRAFT"}));
  EXPECT_FALSE(pending.deliver({}));
  EXPECT_EQ(pending.queued(), (Paths{"/a/first.qrlproj", "/a/second.qrlproj", "/a/third.QRLDRAFT"}));

  EXPECT_EQ(pending.frontend_ready(), (Paths{"/a/first.qrlproj", "/a/second.qrlproj", "/a/third.QRLDRAFT"}));
  EXPECT_TRUE(pending.ready());
  EXPECT_TRUE(pending.queued().empty());

  // Ready: the caller focuses the window and emits; nothing is queued any more.
  EXPECT_TRUE(pending.deliver({"/b/later.qrlproj"}));
  EXPECT_FALSE(pending.deliver({}));
  EXPECT_TRUE(pending.queued().empty());

  // A reloaded page asks again: the flag stays, the answer is empty.
  EXPECT_EQ(pending.frontend_ready(), Paths{});
  EXPECT_TRUE(pending.ready());
}

TEST(PendingOpen, ReadyWithNothingQueued) {
  PendingOpen pending;
  EXPECT_EQ(pending.frontend_ready(), Paths{});
  EXPECT_TRUE(pending.deliver({"/x"}));
}

}  // namespace
}  // namespace qrl
