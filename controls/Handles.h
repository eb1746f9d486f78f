// Owning wrappers for the GDI and window handles of the component layer
// (platform/OwnedHandle.h), and the guard of a DC's selected object.
//
//   GdiObject<HFONT> font(CreateFontIndirectW(&lf));
//   SelectObject(dc, font.get());
#pragma once

#include <windows.h>

#include "platform/OwnedHandle.h"

// A GDI object (font, brush), deleted; nothing to do if that fails.
template <class H>
struct GdiObjectTraits {
  using Handle = H;
  static Handle None() { return nullptr; }
  static void Close(Handle h) noexcept { DeleteObject(h); }
};
template <class H>
using GdiObject = OwnedHandle<GdiObjectTraits<H>>;

// The screen's device context, taken with GetDC(nullptr).
struct ScreenDcTraits {
  using Handle = HDC;
  static Handle None() { return nullptr; }
  static void Close(Handle dc) noexcept { ReleaseDC(nullptr, dc); }
};
using ScreenDC = OwnedHandle<ScreenDcTraits>;

// Selects an object into a DC for the lifetime of the guard.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;
  ~SelectGuard() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window, destroyed unless it is already gone.
struct WindowTraits {
  using Handle = HWND;
  static Handle None() { return nullptr; }
  static void Close(Handle h) noexcept {
    if (IsWindow(h)) DestroyWindow(h);
  }
};
using WindowHandle = OwnedHandle<WindowTraits>;
