/*
 * Both overloads end in RecordSummary::ToFigures; a RecordSet is first fed to a summary unit by
 * unit.
 */
#include "report/report_figures.h"

namespace tvu::report {

Figures ComputeFigures(const RecordSet& records) {
  // False keeps r.port as recorded, with no host put before it.
  RecordSummary summary(false);
  for (const UnitRecord& r : records.units) summary.Add(r);
  Figures f = ComputeFigures(summary);
  f.bad_line_count = records.bad_line_count;
  f.bad_lines = records.bad_lines;
  return f;
}

Figures ComputeFigures(const RecordSummary& records) { return records.ToFigures(); }

}  // namespace tvu::report
