// OwnedHandle<Traits>: owns one handle of the system and gives it back on
// every way out; movable, not copyable. A small traits type says what the
// handle is, what stands for none and how it is given back.
//
//   struct FindTraits {
//     using Handle = HANDLE;
//     static Handle None() { return INVALID_HANDLE_VALUE; }
//     static void Close(Handle h) noexcept { FindClose(h); }
//   };
//   OwnedHandle<FindTraits> find(FindFirstFileW(pattern, &data));
//   if (!find) return;
//
// Close is called once for each handle that is not None(); it must not
// raise (a failed close is the traits' to ignore or not). Windows only.
#pragma once

#include <utility>

template <class Traits>
class OwnedHandle {
 public:
  using Handle = typename Traits::Handle;

  OwnedHandle() noexcept = default;
  explicit OwnedHandle(Handle h) noexcept : h_(h) {}
  OwnedHandle(OwnedHandle&& other) noexcept : h_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }

  // Returns the handle, still owned (None() when empty).
  Handle get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::None(); }
  // Returns where a call that opens a handle writes it; the wrapper must be
  // empty (it owns what is written there).
  Handle* out() noexcept { return &h_; }
  // Returns the handle and gives up owning it.
  Handle release() noexcept { return std::exchange(h_, Traits::None()); }
  // Gives back the handle owned now, and owns h instead.
  void reset(Handle h = Traits::None()) noexcept {
    if (h_ != Traits::None()) Traits::Close(h_);
    h_ = h;
  }

 private:
  Handle h_ = Traits::None();
};
