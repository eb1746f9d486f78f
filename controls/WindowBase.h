// WindowBase<T>: the window procedure of a window class of ours. The
// instance is stored once, in the window's user data when the window is
// created (CreateWindowExW's last argument is the T), and every later
// message reaches T::HandleMessage inside Guarded. Its Subclass<Handler>
// is the same for a system control that T has subclassed (HookWindowProc
// in controls/Controls.h stores T in the user data).
//
//   class TPanelLike : public WindowBase<TPanelLike> {
//     friend class WindowBase<TPanelLike>;
//     void AttachWindow(HWND hwnd);                       // at WM_NCCREATE
//     LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
//   };
//   wc.lpfnWndProc = &TPanelLike::Proc;
#pragma once

#include <windows.h>

#include "controls/Guarded.h"

template <class T>
class WindowBase {
 public:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
      auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      created->AttachWindow(hwnd);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      // The last message: the instance may be gone before the window is.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, LRESULT{0});
  }

  // The procedure of a subclassed system control: Handler gets every
  // message, and chains to the control's own procedure itself.
  template <LRESULT (T::*Handler)(HWND, UINT, WPARAM, LPARAM)>
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return Guarded([&] { return (self->*Handler)(hwnd, msg, wp, lp); }, LRESULT{0});
  }

 protected:
  WindowBase() = default;
  ~WindowBase() = default;
};
