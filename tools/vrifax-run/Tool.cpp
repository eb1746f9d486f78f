// The runs of vrifax-run.
#include "tools/vrifax-run/Tool.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <utility>

#include "tools/vrifax-run/Corpus.h"
#include "tools/vrifax-run/Generator.h"
#include "tools/vrifax-run/Options.h"
#include "tools/vrifax-run/Reports.h"

namespace vrifax_run {
namespace {

// How many disagreements and faults a comparison on generated inputs prints.
constexpr std::size_t kFirstShown = 20;
// A terminal's count is written every this many checks.
constexpr std::uint64_t kProgressStep = 4096;
// Off a terminal (a CI log) a line goes out at most this often, and not
// before the run has gone on this long.
constexpr double kLogEverySeconds = 10;
// How many checks go by between two looks at the clock for the log.
constexpr std::uint64_t kClockStep = 256;

// The progress of a run on standard error: a count rewritten in place on a
// terminal; elsewhere a line at most every kLogEverySeconds (none for a
// shorter run), so a CI log shows a long run moving. --quiet: nothing.
class Progress {
 public:
  Progress(System& system, bool quiet)
      : system_(system), terminal_(!quiet && system.ErrIsTerminal()), log_(!quiet && !terminal_) {
    if (log_) start_ = lastLine_ = system.Seconds();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Advance(bool faulted) {
    ++checked_;
    ++partChecked_;
    if (faulted) ++faults_;
    if (terminal_ && partChecked_ % kProgressStep == 0) {
      system_.Err("\r" + std::to_string(partChecked_) + " checked");
    } else if (log_ && checked_ % kClockStep == 0) {
      Log();
    }
  }

  // Ends the count of one part of the run (the corpus, the generated inputs).
  void PartDone() {
    if (terminal_ && partChecked_ >= kProgressStep) system_.Err("\r" + std::to_string(partChecked_) + " checked\n");
    partChecked_ = 0;
  }

 private:
  void Log() {
    const double now = system_.Seconds();
    if (now - lastLine_ < kLogEverySeconds) return;
    lastLine_ = now;
    char line[160];
    std::snprintf(line, sizeof line, "vrifax-run: %llu records checked, %.0f records/s, %llu faults\n",
                  static_cast<unsigned long long>(checked_), static_cast<double>(checked_) / (now - start_),
                  static_cast<unsigned long long>(faults_));
    system_.Err(line);
  }

  System& system_;
  bool terminal_;
  bool log_;
  double start_ = 0;
  double lastLine_ = 0;
  std::uint64_t checked_ = 0;
  std::uint64_t partChecked_ = 0;
  std::uint64_t faults_ = 0;
};

// The reports a run writes besides standard output, when asked for.
struct Reports {
  RunIdentity identity;
  std::unique_ptr<std::ostream> jsonFile;
  std::unique_ptr<std::ostream> junitFile;
  std::optional<JsonLinesReport> json;
  std::optional<JUnitReport> junit;
};

// Creates the report files; returns false after saying why one cannot be.
bool OpenReports(System& system, const Options& options, Reports& reports) {
  std::string error;
  if (!options.json.empty()) {
    if (!(reports.jsonFile = system.CreateReport(options.json, &error))) {
      system.Err("vrifax-run: cannot create the report \"" + options.json + "\": " + error + "\n");
      return false;
    }
    reports.json.emplace(*reports.jsonFile);
  }
  if (!options.junit.empty()) {
    if (!(reports.junitFile = system.CreateReport(options.junit, &error))) {
      system.Err("vrifax-run: cannot create the report \"" + options.junit + "\": " + error + "\n");
      return false;
    }
    reports.junit.emplace(*reports.junitFile);
  }
  return true;
}

// Ends the reports; returns `code`, or kExitUsage after saying which report
// could not be written whole.
int FinishReports(System& system, const Options& options, Reports& reports, const KindCounts& total, int code) {
  if (reports.junit) reports.junit->Finish();
  if (reports.json) reports.json->Summary(total, IdentityJson(reports.identity), code);
  const std::pair<std::ostream*, const std::string*> files[] = {{reports.jsonFile.get(), &options.json},
                                                                {reports.junitFile.get(), &options.junit}};
  for (const auto& [file, path] : files) {
    if (file && !file->flush()) {
      system.Err("vrifax-run: the report \"" + *path + "\" could not be written whole\n");
      code = kExitUsage;
    }
  }
  return code;
}

// What an input carries to its report besides itself.
struct Meta {
  std::uint64_t number;         // line, or place among the generated inputs
  std::string how;              // of a generated input
  std::optional<bool> expected;  // of a corpus record
  bool referenceValid;          // the expected verdict or the rules', when no library is the reference
};

// Where the verdicts of one part of a run go, in the order of the inputs.
struct Part {
  const char* label;  // "line" or "generated"
  const char* referenceName;
  const char* subjectName;
  Comparison& comparison;
  Reports& reports;
  Progress& progress;

  void Report(const InputView& input, const Meta& meta, const Verdict& reference, const Verdict& verdict,
              double seconds) {
    const Where where{label, meta.number, meta.how};
    comparison.Add(where, input.kind, input.first, input.second, reference, verdict);
    const Outcome outcome{where, input.kind, input.first, input.second, meta.expected,
                          referenceName, reference, subjectName, verdict};
    if (reports.json) reports.json->Add(outcome);
    if (reports.junit) reports.junit->Add(outcome, seconds);
    progress.Advance(verdict.IsFault() || reference.IsFault());
  }
};

// Hands inputs to a batch checker (and to the library it is compared
// with, if any) in batches, keeping as many batches at work as it takes,
// and the verdicts, in the order of the inputs, to a part. With a clock
// each input is given its time: its own call's when checked here, its
// share of the time between two collected batches when checked in batches.
class BatchedRun {
 public:
  BatchedRun(BatchChecker& checker, BatchChecker* reference, Part& part, System* clock, Profile* profile)
      : checker_(checker), reference_(reference), part_(part), clock_(clock), profile_(profile) {
    direct_ = checker.Direct();
    referenceDirect_ = reference ? reference->Direct() : nullptr;
    if (reference && (!direct_ || !referenceDirect_)) direct_ = referenceDirect_ = nullptr;  // both in batches
    if (!direct_) current_.metas.reserve(kBatchInputs);
    if (clock_) lastCollect_ = clock_->Seconds();
  }

  void Add(const InputView& input, Meta meta) {
    if (direct_) {
      // In this process: checked at once, no batch.
      const double start = clock_ ? clock_->Seconds() : 0;
      const Verdict verdict = direct_->Check(input.kind, input.first, input.second);
      if (profile_) profile_->Add(input.kind, clock_->Seconds() - start);
      const Verdict reference = referenceDirect_ ? referenceDirect_->Check(input.kind, input.first, input.second)
                                                 : Verdict::Of(meta.referenceValid);
      part_.Report(input, meta, reference, verdict, clock_ ? clock_->Seconds() - start : 0);
      return;
    }
    current_.inputs.Add(input.kind, input.first, input.second);
    current_.metas.push_back(std::move(meta));
    if (current_.inputs.Size() == kBatchInputs) Submit();
  }

  // Sends the last batch and collects every verdict.
  void Finish() {
    if (current_.inputs.Size() != 0) Submit();
    while (!inFlight_.empty()) CollectOldest();
  }

 private:
  struct Pending {
    Batch inputs;
    std::vector<Meta> metas;
  };

  std::size_t InFlight() const {
    const std::size_t own = checker_.InFlight();
    return reference_ && reference_->InFlight() < own ? reference_->InFlight() : own;
  }

  void Submit() {
    // The oldest batch makes room first, so that no checker holds more than it takes.
    if (inFlight_.size() >= InFlight()) CollectOldest();
    checker_.Submit(current_.inputs);
    if (reference_) reference_->Submit(current_.inputs);
    inFlight_.push_back(std::move(current_));
    current_ = {};
    current_.metas.reserve(kBatchInputs);
  }

  void CollectOldest() {
    const Pending& batch = inFlight_.front();
    const std::vector<Verdict> verdicts = checker_.Collect(batch.inputs);
    std::vector<Verdict> references;
    if (reference_) references = reference_->Collect(batch.inputs);
    if (profile_) {
      const std::vector<double> calls = checker_.CallSeconds();
      for (std::size_t i = 0; i < calls.size() && i < batch.inputs.Size(); ++i) {
        if (calls[i] >= 0) profile_->Add(batch.inputs[i].kind, calls[i]);
      }
    }
    double share = 0;
    if (clock_) {
      const double now = clock_->Seconds();
      share = (now - lastCollect_) / static_cast<double>(batch.inputs.Size());
      lastCollect_ = now;
    }
    for (std::size_t i = 0; i < batch.inputs.Size(); ++i) {
      const Verdict reference = reference_ ? references[i] : Verdict::Of(batch.metas[i].referenceValid);
      part_.Report(batch.inputs[i], batch.metas[i], reference, verdicts[i], share);
    }
    inFlight_.pop_front();
  }

  BatchChecker& checker_;
  BatchChecker* reference_;
  Checker* direct_ = nullptr;
  Checker* referenceDirect_ = nullptr;
  Part& part_;
  System* clock_;
  Profile* profile_;
  double lastCollect_ = 0;
  std::deque<Pending> inFlight_;
  Pending current_;
};

// The checkers of a run: the subject, and the library it is compared with.
struct Checkers {
  std::unique_ptr<BatchChecker> subject;
  std::unique_ptr<BatchChecker> reference;  // --against-library
};

// Runs the checkers over the corpus into `part`, the reference being the
// expected verdicts, the rules or the other library; returns false after
// printing why the corpus cannot be read.
bool CompareCorpus(System& system, const std::string& path, Checkers& checkers, bool byRules, Part& part,
                   System* clock, Profile* profile) {
  std::string error;
  std::unique_ptr<std::istream> in = system.OpenCorpus(path, &error);
  if (!in) {
    system.Err("vrifax-run: cannot open the corpus \"" + path + "\": " + error + "\n");
    return false;
  }
  try {
    CorpusReader corpus(*in);
    BatchedRun run(*checkers.subject, checkers.reference.get(), part, clock, profile);
    Record record;
    while (corpus.Next(record)) {
      const bool reference = byRules ? RulesSay(record.kind, record.value, record.second) : record.expectedValid;
      run.Add({record.kind, record.value, record.second}, {record.line, {}, record.expectedValid, reference});
    }
    run.Finish();
  } catch (const CorpusError& e) {
    system.Err("vrifax-run: " + path + ": " + e.what() + "\n");
    return false;
  }
  return true;
}

void CompareGenerated(std::uint64_t seed, std::size_t count, Checkers& checkers, Part& part, System* clock,
                      Profile* profile) {
  BatchedRun run(*checkers.subject, checkers.reference.get(), part, clock, profile);
  std::uint64_t number = 0;
  Generate(seed, count, [&](const GeneratedInput& input) {
    run.Add({input.kind, input.first, input.second},
            {++number, input.how, std::nullopt, RulesSay(input.kind, input.first, input.second)});
  });
  run.Finish();
}

// Returns the library at `path` (empty: Vrifax.dll of the current
// directory), its identity added to the run's under `role`; or null after
// saying why it cannot be had.
std::unique_ptr<BatchChecker> LoadLibraryOrSay(System& system, const Options& options, const std::string& path,
                                               const char* role, RunIdentity& identity) {
  LibraryRun how;
  how.inProcess = options.inProcess;
  how.workers = options.workers != 0 ? options.workers : system.Processors();
  if (how.workers == 0) how.workers = 1;
  if (how.workers > kMaxWorkers) how.workers = kMaxWorkers;
  how.timeoutSeconds = options.timeoutSeconds;
  how.profile = options.profile;
  std::string error;
  LibraryIdentity library;
  std::unique_ptr<BatchChecker> checker = system.OpenLibrary(path, how, &library, &error);
  if (!checker) {
    system.Err("vrifax-run: " + error + "\n");
    return nullptr;
  }
  identity.libraries.emplace_back(role, std::move(library));
  identity.inProcess = options.inProcess;
  if (!options.inProcess) identity.timeoutSeconds = options.timeoutSeconds;
  return checker;
}

// The clock of a run whose inputs are timed (for the JUnit report or the
// profile), or null: without them nothing is timed.
System* ClockFor(System& system, const Options& options, const Reports& reports) {
  return reports.junit || options.profile ? &system : nullptr;
}

// Returns the printed profile of the library's calls and workers, or nothing without --profile.
std::string ProfileText(const std::optional<Profile>& profile, BatchChecker& library) {
  return profile ? "\n" + profile->Text(library.Growth()) : "";
}

int RunCorpus(System& system, const Options& options) {
  Reports reports;
  if (!OpenReports(system, options, reports)) return kExitUsage;
  reports.identity.toolVersion = system.ToolVersion();
  Checkers checkers;
  if (options.mode == Mode::Library) {
    checkers.subject = LoadLibraryOrSay(system, options, options.library, "library", reports.identity);
    if (!checkers.subject) return kExitNoLibrary;
  } else {
    checkers.subject = std::make_unique<OneByOne>(std::make_unique<RulesChecker>());
  }
  const char* subject = options.mode == Mode::Rules ? "rules" : "library";
  Comparison comparison("expected", subject);
  Progress progress(system, options.quiet);
  if (reports.junit) reports.junit->BeginSuite("corpus " + options.corpus, Properties(reports.identity));
  Part part{"line", "expected", subject, comparison, reports, progress};
  std::optional<Profile> profile;
  if (options.profile) profile.emplace();
  if (!CompareCorpus(system, options.corpus, checkers, false, part, ClockFor(system, options, reports),
                     profile ? &*profile : nullptr)) {
    return kExitUsage;
  }
  progress.PartDone();
  if (reports.junit) reports.junit->EndSuite();
  // The header comes with the report, so that a run that cannot end
  // (a malformed corpus) prints nothing that reads as one.
  system.Out(IdentityHeader(reports.identity) + "\ncorpus " + options.corpus + ": " + subject +
             " against the expected verdicts\n");
  system.Out(comparison.Table() + comparison.Details() + ProfileText(profile, *checkers.subject));
  return FinishReports(system, options, reports, comparison.Total(),
                       comparison.AllAgree() ? kExitAgreed : kExitDisagreed);
}

KindCounts Sum(const KindCounts& a, const KindCounts& b) {
  return {a.checked + b.checked, a.agreed + b.agreed, a.disagreed + b.disagreed, a.faulted + b.faulted};
}

// A comparison with a reference that judges every input: the rules
// (--against-rules) or another library (--against-library); over the
// corpus, the generated inputs, or both.
int RunComparison(System& system, const Options& options) {
  const bool twoLibraries = options.mode == Mode::AgainstLibrary;
  const char* referenceName = twoLibraries ? kOtherLibrary : "rules";
  const std::string against = twoLibraries ? "library against the other library" : "library against the rules";
  const bool corpus = !options.corpus.empty();
  // --against-library runs the generated inputs when there is no corpus or
  // when --seed or --count asks for them; --against-rules always.
  const bool generated = !twoLibraries || !corpus || options.seedOrCount;

  Reports reports;
  if (!OpenReports(system, options, reports)) return kExitUsage;
  RunIdentity& identity = reports.identity;
  identity.toolVersion = system.ToolVersion();
  Checkers checkers;
  checkers.subject = LoadLibraryOrSay(system, options, options.library, "library", identity);
  if (!checkers.subject) return kExitNoLibrary;
  if (twoLibraries) {
    checkers.reference = LoadLibraryOrSay(system, options, options.other, kOtherLibrary, identity);
    if (!checkers.reference) return kExitNoLibrary;
  }
  const std::uint64_t seed = options.seed ? *options.seed : system.FreshSeed();
  if (generated) {
    identity.seed = seed;
    identity.count = options.count;
  }
  // The header comes with the first table (see RunCorpus).
  bool headerShown = false;
  auto showHeader = [&] {
    if (!headerShown) system.Out(IdentityHeader(identity) + "\n");
    headerShown = true;
  };
  System* clock = ClockFor(system, options, reports);
  std::optional<Profile> profile;
  if (options.profile) profile.emplace();
  Progress progress(system, options.quiet);
  bool agreed = true;
  KindCounts total;
  if (corpus) {
    Comparison onCorpus(referenceName, "library", kFirstShown);
    if (reports.junit) reports.junit->BeginSuite("corpus " + options.corpus, Properties(identity));
    Part part{"line", referenceName, "library", onCorpus, reports, progress};
    if (!CompareCorpus(system, options.corpus, checkers, !twoLibraries, part, clock, profile ? &*profile : nullptr)) {
      return kExitUsage;
    }
    progress.PartDone();
    if (reports.junit) reports.junit->EndSuite();
    showHeader();
    system.Out("corpus " + options.corpus + ": " + against + "\n");
    system.Out(onCorpus.Table() + onCorpus.Details() + (generated ? "\n" : ""));
    agreed = onCorpus.AllAgree();
    total = onCorpus.Total();
  }
  if (generated) {
    const std::string repeat = "--seed " + std::to_string(seed) + " --count " + std::to_string(options.count);
    Comparison onGenerated(referenceName, "library", kFirstShown);
    if (reports.junit) reports.junit->BeginSuite("generated " + repeat, Properties(identity));
    Part part{"generated", referenceName, "library", onGenerated, reports, progress};
    CompareGenerated(seed, options.count, checkers, part, clock, profile ? &*profile : nullptr);
    progress.PartDone();
    if (reports.junit) reports.junit->EndSuite();
    showHeader();
    system.Out("generated inputs (" + repeat + "): " + against + "\n");
    system.Out(onGenerated.Table() + onGenerated.Details());
    const char* mode = twoLibraries ? "--against-library" : "--against-rules";
    system.Out("\nseed " + std::to_string(seed) + " (repeat with " + mode + " " + repeat + ")\n");
    agreed = agreed && onGenerated.AllAgree();
    total = Sum(total, onGenerated.Total());
  }
  system.Out(ProfileText(profile, *checkers.subject));
  return FinishReports(system, options, reports, total, agreed ? kExitAgreed : kExitDisagreed);
}

// One input: the rules' verdict, and unless --rules the library's, asked
// the same way as in a run (a worker, or this process with --in-process).
int RunCheck(System& system, const Options& options) {
  const KindRow* row = FindKind(options.checkKind);
  if (!row) {
    system.Err("vrifax-run: unknown kind \"" + options.checkKind + "\"\n");
    return kExitUsage;
  }
  if (!row->twoFields && !options.checkSecond.empty()) {
    system.Err("vrifax-run: " + std::string(row->name) + " takes one field\n");
    return kExitUsage;
  }
  std::u16string first, second;
  try {
    first = DecodeUtf8(options.checkValue, 0);
    second = DecodeUtf8(options.checkSecond, 0);
  } catch (const CorpusError& e) {
    system.Err(std::string("vrifax-run: the argument is ") + e.what() + "\n");
    return kExitUsage;
  }
  const bool valid = RulesSay(row->kind, first, second);
  if (options.checkByRules) {
    system.Out(valid ? "valid\n" : "invalid\n");
    return valid ? kExitAgreed : kExitDisagreed;
  }
  Options one = options;
  one.workers = 1;
  RunIdentity identity;
  std::unique_ptr<BatchChecker> library = LoadLibraryOrSay(system, one, options.library, "library", identity);
  if (!library) return kExitNoLibrary;
  Batch batch;
  batch.Add(row->kind, first, second);
  Verdict verdict = Verdict::Fault("");
  if (Checker* direct = library->Direct()) {
    verdict = direct->Check(row->kind, first, second);
  } else {
    library->Submit(batch);
    verdict = library->Collect(batch).at(0);
  }
  std::string line = std::string(row->name) + " " + QuoteText(first);
  if (row->twoFields) line += " / " + QuoteText(second);
  line += std::string(": rules ") + (valid ? "valid" : "invalid") + ", library " + VerdictName(verdict.kind);
  if (verdict.IsFault()) line += ": " + verdict.faultText;
  system.Out(line + "\n");
  const bool agrees = !verdict.IsFault() && (verdict.kind == Verdict::Kind::Valid) == valid;
  return agrees ? kExitAgreed : kExitDisagreed;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, System& system) {
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    system.Err(std::string("vrifax-run: ") + e.what() + "\n" + UsageText());
    return kExitUsage;
  }
  try {
    switch (options.mode) {
      case Mode::Help:
        system.Out(UsageText());
        return kExitAgreed;
      case Mode::Version:
        system.Out("vrifax-run " + system.ToolVersion() + "\n");
        return kExitAgreed;
      case Mode::Check: return RunCheck(system, options);
      case Mode::Rules:
      case Mode::Library: return RunCorpus(system, options);
      case Mode::AgainstRules:
      case Mode::AgainstLibrary: return RunComparison(system, options);
    }
  } catch (const RunError& e) {
    system.Err(std::string("vrifax-run: ") + e.what() + "\n");
    return kExitNoLibrary;
  }
  return kExitUsage;
}

}  // namespace vrifax_run
