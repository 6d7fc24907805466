#include "win32/form2_dialog.h"

#include <exception>
#include <filesystem>

#include "app/tform1.h"
#include "base/utf8_path.h"
#include "base/wide_text_win.h"
#include "win32/message_loop.h"

namespace tvu::win32 {
namespace {

// The directory list shows ".." (the way up) above the sub-directories.
constexpr const char* kParentEntry = "..";

// The drives the system has ("C:", "D:", ...).
std::vector<std::string> SystemDrives() {
  std::vector<std::string> drives;
  const DWORD mask = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i)) drives.push_back(std::string(1, static_cast<char>('A' + i)) + ":");
  }
  return drives;
}

}  // namespace

Form2Dialog::Form2Dialog(TForm2& form, std::function<void(const std::string&)> report_error)
    : form_(form), report_error_(std::move(report_error)) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kForm2Class;
    ::RegisterClassW(&wc);
  }
  Build();
  // The drive selector lists the drives the system has.
  for (const std::string& drive : SystemDrives()) form_.DriveComboBox1.items.push_back(drive);
}

Form2Dialog::~Form2Dialog() {
  // Windows destroys owned windows together with their owner, so the stored handle may already be
  // dead here.
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void Form2Dialog::Build() {
  const ControlView* g = views_.Add<GroupBoxView>(form_.GroupBox1, nullptr);
  views_.Add<LabelView>(form_.Label4, g);
  views_.Add<EditView>(form_.FileNameBox, g, [this] { Render(); });
  views_.Add<ListView>(
      form_.FileListBox1, g, [this] { return form_.FileListBox1.items; }, [this] { return form_.FileListBox1.item_index; },
      [this](int row) { Act([this, row] { form_.SelectFile(form_.FileListBox1.items.at(static_cast<std::size_t>(row))); }); },
      [this](int row) {
        Act([this, row] {
          // The double click selects the file under the pointer first, then acts as OK.
          form_.SelectFile(form_.FileListBox1.items.at(static_cast<std::size_t>(row)));
          form_.FileListBox1DblClick();
        });
      });
  views_.Add<LabelView>(form_.Label2, g);
  LabelView* folder = views_.Add<LabelView>(form_.CurDirLbl, g);
  folder->SetAutoWidthLimit(form_.GroupBox1.place.width - form_.CurDirLbl.place.left - 8);
  folder->SetPathEllipsis();
  views_.Add<ListView>(
      form_.DirectoryListBox1, g, [this] { return DirectoryItems(); }, [] { return -1; }, nullptr,
      [this](int row) { OpenDirectoryItem(row); });
  views_.Add<LabelView>(form_.Label6, g);
  views_.Add<LabelView>(form_.Label1, g);
  views_.Add<ComboView>(form_.DriveComboBox1, g, false, [this](int index) {
    const auto& items = form_.DriveComboBox1.items;
    if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[static_cast<std::size_t>(index)].empty()) return;
    Act([this, letter = items[static_cast<std::size_t>(index)][0]] { form_.SetDrive(letter); });
  });
  views_.Add<LabelView>(form_.Label5, g);
  views_.Add<ComboView>(form_.FilterComboBox1, g, false,
                        [this](int index) { Act([this, index] { form_.SelectFilterIndex(index); }); });
  ok_ = views_.Add<ButtonView>(form_.BtnOK, nullptr, [this] { PressOk(); });
  // OK is there at every opening, the first too (when the name box still holds the file type).
  ok_->SetAlwaysShown();
  cancel_ = views_.Add<ButtonView>(form_.BtnCancel, nullptr, [this] { Act([this] { form_.BtnCancelClick(); }); });
}

std::vector<std::string> Form2Dialog::DirectoryItems() const {
  std::vector<std::string> items;
  // With a parent present, row 0 is ".." and the first sub-directory moves to row 1; at a root the
  // sub-directories start at row 0.
  if (!form_.DirectoryListBox1.parents.empty()) items.emplace_back(kParentEntry);
  for (const auto& d : form_.DirectoryListBox1.subdirectories) items.push_back(d);
  return items;
}

void Form2Dialog::OpenDirectoryItem(int row) {
  const std::vector<std::string> items = DirectoryItems();
  if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return;
  const TDirectoryListBox& d = form_.DirectoryListBox1;
  const std::string& item = items[static_cast<std::size_t>(row)];
  const std::string target = item == kParentEntry && !d.parents.empty()
                                 ? d.parents.back()
                                 : Utf8String(Utf8Path(d.directory) / Utf8Path(item));
  Act([this, target] { form_.OpenDirectory(target); });
}

void Form2Dialog::PressOk() {
  const std::string typed = form_.FileNameBox.text;
  std::error_code ec;
  const std::filesystem::path path = Utf8Path(typed);
  if (!typed.empty() && std::filesystem::is_directory(path, ec)) {
    Act([this, typed] { form_.OpenDirectory(typed); });
    return;
  }
  if (typed.empty() || typed.find_first_of("*?") != std::string::npos || !std::filesystem::is_regular_file(path, ec)) {
    const std::string said = typed.empty() || typed.find_first_of("*?") != std::string::npos
                                 ? "Choose a file in the list, or type its name."
                                 : "There is no file " + typed + " in " + form_.DirectoryListBox1.directory + ".";
    if (report_error_) report_error_(said);
    if (HWND name_box = ControlWindow(form_.FileNameBox.name)) ::SetFocus(name_box);
    return;
  }
  Act([this] { form_.BtnOKClick(); });
}

void Form2Dialog::Act(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    // The error is reported before Render, which runs after a failure too, so the controls show
    // whatever state the action left behind.
    if (report_error_) report_error_(e.what());
  }
  Render();
}

HWND Form2Dialog::ControlWindow(const std::string& name) const {
  const ControlView* view = views_.Find(name);
  return view != nullptr ? view->hwnd() : nullptr;
}

void Form2Dialog::Exec(HWND owner, const DesignScale& scale) {
  if (!(scale == scale_)) rescaled_ = true;
  scale_ = scale;
  form_.Show();
  if (hwnd_ == nullptr) {
    RECT r{0, 0, scale_.Px(form_.place.width), scale_.Px(form_.place.height)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    ::AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT o{};
    ::GetWindowRect(owner, &o);
    const int w = r.right - r.left, h = r.bottom - r.top;
    hwnd_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kForm2Class, WideText(form_.Caption).c_str(), style,
                              o.left + ((o.right - o.left) - w) / 2, o.top + ((o.bottom - o.top) - h) / 2, w, h, owner,
                              nullptr, ::GetModuleHandleW(nullptr), this);
    views_.Create(hwnd_);
  }
  Render();
  if (form_.ModalResult != kModalNone) return;
  ::EnableWindow(owner, FALSE);
  ::ShowWindow(hwnd_, SW_SHOW);
  if (HWND name_box = ControlWindow(form_.FileNameBox.name)) ::SetFocus(name_box);
  RunMessageLoop([this] { return form_.ModalResult != kModalNone || !::IsWindowVisible(hwnd_); }, true);
  ::EnableWindow(owner, TRUE);
  ::ShowWindow(hwnd_, SW_HIDE);
  ::SetActiveWindow(owner);
  // Closed some other way than through the logic (the program ending): no choice.
  if (form_.ModalResult == kModalNone) form_.BtnCancelClick();
}

void Form2Dialog::Render() {
  // The flag is used up here, so the views are told of a new scale once and later calls pass
  // false.
  const bool rescaled = rescaled_;
  rescaled_ = false;
  if (hwnd_ == nullptr) return;
  views_.Render(scale_, POINT{0, 0}, rescaled);
}

LRESULT CALLBACK Form2Dialog::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Form2Dialog*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Form2Dialog*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->Handle(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Form2Dialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // Enter presses OK; Esc is Cancel.
      if (id == IDOK && lp == 0) { ok_->Command(BN_CLICKED); return 0; }
      if (id == IDCANCEL && lp == 0) { cancel_->Command(BN_CLICKED); return 0; }
      if (views_.Command(id, HIWORD(wp))) return 0;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (HBRUSH brush = views_.Colour(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_CLOSE:  // the close box: as Cancel
      cancel_->Command(BN_CLICKED);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace tvu::win32
