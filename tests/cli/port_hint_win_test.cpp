// On Windows the hint for --port names Windows forms, never a Linux device path.
#include <gtest/gtest.h>

#include "cli/port_choice.h"

namespace tvu::testing {
namespace {

TEST(PortHint, NamesWindowsForms) {
  EXPECT_EQ(PortFormsHint().find("/dev/"), std::string::npos) << PortFormsHint();
  EXPECT_NE(PortFormsHint().find("\\\\.\\COM12"), std::string::npos) << PortFormsHint();
}

TEST(PortHint, ComTwelveIsOpenedAsTheSystemsComTwelve) {
  const PortChoice p = ParsePortArgument("COM12");
  EXPECT_EQ(p.number, 1);
  EXPECT_EQ(p.device, "COM12");  // the driver opens it as \\.\COM12
}

}  // namespace
}  // namespace tvu::testing
