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

TEST(Options, Forms) {
  struct Case {
    Args args;
    Mode mode;
    std::string corpus;
    std::string library;
  };
  const Case cases[] = {
      {{"c.tsv"}, Mode::Library, "c.tsv", ""},
      {{"--library", "x\\Vrifax.dll", "c.tsv"}, Mode::Library, "c.tsv", "x\\Vrifax.dll"},
      {{"c.tsv", "--library", "v.dll"}, Mode::Library, "c.tsv", "v.dll"},
      {{"--rules", "-"}, Mode::Rules, "-", ""},
      {{"--against-rules"}, Mode::AgainstRules, "", ""},
      {{"--against-rules", "--library", "v.dll", "c.tsv"}, Mode::AgainstRules, "c.tsv", "v.dll"},
      {{"--rules", "--", "--odd-name.tsv"}, Mode::Rules, "--odd-name.tsv", ""},
      {{"--help"}, Mode::Help, "", ""},
  };
  for (const Case& c : cases) {
    const Options o = ParseOptions(c.args);
    EXPECT_EQ(o.mode, c.mode) << c.args[0];
    EXPECT_EQ(o.corpus, c.corpus) << c.args[0];
    EXPECT_EQ(o.library, c.library) << c.args[0];
  }
}

TEST(Options, SeedAndCount) {
  const Options defaults = ParseOptions({"--against-rules"});
  EXPECT_FALSE(defaults.seed.has_value());
  EXPECT_EQ(defaults.count, kDefaultCount);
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
  const Options one = ParseOptions({"check", "inn", "7707083893"});
  EXPECT_EQ(one.mode, Mode::Check);
  EXPECT_EQ(one.checkKind, "inn");
  EXPECT_EQ(one.checkValue, "7707083893");
  EXPECT_EQ(one.checkSecond, "");
  const Options two = ParseOptions({"check", "ks", "30101810400000000225", "044525225"});
  EXPECT_EQ(two.checkSecond, "044525225");
}

TEST(Options, RefusedForms) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no corpus given"},
      {{"--rules"}, "no corpus given"},
      {{"--library", "v.dll"}, "no corpus given"},
      {{"a.tsv", "b.tsv"}, "more than one corpus given"},
      {{"--rules", "--library", "v.dll", "c.tsv"}, "--rules takes neither --library nor --against-rules"},
      {{"--rules", "--against-rules"}, "--rules takes neither --library nor --against-rules"},
      {{"--seed", "1", "c.tsv"}, "--seed and --count belong to --against-rules"},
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
      {{"--rules", "-j", "2", "c.tsv"}, "-j, --timeout and --in-process belong to library runs"},
      {{"--rules", "--in-process", "c.tsv"}, "-j, --timeout and --in-process belong to library runs"},
      {{"--junit", "", "c.tsv"}, "--junit needs a file name"},
      {{"--junit", "r", "--json", "r", "c.tsv"}, "--junit and --json name the same file"},
      {{"check", "inn"}, "check needs KIND VALUE [SECOND]"},
      {{"check", "ks", "1", "2", "3"}, "check needs KIND VALUE [SECOND]"},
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
  auto inName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !inName(text[at - 1]);
    const bool endsWord = at + word.size() == text.size() || !inName(text[at + word.size()]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

// The usage names every kind a corpus may hold, as the kind table has it.
TEST(Options, UsageNamesEveryKind) {
  const std::string usage = UsageText();
  for (const KindRow& row : kKinds) EXPECT_TRUE(HoldsWord(usage, row.name)) << row.name;
}

}  // namespace vrifax_run
