// TMemIniFile: decoding, line parsing and hashed reads of one language file.
//
// The decoded text is the only copy of the content, decoded over the bytes
// it comes from in the buffer they were read into (UTF-16 files are used as
// they lie). Nothing is stored per section or per line: a section is known
// by the offset of its header's "[", and names and values are found again
// in the text when needed. The indexes (sections of the reader, keys of a
// section) are open-addressing tables of offsets with a byte of each name's
// hash, built on the first read that needs them, 5 bytes per slot at a load
// of at most two thirds; a large one grows with the names that differ. The
// indexes of one reader together hold at most three times the file's size
// less what its text takes (and never less than a fixed amount): a file of
// nothing but short different names, whose index would cost more, is
// searched line by line instead, so no file costs more than three times its
// size.
#include "localization/TMemIniFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/Platform.h"

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

double g_estimateScale = 1.0;  // see SetIndexEstimateScaleForTesting

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleEndianHost = true;
#else
constexpr bool kLittleEndianHost = false;  // the UTF-16LE text is then decoded unit by unit
#endif

// A stretch of the decoded text.
struct Slice {
  std::uint32_t off = 0;
  std::uint32_t len = 0;
};

// What every reader's indexes may hold together, whatever its file's size.
constexpr std::size_t kFixedIndexBytes = 256 * 1024;
// What one slot of an index takes: a reference and a byte of the hash.
constexpr std::size_t kSlotBytes = sizeof(std::uint32_t) + 1;
// How many searched section names a reader remembers the answers of.
constexpr std::size_t kRememberedSections = 64;

std::size_t g_indexBudget = kIndexBudgetFromFileSize;  // see SetIndexBudgetForTesting

// Returns true for the characters that trimming removes (U+0001..U+0020;
// U+0000 never reaches the parser, it ends the text).
inline bool IsTrimmed(char16_t c) { return c <= 0x20; }

// Returns the FNV-1a hash of the code units.
inline std::uint32_t HashUnits(const char16_t* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// Returns the position of the first CR or LF in t[i, to), or to. Four code
// units are tested at a time (a 16-bit lane equal to LF or CR makes the
// zero-lane test of v ^ pattern true), since long lines are most of a file.
inline std::size_t FindLineEnd(const char16_t* t, std::size_t i, std::size_t to) {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  constexpr std::uint64_t kLf = 0x000A000A000A000Aull, kCr = 0x000D000D000D000Dull;
  for (; i + 4 <= to; i += 4) {
    std::uint64_t v;
    std::memcpy(&v, t + i, sizeof v);
    const std::uint64_t lf = v ^ kLf, cr = v ^ kCr;
    if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh) break;
  }
  while (i < to && t[i] != u'\r' && t[i] != u'\n') ++i;
  return i;
}

// Calls fn(start, end) with the trimmed bounds of every line of t[from, to)
// that is neither empty nor a comment, until fn returns false; from and to
// lie at line starts. Lines end at CR LF, LF or CR.
template <class Fn>
void ForEachLine(const char16_t* t, std::size_t from, std::size_t to, Fn fn) {
  std::size_t i = from;
  while (i < to) {
    std::size_t start = i;
    i = FindLineEnd(t, i, to);
    std::size_t end = i;
    if (i < to) i += (t[i] == u'\r' && i + 1 < to && t[i + 1] == u'\n') ? 2 : 1;
    while (start < end && IsTrimmed(t[start])) ++start;
    while (end > start && IsTrimmed(t[end - 1])) --end;
    if (start == end || t[start] == u';') continue;
    if (!fn(start, end)) return;
  }
}

inline bool IsHeader(const char16_t* t, std::size_t start, std::size_t end) {
  return end - start >= 2 && t[start] == u'[' && t[end - 1] == u']';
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

// Returns the end of the line that starts (trimmed) at start, trailing
// blanks removed.
std::size_t TrimmedLineEnd(const char16_t* t, std::size_t n, std::size_t start) {
  std::size_t end = FindLineEnd(t, start, n);
  while (end > start && IsTrimmed(t[end - 1])) --end;
  return end;
}

// An entry line split at its first "=": the trimmed key and value.
struct EntryParts {
  Slice key, value;
};

// Returns the parts of the entry in t[start, end), or a key of length kNone
// when the line holds no "=".
EntryParts SplitEntry(const char16_t* t, std::size_t start, std::size_t end) {
  const char16_t* eq = std::char_traits<char16_t>::find(t + start, end - start, u'=');
  if (!eq) return {{0, kNone}, {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)}};
  std::size_t ke = static_cast<std::size_t>(eq - t), vs = ke + 1;
  while (ke > start && IsTrimmed(t[ke - 1])) --ke;
  while (vs < end && IsTrimmed(t[vs])) ++vs;
  return {{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(ke - start)},
          {static_cast<std::uint32_t>(vs), static_cast<std::uint32_t>(end - vs)}};
}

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

  std::size_t Value() const {
    double sum = 0;
    std::size_t zeros = 0;
    for (const std::uint8_t r : registers_) {
      sum += 1.0 / static_cast<double>(1ull << r);
      if (r == 0) ++zeros;
    }
    constexpr double m = kRegisters;
    double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
    if (e <= 2.5 * m && zeros > 0) e = m * std::log(m / static_cast<double>(zeros));  // few values: count the empty registers
    return static_cast<std::size_t>(e + 0.5);
  }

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
      const auto estimate = static_cast<std::size_t>(static_cast<double>(distinct.Value()) * g_estimateScale);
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
  bool Resize(std::size_t cap) {
    if (cap > maxBytes_ / kSlotBytes) return false;
    refs_.assign(cap, kNone);
    tags_.assign(cap, 0);
    used_ = 0;
    return true;
  }

  void Release() {
    std::vector<std::uint32_t>().swap(refs_);
    std::vector<std::uint8_t>().swap(tags_);
    used_ = 0;
  }

  // Half as large again, every name placed anew (their hashes are not
  // kept); false when that exceeds the bytes.
  bool Grow() {
    std::vector<std::uint32_t> old;
    old.swap(refs_);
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

  const char16_t* text_;
  NameOf nameOf_;
  const void* owner_;
  std::vector<std::uint32_t> refs_;
  std::vector<std::uint8_t> tags_;
  std::size_t used_ = 0;
  std::size_t maxBytes_ = 0;
  mutable std::u16string scratch_;
};

// Returns the position of the first NUL in [p, p+n), or n.
std::size_t FindNul(const char16_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == 0) return i;
  return n;
}

// The decoders below write their units to out and return how many. out may
// lie in p's own buffer when p lies at least n bytes after it: they read
// each byte (each character's bytes) before they write a unit, and write no
// more units than they have read bytes, so no unit lands on a byte still to
// be read. That lets a file be decoded where it was read.

std::size_t DecodeUtf16Into(const unsigned char* p, std::size_t n, bool bigEndian, char16_t* out) {
  const std::size_t units = n / 2;  // a last odd byte is ignored
  const int hi = bigEndian ? 0 : 1;
  const int lo = 1 - hi;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(p[2 * i + lo] | (p[2 * i + hi] << 8));
    if (c == 0) return i;
    out[i] = c;
  }
  return units;
}

// Writes code point cp as UTF-16 at out; returns the units written.
inline std::size_t PutCodePoint(char16_t* out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Decodes UTF-8; each malformed sequence becomes one U+FFFD, and decoding
// goes on after it (overlong forms, surrogates and values beyond U+10FFFF
// are malformed).
std::size_t DecodeUtf8Into(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t w = 0;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out[w++] = b;
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out[w++] = 0xFFFD;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need && i + j < n && (p[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (p[i + j] & 0x3F);
    if (j <= need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out[w++] = 0xFFFD;
      i += j;  // skip the lead and the continuation bytes seen
      continue;
    }
    w += PutCodePoint(out + w, cp);  // 4 bytes make 2 units, fewer bytes 1
    i += need + 1;
  }
  return w;
}

// Returns p[0, n) decoded as the language file's content: by its mark UTF-16
// (either order) or UTF-8, else the ANSI code page; the text ends at its
// first U+0000 (for ANSI, at the first zero byte).
std::size_t DecodeContentInto(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t len = 0;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    len = DecodeUtf16Into(p + 2, n - 2, false, out);
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    len = DecodeUtf16Into(p + 2, n - 2, true, out);
  } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    len = DecodeUtf8Into(p + 3, n - 3, out);
  } else {
    const void* nul = n ? std::memchr(p, 0, n) : nullptr;
    const std::size_t bytes = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p) : n;
    len = platform::DecodeAnsiInto(reinterpret_cast<const char*>(p), bytes, out);
  }
  return FindNul(out, len);
}

// Returns the content decoded where it lies, its buffer becoming the text's.
std::u16string DecodeInPlace(platform::FileContent&& content) {
  std::u16string text = std::move(content.units);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + content.offset;
  text.resize(DecodeContentInto(p, content.size, &text[0]));
  return text;
}

}  // namespace

struct TMemIniFile::Impl {
  std::u16string text;
  std::size_t begin = 0, end = 0;  // the parsed part of text
  std::size_t indexBudget = 0;     // the bytes the indexes may hold together
  mutable std::size_t indexBytes = 0;
  mutable bool sectionIndexTried = false;
  mutable std::unique_ptr<NameIndex> sectionIndex;  // null when tried: sections are searched
  mutable std::vector<std::pair<std::u16string, std::uint32_t>> searchedSections;  // upper name, header
  mutable std::unordered_map<std::uint32_t, std::unique_ptr<NameIndex>> keyIndexes;  // by header; null: searched
  mutable std::vector<std::uint32_t> listedHeaders;  // for the listing by number only
  mutable bool headersListed = false;

  // Takes text, parsed from offset from, as the content of a file of
  // fileBytes bytes, which sets what the indexes may hold.
  void Load(std::u16string&& decoded, std::size_t fileBytes, std::size_t from = 0);

  // Calls fn(header) for every section header, in file order.
  template <class Fn>
  void ForEachHeader(Fn fn) const {
    const char16_t* t = text.data();
    ForEachLine(t, begin, end, [&](std::size_t start, std::size_t e) {
      if (IsHeader(t, start, e)) fn(static_cast<std::uint32_t>(start));
      return true;
    });
  }
  // Calls fn(start, end) for every line of the section whose header starts
  // at header: the lines up to the next header, or the end.
  template <class Fn>
  void ForEachBodyLine(std::uint32_t header, Fn fn) const {
    const char16_t* t = text.data();
    std::size_t i = FindLineEnd(t, header, end);
    if (i < end) i += (t[i] == u'\r' && i + 1 < end && t[i + 1] == u'\n') ? 2 : 1;
    ForEachLine(t, i, end, [&](std::size_t start, std::size_t e) {
      if (IsHeader(t, start, e)) return false;
      fn(start, e);
      return true;
    });
  }
  Slice SectionNameSlice(std::uint32_t header) const;
  // Returns the parts of the entry line starting (trimmed) at start.
  EntryParts EntryAt(std::size_t start) const {
    return SplitEntry(text.data(), start, TrimmedLineEnd(text.data(), end, start));
  }
  // Calls add(line, key) for every entry line of the section at header.
  template <class Add>
  void ForEachEntryKey(std::uint32_t header, Add&& add) const {
    const char16_t* t = text.data();
    ForEachBodyLine(header, [&](std::size_t start, std::size_t e) {
      const EntryParts parts = SplitEntry(t, start, e);
      if (parts.key.len != kNone) add(static_cast<std::uint32_t>(start), parts.key);
    });
  }
  // Returns the index of the count names that forEach(add) hands over,
  // its bytes counted against the budget, or null when it does not fit.
  template <class ForEach>
  std::unique_ptr<NameIndex> IndexWithinBudget(NameIndex::NameOf nameOf, std::size_t count, ForEach forEach) const {
    auto index = std::make_unique<NameIndex>(text.data(), nameOf, this);
    const std::size_t left = indexBudget > indexBytes ? indexBudget - indexBytes : 0;
    if (!index->Build(count, left, forEach)) return nullptr;
    indexBytes += index->Bytes();
    return index;
  }
  // Returns the reference of the last name that forEach(add) hands over
  // and that equals upper once upper-cased, or kNone: the search where an
  // index did not fit. Only names of upper's length are upper-cased.
  template <class ForEach>
  std::uint32_t LastOfName(const std::u16string& upper, ForEach forEach) const {
    std::uint32_t found = kNone;
    ForEachUpperName(
        text.data(),
        [&](auto&& add) {
          forEach([&](std::uint32_t ref, const Slice& name) {
            if (name.len == upper.size()) add(ref, name);
          });
        },
        [&](std::uint32_t ref, const char16_t* p, std::size_t n) {
          if (std::memcmp(p, upper.data(), n * sizeof(char16_t)) == 0) found = ref;
        });
    return found;
  }
  // Returns the header of the last section of the upper-cased name, or kNone.
  std::uint32_t FindSection(const std::u16string& upper) const;
  std::uint32_t SearchSection(const std::u16string& upper) const;
  // Returns the index of the keys of the section at header, or null when
  // they are searched.
  const NameIndex* KeyIndex(std::uint32_t header) const;
  std::uint32_t SearchKey(std::uint32_t header, const std::u16string& upper) const;
  // Returns the offset of the last entry of key in the last section of that
  // name, or kNone.
  std::uint32_t FindEntry(const std::u16string& section, const std::u16string& key) const;
  const std::vector<std::uint32_t>& Headers() const;
  std::u16string SliceText(const Slice& s) const { return text.substr(s.off, s.len); }
};

void TMemIniFile::Impl::Load(std::u16string&& decoded, std::size_t fileBytes, std::size_t from) {
  text = std::move(decoded);
  begin = from;
  // Offsets are 32-bit: text beyond 4 G code units (no language file comes
  // near it) is not parsed.
  end = text.size() < kNone ? text.size() : kNone - 1;
  if (begin > end) begin = end;
  if (g_indexBudget != kIndexBudgetFromFileSize) {
    indexBudget = g_indexBudget;
    return;
  }
  // Three times the file's size in all: the text takes its share first.
  const std::size_t textBytes = text.capacity() * sizeof(char16_t);
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  const std::size_t total = fileBytes > kMost / 3 ? kMost : 3 * fileBytes;
  const std::size_t allowed = total > textBytes ? total - textBytes : 0;
  indexBudget = allowed > kFixedIndexBytes ? allowed : kFixedIndexBytes;
}

Slice TMemIniFile::Impl::SectionNameSlice(std::uint32_t header) const {
  const char16_t* t = text.data();
  std::size_t ns = header, ne = TrimmedLineEnd(t, end, ns);
  ++ns, --ne;  // the brackets
  while (ns < ne && IsTrimmed(t[ns])) ++ns;
  while (ne > ns && IsTrimmed(t[ne - 1])) --ne;
  return {static_cast<std::uint32_t>(ns), static_cast<std::uint32_t>(ne - ns)};
}

std::uint32_t TMemIniFile::Impl::FindSection(const std::u16string& upper) const {
  if (!sectionIndexTried) {
    sectionIndexTried = true;
    std::size_t headers = 0;
    ForEachHeader([&](std::uint32_t) { ++headers; });
    sectionIndex = IndexWithinBudget(
        [](const void* owner, std::uint32_t ref) { return static_cast<const Impl*>(owner)->SectionNameSlice(ref); },
        headers, [&](auto&& add) { ForEachHeader([&](std::uint32_t h) { add(h, SectionNameSlice(h)); }); });
  }
  if (sectionIndex) return sectionIndex->Find(upper);
  for (const auto& searched : searchedSections)
    if (searched.first == upper) return searched.second;
  const std::uint32_t header = SearchSection(upper);
  if (searchedSections.size() == kRememberedSections) searchedSections.clear();
  searchedSections.emplace_back(upper, header);
  return header;
}

// One pass over the headers.
std::uint32_t TMemIniFile::Impl::SearchSection(const std::u16string& upper) const {
  return LastOfName(upper, [&](auto&& add) { ForEachHeader([&](std::uint32_t h) { add(h, SectionNameSlice(h)); }); });
}

const NameIndex* TMemIniFile::Impl::KeyIndex(std::uint32_t header) const {
  const auto known = keyIndexes.find(header);
  if (known != keyIndexes.end()) return known->second.get();
  const char16_t* t = text.data();
  std::size_t entries = 0;
  ForEachBodyLine(header, [&](std::size_t start, std::size_t e) {
    if (std::char_traits<char16_t>::find(t + start, e - start, u'=')) ++entries;
  });
  std::unique_ptr<NameIndex> index = IndexWithinBudget(
      [](const void* owner, std::uint32_t ref) { return static_cast<const Impl*>(owner)->EntryAt(ref).key; },
      entries, [&](auto&& add) { ForEachEntryKey(header, add); });
  return keyIndexes.emplace(header, std::move(index)).first->second.get();
}

// One pass over the section.
std::uint32_t TMemIniFile::Impl::SearchKey(std::uint32_t header, const std::u16string& upper) const {
  return LastOfName(upper, [&](auto&& add) { ForEachEntryKey(header, add); });
}

std::uint32_t TMemIniFile::Impl::FindEntry(const std::u16string& section, const std::u16string& key) const {
  std::u16string upper = section;
  platform::UpperCaseInPlace(&upper[0], upper.size());
  const std::uint32_t header = FindSection(upper);
  if (header == kNone) return kNone;
  upper = key;
  platform::UpperCaseInPlace(&upper[0], upper.size());
  if (const NameIndex* keys = KeyIndex(header)) return keys->Find(upper);
  return SearchKey(header, upper);
}

const std::vector<std::uint32_t>& TMemIniFile::Impl::Headers() const {
  if (!headersListed) {
    headersListed = true;
    ForEachHeader([&](std::uint32_t h) { listedHeaders.push_back(h); });
  }
  return listedHeaders;
}

TMemIniFile::TMemIniFile() : impl_(new Impl) {}

TMemIniFile::TMemIniFile(const std::u16string& path) : impl_(new Impl) {
  // Read laid out for widening: the text is decoded over the bytes it
  // comes from, and one buffer holds the file first and the text after.
  platform::FileContent content;
  if (!platform::ReadWholeFile(path, content, true)) return;
  const std::size_t fileBytes = content.size;
  const unsigned char* p = content.bytes();
  if (kLittleEndianHost && content.size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    // UTF-16LE on a little-endian machine: the text is already where it
    // lies; only the mark (the first unit) and an odd last byte go.
    std::u16string& units = content.units;
    units.resize(content.size / 2);
    units.resize(FindNul(units.data(), units.size()));
    impl_->Load(std::move(units), fileBytes, 1);
    return;
  }
  impl_->Load(DecodeInPlace(std::move(content)), fileBytes);
}

TMemIniFile::~TMemIniFile() = default;

std::unique_ptr<TMemIniFile> TMemIniFile::FromBytes(const void* data, std::size_t size) {
  std::unique_ptr<TMemIniFile> ini(new TMemIniFile);
  ini->impl_->Load(DecodeLanguageFileBytes(data, size), size);
  return ini;
}

std::unique_ptr<TMemIniFile> TMemIniFile::FromText(std::u16string text) {
  std::unique_ptr<TMemIniFile> ini(new TMemIniFile);
  text.resize(FindNul(text.data(), text.size()));
  const std::size_t bytes = text.size() * sizeof(char16_t);  // as a UTF-16 file would hold it
  ini->impl_->Load(std::move(text), bytes);
  return ini;
}

std::unique_ptr<TMemIniFile> TMemIniFile::Empty() {
  return std::unique_ptr<TMemIniFile>(new TMemIniFile);
}

std::u16string TMemIniFile::ReadText(const std::u16string& section, const std::u16string& key,
                                     const std::u16string& def) const {
  std::u16string value;
  return TryReadText(section, key, value) ? value : def;
}

bool TMemIniFile::TryReadText(const std::u16string& section, const std::u16string& key,
                              std::u16string& value) const {
  const std::uint32_t line = impl_->FindEntry(section, key);
  if (line == kNone) return false;
  value = impl_->SliceText(impl_->EntryAt(line).value);
  return true;
}

std::int32_t TMemIniFile::ReadInt(const std::u16string& section, const std::u16string& key,
                                  std::int32_t def) const {
  const std::uint32_t line = impl_->FindEntry(section, key);
  std::int32_t value = def;
  if (line != kNone && TryParseIniInt(impl_->SliceText(impl_->EntryAt(line).value), value)) return value;
  return def;
}

std::size_t TMemIniFile::IndexBytes() const { return impl_->indexBytes; }

std::size_t TMemIniFile::SectionCount() const { return impl_->Headers().size(); }

std::u16string TMemIniFile::SectionName(std::size_t i) const {
  return impl_->SliceText(impl_->SectionNameSlice(impl_->Headers().at(i)));  // out of range: std::out_of_range
}

std::vector<std::u16string> TMemIniFile::SectionLines(std::size_t i) const {
  const std::uint32_t header = impl_->Headers().at(i);  // out of range: std::out_of_range
  const char16_t* t = impl_->text.data();
  std::vector<std::u16string> out;
  impl_->ForEachBodyLine(header, [&](std::size_t start, std::size_t end) {
    const EntryParts parts = SplitEntry(t, start, end);
    if (parts.key.len == kNone) {
      out.push_back(impl_->SliceText(parts.value));
    } else {
      out.push_back(impl_->SliceText(parts.key) + u"=" + impl_->SliceText(parts.value));
    }
  });
  return out;
}

std::u16string DecodeLanguageFileBytes(const void* data, std::size_t size) {
  std::u16string out(size, u'\0');  // at most one unit per byte
  out.resize(DecodeContentInto(static_cast<const unsigned char*>(data), size, &out[0]));
  return out;
}

namespace {

// Returns the value of a hexadecimal digit, or -1.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Returns the length of the hexadecimal marker at p (0: none).
std::size_t HexMarker(const char16_t* p, std::size_t n) {
  if (n >= 1 && (p[0] == u'$' || p[0] == u'x' || p[0] == u'X')) return 1;
  if (n >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) return 2;
  return 0;
}

}  // namespace

void SetIndexEstimateScaleForTesting(double scale) { g_estimateScale = scale > 0 ? scale : 1.0; }

void SetIndexBudgetForTesting(std::size_t bytes) { g_indexBudget = bytes; }

bool TryParseIniInt(const std::u16string& value, std::int32_t& out) {
  const char16_t* p = value.data();
  std::size_t n = value.size();
  bool negative = false;
  if (n && (p[0] == u'-' || p[0] == u'+')) {
    negative = p[0] == u'-';
    ++p, --n;
  }
  if (const std::size_t m = HexMarker(p, n)) {
    p += m, n -= m;
    if (n == 0) return false;
    std::uint32_t v = 0;
    int significant = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int d = HexDigit(p[i]);
      if (d < 0) return false;
      if (significant || d) ++significant;
      if (significant > 8) return false;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    if (negative) v = 0u - v;  // two's complement negation of the 32 bits
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (n == 0) return false;
  std::int64_t v = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] < u'0' || p[i] > u'9') return false;
    v = v * 10 + (p[i] - u'0');
    if (v > limit) return false;
  }
  out = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}
