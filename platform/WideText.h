// Conversions between the Windows wide strings of the system calls and the
// UTF-16 strings of the portable core: the same code units, copied.
//
//   SetWindowTextW(hwnd, ToWide(GetLangString(key)).c_str());
//
// Windows only, where wchar_t is a UTF-16 code unit.
#pragma once

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide strings are UTF-16 here");

inline std::u16string ToU16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
inline std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
// Returns ASCII text (a name from the program's own tables) as UTF-16, one
// unit per byte.
inline std::u16string AsciiToU16(std::string_view text) { return std::u16string(text.begin(), text.end()); }
