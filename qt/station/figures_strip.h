#pragma once
// The station's figures above the tiles, live: units, units per hour over the last ten and since
// the start, the first-pass yield, the ports flagged for their cable, records written and, when
// the records go on to a server, the records still waiting for it.
#include <QFrame>
#include <string>
#include <vector>

class QLabel;

namespace tvu::gui {

struct FigureValues {
  int units = 0;
  double per_hour_last_ten = 0;
  double per_hour = 0;
  double first_pass_yield = 0;        // percent
  std::vector<std::string> flagged;   // the ports' labels
  int records_written = 0;            // below 0: no record file
  int records_waiting = -1;           // below 0: the records go nowhere else (hidden)
};

class FiguresStrip final : public QFrame {
 public:
  explicit FiguresStrip(QWidget* parent = nullptr);
  void Show(const FigureValues& v);

  QLabel* units() const { return values_[0]; }
  QLabel* last_ten() const { return values_[1]; }
  QLabel* since_start() const { return values_[2]; }
  QLabel* yield() const { return values_[3]; }
  QLabel* flagged() const { return values_[4]; }
  QLabel* written() const { return values_[5]; }
  QLabel* waiting() const { return values_[6]; }

 private:
  std::vector<QLabel*> values_;
  std::vector<QWidget*> cells_;
};

}  // namespace tvu::gui
