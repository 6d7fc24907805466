#pragma once
// A pseudo-terminal pair a test makes for itself: the program opens the slave side as its port,
// the test plays the far end of the line on the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvu::testing {

class PtyPair {
 public:
  using Bytes = std::vector<std::uint8_t>;
  PtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_path_ = name;
  }
  ~PtyPair() { Close(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // The far side goes away: the program's side of the line hangs up.
  void Close() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
  }
  bool ok() const { return !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }
  void Write(const Bytes& b) const { ASSERT_EQ(::write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  void ReadInto(Bytes& into) const {
    std::uint8_t buf[512];
    for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) into.insert(into.end(), buf, buf + n);
  }
  speed_t SlaveSpeed() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return ::cfgetospeed(&t);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace tvu::testing
