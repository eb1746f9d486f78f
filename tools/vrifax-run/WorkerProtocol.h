// What passes between vrifax-run and its worker processes. The parent
// sends inputs over the worker's standard input in batches (EncodeBatch);
// the worker leaves each verdict in a block of memory the two share
// (WorkerBlock) as soon as it has it, so that the verdicts made before a
// worker dies or hangs are kept, and says on an event when a batch is done.
// The block also shows which input of the batch is being checked, which is
// how the parent knows a check has passed its deadline.
//
//   batch.Add(Kind::INN, u"7707083893", u"");        // parent; to the pipe:
//   batch.Header(0), then batch.Payload(0)
//   DecodeBatch(payload, count, inputs);              // worker
//   StoreVerdict(block, i, verdict);                  // worker
//   Verdict v = LoadVerdict(block, i);                // parent
//
// Portable (the block is plain memory; Windows shares it between processes).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vrifax-run/Comparison.h"
#include "tools/vrifax-run/Kinds.h"

namespace vrifax_run {

// Most inputs in one batch.
constexpr std::size_t kBatchInputs = 4096;
// Longest fault text kept for one input, in bytes with its terminating zero;
// a longer one is cut at a character boundary.
constexpr std::size_t kFaultTextBytes = 512;

// One input handed to a verdict source; the text lives in a Batch.
struct InputView {
  Kind kind = Kind::INN;
  std::u16string_view first;
  std::u16string_view second;  // empty for one-field kinds
};

// Bytes before a batch's payload on the pipe: magic, input count, payload
// code units (each 32 bits, little-endian).
constexpr std::size_t kBatchHeaderBytes = 12;
constexpr std::uint32_t kBatchMagic = 0x31425256;  // "VRB1"

// Inputs kept as the pipe carries them, so that a batch is sent without
// being copied again: per input, in 16-bit units, its kind, a zero, the
// lengths of its two fields (32 bits each, low half first), then the code
// units of each field. The units go over the pipe in the machine's own
// order (both ends are the same program on the same machine).
class Batch {
 public:
  void Clear();
  // Appends an input.
  void Add(Kind kind, std::u16string_view first, std::u16string_view second);
  // Returns the number of inputs.
  std::size_t Size() const { return starts_.size(); }
  // Returns input `index`.
  InputView operator[](std::size_t index) const;
  // Returns the header that announces inputs [from, Size()).
  std::string Header(std::size_t from) const;
  // Returns the payload of inputs [from, Size()): its first unit and its size in units.
  const char16_t* Payload(std::size_t from) const { return units_.data() + Start(from); }
  std::size_t PayloadUnits(std::size_t from) const { return units_.size() - Start(from); }

 private:
  std::size_t Start(std::size_t index) const { return index < starts_.size() ? starts_[index] : units_.size(); }

  std::u16string units_;
  std::vector<std::uint32_t> starts_;  // of each input in units_
};

// Returns the input count and payload size (in units) of a header; false
// when it is no batch header or announces more than kBatchInputs inputs.
bool DecodeBatchHeader(const unsigned char* header, std::uint32_t* count, std::uint32_t* payloadUnits);

// Replaces `inputs` by views of the `count` inputs of a payload; false when
// the payload does not hold exactly that many well-formed inputs.
bool DecodeBatch(std::u16string_view payload, std::uint32_t count, std::vector<InputView>& inputs);

enum class WorkerState : std::uint32_t { Starting = 0, Ready = 1, LoadFailed = 2 };

// The memory a worker shares with the parent. Zero bytes are a valid start.
struct WorkerBlock {
  std::atomic<std::uint32_t> state;          // WorkerState
  std::atomic<std::uint32_t> checksStarted;  // over the worker's life: changes with every check
  std::atomic<std::uint32_t> running;        // 1 + the index of the input being checked; 0 none
  std::atomic<std::uint32_t> completed;      // inputs of this batch with a verdict
  std::atomic<std::uint32_t> endTextSet;     // endText holds why the worker is ending
  char endText[kFaultTextBytes];             // load failure or unhandled exception, UTF-8
  unsigned char verdicts[kBatchInputs];      // Verdict::Kind
  char faultTexts[kBatchInputs][kFaultTextBytes];
  // --profile: the worker's private memory and handle count after its last
  // batch (`measuredChecks` checks into its life), and each call's time.
  std::atomic<std::uint64_t> privateBytes;
  std::atomic<std::uint32_t> handles;
  std::atomic<std::uint32_t> measuredChecks;  // 0: not measured yet
  std::uint32_t callNanos[kBatchInputs];
};

// Writes the verdict on input `index` of the batch (not yet published:
// the caller then raises `completed`).
void StoreVerdict(WorkerBlock& block, std::size_t index, const Verdict& verdict);

// Returns the verdict left for input `index`.
Verdict LoadVerdict(const WorkerBlock& block, std::size_t index);

// What the run reads of a worker's block once the worker is done with a
// batch of `batchSize` inputs, or has died or been ended. The block is not
// trusted: the worker runs the library, which can write anywhere in its
// own process, the block included.
struct BlockReading {
  std::vector<Verdict> verdicts;  // of the inputs completed, in order
  bool inCheck = false;           // an input was being checked
  // Not empty when the block holds what no worker writes (a count beyond
  // the batch, a verdict byte of no verdict, a fault text without its end
  // or not UTF-8); the verdicts are then not to be used.
  std::string damage;
};

// Returns what the block holds for a batch of `batchSize` inputs, reading
// nothing outside it.
BlockReading ReadBlock(const WorkerBlock& block, std::size_t batchSize);

// Returns the time of each of the first `count` calls of the batch, in
// seconds (--profile).
std::vector<double> ReadCallSeconds(const WorkerBlock& block, std::size_t count);

// Returns why the worker says it ended (empty when it says nothing), or a
// description of the damage when the text is not one a worker writes.
std::string ReadEndText(const WorkerBlock& block);

// Copies text into a fixed field with its terminating zero, cut at a
// character boundary when it does not fit.
void CopyText(std::string_view text, char (&field)[kFaultTextBytes]);

}  // namespace vrifax_run
