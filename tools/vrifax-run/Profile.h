// What a library costs, for --profile: per kind the calls per second and
// the median and 99th percentile of one call; per worker the growth of its
// private memory and handle count from its first batch to its last, per
// call, and whether that is a leak.
//
//   Profile profile;  profile.Add(Kind::INN, 0.0000008);  ...
//   std::string text = profile.Text(pool.Growth());
//
// Portable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vrifax-run/Kinds.h"

namespace vrifax_run {

// One worker from the end of its first batch to the end of its last.
struct WorkerGrowth {
  unsigned worker = 0;        // 1, 2, ...
  std::uint64_t calls = 0;    // between the two measures; 0: one measure only
  std::int64_t privateBytes = 0;
  std::int64_t handles = 0;
};

// A leak is growth with the calls, beyond what a heap or the system takes
// once: at least this much in all and this much a call.
constexpr std::int64_t kLeakLeastBytes = 65536;
constexpr double kLeakBytesPerCall = 16;
constexpr std::int64_t kLeakLeastHandles = 16;
constexpr double kLeakHandlesPerCall = 0.001;

// Returns whether the growth is a leak of memory, of handles.
bool LeaksMemory(const WorkerGrowth& growth);
bool LeaksHandles(const WorkerGrowth& growth);

class Profile {
 public:
  // Counts one call that took `seconds`.
  void Add(Kind kind, double seconds) { calls_[static_cast<std::size_t>(kind)].push_back(seconds); }
  // Returns the printed profile: the table of the kinds, then a line per worker.
  std::string Text(const std::vector<WorkerGrowth>& growth) const;

 private:
  std::array<std::vector<double>, kKindCount> calls_;
};

}  // namespace vrifax_run
