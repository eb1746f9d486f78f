// The built Vrifax.dll from the product folder, as the program uses it:
// loaded with LoadLibraryW, entry points looked up by ordinal only, called
// with real counted strings. Also checks that nothing is exported by name
// and that ordinals 2 and 3 are not there. The test runs with the product
// folder as its current directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ModuleHandle.h"
#include "tests/unit/vrifax/EntryCases.h"

namespace vrifax_test {
namespace {

std::wstring ProductDllPath() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return L"";
  return std::wstring(folder, length) + L"\\Vrifax.dll";
}

FARPROC ByOrdinal(HMODULE module, WORD ordinal) {
  return GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

template <typename F>
F Entry(HMODULE module, CheckOrdinal ordinal) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(ByOrdinal(module, static_cast<WORD>(ordinal))));
}

class VrifaxDll : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = ProductDllPath();
    ASSERT_FALSE(path.empty());
    library_ = ModuleHandle(LoadLibraryW(path.c_str()));
    ASSERT_TRUE(library_) << "LoadLibraryW failed, error " << GetLastError();
    HMODULE m = library_.Get();
    for (const CheckEntryPoint& entry : kCheckEntryPoints) {
      ASSERT_NE(ByOrdinal(m, static_cast<WORD>(entry.ordinal)), nullptr)
          << "the entry point " << entry.name << " is missing";
    }
    entries_ = {
#define VRIFAX_TEST_BY_ORDINAL(id, ordinal, entry, kind, fields, rule) \
  Entry<EntryFunction<fields>>(m, CheckOrdinal::id),
        VRIFAX_CHECKS(VRIFAX_TEST_BY_ORDINAL)
#undef VRIFAX_TEST_BY_ORDINAL
    };
  }

  ModuleHandle library_;
  EntryPoints entries_{};
};

TEST_F(VrifaxDll, LoadedFromTheProductFolder) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(library_.Get(), path, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring file(path, length);
  EXPECT_EQ(file, ProductDllPath());
}

TEST_F(VrifaxDll, Verdicts) { ExpectEntryVerdicts(entries_); }
TEST_F(VrifaxDll, NullArguments) { ExpectNullArgumentsNotValid(entries_); }
TEST_F(VrifaxDll, ReadOnlyTheHeaderLength) { ExpectOnlyLengthRead(entries_); }
TEST_F(VrifaxDll, MalformedHeaders) { ExpectMalformedHeadersNotValid(entries_); }
TEST_F(VrifaxDll, ArgumentsUntouched) { ExpectArgumentsUntouched(entries_); }
TEST_F(VrifaxDll, AllSamples) { ExpectAllSamplesValid(entries_); }

TEST_F(VrifaxDll, NothingElseExported) {
  int listed = 0;
  for (WORD ordinal = 0; ordinal <= 16; ++ordinal) {
    bool inList = false;
    for (const CheckEntryPoint& entry : kCheckEntryPoints) {
      inList = inList || static_cast<WORD>(entry.ordinal) == ordinal;
    }
    listed += inList ? 1 : 0;
    if (!inList) {
      EXPECT_EQ(ByOrdinal(library_.Get(), ordinal), nullptr) << "ordinal " << ordinal;
    }
  }
  EXPECT_EQ(listed, static_cast<int>(kCheckCount)) << "every ordinal of the list lies in the range looked at";
  // Each entry point's name, bare and in both __stdcall decorations.
  std::vector<std::string> names = {"DllMain"};
  for (const CheckEntryPoint& entry : kCheckEntryPoints) {
    const std::string name(entry.name);
    const std::string bytes = "@" + std::to_string(4 * entry.fields);
    names.insert(names.end(), {name, name + bytes, "_" + name + bytes});
  }
  for (const std::string& name : names) {
    EXPECT_EQ(GetProcAddress(library_.Get(), name.c_str()), nullptr) << name << " is exported by name";
  }
}

// The program loads and releases the library at every click.
TEST(VrifaxDllLoading, LoadsAndReleasesRepeatedly) {
  const std::wstring path = ProductDllPath();
  for (int i = 0; i < 50; ++i) {
    ModuleHandle library(LoadLibraryW(path.c_str()));
    ASSERT_TRUE(library) << "load " << i;
    const auto inn = Entry<TCheckOne>(library.Get(), CheckOrdinal::INN);
    ASSERT_NE(inn, nullptr);
    EXPECT_NE(inn(CountedString(u"7707083893").get()), 0);
  }
}

}  // namespace
}  // namespace vrifax_test
