// The component layer in a real window: a form built from the main layout
// table in this process, its controls, the Tab order of each page, edits
// that select all on keyboard focus, and the default exception display.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "controls/Application.h"
#include "controls/Form.h"
#include "controls/Guarded.h"
#include "controls/TabOrder.h"
#include "platform/Errors.h"
#include "resources/Layout.h"

namespace {

// A form over the main layout whose handlers count their calls or throw.
class TTestForm : public TForm {
 public:
  // Every row with a handler name gets a lambda that counts the call, records the name and then
  // runs throwing if one is set. That lets a test raise an error from inside any handler. The name
  // pointer comes from the static layout table, so keeping it in lastHandler's assignment is valid
  // for the whole run.
  TTestForm()
      : TForm(FormDescription{L"TTestForm", kFormCaption, kFormClientWidth, kFormClientHeight, kTabStripHeight,
                              kMainLayout, kMainLayoutCount}) {
    for (std::size_t i = 0; i < kMainLayoutCount; ++i) {
      if (const char* name = kMainLayout[i].handler) {
        Handler(name, [this, name](TObject*) {
          ++calls;
          lastHandler = name;
          if (throwing) throwing();
        });
      }
    }
  }
  int calls = 0;
  std::string lastHandler;
  std::function<void()> throwing;
};

// Set by CreateForm in the environment's SetUp, and shared by every test in this program; tests
// must leave it as they found it (page 0, empty edits).
TTestForm* g_form = nullptr;

// One application and one shown form for the whole test program, created before the first test and
// destroyed after the last.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    app_ = std::make_unique<TApplication>();
    app_->SetTitle(L"Tessarin");
    app_->CreateForm(&g_form);
    g_form->Show();
    Pump();
  }
  void TearDown() override { app_.reset(); }
  // Drains the queue without waiting. The form's PreTranslate sees each message first, so Tab and
  // Ctrl+Tab are handled as the real message loop handles them. Messages it takes are not
  // dispatched.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (g_form->PreTranslate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

 private:
  std::unique_ptr<TApplication> app_;
};

// Registering during static initialisation makes the test framework run SetUp before any test.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

HWND Hwnd(int id) { return g_form->Control(id)->Handle(); }

// Texts longer than 511 characters come back cut off, so this is only for captions and box texts.
std::wstring TextOf(HWND h) {
  wchar_t buf[512] = L"";
  GetWindowTextW(h, buf, 512);
  return buf;
}

// MapWindowPoints turns the screen rectangle into the parent's client coordinates, the same space
// the layout rows use. A combo box's height is not compared, and neither are the texts of combo
// boxes and images.
TEST(FormBuild, EveryControlIsAChildWindowWithItsIdParentRectAndCaption) {
  EXPECT_EQ(TextOf(g_form->Handle()), L"Tessarin");
  RECT client;
  GetClientRect(g_form->Handle(), &client);
  EXPECT_EQ(client.right, kFormClientWidth);
  EXPECT_EQ(client.bottom, kFormClientHeight);
  for (std::size_t i = 0; i < kMainLayoutCount; ++i) {
    const LayoutRow& row = kMainLayout[i];
    SCOPED_TRACE(row.name);
    const HWND h = Hwnd(row.id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetDlgCtrlID(h), row.id);
    const HWND parent = row.parent == kFormParent ? g_form->Handle() : Hwnd(row.parent);
    EXPECT_EQ(GetParent(h), parent);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, row.left);
    EXPECT_EQ(r.top, row.top);
    EXPECT_EQ(r.right - r.left, row.width);
    if (row.kind != ControlKind::ComboBox) {
      EXPECT_EQ(r.bottom - r.top, row.height);
    }
    if (row.kind != ControlKind::ComboBox && row.kind != ControlKind::Image) {
      EXPECT_EQ(TextOf(h), reinterpret_cast<const wchar_t*>(row.caption)) << "exact caption";
    }
  }
}

TEST(FormBuild, EditsStartEmptyWithoutALengthLimit) {
  for (std::size_t i = 0; i < kMainLayoutCount; ++i) {
    if (kMainLayout[i].kind != ControlKind::Edit) continue;
    const HWND edit = Hwnd(kMainLayout[i].id);
    EXPECT_EQ(GetWindowTextLengthW(edit), 0) << kMainLayout[i].name;
    // A limit above 0x7FFF (32767) shows the default limit was lifted.
    EXPECT_GT(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFF) << kMainLayout[i].name;
  }
  // A paste longer than the system's default limit (32767) goes in whole.
  // EM_REPLACESEL keeps to the limit as typing and pasting do; WM_SETTEXT
  // would not. Wine takes seconds per such text, so it is just over.
  const HWND edit = Hwnd(ID_Edit1);
  // 0x8000 is 32768 characters, one over the default limit.
  const std::wstring longText(0x8000, L'7');
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(longText.c_str()));
  EXPECT_EQ(GetWindowTextLengthW(edit), 0x8000);
  SetWindowTextW(edit, L"");
}

// Text is read into a small buffer first; lengths around its size and far
// beyond it come back whole, in an edit, a label and the language box.
TEST(FormBuild, TextsOfEveryLengthAreReadWhole) {
  const int controls[] = {ID_Edit1, ID_Label1, ID_CmbBxLang};
  // 254 to 257 straddle the small first buffer; 5000 is far beyond it; 0 is the empty text.
  const std::size_t lengths[] = {0, 1, 254, 255, 256, 257, 5000};
  for (const int id : controls) {
    TControl* control = g_form->Control(id);
    ASSERT_NE(control, nullptr);
    const std::wstring before = control->Caption();
    for (const std::size_t n : lengths) {
      std::wstring text(n, L'x');
      // A 'Z' at the end, so that text cut one character short no longer compares equal.
      if (n > 0) text.back() = L'Z';  // the last character must arrive too
      SetWindowTextW(control->Handle(), text.c_str());
      EXPECT_EQ(control->Caption(), text) << control->Row().name << ", " << n << " characters";
    }
    // The original caption is put back, since the form is shared by later tests.
    SetWindowTextW(control->Handle(), before.c_str());
  }
}

TEST(FormBuild, TabsShowThePageCaptionsAndTheFirstPageIsActive) {
  const HWND pc = Hwnd(ID_pc);
  const int pages[] = {ID_tsRus, ID_tsUkr, ID_tsBulg, ID_tsOptions};
  // One tab per page, in the order of the pages array.
  ASSERT_EQ(SendMessageW(pc, TCM_GETITEMCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    wchar_t text[64] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(pc, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), TextOf(Hwnd(pages[i])));
    // After SetUp, page index 0 is active, so only the first page window is visible.
    EXPECT_EQ(IsWindowVisible(Hwnd(pages[i])) != FALSE, i == 0) << "only the active page shows";
  }
}

// The form's owner is the application's own window of class TApplication, with the application
// title and a zero-sized rectangle.
TEST(FormBuild, ApplicationWindowOwnsTheFormAndHasNoSize) {
  const HWND app = GetWindow(g_form->Handle(), GW_OWNER);
  ASSERT_NE(app, nullptr);
  wchar_t cls[64] = L"";
  GetClassNameW(app, cls, 64);
  EXPECT_STREQ(cls, L"TApplication");
  EXPECT_EQ(TextOf(app), L"Tessarin");
  RECT r;
  GetWindowRect(app, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
}

// Presses Tab (or Shift+Tab) as the message loop sees it.
void PressTab(bool shift) {
  // Shift is set in the thread's key state because PreTranslate reads it from there, not from the
  // message. Ctrl is cleared so that the press is not taken as Ctrl+Tab. Shift is cleared again
  // afterwards, and the pump lets the focus messages arrive.
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(g_form->PreTranslate(msg));
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  WindowEnvironment::Pump();
}

// The forward loop starts at ID_pc (index 0) and expects seq[i % size] after press i. On the
// options page, presses 1 to 4 land on the box, Button6, Button9 and then ID_pc again. The
// backward loop then goes from ID_pc to seq[size-1] and down to seq[0], so both wraps are crossed.
TEST(Keyboard, TabAndShiftTabFollowEachPagesSequenceAndWrap) {
  auto* pc = g_form->ControlAs<TPageControl>(ID_pc);
  const int pages[] = {ID_tsRus, ID_tsUkr, ID_tsBulg, ID_tsOptions};
  for (int index = 0; index < 4; ++index) {
    pc->SetActivePageIndex(index);
    const std::vector<int> seq = FocusSequence(kMainLayout, kMainLayoutCount, pages[index]);
    g_form->FocusControl(ID_pc);
    WindowEnvironment::Pump();
    ASSERT_EQ(g_form->FocusedId(), ID_pc);
    for (std::size_t i = 1; i <= seq.size(); ++i) {
      PressTab(false);
      EXPECT_EQ(g_form->FocusedId(), seq[i % seq.size()]) << "page " << index << " step " << i;
    }
    for (std::size_t i = seq.size(); i-- > 0;) {
      PressTab(true);
      EXPECT_EQ(g_form->FocusedId(), seq[i]) << "page " << index << " back to " << i;
    }
  }
  // Page 0 is restored for the tests that follow.
  pc->SetActivePageIndex(0);
}

// Focus on Edit3 of page 0, then the page changes under it. The focus must not stay on a hidden
// window, and it goes to the page control.
TEST(Keyboard, PageChangeThatHidesTheFocusMovesItToTheTabStrip) {
  auto* pc = g_form->ControlAs<TPageControl>(ID_pc);
  pc->SetActivePageIndex(0);
  g_form->FocusControl(ID_Edit3);
  WindowEnvironment::Pump();
  ASSERT_EQ(g_form->FocusedId(), ID_Edit3);
  // The tab strip's own arrow key: it selects the next tab and notifies.
  SendMessageW(Hwnd(ID_pc), WM_KEYDOWN, VK_RIGHT, 0);
  WindowEnvironment::Pump();
  EXPECT_EQ(pc->ActivePageId(), ID_tsUkr);
  EXPECT_TRUE(IsWindowVisible(Hwnd(ID_tsUkr)));
  EXPECT_FALSE(IsWindowVisible(Hwnd(ID_tsRus)));
  EXPECT_EQ(g_form->FocusedId(), ID_pc) << "Edit3 went out of sight";

  // Ctrl+Tab and Ctrl+Shift+Tab change the page, wrapping.
  BYTE keys[256];
  GetKeyboardState(keys);
  // Each step starts from the page before it: from Ukr, Ctrl+Tab gives Bulg, then Options, then
  // wraps to Rus. Ctrl+Shift+Tab then wraps back to Options.
  const std::pair<bool, int> steps[] = {{false, ID_tsBulg}, {false, ID_tsOptions},
                                        {false, ID_tsRus},  {true, ID_tsOptions}};
  for (const auto& [shift, page] : steps) {
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(g_form->PreTranslate(msg));
    // Checked without pumping: PreTranslate changes the page before it returns.
    EXPECT_EQ(pc->ActivePageId(), page) << (shift ? "Ctrl+Shift+Tab" : "Ctrl+Tab");
  }
  keys[VK_CONTROL] = 0;
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  pc->SetActivePageIndex(0);
  WindowEnvironment::Pump();
}

// The account number is 20 characters, so select-all gives the range 0 to 20 after the Tab press.
TEST(Keyboard, EditSelectsAllOnKeyboardFocusButNotOnClick) {
  g_form->ControlAs<TPageControl>(ID_pc)->SetActivePageIndex(0);
  const HWND edit = Hwnd(ID_Edit3);
  SetWindowTextW(edit, L"40702810900000000001");
  g_form->FocusControl(ID_pc);
  PressTab(false);  // pc -> Edit3
  ASSERT_EQ(g_form->FocusedId(), ID_Edit3);
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 20u) << "the whole text is selected";

  g_form->FocusControl(ID_pc);
  WindowEnvironment::Pump();
  // The press and release are sent straight to the edit at client point (4, 4), as the mouse would
  // deliver them.
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  WindowEnvironment::Pump();
  ASSERT_EQ(GetFocus(), edit);
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, to) << "a click places the caret and selects nothing";
  SetWindowTextW(edit, L"");
}

// ---- The default exception display ---------------------------------------------

struct SeenBox {
  // Written by the watcher thread; the test reads it only after join.
  std::wstring title, text;
  bool seen = false;
};

// Watches for a message box of this process for up to timeoutMs, reads it
// and closes it with OK.
std::thread WatchBox(SeenBox& out, DWORD timeoutMs = 4000) {
  // Polls every 50 ms for a visible dialog-class window ("#32770") of this process, as a message
  // box is. It reads the title and the text control (id 0xFFFF) and posts IDOK. ShowException
  // blocks in the modal box on the test thread, so the watcher must run before the call. The
  // thread holds out by reference, so it must be joined while out lives.
  const DWORD pid = GetCurrentProcessId();
  return std::thread([&out, pid, timeoutMs] {
    for (DWORD waited = 0; waited < timeoutMs && !out.seen; waited += 50) {
      Sleep(50);
      HWND box = nullptr;
      while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner != pid || !IsWindowVisible(box)) continue;
        out.title = TextOf(box);
        out.text = TextOf(GetDlgItem(box, 0xFFFF));
        out.seen = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        break;
      }
    }
  });
}

// A full stop is added after a letter, a digit or a question mark ("Why?" becomes "Why?."). Text
// ending in '.', '!', ')' or a space is shown unchanged, and the empty message stays empty.
TEST(ExceptionDisplay, OwnErrorsFollowTheFullStopRule) {
  struct Case {
    const char16_t* message;
    const wchar_t* shown;
    const char* reason;
  };
  const Case cases[] = {
      {u"Failed", L"Failed.", "letter"},      {u"Error 7", L"Error 7.", "digit"},
      {u"Done.", L"Done.", "full stop"},      {u"Stop!", L"Stop!", "exclamation mark"},
      {u"(x)", L"(x)", "closing parenthesis"}, {u"a ", L"a ", "space"},
      {u"Why?", L"Why?.", "question mark"},   {u"", L"", "empty"},
  };
  for (const Case& c : cases) {
    SeenBox box;
    std::thread watcher = WatchBox(box);
    ShowException(std::make_exception_ptr(EError(c.message)));
    watcher.join();
    EXPECT_TRUE(box.seen) << c.reason;
    EXPECT_EQ(box.title, L"Tessarin") << c.reason;
    EXPECT_EQ(box.text, c.shown) << c.reason;
  }
}

// Only the innermost error's text is shown, and the full stop rule applies to it.
TEST(ExceptionDisplay, WrappedErrorShowsTheInnermostMessage) {
  SeenBox box;
  std::thread watcher = WatchBox(box);
  ShowException(std::make_exception_ptr(
      EError(u"outer", std::make_exception_ptr(EError(u"Cannot open file \"x\". Access denied")))));
  watcher.join();
  EXPECT_EQ(box.text, L"Cannot open file \"x\". Access denied.");
}

TEST(ExceptionDisplay, AbortIsSilent) {
  SeenBox box;
  // A shorter wait: this box is expected never to appear, so the watcher runs to its timeout.
  std::thread watcher = WatchBox(box, 1500);
  ShowException(std::make_exception_ptr(EAbort()));
  watcher.join();
  EXPECT_FALSE(box.seen) << "the silent kind shows nothing";
}

// A foreign exception gets the title "Application Error", its class name, the module, and the
// offset as hex digits. There are two digits per pointer byte, e.g. 16 on a 64-bit build. The text
// then ends with ".\r\n\r\n". An offset of all zeros would mean the throw site was not found.
TEST(ExceptionDisplay, ForeignExceptionNamesClassModuleAndOffset) {
  SeenBox box;
  std::thread watcher = WatchBox(box);
  try {
    throw std::runtime_error("not ours");
  } catch (...) {
    ShowException(std::current_exception());
  }
  watcher.join();
  EXPECT_EQ(box.title, L"Application Error");
  const std::wstring prefix = L"Exception std::runtime_error in module controls_window_test.exe at ";
  EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << std::string(box.text.begin(), box.text.end());
  const std::wstring tail = L".\r\n\r\n";
  ASSERT_GE(box.text.size(), prefix.size() + tail.size());
  EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail);
  const std::wstring hex = box.text.substr(prefix.size(), box.text.size() - prefix.size() - tail.size());
  EXPECT_EQ(hex.size(), sizeof(void*) * 2);
  EXPECT_NE(hex, std::wstring(hex.size(), L'0')) << "the throw's offset in the module is known";
}

// The error is thrown while the button's own procedure is still on the stack, so it is kept, not
// shown. ShowKeptCallbackError shows it afterwards. The window must survive, and the next click
// must still reach its handler.
TEST(ExceptionDisplay, HandlerExceptionIsShownAndTheWindowGoesOn) {
  g_form->throwing = [] { throw EError(u"Handler failed"); };
  // The handler runs inside the system's button procedure: its error waits
  // until that call has returned, and the message loop then shows it.
  SendMessageW(Hwnd(ID_Button6), BM_CLICK, 0, 0);  // dispatch through the form
  // Cleared at once, so that the next click runs the handler without throwing.
  g_form->throwing = nullptr;
  SeenBox box;
  std::thread watcher = WatchBox(box);
  ShowKeptCallbackError();
  watcher.join();
  EXPECT_EQ(g_form->lastHandler, "Button6Click");
  EXPECT_EQ(box.text, L"Handler failed.");
  EXPECT_TRUE(IsWindow(g_form->Handle()));
  const int before = g_form->calls;
  SendMessageW(Hwnd(ID_Button9), BM_CLICK, 0, 0);
  EXPECT_EQ(g_form->calls, before + 1) << "handlers still run";
  EXPECT_EQ(g_form->lastHandler, "Button9Click");
}

TEST(ExceptionDisplay, CreateHandlerFailureIsShownOnceAndTheFormIsBuilt) {
  // TTestForm's constructor binds the layout handlers; this one adds an OnCreate that counts and
  // then throws.
  struct TFailingForm : TTestForm {
    TFailingForm() {
      OnCreate = [this](TObject*) {
        ++creates;
        throw EError(u"Create failed");
      };
    }
    int creates = 0;
  };
  TFailingForm* form = nullptr;
  SeenBox box;
  std::thread watcher = WatchBox(box);
  // CreateForm shows the error and still completes: the form exists with its controls, and since a
  // main form exists already, it does not replace it.
  Application->CreateForm(&form);
  watcher.join();
  ASSERT_NE(form, nullptr) << "creation goes on after the display";
  EXPECT_EQ(form->creates, 1);
  EXPECT_EQ(box.text, L"Create failed.");
  EXPECT_NE(form->Control(ID_Edit1), nullptr);
  EXPECT_EQ(Application->MainForm(), g_form) << "the first form stays the main form";
  SeenBox again;
  // A second watcher for one second finds no further box, so the error was shown exactly once.
  std::thread second = WatchBox(again, 1000);
  second.join();
  EXPECT_FALSE(again.seen) << "reported once";
}

}  // namespace
