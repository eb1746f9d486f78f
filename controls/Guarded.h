// Guarded: how the component layer keeps an exception from crossing a
// system frame. Every window procedure of ours runs its work through
// Guarded; what escapes is kept (platform/CallbackError.h) and shown by the
// default exception display (ExceptionDisplay.cpp) once the system call
// that ran the procedure has returned, from the message loop; the window
// keeps running.
//
//   return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, LRESULT{0});
#pragma once

#include <exception>

#include "platform/CallbackError.h"

// Shows the current exception by the default exception display; safe to
// call from any handler's catch (...), and never throws.
void ShowException(const std::exception_ptr& e) noexcept;

// Runs f for a callback that a system module calls (window and subclass
// procedures): an exception it lets escape is kept and shown once the
// system call has returned; returns f's result, or fallback after an
// exception.
template <class F, class R>
R Guarded(F&& f, R fallback) noexcept {
  try {
    return f();
  } catch (...) {
    KeepCallbackError(std::current_exception());
    return fallback;
  }
}
