#pragma once
// The file chooser Form2: a modal dialog over the TForm2 logic. Every control is a view of its
// model; the operator's actions go to TForm2's handlers and link methods, and the dialog closes
// as soon as TForm2 has set its ModalResult.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tform2.h"
#include "qt/control_views.h"
#include "qt/design_scale.h"

class QPushButton;
class QLineEdit;
class QListWidget;
class QComboBox;
class QLabel;

namespace tvu::gui {

class Form2Dialog final : public QDialog {
 public:
  // `report_error` shows an error the logic raised (a settings file that cannot be written, a
  // directory that cannot be entered).
  Form2Dialog(TForm2& form, std::function<void(const std::string&)> report_error, QWidget* parent = nullptr);
  ~Form2Dialog() override;

  // Shows the dialog modally at `scale` and returns when TForm2 has chosen a ModalResult.
  void Exec(const DesignScale& scale);
  void Render();

  // Controls, for tests and screenshots.
  QLineEdit* FileNameBox() const;
  QListWidget* FileList() const;
  QListWidget* DirectoryList() const;
  QComboBox* FilterBox() const;
  QComboBox* DriveBox() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QLabel* CurrentDirectoryLabel() const;

  void reject() override;  // Esc and the window's close box: as Cancel

 private:
  // Runs an action of the logic, reports what it raised and closes when a result is set.
  void Act(const std::function<void()>& action);
  std::vector<std::string> DirectoryItems() const;
  void OpenDirectoryItem(int row);

  TForm2& form_;
  std::function<void(const std::string&)> report_error_;
  DesignScale scale_;
  std::vector<std::unique_ptr<ControlView>> views_;
  GroupBoxView* group_ = nullptr;
  EditView* name_box_ = nullptr;
  ListView* file_list_ = nullptr;
  ListView* dir_list_ = nullptr;
  ComboView* filter_ = nullptr;
  ComboView* drive_ = nullptr;
  ButtonView* ok_ = nullptr;
  ButtonView* cancel_ = nullptr;
  LabelView* cur_dir_ = nullptr;
  bool rescaled_ = true;
};

}  // namespace tvu::gui
