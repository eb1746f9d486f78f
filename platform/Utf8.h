// UTF-16 to UTF-8 and back, for the places that hand text to or take it
// from a byte-oriented interface (POSIX file names, a console, a language
// file in UTF-8).
//
//   std::printf("%s\n", platform::ToUtf8(u"Язык").c_str());
//   std::u16string name = platform::FromUtf8(d->d_name);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Returns text as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// One UTF-8 sequence as ReadUtf8Sequence found it.
struct Utf8Sequence {
  std::uint32_t codePoint;  // valid sequences only
  std::size_t length;       // bytes read: the sequence's; for a malformed one, its
                            // lead and the continuation bytes that followed it
  bool valid;
};

// Returns the UTF-8 sequence at the start of p[0, n), n > 0. Malformed: a
// bad lead byte, a cut sequence, an overlong form, an encoded surrogate, a
// code point beyond U+10FFFF.
Utf8Sequence ReadUtf8Sequence(const unsigned char* p, std::size_t n);

// Writes code point cp as UTF-16 at out (room for two units); returns the
// units written.
std::size_t PutUtf16(char16_t* out, std::uint32_t cp);

// Writes p[0, n) decoded from UTF-8 to out and returns the units written
// (never more than n). Each malformed sequence (bad lead byte, cut
// sequence, overlong form, encoded surrogate, beyond U+10FFFF) becomes one
// U+FFFD and decoding goes on after it. Every byte is read before a unit is
// written over it, so out may lie in p's own buffer when p lies at least n
// bytes after it.
std::size_t DecodeUtf8Into(const unsigned char* p, std::size_t n, char16_t* out);

// Returns text decoded from UTF-8 by the rule of DecodeUtf8Into.
std::u16string FromUtf8(std::string_view text);

}  // namespace platform
