// The resources of the built Tessarin.exe: version record, MAINICON's eight
// images and the manifest, read back through the system's own functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ModuleHandle.h"

namespace {

// GetFileVersionInfoSizeW returns 0 when the image has no record. The block is emptied on any
// failure, so callers need only test empty().
std::vector<BYTE> VersionBlock(const wchar_t* image = TESSARIN_EXE) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(image, &ignored);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(image, 0, size, block.data())) block.clear();
  return block;
}

// Returns the text of a string of the record, or "<absent>".
std::wstring VersionText(std::vector<BYTE>& block, const std::wstring& path) {
  wchar_t* value = nullptr;
  UINT len = 0;
  const BOOL found = VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &len);
  // A missing value reads as "<absent>", so it cannot pass for an expected empty string.
  return found && value != nullptr ? std::wstring(value) : L"<absent>";
}

TEST(VersionRecord, NumbersAndTranslation) {
  std::vector<BYTE> block = VersionBlock();
  ASSERT_FALSE(block.empty()) << "no version record";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The root path "\\" yields the VS_FIXEDFILEINFO.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &len));
  // The translation is a list of language and code-page WORD pairs, so 4 bytes means exactly one
  // pair.
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(translation[0], 0x0419) << "Russian";
  EXPECT_EQ(translation[1], 1251) << "code page 1251";
}

TEST(VersionRecord, TextFields) {
  std::vector<BYTE> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"CompanyName", L"Orventa"},
      {L"FileDescription", L"Test Vrifax.dll, проверка ИНН и др."},
      {L"Comments", L"Test Vrifax.dll, проверка ИНН и др."},
      {L"FileVersion", L"1.1.0.0"},
      {L"ProductVersion", L"1.0.0.0"},
      {L"ProductName", L""},
      {L"InternalName", L""},
      {L"LegalCopyright", L""},
      {L"OriginalFilename", L""},
  };
  for (const auto& [name, expected] : fields) {
    // The string-table key is the language then the code page in hex: 0419, then 04E3, which is
    // 1251, matching the translation checked above.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041904E3\\") + name;
    wchar_t* value = nullptr;
    UINT len = 0;
    const BOOL found = VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &len);
    const std::wstring text = found && value != nullptr ? std::wstring(value) : L"<absent>";
    EXPECT_EQ(text, expected) << std::wstring(name).size();
  }
}

// The other shipped images carry the program's file version in a record of
// their own (English, Unicode), with their file names, so that a user can
// tell which build a file comes from.
TEST(VersionRecord, EveryOtherShippedImageCarriesTheProgramsVersion) {
  std::vector<BYTE> program = VersionBlock();
  ASSERT_FALSE(program.empty());
  VS_FIXEDFILEINFO* expected = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(program.data(), L"\\", reinterpret_cast<void**>(&expected), &len));
  const std::wstring version = std::to_wstring(HIWORD(expected->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(expected->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(expected->dwFileVersionLS)) + L"." +
                               std::to_wstring(LOWORD(expected->dwFileVersionLS));
  for (const wchar_t* name : {L"Vrifax.dll", L"borlndmm.dll", L"vrifax-run.exe"}) {
    // Copies the name one wchar_t per char, which keeps these ASCII names intact.
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    const std::wstring path = std::wstring(TESSARIN_PRODUCT) + L"\\" + name;
    std::vector<BYTE> block = VersionBlock(path.c_str());
    ASSERT_FALSE(block.empty()) << "no version record";
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwFileVersionMS, expected->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, expected->dwFileVersionLS);
    // 0409 is English and 04B0 is code page 1200, the Unicode table of these images.
    const std::wstring strings = L"\\StringFileInfo\\040904B0\\";
    EXPECT_EQ(VersionText(block, strings + L"FileVersion"), version);
    EXPECT_EQ(VersionText(block, strings + L"OriginalFilename"), name);
    EXPECT_EQ(VersionText(block, strings + L"CompanyName"), L"Orventa");
    EXPECT_EQ(VersionText(block, strings + L"ProductName"), L"Tessarin");
  }
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

class ExeResources : public ::testing::Test {
 protected:
  // Loading as a data file and image resource maps the file for its resources only, without
  // running any of its code.
  void SetUp() override {
    image_ = ModuleHandle(
        LoadLibraryExW(TESSARIN_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    module_ = image_.Get();
    // Failing here stops each test before its body uses a null module_.
    ASSERT_NE(module_, nullptr) << "cannot open the program's resources";
  }
  // Returns an empty string when the resource is missing or cannot be locked, and otherwise a copy
  // of its SizeofResource bytes.
  std::string Resource(const wchar_t* name, const wchar_t* type) {
    HRSRC info = FindResourceW(module_, name, type);
    if (info == nullptr) return {};
    HGLOBAL data = LoadResource(module_, info);
    const char* bytes = static_cast<const char*>(LockResource(data));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module_, info)) : std::string();
  }
  ModuleHandle image_;
  HMODULE module_ = nullptr;  // image_'s
};

TEST_F(ExeResources, MainIconHasEightImages) {
  const std::string group = Resource(L"MAINICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
  ASSERT_EQ(header->count, 8);
  // Eight entries follow the header directly, so the group is 6 + 8 * 14 = 118 bytes.
  ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + 8 * sizeof(GroupIconEntry));
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(entries[i].width, entries[i].height);
    // A repeated size and depth would shrink the set, so equality with the eight expected pairs
    // needs every pair exactly once.
    seen.insert({entries[i].width, entries[i].bitCount});
  }
  const std::set<std::pair<int, int>> expected = {{16, 8},  {24, 8},  {32, 8},  {48, 8},
                                                  {16, 32}, {24, 32}, {32, 32}, {48, 32}};
  EXPECT_EQ(seen, expected);
}

TEST_F(ExeResources, ManifestAsksForCommonControls6AsInvoker) {
  // Type 24 is RT_MANIFEST, and id 1 is the manifest the loader applies to an executable.
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "level=\"asInvoker\"", "uiAccess=\"false\""}) {
    // Each attribute is found as a substring, so their order and the rest of the manifest do not
    // matter, but the double quotes must match exactly.
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

}  // namespace
