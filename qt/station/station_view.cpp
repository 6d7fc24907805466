#include "qt/station/station_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "qt/glyphs.h"
#include "qt/station/tile_grid.h"

namespace tvu::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kTileGap = 6;

// Places the tiles whenever the grid's area changes size.
class GridArea final : public QWidget {
 public:
  explicit GridArea(std::function<void()> relayout, QWidget* parent) : QWidget(parent), relayout_(std::move(relayout)) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    relayout_();
  }

 private:
  std::function<void()> relayout_;
};

}  // namespace

StationView::StationView(QWidget* parent)
    : QWidget(parent),
      header_(new QLabel(this)),
      figures_(new FiguresStrip(this)),
      start_(new QPushButton(QStringLiteral("Start station (F5)"), this)),
      stop_(new QPushButton(QStringLiteral("Stop station (Shift+F5)"), this)),
      profile_(new QPushButton(QStringLiteral("Open profile\u2026 (Ctrl+O)"), this)),
      baud_(new QComboBox(this)),
      fast_(new QCheckBox(QStringLiteral("Fast transfer"), this)),
      sound_(new QCheckBox(QStringLiteral("Sounds (F9)"), this)),
      controls_(new QWidget(this)),
      grid_(new GridArea([this] { LayoutTiles(); }, this)),
      notes_(new QLabel(this)),
      sounds_(this) {
  setObjectName("StationWindow");
  setWindowTitle(QStringLiteral("TVUflash station"));
  setWindowIcon(QIcon(kAppIconResource));
  header_->setObjectName("StationHeader");
  QFont big = header_->font();
  big.setPixelSize(20);
  big.setBold(true);
  header_->setFont(big);
  start_->setObjectName("StationStart");
  stop_->setObjectName("StationStop");
  profile_->setObjectName("StationProfile");
  baud_->setObjectName("StationBaud");
  baud_->addItems({QStringLiteral("38400"), QStringLiteral("57600")});
  fast_->setObjectName("StationFast");
  sound_->setObjectName("StationSounds");
  sound_->setChecked(true);
  notes_->setObjectName("StationNotes");
  grid_->setObjectName("StationTiles");
  for (QWidget* w : {static_cast<QWidget*>(start_), static_cast<QWidget*>(stop_), static_cast<QWidget*>(profile_),
                     static_cast<QWidget*>(baud_), static_cast<QWidget*>(fast_), static_cast<QWidget*>(sound_)}) {
    // The keys act from anywhere; Tab goes round the tiles, where the scanner types.
    w->setFocusPolicy(Qt::NoFocus);
  }

  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(start_);
  row->addWidget(stop_);
  row->addSpacing(16);
  row->addWidget(profile_);
  row->addWidget(new QLabel(QStringLiteral("Baud"), controls_));
  row->addWidget(baud_);
  row->addWidget(fast_);
  row->addWidget(sound_);
  row->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);
  layout->addWidget(header_);
  layout->addWidget(figures_);
  layout->addWidget(controls_);
  layout->addWidget(grid_, 1);
  layout->addWidget(notes_);

  connect(start_, &QPushButton::clicked, this, [this] {
    if (!running_ && on_start) on_start();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (running_ && on_stop) on_stop();
  });
  connect(profile_, &QPushButton::clicked, this, [this] { ChooseProfile(); });
  connect(sound_, &QCheckBox::toggled, this, [this](bool on) { sounds_.SetEnabled(on); });

  auto key = [this](const QKeySequence& k, std::function<void()> act) {
    auto* s = new QShortcut(k, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(act));
  };
  key(QKeySequence(Qt::Key_F5), [this] { start_->click(); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { stop_->click(); });
  key(QKeySequence(Qt::Key_F8), [this] { StopFocusedPort(); });
  key(QKeySequence(Qt::Key_F9), [this] {
    if (sound_->isEnabled() && !locked_) sound_->toggle();
  });
  key(QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
    if (profile_->isVisible() && profile_->isEnabled()) ChooseProfile();
  });
  key(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
  key(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { MoveFocus(1, 0); });
  key(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { MoveFocus(-1, 0); });
  key(QKeySequence(Qt::ALT | Qt::Key_Down), [this] { MoveFocus(0, 1); });
  key(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { MoveFocus(0, -1); });

  // The focused tile (where F8 and the scanner act) is outlined.
  focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
    const int focused = FocusedTile();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      tiles_[i]->SetFocused(static_cast<int>(i) == focused);
    }
  });

  SetRunning(false);
  resize(1366, 768);
}

StationView::~StationView() {
  // The tiles go with the view: no focus change may reach it meanwhile.
  disconnect(focus_watch_);
  tiles_.clear();
}

void StationView::SetPorts(const std::vector<std::string>& labels) {
  std::vector<PortTile*> old;
  old.swap(tiles_);
  for (PortTile* t : old) delete t;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* tile = new PortTile(grid_);
    tile->setObjectName(Q("PortTile" + std::to_string(i + 1)));
    PortStatus waiting;
    waiting.label = labels[i];
    tile->Show(waiting);
    tile->ShowSerialField(serials_);
    tile->on_stop = [this, i] {
      if (on_stop_port) on_stop_port(i);
    };
    tile->on_serial = [this, i](const std::string& s) {
      if (on_serial) on_serial(i, s);
    };
    tiles_.push_back(tile);
    tile->show();
  }
  for (std::size_t i = 1; i < tiles_.size(); ++i) setTabOrder(tiles_[i - 1], tiles_[i]);
  LayoutTiles();
  if (!tiles_.empty()) tiles_.front()->setFocus(Qt::OtherFocusReason);
}

void StationView::SetHeader(const std::string& text) { header_->setText(Q(text)); }

void StationView::SetLocked(bool locked) {
  locked_ = locked;
  // Production mode: what the run is set up with is the profile's, not the operator's.
  for (QWidget* w : controls_->findChildren<QWidget*>()) {
    if (w != start_ && w != stop_) w->setVisible(!locked);
  }
}

void StationView::SetSerialsWanted(bool wanted) {
  serials_ = wanted;
  for (PortTile* t : tiles_) t->ShowSerialField(wanted);
}

void StationView::SetRunning(bool running) {
  running_ = running;
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  // What the run is set up with does not change under it.
  profile_->setEnabled(!running);
  baud_->setEnabled(!running);
  fast_->setEnabled(!running);
}

void StationView::SetRunChoices(int baud, bool fast) {
  baud_->setCurrentText(QString::number(baud));
  fast_->setChecked(fast);
}

int StationView::baud() const { return baud_->currentText().toInt(); }

bool StationView::fast() const { return fast_->isChecked(); }

void StationView::ShowPort(std::size_t index, const PortStatus& port) {
  if (index < tiles_.size()) tiles_[index]->Show(port);
}

void StationView::UnitEnded(std::size_t index, bool passed, const std::string& result_line) {
  if (index < tiles_.size()) tiles_[index]->SetWhy(passed ? std::string() : result_line);
  if (passed) {
    sounds_.Pass();
  } else {
    sounds_.Fail();
  }
}

void StationView::ShowFigures(const FigureValues& v) { figures_->Show(v); }

void StationView::Note(const std::string& text) {
  notes_->setToolTip(Q(text));
  notes_->setText(QFontMetrics(notes_->font()).elidedText(Q(text), Qt::ElideRight, std::max(100, notes_->width())));
}

int StationView::FocusedTile() const {
  const QWidget* f = QApplication::focusWidget();
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    if (f != nullptr && (f == tiles_[i] || tiles_[i]->isAncestorOf(f))) return static_cast<int>(i);
  }
  return -1;
}

void StationView::LayoutTiles() {
  const std::vector<QRect> places = TilePlaces(static_cast<int>(tiles_.size()), grid_->rect(), kTileGap);
  for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setGeometry(places[i]);
}

void StationView::MoveFocus(int columns_step, int rows_step) {
  if (tiles_.empty()) return;
  const int n = static_cast<int>(tiles_.size());
  const TileGrid g = GridFor(n, grid_->width(), grid_->height());
  int at = std::max(0, FocusedTile());
  at += columns_step + rows_step * g.columns;
  if (at < 0 || at >= n) return;
  tiles_[static_cast<std::size_t>(at)]->setFocus(Qt::ShortcutFocusReason);
}

void StationView::StopFocusedPort() {
  const int at = FocusedTile();
  if (at >= 0 && running_ && on_stop_port) on_stop_port(static_cast<std::size_t>(at));
}

void StationView::ChooseProfile() {
  if (locked_ || running_) return;
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Station profile"), QString(),
                                                    QStringLiteral("Station profiles (*.json);;All files (*)"));
  if (!path.isEmpty() && on_open_profile) on_open_profile(path.toStdString());
}

void StationView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutTiles();
}

void StationView::closeEvent(QCloseEvent* e) {
  if (running_) {
    const std::string question = "The station is running. Stop every port and close?";
    // No is the default: a key pressed by chance must not stop a line.
    const bool yes = question_box ? question_box(question)
                                  : QMessageBox::warning(this, QStringLiteral("TVUflash station"), Q(question),
                                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (!yes) {
      e->ignore();
      return;
    }
  }
  if (on_closed) on_closed();
  e->accept();
}

}  // namespace tvu::gui
