// Guarded: how the component layer keeps an exception from crossing a
// system frame. Every window procedure of ours and the message loop run
// their work through Guarded; what escapes goes to the default exception
// display (ExceptionDisplay.cpp) and the window keeps running.
//
//   return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, LRESULT{0});
#pragma once

#include <exception>

// Shows the current exception by the default exception display; safe to
// call from any handler's catch (...), and never throws.
void ShowException(const std::exception_ptr& e) noexcept;

// Runs f and routes any exception it lets escape to the default display;
// returns f's result, or fallback after an exception.
template <class F, class R>
R Guarded(F&& f, R fallback) noexcept {
  try {
    return f();
  } catch (...) {
    ShowException(std::current_exception());
    return fallback;
  }
}
