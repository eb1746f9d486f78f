// IniInt: the integer syntax of a language file's values (ReadInt). Decimal
// with an optional sign and any number of leading zeros, within the 32-bit
// range; or hexadecimal after "$", "x", "X", "0x" or "0X" with at most eight
// significant digits, taken as 32 bits and then negated by a "-" in
// unsigned arithmetic (so "-$80000000" gives -2147483648).
//
//   std::int32_t v;
//   if (TryParseIniInt(u"$0409", v)) ...   // v == 1033
#pragma once

#include <cstdint>
#include <string>

// Parses value by the integer syntax above; returns false (and leaves out
// untouched) when it is no valid integer.
bool TryParseIniInt(const std::u16string& value, std::int32_t& out);
