// The command line: what each form runs, and the forms refused.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tools/vrifax-run/Kinds.h"
#include "tools/vrifax-run/Options.h"

namespace vrifax_run {
namespace {

using Args = std::vector<std::string>;

// The corpus and --library may come in either order. Everything after "--" is positional, so a
// file name that starts with dashes is taken as the corpus.
TEST(Options, Forms) {
  struct Case {
    Args args;
    Mode mode;
    std::string corpus;
    std::string library;
  };
  // --against-rules is accepted without a corpus. The path given to --against-library is not
  // stored in library, which holds only the path given to --library.
  const Case cases[] = {
      {{"c.tsv"}, Mode::Library, "c.tsv", ""},
      {{"--library", "x\\Vrifax.dll", "c.tsv"}, Mode::Library, "c.tsv", "x\\Vrifax.dll"},
      {{"c.tsv", "--library", "v.dll"}, Mode::Library, "c.tsv", "v.dll"},
      {{"--rules", "-"}, Mode::Rules, "-", ""},
      {{"--against-rules"}, Mode::AgainstRules, "", ""},
      {{"--against-rules", "--library", "v.dll", "c.tsv"}, Mode::AgainstRules, "c.tsv", "v.dll"},
      {{"--rules", "--", "--odd-name.tsv"}, Mode::Rules, "--odd-name.tsv", ""},
      {{"--help"}, Mode::Help, "", ""},
      {{"--version"}, Mode::Version, "", ""},
      {{"--against-library", "old\\Vrifax.dll"}, Mode::AgainstLibrary, "", ""},
      {{"--against-library", "old.dll", "--library", "new.dll", "c.tsv"}, Mode::AgainstLibrary, "c.tsv", "new.dll"},
  };
  for (const Case& c : cases) {
    const Options o = ParseOptions(c.args);
    // Failure messages print only the first argument, which is enough to identify each case here.
    EXPECT_EQ(o.mode, c.mode) << c.args[0];
    EXPECT_EQ(o.corpus, c.corpus) << c.args[0];
    EXPECT_EQ(o.library, c.library) << c.args[0];
  }
}

TEST(Options, SeedAndCount) {
  // By default seed holds no value, unlike count, which falls back to kDefaultCount.
  const Options defaults = ParseOptions({"--against-rules"});
  EXPECT_FALSE(defaults.seed.has_value());
  EXPECT_EQ(defaults.count, kDefaultCount);
  // The largest 64-bit value is accepted as a seed, and 1000000 is the top of the allowed count
  // range.
  const Options o = ParseOptions({"--against-rules", "--seed", "18446744073709551615", "--count", "1000000"});
  EXPECT_EQ(o.seed.value(), 18446744073709551615ull);
  EXPECT_EQ(o.count, 1000000u);
}

TEST(Options, LibraryRuns) {
  struct Case {
    Args args;
    std::uint32_t workers;  // 0: one per processor
    std::uint32_t timeout;
    bool inProcess;
    std::string junit;
    std::string json;
  };
  // The first case uses the named default, and later cases expect 10 for the same default, so
  // kDefaultTimeoutSeconds must equal 10. The -j value 64 and the --timeout value 86400 are the
  // largest accepted.
  const Case cases[] = {
      {{"c.tsv"}, 0, kDefaultTimeoutSeconds, false, "", ""},
      {{"-j", "1", "c.tsv"}, 1, 10, false, "", ""},
      {{"-j", "64", "--timeout", "1", "c.tsv"}, 64, 1, false, "", ""},
      {{"--timeout", "86400", "c.tsv"}, 0, 86400, false, "", ""},
      {{"--in-process", "c.tsv"}, 0, 10, true, "", ""},
      {{"--junit", "r.xml", "--json", "r.jsonl", "c.tsv"}, 0, 10, false, "r.xml", "r.jsonl"},
      {{"--against-rules", "-j", "2", "--json", "r.jsonl"}, 2, 10, false, "", "r.jsonl"},
      {{"--rules", "--junit", "r.xml", "c.tsv"}, 0, 10, false, "r.xml", ""},
  };
  for (const Case& c : cases) {
    const Options o = ParseOptions(c.args);
    EXPECT_EQ(o.workers, c.workers) << c.args[0];
    EXPECT_EQ(o.timeoutSeconds, c.timeout) << c.args[0];
    EXPECT_EQ(o.inProcess, c.inProcess) << c.args[0];
    EXPECT_EQ(o.junit, c.junit) << c.args[0];
    EXPECT_EQ(o.json, c.json) << c.args[0];
  }
}

TEST(Options, Check) {
  struct Case {
    Args args;
    std::string kind, value, second;
    bool byRules;
    std::string library;
    std::uint32_t timeout;
    bool inProcess;
  };
  // Options are read only before the kind. After it, "-1" and "--rules" are taken as the value and
  // the second field, and "--" lets the kind itself begin with dashes.
  const Case cases[] = {
      {{"check", "inn", "7707083893"}, "inn", "7707083893", "", false, "", 10, false},
      {{"check", "ks", "30101810400000000225", "044525225"}, "ks", "30101810400000000225", "044525225", false, "",
       10, false},
      {{"check", "--rules", "inn", "1"}, "inn", "1", "", true, "", 10, false},
      {{"check", "--library", "v.dll", "--timeout", "3", "inn", "1"}, "inn", "1", "", false, "v.dll", 3, false},
      {{"check", "--in-process", "inn", "1"}, "inn", "1", "", false, "", 10, true},
      {{"check", "inn", "-1", "--rules"}, "inn", "-1", "--rules", false, "", 10, false},  // options come first
      {{"check", "--", "--odd", "-1"}, "--odd", "-1", "", false, "", 10, false},
  };
  for (const Case& c : cases) {
    const Options o = ParseOptions(c.args);
    EXPECT_EQ(o.mode, Mode::Check);
    EXPECT_EQ(o.checkKind, c.kind);
    EXPECT_EQ(o.checkValue, c.value);
    EXPECT_EQ(o.checkSecond, c.second);
    EXPECT_EQ(o.checkByRules, c.byRules);
    EXPECT_EQ(o.library, c.library);
    EXPECT_EQ(o.timeoutSeconds, c.timeout);
    EXPECT_EQ(o.inProcess, c.inProcess);
  }
  // --quiet is a flag with no value and is off unless given.
  EXPECT_TRUE(ParseOptions({"--quiet", "c.tsv"}).quiet);
  EXPECT_FALSE(ParseOptions({"c.tsv"}).quiet);
}

// Each refused list must throw UsageError with exactly this message; an exception of any other
// type escapes the loop and fails the test.
TEST(Options, RefusedForms) {
  struct Case {
    Args args;
    std::string error;
  };
  // 18446744073709551616 is one past the largest 64-bit value, so it is reported as too large
  // rather than as not a number. Values such as "12x" and "1.5" are refused whole, not read up to
  // their first non-digit. --version together with a corpus counts as an unknown option.
  const Case cases[] = {
      {{}, "no corpus given"},
      {{"--rules"}, "no corpus given"},
      {{"--library", "v.dll"}, "no corpus given"},
      {{"a.tsv", "b.tsv"}, "more than one corpus given"},
      {{"--rules", "--library", "v.dll", "c.tsv"}, "--rules takes neither --library nor --against-rules"},
      {{"--rules", "--against-rules"}, "--rules takes neither --library nor --against-rules"},
      {{"--seed", "1", "c.tsv"}, "--seed and --count belong to --against-rules and --against-library"},
      {{"--against-rules", "--seed"}, "--seed needs a value"},
      {{"--against-rules", "--seed", "-1"}, "--seed needs a decimal number, not \"-1\""},
      {{"--against-rules", "--seed", "18446744073709551616"}, "--seed 18446744073709551616 is too large"},
      {{"--against-rules", "--count", "0"}, "--count must lie between 1 and 1000000"},
      {{"--against-rules", "--count", "1000001"}, "--count must lie between 1 and 1000000"},
      {{"--against-rules", "--count", "12x"}, "--count needs a decimal number, not \"12x\""},
      {{"--library", "", "c.tsv"}, "--library needs a path"},
      {{"--verbose", "c.tsv"}, "unknown option --verbose"},
      {{"-j", "0", "c.tsv"}, "-j must lie between 1 and 64"},
      {{"-j", "65", "c.tsv"}, "-j must lie between 1 and 64"},
      {{"-j"}, "-j needs a value"},
      {{"--timeout", "0", "c.tsv"}, "--timeout must lie between 1 and 86400"},
      {{"--timeout", "1.5", "c.tsv"}, "--timeout needs a decimal number, not \"1.5\""},
      {{"--in-process", "-j", "2", "c.tsv"}, "--in-process runs no workers: -j and --timeout do not apply"},
      {{"--in-process", "--timeout", "5", "c.tsv"}, "--in-process runs no workers: -j and --timeout do not apply"},
      {{"--rules", "-j", "2", "c.tsv"}, "-j, --timeout, --in-process and --profile belong to library runs"},
      {{"--rules", "--in-process", "c.tsv"}, "-j, --timeout, --in-process and --profile belong to library runs"},
      {{"--rules", "--profile", "c.tsv"}, "-j, --timeout, --in-process and --profile belong to library runs"},
      {{"--junit", "", "c.tsv"}, "--junit needs a file name"},
      {{"--junit", "r", "--json", "r", "c.tsv"}, "--junit and --json name the same file"},
      {{"check", "inn"}, "check needs KIND VALUE [SECOND]"},
      {{"check", "ks", "1", "2", "3"}, "check needs KIND VALUE [SECOND]"},
      {{"check", "--rules", "--library", "v.dll", "inn", "1"}, "check --rules asks no library"},
      {{"check", "-j", "2", "inn", "1"}, "check takes --rules, --library, --timeout or --in-process, not -j"},
      {{"check", "--in-process", "--timeout", "2", "inn", "1"},
       "--in-process runs no workers: -j and --timeout do not apply"},
      {{"--against-library"}, "--against-library needs a value"},
      {{"--against-library", "", "c.tsv"}, "--against-library needs a path"},
      {{"--against-library", "o.dll", "--against-rules"},
       "--against-library compares two libraries: no --rules or --against-rules with it"},
      {{"--against-library", "o.dll", "--rules", "c.tsv"},
       "--against-library compares two libraries: no --rules or --against-rules with it"},
      {{"--version", "c.tsv"}, "unknown option --version"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted: " << c.error;
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
// Returns whether text holds word on its own (not inside a longer name).
bool HoldsWord(const std::string& text, const std::string& word) {
  // A name is made of letters, digits and underscores. The char is cast to unsigned char because
  // passing a negative char to isalnum is undefined.
  auto inName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Every occurrence is tried, restarting one position past the last one. For example, looking for
  // "inn" in "inner, inn" rejects the match at 0 because 'e' follows it, and accepts the later
  // one.
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !inName(text[at - 1]);
    const bool endsWord = at + word.size() == text.size() || !inName(text[at + word.size()]);
    if (startsWord && endsWord) return true;
  }
  // Reached only when every occurrence sits inside a longer name, or when there is no occurrence
  // at all.
  return false;
}

// The usage names every kind a corpus may hold, as the kind table has it.
TEST(Options, UsageNamesEveryKind) {
  const std::string usage = UsageText();
  // Requiring a whole word keeps a short name such as "ks" from being found inside a longer word
  // like "checks".
  for (const KindRow& row : kKinds) EXPECT_TRUE(HoldsWord(usage, row.name)) << row.name;
}

}  // namespace vrifax_run
