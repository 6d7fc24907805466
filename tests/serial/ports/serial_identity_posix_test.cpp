// The stable name of a USB-serial adapter, against a /dev tree of the test's own: the adapter
// that came back as ttyUSB1 is found under the by-id name ttyUSB0 had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "serial/ports/serial_identity.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

class SerialIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "dev/serial/by-id");
    for (const char* tty : {"ttyUSB0", "ttyUSB1", "ttyS0"}) std::ofstream(root() / "dev" / tty).put('\n');
  }
  fs::path root() const { return fs::path(dir.path()); }
  void Name(const std::string& id, const std::string& tty) {
    const fs::path link = root() / "dev/serial/by-id" / id;
    fs::remove(link);
    fs::create_symlink("../../" + tty, link);  // as udev makes them
  }
  testing::TempDir dir;
};

TEST_F(SerialIdentity, TheByIdNameLeadingToTheDevice) {
  Name("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
  Name("usb-Prolific_PL2303-if00-port0", "ttyUSB1");
  const std::string id = SerialIdentityOf((root() / "dev/ttyUSB0").string(), root().string());
  EXPECT_EQ(id, (root() / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string());
  EXPECT_EQ(DeviceOfIdentity(id), fs::canonical(root() / "dev/ttyUSB0").string());

  // The adapter drops off the bus and comes back as ttyUSB1 (the other adapter now ttyUSB0).
  Name("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB1");
  Name("usb-Prolific_PL2303-if00-port0", "ttyUSB0");
  EXPECT_EQ(DeviceOfIdentity(id), fs::canonical(root() / "dev/ttyUSB1").string());

  // Gone: nothing to open.
  fs::remove(root() / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(DeviceOfIdentity(id), "");
}

TEST_F(SerialIdentity, ADeviceReachedThroughALinkOfItsOwn) {
  Name("usb-FTDI_FT232R-if00-port0", "ttyUSB1");
  fs::create_symlink(root() / "dev/ttyUSB1", root() / "bench-left");
  EXPECT_EQ(SerialIdentityOf((root() / "bench-left").string(), root().string()),
            (root() / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0").string());
}

TEST_F(SerialIdentity, NoneForADeviceWithoutOne) {
  Name("usb-FTDI_FT232R-if00-port0", "ttyUSB0");
  EXPECT_EQ(SerialIdentityOf((root() / "dev/ttyS0").string(), root().string()), "");
  EXPECT_EQ(SerialIdentityOf((root() / "dev/ttyUSB9").string(), root().string()), "");
  fs::remove_all(root() / "dev/serial");
  EXPECT_EQ(SerialIdentityOf((root() / "dev/ttyUSB0").string(), root().string()), "");
}

}  // namespace
}  // namespace tvu
