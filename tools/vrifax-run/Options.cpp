// Parsing the command line.
#include "tools/vrifax-run/Options.h"

namespace vrifax_run {
namespace {

// UsageText returns this text unchanged; the combinations it lists are the ones that ParseOptions,
// ParseCheck and CheckCombination accept.
constexpr char kUsage[] =
    "usage:\n"
    "  vrifax-run [--library PATH] [RUN OPTIONS] CORPUS\n"
    "  vrifax-run --against-rules [--library PATH] [--seed N] [--count N] [RUN OPTIONS] [CORPUS]\n"
    "  vrifax-run --against-library OTHER [--library PATH] [--seed N] [--count N] [RUN OPTIONS] [CORPUS]\n"
    "  vrifax-run --rules [--junit FILE] [--json FILE] [--quiet] CORPUS\n"
    "  vrifax-run check [--library PATH] [--timeout SECONDS | --in-process] KIND VALUE [SECOND]\n"
    "  vrifax-run check --rules KIND VALUE [SECOND]\n"
    "  vrifax-run --version | --help\n"
    "RUN OPTIONS:\n"
    "  -j N              N worker processes run each library (default: one per processor)\n"
    "  --timeout SECONDS a check that takes longer is reported as a hang (default 10)\n"
    "  --in-process      the library runs in this process: no workers, no deadline\n"
    "  --junit FILE      also write a JUnit XML report, one test case per input\n"
    "  --json FILE       also write JSON Lines, one object per input and a summary\n"
    "  --quiet           no progress lines on standard error\n"
    "  --profile         time each call of the library: per kind calls/s, median and\n"
    "                    99th percentile; per worker the growth of its memory and\n"
    "                    handles per call, named a leak when it grows with the calls\n"
    "CORPUS is a tab-separated UTF-8 file with the columns kind, value, second and\n"
    "expected (\"-\" reads standard input). KIND is inn, snils, rs, ks, okpo, ogrn,\n"
    "ua_account or egn. The library is Vrifax.dll of the current directory unless\n"
    "--library names one. --count N valid identifiers of each kind are generated\n"
    "(default 100), each with its variants. --against-library runs the corpus, or\n"
    "the generated inputs when no corpus is given, or both when a corpus comes with\n"
    "--seed or --count, through both libraries. check asks the library (in a worker)\n"
    "and the reference rules, and prints both verdicts; check --rules asks the rules\n"
    "alone and exits with 0 for valid, 1 for invalid.\n"
    "Exit code: 0 every input checked and all agree; 1 a disagreement, a fault, a\n"
    "hang or an ended worker; 2 bad usage, an unreadable or malformed corpus, or a\n"
    "report that cannot be written; 3 the library cannot be had: not found, does\n"
    "not load, no longer loads in a new worker, or a worker cannot be started.\n";

// Returns a decimal number in [low, high]; throws UsageError naming the option.
std::uint64_t ParseNumber(const std::string& option, const std::string& text, std::uint64_t low,
                          std::uint64_t high) {
  // The largest uint64 has 20 digits, so longer text cannot fit and is refused before the loop, as
  // is empty text.
  if (text.empty() || text.size() > 20) throw UsageError(option + " needs a decimal number");
  std::uint64_t value = 0;
  for (char c : text) {
    // Only ASCII digits pass: no sign, space or "+", so "-1" is refused here instead of wrapping
    // around.
    if (c < '0' || c > '9') throw UsageError(option + " needs a decimal number, not \"" + text + "\"");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value*10+digit exceeds UINT64_MAX exactly when value > (UINT64_MAX-digit)/10, so the test
    // runs before the multiply; for "18446744073709551616" the last step has value
    // 1844674407370955161 and digit 6, the bound is 1844674407370955160, and the text is refused,
    // while a final 5 would pass.
    if (value > (UINT64_MAX - digit) / 10) throw UsageError(option + " " + text + " is too large");
    value = value * 10 + digit;
  }
  // The range is checked after parsing, so a well-formed number outside [low, high], such as -j 0
  // with low 1, gets its own message.
  if (value < low || value > high) {
    throw UsageError(option + " must lie between " + std::to_string(low) + " and " + std::to_string(high));
  }
  return value;
}

// Returns the value after an option; throws UsageError when there is none.
const std::string& ValueOf(const std::vector<std::string>& args, std::size_t& i) {
  // i advances only when a value exists, so the caller's loop resumes after the consumed value.
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
  return args[++i];
}

// check [options] KIND VALUE [SECOND]: the options come before KIND, so a
// value may begin with "-".
Options ParseCheck(const std::vector<std::string>& args) {
  // The loop starts at index 1 to skip the word "check" itself.
  Options options;
  options.mode = Mode::Check;
  std::vector<std::string> fields;
  bool library = false, timeoutGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once the first field is seen, every later argument is a field even if it begins with "-", so
    // "check inn -12" gives the fields inn and -12; a lone "-" is always a field.
    if (!fields.empty() || a.size() < 2 || a[0] != '-') {
      fields.push_back(a);
    } else if (a == "--") {
      // Everything after "--" becomes a field as it is, which lets KIND itself begin with "-".
      fields.insert(fields.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (a == "--rules") {
      options.checkByRules = true;
    } else if (a == "--library") {
      options.library = ValueOf(args, i);
      if (options.library.empty()) throw UsageError("--library needs a path");
      library = true;
    } else if (a == "--timeout") {
      options.timeoutSeconds = static_cast<std::uint32_t>(ParseNumber(a, ValueOf(args, i), 1, kMaxTimeoutSeconds));
      timeoutGiven = true;
    } else if (a == "--in-process") {
      options.inProcess = true;
    } else {
      throw UsageError("check takes --rules, --library, --timeout or --in-process, not " + a);
    }
  }
  // Two or three fields are required, so "check inn" alone and four fields are both refused here.
  if (fields.size() < 2 || fields.size() > 3) throw UsageError("check needs KIND VALUE [SECOND]");
  // These conflicts are tested after the loop, so the order of the options on the line does not
  // matter.
  if (options.checkByRules && (library || timeoutGiven || options.inProcess)) {
    throw UsageError("check --rules asks no library");
  }
  if (options.inProcess && timeoutGiven) throw UsageError("--in-process runs no workers: -j and --timeout do not apply");
  // The size check above guarantees fields[0] and fields[1]; checkSecond stays empty when only two
  // fields were given.
  options.checkKind = fields[0];
  options.checkValue = fields[1];
  if (fields.size() == 3) options.checkSecond = fields[2];
  return options;
}

// Each bool records whether its flag appeared anywhere on the line, so the combination is judged
// after the whole line has been read and does not depend on order.
void CheckCombination(const Options& o, bool rules, bool against, bool library, bool corpus, bool libraryRun,
                      bool timeoutGiven) {
  const bool againstLibrary = o.mode == Mode::AgainstLibrary;
  if (rules && (against || library)) throw UsageError("--rules takes neither --library nor --against-rules");
  if (againstLibrary && (rules || against)) {
    throw UsageError("--against-library compares two libraries: no --rules or --against-rules with it");
  }
  // libraryRun is set by -j, --timeout or --in-process.
  if (rules && (libraryRun || o.profile)) {
    throw UsageError("-j, --timeout, --in-process and --profile belong to library runs");
  }
  // o.workers is nonzero only when -j was given, because ParseNumber's lower bound for it is 1.
  if (o.inProcess && (o.workers != 0 || timeoutGiven)) {
    throw UsageError("--in-process runs no workers: -j and --timeout do not apply");
  }
  if (o.seedOrCount && !against && !againstLibrary) {
    throw UsageError("--seed and --count belong to --against-rules and --against-library");
  }
  // Only the two comparison modes can run on generated inputs alone; a library run or a rules run
  // needs a corpus.
  if (!corpus && o.mode != Mode::AgainstRules && !againstLibrary) throw UsageError("no corpus given");
}

}  // namespace

const char* UsageText() { return kUsage; }

Options ParseOptions(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no corpus given");
  // "check" is recognised only as the first argument; anywhere else it is taken as a corpus path.
  if (args[0] == "check") return ParseCheck(args);
  // --help, -h and --version count only when they stand alone; with other arguments they reach the
  // loop and are refused as unknown options.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version")) {
    Options alone;
    alone.mode = args[0] == "--version" ? Mode::Version : Mode::Help;
    return alone;
  }
  Options o;
  bool rules = false, against = false, againstLibrary = false, library = false, corpus = false;
  bool libraryRun = false, timeoutGiven = false;  // -j, --timeout or --in-process given
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is not an option, so it becomes the corpus, standard input; after "--", even
    // names that begin with "-" are taken as the corpus.
    const bool option = !optionsEnd && a.size() > 1 && a[0] == '-';
    if (!option) {
      if (corpus) throw UsageError("more than one corpus given");
      o.corpus = a;
      corpus = true;
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--rules") {
      rules = true;
    } else if (a == "--against-rules") {
      against = true;
    } else if (a == "--against-library") {
      o.other = ValueOf(args, i);
      if (o.other.empty()) throw UsageError("--against-library needs a path");
      againstLibrary = true;
    } else if (a == "--library") {
      o.library = ValueOf(args, i);
      if (o.library.empty()) throw UsageError("--library needs a path");
      library = true;
    } else if (a == "--seed") {
      // Any 64-bit value, 0 included, is accepted; seed is optional, so a seed of 0 and no seed
      // stay distinct.
      o.seed = ParseNumber(a, ValueOf(args, i), 0, UINT64_MAX);
      o.seedOrCount = true;
    } else if (a == "--count") {
      o.count = static_cast<std::uint32_t>(ParseNumber(a, ValueOf(args, i), 1, kMaxCount));
      o.seedOrCount = true;
    } else if (a == "-j") {
      o.workers = static_cast<std::uint32_t>(ParseNumber(a, ValueOf(args, i), 1, kMaxWorkers));
      libraryRun = true;
    } else if (a == "--timeout") {
      o.timeoutSeconds = static_cast<std::uint32_t>(ParseNumber(a, ValueOf(args, i), 1, kMaxTimeoutSeconds));
      // --timeout is tracked apart from libraryRun because --in-process also sets libraryRun, so
      // libraryRun alone cannot show whether a timeout was given alongside it.
      libraryRun = timeoutGiven = true;
    } else if (a == "--in-process") {
      o.inProcess = true;
      libraryRun = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--junit" || a == "--json") {
      // Both report options share this branch; a repeated one replaces the earlier file name.
      std::string& file = a == "--junit" ? o.junit : o.json;
      file = ValueOf(args, i);
      if (file.empty()) throw UsageError(a + " needs a file name");
    } else {
      throw UsageError("unknown option " + a);
    }
  }
  // When several mode flags are given, --against-library wins, then --rules, then --against-rules;
  // CheckCombination then refuses the conflicting mixes, so this order only decides which message
  // is shown.
  o.mode = againstLibrary ? Mode::AgainstLibrary
           : rules        ? Mode::Rules
           : against      ? Mode::AgainstRules
                          : Mode::Library;
  CheckCombination(o, rules, against, library, corpus, libraryRun, timeoutGiven);
  // The test needs a non-empty junit name, so two empty names, meaning no reports, pass; otherwise
  // both reports would be written to one file.
  if (!o.junit.empty() && o.junit == o.json) throw UsageError("--junit and --json name the same file");
  return o;
}

}  // namespace vrifax_run
