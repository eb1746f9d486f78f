// FileNameOf: the file name of a Windows path, without its folder.
//
//   platform::FileNameOf(L"C:\\Tessarin\\Vrifax.dll");   // L"Vrifax.dll"
#pragma once

#include <string>

namespace platform {

// Returns the part of path after its last "\" or "/" (all of it when it
// has neither).
inline std::wstring FileNameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
