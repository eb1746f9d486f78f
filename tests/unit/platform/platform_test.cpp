// The platform layer: whole-file reads and their error, directory search,
// the ANSI code page, upper-casing, the executable's directory, UTF-8
// decoding and the file name of a path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/Platform.h"
#include "platform/Utf8.h"
#include "tests/unit/localization/TestFiles.h"

namespace {

using testfiles::Show;
using testfiles::TempDir;
namespace fs = std::filesystem;

// Wraps the size bytes that bytes() points at in a std::string, so that embedded zeros and high
// bytes compare exactly.
std::string Bytes(const platform::FileContent& c) {
  return std::string(reinterpret_cast<const char*>(c.bytes()), c.size);
}

// Both layouts hold every byte. Laid out for widening, content without a
// UTF-16 mark has a unit per byte and starts a byte per byte in; marked
// content stays packed.
TEST(ReadWholeFile, ReadsEveryByteOfFilesOfAnyLength) {
  TempDir dir;
  std::string big(200000, '\0');
  // The bytes run through i * 7 + 3 cut to a char, so neighbouring bytes differ and every byte
  // value turns up: i = 36 gives 255, and i = 37 gives 262, which wraps to 6.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
  // Covers the empty file, lengths one to three, a zero byte before FF FE (so the pair is not at
  // the start), large even and odd lengths, both two-byte marks, a lone FF too short to be a mark,
  // and FE FE, which is not a mark.
  const std::string contents[] = {"",     "a",       "ab",          "abc", std::string("\0\xFF\xFE", 3),
                                  big,    big + "x", "\xFF\xFE" + big, "\xFE\xFF" "ab", "\xFF",
                                  "\xFE\xFE"};
  int n = 0;
  for (const std::string& bytes : contents) {
    // Each content gets its own file name by adding n to 'a', so the eleven contents go to fa
    // through fk.
    const std::u16string path = dir.Write(u"f" + std::u16string(1, static_cast<char16_t>(u'a' + n++)), bytes);
    for (const bool widen : {false, true}) {
      platform::FileContent content;
      ASSERT_TRUE(platform::ReadWholeFile(path, content, widen)) << bytes.size();
      EXPECT_EQ(content.size, bytes.size());
      EXPECT_EQ(Bytes(content), bytes) << "length " << bytes.size() << " widen " << widen;
      // Only the first two bytes decide: FF FE or FE FF at the start count, while the lone FF and
      // the FE FE file count as unmarked.
      const bool marked = bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0);
      if (!widen || marked) {
        EXPECT_EQ(content.offset, 0u) << "packed, length " << bytes.size();
        // Packed, two bytes share a unit, rounded up: "abc" takes (3 + 1) / 2 = 2 units.
        EXPECT_EQ(content.units.size(), (bytes.size() + 1) / 2) << "packed, length " << bytes.size();
      } else {
        // Widened, "abc" needs at least three units and an offset of at least 3, so the bytes sit
        // after enough room for a unit per byte.
        EXPECT_GE(content.offset, bytes.size()) << "room before the bytes, length " << bytes.size();
        EXPECT_GE(content.units.size(), bytes.size()) << "a unit per byte, length " << bytes.size();
      }
    }
  }
}

TEST(ReadWholeFile, NothingAndDirectoriesAreNoFile) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  // A missing file, an existing directory, a file under a missing folder and the empty path all
  // return false rather than throwing.
  const std::u16string paths[] = {dir.File(u"missing"), dir.File(u"sub"), dir.File(u"nofolder/x"), u""};
  for (const std::u16string& path : paths) {
    platform::FileContent content;
    // Stale values are set first, so the checks below show that a failed read clears both the size
    // and the units.
    content.units = u"stale";
    content.size = 10;
    EXPECT_FALSE(platform::ReadWholeFile(path, content)) << Show(path);
    EXPECT_EQ(content.size, 0u) << Show(path);
    EXPECT_TRUE(content.units.empty()) << Show(path);
  }
}

#ifdef _WIN32
// Opens path for writing, sharing reads only, as an editor saving it would.
HANDLE OpenForWriting(const std::u16string& path) {
  // OPEN_EXISTING never creates the file, and sharing only reading means a later opener that asks
  // to write, or that will not share writing, is refused.
  return CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::u16string SharingViolationText() {
  // The system text for a sharing violation differs by host. Where ntdll exports the function
  // looked up here, the shorter text is expected.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version")
             ? u"Sharing violation."
             : u"The process cannot access the file because it is being used by another process.";
}

TEST(ReadWholeFile, AFileOpenForWritingCannotBeRead) {
  TempDir dir;
  const std::u16string path = dir.Write(u"locked.lng", "[main]");
  const HANDLE writer = OpenForWriting(path);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  platform::FileContent content;
  try {
    // Unlike a missing file, which only returns false, a file that exists but cannot be opened
    // makes ReadWholeFile throw EError.
    platform::ReadWholeFile(path, content);
    ADD_FAILURE() << "no error raised";
  } catch (const EError& e) {
    // The message is the fixed prefix, the quoted path, a period and a space, and then the
    // system's own text for the error.
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + path + u"\". " + SharingViolationText()) << Show(e.Message());
  }
  CloseHandle(writer);
  // The same call succeeds once the writer is closed, so the failure came from the sharing
  // conflict and not from the file itself.
  EXPECT_TRUE(platform::ReadWholeFile(path, content)) << "readable again once the writer is gone";
}

TEST(ReadWholeFile, OthersMayReadButNotWriteWhileWeRead) {
  // A reader that shares reading and writing gets in; a writer does not,
  // checked through a handle opened with the same sharing as ours.
  TempDir dir;
  const std::u16string path = dir.Write(u"a.lng", "x");
  // A handle that reads and shares only reading is already open, so ReadWholeFile can get in only
  // by asking for read access alone.
  const HANDLE ours = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(ours, INVALID_HANDLE_VALUE);
  platform::FileContent content;
  EXPECT_TRUE(platform::ReadWholeFile(path, content)) << "a second reader is allowed";
  const HANDLE writer = OpenForWriting(path);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "a writer is refused";
  // The handle is closed only if it was opened, so a failed expectation does not leave the file
  // held.
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  CloseHandle(ours);
}

TEST(ReadWholeFile, TheErrorNamesTheFullPath) {
  TempDir dir;
  dir.Write(u"rel.lng", "x");
  const fs::path before = fs::current_path();
  // The file is then opened by the relative name "rel.lng", which resolves against this folder.
  fs::current_path(dir.path());
  const HANDLE writer = OpenForWriting(dir.File(u"rel.lng"));
  platform::FileContent content;
  std::u16string message;
  try {
    platform::ReadWholeFile(u"rel.lng", content);
  } catch (const EError& e) {
    message = e.Message();
  }
  // The writer is closed and the old folder restored before the check. If nothing was thrown,
  // message stays empty and the comparison below fails.
  CloseHandle(writer);
  fs::current_path(before);
  // The message must name the full path, not the relative "rel.lng" that was passed.
  EXPECT_EQ(message, u"Cannot open file \"" + dir.File(u"rel.lng") + u"\". " + SharingViolationText());
}
#else
TEST(ReadWholeFile, AFileThatCannotBeOpenedRaisesWithTheFullPath) {
  // A link to itself exists but never opens (a file without permissions
  // would open for root, who may run these tests).
  TempDir dir;
  // The link's target "loop.lng" is resolved against the link's own folder, so the link points at
  // itself and opening it fails with a loop error.
  fs::create_symlink("loop.lng", dir.path() / "loop.lng");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const std::u16string paths[] = {dir.File(u"loop.lng"), u"loop.lng"};
  for (const std::u16string& path : paths) {
    platform::FileContent content;
    try {
      platform::ReadWholeFile(path, content);
      ADD_FAILURE() << "no error raised for " << Show(path);
    } catch (const EError& e) {
      // Both the absolute path and the relative one must give the canonical folder followed by
      // "/loop.lng". Links in the folder part are resolved, but the looping link itself is not.
      EXPECT_EQ(e.Message(), u"Cannot open file \"" + fs::canonical(dir.path()).u16string() + u"/loop.lng\". " +
                                 u"Too many levels of symbolic links")
          << Show(e.Message());
    }
  }
  // Restores the working folder so that later tests do not run inside the removed temporary
  // folder.
  fs::current_path(before);
}
#endif

TEST(SearchDirectory, ReportsMatchingNamesWithTheirKind) {
  TempDir dir;
  dir.Write(u"English.lng", "");
  dir.Write(u"Russian.lng", "");
  dir.Write(u"notes.txt", "");
  dir.Write(u"English.lng.bak", "");
  fs::create_directories(dir.path() / "folder.lng");
  std::map<std::u16string, bool> found;  // name -> directory
  // "*.lng" matches the two files and folder.lng, but not notes.txt or English.lng.bak, whose
  // names end otherwise.
  platform::SearchDirectory(dir.Dir() + u"*.lng", [&](const platform::FoundEntry& e) {
    // emplace returns false in .second when the name is already in the map, which catches an entry
    // reported twice.
    EXPECT_TRUE(found.emplace(e.name, e.directory).second) << "reported twice: " << Show(e.name);
    EXPECT_FALSE(e.system) << Show(e.name);
  });
  const std::map<std::u16string, bool> expected = {{u"English.lng", false}, {u"Russian.lng", false}, {u"folder.lng", true}};
  EXPECT_EQ(found, expected);
}

TEST(SearchDirectory, AMissingFolderReportsNothing) {
  TempDir dir;
  int calls = 0;
  // Even when the folder does not exist, the callback must never run and nothing is thrown.
  platform::SearchDirectory(dir.Dir() + u"absent" + platform::kPathSeparator + u"*.lng",
                            [&](const platform::FoundEntry&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

struct UpperCase {
  char16_t in;
  char16_t out;
  const char* reason;
};

TEST(UpperCaseInPlace, LatinCyrillicAndGreekLetters) {
  const UpperCase cases[] = {
      {u'a', u'A', "ASCII"},          {u'z', u'Z', "ASCII"},         {u'é', u'É', "Latin-1"},
      {u'ÿ', u'Ÿ', "Latin-1 to Latin Extended-A"}, {u'ā', u'Ā', "Latin Extended-A"}, {u'ł', u'Ł', "Polish"},
      {u'ž', u'Ž', "Czech"},          {u'ő', u'Ő', "Hungarian"},     {u'ё', u'Ё', "Russian yo"},
      {u'я', u'Я', "Russian"},        {u'ъ', u'Ъ', "Bulgarian hard sign"}, {u'і', u'І', "Ukrainian i"},
      {u'ї', u'Ї', "Ukrainian yi"},   {u'є', u'Є', "Ukrainian ye"},  {u'ґ', u'Ґ', "Ukrainian ghe"},
      {u'ў', u'Ў', "Belarusian"},     {u'ђ', u'Ђ', "Serbian"},       {u'α', u'Α', "Greek"},
      {u'ω', u'Ω', "Greek"},          {u'ά', u'Ά', "Greek with tonos"},  // final sigma left out: Wine keeps it as it is
      {u'A', u'A', "already upper"},  {u'Я', u'Я', "already upper"}, {u'1', u'1', "digit"},
      {u'_', u'_', "punctuation"},    {u'€', u'€', "no case"},       {u'ß', u'ß', "no single upper-case form"},
  };
  for (const UpperCase& c : cases) {
    // A sentinel 'x' follows the letter and the length passed is 1, so only text[0] may change.
    char16_t text[2] = {c.in, u'x'};
    platform::UpperCaseInPlace(text, 1);
    // The values are compared as ints, so a failure prints code numbers instead of raw char16_t
    // values.
    EXPECT_EQ(static_cast<int>(text[0]), static_cast<int>(c.out)) << c.reason << " " << Show(std::u16string(1, c.in));
    EXPECT_EQ(text[1], u'x') << "only the given length is touched";
  }
}

TEST(DecodeAnsi, AsciiAndLengths) {
  // Eleven bytes is the whole text, and CR LF comes through as two units.
  EXPECT_EQ(platform::DecodeAnsi("[main]\r\nA=1", 11), u"[main]\r\nA=1");
  EXPECT_EQ(platform::DecodeAnsi("", 0), u"");
}

// Decoding over the bytes themselves, as a file is decoded where it was
// read: the bytes lie their own length after the units, and the result is
// the same as decoded apart, also across the pieces the decoder works in.
TEST(DecodeAnsi, IntoItsOwnBufferAsApart) {
  // Uses one byte, sizes on either side of 65536, and a large odd size.
  for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65537}, std::size_t{200001}}) {
    std::string bytes(size, '\0');
    // Every 97th byte, i = 0 included, is a newline. The rest are 0x20 + i % 0xDF, which spans
    // 0x20 to 0xFE, so high bytes are decoded too.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 97 == 0 ? '\n' : 0x20 + i % 0xDF);
    std::u16string buffer(size + 1, u'\0');
    // The buffer holds 2 * (size + 1) bytes, and the bytes are copied into its last size bytes,
    // starting at byte size + 2. Unit k is written to bytes 2k and 2k+1 after byte size + 2 + k
    // has been read, and 2k + 1 stays below that while k ≤ size. A unit-per-byte decode therefore
    // never overwrites bytes it has yet to read.
    char* at = reinterpret_cast<char*>(&buffer[0]) + buffer.size() * 2 - size;
    std::memcpy(at, bytes.data(), size);
    // n is the number of units written, and only that prefix is compared.
    const std::size_t n = platform::DecodeAnsiInto(at, size, &buffer[0]);
    EXPECT_EQ(buffer.substr(0, n), platform::DecodeAnsi(bytes.data(), size)) << size;
  }
}

#ifndef _WIN32
TEST(DecodeAnsi, HostCodePageIsWindows1252) {
  const struct {
    const char* in;
    const char16_t* out;
    const char* reason;
  } cases[] = {
      {"\x80", u"\u20AC", "euro sign"},
      {"\x8A\x9A", u"\u0160\u0161", "S with caron"},
      {"\x9F", u"\u0178", "Y with diaeresis"},
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D", "unassigned bytes keep their number"},
      {"\xE9\xFF\xA0", u"\u00E9\u00FF\u00A0", "Latin-1 half"},
      {"\xD0\xAF", u"\u00D0\u00AF", "UTF-8 bytes are read one by one"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::DecodeAnsi(c.in, std::strlen(c.in)), std::u16string(c.out)) << c.reason;
}
#endif

TEST(ExecutableDirectory, IsThisProgramsFolderUnlessOverridden) {
  const std::u16string dir = platform::ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  // The directory must end in the separator, so a file name can be appended straight on.
  EXPECT_EQ(dir.back(), platform::kPathSeparator);
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(fs::path(dir) / "platform_test.exe")) << Show(dir);
#else
  EXPECT_TRUE(fs::exists(fs::path(dir) / "platform_test")) << Show(dir);
#endif
  // The override is returned as given, with no check that the folder exists.
  platform::SetExecutableDirectoryForTesting(u"elsewhere/");
  EXPECT_EQ(platform::ExecutableDirectory(), u"elsewhere/");
  // An empty override restores the real folder, as the comparison with dir shows.
  platform::SetExecutableDirectoryForTesting(u"");
  EXPECT_EQ(platform::ExecutableDirectory(), dir);
}

// The one UTF-8 decoder (language files, POSIX file names): each malformed
// sequence is one U+FFFD, and decoding goes on after it.
TEST(FromUtf8, MalformedSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string bytes;
    std::u16string text;
    const char* why;
  };
  const Case cases[] = {
      {"", u"", "empty"},
      {"abc", u"abc", "ASCII"},
      {"\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u042F\u20AC\U0001F600", "two, three and four bytes"},
      {"x\xE2\x82(y", u"x\uFFFD(y", "a cut sequence"},
      {"\xC0\xAF", u"\uFFFD\uFFFD", "an overlong form: a bad lead byte, then a lone continuation"},
      {"\xE0\x80\xAF", u"\uFFFD", "an overlong three-byte form"},
      {"\xED\xA0\x80", u"\uFFFD", "an encoded surrogate"},
      {"\xF4\x90\x80\x80", u"\uFFFD", "beyond U+10FFFF"},
      {"\xFFz", u"\uFFFDz", "an invalid lead byte"},
      {"\xE2\x82", u"\uFFFD", "cut at the end"},
  };
  // The whole decoded string is compared, so an extra or a missing U+FFFD fails the case.
  for (const Case& c : cases) EXPECT_EQ(platform::FromUtf8(c.bytes), c.text) << c.why;
}

TEST(FileNameOf, ThePartAfterTheLastSeparator) {
  struct Case {
    std::wstring path;
    std::wstring name;
    const char* why;
  };
  const Case cases[] = {
      {L"C:\\Tessarin\\Vrifax.dll", L"Vrifax.dll", "backslashes"},
      {L"/opt/tessarin/Vrifax.dll", L"Vrifax.dll", "slashes"},
      {L"C:\\a/b\\c.exe", L"c.exe", "both, the last one counts"},
      {L"Vrifax.dll", L"Vrifax.dll", "no folder"},
      {L"C:\\Tessarin\\", L"", "a folder"},
      {L"", L"", "empty"},
  };
  // Both separators count on every platform, and a path that ends in a separator has an empty
  // name.
  for (const Case& c : cases) EXPECT_EQ(platform::FileNameOf(c.path), c.name) << c.why;
}

}  // namespace
