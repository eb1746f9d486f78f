// The runs of vrifax-run.
#include "tools/vrifax-run/Tool.h"

#include <deque>
#include <optional>
#include <utility>

#include "tools/vrifax-run/Corpus.h"
#include "tools/vrifax-run/Generator.h"
#include "tools/vrifax-run/Options.h"
#include "tools/vrifax-run/Reports.h"

namespace vrifax_run {
namespace {

// How many disagreements and faults --against-rules prints.
constexpr std::size_t kFirstShown = 20;
// Progress is written every this many checks.
constexpr std::uint64_t kProgressStep = 4096;

// A count on standard error while the run goes on, only on a terminal.
class Progress {
 public:
  explicit Progress(System& system) : system_(system), shown_(system.ErrIsTerminal()) {}
  ~Progress() {
    if (shown_ && checked_ >= kProgressStep) system_.Err("\r" + std::to_string(checked_) + " checked\n");
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Advance() {
    if (++checked_ % kProgressStep == 0 && shown_) system_.Err("\r" + std::to_string(checked_) + " checked");
  }

 private:
  System& system_;
  bool shown_;
  std::uint64_t checked_ = 0;
};

// The reports a run writes besides standard output, when asked for.
struct Reports {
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
  if (reports.json) reports.json->Summary(total, code);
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
  bool referenceValid;
};

// Where the verdicts of one part of a run go, in the order of the inputs.
struct Part {
  const char* label;  // "line" or "generated"
  const char* referenceName;
  const char* subjectName;
  Comparison& comparison;
  Reports& reports;
  Progress& progress;

  void Report(const InputView& input, const Meta& meta, const Verdict& verdict) {
    const Where where{label, meta.number, meta.how};
    comparison.Add(where, input.kind, input.first, input.second, meta.referenceValid, verdict);
    const Outcome outcome{where, input.kind, input.first, input.second, meta.expected,
                          referenceName, meta.referenceValid, subjectName, verdict};
    if (reports.json) reports.json->Add(outcome);
    if (reports.junit) reports.junit->Add(outcome);
    progress.Advance();
  }
};

// Hands inputs to a batch checker in batches, keeping as many batches at
// work as it takes, and the verdicts, in the order of the inputs, to a part.
class BatchedRun {
 public:
  BatchedRun(BatchChecker& checker, Part& part) : checker_(checker), direct_(checker.Direct()), part_(part) {
    if (!direct_) Reserve();
  }

  void Add(const InputView& input, Meta meta) {
    if (direct_) {
      // In this process: checked at once, no batch.
      part_.Report(input, meta, direct_->Check(input.kind, input.first, input.second));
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

  void Reserve() { current_.metas.reserve(kBatchInputs); }

  void Submit() {
    // The oldest batch makes room first, so that the checker never holds more than it takes.
    if (inFlight_.size() >= checker_.InFlight()) CollectOldest();
    checker_.Submit(current_.inputs);
    inFlight_.push_back(std::move(current_));
    current_ = {};
    Reserve();
  }

  void CollectOldest() {
    const Pending& batch = inFlight_.front();
    const std::vector<Verdict> verdicts = checker_.Collect(batch.inputs);
    for (std::size_t i = 0; i < batch.inputs.Size(); ++i) part_.Report(batch.inputs[i], batch.metas[i], verdicts[i]);
    inFlight_.pop_front();
  }

  BatchChecker& checker_;
  Checker* direct_;
  Part& part_;
  std::deque<Pending> inFlight_;
  Pending current_;
};

// Runs the checker over the corpus into `part`, the reference being the
// expected verdicts or the rules; returns false after printing why the
// corpus cannot be read.
bool CompareCorpus(System& system, const std::string& path, BatchChecker& checker, bool byRules, Part& part) {
  std::string error;
  std::unique_ptr<std::istream> in = system.OpenCorpus(path, &error);
  if (!in) {
    system.Err("vrifax-run: cannot open the corpus \"" + path + "\": " + error + "\n");
    return false;
  }
  try {
    CorpusReader corpus(*in);
    BatchedRun run(checker, part);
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

void CompareGenerated(std::uint64_t seed, std::size_t count, BatchChecker& library, Part& part) {
  BatchedRun run(library, part);
  std::uint64_t number = 0;
  Generate(seed, count, [&](const GeneratedInput& input) {
    run.Add({input.kind, input.first, input.second},
            {++number, input.how, std::nullopt, RulesSay(input.kind, input.first, input.second)});
  });
  run.Finish();
}

std::unique_ptr<BatchChecker> LoadLibraryOrSay(System& system, const Options& options) {
  LibraryRun how;
  how.inProcess = options.inProcess;
  how.workers = options.workers != 0 ? options.workers : system.Processors();
  if (how.workers == 0) how.workers = 1;
  if (how.workers > kMaxWorkers) how.workers = kMaxWorkers;
  how.timeoutSeconds = options.timeoutSeconds;
  std::string error;
  std::unique_ptr<BatchChecker> library = system.OpenLibrary(options.library, how, &error);
  if (!library) system.Err("vrifax-run: " + error + "\n");
  return library;
}

int RunCorpus(System& system, const Options& options) {
  Reports reports;
  if (!OpenReports(system, options, reports)) return kExitUsage;
  std::unique_ptr<BatchChecker> checker;
  if (options.mode == Mode::Library) {
    if (!(checker = LoadLibraryOrSay(system, options))) return kExitUsage;
  } else {
    checker = std::make_unique<OneByOne>(std::make_unique<RulesChecker>());
  }
  const char* subject = options.mode == Mode::Rules ? "rules" : "library";
  Comparison comparison("expected", subject);
  if (reports.junit) reports.junit->BeginSuite("corpus " + options.corpus);
  {
    Progress progress(system);
    Part part{"line", "expected", subject, comparison, reports, progress};
    if (!CompareCorpus(system, options.corpus, *checker, false, part)) return kExitUsage;
  }
  if (reports.junit) reports.junit->EndSuite();
  system.Out("corpus " + options.corpus + ": " + subject + " against the expected verdicts\n");
  system.Out(comparison.Table() + comparison.Details());
  return FinishReports(system, options, reports, comparison.Total(),
                       comparison.AllAgree() ? kExitAgreed : kExitDisagreed);
}

KindCounts Sum(const KindCounts& a, const KindCounts& b) {
  return {a.checked + b.checked, a.agreed + b.agreed, a.disagreed + b.disagreed, a.faulted + b.faulted};
}

int RunAgainstRules(System& system, const Options& options) {
  Reports reports;
  if (!OpenReports(system, options, reports)) return kExitUsage;
  std::unique_ptr<BatchChecker> library = LoadLibraryOrSay(system, options);
  if (!library) return kExitUsage;
  bool agreed = true;
  KindCounts total;
  if (!options.corpus.empty()) {
    Comparison onCorpus("rules", "library", kFirstShown);
    if (reports.junit) reports.junit->BeginSuite("corpus " + options.corpus);
    {
      Progress progress(system);
      Part part{"line", "rules", "library", onCorpus, reports, progress};
      if (!CompareCorpus(system, options.corpus, *library, true, part)) return kExitUsage;
    }
    if (reports.junit) reports.junit->EndSuite();
    system.Out("corpus " + options.corpus + ": library against the rules\n");
    system.Out(onCorpus.Table() + onCorpus.Details() + "\n");
    agreed = onCorpus.AllAgree();
    total = onCorpus.Total();
  }
  const std::uint64_t seed = options.seed ? *options.seed : system.FreshSeed();
  const std::string repeat = "--seed " + std::to_string(seed) + " --count " + std::to_string(options.count);
  Comparison generated("rules", "library", kFirstShown);
  if (reports.junit) reports.junit->BeginSuite("generated " + repeat);
  {
    Progress progress(system);
    Part part{"generated", "rules", "library", generated, reports, progress};
    CompareGenerated(seed, options.count, *library, part);
  }
  if (reports.junit) reports.junit->EndSuite();
  system.Out("generated inputs (" + repeat + "): library against the rules\n");
  system.Out(generated.Table() + generated.Details());
  system.Out("\nseed " + std::to_string(seed) + " (repeat with --against-rules " + repeat + ")\n");
  return FinishReports(system, options, reports, Sum(total, generated.Total()),
                       agreed && generated.AllAgree() ? kExitAgreed : kExitDisagreed);
}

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
  try {
    const bool valid = RulesSay(row->kind, DecodeUtf8(options.checkValue, 0), DecodeUtf8(options.checkSecond, 0));
    system.Out(valid ? "valid\n" : "invalid\n");
    return valid ? kExitAgreed : kExitDisagreed;
  } catch (const CorpusError& e) {
    system.Err(std::string("vrifax-run: the argument is ") + e.what() + "\n");
    return kExitUsage;
  }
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
  switch (options.mode) {
    case Mode::Help:
      system.Out(UsageText());
      return kExitAgreed;
    case Mode::Check: return RunCheck(system, options);
    case Mode::Rules:
    case Mode::Library:
    case Mode::AgainstRules:
      try {
        return options.mode == Mode::AgainstRules ? RunAgainstRules(system, options) : RunCorpus(system, options);
      } catch (const RunError& e) {
        system.Err(std::string("vrifax-run: ") + e.what() + "\n");
        return kExitUsage;
      }
  }
  return kExitUsage;
}

}  // namespace vrifax_run
