/*
 * Puts a modal Qt dialog on top of the TForm2 logic. The constructor makes a view for each control
 * model, and Render() copies the models into the widgets. Most user actions pass through Act(),
 * which runs the logic, reports a raised exception, renders again and ends the dialog once
 * ModalResult is set. Exec() prepares the form, draws it and then enters the modal loop, so the
 * models must be up to date before the widgets appear.
 */
#include "qt/form2_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <exception>

#include "app/tform1.h"
#include "qt/system_drives.h"

namespace tvu::gui {
namespace {

// The directory list shows ".." (the way up) above the sub-directories.
constexpr const char* kParentEntry = "..";

}  // namespace

// The dialog keeps a reference to `form`, so the form must outlive it. The group box is built
// first because its widget is the parent of the controls inside it; the two buttons sit on the
// dialog itself.
Form2Dialog::Form2Dialog(TForm2& form, std::function<void(const std::string&)> report_error, QWidget* parent)
    : QDialog(parent), form_(form), report_error_(std::move(report_error)) {
  setObjectName("Form2");
  setWindowTitle(QString::fromStdString(form_.Caption));
  setModal(true);

  auto add = [this](auto view) {
    // The raw pointer is taken before the move and stays valid for the dialog's life: when views_
    // grows, the unique_ptrs move but the views they own do not.
    auto* raw = view.get();
    views_.push_back(std::move(view));
    return raw;
  };
  group_ = add(std::make_unique<GroupBoxView>(form_.GroupBox1, this));
  QWidget* g = group_->box();
  add(std::make_unique<LabelView>(form_.Label4, g));
  name_box_ = add(std::make_unique<EditView>(form_.FileNameBox, g, [this] { Render(); }));
  file_list_ = add(std::make_unique<ListView>(
      form_.FileListBox1, g, [this] { return form_.FileListBox1.items; }, [this] { return form_.FileListBox1.item_index; },
      [this](int row) {
        // A negative row means no selection and is ignored. at() throws if the row is beyond the
        // model's items, and Act() turns that into an error report.
        if (row >= 0) Act([this, row] { form_.SelectFile(form_.FileListBox1.items.at(static_cast<std::size_t>(row))); });
      },
      [this](int row) {
        if (row < 0) return;
        Act([this, row] {
          // The double click selects the file under the pointer first, then acts as OK.
          form_.SelectFile(form_.FileListBox1.items.at(static_cast<std::size_t>(row)));
          form_.FileListBox1DblClick();
        });
      }));
  add(std::make_unique<LabelView>(form_.Label2, g));
  cur_dir_ = add(std::make_unique<LabelView>(form_.CurDirLbl, g));
  // The label may grow up to 8 design units short of the group's right edge: in a group 400 wide
  // with the label at 250, the limit is 142.
  cur_dir_->SetAutoWidthLimit(form_.GroupBox1.place.width - form_.CurDirLbl.place.left - 8);
  // The null argument stands where the file list passes its selection handler, so selecting a
  // directory row does not reach the logic; the last handler opens it.
  dir_list_ = add(std::make_unique<ListView>(
      form_.DirectoryListBox1, g, [this] { return DirectoryItems(); }, [] { return -1; }, nullptr,
      [this](int row) { OpenDirectoryItem(row); }));
  add(std::make_unique<LabelView>(form_.Label6, g));
  add(std::make_unique<LabelView>(form_.Label1, g));
  drive_ = add(std::make_unique<ComboView>(form_.DriveComboBox1, g, false, [this](int index) {
    const auto& items = form_.DriveComboBox1.items;
    // The empty-text check comes before [0], which picks the drive letter: an entry "c:" passes
    // 'c' to SetDrive().
    if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[index].empty()) return;
    Act([this, letter = items[static_cast<std::size_t>(index)][0]] { form_.SetDrive(letter); });
  }));
  add(std::make_unique<LabelView>(form_.Label5, g));
  filter_ = add(std::make_unique<ComboView>(form_.FilterComboBox1, g, false,
                                            [this](int index) { Act([this, index] { form_.SelectFilterIndex(index); }); }));
  ok_ = add(std::make_unique<ButtonView>(form_.BtnOK, this, [this] { Act([this] { form_.BtnOKClick(); }); }));
  cancel_ = add(std::make_unique<ButtonView>(form_.BtnCancel, this, [this] { Act([this] { form_.BtnCancelClick(); }); }));
  // Enter presses OK while it is shown; Esc is Cancel (reject()).
  ok_->button()->setDefault(true);

  // The drive selector lists the drives the system has (none without drive letters).
  for (const std::string& drive : SystemDrives()) form_.DriveComboBox1.items.push_back(drive);
}

Form2Dialog::~Form2Dialog() = default;

// The list view and OpenDirectoryItem() both use this order, so a row number means the same entry
// in both. The ".." row appears only when the directory has parents.
std::vector<std::string> Form2Dialog::DirectoryItems() const {
  std::vector<std::string> items;
  if (!form_.DirectoryListBox1.parents.empty()) items.emplace_back(kParentEntry);
  for (const auto& d : form_.DirectoryListBox1.subdirectories) items.push_back(d);
  return items;
}

void Form2Dialog::OpenDirectoryItem(int row) {
  const std::vector<std::string> items = DirectoryItems();
  if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return;
  const TDirectoryListBox& d = form_.DirectoryListBox1;
  // The ".." row leads to the last entry of parents; another row is joined to the current
  // directory, so "fw" under "/data" gives "/data/fw".
  const std::string target = items[static_cast<std::size_t>(row)] == kParentEntry && !d.parents.empty()
                                 ? d.parents.back()
                                 : (QDir(QString::fromStdString(d.directory))
                                        .filePath(QString::fromStdString(items[static_cast<std::size_t>(row)])))
                                       .toStdString();
  Act([this, target] { form_.OpenDirectory(target); });
}

// Rendering also follows a failed action, so the widgets show whatever state the logic was left
// in. done() comes last, after the final result has been drawn.
void Form2Dialog::Act(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    if (report_error_) report_error_(e.what());
  }
  Render();
  if (form_.ModalResult != kModalNone) done(form_.ModalResult);
}

// Replaces the base class's plain rejection, so the dialog ends with the result the logic chose
// for Cancel.
void Form2Dialog::reject() {
  form_.BtnCancelClick();
  done(form_.ModalResult);
}

void Form2Dialog::Exec(const DesignScale& scale) {
  // The flag is only raised here, never lowered, so a change of scale stays pending until Render()
  // has applied it.
  if (!(scale == scale_)) rescaled_ = true;
  scale_ = scale;
  form_.Show();
  Render();
  // A result already set after Show() means there is nothing to ask, and the modal loop is not
  // entered.
  if (form_.ModalResult != kModalNone) return;
  exec();
  // Closed some other way than through the logic (the program ending): no choice.
  if (form_.ModalResult == kModalNone) form_.BtnCancelClick();
}

void Form2Dialog::Render() {
  // The flag starts true, so the first call sets size and font; later calls skip that work until
  // Exec() brings another scale.
  const bool rescaled = rescaled_;
  rescaled_ = false;
  if (rescaled) {
    setFixedSize(scale_.Px(form_.place.width), scale_.Px(form_.place.height));
    setFont(scale_.WindowFont());
  }
  for (auto& view : views_) view->Render(scale_, rescaled);
}

QLineEdit* Form2Dialog::FileNameBox() const { return name_box_->edit(); }
QListWidget* Form2Dialog::FileList() const { return file_list_->list(); }
QListWidget* Form2Dialog::DirectoryList() const { return dir_list_->list(); }
QComboBox* Form2Dialog::FilterBox() const { return filter_->combo(); }
QComboBox* Form2Dialog::DriveBox() const { return drive_->combo(); }
QPushButton* Form2Dialog::OkButton() const { return ok_->button(); }
QPushButton* Form2Dialog::CancelButton() const { return cancel_->button(); }
QLabel* Form2Dialog::CurrentDirectoryLabel() const { return cur_dir_->label(); }

}  // namespace tvu::gui
