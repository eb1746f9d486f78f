// The form: a top-level window built from a description handed in by its
// creator (caption, client size, layout rows), with the members and
// handlers its subclass publishes, and the keyboard order. It knows no
// application: its owner and icons are handed to Create, and what its close
// and minimise do is connected by whoever owns it.
//
//   class TForm1 : public TForm { ... };       // publishes members, handlers
//   Application->CreateForm(&Form1);            // builds it (Application.h)
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "controls/Fonts.h"
#include "controls/Handles.h"
#include "controls/WindowBase.h"

// What a form is built from. Sizes are design pixels at 96 dots per inch.
struct FormDescription {
  const wchar_t* className;
  const char16_t* caption;
  int clientWidth;
  int clientHeight;
  int tabStripHeight;  // of its page controls
  const LayoutRow* rows;
  std::size_t count;
};

// Whom a form belongs to: its owner window and its class's icons.
struct FormOwner {
  HWND window = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
};

class TForm : public TObject, public WindowBase<TForm> {
  friend class WindowBase<TForm>;


 public:
  explicit TForm(const FormDescription& description);
  ~TForm() override;

  HWND Handle() const { return hwnd_.get(); }
  // Returns the control with this id, or nullptr.
  TControl* Control(int id) const;
  // Returns the control of the window h (or of one of its inner windows,
  // such as a combo box's edit), or nullptr.
  TControl* ControlOf(HWND h) const;
  template <class T>
  T* ControlAs(int id) const {
    return dynamic_cast<T*>(Control(id));
  }

  // Builds the window hidden, owned by owner: controls, handlers,
  // published members, then the create handler. Throws when the window
  // cannot be built.
  void Create(const FormOwner& owner = {});
  // Shows and activates the window, placed on the desktop (first time only).
  void Show();
  // Asks the window to close (as the title bar's close button does).
  void Close();
  // Handles Tab and Shift+Tab (per the layout's keyboard order), Ctrl+Tab,
  // Enter (on a focused button, or in an edit bound by EnterClicks) and F1.
  // Returns true when msg was consumed.
  bool PreTranslate(const MSG& msg);
  // Enter in the control editId runs the click of the button buttonId, as a
  // click would, and the focus stays where it is.
  void EnterClicks(int editId, int buttonId);
  // Returns the id of the control that has the focus, or 0.
  int FocusedId() const;
  // Moves the focus to the control with this id.
  void FocusControl(int id);

  TNotifyEvent OnCreate;
  // Raised by F1 wherever the focus is in the window.
  TNotifyEvent OnHelpKey;
  // Raised by the close button and Close(); unset, the window hides.
  TNotifyEvent OnClose;
  // Raised by the minimise button in place of minimising; unset, the
  // window minimises itself.
  TNotifyEvent OnMinimize;

 protected:
  // Binds a handler name of the layout table to a handler.
  void Handler(const char* name, TNotifyEvent fn);
  // Publishes a member: after the build, slot points at the named control.
  template <class T>
  void Publish(const char* name, T*& slot) {
    publish_.push_back({name, [&slot](TControl* c) {
                          slot = dynamic_cast<T*>(c);
                          return slot != nullptr;
                        }});
  }
  // Keeps a component that is no window for the form's lifetime.
  template <class T>
  T* Own(std::unique_ptr<T> component) {
    T* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }

 private:
  struct Published {
    const char* name;
    std::function<bool(TControl*)> assign;
  };
  struct NamedHandler {
    const char* name;
    TNotifyEvent fn;
  };

  void AttachWindow(HWND hwnd) { hwnd_.reset(hwnd); }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnCommand(WPARAM wp, LPARAM lp);
  LRESULT OnNotify(LPARAM lp);
  LRESULT OnCtlColor(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnActivate(WPARAM wp, LPARAM lp);
  LRESULT OnSysCommand(WPARAM wp, LPARAM lp);
  bool OnSetCursor(WPARAM wp);

  const wchar_t* AsWideCaption() const;
  void RegisterClassOnce(const FormOwner& owner);
  void BuildControls();
  void BindHandlers();
  void AssignPublished();
  void RunCreateHandler();
  std::unique_ptr<TControl> MakeControl(const LayoutRow& row) const;
  HWND ParentWindowOf(const LayoutRow& row) const;
  Rect ClientSize() const;
  void TabTo(bool backwards);
  bool PressEnter(HWND target);
  void SwitchPage(bool backwards);
  void EnsureFocusVisible();

  FormDescription description_;
  const LayoutRow* rows_;
  std::size_t count_;
  FormFonts fonts_;
  std::vector<std::unique_ptr<TObject>> components_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::map<int, TControl*> byId_;
  std::map<HWND, TControl*> byHwnd_;
  std::vector<Published> publish_;
  std::vector<NamedHandler> handlers_;
  std::map<int, int> enterClicks_;  // edit id -> button id
  HWND savedFocus_ = nullptr;
  bool shownOnce_ = false;
  WindowHandle hwnd_;  // last member: the window goes before the controls
};
