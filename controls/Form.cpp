// The form (see Form.h).
#include "controls/Form.h"

#include <commctrl.h>

#include "controls/TabOrder.h"
#include "platform/Errors.h"
#include "platform/WideText.h"

namespace {

// The same style and extended style are passed to AdjustWindowRectEx in Create and to
// CreateWindowExW, so the frame computed there fits the scaled client size only while both calls
// keep using these two constants.
constexpr DWORD kFormStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN |
                             WS_CLIPSIBLINGS;  // single fixed border, no maximise box
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The high bit of GetKeyState marks a key that is down as of the message being handled, not the
// key's physical state at this moment.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Returns where a window of this size is centred on the desktop that spans
// all monitors.
Point CentredPlace(int width, int height) {
  // The virtual screen's left and top can be negative when a monitor lies left of or above the
  // primary one; the Rect holds left, top, width, height.
  const Rect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return CentreOnDesktop(desktop, width, height);
}

}  // namespace

// Only the pointers are kept: the layout rows, the class name and the caption must outlive the
// form.
TForm::TForm(const FormDescription& description)
    : description_(description), rows_(description.rows), count_(description.count) {}

TForm::~TForm() {
  hwnd_.reset();  // children go with the window, before their objects
}

TControl* TForm::Control(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Walks up from h through its parents and stops at the form's own window, so an inner window maps
// to the control that holds it, while the form itself yields nullptr.
TControl* TForm::ControlOf(HWND h) const {
  for (; h != nullptr && h != hwnd_.get(); h = GetParent(h)) {
    const auto it = byHwnd_.find(h);
    if (it != byHwnd_.end()) return it->second;
  }
  return nullptr;
}

// Several handlers may share a name; BindHandlers takes the last one registered.
void TForm::Handler(const char* name, TNotifyEvent fn) {
  handlers_.push_back({name, std::move(fn)});
}

// The order matters: the fonts give the scaler that ClientSize uses, and BuildControls parents the
// rows on hwnd_, so hwnd_ must already be attached when CreateWindowExW returns. Handlers and
// published members need the built controls, and the create handler runs last so that it sees all
// of them.
void TForm::Create(const FormOwner& owner) {
  RegisterClassOnce(owner);
  fonts_ = MakeFormFonts();
  const Rect client = ClientSize();
  // AdjustWindowRectEx grows the client rectangle by the caption and borders, which makes left and
  // top negative, so the outer size is right minus left.
  RECT frame{0, 0, client.width, client.height};
  if (!AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle)) {
    throw EError(u"Cannot compute the window frame");
  }
  // Created where the first show places it, so that the show need not move
  // a window of the window system's (a round trip to the display).
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const Point at = CentredPlace(width, height);
  const HWND hwnd = CreateWindowExW(kFormExStyle, description_.className, AsWideCaption(), kFormStyle, at.x,
                                    at.y, width, height, owner.window, nullptr, Instance(), this);
  if (hwnd == nullptr) throw EError(u"Cannot create the main window");
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.window.get()), FALSE);
  BuildControls();
  BindHandlers();
  AssignPublished();
  RunCreateHandler();
}

// wchar_t is 16 bits on Windows, so the char16_t caption reads as a wide string.
const wchar_t* TForm::AsWideCaption() const {
  return reinterpret_cast<const wchar_t*>(description_.caption);
}

// A class already registered under this name is reused as it is, so the icons of a later owner are
// ignored.
void TForm::RegisterClassOnce(const FormOwner& owner) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(Instance(), description_.className, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TForm::Proc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = owner.icon;
  wc.hIconSm = owner.smallIcon;
  // A system colour index plus one is the Windows convention for a class background brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = description_.className;
  if (RegisterClassExW(&wc) == 0) throw EError(u"Cannot register the main window's class");
}

Rect TForm::ClientSize() const {
  return {0, 0, fonts_.scaler.Scale(description_.clientWidth), fonts_.scaler.Scale(description_.clientHeight)};
}

std::unique_ptr<TControl> TForm::MakeControl(const LayoutRow& row) const {
  switch (row.kind) {
    case ControlKind::PageControl: return std::make_unique<TPageControl>(row);
    case ControlKind::Page: return std::make_unique<TTabSheet>(row);
    case ControlKind::GroupBox: return std::make_unique<TGroupBox>(row);
    case ControlKind::Panel: return std::make_unique<TPanel>(row);
    case ControlKind::Label: return std::make_unique<TLabel>(row);
    case ControlKind::LinkLabel: return std::make_unique<TLinkLabel>(row);
    case ControlKind::Edit: return std::make_unique<TEdit>(row);
    case ControlKind::Button: return std::make_unique<TButton>(row);
    case ControlKind::ComboBox: return std::make_unique<TComboBox>(row);
    case ControlKind::Image: return std::make_unique<TImage>(row);
  }
  // Reached for a kind value outside the enumeration; the switch has no default, so a new
  // enumerator left out here can still draw a compiler warning.
  throw EError(u"Unknown kind of control in the layout");
}

HWND TForm::ParentWindowOf(const LayoutRow& row) const {
  // Rows must list a parent before its children, because the parent is looked up among the
  // controls already built.
  if (row.parent == kFormParent) return hwnd_.get();
  const TControl* parent = Control(row.parent);
  if (parent == nullptr) throw EError(u"Layout row before its parent: " + AsciiToU16(row.name));
  return parent->Handle();
}

void TForm::BuildControls() {
  for (std::size_t i = 0; i < count_; ++i) {
    const LayoutRow& row = rows_[i];
    std::unique_ptr<TControl> control = MakeControl(row);
    TPageControl* pageControl = nullptr;
    // Only the first page of each page control is created visible: PageCount is read before
    // AddPage, and CreateVisible has to be set before Create.
    if (row.kind == ControlKind::Page) {
      pageControl = dynamic_cast<TPageControl*>(Control(row.parent));
      if (pageControl == nullptr) throw EError(u"A page outside a page control: " + AsciiToU16(row.name));
      // The first page of a page control shows at every start: made
      // visible with the window, its children need no showing afterwards.
      if (pageControl->PageCount() == 0) static_cast<TTabSheet*>(control.get())->CreateVisible();
    }
    const CreateContext ctx{ParentWindowOf(row),
                            fonts_.scaler.ScaleRect({row.left, row.top, row.width, row.height}),
                            fonts_.window.get(), fonts_.link.get(), Instance()};
    control->Create(ctx);
    if (pageControl != nullptr) pageControl->AddPage(static_cast<TTabSheet*>(control.get()));
    // Each control is registered right after its Create, so later rows can name it as their
    // parent; a duplicate id replaces the earlier entry in byId_.
    byId_[row.id] = control.get();
    byHwnd_[control->Handle()] = control.get();
    controls_.push_back(std::move(control));
  }
  // The first page is active at every start.
  for (auto& c : controls_) {
    if (auto* pc = dynamic_cast<TPageControl*>(c.get())) {
      const int tabHeight = fonts_.scaler.Scale(description_.tabStripHeight);
      // Each page control's tab height comes from the description's tabStripHeight, scaled, less a
      // constant, and then its first page is made active.
      SendMessageW(pc->Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(0, tabHeight - 4));
      pc->SetActivePageIndex(0);
    }
  }
}

void TForm::BindHandlers() {
  for (std::size_t i = 0; i < count_; ++i) {
    const LayoutRow& row = rows_[i];
    if (row.handler == nullptr) continue;
    const NamedHandler* found = nullptr;
    for (const NamedHandler& h : handlers_) {
      // The loop does not stop at a match, so the last handler with that name wins; a name missing
      // from the handlers stops Create with an exception.
      if (std::string(h.name) == row.handler) found = &h;
    }
    if (found == nullptr) throw EError(u"No handler named " + AsciiToU16(row.handler));
    Control(row.id)->Bind(found->fn);
  }
}

void TForm::AssignPublished() {
  for (const Published& p : publish_) {
    TControl* control = nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
      // The last row with this name wins; assign fails when the control is not of the member's
      // type, and Create then throws.
      if (std::string(rows_[i].name) == p.name) control = Control(rows_[i].id);
    }
    if (control == nullptr || !p.assign(control)) {
      throw EError(u"No control of the right kind for member " + AsciiToU16(p.name));
    }
  }
}

void TForm::RunCreateHandler() {
  if (!OnCreate) return;
  // An exception here is shown once, and creation goes on.
  try {
    OnCreate(this);
  } catch (...) {
    ShowException(std::current_exception());
  }
}

void TForm::Show() {
  // Only the first show re-centres the window, and it moves only if the desktop changed since
  // Create; later shows keep wherever the user left it.
  if (!shownOnce_) {
    shownOnce_ = true;
    RECT r;
    GetWindowRect(hwnd_.get(), &r);
    const Point at = CentredPlace(r.right - r.left, r.bottom - r.top);
    if (at.x != r.left || at.y != r.top) {
      SetWindowPos(hwnd_.get(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowWindow(hwnd_.get(), SW_SHOWNORMAL);  // returns the previous visibility
  SetForegroundWindow(hwnd_.get());        // refused when another program is in front
  // When the focus is outside the form, it goes to the first control of the keyboard order built
  // with page 0.
  if (GetFocus() == nullptr || !IsChild(hwnd_.get(), GetFocus())) {
    const std::vector<int> seq = FocusSequence(rows_, count_, 0);
    if (!seq.empty()) FocusControl(seq.front());
  }
}

void TForm::Close() { PostMessageW(hwnd_.get(), WM_CLOSE, 0, 0); }

int TForm::FocusedId() const {
  const TControl* c = ControlOf(GetFocus());
  // 0 means the focus is outside the form or on a window that belongs to no control.
  return c != nullptr ? c->Id() : 0;
}

void TForm::FocusControl(int id) {
  if (const TControl* c = Control(id)) SetFocus(c->Handle());  // refused: focus stays
}

namespace {

// Only the first page control found counts; 0 when the form has none.
int ActivePageOf(const std::vector<std::unique_ptr<TControl>>& controls) {
  for (const auto& c : controls) {
    if (auto* pc = dynamic_cast<const TPageControl*>(c.get())) return pc->ActivePageId();
  }
  return 0;
}

}  // namespace

void TForm::TabTo(bool backwards) {
  const std::vector<int> seq = FocusSequence(rows_, count_, ActivePageOf(controls_));
  int next = NextInSequence(seq, FocusedId(), backwards);
  // Skip controls that cannot take the focus now (disabled).
  for (std::size_t tries = 0; tries < seq.size() && next != 0; ++tries) {
    const TControl* c = Control(next);
    if (c != nullptr && IsWindowEnabled(c->Handle()) && IsWindowVisible(c->Handle())) break;
    next = NextInSequence(seq, next, backwards);
  }
  if (next != 0) FocusControl(next);
}

void TForm::SwitchPage(bool backwards) {
  for (auto& c : controls_) {
    auto* pc = dynamic_cast<TPageControl*>(c.get());
    if (pc == nullptr) continue;
    // The first page control without tabs ends the whole loop. Adding count-1 instead of
    // subtracting 1 keeps the sum non-negative: with 3 pages, backwards from index 0 gives (0+2)%3
    // = 2, and forwards from 2 gives (2+1)%3 = 0.
    const int count = static_cast<int>(SendMessageW(pc->Handle(), TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return;
    const int index = (pc->ActivePageIndex() + (backwards ? count - 1 : 1)) % count;
    pc->SetActivePageIndex(index);
    EnsureFocusVisible();
  }
}

void TForm::EnsureFocusVisible() {
  const HWND focus = GetFocus();
  // A focused control on a hidden page counts as not visible, so the focus moves to the first
  // control of the active page's order.
  if (focus != nullptr && IsWindowVisible(focus)) return;
  const std::vector<int> seq = FocusSequence(rows_, count_, ActivePageOf(controls_));
  if (!seq.empty()) FocusControl(seq.front());
}

bool TForm::PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  // Only key-downs for the form or its children are handled; false lets the caller dispatch the
  // message as usual. With Alt held, Tab is left alone.
  if (msg.hwnd != hwnd_.get() && !IsChild(hwnd_.get(), msg.hwnd)) return false;
  if (msg.wParam == VK_TAB && !KeyDown(VK_MENU)) {
    // A dropped-down list closes first, as the focus leaves the box.
    if (KeyDown(VK_CONTROL)) {
      SwitchPage(KeyDown(VK_SHIFT));
    } else {
      TabTo(KeyDown(VK_SHIFT));
    }
    return true;
  }
  if (msg.wParam == VK_RETURN) return PressEnter(msg.hwnd);
  if (msg.wParam == VK_F1 && OnHelpKey) {
    OnHelpKey(this);
    return true;
  }
  return false;
}

void TForm::EnterClicks(int editId, int buttonId) { enterClicks_[editId] = buttonId; }

// Any exception thrown here reaches the caller of PreTranslate.
bool TForm::PressEnter(HWND target) {
  TControl* focused = ControlOf(target);
  if (focused == nullptr) return false;
  // Enter presses the focused push button.
  if (auto* b = dynamic_cast<TButton*>(focused)) {
    // BM_CLICK clicks the button as a mouse would, so the click comes back as a WM_COMMAND to
    // OnCommand.
    SendMessageW(b->Handle(), BM_CLICK, 0, 0);
    return true;
  }
  // In a bound edit it runs the click handler of its button directly: the
  // focus stays in the edit, and the edit never sees the key, so it does
  // not beep.
  const auto bound = enterClicks_.find(focused->Id());
  if (bound == enterClicks_.end()) return false;
  auto* button = dynamic_cast<TButton*>(Control(bound->second));
  if (button == nullptr) throw EError(u"Enter is bound to a control that is no button");
  button->Command(BN_CLICKED);
  return true;
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  const HWND hwnd = hwnd_.get();
  switch (msg) {
    case WM_COMMAND: return OnCommand(wp, lp);
    case WM_NOTIFY: return OnNotify(lp);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: return OnCtlColor(msg, wp, lp);
    // TRUE stops further cursor setting; otherwise the default sets the class's arrow cursor.
    case WM_SETCURSOR:
      if (OnSetCursor(wp)) return TRUE;
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_ACTIVATE: return OnActivate(wp, lp);
    case WM_SYSCOMMAND: return OnSysCommand(wp, lp);
    case WM_CLOSE:
      // Nothing asks, nothing is kept: the owner's event (the main form's
      // ends the application), or the window hides.
      if (OnClose) OnClose(this);
      else ShowWindow(hwnd, SW_HIDE);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT TForm::OnCommand(WPARAM wp, LPARAM lp) {
  const HWND from = reinterpret_cast<HWND>(lp);
  // lp is the sending control's window, and the notification code is in the high word of wp. Only
  // exact window matches are forwarded; other senders are ignored.
  if (from == nullptr) return 0;  // menus and accelerators: none here
  const auto it = byHwnd_.find(from);
  if (it != byHwnd_.end()) it->second->Command(HIWORD(wp));
  return 0;
}

LRESULT TForm::OnNotify(LPARAM lp) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
  const auto it = byHwnd_.find(hdr->hwndFrom);
  if (it == byHwnd_.end()) return 0;
  if (auto* pc = dynamic_cast<TPageControl*>(it->second)) {
    // After the user picks a tab, the focus may sit on a control of the page just hidden, so it is
    // checked once the page has changed.
    if (hdr->code == TCN_SELCHANGE) {
      pc->SelectionChanged();
      EnsureFocusVisible();
    }
  }
  return 0;
}

LRESULT TForm::OnCtlColor(UINT msg, WPARAM wp, LPARAM lp) {
  const auto it = byHwnd_.find(reinterpret_cast<HWND>(lp));
  if (it != byHwnd_.end()) {
    // A control that returns no brush gets the default colours.
    if (HBRUSH brush = it->second->CtlColor(reinterpret_cast<HDC>(wp))) {
      return reinterpret_cast<LRESULT>(brush);
    }
  }
  return DefWindowProcW(hwnd_.get(), msg, wp, lp);
}

bool TForm::OnSetCursor(WPARAM wp) {
  const TControl* c = ControlOf(reinterpret_cast<HWND>(wp));
  if (c == nullptr || !c->WantsHandCursor()) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

LRESULT TForm::OnActivate(WPARAM wp, LPARAM) {
  // The focus is saved when the form is deactivated and restored when it is activated again. The
  // handle is checked with IsWindow because that window may have been destroyed meanwhile, and
  // with IsWindowVisible because its page may be hidden.
  if (LOWORD(wp) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_.get(), focus)) savedFocus_ = focus;
    return 0;
  }
  if (HIWORD(wp) != 0) return 0;  // minimised: no focus to give
  if (savedFocus_ != nullptr && IsWindow(savedFocus_) && IsWindowVisible(savedFocus_)) {
    SetFocus(savedFocus_);
  } else {
    EnsureFocusVisible();
  }
  return 0;
}

LRESULT TForm::OnSysCommand(WPARAM wp, LPARAM lp) {
  // The system uses the low four bits of the command internally, hence the mask. Returning without
  // DefWindowProcW keeps the window from minimising.
  if ((wp & 0xFFF0) == SC_MINIMIZE && OnMinimize) {
    OnMinimize(this);
    return 0;
  }
  return DefWindowProcW(hwnd_.get(), WM_SYSCOMMAND, wp, lp);
}
