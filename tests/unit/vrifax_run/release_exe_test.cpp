// vrifax-run.exe as the release gate of a check library, as a process over
// the shipped and the test check libraries: the run names what it tested
// (checked against the file by the system's own SHA-256), two libraries
// compared both ways, one check through the library, a library that cannot
// be had mid-run, progress lines when standard error is a file, and the
// profile that names a leaking library and not the shipped one.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path FixtureLibrary(const wchar_t* name) { return fs::path(VRIFAX_RUN_FIXTURES) / name / L"Vrifax.dll"; }

// A fresh folder with the tool, the shared memory manager and the check
// library `fixture` ("" the shipped one).
fs::path ToolFolder(const std::wstring& tag, const std::wstring& fixture) {
  const fs::path dir = fs::path(VRIFAX_RUN_TMP) / (L"release-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path product = VRIFAX_RUN_PRODUCT;
  fs::copy_file(product / L"vrifax-run.exe", dir / L"vrifax-run.exe");
  fs::copy_file(product / L"borlndmm.dll", dir / L"borlndmm.dll");
  fs::copy_file(fixture.empty() ? product / L"Vrifax.dll" : FixtureLibrary(fixture.c_str()), dir / L"Vrifax.dll");
  return dir;
}

std::wstring CorpusPath(const wchar_t* name) { return L"\"" + (fs::path(VRIFAX_RUN_CORPORA) / name).wstring() + L"\""; }

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The printed header: "name  value" lines up to the first empty line.
std::map<std::string, std::string> Header(const std::string& out) {
  std::map<std::string, std::string> header;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const std::size_t gap = line.find(' ');
    const std::size_t value = line.find_first_not_of(' ', gap);
    if (gap != std::string::npos && value != std::string::npos) header[line.substr(0, gap)] = line.substr(value);
  }
  return header;
}

// Returns the SHA-256 of a file as the system's cryptographic provider
// computes it, in lower-case hex; empty when it cannot.
std::string SystemSha256(const fs::path& file) {
  const std::string bytes = ReadWhole(file);
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::string hex;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
      BYTE digest[32];
      DWORD size = sizeof digest;
      if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
          CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
        for (DWORD i = 0; i < size; ++i) {
          char two[3];
          std::snprintf(two, sizeof two, "%02x", digest[i]);
          hex += two;
        }
      }
      CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
  }
  return hex;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

// Gives an executable the version record of a library in place of its own,
// so that the test knows which version it must report.
bool StampVersionRecord(const fs::path& exe, const fs::path& library) {
  HMODULE source = LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!source) return false;
  HRSRC found = FindResourceW(source, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
  const void* data = found ? LockResource(LoadResource(source, found)) : nullptr;
  const std::string record = data ? std::string(static_cast<const char*>(data), SizeofResource(source, found)) : "";
  FreeLibrary(source);
  if (record.empty()) return false;
  std::vector<WORD> languages;
  if (HMODULE target = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    EnumResourceLanguagesW(target, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));  // none: nothing to remove
    FreeLibrary(target);
  }
  HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
  if (!update) return false;
  for (WORD language : languages) UpdateResourceW(update, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), language, nullptr, 0);
  const bool added = UpdateResourceW(update, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                     const_cast<char*>(record.data()), static_cast<DWORD>(record.size()));
  return EndUpdateResourceW(update, !added) && added;
}

TEST(VrifaxRunRelease, TheRunNamesWhatItTested) {
  struct Case {
    const wchar_t* fixture;
    const wchar_t* options;
    std::string version;  // the library's file version
    std::string timeout;
  };
  const Case cases[] = {
      {L"invalidinn", L"--timeout 7 ", "2.5.0.7", "7"},  // a library with a version record
      {L"valid", L"--in-process ", "none", "none (in process)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture, c.fixture + wcslen(c.fixture)));
    const fs::path dir = ToolFolder(std::wstring(L"identity-") + c.fixture, c.fixture);
    // The tool's own version record: the test library's, put into this copy.
    ASSERT_TRUE(StampVersionRecord(dir / L"vrifax-run.exe", FixtureLibrary(L"invalidinn")));
    const Result r = RunTool(dir, c.options + CorpusPath(L"faults.tsv"));
    EXPECT_EQ(r.code, c.version == "none" ? 0u : 1u) << r.out << r.err;
    const fs::path library = dir / L"Vrifax.dll";
    const std::map<std::string, std::string> header = Header(r.out);
    const std::map<std::string, std::string> expected = {
        {"vrifax-run.version", "2.5.0.7"},
        {"library.path", Utf8(library.wstring())},
        {"library.size", std::to_string(fs::file_size(library))},
        {"library.sha256", SystemSha256(library)},
        {"library.version", c.version},
        {"timeout", c.timeout},
    };
    EXPECT_EQ(header, expected) << r.out;
    EXPECT_EQ(expected.at("library.sha256").size(), 64u) << "the system's hash";
    EXPECT_EQ(RunTool(dir, L"--version").out, "vrifax-run 2.5.0.7\n");
  }
}

TEST(VrifaxRunRelease, TwoLibrariesThatDifferOnOneKindComparedBothWays) {
  // Vrifax.dll of the folder answers valid to everything; old\Vrifax.dll
  // the same but "not valid" to every INN.
  const fs::path dir = ToolFolder(L"two-libraries", L"valid");
  fs::create_directories(dir / L"old");
  fs::copy_file(FixtureLibrary(L"invalidinn"), dir / L"old" / L"Vrifax.dll");
  struct Case {
    std::wstring arguments;
    std::string disagreement;  // after the input on lines 2 and 4 (the two INNs)
  };
  const std::wstring corpus = CorpusPath(L"faults.tsv");
  const Case cases[] = {
      {L"--against-library old\\Vrifax.dll " + corpus, "other invalid, library valid"},
      {L"--library old\\Vrifax.dll --against-library Vrifax.dll " + corpus, "other valid, library invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disagreement);
    const Result r = RunTool(dir, c.arguments);
    EXPECT_EQ(r.code, 1u) << r.out << r.err;
    EXPECT_EQ(LinesStartingWith(r.out, "line "),
              (std::vector<std::string>{"line 2: inn \"7707083893\": " + c.disagreement,
                                        "line 4: inn \"1234567894\": " + c.disagreement}));
    EXPECT_EQ(LinesStartingWith(r.out, "total "),
              std::vector<std::string>{"total              5         3         2         0"});
    const std::map<std::string, std::string> header = Header(r.out);
    EXPECT_EQ(header.count("other.sha256"), 1u) << r.out;
    EXPECT_NE(header.at("library.sha256"), header.at("other.sha256"));
  }
  // Generated inputs: every INN differs, nothing else.
  const Result generated = RunTool(dir, L"--against-library old\\Vrifax.dll --seed 4 --count 2");
  EXPECT_EQ(generated.code, 1u) << generated.err;
  for (const std::string& row : LinesStartingWith(generated.out, "")) {
    unsigned long long checked = 0, agreed = 0, disagreed = 0, faulted = 0;
    char kind[32];
    if (std::sscanf(row.c_str(), "%31s %llu %llu %llu %llu", kind, &checked, &agreed, &disagreed, &faulted) != 5) continue;
    SCOPED_TRACE(row);
    EXPECT_EQ(faulted, 0u);
    if (std::string(kind) == "inn") {
      EXPECT_GT(checked, 0u);
      EXPECT_EQ(disagreed, checked);
    } else if (std::string(kind) != "total") {
      EXPECT_EQ(disagreed, 0u);
    }
  }
  EXPECT_NE(generated.out.find("\nseed 4 (repeat with --against-library --seed 4 --count 2)\n"), std::string::npos);
  // A library against itself agrees.
  const Result same = RunTool(dir, L"--against-library Vrifax.dll --count 1 " + corpus);
  EXPECT_EQ(same.code, 0u) << same.out << same.err;
}

TEST(VrifaxRunRelease, CheckAsksTheLibrary) {
  struct Case {
    const wchar_t* fixture;
    std::wstring arguments;
    DWORD code;
    std::string outStart;  // the one line starts with this
  };
  const Case cases[] = {
      {L"", L"check inn 7707083893", 0, "inn \"7707083893\": rules valid, library valid\n"},
      {L"", L"check inn 7707083894", 0, "inn \"7707083894\": rules invalid, library invalid\n"},
      {L"", L"check ks 30101810400000000225 044525225", 0,
       "ks \"30101810400000000225\" / \"044525225\": rules valid, library valid\n"},
      {L"invalid", L"check inn 7707083893", 1, "inn \"7707083893\": rules valid, library invalid\n"},
      {L"crash", L"check inn 7707083893", 1, "inn \"7707083893\": rules valid, library fault: Access violation at "},
      {L"crash", L"check --in-process inn 7707083893", 1,
       "inn \"7707083893\": rules valid, library fault: Access violation at "},
      {L"", L"check --rules inn 7707083893", 0, "valid\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture, c.fixture + wcslen(c.fixture)) + " " + Utf8(c.arguments));
    const Result r = RunTool(ToolFolder(std::wstring(L"check-") + (*c.fixture ? c.fixture : L"shipped"), c.fixture),
                             c.arguments);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line";
  }
  // A library that ends its process: the worker's end is the verdict.
  const Result ended = RunTool(ToolFolder(L"check-exitprocess", L"exitprocess"), L"check inn 0000000000");
  EXPECT_EQ(ended.code, 1u);
  EXPECT_NE(ended.out.find(", library ended: the worker process ended during this check: exit code 0\n"),
            std::string::npos)
      << ended.out;
}

TEST(VrifaxRunRelease, ALibraryGoneMidRunExitsWithThree) {
  // The first worker loads the library, which takes its file away; the
  // INN "0000000000" on line 4 ends that worker; the next cannot load it.
  const fs::path dir = ToolFolder(L"vanish", L"vanish");
  const fs::path corpus = BadInputCorpus(dir, 5, {4});
  const Result r = RunTool(dir, L"\"" + corpus.wstring() + L"\"");
  EXPECT_EQ(r.code, 3u) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir / L"Vrifax.dll")) << "the library took its file away";
  EXPECT_NE(r.err.find("vrifax-run: no check library at \""), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "no report of part of the corpus";
}

TEST(VrifaxRunRelease, ProgressLinesWhenStandardErrorIsAFile) {
  // Eleven checks of a second each in one batch of 300: the run lasts more
  // than 10 s, so one line, and only one, reaches the file.
  const fs::path dir = ToolFolder(L"progress", L"slow");
  const fs::path corpus = BadInputCorpus(dir, 300, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const Result r = RunTool(dir, L"\"" + corpus.wstring() + L"\"");
  EXPECT_EQ(r.code, 0u) << r.out << r.err;
  EXPECT_TRUE(std::regex_match(r.err, std::regex("vrifax-run: 256 records checked, [0-9]+ records/s, 0 faults\n")))
      << r.err;
}

TEST(VrifaxRunRelease, TheProfileNamesALeakingLibrary) {
  // Four batches in one worker: three batches of calls between its first
  // measure and its last.
  struct Case {
    const wchar_t* fixture;
    std::string verdict;
  };
  const Case cases[] = {
      {L"leak", ": leaks memory\n"},  // 100 bytes a call
      {L"", ": no leak\n"},           // the shipped library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture, c.fixture + wcslen(c.fixture)));
    const fs::path dir = ToolFolder(std::wstring(L"profile-") + (*c.fixture ? c.fixture : L"shipped"), c.fixture);
    const fs::path corpus = BadInputCorpus(dir, 4 * 4096, {});
    const Result r = RunTool(dir, L"--profile -j 1 \"" + corpus.wstring() + L"\"");
    EXPECT_EQ(r.code, 0u) << r.out << r.err;
    const std::vector<std::string> worker = LinesStartingWith(r.out, "worker 1: 12288 calls after its first batch: ");
    ASSERT_EQ(worker.size(), 1u) << r.out;
    EXPECT_EQ(worker[0].size() - worker[0].rfind(": "), c.verdict.size() - 1) << worker[0];
    EXPECT_NE((worker[0] + "\n").find(c.verdict), std::string::npos) << worker[0];
    // Each kind of the corpus has its calls timed.
    for (const char* kind : {"okpo ", "ogrn ", "ks ", "egn "}) {
      const std::vector<std::string> row = LinesStartingWith(r.out.substr(r.out.find("\nprofile ")), kind);
      ASSERT_EQ(row.size(), 1u) << kind << r.out;
      unsigned long long calls = 0;
      double perSecond = 0, median = 0, p99 = 0;
      ASSERT_EQ(std::sscanf(row[0].c_str() + 11, "%llu %lf %lf %lf", &calls, &perSecond, &median, &p99), 4) << row[0];
      EXPECT_EQ(calls, 4096u);
      EXPECT_GT(perSecond, 0);
      EXPECT_GT(median, 0);
      EXPECT_GE(p99, median);
    }
  }
}

}  // namespace
