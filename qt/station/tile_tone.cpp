#include "qt/station/tile_tone.h"

namespace tvu::gui {

bool UnitInProgress(PortPhase phase) {
  switch (phase) {
    case PortPhase::Erasing:
    case PortPhase::Sending:
    case PortPhase::Closing:
    case PortPhase::Checking:
      return true;
    default:
      return false;
  }
}

TileTone ToneOf(const PortStatus& port) {
  if (UnitInProgress(port.phase)) return TileTone::Working;
  // A failure stays red on a suspect port too: the operator has to take that unit off first.
  if (!port.last_result.empty() && port.last_result != "success") return TileTone::Fail;
  if (port.check_cable) return TileTone::CheckCable;
  if (port.last_result == "success") return TileTone::Pass;
  return TileTone::Waiting;
}

QColor ToneColour(TileTone tone) {
  switch (tone) {
    case TileTone::Waiting: return QColor(0x8a, 0x8a, 0x8a);
    case TileTone::Working: return QColor(0x1f, 0x5f, 0xd0);
    case TileTone::Pass: return QColor(0x1e, 0x8e, 0x3e);
    case TileTone::Fail: return QColor(0xc6, 0x28, 0x28);
    case TileTone::CheckCable: return QColor(0xf0, 0x9a, 0x00);
  }
  return Qt::gray;
}

QString ToneWord(TileTone tone) {
  switch (tone) {
    case TileTone::Waiting: return QStringLiteral("WAITING");
    case TileTone::Working: return QStringLiteral("WORKING");
    case TileTone::Pass: return QStringLiteral("PASS");
    case TileTone::Fail: return QStringLiteral("FAIL");
    case TileTone::CheckCable: return QStringLiteral("CHECK CABLE");
  }
  return {};
}

QString PhaseWords(PortPhase phase) {
  switch (phase) {
    case PortPhase::Opening: return QStringLiteral("opening the port");
    case PortPhase::Serial: return QStringLiteral("scan the unit's serial number");
    case PortPhase::Waiting: return QStringLiteral("waiting for a unit");
    case PortPhase::Erasing: return QStringLiteral("erasing the flash");
    case PortPhase::Sending: return QStringLiteral("sending blocks");
    case PortPhase::Closing: return QStringLiteral("finishing the upload");
    case PortPhase::Checking: return QStringLiteral("checking the flash");
    case PortPhase::Reopening: return QStringLiteral("port lost, trying again");
    case PortPhase::Done: return QStringLiteral("done");
  }
  return {};
}

}  // namespace tvu::gui
