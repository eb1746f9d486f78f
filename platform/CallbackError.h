// An exception caught in a callback of ours that a system module called (a
// window or subclass procedure, a dialog's callback, an enumeration
// callback) is kept here, and raised or shown once the system call that
// ran the callback has returned: a C++ exception must never unwind through
// the frames of a system module, which would leave its state (a modal loop,
// a disabled owner window, a half-made dialog) behind.
//
//   LRESULT CALLBACK Proc(...) noexcept {
//     try { return Handle(...); } catch (...) { KeepCallbackError(std::current_exception()); }
//     return 0;
//   }
//   TaskDialogIndirect(...);
//   RaiseKeptCallbackError();
//
// One GUI thread runs the callbacks; the first error kept is the one raised.
#pragma once

#include <exception>
#include <utility>

namespace callback_error_detail {
inline std::exception_ptr& Kept() {
  static std::exception_ptr kept;
  return kept;
}
}  // namespace callback_error_detail

// Keeps the error for after the system call, unless one is kept already.
inline void KeepCallbackError(std::exception_ptr error) noexcept {
  std::exception_ptr& kept = callback_error_detail::Kept();
  if (!kept) kept = std::move(error);
}

// Returns the kept error, or null, and keeps none from then on.
inline std::exception_ptr TakeCallbackError() noexcept {
  return std::exchange(callback_error_detail::Kept(), nullptr);
}

// Raises the kept error, if there is one.
inline void RaiseKeptCallbackError() {
  if (std::exception_ptr error = TakeCallbackError()) std::rethrow_exception(error);
}
