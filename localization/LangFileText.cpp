// Decoding of a language file's bytes into UTF-16 text (see LangFileText.h).
#include "localization/LangFileText.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Platform.h"

namespace langfile {

namespace {

// The decoders below write their units to out and return how many. out may
// lie in p's own buffer when p lies at least n bytes after it: they read
// each byte (each character's bytes) before they write a unit, and write no
// more units than they have read bytes, so no unit lands on a byte still to
// be read. That lets a file be decoded where it was read.

std::size_t DecodeUtf16Into(const unsigned char* p, std::size_t n, bool bigEndian, char16_t* out) {
  const std::size_t units = n / 2;  // a last odd byte is ignored
  const int hi = bigEndian ? 0 : 1;
  const int lo = 1 - hi;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(p[2 * i + lo] | (p[2 * i + hi] << 8));
    if (c == 0) return i;
    out[i] = c;
  }
  return units;
}

// Writes code point cp as UTF-16 at out; returns the units written.
inline std::size_t PutCodePoint(char16_t* out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Decodes UTF-8; each malformed sequence becomes one U+FFFD, and decoding
// goes on after it (overlong forms, surrogates and values beyond U+10FFFF
// are malformed).
std::size_t DecodeUtf8Into(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t w = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out[w++] = b;
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out[w++] = 0xFFFD;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (p[i + j] & 0x3F);
    if (j <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out[w++] = 0xFFFD;
      i += j;  // skip the lead and the continuation bytes seen
      continue;
    }
    w += PutCodePoint(out + w, cp);  // 4 bytes make 2 units, fewer bytes 1
    i += need + 1;
  }
  return w;
}

}  // namespace

std::size_t FindNul(const char16_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == 0) return i;
  return n;
}

std::size_t DecodeContentInto(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t len = 0;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    len = DecodeUtf16Into(p + 2, n - 2, false, out);
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    len = DecodeUtf16Into(p + 2, n - 2, true, out);
  } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    len = DecodeUtf8Into(p + 3, n - 3, out);
  } else {
    const void* nul = n ? std::memchr(p, 0, n) : nullptr;
    const std::size_t bytes = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p) : n;
    len = platform::DecodeAnsiInto(reinterpret_cast<const char*>(p), bytes, out);
  }
  return FindNul(out, len);
}

std::u16string DecodeInPlace(platform::FileContent&& content) {
  std::u16string text = std::move(content.units);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + content.offset;
  text.resize(DecodeContentInto(p, content.size, &text[0]));
  return text;
}

}  // namespace langfile

std::u16string DecodeLanguageFileBytes(const void* data, std::size_t size) {
  std::u16string out(size, u'\0');  // at most one unit per byte
  out.resize(langfile::DecodeContentInto(static_cast<const unsigned char*>(data), size, &out[0]));
  return out;
}
