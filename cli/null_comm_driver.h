/*
 * Answers every driver call without touching hardware, so window logic can be built where no line
 * exists.
 */
#pragma once
// A driver without ports, for commands that need the window's logic but no line (convert).
#include "serial/comm_driver.h"

namespace tvu {

class NullCommDriver : public CommDriver {
 public:
  // Opening fails for every port, so no valid port id is ever handed out.
  std::int16_t OpenComm(const std::string&, std::uint16_t, std::uint16_t) override { return IE_HARDWARE; }
  std::int16_t SetCommState(const Dcb&) override { return IE_NOPEN; }
  void CloseComm(std::int16_t) override {}
  void FlushComm(std::int16_t, int) override {}
  std::int16_t GetCommError(std::int16_t, ComStat* stat) override {
    // The caller's status is cleared, so it reads as empty queues.
    if (stat != nullptr) *stat = ComStat{};
    return 0;
  }
  void SetCommEventMask(std::int16_t, std::uint16_t) override {}
  std::uint16_t GetCommEventMask(std::int16_t, std::uint16_t) override { return 0; }
  void EnableCommNotification(std::int16_t, CommNotifySink, std::int16_t, std::int16_t) override {}
  std::int16_t ReadComm(std::int16_t, std::uint8_t*, std::int16_t) override { return 0; }
  // Claims the full count, so no write looks cut short.
  std::int16_t WriteComm(std::int16_t, const std::uint8_t*, std::int16_t count) override { return count; }
};

}  // namespace tvu
