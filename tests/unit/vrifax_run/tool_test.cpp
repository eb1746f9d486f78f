// The runs of vrifax-run over a system of our own: the report of a corpus
// with wrong expectations, faults that do not end the run, the exit codes,
// the progress count, and the comparison with the rules on generated inputs.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vrifax-run/Tool.h"

namespace vrifax_run {
namespace {

// The path is built from the VRIFAX_RUN_CORPORA definition, and FakeSystem opens it as a real file
// because it is not a key of its texts map.
std::string Corpus(const char* name) { return std::string(VRIFAX_RUN_CORPORA) + "/" + name; }

// A report file the test reads after the run: a seekable stream over a
// buffer the system keeps.
class SharedStream : public std::ostream {
 public:
  // The ostream writes into the shared stringstream's buffer, and the shared_ptr it holds keeps
  // that buffer alive after the tool drops the stream, so the test can still read
  // reports[path]->str() once the run is over.
  explicit SharedStream(std::shared_ptr<std::stringstream> buffer)
      : std::ostream(buffer->rdbuf()), buffer_(std::move(buffer)) {}

 private:
  std::shared_ptr<std::stringstream> buffer_;
};

// A library stand-in: the rules' verdict, a fault for chosen values,
// "valid" for everything, or "invalid" for everything of chosen kinds.
class ScriptedLibrary : public Checker {
 public:
  // A value whose first field is in this set gets a Fault verdict before invalidKinds or the rules
  // are asked, so it faults even in a kind that is forced invalid.
  std::set<std::u16string> faultsOn;
  // When true, every call that neither faults nor falls in invalidKinds answers valid, whatever
  // RulesSay gives.
  bool alwaysValid = false;
  std::set<Kind> invalidKinds;

  // The order of the tests is fault, then forced invalid, then alwaysValid or the rules. For
  // example, with faultsOn {u"1234567894"} the INN 1234567894 returns the access violation without
  // reaching RulesSay. The count goes up before any of these tests, so faulted calls count too.
  Verdict Check(Kind kind, std::u16string_view first, std::u16string_view second) override {
    ++calls;
    if (faultsOn.count(std::u16string(first))) return Verdict::Fault("Access violation at address 1234");
    if (invalidKinds.count(kind)) return Verdict::Of(false);
    return Verdict::Of(alwaysValid || RulesSay(kind, first, second));
  }
  // Tests compare this count to show that every input was checked, that both libraries saw the
  // same inputs, or that no check ran at all.
  int calls = 0;
};

// Corpora come from the texts map or from disk, and what the tool prints collects in out and err.
// The library and the other library answer through the two scripted checkers held here. Seconds
// moves a clock from 100 by tick at each read, so a test can work out from the clock how often it
// was read.
class FakeSystem : public System {
 public:
  std::map<std::string, std::string> texts;  // corpora in memory; others are files
  bool errTerminal = false;
  bool hasLibrary = true;
  ScriptedLibrary library;  // Vrifax.dll of the current directory
  ScriptedLibrary other;    // "other.dll"
  double tick = 0.25;       // how far the clock goes at each look
  std::string out;
  std::string err;

  // The texts map is searched first, so short names like "good" or "c" need no file. Any other
  // name must open as a file, or the call fails with "no such file", the text the nothing-here.tsv
  // case expects after the tool's own words.
  std::unique_ptr<std::istream> OpenCorpus(const std::string& path, std::string* error) override {
    const auto text = texts.find(path);
    if (text != texts.end()) return std::make_unique<std::istringstream>(text->second);
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (file->is_open()) return file;
    *error = "no such file";
    return nullptr;
  }
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  bool ErrIsTerminal() override { return errTerminal; }
  std::unique_ptr<BatchChecker> OpenLibrary(const std::string& path, const LibraryRun& how, LibraryIdentity* identity,
                                            std::string* error) override {
    // Only "" (the current directory's library) and "other.dll" open. Any other path, or any path
    // once hasLibrary is false, fails with the same message, which is why "absent.dll" ends in "no
    // Vrifax.dll".
    if (!hasLibrary || (path != "" && path != "other.dll")) {
      *error = "no Vrifax.dll in the current directory";
      return nullptr;
    }
    // This keeps the order of opening, and AgainstAnotherLibrary expects "" first and "other.dll"
    // second.
    openedLibraries.push_back(path);
    // Only the last LibraryRun is kept, and HowTheLibraryRuns reads its workers, timeout and
    // in-process flag.
    libraryRun = how;
    // The two identities differ in every field, so the header shows which library was opened: size
    // 1000 against 2000, a hash of all 'a' against all 'b', and a version only for the first, so
    // other.version prints "none".
    identity->path = path.empty() ? "C:\\run\\Vrifax.dll" : "C:\\run\\other.dll";
    identity->size = path.empty() ? 1000 : 2000;
    identity->sha256 = std::string(64, path.empty() ? 'a' : 'b');
    if (path.empty()) identity->version = "1.2.3.4";
    // Forward holds a reference into this FakeSystem, so the calls are counted on system.library
    // or system.other, and the fake must outlive the checker it returns.
    return std::make_unique<OneByOne>(std::make_unique<Forward>(path.empty() ? library : other));
  }
  std::string ToolVersion() override { return "7.0.1.2"; }
  // The clock moves before it is read, so with tick 0.25 the first read gives 100.25. now stays at
  // 100 only when the clock is never read.
  double Seconds() override { return now += tick; }
  double now = 100;
  std::unique_ptr<std::ostream> CreateReport(const std::string& path, std::string* error) override {
    // Any path with a '/' fails as a missing folder. Any other name gets a fresh buffer, which
    // replaces an earlier one of the same name.
    if (path.find('/') != std::string::npos) {
      *error = "no such folder";
      return nullptr;
    }
    reports[path] = std::make_shared<std::stringstream>();
    return std::make_unique<SharedStream>(reports[path]);
  }
  // Three processors make the default of three workers in HowTheLibraryRuns.
  unsigned Processors() override { return 3; }
  LibraryRun libraryRun;
  std::map<std::string, std::shared_ptr<std::stringstream>> reports;  // by file name
  // A fixed seed makes runs without --seed repeatable, and AgainstTheRulesRepeatsWithItsSeed
  // expects 42 in the repeat line.
  std::uint64_t FreshSeed() override { return 42; }
  std::vector<std::string> openedLibraries;

 private:
  // Hands the calls to the system's own stand-in, so the test sees them.
  struct Forward : Checker {
    explicit Forward(Checker& to) : target(to) {}
    Verdict Check(Kind kind, std::u16string_view first, std::u16string_view second) override {
      return target.Check(kind, first, second);
    }
    Checker& target;
  };
};

const char kTableHeading[] = "kind         checked    agreed disagreed   faulted\n";
// The printed header of a run of the fake's library in workers, with the defaults.
const char kLibraryHeader[] =
    "vrifax-run.version  7.0.1.2\n"
    "library.path        C:\\run\\Vrifax.dll\n"
    "library.size        1000\n"
    "library.sha256      aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
    "library.version     1.2.3.4\n"
    "timeout             10\n"
    "\n";

// A rules-only run opens no library, so its header holds only the tool's version. The 16 records
// yield 4 disagreements, listed in line order.
TEST(Tool, WrongExpectationsAreReportedExactly) {
  FakeSystem system;
  const std::string path = Corpus("mixed.tsv");
  EXPECT_EQ(RunTool({"--rules", path}, system), kExitDisagreed);
  EXPECT_EQ(system.out, "vrifax-run.version  7.0.1.2\n\ncorpus " + path + ": rules against the expected verdicts\n" + kTableHeading +
                            "inn                4         3         1         0\n"
                            "snils              2         1         1         0\n"
                            "rs                 1         1         0         0\n"
                            "ks                 2         2         0         0\n"
                            "okpo               1         1         0         0\n"
                            "ogrn               2         2         0         0\n"
                            "ua_account         2         1         1         0\n"
                            "egn                2         1         1         0\n"
                            "total             16        12         4         0\n"
                            "\n"
                            "disagreements:\n"
                            "line 3: inn \"7707083894\": expected valid, rules invalid\n"
                            "line 6: snils \"112-233-445 95\": expected invalid, rules valid\n"
                            "line 16: ua_account \"UA213223130000026007233566001\" / \"\": expected invalid, rules valid\n"
                            "line 18: egn \"7523169264\": expected valid, rules invalid\n");
  EXPECT_EQ(system.err, "");
}

TEST(Tool, AFaultIsReportedAndTheRunGoesOn) {
  FakeSystem system;
  system.library.faultsOn = {u"1234567894"};
  const std::string path = Corpus("faults.tsv");
  EXPECT_EQ(RunTool({path}, system), kExitDisagreed);
  EXPECT_EQ(system.openedLibraries, std::vector<std::string>{""}) << "the library of the current directory";
  // faults.tsv holds five records, as the total row shows, and all five reach the library.
  EXPECT_EQ(system.library.calls, 5) << "every line after the fault is checked";
  EXPECT_EQ(system.out, kLibraryHeader + std::string("corpus ") + path + ": library against the expected verdicts\n" +
                            kTableHeading +
                            "inn                2         1         0         1\n"
                            "snils              1         1         0         0\n"
                            "rs                 0         0         0         0\n"
                            "ks                 1         1         0         0\n"
                            "okpo               0         0         0         0\n"
                            "ogrn               0         0         0         0\n"
                            "ua_account         0         0         0         0\n"
                            "egn                1         1         0         0\n"
                            "total              5         4         0         1\n"
                            "\n"
                            "faults:\n"
                            "line 4: inn \"1234567894\": Access violation at address 1234\n");
}

// Each case starts from a fresh FakeSystem with the corpora "good" and "empty", and with a library
// that faults on 1234567894 and says invalid to every OKPO. out is checked as a prefix, or as
// empty; err is checked the same way.
TEST(Tool, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string errStart;
    const char* reason;
  };
  const std::string header = "kind\tvalue\tsecond\texpected\n";
  const Case cases[] = {
      {{"check", "--rules", "inn", "7707083893"}, kExitAgreed, "valid\n", "", "a valid INN"},
      {{"check", "--rules", "inn", " 7707083893\t"}, kExitAgreed, "valid\n", "", "blanks are the rules' business"},
      {{"check", "--rules", "inn", "7707083894"}, kExitDisagreed, "invalid\n", "", "an invalid INN"},
      {{"check", "--rules", "ua_account", "UA213223130000026007233566001"}, kExitAgreed, "valid\n", "",
       "IBAN, no bank code"},
      {{"check", "--rules", "ks", "30101810400000000225", "044525225"}, kExitAgreed, "valid\n", "", "two fields"},
      {{"check", "--rules", "inn", "7707083893", "1"}, kExitUsage, "", "vrifax-run: inn takes one field",
       "a second field"},
      {{"check", "--rules", "tin", "1"}, kExitUsage, "", "vrifax-run: unknown kind \"tin\"", "unknown kind"},
      {{"check", "--rules", "inn", "\xFF"}, kExitUsage, "", "vrifax-run: the argument is not UTF-8 at byte 1",
       "bad bytes"},
      // The library and the rules, both verdicts on one line.
      {{"check", "inn", "7707083893"}, kExitAgreed, "inn \"7707083893\": rules valid, library valid\n", "",
       "both say valid"},
      {{"check", "inn", "7707083894"}, kExitAgreed, "inn \"7707083894\": rules invalid, library invalid\n", "",
       "both say invalid"},
      {{"check", "inn", "1234567894"}, kExitDisagreed,
       "inn \"1234567894\": rules valid, library fault: Access violation at address 1234\n", "",
       "a fault is no agreement"},
      {{"check", "okpo", "00040778"}, kExitDisagreed, "okpo \"00040778\": rules valid, library invalid\n", "",
       "they disagree"},
      {{"check", "ks", "30101810400000000225", "044525225"}, kExitAgreed,
       "ks \"30101810400000000225\" / \"044525225\": rules valid, library valid\n", "", "two fields, both valid"},
      {{"check", "--library", "absent.dll", "inn", "1"}, kExitNoLibrary, "", "vrifax-run: no Vrifax.dll",
       "no library: 3"},
      {{"check", "tin", "1"}, kExitUsage, "", "vrifax-run: unknown kind \"tin\"", "bad usage before the library"},
      {{"--library", "absent.dll", Corpus("faults.tsv")}, kExitNoLibrary, "", "vrifax-run: no Vrifax.dll",
       "a corpus run without its library: 3"},
      {{"--against-library", "absent.dll"}, kExitNoLibrary, "", "vrifax-run: no Vrifax.dll",
       "no other library: 3"},
      {{"--version"}, kExitAgreed, "vrifax-run 7.0.1.2\n", "", "the version record's"},
      {{"--rules", "good"}, kExitAgreed, "vrifax-run.version  7.0.1.2\n\ncorpus good: rules", "", "all agree"},
      {{"--rules", "empty"}, kExitAgreed, "vrifax-run.version  7.0.1.2\n\ncorpus empty: rules", "",
       "no records: nothing disagrees"},
      {{"--rules", Corpus("malformed.tsv")}, kExitUsage, "", "vrifax-run: " + Corpus("malformed.tsv") +
                                                                  ": line 3: 3 fields, the header has 4",
       "a malformed line"},
      {{"--rules", "nothing-here.tsv"}, kExitUsage, "",
       "vrifax-run: cannot open the corpus \"nothing-here.tsv\": no such file", "no corpus"},
      {{"--bogus"}, kExitUsage, "", "vrifax-run: unknown option --bogus\nusage:", "usage"},
      {{"--help"}, kExitAgreed, "usage:", "", "help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FakeSystem system;
    system.texts["good"] = header + "inn\t7707083893\t\tvalid\nokpo\t00040778\t\tvalid\n";
    system.texts["empty"] = header;
    system.library.faultsOn = {u"1234567894"};
    system.library.invalidKinds = {Kind::OKPO};
    // The okpo corpus line of "good" is expected valid, and the library's invalidKinds does not
    // apply in --rules mode, so that run agrees.
    EXPECT_EQ(RunTool(c.args, system), c.code);
    if (c.out.empty()) {
      EXPECT_EQ(system.out, "");
    } else {
      EXPECT_EQ(system.out.rfind(c.out, 0), 0u) << system.out;
    }
    if (c.errStart.empty()) {
      EXPECT_EQ(system.err, "");
    } else {
      EXPECT_EQ(system.err.rfind(c.errStart, 0), 0u) << system.err;
    }
  }
}

// Both a corpus run and --against-rules open the library before any check, so when it cannot be
// had nothing reaches out and err carries OpenLibrary's message after the tool's prefix.
TEST(Tool, ALibraryThatCannotBeHadEndsTheRunBeforeAnyCheck) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Corpus("mixed.tsv")}, std::vector<std::string>{"--against-rules"}}) {
    FakeSystem system;
    system.hasLibrary = false;
    EXPECT_EQ(RunTool(args, system), kExitNoLibrary);
    EXPECT_EQ(system.out, "");
    EXPECT_EQ(system.err, "vrifax-run: no Vrifax.dll in the current directory\n");
  }
}

// The default worker count comes from Processors() and the default timeout is 10, the value in the
// header. faults.tsv agrees with a library that follows the rules, so every case exits agreed.
TEST(Tool, HowTheLibraryRuns) {
  struct Case {
    std::vector<std::string> options;
    unsigned workers;
    unsigned timeout;
    bool inProcess;
  };
  const Case cases[] = {
      {{}, 3, 10, false},  // one worker per processor (the fake has three)
      {{"-j", "1"}, 1, 10, false},
      {{"-j", "5", "--timeout", "2"}, 5, 2, false},
      {{"--in-process"}, 3, 10, true},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    std::vector<std::string> args = c.options;
    args.push_back(Corpus("faults.tsv"));
    EXPECT_EQ(RunTool(args, system), kExitAgreed);
    EXPECT_EQ(system.libraryRun.workers, c.workers);
    EXPECT_EQ(system.libraryRun.timeoutSeconds, c.timeout);
    EXPECT_EQ(system.libraryRun.inProcess, c.inProcess);
  }
}

// The JSON Lines of a run: one object per input in corpus order, then the summary.
std::vector<std::string> Lines(const std::string& text) {
  // getline drops the newline at the end of each line, so a text that ends in one gives no empty
  // last element.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Tool, ReportsForCiFollowTheRun) {
  FakeSystem system;
  system.library.faultsOn = {u"1234567894"};
  system.texts["c"] =
      "kind\tvalue\tsecond\texpected\n"
      "inn\t7707083893\t\tvalid\n"
      "inn\t7707083894\t\tvalid\n"
      "ks\t30101810400000000225\t\tinvalid\n"
      "inn\t1234567894\t\tvalid\n";
  EXPECT_EQ(RunTool({"--json", "r.jsonl", "--junit", "r.xml", "c"}, system), kExitDisagreed);
  EXPECT_EQ(Lines(system.reports["r.jsonl"]->str()),
            (std::vector<std::string>{
                R"({"line":2,"kind":"inn","value":"7707083893","expected":"valid","library":"valid"})",
                R"({"line":3,"kind":"inn","value":"7707083894","expected":"valid","library":"invalid"})",
                R"({"line":4,"kind":"ks","value":"30101810400000000225","second":"","expected":"invalid","library":"invalid"})",
                R"({"line":5,"kind":"inn","value":"1234567894","expected":"valid","library":"fault","fault":"Access violation at address 1234"})",
                R"({"summary":{"checked":4,"agreed":2,"disagreed":1,"faulted":1},"run":{"vrifax-run.version":"7.0.1.2",)"
                R"("library.path":"C:\\run\\Vrifax.dll","library.size":1000,"library.sha256":")" +
                    std::string(64, 'a') + R"(","library.version":"1.2.3.4","timeout":10},"exit":1})",
            }));
  // Each case took one tick of the fake clock (its call); a suite, the sum of its cases.
  const std::string xml = system.reports["r.xml"]->str();
  EXPECT_NE(xml.find("<testsuites name=\"vrifax-run\" tests=\"4\" failures=\"1\" errors=\"1\" time=\"1.000000\" "),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testsuite name=\"corpus c\" tests=\"4\" failures=\"1\" errors=\"1\" skipped=\"0\" "
                     "time=\"1.000000\" "),
            std::string::npos);
  // The suite's properties repeat the header's name and value pairs in the header's order.
  EXPECT_NE(xml.find(">\n<properties>\n<property name=\"vrifax-run.version\" value=\"7.0.1.2\"/>\n"
                     "<property name=\"library.path\" value=\"C:\\run\\Vrifax.dll\"/>\n"
                     "<property name=\"library.size\" value=\"1000\"/>\n"
                     "<property name=\"library.sha256\" value=\"" + std::string(64, 'a') + "\"/>\n"
                     "<property name=\"library.version\" value=\"1.2.3.4\"/>\n"
                     "<property name=\"timeout\" value=\"10\"/>\n</properties>\n<testcase "),
            std::string::npos)
      << xml;
  // An agreeing case is an empty element with only its time.
  EXPECT_NE(xml.find("<testcase classname=\"corpus.inn\" name=\"inn line 2\" time=\"0.250000\"/>\n"),
            std::string::npos);

  // The rules in the comparison with the library: the reference verdict is named.
  FakeSystem against;
  // A library that always says valid disagrees with the rules on each generated input the rules
  // reject, so the run exits disagreed.
  against.library.alwaysValid = true;
  EXPECT_EQ(RunTool({"--against-rules", "--count", "1", "--json", "g.jsonl"}, against), kExitDisagreed);
  const std::vector<std::string> lines = Lines(against.reports["g.jsonl"]->str());
  // The report needs at least one generated input besides the summary line.
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(R"({"generated":1,"how":"valid","kind":"inn","value":")", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(R"(","rules":"valid","library":"valid"})"), std::string::npos) << lines[0];
}

// The report is created before the library is used: nothing is printed, the library is never
// called, and the run exits as a usage error.
TEST(Tool, AReportThatCannotBeCreatedStopsTheRunFirst) {
  for (const char* option : {"--json", "--junit"}) {
    FakeSystem system;
    EXPECT_EQ(RunTool({option, "no/such/folder/r", Corpus("faults.tsv")}, system), kExitUsage);
    EXPECT_EQ(system.out, "");
    EXPECT_EQ(system.library.calls, 0);
    EXPECT_EQ(system.err, "vrifax-run: cannot create the report \"no/such/folder/r\": no such folder\n");
  }
}

TEST(Tool, Progress) {
  std::string corpus = "kind\tvalue\tsecond\texpected\n";
  // When i % 1000 == 7 the record is the invalid INN with an expected invalid, so it agrees; that
  // is ten such records in all.
  for (int i = 0; i < 10000; ++i) corpus += i % 1000 == 7 ? "inn\t7707083894\t\tinvalid\n" : "inn\t7707083893\t\tvalid\n";
  // The fake clock goes `tick` seconds at each look; the log looks every
  // 256 checks, so 10000 checks take 39 looks.
  struct Case {
    bool terminal;
    double tick;
    std::vector<std::string> options;
    std::string err;
    const char* reason;
  };
  // With tick 1, a line off a terminal comes every 10 looks of 256 checks: at 2560, 5120 and 7680,
  // each 2560 / 10 = 256 records/s. With tick 0.25, the 39 looks make 9.75 s, under 10, so no line
  // comes.
  const Case cases[] = {
      {true, 1, {}, "\r4096 checked\r8192 checked\r10000 checked\n", "a count in place on a terminal"},
      {true, 1, {"--quiet"}, "", "--quiet on a terminal"},
      {false, 1, {},
       "vrifax-run: 2560 records checked, 256 records/s, 0 faults\n"
       "vrifax-run: 5120 records checked, 256 records/s, 0 faults\n"
       "vrifax-run: 7680 records checked, 256 records/s, 0 faults\n",
       "39 s off a terminal: a line every 10 s"},
      {false, 0.25, {}, "", "9.75 s off a terminal: no line"},
      {false, 1, {"--quiet"}, "", "--quiet off a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Each case runs twice, once with the rules and once with the library in process, and both
    // must print the same progress.
    for (const char* mode : {"--rules", "--in-process"}) {
      FakeSystem system;
      system.texts["big"] = corpus;
      system.errTerminal = c.terminal;
      system.tick = c.tick;
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {mode, "big"});
      EXPECT_EQ(RunTool(args, system), kExitAgreed);
      EXPECT_EQ(system.err, c.err) << mode;
    }
  }
  // Faults are counted as they come.
  FakeSystem faulty;
  // Faults hit i = 7, 1007, 2007 before 2560, then 3007, 4007, 5007 before 5120, then 6007, 7007
  // before 7680, so the counts read 3, 6 and 8.
  faulty.texts["big"] = corpus;
  faulty.tick = 1;
  faulty.library.faultsOn = {u"7707083894"};
  EXPECT_EQ(RunTool({"big"}, faulty), kExitDisagreed);
  EXPECT_EQ(faulty.err,
            "vrifax-run: 2560 records checked, 256 records/s, 3 faults\n"
            "vrifax-run: 5120 records checked, 256 records/s, 6 faults\n"
            "vrifax-run: 7680 records checked, 256 records/s, 8 faults\n");
}

TEST(Tool, AgainstTheRulesRepeatsWithItsSeed) {
  FakeSystem first;
  // Without --seed the fake's FreshSeed gives 42. The last line prints it with the whole repeat
  // command, and a run given that seed must match this one's output and call count.
  EXPECT_EQ(RunTool({"--against-rules", "--count", "2"}, first), kExitAgreed);
  const std::string end = "seed 42 (repeat with --against-rules --seed 42 --count 2)\n";
  ASSERT_GE(first.out.size(), end.size());
  EXPECT_EQ(first.out.substr(first.out.size() - end.size()), end) << first.out;
  EXPECT_EQ(first.out.find("disagreements"), std::string::npos);

  FakeSystem again;
  EXPECT_EQ(RunTool({"--against-rules", "--seed", "42", "--count", "2"}, again), kExitAgreed);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(again.library.calls, first.library.calls);
  EXPECT_GT(again.library.calls, 8 * 2 * 90) << "each identifier brings its one-digit changes";
}

TEST(Tool, AgainstTheRulesPrintsTheFirstDisagreements) {
  FakeSystem system;
  system.library.alwaysValid = true;
  system.library.faultsOn = {u"7707083893"};
  system.texts["c"] = "kind\tvalue\tsecond\texpected\ninn\t7707083894\t\tvalid\ninn\t7707083893\t\tvalid\n";
  EXPECT_EQ(RunTool({"--against-rules", "--seed", "5", "--count", "1", "c"}, system), kExitDisagreed);
  const std::string& out = system.out;
  // sizeof kLibraryHeader - 2 drops the terminating NUL and the header's closing empty line,
  // because the seed and count lines follow timeout before the blank line.
  EXPECT_EQ(out.rfind(std::string(kLibraryHeader, sizeof kLibraryHeader - 2), 0), 0u) << out;
  EXPECT_NE(out.find("\nseed                5\ncount               1\n\ncorpus c: library against the rules\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("disagreements:\nline 2: inn \"7707083894\": rules invalid, library valid\n"
                     "\nfaults:\nline 3: inn \"7707083893\": Access violation at address 1234\n"),
            std::string::npos)
      << out;
  const std::size_t generated = out.find("generated inputs (--seed 5 --count 1): library against the rules\n");
  ASSERT_NE(generated, std::string::npos) << out;
  const std::size_t list = out.find("\ndisagreements (the first 20 of ", generated);
  ASSERT_NE(list, std::string::npos) << out;
  // The text after the heading line holds the listed inputs, and they are counted until a line no
  // longer starts with "generated ".
  std::istringstream lines(out.substr(out.find('\n', list + 1) + 1));
  std::string line;
  int shown = 0;
  while (std::getline(lines, line) && line.rfind("generated ", 0) == 0) {
    EXPECT_NE(line.find(": rules invalid, library valid"), std::string::npos) << line;
    ++shown;
  }
  EXPECT_EQ(shown, 20);
  EXPECT_NE(out.find("seed 5 (repeat with --against-rules --seed 5 --count 1)\n"), std::string::npos);
}

TEST(Tool, AgainstAnotherLibrary) {
  // The other library says "invalid" to every OKPO code and faults on one
  // INN; the library follows the rules.
  FakeSystem system;
  system.other.invalidKinds = {Kind::OKPO};
  system.other.faultsOn = {u"1234567894"};
  system.texts["c"] =
      "kind\tvalue\tsecond\texpected\n"
      "inn\t7707083893\t\tvalid\n"
      "okpo\t00040778\t\tvalid\n"
      "inn\t1234567894\t\tinvalid\n"
      "ks\t30101810400000000225\t044525225\tvalid\n";
  // The okpo line disagrees, with the other library invalid and this one valid. The INN fault
  // belongs to the other library, so it is listed under faults with this library's verdict after
  // it, and the total reads 4 checked, 2 agreed, 1 disagreed, 1 faulted.
  EXPECT_EQ(RunTool({"--against-library", "other.dll", "--json", "r.jsonl", "c"}, system), kExitDisagreed);
  EXPECT_EQ(system.openedLibraries, (std::vector<std::string>{"", "other.dll"}));
  // The other library's four lines go in just before timeout, and its version shows as none
  // because the fake gives other.dll no version.
  EXPECT_EQ(system.out,
            std::string(kLibraryHeader).replace(std::string(kLibraryHeader).find("timeout"), 0,
                                                "other.path          C:\\run\\other.dll\n"
                                                "other.size          2000\n"
                                                "other.sha256        " + std::string(64, 'b') + "\n"
                                                "other.version       none\n") +
                "corpus c: library against the other library\n" + kTableHeading +
                "inn                2         1         0         1\n"
                "snils              0         0         0         0\n"
                "rs                 0         0         0         0\n"
                "ks                 1         1         0         0\n"
                "okpo               1         0         1         0\n"
                "ogrn               0         0         0         0\n"
                "ua_account         0         0         0         0\n"
                "egn                0         0         0         0\n"
                "total              4         2         1         1\n"
                "\n"
                "disagreements:\n"
                "line 3: okpo \"00040778\": other invalid, library valid\n"
                "\n"
                "faults:\n"
                "line 4: inn \"1234567894\": other fault: Access violation at address 1234; library valid\n");
  const std::vector<std::string> lines = Lines(system.reports["r.jsonl"]->str());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], R"({"line":4,"kind":"inn","value":"1234567894","expected":"invalid","other":"fault",)"
                      R"("other_fault":"Access violation at address 1234","library":"valid"})");
  EXPECT_NE(lines[4].find(R"(,"other.path":"C:\\run\\other.dll","other.size":2000,)"), std::string::npos) << lines[4];

  // Which inputs: the corpus, the generated inputs without one, both when
  // a corpus comes with --seed or --count. Libraries that agree: exit 0.
  struct Case {
    std::vector<std::string> args;
    bool corpus;
    bool generated;
  };
  // A fresh fake with no scripting makes both libraries follow the rules, so every case exits
  // agreed. Only the sections present in the output differ between cases.
  const Case cases[] = {
      {{"--against-library", "other.dll", "c"}, true, false},
      {{"--against-library", "other.dll", "--count", "1"}, false, true},
      {{"--against-library", "other.dll", "--seed", "3", "c"}, true, true},
  };
  for (const Case& c : cases) {
    FakeSystem agreeing;
    agreeing.texts["c"] = system.texts["c"];
    EXPECT_EQ(RunTool(c.args, agreeing), kExitAgreed) << agreeing.out << agreeing.err;
    EXPECT_EQ(agreeing.out.find("corpus c: library against the other library\n") != std::string::npos, c.corpus);
    EXPECT_EQ(agreeing.out.find("): library against the other library\n") != std::string::npos, c.generated);
    EXPECT_EQ(agreeing.out.find("\nseed ") != std::string::npos, c.generated);
    EXPECT_EQ(agreeing.out.find("\nseed                ") != std::string::npos, c.generated) << "in the header";
    // Equal counts show that each input went through both libraries.
    EXPECT_EQ(agreeing.library.calls, agreeing.other.calls) << "every input through both";
  }
}

TEST(Tool, ProfileOnlyWhenAskedFor) {
  // In this process each call is timed by the clock: one tick, 0.25 s.
  FakeSystem profiled;
  // In process each call spans one 0.25 s tick, which is 250000 µs. faults.tsv has two INNs, so
  // the row reads 2 calls at 2 / 0.5 = 4 calls/s, with median and p99 both 250000.
  EXPECT_EQ(RunTool({"--profile", "--in-process", Corpus("faults.tsv")}, profiled), kExitAgreed);
  EXPECT_NE(profiled.out.find("\nprofile        calls     calls/s   median us      p99 us\n"
                              "inn                2           4  250000.000  250000.000\n"),
            std::string::npos)
      << profiled.out;
  // Without it (and without progress lines or a JUnit report) the clock is never read.
  FakeSystem plain;
  EXPECT_EQ(RunTool({"--quiet", "--in-process", Corpus("faults.tsv")}, plain), kExitAgreed);
  EXPECT_EQ(plain.out.find("profile"), std::string::npos);
  // --quiet turns off progress, and with no --profile and no JUnit report Seconds is never called,
  // so now keeps its starting 100.
  EXPECT_EQ(plain.now, 100) << "nothing timed";
}

TEST(QuoteText, BlanksAndControlsShow) {
  struct Case {
    std::u16string text;
    std::string quoted;
  };
  const Case cases[] = {
      {u"", "\"\""},
      {u" 77 ", "\" 77 \""},
      {u"a\tb\r\n", "\"a\\tb\\r\\n\""},
      {u"\"\\", "\"\\\"\\\\\""},
      {u"\u0001\u007F", "\"\\x01\\x7F\""},
      {u"\u00A0\u0085\uFEFF", "\"\\u00A0\\u0085\\uFEFF\""},
      {u"\u0418\u041D\u041D", "\"\xD0\x98\xD0\x9D\xD0\x9D\""},
      {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
      {std::u16string(1, u'\xD800'), "\"\xEF\xBF\xBD\""},  // a lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteText(c.text), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace vrifax_run
