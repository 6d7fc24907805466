/*
 * Runs the window program against a throwaway directory tree and a simulated unit, and works it
 * with mouse events. The constructor points the environment at that tree before it builds the
 * program, and each change of options stores its choice, destroys the program and builds it anew,
 * so earlier choices carry over. A program built that way has not been started, so option changes
 * come before the start. Environment and working directory belong to the whole process and are put
 * back at the end.
 */
#include "tests/qt/gui_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"

namespace tvu::gui_test {

std::vector<std::uint8_t> WriteHexFile(const std::string& path, int blocks, std::uint32_t seed) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(blocks) * 128);
  std::uint32_t x = seed;
  for (auto& b : data) {
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each run; the byte
    // comes from bits 16 to 23, as the low bits of such a generator repeat after short cycles.
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  // No offset's upper half equals this start value, so an extended address record comes first even
  // for address 0, and another at each 64 KiB boundary.
  std::uint32_t upper = 0xFFFFFFFF;
  for (std::size_t off = 0; off < data.size(); off += 16) {
    if ((off >> 16) != upper) {
      upper = static_cast<std::uint32_t>(off >> 16);
      // Length 2, type 4 and the two address bytes; for upper 1 the sum is 7 and the checksum F9,
      // giving :020000040001F9. The outer mask turns 100 into 00 when the sum is a multiple of
      // 256.
      const unsigned sum = 2 + 4 + (upper >> 8) + (upper & 0xFF);
      std::fprintf(f, ":02000004%04X%02X\r\n", upper, (0x100 - (sum & 0xFF)) & 0xFF);
    }
    const unsigned address = off & 0xFFFF;
    unsigned sum = 16 + (address >> 8) + (address & 0xFF);
    std::fprintf(f, ":10%04X00", address);
    for (std::size_t i = 0; i < 16; ++i) {
      std::fprintf(f, "%02X", data[off + i]);
      sum += data[off + i];
    }
    std::fprintf(f, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  }
  std::fprintf(f, ":00000001FF\r\n");
  std::fclose(f);
  return data;
}

GuiFixture::GuiFixture(bool jumpers_fitted, bool fast)
    : jumpers_(jumpers_fitted), fast_(fast), old_cwd_(QDir::currentPath()) {
  QDir(root_.path()).mkpath("home/Firmware");
  QDir(root_.path()).mkpath("data");
  QDir(root_.path()).mkpath("config");
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TVUFLASH_DATA_DIR", "TVUFLASH_COM1"}) {
    // An unset variable is kept as a null value, apart from one set to an empty string, so the
    // destructor can unset it again.
    old_env_.emplace_back(name, qgetenv(name));
  }
  qputenv("HOME", home().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", root_.filePath("config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", root_.filePath("xdg-data").toLocal8Bit());
  qunsetenv("TVUFLASH_DATA_DIR");
  qunsetenv("TVUFLASH_COM1");
  Make();
}

GuiFixture::~GuiFixture() {
  // The program goes first, while its directories and environment still stand; the temporary tree
  // is removed after this body, when the process has left it.
  program_.reset();
  QDir::setCurrent(old_cwd_);
  for (const auto& [name, value] : old_env_) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
}

void GuiFixture::Make() {
  gui::GuiOptions o;
  o.data_dir = data_dir().toStdString();
  o.settings_dir = settings_dir().toStdString();
  o.simulate = true;
  o.simulate_jumpers = jumpers_;
  o.sim_pacing = false;
  o.fast_transfer = fast_;
  o.record = record_;
  o.on_record = hook_;
  o.reconnect_within = reconnect_;
  o.program_path = root_.filePath("bin/tvuflash-gui").toStdString();
  // Runs after the stored choices are filled in, so it has the last word on each field.
  if (set_options_) set_options_(o);
  program_ = std::make_unique<gui::GuiProgram>(o);
  program_->window().error_box = [this](const std::string& m) { errors.push_back(m); };
}

gui::Form1Window& GuiFixture::window() { return program_->window(); }

gui::Form2Dialog& GuiFixture::chooser() { return window().file_chooser(); }

bool GuiFixture::Start() {
  window().show();
  return QTest::qWaitFor([this] { return window().timer().isActive(); }, 5000);
}

void GuiFixture::UseRecord(const std::string& path, const std::string& hook) {
  record_ = path;
  hook_ = hook;
  program_.reset();
  Make();
}

void GuiFixture::UseReconnect(int seconds) {
  reconnect_ = seconds;
  program_.reset();
  Make();
}

void GuiFixture::UseOptions(std::function<void(gui::GuiOptions&)> set) {
  set_options_ = std::move(set);
  program_.reset();
  Make();
}

bool GuiFixture::Restart() {
  program_.reset();
  Make();
  return Start();
}

QPushButton* GuiFixture::Button(const std::string& name) { return window().Button(name); }
QLabel* GuiFixture::Label(const std::string& name) { return window().Label(name); }
QWidget* GuiFixture::Widget(const std::string& name) { return window().Widget(name); }

bool GuiFixture::Click(const std::string& name) {
  QPushButton* b = Button(name);
  if (b == nullptr || !b->isVisible()) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

std::string GuiFixture::ChooseWith(const std::function<std::string(gui::Form2Dialog&)>& act) {
  std::string report = "the file chooser did not open";
  // Queued before the click because the click does not return while the modal dialog is open; the
  // dialog's event loop runs this.
  QTimer::singleShot(0, &window(), [this, act, &report] {
    gui::Form2Dialog& d = chooser();
    if (!d.isVisible() || QApplication::activeModalWidget() != &d) {
      report = "the file chooser is not the modal window";
      d.reject();
      return;
    }
    report = act(d);
    if (d.isVisible()) {
      report += " (the dialog stayed open)";
      d.reject();
    }
  });
  if (!Click("BtnChooseFile")) return "Choose File is not shown";
  return report;
}

QStringList MemoLines(QWidget* memo) {
  auto* edit = qobject_cast<QPlainTextEdit*>(memo);
  if (edit == nullptr) return {};
  return edit->toPlainText().split('\n');
}

static QListWidgetItem* Find(QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  return items.isEmpty() ? nullptr : items.first();
}

bool DoubleClickItem(QListWidget* list, const QString& text) {
  QListWidgetItem* item = Find(list, text);
  if (item == nullptr) return false;
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  return true;
}

bool ClickItem(QListWidget* list, const QString& text) {
  QListWidgetItem* item = Find(list, text);
  if (item == nullptr) return false;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  return true;
}

}  // namespace tvu::gui_test
