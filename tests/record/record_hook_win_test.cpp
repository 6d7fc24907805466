// --on-record on Windows: what the hook starts in the background (`start /b`) is in the hook's
// job and ends with it, and does not outlive the program. The background command writes a file
// about two seconds after it starts (ping stands for a slow tool): a process ended with the hook
// never writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "record/record_hook.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

constexpr const char* kLateWriter = "start /b cmd /c \"ping -n 3 127.0.0.1 > nul & echo late > late.txt\"";

class WinHooks : public ::testing::Test {
 protected:
  RecordHook Hook(const std::string& command, double seconds) {
    return RecordHook(command, seconds, "units.jsonl",
                      [this](const std::string& label, const std::string& why) { reports_.push_back(label + ": " + why); },
                      dir_.path());
  }
  // Well past the time the background command would take to write its file.
  bool LateFileWritten() const {
    for (int i = 0; i < 50; ++i) {
      if (std::filesystem::exists(dir_.File("late.txt"))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  testing::TempDir dir_;
  nlohmann::ordered_json record_ = {{"port", "COM3"}, {"result", "success"}};
  std::vector<std::string> reports_;
};

TEST_F(WinHooks, WhatAHookStartedInTheBackgroundEndsWithIt) {
  RecordHook hook = Hook(std::string(kLateWriter) + " & exit 0", 30);
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_FALSE(LateFileWritten()) << "the hook's background process outlived it";
}

TEST_F(WinHooks, AtItsLimitTheHookAndWhatItStartedAreStopped) {
  RecordHook hook = Hook(std::string(kLateWriter) + " & ping -n 60 127.0.0.1 > nul", 0.5);
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "COM3 unit 1: stopped after 0.5 s, its time limit (--on-record-timeout)");
  EXPECT_FALSE(LateFileWritten());
}

}  // namespace
}  // namespace tvu
