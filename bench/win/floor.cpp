// The floor programs the Windows benchmark measures the program against:
// the least a program must do to show what the program shows. One
// executable, one mode per measure (the first command-line word):
//   window      a window of the main window's client size and styles with a
//               four-tab tab control, shown centred: the start-up floor;
//   combo       the same window with one editable combo box holding
//               "Russian": the keystroke floor;
//   taskdialog  the same window with one push button whose click shows a
//               task dialog (title, text, OK): the check-command floor;
//   components  OLE, the zero-size taskbar window, and the main window with
//               every control of the layout table (same classes, styles,
//               sizes, font and tabs), the first page shown: what the
//               required components cost by themselves, with none of the
//               program's own work (no language files, no registry).
// The children carry the control ids of the program's own (ID_CmbBxLang,
// ID_Button1), so the benchmark finds them the same way in both.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cwchar>

#include "resources/ControlIds.h"
#include "resources/Layout.h"

namespace {

enum class Mode { Window, Combo, TaskDialog, Components };

constexpr wchar_t kClass[] = L"TessarinFloor";
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr int kClientWidth = 553, kClientHeight = 577;

Mode g_mode = Mode::Window;

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y,
           int w, int h) {
  return CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

void AddTabs(HWND parent) {
  HWND tabs = Child(parent, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, 1, 0, 0, kClientWidth, 505);
  const wchar_t* names[] = {L"Россия", L"Украина", L"Болгария", L"Настройки"};
  for (int i = 0; i < 4; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(names[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
}

void AddCombo(HWND parent) {
  HWND combo = Child(parent, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                     ID_CmbBxLang, 24, 40, 153, 200);
  const wchar_t* items[] = {L"Bulgarian", L"English", L"French", L"Russian", L"Ukrainian"};
  for (const wchar_t* item : items)
    SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
  SetWindowTextW(combo, L"Russian");
}

// ---- components -----------------------------------------------------------------

constexpr wchar_t kContainerClass[] = L"TessarinFloorContainer";

struct ChildClass {
  const wchar_t* cls;
  DWORD style;
  DWORD exStyle;
};

ChildClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::PageControl: return {WC_TABCONTROLW, WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0};
    case ControlKind::Page: return {kContainerClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
    case ControlKind::GroupBox:
    case ControlKind::Panel:
      return {kContainerClass, WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
    case ControlKind::Label: return {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::LinkLabel: return {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0};
    case ControlKind::Edit: return {L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Button: return {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::ComboBox:
      return {WC_COMBOBOXW, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case ControlKind::Image: return {L"STATIC", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE, 0};
  }
  return {L"STATIC", 0, 0};
}

HWND ParentOf(const LayoutRow& row, HWND form, const HWND* byRow) {
  if (row.parent == kFormParent) return form;
  for (std::size_t i = 0; i < kMainLayoutCount; ++i)
    if (kMainLayout[i].id == row.parent) return byRow[i];
  return form;
}

// Builds the layout table's controls at 96 dpi in the window font; the
// combo box is created at its dropped-down height of eight rows.
void AddComponents(HWND form) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kContainerClass;
  RegisterClassExW(&wc);  // a failure shows as missing controls
  LOGFONTW lf{};
  lf.lfHeight = -11;  // 8 pt at 96 dpi
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  const HFONT font = CreateFontIndirectW(&lf);  // kept for the run
  HWND byRow[128] = {};
  HWND tabs = nullptr;
  int page = 0;
  for (std::size_t i = 0; i < kMainLayoutCount && i < 128; ++i) {
    const LayoutRow& row = kMainLayout[i];
    const ChildClass c = ClassOf(row.kind);
    const int height = row.kind == ControlKind::ComboBox ? row.height + 8 * 14 : row.height;
    DWORD style = c.style;
    if (row.kind == ControlKind::Page && page++ == 0) style |= WS_VISIBLE;  // the first page shows
    HWND h = CreateWindowExW(c.exStyle, c.cls, reinterpret_cast<const wchar_t*>(row.caption), style | WS_CHILD,
                             row.left, row.top, row.width, height, ParentOf(row, form, byRow),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), GetModuleHandleW(nullptr),
                             nullptr);
    byRow[i] = h;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (row.kind == ControlKind::PageControl) tabs = h;
    if (row.kind == ControlKind::Page && tabs != nullptr) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(row.caption));
      SendMessageW(tabs, TCM_INSERTITEMW, page - 1, reinterpret_cast<LPARAM>(&item));
    }
    if (row.kind == ControlKind::Image)
      SendMessageW(h, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_APPLICATION)), 0);
  }
}

// The application's own window: zero size, never drawn, shown without
// activation so that it carries the taskbar entry.
HWND TaskbarWindow(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"TessarinFloorTaskbar";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Floor", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                         nullptr, instance, nullptr);
}

void ShowTaskDialog(HWND owner) {
  using Fn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  // Looked up at run time, as the program does (common controls 6 only).
  const auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "TaskDialogIndirect")));
  if (fn == nullptr) {
    MessageBoxW(owner, L"   Проверка пройдена.   ", L"Tessarin", MB_OK);
    return;
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Tessarin";
  config.pszContent = L"   Проверка пройдена.   ";
  fn(&config, nullptr, nullptr, nullptr);  // the button pressed does not matter here
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == ID_Button1 && HIWORD(wp) == BN_CLICKED) ShowTaskDialog(hwnd);
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

Mode ModeOf(const wchar_t* cmd) {
  if (std::wcsstr(cmd, L"components")) return Mode::Components;
  if (std::wcsstr(cmd, L"taskdialog")) return Mode::TaskDialog;
  if (std::wcsstr(cmd, L"combo")) return Mode::Combo;
  return Mode::Window;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmd, int) {
  g_mode = ModeOf(cmd);
  HWND taskbar = nullptr;
  if (g_mode == Mode::Components) {
    static_cast<void>(OleInitialize(nullptr));  // the process ends without uninitialising
    taskbar = TaskbarWindow(instance);
  }
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);  // a failure shows in the window the benchmark waits for
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  if (RegisterClassExW(&wc) == 0) return 1;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);  // fails only for invalid styles
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClass, L"Floor", kStyle, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, taskbar, nullptr, instance,
                              nullptr);
  if (hwnd == nullptr) return 1;
  switch (g_mode) {
    case Mode::Window: AddTabs(hwnd); break;
    case Mode::Combo: AddCombo(hwnd); break;
    case Mode::TaskDialog:
      Child(hwnd, L"BUTTON", L"Check", WS_TABSTOP | BS_PUSHBUTTON, ID_Button1, 266, 28, 71, 25);
      break;
    case Mode::Components: AddComponents(hwnd); break;
  }
  if (taskbar != nullptr) ShowWindow(taskbar, SW_SHOWNOACTIVATE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
