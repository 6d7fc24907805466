// The names a port gets from the system's tables: `ports`' listing, the station's labels and the
// record's port fields, against a fake /sys and /dev tree laid out as the kernel and udev make it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/ports_command.h"
#include "cli/run_report.h"
#include "cli/station/port_labels.h"
#include "record/run_record.h"
#include "tests/support/fake_system_tree.h"

namespace tvu::testing {
namespace {

TEST(PortsCommand, ListsSlotIdentityDriverLatencyAndWhatTakesTheAdapter) {
  FakeSystemTree sys("ports");
  sys.AddUsbAdapter(0, "1.2", "0403", "6001", "A10K1234", "ftdi_sio");
  sys.AddProcess(612, "ModemManager");
  sys.Write("/usr/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"ht\"\n");
  std::ostringstream out;
  EXPECT_EQ(RunPortsCommandAt(out, sys.root()), 0);
  const std::string text = out.str();
  for (const char* expected :
       {"  /dev/ttyUSB0     ttyUSB0", "USB 0403:6001", "serial A10K1234", "driver ftdi_sio", "latency_timer 16 ms",
        "slot:     /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0",
        "identity: /dev/serial/by-id/usb-Maker_USB_Serial_A10K1234-if00-port0", "ModemManager is running",
        "ENV{ID_MM_DEVICE_IGNORE}=\"1\"", "brltty is installed", "systemctl mask brltty-udev.service",
        "\nCOM port map:\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST(StationPortLabels, AnAdapterInAUsbSlotIsNamedByTheSlotWhateverNumberItGets) {
  FakeSystemTree sys("labels");
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A1", "ftdi_sio");
  sys.AddUsbAdapter(1, "1.4", "0403", "6001", "B2", "ftdi_sio");
  sys.AddPlatformPort(0);
  std::string error;
  EXPECT_EQ(PortLabels({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0", "COM3"}, error, sys.root()),
            (std::vector<std::string>{"usb-2", "usb-1.4", "ttyS0", "COM3"}))
      << error;
  EXPECT_EQ(PortLabels({"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"}, error, sys.root()),
            (std::vector<std::string>{"usb-2"}));
  // Unplugged and back in the other order: the adapters get the other numbers, the slots their names.
  sys.Unplug(0);
  sys.Unplug(1);
  sys.AddUsbAdapter(0, "1.4", "0403", "6001", "B2", "ftdi_sio");
  sys.AddUsbAdapter(1, "2", "0403", "6001", "A1", "ftdi_sio");
  EXPECT_EQ(PortLabels({"/dev/ttyUSB1", "/dev/ttyUSB0"}, error, sys.root()),
            (std::vector<std::string>{"usb-2", "usb-1.4"}));
}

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
