// The Win32 window driven as an operator would: button clicks and combo choices as window
// messages, the controls' texts read back, message boxes answered with their own buttons. The
// units are tvuflash-sim processes reached through COM ports of the Wine prefix:
//   TVU_TEST_UNIT_COM      the COM number (1..9) of a unit for a whole upload
//   TVU_TEST_CLOSE_COM     the COM number of a unit for the close confirmation
//   TVU_TEST_MISSING_COM   a COM number with no device behind it
//   TVU_TEST_LOST_COM      the COM number of a unit whose line drops at block 40 and stays down
//   TVU_TEST_RELINK_COM    the COM number of a unit whose line drops at block 40 for 2 s
//   TVU_TEST_WALK_COM      the COM number (10 or above) of a unit for an upload of a file the
//                          chooser is walked to, through folders with names outside the code page
//   TVU_TEST_FIRMWARE      the firmware file (more than 2000 blocks: the checksums are compared)
//   TVU_TEST_SIGNED_COM    the COM number of a unit for the signature check, with
//   TVU_TEST_SIGNATURE_KEY a minisign public key file, TVU_TEST_UNSIGNED_FIRMWARE a firmware file
//                          without its .minisig and TVU_TEST_SIGNED_FIRMWARE one signed by the key
//   TVU_TEST_CLICKS        a directory where a mouse click is asked for: the script beside the
//                          test clicks with the X server's own pointer (xdotool)
//   TVU_TEST_PICTURES      optional: a directory for pictures of the main states (BMP files)
// A test whose variables are not set is skipped (the script that runs it checks for that).
#include "serial/comm_driver.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "base/wide_text_win.h"
#include "tests/windows/screen_shot.h"
#include "win32/form1_window.h"
#include "win32/form2_dialog.h"
#include "win32/gui_program.h"
#include "win32/message_loop.h"

namespace tvu::win32 {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Read in UTF-16 and made UTF-8, as the models hold their texts.
std::string Text(HWND hwnd) {
  wchar_t buf[1024] = {};
  ::GetWindowTextW(hwnd, buf, 1024);
  return Utf8Text(buf);
}

// Whether a label's text, wrapped at its width, has the height it needs (nothing cut).
bool TextFits(HWND label) {
  RECT client;
  ::GetClientRect(label, &client);
  HDC dc = ::GetDC(label);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  wchar_t text[1024] = {};
  ::GetWindowTextW(label, text, 1024);
  RECT need{0, 0, client.right, 0};
  ::DrawTextW(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  return need.bottom <= client.bottom && need.right <= client.right;
}

// The height of a control's font in pixels.
int FontHeight(HWND hwnd) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
  if (handle == nullptr || ::GetObjectW(handle, sizeof font, &font) == 0) return 0;
  return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

std::string ClassOf(HWND hwnd) {
  wchar_t buf[64] = {};
  ::GetClassNameW(hwnd, buf, 64);
  return Utf8Text(buf);
}

// The texts of a message box's static controls (its message).
std::string BoxText(HWND box) {
  std::string text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        if (lstrcmpiW(WideText(ClassOf(child)).c_str(), L"Static") == 0) {
          const std::string t = Text(child);
          if (!t.empty()) *reinterpret_cast<std::string*>(out) += t + "\n";
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

void Picture(HWND hwnd, const char* name, int margin = 0) {
  const std::string dir = Env("TVU_TEST_PICTURES");
  if (dir.empty() || hwnd == nullptr) return;
  ::UpdateWindow(hwnd);
  const std::string path = (std::filesystem::path(dir) / (std::string(name) + ".bmp")).string();
  EXPECT_TRUE(test::SaveWindowPicture(hwnd, path, margin)) << path;
}

// The operator at the boxes and the chooser: they run loops of their own, so they are looked
// after from a timer of the test's thread, which every loop dispatches.
class Operator {
 public:
  Operator() {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 25, Poll);
  }
  ~Operator() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  std::deque<int> answers;           // the button pressed in each box, in turn (OK when none is left)
  std::vector<std::string> boxes;    // the messages of the boxes answered
  std::string file_to_choose;        // typed into the chooser's name box, then OK
  // Or: the folders double-clicked in the directory list, one after the other, then the file
  // clicked in the file list (file_to_choose its name), then OK.
  std::vector<std::string> walk;
  std::vector<std::string> folders_shown;  // the folder label after each step of the walk
  Form2Dialog* chooser = nullptr;
  std::function<void(HWND)> before_answer;   // sees each box before it is answered
  std::function<void(HWND)> before_choosing;

 private:
  static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr && !current_->busy_) current_->Look();
  }

  void Look() {
    busy_ = true;
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
          if (::IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) {
      const std::string cls = ClassOf(w);
      const bool box = cls == "#32770";
      const bool choose = cls == Utf8Text(kForm2Class) && chooser != nullptr && !file_to_choose.empty();
      if (!box && !choose) continue;
      // A window is acted on once it has been up for a moment: drawn, as the operator sees it.
      const ULONGLONG now = ::GetTickCount64();
      if (seen_ != w) {
        seen_ = w;
        seen_at_ = now;
      }
      if (now - seen_at_ < 300) break;
      ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      if (box) {
        Answer(w);
      } else {
        if (before_choosing) before_choosing(w);
        if (walk.empty()) {
          // Typed into the name box (the edit tells its form of the change), then OK.
          const std::wstring typed = WideText(file_to_choose);
          ::SendMessageW(chooser->ControlWindow("FileNameBox"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
        } else {
          Walk(w);
        }
        file_to_choose.clear();
        // Posted: a box OK may bring up is answered by the next look, not waited for here.
        ::PostMessageW(chooser->ControlWindow("BtnOK"), BM_CLICK, 0, 0);
      }
      seen_ = nullptr;
      break;
    }
    busy_ = false;
  }

  // A double click on a row of a list, then a click: as the lists tell their dialog.
  static bool Pick(HWND dialog, HWND list, const std::string& row, WORD notification) {
    const auto index = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(WideText(row).c_str()));
    if (index == LB_ERR) return false;
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), notification), reinterpret_cast<LPARAM>(list));
    return true;
  }

  void Walk(HWND dialog) {
    HWND folders = chooser->ControlWindow("DirectoryListBox1");
    for (const std::string& folder : walk) {
      if (!Pick(dialog, folders, folder, LBN_DBLCLK)) {
        folders_shown.push_back("(no row " + folder + ")");
        return;
      }
      folders_shown.push_back(Text(chooser->ControlWindow("CurDirLbl")));
    }
    walk.clear();
    if (!Pick(dialog, chooser->ControlWindow("FileListBox1"), file_to_choose, LBN_SELCHANGE)) {
      folders_shown.push_back("(no file " + file_to_choose + ")");
    }
    Picture(dialog, "chooser-walked");
  }

  void Answer(HWND box) {
    boxes.push_back(BoxText(box));
    std::cout << "box: " << boxes.back() << std::flush;
    if (before_answer) before_answer(box);
    const int answer = answers.empty() ? IDOK : answers.front();
    if (!answers.empty()) answers.pop_front();
    HWND button = ::GetDlgItem(box, answer);
    if (button == nullptr) {
      boxes.back() += "(no button " + std::to_string(answer) + ")";
      ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    ::SendMessageA(button, BM_CLICK, 0, 0);
  }

  static inline Operator* current_ = nullptr;
  UINT_PTR timer_ = 0;
  bool busy_ = false;
  HWND seen_ = nullptr;
  ULONGLONG seen_at_ = 0;
};

// Lets the program run (its ticks, the port's notifications, the boxes) until `done` or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  RunMessageLoop([&] { return done() || ::GetTickCount64() > deadline; }, true);
  return done();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string NewDirectory(const char* name) {
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const auto dir = std::filesystem::path(temp) / ("tvu-window-" + std::to_string(::GetCurrentProcessId())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

class WindowTest : public ::testing::Test {
 protected:
  // `more` adds to the options before the program starts.
  void Open(const char* name, const std::function<void(GuiOptions&)>& more = {}) {
    GuiOptions options;
    options.data_dir = NewDirectory(name);
    options.settings_dir = options.data_dir;
    options.fast_transfer = true;  // the unit is not paced: each block goes as soon as it is asked for
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    options.program_path = exe;
    if (more) more(options);
    data_dir = options.data_dir;
    program = std::make_unique<GuiProgram>(options);
    window().quit_on_destroy = false;
    op.chooser = &window().file_chooser();
    window().Show(SW_SHOWNORMAL);
    RunUntil([] { return false; }, 300);  // drawn
  }
  void TearDown() override {
    program.reset();
    RunUntil([] { return false; }, 100);
  }

  Form1Window& window() { return program->window(); }
  // The shown label of the main and upload panels with the largest text, as drawn; nullptr for
  // none or a tie. (The panels' labels are children of the window, as every control is.)
  HWND LargestText() {
    HWND largest = nullptr;
    int height = 0;
    bool tie = false;
    for (const TLabel* l : form().ui.Labels()) {
      if (l->parent != "MainBox" && l->parent != "RunBox") continue;
      HWND h = window().ControlWindow(l->name);
      if (h == nullptr || !::IsWindowVisible(h) || Text(h).empty()) continue;
      const int px = FontHeight(h);
      if (px > height) {
        largest = h;
        height = px;
        tie = false;
      } else if (px == height) {
        tie = true;
      }
    }
    return tie ? nullptr : largest;
  }
  TForm1& form() { return program->form(); }
  HWND Control(const char* name) {
    HWND h = window().ControlWindow(name);
    EXPECT_NE(h, nullptr) << name;
    return h;
  }
  bool Shown(const char* name) { return ::IsWindowVisible(Control(name)) != FALSE; }

  // A click as the mouse gives it: posted, so that a modal chooser opened by it runs in the loop.
  void Click(const char* name) {
    ASSERT_TRUE(Shown(name)) << name << " is not shown";
    ::PostMessageA(Control(name), BM_CLICK, 0, 0);
  }

  // A choice in the port box's list: the selection, then the box's notification to its form.
  void ChoosePort(const std::string& number) {
    HWND combo = Control("CommPortBox");
    const auto index = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(WideText(number).c_str()));
    ASSERT_NE(index, CB_ERR) << "no COM " << number << " in the port box";
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(window().hwnd(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(form().ui.CommPortBox.text, number);
    EXPECT_EQ(Text(combo), number);
  }

  // From the opening panel to a running upload of the firmware over COM `port`.
  void StartUpload(const std::string& port, const std::string& firmware) {
    ChoosePort(port);
    Click("Btn2Upload");
    ASSERT_TRUE(RunUntil([&] { return Shown("BtnChooseFile"); }, 30000)) << Text(Control("Label12"));
    EXPECT_EQ(Text(Control("Label12")), "Port is open on Com " + port + " at 38400 baud");
    op.file_to_choose = firmware;
    Click("BtnChooseFile");
    ASSERT_TRUE(RunUntil([&] { return Shown("BtnStartRun"); }, 60000)) << Text(Control("Label12"));
    Click("BtnStartRun");
    ASSERT_TRUE(RunUntil([&] { return form().UploadUnderway(); }, 30000)) << Text(Control("Label15"));
  }

  // A click of the X server's pointer at a point of the screen, given by the script beside the
  // test (xdotool); the window runs meanwhile, as it would under a real mouse.
  bool ClickAt(POINT at) {
    const std::string dir = Env("TVU_TEST_CLICKS");
    if (dir.empty()) return false;
    const auto ask = std::filesystem::path(dir) / ("click-" + std::to_string(++clicks_));
    {
      std::ofstream(ask.string() + ".tmp") << at.x << ' ' << at.y << '\n';
    }
    std::filesystem::rename(ask.string() + ".tmp", ask.string() + ".ask");
    const auto done = ask.string() + ".done";
    return RunUntil([&] { return std::filesystem::exists(done); }, 10000);
  }

  // The middle of a window's rectangle (right part: `from_right` pixels from its right edge).
  static POINT MiddleOf(HWND hwnd, int from_right = 0) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return POINT{from_right > 0 ? r.right - from_right : (r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Opens a combo box's list with a click on its arrow, waits through several of the window's
  // ticks with the list open, then clicks the entry `item` in it.
  void ClickComboItem(const char* name, const std::string& item) {
    HWND combo = Control(name);
    ASSERT_TRUE(ClickAt(MiddleOf(combo, 8))) << "no click";
    ASSERT_TRUE(RunUntil([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 5000)) << name << " did not open";
    RunUntil([] { return false; }, 400);  // eight ticks with the list open
    ASSERT_TRUE(::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << name << " closed by itself";
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
    const auto index = ::SendMessageW(info.hwndList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(WideText(item).c_str()));
    ASSERT_NE(index, LB_ERR) << item;
    RECT row{};
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ::ClientToScreen(info.hwndList, &at);
    ASSERT_TRUE(ClickAt(at)) << "no click";
    ASSERT_TRUE(RunUntil([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 5000)) << name << " stayed open";
    RunUntil([] { return false; }, 400);  // the ticks after the pick
  }

  Operator op;
  std::unique_ptr<GuiProgram> program;
  std::string data_dir;

 private:
  int clicks_ = 0;
};

// The user's Documents folder, as the system names it.
std::filesystem::path Documents() {
  wchar_t path[MAX_PATH];
  if (::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return std::filesystem::path(path);
}

// A folder under Documents named in UTF-8 (the program's texts), made afresh.
std::filesystem::path FolderInDocuments(const std::vector<std::string>& names) {
  std::filesystem::path dir = Documents();
  for (const std::string& n : names) dir /= std::filesystem::path(std::u8string(n.begin(), n.end()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST_F(WindowTest, UploadsTheFirmwareUntilTheChecksumsMatch) {
  const std::string port = Env("TVU_TEST_UNIT_COM"), firmware = Env("TVU_TEST_FIRMWARE");
  if (port.empty() || firmware.empty()) GTEST_SKIP() << "TVU_TEST_UNIT_COM and TVU_TEST_FIRMWARE not set";
  // Each unit's record goes to the record file, then to the --on-record command (cmd.exe's),
  // which gets the record's fields in its environment.
  std::string data_dir;
  Open("upload", [&data_dir](GuiOptions& o) {
    data_dir = o.data_dir;
    o.record = data_dir + "\\units.jsonl";
    o.on_record = "echo %TVUFLASH_RESULT% %TVUFLASH_PORT%> \"" + data_dir + "\\hook.txt\"";
  });
  EXPECT_EQ(Text(window().hwnd()), form().ui.Caption);
  EXPECT_EQ(Text(Control("Btn2Upload")), "&Software Upload");
  EXPECT_EQ(Text(Control("Title1")), form().ui.Title1.caption);
  EXPECT_TRUE(Shown("Image1"));
  EXPECT_FALSE(Shown("MainBox"));
  Picture(window().hwnd(), "opening");
  // Help on the opening panel: its topic among the help pages beside the program.
  std::string topic;
  window().open_help = [&topic](const std::string& path) { topic = path; };
  Click("BtnHelp");
  ASSERT_TRUE(RunUntil([&] { return !topic.empty(); }, 5000));
  EXPECT_EQ(std::filesystem::path(topic).filename(), "topic1.html");
  EXPECT_EQ(std::filesystem::path(topic).parent_path().filename(), "help");
  op.before_choosing = [](HWND chooser) { Picture(chooser, "chooser"); };

  StartUpload(port, firmware);
  ASSERT_TRUE(RunUntil([&] { return form().v.BlockNumber * 3 >= form().v.BlockTotal; }, 120000));
  RunUntil([] { return false; }, 100);
  // The gauge shows its share in per cent, as its own text.
  const std::string gauge = Text(Control("Gauge"));
  EXPECT_TRUE(Shown("Gauge"));
  EXPECT_TRUE(gauge.size() >= 2 && gauge.back() == '%') << gauge;
  EXPECT_GE(std::atoi(gauge.c_str()), 30) << gauge;
  EXPECT_EQ(Text(Control("Label10")), form().ui.Label10.caption);
  Picture(window().hwnd(), "upload-progress");

  ASSERT_TRUE(RunUntil([&] { return form().v.Outcome.end != RunEnd::None; }, 300000)) << Text(Control("Label2"));
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(form().v.Outcome.end, RunEnd::ChecksumsMatch) << form().v.Outcome.message;
  EXPECT_EQ(Text(Control("Label15")), "Checksums match, Upload successful");
  EXPECT_GE(form().v.BlockTotal, 2000);
  EXPECT_TRUE(Shown("BtnRepeatUpload"));
  EXPECT_TRUE(op.boxes.empty()) << op.boxes.front();
  Picture(window().hwnd(), "upload-complete");

  const std::filesystem::path hook_said = std::filesystem::path(data_dir) / "hook.txt";
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(hook_said) && std::filesystem::file_size(hook_said) > 0; },
                       20000));
  EXPECT_EQ(ReadFile(hook_said).substr(0, 12), "success COM" + port);
  const std::string records = ReadFile(std::filesystem::path(data_dir) / "units.jsonl");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
  EXPECT_NE(records.find("\"result\":\"success\""), std::string::npos) << records;
}

// --require-signature: an input without its signature is refused in the file line, before it is
// converted, and the operator can choose another; a signed one is taken. No serial field shows
// without a serial rule.
TEST_F(WindowTest, AnInputWithoutItsSignatureIsRefusedInTheFileLine) {
  const std::string port = Env("TVU_TEST_SIGNED_COM"), key = Env("TVU_TEST_SIGNATURE_KEY");
  const std::string unsigned_file = Env("TVU_TEST_UNSIGNED_FIRMWARE"), signed_file = Env("TVU_TEST_SIGNED_FIRMWARE");
  if (port.empty() || key.empty() || unsigned_file.empty() || signed_file.empty()) {
    GTEST_SKIP() << "TVU_TEST_SIGNED_COM, TVU_TEST_SIGNATURE_KEY and the firmware files not set";
  }
  Open("signed", [&key](GuiOptions& o) { o.require_signature = key; });
  EXPECT_FALSE(Shown("UnitSerial"));
  ChoosePort(port);
  Click("Btn2Upload");
  ASSERT_TRUE(RunUntil([&] { return Shown("BtnChooseFile"); }, 30000)) << Text(Control("Label12"));
  op.file_to_choose = unsigned_file;
  Click("BtnChooseFile");
  ASSERT_TRUE(RunUntil([&] { return Text(Control("Label8")).rfind("Refused: ", 0) == 0; }, 30000))
      << Text(Control("Label8"));
  EXPECT_NE(Text(Control("Label8")).find("no signature"), std::string::npos) << Text(Control("Label8"));
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(Shown("BtnChooseFile"));
  EXPECT_FALSE(Shown("BtnStartRun"));
  EXPECT_FALSE(Shown("UnitSerial"));
  Picture(window().hwnd(), "signature-refused");
  op.file_to_choose = signed_file;
  Click("BtnChooseFile");
  ASSERT_TRUE(RunUntil([&] { return Shown("BtnStartRun") && Text(Control("Label8")).rfind("Upload will be ", 0) == 0; },
                       60000))
      << Text(Control("Label8"));
}

TEST_F(WindowTest, ClosingDuringAnUploadAsksFirstAndNoLetsItGoOn) {
  const std::string port = Env("TVU_TEST_CLOSE_COM"), firmware = Env("TVU_TEST_FIRMWARE");
  if (port.empty() || firmware.empty()) GTEST_SKIP() << "TVU_TEST_CLOSE_COM and TVU_TEST_FIRMWARE not set";
  // The file's whole path typed into the chooser, through a folder named in Greek letters.
  const std::filesystem::path dir = FolderInDocuments({"\u0391\u03c1\u03c7\u03b5\u03af\u03b1"});  // Αρχεία
  std::filesystem::copy_file(std::filesystem::path(firmware), dir / "fw.h86");
  Open("close");
  StartUpload(port, Utf8String(dir / "fw.h86"));
  ASSERT_TRUE(RunUntil([&] { return form().v.BlockNumber >= 20; }, 60000));

  // The close box during the upload: the question comes, No keeps the window and the upload.
  op.answers = {IDNO};
  ::PostMessageA(window().hwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return op.boxes.size() == 1; }, 10000));
  EXPECT_NE(op.boxes[0].find("An upload is under way"), std::string::npos) << op.boxes[0];
  EXPECT_TRUE(::IsWindow(window().hwnd()));
  const int block = form().v.BlockNumber;
  ASSERT_TRUE(RunUntil([&] { return form().v.BlockNumber >= block + 20; }, 60000)) << "the upload stopped";
  EXPECT_TRUE(form().UploadUnderway());

  // Yes closes the window.
  op.answers = {IDYES};
  HWND main = window().hwnd();
  ::PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return !::IsWindow(main); }, 10000));
  ASSERT_EQ(op.boxes.size(), 2u);
  EXPECT_NE(op.boxes[1].find("Close anyway?"), std::string::npos) << op.boxes[1];
}

TEST_F(WindowTest, APortThatDoesNotOpenIsReportedInThePanelAndABox) {
  const std::string port = Env("TVU_TEST_MISSING_COM");
  if (port.empty()) GTEST_SKIP() << "TVU_TEST_MISSING_COM not set";
  Open("missing");
  op.before_answer = [this](HWND) {
    if (op.boxes.size() == 1) Picture(window().hwnd(), "port-failure", 0);
  };
  ChoosePort(port);
  Click("Btn2Upload");
  const bool ended = RunUntil([&] { return form().v.Outcome.end == RunEnd::PortNotOpened && !op.boxes.empty(); }, 30000);
  RunUntil([] { return false; }, 500);
  ASSERT_TRUE(ended) << Text(Control("Label12")) << " / boxes: " << op.boxes.size();
  EXPECT_EQ(Text(Control("Label12")), "Port did not open on Com " + port + " at 38400 baud");
  EXPECT_FALSE(Shown("BtnChooseFile"));
  std::string all;
  for (const std::string& b : op.boxes) all += b + "|";
  EXPECT_NE(all.find("Port did not open on Com " + port), std::string::npos) << all;
  // Why: on Windows the port is not there; the box names the ports the system has.
  EXPECT_NE(all.find("COM" + port), std::string::npos) << all;
  // The way back to the port choice, not only Close.
  ASSERT_TRUE(Shown("BtnBackToStart"));
  Click("BtnBackToStart");
  RunUntil([] { return false; }, 200);
  EXPECT_TRUE(Shown("OpeningBox"));
  EXPECT_FALSE(Shown("MainBox"));
}

// The line lost in the block transfer is waited for (30 s unless told otherwise, as the command
// line and the Qt window wait): the upload panel says so as its largest text, with a Stop button,
// and Stop ends the run as a lost line, the end the largest text with the next step, Repeat Upload
// and the way back to the port choice.
TEST_F(WindowTest, ALostLineIsWaitedForAndStopEndsTheWait) {
  const std::string port = Env("TVU_TEST_LOST_COM"), firmware = Env("TVU_TEST_FIRMWARE");
  if (port.empty() || firmware.empty()) GTEST_SKIP() << "TVU_TEST_LOST_COM and TVU_TEST_FIRMWARE not set";
  Open("lost");
  StartUpload(port, firmware);
  HWND stop = window().LineStopWindow();
  ASSERT_TRUE(RunUntil([&] { return ::IsWindowVisible(stop) != FALSE; }, 60000)) << Text(Control("Label2"));
  RunUntil([&] { return form().v.LineWaitSecondsTold >= 1; }, 5000);
  RunUntil([] { return false; }, 200);
  HWND wait = Control("Label2");
  const std::string said = Text(wait);
  EXPECT_EQ(said.rfind("Line to the unit lost at block 40 of ", 0), 0u) << said;
  EXPECT_NE(said.find(": waiting for it to come back ("), std::string::npos) << said;
  EXPECT_NE(said.find(" of 30 s)"), std::string::npos) << said;
  EXPECT_TRUE(TextFits(wait)) << said;
  EXPECT_EQ(LargestText(), wait) << Text(LargestText());
  EXPECT_EQ(Text(Control("Label10")), "Check the cable and leave the unit on: the upload goes on where it stopped");
  EXPECT_EQ(Text(stop), "Stop");
  EXPECT_EQ(form().v.Outcome.end, RunEnd::None);
  Picture(window().hwnd(), "line-lost-wait");

  ::PostMessageA(stop, BM_CLICK, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return form().v.Outcome.end != RunEnd::None; }, 10000));
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(form().v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(form().v.Outcome.reconnects, 0);
  const std::string text = Text(Control("Label2"));
  EXPECT_EQ(text.rfind("Port lost on Com " + port + " at block ", 0), 0u) << text;
  EXPECT_NE(text.find(": the unit has no working firmware"), std::string::npos) << text;
  // The whole message in view, its end not cut off, as the panel's largest text (the port line
  // above does not say it again).
  EXPECT_TRUE(TextFits(Control("Label2"))) << text;
  EXPECT_EQ(Text(Control("Label12")), "");
  EXPECT_EQ(LargestText(), Control("Label2")) << Text(LargestText());
  EXPECT_EQ(Text(Control("Label10")), "Check the cable, switch the unit off and on again, then click <Repeat Upload>");
  EXPECT_TRUE(Shown("Label10"));
  Picture(window().hwnd(), "port-lost-end");
  EXPECT_FALSE(::IsWindowVisible(stop));
  EXPECT_TRUE(Shown("BtnRepeatUpload"));
  EXPECT_TRUE(Shown("BtnBackToStart"));
  EXPECT_TRUE(op.boxes.empty()) << op.boxes.front();

  // The unit is still gone: Repeat Upload tries the port again and says so.
  Click("BtnRepeatUpload");
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(Text(Control("Label12")), "Port did not open on Com " + port + ": check the cable, then Repeat Upload");
  EXPECT_TRUE(Shown("BtnRepeatUpload"));
}

TEST_F(WindowTest, TheUploadGoesOnWhenTheLineIsBack) {
  const std::string port = Env("TVU_TEST_RELINK_COM"), firmware = Env("TVU_TEST_FIRMWARE");
  if (port.empty() || firmware.empty()) GTEST_SKIP() << "TVU_TEST_RELINK_COM and TVU_TEST_FIRMWARE not set";
  Open("relink");
  StartUpload(port, firmware);
  ASSERT_TRUE(RunUntil([&] { return ::IsWindowVisible(window().LineStopWindow()) != FALSE; }, 60000))
      << Text(Control("Label2"));
  ASSERT_TRUE(RunUntil([&] { return form().v.Outcome.end != RunEnd::None; }, 300000)) << Text(Control("Label2"));
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(form().v.Outcome.end, RunEnd::ChecksumsMatch) << form().v.Outcome.message;
  EXPECT_EQ(form().v.Outcome.reconnects, 1);
  EXPECT_FALSE(::IsWindowVisible(window().LineStopWindow()));
  EXPECT_TRUE(op.boxes.empty()) << op.boxes.front();
}

// Beside the port box: the device the chosen number opens, and whether the system has it.
TEST_F(WindowTest, ThePortBoxNamesTheDeviceOfTheChosenNumber) {
  const std::string port = Env("TVU_TEST_UNIT_COM"), missing = Env("TVU_TEST_MISSING_COM");
  if (port.empty() || missing.empty()) GTEST_SKIP() << "TVU_TEST_UNIT_COM and TVU_TEST_MISSING_COM not set";
  Open("device");
  HWND device = window().PortDeviceWindow();
  ChoosePort(missing);
  RunUntil([] { return false; }, 100);
  EXPECT_TRUE(::IsWindowVisible(device));
  EXPECT_EQ(Text(device), "-> COM" + missing + "  (not present)");
  ChoosePort(port);
  RunUntil([] { return false; }, 100);
  EXPECT_TRUE(::IsWindowVisible(device));
  EXPECT_EQ(Text(device).rfind("-> COM" + port, 0), 0u) << Text(device);
  // No virtual unit in this program: the note stays hidden.
  EXPECT_FALSE(::IsWindowVisible(window().VirtualUnitWindow()));
}

// The port and rate boxes taken with the mouse, with the window's ticks going on while the list
// is open: the pick stays in the box and in the model.
TEST_F(WindowTest, AMouseClickPicksAPortAndARateThatStay) {
  if (Env("TVU_TEST_CLICKS").empty()) GTEST_SKIP() << "TVU_TEST_CLICKS not set";
  Open("clicks");
  ::SetForegroundWindow(window().hwnd());
  ClickComboItem("CommPortBox", "5");
  EXPECT_EQ(form().ui.CommPortBox.text, "5");
  EXPECT_EQ(Text(Control("CommPortBox")), "5");
  ClickComboItem("BaudRateBox", "57600");
  EXPECT_EQ(form().ui.BaudRateBox.text, "57600");
  EXPECT_EQ(::SendMessageW(Control("BaudRateBox"), CB_GETCURSEL, 0, 0), 1);
  Picture(window().hwnd(), "port-and-rate-clicked");
  // And the next pick too, now that the model has moved on.
  ClickComboItem("CommPortBox", "2");
  EXPECT_EQ(form().ui.CommPortBox.text, "2");
  EXPECT_EQ(form().ui.BaudRateBox.text, "57600");
}

// What commsUP.txt holds is what the boxes show at start: the port and its rate.
TEST_F(WindowTest, TheRememberedPortAndRateAreShownAtStart) {
  Open("remembered", [](GuiOptions& o) { 
    std::ofstream(std::filesystem::path(o.data_dir) / "commsUP.txt", std::ios::binary) << "5,57600\r\n";
  });
  EXPECT_EQ(Text(Control("CommPortBox")), "5");
  EXPECT_EQ(::SendMessageW(Control("BaudRateBox"), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(form().ui.BaudRateBox.text, "57600");
}

// A port above COM9 that the system lists is in the port box; the chooser opens in Documents and
// is walked, by double clicks, through folders named outside the code page to the file, which
// goes to the unit; the file line and the chooser show the names as they are.
TEST_F(WindowTest, AFileInFoldersWithNamesOfAnyScriptGoesOutOverAPortAboveCom9) {
  const std::string port = Env("TVU_TEST_WALK_COM"), firmware = Env("TVU_TEST_FIRMWARE");
  if (port.empty() || firmware.empty()) GTEST_SKIP() << "TVU_TEST_WALK_COM and TVU_TEST_FIRMWARE not set";
  const std::string juergen = "J\u00fcrgen", firmware_dir = "\u56fa\u4ef6";  // Jürgen, 固件
  const std::filesystem::path dir = FolderInDocuments({juergen, firmware_dir});
  std::filesystem::copy_file(std::filesystem::path(firmware), dir / "fw.h86");
  Open("walk");
  op.walk = {juergen, firmware_dir};
  bool ok_offered = false;
  op.before_choosing = [this, &ok_offered](HWND chooser) {
    ok_offered = ::IsWindowVisible(window().file_chooser().ControlWindow("BtnOK")) != FALSE;
    Picture(chooser, "chooser-documents");
  };
  StartUpload(port, "fw.h86");
  EXPECT_TRUE(ok_offered) << "no OK at the chooser's first opening";
  EXPECT_EQ(Text(window().file_chooser().ControlWindow("DriveComboBox1")), "C:");
  ASSERT_EQ(op.folders_shown.size(), 2u);
  const std::string documents = Utf8String(Documents());
  EXPECT_EQ(op.folders_shown[0], documents + "\\" + juergen);
  EXPECT_EQ(op.folders_shown[1], documents + "\\" + juergen + "\\" + firmware_dir);
  Picture(window().hwnd(), "upload-from-juergen");
  ASSERT_TRUE(RunUntil([&] { return form().v.Outcome.end != RunEnd::None; }, 300000)) << Text(Control("Label2"));
  EXPECT_EQ(form().v.Outcome.end, RunEnd::ChecksumsMatch) << form().v.Outcome.message;
  EXPECT_TRUE(std::filesystem::exists(dir / "fw.BIN"));
  EXPECT_TRUE(op.boxes.empty()) << op.boxes.front();
}

// The design's places and fonts are scaled by the system's DPI: at 144 dpi (TVU_TEST_DPI, set in
// the prefix by the script) every control is half as large again as at 96.
TEST_F(WindowTest, ScalesWithTheSystemsDpi) {
  const std::string dpi = Env("TVU_TEST_DPI");
  if (dpi.empty()) GTEST_SKIP() << "TVU_TEST_DPI not set";
  const double factor = std::stoi(dpi) / 96.0;
  EXPECT_DOUBLE_EQ(SystemDpiFactor(), factor);
  Open("dpi");
  RECT client;
  ::GetClientRect(window().hwnd(), &client);
  EXPECT_GE(client.right, static_cast<LONG>(kDesignWidth * factor) - 1);
  EXPECT_GE(client.bottom, static_cast<LONG>(kDesignHeight * factor) - 1);
  RECT button;
  ::GetWindowRect(Control("Btn2Upload"), &button);
  EXPECT_NEAR(button.right - button.left, form().ui.Btn2Upload.place.width * factor, 1.0);
  EXPECT_NEAR(button.bottom - button.top, form().ui.Btn2Upload.place.height * factor, 1.0);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(Control("Label5"), WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  ASSERT_TRUE(::GetObjectA(font, sizeof lf, &lf));
  EXPECT_NEAR(-lf.lfHeight, EmPixels(form().ui.Label5.font) * factor, 1.0);
  Picture(window().hwnd(), "opening-144dpi");
}

}  // namespace
}  // namespace tvu::win32
