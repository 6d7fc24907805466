#pragma once
// A TSerial on the test driver, with its message boxes collected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_comm_driver.h"
#include "serial/tserial.h"

namespace tvu::testing {

inline const std::string STX = "\x02";
inline const std::string ETX = "\x03";

class SerialFixture : public ::testing::Test {
 protected:
  TestCommDriver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });

  // Open at 8 data bits (what the program uses) and forget the calls the opening made.
  void OpenPort() {
    serial->SetDataBits(d8bit);
    serial->SetOpen(true);
    ASSERT_TRUE(serial->Open());
    driver.ClearCalls();
  }

  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& c : driver.calls) ops.push_back(c.op);
    return ops;
  }

  static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

}  // namespace tvu::testing
