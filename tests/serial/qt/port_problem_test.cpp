// Why a port did not open, found on real files, directories and pseudo-terminals the tests make
// for themselves, and the device held by one opening whatever name it was reached by.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial/comm_driver.h"
#include "serial/ports/port_map.h"
#include "serial/ports/port_problem.h"
#include "serial/qt/qt_comm_driver.h"

namespace tvu::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The tests map a COM number onto a path, open it through a driver, and compare the problem the
// driver recorded with the lines printed from it. Pty supplies a terminal that can really be
// opened, TempDir a place for files, folders and links, and FailToOpen carries the common path
// from mapping through opening to the report. An override belongs to one driver object, so
// mappings do not leak from test to test. The hold on a device reaches across driver objects,
// which is why an opening has to be closed before another driver may have the same line.
class Pty {
 public:
  // When openpty fails, the path stays empty and both descriptors stay -1; tests assert on the
  // path before they use the pair.
  Pty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  // A copy would close the same two descriptors a second time, perhaps after their numbers had
  // gone to another file.
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  const std::string& path() const { return path_; }

 private:
  // The master is held for the object's lifetime because closing it hangs up the slave, and the
  // path could then no longer be opened.
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X's, so the template has to be a writable array.
    char name[] = "/tmp/tvu-port-problem-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() {
    // With an error code, a failed removal is ignored; the throwing form would end the program
    // from inside the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Opens COM1 mapped onto `device`; returns the lines of the report.
std::vector<std::string> FailToOpen(const std::string& device, PortProblemKind want) {
  QtCommDriver driver;
  driver.SetPortOverride(1, device);
  const std::int16_t id = driver.OpenComm("COM1", 1024, 1024);
  // gtest's ASSERT macros need a function returning void, so this helper reports with EXPECT and
  // goes on to the end.
  EXPECT_LT(id, 0) << device;
  if (id >= 0) driver.CloseComm(id);
  EXPECT_EQ(driver.LastOpenProblem().kind, want) << device;
  // The record keeps the path as it was asked for, which the printed lines then repeat.
  EXPECT_EQ(driver.LastOpenProblem().device, device);
  return PortProblemLines(driver.LastOpenProblem());
}

TEST(PortProblem, MissingDeviceNamesThePathAndTheDevicesThatExist) {
  const TempDir dir;
  const auto lines = FailToOpen(dir / "ttyNOPE", PortProblemKind::Missing);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Device " + (dir / "ttyNOPE") + ": no such device.");
  // The second line depends on the machine, so the test lists the devices itself and picks the
  // wording to expect. Where there are some, only the text up to the first device is compared.
  const std::vector<std::string> present = SerialDevicesPresent();
  if (present.empty()) {
    EXPECT_EQ(lines[1], "This system has no serial devices (is the adapter plugged in?).");
  } else {
    EXPECT_THAT(lines[1], StartsWith("Serial devices on this system: " + present.front()));
  }
  EXPECT_THAT(lines[2], HasSubstr("tvuflash ports"));
}

TEST(PortProblem, NamesThatAreNoSerialDeviceSayWhatTheyAre) {
  const TempDir dir;
  std::ofstream(dir / "firmware.bin") << "not a port";
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THAT(FailToOpen(dir / "firmware.bin", PortProblemKind::NotSerial),
              Contains("Device " + (dir / "firmware.bin") + ": not a serial device (a regular file)."));
  EXPECT_THAT(FailToOpen(dir / "folder", PortProblemKind::NotSerial),
              Contains("Device " + (dir / "folder") + ": not a serial device (a directory)."));
  // A character device that is no terminal.
  EXPECT_THAT(FailToOpen("/dev/null", PortProblemKind::NotSerial),
              Contains("Device /dev/null: not a serial device (not a terminal)."));
}

TEST(PortProblem, ComNumberWithoutADeviceSaysSo) {
  QtCommDriver driver;
  EXPECT_EQ(driver.OpenComm("COM0", 1024, 1024), IE_HARDWARE);
  EXPECT_THAT(PortProblemLines(driver.LastOpenProblem()), Contains("COM0 names no device."));
}

TEST(PortProblem, OpeningThatWorksLeavesNoProblem) {
  Pty pty;
  ASSERT_FALSE(pty.path().empty());
  QtCommDriver driver;
  // The failed opening comes first so that there is a problem to clear; on a fresh driver, None
  // could be just the starting value.
  driver.SetPortOverride(1, "/nonexistent/tvu-tty");
  EXPECT_LT(driver.OpenComm("COM1", 1024, 1024), 0);
  driver.SetPortOverride(1, pty.path());
  const auto id = driver.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::None);
  EXPECT_TRUE(PortProblemLines(driver.LastOpenProblem()).empty());
  driver.CloseComm(id);
}

TEST(PortProblem, BadLinesOfThePortsFileFollowTheReport) {
  const std::string ports = PortsFilePath();
  std::filesystem::create_directories(std::filesystem::path(ports).parent_path());
  std::ofstream(ports) << "COM1=/dev/ttyUSB0\nCOM2 /dev/ttyUSB1\n";
  const auto lines = FailToOpen("/nonexistent/tvu-tty", PortProblemKind::Missing);
  std::filesystem::remove(ports);
  EXPECT_EQ(lines.back(), ports + ":2: \"COM2 /dev/ttyUSB1\" is not COMn=/dev/...; the line is ignored");
}

// The administrator passes the terminal's exclusive mode; the hold by device does not let a
// second opening through a symbolic link (or the same name) reach the line of a running upload.
TEST(PortHold, DeviceOpenedUnderAnotherNameIsBusyAndNamesWhoHoldsIt) {
  Pty pty;
  ASSERT_FALSE(pty.path().empty());
  const TempDir dir;
  std::filesystem::create_symlink(pty.path(), dir / "unit-link");

  QtCommDriver first;
  first.SetPortOverride(1, pty.path());
  const auto id = first.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  // Both the link and the very same path must be refused, and each report must carry the name
  // used, not the one it resolves to.
  for (const std::string& name : {dir / "unit-link", pty.path()}) {
    QtCommDriver second;
    second.SetPortOverride(1, name);
    EXPECT_EQ(second.OpenComm("COM1", 1024, 1024), IE_OPEN) << name;
    EXPECT_EQ(second.LastOpenProblem().kind, PortProblemKind::Busy) << name;
    const auto lines = PortProblemLines(second.LastOpenProblem());
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], StartsWith("Device " + name + ": busy: another program has it open (process "));
    // The space after the number keeps process 123 from matching 1234.
    EXPECT_THAT(lines[0], HasSubstr(std::to_string(::getpid()) + " "));
  }
  // The driver object lives on to the end of the test, so it is this call, not destruction, that
  // gives the device up.
  first.CloseComm(id);

  // Free again: the link opens.
  QtCommDriver later;
  later.SetPortOverride(1, dir / "unit-link");
  const auto again = later.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(again, 0);
  later.CloseComm(again);
}

// A device the user may not use: as the administrator, a child process that becomes "nobody"
// meets a pseudo-terminal of group dialout with mode 0660; as a plain user, the test's own
// pseudo-terminal with mode 0000.
TEST(PortProblem, PermissionDeniedGivesTheGroupCommandAndTheNewLoginNote) {
  Pty pty;
  ASSERT_FALSE(pty.path().empty());
  // Mode bits do not stop the administrator, so only a plain user can be refused in this process;
  // mode 0 shuts out even the owner.
  if (::getuid() != 0) {
    ASSERT_EQ(::chmod(pty.path().c_str(), 0), 0);
    const auto lines = FailToOpen(pty.path(), PortProblemKind::PermissionDenied);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], StartsWith("Device " + pty.path() + ": permission denied ("));
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  const group* dialout = ::getgrnam("dialout");
  if (nobody == nullptr || dialout == nullptr) GTEST_SKIP() << "no user nobody or group dialout on this system";
  ASSERT_EQ(::chown(pty.path().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(::chmod(pty.path().c_str(), 0660), 0);
  // The ids and the expected line are worked out before the fork, leaving the child no lookups in
  // the user database once it has changed its identity.
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const std::string expected_first = "Device " + pty.path() + ": permission denied (owner root, group dialout, mode 0660).";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child gives up its extra groups first, then the group, then the user: after setuid it
  // would lack the right to change the others, and a leftover dialout membership would let the
  // opening succeed.
  if (child == 0) {
    // Only plain system calls and the driver's own checks here: no gtest assertions.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(10);
    QtCommDriver driver;
    driver.SetPortOverride(1, pty.path());
    if (driver.OpenComm("COM1", 1024, 1024) >= 0) ::_exit(11);
    const auto lines = PortProblemLines(driver.LastOpenProblem());
    // The count is checked before the three lines are indexed. Each failure leaves with a code of
    // its own, since _exit passes nothing else back to the parent.
    if (lines.size() < 3) ::_exit(12);
    if (lines[0] != expected_first) ::_exit(13);
    if (lines[1] != "Members of the group dialout may use it; to become one: sudo usermod -aG dialout $USER") ::_exit(14);
    if (lines[2] != "The new group counts from the next login: log out and in again.") ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An exit code means something only after a normal exit; a child killed by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody; 11: it opened; 12-15: the lines "
                                       "differ (first expected: " << expected_first << ")";
}

}  // namespace
}  // namespace tvu::testing
