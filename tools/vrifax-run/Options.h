// The command line of vrifax-run.
//
//   vrifax-run [--library PATH] CORPUS            the library against the corpus
//   (library runs also take -j N, --timeout SECONDS, --in-process, --junit FILE, --json FILE)
//   vrifax-run --rules CORPUS                     the reference rules against the corpus
//   vrifax-run --against-rules [--library PATH] [--seed N] [--count N] [CORPUS]
//   vrifax-run --against-library OTHER [--library PATH] [--seed N] [--count N] [CORPUS]
//   vrifax-run check [--library PATH] KIND VALUE [SECOND]   one check by the library and the rules
//   vrifax-run check --rules KIND VALUE [SECOND]            one check by the rules alone
//   vrifax-run --version
//
//   Options o = ParseOptions({"--rules", "corpus.tsv"});   // o.mode == Mode::Rules
//
// Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrifax_run {

enum class Mode { Help, Version, Check, Rules, Library, AgainstRules, AgainstLibrary };

constexpr std::uint32_t kDefaultCount = 100;
constexpr std::uint32_t kMaxCount = 1000000;
constexpr std::uint32_t kDefaultTimeoutSeconds = 10;
constexpr std::uint32_t kMaxTimeoutSeconds = 86400;
constexpr std::uint32_t kMaxWorkers = 64;

struct Options {
  Mode mode = Mode::Library;
  std::string library;  // empty: Vrifax.dll of the current directory
  std::string corpus;   // "-" is standard input; empty: none (against the rules only)
  std::optional<std::uint64_t> seed;
  std::uint32_t count = kDefaultCount;
  std::string checkKind;
  std::string checkValue;
  std::string checkSecond;
  bool checkByRules = false;  // check --rules: the rules alone, as a pipeline tool
  // --against-library: the library the first is compared with.
  std::string other;
  // Whether --seed or --count was given (--against-library then adds the
  // generated inputs to a corpus).
  bool seedOrCount = false;
  // The library runs: how many worker processes (0: one per processor),
  // the deadline of one check in a worker, or the library in this process.
  std::uint32_t workers = 0;
  std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
  bool inProcess = false;
  // Reports for other programs, beside the one on standard output; empty: none.
  std::string junit;
  std::string json;
  // No progress lines on standard error.
  bool quiet = false;
  // Time each call of the library and measure its workers (library runs).
  bool profile = false;
};

// A command line that names no valid run.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the options of the arguments (without the program name); throws
// UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// Returns the usage text.
const char* UsageText();

}  // namespace vrifax_run
