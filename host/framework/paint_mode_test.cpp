/*
 * Runs the scan and the environment switch on temporary directories in place of /dev/dri, so the
 * results do not depend on the machine's GPU.
 */
#include "framework/paint_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/test_temp_dir.h"

namespace {

using qrl::testing::TempDir;
using qrl::testing::spit;

constexpr const char* kVar = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

TEST(PaintMode, RenderNodeMeansGpu) {
  TempDir dri;
  EXPECT_FALSE(qrl::fw::has_render_node(dri.path()));
  spit(dri / "card0", "");  // a display card alone does not render
  EXPECT_FALSE(qrl::fw::has_render_node(dri.path()));
  spit(dri / "renderD128", "");
  EXPECT_TRUE(qrl::fw::has_render_node(dri.path()));
  EXPECT_FALSE(qrl::fw::has_render_node(dri.path() / "missing"));
}

TEST(PaintMode, CpuPaintingOnlyWithoutGpuAndNeverOverUserChoice) {
  TempDir gpu;
  spit(gpu / "renderD128", "");
  TempDir none;

  // A value inherited from the environment would be kept and spoil the first check.
  unsetenv(kVar);
  qrl::fw::choose_paint_mode(gpu.path());
  EXPECT_EQ(std::getenv(kVar), nullptr);

  qrl::fw::choose_paint_mode(none.path());
  ASSERT_NE(std::getenv(kVar), nullptr);
  EXPECT_STREQ(std::getenv(kVar), "1");

  setenv(kVar, "0", 1);
  qrl::fw::choose_paint_mode(none.path());
  EXPECT_STREQ(std::getenv(kVar), "0");
  // The environment belongs to the whole process, so later tests would see the value.
  unsetenv(kVar);
}

}  // namespace
