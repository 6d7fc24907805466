#pragma once
// The main window Form1: a view of TForm1's control models. Buttons call TForm1's handlers, a
// 50 ms timer calls Timer1Timer, and after every handler and tick Render() copies every model
// property into its widget. The controls keep their design places, scaled to fill the window.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "app/window/form1_view_core.h"
#include "qt/control_views.h"
#include "qt/design_scale.h"

class QLabel;
class QPushButton;

namespace tvu::gui {

class Form2Dialog;
class HelpWindow;

using PortDevice = tvu::PortDevice;

class Form1Window final : public QWidget {
 public:
  explicit Form1Window(TForm1& form, QWidget* parent = nullptr);
  ~Form1Window() override;

  // Copies every model property into its widget.
  void Render();

  // Shows an error in a modal message box (the window framework's error report). Tests replace it.
  std::function<void(const std::string& message)> error_box;
  // Shows a warning in a modal message box. Tests replace it.
  std::function<void(const std::string& message)> warning_box;
  // Asks a Yes/No question in a modal message box; true for Yes. Tests replace it.
  std::function<bool(const std::string& question)> question_box;
  // Runs once the window's start-up (FormActivate) is done, before the first tick.
  std::function<void()> on_activated;
  // The device of a COM port number, shown beside the port box. Unset: nothing is shown.
  std::function<PortDevice(int number)> describe_port;
  // Why the port did not open (the device tried, the system's reason, what to do): shown in the
  // error box after the window's own report when a run ends because the port did not open.
  std::function<std::vector<std::string>()> port_problem;
  // The records waiting for the factory's server, one line under the buttons; unset: none.
  std::function<std::string()> records_waiting;

  TForm1& form() { return form_; }
  // The view's shared part, for the checks the program's options ask for.
  Form1ViewCore& view_core() { return core_; }
  QTimer& timer() { return timer_; }
  // Made when first needed, not before the window's first frame.
  Form2Dialog& file_chooser();
  HelpWindow& help();
  const DesignScale& scale() const { return scale_; }

  // The widgets by the controls' names (nullptr for an unknown name).
  QWidget* Widget(const std::string& name) const;
  QPushButton* Button(const std::string& name) const;
  QLabel* Label(const std::string& name) const;
  // Where the capture log is written, shown under Label11 while capture is on.
  QLabel* CaptureWhereLabel() const;
  // The device of the selected COM port, beside the port box.
  QLabel* PortDeviceLabel() const;
  // The name of the file being sent, in the upload panel.
  QLabel* UploadFileLabel() const;
  // While a lost line is waited for (the progress line says so): Stop.
  QPushButton* LineStopButton() const;
  // In the window's top left corner: that COM1 is a virtual unit (--simulate); empty: hidden.
  void SetVirtualUnitNote(const std::string& text);
  QLabel* VirtualUnitLabel() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  class Builder;
  void BuildViews();
  void ShowError(const std::string& message);
  void ShowWarning(const std::string& message);
  bool AskYesNo(const std::string& question);
  void Relayout();
  void RenderCaptureTips();

  TForm1& form_;
  QWidget* canvas_;
  std::unique_ptr<Form2Dialog> form2_;
  HelpWindow* help_ = nullptr;
  QTimer timer_;
  Form1ViewCore core_;
  DesignScale scale_;
  bool rescaled_ = true;
  std::vector<std::unique_ptr<ControlView>> views_;
  std::map<std::string, ControlView*> by_name_;
  bool maximized_once_ = false;
  bool focus_given_ = false;
};

}  // namespace tvu::gui
