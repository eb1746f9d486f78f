// TMemIniFile: the reader of one language file, loaded whole into memory.
//
//   TMemIniFile ini(u"C:\\Tessarin\\lang\\English.lng");
//   std::u16string name = ini.ReadText(u"main", u"LangName", u"English");
//
// Loading decodes the file by its byte-order mark (UTF-16LE, UTF-16BE,
// UTF-8, else the system's ANSI code page), ends the text at the first NUL
// and keeps the decoded text as it is: nothing is stored per section or per
// line, and reads find names and values in the text (through indexes built
// on the first read that needs them). Reads never touch the file again.
//
// Line grammar (the text after decoding):
//  - lines end at CR LF, LF or CR; each line is trimmed of the characters
//    U+0001 to U+0020 at both ends;
//  - an empty line, or one whose first character is ";", is no line at all;
//  - "[" name "]" (the brackets first and last) starts a section; the name
//    is what lies between them, trimmed, and may be empty ("[]");
//  - any other line belongs to the section above it; up to its first "=" it
//    is the key, after it the value, both trimmed (the value may hold "=");
//    a line without "=" stays in the section's lines but no read finds it;
//  - lines before the first section belong to none and are never read.
// Section names and keys are compared after upper-casing both sides; the
// last section of a name and the last occurrence of a key in it win.
//
// Contract:
//  - a path that names nothing, or names a directory, gives an empty reader
//    (every read yields its default);
//  - a file that exists but cannot be opened raises EError
//    "Cannot open file \"<full path>\". <system description>";
//  - content never makes a load fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "localization/IniInt.h"        // TryParseIniInt: the syntax ReadInt reads
#include "localization/LangFileText.h"  // DecodeLanguageFileBytes: the decoding loads use

class TMemIniFile {
 public:
  // Loads the file at path (see the contract above).
  explicit TMemIniFile(const std::u16string& path);
  // Returns a reader of raw file content, as if a file held these bytes.
  static std::unique_ptr<TMemIniFile> FromBytes(const void* data, std::size_t size);
  // Returns a reader of already decoded text (no mark, no decoding).
  static std::unique_ptr<TMemIniFile> FromText(std::u16string text);
  // Returns an empty reader, as for a file that does not exist.
  static std::unique_ptr<TMemIniFile> Empty();

  ~TMemIniFile();
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  // Returns the value of key in the last section named section, or def when
  // the section or the key is missing. An empty value counts as found.
  std::u16string ReadText(const std::u16string& section, const std::u16string& key,
                          const std::u16string& def) const;
  // Returns true and sets value when the last section named section holds
  // key (an empty value counts as found); false leaves value untouched.
  bool TryReadText(const std::u16string& section, const std::u16string& key,
                   std::u16string& value) const;
  // Returns the value of key read as a 32-bit integer (IniInt.h: decimal,
  // or hexadecimal after "$", "x", "X", "0x", "0X", optional sign), or def
  // when the key is missing or its value is no valid integer.
  std::int32_t ReadInt(const std::u16string& section, const std::u16string& key,
                       std::int32_t def) const;

  // Returns the bytes that the indexes built for the reads so far hold.
  std::size_t IndexBytes() const;

  // Returns the number of sections, duplicates included, in file order.
  // The listing by number keeps 4 bytes a section once it is asked for;
  // reads never need it.
  std::size_t SectionCount() const;
  // Returns the name of section i (0-based, file order).
  std::u16string SectionName(std::size_t i) const;
  // Returns the stored lines of section i: entries as "key=value" (both
  // trimmed), other lines as they stood after trimming.
  std::vector<std::u16string> SectionLines(std::size_t i) const;

  struct Impl;

 private:
  TMemIniFile();
  std::unique_ptr<Impl> impl_;
};

// Test seam: scales the estimate by which a large index is sized (1 by
// default; a small scale makes the index grow while it is built).
void SetIndexEstimateScaleForTesting(double scale);

// Test seam: the bytes that the indexes of each reader loaded from now on
// may hold together; kIndexBudgetFromFileSize restores the reader's own
// figure (three times the file's size less the text, at least 256 KB). A
// read that finds no room for an index searches the text instead.
constexpr std::size_t kIndexBudgetFromFileSize = static_cast<std::size_t>(-1);
void SetIndexBudgetForTesting(std::size_t bytes);
