// Conversions between the Windows wide strings of the system calls and the
// UTF-16 strings of the portable core: the same code units, copied.
//
//   SetWindowTextW(hwnd, ToWide(GetLangString(key)).c_str());
//
// Windows only, where wchar_t is a UTF-16 code unit.
#pragma once

#include <string>
#include <string_view>

#include "platform/Utf8.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide strings are UTF-16 here");

inline std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
inline std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
// Returns ASCII text (a name from the program's own tables) as UTF-16, one
// unit per byte.
inline std::u16string AsciiToU16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Returns a wide string as UTF-8 (platform/Utf8.h), for byte-oriented output.
inline std::string WideToUtf8(const std::wstring& text) { return platform::ToUtf8(ToU16(text)); }
// Returns UTF-8 text as a wide string (platform/Utf8.h), for the system calls.
inline std::wstring Utf8ToWide(std::string_view text) { return ToWide(platform::FromUtf8(text)); }
