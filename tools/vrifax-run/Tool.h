// vrifax-run as a whole: the command line, the corpus run, the comparison
// with the rules on generated inputs, the report and the exit code, over a
// System that the platform's front end provides (the check library, the
// files, the console).
//
//   int code = RunTool({"--rules", "corpus.tsv"}, system);   // 0, 1, 2 or 3
//
// Portable.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vrifax-run/Comparison.h"
#include "tools/vrifax-run/Identity.h"
#include "tools/vrifax-run/Kinds.h"
#include "tools/vrifax-run/Profile.h"
#include "tools/vrifax-run/WorkerProtocol.h"

namespace vrifax_run {

constexpr int kExitAgreed = 0;
constexpr int kExitDisagreed = 1;
constexpr int kExitUsage = 2;
// The library cannot be had: not found, does not load, no longer loads in
// a new worker, or a worker cannot be started. Apart from bad usage, so
// that a CI script tells a library that stopped loading from a typo.
constexpr int kExitNoLibrary = 3;

// One source of verdicts.
class Checker {
 public:
  virtual ~Checker() = default;
  // Returns the verdict on one input; `second` is empty for one-field kinds.
  virtual Verdict Check(Kind kind, std::u16string_view first, std::u16string_view second) = 0;
};

// The reference rules of vrifax/.
class RulesChecker : public Checker {
 public:
  Verdict Check(Kind kind, std::u16string_view first, std::u16string_view second) override {
    return Verdict::Of(RulesSay(kind, first, second));
  }
};

// A source of verdicts that takes inputs in batches and may work on several
// batches at once; the verdicts come back batch by batch, oldest first.
class BatchChecker {
 public:
  virtual ~BatchChecker() = default;
  // Returns how many batches may be given before the oldest is collected.
  virtual std::size_t InFlight() const = 0;
  // Starts the checks of a batch of at most kBatchInputs inputs.
  virtual void Submit(const Batch& inputs) = 0;
  // Returns the verdicts of the oldest batch not yet collected, one per
  // input, given the same inputs again.
  virtual std::vector<Verdict> Collect(const Batch& inputs) = 0;
  // Returns the checker to ask input by input instead, when the verdicts
  // are had in this process anyway (no batches, no copies), or null.
  virtual Checker* Direct() { return nullptr; }
  // --profile: returns the time of each library call of the batch last
  // collected, in seconds, one per verdict (negative: no call ended).
  virtual std::vector<double> CallSeconds() { return {}; }
  // --profile: returns how each worker grew from its first batch to its last.
  virtual std::vector<WorkerGrowth> Growth() { return {}; }
};

// A Checker asked one input after the other, in this process.
class OneByOne : public BatchChecker {
 public:
  explicit OneByOne(std::unique_ptr<Checker> checker) : checker_(std::move(checker)) {}
  std::size_t InFlight() const override { return 1; }
  void Submit(const Batch&) override {}
  std::vector<Verdict> Collect(const Batch& inputs) override {
    std::vector<Verdict> verdicts;
    verdicts.reserve(inputs.Size());
    for (std::size_t i = 0; i < inputs.Size(); ++i) {
      const InputView input = inputs[i];
      verdicts.push_back(checker_->Check(input.kind, input.first, input.second));
    }
    return verdicts;
  }
  Checker* Direct() override { return checker_.get(); }

 private:
  std::unique_ptr<Checker> checker_;
};

// How the library is run.
struct LibraryRun {
  bool inProcess = false;
  unsigned workers = 1;
  unsigned timeoutSeconds = 10;
  bool profile = false;  // time each call; measure each worker after each batch
};

// A run of the library that cannot go on (a worker that cannot be started,
// a library that no longer loads); the run ends with kExitNoLibrary.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the tool needs from the system it runs on.
class System {
 public:
  virtual ~System() = default;
  // Returns the corpus opened for binary reading ("-": standard input), or
  // null with *error saying why it cannot be opened.
  virtual std::unique_ptr<std::istream> OpenCorpus(const std::string& path, std::string* error) = 0;
  // Writes UTF-8 text to standard output, or to standard error.
  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
  // Returns whether standard error is a terminal (progress is shown there).
  virtual bool ErrIsTerminal() = 0;
  // Returns the check library loaded from `path` (empty: Vrifax.dll of the
  // current directory, as the window finds it), run as `how` says, with
  // *identity naming the file loaded; or null with *error saying why, also
  // in a build without libraries.
  virtual std::unique_ptr<BatchChecker> OpenLibrary(const std::string& path, const LibraryRun& how,
                                                    LibraryIdentity* identity, std::string* error) = 0;
  // Returns the file version of vrifax-run's own version record, or kNoVersion.
  virtual std::string ToolVersion() = 0;
  // Returns seconds on a clock that only goes forward (progress lines,
  // the time of a JUnit test case).
  virtual double Seconds() = 0;
  // Returns a file created (or emptied) for writing a report, or null with
  // *error saying why.
  virtual std::unique_ptr<std::ostream> CreateReport(const std::string& path, std::string* error) = 0;
  // Returns the number of processors.
  virtual unsigned Processors() = 0;
  // Returns a seed for a run that names none.
  virtual std::uint64_t FreshSeed() = 0;
};

// Runs the tool; returns the exit code.
int RunTool(const std::vector<std::string>& args, System& system);

}  // namespace vrifax_run
