// Decoding of a language file's bytes into UTF-16 text (see LangFileText.h).
#include "localization/LangFileText.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Platform.h"
#include "platform/Utf8.h"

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
    len = platform::DecodeUtf8Into(p + 3, n - 3, out);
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
