#include <gtest/gtest.h>

#include "tests/testkit/testkit.h"

// End of console input at the first prompt must not look like a finished run.
TEST(Startup, EndOfInputStopsWithStatusOne) {
  testkit::Scratch s;
  auto r = testkit::run_tarvenhold(s.dir, "");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("End of console input"), std::string::npos);
}
