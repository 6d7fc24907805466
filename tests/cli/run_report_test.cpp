// The port's label in records (and a station's data directories): COMn as it is, a device by
// its file name, a numbered device with its directory's name.
#include <gtest/gtest.h>

#include <string>

#include "cli/run_report.h"
#include "cli/station/port_labels.h"
#include "tests/support/fake_system_tree.h"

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

namespace tvu::testing {
namespace {

// The record names the port's slot and the adapter, so a unit's record still says where it was
// flashed after the adapter came back as another ttyUSBn.
TEST(RecordPort, CarriesTheSlotPathAndTheAdaptersSerialNumber) {
  FakeSystemTree sys("record");
  sys.AddUsbAdapter(4, "1.2", "0403", "6001", "A10K1234", "ftdi_sio");
  RecordSetup setup;
  SetRecordDevice(setup, "/dev/ttyUSB4", sys.root());
  EXPECT_EQ(setup.device, "/dev/ttyUSB4");
  EXPECT_EQ(setup.port_path, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0");
  EXPECT_EQ(setup.usb_serial, "A10K1234");
  const nlohmann::ordered_json r = RunRecord(setup, RunOutcome{}, {});
  EXPECT_EQ(r["port_path"], setup.port_path);
  EXPECT_EQ(r["usb_serial"], "A10K1234");

  // A device without a slot (a virtual unit's terminal) keeps its own path; no serial number.
  SetRecordDevice(setup, "/dev/pts/7", sys.root());
  EXPECT_EQ(setup.port_path, "/dev/pts/7");
  const nlohmann::ordered_json v = RunRecord(setup, RunOutcome{}, {});
  EXPECT_TRUE(v["usb_serial"].is_null());
}

TEST(RecordPort, AVirtualUnitIsNamedAsTheStationNamesIt) {
  RecordSetup setup;
  PortChoice port;
  port.number = 1;
  port.device = "/dev/pts/15";
  SetRecordPort(setup, "", port, true);
  EXPECT_EQ(setup.port, "sim1");
  EXPECT_EQ(setup.device, "/dev/pts/15");
  EXPECT_EQ(setup.port_path, "/dev/pts/15");
}

}  // namespace
}  // namespace tvu::testing
