// The capture log a replay reads: a regular file of a bounded size only, refused before a byte
// is read when it is a device that never ends, a named pipe that would hold the open, or a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/capture_file.h"

namespace tvu::sim {
namespace {

class CaptureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tvu-capture-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

std::string Refusal(const std::string& path, std::size_t max_bytes = kMaxCaptureLogBytes) {
  try {
    ReadCaptureFile(path, {}, max_bytes);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

TEST_F(CaptureFile, WhatIsNoRegularFileIsRefusedBeforeAByteIsRead) {
  const std::string fifo = Path("Capture.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero grew the replay's memory without end; the named pipe held the open.
  EXPECT_EQ(Refusal("/dev/zero"), "/dev/zero: is a device, not a capture log");
  EXPECT_EQ(Refusal(fifo), fifo + ": is a named pipe (FIFO), not a capture log");
  EXPECT_EQ(Refusal(dir_.string()), dir_.string() + ": is a folder, not a capture log");
}

TEST_F(CaptureFile, ALogOverTheLimitIsRefusedAndOneWithinItIsReadWhole) {
  const std::string log = Path("Capture.txt");
  std::ofstream(log, std::ios::binary) << std::string(3 << 20, 'x');
  EXPECT_EQ(Refusal(log, std::size_t{2} << 20), log + ": is more than 2 MiB, more than a capture log can be");
  EXPECT_EQ(ReadCaptureFile(log).size(), std::size_t{3} << 20);
}

TEST_F(CaptureFile, TheReadingEndsWhenItIsAskedToStop) {
  const std::string log = Path("Capture.txt");
  std::ofstream(log, std::ios::binary) << "[start]\r\n";
  EXPECT_THROW(ReadCaptureFile(log, [] { return true; }), CaptureReadStopped);
}

}  // namespace
}  // namespace tvu::sim
