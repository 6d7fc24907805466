// TSerial over the POSIX driver and the program's own loop, on a pseudo-terminal pair each test
// makes for itself: the test plays the far end of the line on the master side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "serial/notification_source.h"
#include "serial/posix/posix_comm_driver.h"
#include "serial/tserial.h"
#include "tests/support/pty_pair.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

using Pty = PtyPair;

// Runs the drivers' loop until `done` holds or the deadline passes.
template <class Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WaitForNotifications(std::chrono::milliseconds(10));
  }
  return true;
}

class PosixLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    driver.SetPortOverride(1, pty.slave_path());
    serial->SetNotifyErrors(neNone);
    serial->SetDataBits(d8bit);
    serial->SetCheckParity(false);
  }

  Bytes FromLine(std::size_t count) {
    Bytes got;
    PumpUntil([&] {
      pty.ReadInto(got);
      return got.size() >= count;
    });
    return got;
  }

  Pty pty;
  PosixCommDriver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });
};

TEST_F(PosixLine, ReadTakesWhatWaitsUpToTheCountWithinTheReceiveQueue) {
  const auto id = driver.OpenComm("COM1", 8, 1024);
  ASSERT_GE(id, 0);
  pty.Write({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'});
  ::usleep(20000);
  std::uint8_t buf[32] = {};
  EXPECT_EQ(driver.ReadComm(id, buf, 4), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "0123");
  // At most the receive queue's 8 bytes were taken; the rest waited in the system's queue.
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 4);
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "89ab");
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 0);
  driver.CloseComm(id);
}

TEST_F(PosixLine, PortInUseIsAnOpenError) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(driver.OpenComm("COM1", 1024, 1024), IE_OPEN);
  PosixCommDriver other;
  other.SetPortOverride(1, pty.slave_path());
  EXPECT_EQ(other.OpenComm("COM1", 1024, 1024), IE_OPEN);
  // The report names the device and says it is held, by this very process.
  EXPECT_EQ(other.LastOpenProblem().kind, PortProblemKind::Busy);
  EXPECT_EQ(other.LastOpenProblem().port_name, "COM1");
  ASSERT_FALSE(other.OpenProblemLines().empty());
  EXPECT_THAT(other.OpenProblemLines()[0], ::testing::StartsWith("Device " + pty.slave_path() + ": busy"));
  EXPECT_THAT(other.OpenProblemLines()[0], ::testing::HasSubstr(std::to_string(::getpid())));
  serial->SetOpen(false);
  const auto id = other.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(id, 0);
  other.CloseComm(id);
}

TEST(PosixMissing, DeviceThatIsNotThereIsAHardwareError) {
  PosixCommDriver driver;
  driver.SetPortOverride(2, "/nonexistent/tty");
  EXPECT_EQ(driver.OpenComm("COM2", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::Missing);
  EXPECT_EQ(driver.LastOpenProblem().device, "/nonexistent/tty");
  EXPECT_EQ(driver.OpenComm("LPT1", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::NoDevice);
  EXPECT_THAT(driver.OpenProblemLines(), ElementsAre("LPT1 names no device."));
  // A file that is no terminal is no port either.
  driver.SetPortOverride(3, "/dev/null");
  EXPECT_EQ(driver.OpenComm("COM3", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::NotSerial);
  // A port that opens leaves no problem behind.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  driver.SetPortOverride(4, pty.slave_path());
  const auto id = driver.OpenComm("COM4", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_THAT(driver.OpenProblemLines(), IsEmpty());
  driver.CloseComm(id);
}

// A port given as a link (shared/unit) is opened only when no other user could have put the
// link there or replaced it: else the program would switch whatever it leads to into raw mode
// and write firmware into it.
TEST(PosixLinks, APortThroughALinkAnotherUserControlsIsNotOpened) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string root = (std::filesystem::temp_directory_path() / "tvu-links-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } cleanup{root};
  const std::string shared = root + "/shared";
  std::filesystem::create_directory(shared);
  const std::string unit = shared + "/unit";
  std::filesystem::create_symlink(pty.slave_path(), unit);
  PosixCommDriver driver;
  driver.SetPortOverride(1, unit);
  // The user's own link in the user's own folder, or in a sticky one, is the user's choice.
  for (const mode_t mode : {0755, 01777}) {
    ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
    const auto id = driver.OpenComm("COM1", 1024, 1024);
    EXPECT_GE(id, 0) << mode;
    driver.CloseComm(id);
  }
  // In a folder all may write in without the sticky bit, anyone could have put it there.
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  EXPECT_EQ(driver.OpenComm("COM1", 1024, 1024), IE_DEFAULT);
  ASSERT_FALSE(driver.OpenProblemLines().empty());
  EXPECT_THAT(driver.OpenProblemLines()[0],
              ::testing::StartsWith("Device " + unit + ": not opened: " + shared + ": other users may write in"));
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (nobody == nullptr) GTEST_SKIP() << "needs root to give a link to nobody";
  ASSERT_EQ(::lchown(unit.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(driver.OpenComm("COM1", 1024, 1024), IE_DEFAULT);
  ASSERT_FALSE(driver.OpenProblemLines().empty());
  EXPECT_THAT(driver.OpenProblemLines()[0],
              ::testing::StartsWith("Device " + unit +
                                    ": not opened: the symbolic link belongs to another user (nobody)"));
  // Nothing reached the terminal behind it, and its settings are as they were.
  Bytes got;
  pty.ReadInto(got);
  EXPECT_THAT(got, IsEmpty());
}

}  // namespace
}  // namespace tvu::testing

#if defined(__linux__)
#include <linux/serial.h>

namespace tvu::testing {
namespace {

// The port asks the driver for low latency as it opens; a driver that refuses (a pseudo-terminal
// does) leaves the port working as before.
TEST_F(PosixLine, OpeningAsksTheDriverForLowLatencyAndARefusalIsNoError) {
  const LowLatencyRequests codes = LowLatencyRequestCodes();
  if (codes.get == 0) GTEST_SKIP() << "no low-latency request on this system";
  std::vector<unsigned long> asked;
  int flags_set = 0;
  driver.SetSerialIoctl([&](int, unsigned long request, void* arg) {
    asked.push_back(request);
    auto* line = static_cast<serial_struct*>(arg);
    if (request == codes.get) line->flags = 0;
    if (request == codes.set) flags_set = line->flags;
    return 0;
  });
  const auto first = driver.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(first, 0);
  EXPECT_EQ(asked, (std::vector<unsigned long>{codes.get, codes.set}));
  EXPECT_NE(flags_set & codes.flag, 0);
  EXPECT_TRUE(driver.LowLatency());
  driver.CloseComm(first);

  driver.SetSerialIoctl([&](int, unsigned long, void*) {
    errno = ENOTTY;
    return -1;
  });
  const auto id = driver.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_FALSE(driver.LowLatency());
  driver.CloseComm(id);
}

}  // namespace
}  // namespace tvu::testing
#endif
