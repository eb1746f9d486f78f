// The check library in worker processes: each worker is this very program
// started with --worker (Worker.h), loading the library as the window does.
// Batches go round the workers in turn and are collected in the same turn,
// so the verdicts come back in the order of the inputs whatever the number
// of workers. A worker that dies or passes the deadline of a check is
// ended; the input it was checking gets that as its verdict, and a new
// worker takes the rest of the batch.
//
//   WorkerPool pool(L"C:\\lib\\Vrifax.dll", {false, 2, 10});   // throws RunError
//   pool.Submit(inputs);  std::vector<Verdict> v = pool.Collect(inputs);
//
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vrifax-run/Tool.h"

namespace vrifax_run {

// Owns a kernel handle and closes it.
class KernelHandle {
 public:
  KernelHandle() = default;
  explicit KernelHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  KernelHandle(KernelHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  KernelHandle& operator=(KernelHandle&& o) noexcept {
    if (this != &o) {
      reset(o.h_);
      o.h_ = nullptr;
    }
    return *this;
  }
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;
  ~KernelHandle() { reset(); }
  HANDLE get() const { return h_; }
  void reset(HANDLE h = nullptr) {
    if (h_) CloseHandle(h_);  // nothing to do if it fails
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }

 private:
  HANDLE h_ = nullptr;
};

// Owns a view of the shared block and unmaps it.
class BlockView {
 public:
  BlockView() = default;
  explicit BlockView(void* view) : block_(static_cast<WorkerBlock*>(view)) {}
  BlockView(BlockView&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  BlockView& operator=(BlockView&& o) noexcept {
    if (this != &o) {
      reset();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;
  ~BlockView() { reset(); }
  WorkerBlock* get() const { return block_; }
  WorkerBlock* operator->() const { return block_; }
  void reset() {
    if (block_) UnmapViewOfFile(block_);  // nothing to do if it fails
    block_ = nullptr;
  }

 private:
  WorkerBlock* block_ = nullptr;
};

class WorkerPool : public BatchChecker {
 public:
  // Starts the first worker, so that a library that does not load is
  // known before any check; throws RunError saying why it cannot start.
  WorkerPool(std::wstring libraryPath, const LibraryRun& how);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t InFlight() const override { return slots_.size(); }
  void Submit(const Batch& inputs) override;
  std::vector<Verdict> Collect(const Batch& inputs) override;
  std::vector<double> CallSeconds() override { return callSeconds_; }
  std::vector<WorkerGrowth> Growth() override;

 private:
  struct Worker {
    KernelHandle process;
    KernelHandle input;  // the write end of the worker's standard input
    KernelHandle mapping;
    BlockView block;
    KernelHandle done;   // set by the worker at the end of a batch
    // The deadline: the last check seen and when it was first seen.
    std::uint32_t seenChecks = 0;
    ULONGLONG seenAt = 0;
  };
  enum class Phase { Stopped, Launched, Ready };
  // --profile: the worker's measures after its first batch and its last.
  struct Measures {
    bool first = false;
    std::uint64_t firstChecks = 0, firstPrivate = 0, firstHandles = 0;
    std::uint64_t lastChecks = 0, lastPrivate = 0, lastHandles = 0;
  };
  struct Slot {
    Worker worker;
    Phase phase = Phase::Stopped;
    Measures measures;  // of the slot's present worker
  };
  enum class Wait { Done, Died, Hung };

  // Starts a worker in the slot and hands it its intro.
  void Launch(Slot& slot);
  // Waits until the slot's worker has loaded the library; throws RunError
  // when it does not (the slot is stopped by the caller or the destructor).
  void AwaitReady(Slot& slot);
  // Ends the slot's worker, if any, and forgets it.
  void Stop(Slot& slot);
  // Sends inputs [from, inputs.size()) to the slot's worker.
  void Send(Slot& slot, const Batch& inputs, std::size_t from);
  // Waits until the slot's worker is done with its batch, dies, or passes
  // the deadline of a check (*hungIndex then the input in the batch).
  Wait Await(Slot& slot, std::uint32_t* hungIndex);
  // Notes the progress of every busy worker, for their deadlines.
  void Observe(Worker& worker, ULONGLONG now);
  // Returns the text of a worker that died during a check.
  std::string EndedText(const Worker& worker) const;
  // --profile: takes the measures the worker left after a batch.
  void TakeMeasures(Slot& slot);

  std::wstring libraryPath_;
  std::wstring selfPath_;
  DWORD timeoutMs_;
  bool profile_;
  std::vector<double> callSeconds_;  // of the batch last collected (--profile)
  KernelHandle job_;  // ends the workers with this process
  std::vector<Slot> slots_;
  std::size_t nextSubmit_ = 0;
  std::size_t nextCollect_ = 0;
};

}  // namespace vrifax_run
