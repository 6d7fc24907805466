// The file chooser: the remembered data-files directory, the links between its lists and the
// name box, and how OK and Cancel close it.
#include "app/tform2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files_dir.h"
#include "base/file_error.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

// An environment variable set for one test and restored afterwards.
class ScopedEnv {
 public:
  // Keeps the pointer, not a copy of the name, so name must outlive the object, as a string
  // literal does. The old value is copied before setenv, which may invalidate what getenv
  // returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was not set. It is then removed again, because a variable
    // set to an empty text is not the same as none.
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }
  // A copy would restore the variable a second time when it is destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A home, a settings directory and a tree of data files in a fresh temporary directory; the
// process's current directory is restored after each test, since the dialog changes it.
class Form2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    // mkdtemp replaces the X's in place, so it needs a writable string, and templ holds the real
    // name afterwards.
    std::string templ = (fs::temp_directory_path() / "tvu-form2-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    // The tests compare paths with current_path(), which gives the resolved path. If the temporary
    // directory is reached through a link, the unresolved name would not match.
    root_ = fs::canonical(templ).string();
    home_ = root_ + "/home";
    fs::create_directories(home_);
    // Both variables point into root_, so the dialog neither reads nor writes the settings of
    // whoever runs the tests. The config directory itself is not created here; a save has to make
    // it.
    home_env_.emplace("HOME", home_);
    config_env_.emplace("XDG_CONFIG_HOME", root_ + "/config");
    settings_file_ = root_ + "/config/tvuflash/TVUflash.set";
  }
  void TearDown() override {
    // Leaves root_ before it is removed, so the process does not stay in a deleted directory. The
    // variables are then restored in the reverse order of setting them, and the error_code
    // overload keeps a failed removal from throwing.
    fs::current_path(saved_cwd_);
    form_.reset();
    config_env_.reset();
    home_env_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Makes the missing parents too, accepts a directory that already exists, and returns the
  // absolute path without a trailing slash.
  std::string Dir(const std::string& rel) {
    const std::string p = root_ + "/" + rel;
    fs::create_directories(p);
    return p;
  }
  // The parent directory must exist already: a stream that cannot open its file reports nothing
  // here. The temporary stream closes at the end of the statement, so the file is complete when
  // Touch returns.
  void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }
  void WriteSettings(const std::string& content) {
    fs::create_directories(fs::path(settings_file_).parent_path());
    std::ofstream(settings_file_, std::ios::binary) << content;
  }
  std::optional<std::string> Settings() const {
    // nullopt tells "no file" apart from an empty file, so a test can check that nothing was
    // written at all.
    if (!fs::exists(settings_file_)) return std::nullopt;
    std::ifstream in(settings_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The program starts: the dialog is created, then the main window sets the type list.
  TForm2& Start() {
    // A second Start plays the next run of the program: the new form reads the settings file
    // afresh. It also destroys the earlier form, so references from an earlier Start must not be
    // used any more.
    form_ = std::make_unique<TForm2>();
    form_->FormCreate();
    return *form_;
  }
  // The text is pairs of label and mask separated by bars. These four pairs get the indices 0 to
  // 3, and the closing bar adds no entry.
  static void SetUploadTypes(TForm2& f) {
    f.SetFilter("Tarvine Upload (.tvu)|*.tvu|Binary (.bin)|*.bin|"
                "Intel HEX (.h86)|*.h86|Intel HEX (.mcs)|*.mcs|");
  }

  fs::path saved_cwd_;
  std::string root_, home_, settings_file_;
  // Optional because the values depend on root_, which SetUp makes; emplace builds each in place,
  // as ScopedEnv cannot be copied.
  std::optional<ScopedEnv> home_env_, config_env_;
  std::unique_ptr<TForm2> form_;
};

// ---- the remembered directory at start-up ----

struct SettingsCase {
  const char* what;
  // The settings file's content from the remembered directory R (nullopt: no file).
  std::optional<std::string> (*content)(const std::string& R);
  // When false, the dialog must open on home_ instead.
  bool opens_remembered;
};

// Form2Test already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Form2SettingsRead : public Form2Test, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(Form2SettingsRead, OpensTheRememberedDirectoryOrHome) {
  const std::string remembered = Dir("firmware/V30");
  // The content is made here and not in the table, because the remembered path exists only once
  // SetUp and Dir have run.
  if (auto content = GetParam().content(remembered)) WriteSettings(*content);
  TForm2& f = Start();
  const std::string expected = GetParam().opens_remembered ? remembered : home_;
  EXPECT_EQ(f.DataFilesDir.str(), expected);
  EXPECT_EQ(f.DirectoryListBox1.directory, expected);
  // The dialog moves the whole process to its directory, so the list, the label and the working
  // directory must all agree.
  EXPECT_EQ(fs::current_path().string(), expected);
  EXPECT_EQ(f.CurDirLbl.caption, expected);
  // No type list is set yet, so the box holds the mask for all files. A mask is no name to accept,
  // which is why OK starts hidden.
  EXPECT_EQ(f.FileNameBox.text, "*.*");
  EXPECT_FALSE(f.BtnOK.visible);
  EXPECT_EQ(f.place.left, 160);
  EXPECT_EQ(f.place.top, 97);
}

// With R ending in firmware/V30, CaseMatters cuts the last three characters and adds v30, which
// names no directory where case counts. OnlyFirstLineCounts has a bad first line that a good
// second one does not rescue, and LaterLinesIgnored a good first line that the "/" after it does
// not replace.
INSTANTIATE_TEST_SUITE_P(
    Cases, Form2SettingsRead,
    ::testing::Values(
        SettingsCase{"NoFile", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, false},
        SettingsCase{"Existing", [](const std::string& r) -> std::optional<std::string> { return r + "\r\n"; }, true},
        SettingsCase{"LfOnly", [](const std::string& r) -> std::optional<std::string> { return r + "\n"; }, true},
        SettingsCase{"NoLineEnd", [](const std::string& r) -> std::optional<std::string> { return r; }, true},
        SettingsCase{"Missing",
                     [](const std::string& r) -> std::optional<std::string> { return r + "/gone\r\n"; }, false},
        SettingsCase{"CaseMatters",
                     [](const std::string& r) -> std::optional<std::string> { return r.substr(0, r.size() - 3) + "v30\r\n"; },
                     false},
        SettingsCase{"AFileNotADirectory",
                     [](const std::string& r) -> std::optional<std::string> {
                       // The file is made while the content is built, before the dialog starts, so
                       // the line names something that exists but is no directory.
                       std::ofstream(r + "/file.tvu") << "x";
                       return r + "/file.tvu\r\n";
                     },
                     false},
        SettingsCase{"EmptyFile", [](const std::string&) -> std::optional<std::string> { return ""; }, false},
        SettingsCase{"EmptyFirstLine",
                     [](const std::string& r) -> std::optional<std::string> { return "\r\n" + r + "\r\n"; }, false},
        SettingsCase{"OnlyFirstLineCounts",
                     [](const std::string& r) -> std::optional<std::string> { return r + "/gone\r\n" + r + "\r\n"; },
                     false},
        SettingsCase{"LaterLinesIgnored",
                     [](const std::string& r) -> std::optional<std::string> { return r + "\r\n/\r\n"; }, true}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.what); });

TEST_F(Form2Test, LongRememberedLineIsNotCutIntoAnotherDirectory) {
  // Cutting a long line at 255 could name a shorter directory that exists; it gives home.
  const std::string base = Dir("p");
  // Brings the path to exactly 255 characters: a base of 30, say, gives 30 + 1 + 224. The settings
  // line adds "rest" and names nothing, while its first 255 characters name a directory that
  // exists.
  const std::string cut_target = base + "/" + std::string(255 - base.size() - 1, 'q');
  fs::create_directories(cut_target);
  WriteSettings(cut_target + "rest\r\n");
  EXPECT_EQ(Start().DataFilesDir.str(), home_);
}

// ---- lists and links ----

TEST_F(Form2Test, ListsShowMatchingFilesAndSubdirectoriesSorted) {
  const std::string d = Dir("work");
  for (const char* name : {"b.tvu", "A.TVU", "c.bin", "a.tvux", ".hidden.tvu", "Z.h86"}) Touch(d + "/" + name);
  Dir("work/sub2");
  Dir("work/Sub1");
  Dir("work/dir.tvu");
  Dir("work/.git");
  WriteSettings(d + "\r\n");
  TForm2& f = Start();
  // The order ignores case, so A.TVU comes before b.tvu and Z.h86 last. The hidden file is left
  // out, and so is dir.tvu, because it is a directory.
  EXPECT_EQ(f.FileListBox1.items, (std::vector<std::string>{"A.TVU", "a.tvux", "b.tvu", "c.bin", "Z.h86"}));
  EXPECT_EQ(f.DirectoryListBox1.subdirectories, (std::vector<std::string>{"dir.tvu", "Sub1", "sub2"}));
  ASSERT_FALSE(f.DirectoryListBox1.parents.empty());
  EXPECT_EQ(f.DirectoryListBox1.parents.front(), "/");
  // The parents run from the root down to the directory above the current one; work itself is not
  // among them.
  EXPECT_EQ(f.DirectoryListBox1.parents.back(), root_);

  SetUploadTypes(f);
  // Matching ignores case as well, so A.TVU stays, while a.tvux goes because the mask has to cover
  // the whole name.
  EXPECT_EQ(f.FileListBox1.items, (std::vector<std::string>{"A.TVU", "b.tvu"}));
  f.SelectFilterIndex(2);
  EXPECT_EQ(f.FileListBox1.items, (std::vector<std::string>{"Z.h86"}));
  EXPECT_EQ(f.FileNameBox.text, "*.h86");
}

TEST_F(Form2Test, TypeListSelectsTheFirstEntryAndWritesItsMask) {
  TForm2& f = Start();
  SetUploadTypes(f);
  EXPECT_EQ(f.FilterComboBox1.items, (std::vector<std::string>{"Tarvine Upload (.tvu)", "Binary (.bin)",
                                                              "Intel HEX (.h86)", "Intel HEX (.mcs)"}));
  EXPECT_EQ(f.FilterComboBox1.item_index, 0);
  EXPECT_EQ(f.FilterComboBox1.text, "Tarvine Upload (.tvu)");
  EXPECT_EQ(f.Mask(), "*.tvu");
  EXPECT_EQ(f.FileNameBox.text, "*.tvu");
  f.SelectFilterIndex(3);
  EXPECT_EQ(f.Mask(), "*.mcs");
  // The entries end at index 3, so this call must change neither the mask nor the selection.
  f.SelectFilterIndex(4);  // no such entry
  EXPECT_EQ(f.Mask(), "*.mcs");
  EXPECT_EQ(f.FilterComboBox1.item_index, 3);
}

TEST_F(Form2Test, OpeningADirectoryMakesItCurrentAndRewritesTheMask) {
  const std::string d = Dir("work/sub");
  Touch(d + "/x.tvu");
  TForm2& f = Start();
  SetUploadTypes(f);
  f.OpenDirectory(root_ + "/work");
  f.OpenDirectory("sub");  // relative to the current directory
  EXPECT_EQ(fs::current_path().string(), d);
  EXPECT_EQ(f.CurDirLbl.caption, d);
  EXPECT_EQ(f.FileListBox1.directory, d);
  EXPECT_EQ(f.FileListBox1.items, std::vector<std::string>{"x.tvu"});
  ASSERT_TRUE(f.SelectFile("x.tvu"));
  // Moving on drops the selected file: its name means nothing in the new directory, so the mask
  // takes its place in the box.
  f.OpenDirectory("..");
  EXPECT_EQ(f.DirectoryListBox1.directory, root_ + "/work");
  EXPECT_EQ(f.FileListBox1.item_index, -1);
  EXPECT_EQ(f.FileNameBox.text, "*.tvu");
  EXPECT_TRUE(f.BtnOK.visible);  // the mask in the box leaves OK as it was

  // A failed change must leave both the list and the working directory where they were. If only
  // one moved, a relative name in the box would be looked up in another directory than the one
  // shown.
  EXPECT_THROW(f.OpenDirectory("nowhere"), FileError);
  EXPECT_EQ(f.DirectoryListBox1.directory, root_ + "/work");
  EXPECT_EQ(fs::current_path().string(), root_ + "/work");
}

TEST_F(Form2Test, DrivesAreHiddenWhereThereAreNone) {
  TForm2& f = Start();
  EXPECT_FALSE(f.DriveComboBox1.visible);
  EXPECT_FALSE(f.Label1.visible);
  // Without drive letters the call reports false and leaves the directory as it is.
  EXPECT_FALSE(f.SetDrive('A'));
  EXPECT_EQ(f.DirectoryListBox1.directory, home_);
}

// ---- the name box and OK ----

TEST_F(Form2Test, OkOnAnExistingFileClosesAsOkAndRemembersTheDirectory) {
  const std::string d = Dir("work/fw");
  Touch(d + "/unit.tvu");
  TForm2& f = Start();
  SetUploadTypes(f);
  f.OpenDirectory(d);
  ASSERT_TRUE(f.SelectFile("unit.tvu"));
  EXPECT_EQ(f.FileNameBox.text, "unit.tvu");
  EXPECT_TRUE(f.BtnOK.visible);
  f.BtnOKClick();
  EXPECT_EQ(f.ModalResult, kModalOK);
  // Only the name is kept, without its directory; it can be opened because the dialog has made
  // that directory the working one.
  EXPECT_EQ(f.ChosenFileName.str(), "unit.tvu");
  EXPECT_EQ(Settings(), d + "\r\n");
  EXPECT_EQ(f.DataFilesDir.str(), home_);  // read once at creation, not changed by a save

  // The next run of the program opens where the file was chosen.
  fs::current_path(saved_cwd_);
  // The working directory was put back first, so the new dialog can have d only from the settings
  // file.
  EXPECT_EQ(Start().DirectoryListBox1.directory, d);
}

TEST_F(Form2Test, TypedNameIsTakenRelativeToTheCurrentDirectory) {
  Touch(Dir("work/sub") + "/typed.bin");
  TForm2& f = Start();
  f.OpenDirectory(root_ + "/work");
  f.FileNameBox.SetText("sub/typed.bin");
  f.BtnOKClick();
  EXPECT_EQ(f.ModalResult, kModalOK);
  EXPECT_EQ(f.ChosenFileName.str(), "sub/typed.bin");
  // The directory the dialog shows is remembered, not the one the typed path leads to: work, not
  // work/sub.
  EXPECT_EQ(Settings(), root_ + "/work\r\n");
}

TEST_F(Form2Test, NamesThatDoNotCloseAsOkLeaveTheSettingsFileUntouched) {
  const std::string d = Dir("work");
  Touch(d + "/real.tvu");
  Dir("work/sub");
  WriteSettings("before\r\n");
  // A missing file, two masks, a directory and an empty box. "real*" would match real.tvu, but OK
  // does not expand a mask into a file.
  for (const char* typed : {"missing.tvu", "*.tvu", "real*", "sub", ""}) {
    SCOPED_TRACE(typed);
    TForm2& f = Start();
    SetUploadTypes(f);
    f.OpenDirectory(d);
    f.FileNameBox.SetText(typed);
    f.BtnOKClick();
    // OK was pressed, yet the dialog closes as Cancel, so a caller must go by ModalResult:
    // ChosenFileName holds the refused text all the same.
    EXPECT_EQ(f.ModalResult, kModalCancel);
    EXPECT_EQ(f.ChosenFileName.str(), typed);
    EXPECT_EQ(Settings(), "before\r\n");
  }
}

TEST_F(Form2Test, ChangingTheTypeWritesTheMaskAndOkStaysVisible) {
  const std::string d = Dir("work");
  Touch(d + "/image.tvu");
  WriteSettings(d + "\r\n");
  TForm2& f = Start();
  SetUploadTypes(f);
  ASSERT_TRUE(f.SelectFile("image.tvu"));
  ASSERT_TRUE(f.BtnOK.visible);
  f.SelectFilterIndex(1);
  EXPECT_EQ(f.FileNameBox.text, "*.bin");
  EXPECT_TRUE(f.BtnOK.visible);
  // OK is still visible from the selected file, but the box now holds "*.bin", so pressing it ends
  // as a cancel.
  f.BtnOKClick();
  EXPECT_EQ(f.ModalResult, kModalCancel);
}

TEST_F(Form2Test, OkIsOfferedExactlyWhileTheBoxHoldsANameWithoutAMask) {
  TForm2& f = Start();
  EXPECT_FALSE(f.BtnOK.visible);
  f.FileNameBox.SetText("a");
  EXPECT_TRUE(f.BtnOK.visible);
  // A text with a star leaves OK as it was. "a*" follows "a" and keeps it shown, while "*" below
  // follows the empty box, which had hidden it.
  f.FileNameBox.SetText("a*");
  EXPECT_TRUE(f.BtnOK.visible);
  f.FileNameBox.SetText("");
  EXPECT_FALSE(f.BtnOK.visible);
  f.FileNameBox.SetText("*");
  EXPECT_FALSE(f.BtnOK.visible);
}

TEST_F(Form2Test, DoubleClickOnAFileActsAsOk) {
  const std::string d = Dir("work");
  Touch(d + "/one.bin");
  TForm2& f = Start();
  f.OpenDirectory(d);
  SetUploadTypes(f);
  // SelectFile takes only names in the list, and the list shows only what fits the mask, so the
  // type has to change from .tvu to .bin first.
  f.SelectFilterIndex(1);
  ASSERT_TRUE(f.SelectFile("one.bin"));
  f.FileListBox1DblClick();
  EXPECT_EQ(f.ModalResult, kModalOK);
  EXPECT_EQ(f.ChosenFileName.str(), "one.bin");
  EXPECT_EQ(Settings(), d + "\r\n");
}

TEST_F(Form2Test, DoubleClickWithNoFileSelectedClosesAsCancel) {
  TForm2& f = Start();
  SetUploadTypes(f);
  // The refused selection leaves the mask in the box, so the double-click acts as OK on "*.tvu": a
  // cancel that writes no settings file.
  EXPECT_FALSE(f.SelectFile("not-listed.tvu"));
  f.FileListBox1DblClick();
  EXPECT_EQ(f.ModalResult, kModalCancel);
  EXPECT_EQ(Settings(), std::nullopt);
}

TEST_F(Form2Test, CancelClosesAsCancel) {
  TForm2& f = Start();
  f.BtnCancelClick();
  EXPECT_EQ(f.ModalResult, kModalCancel);
}

TEST_F(Form2Test, SecondShowingKeepsTheDirectoryAndOk) {
  const std::string d = Dir("second");
  Touch(d + "/first.tvu");
  TForm2& f = Start();
  SetUploadTypes(f);
  f.Show();
  f.OpenDirectory(d);
  f.SelectFile("first.tvu");
  f.BtnOKClick();
  ASSERT_EQ(f.ModalResult, kModalOK);

  // The next upload: the main window sets the type list again and shows the dialog.
  Touch(d + "/made-since.tvu");
  SetUploadTypes(f);
  f.Show();
  // Show clears the result of the last showing; otherwise the OK of the first upload would still
  // stand while the dialog is open again.
  EXPECT_EQ(f.ModalResult, kModalNone);
  EXPECT_EQ(f.DirectoryListBox1.directory, d);
  EXPECT_EQ(fs::current_path().string(), d);
  EXPECT_EQ(f.FileNameBox.text, "*.tvu");
  EXPECT_TRUE(f.BtnOK.visible);
  EXPECT_EQ(f.DataFilesDir.str(), home_);
  // The file made between the two showings is listed, so the directory has been read again.
  EXPECT_EQ(f.FileListBox1.items, (std::vector<std::string>{"first.tvu", "made-since.tvu"}));
}

TEST_F(Form2Test, ShowKeepsTheSelectedFile) {
  const std::string d = Dir("work");
  Touch(d + "/b.tvu");
  WriteSettings(d + "\r\n");
  TForm2& f = Start();
  SetUploadTypes(f);
  ASSERT_TRUE(f.SelectFile("b.tvu"));
  Touch(d + "/a.tvu");
  f.Show();
  // The new a.tvu sorts first and moves b.tvu from index 0 to 1. The selection has to follow the
  // name; keeping the index would select a.tvu.
  ASSERT_EQ(f.FileListBox1.item_index, 1);
  EXPECT_EQ(f.FileListBox1.items[1], "b.tvu");
  EXPECT_EQ(f.FileNameBox.text, "b.tvu");
}

// ---- SaveDataFilesDir ----

TEST_F(Form2Test, SaveCreatesTheSettingsDirectoryAndWritesOneLine) {
  const std::string d = Dir("Mixed Case/Dir");
  TForm2& f = Start();
  // Opening the dialog must not create the settings directory, so the save below has to make both
  // config and tvuflash in it.
  ASSERT_FALSE(fs::exists(root_ + "/config"));
  f.OpenDirectory(d);
  f.SaveDataFilesDir();
  EXPECT_EQ(Settings(), d + "\r\n");  // not upper-cased: names are case-sensitive here
  // A save replaces the line.
  f.OpenDirectory(home_);
  f.SaveDataFilesDir();
  EXPECT_EQ(Settings(), home_ + "\r\n");
}

TEST_F(Form2Test, DirectoryThatOneLineCannotHoldIsSavedAsHome) {
  const std::string base = Dir("long");
  // Two levels, because a single name of 300 characters is more than common file systems allow.
  // Together they add 302 characters to base, which is past the 255 that a remembered line can
  // hold.
  const std::string deep = base + "/" + std::string(200, 'a') + "/" + std::string(100, 'b');
  fs::create_directories(deep);
  // A line break is legal in a directory name here, but it would split the saved line and leave
  // only the part before it to be read back.
  const std::string with_break = Dir("line\nbreak");
  TForm2& f = Start();
  for (const std::string& dir : {deep, with_break}) {
    // The dialog opens both directories without complaint; only the saved line falls back to home.
    f.OpenDirectory(dir);
    f.SaveDataFilesDir();
    EXPECT_EQ(Settings(), home_ + "\r\n");
  }
}

TEST_F(Form2Test, SaveFailureThrowsAfterOkWasDecided) {
  const std::string d = Dir("work");
  Touch(d + "/f.tvu");
  TForm2& f = Start();
  f.OpenDirectory(d);
  // The settings file's place is taken by a directory, so it cannot be created.
  fs::create_directories(settings_file_);
  f.FileNameBox.SetText("f.tvu");
  EXPECT_THROW(f.BtnOKClick(), FileError);
  // The name and the result are set before the directory is saved, so they stand even when the
  // save throws, and the chosen file is still known to a caller that catches the error.
  EXPECT_EQ(f.ModalResult, kModalOK);
  EXPECT_EQ(f.ChosenFileName.str(), "f.tvu");
}

TEST_F(Form2Test, SettingsDirectoryThatCannotBeMadeThrows) {
  Touch(root_ + "/config");  // a file where the settings directory's parent should be
  TForm2& f = Start();
  // Opening the dialog passed, because settings that cannot be found only mean home; the save is
  // what needs the directory and throws.
  EXPECT_THROW(f.SaveDataFilesDir(), FileError);
}

TEST_F(Form2Test, ExplicitSettingsDirectoryIsUsed) {
  const std::string settings = Dir("elsewhere");
  TForm2 f(settings);
  // The file lies directly in the given directory, without the tvuflash level that is used under
  // XDG_CONFIG_HOME.
  EXPECT_EQ(f.SettingsFile(), settings + "/TVUflash.set");
  f.FormCreate();
  f.SaveDataFilesDir();
  std::ifstream in(settings + "/TVUflash.set", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), home_ + "\r\n");
}

// ---- masks ----

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, Matches) {
  EXPECT_EQ(MatchesMask(GetParam().name, GetParam().mask), GetParam().matches)
      << GetParam().name << " vs " << GetParam().mask;
}

// A mask must cover the whole name, ignoring case: "a.tvu.bak" fails "*.tvu", and so does "tvu",
// which lacks the dot. "*.*" and an empty mask take any name, even one without a dot. Semicolons
// separate alternatives, with or without a space after them, and "?" stands for exactly one
// character. A star in the file name itself is an ordinary character.
INSTANTIATE_TEST_SUITE_P(Cases, MaskTest,
                         ::testing::Values(MaskCase{"a.tvu", "*.tvu", true}, MaskCase{"A.TVU", "*.tvu", true},
                                           MaskCase{"a.tvux", "*.tvu", false}, MaskCase{"a.tvu.bak", "*.tvu", false},
                                           MaskCase{"tvu", "*.tvu", false}, MaskCase{"x.tvu", "x*.tvu", true},
                                           MaskCase{"noext", "*.*", true}, MaskCase{"noext", "*", true},
                                           MaskCase{"anything", "", true}, MaskCase{"a.mcs", "*.h86;*.mcs", true},
                                           MaskCase{"a.mcs", "*.h86; *.mcs", true}, MaskCase{"a.bin", "*.h86;*.mcs", false},
                                           MaskCase{"a.bin", "?.bin", true}, MaskCase{"ab.bin", "?.bin", false},
                                           MaskCase{"a*b.bin", "*.bin", true}));

}  // namespace
}  // namespace tvu

namespace tvu {
namespace {

// The command line names its files in full and leaves the window's remembered directory alone.
TEST_F(Form2Test, OkWithoutRememberingLeavesTheSettingsFileAsItWas) {
  const std::string d = Dir("work/fw");
  Touch(d + "/unit.tvu");
  // The round without a file has to come first, since the second one writes it. In both, d differs
  // from what is stored, so a save would show.
  for (const std::optional<std::string>& before : {std::optional<std::string>(), std::optional<std::string>(home_ + "\r\n")}) {
    if (before) WriteSettings(*before);
    TForm2& f = Start();
    f.RememberDirectory = false;
    f.OpenDirectory(d);
    f.FileNameBox.SetText(d + "/unit.tvu");
    f.BtnOKClick();
    EXPECT_EQ(f.ModalResult, kModalOK);
    EXPECT_EQ(Settings(), before);
  }
}

// A home that is no directory (a service account's "/nonexistent"): the dialog still opens,
// on a directory that exists, and a start-up does not fail on it.
TEST_F(Form2Test, MissingHomeStillOpensADirectory) {
  // Lies over the fixture's own HOME value and is undone at the end of the test body, before
  // TearDown restores the outer one.
  ScopedEnv home("HOME", "/nonexistent");
  TForm2& f = Start();
  EXPECT_NE(f.DirectoryListBox1.directory, "/nonexistent");
  // Which directory is opened instead is left open; it only has to exist and be the working
  // directory too.
  EXPECT_TRUE(fs::is_directory(f.DirectoryListBox1.directory)) << f.DirectoryListBox1.directory;
  EXPECT_EQ(fs::current_path().string(), f.DirectoryListBox1.directory);
}

}  // namespace
}  // namespace tvu
