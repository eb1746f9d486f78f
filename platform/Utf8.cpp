// UTF-8 decoding (see Utf8.h).
#include "platform/Utf8.h"

namespace platform {

std::size_t PutUtf16(char16_t* out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

Utf8Sequence ReadUtf8Sequence(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return {b, 1, true};
  std::size_t need = 0;
  std::uint32_t cp = 0, min = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, cp = b & 0x07, min = 0x10000;
  } else {
    return {0, 1, false};
  }
  std::size_t j = 1;
  for (; j <= need && j < n && (p[j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (p[j] & 0x3F);
  if (j <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, j, false};
  return {cp, need + 1, true};
}

std::size_t DecodeUtf8Into(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t w = 0;
  std::size_t i = 0;
  while (i < n) {
    const Utf8Sequence sequence = ReadUtf8Sequence(p + i, n - i);
    if (sequence.valid) {
      // Never more units than bytes: 4 bytes make 2 units, fewer bytes 1.
      w += PutUtf16(out + w, sequence.codePoint);
    } else {
      out[w++] = 0xFFFD;
    }
    i += sequence.length;  // a malformed one: the lead and the continuation bytes seen
  }
  return w;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out(text.size(), u'\0');  // at most one unit per byte
  out.resize(DecodeUtf8Into(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out[0]));
  return out;
}

}  // namespace platform
