// The station's count of free descriptors under a low `ulimit -n`: each descriptor the process
// holds is counted once, so opening more leaves fewer for the ports.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "station/descriptor_budget.h"

namespace tvu {
namespace {

class LowLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
    rlimit low = saved_;
    low.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  }
  void TearDown() override {
    for (const int fd : held_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  // The most descriptors a station may still ask for without a shortage.
  static int FreeNow() {
    int free = 0;
    while (free < 300 && DescriptorShortage(free + 1).empty()) ++free;
    return free;
  }
  rlimit saved_{};
  std::vector<int> held_;
};

TEST_F(LowLimit, EveryDescriptorHeldIsOneLessForThePorts) {
  const int before = FreeNow();
  ASSERT_GT(before, 20);
  ASSERT_LT(before, 200);
  for (int i = 0; i < 10; ++i) held_.push_back(dup(STDERR_FILENO));
  EXPECT_EQ(FreeNow(), before - 10);
  const std::string shortage = DescriptorShortage(before);
  EXPECT_NE(shortage.find("the limit leaves " + std::to_string(before - 10) + " (ulimit -n is 200)"), std::string::npos)
      << shortage;
}

}  // namespace
}  // namespace tvu
