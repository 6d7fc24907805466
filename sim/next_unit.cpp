/*
 * Restarts a quiet-time wait whenever the unit's phase or answer counts change, and reports due
 * once that wait passes with the run ended.
 */
#include "sim/next_unit.h"

namespace tvu::sim {

bool NextUnit::Due(const VirtualUnit& unit) {
  const UnitStats& st = unit.stats();
  const Said now{unit.phase(), st.power_cycles, st.uploads_done, st.uploads_failed, st.swr_queries, st.fcs_queries};
  if (now.power_cycles != said_.power_cycles) failed_at_power_up_ = st.uploads_failed;
  // Compared before said_ is overwritten below, which would hide the change.
  if (now.phase != said_.phase || now.power_cycles != said_.power_cycles) {
    fcs_at_phase_ = st.fcs_queries;
    garbled_at_phase_ = st.garbled_bytes_in;
  }
  // Garbled bytes are not part of Said, so they never restart the wait.
  if (!(now == said_)) {
    said_ = now;
    since_ms_ = unit.now_ms();
    return false;
  }
  return RunEnded(unit) && unit.now_ms() - since_ms_ >= after_ms_;
}

bool NextUnit::RunEnded(const VirtualUnit& unit) const {
  const UnitStats& st = unit.stats();
  switch (unit.phase()) {
    case Phase::Hung: return true;
    // With 2 failures at power-up, a third ends the run.
    case Phase::BootBlock: return st.uploads_failed > failed_at_power_up_;
    case Phase::Application: return st.fcs_queries > fcs_at_phase_ || st.garbled_bytes_in > garbled_at_phase_;
    default: return false;
  }
}

}  // namespace tvu::sim
