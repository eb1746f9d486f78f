// The application object: its title, the zero-size window that carries the
// taskbar entry, the forms it owns and the message loop.
//
//   TApplication application;
//   application.CreateForm(&Form1);   // builds the window, runs FormCreate
//   application.Run();                // shows it, loops until closed
#pragma once

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "controls/Form.h"
#include "controls/Handles.h"
#include "controls/WindowBase.h"

class TApplication : public WindowBase<TApplication> {
  friend class WindowBase<TApplication>;


 public:
  // Initialises OLE, loads MAINICON and creates the zero-size application
  // window that carries the taskbar entry.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize() {}
  HWND Handle() const { return hwnd_.get(); }
  HICON Icon() const { return icon_; }
  HICON SmallIcon() const { return smallIcon_; }
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title);
  TForm* MainForm() const { return mainForm_; }

  // Creates a form of type T: *ref is set before the form is built and
  // reset to null when building fails; the first form is the main form.
  template <class T>
  void CreateForm(T** ref) {
    auto form = std::make_unique<T>();
    *ref = form.get();
    try {
      form->Create(FormOwner{hwnd_.get(), icon_, smallIcon_});
    } catch (...) {
      *ref = nullptr;
      throw;
    }
    if (mainForm_ == nullptr) BecomeMainForm(*form);
    forms_.push_back(std::move(form));
  }

  // Shows the main form and runs the message loop until the quit request;
  // returns its exit code. Exceptions reach the default display.
  int Run();
  // Minimises the application (the main form hides with it) and restores it.
  void Minimize();
  void Restore();
  // The default exception display for the current exception.
  void HandleException(const std::exception_ptr& e);

 private:
  void AttachWindow(HWND hwnd) { hwnd_.reset(hwnd); }
  // Makes form the main form: its close ends the program, its minimise
  // minimises the application.
  void BecomeMainForm(TForm& form);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Initialises the common controls, loads the icon, creates the window.
  void CreateHandle();
  void ActivateMainForm();
  void DestroyForms();

  bool oleInitialized_ = false;
  HICON icon_ = nullptr;  // shared resource icon: not destroyed
  HICON smallIcon_ = nullptr;  // its small image, shared likewise
  std::wstring title_;
  TForm* mainForm_ = nullptr;
  bool mainFormHiddenByMinimize_ = false;
  std::vector<std::unique_ptr<TForm>> forms_;
  WindowHandle hwnd_;
};

// The application object, set while it exists.
extern TApplication* Application;

// Shows, by the default display, the error that a callback of ours kept
// while a system call ran it, if there is one (the message loop calls it
// after each message).
void ShowKeptCallbackError() noexcept;
