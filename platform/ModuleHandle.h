// ModuleHandle: one reference to a loaded module, released when the handle
// goes, on every way out; movable, not copyable.
//
//   ModuleHandle library(LoadLibraryW(path));
//   if (!library) return;
//   FARPROC entry = GetProcAddress(library.Get(), MAKEINTRESOURCEA(1));
//
// By default the reference goes with FreeLibrary; the check library's
// binding gives its own release, FreeLibrary under its guard
// (checklib/CheckLibrary.h). Windows only.
#pragma once

#include <windows.h>

#include <utility>

class ModuleHandle {
 public:
  // Releases one reference to a module; never raises.
  using Release = void (*)(HMODULE module) noexcept;

  ModuleHandle() = default;
  explicit ModuleHandle(HMODULE module, Release release = &FreeReference) noexcept
      : module_(module), release_(release) {}
  ~ModuleHandle() { Reset(); }

  ModuleHandle(ModuleHandle&& other) noexcept
      : module_(std::exchange(other.module_, nullptr)), release_(other.release_) {}
  ModuleHandle& operator=(ModuleHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      module_ = std::exchange(other.module_, nullptr);
      release_ = other.release_;
    }
    return *this;
  }
  ModuleHandle(const ModuleHandle&) = delete;
  ModuleHandle& operator=(const ModuleHandle&) = delete;

  // Returns the module, still owned by the handle (null when empty).
  HMODULE Get() const noexcept { return module_; }
  explicit operator bool() const noexcept { return module_ != nullptr; }

  // Returns the module and leaves it loaded: the handle no longer owns it.
  HMODULE Abandon() noexcept { return std::exchange(module_, nullptr); }

  // Releases the reference now; the handle is empty afterwards.
  void Reset() noexcept {
    if (HMODULE module = Abandon()) release_(module);
  }

 private:
  static void FreeReference(HMODULE module) noexcept {
    // Nothing to do when it fails: the reference is given up either way.
    (void)FreeLibrary(module);
  }

  HMODULE module_ = nullptr;
  Release release_ = &FreeReference;
};
