// The integer syntax of a language file's values (see IniInt.h).
#include "localization/IniInt.h"

#include <cstdint>

namespace {

// Returns the value of a hexadecimal digit, or -1.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Returns the length of the hexadecimal marker at p (0: none).
std::size_t HexMarker(const char16_t* p, std::size_t n) {
  if (n >= 1 && (p[0] == u'$' || p[0] == u'x' || p[0] == u'X')) return 1;
  if (n >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) return 2;
  return 0;
}

}  // namespace

bool TryParseIniInt(const std::u16string& value, std::int32_t& out) {
  const char16_t* p = value.data();
  std::size_t n = value.size();
  bool negative = false;
  if (n && (p[0] == u'-' || p[0] == u'+')) {
    negative = p[0] == u'-';
    ++p, --n;
  }
  if (const std::size_t m = HexMarker(p, n)) {
    p += m, n -= m;
    if (n == 0) return false;
    std::uint32_t v = 0;
    int significant = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int d = HexDigit(p[i]);
      if (d < 0) return false;
      if (significant || d) ++significant;
      if (significant > 8) return false;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    if (negative) v = 0u - v;  // two's complement negation of the 32 bits
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (n == 0) return false;
  std::int64_t v = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] < u'0' || p[i] > u'9') return false;
    v = v * 10 + (p[i] - u'0');
    if (v > limit) return false;
  }
  out = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}
