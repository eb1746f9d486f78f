// What passes between vrifax-run and its worker processes. The parent
// sends inputs over the worker's standard input in batches (EncodeBatch);
// the worker leaves each verdict in a block of memory the two share
// (WorkerBlock) as soon as it has it, so that the verdicts made before a
// worker dies or hangs are kept, and says on an event when a batch is done.
// The block also shows which input of the batch is being checked, which is
// how the parent knows a check has passed its deadline.
//
//   std::string bytes = EncodeBatch(inputs);         // parent, to the pipe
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

// One input handed to a verdict source.
struct Input {
  Kind kind = Kind::Inn;
  std::u16string first;
  std::u16string second;  // empty for one-field kinds
};

// Bytes before a batch's payload: magic, input count, payload bytes (each
// 32 bits, little-endian).
constexpr std::size_t kBatchHeaderBytes = 12;
constexpr std::uint32_t kBatchMagic = 0x31425256;  // "VRB1"

// Returns a batch as the pipe carries it: the header, then per input its
// kind (one byte) and each field as a 32-bit length and its code units.
std::string EncodeBatch(const Input* inputs, std::size_t count);

// Returns the input count and payload size of a header; false when it is no
// batch header or announces more than kBatchInputs inputs.
bool DecodeBatchHeader(const unsigned char* header, std::uint32_t* count, std::uint32_t* payloadBytes);

// Replaces `inputs` by the `count` inputs of a payload; false when the
// payload does not hold exactly that many well-formed inputs.
bool DecodeBatch(std::string_view payload, std::uint32_t count, std::vector<Input>& inputs);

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
};

// Writes the verdict on input `index` of the batch (not yet published:
// the caller then raises `completed`).
void StoreVerdict(WorkerBlock& block, std::size_t index, const Verdict& verdict);

// Returns the verdict left for input `index`.
Verdict LoadVerdict(const WorkerBlock& block, std::size_t index);

// Copies text into a fixed field with its terminating zero, cut at a
// character boundary when it does not fit.
void CopyText(std::string_view text, char (&field)[kFaultTextBytes]);

}  // namespace vrifax_run
