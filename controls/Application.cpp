// The application object (see Application.h).
#include "controls/Application.h"

#include <commctrl.h>
#include <ole2.h>

#include "platform/Errors.h"
#include "platform/FileName.h"
#include "resources/ControlIds.h"

TApplication* Application = nullptr;

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Returns the executable's file name without folder and extension: the
// application's title until the program sets its own, so that a message
// shown earlier in start-up still carries a caption.
std::wstring ExecutableTitle() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"";  // no name to show: an empty caption
  std::wstring name = platform::FileNameOf(std::wstring(path, n));
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

TApplication::TApplication() : title_(ExecutableTitle()) {
  oleInitialized_ = SUCCEEDED(OleInitialize(nullptr));
  try {
    CreateHandle();
  } catch (...) {
    if (oleInitialized_) OleUninitialize();  // the destructor does not run
    throw;
  }
  Application = this;
}

void TApplication::CreateHandle() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&icc)) throw EError(u"Cannot initialise the common controls");
  icon_ = LoadIconW(Instance(), L"MAINICON");  // shared: the system frees it
  // The small image of the same group, loaded once for both classes: a
  // class registered without one gets a copy made from the resource at each
  // registration, and under Wine the window system converts it again for
  // each top-level window (some 8 ms of a start in all).
  smallIcon_ = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TApplication::Proc;
  wc.hInstance = Instance();
  wc.hIcon = icon_;
  wc.hIconSm = smallIcon_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kApplicationWindowClass;
  if (RegisterClassExW(&wc) == 0) throw EError(u"Cannot register the application's class");
  // Zero size and never drawn; it carries the taskbar entry.
  const HWND hwnd = CreateWindowExW(
      0, kApplicationWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
      Instance(), this);
  if (hwnd == nullptr) throw EError(u"Cannot create the application window");
}

TApplication::~TApplication() {
  DestroyForms();
  hwnd_.reset();
  if (oleInitialized_) OleUninitialize();
  Application = nullptr;
}

void TApplication::DestroyForms() {
  mainForm_ = nullptr;
  while (!forms_.empty()) forms_.pop_back();  // last created goes first
}

void TApplication::SetTitle(const std::wstring& title) {
  title_ = title;
  SetWindowTextW(hwnd_.get(), title_.c_str());  // a refused text leaves the old one
}

int TApplication::Run() {
  if (mainForm_ != nullptr) {
    ShowWindow(hwnd_.get(), SW_SHOWNOACTIVATE);  // the taskbar entry appears
    mainForm_->Show();
  }
  MSG msg{};
  for (;;) {
    // What a callback of ours kept while a system call ran it (during
    // start-up, the last message, or a modal loop inside it) is shown now.
    ShowKeptCallbackError();
    try {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0 || got == -1) break;  // the quit request, or no queue left
      if (mainForm_ != nullptr && mainForm_->PreTranslate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  ShowKeptCallbackError();
  DestroyForms();
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

// Windows hides an owner's windows while it is minimised; Wine leaves them
// shown, and a window manager that iconified the main form itself leaves it
// mapped in Wine's eyes. Whatever the system did not hide is hidden here, and
// only that is shown again on restore.
void TApplication::Minimize() {
  ShowWindow(hwnd_.get(), SW_MINIMIZE);
  if (mainForm_ != nullptr && IsWindowVisible(mainForm_->Handle())) {
    ShowWindow(mainForm_->Handle(), SW_HIDE);
    mainFormHiddenByMinimize_ = true;
  }
}

void TApplication::Restore() {
  ShowWindow(hwnd_.get(), SW_RESTORE);
  if (mainFormHiddenByMinimize_ && mainForm_ != nullptr) {
    ShowWindow(mainForm_->Handle(), SW_SHOW);
    mainFormHiddenByMinimize_ = false;
  }
  ActivateMainForm();
}

void TApplication::ActivateMainForm() {
  if (mainForm_ == nullptr) return;
  HWND target = mainForm_->Handle();
  // While a message box is open the form is disabled: activate the box.
  const HWND popup = GetLastActivePopup(target);
  if (popup != nullptr && IsWindowVisible(popup) && IsWindowEnabled(popup)) target = popup;
  if (IsWindowVisible(target)) SetActiveWindow(target);
}

void TApplication::HandleException(const std::exception_ptr& e) { ShowException(e); }

void TApplication::BecomeMainForm(TForm& form) {
  mainForm_ = &form;
  form.OnClose = [](TObject*) { PostQuitMessage(0); };
  form.OnMinimize = [this](TObject*) { Minimize(); };
}

void ShowKeptCallbackError() noexcept {
  if (const std::exception_ptr kept = TakeCallbackError()) ShowException(kept);
}

LRESULT TApplication::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  const HWND hwnd = hwnd_.get();
  switch (msg) {
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); return 0;
        case SC_RESTORE: Restore(); return 0;
        case SC_CLOSE:
          if (mainForm_ != nullptr) mainForm_->Close();
          return 0;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
      }
    case WM_CLOSE:
      // The taskbar's Close: the main form closes, which ends the program.
      if (mainForm_ != nullptr) mainForm_->Close();
      return 0;
    case WM_SETFOCUS:
      ActivateMainForm();
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);  // never drawn
      return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}
