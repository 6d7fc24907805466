#pragma once
// The local clock: the time of day as a fraction of a day (for StartTime and the elapsed
// times) and the locale's long time text (for the capture log). Tests inject their own.
#include <string>

namespace tvu {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time of day in days: 0.5 is noon.
  virtual double TimeOfDay() = 0;
  // The current local time in the user's locale time format (%X).
  virtual std::string TimeText() = 0;
  // Seconds from some fixed point, never going back (midnight, a change of the time of day or
  // of summer time do not move it): for measuring how long something lasts.
  virtual double SteadySeconds() = 0;
};

class SystemClock : public Clock {
 public:
  double TimeOfDay() override;
  std::string TimeText() override;
  double SteadySeconds() override;
};

// A clock that only moves when told to; for tests and the deterministic simulation.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double time_of_day = 0.5) : t_(time_of_day) {}
  double TimeOfDay() override { return t_; }
  std::string TimeText() override;
  double SteadySeconds() override { return steady_; }
  // Sets the time of day only: the steady seconds stay where they are.
  void Set(double time_of_day) { t_ = time_of_day; }
  void AdvanceSeconds(double s) {
    t_ += s / 86400.0;
    steady_ += s;
  }
  // Moves the steady seconds only, for tests that set the time of day themselves.
  void AdvanceSteadySeconds(double s) { steady_ += s; }

 private:
  double t_;
  double steady_ = 0;
};

}  // namespace tvu
