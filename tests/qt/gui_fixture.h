#pragma once
// The desktop program in a test: temporary home, settings and data directories, a virtual unit
// on a pseudo-terminal (no pacing, so runs are quick) as COM1, and the window shown on the
// offscreen platform. Error boxes are recorded instead of shown.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/gui_program.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace tvu::gui {
class Form1Window;
class Form2Dialog;
}

namespace tvu::gui_test {

// Writes an Intel HEX file of `blocks` 128-byte records of varied data from address 0 (16-byte
// data records), and returns the bytes it holds.
std::vector<std::uint8_t> WriteHexFile(const std::string& path, int blocks, std::uint32_t seed = 7);

class GuiFixture {
 public:
  // `fast`: the program is started with --fast.
  explicit GuiFixture(bool jumpers_fitted = false, bool fast = false);
  ~GuiFixture();

  gui::GuiProgram& program() { return *program_; }
  gui::Form1Window& window();
  TForm1& form() { return program_->form(); }
  gui::Form2Dialog& chooser();

  // Starts the program as an operator does: the window is shown and its start-up runs.
  bool Start();
  // Starts a second run of the program in the same directories (the first is ended).
  bool Restart();
  // Makes the program again with --record `path` and --on-record `hook` (before Start).
  void UseRecord(const std::string& path, const std::string& hook = {});
  // Makes the program again with --reconnect-within `seconds` (before Start).
  void UseReconnect(int seconds);
  // Makes the program again with the options `set` changes (before Start).
  void UseOptions(std::function<void(gui::GuiOptions&)> set);

  QPushButton* Button(const std::string& name);
  QLabel* Label(const std::string& name);
  QWidget* Widget(const std::string& name);
  // Clicks a button of the window with the mouse; false when it is not there or not shown.
  bool Click(const std::string& name);

  // Runs `act` inside the file chooser once it is open (it is modal), then clicks
  // "Choose File". `act` must close the dialog. Returns what `act` reported ("" for fine).
  std::string ChooseWith(const std::function<std::string(gui::Form2Dialog&)>& act);

  QString home() const { return root_.filePath("home"); }
  QString firmware_dir() const { return root_.filePath("home/Firmware"); }
  QString data_dir() const { return root_.filePath("data"); }
  QString settings_dir() const { return root_.filePath("config/tvuflash"); }

  std::vector<std::string> errors;

 private:
  void Make();
  QTemporaryDir root_;
  bool jumpers_;
  bool fast_;
  std::string record_;
  std::string hook_;
  int reconnect_ = 0;
  std::function<void(gui::GuiOptions&)> set_options_;
  QString old_cwd_;
  std::vector<std::pair<const char*, QByteArray>> old_env_;
  std::unique_ptr<gui::GuiProgram> program_;
};

// The text of a memo widget's lines.
QStringList MemoLines(QWidget* memo);
// Double clicks / clicks the entry with this text in a list widget; false when it is not listed.
bool DoubleClickItem(QListWidget* list, const QString& text);
bool ClickItem(QListWidget* list, const QString& text);

}  // namespace tvu::gui_test
