// The port's label in records (and a station's data directories): COMn as it is, a device by
// its file name, a numbered device with its directory's name.
#include <gtest/gtest.h>

#include <string>

#include "cli/run_report.h"

namespace tvu {
namespace {

struct LabelCase {
  const char* port;
  const char* label;
};

class PortLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PortLabels, LabelNamesThePort) { EXPECT_EQ(PortLabel(GetParam().port), GetParam().label); }

INSTANTIATE_TEST_SUITE_P(Cases, PortLabels,
                         ::testing::Values(LabelCase{"COM3", "COM3"}, LabelCase{"com7", "COM7"},
                                           LabelCase{"/dev/ttyUSB0", "ttyUSB0"}, LabelCase{"/dev/pts/3", "pts3"},
                                           LabelCase{"/tmp/unit", "unit"},
                                           LabelCase{"/dev/serial/by-id/usb-FTDI_A1-if00-port0",
                                                     "usb-FTDI_A1-if00-port0"}));

}  // namespace
}  // namespace tvu
