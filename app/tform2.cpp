/*
 * Keeps the chooser's control models in step with the process's current directory and the selected
 * type. SetMask and OpenDirectory both re-read the listings, drop the selection and write the mask
 * into the name box. The box's change handler then decides whether OK is visible. OK acts on the
 * text of the box, not on the list selection, and a bare name resolves in the directory
 * OpenDirectory entered. Until FormCreate sets file_list_linked_, the list leaves the name box
 * alone.
 */
#include "app/tform2.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/data_files_dir.h"
#include "app/drives.h"
#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/platform_paths.h"
#include "base/utf8_path.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

// The cast matters because UTF-8 bytes above 127 are negative where char is signed, and
// std::tolower is undefined for those.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// '*' any run of characters, '?' any one character; letters in either case.
bool GlobMatch(const std::string& name, const std::string& pattern) {
  // `star` is the last '*' met and `resume` the place in the name where its run currently ends.
  // For "a.b.tvu" and "*.tvu" the first dot matches, 'b' fails against 't', and the run grows
  // until the second dot fits.
  std::size_t n = 0, p = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last '*' takes one more character and the rest of the pattern is tried
      // again from there.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over after the name is used up must be stars only: "a" fails against "a?".
  return p == pattern.size();
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The order of the old lists: by name, letters in either case alike.
bool NameLess(const std::string& a, const std::string& b) {
  // Names that differ only in case are equal under this comparison, so the plain comparison at the
  // end gives them a fixed order: "A.tvu" comes before "a.tvu".
  const auto less = [](char x, char y) { return Lower(x) < Lower(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) return false;
  return a < b;
}

// Names starting with a dot are hidden entries, which the lists leave out as they did before.
bool Hidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // An empty part in the middle is kept, so descriptions and masks stay paired, while a bar at the
  // very end adds nothing: "A|*.a|" gives two parts, "A||B|*.b" four.
  while (start <= s.size()) {
    const auto bar = s.find('|', start);
    if (bar == std::string::npos) {
      if (start < s.size()) parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

template <typename T>
void Name(T& control, const char* name, const char* parent, Place place) {
  control.name = name;
  control.parent = parent;
  control.place = place;
}

// The form's font: System of height 13.
void SetCaption(TLabel& label, const char* caption) {
  label.caption = caption;
  label.font.name = "System";
  label.font.height_px = 13;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  std::size_t start = 0;
  bool any_pattern = false;
  // Setting `start` one past the end of the mask ends the loop. "*.a;*.b" has 7 characters, so
  // `start` goes 0, 4, 8.
  while (start <= mask.size()) {
    auto end = mask.find(';', start);
    if (end == std::string::npos) end = mask.size();
    const std::string pattern = Trim(mask.substr(start, end - start));
    start = end + 1;
    if (pattern.empty()) continue;
    any_pattern = true;
    // "*.*" is tested apart because GlobMatch would demand a dot and so miss a name such as
    // "README".
    if (pattern == "*.*" || pattern == "*" || GlobMatch(name, pattern)) return true;
  }
  // A mask of nothing but blanks and semicolons counts as empty and matches.
  return !any_pattern;
}

TForm2::TForm2(const std::string& settings_dir) : settings_file_(DataFilesDirFile(settings_dir)) {
  Name(GroupBox1, "GroupBox1", "", {35, 7, 422, 305});
  Name(Label4, "Label4", "GroupBox1", {32, 24, 0, 0});
  SetCaption(Label4, "File Name:");
  Name(FileNameBox, "FileNameBox", "GroupBox1", {32, 48, 145, 24});
  FileNameBox.text = "FileNameBox";
  Name(FileListBox1, "FileListBox1", "GroupBox1", {32, 96, 145, 113});
  Name(Label2, "Label2", "GroupBox1", {224, 40, 97, 19});
  SetCaption(Label2, "Directories:");
  Name(CurDirLbl, "CurDirLbl", "GroupBox1", {224, 64, 0, 0});
  SetCaption(CurDirLbl, "");
  Name(DirectoryListBox1, "DirectoryListBox1", "GroupBox1", {224, 96, 145, 113});
  Name(Label6, "Label6", "GroupBox1", {211, 212, 178, 14});
  Label6.caption = "Double click to change directory";
  Label6.font.name = "Arial";
  Label6.font.height_px = 12;
  Label6.font.color = kBlack;
  Name(Label1, "Label1", "GroupBox1", {211, 232, 134, 19});
  SetCaption(Label1, "Drive:");
  Name(DriveComboBox1, "DriveComboBox1", "GroupBox1", {211, 256, 198, 22});
  Name(Label5, "Label5", "GroupBox1", {20, 232, 85, 19});
  SetCaption(Label5, "File Type:");
  Name(FilterComboBox1, "FilterComboBox1", "GroupBox1", {20, 256, 169, 24});
  Name(BtnOK, "BtnOK", "", {123, 322, 89, 33});
  BtnOK.caption = "OK";
  BtnOK.has_glyph = true;
  BtnOK.visible = false;
  Name(BtnCancel, "BtnCancel", "", {250, 322, 89, 33});
  BtnCancel.caption = "Cancel";
  BtnCancel.has_glyph = true;

  // The type selector's own list until the main window sets one.
  FilterComboBox1.items = {"All files (*.*)"};
  // filter_masks_ runs parallel to FilterComboBox1.items: the same index gives an entry's
  // description and its mask, so both must change together.
  filter_masks_ = {"*.*"};
  FilterComboBox1.SelectIndex(0);

  DriveComboBox1.visible = platform::HasDrives();
  Label1.visible = platform::HasDrives();

  // The handler captures `this`, which cannot go stale through a copy because the class is not
  // copyable.
  FileNameBox.on_change = [this] { FileNameBoxChange(); };
}

void TForm2::FormCreate() {
  place.left = 160;
  place.top = 97;
  BtnOK.visible = false;
  // Read outside the try below, so a FileError from the settings file leaves FormCreate before a
  // directory is opened.
  DataFilesDir = ReadDataFilesDir();
  // A remembered directory that exists but cannot be entered opens the default one; a default
  // that cannot be entered either (an unusable home) opens the directory the program was
  // started in. The chooser must open somewhere: failing here would end the program.
  for (const std::string& dir : {DataFilesDir.str(), DefaultDataFilesDir(), StartDirectory()}) {
    try {
      OpenDirectory(dir);
      break;
    } catch (const FileError&) {
    }
  }
  SetMask(filter_masks_.at(static_cast<std::size_t>(FilterComboBox1.item_index)));
  // SetMask above ran unlinked and left the box alone, so the mask is written once here. It
  // contains '*' by default, which keeps OK hidden.
  file_list_linked_ = true;
  WriteFileListIntoNameBox();
}

void TForm2::FileNameBoxChange() {
  // A mask in the box leaves OK as it was: typing a pattern neither offers nor withdraws OK.
  if (FileNameBox.text.find('*') != std::string::npos) return;
  BtnOK.visible = !FileNameBox.text.empty();
}

void TForm2::BtnOKClick() {
  ChosenFileName = FileNameBox.text;
  // OK can still be visible with a mask in the box, for instance when a file was selected and the
  // type then changed. Such a press closes the dialog as cancelled.
  if (ChosenFileName.contains('*')) {
    ModalResult = kModalCancel;
    return;
  }
  if (FileExists(ChosenFileName)) {
    ModalResult = kModalOK;
    if (RememberDirectory) SaveDataFilesDir();
  } else {
    ModalResult = kModalCancel;
  }
}

void TForm2::BtnCancelClick() { ModalResult = kModalCancel; }

// Works on the name box, so the file must have been selected first: SelectFile puts its name
// there.
void TForm2::FileListBox1DblClick() { BtnOKClick(); }

// Stores the directory shown in the list. A full path typed into the name box does not change what
// is remembered.
void TForm2::SaveDataFilesDir() { WriteDataFilesDirFile(settings_file_, DirectoryListBox1.directory); }

std::string TForm2::ReadDataFilesDir() { return ReadDataFilesDirFile(settings_file_); }

void TForm2::SetFilter(const std::string& filter) {
  const std::vector<std::string> parts = SplitBars(filter);
  FilterComboBox1.items.clear();
  filter_masks_.clear();
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FilterComboBox1.items.push_back(parts[i]);
    // A last description without a mask gets an empty one, which SetMask turns into "*.*".
    // "Text|*.txt|Other" gives the masks "*.txt" and "".
    filter_masks_.push_back(i + 1 < parts.size() ? parts[i + 1] : std::string());
  }
  if (filter_masks_.empty()) {
    FilterComboBox1.SelectIndex(-1);
    SetMask("*.*");
    return;
  }
  SelectFilterIndex(0);
}

void TForm2::SelectFilterIndex(int index) {
  // The negative test comes first because -1 cast to an unsigned type would be a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= filter_masks_.size()) return;
  FilterComboBox1.SelectIndex(index);
  SetMask(filter_masks_[static_cast<std::size_t>(index)]);
}

void TForm2::SetMask(const std::string& mask) {
  // The mask must be set before ReadListings, which filters by it. The old index is dropped
  // afterwards because it pointed into the previous list.
  FileListBox1.mask = mask.empty() ? "*.*" : mask;
  ReadListings();
  FileListBox1.item_index = -1;
  WriteFileListIntoNameBox();
}

void TForm2::OpenDirectory(const std::string& path) {
  std::error_code ec;
  // The directory is changed before any model is touched, so a failure leaves the lists and
  // captions as they were.
  fs::current_path(Utf8Path(path), ec);
  if (ec) throw FileError(path, "cannot change to the directory: " + ec.message());
  // Asking the system where it ended up turns a relative path such as ".." into the absolute
  // directory stored in the models.
  fs::path now = fs::current_path(ec);
  if (ec) now = fs::absolute(Utf8Path(path), ec);
  DirectoryListBox1.directory = Utf8String(now);
  CurDirLbl.caption = DirectoryListBox1.directory;
  FileListBox1.directory = DirectoryListBox1.directory;
  if (platform::HasDrives()) DriveComboBox1.text = platform::DriveOf(now);
  ReadListings();
  FileListBox1.item_index = -1;
  WriteFileListIntoNameBox();
}

bool TForm2::SelectFile(const std::string& name) {
  const auto& items = FileListBox1.items;
  // The name must match exactly, including case, although masks ignore case.
  const auto it = std::find(items.begin(), items.end(), name);
  if (it == items.end()) return false;
  FileListBox1.item_index = static_cast<int>(it - items.begin());
  WriteFileListIntoNameBox();
  return true;
}

bool TForm2::SetDrive(char drive) {
  // An empty result means there is nothing to open. A drive that has a directory can still make
  // OpenDirectory throw.
  const std::string directory = platform::DriveDirectory(drive);
  if (directory.empty()) return false;
  OpenDirectory(directory);
  return true;
}

void TForm2::Show() {
  ModalResult = kModalNone;
  const int selected = FileListBox1.item_index;
  // The selection is carried over by name because its index may shift: with "b" selected at 0, a
  // new file "a" moves it to 1. A file that has gone leaves no selection. The name box is not
  // written, so typed text survives.
  const std::string selected_name =
      selected >= 0 ? FileListBox1.items[static_cast<std::size_t>(selected)] : std::string();
  ReadListings();
  const auto& items = FileListBox1.items;
  const auto it = std::find(items.begin(), items.end(), selected_name);
  FileListBox1.item_index = selected >= 0 && it != items.end() ? static_cast<int>(it - items.begin()) : -1;
}

void TForm2::ReadListings() {
  // Cleared first, so that an early return or a failed listing leaves no entries of the previous
  // directory.
  FileListBox1.items.clear();
  DirectoryListBox1.subdirectories.clear();
  DirectoryListBox1.parents.clear();
  const fs::path dir = Utf8Path(DirectoryListBox1.directory);
  if (dir.empty()) return;

  fs::path up;
  // Adds one path component at a time: for "/home/u/x" the parents become "/", "/home" and
  // "/home/u".
  for (const fs::path& part : dir.parent_path()) {
    up /= part;
    if (up == dir.root_name() && dir.has_root_directory()) continue;  // "C:" before "C:\"
    DirectoryListBox1.parents.push_back(Utf8String(up));
  }
  if (dir.parent_path() == dir) DirectoryListBox1.parents.clear();  // the root has no parents

  // A directory that cannot be listed (gone, no permission) shows empty lists.
  std::error_code ec;
  // The error_code forms keep a failing listing from throwing. An error midway ends the loop, and
  // the entries read so far are still sorted and shown.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8String(it->path().filename());
    if (Hidden(name)) continue;
    std::error_code type_ec;
    // Directories are listed whatever the mask says. An entry whose type cannot be read, or that
    // is neither directory nor regular file, is left out.
    if (it->is_directory(type_ec)) {
      DirectoryListBox1.subdirectories.push_back(name);
    } else if (it->is_regular_file(type_ec) && MatchesMask(name, FileListBox1.mask)) {
      FileListBox1.items.push_back(name);
    }
  }
  // Directory iteration has no defined order, so both lists are sorted here.
  std::sort(FileListBox1.items.begin(), FileListBox1.items.end(), NameLess);
  std::sort(DirectoryListBox1.subdirectories.begin(), DirectoryListBox1.subdirectories.end(), NameLess);
}

void TForm2::WriteFileListIntoNameBox() {
  if (!file_list_linked_) return;
  const int i = FileListBox1.item_index;
  // SetText raises the box's change handler, so a selected name makes OK visible, while a mask
  // with '*' leaves it as it was.
  FileNameBox.SetText(i >= 0 ? FileListBox1.items[static_cast<std::size_t>(i)] : FileListBox1.mask);
}

}  // namespace tvu
