// The name index and its estimate (see NameIndex.h).
#include "localization/NameIndex.h"

#include <cmath>

#include "localization/TMemIniFile.h"

namespace langfile {

namespace {
double g_estimateScale = 1.0;  // see SetIndexEstimateScaleForTesting
}  // namespace

double IndexEstimateScale() { return g_estimateScale; }

// Each register adds 2^-r to the sum, so an empty register adds 1; zeros counts the empty ones for
// the small-count correction.
std::size_t DistinctEstimate::Value() const {
  double sum = 0;
  std::size_t zeros = 0;
  for (const std::uint8_t r : registers_) {
    sum += 1.0 / static_cast<double>(1ull << r);
    if (r == 0) ++zeros;
  }
  constexpr double m = kRegisters;
  double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
  // With few values, linear counting replaces the harmonic estimate: m·ln(m/zeros). Where no value
  // was added, zeros equals m and the estimate is 0.
  if (e <= 2.5 * m && zeros > 0) e = m * std::log(m / static_cast<double>(zeros));  // few values: count the empty registers
  return static_cast<std::size_t>(e + 0.5);
}

bool NameIndex::Resize(std::size_t cap) {
  // Comparing against maxBytes_ / kSlotBytes avoids overflowing cap * kSlotBytes; maxBytes_ 100
  // allows at most 20 slots.
  if (cap > maxBytes_ / kSlotBytes) return false;
  refs_.assign(cap, kNone);
  tags_.assign(cap, 0);
  used_ = 0;
  return true;
}

void NameIndex::Release() {
  // Swapping with empty vectors frees the capacity, which clear() would keep and Bytes() would
  // still count.
  std::vector<std::uint32_t>().swap(refs_);
  std::vector<std::uint8_t>().swap(tags_);
  used_ = 0;
}

bool NameIndex::Grow() {
  std::vector<std::uint32_t> old;
  old.swap(refs_);
  // Growth to about 1.5 times plus one: 10 slots become 16.
  if (!Resize(old.size() + old.size() / 2 + 1)) return false;
  for (const std::uint32_t ref : old) {
    if (ref == kNone) continue;
    const Slice name = nameOf_(owner_, ref);
    scratch_.assign(text_ + name.off, name.len);
    if (name.len) platform::UpperCaseInPlace(&scratch_[0], name.len);
    const std::uint32_t h = HashUnits(scratch_.data(), name.len);
    std::size_t s = SlotOf(h);
    while (refs_[s] != kNone) s = s + 1 == refs_.size() ? 0 : s + 1;
    refs_[s] = ref;
    tags_[s] = Tag(h);
    ++used_;
  }
  return true;
}

}  // namespace langfile

void SetIndexEstimateScaleForTesting(double scale) { langfile::g_estimateScale = scale > 0 ? scale : 1.0; }
