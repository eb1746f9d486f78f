// LangFileText: a language file's bytes decoded into the UTF-16 text that
// the reader (TMemIniFile) parses. The byte-order mark decides: FF FE
// UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8, none the system's ANSI code
// page; the text ends at its first U+0000 (ANSI: at the first zero byte).
// UTF-8 is decoded by our own code: each malformed sequence (bad lead byte,
// cut sequence, overlong form, encoded surrogate, beyond U+10FFFF) becomes
// one U+FFFD and decoding goes on.
//
//   std::u16string text = DecodeLanguageFileBytes(bytes, size);
#pragma once

#include <cstddef>
#include <string>

namespace platform {
struct FileContent;
}

namespace langfile {

// Returns the position of the first NUL in [p, p+n), or n.
std::size_t FindNul(const char16_t* p, std::size_t n);

// Writes p[0, n), decoded by the rules above, to out; returns the units
// written (never more than n). out may lie in p's own buffer when p lies at
// least n bytes after it: every byte is read before a unit lands on it, so
// a file can be decoded where it was read.
std::size_t DecodeContentInto(const unsigned char* p, std::size_t n, char16_t* out);

// Returns content decoded where it lies (read with room to widen), its
// buffer becoming the text's.
std::u16string DecodeInPlace(platform::FileContent&& content);

}  // namespace langfile

// Returns text decoded from raw file bytes by the byte-order mark rules,
// cut at the first NUL character.
std::u16string DecodeLanguageFileBytes(const void* data, std::size_t size);
