#pragma once
// The colour a port's tile shows, readable from across the bench: blue while a unit is being
// flashed, then the last unit's result (green passed, red failed) until the next unit answers,
// amber once the port's cable or adapter is suspect, grey before the first unit.
#include <QColor>
#include <QString>

#include "station/station_port.h"

namespace tvu::gui {

enum class TileTone { Waiting, Working, Pass, Fail, CheckCable };

// True while a unit is on the line and being flashed or checked.
bool UnitInProgress(PortPhase phase);

TileTone ToneOf(const PortStatus& port);
QColor ToneColour(TileTone tone);
// The big word of the tile: "PASS", "FAIL", "WORKING", "WAITING", "CHECK CABLE".
QString ToneWord(TileTone tone);
// The phase in words: "waiting for a unit", "sending blocks", ...
QString PhaseWords(PortPhase phase);

}  // namespace tvu::gui
