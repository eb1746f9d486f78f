// Fuzz target of the run's reading of a worker's shared block: raw bytes
// laid over the block from its start (counts, the end text, the verdict
// bytes, the first fault texts), the batch size from the first two bytes.
// The worker runs the library, which can write anything there; the run
// must read nothing outside the block (ASan: the block is allocated at its
// exact size), never crash, and take only what a worker writes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tools/vrifax-run/WorkerProtocol.h"

namespace {

using vrifax_run::Verdict;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t batchSize = 1 + (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) %
                                        vrifax_run::kBatchInputs;
  data += 2;
  size -= 2;
  static auto* const block = new vrifax_run::WorkerBlock();
  auto* bytes = reinterpret_cast<unsigned char*>(block);
  std::memset(bytes, 0, sizeof *block);
  std::memcpy(bytes, data, size < sizeof *block ? size : sizeof *block);

  const vrifax_run::BlockReading reading = vrifax_run::ReadBlock(*block, batchSize);
  Require(reading.verdicts.size() <= batchSize);
  if (!reading.damage.empty()) Require(reading.verdicts.empty());
  for (const Verdict& v : reading.verdicts) {
    Require(v.kind == Verdict::Kind::Valid || v.kind == Verdict::Kind::Invalid || v.kind == Verdict::Kind::Fault);
    Require(v.faultText.size() < vrifax_run::kFaultTextBytes);
    Require(v.faultText.find('\0') == std::string::npos);
  }
  const std::string end = vrifax_run::ReadEndText(*block);
  Require(end.size() < vrifax_run::kFaultTextBytes + 64);
  return 0;
}
