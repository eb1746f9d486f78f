// NameIndex: the hash index of a language file's names (the sections of a
// reader, the keys of a section), and the estimate that sizes a large one.
// The names stay in the text; the index holds, per slot, a reference (a
// header's or an entry line's offset) and one byte of the name's hash, 5
// bytes, at a load of at most two thirds. Names are upper-cased in batches,
// one platform call each, and compared upper-cased.
//
//   NameIndex index(text, &NameOfRef, owner);
//   if (index.Build(count, maxBytes, forEachName)) ref = index.Find(upper);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace langfile {

// No reference: a name not found, or an empty slot.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A stretch of the decoded text.
struct Slice {
  std::uint32_t off = 0;
  std::uint32_t len = 0;
};

// What one slot of an index takes: a reference and a byte of the hash.
constexpr std::size_t kSlotBytes = sizeof(std::uint32_t) + 1;

// Returns the FNV-1a hash of the code units.
inline std::uint32_t HashUnits(const char16_t* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// Calls fn(ref, upper, n) for each reference that forEach(add) hands to
// add(ref, name), in the same order, with the name (a slice of text)
// upper-cased; the names are upper-cased in batches, one platform call each.
template <class ForEach, class Fn>
void ForEachUpperName(const char16_t* text, ForEach forEach, Fn fn) {
  constexpr std::size_t kBatchUnits = 32768, kBatchNames = 4096;
  std::u16string pool;
  std::vector<std::pair<std::uint32_t, Slice>> batch;  // reference, its name in pool
  auto flush = [&] {
    if (!pool.empty()) platform::UpperCaseInPlace(&pool[0], pool.size());
    for (const auto& item : batch) fn(item.first, pool.data() + item.second.off, item.second.len);
    pool.clear();
    batch.clear();
  };
  forEach([&](std::uint32_t ref, const Slice& name) {
    batch.push_back({ref, {static_cast<std::uint32_t>(pool.size()), name.len}});
    pool.append(text + name.off, name.len);
    if (pool.size() >= kBatchUnits || batch.size() >= kBatchNames) flush();
  });
  flush();
}

// Returns the factor by which the estimate of different names is scaled (1
// unless a test changed it: SetIndexEstimateScaleForTesting).
double IndexEstimateScale();

// Estimates how many different values were added, from their hashes
// (HyperLogLog with 4096 registers: about 1.6 % off, for any number).
class DistinctEstimate {
 public:
  void Add(std::uint32_t hash) {
    const std::uint32_t h = Mix(hash);
    const std::uint32_t rest = (h << kIndexBits) | (1u << (kIndexBits - 1));  // never zero
    const std::uint8_t rank = static_cast<std::uint8_t>(__builtin_clz(rest) + 1);
    std::uint8_t& r = registers_[h >> (32 - kIndexBits)];
    if (rank > r) r = rank;
  }

  // Returns the estimate.
  std::size_t Value() const;

 private:
  static constexpr int kIndexBits = 12;
  static constexpr std::size_t kRegisters = std::size_t{1} << kIndexBits;

  // Spreads the bits of a name hash over the whole word.
  static std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
  }

  std::uint8_t registers_[kRegisters] = {};
};

// A table from upper-cased names to references (a section's header, an
// entry line's offset); a repeated name keeps the last reference added. The
// names stay in the text: nameOf(ref) finds a reference's name there.
class NameIndex {
 public:
  using NameOf = Slice (*)(const void* owner, std::uint32_t ref);

  NameIndex(const char16_t* text, NameOf nameOf, const void* owner)
      : text_(text), nameOf_(nameOf), owner_(owner) {}

  // Builds the table for count references, which forEach(add) hands to
  // add(ref, name) in file order, in at most maxBytes; returns false, and
  // holds nothing, when the table would need more. A small table is sized
  // for count names; a large one for the number of different names,
  // estimated in a first pass, so that repeated names (a file of "=" lines,
  // say) cost no slots. The pass takes the names as they are written: names
  // that differ only in letter case count twice, which can only make the
  // table larger. Should the estimate fall short, the table grows.
  template <class ForEach>
  bool Build(std::size_t count, std::size_t maxBytes, ForEach forEach) {
    std::size_t names = count;
    if (count > kFirstNames) {
      DistinctEstimate distinct;
      forEach([&](std::uint32_t, const Slice& name) { distinct.Add(HashUnits(text_ + name.off, name.len)); });
      const auto estimate = static_cast<std::size_t>(static_cast<double>(distinct.Value()) * IndexEstimateScale());
      const std::size_t margin = estimate + estimate / 16 + 16;  // the estimate is within about 2 %
      if (margin < names) names = margin;
    }
    maxBytes_ = maxBytes;
    bool fits = Resize(names + names / 2 + 1);
    if (fits) {
      ForEachUpperName(text_, forEach, [&](std::uint32_t ref, const char16_t* upper, std::size_t n) {
        if (fits) fits = Insert(ref, upper, n);
      });
    }
    if (!fits) Release();
    return fits;
  }

  // Returns the reference of the upper-cased name, or kNone.
  std::uint32_t Find(const std::u16string& upper) const {
    if (refs_.empty()) return kNone;
    const std::uint32_t h = HashUnits(upper.data(), upper.size());
    for (std::size_t s = SlotOf(h);; s = s + 1 == refs_.size() ? 0 : s + 1) {
      if (refs_[s] == kNone) return kNone;
      if (tags_[s] == Tag(h) && Equals(refs_[s], upper.data(), upper.size())) return refs_[s];
    }
  }

  // Returns the bytes the table holds.
  std::size_t Bytes() const { return refs_.capacity() * sizeof(std::uint32_t) + tags_.capacity(); }

 private:
  static constexpr std::size_t kFirstNames = 4096;

  static std::uint8_t Tag(std::uint32_t h) { return static_cast<std::uint8_t>(h); }
  std::size_t SlotOf(std::uint32_t h) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(h) * refs_.size()) >> 32);
  }

  // Returns true when the name of ref, upper-cased, is p[0, n).
  bool Equals(std::uint32_t ref, const char16_t* p, std::size_t n) const {
    const Slice name = nameOf_(owner_, ref);
    if (name.len != n) return false;
    scratch_.assign(text_ + name.off, n);
    if (n) platform::UpperCaseInPlace(&scratch_[0], n);
    return std::memcmp(scratch_.data(), p, n * sizeof(char16_t)) == 0;
  }

  // Returns false when the table had to grow beyond its bytes.
  bool Insert(std::uint32_t ref, const char16_t* upper, std::size_t n) {
    const std::uint32_t h = HashUnits(upper, n);
    for (std::size_t s = SlotOf(h);; s = s + 1 == refs_.size() ? 0 : s + 1) {
      if (refs_[s] == kNone) {
        if (3 * (used_ + 1) > 2 * refs_.size()) {
          // At most two thirds used, for short probes.
          return Grow() && Insert(ref, upper, n);
        }
        refs_[s] = ref;
        tags_[s] = Tag(h);
        ++used_;
        return true;
      }
      if (tags_[s] == Tag(h) && Equals(refs_[s], upper, n)) {
        refs_[s] = ref;  // a later name of the same spelling wins
        return true;
      }
    }
  }

  // Returns false, allocating nothing, when cap slots exceed the bytes.
  bool Resize(std::size_t cap);
  // Frees the table.
  void Release();

  // Half as large again, every name placed anew (their hashes are not
  // kept); false when that exceeds the bytes.
  bool Grow();

  const char16_t* text_;
  NameOf nameOf_;
  const void* owner_;
  std::vector<std::uint32_t> refs_;
  std::vector<std::uint8_t> tags_;
  std::size_t used_ = 0;
  std::size_t maxBytes_ = 0;
  mutable std::u16string scratch_;
};

}  // namespace langfile
