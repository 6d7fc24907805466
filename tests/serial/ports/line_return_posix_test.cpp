// The return of a lost device, against a /dev tree of the test's own: an adapter is found again by
// its by-id name or its USB slot wherever it came back; the user's own link only once it was made
// anew; a pseudo-terminal or a bare tty number that was given up never.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "serial/ports/line_return.h"
#include "tests/support/fake_system_tree.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;
using testing::FakeSystemTree;

std::string Canon(const fs::path& p) { return fs::canonical(p).string(); }

TEST(LineReturn, AnAdapterWithASerialNumberIsFoundByItsByIdNameOnAnyPort) {
  FakeSystemTree sys("return-id");
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A50285BI", "ftdi_sio");
  const std::string dev = sys.path("/dev/ttyUSB0").string();
  const DeviceTrace lost = TraceDevice(dev, dev, sys.root());
  ASSERT_FALSE(lost.by_id.empty());
  sys.Unplug(0);
  // Gone: not back yet, but it may come.
  LineReturn r = FindReturnedDevice(lost);
  EXPECT_TRUE(r.device.empty());
  EXPECT_FALSE(r.never);
  // Another adapter takes the old number; the lost one comes back as ttyUSB1 on another port.
  sys.AddUsbAdapter(0, "3", "067b", "2303", "OTHER1", "pl2303");
  sys.AddUsbAdapter(1, "4", "0403", "6001", "A50285BI", "ftdi_sio");
  r = FindReturnedDevice(lost);
  EXPECT_EQ(r.device, Canon(sys.path("/dev/ttyUSB1")));
}

TEST(LineReturn, AnAdapterWithoutASerialNumberIsFoundInItsUsbSlot) {
  FakeSystemTree sys("return-slot");
  sys.AddUsbAdapter(0, "2", "1a86", "7523", "", "ch341");
  const std::string dev = sys.path("/dev/ttyUSB0").string();
  const DeviceTrace lost = TraceDevice(dev, dev, sys.root());
  ASSERT_TRUE(lost.by_id.empty());
  ASSERT_FALSE(lost.by_path.empty());
  sys.Unplug(0);
  sys.AddUsbAdapter(0, "3", "1a86", "7523", "", "ch341");  // another one, in another slot
  EXPECT_TRUE(FindReturnedDevice(lost).device.empty());
  sys.AddUsbAdapter(1, "2", "1a86", "7523", "", "ch341");  // back in its own slot
  EXPECT_EQ(FindReturnedDevice(lost).device, Canon(sys.path("/dev/ttyUSB1")));
}

TEST(LineReturn, ABareDeviceThatWasGivenUpIsNeverTakenBack) {
  FakeSystemTree sys("return-bare");
  sys.AddPlatformPort(0);
  const std::string tty = sys.path("/dev/ttyS0").string();
  LineReturn r = FindReturnedDevice(TraceDevice(tty, tty, sys.root()));
  EXPECT_TRUE(r.never);
  EXPECT_TRUE(r.device.empty());
  EXPECT_NE(r.why_not.find("no stable name"), std::string::npos) << r.why_not;

  r = FindReturnedDevice(TraceDevice("/dev/pts/77", "/dev/pts/77", sys.root()));
  EXPECT_TRUE(r.never);
  EXPECT_EQ(r.why_not, "/dev/pts/77 is a pseudo-terminal: once given up, its number may be another program's terminal");
}

class OwnLink : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(dir.path()) / "links";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    for (const char* d : {"pts3", "pts4"}) std::ofstream(fs::path(dir.path()) / d).put('\n');
    Link("pts3");
  }
  void Link(const std::string& target) {
    fs::remove(folder / "unit");
    fs::create_symlink(fs::path(dir.path()) / target, folder / "unit");
  }
  std::string link() const { return (folder / "unit").string(); }
  DeviceTrace Trace() const { return TraceDevice(link(), link(), dir.path()); }
  testing::TempDir dir;
  fs::path folder;
};

TEST_F(OwnLink, IsFollowedOnlyOnceMadeAnewOrLeadingElsewhere) {
  const DeviceTrace lost = Trace();
  ASSERT_TRUE(lost.own_link);
  // The same link to the number that was given up: that number may be another program's now.
  LineReturn r = FindReturnedDevice(lost);
  EXPECT_TRUE(r.device.empty());
  EXPECT_FALSE(r.never);
  // Removed with its device: not back yet.
  fs::remove(folder / "unit");
  EXPECT_TRUE(FindReturnedDevice(lost).device.empty());
  // Made anew by the user, even to the same number: the user chose it again.
  ::usleep(2000);
  Link("pts3");
  EXPECT_EQ(FindReturnedDevice(lost).device, Canon(fs::path(dir.path()) / "pts3"));
  Link("pts4");
  EXPECT_EQ(FindReturnedDevice(lost).device, Canon(fs::path(dir.path()) / "pts4"));
}

TEST_F(OwnLink, InAFolderOthersCanWriteIsNoOwnLink) {
  fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
  const DeviceTrace lost = Trace();
  EXPECT_FALSE(lost.own_link);
  EXPECT_TRUE(FindReturnedDevice(lost).never);
}

TEST_F(OwnLink, AnotherUsersLinkIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  const DeviceTrace lost = Trace();
  ASSERT_TRUE(lost.own_link);
  Link("pts4");
  ASSERT_EQ(::lchown(link().c_str(), 65534, 65534), 0);
  const LineReturn r = FindReturnedDevice(lost);
  EXPECT_TRUE(r.never);
  EXPECT_TRUE(r.device.empty());
}

TEST(LineReturn, APortThatNamesAnotherPathNowIsOpenedAsNamed) {
  DeviceTrace lost;
  lost.given = "/dev/pts/5";
  lost.device = "/dev/pts/5";
  const DeviceToOpen other = ChooseDeviceToOpen("COM1", "/dev/pts/6", "COM1", lost);
  EXPECT_FALSE(other.returning);
  EXPECT_EQ(other.device, "/dev/pts/6");
  const DeviceToOpen same = ChooseDeviceToOpen("COM1", "/dev/pts/5", "COM1", lost);
  EXPECT_TRUE(same.returning);
  EXPECT_TRUE(same.device.empty());
  EXPECT_FALSE(same.never_back.empty());
}

}  // namespace
}  // namespace tvu
