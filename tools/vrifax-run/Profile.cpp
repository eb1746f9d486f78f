// The costs of a library, counted and printed.
#include "tools/vrifax-run/Profile.h"

#include <algorithm>
#include <cstdio>

namespace vrifax_run {
namespace {

// Returns the value at fraction q of the sorted times (nearest rank).
double Quantile(const std::vector<double>& sorted, double q) {
  // The nearest rank is ceil(q*n), formed by adding just under one before truncating: with n=200
  // and q=0.99, 198+0.999999 truncates to 198; with n=3 and q=0.5, 1.5+0.999999 gives 2, the
  // middle value.
  std::size_t rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
  // The clamps keep the rank a valid 1-based index, for instance q=0 would otherwise give rank 0.
  if (rank < 1) rank = 1;
  if (rank > sorted.size()) rank = sorted.size();
  return sorted[rank - 1];
}

double PerCall(std::int64_t growth, std::uint64_t calls) {
  // With no calls the result is 0 instead of a division by zero.
  return calls == 0 ? 0 : static_cast<double>(growth) / static_cast<double>(calls);
}

}  // namespace

bool LeaksMemory(const WorkerGrowth& g) {
  // Both bounds must hold: 100000 bytes over 1000 calls is 100 a call and counts as a leak, while
  // the same growth over 10000 calls is 10 a call, below kLeakBytesPerCall, and does not.
  return g.calls != 0 && g.privateBytes >= kLeakLeastBytes && PerCall(g.privateBytes, g.calls) >= kLeakBytesPerCall;
}

bool LeaksHandles(const WorkerGrowth& g) {
  return g.calls != 0 && g.handles >= kLeakLeastHandles && PerCall(g.handles, g.calls) >= kLeakHandlesPerCall;
}

std::string Profile::Text(const std::vector<WorkerGrowth>& growth) const {
  char line[160];
  std::snprintf(line, sizeof line, "%-10s %9s %11s %11s %11s\n", "profile", "calls", "calls/s", "median us",
                "p99 us");
  std::string out = line;
  for (const KindRow& row : kKinds) {
    // The times are copied so that sorting leaves the stored order alone and Text can stay const.
    std::vector<double> sorted = calls_[static_cast<std::size_t>(row.kind)];
    if (sorted.empty()) {
      std::snprintf(line, sizeof line, "%-10s %9d %11s %11s %11s\n", row.name, 0, "-", "-", "-");
    } else {
      std::sort(sorted.begin(), sorted.end());
      double total = 0;
      for (double s : sorted) total += s;
      // Calls per second divides the calls by their summed time, so it reflects time spent inside
      // the library's calls, not the wall time of the run.
      const double perSecond = total > 0 ? static_cast<double>(sorted.size()) / total : 0;
      // Times are stored in seconds and printed in microseconds.
      std::snprintf(line, sizeof line, "%-10s %9zu %11.0f %11.3f %11.3f\n", row.name, sorted.size(), perSecond,
                    Quantile(sorted, 0.5) * 1e6, Quantile(sorted, 0.99) * 1e6);
    }
    out += line;
  }
  for (const WorkerGrowth& g : growth) {
    // calls is 0 when a worker has only one measure, so no growth per call can be computed.
    if (g.calls == 0) {
      out += "worker " + std::to_string(g.worker) + ": one batch or none: growth not measured\n";
      continue;
    }
    const bool memory = LeaksMemory(g), handles = LeaksHandles(g);
    const char* verdict = memory && handles ? "leaks memory and handles"
                          : memory          ? "leaks memory"
                          : handles         ? "leaks handles"
                                            : "no leak";
    std::snprintf(line, sizeof line,
                  "worker %u: %llu calls after its first batch: private memory %+lld bytes (%.1f a call), "
                  "handles %+lld (%.4f a call): %s\n",
                  g.worker, static_cast<unsigned long long>(g.calls), static_cast<long long>(g.privateBytes),
                  PerCall(g.privateBytes, g.calls), static_cast<long long>(g.handles), PerCall(g.handles, g.calls),
                  verdict);
    out += line;
  }
  return out;
}

}  // namespace vrifax_run
