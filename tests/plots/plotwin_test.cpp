// The graph window's size on screens of several sizes.
#include "plots/plotwin.h"

#include <gtest/gtest.h>

namespace {

// Sizes are whole numbers with fractions dropped, so the 768-high screen expects height 690, not
// 691: 691 gives width 921, and 3/4 of that is 690.75.
TEST(PlotwinFit, WindowKeptInsideTheScreenAtFourByThree) {
  struct Case {
    int sw, sh, w, h;
    const char* why;
  } cases[] = {
      {0, 0, 1200, 900, "screen size unknown"},
      {1920, 1080, 1200, 900, "a common screen holds the full size (972 >= 900)"},
      {1366, 768, 921, 690, "height limits: 9/10 of 768 is 691, 4:3 of that 921 x 690"},
      {800, 1280, 720, 540, "width limits: 9/10 of 800 is 720, 3/4 of that 540"},
  };
  for (const auto& c : cases) {
    // No row expects zero, so a size that plotwin_fit left unset would fail.
    int w = 0, h = 0;
    plotwin_fit(c.sw, c.sh, w, h);
    EXPECT_EQ(w, c.w) << c.why;
    EXPECT_EQ(h, c.h) << c.why;
  }
}

}  // namespace
