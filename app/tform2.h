#pragma once
// TForm2: the file chooser's logic without widgets. The operator picks the input file of a main
// upload here; the dialog remembers, across runs, the directory the file was chosen from
// (TVUflash.set). A view (the Qt dialog, the command line) shows the controls' models, forwards
// the operator's actions to the handlers and link methods below, and closes the dialog as soon
// as ModalResult is no longer 0.
//
// Like the old file-system controls, opening a directory makes it the process's current
// directory, so that the bare name in ChosenFileName is valid relative to it.
#include <string>
#include <vector>

#include "base/path_text.h"
#include "base/short_text.h"
#include "ui/controls.h"

namespace tvu {

// The file list: the files of its directory that match its mask, sorted.
struct TFileListBox : Control {
  std::string directory;
  std::string mask = "*.*";
  std::vector<std::string> items;   // bare names
  int item_index = -1;              // the selected file, -1 for none
  int item_height = 16;
};

// The directory list: the way down from the root to the current directory, then its
// sub-directories.
struct TDirectoryListBox : Control {
  std::string directory;                     // the current directory, absolute
  std::vector<std::string> parents;          // absolute paths from the root down to its parent
  std::vector<std::string> subdirectories;   // names, sorted
  int item_height = 16;
};

inline constexpr int kModalNone = 0;
inline constexpr int kModalOK = 1;
inline constexpr int kModalCancel = 2;

class TForm2 {
 public:
  // `settings_dir`: where TVUflash.set lives; empty for the per-user settings directory.
  explicit TForm2(const std::string& settings_dir = {});
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // --- the form ---
  std::string Caption = "Select a File Name";
  Place place{0, 0, 488, 364};   // left/top set by FormCreate; width x height of the client area

  // --- controls, in declaration order ---
  TGroupBox GroupBox1;
  TLabel Label1;       // "Drive:"
  TLabel Label2;       // "Directories:"
  TLabel CurDirLbl;    // the directory list's current directory
  TLabel Label4;       // "File Name:"
  TLabel Label5;       // "File Type:"
  TLabel Label6;       // "Double click to change directory"
  TFileListBox FileListBox1;
  TDirectoryListBox DirectoryListBox1;
  TComboBox DriveComboBox1;   // drives exist on Windows only; hidden elsewhere
  TEdit FileNameBox;          // raises FileNameBoxChange on every change of its text
  TComboBox FilterComboBox1;  // the descriptions of the type list
  TButton BtnCancel;
  TButton BtnOK;

  // The text of FileNameBox at the last press of OK.
  PathText ChosenFileName;
  // The directory ReadDataFilesDir returned when the dialog was created; not changed later.
  ShortText DataFilesDir;
  // Whether OK remembers the directory in TVUflash.set. The command line chooses its files by
  // full name and must leave the window's remembered directory alone.
  bool RememberDirectory = true;
  // kModalNone while the dialog is up; kModalOK (ChosenFileName names an existing file) or
  // kModalCancel once it is to close.
  int ModalResult = kModalNone;

  // --- handlers ---
  // Once, right after the main window is created: reads TVUflash.set and opens its directory.
  void FormCreate();
  // Throws FileError when TVUflash.set cannot be written (ModalResult is OK); writes nothing
  // when RememberDirectory is false.
  void BtnOKClick();
  // A file name is there to be taken: OK may be clicked.
  bool CanChoose() const { return BtnOK.visible; }
  void BtnCancelClick();
  // A double click on the file list (the view selects the file under the pointer first).
  void FileListBox1DblClick();
  void FileNameBoxChange();
  void SaveDataFilesDir();            // throws FileError
  std::string ReadDataFilesDir();     // throws FileError

  // --- what the file-system controls' links do, for the view to call ---
  // The type list "desc|mask|desc|mask|...": the first entry is selected and its mask applied.
  void SetFilter(const std::string& filter);
  // Selects a type-list entry and applies its mask; out of range is ignored.
  void SelectFilterIndex(int index);
  // A double click on a directory (absolute, or relative to the current directory): it becomes
  // the process's current directory and the lists are read anew. Throws FileError when it
  // cannot be entered (nothing changes then).
  void OpenDirectory(const std::string& path);
  // A click on a file of the list: selects it and writes its name into FileNameBox. A name
  // that is not in the list is ignored (false).
  bool SelectFile(const std::string& name);
  // Windows: a choice in the drive selector opens that drive's current directory. Elsewhere
  // there are no drives and this does nothing (false).
  bool SetDrive(char drive);
  // Before each modal showing: clears ModalResult and re-reads the listings of the directory
  // shown (files made since the last showing appear); the directory, the name box, the
  // selected type and BtnOK stay as the operator left them.
  void Show();

  // The mask of the selected type-list entry.
  const std::string& Mask() const { return FileListBox1.mask; }
  // Path of TVUflash.set.
  const std::string& SettingsFile() const { return settings_file_; }

 private:
  void SetMask(const std::string& mask);
  void ReadListings();
  // The file list writes the selected name, or its mask when none is selected.
  void WriteFileListIntoNameBox();

  std::string settings_file_;
  std::vector<std::string> filter_masks_;
  bool file_list_linked_ = false;
};

// Whether a bare file name matches a type mask ("*.tvu"; several separated by ';'; "*.*", "*"
// and an empty mask match every name). Letters match in either case, as the old masks did.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace tvu
